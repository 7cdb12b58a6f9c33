// The medium each unit class moves in: the one place that sorts the classes into ground, water
// and air. Queues, stacking categories, battle strength rows, upkeep groups and the computer
// players' force building all ask here and keep only their own distinctions within a medium.
#pragma once
#include <cstdint>

enum class UnitMedium : int8_t {
  kNone,        // no class, or a value that names none
  kLand,        // walks or drives on the ground
  kAmphibious,  // crosses ground and water alike
  kSea,         // floats
  kAir,         // flies
  kMissile,     // launched, spent in its one flight
  kFixed,       // placed where it stays (forts and mines)
};

UnitMedium MediumOfClass(int unitClass);

// The heavier ground classes (artillery, colonizers, amphibious vehicles), which stack and cost
// upkeep as armour rather than as troops.
bool IsArmourClass(int unitClass);
