/*
 * Keeps a count of starts that closing never takes below zero.
 */
#include "gamelib/input/com_library.h"

int32_t gComInited = 0;

int32_t InitMSCOMLibrary() {
  ++gComInited;
  return 1;
}

void CloseMSCOMLibrary() {
  if (gComInited > 0) --gComInited;
}
