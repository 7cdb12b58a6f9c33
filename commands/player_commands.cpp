#include "commands/player_commands.h"

#include "commands/command_layer.h"
#include "engine/game/scenario_status.h"
#include "engine/state/globals.h"
#include "platform/clock.h"

namespace {
constexpr uint32_t kSurrenderPauseMs = 1000;
}  // namespace

void SendSurrender(int who) {
  if (NetworkGameStarted()) {
    // The sender pauses a second so that the capsule leaves before the local game is torn down.
    Broadcast(who, CMD_SURRENDER, 0, 0, 0, 0, 0);
    plat::SleepMs(kSurrenderPauseMs);
  }
  _Surrender(who);
}

PlayerNetHandler PlayerCommandHandler(int code) { return nullptr; }
