#include "commands/command_layer.h"

#include "commands/capsule.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/research.h"
#include "engine/game/random.h"
#include "engine/game/scenario_status.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "presentation/presentation_services.h"

// The turn barrier's counters live with the barrier; its handlers live here.
extern int playersSynched;
extern int randSyncNeeded;
extern int32_t randSyncValue;

namespace {

// Once a network game has started, commands go through the master; before that (and in a game
// without network) every machine runs them itself.
bool InNetworkGame() { return netGameStarted != 0; }

bool IsMaster() { return localHumanPlayer == gameMaster; }

constexpr uint32_t kSurrenderPauseMs = 1000;

int32_t JoinHalves(uint16_t lo, uint16_t hi) {
  return static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

void BarrierReached(uint16_t lo, uint16_t hi) {
  if (!IsMaster()) return;  // slaves ignore the reflected arrivals
  ++playersSynched;
  if (JoinHalves(lo, hi) != randSyncValue) randSyncNeeded = 1;
}

void BarrierReleased() {
  if (IsMaster()) return;
  playersSynched = 1;
}

void Reseed(uint32_t seed) {
  MySrand(seed);
  LocalSrand(seed);
}

// Runs a command built on this machine as the master does. Only the codes that the engine itself
// sends are known here; the rest of the catalogue is dispatched by the network command layer.
int DispatchLocally(int owner, int order, int item, int data1, int data2, int data3,
                    int data4) {
  switch (order) {
    case CMD_TURN_DONE:
      return 1;  // the sender has marked its own seat; only received ones are run
    case CMD_BARRIER_REACHED:
      BarrierReached(static_cast<uint16_t>(data1), static_cast<uint16_t>(data2));
      return 1;
    case CMD_BARRIER_RELEASED:
      BarrierReleased();
      return 1;
    case CMD_RESEED:
      Reseed(static_cast<uint32_t>(JoinHalves(static_cast<uint16_t>(data1),
                                              static_cast<uint16_t>(data2))));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int Broadcast(int owner, int order, int item, int data1, int data2, int data3, int data4) {
  if (!InNetworkGame() || IsMaster()) {
    // On the master an accepted command is also reflected to every slave: network path.
    return DispatchLocally(owner, order, item, data1, data2, data3, data4);
  }
  // A slave sends the capsule to the master: network path.
  return 0;
}

void NetWaitSync(_capsule* cap) {
  if (cap == nullptr) return;
  const C_GENERIC words = ReadGeneric(*cap);
  BarrierReached(words.dData1, words.dData2);
}

void NetSyncDone(_capsule* cap) {
  if (cap == nullptr) return;
  BarrierReleased();
}

void EmptySendQueue() {}

void SendReseed(int32_t newSeed) {
  if (!InNetworkGame()) {
    Reseed(static_cast<uint32_t>(newSeed));
    return;
  }
  const auto seed = static_cast<uint32_t>(newSeed);
  Broadcast(localHumanPlayer, CMD_RESEED, 0, static_cast<int>(seed & 0xFFFF),
            static_cast<int>(seed >> 16), 0, 0);
}

void SendTurnDone(int who) {
  if (who < 0 || who >= NUM_SEATS) return;
  if (player[who].turnFinished) return;
  Broadcast(who, CMD_TURN_DONE, gameTurn, 0, 0, 0, 0);
  player[who].turnFinished = 1;
  CheckLastPlayerClock();
  DrawWhosDone();
}

void EndComputerTurns() {
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (IsComputerController(player[p].controller)) SendTurnDone(p);
  }
}

void SendSurrender(int who) {
  if (InNetworkGame()) {
    // The sender pauses a second so that the capsule leaves before the local game is torn down.
    Broadcast(who, CMD_SURRENDER, 0, 0, 0, 0, 0);
    plat::SleepMs(kSurrenderPauseMs);
  }
  _Surrender(who);
}

int SendSetResearch(int pNum, int choice) {
  if (InNetworkGame()) return 0;  // network path: send 34 and wait for its reflection
  _SetResearch(pNum, choice);
  return 1;
}

tagBuilding* SendStartConstruction(tagTer* t, int type, int where) {
  // Network path: the master writes the identifier into the capsule and the building is looked
  // up by it after the reflection.
  if (InNetworkGame()) return nullptr;
  return _StartConstruction(t, type, where, static_cast<int16_t>(GetGlobalID()));
}

int SendDemolishBuilding(tagTer* t, int where, int upgrade) {
  if (t == nullptr) return 0;
  if (InNetworkGame()) return 0;  // network path: send 22 and wait for its reflection
  // An unowned territory (the scenario editor) has no seat to refund.
  const int owner = t->owner;
  PLAYER* p = owner >= 0 && owner < NUM_SEATS ? &player[owner] : nullptr;
  _DemolishBuilding(p, t, where, upgrade);
  return 1;
}

tagBuilding* SendCreateBldg(tagTer* t, int type, int16_t where) {
  if (InNetworkGame()) return nullptr;  // network path: command 74 and its reflection
  return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), where);
}

tagArmy* SendCreateUnit(tagTer* t, int who, int type) {
  if (InNetworkGame()) return nullptr;  // network path: command 73 and its reflection
  return CreateUnit(t, who, type, static_cast<int16_t>(GetGlobalID()));
}

int SendReassignLaborByTask(tagTer* t, tagBuilding* b1, int taskNum1, tagBuilding* b2,
                            int taskNum2) {
  if (InNetworkGame()) return 0;  // network path: command 31 and its reflection
  return _ReassignLaborByTask(t, b1, taskNum1, b2, taskNum2);
}

tagArmy* SyncCreateUnit(tagTer* t, int owner, int type) {
  // Network path: barrier "SyncCreateUnit", the master creates and acknowledges, the others
  // look the unit up by the acknowledged identifier.
  if (InNetworkGame()) return nullptr;
  return CreateUnit(t, owner, type, static_cast<int16_t>(GetGlobalID()));
}

tagBuilding* SyncCreateBuilding(tagTer* t, int type) {
  // Network path: barrier "SyncCreateBuilding", then as SyncCreateUnit.
  if (InNetworkGame()) return nullptr;
  return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), -1);
}

int SyncDisbandUnit(tagArmy* army) {
  if (InNetworkGame()) return 0;  // network path: barrier "SyncDisbandUnit", master disbands
  _DisbandUnit(army);
  return 1;
}
