// Visibility, sea manipulation and discoveries.
//
// Visibility: how much each seat may know of each territory (whoSees), from its own land, its
// units, its intelligence partners and satellites. Sea manipulation: what the Tidal Vortex
// Generators and Weather Control Stations do to the territories around them each turn.
// Discoveries: the treasure or artifact hidden in a territory, given to the first unit that
// finds it.
#pragma once
#include "engine/state/records.h"

// Access levels of whoSees.
inline constexpr int ACCESS_NONE = 0;
inline constexpr int ACCESS_CITY = 1;       // a City Center stands there
inline constexpr int ACCESS_SATELLITE = 2;
inline constexpr int ACCESS_SCOUTED = 3;
inline constexpr int ACCESS_OWN = 4;

// Sets whoSees of territories 0..numTerritories for every seat.
void CalcWhoSeesWhat();
// Access level 0-4 of seat who to territory t: the best of who's own and its intelligence
// partners'.
int TerAccessLevel(const tagTer* t, int who);
// 1 when who has a unit among t's invaders.
int IsSpyPresent(const tagTer* t, int who);
// 1 when who has an Air Command in either list of t.
int IsACPresent(const tagTer* t, int who);
// 1 when t has a shrine that the local human may be shown (detected, editor, reveal switch).
int IsShrineVisible(const tagTer* t);

// Recomputes every territory's sea-manipulation block; fUseRandom allows the flood marks (one
// draw of the game generator each).
void SeaManipulationFlagTerritories(int fUseRandom);
// Applies one sea building (SEA_TVG_BLDG or SEA_WCS_BLDG) of seat iPlayerNum to pTerr.
void DoFlagSeaManip(tagTer* pTerr, int bType, int iPlayerNum, int fUseRandom);
// The turn phase: marks, floods, then sinking and downing of units by ascending identifier.
void SeaManipulationEffects();
// Reports a sunk or downed unit to the seats whose buildings did it and to its owner, and
// deletes it.
void SeaManipulationEvents(tagArmy* army);

// Gives the treasure of t to seat pNum; 1 when there was one.
int FindTreasure(tagTer* t, int pNum);
// Gives the treasure of t, or else an artifact technology, to seat pNum; 1 when something was
// found.
int FindArtifact(tagTer* t, int pNum);
