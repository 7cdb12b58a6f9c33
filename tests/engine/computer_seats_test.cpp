// Computer seats without screens (races, landing sites), and the rules that tell a seat a
// computer plays from the local human and from a seat nobody plays.
#include "engine/game/computer_seats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/player_commands.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/game/scenario_status.h"
#include "engine/game/session_loop.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "platform/messages.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/net_world_fixture.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"

namespace {

int V(int value) { return value; }

// --- races ---------------------------------------------------------------------------------------

// The race the synchronised generator would start from, the generator left as it was.
int NextSyncRace() {
  const uint32_t lo = MyRandLow(), hi = MyRandHigh();
  const int race = MyRandom(NUM_PLAYABLE_RACES);
  MyRandSetState(lo, hi);
  return race;
}

class Races : public ::testing::Test {
 protected:
  void SetUp() override {
    numPlayers = 4;
    localHumanPlayer = 0;
    for (PLAYER& p : player) {
      p.race = static_cast<int8_t>(RACE_NONE);
      p.controller = CONTROLLER_EMPTY;
    }
    player[0].controller = CONTROLLER_LOCAL_HUMAN;
    for (int p = 1; p < 4; ++p) player[p].controller = CONTROLLER_FIRST_COMPUTER;
  }
};

TEST_F(Races, AComputerTakesTheFirstFreeRaceFromASynchronisedDraw) {
  const struct {
    const char* name;
    std::vector<int> held;  // races of seats 0, 1, ...
    int start;              // the generator's state, chosen to start at this race
  } cases[] = {
      {"free at once", {}, 2},
      {"held by another seat", {2}, 2},
      {"steps past several and wraps after the last race", {6, 1, 0}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (size_t i = 0; i < c.held.size(); ++i) player[i].race = static_cast<int8_t>(c.held[i]);
    // Find a generator state whose first draw is the wanted race.
    uint32_t seed = 1;
    for (;; ++seed) {
      MyRandSetState(seed, 0);
      if (NextSyncRace() == c.start) break;
    }
    int expected = c.start;
    for (int n = 0; n < NUM_PLAYABLE_RACES; ++n) {
      bool held = false;
      for (int r : c.held) held = held || r == expected;
      if (!held) break;
      expected = (expected + 1) % NUM_PLAYABLE_RACES;
    }
    LocalSrand(77);
    EXPECT_EQ(AutoSelectRace(3), expected);
    EXPECT_NE(MyRandLow(), seed) << "one synchronised draw";
    EXPECT_EQ(LocalRandState(), 77u) << "no local draw for a computer seat";
  }
}

TEST_F(Races, TheLocalHumansSuggestionDrawsLocallyAndSeatsBeyondTheGameHoldNothing) {
  player[5].race = 3;  // seat 5 is not in this four-seat game
  MyRandSetState(5, 6);
  LocalSrand(91);
  const int expected = [] {
    LocalSrand(91);
    return LocalRand() % NUM_PLAYABLE_RACES;
  }();
  LocalSrand(91);
  player[1].race = static_cast<int8_t>((expected + 1) % NUM_PLAYABLE_RACES);
  EXPECT_EQ(AutoSelectRace(0), expected);
  EXPECT_EQ(MyRandLow(), 5u);
  EXPECT_EQ(MyRandHigh(), 6u);

  // A local seat that a computer plays draws like every computer seat.
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  LocalSrand(91);
  AutoSelectRace(0);
  EXPECT_EQ(LocalRandState(), 91u);
  EXPECT_NE(MyRandLow(), 5u);
}

TEST_F(Races, EveryRaceTakenGivesNoneInsteadOfSearchingForever) {
  numPlayers = NUM_SEATS;
  for (int p = 0; p < NUM_SEATS; ++p) player[p].race = static_cast<int8_t>(p);
  EXPECT_EQ(AutoSelectRace(6), -1);
}

// --- landing sites -------------------------------------------------------------------------------

// A chain 1 plains - 2 forest - 3 sea - 4 mountains - 5 swamp - 6 wasteland, all nobody's. Scored
// alone (the continent's share is the same for all): 1 plains 8 + 1 land + forest 3 = 12;
// 2 forest 8 + 1 land + sea 10 = 19; 4 mountains 5 + 1 land + sea 10 + swamp 4 = 20;
// 5 swamp 3 + 2 land + mountains 5 = 10. Sea and wasteland are never taken.
class Landing : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureWorldOptions options;
    for (int terrain : {1, 2, 0, 4, 3, 5}) {
      FixtureTerritory t;
      t.terrain = terrain;
      t.continent = terrain == 0 ? 1 : 0;
      options.territories.push_back(t);
    }
    BuildFixtureWorld(options);
    numPlayers = 4;
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].controller = p < 4 ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY;
      player[p].homeTerritory = 0;
    }
    for (int t = 1; t <= 6; ++t) Sites(t, 0);
  }

 public:
  // Territory t gets n building sites: its first n settlement tiles buildable, the rest water.
  static void Sites(int t, int n) {
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      territory[t].settlement[i].groundType = static_cast<int16_t>(i < n ? 1 : GROUND_WATER);
    }
  }
};

TEST_F(Landing, TheHighestScoreWinsUnderEachRestriction) {
  const struct {
    const char* name;
    void (*setup)();
    int who, neutral, adjacent;
    int expected;
  } cases[] = {
      {"the best site", [] {}, 0, 1, 0, 4},
      {"a tie keeps the lower number", [] { Landing::Sites(2, 1); }, 0, 1, 0, 2},
      {"building sites count", [] { Landing::Sites(1, 9); }, 0, 1, 0, 1},
      {"next to another seat's land", [] { territory[5].owner = 1; }, 0, 1, 0, 2},
      {"next to another seat's land, adjacency allowed", [] { territory[5].owner = 1; }, 0, 1, 1,
       4},
      {"next to its own land", [] { territory[5].owner = 0; }, 0, 1, 0, 4},
      {"owned by another seat", [] { territory[4].owner = 2; }, 0, 1, 1, 2},
      {"no settlement tile", [] { territory[4].settlementTile = -1; }, 0, 1, 0, 2},
      {"no military base tile", [] { territory[4].milBaseTile = -1; }, 0, 1, 0, 2},
      {"no unowned land allowed: only its own", [] { territory[1].owner = 0; }, 0, 0, 0, 1},
      {"no unowned land allowed and none of its own", [] {}, 0, 0, 0, -1},
      {"not a real territory", [] { territory[4].flags |= TER_FLAG_NOT_REAL; }, 0, 1, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setup();
    EXPECT_EQ(AutoSelectHomeTerritory(c.who, c.neutral, c.adjacent), c.expected);
  }
}

TEST_F(Landing, SeatsLandApartUntilNothingIsLeftThenBesideOthersAndFinallyNowhere) {
  int adjacent = 0;
  EXPECT_EQ(AutoLandSeat(0, &adjacent), 4);
  EXPECT_EQ(V(player[0].homeTerritory), 4);
  EXPECT_EQ(V(territory[4].owner), 0);
  EXPECT_EQ(AutoLandSeat(1, &adjacent), 2);
  EXPECT_EQ(adjacent, 0);
  // 1 borders 2 and 5 borders 4: the third colony has to land beside another.
  EXPECT_EQ(AutoLandSeat(2, &adjacent), 1);
  EXPECT_EQ(adjacent, 1);
  EXPECT_EQ(AutoLandSeat(3, &adjacent), 5);
  // Nothing left: the seat keeps no home and no territory changes hands.
  player[4].controller = CONTROLLER_FIRST_COMPUTER;
  EXPECT_EQ(AutoLandSeat(4, &adjacent), -1);
  EXPECT_EQ(V(player[4].homeTerritory), 0);
  EXPECT_EQ(V(territory[6].owner), OWNER_NONE);
  EXPECT_EQ(AutoLandSeat(7, &adjacent), -1);
}

// --- who plays a seat ----------------------------------------------------------------------------

TEST(SeatPlayers, ComputersHumansAndSeatsNobodyPlays) {
  const struct {
    int controller;
    int computer;
    int localHuman;  // as the local seat
  } cases[] = {
      {CONTROLLER_EMPTY, 0, 1},
      {CONTROLLER_LOCAL_HUMAN, 0, 1},
      {CONTROLLER_REMOTE_HUMAN, 0, 1},
      {CONTROLLER_FIRST_COMPUTER, 1, 0},
      {4, 1, 0},
      {static_cast<int8_t>(CONTROLLER_UNASSIGNED), 0, 1},
      {static_cast<int8_t>(CONTROLLER_UNCLAIMED), 0, 1},
  };
  localHumanPlayer = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    player[2].controller = static_cast<int8_t>(c.controller);
    player[3].controller = static_cast<int8_t>(c.controller);
    EXPECT_EQ(PlayedByComputer(2), c.computer);
    EXPECT_EQ(IsLocalHuman(2), c.localHuman);
    EXPECT_EQ(IsLocalHuman(3), 0) << "not the local seat";
  }
  EXPECT_EQ(PlayedByComputer(-1), 0);
  EXPECT_EQ(PlayedByComputer(NUM_SEATS), 0);
}

TEST(SeatPlayers, TheTurnPhaseCountsOnlySeatsSomeonePlays) {
  numPlayers = 6;
  const int8_t controllers[NUM_SEATS] = {CONTROLLER_EMPTY,  // an observer's seat
                                         CONTROLLER_FIRST_COMPUTER,
                                         CONTROLLER_REMOTE_HUMAN,
                                         static_cast<int8_t>(CONTROLLER_UNASSIGNED),
                                         CONTROLLER_FIRST_COMPUTER,
                                         CONTROLLER_EMPTY,
                                         CONTROLLER_FIRST_COMPUTER};  // beyond numPlayers
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].controller = controllers[p];
    player[p].turnFinished = 1;
  }
  EXPECT_EQ(NumAlivePlayers(), 3);
  // Finished seats are counted over the same seats as the live ones: seat 6, past numPlayers,
  // is not one.
  EXPECT_EQ(PlayersFinished(), 3);
  player[2].turnFinished = 0;
  EXPECT_EQ(PlayersFinished(), 2);
}

// --- an observer and a local seat a computer plays ----------------------------------------------

TEST(LocalComputerSeat, IsNeitherAskedToSurrenderNorGivenAResearchProject) {
  BuildFixtureWorld();
  SeatPlayers(2);
  localHumanPlayer = 0;
  InitTech();
  player[0].homeTerritory = 1;
  ReadyTerritory(1, 1, 100);  // the home has fallen to seat 1
  const int first = NextAvailTech(&player[0], 0);
  ASSERT_GT(first, 0);
  player[0].curTechProject = static_cast<int8_t>(first);
  DiscoverTech(0, &technology[first]);

  ScriptedFrontEnd front;
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  TestHumanSurrender();
  SelectHumanTech();
  EXPECT_TRUE(front.messages.empty());
  EXPECT_EQ(V(player[0].homeTerritory), 1);
  EXPECT_EQ(V(player[0].curTechProject), first);

  // The same seat played by its human is asked both.
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  front.QueueMessageAnswer(2);
  TestHumanSurrender();
  SelectHumanTech();
  EXPECT_EQ(front.messages, (std::vector<std::string>{"Surrender", "Refusing Surrender"}));
  EXPECT_NE(V(player[0].curTechProject), first);
}

std::vector<std::string> answered;

TEST(LocalComputerSeat, AnswersSaleAndPactOffersAsAComputerOnTheMaster) {
  for (const int local : {CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER}) {
    SCOPED_TRACE(local);
    BuildNetWorld();
    localHumanPlayer = gameMaster = 0;
    player[0].controller = static_cast<int8_t>(local);
    player[1].controller = CONTROLLER_FIRST_COMPUTER;
    for (auto& s : negStatus) s = NO_NEG;
    answered.clear();
    executorHooks.askAIForPact = [](int, int, int) {
      answered.emplace_back("computer pact");
      return 0;
    };
    executorHooks.runPactOfferDialog = [](int, int) {
      answered.emplace_back("pact dialog");
      return 0;
    };
    executorHooks.sellToAI = [](tagTer*, tagTer*, int, int, int) {
      answered.emplace_back("computer sale");
      return 0;
    };
    executorHooks.sellToPlayer = [](tagTer*, tagTer*, int, int, int) {
      answered.emplace_back("sale dialog");
      return 0;
    };
    SendOfferPact(1, 0, 1);
    SendOfferSale(&territory[2], &territory[1], 1, 5, 9);
    if (local == CONTROLLER_LOCAL_HUMAN) {
      EXPECT_EQ(answered, (std::vector<std::string>{"pact dialog", "sale dialog"}));
    } else {
      EXPECT_EQ(answered, (std::vector<std::string>{"computer pact", "computer sale"}));
    }
    ResetExecutorHooks();
  }
}

// Seven land territories; seat 0 is the local seat, played by nobody (an observer), seats 1 to 3
// by computers (races 1 to 3: seat 3 plays the Maug).
class Observer : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureWorldOptions options;
    options.landCount = 7;
    BuildFixtureWorld(options);
    SeatPlayers(4);
    localHumanPlayer = 0;
    player[0].controller = CONTROLLER_EMPTY;
    for (int p = 1; p < 4; ++p) player[p].controller = CONTROLLER_FIRST_COMPUTER;
    ReadyTerritory(1, 1, 100);
    ReadyTerritory(2, 1, 100);
    ReadyTerritory(3, 2, 100);
    ReadyTerritory(4, 3, 100);
  }
  // End-of-game events logged for the observer's seat.
  int EndingsForObserver() const {
    int n = 0;
    for (const RecordedEvent& e : log_.events) {
      const bool ending = (e.event >= E_WE_LOSE_MILITARY && e.event <= E_WE_WON_SHRINES &&
                           e.event != E_TIE) ||
                          (e.event >= E_HUMAN_TIME_LIMIT && e.event <= E_FAILED_ESTABLISH_PACT);
      if (ending && e.seat == 0) ++n;
    }
    return n;
  }
  EventRecorder log_;
};

TEST_F(Observer, HearsOfNoEndingWhenTheLastComputerStandsOrItsCampaignSeatFalls) {
  const struct {
    const char* name;
    int scenario;  // 0: none
    int victory;
  } cases[] = {
      {"conquest", 0, CONQUEST},
      {"a campaign lost when the Maug fall", 5, CONQUEST},
      {"a campaign won before its iron goal is met", 13, CONQUEST},
      {"a campaign won before its credits goal is met", 15, CONQUEST},
      {"a campaign won before its resource goals are met", 27, CONQUEST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    log_.events.clear();
    gameVictoryType = static_cast<int8_t>(c.victory);
    InitVictory(1);
    if (c.scenario != 0) {
      CampaignGameNumber = c.scenario;
      ASSERT_EQ(ApplyCampaignFeatures(1), 1);
    }
    // Seats 2 and 3 lose their land: seat 1 stands alone.
    territory[3].owner = OWNER_NONE;
    territory[4].owner = OWNER_NONE;
    VictoryDeterminationPhase();
    EXPECT_EQ(V(player[3].controller), CONTROLLER_EMPTY);
    EXPECT_EQ(EndingsForObserver(), 0);
    if (c.scenario == 0) {
      EXPECT_EQ(gameWon, 1);
    }
    CampaignGameNumber = 0;
  }
}

// --- the new game --------------------------------------------------------------------------------

TEST(NewGameSeats, ComputersArePlacedOnlyOnEmptySeatsFromOneAndOnlyThoseAreSetUp) {
  ScriptedFrontEnd fe;
  fe.UseFixtureWorld();
  fe.QueueGameOptions(1, [] {
    numPlayers = 4;
    localHumanPlayer = 2;
    // Seat 3 was given to a computer before the game began (its block marked below), seats 0
    // and 1 are empty.
    player[0].controller = CONTROLLER_EMPTY;
    player[3].controller = CONTROLLER_FIRST_COMPUTER;
  });
  fe.landSeats = [] {
    AIRandomness[3] = 7;  // InitAIData would set it back to its start value
    LandSeatsInFixtureWorld();
  };
  fe.onTurn = [] { plat::PostQuitMessage(0); };
  RunSession();

  EXPECT_EQ(V(player[2].controller), CONTROLLER_LOCAL_HUMAN);
  EXPECT_EQ(V(player[1].controller), CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(AIRandomness[1], 40) << "the placed computer was set up";
  EXPECT_EQ(V(player[3].controller), CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(AIRandomness[3], 7) << "a seat that was a computer already is not set up again";
  EXPECT_EQ(V(static_cast<uint8_t>(player[0].controller)), CONTROLLER_UNASSIGNED)
      << "seat 0 never gets a computer";
}

}  // namespace
