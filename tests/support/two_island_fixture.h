// Two islands across a strait, for the computer players' scenario tests: a computer seat holds
// the near island with people, stocks, a port and what it takes to make Colonizers; the far
// island is partly unowned, with a human seat at its end so the game has two live seats.
//
//   near island (continent 0)            sea           far island (continent 2)
//   1 plains - 2 plains - 3 plains (port) - 4 sea (1) - 5 plains - 6 forest - 7 plains
//   seat 1 (computer) ................................   nobody     nobody     seat 0 (human)
//
// Territory 1 is the computer seat's home, with housing, a factory and a city; territory 3
// stands on the coast with housing and a port whose ships appear in the sea 4.
#pragma once

inline constexpr int kIslandComputer = 1;  // controller CONTROLLER_FIRST_COMPUTER
inline constexpr int kIslandHuman = 0;     // the local human
inline constexpr int kNearHome = 1;
inline constexpr int kNearInland = 2;
inline constexpr int kNearCoast = 3;  // holds the port
inline constexpr int kStrait = 4;
inline constexpr int kFarCoast = 5;   // unowned
inline constexpr int kFarInland = 6;  // unowned
inline constexpr int kFarHome = 7;    // the human's
inline constexpr int kTwoIslandTerritories = 7;

// Resets nothing: builds the planet above on whatever state the test has (ResetGameState runs
// before every test), seats the players, fills the buildings, stocks and knowledge, and sets the
// computer seat's block up as a new game does (InitAIData).
void BuildTwoIslandWorld();
