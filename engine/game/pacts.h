// Pacts between seats. Each seat keeps two ALLIANCE_TYPE masks toward every other seat: the
// real one (`alliance`), which the rules obey, and the announced one (`pubAlliance`), which the
// other seats see. Making and breaking a pact changes both masks of both seats; a backstab
// changes only the betrayer's real mask and comes to light at the next turn's comparison.
//
// Every function answers 0 when pacts are switched off (`allowAlliances` 0), and refuses with 0
// a seat outside the game or a pact type with bits outside ALL_PACT_BITS: the executors run
// commands that arrive from other machines.
#pragma once
#include <cstdint>

inline constexpr int32_t ALL_PACT_BITS = 0x1F;  // the five ALLIANCE_TYPE bits
inline constexpr int NUM_PACT_NAMES = 32;

// Names by mask value; combinations that may not exist are "ILLEGAL".
inline constexpr const char* pactNames[NUM_PACT_NAMES] = {
    "None",
    "Non-aggression",
    "Military",
    "ILLEGAL",
    "Intelligence",
    "Intelligence and Non-aggression",
    "Intelligence and Military",
    "ILLEGAL",
    "Technology",
    "Technology and Non-aggression",
    "Technology and Military",
    "ILLEGAL",
    "Technology and Intelligence",
    "Technology, Intelligence, and Non-aggression",
    "Technology, Intelligence, and Military",
    "ILLEGAL",
    "Victory",
    "ILLEGAL",
    "Victory and Military",
    "ILLEGAL",
    "Victory and Intelligence",
    "ILLEGAL",
    "Victory, Intelligence, and Military",
    "ILLEGAL",
    "Victory and Technology",
    "ILLEGAL",
    "Victory, Technology, and Military",
    "ILLEGAL",
    "Victory, Technology, and Intelligence",
    "ILLEGAL",
    "Victory, Technology, Intelligence, and Military",
    "ILLEGAL",
};

// The name of a mask; "ILLEGAL" for anything outside the table.
const char* PactName(int32_t mask);

// 1 when p1 really holds pType toward p2. A victory pact stands for military, intelligence
// and technology as well (but never for non-aggression).
int HasPactType(int p1, int p2, int pType);
// The same on what p1 has announced toward p2.
int HasPublicPactType(int p1, int p2, int pType);
// 1 when p1 really holds any pact toward p2.
int HasAPact(int p1, int p2);

// Adds pType to both seats' real and announced masks, first ending whichever of
// non-aggression and military it excludes, and tells the other computer seats; 1 when done.
int MakePact(int p1, int p2, int pType);
// Removes pType from both seats' real and announced masks and tells the other computer seats;
// 1 when done.
int BreakPact(int p1, int p2, int pType);
// Removes pType from p1's real mask toward p2 only; 1 when done.
int Backstab(int p1, int p2, int pType);
// 1 when p1 announces pType toward p2 but no longer really holds it.
int BackstabbedPact(int p1, int p2, int pType);
// 1 when neither seat has announced a victory pact with anyone.
int CanMakeAlliance(int p1, int p2);

// The once-a-turn comparison: tells the victims of this turn's backstabs, reduces each pair's
// real masks to what both still hold, announces the result, and drops every pact of a seat
// that has left the game.
void CheckForBackstabs();
