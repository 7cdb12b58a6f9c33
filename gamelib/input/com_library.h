// The counted start of the component system that the sound driver asks for. This platform has
// no component system to start, so a start always succeeds; the count is kept as the callers
// expect.
#pragma once
#include <cstdint>

extern int32_t gComInited;

int32_t InitMSCOMLibrary();  // 1, counting one more start
void CloseMSCOMLibrary();    // one start less; the last closes
