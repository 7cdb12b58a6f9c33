// Computer players' task forces: groups of at most 16 units of one seat that pursue one goal.
// The table taskForce[seat][slot] is the computer player's own bookkeeping, written directly;
// what the forces make units do goes through the command senders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_services.h"

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// --- goals and their tables --------------------------------------------------------------------
inline constexpr int NO_TF_GOAL = 0;
inline constexpr int RESERVE_TF = 1;
inline constexpr int LAND_EXPAND_TF = 2;
inline constexpr int LAND_ATTACK_TF = 3;
inline constexpr int LAND_HUNT_TF = 4;
inline constexpr int LAND_DEFEND_TF = 5;
inline constexpr int LAND_SPY_TF = 6;
inline constexpr int LAND_MINE_TF = 7;
inline constexpr int LAND_SHRINE_TF = 8;
inline constexpr int TRANSPORT_UNITS_TF = 9;
inline constexpr int SEA_EXPAND_TF = 10;
inline constexpr int SEA_ATTACK_TF = 11;
inline constexpr int SEA_HUNT_TF = 12;
inline constexpr int SEA_DEFEND_TF = 13;
inline constexpr int SEA_SPY_TF = 14;
inline constexpr int SEA_MINE_TF = 15;
inline constexpr int SEA_SHRINE_TF = 16;
inline constexpr int SEA_BESIEGE_TF = 17;
inline constexpr int AIR_ATTACK_TF = 18;
inline constexpr int AMPHIB_ATTACK_TF = 19;
inline constexpr int SPECIAL_TF = 20;
inline constexpr int TOTAL_TF_GOALS = 21;

// Why a destination was chosen (shown by the debug listing only).
inline constexpr int NEED_SPACE = 0;
inline constexpr int TOTAL_WHY_GOALS = 6;

// The in-transit flag of tagArmy.flags: the unit travels as cargo of a transport force.
inline constexpr int16_t ARMY_IN_TRANSIT = 2;

// Per goal: entry 0 the leader class (0 = no leader), then the reinforcement classes ended by 0.
extern const int8_t tfTemplate[TOTAL_TF_GOALS][16];
extern const char* const goalNames[TOTAL_TF_GOALS];
extern const char* const reasonNames[TOTAL_WHY_GOALS];
extern const char* const unitClassNames[21];

// Goals 2..7.
int IsLandForce(const TASK_FORCE* tf);
// Goals 3, 4, 11, 12, 18 and 19.
int IsAttackForce(const TASK_FORCE* tf);
int IsLandUnitClass(int unitClass);
int IsSeaUnitClass(int unitClass);
// 1 when a counts as a unit of the class (any spy counts as UC_SPY; the AAV as battleship and
// as artillery; class 0 as any unit that already has a task force).
int MatchClass(const tagArmy* a, int unitClass);

// --- the table ---------------------------------------------------------------------------------
// The slot a new force of pNum takes: the lowest priority among 1..49 (the first on ties; a free
// slot counts as priority 0).
int GetTaskForce(int pNum);
// A new task force in pNum's row (displacing the least important one), or null when the campaign
// has no air units and the goal needs them. priority is kept within 16 bits.
TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority);
// Members not in transit leave; the slot becomes free.
void DisbandTaskForce(TASK_FORCE* tf);

// --- membership --------------------------------------------------------------------------------
// Adds army to tf's lowest empty member slot (nothing when it is a member or tf is full).
void AddToTaskForce(TASK_FORCE* tf, tagArmy* army);
// Puts army into member slot m of tf. A unit in transit keeps its own force and is on loan;
// any other leaves its force first.
void AddToTaskForceSlot(TASK_FORCE* tf, tagArmy* army, int m);
// RemoveArmyFromTaskForce and RemoveDeadTaskForceMembers: ai/ai_services.h.
// Clears the members of pNum's task forces that are gone; at the start of its turn.
void CleanUpTaskForces(int pNum);
// A unit boards a transport of another task force: it joins the transport's force or is
// disbanded. Acts only on the machine that runs the computer turns.
// A unit not taken is disbanded by the next DisbandStrangeCargo.
void StrangeCargo(tagArmy* ship, tagArmy* army);
// Sends the disbands StrangeCargo left waiting (units that found a force since stay). Runs at the
// start and the end of ProcessTaskForces.
void DisbandStrangeCargo();
// ForgetStrangeCargo: ai/ai_services.h.

// --- one force ---------------------------------------------------------------------------------
// The unit in member slot m while it still is the one recorded there (alive, same identifier,
// same owner), else null.
tagArmy* TaskForceMember(TASK_FORCE* tf, int m);
// Members that count: found, and not on loan from another force.
int TaskForceSize(TASK_FORCE* tf);
// The member slot holding army, or -1.
int FindArmyInTF(TASK_FORCE* tf, const tagArmy* army);
// The first member of the unit type, or null.
tagArmy* FindUnitInTF(TASK_FORCE* tf, int unitType);
// The first member matching the class, or null.
tagArmy* FindUCInTF(TASK_FORCE* tf, int unitClass);
// The first member of tf, or null.
tagArmy* GetTaskForceLeader(TASK_FORCE* tf);
// The member with the highest rating (the first on ties), or null.
tagArmy* GetBestArmyInTF(TASK_FORCE* tf);
// Summed rating of tf's members (cargo aboard a carrier not counted in a transport force).
int TaskForceStrength(TASK_FORCE* tf);
int TFNeedsMedic(TASK_FORCE* tf);
int TFNeedsGeneral(TASK_FORCE* tf);
int TFNeedsACom(TASK_FORCE* tf);
int TFNeedsSCom(TASK_FORCE* tf);
// 1 when every member not in transit can reach t.
int TFCanReach(TASK_FORCE* tf, tagTer* t, int oceanOK);
// 1 when every member stands at its destination.
int TaskForceAtDestination(TASK_FORCE* tf);
// 1 when every member started or stands at the destination.
int TaskForceStartedAtDestination(TASK_FORCE* tf);
// How well army suits tf: -1 when it cannot be used (or tf or its destination is missing).
int ScoreTFArmy(TASK_FORCE* tf, tagArmy* army);
// The number of members tf wants before entering t (1..16); the current size when either is
// missing.
int ReinforceTaskForce(TASK_FORCE* tf, tagTer* t);

// --- a seat's row ------------------------------------------------------------------------------
TASK_FORCE* FindTaskForce(int pNum, int goal);
// pNum's first task force (slots in order) with the goal bound for t, or null.
TASK_FORCE* FindTFTarget(int pNum, int goal, tagTer* t);
TASK_FORCE* FindTFEnemy(int pNum, int goal, int enemy);
int CountNumTaskForces(int pNum, int goal);

// --- filling -----------------------------------------------------------------------------------
// Removes the gone members, finds the leader the goal needs (nothing more while there is none),
// then takes reinforcements until the wanted size is reached.
void FillTaskForce(TASK_FORCE* tf);
// The best available unit of tf's owner matching the class and not yet a member, or null.
tagArmy* AllocateUnit(TASK_FORCE* tf, int unitClass);
// The best available unit for any reinforcement class of tf's goal, or null.
tagArmy* AllocateReinforcements(TASK_FORCE* tf);
// Puts every free unit of pNum (missiles aside) into the reserve force, while it has room.
void FillReserve(int pNum);
// 1 when army may be taken for another force (no force, the reserve, or a force above its size).
int IsAvailable(tagArmy* army);
// 1 when a unit other than a siege missile is aboard the ship.
int HasCargo(tagArmy* ship);
// The unit class to order next for tf, given the requests per class made in this pass; 0 when
// the goal has no reinforcement class.
int GetBestRequest(TASK_FORCE* tf, const int requests[21]);

// --- strengths ---------------------------------------------------------------------------------
// Summed rating of the members; *maxStr receives the rating of the best units the open requests
// would bring.
int TaskForceStrength(TASK_FORCE* tf, int* maxStr);
// The same for the members and requests that do not float.
int GroundAirTaskForceStrength(TASK_FORCE* tf, int* maxStr);

// --- movement and orders -----------------------------------------------------------------------
// 1 when a can get to t this turn (searched from its start territory with its movement points).
int CanReach(tagArmy* a, tagTer* t);
// 1 when a is a ground unit not in transit that must cross the sea to the land territory t.
int CheckNeedTransport(tagArmy* a, tagTer* t);
// pNum's transport force bound for t's continent with room for more cargo, or null (also for a
// missing t).
TASK_FORCE* FindTransportTF(int pNum, tagTer* t);
// Moves the members of tf one stage toward its destination (crossOcean: CO_* below).
void MoveTaskForce(TASK_FORCE* tf, int stopShort, int crossOcean);
// Gives every member of tf the mission where it is legal for it.
void GiveTaskForceOrders(TASK_FORCE* tf, int mission);
// The own territory army reaches with the best balance of strength, or null.
tagTer* FindSafeTerritory(tagArmy* army);

// Which members MoveTaskForce moves.
inline constexpr int CO_ATTACK = 0;
inline constexpr int CO_NOT = 1;
inline constexpr int CO_SHIPS_ONLY = 2;
inline constexpr int CO_NON_SHIPS_ONLY = 3;
// stopShort: go onto the destination, or stop next to it.
inline constexpr int GO_TO_DST = 0;
inline constexpr int STOP_SHORT = 1;

// --- the turn and the checks -------------------------------------------------------------------
// Checks the row, fills the reserve and runs every task force of pNum.
void ProcessTaskForces(int pNum);
// Drops tf's gone members and runs the behaviour of its goal.
void ProcessTaskForce(TASK_FORCE* tf);
// Looks for a unit not in transit listed twice in pNum's row; such a duplicate is repaired as
// FixTaskForceAssignments does, with a debug note. Returns the number of duplicates found.
int DebugTaskForces(int pNum);
// Restores the rule that a unit is listed only by the force its assignment names.
void FixTaskForceAssignments(int pNum);
// Keeps pNum's attack forces in line with its war: one attack force for each enemy that has
// none, no war with a seat that is not a live enemy, and no attack forces without a war.
void VerifyWarTaskForces(int pNum);
// The lines of the task-force listing for seat pNum.
std::vector<std::string> ShowTFStats(int pNum);
