/*
 * Checks the production rules of the economy against hand-computed numbers: what buildings yield,
 * how construction and upgrades finish, and how queued units are paid for, worked on and placed. A
 * test places building records, puts workers on their task slots and runs the rules, often through
 * Turn, then compares stocks, credits, queues, population and logged events. The game state is
 * global, so SetUp rebuilds the world before each test, and a test that loops over cases has to
 * clear or overwrite what the previous case left. Outputs asks for a building's yields without
 * running a turn, while Queue and HeadMaterials read the unit queues back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/random.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace production_test {

// The ship tests depend on how these territories lie: kCoast has kSea beside it, while kLand has
// no sea as a neighbour, so a ship finished there has nowhere to go.
constexpr int kLand = 1;
constexpr int kLand2 = 2;
constexpr int kCoast = 3;
constexpr int kSea = 4;
// A 2 by 2 building anchored at tile 14 covers tiles 14, 15, 8 and 9.
constexpr int kAnchor = 14;
// The order is anchor, anchor + 1, anchor - 6, anchor - 5, for a settlement six tiles wide. The
// mine test relies on it: of two equally rich tiles, the one earlier in this list is kept.
constexpr int kFarmTiles[4] = {14, 15, 8, 9};

tagTer* T(int n) { return &territory[n]; }

// Returns the output of the five task slots of the building at a tile, as currently staffed. The
// slots start at -1, so one that BuildingProduction left unwritten would show up instead of
// passing for a zero yield. The territory needs a seated owner, because the owner indexes player.
std::vector<int> Outputs(int t, int where) {
  int out[5] = {-1, -1, -1, -1, -1};
  BuildingProduction(&player[territory[t].owner], T(t), where, out, 0);
  return std::vector<int>(out, out + 5);
}

// Copies the whole tile, changes two fields and writes it back, so ground type and metals survive.
// Leaving out the bonus sets it to 0, which also clears a fertile plot set earlier.
void SetFood(int t, int tile, int food, int bonus = 0) {
  S_TILE s = territory[t].settlement[tile];
  s.food = static_cast<int16_t>(food);
  s.bonus = static_cast<int8_t>(bonus);
  territory[t].settlement[tile] = s;
}

void SetMetal(int t, int tile, int iron, int endurium) {
  S_TILE s = territory[t].settlement[tile];
  s.iron = static_cast<int16_t>(iron);
  s.endurium = static_cast<int16_t>(endurium);
  territory[t].settlement[tile] = s;
}

// whoKnows holds one bit per seat; the new bit is or-ed in, so other seats keep the technology.
void Know(int seat, int tech) { technology[tech].whoKnows |= 1 << seat; }

// Counts units of one type whichever side they are on, by walking both the defender and the
// invader list. The link in nextArmy has to go through ResolveArmy to become a pointer.
int Units(int t, int type) {
  int n = 0;
  for (const ArmyList list : {DefendersOf(T(t)), InvadersOf(T(t))}) {
    for (const tagArmy* a = ListHead(list); a != nullptr; a = ResolveArmy(a->nextArmy)) {
      n += a->type == type ? 1 : 0;
    }
  }
  return n;
}

// Entries of a queue, head first: type and labour still needed.
std::vector<std::pair<int, int>> Queue(int t, int uq) {
  std::vector<std::pair<int, int>> out;
  UnitList* q = GetQueuePointer(T(t), uq);
  // A missing queue and an empty one both give an empty vector, because the loop starts only if
  // ResetIterance finds a first entry.
  for (int more = q != nullptr && q->ResetIterance(); more; more = q->Iterate()) {
    out.emplace_back(q->Type(), q->Labor());
  }
  return out;
}

// Returns what the head entry has been paid with. All zeros can mean an unpaid head, an empty
// queue or no queue, so the tests also check Queue to tell these apart.
std::vector<int32_t> HeadMaterials(int t, int uq) {
  UnitList* q = GetQueuePointer(T(t), uq);
  int32_t m[TOTAL_MATERIALS] = {};
  if (q != nullptr && q->ResetIterance()) q->Materials(m);
  return std::vector<int32_t>(m, m + TOTAL_MATERIALS);
}

class ProductionTest : public ::testing::Test {
 protected:
  // The world is built first because the later steps write into it. Territory kLand then belongs
  // to seat 0 with 1000 people, and the two Housings at 500 each give exactly that much room.
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(2);
    ReadyTerritory(kLand, 0, 1000);
    // Room for the workers the rules send home.
    PlaceBuildingRecord(kLand, HOUSING, 0);
    PlaceBuildingRecord(kLand, HOUSING, 1);
  }

  // Counts an event over all seats since the start of the test or the last clearing of the log,
  // not just for the latest turn.
  int Count(int event) const {
    int n = 0;
    for (const LoggedEvent& e : front_.events) n += e.event == event ? 1 : 0;
    return n;
  }

  // One production pass of the logistics phase over t, both halves.
  void Turn(int t = kLand) {
    ProcessTerritoryBuildings(T(t), 1, 1);
    ProcessTerritoryBuildings(T(t), 1, 2);
  }

  // Collects the logged events. It lives as long as one test and is not emptied between turns or
  // cases.
  ScriptedFrontEnd front_;
};

// --- output ---------------------------------------------------------------------------------

TEST_F(ProductionTest, FarmGrowsFoodFromTheYieldsUnderItAndItsFertilePlots) {
  struct Case {
    const char* name;
    int fertile;     // tiles with the food bonus
    int seaBonus;    // percent of the sea manipulation
    int fast;
    int workers;
    // The bonuses factor is 2 on plain ground plus 1 for each fertile plot: 100 * 2 * 800 / 80000
    // = 2, and with one plot 100 * 3 * 800 / 80000 = 3. The sea's 50 percent on top of that gives
    // 4.5, expected as 4. One worker of eight would earn 0.25, yet the result is raised to 1.
    int food;
  };
  // 100 * bonuses * 800 / (2 * 2 * 20000) at full labour.
  const Case cases[] = {
      {"plain", 0, 0, 0, 8, 2},
      {"one fertile plot", 1, 0, 0, 8, 3},
      {"two fertile plots", 2, 0, 0, 8, 4},
      {"fast production doubles terrain output", 0, 0, 1, 8, 4},
      {"the sea adds half", 1, 50, 0, 8, 4},
      {"a single worker still grows one", 0, 0, 0, 1, 1},
      {"nobody on the slot grows nothing", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Removes the previous case's farm, and the Housings of SetUp with it. The sea bonus and
    // fastProduction are global too, so each case sets them, even to 0.
    ClearBuildingRecords();
    for (int i = 0; i < 4; ++i) SetFood(kLand, kFarmTiles[i], 200, i < c.fertile ? 1 : 0);
    territory[kLand].seaManipulation.chFoodBonusPercent = static_cast<int8_t>(c.seaBonus);
    fastProduction = c.fast;
    tagBuilding* farm = PlaceBuildingRecord(kLand, FARMBLDG1, kAnchor);
    SetWorkers(farm, 1, c.workers);
    EXPECT_EQ(Outputs(kLand, kAnchor)[1], c.food) << c.name;
  }
}

TEST_F(ProductionTest, SwitchedOffBuildingYieldsNothingAndIsNotBuilt) {
  for (const int tile : kFarmTiles) SetFood(kLand, tile, 200);
  tagBuilding* farm = PlaceBuildingRecord(kLand, FARMBLDG1, kAnchor);
  SetWorkers(farm, 1, 8);
  tagBuilding* site = PlaceBuildingRecord(kLand, CULTURE1, 20, 150);
  SetWorkers(site, 0, 2);
  // Only the on bit is cleared. The workers stay on their slots, so the zeros below come from the
  // switch and not from a lack of staff.
  farm->flags = static_cast<int16_t>(farm->flags & ~BLDG_FLAG_ON);
  site->flags = static_cast<int16_t>(site->flags & ~BLDG_FLAG_ON);

  EXPECT_EQ(Outputs(kLand, kAnchor), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(PartialProduction(&player[0], T(kLand), kAnchor, 1, 8), 0);
  int potential[5] = {};
  // With 1 as the last argument the switch is ignored, and the farm shows the same 2 that eight
  // workers would grow on this plain ground.
  BuildingProduction(&player[0], T(kLand), kAnchor, potential, 1);
  EXPECT_EQ(potential[1], 2) << "what the type could give";

  const int food = Stock(kLand, FOOD);
  Turn();
  EXPECT_EQ(Stock(kLand, FOOD), food);
  EXPECT_EQ(ByValue(site->laborToComplete), 150);
}

TEST_F(ProductionTest, FastProductionDoublesEveryTaskButCultureAndResearch) {
  for (const int tile : kFarmTiles) SetFood(kLand, tile, 200);
  struct Case {
    const char* name;
    int type;
    int where;
    int slot;
    int workers;
    // Labour still missing from the building; 0 places it finished. Only the construction row
    // needs it, with 300 so that the doubled output of 200 is not held back by the work left.
    int laborToComplete;
    int normal;
  };
  const Case cases[] = {
      {"food", FARMBLDG1, kAnchor, 1, 8, 0, 2},
      {"trade", FACTORY2, 20, 1, 6, 0, 40},
      {"units", FACTORY2, 20, 4, 6, 0, 50},
      {"electronics", RESEARCH2, 21, 2, 4, 0, 10},
      {"research", RESEARCH2, 21, 1, 4, 0, 50},
      {"culture", CULTURE1, 22, 1, 5, 0, 10},
      {"construction", CULTURE1, 22, 0, 4, 300, 100},
  };
  for (const Case& c : cases) {
    ClearBuildingRecords();
    tagBuilding* b = PlaceBuildingRecord(kLand, c.type, c.where, c.laborToComplete);
    // Culture and research both sit in slot 1, as do food and trade, so the slot alone cannot
    // decide. The research building's electronics in slot 2 and the culture building's
    // construction in slot 0 do double.
    const bool doubles = c.slot != 1 || (c.type != RESEARCH2 && c.type != CULTURE1);
    // Has to be reset because the previous case ended with it at 1.
    fastProduction = 0;
    SetWorkers(b, c.slot, c.workers);
    EXPECT_EQ(Outputs(kLand, c.where)[c.slot], c.normal) << c.name;
    fastProduction = 1;
    EXPECT_EQ(Outputs(kLand, c.where)[c.slot], doubles ? 2 * c.normal : c.normal) << c.name;
  }
}

TEST_F(ProductionTest, EnergyShortageAndRaceScaleWhatAWorkerMakes) {
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY1, kAnchor);
  SetWorkers(factory, 4, 8);
  EXPECT_EQ(Outputs(kLand, kAnchor)[4], 20);
  territory[kLand].energySupply = 50;
  EXPECT_EQ(Outputs(kLand, kAnchor)[4], 10) << "an energy user at half supply";
  // Full supply is restored so that the next value shows the race alone: 20 * 150 / 100 = 30.
  territory[kLand].energySupply = 100;
  ability[BUILD_UNITS][player[0].race] = 150;
  EXPECT_EQ(Outputs(kLand, kAnchor)[4], 30);
  // Half of the eight workers make half of the 30. The count is passed in, so the staff on the
  // slot does not matter here.
  EXPECT_EQ(PartialProduction(&player[0], T(kLand), kAnchor, 4, 4), 15);
}

// --- construction and upgrades ----------------------------------------------------------------

TEST_F(ProductionTest, ConstructionTakesItsOutputAndSendsHomeWorkersWhoWouldNotSpeedItUp) {
  tagBuilding* site = PlaceBuildingRecord(kLand, CULTURE1, 20, 150);
  SetWorkers(site, 0, 4);
  // 4, 3, 2 and 1 workers make 100, 75, 50 and 25 a turn.
  const int made[] = {0, 25, 50, 75, 100};
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(PartialProduction(&player[0], T(kLand), 20, 0, w), made[w]) << w;
  }
  Turn();
  // Four workers make 100, leaving 150 - 100 = 50.
  EXPECT_EQ(ByValue(site->laborToComplete), 50);
  // Four, three or two workers finish the 50 left in one turn, one in two: two go home.
  EXPECT_EQ(IsBuildTaskDifferent(site, 0, 4, 3), 0);
  EXPECT_EQ(IsBuildTaskDifferent(site, 0, 3, 2), 0);
  EXPECT_EQ(IsBuildTaskDifferent(site, 0, 2, 1), 1);
  EXPECT_EQ(WorkersOf(site).labor[0], 2);
  EXPECT_EQ(Count(E_BUILD_DONE), 0);

  // The two remaining workers make exactly the missing 50. On completion the slots take on the
  // finished building's tasks, so the same two now count on slot 1 instead of slot 0.
  Turn();
  EXPECT_EQ(ByValue(site->laborToComplete), 0);
  EXPECT_EQ(WorkersOf(site).task[1], CULTURE_PEOPLE) << "the finished building's tasks";
  EXPECT_EQ(WorkersOf(site).labor[1], 2) << "its builders stay as its workers";
  EXPECT_EQ(Count(E_BUILD_DONE), 1);
  EXPECT_NE(site->flags & BLDG_FLAG_COMPLETED_ONCE, 0);
}

TEST_F(ProductionTest, ComputerOwnersBuildersStayOnTheFirstTaskOfTheFinishedBuilding) {
  // Changing the controller is what sets this test apart. The factory has several tasks to choose
  // from, and all four builders must end up on slot 1 with none on the others.
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagBuilding* site = PlaceBuildingRecord(kLand, FACTORY2, 20, 40);
  SetWorkers(site, 0, 4);
  Turn();
  EXPECT_EQ(ByValue(site->laborToComplete), 0);
  const SlotWorkers w = WorkersOf(site);
  EXPECT_EQ(w.labor[1], 4);
  EXPECT_EQ(w.labor[0] + w.labor[2] + w.labor[3] + w.labor[4], 0);
}

// Finishes an upgrade on a mine covering four tiles and checks which one the smaller drill keeps.
// Each case puts the richest metal on a different tile of the footprint; without any metal the
// drill stays on the anchor.
TEST_F(ProductionTest, TwoByTwoMineUpgradingToAMantleDrillKeepsItsRichestTile) {
  Know(0, MOLECULAR_BONDING);
  struct Case {
    const char* name;
    int richTile;
    int secondTile;  // as rich, found later: the first stays
    int expected;
  };
  const Case cases[] = {
      {"anchor", 14, -1, 14}, {"anchor + 1", 15, -1, 15}, {"anchor - 6", 8, -1, 8},
      {"anchor - 5", 9, -1, 9}, {"tie: the first", 15, 9, 15},   {"no metal: stays", -1, -1, 14},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh map, since the previous one moved the mine, changed its type and
    // rewrote the tile marks. The territory then has to be made ready again.
    BuildFixtureWorld();
    ReadyTerritory(kLand, 0, 1000);
    ClearBuildingRecords();
    // A single tile scores its yields / 100: 1 for the plain ones, 5 for the rich ones.
    for (const int tile : kFarmTiles) SetMetal(kLand, tile, c.richTile < 0 ? 0 : 100, 0);
    if (c.richTile >= 0) SetMetal(kLand, c.richTile, 300, 200);
    // 400 + 100 scores 5, the same as 300 + 200 on the first rich tile, although the metals
    // differ. The scan must therefore replace its choice only for a higher score.
    if (c.secondTile >= 0) SetMetal(kLand, c.secondTile, 400, 100);
    tagBuilding* mine = PlaceBuildingRecord(kLand, MINEBLDG1, kAnchor);
    MarkBuildingLocation(T(kLand), mine, kAnchor, 2);
    // Fills in the mine's task slots. It has to run before workers are placed, because slot 0 must
    // hold UPGRADE for their labour to count towards it.
    GetBuildingTasks(&player[0], mine);
    ASSERT_EQ(WorkersOf(mine).task[0], UPGRADE) << c.name;
    // One unit short of the price, so a single worker completes the upgrade in this pass.
    mine->laborTowardsUpgrade = static_cast<int16_t>(UpgradeCost(mine) - 1);
    SetWorkers(mine, 0, 1);
    ProcessTerritoryBuildings(T(kLand), 1, 1);

    EXPECT_EQ(mine->type, MINEBLDG2) << c.name;
    EXPECT_EQ(mine->position, c.expected) << c.name;
    EXPECT_EQ(BuildingAt(T(kLand), c.expected), mine) << c.name;
    for (const int tile : kFarmTiles) {
      // The top four bits of groundType hold the mark of a building's location. Afterwards only
      // the tile kept carries 0x3000, and the other three tiles of the old footprint are free
      // again.
      const int mark = static_cast<uint16_t>(territory[kLand].settlement[tile].groundType) & 0xF000;
      EXPECT_EQ(mark, tile == c.expected ? 0x3000 : 0) << c.name << " tile " << tile;
      if (tile != c.expected) {
        EXPECT_EQ(BuildingAt(T(kLand), tile), nullptr) << c.name;
      }
    }
    EXPECT_EQ(ByValue(mine->laborTowardsUpgrade), 0) << c.name;
  }
  // The event log is not reset with the world, so the six cases add up to one event each.
  EXPECT_EQ(Count(E_UPGRADE_DONE), 6);
}

// The pass may not visit buildings simply by tile: the mine is handled at tile 14, moves to 15
// during its upgrade, and would be met there a second time and mine again.
TEST_F(ProductionTest, UpgradedBuildingIsVisitedOnceEvenWhenItMovesOnInTileOrder) {
  Know(0, MOLECULAR_BONDING);
  SetMetal(kLand, 15, 500, 0);  // the drill moves to anchor + 1, after the anchor in tile order
  tagBuilding* mine = PlaceBuildingRecord(kLand, MINEBLDG1, kAnchor);
  MarkBuildingLocation(T(kLand), mine, kAnchor, 2);
  GetBuildingTasks(&player[0], mine);
  mine->laborTowardsUpgrade = static_cast<int16_t>(UpgradeCost(mine) - 1);
  SetWorkers(mine, 0, 1);
  SetWorkers(mine, 1, 4);
  // Read before the pass, while the mine still stands on its anchor. A second visit would leave
  // more iron than this in stock.
  const int expected = Outputs(kLand, kAnchor)[1];
  ASSERT_GT(expected, 0);
  ProcessTerritoryBuildings(T(kLand), 1, 1);
  ASSERT_EQ(mine->position, 15);
  EXPECT_EQ(Stock(kLand, IRON), expected) << "one mine's iron, once";
}

// Checks who hears of a finished city. When cities decide the game, seat 0 is told about each
// builder's city, with an event that depends on the relation; in another game the builder gets the
// ordinary completion event.
TEST_F(ProductionTest, AFinishedCityIsToldOnlyToTheLocalPlayerWhenCitiesWinTheGame) {
  SeatPlayers(3);
  allowAlliances = 1;
  PACKED_SET(player[0].alliance, 1, ALLIANCE_VICTORY);  // the local player and seat 1
  struct Case {
    const char* name;
    int builder;
    int victory;
    int seat;   // who hears
    int event;
  };
  const Case cases[] = {
      {"the local player's own", 0, MANIFEST_DESTINY, 0, E_WE_BLD_CITY},
      {"a victory partner's", 1, MANIFEST_DESTINY, 0, E_FRD_BLD_CITY},
      {"an opponent's", 2, MANIFEST_DESTINY, 0, E_OPP_BLD_CITY},
      {"any other game", 2, CONQUEST, 2, E_BUILD_DONE},
  };
  for (const Case& c : cases) {
    ClearBuildingRecords();
    ReadyTerritory(kLand2, c.builder, 1000);
    gameVictoryType = static_cast<int8_t>(c.victory);
    tagBuilding* city = PlaceBuildingRecord(kLand2, GOVERNMENT, kAnchor, 10);
    SetWorkers(city, 0, 4);
    // Events of earlier cases have to go, because the checks below expect exactly one and read it
    // at index 0. That single event also shows that the builder is not told as well.
    front_.events.clear();
    ProcessTerritoryBuildings(T(kLand2), 1, 1);
    ASSERT_EQ(ByValue(city->laborToComplete), 0) << c.name;
    ASSERT_EQ(front_.events.size(), 1u) << c.name;
    EXPECT_EQ(front_.events[0].seat, c.seat) << c.name;
    EXPECT_EQ(front_.events[0].event, c.event) << c.name;
  }
}

TEST_F(ProductionTest, LogisticsPassPaysTradeAndResearchConvertsMetalsAndClonesUpToTheHousing) {
  Know(0, METALLURGY);
  Know(0, CLONING);
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY2, 20);
  SetWorkers(factory, 1, 2);  // trade 15
  SetWorkers(factory, 2, 2);  // steel 6
  tagBuilding* uni = PlaceBuildingRecord(kLand, RESEARCH2, 21);
  SetWorkers(uni, 1, 2);  // research 25
  tagBuilding* clones = PlaceBuildingRecord(kLand, CLONING_CENTER, 22);
  SetWorkers(clones, 1, 4);
  PlaceBuildingRecord(kLand, HOUSING3, 2);  // with the two Housings, room for 2500
  SetCredits(0, 10);
  // The steel workers could make 6, but each steel uses one iron, so 4 iron limit them to 4 steel
  // and leave none.
  SetStock(kLand, IRON, 4);
  player[0].techBonus = 3;
  const int newPeople = Outputs(kLand, 22)[1];
  ASSERT_GT(newPeople, 0);

  Turn();
  EXPECT_EQ(Credits(0), 10 + 15);
  EXPECT_EQ(ByValue(player[0].techBonus), 3 + 25);
  EXPECT_EQ(ByValue(territory[kLand].research), 25);
  EXPECT_EQ(Stock(kLand, STEEL), 4) << "no more steel than the iron there is";
  EXPECT_EQ(Stock(kLand, IRON), 0);
  EXPECT_EQ(ByValue(territory[kLand].population), 1000 + newPeople);
  // Cloning stops at the housing's room, and never takes people away.
  SetPeople(kLand, 0, 2450, 100);
  // Room is 500 + 500 + 1500 = 2500. From 2450 only 50 more people fit, and the rest of the clones
  // are dropped. The turn after that starts at 2600, above the room, and must leave the number
  // alone.
  Turn();
  EXPECT_EQ(ByValue(territory[kLand].population), 2500);
  SetPeople(kLand, 0, 2600, 100);
  Turn();
  EXPECT_EQ(ByValue(territory[kLand].population), 2600);
}

TEST_F(ProductionTest, TrainingRaisesExperienceToJustBelowEliteInTheTerritoryAndItsOwnSeas) {
  ReadyTerritory(kCoast, 0, 1000);
  ReadyTerritory(kSea, 0, 0);
  tagArmy* land = CreateUnit(T(kCoast), 0, INFANTRY1, 1);
  tagArmy* ship = CreateUnit(T(kSea), 0, SHIP_TRANSPORT, 2);
  tagArmy* idle = CreateUnit(T(kCoast), 0, INFANTRY1, 3);
  tagArmy* elite = CreateUnit(T(kCoast), 0, INFANTRY1, 4);
  ASSERT_NE(elite, nullptr);
  // The unit without this mission gains nothing below, so the mission is what TrainUnits goes by.
  for (tagArmy* a : {land, ship, elite}) a->mission = 14;
  land->experience = 90;
  elite->experience = 450;
  // The elite unit already stands above the limit of training. Its 450 must neither grow nor be
  // cut down to 399.
  elite->level = 2;
  TrainUnits(T(kCoast), 20);
  EXPECT_EQ(ByValue(land->experience), 110);
  EXPECT_EQ(ByValue(land->level), 1);
  EXPECT_EQ(ByValue(ship->experience), 20) << "in a sea of the owner beside it";
  EXPECT_EQ(ByValue(idle->experience), 0) << "not training";
  EXPECT_EQ(ByValue(elite->experience), 450);
  EXPECT_EQ(ByValue(elite->level), 2);
  territory[kSea].owner = 1;
  // 110 + 500 would be 610; training stops at 399, and the level stays at 1. The ship keeps its 20
  // because its sea now belongs to seat 1.
  TrainUnits(T(kCoast), 500);
  EXPECT_EQ(ByValue(land->experience), 399);
  EXPECT_EQ(ByValue(land->level), 1);
  EXPECT_EQ(ByValue(ship->experience), 20) << "not another seat's sea";
}

TEST_F(ProductionTest, UnpaidBuildingsCollectInTheOrderOfTheirIdentifiers) {
  tagBuilding* second = PlaceBuildingRecord(kLand, HOUSING, 20, 10);
  tagBuilding* first = PlaceBuildingRecord(kLand, HOUSING, 21, 10);
  // The identifiers run against both the order of placement and the order of tiles, so only
  // sorting by identifier serves the building at tile 21 first.
  second->globalID = 900;
  first->globalID = 800;
  for (tagBuilding* b : {first, second}) b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_PAID);
  SetStock(kLand, WOOD, 15);  // one Housing's wood and a half
  // Of the 15 wood the first building takes its 10 and is paid. The second keeps the remaining 5
  // as a part payment, so 5 more complete it in the next call.
  BuildingsCollectMaterials();
  EXPECT_NE(first->flags & BLDG_FLAG_PAID, 0);
  EXPECT_EQ(PACKED_GET(first->materials, WOOD), 0) << "a paid building holds nothing";
  EXPECT_EQ(second->flags & BLDG_FLAG_PAID, 0);
  EXPECT_EQ(PACKED_GET(second->materials, WOOD), 5);
  SetStock(kLand, WOOD, 5);
  BuildingsCollectMaterials();
  EXPECT_NE(second->flags & BLDG_FLAG_PAID, 0);
  EXPECT_EQ(Stock(kLand, WOOD), 0);
}

// --- art, forecast, housing -------------------------------------------------------------------

TEST_F(ProductionTest, ArtComesWithTheChanceOfItsOutputOnTheGameGenerator) {
  tagBuilding* art = PlaceBuildingRecord(kLand, CULTURE3, kAnchor);
  SetWorkers(art, 1, 4);
  // Staffing is unchanged, so the ability alone sets the output, and the output is the percentage
  // chance for each turn.
  ability[CREATE_ART][player[0].race] = 60;  // an output of 30
  ASSERT_EQ(Outputs(kLand, kAnchor)[1], 30);

  MySrand(1234);
  for (int turn = 0; turn < 100; ++turn) ProcessTerritoryBuildings(T(kLand), 1, 1);
  const int made = Stock(kLand, ART_OBJECTS);
  EXPECT_EQ(Count(E_MASTERPIECE), made);
  // The pass draws once a turn for the slot: the same draws decide the same turns.
  MySrand(1234);
  int expected = 0;
  for (int turn = 0; turn < 100; ++turn) expected += MyRandom(100) < 30 ? 1 : 0;
  EXPECT_EQ(made, expected);
  // A wide band around the expected 30 of 100, so that two equal but degenerate counts such as 0
  // or 100 cannot pass.
  EXPECT_GT(made, 15);
  EXPECT_LT(made, 45);
}

// Runs a forecast over a territory where nearly everything could change: construction under way, a
// paid unit in the queue, metals to convert and art left to chance. Only the forecast fields may
// differ afterwards.
TEST_F(ProductionTest, ForecastWritesOnlyProducedTradeCultureAndResearch) {
  for (const int tile : kFarmTiles) SetFood(kLand, tile, 200);
  Know(0, METALLURGY);
  SetPeople(kLand, 0, 3000, 100);
  tagBuilding* farm = PlaceBuildingRecord(kLand, FARMBLDG1, kAnchor);
  SetWorkers(farm, 1, 8);
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY2, 20);
  SetWorkers(factory, 1, 2);  // trade 15
  SetWorkers(factory, 2, 2);  // steel 6
  SetWorkers(factory, 4, 2);  // unit labour
  tagBuilding* uni = PlaceBuildingRecord(kLand, RESEARCH2, 21);
  SetWorkers(uni, 1, 2);  // research 25
  SetWorkers(uni, 2, 2);  // electronics 5
  tagBuilding* culture = PlaceBuildingRecord(kLand, CULTURE1, 22);
  SetWorkers(culture, 1, 5);
  tagBuilding* site = PlaceBuildingRecord(kLand, CULTURE1, 23, 100);
  SetWorkers(site, 0, 4);
  tagBuilding* art = PlaceBuildingRecord(kLand, CULTURE3, 32);
  SetWorkers(art, 1, 4);
  SetStock(kLand, IRON, 100);
  SetCredits(0, 500);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  tagTer& ter = territory[kLand];
  // The 7s are leftovers to be overwritten. A forecast that added to them would give a trade of 22
  // instead of 15.
  ter.trade = 7;
  ter.culture = 7;
  ter.research = 7;
  // Seeded before the image is taken, so a draw made for the art building would show as a
  // difference in the generator's state.
  MySrand(99);

  const StateImage before = TakeStateImage();
  // The two passes one after the other, and both from one walk over the buildings.
  const std::pair<const char*, std::function<void()>> forecasts[] = {
      {"two passes",
       [] {
         ProcessTerritoryBuildings(T(kLand), 0, 1);
         ProcessTerritoryBuildings(T(kLand), 0, 2);
       }},
      {"one walk", [] { ForecastTerritoryBuildings(T(kLand)); }},
  };
  for (const auto& [name, forecast] : forecasts) {
    forecast();
    int32_t produced[TOTAL_MATERIALS];
    std::memcpy(produced, ter.produced, sizeof produced);
    EXPECT_EQ(produced[FOOD], 2) << name;
    EXPECT_EQ(produced[ELECTRONICS], 5) << name;
    EXPECT_EQ(produced[STEEL], 6) << name;
    EXPECT_EQ(produced[IRON], -6) << name << ": iron turned into steel";
    EXPECT_EQ(ByValue(ter.trade), 15) << name;
    EXPECT_EQ(ByValue(ter.culture), 10) << name;
    EXPECT_EQ(ByValue(ter.research), 25) << name;

    // Everything else is as it was: workers, construction, queues, stocks, credits, generators.
    std::memset(ter.produced, 0, sizeof ter.produced);
    ter.trade = 7;
    ter.culture = 7;
    ter.research = 7;
    EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << name;
  }
}

// The room for people is the sum of paid, finished housing, scaled by the ability of the owner's
// race and capped by what the ground can hold.
TEST_F(ProductionTest, HousingHoldsWhatItsBuildingsAndTheGroundAllow) {
  ClearBuildingRecords();
  // 30 buildable tiles: six are worthless.
  for (int i = 0; i < 6; ++i) {
    S_TILE s = territory[kLand].settlement[30 + i];
    s.groundType = GROUND_UNBUILDABLE;
    territory[kLand].settlement[30 + i] = s;
  }
  EXPECT_EQ(TerMaxPop(T(kLand)), 4200);
  EXPECT_EQ(MaxPop(T(kLand)), 0);
  PlaceBuildingRecord(kLand, HOUSING, 0);
  EXPECT_EQ(MaxPop(T(kLand)), 500);

  struct Case {
    const char* name;
    int type;
    int laborToComplete;
    bool paid;
    int add;
  };
  const Case cases[] = {
      {"apartments", HOUSING2, 0, true, 1000},   {"luxury", HOUSING3, 0, true, 1500},
      {"unfinished", HOUSING3, 10, true, 0},    {"unpaid", HOUSING2, 0, false, 0},
      {"not housing", FACTORY2, 0, true, 0},
  };
  for (const Case& c : cases) {
    tagBuilding* b = PlaceBuildingRecord(kLand, c.type, 1, c.laborToComplete);
    if (!c.paid) b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_PAID);
    EXPECT_EQ(MaxPop(T(kLand)), 500 + c.add) << c.name;
    // Wipes the record so that this case's building does not count in the next one.
    std::memset(b, 0, sizeof *b);
  }
  ability[HOUSING_ABILITY_ROW][player[0].race] = 200;
  EXPECT_EQ(MaxPop(T(kLand)), 1000) << "the owner's race";
  // Ten more buildings at 1500 plus the first 500 make 15500, doubled by the ability to 31000, far
  // above the 4200 of the ground.
  for (int i = 2; i < 12; ++i) PlaceBuildingRecord(kLand, HOUSING3, i);
  EXPECT_EQ(MaxPop(T(kLand)), 4200) << "never beyond the ground";
  territory[kLand].owner = OWNER_NONE;
  EXPECT_EQ(MaxPop(T(kLand)), 4200);

  // A sea territory holds people only on a platform.
  EXPECT_EQ(TerMaxPop(T(kSea)), 0);
  PlaceBuildingRecord(kSea, SEA_PLATFORM, 26);
  EXPECT_EQ(TerMaxPop(T(kSea)), 2000);
}

TEST_F(ProductionTest, ColonyAssistantMovesFarmWorkersToWhereOneMoreGrowsMore) {
  // Rich fields: one worker grows 2 on plain ground and 3 with a fertile plot.
  for (const int tile : {14, 15, 8, 9}) SetFood(kLand, tile, 2000);
  for (const int tile : {16, 17, 10, 11}) SetFood(kLand, tile, 2000);
  SetFood(kLand, 17, 2000, 1);
  SetPeople(kLand, 0, 2000, 100);
  tagBuilding* plain = PlaceBuildingRecord(kLand, FARMBLDG1, 14);
  tagBuilding* fertile = PlaceBuildingRecord(kLand, FARMBLDG1, 16);
  PlaceBuildingRecord(kLand, HOUSING, 2);
  SetWorkers(plain, 1, 6);
  // Four tiles at 2000 yield 100 * 2 * 8000 / 80000 = 20 with eight workers, so one worker earns
  // 2.5, counted as 2. The fertile plot raises the factor to 3: 30 / 8 = 3.75, counted as 3. That
  // gap makes the assistant prefer the second farm.
  ASSERT_EQ(ProdValue(GROW_FOOD, T(kLand), plain), 2);
  ASSERT_EQ(ProdValue(GROW_FOOD, T(kLand), fertile), 3);

  // All six workers move, since the farm on fertile ground has places for eight. The table must
  // then agree with what that farm really yields.
  OptimizeTask(T(kLand), GROW_FOOD);
  EXPECT_EQ(WorkersOf(plain).labor[1], 0);
  EXPECT_EQ(WorkersOf(fertile).labor[1], 6);
  EXPECT_EQ(assistantTable[GROW_FOOD].people, 6);
  EXPECT_EQ(assistantTable[GROW_FOOD].production, Outputs(kLand, 16)[1]);
}

// --- units from the queues ---------------------------------------------------------------------

using Entries = std::vector<std::pair<int, int>>;

TEST_F(ProductionTest, FactoryFinishesALaserSquadInItsSecondTurnAndCarriesTheRestOn) {
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY1, kAnchor);
  SetWorkers(factory, 4, 8);
  SetCredits(0, 70);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  EXPECT_EQ(Credits(0), 0);
  // This is the labour the territory's buildings deliver to the queue each turn, not the labour
  // its entries still need, which is 60.
  EXPECT_EQ(TotalUnitLabor(T(kLand), LAND_QUEUE), 20);

  Turn();
  // The squad needs 30 and gets 20. The second entry is untouched, because labour reaches it only
  // once the head is finished.
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{INFANTRY1, 10}, {INFANTRY1, 30}}));
  EXPECT_EQ(Units(kLand, INFANTRY1), 0);
  Turn();
  EXPECT_EQ(Units(kLand, INFANTRY1), 1);
  EXPECT_EQ(Count(E_UNIT_BUILT), 1);
  // The head needed 10 of the 20, so the next entry drops from 30 to 20 in the same turn and is
  // finished exactly by the third.
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{INFANTRY1, 20}})) << "10 went on to the next";
  EXPECT_EQ(Count(E_EMPTY_LAND_QUEUE), 0);
  Turn();
  EXPECT_EQ(Units(kLand, INFANTRY1), 2);
  EXPECT_EQ(Count(E_EMPTY_LAND_QUEUE), 1);
  const tagArmy* squad = ListHead(DefendersOf(T(kLand)));
  ASSERT_NE(squad, nullptr);
  EXPECT_EQ(squad->owner, 0);
}

TEST_F(ProductionTest, MissileWithoutRoomWaitsAtTheHeadAndComesLaterWithoutNewLabour) {
  Know(0, ROCKETRY);
  tagBuilding* base = PlaceBuildingRecord(kLand, MISSILEBLDG1, 20);
  SetWorkers(base, 4, 4);  // 50 a turn
  // Four missiles fill the base, so the finished one finds no room.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(CreateUnit(T(kLand), 0, MISSILEUNIT1, static_cast<int16_t>(900 + i)), nullptr);
  }
  SetCredits(0, 200);
  SetStock(kLand, IRON, 50);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, MISSILEUNIT1), 0);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, MISSILEUNIT1), 0);

  Turn();
  // The head is down to 0 but stays. It blocks the second entry, which keeps its full 50.
  EXPECT_EQ(Queue(kLand, MISSILE_QUEUE), (Entries{{MISSILEUNIT1, 0}, {MISSILEUNIT1, 50}}));
  EXPECT_EQ(Count(E_UNIT_BUILT), 0);
  // Two missiles leave; the next turn's 50 go to the second entry alone.
  DeleteArmy(ListHead(DefendersOf(T(kLand))), DefendersOf(T(kLand)));
  // The head of the list is read anew, since the previous call deleted the unit that stood there.
  DeleteArmy(ListHead(DefendersOf(T(kLand))), DefendersOf(T(kLand)));
  Turn();
  EXPECT_EQ(Count(E_UNIT_BUILT), 2);
  EXPECT_EQ(Units(kLand, MISSILEUNIT1), 4);
  EXPECT_EQ(Queue(kLand, MISSILE_QUEUE), Entries{});
  EXPECT_EQ(Count(E_EMPTY_MISSILE_QUEUE), 1);
}

TEST_F(ProductionTest, CircularQueuePaysAgainAtOnceOrWaitsUnpaidUntilCollected) {
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY1, kAnchor);
  SetWorkers(factory, 4, 8);  // 20 a turn; a Laser Cannon takes 40
  // One bit for each queue; with it set, a finished unit is entered again at the tail of its
  // queue.
  territory[kLand].fCircularQueue = 1 << LAND_QUEUE;
  SetCredits(0, 150);
  SetStock(kLand, IRON, 50);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, ARTILLERY1), 0);

  Turn();
  Turn();
  // Two turns of 20 meet the 40 exactly. The 150 credits and 50 iron cover two cannons at 75 and
  // 25, so the repeat is paid and the treasury is empty.
  EXPECT_EQ(Units(kLand, ARTILLERY1), 1);
  EXPECT_EQ(Count(E_BUILD_START), 1) << "paid again at once";
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Stock(kLand, IRON), 0);
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{ARTILLERY1, 40}}));
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE),
            (std::vector<int32_t>{75, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0}));

  Turn();
  Turn();
  EXPECT_EQ(Units(kLand, ARTILLERY1), 2);
  EXPECT_EQ(Count(E_CANT_QUEUE), 1) << "nothing left to pay with";
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{ARTILLERY1, 40}}));
  // The repeat stays in the queue with its full labour but holds no materials, which marks it as
  // unpaid.
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE), std::vector<int32_t>(TOTAL_MATERIALS, 0));

  Turn();
  EXPECT_EQ(Count(E_CANT_QUEUE), 2) << "still no iron: no work";
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{ARTILLERY1, 40}}));
  SetStock(kLand, IRON, 30);
  SetCredits(0, 75);
  Turn();
  // The cannon takes its 25 of the 30 iron and all 75 credits, and the same turn's 20 labour
  // brings it from 40 to 20.
  EXPECT_EQ(Stock(kLand, IRON), 5);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE)[IRON], 25);
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE)[CREDITS], 75);
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{ARTILLERY1, 20}})) << "collected, then worked on";
}

TEST_F(ProductionTest, UnpaidRepeatWaitsForItsCreditsToo) {
  // A Laser Squad costs credits alone: an owner who cannot pay them again gets no more squads
  // until the treasury holds the price.
  tagBuilding* factory = PlaceBuildingRecord(kLand, FACTORY1, kAnchor);
  SetWorkers(factory, 4, 8);  // 20 a turn; a squad takes 30
  territory[kLand].fCircularQueue = 1 << LAND_QUEUE;
  SetCredits(0, 35);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  // The squad is finished in the second turn with 10 labour to spare. Neither that rest nor the
  // later turns may reduce the 30 of its unpaid repeat.
  for (int i = 0; i < 6; ++i) Turn();
  EXPECT_EQ(Units(kLand, INFANTRY1), 1);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{INFANTRY1, 30}})) << "no work while unpaid";
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE), std::vector<int32_t>(TOTAL_MATERIALS, 0));

  // Short of the whole price it takes nothing; with the price it pays and the work goes on.
  SetCredits(0, 34);
  Turn();
  // One credit short of the 35, and nothing is held back as a part payment, unlike the wood of an
  // unpaid building.
  EXPECT_EQ(Credits(0), 34);
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{INFANTRY1, 30}}));
  SetCredits(0, 50);
  Turn();
  EXPECT_EQ(Credits(0), 15);
  EXPECT_EQ(HeadMaterials(kLand, LAND_QUEUE)[CREDITS], 35);
  EXPECT_EQ(Queue(kLand, LAND_QUEUE), (Entries{{INFANTRY1, 10}}));
  // Taken out now, the entry gives back the credits it paid.
  ASSERT_EQ(_UnQueueUnit(T(kLand), 0, LAND_QUEUE, 0), 1);
  EXPECT_EQ(Credits(0), 50);
}

TEST_F(ProductionTest, ShipsAppearInThePortChosenAgainWhenItIsMissingOrNotASeaBeside) {
  ReadyTerritory(kCoast, 0, 1000);
  PlaceBuildingRecord(kCoast, HOUSING, 0);
  PlaceBuildingRecord(kCoast, HOUSING, 1);
  tagBuilding* yard = PlaceBuildingRecord(kCoast, PORTBLDG1, kAnchor);
  SetWorkers(yard, 4, 8);  // 25 a turn: a transport a turn
  struct Case {
    const char* name;
    int port;
  };
  // Each row is a port value that must end as kSea: no port, a neighbour without sea, a territory
  // not beside the coast, an index out of range, and the right one, which is kept.
  const Case cases[] = {{"none yet", 0}, {"a land neighbour", kLand2}, {"not a neighbour", 1},
                        {"out of range", 500},  {"the sea beside it", kSea}};
  int built = 0;
  for (const Case& c : cases) {
    territory[kCoast].port = static_cast<int16_t>(c.port);
    SetCredits(0, 50);
    SetStock(kCoast, IRON, 25);
    ASSERT_EQ(_QueueUnit(T(kCoast), 0, SHIP_TRANSPORT), 0) << c.name;
    Turn(kCoast);
    // Ships of earlier cases stay in the sea, so the expected number grows by one each time.
    EXPECT_EQ(Units(kSea, SHIP_TRANSPORT), ++built) << c.name;
    EXPECT_EQ(ByValue(territory[kCoast].port), kSea) << c.name;
  }

  // Inland there is no sea: the finished ship waits at the head of the queue.
  tagBuilding* inland = PlaceBuildingRecord(kLand, PORTBLDG1, 20);
  SetWorkers(inland, 4, 8);
  SetCredits(0, 50);
  SetStock(kLand, IRON, 25);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, SHIP_TRANSPORT), 0);
  Turn();
  // The labour is complete, but no sea can be chosen: the entry waits at 0 and the port stays 0.
  EXPECT_EQ(Queue(kLand, SEA_QUEUE), (Entries{{SHIP_TRANSPORT, 0}}));
  EXPECT_EQ(ByValue(territory[kLand].port), 0);
  EXPECT_EQ(Units(kSea, SHIP_TRANSPORT), built);
}

TEST_F(ProductionTest, CircularColonizerTakesItsColonistsOnlyOnceItIsPaidFor) {
  tagBuilding* city = PlaceBuildingRecord(kLand, GOVERNMENT, kAnchor);
  SetWorkers(city, 4, 8);  // 25 a turn; a colonizer takes 5
  territory[kLand].fCircularQueue = 1 << SPECIAL_QUEUE;
  SetCredits(0, 100);
  SetStock(kLand, WOOD, 20);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, COLONIZER), 0);
  // Queueing a colonizer takes its 100 colonists at once, together with 50 credits and 10 wood.
  EXPECT_EQ(ByValue(territory[kLand].population), 900);

  // The first is built and paid again with the colonists of the second; the second is built,
  // and its repeat finds no credits.
  Turn();
  // 25 labour would be enough for five colonizers at 5 each, so it is payment that stops the
  // third. The population falls by 100 for the second only, because an unpaid repeat takes nobody.
  EXPECT_EQ(Units(kLand, COLONIZER), 2);
  EXPECT_EQ(ByValue(territory[kLand].population), 800);
  EXPECT_EQ(Queue(kLand, SPECIAL_QUEUE), (Entries{{COLONIZER, 5}}));
  EXPECT_EQ(HeadMaterials(kLand, SPECIAL_QUEUE), std::vector<int32_t>(TOTAL_MATERIALS, 0));

  // Unpaid, it waits while the territory has no colonists to spare, taking nothing.
  SetPeople(kLand, 0, 100, 100);
  SetStock(kLand, WOOD, 10);
  SetCredits(0, 50);
  Turn();
  EXPECT_EQ(ByValue(territory[kLand].population), 100);
  EXPECT_EQ(Stock(kLand, WOOD), 10);
  EXPECT_EQ(Credits(0), 50);
  EXPECT_EQ(Units(kLand, COLONIZER), 2);

  // With people to spare it pays, collects, takes its colonists and is built.
  SetPeople(kLand, 0, 1000, 100);
  // Staffed again after the population was set anew, so that the city has its labour for the final
  // turn.
  SetWorkers(city, 4, 8);
  SetCredits(0, 50);
  Turn();
  EXPECT_EQ(Units(kLand, COLONIZER), 3);
  EXPECT_EQ(Stock(kLand, WOOD), 0);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(ByValue(territory[kLand].population), 900);
}

}  // namespace production_test
