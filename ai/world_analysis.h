// World analysis: before a computer player acts, it rebuilds that player's view of the planet
// (strengths present and within reach, buildings and units by class, values of its own
// territories, route distances, spy sightings and shrine knowledge). It runs on the master for
// one seat at a time, sends nothing and leaves the synchronised game state as it found it, apart
// from the seat's own spy counters and shrine knowledge, the continent records and the search
// scratch (reach marks and costs).
#pragma once
#include <cstdint>

#include "engine/economy/logistics.h"
#include "engine/state/records.h"

// Total strength of every seat as the analysing seat sees it.
extern int32_t playerStr[NUM_SEATS];
// Statistics of the seat last analysed.
extern PLAYER_STATS computerAIStats;

// The unit ratings the analysis draws on: the unit-move module's by default; tests put in
// ratings of their own. A null rating counts 0.
struct WorldAnalysisHooks {
  int (*armyRating)(const tagArmy* army);
  int (*unitTypeRating)(int owner, int type);
};
extern WorldAnalysisHooks worldAnalysisHooks;

// Rebuilds pNum's analysis: every pass below, in order.
void AnalyzeWorld(int pNum);

void ClearStrengthVariables();
void AnalyzeArmyStrengths(int pNum);
void AnalyzeBuildingStrengths(int pNum);
void AnalyzeTerritoryStrengths(int pNum);
void AnalyzeMilitiaStrengths(int pNum);
void SetFriendlyTerValues(int pNum);
// distToMe / distToEnemy of every real territory: the lowest route level (0..2, else 3) from a
// territory of pNum, and from one of a seat without a military pact with pNum. One search per
// seat over the territory graph.
void CalcDistances(int pNum);
// The same, by one route search per pair of territories: the plain form the fast one must match.
void CalcDistancesPairwise(int pNum);
void DecrementSpies(int pNum);
void NoteShrines(int pNum);

// The territory where pNum sees army a, or null.
tagTer* WhereSeeArmy(const tagArmy* a, int pNum);
// The seat's count under the game's victory condition; 0 for no such seat.
int PlayerStanding(int who);

// 1 when a neighbour of t is pNum's and populated.
int TerritoryTouchesSettlement(int pNum, const tagTer* t);
// Owner of the first neighbour of t that pNum sees and that a seat without a military pact with
// pNum owns; -1 when none.
int TerritoryTouchesEnemy(int pNum, const tagTer* t);
// Owner of the first neighbour of t that pNum sees and another seat owns; -1 when none.
int TerritoryTouchesHuman(int pNum, const tagTer* t);
// Marks the ring's border territories: 0x200 beside unowned land (then the result is 1), 0x400
// beside land not owned by p. ring lists territory numbers; count of them.
int MarkBorders(int p, const int* ring, int count);
// Summed type ratings of the zero-terminated attacker list over those of the defender list
// (which counts at least 1).
int CalcCombatOdds(int attacker, int defender, const int* attackers, const int* defenders);

inline constexpr int32_t TER_FLAG_BESIDE_UNOWNED = 0x200;
inline constexpr int32_t TER_FLAG_BESIDE_OTHERS = 0x400;
