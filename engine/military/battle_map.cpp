#include "engine/military/battle_map.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/unit_medium.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"

// --- records and pools --------------------------------------------------------------------------

BATTLE g_aBattles[MAX_BATTLES];
WARRIOR g_aFreeList[WARRIOR_POOL_SIZE];
BLDG g_aFreeBldgList[BLDG_POOL_SIZE];
int32_t g_iFreeHead = 0;
int32_t g_iFreeTail = WARRIOR_POOL_SIZE - 1;
int32_t g_iFreeBldgHead = 0;
int32_t g_iFreeBldgTail = BLDG_POOL_SIZE - 1;

uint8_t g_aSettMap[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];
uint8_t g_aFortMap[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];

namespace {
// How many warriors hold each cell: two warriors may stand on one cell (an occupied cell only
// weighs more), and the cell stays occupied until the last of them leaves.
uint8_t s_holders[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];
}  // namespace

void ClearBattlePools() {
  for (WARRIOR& w : g_aFreeList) w = WARRIOR{};
  for (BLDG& b : g_aFreeBldgList) b = BLDG{};
  for (BATTLE& b : g_aBattles) b = BATTLE{};
  g_iFreeHead = 0;
  g_iFreeTail = WARRIOR_POOL_SIZE - 1;
  g_iFreeBldgHead = 0;
  g_iFreeBldgTail = BLDG_POOL_SIZE - 1;
}

// --- constant tables ----------------------------------------------------------------------------

namespace {

constexpr START_TABLE MakeAttEast() {
  START_TABLE t{};
  const int xs[] = {21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 22,
                    22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24,
                    21, 21, 22, 22, 25, 25, 25, 25, 25, 25, 23, 23, 26, 26, 26, 26, 26, 26};
  const int ys[] = {11, 10, 12, 9, 13, 8, 14, 7, 15, 6, 11, 10, 12, 9, 13, 8, 14, 7,
                    15, 6,  11, 10, 12, 9, 13, 8, 14, 7, 15, 6, 11, 10, 12, 9, 13, 14,
                    16, 17, 16, 17, 11, 10, 12, 9, 13, 14, 16, 17, 11, 10, 12, 9, 13, 14};
  static_assert(sizeof(xs) / sizeof(xs[0]) == NUM_ATT_START);
  static_assert(sizeof(ys) / sizeof(ys[0]) == NUM_ATT_START);
  for (int i = 0; i < NUM_ATT_START; ++i) {
    t.x[i] = xs[i];
    t.y[i] = ys[i];
  }
  t.count = NUM_ATT_START;
  return t;
}

constexpr START_TABLE MakeDefEast() {
  START_TABLE t{};
  const int seven[] = {9, 8, 10, 7, 11, 6, 12};
  const int eleven[] = {5, 13, 4, 14, 3, 15, 2, 16, 1, 17, 0};
  // Column and group length of each group, front line first.
  const int groups[][2] = {{15, 7}, {14, 7}, {15, 11}, {13, 7}, {14, 11}, {12, 7}, {13, 11}, {12, 11}};
  int n = 0;
  for (const auto& g : groups) {
    for (int i = 0; i < g[1]; ++i) {
      t.x[n] = g[0];
      t.y[n] = g[1] == 7 ? seven[i] : eleven[i];
      ++n;
    }
  }
  t.count = n;
  return t;
}

// The opposite side: x becomes 17 - x and y 17 - y.
constexpr START_TABLE Reflect(const START_TABLE& s) {
  START_TABLE t{};
  for (int i = 0; i < s.count; ++i) {
    t.x[i] = 17 - s.x[i];
    t.y[i] = 17 - s.y[i];
  }
  t.count = s.count;
  return t;
}

constexpr START_TABLE Transpose(const START_TABLE& s) {
  START_TABLE t{};
  for (int i = 0; i < s.count; ++i) {
    t.x[i] = s.y[i];
    t.y[i] = s.x[i];
  }
  t.count = s.count;
  return t;
}

constexpr START_TABLE MakeDefWest() {
  START_TABLE t = Reflect(MakeDefEast());
  // Entry 7 stands on the cell of entry 9, as the defenders' line always has.
  t.y[7] = 7;
  return t;
}

}  // namespace

const START_TABLE attStart[4] = {MakeAttEast(), Reflect(MakeAttEast()),
                                 Transpose(Reflect(MakeAttEast())), Transpose(MakeAttEast())};
const START_TABLE defStart[4] = {MakeDefEast(), MakeDefWest(), Transpose(MakeDefWest()),
                                 Transpose(MakeDefEast())};

const int platformImage[15][15] = {
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0},
};

const int skillAccuracyModifier[5] = {-10, -5, 0, 5, 10};

// --- what the battle knows of the world ---------------------------------------------------------

namespace {

// Set while an Army* form runs: screens and computer players ask about the game as it stands,
// not about the last battle's copy of it.
int s_liveStats = 0;

struct LiveStats {
  int saved;
  LiveStats() : saved(s_liveStats) { s_liveStats = 1; }
  ~LiveStats() { s_liveStats = saved; }
};

const BATTLE_SNAPSHOT* Snap() {
  return (s_liveStats == 0 && g_pBattle != nullptr) ? &g_pBattle->snap : nullptr;
}

}  // namespace

void TakeBattleSnapshot(BATTLE* b) {
  ForgetBattleStats();
  BATTLE_SNAPSHOT& s = b->snap;
  s = BATTLE_SNAPSHOT{};
  for (int p = 0; p < NUM_SEATS; ++p) {
    s.race[p] = player[p].race;
    s.skillLevel[p] = chSkillLevel[p];
    s.knowsPowerCells[p] = static_cast<uint8_t>(SeatKnowsTech(p, POWER_CELLS));
    s.knowsPsiHelmet[p] = static_cast<uint8_t>(SeatKnowsTech(p, PSI_HELMET));
    s.knowsTargetComputers[p] = static_cast<uint8_t>(SeatKnowsTech(p, TARGETTING_COMPUTERS));
    s.knowsAdvancedStructures[p] = static_cast<uint8_t>(SeatKnowsTech(p, ADVANCED_STRUCTURES));
    for (int q = 0; q < NUM_SEATS; ++q) {
      s.militaryPact[p][q] = static_cast<uint8_t>(HasPactType(p, q, ALLIANCE_MILITARY) != 0);
    }
  }
  const tagTer* t = b->pTerr;
  s.owner = t != nullptr ? t->owner : -1;
  s.baseTerrain = t != nullptr ? t->baseTerrain : 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const int ground = t != nullptr ? t->settlement[i].groundType : 0;
    s.terrain[i] = static_cast<uint8_t>(TileTerrainCode(ground));
  }
}

int BattleSeatKnows(int seat, int tech) {
  if (!IsSeat(seat)) return 0;
  const BATTLE_SNAPSHOT* s = Snap();
  if (s == nullptr) return SeatKnowsTech(seat, tech);
  switch (tech) {
    case POWER_CELLS: return s->knowsPowerCells[seat];
    case PSI_HELMET: return s->knowsPsiHelmet[seat];
    case TARGETTING_COMPUTERS: return s->knowsTargetComputers[seat];
    case ADVANCED_STRUCTURES: return s->knowsAdvancedStructures[seat];
    default: return SeatKnowsTech(seat, tech);
  }
}

int BattleMilitaryPact(int a, int b) {
  if (!IsSeat(a) || !IsSeat(b)) return 0;
  const BATTLE_SNAPSHOT* s = Snap();
  if (s == nullptr) return HasPactType(a, b, ALLIANCE_MILITARY) != 0 ? 1 : 0;
  return s->militaryPact[a][b];
}

int BattleSeatRace(int seat) {
  if (!IsSeat(seat)) return static_cast<int8_t>(RACE_NONE);
  const BATTLE_SNAPSHOT* s = Snap();
  return s != nullptr ? s->race[seat] : player[seat].race;
}

namespace {

int BattleSkill(int seat) {
  if (!IsSeat(seat)) return 2;
  const BATTLE_SNAPSHOT* s = Snap();
  const int level = s != nullptr ? s->skillLevel[seat] : chSkillLevel[seat];
  return std::clamp(level, 0, 4);
}

int Ability(const WARRIOR* w, int row) { return RaceAbility(BattleSeatRace(w->owner), row); }

}  // namespace

// --- cell map -----------------------------------------------------------------------------------

namespace {

uint8_t& Cell(int x, int y) { return g_aSettMap[x + 9][y + 9]; }

}  // namespace

void InitMap() {
  std::memset(g_aSettMap, 0, sizeof g_aSettMap);
  std::memset(g_aFortMap, 0, sizeof g_aFortMap);
  std::memset(s_holders, 0, sizeof s_holders);
}


void SetOccupied(int x, int y) {
  if (!OnBattleGrid(x, y)) return;
  Cell(x, y) |= CELL_OCCUPIED;
  uint8_t& n = s_holders[x + 9][y + 9];
  if (n < 255) ++n;
}
void SetVacant(int x, int y) {
  if (!OnBattleGrid(x, y)) return;
  uint8_t& n = s_holders[x + 9][y + 9];
  if (n > 0) --n;
  if (n == 0 && (Cell(x, y) & CELL_BUILDING) == 0) Cell(x, y) &= static_cast<uint8_t>(~CELL_OCCUPIED);
}
void SetRoad(int x, int y, int isSet) {
  if (!OnBattleGrid(x, y)) return;
  if (isSet != 0) {
    Cell(x, y) |= CELL_ROAD;
  } else {
    Cell(x, y) &= static_cast<uint8_t>(~CELL_ROAD);
  }
}
void SetTerrType(int x, int y, int type) {
  if (OnBattleGrid(x, y)) Cell(x, y) |= static_cast<uint8_t>((type & 0xF) << 4);
}

void SetBuilding(int x, int y, int size) {
  const int side = 3 * size - 1;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      if (OnBattleGrid(x + i, y + j)) Cell(x + i, y + j) |= CELL_OCCUPIED | CELL_BUILDING;
    }
  }
}

void SetPlatform(int x, int y) {
  for (int i = 0; i < 15; ++i) {
    for (int j = 0; j < 15; ++j) {
      if (platformImage[i][j] != 0 && OnBattleGrid(x + i, y + j)) {
        Cell(x + i, y + j) |= CELL_OCCUPIED | CELL_BUILDING;
      }
    }
  }
}

void SetFortMap() {
  std::memset(g_aFortMap, 0, sizeof g_aFortMap);
  if (g_pBattle == nullptr) return;
  for (WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->isAlive == 0 || !IsFort(w)) continue;
    const int range = WarriorRange(w);
    for (int x = -9; x <= 26; ++x) {
      for (int y = -9; y <= 26; ++y) {
        if (IsInBounds(x, y) == 0 || DistSq(w, x, y) >= range) continue;
        uint8_t& v = g_aFortMap[x + 9][y + 9];
        v = static_cast<uint8_t>(std::min(v + 10, 255));  // many forts: stays at the top
      }
    }
  }
}

int TileTerrainCode(int groundType) {
  const int ground = groundType & 0xFFFF;
  return ground == 0xFF ? TERRAIN_WATER : ground & 0xF;
}

void InitSettMap(tagTer* aSett) {
  InitMap();
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) {
      if (x < 0 || x >= SETT_CELLS || y < 0 || y >= SETT_CELLS) SetTerrType(x, y, TERRAIN_BORDER);
    }
  }
  for (int t = 0; t < SETTLEMENT_TILES; ++t) {
    const int u = 3 * (t % 6);
    const int v = 3 * (t / 6);
    int code = 0;
    if (g_pBattle != nullptr) {
      code = g_pBattle->snap.terrain[t];
    } else if (aSett != nullptr) {
      code = TileTerrainCode(aSett->settlement[t].groundType);
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) SetTerrType(u + i, v + j, code);
    }
    int r = 0;
    if (g_pBattle != nullptr) {
      if (isCombatReplay == 0) {
        r = aSett != nullptr ? aSett->settlement[t].roads : 0;
        g_pBattle->roads[t] = static_cast<int16_t>(r);
      }
      r = g_pBattle->roads[t];
    } else if (aSett != nullptr) {
      r = aSett->settlement[t].roads;
    }
    if (r != 0 && r != 2 && r != 4) SetRoad(u, v, 1);
    if ((r & 4) != 0) {
      SetRoad(u, v + 1, 1);
      SetRoad(u, v + 2, 1);
    }
    if (r == 1) SetRoad(u, v + 1, 1);
    if ((r & 2) != 0) {
      SetRoad(u + 1, v, 1);
      SetRoad(u + 2, v, 1);
    }
    if (r == 8) SetRoad(u + 1, v, 1);
  }
}

// --- classification -----------------------------------------------------------------------------

namespace {

const UNIT_STATS& Stats(int type) { return unitStats[IsUnitType(type) ? type : NO_UNIT]; }
int WClass(const WARRIOR* w) { return Stats(w->type).unitClass; }
int WStyle(const WARRIOR* w) { return Stats(w->type).moveStyle; }

}  // namespace

int IsMissile(const tagArmy* army) { return ClassOf(army) == UC_MISSILE ? 1 : 0; }
int HasTargetComputer(const WARRIOR* w) {
  return IsFort(w) && BattleSeatKnows(w->owner, TARGETTING_COMPUTERS) ? 1 : 0;
}
int HasPsiHelmet(const WARRIOR* w) { return BattleSeatKnows(w->owner, PSI_HELMET); }

tagArmy* WarriorUnit(const WARRIOR* w) {
  if (w->pParent == nullptr || IsFort(w) || IsMine(w) || w->type == MILITIA) return nullptr;
  return static_cast<tagArmy*>(w->pParent);
}
tagBuilding* WarriorFortBuilding(const WARRIOR* w) {
  return IsFort(w) ? static_cast<tagBuilding*>(w->pParent) : nullptr;
}

// --- statistics ---------------------------------------------------------------------------------

namespace {

// The ability row that strengthens a class's attack; its defence row is the next one. Artillery
// and amphibious vehicles fight as armour, other ground classes as infantry, mines as missiles.
int AttackRow(int cls) {
  switch (MediumOfClass(cls)) {
    case UnitMedium::kLand: return cls == UC_ARTILLERY ? 35 : 29;
    case UnitMedium::kAmphibious: return 35;
    case UnitMedium::kAir: return 37;
    case UnitMedium::kSea: return 39;
    case UnitMedium::kMissile: return 41;
    case UnitMedium::kFixed: return cls == UC_FORT ? 43 : 41;
    default: return -1;
  }
}

// Sea colonizers defend as the ground troops they carry.
int DefenceRow(int cls) {
  if (cls == UC_SEA_COLONIZER) return 30;
  const int row = AttackRow(cls);
  return row < 0 ? -1 : row + 1;
}

int Strength(const WARRIOR* w, int base, int row) {
  int v = base;
  if (WarriorBerserk(w) != 0 || WarriorJuggernaut(w) != 0) v *= 2;
  if (row >= 0) v += Ability(w, row);
  if (w->isUnderPaid != 0) v >>= 1;
  return std::max(v, 1);
}

// A target the mind powers work on: a warrior that is no missile and no fort.
bool MindTarget(const WARRIOR* w) {
  return w->type == GENERAL && w->pTarget != nullptr && !IsMissile(w->pTarget) && !IsFort(w->pTarget);
}

}  // namespace

int WarriorBerserk(const WARRIOR* w) {
  return WClass(w) == UC_TROOPER && w->orders == 1 ? Ability(w, 33) : 0;
}
int WarriorJuggernaut(const WARRIOR* w) {
  return WClass(w) == UC_TROOPER && w->orders == 2 ? Ability(w, 34) : 0;
}
// The battle asks for the same few statistics of every warrior many times a round. Within one
// battle they depend only on the warrior's owner, orders and target (everything else it reads
// is fixed at set-up or in the battle's copy of the world), so they are kept per pool slot and
// worked out again when one of those changes or another battle begins.
namespace {

struct StatMemo {
  uint32_t generation = 0;
  uint8_t owner = 0;
  uint8_t orders = 0;
  const WARRIOR* target = nullptr;
  int32_t att = 0;
  int32_t def = 0;
  int32_t rof = 0;
  bool hasAtt = false;
  bool hasDef = false;
  bool hasRof = false;
};
StatMemo s_memo[WARRIOR_POOL_SIZE];
uint32_t s_memoGeneration = 1;

StatMemo* MemoOf(const WARRIOR* w) {
  if (s_liveStats != 0 || g_pBattle == nullptr) return nullptr;
  if (w < g_aFreeList || w >= g_aFreeList + WARRIOR_POOL_SIZE) return nullptr;
  StatMemo& m = s_memo[w - g_aFreeList];
  if (m.generation != s_memoGeneration || m.owner != w->owner || m.orders != w->orders ||
      m.target != w->pTarget) {
    m = StatMemo{};
    m.generation = s_memoGeneration;
    m.owner = w->owner;
    m.orders = w->orders;
    m.target = w->pTarget;
  }
  return &m;
}

template <typename Fn>
int Memoized(const WARRIOR* w, int32_t StatMemo::*value, bool StatMemo::*has, Fn compute) {
  StatMemo* m = MemoOf(w);
  if (m == nullptr) return compute();
  if (!(m->*has)) {
    m->*value = compute();
    m->*has = true;
  }
  return m->*value;
}

}  // namespace

void ForgetBattleStats() { ++s_memoGeneration; }

int WarriorAttStr(const WARRIOR* w) {
  return Memoized(w, &StatMemo::att, &StatMemo::hasAtt,
                  [w] { return Strength(w, Stats(w->type).attStr, AttackRow(WClass(w))); });
}
int WarriorDefStr(const WARRIOR* w) {
  return Memoized(w, &StatMemo::def, &StatMemo::hasDef,
                  [w] { return Strength(w, Stats(w->type).defStr, DefenceRow(WClass(w))); });
}
int HasPowerCells(const WARRIOR* w) { return BattleSeatKnows(w->owner, POWER_CELLS); }

int WarriorMindBlastStr(const WARRIOR* w) { return MindTarget(w) ? Ability(w, 31) : 0; }
int WarriorMindControlStr(const WARRIOR* w) {
  return MindTarget(w) && w->pTarget->type != MILITIA ? Ability(w, 32) : 0;
}

int WarriorSpeed(const WARRIOR* w) {
  int v = Stats(w->type).speed + Ability(w, 46);
  if (w->orders == ORDERS_AVOID_MINES) v *= 2;
  if (WarriorJuggernaut(w) != 0) v /= 2;
  if (HasPowerCells(w) != 0) v -= std::max(v * 25 / 100, 1);
  return std::max(v, 0);
}

int WarriorROF(const WARRIOR* w) {
  return Memoized(w, &StatMemo::rof, &StatMemo::hasRof, [w] {
    int v = Stats(w->type).rof;
    if (WarriorMindControlStr(w) != 0 || WarriorMindBlastStr(w) != 0) v *= 2;
    if (HasPowerCells(w) != 0) v -= std::max(v * 10 / 100, 1);
    if (w->orders == ORDERS_AVOID_MINES) v += 1;
    return std::max(v, -1);
  });
}

int WarriorRange(const WARRIOR* w) {
  if (WarriorJuggernaut(w) != 0) return 2;
  const int control = WarriorMindControlStr(w);
  int v = control != 0 ? control : Stats(w->type).range;
  if (WarriorMindBlastStr(w) != 0) v *= v;
  return std::max(v, 0);
}

int WarriorAccuracy(const WARRIOR* w) {
  if (WarriorJuggernaut(w) != 0) return 100;
  const int v = 50 + 15 * GetLevel(w->exp) + Ability(w, 45) +
                skillAccuracyModifier[BattleSkill(w->owner)];
  return std::min(v, 100);
}

void ArmyToWarrior(const tagArmy* army, WARRIOR* warrior) {
  *warrior = WARRIOR{};
  warrior->type = army->type;
  warrior->owner = static_cast<uint8_t>(army->owner);
  warrior->origOwner = warrior->owner;
  warrior->exp = static_cast<int16_t>(std::min<int>(army->experience, 1000));
  warrior->orders = static_cast<uint8_t>(army->orders);
  warrior->pTarget = nullptr;
  const int owner = army->owner;
  warrior->isUnderPaid = IsSeat(owner) && (player[owner].eventFlags & 3) != 0 ? 255 : 0;
}

namespace {

template <typename Fn>
int ArmyStat(const tagArmy* army, Fn fn) {
  LiveStats live;
  WARRIOR w;
  ArmyToWarrior(army, &w);
  return fn(&w);
}

}  // namespace

int ArmyAttackStr(const tagArmy* army) { return ArmyStat(army, WarriorAttStr); }
int ArmyDefenceStr(const tagArmy* army) { return ArmyStat(army, WarriorDefStr); }
int ArmySpeed(const tagArmy* army) { return ArmyStat(army, WarriorSpeed); }
int ArmyRange(const tagArmy* army) { return ArmyStat(army, WarriorRange); }
int ArmyROF(const tagArmy* army) { return ArmyStat(army, WarriorROF); }
int ArmyAccuracy(const tagArmy* army) { return ArmyStat(army, WarriorAccuracy); }
int ArmyBerserk(const tagArmy* army) { return ArmyStat(army, WarriorBerserk); }
int ArmyJuggernaut(const tagArmy* army) { return ArmyStat(army, WarriorJuggernaut); }

// --- pieces -------------------------------------------------------------------------------------

namespace {

// Takes the piece at the ring's head (none when the head has reached the tail) and appends it,
// zeroed, to the battle's list.
template <typename Piece, size_t N>
Piece* TakePiece(Piece (&pool)[N], int32_t& head, int32_t tail, Piece*& first, Piece*& last) {
  if (g_pBattle == nullptr || head == tail) return nullptr;
  Piece* p = &pool[head];
  head = (head + 1) % static_cast<int32_t>(N);
  *p = Piece{};
  if (last != nullptr) {
    last->pNext = p;
  } else {
    first = p;
  }
  last = p;
  return p;
}

WARRIOR* TakeWarrior() {
  if (g_pBattle == nullptr) return nullptr;
  return TakePiece(g_aFreeList, g_iFreeHead, g_iFreeTail, g_pBattle->pHeadWarrior,
                   g_pBattle->pTailWarrior);
}

BLDG* TakeBldg() {
  if (g_pBattle == nullptr) return nullptr;
  return TakePiece(g_aFreeBldgList, g_iFreeBldgHead, g_iFreeBldgTail, g_pBattle->pHeadBldg,
                   g_pBattle->pTailBldg);
}

// What a new warrior is made from.
struct WarriorSource {
  int type = 0;
  int owner = -1;
  int orders = 0;
  int experience = 0;
  int damage = 0;
  int retreat = 0;
  void* parent = nullptr;
  bool fixedPos = false;  // forts stand on their building
  int x = 0;
  int y = 0;
};

int StartDelayMove(const WARRIOR* w) { return DelayByte(WarriorSpeed(w)); }
int StartDelayShoot(const WARRIOR* w) { return DelayByte(WarriorROF(w)); }

bool OccupiesCell(const WARRIOR* w) {
  return !(WStyle(w) == FLYS || IsMine(w) || w->type == MILITIA || IsFort(w));
}

void CountSide(const WARRIOR* w) {
  if (IsMine(w)) return;
  if (IsAttacker(w)) {
    ++g_numAttackers;
  } else {
    ++g_numDefenders;
  }
}

// The start state of a warrior as current state.
void StartState(WARRIOR* w) {
  w->isAlive = 1;
  w->owner = w->origOwner;
  w->xPos = w->xOldPos = w->xPosOrig;
  w->yPos = w->yOldPos = w->yPosOrig;
  w->dir = w->dirOrig;
  w->damage = w->origDmg;
  w->pTarget = nullptr;
  w->pTargetBldg = nullptr;
  w->nextMove = static_cast<uint8_t>(StartDelayMove(w));
  w->nextShoot = static_cast<uint8_t>(StartDelayShoot(w));
  w->numIter = 0;
}

WARRIOR* NewWarrior(const WarriorSource& src) {
  WARRIOR* w = TakeWarrior();
  if (w == nullptr) return nullptr;
  w->type = src.type;
  w->origOwner = static_cast<uint8_t>(src.owner);
  w->owner = w->origOwner;
  if (IsSeat(src.owner)) g_pBattle->participants |= static_cast<uint8_t>(1 << src.owner);
  w->orders = static_cast<uint8_t>(src.orders);
  if (IsDefender(w) && w->orders == ORDERS_JUGGERNAUT) w->orders = ORDERS_ATTACK_ALL;
  w->exp = static_cast<int16_t>(std::min(src.experience, 1000));
  w->origDmg = static_cast<int16_t>(src.damage);
  // The defence it retreats by is the one it fights with, so an unpaid army's is halved first.
  w->isUnderPaid = IsSeat(src.owner) && (player[src.owner].eventFlags & 3) != 0 ? 255 : 0;
  const int retreat = std::max(src.retreat, 0);
  int maxDmg = (WarriorDefStr(w) * retreat + 50) / 100;
  if (retreat > 0) maxDmg = std::max(maxDmg, 1);
  w->maxDmg = static_cast<int16_t>(maxDmg);
  w->pParent = src.parent;
  if (src.fixedPos) {
    w->xPosOrig = src.x;
    w->yPosOrig = src.y;
  } else {
    GetStartPos(w);
  }
  FixStartDir(w);
  StartState(w);
  w->retreatTerr = static_cast<int16_t>(SetRetreat(w));
  if (IsMissile(w)) {
    w->maxDmg = static_cast<int16_t>(WarriorDefStr(w));
    if (BattleSeatKnows(w->owner, TARGETTING_COMPUTERS) == 0) w->orders = ORDERS_ATTACK_FORTS;
  }
  SetCommanderFlags(w);
  if (OccupiesCell(w)) SetOccupied(w->xPos, w->yPos);
  CountSide(w);
  return w;
}

// Start index scan of GetStartPos: from start to the table's end, the first cell a mover of the
// warrior's style can stand on cheaply; else count modulo the table.
int PickStartEntry(const WARRIOR* w, const START_TABLE& table, int count, int start) {
  const int style = WStyle(w);
  g_moveStyle = style == FLYS ? GROUND : style;
  g_isAttacker = 0;
  for (int i = start; i < table.count; ++i) {
    if (GetWeight(table.x[i], table.y[i]) <= 18) return i;
  }
  return count % table.count;
}

int UnitGlobalId(const WARRIOR* w) {
  const tagArmy* a = WarriorUnit(w);
  return a != nullptr ? a->globalID : 0;
}

}  // namespace

WARRIOR* AddWarrior(tagArmy* pParent) {
  if (g_pBattle == nullptr || pParent == nullptr || !IsUnitType(pParent->type)) return nullptr;
  if (UnitSpying(pParent)) return nullptr;
  if (IsMissile(pParent) && pParent->owner == g_pBattle->idDef) return nullptr;
  WarriorSource src;
  src.type = pParent->type;
  src.owner = pParent->owner;
  src.orders = pParent->orders;
  src.experience = pParent->experience;
  src.damage = pParent->damage;
  src.retreat = pParent->retreat;
  src.parent = pParent;
  return NewWarrior(src);
}

BLDG* AddBuilding(tagBuilding* pParent) {
  if (g_pBattle == nullptr || pParent == nullptr || !IsBuildingType(pParent->type)) return nullptr;
  const int type = pParent->type;
  const int size = BuildingSize(type);
  const int pos = pParent->position;
  if (pos < 0 || pos >= SETTLEMENT_TILES) return nullptr;  // a damaged record anchors nowhere
  const int x = 3 * (pos % 6) + 1;
  const int y = 3 * (pos / 6) + 1 - 3 * (size - 1);
  if (type == SEA_PLATFORM) {
    SetPlatform(x, y);
  } else {
    SetBuilding(x, y, size);
  }
  const int idDef = g_pBattle->idDef;
  const bool isFortBldg = buildingStats[type].buildingClass == CLASS_FORT;
  const bool active = (pParent->flags & BLDG_FLAG_ON) != 0;
  // A fort of an unowned territory has nobody to man it: it stands as a plain building.
  if (isFortBldg && pParent->laborToComplete == 0 && active && IsSeat(idDef)) {
    WarriorSource src;
    src.type = type == SEA_FORT_BLDG ? SEA_FORT_UNIT : type - 10;
    src.owner = idDef;
    src.orders = ORDERS_COMBAT_SUPPORT;
    src.retreat = 100;
    src.parent = pParent;
    src.fixedPos = true;
    src.x = x;
    src.y = y;
    NewWarrior(src);
    return nullptr;
  }
  BLDG* b = TakeBldg();
  if (b == nullptr) return nullptr;
  b->pParent = pParent;
  b->type = static_cast<int16_t>(type);
  b->xPos = x;
  b->yPos = y;
  b->whoBuilt = static_cast<uint8_t>(pParent->whoBuilt);
  COST cost{};
  GetBuildingCost(IsSeat(idDef) ? &player[idDef] : nullptr, type,
                  g_pBattle->pTerr != nullptr ? g_pBattle->pTerr->baseTerrain : 0, &cost);
  const int toughness = buildingStats[type].toughness;
  const int64_t full = cost.labor;
  if (full <= 0) {
    b->maxDmg = static_cast<int16_t>(toughness);
  } else {
    const int64_t left = std::clamp<int64_t>(pParent->laborToComplete, 0, full);
    b->maxDmg = static_cast<int16_t>(toughness * (full - left) / full);
  }
  if (pParent->laborToComplete == 0) {
    b->constType = static_cast<int16_t>(isFortBldg && !active ? -2 : 0);
  } else {
    b->constType = static_cast<int16_t>(2 * GetConstructionType(pParent));
  }
  return b;
}

void AddMines(int pNum, tagTer* pTerr) {
  if (g_pBattle == nullptr || !IsSeat(pNum) || pTerr == nullptr) return;
  const int count = g_pBattle->isSettBattle != 0 ? 12 : 6;
  const int type = IsSeaTerritory(*pTerr) ? SEA_MINE : LAND_MINE;
  for (int i = 0; i < count; ++i) {
    WarriorSource src;
    src.type = type;
    src.owner = pNum;
    src.retreat = 100;
    NewWarrior(src);
  }
}

void AddMilitia(BLDG* pBldg) {
  if (g_pBattle == nullptr || pBldg == nullptr || pBldg->pParent == nullptr) return;
  const int idDef = g_pBattle->idDef;
  if (!IsSeat(idDef)) return;
  const int workers = TotalLabor(static_cast<const tagBuilding*>(pBldg->pParent));
  for (int n = 0; n < workers; ++n) {
    WarriorSource src;
    src.type = MILITIA;
    src.owner = idDef;
    src.retreat = 100;
    WARRIOR* w = NewWarrior(src);
    if (w == nullptr) return;
    int x = pBldg->xPos;
    int y = pBldg->yPos;
    auto freeCell = [](int cx, int cy) {
      return cx >= 0 && cx < SETT_CELLS && cy >= 0 && cy < SETT_CELLS && IsOccupied(cx, cy) == 0;
    };
    bool found = freeCell(x, y);
    for (int step = 1; step <= 35 && !found; ++step) {
      const int sign = (step % 2 != 0) ? -1 : 1;
      for (int i = 0; i < step && !found; ++i) {
        y += sign;
        found = freeCell(x, y);
      }
      for (int i = 0; i < step && !found; ++i) {
        x += sign;
        found = freeCell(x, y);
      }
    }
    for (int i = 0; i < 36 && !found; ++i) {
      --y;
      found = freeCell(x, y);
    }
    if (!found) {  // a full settlement: the militia keeps its start cell
      SetOccupied(w->xPos, w->yPos);
      continue;
    }
    w->xPosOrig = w->xPos = w->xOldPos = x;
    w->yPosOrig = w->yPos = w->yOldPos = y;
    SetOccupied(x, y);
  }
}

void GetStartPos(WARRIOR* w) {
  if (g_pBattle == nullptr) return;
  if (IsMine(w)) {
    const bool mountain = g_pBattle->snap.baseTerrain == TERRAIN_MOUNTAINS;
    const bool sett = g_pBattle->isSettBattle != 0;
    for (;;) {
      const int x = CombatRandom(36) - 9;
      const int y = CombatRandom(36) - 9;
      if (IsInBounds(x, y) == 0) continue;
      const bool inside = x >= 0 && x < SETT_CELLS && y >= 0 && y < SETT_CELLS;
      if (inside == sett) continue;
      if (mountain && (x < 0 || y < 0)) continue;
      w->xPosOrig = x;
      w->yPosOrig = y;
      return;
    }
  }
  if (IsMissile(w)) {
    switch (GetAttackDir(w)) {
      case DIR_NORTH: w->xPosOrig = 9; w->yPosOrig = -POS_OFF_MAP; w->dirOrig = DIR_SOUTH; break;
      case DIR_SOUTH: w->xPosOrig = 9; w->yPosOrig = POS_OFF_MAP; w->dirOrig = DIR_NORTH; break;
      case DIR_WEST: w->xPosOrig = -POS_OFF_MAP; w->yPosOrig = 9; w->dirOrig = DIR_EAST; break;
      default: w->xPosOrig = POS_OFF_MAP; w->yPosOrig = 9; w->dirOrig = DIR_WEST; break;
    }
    return;
  }
  const int low = UnitGlobalId(w) & 3;
  if (IsAttacker(w)) {
    int side = SIDE_EAST;
    uint8_t facing = DIR_WEST;
    switch (GetAttackDir(w)) {
      case DIR_NORTH: side = SIDE_NORTH; facing = DIR_SOUTH; break;
      case DIR_SOUTH: side = SIDE_SOUTH; facing = DIR_NORTH; break;
      case DIR_WEST: side = SIDE_WEST; facing = DIR_EAST; break;
      default: break;
    }
    const START_TABLE& table = attStart[side];
    const int count = static_cast<int>(g_numAttackers);
    const int i = PickStartEntry(w, table, count, count + low);
    w->xPosOrig = table.x[i];
    w->yPosOrig = table.y[i];
    w->dirOrig = facing;
    if (g_pBattle->isSettBattle != 0 && (WClass(w) == UC_BOMBER || w->type == AIR_COMMAND)) {
      switch (side) {
        case SIDE_NORTH: w->yPosOrig -= 5; break;
        case SIDE_EAST: w->xPosOrig += 5; break;
        case SIDE_SOUTH: w->yPosOrig += 5; break;
        default: w->xPosOrig -= 5; break;
      }
    }
    return;
  }
  // A defender takes a side attackers come from. With none in front (every attacker was left
  // out) the drawing would never end: it takes the east.
  static constexpr uint8_t kSideBit[4] = {DIR_EAST, DIR_WEST, DIR_NORTH, DIR_SOUTH};
  int side = SIDE_EAST;
  if (g_pBattle->front != 0) {
    do {
      side = CombatRandom(4);
    } while ((g_pBattle->front & kSideBit[side]) == 0);
  }
  const START_TABLE& table = defStart[side];
  const int count = static_cast<int>(g_numDefenders);
  const int i = PickStartEntry(w, table, count, count + low);
  w->xPosOrig = table.x[i];
  w->yPosOrig = table.y[i];
  w->dirOrig = kSideBit[side];
}

void FixStartDir(WARRIOR* w) {
  if (IsDefender(w) && WStyle(w) == FLYS) w->dirOrig = DIR_EAST;
}

int AttackDir(tagTer* tHome, tagTer* tTarg, int isMissile) {
  // The planet tile of a territory's military base; a territory without one is compared as if
  // it stood on the other's tile.
  auto baseTile = [](const tagTer* t, int* x, int* y) {
    if (t == nullptr) return false;
    const int i = t->milBaseTile;
    if (i < 0 || i >= ListedTileCount(*t)) return false;
    const TILE* tile = ListedTile(*t, i);
    if (tile == nullptr) return false;
    *x = TileColumn(tile);
    *y = TileRow(tile);
    return true;
  };
  int hx = 0, hy = 0, tx = 0, ty = 0;
  const bool home = baseTile(tHome, &hx, &hy);
  const bool targ = baseTile(tTarg, &tx, &ty);
  if (!home || !targ) {
    hx = tx;
    hy = ty;
  }
  int dir;
  if (std::abs(hx - tx) > std::abs(hy - ty)) {
    dir = hx > tx ? DIR_EAST : DIR_WEST;
  } else {
    dir = hy > ty ? DIR_SOUTH : DIR_NORTH;
  }
  if (tTarg != nullptr && tTarg->baseTerrain == TERRAIN_MOUNTAINS && isMissile == 0) {
    if (dir == DIR_NORTH) dir = DIR_EAST;
    if (dir == DIR_WEST) dir = DIR_SOUTH;
  }
  return dir;
}

int GetAttackDir(WARRIOR* w) {
  if (g_pBattle == nullptr || IsDefender(w)) return 0;
  const tagArmy* a = WarriorUnit(w);
  tagTer* home = a != nullptr ? ResolveTerritory(a->homeTerritory) : nullptr;
  const int dir = AttackDir(home, g_pBattle->pTerr, IsMissile(w));
  g_pBattle->front |= static_cast<uint8_t>(dir);
  return dir;
}

int SetRetreat(WARRIOR* w) {
  if (g_pBattle == nullptr) return -1;
  if (w->type == MILITIA || IsFort(w) || IsMissile(w) || IsMine(w) || WarriorBerserk(w) != 0) {
    return -1;
  }
  const tagArmy* a = WarriorUnit(w);
  if (a == nullptr) return -1;
  if (WStyle(w) == FLYS) {
    // A flyer goes back where it started; one without a start (a damaged save) stays to the end.
    const tagTer* start = ResolveTerritory(a->startTerritory);
    return start != nullptr ? start->tNum : -1;
  }
  const tagTer* battleTer = g_pBattle->pTerr;
  if (battleTer == nullptr) return -1;
  const int owner = w->owner;
  for (int u = 1; u <= LastTerritoryNumber(); ++u) {
    if (!IsConnected(*battleTer, u)) continue;
    tagTer* t = &territory[u];
    if (!IsRealTerritory(*t) || t->owner != owner) continue;
    if (RoomForUnit(t, w->type) == 0) continue;
    if (WClass(w) == UC_BOMBER || w->type == AIR_COMMAND) {
      const int reach = IsSeat(owner) ? PACKED_GET(t->whichPlanesReach, owner) : PLANE3 + 1;
      if (WClass(w) == UC_BOMBER ? w->type < reach : reach > PLANE2) continue;
    }
    bool hostile = false;
    ForEachInList(InvadersOf(t), [&](tagArmy* inv) {
      if (!UnitSpying(inv) && inv->owner != owner && HasPactType(owner, inv->owner, ALLIANCE_MILITARY) == 0) {
        hostile = true;
      }
    });
    if (!hostile) return u;
  }
  return -1;
}

void SetCommanderFlags(WARRIOR* w) {
  if (g_pBattle == nullptr || !IsSeat(w->owner)) return;
  switch (w->type) {
    case GENERAL: g_pBattle->isCommanderPresent[w->owner] = 1; break;
    case SEA_COMMAND: g_pBattle->isSCPresent[w->owner] = 1; break;
    case AIR_COMMAND: g_pBattle->isACPresent[w->owner] = 1; break;
    case MEDIC: g_pBattle->isMedicPresent[w->owner] = 1; break;
    default: break;
  }
}

void RestoreWarrior(WARRIOR* w) {
  StartState(w);
  SetCommanderFlags(w);
  if (!(WStyle(w) == FLYS || IsMine(w) || IsFort(w))) SetOccupied(w->xPos, w->yPos);
  CountSide(w);
}
