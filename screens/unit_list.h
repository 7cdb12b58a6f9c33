// The unit list (screen 73, "D901", modal): the unit types a building can make, with the picture,
// the combat figures and the price of the highlighted type, each cost coloured by whether the
// settlement can pay it. RunUnitListDialog (screens/screens_services.h) runs it.
//
// Also here: the picture of a unit type in its owner's race (GetUnitPic), which the army screen
// and other lists share, and the five texts that put a unit's speed, rate of fire, range,
// movement and upkeep into words, shared with the unit properties dialog and the mercenaries page.
#pragma once

#include <string>

struct GLArtDef;
struct tagArmy;
struct tagBuilding;

// Sets art's image set and direction for a unit type shown in the owner's race (missiles and
// mines wear no race). A unit type whose creature has no list picture leaves art as it is.
void GetUnitPic(GLArtDef* art, int owner, int unitType);

// The words for a unit's figures, from the values the engine reports (ArmySpeed, ArmyROF,
// ArmyRange, the unit table's movement points and upkeep).
std::string UnitSpeedText(int speed);
std::string UnitRateOfFireText(int rateOfFire);
std::string UnitRangeText(int range);
std::string UnitMovementText(int movePoints);
std::string UnitUpkeepText(int upkeep);
