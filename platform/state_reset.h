// How the program's state goes back to its start values between tests.
//
// Every module (a header and its source) that keeps mutable state at namespace scope registers,
// once, beside its definitions, how that state returns to the value the program starts with:
//
//   #include "platform/state_reset.h"
//   ...
//   int32_t numShipments = 0;
//   SHIPMENT shipment[MAX_SHIPMENTS];
//   ...
//   KESTRANE_STATE_RESET(kResetRecords, [] { ClearShipmentLog(); });
//
// at namespace scope in the module's .cpp file (a second registration in the same file fails the
// test programs' check of the registrations). A module that lives in its header alone registers there, under a name of its own:
//
//   KESTRANE_HEADER_STATE_RESET(randomStateReset, kResetState, [] { MySrand(0); });
//
// (an inline variable: every file that includes the header shares the one registration). The
// order says what the reset may rely on (see StateResetOrder); resets of one order run in the
// order of their files' paths. One registration answers for all of its module's state: whoever
// adds a variable to a module adds it to the module's reset.
//
// The test programs run every registered reset before each test (ResetGameState in
// tests/support). tests/engine/game_state_reset_test.cpp reads the game's folders (engine,
// commands, ai, presentation, screens): a module there that defines mutable namespace-scope state
// and registers no reset fails it, and so does a registration that the test programs do not run.
// State of the process rather than of a game (hooks installed at start-up), state another
// module's reset clears, and scratch space that every use writes before it reads are named, with
// the reason, in that test.
//
// Nothing in the game itself runs the resets: a game's own start sets up what it needs.
#pragma once
#include <string>
#include <vector>

namespace plat {

// What a reset may rely on: every reset of a lower order has run before it. The steps lie 10
// apart: "kResetPools + 1" runs after every reset of kResetPools.
enum StateResetOrder : int {
  kResetHooks = 0,         // callbacks into tests, so that nothing below calls a finished test
  kResetDevices = 10,      // the stand-in devices: update rectangles, message queue, clock, boxes
  kResetViews = 20,        // what the views own inside the pools (it frees its blocks itself)
  kResetPools = 30,        // pools and registry blocks, before the records that name them
  kResetStartValues = 40,  // the game's record tables back to their start image
  kResetRecords = 50,      // records and logs built over the start image (free lists, names)
  kResetState = 60,        // everything else: generators, computer players, session, set-up
};

struct StateReset {
  const char* file;  // the registering source, as the compiler named it
  int order;
  void (*reset)();
  int runs;  // how often ResetRegisteredState has run it
};

// Adds a reset; returns true so that a namespace-scope constant can hold the call.
bool RegisterStateReset(const char* file, int order, void (*reset)());

// Runs every registered reset once, by order, then by file.
void ResetRegisteredState();

// The registrations, by order and file.
std::vector<StateReset> RegisteredStateResets();

}  // namespace plat

// The registration's name is made unique by the compiler's counter, so that files compiled
// together in one batch (a unity build) do not collide.
#define KESTRANE_STATE_RESET_JOIN2(a, b) a##b
#define KESTRANE_STATE_RESET_JOIN(a, b) KESTRANE_STATE_RESET_JOIN2(a, b)
#define KESTRANE_STATE_RESET(order, ...)                                         \
  namespace {                                                                    \
  [[maybe_unused]] const bool KESTRANE_STATE_RESET_JOIN(                         \
      kestraneStateResetRegistered, __COUNTER__) =                                 \
      ::plat::RegisterStateReset(__FILE__, ::plat::order, +(__VA_ARGS__));       \
  }                                                                              \
  static_assert(true, "")

#define KESTRANE_HEADER_STATE_RESET(name, order, ...)                          \
  [[maybe_unused]] inline const bool name =                                    \
      ::plat::RegisterStateReset(__FILE__, ::plat::order, +(__VA_ARGS__))
