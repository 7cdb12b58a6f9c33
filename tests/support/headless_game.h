// A whole new game played headless on a generated planet, as a player at the setup screens would
// start it: the scripted front end answers the setup once, every seat ends its turns, and the
// game is quit in its last turn.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/world/planet_choice.h"

class ScriptedFrontEnd;

struct GeneratedGame {
  uint32_t seed = 1;      // seeds both generators
  int seats = 4;
  int size = WT_MEDIUM;   // a standard planet size (WORLD_TYPES)
  int turns = 5;
  std::function<void()> rules;   // sets the game's rules with the setup answer, when given
  std::function<void()> onTurn;  // at every empire phase, before the last one quits
};

// Plays the game through fe (whose onTurn it takes over). The records stay as the last turn
// left them; the game's end frees only the planet picture.
void PlayGeneratedGame(const GeneratedGame& game, ScriptedFrontEnd& fe);

// A generated game of `seats` seats whose every seat GameScript(seed) plays for `turns` turns.
void PlayScriptedGame(uint32_t seed, int seats, int turns);
