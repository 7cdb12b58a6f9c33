#include "engine/economy/materials.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void LogShipments() {}
void ClearShipmentLog() {}
