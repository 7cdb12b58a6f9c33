/*
 * Sorts a unit class into its medium with one switch and picks out the heavy ground classes with a
 * plain comparison; both depend on the class value alone and read no unit record or table.
 */
#include "engine/military/unit_medium.h"

#include "engine/state/unit_types.h"

UnitMedium MediumOfClass(int unitClass) {
  switch (unitClass) {
    case UC_TROOPER:
    case UC_ARTILLERY:
    case UC_GENERAL:
    case UC_SPY:
    case UC_COLONIZER:
    case UC_MEDIC:
      return UnitMedium::kLand;
    case UC_AAV:
      return UnitMedium::kAmphibious;
    case UC_TRANSPORT:
    case UC_BATTLESHIP:
    case UC_DEST:
    case UC_SUB:
    case UC_SEA_COLONIZER:
    case UC_AEGIS:
    case UC_FSHIP:
    case UC_SIEGE:
      return UnitMedium::kSea;
    case UC_BOMBER:
    case UC_ACOM:
      return UnitMedium::kAir;
    case UC_MISSILE:
      return UnitMedium::kMissile;
    case UC_FORT:
    case UC_MINE:
      return UnitMedium::kFixed;
    default:
      return UnitMedium::kNone;
  }
}

// Cuts across the media: artillery and colonizers are kLand, while UC_AAV is kAmphibious.
bool IsArmourClass(int unitClass) {
  return unitClass == UC_ARTILLERY || unitClass == UC_COLONIZER || unitClass == UC_AAV;
}
