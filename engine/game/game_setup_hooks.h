// What the setup steps share with the planet step and the race choice below them: the launch
// kind, the network load's races and the screens the steps run, each replaceable for tests.
#pragma once
#include <cstdint>
#include <functional>

#include "screens/screens_services.h"

// Launch-file game kinds: 1 new game, 2 saved game, 4 map file; bit 16 this machine is master.
extern int chMSGameType;

// A network game is being loaded, and the race mask of its seats (the races that may be taken).
extern int32_t loadNetGame;
extern uint8_t loadMultiRaces;

// The screens the steps run. An empty entry runs the screen itself; tests put answers here.
struct SetupScreenHooks {
  std::function<int()> gameStart;                // RunGameStartDialog
  std::function<int(int whichDialog)> startSub;  // RunGameStartSubDialog
  std::function<int()> rules;                    // RunSetupDialog
  std::function<int()> planetSize;               // RunPlanetSizeDialog
  std::function<int()> planetOptions;            // RunPlanetOptionsDialog
  std::function<int()> multiSetup;               // RunMultiSetupDialog
  std::function<int()> masterNetgame;            // RunMasterNetgameDialog
  std::function<int()> joinGame;                 // RunJoinGameDialog
  std::function<int()> loadGame;                 // RunLoadGameDialog
  std::function<void()> highScores;              // RunHighScoresDialog
  std::function<void()> webSite;                 // RunHalvorenNetwork
  std::function<int()> gameStyle;                // the game-style dialog
  std::function<void(int state)> stateEntered;   // told of each state the machine enters
};
extern SetupScreenHooks setupScreenHooks;

// The screens as the steps call them (through setupScreenHooks).
inline int SetupRunPlanetSizeDialog() {
  return setupScreenHooks.planetSize ? setupScreenHooks.planetSize() : RunPlanetSizeDialog();
}
inline int SetupRunPlanetOptionsDialog() {
  return setupScreenHooks.planetOptions ? setupScreenHooks.planetOptions() : RunPlanetOptionsDialog();
}

// The setup screens' palette: the planets' default colours 10 to 245 into the game palette,
// shown at once (with the steps, in game_setup.cpp).
void InstallSetupPalette();
