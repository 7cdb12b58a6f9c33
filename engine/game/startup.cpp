#include "engine/game/startup.h"

void GameExit(int disconnect) {}

void AppExit() {}

// Placeholders until the windows exist.
void CreateIntroWnd() {}
void DestroyIntroWnd() {}
void TestMemory() {}
