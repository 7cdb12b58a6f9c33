// The screens as the game engine uses them: the start, setup, race and landing screens, the
// save and load screens, the world-building progress screen and the scenario editor's territory
// dialog. Each Run function is a modal screen with its own polling loop and returns the item
// that ended it.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"

// Start menu: 4 single-player demonstration, 5 multiplayer demonstration, 6 new game, 7 nothing,
// 8 high scores, 9 scenario editor, 10 load, 11 web site, 12 quit (also when it cannot open).
int RunGameStartDialog();
// Sub-menus 44 (new game), 45, 46 (load), 47 (editor); the item, 17 when it cannot open.
int RunGameStartSubDialog(int whichDialog);
// The start-menu background; Init returns 0 when it cannot be opened.
int InitGameStartBG();
void DrawGameStartBG();
void InvalidateGameStartBG();
void CloseGameStartBG();
// The animated background of the race and landing screens.
int InitRaceLandBG();
void DrawRaceLandBG();
void CloseRaceLandBG();
// Race screen: returns when every seat has a race, or with gameOver set when the player quits.
void SelectRaces();
// Executor of the race-selection command: seat pNum takes race. The seat whose turn it is on the
// running race screen takes a race nobody holds (and the ring moves on); a command for a seat
// whose turn is still to come is kept until then; one for a seat whose turn is over, or with no
// race screen running, changes nothing.
void SelectRace(int pNum, int race);
// The skill level the race command for seat pNum carries: the next SelectRace for that seat sets
// it where it sets the race (or keeps it with the race until the seat's turn), never otherwise.
void NoteRaceCommandSkill(int pNum, int skill);
// Landing screen: sets map_ok to 1 on entry and to 0 when the player asks for another planet;
// returns when every seat has landed, or with gameOver set when the player quits.
void SelectHomeTerritories();
// Executor of the home-selection command: seat pNum lands in territory tNum.
void SelectHome(int pNum, int tNum);
// The landing map's description of the territory under a screen point while the screen runs
// with balloon help on, else null.
const char* PickTerritoryMouseOnWhat(POINT point);
// Rules screen: 44 OK, 45 Cancel.
int RunSetupDialog();
// Planet size into optionWorldSize: 12 OK, 13 Cancel.
int RunPlanetSizeDialog();
// Custom planet into world: 59 OK, 60 Cancel.
int RunPlanetOptionsDialog();
// Host or join and the kind of connection: 3 OK, 4 Cancel.
int RunMultiSetupDialog();
// The hosted game's name: 5 OK, 6 Cancel.
int RunMasterNetgameDialog();
// The open games of the service: 5 join selectedGame, 6 Cancel.
int RunJoinGameDialog();
// The load screen (screens/save_load); the next setup state: 68 loaded (skipGameSetup set), 52
// back to the start menu (cancelled, the screen could not open or the load failed); for a network
// saved game what DoLoadMulti answers.
int RunLoadGameDialog();
// The high-score table, until the player closes it.
void RunHighScoresDialog();
// Save before going on? 1 save first, 2 cancel, 7 go on without saving (also when it cannot
// open).
int RunExitSaveDialog();
// Numbers the help tree (at start-up).
void InitHelp();

// Save screen (screens/save_load): the chosen path (valid until the next call), or null when
// cancelled or the screen cannot open. name gives the default file name (null: "MyGame"); isMap
// receives whether a map is saved. gameHooks.saveGameDialog, when set, answers in its place.
char* RunSaveGameDialog(const char* name, int* isMap);

// World-building progress screen. Init returns 0 when it cannot be opened.
int InitBuildWorld();
void DrawBuildWorld();
void SetBuildWorldProgress(int percent);
void SetBuildWorldCaption(const char* text);
// 5 when the player asked to stop, else 0.
int CheckBuildWorld();
void CloseBuildWorld();

// --- the scenario editor's dialogs and player editing (screens/editor_dialogs) ---------------
// Modal dialogs over the main window; they change the world records directly (no command).
// The campaign number (CampaignGameNumber, 0 for none).
void RunCampaignNumberDialog();
// Population, the local player's credits and the stocks of the active territory.
void RunTerritoryResourcesDialog();
// Ground type and bonus of settlement tile editTile (0..35) of the active territory; another
// tile opens nothing. The settlement view's survey sets editTile before it opens the dialog.
extern int32_t editTile;
void RunTileResourcesDialog();
// The territories' base terrain, painted while the editor builds a world: 2 when the designer
// cancelled, else 1 (Done, or no dialog could be made).
int RunSpecifyTerritoriesDialog();
// Dialog procedure of that dialog.
plat::LRESULT SpecifyTerDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam);

// --- the colony statistics dialog (screens/colony_stats) ------------------------------------------
// What the local player knows of every colony, modal on the main window; the main panel's
// statistics report opens it.
void RunColonyStatsDialog();

// Answers of the player-editing operations.
enum RaceEditResult : int {
  kRaceEditDone = 0,
  kRaceTerritoryOccupied = 1,    // AddRace: another race holds the territory
  kRaceTerritoryUnbuildable = 2, // AddRace: sea, wasteland, no tiles or no real territory
  kRaceMaxPlayers = 3,           // AddRace: seven seats already
  kRaceAllRacesUsed = 4,         // RotateRace: seven seats, no race left to take
};
struct tagTer;
// A new seat landing in home (made the local seat).
int AddRace(tagTer* home);
// Every seat goes, with its units, buildings, territories and stocks; numPlayers becomes 0.
int DeletePlayers();
// Seat `seat` (0..numPlayers-1; others change nothing) takes the next race nobody holds.
int RotateRace(int seat);

// The help browser (screens/help_browser.h, the tree in screens/help_tree.h): a modal screen
// that returns when the player closes it; without its template it opens nothing and returns at
// once. Every request is counted, with the page asked for.
struct HELP_MENU;
// The root of the help tree, the overview.
HELP_MENU* HelpOverview();
// The browser at `node` (null: the overview).
void RunHelpScreenDialog(HELP_MENU* node);
// The browser at the overview (category -1), at that category (detail -1) or at that category's
// topic number detail; a category or topic the tree does not have opens the overview. parent is
// not used.
void ShowHelp(void* parent, int category, int detail);
struct HelpBrowserRecord {
  int opened = 0;
  HELP_MENU* lastNode = nullptr;
};
extern HelpBrowserRecord helpBrowserRecord;
// The browser's dispatch routines (screen 18).
void InvalidateHelpScreen();
void DrawHelpScreen();
void DisableHelpScreen(bool flag);

// --- the setup screens' dispatch routines (the screen table of presentation/screen_dispatch) ---
// Invalidate marks the screen's area for redrawing, Draw draws the marked areas, Disable
// disables (true) or enables its menu. Each does nothing while its screen is closed.
void InvalidateGameStart();  // start menu (41)
void DrawGameStart();
void DisableGameStart(bool flag);
void DisableGameStartBG(bool flag);  // start background (42)
void InvalidateGameStartSub();  // start sub-menu (44 to 47)
void DrawGameStartSub();
void DisableGameStartSub(bool flag);
void InvalidateSetup();  // rules (24)
void DrawSetup();
void DisableSetup(bool flag);
void InvalidatePlanetSize();  // planet size (59)
void DrawPlanetSize();
void DisablePlanetSize(bool flag);
void InvalidatePlanetOptions();  // custom planet (60)
void DrawPlanetOptions();
void DisablePlanetOptions(bool flag);
void InvalidateRaceLandBG();  // race and landing background (69)
void DisableRaceLandBG(bool flag);
void InvalidateRaceSelect();  // race selection (70)
void DrawRaceSelect();
void DisableRaceSelect(bool flag);
void InvalidateLanding();  // landing (72)
void DrawLanding();
void DisableLanding(bool flag);
void InvalidateLoadGame();  // load (64)
void DrawLoadGame();
void DisableLoadGame(bool flag);
void InvalidateSaveGame();  // save (77)
void DrawSaveGame();
void DisableSaveGame(bool flag);
// The event log (9), a modeless screen: Check polls it once (1 when an item was used).
void InvalidateEventLog();
void DrawEventLog();
void DisableEventLog(bool flag);
int CheckEventLog();
// The research tree (3), a modeless screen: Check polls it once (the item used, else 0).
void InvalidateTechTree();
void DrawTechTree();
void DisableTechTree(bool flag);
int CheckTechTree();
// Opens the tree over the current screen; 0 when its font or template cannot be had or it is
// already open.
int InitTechTree();
// Scrolls the open tree sideways, dir 0 left and 1 right, by steps of 64 pixels; the change in
// pixels.
int ScrollTech(int dir, int steps);

// --- screens the main panel opens that are not built yet -----------------------------------------
// Each stands in by recording its call (its name, in order) in screenStandIns and answering what
// a test queued for it, else its default; none of them shows anything.
struct StandInRecord {
  std::vector<std::string> calls;
  // The numbers each call carried, beside calls (empty for a call made without any).
  std::vector<std::vector<int>> callArgs;
  std::map<std::string, std::deque<int>> answers;
  // The next call of `name` answers `answer`.
  void Queue(const std::string& name, int answer) { answers[name].push_back(answer); }
  // Records a call of `name`; the answer queued first for it, else `otherwise`.
  int Call(const char* name, int otherwise = 0) { return CallWith(name, {}, otherwise); }
  // The same, keeping the numbers the call carried.
  int CallWith(const char* name, std::vector<int> args, int otherwise = 0) {
    calls.emplace_back(name);
    callArgs.push_back(std::move(args));
    std::deque<int>& queued = answers[name];
    if (queued.empty()) return otherwise;
    const int answer = queued.front();
    queued.pop_front();
    return answer;
  }
};
extern StandInRecord screenStandIns;

// Opens the event log over the current screen (screens/event_log_screen.h).
void ShowEventLog();
// The taxes screen (screens/taxes.h) over the active territory: 1, or 0 when the template
// cannot be loaded (also when it is open already).
int InitTaxes();
// Its dispatch routines: Check answers 4 after OK, 5 after Cancel, else 0.
void InvalidateTaxes();
void DrawTaxes();
void DisableTaxes(bool flag);
int CheckTaxes();
// The play window's click on the satellite map (world tile x, y) while the screen is up: one of
// the local seat's territories becomes the screen's; any other changes nothing.
void TaxesSetNewTerritory(int x, int y);
// The human's phase is over: an open taxes screen closes as Cancel, so that the turn is computed
// with the rates every machine has. 1 when it was open.
int CancelTaxesAtPhaseEnd();
// The colony assistant (screens/colony_assistant.h) on the active territory when it is the local
// seat's; its dispatch routines and the play window's presses on its pool and task buttons.
void ColonyAssistant();
void InvalidateColonyAssistant();
void DrawColonyAssistant();
void DisableColonyAssistant(bool flag);
int CheckColonyAssistant();
void ColonyAssistantMouseDown(int x, int y, int rx, int ry, int keys, int hs);
// Pacts and chat; 0 by default.
int RunPactScreenDialog();
int RunChatScreenDialog();
// The black market: Init answers 1, Run 0 by default.
int InitSkirneen();
int RunSkirneen();

// --- the army screen, the unit list, and the trade screen until it is built ---------------------
// The trade screen stands in like the screens above; territories are recorded by number, a
// building by its tile (-1 for none).
struct tagTer;
struct tagBuilding;
// The army screen (screens/army_screen.h): opens it on territory ter (or shows ter in the open
// screen); 1, or 0 when the template cannot be loaded.
int InitArmy(int ter);
// Shows another territory in the open army screen.
void ChangeDisplayedArmyTerritory(int ter);
// Selects the local seat's shown units of a stack kind (on land or at sea as the shown
// territory is); how many.
int SelectAllUnitsOfType(int stackType);
// The unit properties dialog for the army screen's selection; nothing without one.
void RunPropDialogOnCurrentSelection();
// The play window's clicks on the army screen's rows (hot spots 13..15).
void ArmyMouseDown(int x, int y, int rx, int ry, int keys, int hotSpot);
void ProcessArmyDialogRightClick(int x, int y);
// Dispatch routines of the army screen.
void InvalidateArmy();
void DrawArmy();
void DisableArmy(bool flag);
int CheckArmy();
// The unit list (screens/unit_list.h): the unit type chosen for bld (null: every type, in the
// editor); 0 on Cancel or when the dialog cannot open.
int RunUnitListDialog(tagBuilding* bld);
// The buildings screen (screens/buildings_screen.h) on building b: 1, or 0 when the template
// cannot be loaded, b is no live building or the screen is open already.
int InitBuildingScreen(tagBuilding* b);
// The building list (screens/building_list.h): the building type chosen for territory t; 0 on
// Cancel, when nothing was chosen or when the dialog cannot open.
int RunBuildingListDialog(tagTer* t);
// The ship launch site picker (screens/port_selection.h): dispatch routines of screen 6.
void InvalidateSelectPort();
void DrawSelectPort();
void DisableSelectPort(bool flag);
int CheckSelectPort();
// The buildings screen's selected building (its settlement tile) and task slot (0 first); -1 and
// -1 while no building is shown or the housing pool is selected.
void BuildingsScreenSelection(int16_t* tile, int16_t* task);
// The play window's press on the buildings screen's hot spots 2 to 11.
void BuildingMouseDown(int mx, int my, int xOff, int yOff, int keyState, int hotSpot);
// Dispatch routines of the buildings screen.
void InvalidateBuilding();
void DrawBuilding();
void DisableBuilding(bool flag);
int CheckBuilding();
// The trade screen offering material from `from` to `to`: 1 after an offer was made and
// answered, 2 when nothing was offered (by default).
int RunTrade(tagTer* from, tagTer* to, int material);

// --- the head screen, the game functions menu and the in-game options ---------------------------
// Plays film `code` on the head screen (overrideText, when not null, in place of its subtitle)
// and returns when it closes: 1 after the film or a click, the key's code when a key closed it,
// 0 when nothing could be shown (an id of no speaker, no template). screens/head_screen.h.
int RunHeadScreen(const char* code, const char* overrideText);
// Game functions (screens/game_functions.h): 3 load, 4 save, 5 quit the game, 6 options, 7 back
// to play (also when the menu cannot open).
int RunGameFuncDialog();
// In-game options (screens/game_options.h): 24 OK, 25 Cancel (also when it cannot open).
int RunGameOptionsDialog();
// Their dispatch routines, and the save prompt's; each does nothing while its screen is closed.
void InvalidateHeadScreen();  // head screen (8)
void DrawHeadScreen();
void DisableHeadScreen(bool flag);
void InvalidateGameOptions();  // in-game options (22)
void DrawGameOptions();
void DisableGameOptions(bool flag);
void InvalidateGameFunc();  // game functions (78)
void DrawGameFunc();
void DisableGameFunc(bool flag);
void InvalidateExitSave();  // save prompt (40)
void DrawExitSave();
void DisableExitSave(bool flag);

// --- the high-score, scenario victory, rename and segue screens (screens/high_scores.h,
// screens/segue_screens.h) --------------------------------------------------------------------
// The segue picture which (0 to 6) of the local race; another number opens nothing.
void RunSegueScreenDialog(int which);
// The scenario editor renames the active territory: 5 OK, 6 Cancel (also outside the editor).
int RunRenameTerritoryDialog();
// Their dispatch routines (screens 81, 29, 80, 82).
void InvalidateHighScores();
void DrawHighScores();
void DisableHighScores(bool flag);
void InvalidateScenarioVictory();
void DrawScenarioVictory();
void DisableScenarioVictory(bool flag);
void InvalidateRenameTerritory();
void DrawRenameTerritory();
void DisableRenameTerritory(bool flag);
void InvalidateSegueScreen();
void DrawSegueScreen();
void DisableSegueScreen(bool flag);
// The campaign scenario's defeat screen (screens/scenario_defeat.h): 5, 6 or 7, the button that
// closed it; 6 when it cannot open.
int RunScenarioDefeatDialog();
// The move-amount dialog (screens/move_amount.h): how many to move of a material (0..10) or of
// people (11) out of `available` at unitCost each: the number the player typed (0..9999),
// unchecked against available; 0 on Cancel and when it cannot open.
int RunMoveStuffDialog(int type, int available, int unitCost);
// The scenario defeat and move-amount screens' dispatch routines (30, 79).
void InvalidateScenarioDefeat();
void DrawScenarioDefeat();
void DisableScenarioDefeat(bool flag);
void InvalidateMoveStuff();
void DrawMoveStuff();
void DisableMoveStuff(bool flag);
