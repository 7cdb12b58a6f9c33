/*
 * Fills one territory with units of seats 0 and 1 and returns pointers to them, so a test can
 * compare what seat 0 is shown with what is there. Seat 0's units come first, with cargo put
 * aboard its carriers; seat 1's follow as invaders and differ in mission, flags and start
 * territory.
 */
#include "support/army_territory.h"

#include "engine/military/missions.h"
#include "engine/state/army_record.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "support/unit_fixture.h"

ArmyTerritory PlaceArmyTerritory(int ter, int elsewhere, int movedFrom) {
  ArmyTerritory f;
  f.ter = ter;
  f.elsewhere = elsewhere;
  f.movedFrom = movedFrom;
  territory[ter].whoSees[0] = 4;
  // If movedFrom were the same as ter, this would lower the level just set from 4 to 2.
  territory[movedFrom].whoSees[0] = 2;
  auto own = [ter](int type) { return PlaceUnitRecord(ter, 0, type); };
  // Hands the unit back even when there is no carrier, so it then simply stands in the territory.
  auto aboard = [](tagArmy* unit, tagArmy* carrier) {
    if (unit != nullptr && carrier != nullptr) PutAboard(unit, carrier);
    return unit;
  };

  f.armedCruiser = own(SIEGE_CRUISER);
  f.missile = aboard(own(SIEGE_MISSILE), f.armedCruiser);
  f.bareCruiser = own(SIEGE_CRUISER);
  f.fullTransport = own(SHIP_TRANSPORT);
  // A unit that could not be placed is still pushed as null, so the list has three entries either
  // way.
  for (int type : {INFANTRY2, ARTILLERY1, MEDIC}) f.fullCargo.push_back(aboard(own(type), f.fullTransport));
  f.oneTransport = own(SHIP_TRANSPORT);
  f.oneCargo = aboard(own(INFANTRY3), f.oneTransport);
  for (int i = 0; i < 12; ++i) f.troopers.push_back(own(INFANTRY1));
  f.artillery = own(ARTILLERY2);
  f.bomber = own(PLANE1);
  f.awayMissile = own(SIEGE_MISSILE);
  f.awayCruiser = PlaceUnitRecord(elsewhere, 0, SIEGE_CRUISER);
  if (f.awayMissile != nullptr && f.awayCruiser != nullptr) PutAboard(f.awayMissile, f.awayCruiser);

  f.foreign = PlaceUnitRecord(ter, 1, INFANTRY1, true);
  f.spy = PlaceUnitRecord(ter, 1, SCOUT, true);
  // Both went under cover when the turn began; the second has since lost its mission.
  if (f.spy != nullptr) {
    f.spy->mission = MISSION_SPY;
    f.spy->flags |= ARMY_FLAG_COVERT;
  }
  f.undercover = PlaceUnitRecord(ter, 1, SCOUT, true);
  if (f.undercover != nullptr) f.undercover->flags |= ARMY_FLAG_COVERT;
  f.movedIn = PlaceUnitRecord(ter, 1, INFANTRY1, true);
  // Only the start changes; the unit itself was placed in ter.
  if (f.movedIn != nullptr) f.movedIn->startTerritory = TerRefFromNumber(movedFrom);
  return f;
}
