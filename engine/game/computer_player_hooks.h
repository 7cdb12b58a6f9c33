// Where the rules and the screens hand a computer seat's business to the computer players, which
// sit above them. The computer players fill these in when their code is part of the program (a
// registration beside each target, run at start-up); an empty entry does nothing, as in a program
// built without them.
#pragma once
#include <cstdint>

struct tagArmy;

struct ComputerPlayerHooks {
  // An event logged for a seat that is not the local human (the event log's step 1).
  void (*routeEvent)(int player, int event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                     int culprit, int other) = nullptr;
  // A unit boarded a transport of another task force (after Embark has loaded it).
  void (*strangeCargo)(tagArmy* ship, tagArmy* army) = nullptr;
};

// Constant-initialised (all empty) before any registration runs.
extern ComputerPlayerHooks computerPlayerHooks;
