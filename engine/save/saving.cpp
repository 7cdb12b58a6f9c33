#include "engine/save/saving.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
int SaveGame(const char* name, int retry, int backup) { return 0; }
int DoLoadGameData(const char* fileName, int resetNet) { return 0; }
