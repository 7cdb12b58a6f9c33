#include "engine/game/startup.h"

void GameExit(int disconnect) {}

void AppExit() {}
