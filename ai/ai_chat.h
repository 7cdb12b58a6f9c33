// Computer players' talk and the chat ring.
//
// Every chat line, from a human or a computer, is queued in one ring and played to the local
// player as a talking-head film while the human turn phase waits. A line is a canned message of a
// category (its film chosen from the sender race's list), a typed text, or a special event whose
// text is formatted from the sender race's special texts. The computer players also react to the
// game events logged for them, answer the canned lines sent to them and brag about what their
// spies see.
//
// ClearAIChat, ResetAIChats and SkirineenContact, defined here, stay declared in
// ai/ai_services.h, where the engine reaches them. The ring's entry point and the film lookup are
// installed as the executors' logAIChat and pickVideo (commands/executor_hooks.h), through which
// everything else reaches them as LogAIChat and PickVideo.
#pragma once
#include <cstdint>

#include "ai/ai_services.h"
#include "engine/state/game_limits.h"

// --- categories, special events ----------------------------------------------------------------

enum CHAT_CATEGORIES : int32_t {
  MSG_GAMESTART = 0,
  MSG_WARNING = 1,
  MSG_GOODRND = 2,
  MSG_BADRND = 3,
  MSG_GOODCNT = 4,
  MSG_BADCNT = 5,
  MSG_EVENT = 6,
  MSG_EVNT_CITY = 7,
  MSG_EXITLINE = 8,
  MSG_CURR_A = 9,
  MSG_CURR_B = 10,
  MSG_CURR_C = 11,
  MSG_TECH_A = 12,
  MSG_TECH_B = 13,
  MSG_TECH_C = 14,
  MSG_PACT = 15,
  MSG_POLITE = 16,
  MSG_HARSH = 17,
  MSG_ACCEPT = 18,
  MSG_RESPOND = 19,
  MSG_BREAK = 20,
  MSG_ESPDAM = 21,
  MSG_SURRENDER = 22,
  MSG_CAPTURED_ENMY = 23,
  MSG_SURR_RESULT = 24,
  MSG_ELIMINATE = 25,
  MSG_YOUKILLED = 26,
  MSG_YOULOST = 27,
  MSG_LOSTSHRINE = 28,
  MSG_WIN = 29,
  MSG_CAMPAIGN = 30,
  MSG_INSULT = 31,
  MSG_THREAT = 32,
  MSG_BRAG = 33,
  MSG_COMPLAIN = 34,
  MSG_PRAISE = 35,
  MSG_CUSTOM = 36,
  TOTAL_CHAT_CATEGORIES = 37,
};

enum AI_EVENT : int32_t {
  AE_WAR = 0,
  AE_PEACE = 1,
  AE_ALLY = 2,
  AE_MUST_ALLY = 3,
  AE_WANT_RESOURCE = 4,
  AE_SUCCESS_DEFEND = 5,
  AE_LOST_TER = 6,
  AE_ATTACK_YOU = 7,
  AE_SPY_ON_YOU = 8,
  AE_BREAK_ALLY = 9,
  AE_TAKE_SHRINE = 10,
  TOTAL_AI_EVENTS = 11,
};

// Chat types besides the categories.
inline constexpr int CHAT_SPECIAL_EVENT = -1;
inline constexpr int CHAT_TEXT = -2;

// Film-list owners besides the seven races.
inline constexpr int CHAT_RACES = 7;
inline constexpr int SKIRINEEN_FILMS = 7;  // PickVideo's race for the black-market dealers
inline constexpr int NARRATOR_FILMS = 8;   // PickVideo's race for the narrator
inline constexpr int SK_MESSAGE_LISTS = 4;  // HELLO, BLOW, ENTR, EXIT
inline constexpr int NA_MESSAGE_LISTS = 3;  // OPEN, LOOP, EXIT

// Typed lines keep at most this many characters; a formatted special text at most this many.
inline constexpr int MAX_CHAT_TEXT = 59;
inline constexpr int MAX_SPECIAL_TEXT = 511;

// --- the ring ------------------------------------------------------------------------------------

// One queued line. It never leaves memory. A typed line's text is copied into the slot itself, so
// the ring owns it and nothing is left to free when the entry is played or dropped.
struct AI_CHAT {
  int32_t from;     // sending seat
  int32_t sendTo;   // bit mask of the recipient seats
  int32_t type;     // a category, CHAT_SPECIAL_EVENT or CHAT_TEXT
  int32_t data[4];  // category: [0] the film (-1 random); special event: the event, its values
  char text[MAX_CHAT_TEXT + 1];  // CHAT_TEXT: the line; "" when none was given
};

inline constexpr int AI_CHAT_SLOTS = 42;  // holds 41 entries: the tail never meets the head
extern AI_CHAT aiChatBuf[AI_CHAT_SLOTS];
extern int32_t aiChatHead;  // slot of the next entry to play
extern int32_t aiChatTail;  // slot the next entry is written to
extern int32_t inPlayChat;  // 1 while an entry is played

// Chats received this turn by computer seat i from seat j; only the first is answered. The
// feelings' turn upkeep zeroes it.
extern int32_t chatCount[NUM_SEATS][NUM_SEATS];
// The seat last named in an AE_MUST_ALLY message, -1 for none yet.
extern int32_t whoLastWinner;
// The turn of the black-market dealers' next contact.
extern int32_t nextContact;

// Everything above back to its start: an empty ring, no counts, no winner named, the first contact
// at turn 6, and the presentation hooks below at their defaults.
void ClearAIChatState();

// --- film and text tables ------------------------------------------------------------------------

// A list of film names and its length.
struct FILM_LIST {
  const char* const* names;
  int32_t count;
};
extern const FILM_LIST MESSAGE_RANGE[TOTAL_CHAT_CATEGORIES][CHAT_RACES];
extern const FILM_LIST SK_MESSAGE_RANGE[SK_MESSAGE_LISTS];
extern const FILM_LIST NA_MESSAGE_RANGE[NA_MESSAGE_LISTS];

// String numbers of the special-event texts by race, event and variant.
extern const uint16_t aiSpecialText[CHAT_RACES][TOTAL_AI_EVENTS][3];
// The printf format of special-event text number, or null for a number without a text.
const char* SpecialEventText(int number);
// 1 when format's conversions are exactly the arguments the event's text is given (texts for
// %s, numbers for %d, in order; "%%" for a percent sign).
int SpecialTextFits(int event, const char* format);

// Answer weights by feeling band (below -10, -10 to 10, above 10): insult, threat, brag,
// complain, praise.
using ResponseTable = int[3][5];
extern const ResponseTable insultResponseChance;
extern const ResponseTable threatResponseChance;
extern const ResponseTable bragResponseChance;
extern const ResponseTable complainResponseChance;
extern const ResponseTable praiseResponseChance;

// --- the ring's interface --------------------------------------------------------------------------

// QueueAIChat (installed as LogAIChat): ai/ai_services.h.
// Once per pass of the turn phase: nothing to do.
void DoAIChats();
// Plays the oldest queued line unless one is playing, a drag or a film is under way, or the ring
// is empty.
void PlayAIChat();
// Plays queued lines, and the answers they draw, until the ring is empty or a line cannot play;
// for runs without a screen that want every line heard before the phase drops the rest. How many
// lines were played.
int DrainAIChats();
// The state of the presentation that PlayAIChat waits for; each answers 0 until it is built.
struct ChatPlayHooks {
  int (*dragInProgress)();
  int (*videoPlaying)();
};
extern ChatPlayHooks chatPlayHooks;
ChatPlayHooks DefaultChatPlayHooks();

// --- films ---------------------------------------------------------------------------------------

// PickMessageVideo (installed as PickVideo): ai/ai_services.h.
// A random film index of p's race's list for the category (0 when there is none).
int GetStandardVideo(int p, int category);
// The list of race for the category and its length (null and 0 when there is none).
const char* const* GetMessageTable(int race, int category);
int GetMessageTableSize(int race, int category);

// --- playing one entry ----------------------------------------------------------------------------

// Plays a canned line to the local player and hands it to the computer recipients.
void _StandardChat(int from, int toMask, int category, int index);
// Plays a text with the sender's custom film and hands it to the computer recipients.
void _CustomChat(int from, int toMask, const char* text);
// Formats the sender race's text for the event and plays it as a custom line.
void _AISpecialEvent(int from, int toMask, int event, int a, int b);

// --- the persona's hooks ------------------------------------------------------------------------

// The answer category (31-35) that ai gives to from under table, drawn by ai's feeling band.
int PickResponse(int ai, int from, const ResponseTable& table);
// Reaction of seat me to a logged game event.
void AIEventHandler(int me, int event, int a, int b, int c, int d, int culprit, int other);
// Answer of computer seat ai to a canned chat line from seat from.
void DefaultChatHandlers(int ai, int from, int category, int index);
// Answer to a typed chat text: none.
void DefaultCustomHandlers(int ai, int from, char* text);
// With the given chance in a hundred, p tells a human seat it has spied on one of its buildings.
void CheckBrags(int p, int chance);
// Sends a quick insult, threat, brag, complaint or praise (31-35) from the local seat.
void SendQuickChat(int category);
