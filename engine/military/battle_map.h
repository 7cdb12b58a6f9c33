// The battle map and its pieces: the cell map laid over a settlement, the start cells, how units,
// buildings, minefields and workers become warriors and building pieces, and the combat
// statistics of a unit (also read by the screens and the computer players through the Army*
// forms).
//
// Coordinates are battle cells, x and y from -9 to 26; the settlement covers 0..17.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/military/battle_records.h"
#include "engine/military/unit_tables.h"

struct tagArmy;
struct tagBuilding;
struct tagTer;

// --- constant tables ----------------------------------------------------------------------------

inline constexpr int NUM_ATT_START = 54;
inline constexpr int NUM_DEF_START = 72;

// Sides as GetStartPos numbers them.
enum BATTLE_SIDE : int { SIDE_EAST = 0, SIDE_WEST = 1, SIDE_NORTH = 2, SIDE_SOUTH = 3 };

// The start cells of attackers and defenders, by side.
struct START_TABLE {
  int x[NUM_DEF_START];
  int y[NUM_DEF_START];
  int count;
};
extern const START_TABLE attStart[4];  // BATTLE_SIDE order
extern const START_TABLE defStart[4];

// The cells that exist, [x + 9][y + 9]: x + y at least -9 and x - y within -17..17.
constexpr std::array<std::array<uint8_t, BATTLE_MAP_SIZE>, BATTLE_MAP_SIZE> MakeInBounds() {
  std::array<std::array<uint8_t, BATTLE_MAP_SIZE>, BATTLE_MAP_SIZE> m{};
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) {
      m[x + 9][y + 9] = (x + y >= -9 && x - y >= -17 && x - y <= 17) ? 1 : 0;
    }
  }
  return m;
}
inline constexpr auto IN_BOUNDS = MakeInBounds();
extern const int platformImage[15][15];
extern const int skillAccuracyModifier[5];

// --- cell map -----------------------------------------------------------------------------------

extern uint8_t g_aSettMap[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];  // [x + 9][y + 9]
extern uint8_t g_aFortMap[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];

inline constexpr uint8_t CELL_OCCUPIED = 0x1;
inline constexpr uint8_t CELL_BUILDING = 0x2;
inline constexpr uint8_t CELL_ROAD = 0x4;
inline constexpr int TERRAIN_BORDER = 7;
inline constexpr int TERRAIN_WATER = 6;
inline constexpr int TERRAIN_PLATFORM_WATER = 15;

void InitMap();
// Cell reads; cells off the grid read as nothing.
inline bool OnBattleGrid(int x, int y) { return x >= -9 && x <= 26 && y >= -9 && y <= 26; }
inline int IsInBounds(int x, int y) { return OnBattleGrid(x, y) ? IN_BOUNDS[x + 9][y + 9] : 0; }
inline int IsOccupied(int x, int y) {
  return OnBattleGrid(x, y) ? g_aSettMap[x + 9][y + 9] & CELL_OCCUPIED : 0;
}
inline int IsRoad(int x, int y) {
  return OnBattleGrid(x, y) && (g_aSettMap[x + 9][y + 9] & CELL_ROAD) != 0 ? 1 : 0;
}
inline int IsBuilding(int x, int y) {
  return OnBattleGrid(x, y) && (g_aSettMap[x + 9][y + 9] & CELL_BUILDING) != 0 ? 1 : 0;
}
inline int CellTerrType(int x, int y) { return OnBattleGrid(x, y) ? g_aSettMap[x + 9][y + 9] >> 4 : 0; }
inline int IsOcean(int x, int y) { return CellTerrType(x, y) == TERRAIN_WATER ? 1 : 0; }
inline int FortWeight(int x, int y) { return OnBattleGrid(x, y) ? g_aFortMap[x + 9][y + 9] : 0; }
void SetOccupied(int x, int y);
void SetVacant(int x, int y);
void SetRoad(int x, int y, int isSet);
void SetTerrType(int x, int y, int type);
void SetBuilding(int x, int y, int size);
void SetPlatform(int x, int y);
void SetFortMap();
// The terrain code a settlement tile's groundType gives its cells.
int TileTerrainCode(int groundType);
// Builds the cell map of the current battle's settlement (roads stored in the battle record
// unless this is a replay, which reads them back).
void InitSettMap(tagTer* aSett);

// --- pieces -------------------------------------------------------------------------------------

WARRIOR* AddWarrior(tagArmy* pParent);
BLDG* AddBuilding(tagBuilding* pParent);
void AddMines(int pNum, tagTer* pTerr);
void AddMilitia(BLDG* pBldg);
void GetStartPos(WARRIOR* w);
void FixStartDir(WARRIOR* w);
int GetAttackDir(WARRIOR* w);
int AttackDir(tagTer* tHome, tagTer* tTarg, int isMissile);
int SetRetreat(WARRIOR* w);
void SetCommanderFlags(WARRIOR* w);
// A warrior back at its start, as set-up left it (for the replay's rewind): alive, start cell,
// facing, damage and delays, commander flags, its cell occupied unless it flies or is a mine,
// and counted on its side unless it is a mine.
void RestoreWarrior(WARRIOR* w);

// The unit a warrior stands for, or null (forts, militia, mines, applied results).
tagArmy* WarriorUnit(const WARRIOR* w);
// The building a fort warrior stands for, or null.
tagBuilding* WarriorFortBuilding(const WARRIOR* w);

// --- statistics ---------------------------------------------------------------------------------

void ArmyToWarrior(const tagArmy* army, WARRIOR* warrior);
// Drops the statistics kept for the warriors of the pool: a new battle or a replay begins.
// (ResetBattleCounters and TakeBattleSnapshot call it.)
void ForgetBattleStats();
int WarriorAttStr(const WARRIOR* w);
int WarriorDefStr(const WARRIOR* w);
int WarriorSpeed(const WARRIOR* w);
int WarriorROF(const WARRIOR* w);
int WarriorRange(const WARRIOR* w);
int WarriorAccuracy(const WARRIOR* w);
int WarriorMindBlastStr(const WARRIOR* w);
int WarriorMindControlStr(const WARRIOR* w);
int WarriorBerserk(const WARRIOR* w);
int WarriorJuggernaut(const WARRIOR* w);
int HasPowerCells(const WARRIOR* w);
int ArmyAttackStr(const tagArmy* army);
int ArmyDefenceStr(const tagArmy* army);
int ArmySpeed(const tagArmy* army);
int ArmyRange(const tagArmy* army);
int ArmyROF(const tagArmy* army);
int ArmyAccuracy(const tagArmy* army);
int ArmyBerserk(const tagArmy* army);
int ArmyJuggernaut(const tagArmy* army);
// A delay in rounds as a warrior's one-byte counter holds it: a negative delay (never) is 255,
// the rest are held to 255.
inline uint8_t DelayByte(int v) { return v < 0 ? 255 : static_cast<uint8_t>(std::min(v, 255)); }

// --- classification -----------------------------------------------------------------------------

// The battle being fought or replayed (battle_simulation.cpp).
extern BATTLE* g_pBattle;

inline const UNIT_STATS& WarriorStats(const WARRIOR* w) {
  return unitStats[IsUnitType(w->type) ? w->type : NO_UNIT];
}
inline int IsFort(const WARRIOR* w) { return WarriorStats(w).unitClass == UC_FORT ? 1 : 0; }
inline int IsMine(const WARRIOR* w) { return WarriorStats(w).unitClass == UC_MINE ? 1 : 0; }
inline int IsMissile(const WARRIOR* w) { return WarriorStats(w).unitClass == UC_MISSILE ? 1 : 0; }
int IsMissile(const tagArmy* army);
// Owner is not the defending seat.
inline int IsAttacker(const WARRIOR* w) {
  return g_pBattle != nullptr && w->owner != static_cast<uint8_t>(g_pBattle->idDef) ? 1 : 0;
}
inline int IsDefender(const WARRIOR* w) { return IsAttacker(w) == 0 ? 1 : 0; }
inline int IsGroundUnit(const WARRIOR* w) {
  const int s = WarriorStats(w).moveStyle;
  return (s == GROUND || s == AMPHIB) && !IsFort(w) ? 1 : 0;
}
inline int IsSeaUnit(const WARRIOR* w) {
  const int s = WarriorStats(w).moveStyle;
  return (s == FLOATS || s == AMPHIB) && !IsFort(w) ? 1 : 0;
}
inline int IsAirUnit(const WARRIOR* w) {
  return WarriorStats(w).moveStyle == FLYS && !IsMissile(w) ? 1 : 0;
}
inline int IsFlakLauncher(const WARRIOR* w) {
  return w->type == FORTUNIT4 || w->type == FLAK_SHIP ? 1 : 0;
}
int HasTargetComputer(const WARRIOR* w);
int HasPsiHelmet(const WARRIOR* w);
// Inside the settlement, cells 0..17.
inline int IsWarriorSafe(const WARRIOR* w) {
  return w->xPos >= 0 && w->xPos < SETT_CELLS && w->yPos >= 0 && w->yPos < SETT_CELLS ? 1 : 0;
}
inline int DistSq(const WARRIOR* w, int x, int y) {
  const int dx = w->xPos - x;
  const int dy = w->yPos - y;
  return dx * dx + dy * dy;
}

// What the current battle knows of the world (its snapshot); outside a battle, the game itself.
int BattleSeatKnows(int seat, int tech);
int BattleMilitaryPact(int a, int b);
int BattleSeatRace(int seat);
