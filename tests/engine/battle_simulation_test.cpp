// The battle simulation: its generator, turning tables, paths, targeting, hits, damage, retreats
// and the end of a battle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "battle_test_helpers.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/game/pacts.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/world/map.h"
#include "presentation/combat_view_hooks.h"
#include "screens/event_log.h"
#include "support/combat_view_recorder.h"
#include "support/event_recorder.h"
#include "support/game_state_reset.h"

namespace battle_simulation_test {

void Learn(int seat, int tech) { technology[tech].whoKnows |= 1 << seat; }

// Pinned by TheSameSeedFightsTheSameBattle.
constexpr size_t kSkirmishRounds = 97;
constexpr uint64_t kSkirmishHash = 5988600944451288651ull;

// --- generator and tables -----------------------------------------------------------------------

TEST(BattleGenerator, GivesTheKnownSequence) {
  CombatSRand(1);
  const int wide[] = {16838, 38526, 10113, 50283, 63819};
  for (int v : wide) EXPECT_EQ(CombatRandom(65536), v);
  CombatSRand(1);
  const int percent[] = {38, 26, 13, 83, 19};
  for (int v : percent) EXPECT_EQ(CombatRandom(100), v);
}

TEST(BattleGenerator, AnEmptyRangeGivesZeroAndStillAdvances) {
  CombatSRand(12345);
  CombatRandom(7);
  const int32_t afterOne = g_combatSeed;
  for (int max : {0, -1, -65536}) {
    CombatSRand(12345);
    EXPECT_EQ(CombatRandom(max), 0);
    EXPECT_EQ(g_combatSeed, afterOne);
  }
  // A seed with the top bit set wraps as an unsigned number would.
  CombatSRand(-1);
  EXPECT_EQ(CombatRandom(65536), static_cast<int>(((0xFFFFFFFFu * 1103515245u + 12345u) >> 16)));
}

// Angle of a facing in eighths of a turn clockwise from north, -1 for codes that are none.
int Eighths(int code) {
  const int order[8] = {DIR_NORTH, DIR_NORTH_EAST, DIR_EAST, DIR_SOUTH_EAST,
                        DIR_SOUTH, DIR_SOUTH_WEST, DIR_WEST, DIR_NORTH_WEST};
  for (int i = 0; i < 8; ++i) {
    if (order[i] == code) return i;
  }
  return -1;
}
int Apart(int a, int b) {
  const int d = std::abs(a - b) % 8;
  return d > 4 ? 8 - d : d;
}

TEST(BattleTables, TurningStepsFollowTheShorterWay) {
  for (int d = 0; d < NUM_DIR_CODES; ++d) {
    for (int w = 0; w < NUM_DIR_CODES; ++w) {
      const int r = RESULT[d][w];
      if (Eighths(d) < 0 || Eighths(w) < 0) {
        EXPECT_EQ(r, 0) << d << " " << w;
        continue;
      }
      if (d == w) {
        EXPECT_EQ(r, d);
        continue;
      }
      // One eighth of a turn, and closer to the wanted facing.
      ASSERT_GE(Eighths(r), 0) << d << " " << w;
      EXPECT_EQ(Apart(Eighths(r), Eighths(d)), 1) << d << " " << w;
      EXPECT_LT(Apart(Eighths(r), Eighths(w)), Apart(Eighths(d), Eighths(w))) << d << " " << w;
      // Facing away: clockwise.
      if (Apart(Eighths(d), Eighths(w)) == 4) {
        EXPECT_EQ(Eighths(r), (Eighths(d) + 1) % 8);
      }
    }
  }
  EXPECT_EQ(RESULT[DIR_NORTH][DIR_SOUTH_WEST], DIR_NORTH_WEST);
  EXPECT_EQ(RESULT[DIR_EAST][DIR_NORTH], DIR_NORTH_EAST);
  EXPECT_EQ(RESULT[DIR_WEST][DIR_EAST], DIR_NORTH_WEST);
}

TEST(BattleTables, TrafficSidestepsAsListed) {
  const int expected[NUM_DIR_CODES] = {0, DIR_NORTH_EAST, DIR_SOUTH_EAST, DIR_EAST, DIR_SOUTH_EAST, 0,
                                       DIR_EAST, 0, DIR_NORTH_WEST, DIR_NORTH, 0, 0, DIR_SOUTH};
  for (int d = 0; d < NUM_DIR_CODES; ++d) {
    EXPECT_EQ(TRAFFIC[d], expected[d]) << d;
    // A sidestep is always one eighth of a turn.
    if (TRAFFIC[d] != 0) {
      EXPECT_EQ(Apart(Eighths(TRAFFIC[d]), Eighths(d)), 1) << d;
    }
  }
}

// --- a battle ground ----------------------------------------------------------------------------

class SimulationTest : public BattleTest {
 protected:
  void SetUp() override { BuildBattleWorld(); }

  // A unit of the battle, as a warrior on a cell of its own choosing.
  WARRIOR* Warrior(bool invader, BattleUnit unit, int x, int y) {
    tagArmy* a = invader ? PlaceInvader(2, unit) : PlaceDefender(2, unit);
    WARRIOR* w = AddWarrior(a);
    if (w == nullptr) return nullptr;
    if (Stats(w).moveStyle == FLYS) {
      w->xPos = w->xOldPos = w->xPosOrig = x;
      w->yPos = w->yOldPos = w->yPosOrig = y;
    } else {
      PutWarrior(w, x, y);
    }
    return w;
  }
  static const UNIT_STATS& Stats(const WARRIOR* w) { return unitStats[w->type]; }
};

// --- hits ---------------------------------------------------------------------------------------

TEST_F(SimulationTest, ALaserSquadRarelyHitsAPlane) {
  StartTestBattle(2, 99);
  WARRIOR* squad = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 1}, 9, 9);
  WARRIOR* plane = Warrior(true, {.type = PLANE1, .owner = 1, .gid = 2}, 9, 12);
  ASSERT_EQ(WarriorAccuracy(squad), 50);
  squad->pTarget = plane;
  // 50 - 30 - 20 = 0 from squared distance 6 to 9 (the range): never a hit, never a draw.
  for (uint32_t d : {6u, 7u, 9u, 10u}) {
    g_dist = d;
    const int32_t seed = g_combatSeed;
    EXPECT_EQ(CanHit(squad), 0) << d;
    EXPECT_EQ(g_combatSeed, seed) << d;
  }
  // Closer than 6 it is 10: a hit when the draw of 100 is below 10.
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    g_dist = 4;
    const int32_t seed = g_combatSeed;
    const int hit = CanHit(squad);
    const int32_t after = g_combatSeed;
    CombatSRand(seed);
    EXPECT_EQ(hit, CombatRandom(100) < 10 ? 1 : 0);
    EXPECT_EQ(g_combatSeed, after);
    hits += hit;
  }
  EXPECT_GT(hits, 0);
  EXPECT_LT(hits, 60);
  // With a base of 40 (skill level 0) it is -10 at 6 to 9, and 0 even closer.
  chSkillLevel[0] = 0;
  StartTestBattle(2, 99);
  squad = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 11}, 9, 9);
  plane = Warrior(true, {.type = PLANE1, .owner = 1, .gid = 12}, 9, 12);
  squad->pTarget = plane;
  for (uint32_t d : {4u, 6u, 9u}) {
    g_dist = d;
    const int32_t seed = g_combatSeed;
    EXPECT_EQ(CanHit(squad), 0);
    EXPECT_EQ(g_combatSeed, seed);
  }
}

TEST_F(SimulationTest, FlakNeverHitsArtilleryAndDealsFixedDamageToFlyers) {
  StartTestBattle(2, 5);
  WARRIOR* flak = Warrior(false, {.type = FLAK_SHIP, .owner = 0, .gid = 1}, 9, 9);
  WARRIOR* gun = Warrior(true, {.type = ARTILLERY1, .owner = 1, .gid = 2}, 9, 11);
  flak->pTarget = gun;
  g_dist = 4;
  const int32_t seed = g_combatSeed;
  EXPECT_EQ(CanHit(flak), 0);
  EXPECT_EQ(g_combatSeed, seed);
  // Flak never takes artillery as a target either; a bomber in range it hits for 8.
  WARRIOR* bomber = Warrior(true, {.type = PLANE3, .owner = 1, .gid = 3}, 10, 10);
  GetTarget(flak, 1);
  EXPECT_EQ(flak->pTarget, bomber);
  int dealt = 0;
  for (int i = 0; i < 50 && dealt == 0; ++i) {
    flak->nextShoot = 0;
    ShootTarget(flak);
    dealt = bomber->damage;
  }
  EXPECT_EQ(dealt, 8);
}

// --- paths --------------------------------------------------------------------------------------

TEST_F(SimulationTest, TheFloodReachesEveryCellOfTheMapAtItsTrueCost) {
  StartTestBattle(2);
  InitMap();  // every cell plain ground of weight 2, nothing occupied
  g_moveStyle = GROUND;
  g_isAttacker = 0;
  FindPath(9, 9, -9, -9);  // an end that does not exist: nothing cuts the flood short
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) {
      const int expected = IsInBounds(x, y) ? 2 * (std::abs(x - 9) + std::abs(y - 9)) : WEIGHT_NONE;
      ASSERT_EQ(g_aWeights[x + 9][y + 9], expected) << x << "," << y;
    }
  }
}

TEST_F(SimulationTest, GroundPathsPreferRoadsAndGoAroundBuildings) {
  StartTestBattle(2);
  InitMap();
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) SetTerrType(x, y, 3);  // weight 8 everywhere
  }
  WARRIOR* w = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1}, 0, 2);
  g_moveStyle = GROUND;
  g_isAttacker = 0;
  FindPath(12, 2, 0, 2);
  FindNextPos(w);
  EXPECT_EQ(w->yPos, 2);  // straight on without a road
  PutWarrior(w, 0, 2);
  for (int x = 0; x <= 12; ++x) SetRoad(x, 1, 1);
  FindPath(12, 2, 0, 2);
  FindNextPos(w);
  EXPECT_EQ(w->yPos, 1);  // up to the road
  // A wall of buildings with one gap: the walk goes through the gap and never into a building.
  InitMap();
  SetBuilding(6, -9, 2);  // cells 6..10, -9..-5
  SetBuilding(6, -5, 2);  // cells 6..10, -5..-1
  SetBuilding(6, 0, 2);   // cells 6..10, 0..4
  SetBuilding(6, 7, 2);   // cells 6..10, 7..11; the gap is y 5..6
  PutWarrior(w, 2, 2);
  bool throughGap = false;
  for (int step = 0; step < 40 && !(w->xPos == 14 && w->yPos == 2); ++step) {
    FindPath(14, 2, w->xPos, w->yPos);
    ASSERT_EQ(FindNextPos(w), 1);
    ASSERT_EQ(IsBuilding(w->xPos, w->yPos), 0);
    if (w->xPos >= 6 && w->xPos <= 10) throughGap = throughGap || (w->yPos == 5 || w->yPos == 6);
  }
  EXPECT_EQ(w->xPos, 14);
  EXPECT_TRUE(throughGap);
  EXPECT_EQ(g_aWeights[8 + 9][2 + 9], WEIGHT_NONE);
}

TEST_F(SimulationTest, AttackersSkirtFortFireAndDefendersDoNot) {
  tagBuilding* fort = PlaceBattleBuilding(2, FORTBLDG1, 21);  // top-left cell (10, 10)
  StartTestBattle(2);
  AddBuilding(fort);
  SetFortMap();
  ASSERT_GT(FortWeight(10, 6), 0);
  // Walk from (4, 8) to (16, 8) across the fort's range, once as each side, and add up the fire.
  auto walk = [](int isAttacker) {
    WARRIOR probe{};
    probe.type = INFANTRY1;
    probe.xPos = 4;
    probe.yPos = 8;
    int fire = 0;
    for (int step = 0; step < 40 && probe.xPos != 16; ++step) {
      g_moveStyle = GROUND;
      g_isAttacker = isAttacker;
      FindPath(16, 8, probe.xPos, probe.yPos);
      if (FindNextPos(&probe) == 0) break;
      fire += FortWeight(probe.xPos, probe.yPos);
    }
    EXPECT_EQ(probe.xPos, 16);
    return fire;
  };
  const int attackerFire = walk(1);
  const int defenderFire = walk(0);
  EXPECT_LT(attackerFire, defenderFire);
  // A road under the forts' fire is no way round it for an attacker.
  const int plain = GetWeight(10, 6);
  SetRoad(10, 6, 1);
  g_moveStyle = GROUND;
  g_isAttacker = 1;
  EXPECT_EQ(GetWeight(10, 6), 1 + FortWeight(10, 6));
  g_isAttacker = 0;
  EXPECT_EQ(GetWeight(10, 6), 1);
  SetRoad(10, 6, 0);
  EXPECT_EQ(GetWeight(10, 6), plain);  // off the road, the ground's own weight
  g_isAttacker = 1;
  EXPECT_EQ(GetWeight(10, 6), plain + FortWeight(10, 6));
}

// The search as a plain first-in, first-out flood over GetWeight, every cell queued at most once
// and no step as dear as the best way to the end found so far: the reference FindPath's weights
// are held against. Returns the end's weight (WEIGHT_NONE when it is not reached).
uint32_t FloodWeights(int xFrom, int yFrom, int xEnd, int yEnd,
                      uint16_t (&out)[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE]) {
  for (auto& col : out) {
    for (auto& v : col) v = WEIGHT_NONE;
  }
  if (!IsInBounds(xFrom, yFrom)) return WEIGHT_NONE;
  const bool endOnMap = IsInBounds(xEnd, yEnd) != 0;
  std::vector<std::pair<int, int>> ring;
  std::vector<std::vector<bool>> queued(BATTLE_MAP_SIZE, std::vector<bool>(BATTLE_MAP_SIZE));
  out[xFrom + 9][yFrom + 9] = 0;
  ring.push_back({xFrom, yFrom});
  queued[xFrom + 9][yFrom + 9] = true;
  uint32_t best = WEIGHT_NONE;
  for (size_t at = 0; at < ring.size(); ++at) {
    const auto [x, y] = ring[at];
    queued[x + 9][y + 9] = false;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + X_MOVE[d];
      const int ny = y + Y_MOVE[d];
      if (!IsInBounds(nx, ny)) continue;
      const uint32_t weight = static_cast<uint32_t>(GetWeight(nx, ny)) + out[x + 9][y + 9];
      if (weight >= best) continue;
      if (endOnMap && nx == xEnd && ny == yEnd) {
        best = weight;
        out[nx + 9][ny + 9] = static_cast<uint16_t>(weight);
        continue;
      }
      if (weight < out[nx + 9][ny + 9]) {
        out[nx + 9][ny + 9] = static_cast<uint16_t>(weight);
        if (!queued[nx + 9][ny + 9]) {
          queued[nx + 9][ny + 9] = true;
          ring.push_back({nx, ny});
        }
      }
    }
  }
  return best;
}

// Random maps of every kind of cell (terrains, roads, buildings, occupied cells, fort fire) for
// each way of moving, both sides and both base terrains, the style changing from one search to
// the next: every cell cheaper than the end holds its cheapest weight, no other cell holds less
// than the end's, and the walk's next step is the one the flood's weights give.
TEST_F(SimulationTest, PathWeightsMatchAFloodOfTheMapOnRandomMaps) {
  StartTestBattle(2);
  std::mt19937 random(20261217);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const int styles[] = {GROUND, FLOATS, FLYS, AMPHIB};
  const int originalBase = g_pBattle->snap.baseTerrain;
  uint16_t flood[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];
  int reached = 0;
  for (int round = 0; round < 300; ++round) {
    for (int x = 0; x < BATTLE_MAP_SIZE; ++x) {
      for (int y = 0; y < BATTLE_MAP_SIZE; ++y) {
        int cell = pick(0, 15) << 4;
        if (pick(0, 9) == 0) cell |= CELL_BUILDING;
        if (pick(0, 7) == 0) cell |= CELL_OCCUPIED;
        if (pick(0, 3) == 0) cell |= CELL_ROAD;
        g_aSettMap[x][y] = static_cast<uint8_t>(cell);
        g_aFortMap[x][y] = static_cast<uint8_t>(pick(0, 4) == 0 ? pick(1, 255) : 0);
      }
    }
    g_moveStyle = styles[pick(0, 3)];
    g_isAttacker = pick(0, 1);
    g_pBattle->snap.baseTerrain = static_cast<int8_t>(pick(0, 1) == 0 ? TERRAIN_SEA : originalBase);
    const int xFrom = pick(-10, 27);
    const int yFrom = pick(-10, 27);
    int xEnd = pick(-10, 27);
    int yEnd = pick(-10, 27);
    if (round % 10 == 0) {  // the end on the start
      xEnd = xFrom;
      yEnd = yFrom;
    }
    const uint32_t best = FloodWeights(xFrom, yFrom, xEnd, yEnd, flood);
    FindPath(xFrom, yFrom, xEnd, yEnd);
    const bool endOnMap = IsInBounds(xEnd, yEnd) != 0;
    if (endOnMap && best < WEIGHT_NONE) {
      ++reached;
      ASSERT_EQ(g_aWeights[xEnd + 9][yEnd + 9], best) << round;
    }
    for (int x = 0; x < BATTLE_MAP_SIZE; ++x) {
      for (int y = 0; y < BATTLE_MAP_SIZE; ++y) {
        if (endOnMap && x == xEnd + 9 && y == yEnd + 9) continue;
        if (flood[x][y] < best) {
          ASSERT_EQ(g_aWeights[x][y], flood[x][y]) << round << " " << x - 9 << "," << y - 9;
        } else {
          ASSERT_GE(g_aWeights[x][y], best) << round << " " << x - 9 << "," << y - 9;
        }
      }
    }
    if (!endOnMap) continue;
    // The next step from the end, on the search's weights and on the flood's.
    WARRIOR ours{};
    ours.type = INFANTRY1;
    ours.xPos = xEnd;
    ours.yPos = yEnd;
    ours.dir = DIR_NORTH;
    WARRIOR theirs = ours;
    const int moved = FindNextPos(&ours);
    std::memcpy(g_aWeights, flood, sizeof flood);
    EXPECT_EQ(FindNextPos(&theirs), moved) << round;
    EXPECT_EQ(ours.xPos, theirs.xPos) << round;
    EXPECT_EQ(ours.yPos, theirs.yPos) << round;
    EXPECT_EQ(ours.dir, theirs.dir) << round;
  }
  EXPECT_GT(reached, 50);
  g_pBattle->snap.baseTerrain = static_cast<int8_t>(originalBase);
  InitMap();
}

// --- targeting and damage -----------------------------------------------------------------------

TEST_F(SimulationTest, AMissileVolleySpreadsOverTheTargets) {
  Learn(1, TARGETTING_COMPUTERS);
  StartTestBattle(2);
  tagArmy* m1 = PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 1});
  tagArmy* m2 = PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 2});
  tagArmy* m3 = PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 3});
  WARRIOR* a = AddWarrior(m1);
  WARRIOR* b = AddWarrior(m2);
  WARRIOR* c = AddWarrior(m3);
  ASSERT_EQ(a->orders, 0);
  WARRIOR* strong = Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 5}, 9, 9);
  WARRIOR* weak = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 6}, 12, 4);
  GetTarget(a, 0);
  GetTarget(b, 0);
  EXPECT_EQ(a->pTarget, strong);
  EXPECT_EQ(b->pTarget, weak);
  // Each enters on its target's row.
  EXPECT_EQ(a->xPos, -14);
  EXPECT_EQ(a->yPos, 9);
  EXPECT_EQ(b->yPos, 4);
  // With every target taken once, the next volley starts again from the strongest.
  GetTarget(c, 0);
  EXPECT_EQ(c->pTarget, strong);
}

TEST_F(SimulationTest, AMissileStrikesItsTargetAndSplashesTheCellsAround) {
  Learn(1, TARGETTING_COMPUTERS);
  StartTestBattle(2);
  WARRIOR* m = AddWarrior(PlaceInvader(2, {.type = MISSILEUNIT3, .owner = 1, .gid = 1}));
  WARRIOR* target = Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 5}, 9, 9);
  WARRIOR* near = Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 6}, 10, 10);
  WARRIOR* far = Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 7}, 11, 9);
  const int attack = WarriorAttStr(m);
  for (int round = 0; round < 60 && m->isAlive != 0; ++round) MoveWarrior(m);
  EXPECT_EQ(m->isAlive, 0);
  EXPECT_EQ(target->damage, attack);
  EXPECT_EQ(near->damage, attack / 2);
  EXPECT_EQ(far->damage, 0);
}

TEST_F(SimulationTest, TheReplayShowsAWarheadShotDownAsAFighterAndAMineAsABlast) {
  Learn(1, TARGETTING_COMPUTERS);
  StartTestBattle(2);
  WARRIOR* shotDown = AddWarrior(PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 1}));
  WARRIOR* striking = AddWarrior(PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 2}));
  Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 5}, 9, 9);
  AddMines(0, &territory[2]);
  WARRIOR* mine = g_pBattle->pTailWarrior;
  ASSERT_TRUE(mine != nullptr && IsMine(mine));
  CombatViewRecorder view;
  std::vector<std::pair<int, int>> shown;  // type the view read, mind-blast flag
  combatViewHooks.destroyAnim = [&](WARRIOR* w, int isMindBlast) {
    shown.emplace_back(w->type, isMindBlast);
  };
  isCombatReplay = 1;
  DamageWarrior(shotDown, 100);
  ASSERT_EQ(shotDown->isAlive, 0);
  EXPECT_EQ(shotDown->type, MISSILEUNIT1);  // only the view saw a fighter
  for (int round = 0; round < 60 && striking->isAlive != 0; ++round) MoveWarrior(striking);
  ASSERT_EQ(striking->isAlive, 0);
  DamageWarrior(mine, 100);
  const std::vector<std::pair<int, int>> expected = {
      {PLANE1, 0}, {MISSILEUNIT1, 0}, {LAND_MINE, 1}};
  EXPECT_EQ(shown, expected);
}

TEST_F(SimulationTest, AFallingPowerPlantHurtsEveryoneNextToIt) {
  tagBuilding* plant = PlaceBattleBuilding(2, POWER1, 14);  // top-left cell (7, 7)
  StartTestBattle(2);
  BLDG* b = AddBuilding(plant);
  ASSERT_NE(b, nullptr);
  struct Spot {
    int x, y, hurt;
  };
  const Spot spots[] = {{6, 6, 3}, {10, 10, 3}, {10, 6, 3}, {6, 10, 3}, {5, 7, 0}, {11, 8, 0}, {8, 11, 0}};
  std::vector<WARRIOR*> ws;
  int gid = 10;
  for (const Spot& s : spots) ws.push_back(Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = gid++}, s.x, s.y));
  // A plane overhead inside the blast is hurt as well.
  WARRIOR* plane = Warrior(true, {.type = PLANE2, .owner = 1, .gid = 30}, 8, 8);
  WARRIOR* shooter = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 31}, 3, 3);
  DamageBldg(b, b->maxDmg - 1, shooter);
  for (WARRIOR* w : ws) EXPECT_EQ(w->damage, 0);
  EXPECT_NE(BuildingAt(&territory[2], 14), nullptr);
  DamageBldg(b, 1, shooter);
  for (size_t i = 0; i < ws.size(); ++i) EXPECT_EQ(ws[i]->damage, spots[i].hurt) << i;
  EXPECT_EQ(plane->damage, 3);
  // Destroyed while first fought: the settlement loses it at once. Hitting the ruin does nothing.
  EXPECT_EQ(BuildingAt(&territory[2], 14), nullptr);
  DamageBldg(b, 5, shooter);
  EXPECT_EQ(ws[0]->damage, 3);
}

TEST_F(SimulationTest, AdvancedStructuresHalveDamageAndAReplayDeletesNothing) {
  tagBuilding* shrine = PlaceBattleBuilding(2, SHRINE, 26);
  Learn(0, ADVANCED_STRUCTURES);
  StartTestBattle(2);
  BLDG* b = AddBuilding(shrine);
  WARRIOR* shooter = AddWarrior(PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1}));
  DamageBldg(b, 3, shooter);
  EXPECT_EQ(b->damage, 1);
  // Replayed: the shrine falls on screen only; nobody is told and the settlement keeps it.
  EventRecorder events;
  isCombatReplay = 1;
  DamageBldg(b, 2 * b->maxDmg, shooter);
  EXPECT_GE(b->damage, b->maxDmg);
  EXPECT_EQ(BuildingAt(&territory[2], 26), shrine);
  EXPECT_EQ(events.Count(E_WE_KILL_SHRINE), 0);
  // Fought: the destroyer is told once and the shrine is gone.
  isCombatReplay = 0;
  b->damage = 0;
  DamageBldg(b, 2 * b->maxDmg, shooter);
  EXPECT_EQ(events.Count(E_WE_KILL_SHRINE, 1), 1);
  EXPECT_EQ(BuildingAt(&territory[2], 26), nullptr);
  DamageBldg(b, 2 * b->maxDmg, shooter);
  EXPECT_EQ(events.Count(E_WE_KILL_SHRINE, 1), 1);
}

TEST_F(SimulationTest, AFallingSeaHabTakesTheSeaSettlementWithIt) {
  BuildBattleWorld({{.terrain = 1, .owner = 1}, {.terrain = 0, .owner = 0}, {.terrain = 1}});
  // A platform anchored on tile 30 with its sites 18, 20 and 32 built on.
  tagBuilding* platform = PlaceBattleBuilding(2, SEA_PLATFORM, 30);
  PlaceBattleBuilding(2, SEA_FORT_BLDG, 18);
  tagBuilding* hab = PlaceBattleBuilding(2, SEA_HOUSING, 20);
  PlaceBattleBuilding(2, SEA_FARM, 32);
  ASSERT_NE(platform, nullptr);
  ASSERT_NE(hab, nullptr);
  StartTestBattle(2);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (tagBuilding* b = BuildingAt(&territory[2], i)) AddBuilding(b);
  }
  WARRIOR* fort = g_pBattle->pHeadWarrior;
  ASSERT_NE(fort, nullptr);
  ASSERT_EQ(fort->type, SEA_FORT_UNIT);
  BLDG* habPiece = nullptr;
  for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
    if (b->type == SEA_HOUSING) habPiece = b;
  }
  ASSERT_NE(habPiece, nullptr);
  EXPECT_EQ(IsBuilding(1 + 7, 4), 1);  // the platform's cross
  EXPECT_EQ(IsBuilding(1, 4), 0);
  DamageBldg(habPiece, habPiece->maxDmg, nullptr);
  for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
    EXPECT_GE(b->damage, b->maxDmg) << b->type;
  }
  EXPECT_EQ(fort->isAlive, 0);
  EXPECT_EQ(g_numDefenders, 0u);
  EXPECT_EQ(BuildingAt(&territory[2], 30), nullptr);
  EXPECT_EQ(BuildingAt(&territory[2], 32), nullptr);
}

TEST_F(SimulationTest, AJuggernautRamsTheBuildingBesideIt) {
  tagBuilding* factory = PlaceBattleBuilding(2, FACTORY1, 33);  // cells 10..14, 13..17
  ability[34][player[1].race] = 1;
  StartTestBattle(2);
  BLDG* b = AddBuilding(factory);
  WARRIOR* jug = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1, .orders = ORDERS_JUGGERNAUT}, 9, 12);
  ASSERT_EQ(WarriorAttStr(jug), 4);
  jug->nextShoot = 0;
  ShootTarget(jug);
  EXPECT_EQ(jug->pTargetBldg, b);
  EXPECT_EQ(b->damage, 8);  // the ram and the shot, which never misses
  EXPECT_EQ(jug->damage, 2);
  // Farther off it only heads for the building.
  PutWarrior(jug, 5, 15);
  jug->nextShoot = 0;
  ShootTarget(jug);
  EXPECT_EQ(b->damage, 8);
  EXPECT_EQ(jug->nextShoot, 0);
}

TEST_F(SimulationTest, CombatSupportHoldsItsPlaceForFiftyRounds) {
  StartTestBattle(2);
  WARRIOR* w = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1, .orders = ORDERS_COMBAT_SUPPORT}, 20, 9);
  Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 2}, 5, 9);
  g_currRound = 49;
  MoveWarrior(w);
  EXPECT_EQ(w->xPos, 20);
  EXPECT_EQ(w->dir, DIR_WEST);
  EXPECT_EQ(w->nextMove, WarriorSpeed(w));
  g_currRound = 50;
  MoveWarrior(w);
  EXPECT_LT(w->xPos, 20);
}

TEST_F(SimulationTest, AShipTurnsBeforeItSails) {
  BuildBattleWorld({{.terrain = 1, .owner = 1}, {.terrain = 0, .owner = 0}, {.terrain = 1}});
  StartTestBattle(2);
  WARRIOR* ship = Warrior(true, {.type = DESTROYER, .owner = 1, .gid = 1}, 2, 9);
  Warrior(false, {.type = DESTROYER, .owner = 0, .gid = 2}, 15, 9);
  ship->dir = DIR_WEST;  // facing away from its target
  MoveWarrior(ship);
  EXPECT_EQ(ship->xPos, 2);
  EXPECT_EQ(ship->dir, DIR_NORTH_WEST);  // turning about goes clockwise
  EXPECT_EQ(ship->numIter, 1);
  for (int i = 0; i < 3; ++i) MoveWarrior(ship);
  EXPECT_EQ(ship->dir, DIR_EAST);
  EXPECT_EQ(ship->xPos, 2);
  MoveWarrior(ship);
  EXPECT_EQ(ship->xPos, 3);
  EXPECT_EQ(ship->numIter, 0);
}

TEST_F(SimulationTest, AMineSparesAvoidMinesExceptOnADrawOfZero) {
  // Seeds whose first draw of 80 is and is not 0.
  int32_t zero = 0;
  int32_t other = 0;
  for (int32_t s = 1; zero == 0 || other == 0; ++s) {
    CombatSRand(s);
    (CombatRandom(80) == 0 ? zero : other) = s;
  }
  struct Case {
    int orders;
    int32_t seed;
    bool blast;
    int draws;
  };
  const Case cases[] = {{ORDERS_AVOID_MINES, other, false, 1},
                        {ORDERS_AVOID_MINES, zero, true, 1},
                        {ORDERS_ATTACK_UNITS, other, true, 0}};
  for (const Case& c : cases) {
    StartTestBattle(2);
    AddMines(1, &territory[2]);
    WARRIOR* mine = g_pBattle->pHeadWarrior;
    mine->xPos = 20;
    mine->yPos = 9;
    mine->nextShoot = 0;
    for (WARRIOR* w = mine->pNext; w != nullptr; w = w->pNext) w->xPos = w->yPos = -5;
    // Both one cell from the mine; the later one in the battle is its target.
    WARRIOR* bystander = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 4}, 19, 9);
    WARRIOR* walker = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 3, .orders = c.orders}, 20, 10);
    WARRIOR* outside = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 5}, 22, 9);
    CombatSRand(c.seed);
    int32_t expectedSeed = c.seed;
    if (c.draws == 1) {
      CombatSRand(c.seed);
      CombatRandom(80);
      expectedSeed = g_combatSeed;
      CombatSRand(c.seed);
    }
    ShootTarget(mine);
    EXPECT_EQ(g_combatSeed, expectedSeed);
    EXPECT_EQ(mine->isAlive, c.blast ? 0 : 1);
    EXPECT_EQ(walker->isAlive, c.blast ? 0 : 1);
    EXPECT_EQ(bystander->isAlive, c.blast ? 0 : 1);  // as close as the walker
    EXPECT_EQ(outside->isAlive, 1);
  }
}

TEST_F(SimulationTest, AVolleyOfShotsGoesToTheBestScoredTarget) {
  StartTestBattle(2);
  WARRIOR* gun = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 1}, 9, 9);
  WARRIOR* far = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 2}, 9, 12);
  WARRIOR* close = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 3}, 11, 11);
  GetTarget(gun, 1);
  EXPECT_EQ(gun->pTarget, close);
  EXPECT_EQ(g_dist, 8u);
  // One that aims at the gun and is hurt outranks a closer one.
  far->pTarget = gun;
  far->damage = 1;
  GetTarget(gun, 1);
  EXPECT_EQ(gun->pTarget, far);
  // Out of range nothing counts for a shot, though the move still heads for it.
  PutWarrior(far, 9, 20);
  PutWarrior(close, 20, 9);
  GetTarget(gun, 1);
  EXPECT_EQ(gun->pTarget, nullptr);
  GetTarget(gun, 0);
  EXPECT_NE(gun->pTarget, nullptr);
  // Allies are nobody's target.
  allowAlliances = 1;
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_MILITARY), 1);
  StartTestBattle(2);
  gun = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 1}, 9, 9);
  Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 2}, 9, 10);
  GetTarget(gun, 0);
  EXPECT_EQ(gun->pTarget, nullptr);
  EXPECT_EQ(IsFightingDone(), 1);
}

TEST_F(SimulationTest, AWarriorSentAgainstBuildingsLetsGoOfTheWarriorItShotAtBefore) {
  tagBuilding* factory = PlaceBattleBuilding(2, FACTORY1, 33);  // cells 10..14, 13..17
  StartTestBattle(2);
  BLDG* b = AddBuilding(factory);
  WARRIOR* w = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1, .orders = ORDERS_ATTACK_BUILDINGS}, 2, 9);
  WARRIOR* guard = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 2}, 2, 11);
  // No building in range to shoot at: it takes the guard beside it.
  GetTarget(w, 1);
  ASSERT_EQ(w->pTarget, guard);
  // Moving, it finds the factory and heads for it alone.
  GetTarget(w, 0);
  EXPECT_EQ(w->pTargetBldg, b);
  EXPECT_EQ(w->pTarget, nullptr);
  int x = 0;
  int y = 0;
  GetTargetPos(w, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 13);
  // Beside the factory its shots go to the factory, never to the guard far out of its range.
  GetTarget(w, 1);
  ASSERT_EQ(w->pTarget, guard);
  PutWarrior(w, 9, 13);
  for (int i = 0; i < 40; ++i) {
    w->nextShoot = 0;
    ShootTarget(w);
  }
  EXPECT_EQ(guard->damage, 0);
  EXPECT_GT(b->damage, 0);
}

// --- retreat and the end of a battle ------------------------------------------------------------

TEST_F(SimulationTest, AUnitRetreatsAtHalfItsDefenceAndGoesHome) {
  StartTestBattle(2);
  tagArmy* unit = PlaceInvader(2, {.type = COLONIZER, .owner = 1, .gid = 1, .retreat = 50});
  WARRIOR* w = AddWarrior(unit);
  Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 2}, 9, 9);
  ASSERT_EQ(w->maxDmg, 2);
  ASSERT_EQ(w->retreatTerr, 1);
  DamageWarrior(w, 1);
  const int x0 = w->xPos;
  MoveWarrior(w);
  EXPECT_GT(w->xPos, x0);  // still heading into the fight
  DamageWarrior(w, 1);
  ASSERT_EQ(w->isAlive, 1);
  for (int i = 0; i < 40 && w->isAlive != 0; ++i) MoveWarrior(w);
  EXPECT_EQ(w->isAlive, 0);
  EXPECT_EQ(w->xPos, POS_OFF_MAP);
  EXPECT_EQ(TerRefNumber(unit->curTerritory), 1);
  EXPECT_EQ(g_numAttackers, 0u);
}

TEST_F(SimulationTest, APlaneAtItsRetreatDamageFliesStraightOutByItsRetreatCell) {
  // Attackers that came from the east leave by the east edge, those from the south by the south
  // edge: both retreat cells lie beyond the settlement, where no target ever draws a plane.
  struct Case {
    int x, y;  // where it stands when it turns back
    int xOrig, yOrig;
  };
  const Case cases[] = {{9, 9, 20, 9}, {3, 14, 20, 9}, {9, 9, 9, 22}, {15, 2, 9, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " from " << c.xOrig << "," << c.yOrig);
    StartTestBattle(2);
    tagArmy* unit = PlaceInvader(2, {.type = PLANE1, .owner = 1, .gid = 1, .retreat = 50});
    WARRIOR* w = AddWarrior(unit);
    Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 2}, 9, 9);
    ASSERT_EQ(w->retreatTerr, 1);
    w->xPos = w->xOldPos = c.x;
    w->yPos = w->yOldPos = c.y;
    w->xPosOrig = c.xOrig;
    w->yPosOrig = c.yOrig;
    DamageWarrior(w, w->maxDmg);
    ASSERT_EQ(w->isAlive, 1);
    int tx = 0;
    int ty = 0;
    ASSERT_EQ(GetRetreatTarget(w, &tx, &ty), 1);
    ASSERT_TRUE(tx > 21 || ty > 18);
    // One cell a move, turning an eighth at a time: out within forty moves, not circling.
    for (int moves = 0; moves < 40 && w->isAlive != 0; ++moves) MoveWarrior(w);
    EXPECT_EQ(w->isAlive, 0);
    EXPECT_EQ(w->xPos, POS_OFF_MAP);
    EXPECT_EQ(TerRefNumber(unit->curTerritory), 1);
  }
}

TEST_F(SimulationTest, ASpecialsBonusLastsWhileOneOfItsKindStays) {
  struct Case {
    int type;
    uint8_t (BATTLE::*flags)[NUM_SEATS];
  };
  const Case cases[] = {{GENERAL, &BATTLE::isCommanderPresent},
                        {SEA_COMMAND, &BATTLE::isSCPresent},
                        {AIR_COMMAND, &BATTLE::isACPresent},
                        {MEDIC, &BATTLE::isMedicPresent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BATTLE* b = StartTestBattle(2);
    const auto flag = [&] { return (b->*c.flags)[1]; };
    WARRIOR* first = Warrior(true, {.type = c.type, .owner = 1, .gid = 1}, 20, 8);
    WARRIOR* second = Warrior(true, {.type = c.type, .owner = 1, .gid = 2}, 20, 10);
    EXPECT_EQ(flag(), 1);
    WarriorRetreated(first);  // one goes home, the other stays
    EXPECT_EQ(flag(), 1);
    DamageWarrior(second, 1000);
    EXPECT_EQ(second->isAlive, 0);
    EXPECT_EQ(flag(), 0);
    // Alone, going home takes the bonus along.
    b = StartTestBattle(2);
    WARRIOR* lone = Warrior(true, {.type = c.type, .owner = 1, .gid = 3}, 20, 8);
    EXPECT_EQ(flag(), 1);
    WarriorRetreated(lone);
    EXPECT_EQ(flag(), 0);
  }
}

TEST_F(SimulationTest, ARefusedRetreatIsMarkedAlikeInTheFightAndTheReplay) {
  StartTestBattle(2);
  tagArmy* unit = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1});
  WARRIOR* w = AddWarrior(unit);
  ASSERT_EQ(w->retreatTerr, 1);
  territory[1].flags |= TER_FLAG_NOT_REAL;  // nowhere to go any more
  WarriorRetreated(w);
  EXPECT_EQ(w->xPos, POS_RETREAT_FAILED);
  EXPECT_EQ(TerRefNumber(unit->curTerritory), 2);
  // The replay cannot ask the world again; it knows from the fight.
  isCombatReplay = 1;
  ResetBattleCounters();
  RestoreWarrior(w);
  EXPECT_EQ(w->isAlive, 1);
  WarriorRetreated(w);
  EXPECT_EQ(w->xPos, POS_RETREAT_FAILED);
}

TEST_F(SimulationTest, AWarriorStuckForOverAHundredRoundsLeaves) {
  StartTestBattle(2);
  WARRIOR* w = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1}, 5, 5);
  Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 2}, 15, 15);
  // Buildings on all eight cells around it.
  SetBuilding(4, 3, 1);
  SetBuilding(6, 3, 1);
  SetBuilding(3, 5, 1);
  SetBuilding(6, 5, 1);
  SetBuilding(5, 6, 1);
  for (int i = 0; i < 100; ++i) MoveWarrior(w);
  EXPECT_EQ(w->isAlive, 1);
  EXPECT_EQ(w->numIter, 100);
  EXPECT_EQ(w->nextMove, 0);
  MoveWarrior(w);
  EXPECT_EQ(w->isAlive, 0);
  EXPECT_EQ(w->xPos, POS_OFF_MAP);
  EXPECT_EQ(w->numIter, 0);
}

TEST_F(SimulationTest, TheReadyListPutsExperienceAndHealthFirst) {
  StartTestBattle(2);
  WARRIOR* a = Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 1}, 20, 5);
  WARRIOR* d = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 2}, 9, 9);
  WARRIOR* v = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 3, .experience = 150}, 9, 10);
  auto order = [&](std::vector<WARRIOR*> list) {
    g_pTmpHead = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      (*it)->pNext2 = g_pTmpHead;
      g_pTmpHead = *it;
    }
    std::vector<WARRIOR*> picked;
    while (g_pTmpHead != nullptr) picked.push_back(GetFirstWarrior());
    return picked;
  };
  // Equal but for the side: the first keeps its place (a later one must score strictly more).
  EXPECT_EQ(order({a, d}), (std::vector<WARRIOR*>{a, d}));
  // Experience beats everything else; a damaged warrior waits for a healthy one.
  EXPECT_EQ(order({a, d, v}), (std::vector<WARRIOR*>{v, a, d}));
  a->damage = 1;
  EXPECT_EQ(order({a, d}), (std::vector<WARRIOR*>{d, a}));
}

TEST_F(SimulationTest, FightingIsOverWhenNoHostileWarriorsFaceEachOther) {
  struct Case {
    const char* what;
    bool missile, mine, attackerInside, defender;
    int expected;
  };
  const Case cases[] = {
      {"both sides", false, false, false, true, 0},
      {"attackers alone", false, false, false, false, 1},
      {"a missile still to come, nobody to defend", true, false, false, false, 0},
      {"a minefield between attackers and the settlement", false, true, false, false, 0},
      {"a minefield behind attackers already inside", false, true, true, false, 1},
  };
  for (const Case& c : cases) {
    ResetGameState();
    BuildBattleWorld();
    Learn(1, TARGETTING_COMPUTERS);
    StartTestBattle(2);
    if (c.missile) AddWarrior(PlaceInvader(2, {.type = MISSILEUNIT1, .owner = 1, .gid = 1}));
    Warrior(true, {.type = INFANTRY1, .owner = 1, .gid = 2}, c.attackerInside ? 9 : 20, 9);
    if (c.defender) Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 3}, 5, 5);
    if (c.mine) AddMines(0, &territory[2]);
    EXPECT_EQ(IsFightingDone(), c.expected) << c.what;
    if (c.expected == 1) {
      EXPECT_EQ(g_pBattle->idInv, 1) << c.what;
    }
  }
}

TEST_F(SimulationTest, FightingOverLeavesTwentyRoundsToFinish) {
  StartTestBattle(2);
  Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 1}, 9, 9);
  int rounds = 0;
  while (FightRound() != 0 && rounds < 1000) ++rounds;
  EXPECT_EQ(g_currRound, 21u);  // over from the first round on, then twenty more
  EXPECT_EQ(IsBattleDone(), 1);
}

TEST_F(SimulationTest, RoundSevenHundredFiftySendsEveryAttackerHome) {
  StartTestBattle(2);
  tagArmy* unit = PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 1});
  WARRIOR* a = AddWarrior(unit);
  WARRIOR* d = Warrior(false, {.type = INFANTRY1, .owner = 0, .gid = 2}, 9, 9);
  ASSERT_EQ(a->retreatTerr, 1);
  g_currRound = 749;
  EXPECT_EQ(IsBattleDone(), 0);
  g_currRound = 750;
  EXPECT_EQ(IsBattleDone(), 1);
  EXPECT_EQ(g_currRound, 751u);
  EXPECT_EQ(a->isAlive, 0);
  EXPECT_EQ(d->isAlive, 1);
  EXPECT_EQ(g_numAttackers, 0u);
  EXPECT_EQ(TerRefNumber(unit->curTerritory), 1);
  EXPECT_EQ(IsOccupied(a->xPosOrig, a->yPosOrig), 0);
}

TEST_F(SimulationTest, MindControlMovesAWarriorToTheOtherSide) {
  StartTestBattle(2);
  ability[32][player[1].race] = 9;
  WARRIOR* general = Warrior(true, {.type = GENERAL, .owner = 1, .gid = 1}, 9, 10);
  WARRIOR* victim = Warrior(false, {.type = INFANTRY4, .owner = 0, .gid = 2}, 9, 9);
  ASSERT_EQ(g_numAttackers, 1u);
  ASSERT_EQ(g_numDefenders, 1u);
  for (int i = 0; i < 200 && victim->owner == 0; ++i) {
    general->nextShoot = 0;
    ShootTarget(general);
  }
  EXPECT_EQ(victim->owner, 1);
  EXPECT_EQ(victim->damage, 2);
  EXPECT_EQ(g_numAttackers, 2u);
  EXPECT_EQ(g_numDefenders, 0u);
  EXPECT_EQ(IsFightingDone(), 1);
}

// --- the whole battle ---------------------------------------------------------------------------

// A small fixed battle: two forts, a power plant, workers, a minefield, troopers, guns, planes, a
// ship-less land fight and a missile.
void SetUpSkirmish(int32_t seed) {
  StartTestBattle(2, seed);
  std::vector<tagArmy*> invaders;
  int gid = 100;
  for (int type : {INFANTRY1, INFANTRY3, ARTILLERY2, PLANE2, MISSILEUNIT1, INFANTRY2, GENERAL}) {
    invaders.push_back(PlaceInvader(2, {.type = type, .owner = 1, .gid = gid++, .retreat = 50}));
  }
  std::vector<tagArmy*> defenders;
  for (int type : {INFANTRY1, INFANTRY2, ARTILLERY1, PLANE1}) {
    defenders.push_back(PlaceDefender(2, {.type = type, .owner = 0, .gid = gid++}));
  }
  EnlistTestBattle(2, invaders, defenders, 1);
}

std::vector<BattleRoundDigest> FightToTheEnd() {
  std::vector<BattleRoundDigest> digests;
  g_battleRoundHook = [&](const BattleRoundDigest& d) { digests.push_back(d); };
  for (int i = 0; i < 800 && FightRound() != 0; ++i) {
  }
  g_battleRoundHook = nullptr;
  return digests;
}

TEST_F(SimulationTest, TheSameSeedFightsTheSameBattle) {
  auto build = [] {
    PlaceBattleBuilding(2, FORTBLDG1, 20);
    PlaceBattleBuilding(2, FORTBLDG2, 23);
    PlaceBattleBuilding(2, POWER1, 14, 2);
    PlaceBattleBuilding(2, FARMBLDG1, 30, 3);
  };
  build();
  SetUpSkirmish(4242);
  const std::vector<BattleRoundDigest> first = FightToTheEnd();
  ASSERT_GT(first.size(), 20u);
  EXPECT_LE(first.back().round, 751u);
  // The fight changed the settlement (it deletes what it destroys): the second time starts
  // from the same world built again.
  ResetGameState();
  BuildBattleWorld();
  build();
  SetUpSkirmish(4242);
  const std::vector<BattleRoundDigest> second = FightToTheEnd();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "round " << i + 1;
  // Pinned: a change to any rule a battle runs on shows here.
  EXPECT_EQ(first.size(), kSkirmishRounds);
  EXPECT_EQ(first.back().hash, kSkirmishHash);
}

}  // namespace battle_simulation_test
