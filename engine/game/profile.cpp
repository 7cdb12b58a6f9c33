#include "engine/game/profile.h"

char musicOn = 0;
char soundOn = 0;

// Placeholder: the profile file is not read or written yet.
int LoadProfile() { return 0; }
int SaveProfile() { return 0; }
