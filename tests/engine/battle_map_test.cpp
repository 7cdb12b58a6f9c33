// The battle map: which cells exist, start cells, the cell map of a settlement, how units,
// buildings, minefields and workers become battle pieces, and the combat statistics.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "battle_test_helpers.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

namespace battle_map_test {

using Cell = std::pair<int, int>;

void Learn(int seat, int tech) { technology[tech].whoKnows |= 1 << seat; }

// --- cells and start tables ---------------------------------------------------------------------

TEST(BattleCells, TheMapIsASquareWithThreeCornersCut) {
  int count = 0;
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) count += IsInBounds(x, y);
  }
  EXPECT_EQ(count, 909);
  // The settlement and the far south-east corner exist; the other three corners do not.
  for (int x = 0; x < 18; ++x) {
    for (int y = 0; y < 18; ++y) ASSERT_EQ(IsInBounds(x, y), 1) << x << "," << y;
  }
  EXPECT_EQ(IsInBounds(26, 26), 1);
  EXPECT_EQ(IsInBounds(-9, -9), 0);
  EXPECT_EQ(IsInBounds(26, -9), 0);
  EXPECT_EQ(IsInBounds(-9, 26), 0);
  // Edges of the cut: x + y = -9 exists, -10 does not; x - y = 17 exists, 18 does not.
  EXPECT_EQ(IsInBounds(-9, 0), 1);
  EXPECT_EQ(IsInBounds(-9, -1), 0);
  EXPECT_EQ(IsInBounds(17, 0), 1);
  EXPECT_EQ(IsInBounds(18, 0), 0);
  EXPECT_EQ(IsInBounds(0, 17), 1);
  EXPECT_EQ(IsInBounds(0, 18), 0);
  // Off the grid altogether.
  EXPECT_EQ(IsInBounds(27, 9), 0);
  EXPECT_EQ(IsInBounds(9, -10), 0);
  EXPECT_EQ(IsInBounds(127, 127), 0);
}

TEST(BattleCells, StartTablesHaveTheirSizesAndReflections) {
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(attStart[side].count, 54);
    EXPECT_EQ(defStart[side].count, 72);
  }
  // A few entries as listed, east side.
  EXPECT_EQ(Cell(attStart[SIDE_EAST].x[0], attStart[SIDE_EAST].y[0]), Cell(21, 11));
  EXPECT_EQ(Cell(attStart[SIDE_EAST].x[36], attStart[SIDE_EAST].y[36]), Cell(21, 16));
  EXPECT_EQ(Cell(attStart[SIDE_EAST].x[53], attStart[SIDE_EAST].y[53]), Cell(26, 14));
  EXPECT_EQ(Cell(defStart[SIDE_EAST].x[0], defStart[SIDE_EAST].y[0]), Cell(15, 9));
  EXPECT_EQ(Cell(defStart[SIDE_EAST].x[14], defStart[SIDE_EAST].y[14]), Cell(15, 5));
  EXPECT_EQ(Cell(defStart[SIDE_EAST].x[71], defStart[SIDE_EAST].y[71]), Cell(12, 0));
  for (int i = 0; i < 54; ++i) {
    const int ex = attStart[SIDE_EAST].x[i], ey = attStart[SIDE_EAST].y[i];
    EXPECT_EQ(Cell(attStart[SIDE_WEST].x[i], attStart[SIDE_WEST].y[i]), Cell(17 - ex, 17 - ey));
    EXPECT_EQ(Cell(attStart[SIDE_NORTH].x[i], attStart[SIDE_NORTH].y[i]), Cell(17 - ey, 17 - ex));
    EXPECT_EQ(Cell(attStart[SIDE_SOUTH].x[i], attStart[SIDE_SOUTH].y[i]), Cell(ey, ex));
    // Attackers start outside the settlement on cells that exist.
    for (int side = 0; side < 4; ++side) {
      const int x = attStart[side].x[i], y = attStart[side].y[i];
      EXPECT_EQ(IsInBounds(x, y), 1);
      EXPECT_FALSE(x >= 0 && x < 18 && y >= 0 && y < 18) << side << " " << i;
    }
  }
  for (int i = 0; i < 72; ++i) {
    const int ex = defStart[SIDE_EAST].x[i], ey = defStart[SIDE_EAST].y[i];
    const int wy = i == 7 ? 7 : 17 - ey;
    EXPECT_EQ(Cell(defStart[SIDE_WEST].x[i], defStart[SIDE_WEST].y[i]), Cell(17 - ex, wy));
    EXPECT_EQ(Cell(defStart[SIDE_NORTH].x[i], defStart[SIDE_NORTH].y[i]), Cell(wy, 17 - ex));
    EXPECT_EQ(Cell(defStart[SIDE_SOUTH].x[i], defStart[SIDE_SOUTH].y[i]), Cell(ey, ex));
  }
  // Facing west, entries 7 and 9 name one cell; facing north likewise.
  EXPECT_EQ(Cell(defStart[SIDE_WEST].x[7], defStart[SIDE_WEST].y[7]), Cell(3, 7));
  EXPECT_EQ(Cell(defStart[SIDE_WEST].x[9], defStart[SIDE_WEST].y[9]), Cell(3, 7));
  EXPECT_EQ(Cell(defStart[SIDE_NORTH].x[7], defStart[SIDE_NORTH].y[7]),
            Cell(defStart[SIDE_NORTH].x[9], defStart[SIDE_NORTH].y[9]));
  // Everywhere else the defenders' cells are distinct.
  for (int side = 0; side < 4; ++side) {
    std::set<Cell> cells;
    for (int i = 0; i < 72; ++i) cells.insert({defStart[side].x[i], defStart[side].y[i]});
    EXPECT_EQ(cells.size(), side == SIDE_WEST || side == SIDE_NORTH ? 71u : 72u) << side;
  }
}

TEST(BattleCells, PlatformFootprintIsACross) {
  int cells = 0;
  for (const auto& row : platformImage) {
    for (int v : row) cells += v;
  }
  EXPECT_EQ(cells, 6 * 3 + 6 * 1 + 2 * 9 + 15);  // arm ends, arm middles, rows 6 and 8, row 7
  EXPECT_EQ(platformImage[7][0], 1);
  EXPECT_EQ(platformImage[7][14], 1);
  EXPECT_EQ(platformImage[0][6], 1);
  EXPECT_EQ(platformImage[0][5], 0);
  EXPECT_EQ(platformImage[4][7], 1);
  EXPECT_EQ(platformImage[4][6], 0);
  EXPECT_EQ(platformImage[6][3], 0);
}

// --- the settlement's cell map ------------------------------------------------------------------

class BattleMapTest : public BattleTest {
 protected:
  void SetUp() override { BuildBattleWorld(); }
};

TEST_F(BattleMapTest, RoadsOfEveryValueMarkTheirLaneCells) {
  // Cells of a tile's lanes by roads value: bit (3 * dy + dx) for the cell (u + dx, v + dy).
  struct Case {
    int roads;
    std::set<Cell> cells;
  };
  const Case cases[] = {
      {0, {}},
      {1, {{0, 0}, {0, 1}}},
      {2, {{1, 0}, {2, 0}}},
      {3, {{0, 0}, {1, 0}, {2, 0}}},
      {4, {{0, 1}, {0, 2}}},
      {5, {{0, 0}, {0, 1}, {0, 2}}},
      {6, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
      {7, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
      {8, {{0, 0}, {1, 0}}},
      {9, {{0, 0}}},
      {10, {{0, 0}, {1, 0}, {2, 0}}},
      {11, {{0, 0}, {1, 0}, {2, 0}}},
      {12, {{0, 0}, {0, 1}, {0, 2}}},
      {13, {{0, 0}, {0, 1}, {0, 2}}},
      {14, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
      {15, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
  };
  tagTer* t = &territory[2];
  // Tile 14 (row 2, column 2): top-left cell (6, 6).
  for (const Case& c : cases) {
    for (int i = 0; i < SETTLEMENT_TILES; ++i) t->settlement[i].roads = 0;
    t->settlement[14].roads = static_cast<int8_t>(c.roads);
    StartTestBattle(2);
    std::set<Cell> found;
    for (int x = -9; x <= 26; ++x) {
      for (int y = -9; y <= 26; ++y) {
        if (IsRoad(x, y)) found.insert({x - 6, y - 6});
      }
    }
    EXPECT_EQ(found, c.cells) << "roads " << c.roads;
    EXPECT_EQ(g_pBattle->roads[14], c.roads);
  }
}

TEST_F(BattleMapTest, AReplayBuildsTheMapFromTheRecordedRoadsAndTerrain) {
  tagTer* t = &territory[2];
  t->settlement[0].roads = 5;
  t->settlement[7].groundType = 3;
  t->settlement[8].groundType = 0x0FF;   // water
  t->settlement[9].groundType = 0x1FF;   // water with platform marks
  StartTestBattle(2);
  EXPECT_EQ(CellTerrType(-1, 5), 7);  // the border band
  EXPECT_EQ(CellTerrType(26, 26), 7);
  EXPECT_EQ(CellTerrType(3, 3), 3);   // tile 7
  EXPECT_EQ(CellTerrType(5, 5), 3);
  EXPECT_EQ(CellTerrType(6, 3), 6);   // tile 8
  EXPECT_EQ(IsOcean(7, 4), 1);
  EXPECT_EQ(CellTerrType(9, 3), 15);  // tile 9
  EXPECT_EQ(IsRoad(0, 2), 1);
  // The settlement changes after the battle; the replay still sees it as it was.
  t->settlement[0].roads = 0;
  t->settlement[7].groundType = 5;
  isCombatReplay = 1;
  InitSettMap(t);
  EXPECT_EQ(IsRoad(0, 2), 1);
  EXPECT_EQ(CellTerrType(3, 3), 3);
}

TEST_F(BattleMapTest, ManyFortsCoveringACellSaturateTheFortMap) {
  StartTestBattle(2);
  // An anti-matter defence (range 81) on every tile: 30 of them reach the cell (9, 9).
  tagBuilding forts[SETTLEMENT_TILES] = {};
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    forts[i].type = FORTBLDG3;
    forts[i].buildingClass = CLASS_FORT;
    forts[i].position = static_cast<int8_t>(i);
    forts[i].flags = BLDG_FLAG_ON;
    EXPECT_EQ(AddBuilding(&forts[i]), nullptr);  // it fights as a fort warrior
  }
  SetFortMap();
  EXPECT_EQ(FortWeight(9, 9), 255);
  // No fort reaches this cell of the border band; elsewhere the count is not cut.
  EXPECT_EQ(FortWeight(-9, 8), 0);
  // (-3, 0) lies within reach of the forts at (1, 1), (1, 4), (1, 7), (4, 1) and (4, 4).
  EXPECT_EQ(FortWeight(-3, 0), 50);
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    ASSERT_EQ(w->type, FORTUNIT3);
    EXPECT_EQ(w->orders, ORDERS_COMBAT_SUPPORT);
  }
  EXPECT_EQ(g_numDefenders, 36u);
}

// --- pieces -------------------------------------------------------------------------------------

TEST_F(BattleMapTest, BuildingsBecomePiecesOrFortsByStateAndOwner) {
  tagBuilding* fort = PlaceBattleBuilding(2, FORTBLDG1, 20);
  tagBuilding* idleFort = PlaceBattleBuilding(2, FORTBLDG2, 22);
  idleFort->flags = static_cast<int16_t>(idleFort->flags & ~BLDG_FLAG_ON);
  tagBuilding* factory = PlaceBattleBuilding(2, FACTORY1, 33);
  StartTestBattle(2);
  EXPECT_EQ(AddBuilding(fort), nullptr);
  BLDG* idle = AddBuilding(idleFort);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->constType, -2);
  BLDG* f = AddBuilding(factory);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->constType, 0);
  EXPECT_EQ(f->maxDmg, buildingStats[FACTORY1].toughness);
  // Anchor tile 33 (row 5, column 3) is the bottom-left of a two-tile building.
  EXPECT_EQ(f->xPos, 10);
  EXPECT_EQ(f->yPos, 13);
  EXPECT_EQ(IsBuilding(10, 13), 1);
  EXPECT_EQ(IsBuilding(14, 17), 1);
  EXPECT_EQ(IsBuilding(15, 17), 0);
  EXPECT_EQ(IsBuilding(9, 13), 0);
  WARRIOR* w = g_pBattle->pHeadWarrior;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->type, FORTUNIT1);
  EXPECT_EQ(w->owner, 0);
  EXPECT_EQ(Cell(w->xPos, w->yPos), Cell(7, 10));
  EXPECT_EQ(w->maxDmg, WarriorDefStr(w));
  EXPECT_EQ(w->retreatTerr, -1);
  EXPECT_EQ(w->pNext, nullptr);
  // A record anchored on no tile of the grid (a damaged save) takes no part.
  tagBuilding stray = *factory;
  stray.position = 40;
  EXPECT_EQ(AddBuilding(&stray), nullptr);
  stray.position = -3;
  EXPECT_EQ(AddBuilding(&stray), nullptr);
  EXPECT_EQ(g_pBattle->pTailBldg, f);
}

TEST_F(BattleMapTest, AnUnownedTerritorysFortIsAPlainPieceAndAPartBuiltOneIsWeaker) {
  tagBuilding* fort = PlaceBattleBuilding(3, FORTBLDG1, 20);
  tagBuilding* half = PlaceBattleBuilding(3, FACTORY1, 33);
  StartTestBattle(3);
  ASSERT_EQ(g_pBattle->idDef, -1);
  BLDG* p = AddBuilding(fort);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, FORTBLDG1);
  EXPECT_EQ(g_pBattle->pHeadWarrior, nullptr);
  // A quarter of the labour still to do: three quarters of the toughness (priced without a seat).
  COST cost{};
  GetBuildingCost(nullptr, FACTORY1, 1, &cost);
  ASSERT_GT(cost.labor, 3);
  half->laborToComplete = static_cast<int16_t>(cost.labor / 4);
  BLDG* h = AddBuilding(half);
  ASSERT_NE(h, nullptr);
  const int toughness = buildingStats[FACTORY1].toughness;
  EXPECT_EQ(h->maxDmg, toughness * (cost.labor - cost.labor / 4) / cost.labor);
  EXPECT_LT(h->maxDmg, toughness);
}

TEST_F(BattleMapTest, MilitiaTakeTheFreeCellsAroundTheirBuilding) {
  tagBuilding* farm = PlaceBattleBuilding(2, FARMBLDG1, 14, 3);
  StartTestBattle(2);
  g_pBattle->front = DIR_EAST;
  BLDG* b = AddBuilding(farm);
  ASSERT_NE(b, nullptr);
  const int32_t seedBefore = g_combatSeed;
  AddMilitia(b);
  EXPECT_NE(g_combatSeed, seedBefore);  // each drew its side as any defender does
  std::set<Cell> cells;
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    EXPECT_EQ(w->type, MILITIA);
    EXPECT_EQ(w->retreatTerr, -1);
    EXPECT_EQ(IsBuilding(w->xPos, w->yPos), 0);
    EXPECT_EQ(IsOccupied(w->xPos, w->yPos), 1);
    EXPECT_LE(std::abs(w->xPos - b->xPos), 2);
    EXPECT_LE(std::abs(w->yPos - b->yPos), 2);
    EXPECT_EQ(Cell(w->xPosOrig, w->yPosOrig), Cell(w->xPos, w->yPos));
    cells.insert({w->xPos, w->yPos});
  }
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(g_numDefenders, 3u);
}

TEST_F(BattleMapTest, MinefieldsGiveTwelveOrSixMinesAwayFromTheFight) {
  StartTestBattle(2);
  AddMines(1, &territory[2]);
  int mines = 0;
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    ++mines;
    EXPECT_EQ(w->type, LAND_MINE);
    EXPECT_EQ(IsInBounds(w->xPos, w->yPos), 1);
    EXPECT_FALSE(IsWarriorSafe(w));  // outside the settlement in a settlement battle
    EXPECT_EQ(IsOccupied(w->xPos, w->yPos), 0);
  }
  EXPECT_EQ(mines, 12);
  EXPECT_EQ(g_numAttackers + g_numDefenders, 0u);
  StartTestBattle(2, 1, 0);
  AddMines(1, &territory[2]);
  mines = 0;
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    ++mines;
    EXPECT_TRUE(IsWarriorSafe(w));
  }
  EXPECT_EQ(mines, 6);
}

TEST_F(BattleMapTest, ThePoolHandsOutAtMost839WarriorsATurn) {
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 40});
  StartTestBattle(2);
  int made = 0;
  for (int i = 0; i < 840; ++i) made += AddWarrior(a) != nullptr ? 1 : 0;
  EXPECT_EQ(made, 839);
  EXPECT_EQ(g_iFreeHead, g_iFreeTail);
  // A second battle of the turn gets nothing either: the pieces are kept for the replay.
  BATTLE* b = &g_aBattles[1];
  b->pTerr = &territory[2];
  b->idDef = 0;
  g_pBattle = b;
  EXPECT_EQ(AddWarrior(a), nullptr);
  EXPECT_EQ(b->pHeadWarrior, nullptr);
}

TEST_F(BattleMapTest, CovertUnitsAndTheDefendersOwnMissilesStayOut) {
  tagArmy* spy = PlaceInvader(2, {.type = SCOUT, .owner = 1, .gid = 10});
  spy->mission = MISSION_SPY;
  tagArmy* missile = PlaceDefender(2, {.type = MISSILEUNIT1, .owner = 0, .gid = 11});
  StartTestBattle(2);
  EXPECT_EQ(AddWarrior(spy), nullptr);
  EXPECT_EQ(AddWarrior(missile), nullptr);
  EXPECT_EQ(g_pBattle->participants, 0);
}

// --- start cells --------------------------------------------------------------------------------

TEST_F(BattleMapTest, GroundAttackersOnLandTakeTheirCountBecauseTheBorderIsRough) {
  // Identifiers 4 and 5 from the west: every border cell weighs 20, so the scan never fits and
  // each takes its count: entries 0 and 1.
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 4});
  tagArmy* b = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 5});
  StartTestBattle(2);
  WARRIOR* wa = AddWarrior(a);
  WARRIOR* wb = AddWarrior(b);
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  EXPECT_EQ(g_pBattle->front, DIR_WEST);
  EXPECT_EQ(Cell(wa->xPos, wa->yPos), Cell(attStart[SIDE_WEST].x[0], attStart[SIDE_WEST].y[0]));
  EXPECT_EQ(Cell(wb->xPos, wb->yPos), Cell(attStart[SIDE_WEST].x[1], attStart[SIDE_WEST].y[1]));
  EXPECT_EQ(wa->dir, DIR_EAST);
  EXPECT_EQ(IsOccupied(wa->xPos, wa->yPos), 1);
  EXPECT_EQ(g_pBattle->participants, 1 << 1);
  EXPECT_EQ(g_numAttackers, 2u);
}

TEST_F(BattleMapTest, AmphibiansAtSeaScanFromCountPlusTheirIdentifier) {
  // Sea battle ground between two seats' land: AAVs cross water at weight 1.
  BuildBattleWorld({{.terrain = 1, .owner = 1}, {.terrain = 0, .owner = 0}, {.terrain = 1}});
  tagArmy* a = PlaceInvader(2, {.type = AAV, .owner = 1, .gid = 4});
  tagArmy* b = PlaceInvader(2, {.type = AAV, .owner = 1, .gid = 5});
  tagArmy* c = PlaceInvader(2, {.type = AAV, .owner = 1, .gid = 7});
  StartTestBattle(2);
  WARRIOR* wa = AddWarrior(a);
  WARRIOR* wb = AddWarrior(b);
  const START_TABLE& west = attStart[SIDE_WEST];
  EXPECT_EQ(Cell(wa->xPos, wa->yPos), Cell(west.x[0], west.y[0]));
  EXPECT_EQ(Cell(wb->xPos, wb->yPos), Cell(west.x[2], west.y[2]));
  // The third: count 2 + 3 = entry 5.
  WARRIOR* wc = AddWarrior(c);
  EXPECT_EQ(Cell(wc->xPos, wc->yPos), Cell(west.x[5], west.y[5]));
  // An entry already taken weighs 50 and is passed over.
  tagArmy* d = PlaceInvader(2, {.type = AAV, .owner = 1, .gid = 2});  // count 3 + 2 = 5: taken
  WARRIOR* wd = AddWarrior(d);
  EXPECT_EQ(Cell(wd->xPos, wd->yPos), Cell(west.x[6], west.y[6]));
}

TEST_F(BattleMapTest, AScanPastTheTableEndTakesTheCountModuloItsSize) {
  BuildBattleWorld({{.terrain = 1, .owner = 1}, {.terrain = 0, .owner = 0}, {.terrain = 1}});
  tagArmy* a = PlaceInvader(2, {.type = AAV, .owner = 1, .gid = 3});
  StartTestBattle(2);
  g_numAttackers = 52;  // start index 55 lies past the 54 entries
  WARRIOR* w = AddWarrior(a);
  EXPECT_EQ(Cell(w->xPos, w->yPos), Cell(attStart[SIDE_WEST].x[52], attStart[SIDE_WEST].y[52]));
}

TEST_F(BattleMapTest, DefendersTakeASideAttackersComeFrom) {
  tagArmy* inv = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1});
  tagArmy* def = PlaceDefender(2, {.type = INFANTRY1, .owner = 0, .gid = 8});
  tagArmy* flyer = PlaceDefender(2, {.type = PLANE1, .owner = 0, .gid = 9});
  StartTestBattle(2);
  AddWarrior(inv);
  WARRIOR* d = AddWarrior(def);
  // Only the west is in front, so the drawing ends on side 1; count 0 + (8 & 3) = entry 0.
  EXPECT_EQ(Cell(d->xPos, d->yPos), Cell(defStart[SIDE_WEST].x[0], defStart[SIDE_WEST].y[0]));
  EXPECT_EQ(d->dir, DIR_WEST);
  WARRIOR* f = AddWarrior(flyer);
  EXPECT_EQ(f->dir, DIR_EAST);  // a defending flyer faces east
  EXPECT_EQ(IsOccupied(f->xPos, f->yPos), 0);  // flyers hold no cell
}

TEST_F(BattleMapTest, DefendersWithNobodyInFrontTakeTheEastWithoutADraw) {
  tagArmy* def = PlaceDefender(2, {.type = INFANTRY1, .owner = 0, .gid = 8});
  StartTestBattle(2, 77);
  WARRIOR* d = AddWarrior(def);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(g_combatSeed, 77);
  EXPECT_EQ(Cell(d->xPos, d->yPos), Cell(defStart[SIDE_EAST].x[0], defStart[SIDE_EAST].y[0]));
  EXPECT_EQ(d->dir, DIR_EAST);
}

TEST_F(BattleMapTest, MissilesWaitOffTheMapAndBombersStartFurtherOut) {
  tagArmy* m = PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 1});
  tagArmy* p = PlaceInvader(2, {.type = PLANE2, .owner = 1, .gid = 4});
  StartTestBattle(2);
  WARRIOR* wm = AddWarrior(m);
  EXPECT_EQ(Cell(wm->xPos, wm->yPos), Cell(-127, 9));
  EXPECT_EQ(wm->dir, DIR_EAST);
  EXPECT_EQ(wm->orders, ORDERS_ATTACK_FORTS);  // no targeting computers
  EXPECT_EQ(wm->maxDmg, WarriorDefStr(wm));
  EXPECT_EQ(wm->retreatTerr, -1);
  WARRIOR* wp = AddWarrior(p);
  // Count 1 + 0 = entry 1, five cells further west.
  EXPECT_EQ(Cell(wp->xPos, wp->yPos),
            Cell(attStart[SIDE_WEST].x[1] - 5, attStart[SIDE_WEST].y[1]));
  EXPECT_EQ(IsOccupied(wp->xPos, wp->yPos), 0);
}

TEST_F(BattleMapTest, AttackDirectionFollowsTheMilitaryBasesAndMountains) {
  // The fixture chain runs west to east: 1, 2, 3.
  EXPECT_EQ(AttackDir(&territory[1], &territory[2], 0), DIR_WEST);
  EXPECT_EQ(AttackDir(&territory[3], &territory[2], 0), DIR_EAST);
  territory[2].baseTerrain = TERRAIN_MOUNTAINS;
  EXPECT_EQ(AttackDir(&territory[1], &territory[2], 0), DIR_SOUTH);
  EXPECT_EQ(AttackDir(&territory[1], &territory[2], 1), DIR_WEST);
  territory[2].baseTerrain = 1;
  // A territory without a military base compares as standing on the other's tile: the north.
  territory[1].milBaseTile = -1;
  EXPECT_EQ(AttackDir(&territory[1], &territory[2], 0), DIR_NORTH);
  territory[1].milBaseTile = 100;
  EXPECT_EQ(AttackDir(&territory[1], &territory[2], 0), DIR_NORTH);
  EXPECT_EQ(AttackDir(nullptr, &territory[2], 0), DIR_NORTH);
}

// --- retreat settings ---------------------------------------------------------------------------

TEST_F(BattleMapTest, RetreatGoesToTheFirstOwnFreeNeighbour) {
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1, .retreat = 50});
  tagArmy* berserker = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 2, .orders = 1});
  tagArmy* plane = PlaceInvader(2, {.type = PLANE1, .owner = 1, .gid = 3, .from = 1});
  tagArmy* lost = PlaceInvader(2, {.type = PLANE1, .owner = 1, .gid = 5});
  lost->startTerritory = TerRef{};  // a damaged save: no start
  ability[33][player[1].race] = 100;
  StartTestBattle(2);
  EXPECT_EQ(AddWarrior(a)->retreatTerr, 1);
  EXPECT_EQ(AddWarrior(berserker)->retreatTerr, -1);
  EXPECT_EQ(AddWarrior(plane)->retreatTerr, 1);
  EXPECT_EQ(AddWarrior(lost)->retreatTerr, -1);
  // An enemy invader in the only own neighbour bars it.
  PlaceInvader(1, {.type = INFANTRY1, .owner = 0, .gid = 30});
  tagArmy* b = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 6});
  EXPECT_EQ(AddWarrior(b)->retreatTerr, -1);
}

// --- statistics ---------------------------------------------------------------------------------

TEST_F(BattleMapTest, AccuracyFollowsLevelAndSkill) {
  struct Case {
    int experience;
    int skill;
    int expected;
  };
  const Case cases[] = {{0, 2, 50}, {150, 2, 65}, {150, 0, 55}, {500, 4, 90}, {1000, 1, 75}};
  for (const Case& c : cases) {
    tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .experience = c.experience});
    chSkillLevel[1] = static_cast<int8_t>(c.skill);
    EXPECT_EQ(ArmyAccuracy(a), c.expected) << c.experience << " " << c.skill;
  }
  // A skill level out of range from a damaged save reads as the nearest level.
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1});
  chSkillLevel[1] = 9;
  EXPECT_EQ(ArmyAccuracy(a), 60);
}

TEST_F(BattleMapTest, OrdersAndRaceSpecialsChangeTheStatistics) {
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1});
  EXPECT_EQ(ArmySpeed(a), 4);
  EXPECT_EQ(ArmyROF(a), 5);
  a->orders = ORDERS_AVOID_MINES;
  EXPECT_EQ(ArmySpeed(a), 8);
  EXPECT_EQ(ArmyROF(a), 6);
  // Power cells take a quarter off the move delay and a tenth (at least 1) off the shot delay.
  Learn(1, POWER_CELLS);
  EXPECT_EQ(ArmySpeed(a), 6);
  EXPECT_EQ(ArmyROF(a), 5);
  a->orders = ORDERS_JUGGERNAUT;
  EXPECT_EQ(ArmyJuggernaut(a), 0);  // a race without the special
  ability[34][player[1].race] = 1;
  EXPECT_EQ(ArmyJuggernaut(a), 1);
  EXPECT_EQ(ArmyAccuracy(a), 100);
  EXPECT_EQ(ArmyRange(a), 2);
  EXPECT_EQ(ArmyAttackStr(a), 4);
  EXPECT_EQ(ArmySpeed(a), 1);  // 4 halved, then the power cells' minimum of 1
  // Unpaid: attack and defence halved, never below 1.
  player[1].eventFlags = 1;
  EXPECT_EQ(ArmyAttackStr(a), 2);
  EXPECT_EQ(ArmyDefenceStr(a), 5);
  a->orders = 0;
  EXPECT_EQ(ArmyAttackStr(a), 1);
  player[1].eventFlags = 0;
  // The class row adds the race bonus.
  ability[29][player[1].race] = 3;
  EXPECT_EQ(ArmyAttackStr(a), 5);
}

TEST_F(BattleMapTest, RetreatThresholdAndADefendingJuggernaut) {
  tagArmy* half = PlaceInvader(2, {.type = COLONIZER, .owner = 1, .gid = 1, .retreat = 50});
  tagArmy* one = PlaceInvader(2, {.type = COLONIZER, .owner = 1, .gid = 2, .retreat = 1});
  tagArmy* none = PlaceInvader(2, {.type = COLONIZER, .owner = 1, .gid = 3, .retreat = 0});
  tagArmy* jug = PlaceDefender(2, {.type = INFANTRY1, .owner = 0, .gid = 4, .orders = 2});
  tagArmy* ajug = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 5, .orders = 2});
  StartTestBattle(2);
  WARRIOR* h = AddWarrior(half);
  ASSERT_EQ(WarriorDefStr(h), 4);
  EXPECT_EQ(h->maxDmg, 2);
  EXPECT_EQ(AddWarrior(one)->maxDmg, 1);
  EXPECT_EQ(AddWarrior(none)->maxDmg, 0);
  EXPECT_EQ(AddWarrior(jug)->orders, ORDERS_ATTACK_ALL);
  EXPECT_EQ(AddWarrior(ajug)->orders, ORDERS_JUGGERNAUT);
}

TEST_F(BattleMapTest, TheBattleReadsItsOwnCopyOfTheWorld) {
  tagArmy* a = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1});
  StartTestBattle(2);
  WARRIOR* w = AddWarrior(a);
  const int before = WarriorSpeed(w);
  Learn(1, POWER_CELLS);
  chSkillLevel[1] = 4;
  // The battle keeps what it copied; screens asking about the unit see the game as it is.
  EXPECT_EQ(WarriorSpeed(w), before);
  EXPECT_EQ(WarriorAccuracy(w), 50);
  EXPECT_EQ(ArmySpeed(a), 3);
  EXPECT_EQ(ArmyAccuracy(a), 60);
  EXPECT_EQ(BattleMilitaryPact(0, 1), 0);
}

}  // namespace battle_map_test
