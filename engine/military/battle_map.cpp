#include "engine/military/battle_map.h"

#include <algorithm>

#include "engine/economy/logistics.h"
#include "engine/game/race_abilities.h"
#include "engine/military/missions.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

// Race ability rows of the fighting strengths.
constexpr int kBerserkRow = 33;
constexpr int kJuggernautRow = 34;
constexpr int kTroopAttackRow = 29;
constexpr int kArmourAttackRow = 35;
constexpr int kAirAttackRow = 37;
constexpr int kSeaAttackRow = 39;
constexpr int kMissileAttackRow = 41;
constexpr int kFortAttackRow = 43;

// The ability row of a unit class's attack bonus, -1 for a class without one.
int AttackBonusRow(int unitClass) {
  switch (unitClass) {
    case UC_TROOPER: case UC_GENERAL: case UC_SPY: case UC_COLONIZER: case UC_MEDIC:
      return kTroopAttackRow;
    case UC_ARTILLERY: case UC_AAV:
      return kArmourAttackRow;
    case UC_BOMBER: case UC_ACOM:
      return kAirAttackRow;
    case UC_TRANSPORT: case UC_BATTLESHIP: case UC_DEST: case UC_SUB: case UC_SEA_COLONIZER:
    case UC_AEGIS: case UC_FSHIP: case UC_SIEGE:
      return kSeaAttackRow;
    case UC_MISSILE: case UC_MINE:
      return kMissileAttackRow;
    case UC_FORT:
      return kFortAttackRow;
    default:
      return -1;
  }
}

}  // namespace

int ArmyAttackStr(const tagArmy* army) {
  if (army == nullptr || !IsUnitType(army->type)) return 1;
  const int owner = army->owner;
  const int unitClass = ClassOf(army);
  int strength = unitStats[army->type].attStr;
  if (unitClass == UC_TROOPER) {
    const bool frenzy = (army->orders == ORDERS_BERSERK && SeatAbility(owner, kBerserkRow) != 0) ||
                        (army->orders == ORDERS_JUGGERNAUT && SeatAbility(owner, kJuggernautRow) != 0);
    if (frenzy) strength *= 2;
  }
  const int row = AttackBonusRow(unitClass);
  if (row >= 0) strength += SeatAbility(owner, row);
  const bool underPaid = IsSeat(owner) && (player[owner].eventFlags & (EVENT_FLAG_UNPAID | EVENT_FLAG_HUNGRY)) != 0;
  if (underPaid) strength >>= 1;
  return std::max(strength, 1);
}
