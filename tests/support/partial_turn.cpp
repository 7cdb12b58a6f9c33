/*
 * Runs a chosen part of a computer seat's turn, alone or inside the engine's own turn loop.
 * PlayTurns hooks PlayPartialTurn into the empire phase, collects its step names and ends the
 * seats' turns. The globals and hooks it borrows are put back afterwards.
 */
#include "support/partial_turn.h"

#include "ai/computer_player.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"

std::vector<std::string> PlayPartialTurn(int p) {
  std::vector<std::string> steps;
  // A seat out of range plays nothing and gives an empty list, before any global changes.
  if (p < 0 || p >= NUM_SEATS) return steps;
  const int32_t savedActive = activePlayer;
  activePlayer = p;
  steps.emplace_back("LinkMyTerritories");
  LinkMyTerritories(&player[p], tLoop);
  steps.emplace_back("AnalyzeWorld");
  AnalyzeWorld(p);
  inComputerAI = 1;
  steps.emplace_back("EmpireLaborToHousing");
  EmpireLaborToHousing(p, tLoop);
  steps.emplace_back("SpawnMaintainanceJobs");
  SpawnMaintainanceJobs(p);
  steps.emplace_back("ServiceAllJobs");
  ServiceAllJobs(p);
  steps.emplace_back("ProcessTaskForces");
  ProcessTaskForces(p);
  inComputerAI = 0;
  activePlayer = savedActive;
  return steps;
}

PartialTurnDriver::PartialTurnDriver(int seat) : seat_(seat) {}

PartialTurnDriver::~PartialTurnDriver() = default;

namespace {

// Puts the game's hooks back however the turns end (a failed test may throw out of them).
struct SavedHooks {
  // Copied when the object is made, so it must be made before the first hook is changed.
  GameHooks saved = gameHooks;
  SavedHooks() = default;
  ~SavedHooks() { gameHooks = saved; }
  SavedHooks(const SavedHooks&) = delete;
  SavedHooks& operator=(const SavedHooks&) = delete;
};

}  // namespace

int PartialTurnDriver::PlayTurns(int n, const std::function<bool()>& until) {
  const SavedHooks saved;
  gameHooks.computerSeatsScripted = true;
  // The hook captures this driver, so it must not outlive it; SavedHooks removes it when PlayTurns
  // returns.
  gameHooks.empireControlPhase = [this] {
    const std::vector<std::string> played = PlayPartialTurn(seat_);
    steps.insert(steps.end(), played.begin(), played.end());
    if (afterSeatTurn) afterSeatTurn();
    for (int p = 0; p < numPlayers && p < NUM_SEATS && gameOver == 0; ++p) {
      // Messages are handled before each seat is looked at, so a turn they have already finished
      // is not ended twice.
      CheckMessages();
      if (IsPlayedSeat(player[p].controller) && player[p].turnFinished == 0) SendTurnDone(p);
    }
    CheckMessages();
  };
  int played = 0;
  while (played < n && gameOver == 0) {
    PlayTurn();
    ++played;
    // The turn just played is already counted: if until holds after the second turn, the result is
    // 2.
    if (until && until()) break;
  }
  return played;
}
