#include "commands/world_commands.h"

#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/research.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"

int SendSetResearch(int pNum, int choice) {
  if (NetworkGameStarted()) return 0;  // network path: send 34 and wait for its reflection
  _SetResearch(pNum, choice);
  return 1;
}

tagBuilding* SendStartConstruction(tagTer* t, int type, int where) {
  if (NetworkGameStarted()) return nullptr;
  return _StartConstruction(t, type, where, static_cast<int16_t>(GetGlobalID()));
}

int SendDemolishBuilding(tagTer* t, int where, int upgrade) {
  if (t == nullptr) return 0;
  if (NetworkGameStarted()) return 0;
  // An unowned territory (the scenario editor) has no seat to refund.
  const int owner = t->owner;
  PLAYER* p = owner >= 0 && owner < NUM_SEATS ? &player[owner] : nullptr;
  _DemolishBuilding(p, t, where, upgrade);
  return 1;
}

tagBuilding* SendCreateBldg(tagTer* t, int type, int16_t where) {
  if (NetworkGameStarted()) return nullptr;
  return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), where);
}

tagArmy* SendCreateUnit(tagTer* t, int who, int type) {
  if (NetworkGameStarted()) return nullptr;
  return CreateUnit(t, who, type, static_cast<int16_t>(GetGlobalID()));
}

int SendReassignLaborByTask(tagTer* t, tagBuilding* b1, int taskNum1, tagBuilding* b2,
                            int taskNum2) {
  if (NetworkGameStarted()) return 0;
  return _ReassignLaborByTask(t, b1, taskNum1, b2, taskNum2);
}

WorldNetHandler WorldCommandHandler(int code) { return nullptr; }
