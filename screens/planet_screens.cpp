// The planet size and custom planet screens.
#include "screens/screens_services.h"

// Placeholders until the screens stand: nothing opens.
int RunPlanetSizeDialog() { return 13; }
int RunPlanetOptionsDialog() { return 60; }
void InvalidatePlanetSize() {}
void DrawPlanetSize() {}
void DisablePlanetSize(bool flag) {}
void InvalidatePlanetOptions() {}
void DrawPlanetOptions() {}
void DisablePlanetOptions(bool flag) {}
