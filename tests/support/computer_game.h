// A whole game in which the computer players play: a generated planet, a local human at seat 0
// played by the seeded game script (or only ending its turns), and computer seats (controller
// 3) after it, whose turns the computer-turn runner plays at every empire phase before the
// unfinished seats end theirs, as a single-player game's master does.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/state/game_limits.h"
#include "engine/world/planet_choice.h"
#include "support/state_image.h"

struct ComputerGameOptions {
  uint32_t seed = 3;       // both game generators and the script's
  int computers = 3;       // seats 1..computers
  int turns = 20;
  int size = WT_MEDIUM;
  bool scriptHuman = true;  // false: the human seat only ends its turns
  // The human refuses to surrender when its home falls, so the game runs all its turns.
  bool humanFightsOn = false;
  // The computer seats' turns, run by the front end after the human's orders. Empty: they only
  // end their turns, as in a game without computer players. PlayComputerTurnPhase is the
  // game's own.
  std::function<void()> runner;
  // Instead of runner: the game's turn phase plays the computer seats itself, first in every
  // phase, as a game without a scripted driver does.
  bool throughTurnPhase = false;
  // After the computer seats' turns in every turn the game plays (turn 1..turns).
  std::function<void()> afterComputers;
};

struct ComputerGameRun {
  // The seats' controllers once the seats have landed (turn 1's empire phase).
  std::array<int8_t, NUM_SEATS> controllers{};
  int turnsPlayed = 0;  // empire phases whose computer turns ran
  // The game once the last turn's rules have run (through the turn phase: and the next phase's
  // computer turns): the saved game and the canonical image.
  std::vector<uint8_t> saved;
  StateImage image;
};

// Plays the game; folder (which must exist) takes the saved game.
ComputerGameRun PlayComputerGame(const ComputerGameOptions& options, const std::string& folder);

// True when every seat 1..options.computers of run is a computer seat.
bool ComputersSeated(const ComputerGameRun& run, int computers);
