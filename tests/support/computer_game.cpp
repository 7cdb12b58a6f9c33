/*
 * Sets up the hooks, the script and the front end for one generated game, runs it through
 * PlayGeneratedGame and collects the result in callbacks. The computer seats' turns are counted in
 * onTurn or in fe.computerTurns, depending on throughTurnPhase. ResetGameState comes first, before
 * any hook is changed.
 */
#include "support/computer_game.h"

#include <cstring>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "support/game_script.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/net_world_fixture.h"
#include "support/scripted_front_end.h"

ComputerGameRun PlayComputerGame(const ComputerGameOptions& options, const std::string& folder) {
  ResetGameState();
  ComputerGameRun run;
  ScriptedFrontEnd fe;
  if (options.humanFightsOn) {
    // The earlier hook is copied before it is replaced, so other questions still reach it instead
    // of calling this lambda again.
    auto answer = gameHooks.userMessage;
    gameHooks.userMessage = [answer](const char* title, const char* text, int style, int art) {
      if (std::strcmp(title, "Surrender") == 0) return 2;
      return answer(title, text, style, art);
    };
  }
  GameScript script(options.seed);
  script.LeaveComputersAlone();
  GeneratedGame game;
  game.seed = options.seed;
  game.seats = 1 + options.computers;
  game.size = options.size;
  // The game after the last turn is taken at the start of the turn after it.
  game.turns = options.turns + 1;
  if (options.throughTurnPhase) gameHooks.computerSeatsScripted = false;
  game.onTurn = [&] {
    // The turn phase has already played the computer seats when onTurn runs, so this counts turns
    // that are done.
    if (options.throughTurnPhase && gameTurn <= options.turns) {
      ++run.turnsPlayed;
      if (options.afterComputers) options.afterComputers();
    }
    if (gameTurn == 1) {
      for (int p = 0; p < NUM_SEATS; ++p) {
        run.controllers[static_cast<size_t>(p)] = player[p].controller;
      }
    }
    // With turns = 20 the game runs 21, and the state is taken when turn 21 opens. Returning here
    // keeps the human's script from adding orders to it.
    if (gameTurn > options.turns) {
      run.saved = SavedGameBytes(folder);
      run.image = TakeCanonicalImage();
      return;
    }
    if (options.scriptHuman) script.PlayTurn();
  };
  if (!options.throughTurnPhase) fe.computerTurns = [&] {
    // The extra turn exists only for taking the result, so no runner plays in it.
    if (gameTurn > options.turns) return;
    if (options.runner) options.runner();
    ++run.turnsPlayed;
    if (options.afterComputers) options.afterComputers();
  };
  PlayGeneratedGame(game, fe);
  return run;
}

bool ComputersSeated(const ComputerGameRun& run, int computers) {
  for (int p = 1; p <= computers && p < NUM_SEATS; ++p) {
    if (run.controllers[static_cast<size_t>(p)] != CONTROLLER_FIRST_COMPUTER) return false;
  }
  return true;
}
