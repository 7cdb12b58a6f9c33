#include "commands/turn_commands.h"

#include "commands/command_layer.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"

// The turn barrier's counters live with the barrier; its handlers live here.
extern int playersSynched;
extern int randSyncNeeded;
extern int32_t randSyncValue;

namespace {

int32_t JoinHalves(uint16_t lo, uint16_t hi) {
  return static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

void Reseed(uint32_t seed) {
  MySrand(seed);
  LocalSrand(seed);
}

}  // namespace

int NetWaitSync(_capsule* cap) {
  if (cap == nullptr) return 0;
  if (!IsGameMaster()) return 1;  // slaves ignore the reflected arrivals
  const C_GENERIC words = ReadGeneric(*cap);
  ++playersSynched;
  if (JoinHalves(words.dData1, words.dData2) != randSyncValue) randSyncNeeded = 1;
  return 1;
}

int NetSyncDone(_capsule* cap) {
  if (cap == nullptr) return 0;
  if (!IsGameMaster()) playersSynched = 1;
  return 1;
}

int NetReseed(_capsule* cap) {
  if (cap == nullptr) return 0;
  const C_GENERIC words = ReadGeneric(*cap);
  Reseed(static_cast<uint32_t>(JoinHalves(words.dData1, words.dData2)));
  return 1;
}

int NetTurnDone(_capsule* cap) { return cap != nullptr; }

void SendReseed(int32_t newSeed) {
  if (!NetworkGameStarted()) {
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

TurnNetHandler TurnCommandHandler(int code) {
  switch (code) {
    case CMD_TURN_DONE:
      return NetTurnDone;
    case CMD_BARRIER_REACHED:
      return NetWaitSync;
    case CMD_BARRIER_RELEASED:
      return NetSyncDone;
    case CMD_RESEED:
      return NetReseed;
    default:
      return nullptr;
  }
}
