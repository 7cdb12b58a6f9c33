// The battle simulation: rounds of moves and shots on the cell map until one side is gone. All
// chance comes from the battle generator, seeded per battle, so a replay repeats the fight; only
// during a replay (isCombatReplay) is the view told what happens, and only while first fighting
// do destroyed buildings and retreating units change the world.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/military/battle_records.h"

// --- state of the battle being fought or replayed -----------------------------------------------
extern BATTLE* g_pBattle;
extern uint32_t g_currRound;
extern uint32_t g_lastRound;   // 0xFFFFFFFF while unset
extern uint32_t g_numAttackers;
extern uint32_t g_numDefenders;
extern int32_t g_combatSeed;
extern uint32_t g_dist;
extern int32_t g_moveStyle;
extern int32_t g_isAttacker;
extern uint32_t g_missileVolley;
extern WARRIOR* g_pTmpHead;
extern uint16_t g_aWeights[BATTLE_MAP_SIZE][BATTLE_MAP_SIZE];  // [x + 9][y + 9]

inline constexpr uint16_t WEIGHT_NONE = 0x8000;
inline constexpr int PATH_RING_SIZE = 1296;  // every cell of the map at most once
inline constexpr uint32_t NO_ROUND = 0xFFFFFFFFu;
inline constexpr int LAST_BATTLE_ROUND = 750;

// --- constant tables ----------------------------------------------------------------------------
extern const int MOVE_WEIGHT[8];
extern const int MOVE_ADJUST[8];
extern const int X_MOVE[4];
extern const int Y_MOVE[4];
extern const uint8_t RESULT[NUM_DIR_CODES][NUM_DIR_CODES];
extern const uint8_t TRAFFIC[NUM_DIR_CODES];

// --- generator ----------------------------------------------------------------------------------
void CombatSRand(int32_t seed);
// 0..max-1; a max of 0 or below gives 0. The generator advances either way.
int CombatRandom(int max);

// Resets the round counters and side counts for a new battle or a replay.
void ResetBattleCounters();

// --- rounds -------------------------------------------------------------------------------------
int FightRound();
int IsBattleDone();
int IsFightingDone();
WARRIOR* GetFirstWarrior();
void MoveWarrior(WARRIOR* w);
void ShootTarget(WARRIOR* w);
int CanHit(WARRIOR* w);
void DamageWarrior(WARRIOR* w, int dmg, int isMindBlast = 0);
void DamageBldg(BLDG* b, int dmg, WARRIOR* attacker);
void WarriorRetreated(WARRIOR* w);
void RemoveSpecialsBonus(WARRIOR* w);

// --- targeting ----------------------------------------------------------------------------------
void GetTarget(WARRIOR* w, int isShootTarget);
int GetBuildingTarget(WARRIOR* w, int isShootTarget);
int GetFortTarget(WARRIOR* w, int isShootTarget);
void GetJuggernautTarget(WARRIOR* w, int isShootTarget);
void GetMineTarget(WARRIOR* m);
void GetMissileTargetEast(WARRIOR* w);
void GetMissileTargetWest(WARRIOR* w);
void GetMissileTargetNorth(WARRIOR* w);
void GetMissileTargetSouth(WARRIOR* w);
int IsTargettedByMissile(const WARRIOR* target);
int IsTargettedByMissile(const BLDG* target);
int IsBldgTargettedByJug(const WARRIOR* w, const BLDG* b);
void GetClosestBldgPos(const BLDG* b, int x, int y, int* xOut, int* yOut);
void GetTargetPos(const WARRIOR* w, int* x, int* y);
int GetRetreatTarget(const WARRIOR* w, int* x, int* y);

// --- paths --------------------------------------------------------------------------------------
int GetWeight(int x, int y);
void FindPath(int xFrom, int yFrom, int xEnd, int yEnd);
void Push(int x, int y);
int Pop(int* x, int* y);
int FindNextPos(WARRIOR* w);
void FindFlightPath(WARRIOR* w, int x, int y, bool toRetreatCell = false);
void FindMissilePathEast(WARRIOR* w);
void FindMissilePathWest(WARRIOR* w);
void FindMissilePathNorth(WARRIOR* w);
void FindMissilePathSouth(WARRIOR* w);
void SetFacing(WARRIOR* w, int x, int y);
// The DIR code pointing from (x0, y0) to the neighbouring (x1, y1).
uint8_t DirCode(int dx, int dy);

// --- trace --------------------------------------------------------------------------------------

// The state of a battle after a round, for comparing a fight with its replay.
struct BattleRoundDigest {
  uint32_t round = 0;
  int32_t seed = 0;
  struct Warrior {
    int32_t slot;  // index in the warrior pool
    uint8_t alive;
    uint8_t owner;
    int32_t x, y;
    uint8_t dir;
    int16_t damage;
    uint8_t nextMove, nextShoot;
    int32_t target;      // pool index, -1 none
    int32_t targetBldg;  // pool index, -1 none
    bool operator==(const Warrior&) const = default;
  };
  struct Piece {
    int32_t slot;
    int16_t damage;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Warrior> warriors;  // alive ones, battle order
  std::vector<Piece> pieces;      // battle order
  uint64_t hash = 0;
  bool operator==(const BattleRoundDigest&) const = default;
};

// The digest of the current battle as it stands.
BattleRoundDigest MakeBattleRoundDigest();
// Called after every round of FightRound when set; tests and the trace tool install it.
extern std::function<void(const BattleRoundDigest&)> g_battleRoundHook;
