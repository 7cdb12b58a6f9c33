// The reachability search over the territory adjacency sets. It leaves its results in the
// territory records: each reached territory carries the caller's flag and its least cost in
// costToReach of the searching seat. A search for no seat (pNum outside 0..6, as the continent
// numbering does) keeps its costs in a scratch table instead, so no record slot is written out
// of range. Without a destination the territories are settled in order of cost; toward a
// destination the search goes depth first and cuts the branches that cannot reach it cheaper.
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
// How many times every territory's travel cost for seat pNum has been set at once (each search
// begins so): a caller that leaves out a search it knows the answer to can tell whether a later
// one has overwritten the costs the left-out one would have left. 0 for no seat.
uint64_t MoveCostResets(int pNum);
// While one lives, every search takes where the complete fuel depots stand from one reading of
// the building pool, made by the first search that asks, in place of a reading of its own. The
// one who opens it answers for no building being finished, pulled down or raised complete
// meanwhile (a pass of searches that changes nothing but their marks and costs). Scopes nest.
class DepotsKept {
 public:
  DepotsKept();
  ~DepotsKept();
  DepotsKept(const DepotsKept&) = delete;
  DepotsKept& operator=(const DepotsKept&) = delete;
};
// kept counts the searches that took the shared reading; with check on, each of them also reads
// the pool afresh, and differed counts the readings that did not match.
struct DepotsKeptCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern DepotsKeptCheck depotsKeptCheck;

// What a search without a destination for a seat leaves on the records: which it marked with its
// flag and every record's cost for the seat.
struct ReachOutcome {
  bool marked[NUM_TERRITORY_RECORDS];
  int16_t cost[NUM_TERRITORY_RECORDS];
  bool operator==(const ReachOutcome&) const = default;
};
// Reads what the last search of seat pNum with flag left; false when it marked a record past the
// last territory (whose cost no search sets back first), which PutReachOutcome could not repeat.
bool ReadReachOutcome(int pNum, int flag, ReachOutcome* out);
// Leaves the records and the search state as FlagReachableTerritories(s, moves, style, pNum,
// flag) does when it ends with outcome: for a caller that knows the search would find it again.
void PutReachOutcome(tagTer* s, int pNum, int flag, const ReachOutcome& outcome);

// One step of the search: enters t at enterCost and tries every neighbour.
void RecursiveFlagNext(tagTer* t, int enterCost, int moves, int style, int pNum, int flag);
// The cost the last search of pNum found for t (the scratch table when pNum is no seat).
int ReachCost(const tagTer* t, int pNum);
// 1 when owner is pNum or a military ally of pNum: territory a step out of costs friendly rates.
int IsFriendlyOwner(int pNum, int owner);
