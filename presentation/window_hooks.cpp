/*
 * Defines the shared handler table and drag flag, both reset together.
 */
#include "presentation/window_hooks.h"

#include "platform/state_reset.h"

WindowHooks windowHooks;
int32_t fDragDropOverride = 0;

KESTRANE_STATE_RESET(kResetHooks, [] {
  windowHooks = WindowHooks{};
  fDragDropOverride = 0;
});
