#include "ai/computer_events.h"

int32_t inEmpireControlPhase = 0;

void RouteComputerEvent(int, int, intptr_t, intptr_t, intptr_t, intptr_t, int, int) {}

void HandleQueuedComputerEvents() {}

void ClearComputerEventQueue() {}

int QueuedComputerEventCount() { return 0; }

int DroppedComputerEventCount() { return 0; }

QueuedComputerEvent QueuedComputerEventAt(int) { return QueuedComputerEvent{}; }
