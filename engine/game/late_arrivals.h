// Races that land in the middle of a campaign game: which race, where, with what, and the turn
// step that brings them.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

inline constexpr int LATE_ARRIVAL_ENTRIES = 10;
inline constexpr int LANDING_ZONES = 4;
inline constexpr int STARTING_TROOP_ENTRIES = 10;
// Population and founders a colonizer adds when it lands in its own seat's territory.
inline constexpr int LATE_COLONIZER_PEOPLE = 100;
inline constexpr int LATE_TROOP_EXPERIENCE = 200;

struct ARMY_COUNT {
  int eType;  // UNIT_TYPES, 0 unused
  int iCount;
};

struct STARTING_PACT {
  int eRace;
  int eType;  // ALLIANCE_TYPE, 0 none
};

struct LATE_ARRIVAL_STRUCT {
  int eRace;
  int iPossibleLandingZones[LANDING_ZONES];  // territory numbers, best first
  int iTechLevelResearched;                  // every technology up to this level is known
  int iStartingMaterials[TOTAL_MATERIALS];   // credits to the seat, the rest to the territory
  ARMY_COUNT StartingTroops[STARTING_TROOP_ENTRIES];
  STARTING_PACT StartingPacts;
};

extern const LATE_ARRIVAL_STRUCT LateArrivalData[LATE_ARRIVAL_ENTRIES];

// The landing territory of entry iIndex: its first zone that is on the planet and unowned,
// else its first zone when that is on the planet, else 0. A zone outside 1..numTerritories or
// without tiles is missing.
int PickLandingSite(int iIndex);

// The turn step: brings the race whose arrival turn is the next turn, when the campaign game
// has late arrivals.
void LateArrival();
