#include "ai/facilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "support/analysis_fixture.h"
#include "support/computer_game.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/temp_folder.h"
#include "support/two_island_fixture.h"

namespace facilities_test {

constexpr int kSeat = 1;   // the computer seat
constexpr int kRival = 2;

tagTer* T(int n) { return &territory[n]; }

int SlotOf(const tagBuilding* b, int task) {
  const SlotWorkers w = WorkersOf(b);
  for (int s = 0; s < 5; ++s) {
    if (w.task[s] == task) return s;
  }
  return -1;
}
int WorkersOn(const tagBuilding* b, int task) {
  const int s = SlotOf(b, task);
  return s < 0 ? 0 : WorkersOf(b).labor[s];
}

// The buildings of a type on seat p's land, by territory and tile.
std::vector<tagBuilding*> BuildingsOfType(int p, int type) {
  std::vector<tagBuilding*> out;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    if (territory[n].owner != p) continue;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      tagBuilding* b = BuildingAt(T(n), i);
      if (b != nullptr && b->type == type) out.push_back(b);
    }
  }
  return out;
}

class FacilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFacilitiesState();
    CleanUpJobs();
  }
  void TearDown() override {
    ClearFacilitiesState();
    CleanUpJobs();
  }

  // The chain as given, three seats (seat 1 a computer), every territory ready, the computer
  // seat's ring linked, credits and stocks plenty.
  static void World(std::vector<FixtureTerritory> chain) {
    FixtureWorldOptions options;
    options.territories = std::move(chain);
    BuildFixtureWorld(options);
    SeatPlayers(3);
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    for (int t = 1; t <= world.numTerritories; ++t) {
      ReadyTerritory(t, territory[t].owner, territory[t].population, territory[t].morale);
    }
    ClearBuildingRecords();
    FixupBuildingArray();
    for (int p = 0; p < 3; ++p) SetCredits(p, 100000);
    for (int t = 1; t <= world.numTerritories; ++t) {
      for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 10000);
    }
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  static tagBuilding* Place(int t, int type, int where, int laborToComplete = 0) {
    tagBuilding* b = PlaceBuildingRecord(t, type, where, laborToComplete);
    FixupBuildingArray();
    return b;
  }
  // Roomy housing on tile 0 of t with every person housed.
  static tagBuilding* House(int t) {
    tagBuilding* h = Place(t, HOUSING3, 0);
    VerifyLaborUnits(T(t));
    return h;
  }
  // Two of the computer seat's peopled plains and a rival's.
  static void Empire() {
    World({{.terrain = 1, .owner = kSeat, .population = 1500, .morale = 100},
           {.terrain = 1, .owner = kSeat, .population = 300, .morale = 100},
           {.terrain = 1, .owner = kRival, .population = 500, .morale = 100}});
  }
};

// --- minister accounting -------------------------------------------------------------------------

TEST_F(FacilitiesTest, CanMinisterAffordNamesTheFirstShortfall) {
  World({{.terrain = 1, .owner = kSeat}});
  struct Row {
    const char* what;
    int tech;       // technology the price needs
    bool known;     // whether the seat knows it
    int stuff[3];   // the minister's credits, food, energy
    int reserve[3];
    int cost[3];
    int available, power;
    int expected;
  };
  const Row rows[] = {
      {"unknown technology first", METALLURGY, false, {0, 0, 0}, {0, 0, 0}, {50, 50, 0}, 0, 9, 0x1000},
      {"known technology", METALLURGY, true, {50, 0, 0}, {0, 0, 0}, {50, 0, 0}, 0, 0, 0},
      {"credits short", 0, false, {10, 0, 0}, {0, 0, 0}, {50, 0, 0}, 0, 0, 1 << CREDITS},
      {"the first short material", 0, false, {50, 0, 0}, {0, 0, 0}, {50, 5, 5}, 0, 0, 1 << FOOD},
      {"energy after food", 0, false, {50, 5, 0}, {0, 0, 0}, {50, 5, 5}, 0, 0, 1 << ENERGY},
      {"reserve makes up the gap", 0, false, {20, 0, 0}, {30, 0, 0}, {50, 0, 0}, 0, 0, 0},
      {"power short", 0, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 4, 5, 2048},
      {"power just covered", 0, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5, 5, 0},
  };
  for (const Row& r : rows) {
    technology[METALLURGY].whoKnows = static_cast<int16_t>(r.known ? 1 << kSeat : 0);
    MINISTER m{};
    for (int i = 0; i < 3; ++i) {
      m.myStuff[i] = static_cast<int16_t>(r.stuff[i]);
      reserve[i] = r.reserve[i];
    }
    m.availablePower = static_cast<int16_t>(r.available);
    COST c{};
    c.tech = r.tech;
    for (int i = 0; i < 3; ++i) c.materials[i] = r.cost[i];
    EXPECT_EQ(CanMinisterAfford(&player[kSeat], &m, T(1), &c, r.power), r.expected) << r.what;
  }
}

TEST_F(FacilitiesTest, MinisterPaysFromItsStuffThenTheReserveNeverBelowZero) {
  struct Row {
    int stuff, reserveBefore, cost, stuffAfter, reserveAfter;
  };
  const Row rows[] = {
      {80, 40, 50, 30, 40},  // the minister's own stock covers it
      {30, 40, 50, 0, 20},   // the rest comes out of the reserve
      {10, 15, 50, 0, 0},    // more than both: each floors at 0
      {0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    MINISTER m{};
    m.myStuff[IRON] = static_cast<int16_t>(r.stuff);
    reserve[IRON] = r.reserveBefore;
    COST c{};
    c.materials[IRON] = r.cost;
    MinisterPayForItem(&m, &c);
    EXPECT_EQ(ByValue(m.myStuff[IRON]), r.stuffAfter) << r.stuff << "/" << r.cost;
    EXPECT_EQ(reserve[IRON], r.reserveAfter) << r.stuff << "/" << r.cost;
  }
}

TEST_F(FacilitiesTest, RequestsAddPricesAndPowerOnlyWhileUpkeepMatchesTheNeed) {
  World({{.terrain = 1, .owner = kSeat}});
  MINISTER m = player[kSeat].ai.minister[ECONOMIC_MIN];
  m = MINISTER{};
  m.upkeepPower = 0;
  COST cost{};
  GetBuildingCost(&player[kSeat], FACTORY1, 1, &cost);
  ASSERT_GT(buildingStats[FACTORY1].energyUpkeep, 0);

  RequestResourcesForBuilding(kSeat, &m, FACTORY1);
  for (int i = 0; i < TOTAL_MATERIALS; ++i) EXPECT_EQ(ByValue(m.myNeeds[i]), cost.materials[i]) << i;
  // The power need matched the upkeep (both 0), so the factory's upkeep joins it.
  EXPECT_EQ(ByValue(m.myNeeds[11]), buildingStats[FACTORY1].energyUpkeep);

  // Now they differ: the second factory adds materials but no power.
  RequestResourcesForBuilding(kSeat, &m, FACTORY1);
  EXPECT_EQ(ByValue(m.myNeeds[11]), buildingStats[FACTORY1].energyUpkeep);
  EXPECT_EQ(ByValue(m.myNeeds[CREDITS]), 2 * cost.materials[CREDITS]);

  // Stuff beyond the needs is cut back; the sums run over all six ministers.
  m.myStuff[CREDITS] = static_cast<int16_t>(3 * cost.materials[CREDITS]);
  m.myStuff[FOOD] = 0;
  player[kSeat].ai.minister[ECONOMIC_MIN] = m;
  MINISTER other{};
  other.myStuff[FOOD] = 7;
  other.myNeeds[FOOD] = 9;
  player[kSeat].ai.minister[LABOR_MIN] = other;
  CleanUpMinisterRequests(kSeat);
  int stuff[12];
  int needs[12];
  AddMinisterMaterials(kSeat, stuff, needs);
  EXPECT_EQ(stuff[CREDITS], 2 * cost.materials[CREDITS]);
  EXPECT_EQ(stuff[FOOD], 7);  // below its need: kept
  EXPECT_EQ(needs[FOOD], 9 + 2 * cost.materials[FOOD]);
  EXPECT_EQ(needs[11], buildingStats[FACTORY1].energyUpkeep);
}

TEST_F(FacilitiesTest, PotentialTaskIsTheSlotOfTheTypesTable) {
  EXPECT_EQ(GetPotentialTask(FARMBLDG1, GROW_FOOD), 1);
  EXPECT_EQ(GetPotentialTask(FARMBLDG1, MAKE_WOOD), 2);
  EXPECT_EQ(GetPotentialTask(FACTORY1, BUILD_UNITS), 4);
  EXPECT_EQ(GetPotentialTask(FARMBLDG1, TRADE), -1);
  EXPECT_EQ(GetPotentialTask(0, GROW_FOOD), -1);
  EXPECT_EQ(GetPotentialTask(TOTAL_BUILDINGS, GROW_FOOD), -1);
}

TEST_F(FacilitiesTest, CountsByTypeStateAndGoal) {
  Empire();
  House(1);
  Place(1, FARMBLDG1, 8);
  Place(2, FARMBLDG1, 8, 40);  // under construction
  Place(3, FARMBLDG1, 8);      // the rival's
  CountPlayerBuildings(kSeat);
  EXPECT_EQ(numCompleteBuildings[FARMBLDG1], 1);
  EXPECT_EQ(numConstructingBuildings[FARMBLDG1], 1);
  EXPECT_EQ(numCompleteBuildings[HOUSING3], 1);

  taskForce[kSeat][0].goal = LAND_EXPAND_TF;
  taskForce[kSeat][7].goal = LAND_EXPAND_TF;
  taskForce[kSeat][9].goal = SEA_DEFEND_TF;
  taskForce[kRival][0].goal = SPECIAL_TF;
  CountTaskForces(kSeat);
  EXPECT_EQ(numTaskForces[LAND_EXPAND_TF], 2);
  EXPECT_EQ(numTaskForces[SEA_DEFEND_TF], 1);
  EXPECT_EQ(numTaskForces[SPECIAL_TF], 0);
}

// --- the opening book ----------------------------------------------------------------------------

TEST_F(FacilitiesTest, BookOpensOnlyInTheFirstTurn) {
  gameTurn = 0;
  bookPage[kSeat] = 9;
  ChooseBook(kSeat);
  EXPECT_EQ(inBook[kSeat], 1);
  EXPECT_EQ(bookPage[kSeat], 0);
  gameTurn = 4;
  ChooseBook(kSeat);
  EXPECT_EQ(inBook[kSeat], 0);
}

TEST_F(FacilitiesTest, BookPlaysOneTurnOfPagesAtATimeThenHandsOver) {
  Empire();
  House(1);
  House(2);
  gameTurn = 0;
  ChooseBook(kSeat);

  RunBook(kSeat);  // first turn: a farm, the tax rate
  EXPECT_EQ(inBook[kSeat], 1);
  EXPECT_EQ(bookPage[kSeat], 3);
  const std::vector<tagBuilding*> farms = BuildingsOfType(kSeat, FARMBLDG1);
  ASSERT_EQ(farms.size(), 1u);
  EXPECT_EQ(ByValue(farms[0]->minister), LABOR_MIN);
  EXPECT_EQ(WorkersOn(farms[0], CONSTRUCTION), 0);
  EXPECT_EQ(ByValue(player[kSeat].taxRate), 3);
  EXPECT_TRUE(BuildingsOfType(kSeat, MINEBLDG1).empty());  // next turn's page

  RunBook(kSeat);  // second turn: the farm's builders, a mine
  EXPECT_EQ(bookPage[kSeat], 7);
  EXPECT_EQ(WorkersOn(farms[0], CONSTRUCTION), 2);
  EXPECT_EQ(BuildingsOfType(kSeat, MINEBLDG1).size(), 1u);

  for (int turn = 2; turn < 8 && inBook[kSeat] != 0; ++turn) RunBook(kSeat);
  // Every page was played, and the book closed at its end.
  EXPECT_EQ(inBook[kSeat], 0);
  EXPECT_EQ(bookPage[kSeat], BOOK_PAGES);
  for (const int type : {MINEBLDG1, POWER1, FACTORY1, RESEARCH1}) {
    EXPECT_EQ(BuildingsOfType(kSeat, type).size(), 1u) << buildingStats[type].name;
  }
  // Closed, it does nothing more.
  RunBook(kSeat);
  EXPECT_EQ(BuildingsOfType(kSeat, FARMBLDG1).size(), 1u);
}

TEST_F(FacilitiesTest, AFailedPageClosesTheBook) {
  Empire();
  House(1);
  House(2);
  SetCredits(kSeat, 0);  // nothing can be paid for: the first page fails
  for (int t = 1; t <= 2; ++t) {
    for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 0);
  }
  gameTurn = 0;
  ChooseBook(kSeat);
  RunBook(kSeat);
  EXPECT_EQ(inBook[kSeat], 0);
  EXPECT_EQ(bookPage[kSeat], 1);
  EXPECT_TRUE(BuildingsOfType(kSeat, FARMBLDG1).empty());
  EXPECT_NE(ByValue(player[kSeat].taxRate), 3);  // later pages were not read
}

TEST_F(FacilitiesTest, BookFindsTheFirstBuildingOfATypeInRingOrder) {
  Empire();
  House(1);
  House(2);
  tagBuilding* building = Place(1, FARMBLDG1, 8, 40);
  tagBuilding* done = Place(2, FARMBLDG1, 8);
  tagTer* where = nullptr;
  EXPECT_EQ(FindBuildingInEmpire(FARMBLDG1, tLoop, &where), building);
  EXPECT_EQ(where, T(1));
  EXPECT_EQ(FindCompletedBuildingInEmpire(FARMBLDG1, tLoop, &where), done);
  EXPECT_EQ(where, T(2));
  EXPECT_EQ(FindCompletedBuildingClassInEmpire(CLASS_FARM, tLoop, &where), done);
  EXPECT_EQ(FindBuildingInEmpire(FACTORY1, tLoop, &where), nullptr);
}

// --- loops that move workers ---------------------------------------------------------------------

TEST_F(FacilitiesTest, StaffingStopsAtTheFirstRefusedMove) {
  Empire();
  tagBuilding* h = Place(1, HOUSING, 0);  // room for few workers
  VerifyLaborUnits(T(1));
  const int housed = WorkersOn(h, HOUSE_PEOPLE);
  ASSERT_GT(housed, 0);
  ASSERT_LT(housed, 8);
  tagBuilding* farm = Place(1, FARMBLDG1, 8);
  // No spare people anywhere to bring in: the farm gets what housing holds, and the loop ends.
  SetCredits(kSeat, 0);
  EXPECT_EQ(MaxOutLabor(farm, GROW_FOOD), housed);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), housed);
  EXPECT_EQ(MaxOutLabor(farm, GROW_FOOD), 0);
}

TEST_F(FacilitiesTest, ConstructionWorkersUpToTheSizeOfTheJob) {
  struct Row {
    int labor;     // labour still to build
    int expected;  // workers moved onto it
  };
  const Row rows[] = {{10, 0}, {11, 1}, {26, 2}, {60, 3}, {100, 4}, {400, 4}};
  for (const Row& r : rows) {
    Empire();
    House(1);
    tagBuilding* b = Place(1, FACTORY1, 8, r.labor);
    EXPECT_EQ(FillWithConstructionWorkers(T(1), b), r.expected) << r.labor;
    EXPECT_EQ(WorkersOn(b, CONSTRUCTION), r.expected) << r.labor;
  }
  // With housing empty the first refused move ends it.
  Empire();
  tagBuilding* b = Place(1, FACTORY1, 8, 100);
  EXPECT_EQ(FillWithConstructionWorkers(T(1), b), 0);
}

TEST_F(FacilitiesTest, PopulatingPaysFromTheReserveAndStopsWhenAMoveIsRefused) {
  World({{.terrain = 1, .owner = kSeat, .population = 2000, .morale = 100},
         {.terrain = 1, .owner = kSeat, .population = 0, .morale = 100},
         {.terrain = 1, .owner = kSeat, .population = 0, .morale = 100}});
  House(1);
  House(2);
  // Territory 3 has no housing and takes nobody.
  reserve[CREDITS] = 100;
  PopulateAllTerritories(tLoop);
  EXPECT_EQ(ByValue(T(2)->population), 100);
  EXPECT_EQ(ByValue(T(3)->population), 0);
  EXPECT_EQ(ByValue(T(1)->population), 1900);
  EXPECT_EQ(reserve[CREDITS], 96);

  // The seat cannot pay for the move: it is refused, the reserve is untouched and the loop ends.
  World({{.terrain = 1, .owner = kSeat, .population = 2000, .morale = 100},
         {.terrain = 1, .owner = kSeat, .population = 0, .morale = 100}});
  House(1);
  House(2);
  SetCredits(kSeat, 0);
  reserve[CREDITS] = 100;
  PopulateAllTerritories(tLoop);
  EXPECT_EQ(ByValue(T(2)->population), 0);
  EXPECT_EQ(reserve[CREDITS], 100);
}

// --- emergency checks ----------------------------------------------------------------------------

TEST_F(FacilitiesTest, FoodShortfallWithoutFarmsStartsAStaffedFarm) {
  Empire();
  House(1);
  House(2);
  PLAYER_STATS stats{};
  stats.materials[FOOD] = 20;
  stats.newMaterials[FOOD] = -5;
  CheckCriticalResource(kSeat, stats, FOOD, GROW_FOOD, FARMBLDG1, LABOR_MIN, 100);
  const std::vector<tagBuilding*> farms = BuildingsOfType(kSeat, FARMBLDG1);
  ASSERT_EQ(farms.size(), 1u);
  EXPECT_EQ(ByValue(farms[0]->minister), LABOR_MIN);
  EXPECT_EQ(WorkersOn(farms[0], CONSTRUCTION), MaxLabor(farms[0]));

  // Enough on hand: nothing more is started.
  stats.materials[FOOD] = 500;
  CheckCriticalResource(kSeat, stats, FOOD, GROW_FOOD, FARMBLDG1, LABOR_MIN, 100);
  EXPECT_EQ(BuildingsOfType(kSeat, FARMBLDG1).size(), 1u);
}

TEST_F(FacilitiesTest, FoodShortfallFinishesAFarmUnderConstructionFirst) {
  Empire();
  House(1);
  House(2);
  tagBuilding* started = Place(2, FARMBLDG1, 8, 60);
  PLAYER_STATS stats{};
  CheckCriticalResource(kSeat, stats, FOOD, GROW_FOOD, FARMBLDG1, LABOR_MIN, 100);
  EXPECT_EQ(BuildingsOfType(kSeat, FARMBLDG1).size(), 1u);
  EXPECT_EQ(WorkersOn(started, CONSTRUCTION), MaxLabor(started));
}

TEST_F(FacilitiesTest, ShortfallBringsPeopleWhenTheFarmsTerritoryHasNoneIdle) {
  // The farm stands where nobody lives yet; the seat's people are next door.
  World({{.terrain = 1, .owner = kSeat, .population = 0, .morale = 100},
         {.terrain = 1, .owner = kSeat, .population = 1500, .morale = 100}});
  House(1);
  House(2);
  tagBuilding* farm = Place(1, FARMBLDG1, 8);
  ASSERT_EQ(CountHousingLabor(T(1)), 0);
  PLAYER_STATS stats{};
  stats.materials[FOOD] = 99;  // a gap the farm's free places cover
  reserve[CREDITS] = 100;      // bringing people is paid for from the reserve
  ASSERT_GE(CountPotentialEmpireProduction(kSeat, GROW_FOOD), 1);
  CheckCriticalResource(kSeat, stats, FOOD, GROW_FOOD, FARMBLDG1, LABOR_MIN, 100);
  EXPECT_EQ(ByValue(T(1)->population), 100);
  EXPECT_EQ(ByValue(T(2)->population), 1400);
  EXPECT_GE(WorkersOn(farm, GROW_FOOD), 1);
  EXPECT_EQ(BuildingsOfType(kSeat, FARMBLDG1).size(), 1u);
}

// A race whose seats care for culture, or -1 when no race does.
int CultureRaceOrNone() {
  for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) {
    if (RaceAbility(r, 27) != 0) return r;
  }
  return -1;
}

TEST_F(FacilitiesTest, LowMoraleGetsCultureInThatTerritoryOnly) {
  Empire();
  const int race = CultureRaceOrNone();
  ASSERT_GE(race, 0);
  player[kSeat].race = static_cast<int8_t>(race);
  House(1);
  House(2);
  // Territory 1 already has a culture building; territory 2 has none. High taxes sour both.
  Place(1, CULTURE1, 8);
  player[kSeat].taxRate = 5;
  const int before1 = CalcTerritoryMorale(T(1));
  const int before2 = CalcTerritoryMorale(T(2));
  ASSERT_LT(before2, 100) << "the fixture's people should be unhappy without culture";
  const tagTer kept = *T(2);
  CheckMorale(kSeat);
  std::vector<tagBuilding*> centres = BuildingsOfType(kSeat, CULTURE1);
  ASSERT_EQ(centres.size(), 2u);
  (void)before1;
  EXPECT_EQ(ByValue(centres[1]->tNum), 2);
  EXPECT_EQ(ByValue(centres[1]->minister), LABOR_MIN);
  EXPECT_GT(WorkersOn(centres[1], CONSTRUCTION), 0);
  // The forecast put back what it wrote.
  EXPECT_EQ(ByValue(T(2)->culture), ByValue(kept.culture));
  EXPECT_EQ(ByValue(T(2)->research), ByValue(kept.research));

  // A race without the culture ability is never checked.
  ability[27][race] = 0;
  EXPECT_EQ(FindNeedForCulture(kSeat, tLoop), nullptr);
  EXPECT_EQ(ScriptNeedBuilding(kSeat, CLASS_CULTURE, CULTURE2), 0);
  EXPECT_EQ(ScriptNeedBuilding(kSeat, CLASS_FARM, FARMBLDG1), 1);
}

TEST_F(FacilitiesTest, ProductionResultFillsTheBestFarmsUntilTheTargetOrTheFirstRefusal) {
  World({{.terrain = 1, .owner = kSeat, .population = 1500, .morale = 100, .food = 2000}});
  House(1);
  tagBuilding* farm = Place(1, FARMBLDG1, 8);
  const int start = CountTaskProduction(kSeat, GROW_FOOD);
  EXPECT_EQ(start, 0);
  // One worker's worth is reachable.
  EXPECT_EQ(AchieveProductionResult(kSeat, GROW_FOOD, 1, 0, tLoop), 1);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);
  EXPECT_GT(CountTaskProduction(kSeat, GROW_FOOD), 0);
  // Far beyond what the farm can give: it is filled and the search gives up.
  EXPECT_EQ(AchieveProductionResult(kSeat, GROW_FOOD, 100000, 0, tLoop), 0);
  EXPECT_EQ(TotalLabor(farm), MaxLabor(farm));
  EXPECT_EQ(ByValue(farm->temp), 0);  // no mark left behind

  // Nobody free at home and no budget to bring people: the first refused move ends it.
  World({{.terrain = 1, .owner = kSeat, .population = 1500, .morale = 100, .food = 2000}});
  farm = Place(1, FARMBLDG1, 8);
  EXPECT_EQ(AchieveProductionResult(kSeat, GROW_FOOD, 5, 0, tLoop), 0);
  EXPECT_EQ(TotalLabor(farm), 0);
}

TEST_F(FacilitiesTest, PriorityScriptAsksForAFarmWhenFoodCannotBeRaised) {
  Empire();
  House(1);
  House(2);
  for (int t = 1; t <= 2; ++t) SetStock(t, FOOD, 0);
  AI_SCRIPT* item = PickPriorityScript(kSeat);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ByValue(item->type), FARMBLDG1);
  EXPECT_EQ(ByValue(item->minister), LABOR_MIN);
  EXPECT_EQ(ByValue(item->num), 1);

  // Fed and content: only a shipyard the government minister wants is asked for.
  for (int t = 1; t <= 2; ++t) SetStock(t, FOOD, 10000);
  EXPECT_EQ(PickPriorityScript(kSeat), nullptr);
  MINISTER gov = player[kSeat].ai.minister[GOVERNMENT_MIN];
  gov.nextBuilding = PORTBLDG1;
  player[kSeat].ai.minister[GOVERNMENT_MIN] = gov;
  item = PickPriorityScript(kSeat);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ByValue(item->type), PORTBLDG1);
  EXPECT_EQ(ByValue(item->minister), GOVERNMENT_MIN);
}

// --- forts and other queries ---------------------------------------------------------------------

TEST_F(FacilitiesTest, SelfPreservationFortifiesUpToTheDefenceStyle) {
  struct Row {
    int style;
    int forts;  // forts each territory ends with
  };
  const Row rows[] = {{MINIMAL_DEFENSE, 1}, {NORMAL_DEFENSE, 2}, {PARANOID_DEFENSE, 3}};
  for (const Row& r : rows) {
    Empire();
    House(1);
    House(2);
    defenseStyle[kSeat] = r.style;
    SelfPreservation(kSeat);
    for (int t = 1; t <= 2; ++t) {
      EXPECT_EQ(CountBuildings(T(t), CLASS_FORT), r.forts) << "style " << r.style << " in " << t;
    }
    EXPECT_EQ(CountBuildings(T(3), CLASS_FORT), 0);  // the rival's land is not ours to fortify
    // Run again: the limit is already met.
    SelfPreservation(kSeat);
    EXPECT_EQ(CountBuildings(T(1), CLASS_FORT), r.forts);
  }
  // Too poor to pay: nothing is started.
  Empire();
  House(1);
  SetCredits(kSeat, 0);
  for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(1, m, 0);
  tagTer* site = nullptr;
  int tile = -1;
  EXPECT_EQ(FindBestConstructionSite(kSeat, FORTBLDG1, tLoop, &site, &tile), 1);
  EXPECT_EQ(site, nullptr);
  SelfPreservation(kSeat);
  EXPECT_EQ(CountBuildings(T(1), CLASS_FORT), 0);
}

TEST_F(FacilitiesTest, BunkerSiteContinentsRegionsAndNavy) {
  Empire();
  // The bunker goes where the seat's strength most exceeds the enemy's, never where one stands
  // or nobody lives.
  T(1)->ai.fTotalStr = 500;
  T(1)->ai.eMaxTotalStr = 100;
  T(2)->ai.fTotalStr = 300;
  T(2)->ai.eMaxTotalStr = 0;
  EXPECT_EQ(FindBunkerSite(kSeat), T(1));
  Place(1, BUNKER, 20);
  EXPECT_EQ(FindBunkerSite(kSeat), T(2));
  T(2)->population = 0;
  EXPECT_EQ(FindBunkerSite(kSeat), nullptr);

  PACKED_SET(continent[3].presence, kSeat, ON_CONTINENT);
  PACKED_SET(continent[3].presence, kRival, HAVE_SHIP);
  EXPECT_EQ(ShareContinent(kSeat, kRival), 0);
  PACKED_SET(continent[3].presence, kRival, SETTLED_CONTINENT);
  EXPECT_EQ(ShareContinent(kSeat, kRival), 1);
  EXPECT_EQ(ShareContinent(kRival, kSeat), 1);

  for (AI_REGION& r : region) r.owner = -1;
  EXPECT_EQ(CheckExpansion(kSeat), 0);
  region[4].owner = kSeat;
  region[4].neuBorder = 0;
  EXPECT_EQ(CheckExpansion(kSeat), 0);
  region[4].neuBorder = 2;
  EXPECT_EQ(CheckExpansion(kSeat), 1);

  // Without a transport in any force the navy's technologies are wanted.
  const int32_t* techs = CheckNavalNeed(kSeat);
  ASSERT_EQ(techs, NavalTechs);
  EXPECT_EQ(techs[0], FUSION_CANNON);
  EXPECT_EQ(techs[6], 0);
}

TEST_F(FacilitiesTest, CultureSiteIsCriticalOnlyWhileFullCultureLeavesMoraleShort) {
  Empire();
  House(1);
  Place(1, CULTURE1, 14, 50);  // the site the job builds
  tagJob job{};
  job.jobType = BUILD_BLDG;
  job.data[0] = 1;
  job.data[1] = 14;
  T(1)->morale = 40;
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 1);
  T(1)->morale = 100;
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 0);
  // A finished centre whose full output lifts morale to 100 makes the new one not critical.
  tagBuilding* centre = Place(1, CULTURE1, 8);
  int full[5] = {};
  BuildingProduction(&player[kSeat], T(1), centre->position, full, 1);
  T(1)->morale = static_cast<int8_t>(100 - full[SlotOf(centre, CULTURE_PEOPLE)]);
  ASSERT_LT(T(1)->morale, 100);
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 0);
  T(1)->morale = static_cast<int8_t>(T(1)->morale - 1);
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 1);
  // Another kind of job, or a tile without a building, is never critical.
  job.jobType = CREATE_BLDG;
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 0);
  job.jobType = BUILD_BLDG;
  job.data[1] = 30;
  EXPECT_EQ(IsCriticalBldgJob(kSeat, &job), 0);
}

// --- enemies -------------------------------------------------------------------------------------

TEST_F(FacilitiesTest, EnemyRatingFollowsReachAndPresence) {
  // 1 seat 1 | 2 seat 2 | 3 nobody | 4 seat 3 | 5 seat 2 (behind seat 3's land)
  // Seat 2's territory 2 borders seat 1; its territory 5 lies past another seat's land.
  struct Row {
    int presence;
    int rate;
    int targ;
  };
  const Row rows[] = {
      {NO_PRESENCE, 0, -1},
      {HAVE_PORT_TER, 1, 2},
      {ON_CONTINENT, 1, 2},
      {SETTLED_CONTINENT, 4, 2},
  };
  for (const Row& r : rows) {
    World({{.terrain = 1, .owner = kSeat, .population = 500},
           {.terrain = 1, .owner = kRival, .population = 500},
           {.terrain = 1},
           {.terrain = 1, .owner = 0, .population = 500},
           {.terrain = 1, .owner = kRival, .population = 500}});
    PACKED_SET(continent[0].presence, kSeat, r.presence);
    RateEnemies(kSeat);
    EXPECT_EQ(enemyRate[kRival], r.rate) << r.presence;
    EXPECT_EQ(enemyTarg[kRival], r.targ) << r.presence;
    EXPECT_EQ(enemyRate[5], 0);  // a seat without land
    EXPECT_EQ(enemyTarg[5], -1);
  }
  EXPECT_EQ(FindPath(T(5), kSeat), 3);
  EXPECT_EQ(FindPath(T(2), 5), 3);  // seat 5 holds nothing
}

TEST_F(FacilitiesTest, EnemyRatingMarksReachableSeas) {
  // 1 seat 1 | 2 sea, seat 2 | 3 sea, nobody | 4 seat 2, across the sea
  World({{.terrain = 1, .owner = kSeat, .continent = 0, .population = 500},
         {.terrain = 0, .owner = kRival, .continent = 1},
         {.terrain = 0, .continent = 1},
         {.terrain = 1, .owner = kRival, .continent = 2, .population = 500}});
  PACKED_SET(continent[2].presence, kSeat, NO_PRESENCE);
  RateEnemies(kSeat);
  EXPECT_EQ(enemyRate[kRival] & 2, 2);
  EXPECT_EQ(enemyTarg[kRival], 2);
}

TEST_F(FacilitiesTest, RouteLevelToASeatIsTheBestRouteToAnyOfItsTerritories) {
  // Both hand-made planets: land, sea, allies, foreigners and an island nobody reaches.
  for (void (*build)() : {BuildTwoIslandWorld, BuildAnalysisWorld}) {
    build();
    int seen[4] = {};
    for (int tn = 1; tn <= LastTerritoryNumber(); ++tn) {
      for (int p = 0; p < NUM_SEATS; ++p) {
        int expected = 3;
        for (int d = 1; d <= LastTerritoryNumber(); ++d) {
          if (territory[d].owner == p && IsRealTerritory(territory[d])) {
            expected = std::min(expected, FindTransportPath(T(tn), T(d), p));
          }
        }
        EXPECT_EQ(FindPath(T(tn), p), expected) << "territory " << tn << " seat " << p;
        ++seen[expected];
      }
    }
    // The planets exercise every level.
    for (int level = 0; level < 4; ++level) EXPECT_GT(seen[level], 0) << level;
  }
}

TEST_F(FacilitiesTest, QuorEnemyTakesTheBestRatedLeastLikedSeatFromAnyStart) {
  World({{.terrain = 1, .owner = kSeat}});
  SeatPlayers(5);
  player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
  enemyRate[0] = 1;
  enemyRate[2] = 4;
  enemyRate[3] = 4;
  enemyRate[4] = 4;
  feelingsTowards[kSeat][0] = 8;  // taken when met first, then displaced by a better seat
  feelingsTowards[kSeat][2] = -20;
  feelingsTowards[kSeat][3] = 5;
  feelingsTowards[kSeat][4] = 11;  // liked too well to pick
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    LocalSrand(seed);
    EXPECT_EQ(QuorEnemy(kSeat), 2) << seed;
  }

  // A victory partner is never picked; then seat 3 is the best left.
  PACKED_SET(player[kSeat].alliance, 2, ALLIANCE_VICTORY);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    LocalSrand(seed);
    EXPECT_EQ(QuorEnemy(kSeat), 3) << seed;
  }

  // In a shrine game only a seat holding a shrine counts.
  gameVictoryType = ALTAR_STRIFE;
  LocalSrand(3);
  EXPECT_EQ(QuorEnemy(kSeat), -1);
}

TEST_F(FacilitiesTest, QuorEnemyDrawsOnlyTheLocalGenerator) {
  World({{.terrain = 1, .owner = kSeat}});
  feelingsTowards[kSeat][0] = 0;
  LocalSrand(7);
  const uint32_t lo = MyRandLow();
  const uint32_t hi = MyRandHigh();
  QuorEnemy(kSeat);
  EXPECT_EQ(MyRandLow(), lo);
  EXPECT_EQ(MyRandHigh(), hi);
  EXPECT_NE(LocalRandState(), 7u);
}

// --- minister statistics -------------------------------------------------------------------------

TEST_F(FacilitiesTest, StatisticsListTheSeatsMinistersWarsAndFeelings) {
  World({{.terrain = 1, .owner = kSeat}});
  visAIPlayer = kSeat;
  MINISTER m{};
  m.myStuff[CREDITS] = 12;
  m.myNeeds[11] = 4;
  m.availablePower = 6;
  m.nextBuilding = FARMBLDG1;
  player[kSeat].ai.minister[WAR_MIN] = m;
  feelingsTowards[kSeat][2] = -30;
  stableFeelings[kSeat][2] = -10;
  std::vector<std::string> lines = ShowAIStats();
  auto has = [&](const std::string& text) {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("Wars: None"));
  EXPECT_TRUE(has("Next building: Farm"));
  EXPECT_TRUE(has("Stuff: 12 0"));
  EXPECT_TRUE(has("Power: 6 available"));
  EXPECT_TRUE(has("-30/-10"));
  EXPECT_TRUE(has("Reserve percent: 20 20 20 20 20 20 20"));

  atWarWith[kSeat] = (1 << 0) | (1 << 2);
  lines = ShowAIStats();
  EXPECT_TRUE(has(std::string("Wars: ") + raceNames[player[0].race] + ", " +
                  raceNames[player[2].race]));

  // Only computer seats are listed; the next one wraps around.
  visAIPlayer = 0;
  EXPECT_TRUE(ShowAIStats().empty());
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  visAIPlayer = kSeat;
  EXPECT_EQ(ShowNextAI(), 2);
  EXPECT_EQ(ShowNextAI(), kSeat);
  player[2].controller = CONTROLLER_REMOTE_HUMAN;
  EXPECT_EQ(ShowNextAI(), kSeat);
}

// --- reset ---------------------------------------------------------------------------------------

TEST_F(FacilitiesTest, TheComputerPlayersResetClearsTheFacilities) {
  reserve[CREDITS] = 40;
  reservePercent[3] = 55;
  scriptLabor = 9;
  bookPage[kSeat] = 7;
  numCompleteBuildings[FARMBLDG1] = 2;
  buildThingScript = {2, FARMBLDG1, LABOR_MIN, 1};
  visAIPlayer = 3;
  ClearComputerPlayerState();
  EXPECT_EQ(reserve[CREDITS], 0);
  EXPECT_EQ(reservePercent[3], 20);
  EXPECT_EQ(scriptLabor, 0);
  EXPECT_EQ(bookPage[kSeat], 0);
  EXPECT_EQ(numCompleteBuildings[FARMBLDG1], 0);
  EXPECT_EQ(buildThingScript.type, PORTBLDG1);
  EXPECT_EQ(visAIPlayer, 0);
}

// --- the opening in a real game ------------------------------------------------------------------

// The opening is written for a seat as it lands: a Government and a first Housing on its home,
// the landing's stocks and treasury. Played from the first turn of generated games, every page
// must be carried out.
TEST(OpeningBook, EveryPageIsPlayedFromARealLanding) {
  constexpr int kComputers = 3;
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder folder;
    ComputerGameOptions options;
    options.seed = seed;
    options.computers = kComputers;
    options.turns = 5;
    options.scriptHuman = false;
    int opened[NUM_SEATS] = {};
    int closedAt[NUM_SEATS];
    std::fill(std::begin(closedAt), std::end(closedAt), -1);
    options.runner = [&] {
      for (int p = 1; p <= kComputers; ++p) {
        if (inBook[p] == 0) continue;
        opened[p] = 1;
        LinkMyTerritories(&player[p], tLoop);  // as the seat's turn does before its steps
        RunBook(p);
        if (inBook[p] == 0) closedAt[p] = bookPage[p];
      }
    };
    const ComputerGameRun run = PlayComputerGame(options, folder.path());
    ASSERT_TRUE(ComputersSeated(run, kComputers));
    for (int p = 1; p <= kComputers; ++p) {
      SCOPED_TRACE("seat " + std::to_string(p));
      EXPECT_EQ(opened[p], 1);
      // Closed by reading past its last page, not by a failed one.
      EXPECT_EQ(closedAt[p], BOOK_PAGES);
      for (const int type : {FARMBLDG1, MINEBLDG1, POWER1, FACTORY1, RESEARCH1}) {
        EXPECT_EQ(BuildingsOfType(p, type).size(), 1u) << buildingStats[type].name;
      }
    }
  }
}

}  // namespace facilities_test
