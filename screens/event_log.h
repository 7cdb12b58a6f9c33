// The turn's event log: what the rules report to the player at this machine. Each entry keeps
// its formatted text and the talking-head film chosen for it; the log is saved with the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Event codes; saved games store the value.
enum EVENT_LIST : int32_t {
  E_NO_EVENT = 0,
  E_UNIT_NOT_PAID = 1,
  E_UNIT_NOT_FED = 2,
  E_UNIT_DISBAND = 3,
  E_UNIT_VETERAN = 4,
  E_UNIT_ELITE = 5,
  E_UNIT_SUPPRESSING = 6,
  E_UNIT_SPYING = 7,
  E_CAUGHT_SPYING = 8,
  E_CAUGHT_SPY_MACHINE = 9,
  E_CAUGHT_SPY = 10,
  E_UNIT_STOLE_TECH = 11,
  E_UNIT_SAWTECH = 12,
  E_SUBVERTER_CAUGHT = 13,
  E_CAUGHT_SUBVERSION = 14,
  E_UNIT_SUBVERTING = 15,
  E_ENEMY_SUBVERTING = 16,
  E_UNIT_SHAMAN = 17,
  E_ENEMY_POISONING = 18,
  E_UNIT_POISONING = 19,
  E_UNIT_ROBBING = 20,
  E_ENEMY_ROBBED = 21,
  E_UNIT_SABOTAGE = 22,
  E_ENEMY_SABOTAGE = 23,
  E_MISSILE_SABOTAGE = 24,
  E_MISSILE_BOMBARDED = 25,
  E_UNIT_COLONIZED = 26,
  E_UNIT_RECOLONIZE = 27,
  E_UNIT_REPAIRED = 28,
  E_UNIT_TRANSFERED = 29,
  E_UNIT_CANT_TRANSFER = 30,
  E_UNIT_GIVEN_TO_ME = 31,
  E_PLANE_CRASH = 32,
  E_UNIT_OVERSTACK = 33,
  E_WE_FIGHT = 34,
  E_ARMIES_BOUNCE = 35,
  E_WON_INVASION = 36,
  E_DEFENDED_TER = 37,
  E_LOST_TER = 38,
  E_LOST_INVASION = 39,
  E_LOST_INV2INV = 40,
  E_TOOK_HOME_TER = 41,
  E_LOST_HOME_TER = 42,
  E_DEF_MISSILE = 43,
  E_INV_MISSILE = 44,
  E_DEF_MINE = 45,
  E_INV_MINE = 46,
  E_MIND_CTRL_WON = 47,
  E_MIND_CTRL_LOST = 48,
  E_WON_NEUTRAL = 49,
  E_NEED_FOOD = 50,
  E_NEED_ENERGY = 51,
  E_MAX_POP = 52,
  E_MAX_POP_HOUSING = 53,
  E_NEW_TECH = 54,
  E_TECH_STARTED = 55,
  E_ALLIANCE_TECH = 56,
  E_TQ_EMPTY = 57,
  E_BACKSTAB = 58,
  E_SHIPMENT = 59,
  E_BLOCKADE = 60,
  E_MASTERPIECE = 61,
  E_BUILD_DONE = 62,
  E_BUILD_REDONE = 63,
  E_BUILD_START = 64,
  E_OPP_BLD_CITY = 65,
  E_FRD_BLD_CITY = 66,
  E_WE_BLD_CITY = 67,
  E_UNIT_BUILT = 68,
  E_EMPTY_LAND_QUEUE = 69,
  E_EMPTY_SEA_QUEUE = 70,
  E_EMPTY_AIR_QUEUE = 71,
  E_EMPTY_MISSILE_QUEUE = 72,
  E_EMPTY_SPECIAL_QUEUE = 73,
  E_CANT_QUEUE = 74,
  E_UPGRADE_DONE = 75,
  E_NATIVE_SHRINE = 76,
  E_FRIEND_SHRINE = 77,
  E_ENEMY_SHRINE = 78,
  E_TREASURE = 79,
  E_WE_KILL_SHRINE = 80,
  E_OTHER_KILL_SHRINE = 81,
  E_ARTIFACT = 82,
  E_BLD_BROKE = 83,
  E_RIOT = 84,
  E_DEFECT = 85,
  E_ENEMY_DEFECT = 86,
  E_ENEMY_TECH = 87,
  E_COL_UNHAPPY = 88,
  E_ALMOST_RIOT = 89,
  E_UNIT_QUITS = 90,
  E_NEW_TURN = 91,
  E_SKIRINEEN_PLOT = 92,
  E_PLAGUE = 93,
  E_PLAGUE_DONE = 94,
  E_PLAGUE_SPREAD = 95,
  E_PLAGUE_MORE = 96,
  E_CROP_PLAGUE = 97,
  E_QUAKE = 98,
  E_RND_FLOOD = 99,
  E_NO_SATELLITE = 100,
  E_ROUGH_SEAS = 101,
  E_NO_AIR = 102,
  E_BONUS_GONE = 103,
  E_SAW_HURRICANE = 104,
  E_HURRICANE_STRUCK = 105,
  E_SAW_SEA_BEAST = 106,
  E_SEA_BEAST_ATTACKED = 107,
  E_HAPPY_COL = 108,
  E_NEW_BONUS = 109,
  E_NATIVE_JOIN = 110,
  E_GOOD_GROWTH = 111,
  E_LOYAL_TROOPS = 112,
  E_GOOD_FOOD = 113,
  E_MAKE_PACT = 114,
  E_BREAK_PACT = 115,
  E_FLOOD = 116,
  E_CAUSED_FLOOD = 117,
  E_SINK_SHIP_FOE = 118,
  E_SINK_SHIP_FRIEND = 119,
  E_SUNK_OWN_SHIP = 120,
  E_SHIP_SUNK = 121,
  E_OPP_CRUSHED = 122,
  E_OPP_QUIT = 123,
  E_WE_LOSE_MILITARY = 124,
  E_WE_LOSE_CITIES = 125,
  E_WE_WON = 126,
  E_TIE = 127,
  E_ALLIANCE_WON = 128,
  E_SHRINE_LOSS = 129,
  E_WE_LOSE_SHRINES = 130,
  E_WE_WON_SHRINES = 131,
  E_OPP_ACHIEVE_SHRINES = 132,
  E_WE_ACHIEVE_SHRINES = 133,
  E_HUMAN_TIME_LIMIT = 135,
  E_RELU_TIME_LIMIT = 136,
  E_TARTH_TIME_LIMIT = 137,
  E_CHCHT_ELIMINATED_MAUG = 138,
  E_HUMAN_OBTAIN_RESOURCE = 139,
  E_RELU_OBTAIN_RESOURCE = 140,
  E_FAILED_ESTABLISH_PACT = 141,
  E_TARTH_CHANGE_CONDITIONS = 142,
  E_ANY = 143,
  E_SHRINE_VICTORY_IMMINENT = 144,
  E_OTHER_VICTORY_IMMINENT = 145,
  E_LATE_ARRIVING_RACE = 146,
  E_UNDEFENDED_LOSS = 147,
  E_DISARM_MINE_SUCCESS = 148,
  E_DISARM_MINE_FAILURE = 149,
  E_OPPONENT_DISARMED_MINES = 150,
};

inline constexpr int EVENT_LOG_SIZE = 50;
inline constexpr int EVENT_BUFFER_SIZE = 3072;  // bytes of text, each entry's text with its NUL

#pragma pack(push, 2)

// One entry of the log. text and head are 32-bit references, 0 for none: text is the offset of
// the entry's text in the log's text store plus 1; head names the film chosen for the entry.
struct EVENT_LOG {
  int32_t type;       // EVENT_LIST
  uint32_t text;
  uint32_t head;
  int32_t exData[2];  // the two extra values of LogEventEx (0 through LogEvent)
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<EVENT_LOG> && std::is_trivially_copyable_v<EVENT_LOG>);
static_assert(alignof(EVENT_LOG) <= 2);
static_assert(sizeof(EVENT_LOG) == 20);
static_assert(offsetof(EVENT_LOG, type) == 0);
static_assert(offsetof(EVENT_LOG, text) == 4);
static_assert(offsetof(EVENT_LOG, head) == 8);
static_assert(offsetof(EVENT_LOG, exData) == 12);

extern EVENT_LOG eventLog[EVENT_LOG_SIZE];
extern int32_t numEvents;  // entries 0 to numEvents - 1 are in use

// --- the event-type table ----------------------------------------------------------------------

// What a row's text takes from a, b, c and d, in order: one letter per value the rules pass.
//   'n' a number (printed with %d), 's' a text (printed with %s, at most 255 characters read),
//   't' a territory record (printed with %s as its name).
// The text's conversions take the values from a on, one each; values after the last conversion
// are not read. A number prints as 32 bits; a null text or territory prints nothing.
inline constexpr int EVENT_MAX_ARGS = 4;
inline constexpr int EVENT_TEXT_MAX = 1024;       // a formatted text with its NUL
inline constexpr int EVENT_ARG_TEXT_MAX = 255;    // characters read of a text value

struct EVENT_TYPE {
  int16_t sortOrder;      // the entries with the largest value are evicted first
  int32_t fEndGameEvent;  // 1: the game is over for the local player
  int16_t type;           // EVENT_LIST
  int16_t messageFilter;  // which queue of the event-log screen shows it (EventQueueOfFilter)
  int16_t chatCategory;   // the film's category; negative: no film
  const char* text;       // the format, at most four conversions (%d, %s, and %% for a percent)
  const char* kinds;      // the values' kinds, as above
};

inline constexpr int EVENT_TYPE_ROWS = 149;
extern const EVENT_TYPE eventText[EVENT_TYPE_ROWS];

// The row of code event; row 0 ("No event.", sort order 0) for a code without one.
int FindEventText(int event);

// Formats row's text with the values, read by the row's kinds, into out (EVENT_TEXT_MAX bytes,
// always terminated); the text's length.
int FormatEventText(const EVENT_TYPE& row, const intptr_t values[EVENT_MAX_ARGS],
                    char out[EVENT_TEXT_MAX]);

// --- logging -----------------------------------------------------------------------------------

// Logs an event for a seat. For the local human seat the entry's text is formatted with a to d
// (numbers, texts or territory records, as the event's row reads them); on the master a computer
// seat's event goes to its event hook instead. The new entry's index, or -1 when nothing was
// logged (another seat, a seat outside 0..6, or no room).
int LogEvent(int player, EVENT_LIST event, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0,
             intptr_t d = 0);
// The same, with two more values kept in the entry's exData (a territory, a seat, a technology).
void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other);
// Empties the log: no entries, an empty and zeroed text store.
void DoClearEventLog();
// Appends an entry of code event with an already formatted text: its first len characters, or
// fewer when text ends earlier (the saved-game reader uses it). While the text would not leave
// one byte of the store free, the entry of the largest sort order goes, as long as that sort order
// is not above the event's. The film for the entry is chosen here. The new entry's index, or -1: a length below 0 or
// above 1023, a full log of 50 entries, or a text that no eviction makes room for.
int SaveEventText(const char* text, int event, int len);
// Sorts the log (CompareEvents) and evicts its first entry when that entry's sort order is not
// above sortOrder; its text leaves the store, which closes up. 1 when an entry went, else 0.
int KillLeastImportantEvent(int sortOrder);
// The eviction order: by descending sort order of the entries' rows; a negative answer puts a
// first. Entries of equal sort order compare equal (0) and keep their order.
int CompareEvents(const EVENT_LOG* a, const EVENT_LOG* b);
// Sorts the log stably by CompareEvents.
void SortEvents();
// The text of entry index, NUL-terminated; "" for an entry out of range, not in use or without a
// text.
const char* GetEventText(int index);
// The film chosen for entry index, or null.
const char* GetEventFilm(int index);
// The film of a head reference (an index + 1 into all film lists: the races' lists category by
// category, the dealers', the narrator's), or null for 0 and anything out of range.
const char* EventFilmName(uint32_t head);
// The head reference of a film name of race's list for category; 0 when it is in none.
uint32_t EventFilmHead(int race, int category, const char* film);
// Bytes of the text store in use, NULs included.
int EventTextBytesUsed();
// The whole text store, EVENT_BUFFER_SIZE bytes: the texts back to back, zeroes after them.
const char* EventTextStore();
// The code of the first entry, in log order, that ends the game for the local player; 0 for none.
int IsEndGame();
// 1 when the log holds E_TECH_STARTED or E_TQ_EMPTY.
int NeedNewTech();

// --- the event-log screen's queues --------------------------------------------------------------

inline constexpr int EVENT_QUEUES = 6;
inline constexpr int EVENT_QUEUE_ITEMS = EVENT_BUFFER_SIZE;

#pragma pack(push, 2)
struct eQueItem {
  int32_t itemIndex;  // an entry of eventLog
  bool itemUsed;
};
struct eQueRow {
  eQueItem itemList[EVENT_QUEUE_ITEMS];
  bool rowUsed;  // the queue holds at least one entry
};
#pragma pack(pop)
static_assert(sizeof(eQueItem) == 6);
static_assert(sizeof(eQueRow) == 18434);

// Queue 0 battles, 1 the game's course, 2 the colonies, 3 units and agents, 4 production and
// research, 5 shipments. A queue's items are its first slots in use, in log order.
extern eQueRow eItemList[EVENT_QUEUES];
// The queue of a row's message filter; -1 for a filter no queue shows (7 and anything unknown).
int EventQueueOfFilter(int messageFilter);
void ClearEventQueues();
void FillEventQueues();
void FillEQueue(int queue);
void ProcItem(int queue, int index);

// --- turns and the end of the game ----------------------------------------------------------------

// 1 once the research tree was opened for this turn from the event log (its start clears it).
extern int32_t techTreeOpenedThisTurn;

// At the start of the turn phase: an end-of-game entry enters the local player into the
// high-score table and ends the game; the event-log screen opens as the player's filter asks, or
// else the research tree when research waits for a choice.
void TurnStartEventLog();
// At the end of a campaign scenario: its defeat or victory screen.
void EndGame();
// The screens the log opens: EndGame's two and TurnStartEventLog's event-log screen; an empty
// entry opens nothing. The program's screens install them at start-up
// (screens/screen_stand_ins.cpp): the scenario victory and defeat screens and the event-log
// screen. The state reset puts endGameScreens back to those defaults.
struct EndGameScreens {
  int (*scenarioVictory)();
  int (*scenarioDefeat)();
  void (*eventLog)();
};
extern EndGameScreens endGameScreens;
extern EndGameScreens endGameScreenDefaults;
