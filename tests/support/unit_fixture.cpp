/*
 * Places unit records straight into the global army pool and territory lists, and finds them again
 * by identifier or cargo link. A test first calls BuildUnitChain to reset the pool and lay out
 * territories, then PlaceUnitRecord to fill them and PutAboard to tie two records together. All of
 * it works on shared global state, so a returned pointer is good only until the pool is reset.
 */
#include "support/unit_fixture.h"

#include <cstdio>

#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"

namespace {

int NextFreeId() {
  int highest = 0;
  for (const tagArmy& a : armies) {
    if (a.type != NO_UNIT && a.globalID > highest) highest = a.globalID;
  }
  // With 3 and 9 in use this gives 10. An empty pool gives 1, never the 0 that PlaceUnitRecord
  // takes as a request to choose.
  return highest + 1;
}

}  // namespace

tagArmy* PlaceUnitRecord(int tNum, int owner, int type, bool invader, int gid) {
  tagTer* t = &territory[tNum];
  const int id = gid != 0 ? gid : NextFreeId();
  tagArmy* a = AllocArmy(invader ? InvadersOf(t) : DefendersOf(t));
  if (a == nullptr) return nullptr;
  a->globalID = static_cast<uint16_t>(id);
  a->type = static_cast<int8_t>(type);
  a->unitClass = unitStats[type].unitClass;
  a->owner = static_cast<int8_t>(owner);
  a->movesLeft = unitStats[type].movePts;
  a->retreat = 100;
  char name[ARMY_NAME_SIZE] = {};
  std::snprintf(name, sizeof name, "Unit #%d", id);
  // Copies the whole zero-filled buffer, so the bytes after the terminator are the same in every
  // run.
  std::memcpy(a->name, name, sizeof name);
  a->startTerritory = TerRefFromNumber(tNum);
  a->curTerritory = TerRefFromNumber(tNum);
  a->homeTerritory = TerRefFromNumber(tNum);
  return a;
}

void PutAboard(tagArmy* unit, tagArmy* carrier) {
  PACKED_SET(unit->cargo, 0, ArmyRefOf(carrier));
  if (carrier->type != SHIP_TRANSPORT) {
    PACKED_SET(carrier->cargo, 0, ArmyRefOf(unit));
    return;
  }
  for (int slot = 0; slot < 3; ++slot) {
    if (PACKED_GET(carrier->cargo, slot).IsNull()) {
      PACKED_SET(carrier->cargo, slot, ArmyRefOf(unit));
      return;
    }
  }
}

tagArmy* CargoSlot(const tagArmy* a, int slot) { return ResolveArmy(PACKED_GET(a->cargo, slot)); }

tagArmy* UnitById(int gid) {
  for (tagArmy& a : armies) {
    if (a.type != NO_UNIT && a.globalID == gid) return &a;
  }
  return nullptr;
}

int WhereIsUnit(int gid) {
  tagArmy* a = UnitById(gid);
  if (a == nullptr) return 0;
  // Counting from 1 keeps 0 free to mean nowhere and gives each territory two distinct signs:
  // invaders of 4 give -4.
  for (int t = 1; t < NUM_TERRITORY_RECORDS; ++t) {
    if (IsArmyInList(a, DefendersOf(&territory[t]))) return t;
    if (IsArmyInList(a, InvadersOf(&territory[t]))) return -t;
  }
  return 0;
}

void BuildUnitChain(const std::vector<FixtureTerritory>& chain) {
  InitArmyArray();
  ClearBuildingRecords();
  BuildFixtureWorld({.territories = chain});
  SeatPlayers(3);
  // Reads the owners BuildFixtureWorld has just stored, so it must come after it.
  for (int t = 1; t <= world.numTerritories; ++t) ReadyTerritory(t, territory[t].owner, 0);
}
