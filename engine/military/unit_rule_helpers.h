// Small helpers shared by the mission and end-of-turn rules: what a unit's type says, event
// arguments, and walks over a territory's unit lists that survive deletions.
#pragma once
#include <cstdint>

#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"

// --- what the type says ------------------------------------------------------------------------

inline int ClassOf(const tagArmy* a) {
  return IsUnitType(a->type) ? unitStats[a->type].unitClass : int{UC_NOCLASS};
}
inline int StyleOf(int type) { return IsUnitType(type) ? unitStats[type].moveStyle : 0; }
inline int StyleOf(const tagArmy* a) { return StyleOf(a->type); }
// The stored level as a shift or a factor: a saved game may hold anything there.
inline int UnitLevel(const tagArmy* a) { return a->level < 0 ? 0 : (a->level > 2 ? 2 : a->level); }

// --- event arguments ---------------------------------------------------------------------------
// The event log formats its text when the event is logged, so a unit's name may be passed even
// when the unit is deleted right after.

inline intptr_t TerArg(const tagTer* t) { return reinterpret_cast<intptr_t>(t); }
inline intptr_t TextArg(const char* text) { return reinterpret_cast<intptr_t>(text); }
inline intptr_t UnitNameArg(const tagArmy* a) { return TextArg(a->name); }
// The race of a seat as the ability table takes it (none for anything but a seat).
inline int SeatRace(int seat) {
  return seat >= 0 && seat < NUM_SEATS ? player[seat].race : static_cast<int8_t>(RACE_NONE);
}
// The race name of a seat; empty for a seat without a race.
inline intptr_t SeatRaceArg(int seat) {
  const int race = SeatRace(seat);
  return TextArg(race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "");
}

// --- list walks --------------------------------------------------------------------------------

// Calls fn(unit) for every unit of the list, head first. fn must not change the list.
template <typename Fn>
void ForEachInList(ArmyList list, Fn fn) {
  tagArmy* a = ListHead(list);
  // A list never holds more than the pool; the bound also stops a damaged chain.
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    tagArmy* next = ResolveArmy(a->nextArmy);
    fn(a);
    a = next;
  }
}

// A unit as a walk found it: the record and the identifier it had then. Deleting a unit (and
// with a transport its cargo) frees records the walk has still to visit; the identifier tells a
// freed or reused record from the unit that was there.
struct UnitSnap {
  tagArmy* a;
  uint16_t gid;
  bool Alive() const { return a->type != NO_UNIT && a->globalID == gid; }
};

// The units of a list, head first, into out (room for the pool); their count.
inline int SnapList(ArmyList list, UnitSnap* out) {
  int n = 0;
  ForEachInList(list, [&](tagArmy* a) { out[n++] = UnitSnap{a, a->globalID}; });
  return n;
}
