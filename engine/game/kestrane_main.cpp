// Program entry.
#include <cstdio>
#include <ctime>

#include "engine/game/dynamic_data.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  LocalSrand(plat::GetTickCount());
  MySrand(static_cast<uint32_t>(std::time(nullptr)));
  InitDynamicData();
  // The intro reads the profile before the first setup screen; until it exists, it is read here.
  LoadProfile();
  RunSession();
  if (!inGame) {
    std::puts("Kestrane: the setup screens are not built yet, so no game can be started.");
  }
  return 0;
}
