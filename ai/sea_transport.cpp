#include "ai/sea_transport.h"

// Placeholders: every routine below does nothing yet.

void GetShipAndCross(TASK_FORCE* tf) {}

tagTer* FindStagePoint(TASK_FORCE* tf, tagTer* curT, tagTer* src) { return nullptr; }

tagTer* FindLandingPoint(TASK_FORCE* tf, tagTer* curT, tagTer* dst) { return nullptr; }

tagTer* GetSafePort(tagTer* t, int dest) { return nullptr; }

tagTer* SafePort(tagTer* curT) { return nullptr; }

int CostToReach(tagTer* src, tagTer* dst, int pNum, int moveStyle) { return 1000; }

int TransportTFFull(TASK_FORCE* tf) { return 0; }

tagTer* LoadingCargo(TASK_FORCE* tf) { return nullptr; }

int DeliveredCargo(TASK_FORCE* tf) { return 1; }

void RemoveCargo(TASK_FORCE* tf) {}

int HasCargo(TASK_FORCE* tf) { return 0; }

int RoomForGroundUnits(tagTer* t, TASK_FORCE* tf) { return 0; }

void DoFloater(TASK_FORCE* tf) {}
