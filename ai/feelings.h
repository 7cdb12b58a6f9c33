// Computer players' feelings toward the other seats and their decisions on war and peace.
#pragma once

// Feeling of a computer seat from its race toward a race, before scenario or skill adjustment.
extern const int raceFeelings[7][7];

// The feeling the current campaign scenario gives me toward other; the current entry when no
// row of the scenario matches.
int ApplyCampaignFeelings(int me, int other);
// The current entry adjusted by me's skill level: friendlier to humans and harsher to computers
// at easy levels, the other way round at hard ones.
int ApplySkillFeelings(int me, int other);
// 1 when me's feeling toward other must never change.
int FixedFeelings(int me, int other);
// Moves me's feeling toward other by d (the stable one by half of it) and spreads the change to
// the public pact partners of both sides.
void AdjustAIFeelings(int me, int other, int d);

// Chance in percent that p starts a war against e; negative means never.
int StartWarChance(int p, int e);
// Chance in percent that p ends its war against e.
int EndWarChance(int p, int e);

// p goes to war against e, ending its other wars first; 1 when the war started.
int StartWar(int p, int e);
// p makes peace with e and disbands the task forces aimed at e; 1 when p was at war with e.
int EndWar(int p, int e);
// Every computer seat makes peace with the local human and likes it fully.
void AIFriends();
// p ends every war.
void EndAllWars(int p);
// Ends p's wars with seats that have left the game.
void EndWarsWithDeadPlayers(int p);
// Nonzero when p has gone to war against a seat about to win.
int CheckDesperateWars(int p);
// p may make peace with the seats it fights.
void ConsiderEndWars(int p);
// p may start a war with the seat it likes least.
void ConsiderStartWars(int p);
