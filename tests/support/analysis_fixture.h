// A small planet for the computer players' world analysis: two land masses across a sea and an
// island nobody can reach, with seats of every kind, units by type, owner and sight, and the
// fort, shrine and mine records the analysis rates.
//
//   land 1 (plains, seat 0) - 2 (plains, seat 0) - 3 (forest, seat 1) - sea 4 - 5 (plains, seat 2)
//   6: plains, unowned, linked to nothing.
// Seat 0 is a computer player, seat 1 its enemy (the local human), seat 2 holds a military pact
// with seat 0. Everything is on continent 0 except the sea (1), territory 5 (2) and 6 (3).
#pragma once

struct tagArmy;
struct tagBuilding;

inline constexpr int kAnalysisSeat = 0;
inline constexpr int kAnalysisEnemy = 1;
inline constexpr int kAnalysisAlly = 2;
inline constexpr int kAnalysisSea = 4;
inline constexpr int kAnalysisIsland = 6;

// Builds the planet above; every seat sees every territory at level 1.
void BuildAnalysisWorld();
// A unit of type for owner in territory tNum (start and current), with full moves.
tagArmy* PlaceAnalysisUnit(int tNum, int owner, int type);
// A finished building of type on tile where of territory tNum.
tagBuilding* PlaceAnalysisBuilding(int tNum, int type, int where);
// Type ratings for the tests: 1000 + 10 x type, whatever the owner; installed as the analysis'
// rating until RestoreAnalysisRatings.
int FixtureTypeRating(int owner, int type);
void UseFixtureRatings();
void RestoreAnalysisRatings();
