#include "engine/military/battle_simulation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"

BATTLE* g_pBattle = nullptr;
uint32_t g_currRound = 0;
uint32_t g_lastRound = NO_ROUND;
uint32_t g_numAttackers = 0;
uint32_t g_numDefenders = 0;
int32_t g_combatSeed = 0;
uint32_t g_dist = 9999;
int32_t g_moveStyle = GROUND;
int32_t g_isAttacker = 0;
uint32_t g_missileVolley = 0;
WARRIOR* g_pTmpHead = nullptr;
uint16_t g_aWeights[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];
std::function<void(const BattleRoundDigest&)> g_battleRoundHook;

const int MOVE_WEIGHT[8] = {2, 4, 5, 8, 10, 30, 20, 20};
const int MOVE_ADJUST[8] = {0, 0, 0, 1, 2, 6, 4, 2};
const int X_MOVE[4] = {0, 1, 0, -1};
const int Y_MOVE[4] = {-1, 0, 1, 0};

namespace {

// The eight facings clockwise from north.
constexpr uint8_t kCompass[8] = {DIR_NORTH,      DIR_NORTH_EAST, DIR_EAST,  DIR_SOUTH_EAST,
                                 DIR_SOUTH,      DIR_SOUTH_WEST, DIR_WEST,  DIR_NORTH_WEST};

constexpr int CompassIndex(int code) {
  for (int i = 0; i < 8; ++i) {
    if (kCompass[i] == code) return i;
  }
  return -1;
}

constexpr std::array<std::array<uint8_t, NUM_DIR_CODES>, NUM_DIR_CODES> MakeResult() {
  std::array<std::array<uint8_t, NUM_DIR_CODES>, NUM_DIR_CODES> r{};
  for (int d = 0; d < NUM_DIR_CODES; ++d) {
    for (int w = 0; w < NUM_DIR_CODES; ++w) {
      const int id = CompassIndex(d);
      const int iw = CompassIndex(w);
      if (id < 0 || iw < 0) continue;
      const int clockwise = (iw - id + 8) % 8;
      if (clockwise == 0) {
        r[d][w] = static_cast<uint8_t>(d);
      } else if (clockwise <= 4) {  // opposite: clockwise as well
        r[d][w] = kCompass[(id + 1) % 8];
      } else {
        r[d][w] = kCompass[(id + 7) % 8];
      }
    }
  }
  return r;
}

constexpr auto kResult = MakeResult();

}  // namespace

const uint8_t RESULT[NUM_DIR_CODES][NUM_DIR_CODES] = {
#define KROW(i)                                                                                   \
  {kResult[i][0], kResult[i][1], kResult[i][2], kResult[i][3],  kResult[i][4],  kResult[i][5],    \
   kResult[i][6], kResult[i][7], kResult[i][8], kResult[i][9],  kResult[i][10], kResult[i][11],   \
   kResult[i][12]}
    KROW(0), KROW(1), KROW(2), KROW(3), KROW(4), KROW(5), KROW(6),
    KROW(7), KROW(8), KROW(9), KROW(10), KROW(11), KROW(12),
#undef KROW
};

const uint8_t TRAFFIC[NUM_DIR_CODES] = {
    0,               // 0
    DIR_NORTH_EAST,  // north
    DIR_SOUTH_EAST,  // east
    DIR_EAST,        // north-east
    DIR_SOUTH_EAST,  // south
    0,               // 5
    DIR_EAST,        // south-east
    0,               // 7
    DIR_NORTH_WEST,  // west
    DIR_NORTH,       // north-west
    0,               // 10
    0,               // 11
    DIR_SOUTH,       // south-west
};

// --- generator ----------------------------------------------------------------------------------

void CombatSRand(int32_t seed) { g_combatSeed = seed; }

int CombatRandom(int max) {
  const uint32_t next = static_cast<uint32_t>(g_combatSeed) * 1103515245u + 12345u;
  g_combatSeed = static_cast<int32_t>(next);
  if (max <= 0) return 0;
  return static_cast<int>((next >> 16) % static_cast<uint32_t>(max));
}

void ResetBattleCounters() {
  g_currRound = 0;
  g_lastRound = NO_ROUND;
  g_numAttackers = 0;
  g_numDefenders = 0;
  g_pTmpHead = nullptr;
  g_missileVolley = 0;
  g_dist = 9999;
  ForgetBattleStats();
}

// --- small helpers ------------------------------------------------------------------------------

namespace {

bool Replay() { return isCombatReplay != 0; }

const UNIT_STATS& Stats(int type) { return unitStats[IsUnitType(type) ? type : NO_UNIT]; }
int WClass(const WARRIOR* w) { return Stats(w->type).unitClass; }
int WStyle(const WARRIOR* w) { return Stats(w->type).moveStyle; }
bool Flies(const WARRIOR* w) { return WStyle(w) == FLYS; }

int Sign(int v) { return (v > 0) - (v < 0); }
int StepX(int dir) { return ((dir & DIR_EAST) != 0 ? 1 : 0) - ((dir & DIR_WEST) != 0 ? 1 : 0); }
int StepY(int dir) { return ((dir & DIR_SOUTH) != 0 ? 1 : 0) - ((dir & DIR_NORTH) != 0 ? 1 : 0); }

// Hostile: another seat without a military pact (the battle's copy of the pacts).
bool Hostile(int a, int b) { return a != b && BattleMilitaryPact(a, b) == 0; }

// The seats (bits 0..6) a warrior of owner fights; bit 7 stands for an owner that is no seat.
uint8_t FoesOf(int owner) {
  uint8_t foes = 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (Hostile(owner, s)) foes |= static_cast<uint8_t>(1 << s);
  }
  if (IsSeat(owner)) foes |= 0x80;
  return foes;
}
bool IsFoe(uint8_t foes, int owner) { return ((foes >> (IsSeat(owner) ? owner : 7)) & 1) != 0; }

// The missile destroying itself on its strike, while it does.
const WARRIOR* s_striking = nullptr;

// Counts the changes that can end the fighting (a warrior gone, changing sides or coming onto
// the map), so the shooting need not ask again after every shot that changed none of them.
uint32_t s_fightSerial = 0;

int BldgSide(const BLDG* b) {
  if (b->type == SEA_PLATFORM) return 15;
  return 3 * BuildingSize(b->type) - 1;
}
bool BldgDestroyed(const BLDG* b) { return b->damage >= b->maxDmg; }
int BldgClass(const BLDG* b) {
  return IsBuildingType(b->type) ? buildingStats[b->type].buildingClass : 0;
}

// The cells a living ground or sea warrior holds: its cell and, after a move, the one it left.
void ReleaseCells(const WARRIOR* w) {
  if (Flies(w) || IsMine(w) || IsFort(w)) return;
  SetVacant(w->xPos, w->yPos);
  if (w->xOldPos != w->xPos || w->yOldPos != w->yPos) SetVacant(w->xOldPos, w->yOldPos);
}

void LowerSideCount(const WARRIOR* w) {
  if (IsMine(w)) return;
  uint32_t& n = IsAttacker(w) ? g_numAttackers : g_numDefenders;
  if (n > 0) --n;
}

tagTer* BattleTerritory() { return g_pBattle != nullptr ? g_pBattle->pTerr : nullptr; }

// Removes a building of the battle's settlement while the battle is first fought.
void DeleteSettlementBuilding(const BLDG* b) {
  tagTer* t = BattleTerritory();
  const auto* parent = static_cast<const tagBuilding*>(b->pParent);
  if (t == nullptr || parent == nullptr) return;
  const int pos = parent->position;
  if (BuildingAt(t, pos) != parent) return;  // already gone with something else
  _DeleteBuilding(t, pos);
}

void BoomOver(int x, int y, int side) {
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) CreateBoom(x + i, y + j, 2);
  }
}

}  // namespace

uint8_t DirCode(int dx, int dy) {
  uint8_t d = 0;
  if (dy < 0) d |= DIR_NORTH;
  if (dy > 0) d |= DIR_SOUTH;
  if (dx > 0) d |= DIR_EAST;
  if (dx < 0) d |= DIR_WEST;
  return d;
}

void SetFacing(WARRIOR* w, int x, int y) {
  const uint8_t d = DirCode(Sign(x - w->xPos), Sign(y - w->yPos));
  if (d != 0) w->dir = d;
}

// --- damage, death and retreat ------------------------------------------------------------------

void RemoveSpecialsBonus(WARRIOR* w) {
  if (g_pBattle == nullptr || !IsSeat(w->owner)) return;
  uint8_t* flag = nullptr;
  switch (w->type) {
    case GENERAL: flag = &g_pBattle->isCommanderPresent[w->owner]; break;
    case AIR_COMMAND: flag = &g_pBattle->isACPresent[w->owner]; break;
    case SEA_COMMAND: flag = &g_pBattle->isSCPresent[w->owner]; break;
    case MEDIC: flag = &g_pBattle->isMedicPresent[w->owner]; break;
    default: return;
  }
  const bool retreated = w->xPos == POS_OFF_MAP && w->yPos == POS_OFF_MAP;
  if (!retreated) {
    for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
      if (v != w && v->isAlive != 0 && v->type == w->type && v->owner == w->owner) return;
    }
  }
  *flag = 0;
}

void DamageWarrior(WARRIOR* w, int dmg, int isMindBlast) {
  if (w == nullptr || w->isAlive == 0) return;
  if (g_pBattle != nullptr && IsSeat(w->owner) && g_pBattle->isMedicPresent[w->owner] != 0 &&
      w->type != MILITIA && !IsMissile(w)) {
    dmg /= 2;
  }
  w->damage = static_cast<int16_t>(std::clamp(w->damage + dmg, -32768, 32767));
  if (w->damage < WarriorDefStr(w)) return;
  ++s_fightSerial;
  LowerSideCount(w);
  w->isAlive = 0;
  RemoveSpecialsBonus(w);
  ReleaseCells(w);
  if (IsFort(w)) {
    SetFortMap();
    if (!Replay()) {
      tagTer* t = BattleTerritory();
      const tagBuilding* fort = WarriorFortBuilding(w);
      if (t != nullptr && fort != nullptr && BuildingAt(t, fort->position) == fort) {
        _DeleteBuilding(t, fort->position);
      }
    }
  }
  if (Replay()) {
    // A warhead brought down before it struck falls like a fighter (its strike has a death
    // picture of its own); the type is the view's to read for this call only.
    const int type = w->type;
    const int shownAsBlast = IsMine(w) ? 1 : isMindBlast;
    if (IsMissile(w) && w != s_striking) w->type = PLANE1;
    DestroyAnim(w, shownAsBlast);
    w->type = type;
    if (Flies(w) || IsSeaUnit(w)) KillCritter(w->pAnim);
    if (IsFort(w)) BoomOver(w->xPos, w->yPos, 3 * BuildingSize(w->type == SEA_FORT_UNIT ? SEA_FORT_BLDG : w->type + 10) - 1);
  }
}

void DamageBldg(BLDG* b, int dmg, WARRIOR* attacker) {
  if (b == nullptr || g_pBattle == nullptr || BldgDestroyed(b)) return;
  const int owner = g_pBattle->snap.owner;
  if (BattleSeatKnows(owner, ADVANCED_STRUCTURES) != 0) dmg /= 2;
  b->damage = static_cast<int16_t>(std::clamp(b->damage + dmg, -32768, 32767));
  if (!BldgDestroyed(b)) return;
  const int cls = BldgClass(b);
  if (cls == CLASS_POWER) {
    for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
      if (v->isAlive == 0) continue;
      if (v->xPos >= b->xPos - 1 && v->xPos <= b->xPos + 3 && v->yPos >= b->yPos - 1 &&
          v->yPos <= b->yPos + 3) {
        DamageWarrior(v, 3);
      }
    }
  }
  // A shrine's loss is a change to the game: told once, while the battle is first fought.
  if (cls == CLASS_SHRINE && !Replay() && attacker != nullptr) {
    PlayerDestroyedShrine(attacker->owner, BattleTerritory());
  }
  BLDG* deleted = b;
  if (b->type == SEA_HOUSING) {
    for (BLDG* o = g_pBattle->pHeadBldg; o != nullptr; o = o->pNext) {
      if (o == b || o->type == SEA_SHRINE) continue;
      if (o->type == SEA_PLATFORM) {
        deleted = o;
      } else if (!Replay() && !BldgDestroyed(o)) {
        DeleteSettlementBuilding(o);
      }
      o->damage = std::max(o->damage, o->maxDmg);
    }
    for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
      if (v->isAlive != 0 && v->type == SEA_FORT_UNIT) DamageWarrior(v, 0x7FFF);
    }
  }
  if (!Replay()) {
    // Housing stays, damaged; a SeaHab's fall takes its platform (and what stands on it).
    if (cls != CLASS_HOUSING || deleted != b) DeleteSettlementBuilding(deleted);
  } else {
    int extra = cls == CLASS_POWER ? 2 : 0;
    BoomOver(deleted->xPos - extra, deleted->yPos - extra, BldgSide(deleted) + 2 * extra);
  }
}

void WarriorRetreated(WARRIOR* w) {
  if (w == nullptr || w->isAlive == 0) return;
  ++s_fightSerial;
  w->isAlive = 0;
  LowerSideCount(w);
  // Still on its cell here: a command corps or medic going home leaves its owner's bonus to
  // another of its kind that stays.
  RemoveSpecialsBonus(w);
  ReleaseCells(w);
  w->xPos = POS_OFF_MAP;
  w->yPos = POS_OFF_MAP;
  if (!Replay()) {
    tagArmy* unit = WarriorUnit(w);
    tagTer* dst = w->retreatTerr > 0 ? ResolveTerritory(TerRefFromNumber(w->retreatTerr)) : nullptr;
    if (unit != nullptr && dst != nullptr && unit->type != NO_UNIT) {
      unit->movesLeft = 127;
      unit->dst = TerRef{};
      if (_MoveUnit(unit, dst, nullptr) == 0) w->retreatRefused = 1;
    }
  } else {
    KillCritter(w->pAnim);
    if (WarriorJuggernaut(w) != 0) StopJuggernautYell(w);
  }
  if (w->retreatRefused != 0) w->xPos = POS_RETREAT_FAILED;  // its unit will be lost
}

// --- paths --------------------------------------------------------------------------------------

namespace {

struct PathRing {
  int16_t x[PATH_RING_SIZE];
  int16_t y[PATH_RING_SIZE];
  int head = 0;
  int tail = 0;
  int count = 0;
  uint8_t queued[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];
};
PathRing s_ring;

// The ring's next place after i (head and tail stay within the ring).
inline int RingNext(int i) { return i + 1 == PATH_RING_SIZE ? 0 : i + 1; }

inline void PushCell(int x, int y) {
  if (!OnBattleGrid(x, y) || s_ring.queued[x + 9][y + 9] != 0 || s_ring.count >= PATH_RING_SIZE) return;
  s_ring.queued[x + 9][y + 9] = 1;
  s_ring.x[s_ring.tail] = static_cast<int16_t>(x);
  s_ring.y[s_ring.tail] = static_cast<int16_t>(y);
  s_ring.tail = RingNext(s_ring.tail);
  ++s_ring.count;
}

inline bool PopCell(int& x, int& y) {
  if (s_ring.count == 0) return false;
  x = s_ring.x[s_ring.head];
  y = s_ring.y[s_ring.head];
  s_ring.head = RingNext(s_ring.head);
  --s_ring.count;
  s_ring.queued[x + 9][y + 9] = 0;
  return true;
}

}  // namespace

void Push(int x, int y) { PushCell(x, y); }

int Pop(int* x, int* y) { return PopCell(*x, *y) ? 1 : 0; }

namespace {

inline int WeightOf(int x, int y) {
  if (IsInBounds(x, y) == 0 || IsBuilding(x, y) != 0) return WEIGHT_NONE;
  if (IsOccupied(x, y) != 0 && g_moveStyle != FLYS) return 50;
  const int terrain = CellTerrType(x, y);
  auto ground = [&]() {
    int w = 1;
    if (IsRoad(x, y) == 0) {
      w = terrain == TERRAIN_PLATFORM_WATER ? 2 : (terrain < 8 ? MOVE_WEIGHT[terrain] : 50);
    }
    // The forts' fire covers roads as much as open ground.
    if (g_isAttacker != 0) w += FortWeight(x, y);
    return w;
  };
  switch (g_moveStyle) {
    case GROUND: return ground();
    case FLOATS: return terrain == TERRAIN_WATER ? 1 : 50;
    case FLYS: return 1;
    case AMPHIB:
      if (g_pBattle != nullptr && g_pBattle->snap.baseTerrain == TERRAIN_SEA) return 1;
      return ground();
    default: return 50;
  }
}

}  // namespace

int GetWeight(int x, int y) { return WeightOf(x, y); }

namespace {

// The search's own copy of the map with a border of cells that do not exist, one number per
// cell: a step from any cell of the map lands on a cell of this copy, so a step needs no test
// of the grid's edge.
constexpr int kPaddedSide = BATTLE_MAP_SIZE + 2;
constexpr int kPaddedCells = kPaddedSide * kPaddedSide;
constexpr int PaddedCell(int x, int y) { return (x + 10) * kPaddedSide + (y + 10); }
constexpr std::array<uint8_t, kPaddedCells> MakePaddedInBounds() {
  std::array<uint8_t, kPaddedCells> m{};
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) m[PaddedCell(x, y)] = IN_BOUNDS[x + 9][y + 9];
  }
  return m;
}
constexpr auto kPaddedInBounds = MakePaddedInBounds();

// The search's buckets: cells waiting to be settled, kept by their weight modulo kBuckets. No
// cell that can be entered costs kBuckets or more to enter, so the waiting weights span fewer
// than kBuckets values and one bucket never holds two weights.
constexpr int kBuckets = 512;
// Each cell enters a bucket only when its weight falls, at most once per neighbour.
constexpr int kMaxWaiting = 4 * kPaddedCells + 1;

struct PathSearch {
  uint16_t weight[kPaddedCells];
  uint16_t enter[kPaddedCells];
  int16_t bucketHead[kBuckets];
  int16_t waitingCell[kMaxWaiting];
  uint16_t waitingWeight[kMaxWaiting];
  int16_t waitingNext[kMaxWaiting];
};
PathSearch s_search;

// The weight of entering a cell for each of the 256 map bytes (building, occupied, road,
// terrain), before the fort weight, and whether the fort weight is added.
struct EnterTable {
  int moveStyle = -1;
  int isAttacker = -1;
  bool seaBase = false;
  uint16_t base[256];
  uint8_t fortMask[256];  // 0xFF where the fort weight is added, else 0
};
EnterTable s_enterTable;

// The table of the 256 map bytes for the moving warrior's kind; it follows only from the move
// style, the side and the battle's base terrain, so it is made again only when one of those
// differs from the last search's.
const EnterTable& EnterTableFor(int moveStyle, int isAttacker, bool seaBase) {
  EnterTable& t = s_enterTable;
  if (t.moveStyle == moveStyle && t.isAttacker == isAttacker && t.seaBase == seaBase) return t;
  t.moveStyle = moveStyle;
  t.isAttacker = isAttacker;
  t.seaBase = seaBase;
  uint16_t* base = t.base;
  uint8_t* fortMask = t.fortMask;
  for (int b = 0; b < 256; ++b) {
    const int terrain = b >> 4;
    int w = 50;
    bool addsFort = false;
    if ((b & CELL_BUILDING) != 0) {
      w = WEIGHT_NONE;
    } else if ((b & CELL_OCCUPIED) != 0 && moveStyle != FLYS) {
      w = 50;
    } else {
      int ground = 1;
      if ((b & CELL_ROAD) == 0) {
        ground = terrain == TERRAIN_PLATFORM_WATER ? 2 : (terrain < 8 ? MOVE_WEIGHT[terrain] : 50);
      }
      const bool groundAddsFort = isAttacker != 0;
      switch (moveStyle) {
        case GROUND: w = ground; addsFort = groundAddsFort; break;
        case FLOATS: w = terrain == TERRAIN_WATER ? 1 : 50; break;
        case FLYS: w = 1; break;
        case AMPHIB:
          if (seaBase) {
            w = 1;
          } else {
            w = ground;
            addsFort = groundAddsFort;
          }
          break;
        default: w = 50; break;
      }
    }
    base[b] = static_cast<uint16_t>(w);
    fortMask[b] = addsFort ? 0xFF : 0;
  }
  return t;
}

// The weight of entering each cell, as WeightOf gives it, for every cell of the map at once: a
// cell's weight follows from its map byte (building, occupied, road, terrain) and its fort
// weight. Cells outside the bounds get a weight too, but the search never enters them.
void FillEnterWeights(PathSearch& p) {
  const bool seaBase = g_pBattle != nullptr && g_pBattle->snap.baseTerrain == TERRAIN_SEA;
  const EnterTable& t = EnterTableFor(g_moveStyle, g_isAttacker != 0 ? 1 : 0, seaBase);
  const uint16_t* base = t.base;
  const uint8_t* fortMask = t.fortMask;
  for (int x = 0; x < BATTLE_MAP_SIZE; ++x) {
    uint16_t* enter = &p.enter[PaddedCell(x - 9, -9)];
    const uint8_t* cells = g_aSettMap[x];
    const uint8_t* forts = g_aFortMap[x];
    for (int y = 0; y < BATTLE_MAP_SIZE; ++y) {
      enter[y] = static_cast<uint16_t>(base[cells[y]] + (forts[y] & fortMask[cells[y]]));
    }
  }
}

}  // namespace

void FindPath(int xFrom, int yFrom, int xEnd, int yEnd) {
  // Every cell gets the cheapest weight of a way to it from the start that does not pass the
  // end, as long as that weight is below the cheapest way to the end; cells that cost as much as
  // the end or more keep WEIGHT_NONE or a weight of some way to them, never less than the end's.
  // The walk's next step (FindNextPos) reads only the cheapest cells around the end, which are
  // all below the end's weight. Cells are settled in order of weight (buckets by weight), and
  // the search stops once the next weight to settle reaches the end's. It runs on the padded
  // copy and writes its weights back to g_aWeights.
  s_ring.head = s_ring.tail = s_ring.count = 0;
  std::memset(s_ring.queued, 0, sizeof s_ring.queued);
  if (IsInBounds(xFrom, yFrom) == 0) {
    for (auto& col : g_aWeights) {
      for (auto& v : col) v = WEIGHT_NONE;
    }
    return;
  }
  PathSearch& p = s_search;
  std::fill(std::begin(p.weight), std::end(p.weight), WEIGHT_NONE);
  std::fill(std::begin(p.bucketHead), std::end(p.bucketHead), int16_t{-1});
  FillEnterWeights(p);
  int step[4];
  for (int d = 0; d < 4; ++d) step[d] = X_MOVE[d] * kPaddedSide + Y_MOVE[d];
  const int end = IsInBounds(xEnd, yEnd) != 0 ? PaddedCell(xEnd, yEnd) : -1;
  const int from = PaddedCell(xFrom, yFrom);
  int used = 0;
  int waiting = 0;
  auto wait = [&](int cell, uint32_t weight) {
    const int slot = used++;
    const int bucket = static_cast<int>(weight) & (kBuckets - 1);
    p.waitingCell[slot] = static_cast<int16_t>(cell);
    p.waitingWeight[slot] = static_cast<uint16_t>(weight);
    p.waitingNext[slot] = p.bucketHead[bucket];
    p.bucketHead[bucket] = static_cast<int16_t>(slot);
    ++waiting;
  };
  p.weight[from] = 0;
  wait(from, 0);
  uint32_t best = WEIGHT_NONE;
  uint32_t now = 0;
  while (waiting > 0) {
    int16_t& head = p.bucketHead[now & (kBuckets - 1)];
    if (head < 0) {
      ++now;
      continue;
    }
    if (now >= best) break;  // nothing left can lower a weight below the end's
    const int slot = head;
    head = p.waitingNext[slot];
    --waiting;
    const int cell = p.waitingCell[slot];
    if (p.waitingWeight[slot] != p.weight[cell]) continue;  // lowered since it waited
    const uint32_t here = now;
    for (int d = 0; d < 4; ++d) {
      const int next = cell + step[d];
      if (kPaddedInBounds[next] == 0) continue;
      // Summed wide: a blocked cell or a long detour never wraps to a cheap weight.
      const uint32_t weight = uint32_t{p.enter[next]} + here;
      if (weight >= best) continue;
      if (next == end) {
        best = weight;
        p.weight[next] = static_cast<uint16_t>(weight);
        continue;
      }
      if (weight < p.weight[next]) {
        p.weight[next] = static_cast<uint16_t>(weight);
        wait(next, weight);
      }
    }
  }
  for (int x = -9; x <= 26; ++x) {
    std::memcpy(g_aWeights[x + 9], &p.weight[PaddedCell(x, -9)], sizeof g_aWeights[x + 9]);
  }
}

int FindNextPos(WARRIOR* w) {
  int bestX = 0;
  int bestY = 0;
  uint32_t best = WEIGHT_NONE;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int x = w->xPos + dx;
      const int y = w->yPos + dy;
      if (IsInBounds(x, y) == 0) continue;
      const uint32_t v = g_aWeights[x + 9][y + 9];
      if (v < best) {
        best = v;
        bestX = dx;
        bestY = dy;
      }
    }
  }
  if (best >= WEIGHT_NONE) return 0;
  const uint8_t wanted = DirCode(bestX, bestY);
  if (WStyle(w) == FLOATS && w->dir != wanted) {
    const uint8_t turned = RESULT[w->dir < NUM_DIR_CODES ? w->dir : 0][wanted];
    w->dir = turned != 0 ? turned : wanted;  // a ship without a facing takes the wanted one
    return 0;
  }
  w->dir = wanted;
  w->xPos += bestX;
  w->yPos += bestY;
  return 1;
}

void FindFlightPath(WARRIOR* w, int x, int y, bool toRetreatCell) {
  // A target off the settlement draws the flyer to the centre; a retreat cell lies off it by
  // design, so a retreating flyer heads for that cell itself.
  if (!toRetreatCell) {
    if (static_cast<unsigned>(x) > 21u) x = 9;
    if (static_cast<unsigned>(y) > 18u) y = 9;
  }
  int dx = Sign(x - w->xPos);
  int dy = Sign(y - w->yPos);
  if (IsMissile(w)) {
    if (w->dirOrig == DIR_EAST || w->dirOrig == DIR_WEST) {
      dy = 0;
    } else {
      dx = 0;
    }
  }
  const uint8_t wanted = DirCode(dx, dy);
  if (std::abs(x - w->xPos) + std::abs(y - w->yPos) > 1 && wanted != 0) {
    const uint8_t turned = RESULT[w->dir < NUM_DIR_CODES ? w->dir : 0][wanted];
    w->dir = turned != 0 ? turned : wanted;
  }
  for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr && v != w; v = v->pNext) {
    if (v->isAlive != 0 && v->type == w->type && v->dir == w->dir && v->xOldPos == w->xPos &&
        v->yOldPos == w->yPos) {
      if (w->dir < NUM_DIR_CODES && TRAFFIC[w->dir] != 0) w->dir = TRAFFIC[w->dir];
      break;
    }
  }
  w->xPos += StepX(w->dir);
  w->yPos += StepY(w->dir);
  if (IsMissile(w)) {
    if (w->dirOrig == DIR_EAST || w->dirOrig == DIR_WEST) {
      w->yPos = std::clamp(w->yPos, 0, 18);
    } else {
      w->xPos = std::clamp(w->xPos, 0, 18);
    }
  }
}

namespace {

// One cell along a missile's axis, sidestepping a missile already on the cell.
void MissileStep(WARRIOR* w, int dx, int dy) {
  w->xPos += dx;
  w->yPos += dy;
  for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr && v != w; v = v->pNext) {
    if (v->isAlive == 0 || !IsMissile(v) || v->xPos != w->xPos || v->yPos != w->yPos) continue;
    const int side = ((w - g_aFreeList) % 2 == 0) ? 1 : -1;
    if (dx != 0) {
      if (w->yPos + side >= 0 && w->yPos + side <= 18) w->yPos += side;
    } else {
      if (w->xPos + side >= 0 && w->xPos + side <= 18) w->xPos += side;
    }
    break;
  }
}

}  // namespace

void FindMissilePathEast(WARRIOR* w) { MissileStep(w, -1, 0); }
void FindMissilePathWest(WARRIOR* w) { MissileStep(w, 1, 0); }
void FindMissilePathNorth(WARRIOR* w) { MissileStep(w, 0, 1); }
void FindMissilePathSouth(WARRIOR* w) { MissileStep(w, 0, -1); }

// --- targeting ----------------------------------------------------------------------------------

void GetClosestBldgPos(const BLDG* b, int x, int y, int* xOut, int* yOut) {
  const int side = BldgSide(b);
  *xOut = std::clamp(x, b->xPos, b->xPos + side - 1);
  *yOut = std::clamp(y, b->yPos, b->yPos + side - 1);
}

namespace {

int BldgDistSq(const WARRIOR* w, const BLDG* b) {
  int x = 0;
  int y = 0;
  GetClosestBldgPos(b, w->xPos, w->yPos, &x, &y);
  return DistSq(w, x, y);
}

bool IsArtilleryOrAAV(const WARRIOR* w) {
  return WClass(w) == UC_ARTILLERY || WClass(w) == UC_AAV;
}

enum { FOUND_NONE = 0, FOUND_FORT = 1, FOUND_BLDG = 2 };

// The closest of the candidates offered; on equal distance the one with less strength left than
// every earlier one at that distance.
template <typename Piece>
struct ClosestWeakest {
  Piece* best = nullptr;
  int dist = 0;
  int left = 1000;
  void Offer(Piece* p, int d, int strengthLeft) {
    if (best == nullptr || d < dist) {
      best = p;
      dist = d;
      left = strengthLeft;
    } else if (d == dist && strengthLeft < left) {
      best = p;
      left = strengthLeft;
    }
  }
};

}  // namespace

int IsTargettedByMissile(const WARRIOR* target) {
  uint32_t n = 0;
  for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v->isAlive != 0 && IsMissile(v) && v->pTarget == target) ++n;
  }
  return n > g_missileVolley ? 1 : 0;
}

int IsTargettedByMissile(const BLDG* target) {
  uint32_t n = 0;
  for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v->isAlive != 0 && IsMissile(v) && v->pTarget == nullptr && v->pTargetBldg == target) ++n;
  }
  return n > g_missileVolley ? 1 : 0;
}

int IsBldgTargettedByJug(const WARRIOR* w, const BLDG* b) {
  for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v != w && v->isAlive != 0 && WarriorJuggernaut(v) != 0 && v->pTargetBldg == b) return 1;
  }
  return 0;
}

int GetFortTarget(WARRIOR* w, int isShootTarget) {
  ClosestWeakest<WARRIOR> pick;
  const int range = WarriorRange(w);
  for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v->isAlive == 0 || !IsFort(v) || !Hostile(w->owner, v->owner)) continue;
    if (IsMissile(w) && IsTargettedByMissile(v) != 0) continue;
    const int d = DistSq(w, v->xPos, v->yPos);
    if (isShootTarget != 0 && d > range) continue;
    pick.Offer(v, d, WarriorDefStr(v) - v->damage);
  }
  if (pick.best == nullptr) return 0;
  w->pTarget = pick.best;
  w->pTargetBldg = nullptr;
  g_dist = static_cast<uint32_t>(pick.dist);
  return 1;
}

int GetBuildingTarget(WARRIOR* w, int isShootTarget) {
  const int orders = w->orders;
  int wanted = -1;  // any class
  if (orders == ORDERS_ATTACK_FORTS) {
    if (GetFortTarget(w, isShootTarget) != 0) return FOUND_FORT;
  } else if (orders >= 6 && orders <= 26) {
    wanted = orders - 5;
  }
  // A missile takes the strongest building; anyone else the closest, weakest on a tie.
  BLDG* strongest = nullptr;
  int strongestLeft = 0;
  ClosestWeakest<BLDG> pick;
  const int range = WarriorRange(w);
  const bool missile = IsMissile(w);
  for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
    if (BldgDestroyed(b) || b->type == SEA_PLATFORM) continue;
    const int cls = BldgClass(b);
    if (wanted >= 0 && cls != wanted) continue;
    if (wanted == 21) continue;  // combat support attacks no building
    if (cls == CLASS_SHRINE && orders != ORDERS_ATTACK_SHRINES) continue;
    const int left = b->maxDmg - b->damage;
    if (missile) {
      if (IsTargettedByMissile(b) != 0) continue;
      const int strength = left + (cls == CLASS_MISSILE ? 50 : 0);
      if (strength > strongestLeft) {
        strongest = b;
        strongestLeft = strength;
      }
      continue;
    }
    const int d = BldgDistSq(w, b);
    if (isShootTarget != 0 && d > range) continue;
    pick.Offer(b, d, left);
  }
  BLDG* best = missile ? strongest : pick.best;
  w->pTargetBldg = best;
  if (best == nullptr) return FOUND_NONE;
  // The building is the target now: a warrior held from an earlier search is let go (one that
  // also fights warriors takes its warrior again in the scan that follows).
  w->pTarget = nullptr;
  g_dist = static_cast<uint32_t>(missile ? BldgDistSq(w, best) : pick.dist);
  return FOUND_BLDG;
}

namespace {

// The warrior scan of GetTarget: the best-scoring hostile warrior.
void ScanWarriors(WARRIOR* w, int isShootTarget) {
  const int range = WarriorRange(w);
  const int attack = WarriorAttStr(w);
  const bool flak = IsFlakLauncher(w) != 0;
  int killable = attack;
  int bestScore = 0;
  int closest = -1;
  int highestExp = 0;
  WARRIOR* best = nullptr;
  int bestDist = 0;
  const uint8_t foes = FoesOf(w->owner);
  for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    // Mines lie hidden: nobody takes aim at them; they are found by walking onto them.
    if (v->isAlive == 0 || IsMine(v) || !IsFoe(foes, v->owner)) continue;
    if (w->type == SEA_FORT_UNIT && Flies(v)) continue;
    if (flak && IsArtilleryOrAAV(v)) continue;
    const int d = DistSq(w, v->xPos, v->yPos);
    if (isShootTarget != 0 && d > range) continue;
    int score = 0;
    if (flak && Flies(v)) {
      score += 0x200;
      killable = 8;
    }
    if (d < 3) score += 0x100;
    if (v->pTarget == w) score += 0x80;
    if (closest < 0 || d <= closest) {
      score += 0x40;
      if (closest >= 0 && d < closest) bestScore &= ~0x40;
      closest = d;
    }
    if (v->pTargetBldg != nullptr) score += 0x10;
    if (v->damage > 0) score += 8;
    if (v->type == ARTILLERY2 || v->type == SHIP_BATTLESHIP) score += 4;
    if (v->exp >= highestExp) {
      score += 2;
      if (v->exp > highestExp) bestScore &= ~2;
      highestExp = v->exp;
    }
    // Whether one shot could finish it (+0x20) is worked out only where it can matter: for a
    // warrior that may become the choice.
    if (score + 0x20 > bestScore && WarriorDefStr(v) - v->damage <= killable) score += 0x20;
    if (score > bestScore) {
      bestScore = score;
      best = v;
      highestExp = v->exp;
      closest = d;
      bestDist = d;
    }
  }
  w->pTarget = best;
  if (best != nullptr) g_dist = static_cast<uint32_t>(bestDist);
}

// The missile family: from, the side the missile comes from.
void MissileTarget(WARRIOR* w, int from) {
  const bool alongX = from == SIDE_EAST || from == SIDE_WEST;
  const int axisPos = alongX ? w->xPos : w->yPos;
  const bool waiting = axisPos == POS_OFF_MAP || axisPos == -POS_OFF_MAP;
  if (waiting && w->pTarget == nullptr && w->pTargetBldg == nullptr) {
    uint32_t missiles = 0;
    for (const WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
      if (IsMissile(v)) ++missiles;
    }
    for (uint32_t v = 0; v <= missiles; ++v) {
      g_missileVolley = v;
      if (w->orders != 0 && GetBuildingTarget(w, 0) != FOUND_NONE) break;
      w->pTargetBldg = nullptr;
      WARRIOR* best = nullptr;
      int bestLeft = 0;
      for (WARRIOR* t = g_pBattle->pHeadWarrior; t != nullptr; t = t->pNext) {
        // Hidden mines and other missiles (waiting off the map) are no missile's target.
        if (t->isAlive == 0 || IsMine(t) || IsMissile(t) || !Hostile(w->owner, t->owner)) continue;
        if (IsTargettedByMissile(t) != 0) continue;
        const int left = WarriorDefStr(t) - t->damage;
        if (left > bestLeft) {
          best = t;
          bestLeft = left;
        }
      }
      w->pTarget = best;
      if (best != nullptr) break;
    }
  }
  // The aim cell.
  int ax = 9;
  int ay = 9;
  if (w->pTarget != nullptr) {
    ax = w->pTarget->xPos;
    ay = w->pTarget->yPos;
  } else if (w->pTargetBldg != nullptr) {
    GetClosestBldgPos(w->pTargetBldg, w->xPos, w->yPos, &ax, &ay);
  } else if (alongX) {
    ay = std::clamp(w->yPos, 0, 18);
  } else {
    ax = std::clamp(w->xPos, 0, 18);
  }
  if (waiting) {
    switch (from) {
      case SIDE_EAST: w->xPos = 32; w->yPos = ay; break;
      case SIDE_WEST: w->xPos = -14; w->yPos = ay; break;
      case SIDE_NORTH: w->yPos = -14; w->xPos = ax; break;
      default: w->yPos = 32; w->xPos = ax; break;
    }
    w->xOldPos = w->xPos;
    w->yOldPos = w->yPos;
    ++s_fightSerial;
  }
  bool arrived = false;
  switch (from) {
    case SIDE_EAST: arrived = w->xPos <= ax; break;
    case SIDE_WEST: arrived = w->xPos >= ax; break;
    case SIDE_NORTH: arrived = w->yPos >= ay; break;
    default: arrived = w->yPos <= ay; break;
  }
  if (!arrived) {
    g_dist = 9999;
    if (Replay() && DistSq(w, ax, ay) < 16) StartManeuver(w->pAnim, 1, 1);
    return;
  }
  const int attack = WarriorAttStr(w);
  s_striking = w;
  DamageWarrior(w, 127);
  s_striking = nullptr;
  if (w->pTarget != nullptr) {
    DamageWarrior(w->pTarget, attack);
  } else if (w->pTargetBldg != nullptr) {
    DamageBldg(w->pTargetBldg, attack, w);
  }
  for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v == w || v == w->pTarget || v->isAlive == 0 || Flies(v)) continue;
    if (std::abs(v->xPos - ax) <= 1 && std::abs(v->yPos - ay) <= 1) DamageWarrior(v, attack / 2);
  }
  if (Replay()) {
    for (int i = -1; i <= 1; ++i) {
      for (int j = -1; j <= 1; ++j) CreateBoom(ax + i, ay + j, (i == 0 && j == 0) ? 2 : ((i == 0 || j == 0) ? 1 : 0));
    }
  }
}

int MissileSide(const WARRIOR* w) {
  switch (w->dirOrig) {
    case DIR_EAST: return SIDE_WEST;   // flies east: came from the west
    case DIR_SOUTH: return SIDE_NORTH;
    case DIR_NORTH: return SIDE_SOUTH;
    default: return SIDE_EAST;
  }
}

}  // namespace

void GetMissileTargetEast(WARRIOR* w) { MissileTarget(w, SIDE_EAST); }
void GetMissileTargetWest(WARRIOR* w) { MissileTarget(w, SIDE_WEST); }
void GetMissileTargetNorth(WARRIOR* w) { MissileTarget(w, SIDE_NORTH); }
void GetMissileTargetSouth(WARRIOR* w) { MissileTarget(w, SIDE_SOUTH); }

void GetMineTarget(WARRIOR* m) {
  const int range = WarriorRange(m);
  WARRIOR* best = nullptr;
  int bestDist = 0;
  for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v->isAlive == 0 || Flies(v) || IsMine(v) || !Hostile(m->owner, v->owner)) continue;
    const int d = DistSq(m, v->xPos, v->yPos);
    if (d > range) continue;
    if (best == nullptr || d <= bestDist) {
      best = v;
      bestDist = d;
    }
  }
  if (best == nullptr) return;
  g_dist = static_cast<uint32_t>(bestDist);
  if (best->orders == ORDERS_AVOID_MINES && CombatRandom(80) != 0) return;
  if (Replay()) CreateMineBlast(m);
  const int attack = WarriorAttStr(m);
  for (WARRIOR* v = g_pBattle->pHeadWarrior; v != nullptr; v = v->pNext) {
    if (v->isAlive == 0 || Flies(v) || IsMine(v)) continue;
    if (DistSq(m, v->xPos, v->yPos) <= bestDist) DamageWarrior(v, attack);
  }
  DamageWarrior(m, 0x7FFF);
}

namespace {

void WarriorOrBuildingTarget(WARRIOR* w, int isShootTarget) {
  if (IsAttacker(w) && w->orders != 0) {
    const int found = GetBuildingTarget(w, isShootTarget);
    if (found == FOUND_FORT) return;
    if (found == FOUND_BLDG && w->orders > 4) return;
  } else {
    w->pTargetBldg = nullptr;
  }
  ScanWarriors(w, isShootTarget);
}

}  // namespace

void GetJuggernautTarget(WARRIOR* w, int isShootTarget) {
  // A building in its sights is all it aims at: a warrior it took while there was none is let go.
  if (w->pTargetBldg != nullptr) w->pTarget = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (w->pTargetBldg == nullptr) {
      BLDG* best = nullptr;
      int bestDist = 0;
      for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
        if (BldgDestroyed(b) || BldgClass(b) == CLASS_FARM || IsBldgTargettedByJug(w, b) != 0) continue;
        const int d = BldgDistSq(w, b);
        if (best == nullptr || d < bestDist) {
          best = b;
          bestDist = d;
        }
      }
      if (best == nullptr) {
        const uint8_t orders = w->orders;
        w->orders = ORDERS_ATTACK_BUILDINGS;
        // Like an Attack Buildings warrior, but it stays a juggernaut for the statistics.
        const int found = GetBuildingTarget(w, isShootTarget);
        w->orders = orders;
        if (found == FOUND_NONE) ScanWarriors(w, isShootTarget);
        return;
      }
      w->pTargetBldg = best;
      w->pTarget = nullptr;
      g_dist = static_cast<uint32_t>(bestDist);
    }
    BLDG* b = w->pTargetBldg;
    const int d = BldgDistSq(w, b);
    if (d >= 3) {
      g_dist = static_cast<uint32_t>(d);
      if (Replay()) CreateJuggernautYell(w);
      return;
    }
    g_dist = 0;
    if (isShootTarget == 0) {
      if (BldgDestroyed(b)) {
        w->pTargetBldg = nullptr;
        continue;
      }
      return;
    }
    if (Replay()) CreateJuggernautHit(w);
    DamageBldg(b, WarriorAttStr(w), w);
    DamageWarrior(w, 2);
    return;
  }
}

void GetTarget(WARRIOR* w, int isShootTarget) {
  g_dist = 9999;
  if (IsMissile(w)) {
    MissileTarget(w, MissileSide(w));
    return;
  }
  if (IsMine(w)) {
    GetMineTarget(w);
    return;
  }
  if (WarriorJuggernaut(w) != 0) {
    GetJuggernautTarget(w, isShootTarget);
    return;
  }
  WarriorOrBuildingTarget(w, isShootTarget);
}

void GetTargetPos(const WARRIOR* w, int* x, int* y) {
  if (w->pTarget != nullptr) {
    *x = w->pTarget->xPos;
    *y = w->pTarget->yPos;
  } else if (w->pTargetBldg != nullptr) {
    GetClosestBldgPos(w->pTargetBldg, w->xPos, w->yPos, x, y);
  } else if (Flies(w)) {
    *x = IsAttacker(w) ? 27 : 0;
    *y = 9;
  } else {
    *x = 9;
    *y = 9;
  }
}

int GetRetreatTarget(const WARRIOR* w, int* x, int* y) {
  if (IsAttacker(w)) {
    if (w->yPosOrig > 18) {
      *x = w->xPos;
      *y = 18;
      for (int v = 26; v >= 18; --v) {
        if (IsInBounds(*x, v) != 0) {
          *y = v;
          break;
        }
      }
    } else if (w->yPosOrig < 0) {
      *x = w->xPos;
      *y = -9;
    } else if (w->xPosOrig < 0) {
      *x = -9;
      *y = w->yPos;
    } else {
      *y = w->yPos;
      *x = 18;
      for (int u = 26; u >= 18; --u) {
        if (IsInBounds(u, *y) != 0) {
          *x = u;
          break;
        }
      }
    }
    return 1;
  }
  const uint8_t front = g_pBattle->front;
  if ((front & DIR_WEST) == 0) {
    *x = 0;
    *y = w->yPos;
  } else if ((front & DIR_EAST) == 0) {
    *x = 18;
    *y = w->yPos;
  } else if ((front & DIR_SOUTH) == 0) {
    *x = w->xPos;
    *y = 18;
  } else if ((front & DIR_NORTH) == 0) {
    *x = w->xPos;
    *y = 0;
  } else {
    return 0;
  }
  return 1;
}

// --- firing -------------------------------------------------------------------------------------

int CanHit(WARRIOR* w) {
  int accuracy = WarriorAccuracy(w);
  int range = WarriorRange(w);
  const int owner = w->owner;
  const bool seat = IsSeat(owner);
  if (IsSeaUnit(w) && seat && g_pBattle->isSCPresent[owner] != 0) {
    accuracy += 15;
    range += 2;
  }
  const WARRIOR* t = w->pTarget;
  const bool sameKind = t != nullptr && ((IsGroundUnit(w) && IsGroundUnit(t)) ||
                                         (IsSeaUnit(w) && IsSeaUnit(t)) ||
                                         (IsAirUnit(w) && IsAirUnit(t)));
  if (g_dist == 0 && sameKind) {
    accuracy += 25;
  } else if (g_dist < 6 && range > 5) {
    accuracy += 10;
  } else if (g_dist > static_cast<uint32_t>(range)) {
    return 0;
  }
  if (seat && IsGroundUnit(w) && w->type != MILITIA && g_pBattle->isCommanderPresent[owner] != 0) {
    accuracy += 20;
  }
  if (seat && IsAirUnit(w) && g_pBattle->isACPresent[owner] != 0) accuracy += 15;
  if (HasTargetComputer(w) != 0) accuracy += 15;
  if (WarriorMindControlStr(w) != 0) {
    if (HasPsiHelmet(w) != 0) accuracy += 10;
    if (t != nullptr && HasPsiHelmet(t) != 0) accuracy -= 10;
  }
  if (WarriorMindBlastStr(w) != 0) accuracy -= 20;
  const bool flak = IsFlakLauncher(w) != 0;
  if (t == nullptr || !Flies(t)) {
    if (flak) {
      if (t != nullptr && IsArtilleryOrAAV(t)) {
        accuracy = 0;
      } else {
        accuracy -= 30;
      }
    }
  } else if (flak) {
    accuracy += t->type == MISSILEUNIT2 ? -10 : 10;
  } else if (w->type != INFANTRY2 && WClass(w) != UC_BOMBER && w->type != AIR_COMMAND) {
    accuracy -= (IsFort(w) && IsMissile(t)) ? 20 : 30;
    if (w->type == INFANTRY1 || w->type == MILITIA || w->type == SCOUT || w->type == COLONIZER) {
      accuracy -= 20;
    }
  }
  if (accuracy <= 0) return 0;
  if (accuracy >= 100) return 1;
  return CombatRandom(100) < accuracy ? 1 : 0;
}

void ShootTarget(WARRIOR* w) {
  if (w->isAlive == 0 || w->nextShoot != 0) return;
  GetTarget(w, 1);
  if (w->isAlive == 0) return;
  if ((w->pTarget == nullptr && w->pTargetBldg == nullptr) ||
      g_dist > static_cast<uint32_t>(std::max(WarriorRange(w), 0))) {
    return;
  }
  const int delay = WarriorROF(w);
  const int draw = CombatRandom(3);
  w->nextShoot = DelayByte(delay < 0 ? -1 : delay + draw);
  WARRIOR* t = w->pTarget;
  if (t == nullptr) {
    BLDG* b = w->pTargetBldg;
    if (Replay()) CreateShot(w);
    const bool jugg = WarriorJuggernaut(w) != 0;
    if (jugg || CanHit(w) != 0) {
      DamageBldg(b, WarriorAttStr(w), w);
      if (Replay()) CreateBldgHit(b, w->type);
    }
    return;
  }
  if (CanHit(w) == 0) {
    if (Replay()) CreateShot(w);
    return;
  }
  const int blast = WarriorMindBlastStr(w);
  const int control = WarriorMindControlStr(w);
  if (blast != 0) {
    const int bonus = std::max(blast * 25 / 100, 1);
    int dmg = blast;
    if (HasPsiHelmet(w) != 0) dmg += bonus;
    if (HasPsiHelmet(t) != 0) dmg -= bonus;
    if (Replay()) {
      CreateMindBlastShot(w);
      CreateMindBlastHit(t, w);
    }
    DamageWarrior(t, std::max(dmg, 0), 1);
  } else if (control != 0) {
    if (Replay()) {
      CreateMindControlShot(w);
      CreateMindControlHit(t, w);
    }
    const bool wasAttacker = IsAttacker(t) != 0;
    t->owner = w->owner;
    ++s_fightSerial;
    const bool nowAttacker = IsAttacker(t) != 0;
    if (!IsMine(t) && wasAttacker != nowAttacker) {
      uint32_t& from = wasAttacker ? g_numAttackers : g_numDefenders;
      uint32_t& to = wasAttacker ? g_numDefenders : g_numAttackers;
      if (from > 0) --from;
      ++to;
    }
    t->nextShoot = DelayByte(t->nextShoot + std::max(WarriorROF(w) - 2, 0));
    DamageWarrior(t, 2);
  } else {
    int dmg = WarriorAttStr(w);
    if ((IsFlakLauncher(w) != 0 || IsAirUnit(w) != 0) && Flies(t)) {
      switch (w->type) {
        case PLANE1: dmg = 5; break;
        case PLANE2: dmg = 2; break;
        case PLANE3: dmg = 15; break;
        case FORTUNIT4: case FLAK_SHIP: dmg = 8; break;
        case AIR_COMMAND: dmg = 1; break;
        default: break;
      }
    }
    if (Replay()) {
      CreateShot(w);
      CreateHit(t, w, 188);
    }
    DamageWarrior(t, dmg);
  }
}

// --- moving -------------------------------------------------------------------------------------

void MoveWarrior(WARRIOR* w) {
  if (w->isAlive == 0 || IsMine(w)) return;
  int tx = 0;
  int ty = 0;
  bool retreating = false;
  if (w->damage >= w->maxDmg && w->retreatTerr != -1 && w->owner == w->origOwner &&
      GetRetreatTarget(w, &tx, &ty) != 0) {
    if (DistSq(w, tx, ty) < 3) {
      WarriorRetreated(w);
      return;
    }
    retreating = true;
  }
  if (!retreating) {
    GetTarget(w, 0);
    if (w->isAlive == 0) return;
    if (IsMissile(w)) {
      const bool alongX = w->dirOrig == DIR_EAST || w->dirOrig == DIR_WEST;
      const int axisPos = alongX ? w->xPos : w->yPos;
      if (axisPos == POS_OFF_MAP || axisPos == -POS_OFF_MAP) return;
    }
    GetTargetPos(w, &tx, &ty);
    const bool flies = Flies(w);
    if (!flies && !IsSeaUnit(w) && WarriorJuggernaut(w) == 0 &&
        (g_dist < 3 || g_dist < static_cast<uint32_t>(std::max(WarriorRange(w), 0)))) {
      SetFacing(w, tx, ty);
      if (Replay()) SetWarriorMotion(w, 0);
      return;
    }
  }
  if (IsFort(w) || (w->orders == ORDERS_COMBAT_SUPPORT && g_currRound < 50 &&
                    (w->pTarget == nullptr ||
                     DistSq(w->pTarget, w->xPos, w->yPos) > WarriorRange(w->pTarget)))) {
    SetFacing(w, tx, ty);
    w->nextMove = DelayByte(WarriorSpeed(w));
    return;
  }
  const int oldX = w->xPos;
  const int oldY = w->yPos;
  const int style = WStyle(w);
  if (style == FLYS) {
    if (IsMissile(w)) {
      switch (MissileSide(w)) {
        case SIDE_EAST: FindMissilePathEast(w); break;
        case SIDE_WEST: FindMissilePathWest(w); break;
        case SIDE_NORTH: FindMissilePathNorth(w); break;
        default: FindMissilePathSouth(w); break;
      }
    } else {
      FindFlightPath(w, tx, ty, retreating);
    }
  } else {
    g_moveStyle = style;
    g_isAttacker = IsAttacker(w);
    FindPath(tx, ty, w->xPos, w->yPos);
    FindNextPos(w);
  }
  if (w->xPos == oldX && w->yPos == oldY) {
    w->nextMove = 0;
    if (++w->numIter > 100) {
      w->numIter = 0;
      WarriorRetreated(w);
    }
    return;
  }
  if (style != FLYS) {
    if (w->xOldPos != oldX || w->yOldPos != oldY) SetVacant(w->xOldPos, w->yOldPos);
    SetOccupied(w->xPos, w->yPos);
  }
  w->xOldPos = oldX;
  w->yOldPos = oldY;
  int delay = WarriorSpeed(w);
  if (style == GROUND) {
    if (IsRoad(oldX, oldY) != 0) {
      delay -= 1;
    } else {
      const int terrain = CellTerrType(oldX, oldY);
      delay += terrain < 8 ? MOVE_ADJUST[terrain] : 0;
    }
  }
  w->nextMove = DelayByte(std::max(delay, 0));
  w->numIter = 0;
  if (Replay()) SetWarriorMotion(w, 1);
}

// --- rounds -------------------------------------------------------------------------------------

int IsFightingDone() {
  if (g_pBattle == nullptr) return 1;
  uint8_t seen = 0;  // seats with a living warrior; bit 7 for an owner that is no seat
  // hostileTo[o]: the seats a warrior of o fights (an owner that is no seat fights everyone).
  uint8_t hostileTo[8];
  for (int o = 0; o < 8; ++o) {
    hostileTo[o] = 0;
    for (int s = 0; s < 8; ++s) {
      if (s != o && (o == 7 || s == 7 || Hostile(o, s))) hostileTo[o] |= static_cast<uint8_t>(1 << s);
    }
  }
  bool missiles = false;
  bool mines = false;
  bool allInside = true;
  int lastAttacker = -1;
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->isAlive == 0) continue;
    if (IsMine(w)) {
      mines = true;
      continue;
    }
    const int owner = IsSeat(w->owner) ? w->owner : 7;
    if ((seen & hostileTo[owner]) != 0) return 0;
    seen |= static_cast<uint8_t>(1 << owner);
    if (IsMissile(w)) missiles = true;
    if (IsWarriorSafe(w) == 0) allInside = false;
    lastAttacker = IsAttacker(w) ? w->owner : -1;
  }
  if (lastAttacker >= 0) g_pBattle->idInv = static_cast<int16_t>(lastAttacker);
  if (missiles && g_numDefenders == 0) return 0;
  return (!mines || allInside) ? 1 : 0;
}

int IsBattleDone() {
  if (g_currRound > static_cast<uint32_t>(LAST_BATTLE_ROUND)) return 1;
  if (g_currRound == static_cast<uint32_t>(LAST_BATTLE_ROUND)) {
    if (IsFightingDone() == 0) {
      for (WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
        if (w->isAlive != 0 && IsAttacker(w) && !IsMine(w)) WarriorRetreated(w);
      }
      g_numAttackers = 0;
    }
    g_currRound = LAST_BATTLE_ROUND + 1;
    return 1;
  }
  if (IsFightingDone() != 0) {
    if (g_lastRound == NO_ROUND) g_lastRound = g_currRound + 20;
    return g_lastRound <= g_currRound ? 1 : 0;
  }
  return 0;
}

WARRIOR* GetFirstWarrior() {
  int maxExp = 0;
  int minDmg = 0x4000;
  int maxRof = 0;
  int maxAtt = -1;
  int bestScore = 0;
  WARRIOR* best = nullptr;
  WARRIOR* bestPrev = nullptr;
  WARRIOR* prev = nullptr;
  for (WARRIOR* w = g_pTmpHead; w != nullptr; prev = w, w = w->pNext2) {
    int score = 0;
    if (w->exp > maxExp) {
      score += 0x20;
      maxExp = w->exp;
    }
    if (w->damage < minDmg) {
      score += 0x10;
      minDmg = w->damage;
    }
    if (IsDefender(w)) score += 8;
    const int rof = WarriorROF(w);
    if (rof > maxRof) {
      score += 4;
      maxRof = rof;
    }
    const int att = WarriorAttStr(w);
    if (att > maxAtt) {
      score += 2;
      maxAtt = att;
    }
    if (score > bestScore) {
      bestScore = score;
      best = w;
      bestPrev = prev;
    }
  }
  if (best == nullptr) {  // the first always scores (its attack beats -1); the list still shrinks
    best = g_pTmpHead;
    bestPrev = nullptr;
  }
  if (best == nullptr) return nullptr;
  if (bestPrev != nullptr) {
    bestPrev->pNext2 = best->pNext2;
  } else {
    g_pTmpHead = best->pNext2;
  }
  best->pNext2 = nullptr;
  return best;
}

namespace {

// Builds the round's ready list (battle order) from the delays of one kind.
template <typename Delay>
void CollectReady(Delay delay) {
  g_pTmpHead = nullptr;
  WARRIOR* tail = nullptr;
  for (WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->isAlive == 0) continue;
    uint8_t& d = delay(w);
    if (d == 255) continue;
    if (d != 0) {
      --d;
      continue;
    }
    w->pNext2 = nullptr;
    if (tail != nullptr) {
      tail->pNext2 = w;
    } else {
      g_pTmpHead = w;
    }
    tail = w;
  }
}

uint64_t Mix(uint64_t h, int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
    h *= 0x100000001B3ull;
  }
  return h;
}

}  // namespace

int FightRound() {
  if (g_pBattle == nullptr) return 0;
  CollectReady([](WARRIOR* w) -> uint8_t& { return w->nextMove; });
  while (g_pTmpHead != nullptr) MoveWarrior(GetFirstWarrior());
  CollectReady([](WARRIOR* w) -> uint8_t& { return w->nextShoot; });
  uint32_t checked = s_fightSerial - 1;
  int done = 0;
  while (g_pTmpHead != nullptr) {
    if (checked != s_fightSerial) {
      done = IsFightingDone();
      checked = s_fightSerial;
    }
    if (done != 0) break;
    ShootTarget(GetFirstWarrior());
  }
  g_pTmpHead = nullptr;
  ++g_currRound;
  if (g_battleRoundHook) g_battleRoundHook(MakeBattleRoundDigest());
  return IsBattleDone() == 0 ? 1 : 0;
}

BattleRoundDigest MakeBattleRoundDigest() {
  BattleRoundDigest d;
  d.round = g_currRound;
  d.seed = g_combatSeed;
  uint64_t h = 0xCBF29CE484222325ull;
  h = Mix(h, d.round);
  h = Mix(h, d.seed);
  if (g_pBattle == nullptr) {
    d.hash = h;
    return d;
  }
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->isAlive == 0) continue;
    BattleRoundDigest::Warrior e{};
    e.slot = static_cast<int32_t>(w - g_aFreeList);
    e.alive = w->isAlive;
    e.owner = w->owner;
    e.x = w->xPos;
    e.y = w->yPos;
    e.dir = w->dir;
    e.damage = w->damage;
    e.nextMove = w->nextMove;
    e.nextShoot = w->nextShoot;
    e.target = w->pTarget != nullptr ? static_cast<int32_t>(w->pTarget - g_aFreeList) : -1;
    e.targetBldg = w->pTargetBldg != nullptr ? static_cast<int32_t>(w->pTargetBldg - g_aFreeBldgList) : -1;
    for (int64_t v : {int64_t{e.slot}, int64_t{e.alive}, int64_t{e.owner}, int64_t{e.x}, int64_t{e.y},
                      int64_t{e.dir}, int64_t{e.damage}, int64_t{e.nextMove}, int64_t{e.nextShoot},
                      int64_t{e.target}, int64_t{e.targetBldg}}) {
      h = Mix(h, v);
    }
    d.warriors.push_back(e);
  }
  for (const BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
    BattleRoundDigest::Piece p{static_cast<int32_t>(b - g_aFreeBldgList), b->damage};
    h = Mix(h, p.slot);
    h = Mix(h, p.damage);
    d.pieces.push_back(p);
  }
  d.hash = h;
  return d;
}
