// Movement and reachability.
//
// The reachability search walks the territory adjacency sets depth first and leaves its results
// in the territory records: each reached territory carries the caller's flag and its least cost
// in costToReach of the searching seat. A search for no seat (pNum outside 0..6, as the
// continent numbering does) keeps its costs in a scratch table instead, so no record slot is
// written out of range.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// Cost of a territory the last search did not reach.
inline constexpr int16_t UNREACHED_COST = 1000;

// State of the search in progress.
extern tagTer* searchStart;
extern tagTer* dstT;
extern int32_t bestCostToGoal;

// Flags every territory that t reaches with at most moves points and stores its least cost.
void FlagReachableTerritories(tagTer* t, int moves, int moveStyle, int pNum, int flag);
// The same search cut at the best cost found to d; afterwards d's cost is exact (or 1000).
void FindPathToDst(tagTer* s, tagTer* d, int moves, int moveStyle, int pNum, int flag);
// Sets the cost slot of pNum of records 0..numTerritories to howMuch.
void SetMoveCost(int howMuch, int pNum);
// One step of the search: enters t at enterCost and tries every neighbour.
void RecursiveFlagNext(tagTer* t, int enterCost, int moves, int style, int pNum, int flag);
// The cost the last search of pNum found for t (the scratch table when pNum is no seat).
int ReachCost(const tagTer* t, int pNum);

// --- moving units -----------------------------------------------------------------------------

// Executor of the move command: moves the unit to dst within the move points of its type,
// measured from the territory where it began the turn. homeT, when given, is the territory it
// attacks from in a battle (else dst). 1 moved, 0 refused: an unknown or free unit, a
// destination or home territory that is not real, too far, no room, or the siege rule.
int _MoveUnit(tagArmy* army, tagTer* dst, tagTer* homeT);
// Text and title of the box that tells the local owner why a siege cruiser or its missile may
// not move.
inline constexpr const char* SZ_ARMIES =
    "A siege cruiser can either move or launch missiles but not both in a turn.";
inline constexpr const char* SZ_ADVICE = "Derev's Advice";

// Computer players: walks from s down the costs of the last search of who (started at the
// territory the walk heads for) and writes the territories it takes into pathTaken (pathSize
// entries, the list ended by null). Returns s's number when s was within movePts (and
// forceMove is 0), else the number of the last territory taken, or -1 when there was none.
int SearchPathBack(tagTer* s, tagTer* d, int who, int movePts, int forceMove, int type,
                   tagTer** pathTaken, int pathSize);
// The number of the territory of who that is cheapest to reach from `from` by air with 100
// move points (the lowest number on equal cost), or -1.
int FindClosestTerritory(int who, tagTer* from);
