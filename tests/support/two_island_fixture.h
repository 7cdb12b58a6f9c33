// Two islands across a strait, for the computer players' scenario tests: a computer seat holds
// most of the near island with people, stocks, a port and what it takes to make Colonizers; one
// territory of each island is free to settle, and a human seat holds the far island's end, so
// the game has two live seats.
//
//           near island                        sea                 far island
//   1 plains - 2 plains - 3 plains (port) - 4 sea - 5 plains - 6 forest - 7 plains
//   nobody     seat 1 (computer) .........             nobody     nobody     seat 0 (human)
//
// Territory 2 is the computer seat's home, with housing, a factory and a city whose unit slot
// is staffed (Colonizers); territory 3 stands on the coast with housing and a shipyard whose
// ships appear in the strait. Every peopled territory holds stocks of every material, both seats
// credits, and every seat sees every territory. The continents are numbered by SetContinents
// and their records built by InitContinents, as a new game does.
#pragma once

inline constexpr int kIslandComputer = 1;  // controller CONTROLLER_FIRST_COMPUTER
inline constexpr int kIslandHuman = 0;     // the local human
inline constexpr int kNearFree = 1;        // unowned, next to the computer seat's home
inline constexpr int kNearHome = 2;
inline constexpr int kNearCoast = 3;  // holds the shipyard
inline constexpr int kStrait = 4;
inline constexpr int kFarCoast = 5;   // unowned
inline constexpr int kFarInland = 6;  // unowned forest
inline constexpr int kFarHome = 7;    // the human's
inline constexpr int kTwoIslandTerritories = 7;

// Builds the planet above on the state the test starts with (ResetGameState runs before every
// test): seats the players, places the buildings, stocks and knowledge, and sets the computer
// seat's block up as a new game does (InitAIData).
void BuildTwoIslandWorld();
