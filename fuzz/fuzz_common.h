// Shared by the fuzz targets: a failed property ends the run where the fuzzer sees it, and the
// sound targets start the mixer on the null output under a clock that moves only when told.
#pragma once

#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/clock.h"
#include "platform/sound.h"

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void StartNullSound() {
  plat::UseVirtualClock(true);
  plat::SetSoundOutput("null");
  InitKvLibProcessing(4, 1);
  const plat::WAVEFORMATEX preferred{plat::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  Check(InitGLSnd(1, &preferred) == 1);
}
