#include "screens/screens_services.h"

#include <cstdio>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"

// Placeholders until the screens are built: no screen opens, so each answers as its player
// would by leaving it (cancel, back, or quit).

int RunMultiSetupDialog() { return 4; }

int RunMasterNetgameDialog() { return 6; }

int RunJoinGameDialog() { return 6; }

