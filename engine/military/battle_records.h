// The battle records: one battle of the turn, its warriors and its building pieces, the two
// pools they come from, and the copy of the outside world a battle reads.
//
// None of these leave memory (they are rebuilt by every combat phase and never saved or sent),
// so they keep natural layouts and native pointers.
#pragma once
#include <cstdint>

#include "engine/state/game_limits.h"

struct tagTer;
struct tagAnim;
struct WARRIOR;
struct BLDG;

inline constexpr int MAX_BATTLES = 32;
inline constexpr int WARRIOR_POOL_SIZE = 840;
inline constexpr int BLDG_POOL_SIZE = 1200;
inline constexpr int BATTLE_MAP_SIZE = 36;    // cells per side, x and y from -9 to 26
inline constexpr int BATTLE_MAP_ORIGIN = 9;   // added to a coordinate to index the maps
inline constexpr int SETT_CELLS = 18;         // the settlement covers cells 0..17

// Facings and sides (DIR bits); the diagonals are sums of two.
inline constexpr uint8_t DIR_NORTH = 1;
inline constexpr uint8_t DIR_EAST = 2;
inline constexpr uint8_t DIR_SOUTH = 4;
inline constexpr uint8_t DIR_WEST = 8;
inline constexpr uint8_t DIR_NORTH_EAST = DIR_NORTH | DIR_EAST;
inline constexpr uint8_t DIR_SOUTH_EAST = DIR_SOUTH | DIR_EAST;
inline constexpr uint8_t DIR_SOUTH_WEST = DIR_SOUTH | DIR_WEST;
inline constexpr uint8_t DIR_NORTH_WEST = DIR_NORTH | DIR_WEST;
inline constexpr int NUM_DIR_CODES = 13;

// Positions off the map: a warrior that has left (127, 127), a missile waiting to come in (127
// or -127 on its axis), and a warrior whose retreat move was refused (x 126).
inline constexpr int POS_OFF_MAP = 127;
inline constexpr int POS_RETREAT_FAILED = 126;

// What the rules of a battle read from outside it, copied when the battle is set up, before its
// first draw. The fight and every replay read only this copy, so a replay repeats the fight
// whatever happened to pacts, technologies, the owner or the settlement since.
struct BATTLE_SNAPSHOT {
  int8_t race[NUM_SEATS];          // RACES, 255 none
  int8_t skillLevel[NUM_SEATS];    // chSkillLevel
  uint8_t knowsPowerCells[NUM_SEATS];
  uint8_t knowsPsiHelmet[NUM_SEATS];
  uint8_t knowsTargetComputers[NUM_SEATS];
  uint8_t knowsAdvancedStructures[NUM_SEATS];
  uint8_t militaryPact[NUM_SEATS][NUM_SEATS];  // [a][b]: a really holds a military pact toward b
  int8_t owner;                    // the territory's owner, -1 none
  int8_t baseTerrain;              // 0 sea, 4 mountains
  uint8_t terrain[SETTLEMENT_TILES];  // each settlement tile's terrain code (0..6, 15)
};

struct BATTLE {
  int32_t randSeed;        // battle generator state when the fighting begins
  tagTer* pTerr;
  int16_t idDef;           // defending seat (the owner), -1 none
  int16_t idInv;           // main invading seat
  uint8_t participants;    // bit per seat with a warrior in the battle
  uint8_t isSettBattle;
  uint8_t isCommanderPresent[NUM_SEATS];
  uint8_t isSCPresent[NUM_SEATS];
  uint8_t isACPresent[NUM_SEATS];
  uint8_t isMedicPresent[NUM_SEATS];
  int16_t bFlags;          // unused
  int16_t roads[SETTLEMENT_TILES];  // the tiles' road bits when the battle was set up
  WARRIOR* pHeadWarrior;
  WARRIOR* pTailWarrior;
  BLDG* pHeadBldg;
  BLDG* pTailBldg;
  uint8_t front;           // DIR bits of the sides attackers come from
  BATTLE_SNAPSHOT snap;
};

struct WARRIOR {
  // The unit record (tagArmy) it stands for; for a fort the tagBuilding it comes from; null
  // for militia and mines, and for every piece once the battle's result has been applied.
  void* pParent;
  int32_t type;            // UNIT_TYPES
  uint8_t origOwner;
  uint8_t orders;
  int16_t exp;             // experience, at most 1000
  int32_t xPosOrig;        // start state, restored for the replay
  int32_t yPosOrig;
  uint8_t dirOrig;
  int16_t origDmg;
  int16_t maxDmg;          // damage at which it retreats; a missile's defence
  int16_t retreatTerr;     // territory number to retreat to, -1 never
  uint8_t isUnderPaid;     // 255 when its owner failed to pay or feed the army this turn
  uint8_t isAlive;
  uint8_t owner;           // current owner (mind control changes it)
  int32_t xPos;
  int32_t yPos;
  int32_t xOldPos;
  int32_t yOldPos;
  uint8_t dir;
  int16_t damage;
  uint8_t nextMove;        // rounds until it moves, 255 never
  uint8_t nextShoot;       // rounds until it shoots, 255 never
  uint8_t numIter;         // move turns in a row without progress
  // Set when the fight found no way home for it; the replay marks its retreat as failed too, so
  // both see the same position.
  uint8_t retreatRefused;
  tagAnim* pAnim;          // the view's sprite
  WARRIOR* pTarget;
  BLDG* pTargetBldg;
  WARRIOR* pNext;          // battle list
  WARRIOR* pNext2;         // a round's ready list
};

struct BLDG {
  void* pParent;           // tagBuilding, null once the result is applied
  int16_t type;            // BUILDINGS
  int32_t xPos;            // top-left cell
  int32_t yPos;
  int16_t damage;
  int16_t constType;       // picture state for the view
  uint8_t whoBuilt;
  int16_t maxDmg;          // damage that destroys it
  BLDG* pNext;
};

// The battles of the turn and the two rings their pieces come from (battle_map.cpp).
extern BATTLE g_aBattles[MAX_BATTLES];
extern WARRIOR g_aFreeList[WARRIOR_POOL_SIZE];
extern BLDG g_aFreeBldgList[BLDG_POOL_SIZE];
extern int32_t g_iFreeHead;
extern int32_t g_iFreeTail;
extern int32_t g_iFreeBldgHead;
extern int32_t g_iFreeBldgTail;

// Zeroes both pools and the battle records; heads 0, tails 839 and 1199.
void ClearBattlePools();
// Fills the battle's snapshot from the game as it stands.
void TakeBattleSnapshot(BATTLE* b);
