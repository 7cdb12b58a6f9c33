#include "engine/military/missions.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void ProcessUnitOrders(int pass) {}
