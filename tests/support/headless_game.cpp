/*
 * Queues the setup answer and installs the turn hook on the scripted front end before running the
 * session, since both are called back from inside it.
 */
#include "support/headless_game.h"

#include "engine/game/global_ids.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "platform/messages.h"
#include "support/game_script.h"
#include "support/scripted_front_end.h"
#include "tools/headless_game.h"

void PlayGeneratedGame(const GeneratedGame& game, ScriptedFrontEnd& fe) {
  fe.QueueGameOptions(1, [game] {
    numPlayers = game.seats;
    SetStandardPlanet(game.size);
    if (game.rules) game.rules();
  });
  const int last = game.turns;
  fe.onTurn = [last, each = game.onTurn] {
    if (each) each();
    // The caller's hook has already run, so it still sees the last turn before the quit is posted.
    if (gameTurn == last) plat::PostQuitMessage(0);
  };
  RunHeadlessSession(game.seed, game.seed);
}

void PlayScriptedGame(uint32_t seed, int seats, int turns) {
  ScriptedFrontEnd fe;
  GameScript script(seed);
  GeneratedGame game;
  game.seed = seed;
  game.seats = seats;
  game.turns = turns;
  game.onTurn = [&script] { script.PlayTurn(); };
  PlayGeneratedGame(game, fe);
}
