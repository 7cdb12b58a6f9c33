// One reset of the whole game state for tests: every global table, rule and option variable,
// pool, queue pool, allocation registry block, generator and headless hook goes back to the
// value the program starts with, and no window message is left waiting. The building pool is
// left empty with its free list made, as every new game has it. Each module registers the reset
// of its own state beside its definitions (platform/state_reset.h); this runs them all.
//
// The test programs' main runs it before every test (support/test_main.cpp), so no test sees
// what another left behind, whatever their order. Fixtures and helpers then set only what their
// tests depend on.
#pragma once

void ResetGameState();

struct StateImage;
// The state image of the program's start values, taken by main before the first test.
const StateImage& StartStateImage();
