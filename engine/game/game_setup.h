// The setup step machine that chooses, creates or loads a game. Each step runs one setup screen
// or one network set-up action, keeps what was chosen in the rule variables and answers the next
// state (a DIALOG_TYPE value). A game started by a match-making service takes its answers from
// the launch file instead of the screens.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/game/game_setup_hooks.h"
#include "platform/dialogs.h"
#include "platform/messages.h"

// --- the variables of the machine ---------------------------------------------------------------
inline constexpr int kLoadMultiGameSize = 1024;  // 1023 characters and the terminator
inline constexpr int kMultiGameNameSize = 64;
// The multiplayer saved game to load (empty: none); its race mask and loadNetGame are in
// game_setup_hooks.h.
extern char loadMultiGame[kLoadMultiGameSize];
// Set by the network layer once a network game being loaded has arrived.
extern int32_t loadNetDone;
// The listed network game chosen to join, -1 none.
extern int32_t selectedGame;
// The hosted game's name (start value "Game 1").
extern char multiGameName[kMultiGameNameSize];
// 0 this machine hosts the network game, 1 it joins one.
extern int32_t masterType;

// The files the single-player and multiplayer demonstrations load, and where one is found: in
// the current folder, else beside the program.
inline constexpr const char* kDemoSinglePlayerSave = "demo-sp.SAV";
inline constexpr const char* kDemoMultiplayerSave = "demo-mp.SAV";
std::string DemonstrationPath(const char* name);

// Copies text into one of the bounded variables above, cut to fit and always terminated.
void SetLoadMultiGame(const char* name);
void SetMultiGameName(const char* name);

// --- the machine -----------------------------------------------------------------------------------

// Runs the steps from DLG_PNAME; 1 when a game is ready to be built or was loaded (DLG_EXIT), 0
// when the player quits (DLG_QUITGAME). gameHooks.getGameOptions replaces the whole machine.
int GetGameOptions();
// One step: the next state of `state`. A state outside the machine's table quits.
int RunSetupStep(int state);

// The steps, each answering the next state.
int GetPlayerName();               // 51
int GetGameType();                 // 52: the start menu
int GetNewSinglePlayerGameType();  // 44
int GetLoadGame();                 // 46
int GetScenarioType();             // 47
int GetGameStyle();                // 53
int GetMultiSetup();               // 54
int GetEmailSetup();               // 55
int GetGameName();                 // 57
int GetGameRules();                // 58
int GetCustomPlanet();             // 60 (59, GetPlanetType, is in engine/world/planet_choice.h)
int GetSelectGame();               // 61
int MasterWait();                  // 62
int SlaveWait();                   // 63
int GetRace();                     // 65: nothing, or the network load
int BuildWorld();                  // 66
int SelectLanding();               // 67
// Steps no state uses: the load sub-menu (12 gives DLG_LOAD_GAME) and the map sub-menu.
int GetLoadType();
int GetMap();

// Prepares loading a multiplayer saved game: its seats and races, every seat unclaimed but the
// local one. The next state: 54, or 52 after "Load Game Error" when the file has no seat.
int DoLoadMulti(const char* name);
// The master's wait for the other machines: 1 start, 2 cancelled.
int WaitForPlayers();
// The slave's wait for the master to start the game; Cancel ends the session.
void WaitForGameStart();

// The game-style dialog (template 8950): 2 cancel, 10 single player, 11 network, 12 e-mail.
inline constexpr int kGameStyleDialog = 8950;
plat::INT_PTR GameStyleDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                              plat::LPARAM lParam);
// A planet-size dialog (template 8951): radio buttons 21 to 25 choose optionWorldSize 0 to 4 and
// redraw the picture 7; OK and Cancel end it.
inline constexpr int kPlanetSizeDialog = 8951;
plat::INT_PTR PlanetSizeDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam);

