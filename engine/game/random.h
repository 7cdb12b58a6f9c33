// The three random-number generators of the game.
//
// The synchronised game generator drives every rule and must draw the same sequence on every
// machine of a network game; the machine-local generator serves cosmetic and local choices.
// Draw at most once per statement: C++ leaves the order of operands unspecified.
#pragma once
#include <cstdint>

// Synchronised generator: 64-bit state hi:lo shared by both operations.
void MySrand(uint32_t seed);                       // lo = seed, hi = 0
int MyRand(const char* whereFrom = "");            // 32-bit step, 15-bit result
int32_t MyRandom(int32_t mod, const char* whereFrom = "");  // 64-bit step, result modulo mod
uint32_t MyRandLow();                              // current lo word (tests, saved games)
uint32_t MyRandHigh();                             // current hi word
void MyRandSetState(uint32_t lo, uint32_t hi);

// Machine-local generator.
int LocalRand();
void LocalSrand(uint32_t seed);
uint32_t LocalRandState();
