// The two-island planet, the command recorder and the partial-turn driver, then what a computer
// seat's jobs and task forces make of the planet over a few turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/analysis_fixture.h"
#include "support/command_recorder.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/partial_turn.h"
#include "support/production_fixture.h"
#include "support/two_island_fixture.h"
#include "support/unit_fixture.h"

namespace two_island_test {

int ContinentOf(int t) { return static_cast<uint8_t>(territory[t].continent); }

int BuildingsOfType(int t, int type) {
  int n = 0;
  for (const tagBuilding& b : building) {
    if (b.type == type && b.tNum == t) ++n;
  }
  return n;
}

class TwoIslands : public ::testing::Test {
 protected:
  void SetUp() override { BuildTwoIslandWorld(); }
};

// --- the planet ------------------------------------------------------------------------------

TEST_F(TwoIslands, ContinentsAreTwoLandMassesAndOneSea) {
  const auto check = [](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(numContinents, 3);
    const int near = ContinentOf(kNearFree);
    const int sea = ContinentOf(kStrait);
    const int far = ContinentOf(kFarCoast);
    EXPECT_NE(near, sea);
    EXPECT_NE(near, far);
    EXPECT_NE(sea, far);
    for (int t : {kNearFree, kNearHome, kNearCoast}) EXPECT_EQ(ContinentOf(t), near) << t;
    for (int t : {kFarCoast, kFarInland, kFarHome}) EXPECT_EQ(ContinentOf(t), far) << t;
    ASSERT_LT(far, MAX_CONTINENTS);
    EXPECT_EQ(ByValue(continent[near].cType), 1);
    EXPECT_EQ(ByValue(continent[far].cType), 1);
    EXPECT_EQ(ByValue(continent[sea].cType), 0);
  };
  check("as built");
  AnalyzeWorld(kIslandComputer);
  check("after the computer seat's analysis");
}

TEST_F(TwoIslands, TheComputerSeatHoldsAPeopledCoastWithAShipyardAndACityThatMakesColonizers) {
  EXPECT_EQ(ByValue(player[kIslandComputer].controller), CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(ByValue(player[kIslandHuman].controller), CONTROLLER_LOCAL_HUMAN);
  EXPECT_TRUE(IsGameMaster());
  for (int t : {kNearHome, kNearCoast}) {
    EXPECT_EQ(ByValue(territory[t].owner), kIslandComputer) << t;
    EXPECT_GT(ByValue(territory[t].population), 100) << t;  // enough for a Colonizer's people
    EXPECT_GT(Stock(t, FOOD), 0) << t;
  }
  for (int t : {kNearFree, kStrait, kFarCoast, kFarInland}) {
    EXPECT_EQ(ByValue(territory[t].owner), OWNER_NONE) << t;
  }
  EXPECT_EQ(ByValue(territory[kFarHome].owner), kIslandHuman);
  EXPECT_EQ(BuildingsOfType(kNearCoast, PORTBLDG1), 1);
  EXPECT_EQ(ByValue(territory[kNearCoast].port), kStrait);
  EXPECT_EQ(BuildingsOfType(kNearHome, GOVERNMENT), 1);
  EXPECT_GT(Credits(kIslandComputer), 0);
  EXPECT_EQ(LinkMyTerritories(&player[kIslandComputer], tLoop), 2);
  EXPECT_EQ(PoolFault(), nullptr);
}

// --- the recorder ----------------------------------------------------------------------------

TEST_F(TwoIslands, TheRecorderNamesTheSeatTheCommandAndTheTerritoryItIsAbout) {
  tagArmy* colonizer = PlaceUnitRecord(kNearFree, kIslandComputer, COLONIZER, true);
  tagArmy* infantry = PlaceUnitRecord(kNearHome, kIslandComputer, INFANTRY1);
  ASSERT_NE(colonizer, nullptr);
  ASSERT_NE(infantry, nullptr);
  const int colonizerId = colonizer->globalID;
  CommandRecorder recorder;

  colonizer->mission = MISSION_BUILD_SETTLEMENT;
  SendArmyStats(colonizer, 0);
  SendMoveUnit(infantry, &territory[kNearCoast], nullptr);  // recorded where it stood
  SendQueueUnit(&territory[kNearHome], &player[kIslandComputer], COLONIZER);
  SendStartConstruction(&territory[kNearCoast], HOUSING, 3);
  SendSetTaxRate(kIslandComputer, 3);
  tagBuilding* shipyard = nullptr;
  for (tagBuilding& b : building) {
    if (b.type == PORTBLDG1) shipyard = &b;
  }
  ASSERT_NE(shipyard, nullptr);
  SendBuildingFlags(&territory[kNearCoast], shipyard);

  struct Expected {
    std::string kind;
    int item;
    int territory;
  };
  const std::vector<Expected> expected = {
      {"ArmyStats", colonizerId, kNearFree},  {"ArmyStats", colonizerId, kNearFree},
      {"ArmyStats", colonizerId, kNearFree},  {"ArmyStats", colonizerId, kNearFree},
      {"MoveUnit", infantry->globalID, kNearHome},
      {"QueueUnit", COLONIZER, kNearHome},
      {"StartConstruction", (HOUSING << 8) | kNearCoast, kNearCoast},
      {"SetTax", 3, 0},
      {"BuildingFlags", shipyard->globalID, kNearCoast},
  };
  const std::vector<RecordedCommand> sent = recorder.Sent(kIslandComputer);
  ASSERT_EQ(sent.size(), expected.size()) << recorder.Listing();
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(sent[i].Line());
    EXPECT_EQ(sent[i].kind, expected[i].kind);
    EXPECT_EQ(sent[i].item, expected[i].item);
    EXPECT_EQ(sent[i].territory, expected[i].territory);
  }
  EXPECT_TRUE(recorder.SentMission(kIslandComputer, MISSION_BUILD_SETTLEMENT, kNearFree))
      << recorder.Listing();
  EXPECT_FALSE(recorder.SentMission(kIslandComputer, MISSION_BUILD_SETTLEMENT, kNearHome));
  EXPECT_FALSE(recorder.SentMission(kIslandHuman, MISSION_BUILD_SETTLEMENT, kNearFree));
  EXPECT_NE(sent[1].Line().find("\"Build Settlement\""), std::string::npos) << sent[1].Line();
  EXPECT_TRUE(recorder.Sent(kIslandHuman).empty());
  // The move did run: recording leaves the commands alone.
  EXPECT_EQ(WhereIsUnit(infantry->globalID), kNearCoast);
}

TEST_F(TwoIslands, AfterTheRecorderIsGoneNothingListens) {
  {
    CommandRecorder recorder;
    SendSetTaxRate(kIslandComputer, 2);
    EXPECT_EQ(recorder.commands().size(), 1u);
  }
  EXPECT_EQ(commandListener, nullptr);
  SendSetTaxRate(kIslandComputer, 3);  // nobody to tell, nothing breaks
  EXPECT_EQ(ByValue(player[kIslandComputer].taxRate), 3);
}

// A network game's master sends the same command through its capsule: it is recorded once, with
// the words the game without network records.
TEST(CommandRecorderNet, TheMastersCommandIsRecordedOnceWithTheSameWordsAsWithoutNetwork) {
  const auto record = [](bool network) {
    BuildNetWorld();
    FakeTransport transport(true);
    if (network) JoinNetGame(0);
    CommandRecorder recorder;
    SendSetTaxRate(0, 4);
    SendSetLocalTaxRate(0, 1, -1);
    std::vector<std::string> lines;
    for (const RecordedCommand& c : recorder.commands()) lines.push_back(c.Line());
    return lines;
  };
  const std::vector<std::string> local = record(false);
  const std::vector<std::string> net = record(true);
  ASSERT_EQ(local.size(), 2u);
  EXPECT_EQ(net, local);
  EXPECT_EQ(local[0], "seat 0 SetTax 4 [0 0 0 0]");
  EXPECT_EQ(local[1], "seat 0 SetLocalTax 1 [65535 0 0 0] in 1");
}

// --- the driver ------------------------------------------------------------------------------

// The seat has something to do (a force to fill: a Colonizer to order), and does it through its
// commands, without a draw from the generator every machine shares.
TEST_F(TwoIslands, APartialTurnRunsItsStepsInOrderAndDrawsNothingFromTheGameGenerator) {
  ASSERT_NE(CreateTaskForce(kIslandComputer, -1, -1, &territory[kNearFree], LAND_EXPAND_TF, 1000),
            nullptr);
  CommandRecorder recorder;
  const uint32_t lo = MyRandLow();
  const uint32_t hi = MyRandHigh();
  const std::vector<std::string> steps = PlayPartialTurn(kIslandComputer);
  EXPECT_FALSE(recorder.Sent(kIslandComputer).empty());
  EXPECT_EQ(steps, (std::vector<std::string>{"LinkMyTerritories", "AnalyzeWorld",
                                             "EmpireLaborToHousing", "SpawnMaintainanceJobs",
                                             "ServiceAllJobs", "ProcessTaskForces"}));
  EXPECT_EQ(MyRandLow(), lo);
  EXPECT_EQ(MyRandHigh(), hi);
  EXPECT_EQ(tLoopLength, 2);
  EXPECT_EQ(lastPlayerLinked, kIslandComputer);
  EXPECT_EQ(inComputerAI, 0);
}

TEST_F(TwoIslands, TheDriverPlaysWholeTurnsAroundTheSeatsPartialTurn) {
  PartialTurnDriver driver(kIslandComputer);
  const int firstTurn = gameTurn;
  std::vector<int> turnsSeen;
  driver.afterSeatTurn = [&] {
    turnsSeen.push_back(gameTurn);
    // The seat has not ended its turn yet: the driver ends it after the partial turn.
    EXPECT_EQ(ByValue(player[kIslandComputer].turnFinished), 0);
  };
  EXPECT_EQ(driver.PlayTurns(4), 4);
  EXPECT_EQ(gameTurn, firstTurn + 4);
  EXPECT_EQ(turnsSeen, (std::vector<int>{firstTurn, firstTurn + 1, firstTurn + 2, firstTurn + 3}));
  EXPECT_EQ(driver.steps.size(), 4u * 6u);
  EXPECT_EQ(gameOver, 0);
  // Both seats live on; the world is as whole as it started.
  EXPECT_EQ(ByValue(territory[kNearHome].owner), kIslandComputer);
  EXPECT_EQ(ByValue(territory[kFarHome].owner), kIslandHuman);
  EXPECT_EQ(PoolFault(), nullptr);
  // The turn hook is the test's own again.
  EXPECT_FALSE(static_cast<bool>(gameHooks.empireControlPhase));
}

TEST_F(TwoIslands, TheDriverStopsAtTheTurnItsConditionHolds) {
  PartialTurnDriver driver(kIslandComputer);
  const int firstTurn = gameTurn;
  EXPECT_EQ(driver.PlayTurns(10, [&] { return gameTurn == firstTurn + 2; }), 2);
  EXPECT_EQ(gameTurn, firstTurn + 2);
}

// --- what the jobs and forces make of the planet -----------------------------------------------

int SlotOf(const TASK_FORCE* tf) {
  return static_cast<int>(tf - &taskForce[kIslandComputer][0]);
}

// A force to settle the free territory beside the computer seat's home: it has no colonist yet,
// so its job gets one made in the city, walks it over and settles. (It takes two turns: the
// Colonizer is made at the end of the first.)
TEST_F(TwoIslands, ASettlingForceMakesAColonizerWalksItOverAndSettlesWithinFourTurns) {
  constexpr int kTurns = 4;
  CommandRecorder recorder;
  TASK_FORCE* tf = CreateTaskForce(kIslandComputer, -1, -1, &territory[kNearFree], LAND_EXPAND_TF,
                                   1000);
  ASSERT_NE(tf, nullptr);
  PartialTurnDriver driver(kIslandComputer);
  const int played =
      driver.PlayTurns(kTurns, [] { return territory[kNearFree].owner == kIslandComputer; });

  EXPECT_EQ(ByValue(territory[kNearFree].owner), kIslandComputer)
      << "after " << played << " turns\n" << recorder.Listing();
  EXPECT_GT(ByValue(territory[kNearFree].population), 0);
  EXPECT_EQ(BuildingsOfType(kNearFree, HOUSING), 1);
  // The Colonizer was ordered by the seat itself, walked and given the mission where it stood.
  bool ordered = false;
  for (const RecordedCommand& c : recorder.Sent(kIslandComputer)) {
    if ((c.kind == "QueueUnit" || c.kind == "CreateUnit") && c.item == COLONIZER) ordered = true;
  }
  EXPECT_TRUE(ordered) << recorder.Listing();
  EXPECT_TRUE(recorder.SentMission(kIslandComputer, MISSION_BUILD_SETTLEMENT, kNearFree))
      << recorder.Listing();
  EXPECT_FALSE(recorder.Sent(kIslandComputer, CMD_MOVE_UNIT).empty()) << recorder.Listing();
  // Its work done, the force is gone.
  EXPECT_EQ(FindTFTarget(kIslandComputer, LAND_EXPAND_TF, &territory[kNearFree]), nullptr);
  EXPECT_EQ(PoolFault(), nullptr);
}

// Infantry told to hold the unowned far coast cannot walk there: it joins a transport force as
// cargo, the ship waiting in the strait takes it aboard, it lands, and the transport force ends
// while the infantry's own force goes on. (Three turns: the force forms and takes the ship, the
// infantry boards, it lands.)
TEST_F(TwoIslands, InfantryBoundAcrossTheSeaIsCarriedOverWithinFiveTurnsAndTheTransportForceEnds) {
  constexpr int kTurns = 5;
  tagArmy* infantry = PlaceUnitRecord(kNearCoast, kIslandComputer, INFANTRY1);
  tagArmy* ship = PlaceAnalysisUnit(kStrait, kIslandComputer, SHIP_TRANSPORT);  // an invader there
  ASSERT_NE(infantry, nullptr);
  ASSERT_NE(ship, nullptr);
  const int infantryId = infantry->globalID;
  const int shipId = ship->globalID;
  TASK_FORCE* defend = CreateTaskForce(kIslandComputer, -1, -1, &territory[kFarCoast],
                                       LAND_DEFEND_TF, 1000);
  ASSERT_NE(defend, nullptr);
  AddToTaskForce(defend, infantry);
  const int defendSlot = SlotOf(defend);

  CommandRecorder recorder;
  PartialTurnDriver driver(kIslandComputer);
  bool carriedInTransit = false;  // the infantry was cargo of a transport force at some point
  driver.afterSeatTurn = [&] {
    const tagArmy* a = UnitById(infantryId);
    if (a == nullptr) return;
    for (const TASK_FORCE& t : taskForce[kIslandComputer]) {
      if (t.goal != TRANSPORT_UNITS_TF) continue;
      for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
        const int id = static_cast<uint16_t>(PACKED_GET(t.armyID, m));
        if (id == infantryId && (a->flags & ARMY_IN_TRANSIT) != 0) carriedInTransit = true;
      }
    }
  };
  const int farContinent = ContinentOf(kFarCoast);
  const int played = driver.PlayTurns(kTurns, [&] {
    const int where = WhereIsUnit(infantryId);
    return where != 0 && ContinentOf(where < 0 ? -where : where) == farContinent &&
           CountNumTaskForces(kIslandComputer, TRANSPORT_UNITS_TF) == 0;
  });

  SCOPED_TRACE("after " + std::to_string(played) + " turns");

  EXPECT_TRUE(carriedInTransit);
  const int where = WhereIsUnit(infantryId);
  ASSERT_NE(where, 0) << "the infantry is gone";
  EXPECT_EQ(ContinentOf(where < 0 ? -where : where), farContinent) << where;
  EXPECT_EQ(CountNumTaskForces(kIslandComputer, TRANSPORT_UNITS_TF), 0);
  // Back in its own force, no longer cargo.
  const tagArmy* a = UnitById(infantryId);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ByValue(a->aiAssignment), defendSlot + 1);
  EXPECT_EQ(a->flags & ARMY_IN_TRANSIT, 0);
  EXPECT_GE(FindArmyInTF(&taskForce[kIslandComputer][defendSlot], a), 0);
  // The ship is free again.
  const tagArmy* s = UnitById(shipId);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ByValue(s->aiAssignment), 0);
  // The seat moved the infantry itself, through its commands: aboard in the strait, then ashore.
  std::vector<int> infantryMoves;
  for (const RecordedCommand& c : recorder.Sent(kIslandComputer, CMD_MOVE_UNIT)) {
    if (c.item == infantryId) infantryMoves.push_back(c.data[0]);
  }
  EXPECT_EQ(infantryMoves, (std::vector<int>{kStrait, kFarCoast})) << recorder.Listing();
  EXPECT_EQ(PoolFault(), nullptr);
}

}  // namespace two_island_test
