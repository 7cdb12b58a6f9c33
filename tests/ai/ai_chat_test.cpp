// The chat ring and the computer players' talk: queueing and dropping, what reaches the other
// machines, the film lists and their lookup, the special texts, the answers to chat and the
// reactions to events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/economy/buildings.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "support/command_recorder.h"
#include "support/fixture_world.h"
#include "support/local_draws.h"

namespace {

constexpr int kHuman = 0;     // local human and game master, Human race
constexpr int kTarth = 1;     // computer
constexpr int kMaug = 2;      // computer
constexpr int kRemote = 3;    // remote human, ChCh't
constexpr int kNoRace = 4;    // a seat without a race
// The numbers of the two chat commands. Code 14 is broadcast below with a recipient mask, a
// category and a film index; code 16 is the one under which the recorder finds the special events
// a computer seat sends.
constexpr int kStandardChatCode = 14;
constexpr int kSpecialEventCode = 16;

// The defaulted comparison lets a test compare the whole list of films, in order, with one
// EXPECT_EQ.
struct Film {
  std::string film, text;
  bool operator==(const Film&) const = default;
};
std::vector<Film> films;
// Takes the place of the head screen dialog, so that playing a line leaves a record instead of
// opening a screen. A null film or text is stored as "(none)", because a std::string must not be
// built from a null pointer and because a test can then tell a missing text from an empty one.
int RecordFilm(const char* film, const char* text) {
  films.push_back({film != nullptr ? film : "(none)", text != nullptr ? text : "(none)"});
  return 1;
}

// The queued entries from head to tail.
std::vector<AI_CHAT> Queued() {
  // The walk copies the entries and moves neither index, so a test can look at the queue and still
  // play it. Head equal to tail means empty, which is why a full ring has to leave one slot
  // unused.
  std::vector<AI_CHAT> out;
  for (int i = aiChatHead; i != aiChatTail; i = (i + 1) % AI_CHAT_SLOTS) out.push_back(aiChatBuf[i]);
  return out;
}

int QueuedCount() { return static_cast<int>(Queued().size()); }

// Five seats cover the cases the chat code tells apart: the local human, two computers, a human on
// another machine and a seat without a race. The local seat is also the game master, so the
// computers' lines count as this machine's own and are sent; tests that need a slave change
// gameMaster themselves.
class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld({.landCount = 3});
    numPlayers = 5;
    const int races[] = {HUMAN, TARTH, MAUG, CHCHT, -1};
    const int controllers[] = {CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER,
                               CONTROLLER_FIRST_COMPUTER, CONTROLLER_REMOTE_HUMAN,
                               CONTROLLER_EMPTY};
    for (int p = 0; p < 5; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(races[p]);
      player[p].controller = static_cast<int8_t>(controllers[p]);
    }
    InitAIData(kTarth);
    InitAIData(kMaug);
    localHumanPlayer = kHuman;
    gameMaster = kHuman;
    gameTurn = 10;
    // Ten bytes are the nine letters and the terminating zero. Territory 2 gets a known name
    // because the special texts print it.
    std::memcpy(territory[2].name, "Greenvale", 10);
    // The list lives outside the fixture, so without this the films of an earlier test would be
    // counted here.
    films.clear();
    executorHooks.runHeadScreenDialog = RecordFilm;
  }
  // Takes RecordFilm out of the executor hooks again, so that it does not stay installed for the
  // tests that follow.
  void TearDown() override { ResetExecutorHooks(); }

  static int Feeling(int p, int q) { return feelingsTowards[p][q]; }
  // Playing a line can queue an answer, so the loop runs until head meets tail and not for a count
  // taken at the start. The guard ends it after 100 rounds should PlayAIChat refuse to play and
  // leave its line in the ring.
  static void PlayAll() {
    for (int guard = 0; guard < 100 && aiChatHead != aiChatTail; ++guard) PlayAIChat();
  }
};

// --- the ring ------------------------------------------------------------------------------------

TEST_F(Chat, TheFortySecondChatIsDroppedAndNothingIsSent) {
  CommandRecorder sent;
  // Each line comes from a computer seat of the master, so it is both queued and sent: 41 entries
  // and 41 commands.
  for (int i = 0; i < 41; ++i) LogAIChat(kTarth, 1 << kHuman, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);
  ASSERT_EQ(QueuedCount(), 41);
  ASSERT_EQ(sent.Sent(kTarth, kSpecialEventCode).size(), 41u);

  // With the ring full, a computer's line and the local human's are both refused. The unmoved tail
  // and the unchanged command count together show that a dropped line is not sent either;
  // otherwise other machines would show a line this one never plays.
  const int tail = aiChatTail;
  LogAIChat(kTarth, 1 << kHuman, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);
  LogAIChat(kHuman, 1 << kTarth, MSG_INSULT, -1, 0, 0, 0);
  EXPECT_EQ(aiChatTail, tail);
  EXPECT_EQ(QueuedCount(), 41);
  EXPECT_EQ(sent.commands().size(), 41u) << sent.Listing();

  // Playing one entry makes room for one more.
  PlayAIChat();
  ASSERT_EQ(films.size(), 1u);
  // The film for a special event is drawn at random from the sender's custom list, so only the
  // fixed part of the name is compared: TT for the Tarth and CUST for the list.
  EXPECT_EQ(films[0].film.substr(0, 6), "TTCUST");
  LogAIChat(kTarth, 1 << kHuman, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);
  EXPECT_EQ(QueuedCount(), 41);
  EXPECT_EQ(sent.commands().size(), 42u);
}

// Each row is one call with at most one bad value. The sender is the remote seat wherever the
// sender is not the point. For a special event d0 is the event and d1 and d2 are its arguments, so
// the same number can be good for one event and bad for another.
TEST_F(Chat, ValuesThatNameNothingAreDropped) {
  // The first number after the planet's last territory, taken from the world so that the row stays
  // right if the fixture's size changes.
  const int past = LastTerritoryNumber() + 1;
  // The mask has one bit for each recipient. 0x81 names seat 0 and seat 7, and the row using it
  // shows that one bit past the seats drops the whole line, although seat 0 alone would be valid.
  const struct {
    const char* what;
    int from, mask, type, d0, d1, d2;
    bool queued;
  } cases[] = {
      {"a category", kRemote, 1, MSG_BRAG, 3, 0, 0, true},
      {"sender past the seats", 7, 1, MSG_BRAG, 0, 0, 0, false},
      {"negative sender", -1, 1, MSG_BRAG, 0, 0, 0, false},
      {"sender without a race", kNoRace, 1, MSG_BRAG, 0, 0, 0, false},
      {"recipient past the seats", kRemote, 0x81, MSG_BRAG, 0, 0, 0, false},
      {"category past the table", kRemote, 1, TOTAL_CHAT_CATEGORIES, 0, 0, 0, false},
      {"unknown chat type", kRemote, 1, -3, 0, 0, 0, false},
      {"event past the table", kRemote, 1, CHAT_SPECIAL_EVENT, TOTAL_AI_EVENTS, 0, 0, false},
      {"war on a seat", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WAR, kTarth, 0, true},
      {"war on no seat", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WAR, 9, 0, false},
      {"war on a seat without race", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WAR, kNoRace, 0, false},
      {"a lost territory", kRemote, 1, CHAT_SPECIAL_EVENT, AE_LOST_TER, 2, 0, true},
      {"territory 0", kRemote, 1, CHAT_SPECIAL_EVENT, AE_LOST_TER, 0, 0, false},
      {"territory past the planet", kRemote, 1, CHAT_SPECIAL_EVENT, AE_TAKE_SHRINE, past, 0, false},
      {"a spied building", kRemote, 1, CHAT_SPECIAL_EVENT, AE_SPY_ON_YOU, HOUSING, 2, true},
      {"no building", kRemote, 1, CHAT_SPECIAL_EVENT, AE_SPY_ON_YOU, NO_BUILDING, 2, false},
      {"building past the table", kRemote, 1, CHAT_SPECIAL_EVENT, AE_SPY_ON_YOU, 48, 2, false},
      {"building in no territory", kRemote, 1, CHAT_SPECIAL_EVENT, AE_SPY_ON_YOU, HOUSING, 0, false},
      {"a wanted material", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WANT_RESOURCE, WOOD, 50, true},
      {"credits are no material", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WANT_RESOURCE, 0, 5, false},
      {"material past the table", kRemote, 1, CHAT_SPECIAL_EVENT, AE_WANT_RESOURCE, 11, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The ring is emptied for each row, so the count after the call is 1 or 0 for that row alone.
    ClearAIChat();
    LogAIChat(c.from, c.mask, c.type, c.d0, c.d1, c.d2, 0);
    EXPECT_EQ(QueuedCount(), c.queued ? 1 : 0);
  }
}

TEST_F(Chat, AChatFromTheWireIsCheckedBeforeItIsQueued) {
  // A remote seat's standard chat arrives through its executor, which queues it here.
  Broadcast(kRemote, kStandardChatCode, 1 << kHuman, 60, 2, 0, 0);
  EXPECT_EQ(QueuedCount(), 0) << "category 60 names nothing";
  // Category and index arrive as separate values. Index 2 of the ChCh't threat list is its third
  // film, CCTHRTC, and a standard chat plays without a text.
  Broadcast(kRemote, kStandardChatCode, 1 << kHuman, MSG_THREAT, 2, 0, 0);
  ASSERT_EQ(QueuedCount(), 1);
  PlayAIChat();
  EXPECT_EQ(films, (std::vector<Film>{{"CCTHRTC", "(none)"}}));
}

TEST_F(Chat, ATypedLineIsCutTo59CharactersAndKeptByTheRing) {
  std::string line(100, 'x');
  // Index 58 is the 59th character. The expected text is 58 times x and then this y, so a cut one
  // character too early or too late would show.
  line[58] = 'y';
  // For CHAT_TEXT the first data value carries the address of the text. The ring has to copy the
  // characters when the line is queued, because the buffer is overwritten with z before anything
  // is played.
  LogAIChat(kRemote, 1 << kHuman, CHAT_TEXT, reinterpret_cast<intptr_t>(line.c_str()), 0, 0, 0);
  line.assign(100, 'z');  // the caller's buffer is gone by the time the line plays
  // A zero address is accepted and takes a slot, but is passed over when its turn comes: two
  // entries are queued and one film is played.
  LogAIChat(kRemote, 1 << kHuman, CHAT_TEXT, 0, 0, 0, 0);
  ASSERT_EQ(QueuedCount(), 2);
  PlayAll();
  ASSERT_EQ(films.size(), 1u) << "a line without text plays nothing";
  EXPECT_EQ(films[0].text, std::string(58, 'x') + "y");
  EXPECT_EQ(films[0].film.substr(0, 6), "CCCUST");
}

// The line of a computer played by the master is queued and sent once. The remote seat's line is
// queued without a command, since it belongs to another machine.
TEST_F(Chat, OwnLinesAreSentAndOthersOnlyQueued) {
  CommandRecorder sent;
  LogAIChat(kTarth, 1 << kHuman, CHAT_SPECIAL_EVENT, AE_WAR, kHuman, 0, 0);  // master's computer
  LogAIChat(kRemote, 1 << kHuman, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);   // another machine's
  EXPECT_EQ(QueuedCount(), 2);
  ASSERT_EQ(sent.commands().size(), 1u) << sent.Listing();
  const RecordedCommand& c = sent.commands()[0];
  EXPECT_EQ(c.seat, kTarth);
  // The command packs the recipient mask into the bits above the low byte and the event into the
  // low byte. For seat 0 that is 1 shifted left by 8, or 256, combined with AE_WAR. The event's
  // first argument, the seat the war is on, travels in data[0].
  EXPECT_EQ(c.item, (1 << kHuman) << 8 | AE_WAR);
  EXPECT_EQ(c.data[0], kHuman);
}

TEST_F(Chat, TheLocalSeatsLinesAreOwnOnlyWhileAHumanPlaysIt) {
  // A slave: the master's computer player speaks for the local seat when a computer plays it, so
  // the line that arrives from the master is only queued here.
  gameMaster = kRemote;
  // The line is queued in both cases; only the sending depends on who plays the seat.
  const struct {
    const char* what;
    int8_t controller;
    size_t sent;
  } cases[] = {
      {"played by its human", CONTROLLER_LOCAL_HUMAN, 1},
      {"played by a computer", CONTROLLER_FIRST_COMPUTER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAIChat();
    // A fresh recorder for each case, so that the count starts at zero.
    CommandRecorder sent;
    player[kHuman].controller = c.controller;
    LogAIChat(kHuman, 1 << kRemote, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_EQ(sent.commands().size(), c.sent) << sent.Listing();
  }
}

// Three things hold back a line: a film on screen, a drag in progress and a line already being
// played. The default hooks are restored between the steps so that each cause is tested alone. A
// line held back stays in the ring and plays once the cause is gone.
TEST_F(Chat, PlayingWaitsForTheCurrentLineADragAndAFilm) {
  LogAIChat(kRemote, 1 << kHuman, MSG_PRAISE, 0, 0, 0, 0);
  chatPlayHooks.videoPlaying = [] { return 1; };
  PlayAIChat();
  chatPlayHooks = DefaultChatPlayHooks();
  chatPlayHooks.dragInProgress = [] { return 1; };
  PlayAIChat();
  chatPlayHooks = DefaultChatPlayHooks();
  inPlayChat = 1;
  PlayAIChat();
  EXPECT_TRUE(films.empty());
  EXPECT_EQ(QueuedCount(), 1);

  inPlayChat = 0;
  PlayAIChat();
  EXPECT_EQ(films, (std::vector<Film>{{"CCPRSEA", "(none)"}}));
  EXPECT_EQ(QueuedCount(), 0);
  // The flag must be back at 0 after a line, or it would hold back the next one just as the 1 set
  // above did.
  EXPECT_EQ(inPlayChat, 0);
}

// While a film plays, draining returns 0 and keeps both lines instead of waiting. Afterwards it
// returns the number of lines played, counting those queued meanwhile: two to Tarth, then Tarth's
// answers to seats 0 and 3.
TEST_F(Chat, DrainingPlaysTheLinesAndTheirAnswersUntilTheRingIsEmpty) {
  LogAIChat(kHuman, 1 << kTarth, MSG_INSULT, 0, 0, 0, 0);
  LogAIChat(kRemote, 1 << kTarth, MSG_THREAT, 0, 0, 0, 0);
  chatPlayHooks.videoPlaying = [] { return 1; };
  EXPECT_EQ(DrainAIChats(), 0);
  EXPECT_EQ(QueuedCount(), 2);

  chatPlayHooks = DefaultChatPlayHooks();
  EXPECT_EQ(DrainAIChats(), 4) << "two lines and Tarth's two answers";
  EXPECT_EQ(QueuedCount(), 0);
  // Of the four lines only Tarth's answer to seat 0 is addressed to the local human, so only one
  // film is shown. Its name is certain up to the list code, because an insult is answered with an
  // insult on every draw.
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0].film.substr(0, 6), "TTINST");
}

TEST_F(Chat, TheTurnPhaseDropsTheLinesNotPlayed) {
  gameHooks.computerSeatsScripted = true;
  int queuedDuringPhase = 0;
  // The hook reads the count from inside the phase. Three lines there and none after the return
  // show that the ring is emptied once the phase's work is done, not before it.
  gameHooks.empireControlPhase = [&] { queuedDuringPhase = QueuedCount(); };
  for (int i = 0; i < 3; ++i) LogAIChat(kRemote, 1 << kHuman, MSG_BRAG, i, 0, 0, 0);
  EmpireControlPhase();
  EXPECT_EQ(queuedDuringPhase, 3);
  EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(Chat, ClearingEmptiesTheRing) {
  for (int i = 0; i < 5; ++i) LogAIChat(kRemote, 1 << kHuman, MSG_BRAG, i, 0, 0, 0);
  ClearAIChat();
  // Both indices go back to 0 rather than merely meeting, and playing from the empty ring does
  // nothing.
  EXPECT_EQ(aiChatHead, 0);
  EXPECT_EQ(aiChatTail, 0);
  PlayAIChat();
  EXPECT_TRUE(films.empty());
}

// --- films ---------------------------------------------------------------------------------------

TEST_F(Chat, PickVideoTakesAnyIndexModuloTheListAndKeepsTheListsQuirks) {
  // Names must match to the character, including a trailing blank. MSG_PACT shows why the length
  // is kept by race: the ChCh't list has 14 films, so index 14 wraps to CCALLYA. The Skirineen and
  // the narrator number their few categories from 0, and a race or category outside the tables
  // gives null.
  const struct {
    int race, category, index;
    const char* film;  // null: none
  } cases[] = {
      {CHCHT, MSG_GAMESTART, 7, "CCSTARB"},
      {CHCHT, MSG_GAMESTART, -7, "CCSTARC"},
      {CHCHT, MSG_GAMESTART, -3, "CCSTARA"},
      {HUMAN, MSG_CURR_A, 1, "HHCURRC"},
      {HUMAN, MSG_CURR_A, 2, "HHCURRB"},
      {MAUG, MSG_TECH_C, 1, "MMTECMH"},
      {RELU, MSG_TECH_C, 1, "RRTECHI"},
      {TARTH, MSG_TECH_C, 2, "TTTECHI"},
      {CHCHT, MSG_THREAT, 14, "CCTHRTP"},
      {CHCHT, MSG_THREAT, 24, "CCTHRTZ "},
      {CHCHT, MSG_THREAT, 25, "CCTHRTAA"},
      {CYTH, MSG_THREAT, 27, "YYTHRTBB"},
      {UVAMOSK, MSG_ELIMINATE, 0, "UUELIMD"},
      {UVAMOSK, MSG_ELIMINATE, 5, "UUELIME"},
      {RELU, MSG_COMPLAIN, 6, "RRCMPTJ"},
      {RELU, MSG_COMPLAIN, 24, "RRCMPTBB"},
      {TARTH, MSG_CAMPAIGN, 6, "TTCPGNG"},
      {CHCHT, MSG_PACT, 14, "CCALLYA"},
      {HUMAN, MSG_WIN, 1, "HHVICB"},
      {SKIRINEEN, 0, 9, "SSHELLOJ"},
      {SKIRINEEN, 3, 0, "SSEXITA"},
      {NARRATOR, 1, 4, "NNLOOPB"},
      {NARRATOR, 2, 7, "NNEXITH"},
      {NARRATOR, 3, 0, nullptr},
      {SKIRINEEN, 4, 0, nullptr},
      {9, 0, 0, nullptr},
      {-1, 0, 0, nullptr},
      {HUMAN, TOTAL_CHAT_CATEGORIES, 0, nullptr},
      {HUMAN, -1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.race) + "/" + std::to_string(c.category) + "/" +
                 std::to_string(c.index));
    const char* film = PickVideo(c.race, c.category, c.index);
    if (c.film == nullptr) {
      EXPECT_EQ(film, nullptr);
    } else {
      ASSERT_NE(film, nullptr);
      EXPECT_STREQ(film, c.film);
    }
  }
}

TEST_F(Chat, EveryFilmListHasItsLengthAndItsRacesNames) {
  const char* codes[TOTAL_CHAT_CATEGORIES] = {
      "STAR", "WARN", "GRAN", "BRAN", "GCON", "BCON", "EVNT", "QUON", "EXIT", "CURR",
      "CURR", "CURR", "TECH", "TECH", "TECH", "ALLY", "POLT", "HRSH", "ACPT", "BREK",
      "QUIT", "DAMA", "DCDE", "WAIT", "RSLT", "ELIM", "DFTW", "DFTC", "DFTS", "VIC",
      "CPGN", "INST", "THRT", "BRAG", "CMPT", "PRSE", "CUST"};
  // One group of seven for each category, in the order of the codes above; inside a group the
  // races follow the order of the prefixes below. Changing a film list means changing its number
  // here.
  const int lengths[TOTAL_CHAT_CATEGORIES][CHAT_RACES] = {
      {3, 3, 3, 3, 3, 3, 3},        {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 5, 5, 5},        {4, 4, 4, 4, 4, 4, 4},        {12, 12, 12, 12, 12, 12, 12},
      {3, 3, 3, 3, 3, 3, 3},        {3, 3, 3, 3, 3, 3, 3},        {3, 3, 3, 3, 3, 3, 3},
      {3, 3, 3, 3, 3, 3, 3},        {3, 3, 3, 3, 3, 3, 3},        {3, 3, 3, 3, 3, 3, 3},
      {14, 15, 15, 15, 15, 15, 15}, {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},        {5, 5, 5, 5, 5, 5, 5},
      {3, 3, 3, 3, 3, 3, 3},        {3, 3, 3, 3, 3, 3, 3},        {1, 1, 1, 1, 1, 1, 1},
      {2, 2, 2, 2, 2, 2, 2},        {6, 6, 6, 6, 6, 6, 6},        {1, 1, 1, 1, 1, 1, 1},
      {1, 1, 1, 1, 1, 1, 1},        {1, 1, 1, 1, 1, 1, 1},        {2, 2, 2, 2, 2, 2, 2},
      {6, 6, 6, 6, 6, 7, 6},        {26, 26, 26, 26, 26, 26, 27}, {26, 28, 26, 26, 26, 28, 27},
      {27, 26, 26, 26, 27, 26, 26}, {23, 23, 24, 24, 25, 24, 24}, {20, 20, 20, 20, 20, 20, 20},
      {6, 6, 6, 6, 6, 6, 6}};
  const char* prefixes[CHAT_RACES] = {"CC", "YY", "HH", "MM", "RR", "TT", "UU"};
  for (int category = 0; category < TOTAL_CHAT_CATEGORIES; ++category) {
    for (int race = 0; race < CHAT_RACES; ++race) {
      SCOPED_TRACE(std::string(codes[category]) + " of " + prefixes[race]);
      ASSERT_EQ(GetMessageTableSize(race, category), lengths[category][race]);
      const char* const* names = GetMessageTable(race, category);
      ASSERT_NE(names, nullptr);
      std::set<std::string> distinct;
      for (int i = 0; i < lengths[category][race]; ++i) {
        const std::string name = names[i];
        distinct.insert(name);
        // The Maug's one misspelt technology film aside, every name is prefix and code.
        if (name == "MMTECMH") continue;
        // The comparison stops after prefix and code because the letters that follow differ from
        // film to film. The code's own length is used since VIC has three letters and the others
        // four.
        EXPECT_EQ(name.substr(0, 2 + std::strlen(codes[category])),
                  std::string(prefixes[race]) + codes[category]);
      }
      // Only the Re'lu's and Tarth's last technology list repeats a film.
      const bool repeats = category == MSG_TECH_C && (race == RELU || race == TARTH);
      // The set keeps a repeated name once, so a list of three with one repeat has two distinct
      // films.
      EXPECT_EQ(static_cast<int>(distinct.size()), lengths[category][race] - (repeats ? 1 : 0));
    }
  }
  EXPECT_EQ(GetMessageTableSize(SKIRINEEN, 1), 10);
  EXPECT_EQ(GetMessageTableSize(NARRATOR, 0), 6);
  EXPECT_EQ(GetMessageTable(HUMAN, TOTAL_CHAT_CATEGORIES), nullptr);
}

// GetStandardVideo takes a seat and PickVideo a race. Seeding the generator alike before both
// calls makes them draw the same number, so the film PickVideo returns for index -1 must be the
// entry whose index the other call gave. A seat without a race gets index 0.
TEST_F(Chat, ARandomFilmComesFromTheSendersList) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    LocalSrand(seed);
    const int index = GetStandardVideo(kTarth, MSG_PRAISE);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 20);
    LocalSrand(seed);
    const std::string film = PickVideo(TARTH, MSG_PRAISE, -1);
    EXPECT_EQ(film, MESSAGE_RANGE[MSG_PRAISE][TARTH].names[index]);
  }
  EXPECT_EQ(GetStandardVideo(kNoRace, MSG_PRAISE), 0);
}

// --- special texts ---------------------------------------------------------------------------------

TEST_F(Chat, EverySpecialTextExistsAndTakesItsEventsArguments) {
  std::set<int> numbers;
  for (int race = 0; race < CHAT_RACES; ++race) {
    for (int event = 0; event < TOTAL_AI_EVENTS; ++event) {
      for (int v = 0; v < 3; ++v) {
        const int number = aiSpecialText[race][event][v];
        SCOPED_TRACE(number);
        EXPECT_TRUE(numbers.insert(number).second) << "used twice";
        const char* text = SpecialEventText(number);
        ASSERT_NE(text, nullptr);
        // The text is later used as a format string. A conversion that does not match the event's
        // arguments would read a value of the wrong kind or one that was not passed.
        EXPECT_EQ(SpecialTextFits(event, text), 1) << text;
        EXPECT_LT(std::strlen(text), 200u);
      }
    }
  }
  std::set<int> expected;
  for (int n = 6001; n <= 6210; ++n) expected.insert(n);
  for (int n = 7160; n <= 7162; ++n) expected.insert(n);
  for (int n = 7193; n <= 7210; ++n) expected.insert(n);
  EXPECT_EQ(numbers, expected);

  // The blocks that break the pattern.
  EXPECT_EQ(aiSpecialText[TARTH][AE_ATTACK_YOU][2], 6159);
  EXPECT_EQ(aiSpecialText[TARTH][AE_SPY_ON_YOU][0], 6163);
  EXPECT_EQ(aiSpecialText[UVAMOSK][AE_WAR][0], 6166);
  EXPECT_EQ(aiSpecialText[CHCHT][AE_BREAK_ALLY][0], 6160);
  EXPECT_EQ(aiSpecialText[CYTH][AE_BREAK_ALLY][0], 6193);
  EXPECT_EQ(aiSpecialText[TARTH][AE_BREAK_ALLY][0], 6205);
  EXPECT_EQ(aiSpecialText[CHCHT][AE_TAKE_SHRINE][2], 7162);
  EXPECT_EQ(aiSpecialText[UVAMOSK][AE_TAKE_SHRINE][2], 7210);
  // 6000 lies just before the first range and 7163 in the gap between 7162 and 7193; both must
  // give null.
  EXPECT_EQ(SpecialEventText(6000), nullptr);
  EXPECT_EQ(SpecialEventText(7163), nullptr);
}

// Number, kind and order of the conversions must all agree with the event: war gives two strings,
// a wanted resource a string and then a number. A text using fewer arguments than given is refused
// too, while %% takes none. A null text or an event past the table does not fit.
TEST_F(Chat, ATextFitsOnlyTheArgumentsItsEventGives) {
  const struct {
    int event;
    const char* format;
    int fits;
  } cases[] = {
      {AE_WAR, "The %s fight the %s.", 1},
      {AE_WAR, "The %s fight.", 0},
      {AE_PEACE, "Peace from the %s, 100%% sure.", 1},
      {AE_PEACE, "%d", 0},
      {AE_WANT_RESOURCE, "%s: %d", 1},
      {AE_WANT_RESOURCE, "%d of %s", 0},
      {AE_SPY_ON_YOU, "your %s in %s", 1},
      {AE_SPY_ON_YOU, "your %s in %s at %s", 0},
      {AE_LOST_TER, "%x", 0},
      {AE_LOST_TER, "%n%s", 0},
      {TOTAL_AI_EVENTS, "%s", 0},
      {AE_PEACE, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format != nullptr ? c.format : "(null)");
    EXPECT_EQ(SpecialTextFits(c.event, c.format), c.fits);
  }
}

TEST_F(Chat, ASpecialEventSpeaksWithTheSendersTextsAndCustomFilm) {
  std::set<std::string> tarthTexts;
  // Builds the three possible finished texts, with territory 2's name in place of the conversion.
  // The choice among them is random, so below it is enough that the text played is one of the
  // three.
  for (int v = 0; v < 3; ++v) {
    std::string text = SpecialEventText(aiSpecialText[TARTH][AE_LOST_TER][v]);
    text.replace(text.find("%s"), 2, "Greenvale");
    tarthTexts.insert(text);
  }
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    LocalSrand(seed);
    films.clear();
    // Called directly and not through the ring, so the film is recorded before the call returns.
    _AISpecialEvent(kTarth, 1 << kHuman, AE_LOST_TER, 2, 0);
    ASSERT_EQ(films.size(), 1u);
    EXPECT_EQ(films[0].film.substr(0, 6), "TTCUST");
    EXPECT_EQ(tarthTexts.count(films[0].text), 1u) << films[0].text;
  }

  films.clear();
  _AISpecialEvent(kMaug, 1 << kHuman, AE_WANT_RESOURCE, IRON, 75);
  _AISpecialEvent(kTarth, 1 << kHuman, AE_WAR, kMaug, 0);
  ASSERT_EQ(films.size(), 2u);
  // The wording varies with the draw, so only the values put into it are looked for: the
  // material's name, the amount and the names of both races.
  EXPECT_NE(films[0].text.find("iron"), std::string::npos) << films[0].text;
  EXPECT_NE(films[0].text.find("75"), std::string::npos) << films[0].text;
  EXPECT_NE(films[1].text.find("Tarth"), std::string::npos) << films[1].text;
  EXPECT_NE(films[1].text.find("Maug"), std::string::npos) << films[1].text;
}

TEST_F(Chat, TheSameLeaderIsNamedOnlyOnceInARow) {
  // The second Maug repeats the one before and is silent. The last is spoken again because the
  // remote seat's leader came between, so four calls give three films. whoLastWinner keeps the
  // last leader named, and that is what the next one is compared with.
  const int named[] = {kMaug, kMaug, kRemote, kMaug};
  for (int leader : named) _AISpecialEvent(kTarth, 1 << kHuman, AE_MUST_ALLY, leader, 0);
  ASSERT_EQ(films.size(), 3u);
  EXPECT_NE(films[0].text.find("Maug"), std::string::npos);
  EXPECT_NE(films[1].text.find("ChCh't"), std::string::npos);
  EXPECT_NE(films[2].text.find("Maug"), std::string::npos);
  EXPECT_EQ(whoLastWinner, kMaug);
}

TEST_F(Chat, LinesReachTheLocalFilmAndTheComputersHooksButNotTheSender) {
  // The mask includes the sender itself. Index 4 is the fifth insult film, CCINSTE. chatCount is
  // indexed by receiver and then sender, so Tarth has counted a line from the remote seat and
  // Maug, who was not addressed, has not.
  LogAIChat(kRemote, (1 << kHuman) | (1 << kTarth) | (1 << kRemote), MSG_INSULT, 4, 0, 0, 0);
  PlayAIChat();
  EXPECT_EQ(films, (std::vector<Film>{{"CCINSTE", "(none)"}}));
  EXPECT_EQ(chatCount[kTarth][kRemote], 1);
  EXPECT_EQ(chatCount[kMaug][kRemote], 0);
  // Tarth's answer goes back to the sender alone.
  const std::vector<AI_CHAT> answers = Queued();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].from, kTarth);
  EXPECT_EQ(answers[0].sendTo, 1 << kRemote);
  EXPECT_EQ(answers[0].type, MSG_INSULT);

  // Not on the master, the computers are not asked.
  ClearAIChat();
  // This machine is now a slave. Maug is addressed, but its count stays at 0 because only the
  // master runs the computers' answers.
  gameMaster = kRemote;
  LogAIChat(kRemote, 1 << kMaug, MSG_INSULT, 4, 0, 0, 0);
  PlayAIChat();
  EXPECT_EQ(chatCount[kMaug][kRemote], 0);
}

// --- answers -------------------------------------------------------------------------------------

TEST_F(Chat, OneAnswerPerSenderPerTurn) {
  // Both insults are played with single calls so that the answer is still in the ring to be looked
  // at. Both are counted, giving 2, but only the first is answered and lowers the feeling, so it
  // ends at -4 and not at -8.
  LogAIChat(kHuman, 1 << kTarth, MSG_INSULT, -1, 0, 0, 0);
  LogAIChat(kHuman, 1 << kTarth, MSG_INSULT, -1, 0, 0, 0);
  PlayAIChat();
  PlayAIChat();
  std::vector<AI_CHAT> answers = Queued();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].from, kTarth);
  EXPECT_EQ(answers[0].sendTo, 1 << kHuman);
  EXPECT_EQ(answers[0].type, MSG_INSULT);
  EXPECT_EQ(Feeling(kTarth, kHuman), -4);
  EXPECT_EQ(chatCount[kTarth][kHuman], 2);

  // Another sender is answered; the answer to the local seat is its only film.
  LogAIChat(kRemote, 1 << kTarth, MSG_INSULT, -1, 0, 0, 0);
  PlayAll();
  EXPECT_EQ(chatCount[kTarth][kRemote], 1);
  EXPECT_EQ(films.size(), 1u);

  // In the next turn the local seat is answered again.
  ClearChangedAttitude();
  std::memset(chatCount, 0, sizeof chatCount);  // the turn's upkeep
  films.clear();
  LogAIChat(kHuman, 1 << kTarth, MSG_INSULT, -1, 0, 0, 0);
  PlayAll();
  EXPECT_EQ(films.size(), 1u);
}

// Runs each table through every draw from 0 to 99, so the counts are exact and not a sample. For
// praise, draw 0 gives an insult, 1 to 80 a brag and 81 to 99 praise: 1, 80 and 19. The three
// feelings must give the same counts, as the feeling has no part in the choice.
TEST_F(Chat, PraiseAndBragAnswersOverAHundredDraws) {
  const struct {
    int category;
    int counts[5];  // insult, threat, brag, complain, praise
  } cases[] = {
      {MSG_PRAISE, {1, 0, 80, 0, 19}},
      {MSG_BRAG, {51, 0, 0, 0, 49}},
      {MSG_COMPLAIN, {51, 0, 0, 0, 49}},
      {MSG_INSULT, {100, 0, 0, 0, 0}},
      // Draw 0 is already below 1 at the first weight, even a weight of 0.
      {MSG_THREAT, {1, 99, 0, 0, 0}},
  };
  // The order must follow the chat categories from MSG_INSULT to MSG_PRAISE, since category minus
  // MSG_INSULT is the index here and in the counts.
  const ResponseTable* tables[5] = {&insultResponseChance, &threatResponseChance,
                                    &bragResponseChance, &complainResponseChance,
                                    &praiseResponseChance};
  for (const int feeling : {-30, 0, 30}) {
    feelingsTowards[kTarth][kHuman] = feeling;
    for (const auto& c : cases) {
      SCOPED_TRACE("category " + std::to_string(c.category) + ", feeling " +
                   std::to_string(feeling));
      int counts[5] = {};
      for (int r = 0; r < 100; ++r) {
        // Seeds the generator so that the next draw modulo 100 is r, which is the draw
        // PickResponse then uses.
        SeedWhere([r] { return LocalRand() % 100 == r; });
        const int answer = PickResponse(kTarth, kHuman, *tables[c.category - MSG_INSULT]);
        ASSERT_GE(answer, MSG_INSULT);
        ASSERT_LE(answer, MSG_PRAISE);
        ++counts[answer - MSG_INSULT];
      }
      EXPECT_EQ(std::vector<int>(counts, counts + 5), std::vector<int>(c.counts, c.counts + 5));
    }
  }
}

TEST_F(Chat, AnAnswerMovesTheFeelingByItsKind) {
  // The answer, not the line received, moves the feeling: an insult by -4, a threat by -10, a brag
  // not at all and praise by +4. Praise met with draw 0 is therefore answered with an insult and
  // still costs 4.
  const struct {
    int category, draw, answer, feeling;
  } cases[] = {
      {MSG_THREAT, 50, MSG_THREAT, -10},
      {MSG_PRAISE, 0, MSG_INSULT, -4},
      {MSG_PRAISE, 40, MSG_BRAG, 0},
      {MSG_PRAISE, 90, MSG_PRAISE, 4},
      {MSG_COMPLAIN, 70, MSG_PRAISE, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("category " + std::to_string(c.category) + ", draw " + std::to_string(c.draw));
    std::memset(feelingsTowards, 0, sizeof feelingsTowards);
    // Without this the later cases would count as further lines from the same sender in one turn
    // and get no answer.
    std::memset(chatCount, 0, sizeof chatCount);
    ClearAIChat();
    SeedWhere([&] { return LocalRand() % 100 == c.draw; });
    DefaultChatHandlers(kTarth, kHuman, c.category, 0);
    EXPECT_EQ(Feeling(kTarth, kHuman), c.feeling);
    const std::vector<AI_CHAT> answers = Queued();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].type, c.answer);
  }

  // Other categories are counted but not answered, and nothing is answered after the game.
  std::memset(chatCount, 0, sizeof chatCount);
  ClearAIChat();
  DefaultChatHandlers(kTarth, kHuman, MSG_POLITE, 0);
  EXPECT_EQ(chatCount[kTarth][kHuman], 1);
  // The remote seat is used because its count is still 0, which shows that after the game a line
  // is not even counted.
  gameOver = 1;
  DefaultChatHandlers(kTarth, kRemote, MSG_INSULT, 0);
  EXPECT_EQ(chatCount[kTarth][kRemote], 0);
  EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(Chat, AQuickChatGoesFromTheLocalSeatToItsRecipients) {
  // The recipients come from the seat's own sendTo, here bits 1 and 2, or 6. Of the three calls
  // only the brag is queued; campaign and custom lines are refused as quick chats. Its film index
  // is -1, which leaves the film to a random draw.
  player[kHuman].sendTo = static_cast<int8_t>((1 << kTarth) | (1 << kMaug));
  SendQuickChat(MSG_BRAG);
  SendQuickChat(MSG_CAMPAIGN);
  SendQuickChat(MSG_CUSTOM);
  const std::vector<AI_CHAT> queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].from, kHuman);
  EXPECT_EQ(queued[0].sendTo, (1 << kTarth) | (1 << kMaug));
  EXPECT_EQ(queued[0].type, MSG_BRAG);
  EXPECT_EQ(queued[0].data[0], -1);
}

// --- reactions to events ---------------------------------------------------------------------------

TEST_F(Chat, AMilitaryBackstabLowersTheFeelingBy40) {
  // The seventh argument is the culprit's seat, and -1 there means that nobody is known to have
  // done it.
  AIEventHandler(kTarth, E_BACKSTAB, 0, 0, ALLIANCE_MILITARY, 0, kHuman, kTarth);
  EXPECT_EQ(Feeling(kTarth, kHuman), -40);
  // Without a culprit nothing happens.
  AIEventHandler(kMaug, E_BACKSTAB, 0, 0, ALLIANCE_MILITARY, 0, -1, kMaug);
  EXPECT_EQ(Feeling(kMaug, kHuman), 0);
}

// The feeling falls from 0 to -20 and war follows. atWarWith holds one bit for each enemy seat.
TEST_F(Chat, AHostileActAtPeaceStartsAWarAndCallsTheHumansToArms) {
  AIEventHandler(kTarth, E_CAUGHT_SPY, 0, 0, 0, 0, kHuman, 0);
  EXPECT_EQ(Feeling(kTarth, kHuman), -20);
  EXPECT_NE(atWarWith[kTarth] & (1 << kHuman), 0);
  int calls = 0;
  for (const AI_CHAT& c : Queued()) {
    // Starting a war may queue other lines too, so the calls are picked out by their event.
    // data[1] names the enemy, and the one human left to ask is the remote seat.
    if (c.type != CHAT_SPECIAL_EVENT || c.data[0] != AE_ALLY) continue;
    ++calls;
    EXPECT_EQ(c.sendTo, 1 << kRemote) << "only the human seats other than the culprit";
    EXPECT_EQ(c.data[1], kHuman);
  }
  EXPECT_EQ(calls, 1);
}

TEST_F(Chat, AHostileActThatStartsNoWarDrawsAnInsult) {
  // Starting from 40, the same loss of 20 leaves the feeling at 20, so no war begins and the
  // culprit alone gets an insult.
  feelingsTowards[kTarth][kHuman] = 40;
  stableFeelings[kTarth][kHuman] = 40;
  AIEventHandler(kTarth, E_SHIP_SUNK, 0, 0, 0, 0, kHuman, 0);
  EXPECT_EQ(Feeling(kTarth, kHuman), 20);
  EXPECT_EQ(atWarWith[kTarth], 0);
  const std::vector<AI_CHAT> queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].type, MSG_INSULT);
  EXPECT_EQ(queued[0].sendTo, 1 << kHuman);
}

TEST_F(Chat, AHostileActInAWarIsAnsweredByItsKind) {
  // For a territory lost or defended, the answer carries the territory's number as the event's
  // argument. For the two threats only the recipient and the type are compared.
  const struct {
    int event, other;
    int type, d0, d1;
  } cases[] = {
      {E_LOST_TER, 2, CHAT_SPECIAL_EVENT, AE_LOST_TER, 2},
      {E_DEFENDED_TER, 3, CHAT_SPECIAL_EVENT, AE_SUCCESS_DEFEND, 3},
      {E_FLOOD, 0, MSG_THREAT, -2, 0},
      {E_DEF_MINE, 0, MSG_THREAT, -2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    ClearAIChat();
    // The war is already on before the event, so no declaration or call to arms joins the one
    // expected answer.
    atWarWith[kTarth] = 1 << kHuman;
    AIEventHandler(kTarth, c.event, 0, 0, 0, 0, kHuman, c.other);
    const std::vector<AI_CHAT> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].sendTo, 1 << kHuman);
    EXPECT_EQ(queued[0].type, c.type);
    if (c.type == CHAT_SPECIAL_EVENT) {
      EXPECT_EQ(queued[0].data[0], c.d0);
      EXPECT_EQ(queued[0].data[1], c.d1);
    }
  }
}

// The first draw decides whether anything is said: even speaks, odd is silent and leaves the
// feeling alone. A complaint, brag or insult sent here does not move the feeling, unlike an insult
// given as an answer; the praise for a city adds 4.
TEST_F(Chat, SmallActsDrawAChatHalfTheTime) {
  const struct {
    int event;
    std::set<int> answers;
    int feeling;  // after a chat
  } cases[] = {
      {E_CAUGHT_SPYING, {MSG_COMPLAIN, MSG_INSULT}, 0},
      {E_UNIT_STOLE_TECH, {MSG_BRAG, MSG_INSULT}, 0},
      {E_FRD_BLD_CITY, {MSG_PRAISE}, 4},
  };
  for (const auto& c : cases) {
    std::set<int> seen;
    int silent = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("event " + std::to_string(c.event) + ", seed " + std::to_string(seed));
      ClearAIChat();
      std::memset(feelingsTowards, 0, sizeof feelingsTowards);
      LocalSrand(seed);
      // Predicts the handler's first draw. The seed is then set again so that the handler starts
      // from the same state.
      const bool speaks = LocalRand() % 2 == 0;
      LocalSrand(seed);
      AIEventHandler(kTarth, c.event, 0, 0, 0, 0, kHuman, 0);
      const std::vector<AI_CHAT> queued = Queued();
      ASSERT_EQ(queued.size(), speaks ? 1u : 0u);
      if (!speaks) {
        ++silent;
        EXPECT_EQ(Feeling(kTarth, kHuman), 0);
        continue;
      }
      seen.insert(queued[0].type);
      EXPECT_EQ(queued[0].sendTo, 1 << kHuman);
      EXPECT_EQ(Feeling(kTarth, kHuman), c.feeling);
    }
    // Over the 40 seeds each possible answer has to turn up and no other, with at least one silent
    // run.
    EXPECT_EQ(seen, c.answers);
    EXPECT_GT(silent, 0);
  }
}

TEST_F(Chat, EventsWithoutACulpritOrPastTheListChangeNothing) {
  AIEventHandler(kTarth, E_CAUGHT_SPY, 0, 0, 0, 0, -1, 0);
  // Event 151 is past the list. The new turn has a culprit given but is not an act to react to.
  AIEventHandler(kTarth, 151, 0, 0, 0, 0, kHuman, 0);
  AIEventHandler(kTarth, E_NEW_TURN, 0, 0, 0, 0, kHuman, 0);
  EXPECT_EQ(QueuedCount(), 0);
  EXPECT_EQ(Feeling(kTarth, kHuman), 0);
  EXPECT_EQ(atWarWith[kTarth], 0);
}

// --- brags ---------------------------------------------------------------------------------------

TEST_F(Chat, ABragNamesABuildingOfAHumanTerritoryWellSeen) {
  // Tarth sees both territories at level 3, but Maug is a computer, so only territory 2 can be
  // bragged about.
  territory[2].owner = kHuman;
  territory[3].owner = kMaug;
  ASSERT_NE(CreateBuilding(&territory[2], HOUSING, 1, 7), nullptr);
  ASSERT_NE(CreateBuilding(&territory[3], HOUSING, 2, 7), nullptr);
  PACKED_SET(territory[2].whoSees, kTarth, 3);
  PACKED_SET(territory[3].whoSees, kTarth, 3);
  // Draws: the chance, the territory's 1 in 50, the first building's 1 in 8.
  const auto wanted = [] {
    // The conditions stand in the order in which CheckBrags draws, and && stops at the first that
    // fails, so a seed found here makes all three succeed there. Adding, removing or reordering a
    // draw in CheckBrags means changing this too.
    return LocalRand() % 100 < 50 && LocalRand() % 50 == 0 && (LocalRand() & 7) == 0;
  };

  SeedWhere(wanted);
  CheckBrags(kTarth, 50);
  const std::vector<AI_CHAT> queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].from, kTarth);
  EXPECT_EQ(queued[0].sendTo, 1 << kHuman);
  EXPECT_EQ(queued[0].type, CHAT_SPECIAL_EVENT);
  EXPECT_EQ(queued[0].data[0], AE_SPY_ON_YOU);
  EXPECT_EQ(queued[0].data[1], HOUSING);
  EXPECT_EQ(queued[0].data[2], 2);

  const struct {
    const char* why;
    std::function<void()> change;
  } silences[] = {
      {"seen at level 2 only", [] { PACKED_SET(territory[2].whoSees, kTarth, 2); }},
      {"an intelligence pact",
       [] { PACKED_SET(player[kHuman].alliance, kTarth, ALLIANCE_INTELLIGENCE); }},
      {"the owner is a computer", [] { territory[2].owner = kMaug; }},
      {"the brag's own territory", [] { territory[2].owner = kTarth; }},
  };
  for (const auto& s : silences) {
    SCOPED_TRACE(s.why);
    ClearAIChat();
    // The territory and the seat are copied and put back, so that the next entry again starts with
    // everything in favour of a brag.
    const tagTer kept = territory[2];
    const PLAYER keptSeat = player[kHuman];
    s.change();
    SeedWhere(wanted);
    CheckBrags(kTarth, 50);
    EXPECT_EQ(QueuedCount(), 0);
    territory[2] = kept;
    player[kHuman] = keptSeat;
  }
  ClearAIChat();
  // No draw is below 0, so a chance of 0 never brags.
  CheckBrags(kTarth, 0);
  EXPECT_EQ(QueuedCount(), 0);
}

// --- the dealers' contact --------------------------------------------------------------------------

TEST_F(Chat, TheDealersContactIsPlannedAtLeastTwentyTurnsAhead) {
  const struct {
    int turn, force, before;
    bool planned;
  } cases[] = {
      {0, 1, 6, true},
      {40, 1, 6, true},
      {10, 0, 30, false},
      {30, 0, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("turn " + std::to_string(c.turn));
    gameTurn = c.turn;
    nextContact = c.before;
    LocalSrand(77);
    // Makes the same draw the function will make; the generator is then seeded again so that both
    // start alike.
    const int later = c.turn - 2 + LocalRand() % 5;
    LocalSrand(77);
    SkirineenContact(c.force);
    EXPECT_EQ(nextContact, c.planned ? c.turn + std::max(20, later) : c.before);
    // The generator's state is still the seed 77 as long as nothing has been drawn.
    EXPECT_EQ(LocalRandState() != 77u, c.planned) << "a draw only when planning";
  }
}

}  // namespace
