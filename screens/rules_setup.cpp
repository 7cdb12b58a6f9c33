// The game rules screen.
#include "screens/screens_services.h"

// Placeholders until the screen stands: nothing opens.
int RunSetupDialog() { return 45; }
void InvalidateSetup() {}
void DrawSetup() {}
void DisableSetup(bool flag) {}
