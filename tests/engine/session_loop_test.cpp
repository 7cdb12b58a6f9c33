/*
 * Runs whole games without a screen and checks the order of the phases, the landing of the seats,
 * the turn snapshots, the message pump and the network barriers. A session test builds a
 * ScriptedFrontEnd, queues the setup answers, runs the loop, then reads the recorded trace and the
 * global state. Games are stopped by posting a quit message from the per-turn callback, so the end
 * comes through the message pump. The other tests set a few globals and call one function
 * directly. Where both are used, ResetVariables comes before BuildFixtureWorld.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/game/sort_orders.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/planet_choice.h"
#include "commands/command_layer.h"
#include "engine/game/global_ids.h"
#include "platform/messages.h"
#include "presentation/presentation_services.h"
#include "support/fixture_world.h"
#include "support/headless_game.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace {

// The slice includes the closing entry. If that entry never comes, the whole rest of the trace is
// returned, so a comparison fails and prints what did happen.
std::vector<std::string> Between(const std::vector<std::string>& trace, size_t from,
                                 const std::string& until) {
  std::vector<std::string> out;
  for (size_t i = from; i < trace.size(); ++i) {
    out.push_back(trace[i]);
    if (trace[i] == until) break;
  }
  return out;
}

TEST(SessionTest, HeadlessNewGamePlaysFiveTurnsInOrderAndEndsOnQuit) {
  ScriptedFrontEnd fe;
  fe.UseFixtureWorld();
  fe.QueueGameOptions(1, [] { numPlayers = 3; });
  std::vector<int> turns;
  fe.onTurn = [&] {
    turns.push_back(gameTurn);
    if (gameTurn == 5) plat::PostQuitMessage(0);
  };

  RunSession();

  EXPECT_EQ(turns, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(gameTurn, 6);  // advanced in the final turn too

  const std::vector<std::string> setup = {"SessionStart", "ResetVariables", "GetGameOptions",
                                          "InitGame",     "ResetTurn",      "SetupGameVariables",
                                          "TurnStart"};
  ASSERT_GE(fe.trace.size(), setup.size());
  EXPECT_EQ(std::vector<std::string>(fe.trace.begin(), fe.trace.begin() + setup.size()), setup);

  const std::vector<std::string> fullTurn = {
      "TurnStart",           "CreateRandomEvents",        "SyncBeginTurn",
      "EmpireControlPhase",  "SyncBeginTurn",             "LateArrival",
      "ProcessUnitOrders1",  "LogisticsPhase",            "CombatResolutionPhase",
      "ProcessUnitOrders2",  "ResetTurn",                 "VictoryDeterminationPhase",
      "WaitSync",            "TurnEnd"};
  // Starts on the TurnStart that closes the setup list, index 6. Each full turn adds 14 entries,
  // so the fifth turn begins at 6 + 4 * 14 = 62.
  size_t at = setup.size() - 1;
  for (int turn = 1; turn <= 4; ++turn) {
    EXPECT_EQ(Between(fe.trace, at, "TurnEnd"), fullTurn) << "turn " << turn;
    at += fullTurn.size();
  }
  // The quit arrives during the fifth turn's empire-control phase: the rest of the turn's
  // rules are skipped, the game ends and the session loop stops.
  const std::vector<std::string> lastTurn = {"TurnStart",          "CreateRandomEvents",
                                             "SyncBeginTurn",      "EmpireControlPhase",
                                             "WaitSync",           "TurnEnd",
                                             "GameEnd"};
  // Compared up to the end of the trace, so a phase that ran after GameEnd would fail as well.
  EXPECT_EQ(std::vector<std::string>(fe.trace.begin() + at, fe.trace.end()), lastTurn);
}

TEST(SessionTest, SessionEndsWhenSetupAnswersNothing) {
  ScriptedFrontEnd fe;
  RunSession();
  EXPECT_EQ(std::count(fe.trace.begin(), fe.trace.end(), "InitGame"), 0);
  EXPECT_EQ(fe.trace.back(), "GetGameOptions");
}

TEST(SessionTest, NewGameSeatsComputersAndLandsEverySeat) {
  ScriptedFrontEnd fe;
  fe.UseFixtureWorld();
  fe.QueueGameOptions(1, [] { numPlayers = 3; });
  // Quitting in the first turn skips the rest of that turn's rules, so the checks below see the
  // seats nearly as the landing left them.
  fe.onTurn = [] { plat::PostQuitMessage(0); };
  RunSession();

  EXPECT_EQ(player[0].controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_TRUE(IsComputerController(player[1].controller));
  EXPECT_TRUE(IsComputerController(player[2].controller));
  EXPECT_EQ(fOriginalPlayers, 0x7);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(player[p].homeTerritory, p + 1);
    EXPECT_EQ(territory[p + 1].owner, p);
    EXPECT_EQ(territory[p + 1].population, 400);
    EXPECT_EQ(std::string(territory[p + 1].name).find("Landing") != std::string::npos, true);
  }
  EXPECT_EQ(player[3].controller, CONTROLLER_EMPTY);
}

TEST(SessionTest, LandingScreenQuitSkipsTheTurnLoop) {
  ScriptedFrontEnd fe;
  fe.UseFixtureWorld();
  // Ending the game while the seats land must skip every turn, but the game that was set up still
  // gets its single GameEnd.
  fe.landSeats = [] { gameOver = 1; };
  fe.QueueGameOptions(1);
  RunSession();  // the second pass gets no setup answer and ends the session
  EXPECT_EQ(fe.turnsPlayed, 0);
  EXPECT_EQ(std::count(fe.trace.begin(), fe.trace.end(), "TurnStart"), 0);
  EXPECT_EQ(std::count(fe.trace.begin(), fe.trace.end(), "GameEnd"), 1);
}

class HomeTerritoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVariables(1);
    BuildFixtureWorld();
    for (int p = 0; p < 3; ++p) {
      player[p].race = static_cast<int8_t>(p);
      player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER;
      int32_t m[TOTAL_MATERIALS] = {};
      m[CREDITS] = 500;
      std::memcpy(player[p].materials, m, sizeof m);
    }
  }
};

// Levels 0 to 4 scale by a half, three quarters, one, one and a half and two, and fractions are
// dropped. From a base of 75 wood, level 0 gives 37 (37.5) and level 1 gives 56 (56.25).
TEST_F(HomeTerritoryTest, SkillScalesTreasuryAndStocks) {
  struct Case {
    int skill;
    int credits, food, wood, iron;
  };
  const Case cases[] = {
      {0, 250, 50, 37, 75}, {1, 375, 75, 56, 112}, {2, 500, 100, 75, 150},
      {3, 750, 150, 112, 225}, {4, 1000, 200, 150, 300},
  };
  for (const Case& c : cases) {
    // Puts the treasury back to 500 credits for each level; without it the scaling would build on
    // the level before.
    SetUp();
    chSkillLevel[1] = static_cast<int8_t>(c.skill);
    InitHomeTerritory(1, 2);
    const tagTer& home = territory[2];
    EXPECT_EQ(PACKED_GET(player[1].materials, CREDITS), c.credits) << "skill " << c.skill;
    EXPECT_EQ(PACKED_GET(home.materials, FOOD), c.food) << "skill " << c.skill;
    EXPECT_EQ(PACKED_GET(home.materials, ENERGY), c.food) << "skill " << c.skill;
    EXPECT_EQ(PACKED_GET(home.materials, WOOD), c.wood) << "skill " << c.skill;
    EXPECT_EQ(PACKED_GET(home.materials, IRON), c.iron) << "skill " << c.skill;
    EXPECT_EQ(territory[2].owner, 1);
    EXPECT_STREQ(territory[2].name, "Cyth Landing");
  }
}

TEST_F(HomeTerritoryTest, RefusesTerritoriesThatAreNotRealLand) {
  const tagTer before0 = territory[0];
  for (int t : {0, -1, 4 /* the fixture's sea */, 5 /* beyond numTerritories */, 200}) {
    InitHomeTerritory(1, t);
    EXPECT_EQ(player[1].homeTerritory, 0) << t;
  }
  EXPECT_EQ(std::memcmp(&before0, &territory[0], sizeof before0), 0);
  EXPECT_EQ(territory[4].population, 0);
  // Territory 3 is ordinary land in the fixture, so the flag alone is the reason for this refusal.
  territory[3].flags |= TER_FLAG_NOT_REAL;
  InitHomeTerritory(1, 3);
  EXPECT_EQ(territory[3].population, 0);
}

// Any computer controller counts, the later number 5 as well as the first. The unassigned and
// unclaimed marks are not computers, so those seats stay unfinished like the human's.
TEST(SessionTest, EndComputerTurnsFinishesOnlyComputerSeats) {
  std::memset(player, 0, sizeof player);
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  player[1].controller = CONTROLLER_FIRST_COMPUTER;
  player[2].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  player[3].controller = static_cast<int8_t>(CONTROLLER_UNCLAIMED);
  player[4].controller = 5;
  EndComputerTurns();
  EXPECT_EQ(player[0].turnFinished, 0);
  EXPECT_EQ(player[1].turnFinished, 1);
  EXPECT_EQ(player[2].turnFinished, 0);
  EXPECT_EQ(player[3].turnFinished, 0);
  EXPECT_EQ(player[4].turnFinished, 1);
}

// Three buildings carry identifiers, so they fill the last three places: 500 with 2, then 10 with
// 7, then 3 with 9. Army record 0 is in use, so the free records start at 1.
TEST(SessionTest, SortOrdersFollowGlobalIdsWithTiesInPoolOrder) {
  std::memset(building, 0, sizeof building);
  building[10].globalID = 7;
  building[3].globalID = 9;
  building[500].globalID = 2;
  std::memset(armies, 0, sizeof armies);
  armies[559].globalID = 1;
  // The largest 16-bit identifier must sort last; compared as signed it would be -1 and come
  // first.
  armies[0].globalID = 0xFFFF;
  SortArrays();
  // Free records (identifier 0) come first in pool order, then the identifiers ascending.
  EXPECT_EQ(buildingSortOrder[0], 0);
  EXPECT_EQ(buildingSortOrder[1], 1);
  EXPECT_EQ(buildingSortOrder[BUILDING_POOL_SIZE - 3], 500);
  EXPECT_EQ(buildingSortOrder[BUILDING_POOL_SIZE - 2], 10);
  EXPECT_EQ(buildingSortOrder[BUILDING_POOL_SIZE - 1], 3);
  EXPECT_EQ(armySortOrder[0], 1);
  EXPECT_EQ(armySortOrder[ARMY_POOL_SIZE - 2], 559);
  EXPECT_EQ(armySortOrder[ARMY_POOL_SIZE - 1], 0);
}

TEST(SessionTest, ResetTurnTakesSettlementSnapshots) {
  ResetVariables(1);
  BuildFixtureWorld();
  tagBuilding b = building[0];
  b.globalID = 40;
  b.type = HOUSING;
  b.whoBuilt = 2;
  // The snapshot keeps just the low byte, so 0x123 is expected back as 0x23.
  b.laborToComplete = 0x123;
  const int32_t labour[5] = {1, 2, 3, 4, 5};
  std::memcpy(b.laborEachTask, labour, sizeof labour);
  building[0] = b;
  S_TILE anchor = territory[1].settlement[7];
  anchor.building = BuildingRefOf(&building[0]);
  anchor.roads = 5;
  territory[1].settlement[7] = anchor;
  // A tile whose building-part code says "covered, the anchor lies five tiles further on".
  S_TILE covered = territory[1].settlement[2];
  // The part code sits in the top four bits of the ground type. Code 4 on tile 2 points to the
  // anchor on tile 2 + 5 = 7, where the housing stands.
  covered.groundType = static_cast<int16_t>((4 << 12) | 1);
  covered.origBldgType = 33;  // stale value, must be replaced
  territory[1].settlement[2] = covered;

  ResetTurn(1);

  const S_TILE a = territory[1].settlement[7];
  EXPECT_EQ(a.origBldgType, HOUSING);
  EXPECT_EQ(a.prevWhoBuilt, 2);
  EXPECT_EQ(a.origLaborToComplete, 0x23);
  int32_t got[5];
  std::memcpy(got, a.orgLaborEachTask, sizeof got);
  EXPECT_EQ(std::vector<int32_t>(got, got + 5), std::vector<int32_t>(labour, labour + 5));
  EXPECT_EQ(a.orgRoads, 5);
  const S_TILE c = territory[1].settlement[2];
  EXPECT_EQ(c.origBldgType, HOUSING);
  EXPECT_EQ(c.orgGroundType, c.groundType);
  EXPECT_EQ(territory[1].settlement[0].origBldgType, 0);
}

// Tiles without an anchored building take their snapshot from the building that covers them,
// found through the tile's building-part code; the platform-site mark keeps a part-4 tile out.
TEST(SessionTest, ResetTurnSnapshotsCoveredTilesThroughTheirPartCode) {
  struct Case {
    const char* name;
    int tile;
    int16_t groundType;
    int anchorTile;  // where the covering building stands, -1 none
    bool anchorOnTile;
    int8_t expected;  // origBldgType after the reset
  };
  constexpr int8_t kStale = 33;
  // Code 4 leads from tile 8 to 8 + 5 = 13, and code 6 from tile 3 to 3 + 24 = 27. The 0x100 bit
  // is the platform-site mark, which blocks code 4 but not code 6. A tile that finds no covering
  // building is reset to 0. The last row is the anchor of a two by two building, whose snapshot
  // stays untouched, so the stale value survives.
  const Case cases[] = {
      {"part 4: anchor five tiles on", 8, static_cast<int16_t>(4 << 12), 13, false, FARMBLDG1},
      {"part 4 on a platform site", 8, static_cast<int16_t>((4 << 12) | 0x100), 13, false, 0},
      {"part 6: anchor 24 tiles on", 3, static_cast<int16_t>(6 << 12), 27, false, FARMBLDG1},
      {"part 6 on a platform site still counts", 3, static_cast<int16_t>((6 << 12) | 0x100), 27,
       false, FARMBLDG1},
      {"part 4 near the edge of the grid", 33, static_cast<int16_t>(4 << 12), -1, false, 0},
      {"no part code", 8, 0, 13, false, 0},
      {"anchor of a larger building keeps its snapshot", 13, 0, 13, true, kStale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetVariables(1);
    BuildFixtureWorld();
    tagBuilding b = building[0];
    b.globalID = 50;
    b.type = FARMBLDG1;  // two by two
    b.whoBuilt = 3;
    const int32_t labour[5] = {4, 3, 2, 1, 0};
    std::memcpy(b.laborEachTask, labour, sizeof labour);
    building[0] = b;
    if (c.anchorTile >= 0) {
      S_TILE anchor = territory[1].settlement[c.anchorTile];
      anchor.building = BuildingRefOf(&building[0]);
      territory[1].settlement[c.anchorTile] = anchor;
    }
    // Read only after the anchor has been stored. In the last row both are tile 13, and an earlier
    // copy written back would wipe out the building reference.
    S_TILE tile = territory[1].settlement[c.tile];
    tile.groundType = c.groundType;
    tile.origBldgType = kStale;
    territory[1].settlement[c.tile] = tile;

    ResetTurn(1);

    const S_TILE after = territory[1].settlement[c.tile];
    EXPECT_EQ(after.origBldgType, c.expected);
    int32_t got[5];
    std::memcpy(got, after.orgLaborEachTask, sizeof got);
    if (c.expected == FARMBLDG1) {
      EXPECT_EQ(after.prevWhoBuilt, 3);
      EXPECT_EQ(std::vector<int32_t>(got, got + 5), std::vector<int32_t>(labour, labour + 5));
    } else if (c.expected == 0) {
      EXPECT_EQ(std::vector<int32_t>(got, got + 5), std::vector<int32_t>(5, 0));
    }
    // The ground type is copied in every row, even where the building snapshot is kept.
    EXPECT_EQ(after.orgGroundType, c.groundType);
  }
}

TEST(MessagePump, QuitEndsSessionAndGame) {
  EXPECT_EQ(CheckMessages(), 0);  // nothing pending
  plat::PostQuitMessage(0);
  EXPECT_EQ(CheckMessages(), 1);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(gameOver, 1);
}

// Kept outside the tests because a window procedure is a plain function and cannot capture a
// local.
std::vector<uint32_t> dispatched;
plat::LRESULT RecordingProc(plat::HWND, uint32_t m, plat::WPARAM, plat::LPARAM) {
  dispatched.push_back(m);
  return 0;
}

// Two messages are posted but one call handles only the first, so the button release is left for
// the second half. There the key ends the video without reaching the window, and the same call
// goes on to the timer.
TEST(MessagePump, HandlesOneMessagePerCallAndDropsTheKeyThatEndsAVideo) {
  dispatched.clear();
  plat::SetWindowProc(7, RecordingProc);
  plat::PostMessage(7, plat::WM_MOUSEMOVE, 0, 0);
  plat::PostMessage(7, plat::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(CheckMessages(), 0);
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{plat::WM_MOUSEMOVE}));

  dispatched.clear();
  fullScreenVideoMode = 1;
  plat::PostMessage(7, plat::WM_KEYDOWN, 'A', 0);
  plat::PostMessage(7, plat::WM_TIMER, 0, 0);
  EXPECT_EQ(CheckMessages(), 0);  // the left-over button release
  EXPECT_EQ(CheckMessages(), 0);  // the key ends the video and the timer is handled instead
  EXPECT_EQ(fullScreenVideoMode, 0);
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{plat::WM_LBUTTONUP, plat::WM_TIMER}));
  plat::SetWindowProc(7, nullptr);
}

TEST(Barriers, LocalBarriersDrawNothingAndClearFinishedFlags) {
  for (auto& p : player) p.turnFinished = 1;
  // Right after seeding, the low word is the seed and the high word is 0. Finding both unchanged
  // after the barriers shows that no number was drawn.
  MySrand(99);
  WaitSync("test");
  GeneralWaitSync("test");
  SyncBeginTurn(1);
  EXPECT_EQ(MyRandLow(), 99u);
  EXPECT_EQ(MyRandHigh(), 0u);
  for (const auto& p : player) EXPECT_EQ(p.turnFinished, 0);

  // The first turn after a load keeps the flags.
  for (auto& p : player) p.turnFinished = 1;
  skipGameSetup = 1;
  SyncBeginTurn(2);
  for (const auto& p : player) EXPECT_EQ(p.turnFinished, 1);
}

TEST(Barriers, MasterWithNoSlavesDrawsOneValueAndReleases) {
  netType = 1;
  numLoggedPlayers = 1;
  MySrand(5);
  // Takes the first number that seed 5 yields. This uses up a draw, so the generator is seeded
  // again before the barrier runs.
  const int expected = [] {
    MySrand(5);
    return MyRand();
  }();
  MySrand(5);
  WaitSync("test");
  EXPECT_EQ(randSyncValue, expected);
  EXPECT_EQ(randSyncNeeded, 0);
  EXPECT_EQ(playersSynched, 0);
  MySrand(5);
  MyRand();
  const uint32_t afterOneDraw = MyRandLow();
  MySrand(5);
  // The check above shows which value was drawn; this one shows that it was the only draw, since
  // the generator stands exactly where one MyRand leaves it.
  WaitSync("test");
  EXPECT_EQ(MyRandLow(), afterOneDraw);
}

// A slave reports one draw of the synchronised generator per barrier, and leaves the wait with
// its input lock released when the game ends meanwhile.
TEST(Barriers, SlaveDrawsOneValuePerBarrierAndLeavesWhenTheGameEnds) {
  netType = 1;
  localHumanPlayer = 1;
  // Set before the barrier because nobody in this test plays the master that would release the
  // slave. The draw must still happen, to keep one per barrier.
  gameOver = 1;
  playersSynched = 1;
  MySrand(77);
  MyRand();
  const uint32_t afterOneDraw = MyRandLow();
  MySrand(77);
  WaitSync("test");
  EXPECT_EQ(MyRandLow(), afterOneDraw);
  EXPECT_EQ(MyRandHigh(), 0u);
  EXPECT_EQ(playersSynched, 0);
  EXPECT_EQ(dontProcessMessages & 1, 0);
}

}  // namespace

namespace {

TEST(SessionTest, HeadlessGameOnAGeneratedPlanetLandsEverySeatAndRepeatsExactly) {
  const GeneratedGame game{.seed = 2024, .seats = 4, .size = WT_MEDIUM, .turns = 5};
  // Declared outside the block so that it outlives the first front end, which is gone before the
  // second game builds its own.
  StateImage first;
  {
    ScriptedFrontEnd fe;
    PlayGeneratedGame(game, fe);
    EXPECT_EQ(fe.turnsPlayed, 5);
    first = TakeStateImage();
  }
  EXPECT_GE(world.numTerritories, 2);
  EXPECT_LE(world.numTerritories, MAX_TERRITORY_NUMBER);
  std::vector<int> homes;
  for (int p = 0; p < 4; ++p) {
    // The field is a signed 16-bit number; going through uint16_t keeps a high territory number
    // from turning negative.
    const int home = static_cast<uint16_t>(player[p].homeTerritory);
    ASSERT_GE(home, 1) << "seat " << p;
    ASSERT_LE(home, world.numTerritories) << "seat " << p;
    homes.push_back(home);
    const tagTer& t = territory[home];
    EXPECT_NE(t.baseTerrain, 0) << "seat " << p << " landed at sea";
    EXPECT_EQ(t.owner, p);
    // The landing brings a City Center and a housing building.
    int government = 0;
    int housing = 0;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const tagBuilding* b = ResolveBuilding(t.settlement[i].building);
      if (b == nullptr) continue;
      if (b->type == GOVERNMENT) ++government;
      if (b->type == HOUSING) ++housing;
    }
    EXPECT_EQ(government, 1) << "seat " << p;
    EXPECT_EQ(housing, 1) << "seat " << p;
  }
  // std::unique only drops equal neighbours, so the list is sorted first. Getting the end back
  // means no two seats share a home.
  std::sort(homes.begin(), homes.end());
  EXPECT_EQ(std::unique(homes.begin(), homes.end()), homes.end());

  // The same seeds give the same game, byte for byte.
  ScriptedFrontEnd again;
  PlayGeneratedGame(game, again);
  const StateImage second = TakeStateImage();
  EXPECT_EQ(FirstDifference(first, second), "");
  EXPECT_EQ(first.hash, second.hash);
}

}  // namespace

namespace {

// Every planet size and seat count plays ten headless turns; under the sanitizers this is the
// check that whole games run clean. Seeds 1 to 6 already give every size and every seat count.
#ifdef KESTRANE_SANITIZED
constexpr uint32_t kSizeAndSeatSeeds = 6;
#else
// Builds without the sanitizers play four rounds of the six seat counts instead of one.
constexpr uint32_t kSizeAndSeatSeeds = 24;
#endif

TEST(SessionTest, GamesOfEverySizeAndSeatCountPlayTenTurns) {
  for (uint32_t seed = 1; seed <= kSizeAndSeatSeeds; ++seed) {
    ScriptedFrontEnd fe;
    const int size = static_cast<int>(seed % NUM_STANDARD_SIZES);
    // The remainder runs from 0 to 5, giving 2 to 7 seats: seed 5 plays with 7 and seed 6 with 2.
    const int seats = 2 + static_cast<int>(seed % 6);
    PlayGeneratedGame({.seed = seed, .seats = seats, .size = size, .turns = 10}, fe);
    EXPECT_EQ(fe.turnsPlayed, 10) << "seed " << seed;
    EXPECT_LE(world.numTerritories, MAX_TERRITORY_NUMBER) << "seed " << seed;
    for (int p = 0; p < seats; ++p) {
      const int home = static_cast<uint16_t>(player[p].homeTerritory);
      ASSERT_GE(home, 1) << "seed " << seed << " seat " << p;
      ASSERT_LE(home, world.numTerritories) << "seed " << seed << " seat " << p;
      EXPECT_EQ(territory[home].owner, p) << "seed " << seed << " seat " << p;
    }
  }
}

}  // namespace

// A new game starts with every seat free to negotiate; a new session also forgets the peers and
// answers of the last one, while a network load keeps them.
TEST(SessionTest, ANewGameForgetsTheLastGamesNegotiationsAndASessionItsPeers) {
  // The state is dirtied afresh in each pass. Without the network reset only the negotiation
  // statuses are cleared; with it the peer and the acknowledgement go too.
  for (const int resetNet : {0, 1}) {
    SCOPED_TRACE(resetNet);
    negStatus[2] = BUSY_NEG;
    negStatus[5] = PROPOSE_NEG;
    playerRefs[3] = 77;
    cmdAckState = CMD_ACK_ACCEPTED;
    ResetVariables(resetNet);
    for (const NEG_STATUS status : negStatus) EXPECT_EQ(status, NO_NEG);
    EXPECT_EQ(playerRefs[3], resetNet ? kNoPeer : NetPeer{77});
    EXPECT_EQ(cmdAckState, resetNet ? CMD_ACK_NONE : CMD_ACK_ACCEPTED);
  }
}
