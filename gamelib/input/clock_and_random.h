// The library's millisecond clock, its 14-millisecond ticks, and its own random generator
// (the game's rules use theirs, engine/game/random.h).
#pragma once
#include <cstdint>

extern uint32_t _time;  // tick count when the clock started
extern uint32_t _rdm;   // generator state

void InitGLClock();
void ShutdownGLClock();
uint32_t CFineTime();  // milliseconds since InitGLClock, wrapping
uint32_t CTicksPerMin();
uint32_t CTime();  // units of 14 milliseconds
uint32_t CTimeNEv();

uint32_t RSeed();
void RInit();
// 0 to range - 1; 0 without a draw when range is below 2.
int32_t RandomN(int32_t range);
