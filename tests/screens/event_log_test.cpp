// The event log: the event-type table and its texts, logging for the local human and for the
// computer seats, eviction, films, queues, the turn start and the end of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/computer_events.h"
#include "commands/executor_hooks.h"
#include "engine/game/campaign.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/high_scores.h"
#include "engine/game/pacts.h"
#include "engine/game/profile.h"
#include "engine/game/victory.h"
#include "engine/save/loading.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/economy/buildings.h"
#include "engine/game/allocation_registry.h"
#include "screens/event_log.h"
#include "screens/high_scores.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "support/fixture_world.h"
#include "support/golden_game.h"
#include "support/net_world_fixture.h"
#include "support/production_fixture.h"
#include "support/temp_folder.h"

namespace event_log_test {

intptr_t Text(const char* s) { return reinterpret_cast<intptr_t>(s); }
intptr_t Ter(const tagTer* t) { return reinterpret_cast<intptr_t>(t); }

// Seat 0 the local human (race 2), seat 1 a computer, seat 2 a remote human; this machine is the
// master. Territories 1 and 2 are "Alpha" and "Beta".
class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    numPlayers = 3;
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(p + 2);
      player[p].controller = CONTROLLER_EMPTY;
    }
    player[0].controller = CONTROLLER_LOCAL_HUMAN;
    player[1].controller = CONTROLLER_FIRST_COMPUTER;
    player[2].controller = CONTROLLER_REMOTE_HUMAN;
    localHumanPlayer = 0;
    gameMaster = 0;
    std::strncpy(territory[1].name, "Alpha", sizeof territory[1].name);
    std::strncpy(territory[2].name, "Beta", sizeof territory[2].name);
    DoClearEventLog();
  }
  void TearDown() override { DoClearEventLog(); }

  // The sort orders of the entries, in log order.
  static std::vector<int> SortOrders() {
    std::vector<int> out;
    for (int i = 0; i < numEvents; ++i) out.push_back(eventText[FindEventText(eventLog[i].type)].sortOrder);
    return out;
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (int i = 0; i < numEvents; ++i) out.emplace_back(GetEventText(i));
    return out;
  }
};

// --- the table and its texts ---------------------------------------------------------------------

TEST_F(EventLogTest, TheTableHasOneRowPerCodeButThirtyThreeAndOneThirtyFour) {
  std::set<int> codes;
  for (const EVENT_TYPE& row : eventText) {
    EXPECT_TRUE(codes.insert(row.type).second) << "two rows for " << row.type;
    EXPECT_EQ(eventText[FindEventText(row.type)].type, row.type);
  }
  for (int code = 0; code <= E_OPPONENT_DISARMED_MINES; ++code) {
    EXPECT_EQ(codes.count(code), code == E_UNIT_OVERSTACK || code == 134 ? 0u : 1u) << code;
  }
}

// Each row's text takes its values in order, each conversion of the kind the row gives that
// value, at most four; and formats, with values of those kinds, into a text that shows each
// value and nothing of the format's own.
TEST_F(EventLogTest, EveryRowFormatsItsValuesByTheirKinds) {
  static const char* const kTexts[] = {"first text", "second text", "third text", "fourth text"};
  static tagTer places[EVENT_MAX_ARGS];
  for (int i = 0; i < EVENT_MAX_ARGS; ++i) {
    std::snprintf(places[i].name, sizeof places[i].name, "Place %d", i);
  }
  for (const EVENT_TYPE& row : eventText) {
    SCOPED_TRACE(row.type);
    const std::string kinds = row.kinds;
    ASSERT_LE(kinds.size(), static_cast<size_t>(EVENT_MAX_ARGS));
    ASSERT_EQ(kinds.find_first_not_of("nst"), std::string::npos);
    intptr_t values[EVENT_MAX_ARGS] = {};
    std::vector<std::string> shown;
    for (size_t i = 0; i < kinds.size(); ++i) {
      switch (kinds[i]) {
        case 'n': values[i] = -7000 - static_cast<intptr_t>(i); shown.push_back(std::to_string(values[i])); break;
        case 's': values[i] = Text(kTexts[i]); shown.emplace_back(kTexts[i]); break;
        default: values[i] = Ter(&places[i]); shown.emplace_back(places[i].name); break;
      }
    }
    // The conversions, in order.
    std::string conversions;
    for (const char* p = row.text; *p != 0; ++p) {
      if (p[0] != '%') continue;
      ASSERT_TRUE(p[1] == 's' || p[1] == 'd' || p[1] == '%') << row.text;
      if (p[1] != '%') conversions += p[1];
      ++p;
    }
    ASSERT_LE(conversions.size(), kinds.size()) << row.text;
    for (size_t i = 0; i < conversions.size(); ++i) {
      EXPECT_EQ(conversions[i] == 'd', kinds[i] == 'n') << "value " << i << " of " << row.text;
    }
    char out[EVENT_TEXT_MAX];
    const int length = FormatEventText(row, values, out);
    ASSERT_EQ(length, static_cast<int>(std::strlen(out)));
    const std::string text = out;
    size_t at = 0;
    for (size_t i = 0; i < conversions.size(); ++i) {
      at = text.find(shown[i], at);
      EXPECT_NE(at, std::string::npos) << "value " << i << " missing from " << text;
    }
    // Nothing of the format is left but its literal percent signs.
    std::string plain = row.text;
    long literalPercents = 0;
    for (size_t p = 0; (p = plain.find("%%", p)) != std::string::npos; ++p) {
      plain.erase(p, 1);
      ++literalPercents;
    }
    if (conversions.empty()) {
      EXPECT_EQ(text, plain);
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '%'), literalPercents) << text;
  }
}

// What the rules pass to LogEvent is of the kinds each row reads: in a game of forty turns,
// every value a row reads as a territory is a territory record, as a number a small number, and
// as a text neither (the recorder names a territory "T<n>" and writes a number in digits).
bool IsNumberText(const std::string& v) {
  if (v.empty()) return false;
  const size_t from = v[0] == '-' ? 1 : 0;
  return v.size() > from && v.find_first_not_of("0123456789", from) == std::string::npos;
}
bool IsTerritoryText(const std::string& v) { return v.size() > 1 && v[0] == 'T' && IsNumberText(v.substr(1)); }

TEST_F(EventLogTest, TheRulesPassEachRowTheKindsItReads) {
  const GoldenGameRun run = PlayGoldenGame({.turns = 40});
  std::vector<std::string> wrong;
  std::set<int> codes;
  for (const RecordedEvent& e : run.events) {
    const EVENT_TYPE& row = eventText[FindEventText(e.event)];
    const std::string values[] = {e.a, e.b, e.c, e.d};
    for (size_t i = 0; i < std::strlen(row.kinds); ++i) {
      const std::string& v = values[i];
      bool fits = false;
      switch (row.kinds[i]) {
        case 'n': fits = IsNumberText(v); break;
        case 't': fits = IsTerritoryText(v) || v == "0"; break;
        default: fits = !IsTerritoryText(v) && (!IsNumberText(v) || v == "0"); break;
      }
      if (!fits) wrong.push_back(std::to_string(e.event) + " value " + std::to_string(i) + ": " + v);
    }
    codes.insert(e.event);
  }
  EXPECT_GT(codes.size(), 20u) << "the game logs too few kinds of event to tell";
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(EventLogTest, ShipmentTextAndCodesWithoutARow) {
  ASSERT_EQ(LogEvent(0, E_SHIPMENT, Text("Wood"), Ter(&territory[1]), Ter(&territory[2]), 12), 0);
  EXPECT_STREQ(GetEventText(0), "Wood has just been shipped from Alpha to Beta.  This cost 12 credits.");
  for (const int code : {static_cast<int>(E_UNIT_OVERSTACK), 151}) {
    EXPECT_EQ(FindEventText(code), 0);
    const int at = LogEvent(0, static_cast<EVENT_LIST>(code), Text("Tank"), Ter(&territory[1]));
    ASSERT_GE(at, 0);
    EXPECT_STREQ(GetEventText(at), "No event.");
    EXPECT_EQ(eventLog[at].type, code);
    EXPECT_EQ(eventText[FindEventText(code)].sortOrder, 0);
  }
}

// Rows whose values are phrases the rules compose read as sentences with those phrases: the
// flood's source is told the damage with its noun and closing mark ("severe damage!"), its victim
// only the amount ("noticeable amounts of").
TEST_F(EventLogTest, PhrasesFromTheRulesReadAsSentences) {
  struct Case {
    EVENT_LIST event;
    intptr_t a, b, c, d;
    const char* text;
  };
  const Case cases[] = {
      {E_CAUSED_FLOOD, Text("Tarth"), Ter(&territory[1]), Text("severe damage!"), 1,
       "We have flooded the Tarth at Alpha; the waters did severe damage!"},
      {E_FLOOD, Ter(&territory[2]), Text("Relu"), Text("noticeable amounts of"), 1,
       "Beta has been flooded by the Relu; the waters did noticeable amounts of damage."},
      {E_MIND_CTRL_LOST, Text("Relu"), 3, Text("units are"), 0,
       "The Relu have seized the minds of our troops: 3 units are now fighting for them."},
  };
  for (const Case& c : cases) {
    const int at = LogEvent(0, c.event, c.a, c.b, c.c, c.d);
    ASSERT_GE(at, 0);
    EXPECT_STREQ(GetEventText(at), c.text);
  }
}

// A text value is read to 255 characters, and the whole text stays within 1023.
TEST_F(EventLogTest, LongValuesAreCutAndTheTextBounded) {
  const std::string longName(4000, 'n');
  const int at = LogEvent(0, E_UNIT_VETERAN, Text(longName.c_str()));
  ASSERT_GE(at, 0);
  EXPECT_EQ(std::string(GetEventText(at)),
            "Our " + std::string(EVENT_ARG_TEXT_MAX, 'n') + " has become a veteran unit.");
  const EVENT_TYPE wide{0, 0, E_ANY, 2, -1, "%s%s%s%s and more words", "ssss"};
  const intptr_t values[] = {Text(longName.c_str()), Text(longName.c_str()), Text(longName.c_str()),
                             Text(longName.c_str())};
  char out[EVENT_TEXT_MAX + 8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(FormatEventText(wide, values, out), EVENT_TEXT_MAX - 1);
  EXPECT_EQ(out[EVENT_TEXT_MAX - 1], '\0');
  EXPECT_EQ(out[EVENT_TEXT_MAX], '#');
}

// --- seats -----------------------------------------------------------------------------------------

struct Handed {
  int seat, event, culprit, other;
};
std::vector<Handed> handed;
void KeepHanded(int seat, int event, int, int, int, int, int culprit, int other) {
  handed.push_back({seat, event, culprit, other});
}

TEST_F(EventLogTest, OnlyTheLocalHumanLogsAndComputerSeatsHearOnTheMasterOnly) {
  handed.clear();
  computerEventSink = KeepHanded;
  inEmpireControlPhase = 1;
  LogEventEx(1, E_CAUGHT_SPY, Text("Tarth"), Ter(&territory[1]), 0, 0, 2, 5);
  EXPECT_EQ(LogEvent(2, E_RIOT, Ter(&territory[1]), 3), -1);
  for (const int seat : {-1, 7, 1000}) EXPECT_EQ(LogEvent(seat, E_RIOT, Ter(&territory[1]), 3), -1);
  EXPECT_EQ(numEvents, 0);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].seat, 1);
  EXPECT_EQ(handed[0].event, E_CAUGHT_SPY);
  EXPECT_EQ(handed[0].culprit, 2);
  EXPECT_EQ(handed[0].other, 5);

  // A slave machine leaves its computer seats' events to the master.
  gameMaster = 2;
  LogEventEx(1, E_CAUGHT_SPY, Text("Tarth"), Ter(&territory[1]), 0, 0, 2, 5);
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(numEvents, 0);

  // The local human's entry keeps the two extra values.
  LogEventEx(0, E_CAUGHT_SPY, Text("Tarth"), Ter(&territory[1]), 0, 0, 2, 5);
  ASSERT_EQ(numEvents, 1);
  EXPECT_EQ(eventLog[0].exData[0], 2);
  EXPECT_EQ(eventLog[0].exData[1], 5);
  computerEventSink = nullptr;
  inEmpireControlPhase = 0;
}

// --- eviction ------------------------------------------------------------------------------------

// Fifty entries: battle reports (111), blockades (90), riots (40) and shipments (10) in turn.
void FillMixed() {
  const EVENT_LIST codes[] = {E_SHIPMENT, E_WE_FIGHT, E_RIOT, E_BLOCKADE};
  for (int i = 0; i < EVENT_LOG_SIZE; ++i) {
    const EVENT_LIST code = codes[i % 4];
    const std::string text = "entry " + std::to_string(i);
    ASSERT_EQ(SaveEventText(text.c_str(), code, static_cast<int>(text.size())), i);
  }
}

TEST_F(EventLogTest, AFiftyFirstEventBelowEveryEntryIsDroppedAndTheLogLeftSorted) {
  FillMixed();
  const std::vector<std::string> before = Texts();
  // Sort order 0, below every entry's: nothing goes, nothing is logged.
  EXPECT_EQ(LogEvent(0, E_ANY, Text("anything")), -1);
  EXPECT_EQ(numEvents, EVENT_LOG_SIZE);
  const std::vector<int> orders = SortOrders();
  EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end(), std::greater<>()));
  // Sorted stably: entries of equal weight keep the order they were logged in.
  std::vector<std::string> expected;
  for (const int start : {1, 3, 2, 0}) {
    for (int i = start; i < EVENT_LOG_SIZE; i += 4) expected.push_back("entry " + std::to_string(i));
  }
  EXPECT_EQ(Texts(), expected);
  std::vector<std::string> sortedBefore = before;
  std::vector<std::string> sortedAfter = Texts();
  std::sort(sortedBefore.begin(), sortedBefore.end());
  std::sort(sortedAfter.begin(), sortedAfter.end());
  EXPECT_EQ(sortedAfter, sortedBefore);
}

TEST_F(EventLogTest, AFiftyFirstEventEqualToTheLargestEvictsItAndGoesLast) {
  FillMixed();
  const int at = LogEvent(0, E_WE_FIGHT, Ter(&territory[2]));
  EXPECT_EQ(at, EVENT_LOG_SIZE - 1);
  EXPECT_EQ(numEvents, EVENT_LOG_SIZE);
  EXPECT_STREQ(GetEventText(at), "Our forces are fighting at Beta.");
  // The first battle report logged (entry 1) went; the other twelve lead the log.
  const std::vector<std::string> texts = Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "entry 1"), 0);
  EXPECT_EQ(texts.front(), "entry 5");
  EXPECT_EQ(texts[11], "entry 49");
}

TEST_F(EventLogTest, ALongTextEvictsUntilItFitsAndTheOtherTextsStayWhole) {
  // Six texts of 450 characters and one short one: 2706 + 6 bytes used.
  const EVENT_LIST codes[] = {E_WE_FIGHT, E_RIOT, E_WE_FIGHT, E_SHIPMENT, E_BLOCKADE, E_RIOT};
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    texts.push_back(std::string(450, static_cast<char>('a' + i)));
    ASSERT_EQ(SaveEventText(texts.back().c_str(), codes[i], 450), i);
  }
  ASSERT_EQ(SaveEventText("short", E_RIOT, 5), 6);
  // A battle report of 1023 characters needs both older battle reports to go.
  const std::string big(1023, 'z');
  const int at = SaveEventText(big.c_str(), E_WE_FIGHT, 1023);
  ASSERT_EQ(at, 5);
  EXPECT_EQ(Texts(), (std::vector<std::string>{texts[4], texts[1], texts[5], "short", texts[3], big}));
  EXPECT_EQ(EventTextBytesUsed(), 4 * 451 + 6 + 1024);
  // No room, and nothing light enough to go: a riot may not push out a battle report.
  const std::string huge(1023, 'y');
  EXPECT_EQ(SaveEventText(huge.c_str(), E_RIOT, 1023), -1);
  EXPECT_EQ(numEvents, 6);
  EXPECT_EQ(Texts(), (std::vector<std::string>{big, texts[4], texts[1], texts[5], "short", texts[3]}));
  EXPECT_EQ(EventTextBytesUsed(), 4 * 451 + 6 + 1024);
}

// --- films ---------------------------------------------------------------------------------------

struct FilmAsked {
  int race, category, index;
};
std::vector<FilmAsked> filmsAsked;
const char* RecordFilm(int race, int category, int index) {
  filmsAsked.push_back({race, category, index});
  return PickMessageVideo(race, category, index);
}

TEST_F(EventLogTest, EntriesNameTheirFilmAndCityCentresChooseTheVariant) {
  executorHooks.pickVideo = RecordFilm;
  allowAlliances = 1;
  numPlayers = 4;
  player[3].controller = CONTROLLER_FIRST_COMPUTER;
  ASSERT_EQ(MakePact(0, 3, ALLIANCE_VICTORY), 1);
  DoClearEventLog();
  filmsAsked.clear();

  // Category 6: a random film of the local race's list, named by its number among all films.
  const int at = LogEvent(0, E_UNIT_VETERAN, Text("Tank"));
  ASSERT_EQ(filmsAsked.size(), 1u);
  EXPECT_EQ(filmsAsked[0].race, 2);
  EXPECT_EQ(filmsAsked[0].category, MSG_EVENT);
  EXPECT_EQ(filmsAsked[0].index, -1);
  ASSERT_NE(GetEventFilm(at), nullptr);
  EXPECT_EQ(EventFilmHead(2, MSG_EVENT, GetEventFilm(at)), eventLog[at].head);
  // No film for a shipment.
  filmsAsked.clear();
  const int shipped = LogEvent(0, E_SHIPMENT, Text("Wood"), Ter(&territory[1]), Ter(&territory[2]), 1);
  EXPECT_TRUE(filmsAsked.empty());
  EXPECT_EQ(eventLog[shipped].head, 0u);

  // Our side is seat 0 with its victory partner, seat 3; the others are seats 1 and 2.
  struct Case {
    int ours0, ours3, theirs1, theirs2;
    EVENT_LIST event;
    int variant;
  };
  const Case cases[] = {
      {3, 1, 2, 2, E_OPP_BLD_CITY, 0}, {1, 4, 2, 3, E_WE_BLD_CITY, 0},
      {2, 0, 2, 1, E_OPP_BLD_CITY, 1}, {2, 0, 0, 2, E_FRD_BLD_CITY, 1},
      {1, 1, 2, 0, E_OPP_BLD_CITY, 2}, {1, 1, 0, 2, E_FRD_BLD_CITY, 3},
      {0, 1, 4, 0, E_WE_BLD_CITY, 3},
  };
  for (const Case& c : cases) {
    cities[0] = c.ours0;
    cities[3] = c.ours3;
    cities[1] = c.theirs1;
    cities[2] = c.theirs2;
    filmsAsked.clear();
    const int i = LogEvent(0, c.event, Text("Relu"), Ter(&territory[1]));
    ASSERT_GE(i, 0);
    ASSERT_EQ(filmsAsked.size(), 1u);
    EXPECT_EQ(filmsAsked[0].category, MSG_EVNT_CITY);
    EXPECT_EQ(filmsAsked[0].index, c.variant) << c.event << " " << c.ours0 << c.ours3 << c.theirs1 << c.theirs2;
    EXPECT_STREQ(GetEventFilm(i), PickMessageVideo(2, MSG_EVNT_CITY, c.variant));
  }
}

// Every film of every list has a number, and the numbers run from 1 without a gap.
TEST_F(EventLogTest, FilmNumbersCoverEveryList) {
  uint32_t largest = 0;
  int films = 0;
  auto check = [&](int race, int category, int count) {
    for (int i = 0; i < count; ++i) {
      const char* film = PickMessageVideo(race, category, i);
      const uint32_t head = EventFilmHead(race, category, film);
      ASSERT_NE(head, 0u);
      EXPECT_STREQ(EventFilmName(head), film);
      largest = std::max(largest, head);
    }
    films += count;
  };
  for (int c = 0; c < TOTAL_CHAT_CATEGORIES; ++c) {
    for (int r = 0; r < CHAT_RACES; ++r) check(r, c, MESSAGE_RANGE[c][r].count);
  }
  for (int c = 0; c < SK_MESSAGE_LISTS; ++c) check(SKIRINEEN_FILMS, c, SK_MESSAGE_RANGE[c].count);
  for (int c = 0; c < NA_MESSAGE_LISTS; ++c) check(NARRATOR_FILMS, c, NA_MESSAGE_RANGE[c].count);
  ASSERT_GT(films, 0);
  EXPECT_EQ(largest, static_cast<uint32_t>(films));
  for (uint32_t head = 1; head <= largest; ++head) EXPECT_NE(EventFilmName(head), nullptr) << head;
  EXPECT_EQ(EventFilmName(0), nullptr);
  EXPECT_EQ(EventFilmName(largest + 1), nullptr);
  EXPECT_EQ(EventFilmHead(2, MSG_EVENT, "NOSUCHFILM"), 0u);
  EXPECT_EQ(EventFilmHead(2, TOTAL_CHAT_CATEGORIES, PickMessageVideo(2, MSG_EVENT, 0)), 0u);
}

// --- queues, the turn start ------------------------------------------------------------------------

TEST_F(EventLogTest, QueuesOfTheFilters) {
  const int expected[] = {1, 0, 4, 1, 4, 4, 3, 5, -1, 2, 2, 3, 4, 2, 2};
  for (int filter = -1; filter <= 13; ++filter) {
    EXPECT_EQ(EventQueueOfFilter(filter), expected[filter + 1]) << filter;
  }
  EXPECT_EQ(EventQueueOfFilter(14), -1);

  // Queues list their entries in log order; the new-turn line (filter 7) is in none.
  const EVENT_LIST logged[] = {E_RIOT, E_WE_FIGHT, E_NEW_TURN, E_TIE, E_SHIPMENT, E_BUILD_DONE,
                               E_UNIT_SPYING, E_NEED_FOOD, E_CAUGHT_SPY};
  for (const EVENT_LIST e : logged) ASSERT_GE(SaveEventText("x", e, 1), 0);
  ClearEventQueues();
  FillEventQueues();
  auto items = [](int q) {
    std::vector<int> out;
    for (const eQueItem& item : eItemList[q].itemList) {
      if (!item.itemUsed) break;
      out.push_back(item.itemIndex);
    }
    return out;
  };
  const std::vector<std::vector<int>> want = {{1}, {0, 3}, {7}, {6, 8}, {5}, {4}};
  for (int q = 0; q < EVENT_QUEUES; ++q) {
    EXPECT_EQ(items(q), want[static_cast<size_t>(q)]) << q;
    EXPECT_TRUE(eItemList[q].rowUsed);
  }
  DoClearEventLog();
  ClearEventQueues();
  FillEventQueues();
  for (int q = 0; q < EVENT_QUEUES; ++q) EXPECT_FALSE(eItemList[q].rowUsed);
}

// The event-log screen, recorded where the screen would open.
void RecordEventLogScreen() { screenStandIns.Call("ShowEventLog"); }

TEST_F(EventLogTest, TheTurnStartOpensTheLogOrTheResearchTree) {
  EXPECT_EQ(endGameScreens.eventLog, &ShowEventLog);
  struct Case {
    const char* name;
    int filter;
    std::vector<EVENT_LIST> logged;
    int over;
    std::vector<std::string> opened;
    bool tree;  // the research tree was asked for (and counted as opened this turn)
  };
  const std::vector<Case> cases = {
      {"game over", FILTER_NEVER, {E_TQ_EMPTY}, 1, {"ShowEventLog"}, false},
      {"always", FILTER_ALWAYS, {E_TQ_EMPTY}, 0, {"ShowEventLog"}, false},
      {"sometimes, a battle", FILTER_SOMETIMES, {E_TQ_EMPTY, E_WE_FIGHT}, 0, {"ShowEventLog"}, false},
      {"sometimes, queue 1", FILTER_SOMETIMES, {E_RIOT}, 0, {"ShowEventLog"}, false},
      {"sometimes, nothing important", FILTER_SOMETIMES, {E_BUILD_DONE, E_TECH_STARTED}, 0, {}, true},
      {"never, research waits", FILTER_NEVER, {E_WE_FIGHT, E_TQ_EMPTY}, 0, {}, true},
      {"never, nothing", FILTER_NEVER, {E_WE_FIGHT, E_NEW_TECH}, 0, {}, false},
      {"sometimes, only a new turn", FILTER_SOMETIMES, {E_NEW_TURN}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoClearEventLog();
    for (const EVENT_LIST e : c.logged) ASSERT_GE(SaveEventText("x", e, 1), 0);
    fEventLogFilter = c.filter;
    gameOver = c.over;
    techTreeOpenedThisTurn = 1;
    screenStandIns = StandInRecord{};
    endGameScreens.eventLog = RecordEventLogScreen;
    TurnStartEventLog();
    EXPECT_EQ(screenStandIns.calls, c.opened);
    EXPECT_EQ(techTreeOpenedThisTurn, c.tree ? 1 : 0);
  }
  gameOver = 0;
  endGameScreens = endGameScreenDefaults;
}

int RecordVictoryScreen() { return screenStandIns.Call("RunScenarioVictoryDialog"); }
int RecordDefeatScreen() { return screenStandIns.Call("RunScenarioDefeatDialog"); }

TEST_F(EventLogTest, EndGameOpensTheScenarioScreens) {
  EXPECT_EQ(endGameScreens.scenarioVictory, &RunScenarioVictoryDialog);
  EXPECT_EQ(endGameScreens.scenarioDefeat, &RunScenarioDefeatDialog);
  endGameScreens.scenarioVictory = RecordVictoryScreen;
  endGameScreens.scenarioDefeat = RecordDefeatScreen;
  struct Case {
    int campaign;
    EVENT_LIST logged;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {3, E_WE_WON, {"RunScenarioVictoryDialog"}},
      {3, E_ALLIANCE_WON, {"RunScenarioVictoryDialog"}},
      {3, E_WE_WON_SHRINES, {"RunScenarioVictoryDialog"}},
      {3, E_WE_LOSE_MILITARY, {"RunScenarioDefeatDialog"}},
      {3, E_FAILED_ESTABLISH_PACT, {"RunScenarioDefeatDialog"}},
      {3, E_HUMAN_TIME_LIMIT, {"RunScenarioDefeatDialog"}},
      {0, E_WE_WON, {}},
      {3, E_TIE, {}},
  };
  for (const Case& c : cases) {
    DoClearEventLog();
    ASSERT_GE(SaveEventText("over", E_RIOT, 4), 0);
    ASSERT_GE(SaveEventText("over", c.logged, 4), 0);
    CampaignGameNumber = c.campaign;
    screenStandIns = StandInRecord{};
    EndGame();
    EXPECT_EQ(screenStandIns.calls, c.opened) << c.logged;
    EXPECT_EQ(IsEndGame(), c.logged == E_TIE ? 0 : static_cast<int>(c.logged));
  }
  // Every code: the defeats and the victories end the game and open their screens, no other
  // code does either.
  const std::set<int> defeats = {E_WE_LOSE_MILITARY, E_WE_LOSE_CITIES, E_SHRINE_LOSS,
                                 E_WE_LOSE_SHRINES, E_HUMAN_TIME_LIMIT, E_RELU_TIME_LIMIT,
                                 E_TARTH_TIME_LIMIT, E_CHCHT_ELIMINATED_MAUG,
                                 E_HUMAN_OBTAIN_RESOURCE, E_RELU_OBTAIN_RESOURCE,
                                 E_FAILED_ESTABLISH_PACT};
  const std::set<int> victories = {E_WE_WON, E_ALLIANCE_WON, E_WE_WON_SHRINES};
  CampaignGameNumber = 1;
  for (int code = 0; code <= E_OPPONENT_DISARMED_MINES + 1; ++code) {
    DoClearEventLog();
    ASSERT_GE(SaveEventText("over", code, 4), 0);
    screenStandIns = StandInRecord{};
    EndGame();
    std::vector<std::string> opened;
    if (defeats.count(code) != 0) opened = {"RunScenarioDefeatDialog"};
    if (victories.count(code) != 0) opened = {"RunScenarioVictoryDialog"};
    EXPECT_EQ(screenStandIns.calls, opened) << code;
    EXPECT_EQ(IsEndGame(), opened.empty() ? 0 : code) << code;
  }
  CampaignGameNumber = 0;
  endGameScreens = endGameScreenDefaults;
}

// --- saved games -------------------------------------------------------------------------------

// Entries logged for the local human, saved with the game, the log cleared and the game loaded:
// the same entries in the same order with the same texts and extra values.
TEST(EventLogSavedGame, LoggedEntriesComeBackWithTheirTexts) {
  TempFolder folder;
  BuildNetWorld();
  MakeLocalSeat(0);
  DoClearEventLog();
  ASSERT_EQ(LogEvent(0, E_SHIPMENT, Text("Wood"), Ter(&territory[1]), Ter(&territory[2]), 12), 0);
  LogEventEx(0, E_CAUGHT_SPY, Text("Tarth"), Ter(&territory[3]), 0, 0, 1, 9);
  ASSERT_EQ(LogEvent(0, E_TQ_EMPTY), 2);
  ASSERT_EQ(LogEvent(0, E_NEED_ENERGY, Ter(&territory[1]), 40, 3), 3);
  struct Kept {
    int type;
    std::string text;
    int32_t x0, x1;
    bool operator==(const Kept&) const = default;
  };
  auto kept = [] {
    std::vector<Kept> out;
    for (int i = 0; i < numEvents; ++i) {
      out.push_back({eventLog[i].type, GetEventText(i), eventLog[i].exData[0], eventLog[i].exData[1]});
    }
    return out;
  };
  const std::vector<Kept> before = kept();
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[3].text, std::string(territory[1].name) + " is short of 40% of the energy it needs.");
  ASSERT_FALSE(SavedGameBytes(folder.path()).empty());
  DoClearEventLog();
  ASSERT_EQ(numEvents, 0);
  ASSERT_EQ(DoLoadGameData((folder / "net_world.SAV").c_str(), 1), 1);
  EXPECT_EQ(kept(), before);
  DoClearEventLog();
}

// --- a game the local human wins or loses --------------------------------------------------------

// Two seats race for City Centers on the fixture world; seat 0, the local human "Tester", holds
// territories 1..ours, seat 1 the rest up to 6, each with a City Center. After the second check
// the game is decided; the next turn start enters the local player into the high-score table.
void PlayToTheEnd(int ours) {
  FixtureWorldOptions options;
  options.landCount = 7;
  BuildFixtureWorld(options);
  SeatPlayers(2);
  localHumanPlayer = 0;
  std::strncpy(playerName, "Tester", PLAYER_NAME_SIZE);
  gameVictoryType = MANIFEST_DESTINY;
  citiesToWin = 3;
  InitVictory(1);
  for (int t = 1; t <= 6; ++t) {
    ReadyTerritory(t, t <= ours ? 0 : 1, 100);
    ASSERT_NE(CreateBuilding(&territory[t], GOVERNMENT, static_cast<int16_t>(t), -1), nullptr);
  }
  DoClearEventLog();
  VictoryDeterminationPhase();
  VictoryDeterminationPhase();
  ASSERT_EQ(gameWon, 1);
  CalculatePlayersScores();
  ASSERT_GT(ScoreArray[0].iScore, 0u);
  gameOver = 0;
  fEventLogFilter = FILTER_NEVER;
  screenStandIns = StandInRecord{};
  endGameScreens.eventLog = RecordEventLogScreen;
  TurnStartEventLog();
}

class EventLogGameEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    gameOver = 0;
    endGameScreens = endGameScreenDefaults;
  }
  void Play(int ours) { ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(ours)); }
  tagHi First() {
    tagHi* table = GetHighScores();
    tagHi first = table != nullptr ? table[0] : tagHi{};
    FreeMem(table);
    return first;
  }
  TempFolder folder_;
  std::filesystem::path old_;
};

TEST_F(EventLogGameEnd, AWinIsEnteredWithVictoryOne) {
  Play(4);
  EXPECT_EQ(IsEndGame(), E_WE_WON);
  EXPECT_EQ(gameOver, 1);
  EXPECT_TRUE(std::filesystem::exists(HIGH_SCORE_FILE));
  const tagHi first = First();
  EXPECT_STREQ(first.playerName, "Tester");
  EXPECT_EQ(first.race, player[0].race);
  EXPECT_EQ(first.victory, 1);
  EXPECT_EQ(first.score, ScoreArray[0].iScore);
  // The game's end shows the event log.
  EXPECT_EQ(screenStandIns.calls, std::vector<std::string>{"ShowEventLog"});
}

TEST_F(EventLogGameEnd, ALossIsEnteredWithVictoryZero) {
  Play(2);
  EXPECT_EQ(IsEndGame(), E_WE_LOSE_CITIES);
  EXPECT_EQ(gameOver, 1);
  const tagHi first = First();
  EXPECT_STREQ(first.playerName, "Tester");
  EXPECT_EQ(first.victory, 0);
  EXPECT_EQ(first.score, ScoreArray[0].iScore);
}

// The high-score table opened after the win shows the entry the turn start made.
class EventLogGameEndShown : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    CloseHighScores();
    gameOver = 0;
    endGameScreens = endGameScreenDefaults;
    ScreenTest::TearDown();
  }
};

TEST_F(EventLogGameEndShown, TheHighScoreTableShowsTheWin) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(4));
  ASSERT_EQ(gameOver, 1);
  const int race = player[0].race;
  const uint32_t score = ScoreArray[0].iScore;
  Start(16);
  ASSERT_EQ(InitHighScores(), 1);
  SMenu* menu = HighScoresMenu();
  ASSERT_NE(menu, nullptr);
  auto text = [menu](int id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && item->itemText != nullptr ? std::string(item->itemText) : "<none>";
  };
  EXPECT_EQ(text(kHighScoreFirstName), "Tester");
  EXPECT_EQ(text(kHighScoreFirstRace), raceNames[race]);
  EXPECT_EQ(text(kHighScoreFirstVictory), "Yes");
  EXPECT_EQ(text(kHighScoreFirstScore), std::to_string(score));
  EXPECT_EQ(text(kHighScoreFirstName + 1), " ");
}

}  // namespace event_log_test
