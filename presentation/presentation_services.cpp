#include "presentation/presentation_services.h"

#include "presentation/sound_call_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "platform/windows.h"

// The presentation's values the engine and the screens share.

int32_t updateAnims = 0;
int32_t allowPatternFill = 0;
int32_t dontProcessMessages = 0;

SoundCallHooks soundCallHooks;

KESTRANE_STATE_RESET(kResetHooks, [] {
  soundCallHooks = SoundCallHooks{};
  updateAnims = 0;
  allowPatternFill = 0;
  dontProcessMessages = 0;
});
