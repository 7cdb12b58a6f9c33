// How the computer players judge units, test whether a unit can get somewhere, and move units one
// stage at a time. StageTo also serves the human's moves and the standing orders of the turn phase.
#pragma once
#include <array>
#include <cstdint>

#include "engine/state/unit_types.h"

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// Base worth of each unit type, indexed by type.
extern const std::array<int32_t, TOTAL_UNIT_TYPES> AIArmyRatingTable;

// The unit type a fort building fights as, or NO_UNIT when the building is no fort.
int FortUnitOfBuilding(int buildingType);

// Accuracy (a hit chance in percent) times the type's base worth, over 100.
int ArmyRating(const tagArmy* army);
// ArmyRating of a fresh unit of type for seat owner.
int UnitTypeRating(int owner, int type);
// 1 when the flying unit a can end a move in t without crashing at the end of the turn.
int FlyerReach(tagArmy* a, tagTer* t);
// 1 when a can get to t: by land, by air, as a spy, or (oceanOK) over the sea.
int ArmyCanReach(tagArmy* a, tagTer* t, int oceanOK);
// The territory where a's next stage toward t ends; a's start territory when there is none.
tagTer* GetMove(tagArmy* a, tagTer* t);
// Moves a one stage toward t. 1 when a already stands in t, else the move command's result, or
// 0 when no move was sent.
int StageTo(tagArmy* a, tagTer* t, int stopShort);

// A spy task force's turn: spy orders, a stage toward a destination its enemy still holds and,
// once there, the leader's mission; without such a destination the task force is disbanded.
void SpyOnTerritory(TASK_FORCE* tf);
// The first of the spy missions that leader may carry out against race, in the order they are
// tried; MISSION_NONE when none is open to it.
int FirstSpyMission(const tagArmy* leader, int race);

// Not called by the game itself.
// The last territory other than t that a can reach this turn and that is unowned, its own or a
// military ally's, or null.
tagTer* FindSafeRetreat(tagTer* t, tagArmy* a);
// Summed strength of pNum's land spy task forces.
int CountTotalSpyStrength(int pNum);
// Sends every spy task force of pNum to the first spy target it can overpower; once enough of
// them stand there, the arrived ones start their missions and the result is 1.
int AttackWithSpys(int pNum);
// 1 when pNum sees an army of owner standing in t.
int TerritoryPresence(int pNum, tagTer* t, int owner);
// The task force of pNum's military ally that defends t (found or created in the ally's row with
// pNum's defence priority), or null.
TASK_FORCE* RequestDefenseForce(int pNum, tagTer* t, int ally);
// pNum gives t up: its units there retreat or are disbanded; when t is pNum's, its people move
// into pNum's housing elsewhere and its housing is demolished.
void AbandonTerritory(int pNum, tagTer* t);
