// The battle map and its pieces: the cell map laid over a settlement, the start cells, how units,
// buildings, minefields and workers become warriors and building pieces, and the combat
// statistics of a unit (also read by the screens and the computer players through the Army*
// forms).
//
// Coordinates are battle cells, x and y from -9 to 26; the settlement covers 0..17.
#pragma once
#include <array>
#include <cstdint>

#include "engine/military/battle_records.h"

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
int IsInBounds(int x, int y);
int IsOccupied(int x, int y);
int IsRoad(int x, int y);
int IsBuilding(int x, int y);
int IsOcean(int x, int y);
int CellTerrType(int x, int y);
int FortWeight(int x, int y);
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

// --- classification -----------------------------------------------------------------------------

int IsAttacker(const WARRIOR* w);
int IsDefender(const WARRIOR* w);
int IsGroundUnit(const WARRIOR* w);
int IsSeaUnit(const WARRIOR* w);
int IsAirUnit(const WARRIOR* w);
int IsMine(const WARRIOR* w);
int IsMissile(const WARRIOR* w);
int IsMissile(const tagArmy* army);
int IsFlakLauncher(const WARRIOR* w);
int HasTargetComputer(const WARRIOR* w);
int HasPsiHelmet(const WARRIOR* w);
int IsWarriorSafe(const WARRIOR* w);
int DistSq(const WARRIOR* w, int x, int y);
int IsFort(const WARRIOR* w);

// What the current battle knows of the world (its snapshot); outside a battle, the game itself.
int BattleSeatKnows(int seat, int tech);
int BattleMilitaryPact(int a, int b);
int BattleSeatRace(int seat);
