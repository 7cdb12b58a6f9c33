// How the computer players judge units, test whether a unit can get somewhere, and move units one
// stage at a time. StageTo also serves the human's moves and the standing orders of the turn phase.
#pragma once
#include <array>
#include <cstdint>

#include "engine/state/unit_types.h"

struct tagArmy;
struct tagTer;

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

// Not called by the game itself.
// The last territory other than t that a can reach, or null.
tagTer* FindSafeRetreat(tagTer* t, tagArmy* a);
