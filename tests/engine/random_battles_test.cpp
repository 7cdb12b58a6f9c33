// Battles of random make-up, fought to their end with the state checked after every round: the
// side counts, the occupied cells, where warriors may stand and when a battle is over.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle_test_helpers.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/military/unit_tables.h"
#include "engine/world/map.h"
#include "support/game_state_reset.h"

namespace {

constexpr int kLandUnits[] = {INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, ARTILLERY1,
                              ARTILLERY2, ARTILLERY3, ARTILLERY4, PLANE1,     PLANE2,
                              PLANE3,     GENERAL,    MISSILEUNIT1, MISSILEUNIT2, MISSILEUNIT3,
                              SCOUT,      COLONIZER,  MEDIC,      AAV,        AIR_COMMAND};
// Aircraft, missiles and AAV appear in both lists, so they are tried over land and at sea.
constexpr int kSeaUnits[] = {SHIP_TRANSPORT, SHIP_BATTLESHIP, DESTROYER, SUBMARINE,
                             SEA_COLONIZER,  SEA_COMMAND,     FLAK_SHIP, SIEGE_CRUISER,
                             AAV,            PLANE1,          PLANE3,    AIR_COMMAND,
                             MISSILEUNIT1};
constexpr int kLandBuildings[] = {HOUSING,   FARMBLDG1, MINEBLDG1, POWER1,    FACTORY1, HOSPITAL,
                                  RESEARCH1, CULTURE1,  FORTBLDG1, FORTBLDG4, FORTBLDG2, FORTBLDG3,
                                  MISSILEBLDG1, BUNKER, GOVERNMENT, SHRINE,  DEPOTBLDG};

struct Battle {
  bool sea = false;
  int rounds = 0;
};

// Sets up one battle from the seed as the combat phase would: invaders, buildings, defenders,
// militia, a minefield.
Battle SetUpRandomBattle(uint32_t seed) {
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, and n must be above 0. The calls share one generator, so adding, removing or
  // moving a call changes everything drawn after it and gives each seed a different battle.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  Battle battle;
  battle.sea = pick(4) == 0;
  // The battle is fought in territory 2, owned by seat 0, with terrain 0 when it is at sea.
  // Territories 1 and 3 belong to seats 1 and 2 and are where the invaders come from.
  BuildBattleWorld({{.terrain = 1 + pick(5), .owner = 1, .population = 500},
                    {.terrain = battle.sea ? 0 : 1 + pick(5), .owner = 0, .population = 1000},
                    {.terrain = 1, .owner = 2}},
                   3);
  if (!battle.sea) {
    const int buildings = pick(14);
    for (int i = 0; i < buildings; ++i) {
      const int type = kLandBuildings[pick(static_cast<int>(std::size(kLandBuildings)))];
      PlaceBattleBuilding(2, type, pick(SETTLEMENT_TILES), pick(4), pick(3) == 0 ? 20 : 0);
    }
  }
  const int* units = battle.sea ? kSeaUnits : kLandUnits;
  const int numUnits = battle.sea ? static_cast<int>(std::size(kSeaUnits))
                                  : static_cast<int>(std::size(kLandUnits));
  std::vector<tagArmy*> invaders;
  std::vector<tagArmy*> defenders;
  const int attackers = 1 + pick(40);
  const int holders = pick(25);
  int gid = 1 + pick(4);
  for (int i = 0; i < attackers; ++i) {
    // About one invader in five belongs to seat 2, so attackers of two seats can fight side by
    // side. The origin is drawn separately from the owner, and gid keeps counting through the
    // defenders, so no two units share one.
    BattleUnit u{.type = units[pick(numUnits)], .owner = pick(5) == 0 ? 2 : 1, .gid = gid++,
                 .orders = pick(27), .retreat = pick(101), .from = pick(2) == 0 ? 1 : 3,
                 .experience = pick(600)};
    // A unit that could not be placed comes back as null and is left out, so a side may be smaller
    // than the number drawn.
    if (tagArmy* a = PlaceInvader(2, u)) invaders.push_back(a);
  }
  for (int i = 0; i < holders; ++i) {
    BattleUnit u{.type = units[pick(numUnits)], .owner = 0, .gid = gid++, .orders = pick(27),
                 .retreat = pick(101), .experience = pick(600)};
    if (tagArmy* a = PlaceDefender(2, u)) defenders.push_back(a);
  }
  for (int p = 0; p < 3; ++p) {
    // Bit p of whoKnows stands for seat p, and each seat draws each technology separately.
    if (pick(3) == 0) technology[POWER_CELLS].whoKnows |= 1 << p;
    if (pick(3) == 0) technology[TARGETTING_COMPUTERS].whoKnows |= 1 << p;
    if (pick(3) == 0) technology[ADVANCED_STRUCTURES].whoKnows |= 1 << p;
    // Raises one of the ability rows 31 to 34 to a value from 1 to 9 for the race of this seat.
    if (pick(4) == 0) ability[31 + pick(4)][player[p].race] = static_cast<int16_t>(1 + pick(9));
  }
  StartTestBattle(2, static_cast<int32_t>(seed));
  g_pBattle->idInv = 1;
  // Two battles in three pass -1, and the others pass seat 0 or seat 1 with equal chance.
  const int mineSeat = pick(3) == 0 ? (pick(2) == 0 ? 0 : 1) : -1;
  EnlistTestBattle(2, invaders, defenders, mineSeat);
  return battle;
}

// Tells which warriors must be matched by occupied cells. Flyers, mines and forts are left out of
// that account.
bool HoldsCells(const WARRIOR* w) {
  return unitStats[w->type].moveStyle != FLYS && !IsMine(w) && !IsFort(w);
}

// What must hold after every round; empty when it does.
std::string CheckRound() {
  uint32_t attackers = 0;
  uint32_t defenders = 0;
  std::set<std::pair<int, int>> held;
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->isAlive == 0) continue;
    // Mines belong to neither total, so they are skipped before the counts are compared with
    // g_numAttackers and g_numDefenders.
    if (!IsMine(w)) ++(IsAttacker(w) ? attackers : defenders);
    const bool marker = w->xPos == 127 || w->xPos == -127 || w->xPos == 126 || w->yPos == 127 ||
                        w->yPos == -127;
    // Flyers start and enter off the grid and may follow their targets there (a missile whose
    // target has left flies on to where it went, 127 cells out).
    if (HoldsCells(w)) {
      if (IsInBounds(w->xPos, w->yPos) == 0) return "a ground or sea warrior off the map";
      if (IsInBounds(w->xOldPos, w->yOldPos) == 0) return "a left cell off the map";
      // A warrior holds the cell it stands on and also the one it left, so both must be marked.
      // For one that has not moved, the set keeps a single cell.
      held.insert({w->xPos, w->yPos});
      held.insert({w->xOldPos, w->yOldPos});
    } else if (!marker && (w->xPos < -127 || w->xPos > 127 || w->yPos < -127 || w->yPos > 127)) {
      return "a flyer far off the map: type " + std::to_string(w->type) + " at " +
             std::to_string(w->xPos) + "," + std::to_string(w->yPos);
    }
    if (IsMine(w) && IsInBounds(w->xPos, w->yPos) == 0) return "a mine off the map";
  }
  if (attackers != g_numAttackers) return "attacker count " + std::to_string(g_numAttackers);
  if (defenders != g_numDefenders) return "defender count " + std::to_string(g_numDefenders);
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) {
      // Works in both directions: a marked cell with neither building nor warrior is a fault, and
      // so is a held cell that is not marked.
      const bool expected = IsBuilding(x, y) != 0 || held.count({x, y}) != 0;
      if ((IsOccupied(x, y) != 0) != expected) {
        return "cell " + std::to_string(x) + "," + std::to_string(y) + " occupied " +
               std::to_string(IsOccupied(x, y));
      }
    }
  }
  return "";
}

// Runs the seeds from first to first + count - 1. Messages name the seed, so a failing battle can
// be run again alone by passing that seed with a count of 1.
void FightRandomBattles(uint32_t first, uint32_t count) {
  int seaBattles = 0;
  int longest = 0;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    ResetGameState();
    const Battle battle = SetUpRandomBattle(seed);
    seaBattles += battle.sea ? 1 : 0;
    // Checked before the first round too, so a fault of the set-up is not blamed on the fighting.
    ASSERT_EQ(CheckRound(), "") << "seed " << seed << " at set-up";
    std::string fault;
    g_battleRoundHook = [&](const BattleRoundDigest& d) {
      // Keeps only the first fault, as later rounds would mostly report its consequences.
      if (fault.empty()) {
        fault = CheckRound();
        if (!fault.empty()) fault += " after round " + std::to_string(d.round);
      }
    };
    // The limit of 2000 calls keeps a battle that never finishes from hanging the test.
    // IsBattleDone then reports it.
    int calls = 0;
    while (calls < 2000 && FightRound() != 0) ++calls;
    // The hook refers to fault, which goes out of scope with this pass of the loop, so it must be
    // removed before then.
    g_battleRoundHook = nullptr;
    ASSERT_EQ(fault, "") << "seed " << seed;
    EXPECT_EQ(IsBattleDone(), 1) << "seed " << seed;
    EXPECT_LE(g_currRound, 751u) << "seed " << seed;
    longest = std::max(longest, static_cast<int>(g_currRound));
    g_pBattle = nullptr;
  }
  // Guards against a mix that has stopped covering sea battles and long fights. With about one
  // battle in four at sea, a handful of seeds may hold none, so small runs are exempt.
  if (count >= 50) {
    EXPECT_GT(seaBattles, 0);
    EXPECT_GT(longest, 40);
  }
}

class RandomBattlesTest : public BattleTest {};

#ifdef KESTRANE_SANITIZED
// Runs six battles only, which is below the 50 needed for the check of the mix.
TEST_F(RandomBattlesTest, AFewRandomBattlesKeepTheirBooks) { FightRandomBattles(1, 6); }
#else
TEST_F(RandomBattlesTest, TwoHundredRandomBattlesKeepTheirBooks) { FightRandomBattles(1, 200); }
#endif

}  // namespace
