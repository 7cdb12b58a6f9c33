/*
 * Runs the set-up of a game as a state machine: GetGameOptions hands a state to RunSetupStep,
 * which calls the matching step, and the step returns the next state until DLG_EXIT or
 * DLG_QUITGAME. Where a step asks through Screen or RunStartSub, a hook in setupScreenHooks can
 * answer instead of the screen; while chMSGameType is nonzero, several steps take their answers
 * from the launch file. A multiplayer load travels between the steps in globals: DoLoadMulti
 * prepares it, GetRace carries it out, and AbandonMultiLoad drops it and puts the planet record
 * back.
 */
#include "engine/game/game_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/intro.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/startup.h"
#include "engine/save/loading.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/world_generation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/path_translation.h"
#include "platform/messages.h"
#include "platform/program_resources.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

// Nonzero while a launch is pending. The low four bits hold the kind and 16 marks the master, so
// 18 is a master that loads a saved game (16 + 2). QuitLaunch sets it back to 0.
int chMSGameType = 0;
char loadMultiGame[kLoadMultiGameSize] = {};
// The saved game's races as GetNumSavedPlayers reports them; 0 when a load is abandoned.
uint8_t loadMultiRaces = 0;
// Set to 1 by DoLoadMulti. While it is 0, GetRace goes on to a new world instead of loading.
int32_t loadNetGame = 0;
// GetRace clears this and, on a machine without the saved file, waits until it turns nonzero.
int32_t loadNetDone = 0;
// Negative means that no game is chosen; SlaveWait then turns back to the network set-up.
int32_t selectedGame = -1;
char multiGameName[kMultiGameNameSize] = "Game 1";
// 0 hosts a game, any other value joins one; GetMultiSetup branches on it.
int32_t masterType = 0;
SetupScreenHooks setupScreenHooks;

namespace {

constexpr const char* kLaunchFile = ".\\test.ini";
constexpr int kLaunchMaster = 16;
constexpr int kLaunchKindMask = 15;
constexpr int kLaunchSavedGame = 2;

// Network services of netType: the only one a launched game uses, and the other kinds.
constexpr int kServiceSerial = 2;
constexpr int kServiceIpx = 4;
constexpr int kServiceTcpIp = 8;

// Start menu answers.
enum StartAnswer : int {
  kDemoSinglePlayer = 4,
  kDemoMultiplayer = 5,
  kNewGame = 6,
  kNothing = 7,
  kHighScores = 8,
  kScenarioEditor = 9,
  kLoadSavedGame = 10,
  kWebSite = 11,
};
// Sub-menu answers.
constexpr int kSubNewGameAccepted = 8;
constexpr int kSubScenarioNew = 13;
constexpr int kSubScenarioLoad = 14;
constexpr int kSubLoadAccepted = 12;
// Screen answers.
constexpr int kRulesAccepted = 44;
constexpr int kCustomPlanetAccepted = 59;
constexpr int kMultiSetupAccepted = 3;
constexpr int kHostNameAccepted = 5;
constexpr int kJoinAccepted = 5;
constexpr int kJoinCancelled = 6;
// Game-style dialog buttons.
constexpr int kStyleSinglePlayer = 10;
constexpr int kStyleNetwork = 11;
constexpr int kStyleEmail = 12;
// Controls of the dialogs.
constexpr int kStylePicture = 7;
constexpr int kSizePicture = 7;
constexpr int kFirstSizeRadio = 21;
constexpr int kLastSizeRadio = 25;
// The program icon stands in for the event icon of the game-style dialog.
constexpr int kStyleIcon = 3;

// The planets' colours of the game palette.
constexpr int kFirstPlanetColour = 10;
constexpr int kLastPlanetColour = 245;

constexpr const char* kNetworkErrorTitle = "Network Error";
constexpr const char* kLoadErrorTitle = "Load Game Error";

// The planet record before DoLoadMulti filled it, while a prepared load may still be abandoned.
WORLD worldBeforeMultiLoad{};
// True while worldBeforeMultiLoad holds the planet to go back to. It keeps a second DoLoadMulti
// from overwriting that copy with the filled record.
bool worldFilledForLoad = false;

bool Launched() { return chMSGameType != 0; }

// Ends the launch and passes the state through, so a step can do both in its return. With the
// launch still pending, the start menu would take the launched path again.
int QuitLaunch(int state) {
  chMSGameType = 0;
  return state;
}

// A null source counts as empty, and a long one is cut to size - 1 characters plus the terminator.
// The two buffers must not overlap, as snprintf does not allow it.
void CopyBounded(char* to, int size, const char* from) {
  if (from == nullptr) from = "";
  std::snprintf(to, static_cast<size_t>(size), "%s", from);
}

// Drops a prepared multiplayer load: nothing is pending and the planet is what it was before.
void AbandonMultiLoad() {
  loadMultiGame[0] = '\0';
  loadNetGame = 0;
  loadMultiRaces = 0;
  // The restore depends on the flag, so a call with no load pending leaves the planet alone;
  // GetGameType relies on this at every visit. The seats and numPlayers keep what DoLoadMulti gave
  // them.
  if (worldFilledForLoad) {
    world = worldBeforeMultiLoad;
    worldFilledForLoad = false;
  }
}

// An installed hook replaces the screen entirely, and its result is read exactly like the screen's
// own answer.
int Screen(const std::function<int()>& hook, int (*screen)()) { return hook ? hook() : screen(); }

int RunStartSub(int which) {
  return setupScreenHooks.startSub ? setupScreenHooks.startSub(which) : RunGameStartSubDialog(which);
}

void ShowError(const char* title, const char* text) { UserMessage(title, text, MB_STYLE_OK_ONLY, nullptr, 0); }

// The game-style dialog on the dialog host.
int RunGameStyleDialog() {
  return static_cast<int>(plat::DialogBoxParamA(thisInstance, plat::MAKEINTRESOURCEA(kGameStyleDialog),
                                                hMainWnd, GameStyleDialog, 0));
}

// Draws the program's icon, scaled, over rect: the stand-in picture of the game-style dialog.
void DrawStandInIcon(plat::HDC dc, const RECT& rect) {
  const plat::HICON icon = plat::LoadIconA(thisInstance, plat::MAKEINTRESOURCEA(kStyleIcon));
  const std::span<const uint8_t> image = plat::IconImage(icon);
  if (image.size() < sizeof(plat::BITMAPINFOHEADER)) return;
  plat::BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  // A colour count of 0 stands for the full table of 256 in an 8-bit image. The pixels then start
  // at 40 + 256 * 4 = 1064 bytes.
  const size_t colours = header.biClrUsed != 0 ? header.biClrUsed : 256;
  const size_t bitsAt = sizeof header + colours * sizeof(plat::RGBQUAD);
  const int width = header.biWidth;
  // A negative height marks an image stored top row first; only its size matters for the checks
  // and the scaling.
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Everything read below must lie inside the image. For 32 by 32 pixels with a full table that
  // means at least 1064 + 32 * 32 = 2088 bytes. Width and height are tested before they enter the
  // size calculation.
  if (header.biBitCount != 8 || width <= 0 || height <= 0 || colours > 256 ||
      bitsAt + static_cast<size_t>(plat::DibRowBytes(width, 8)) * static_cast<size_t>(height) > image.size()) {
    return;
  }
  const plat::HBITMAP bitmap =
      plat::CreateDIBitmap(dc, &header, plat::CBM_INIT, image.data() + bitsAt,
                           reinterpret_cast<const plat::BITMAPINFO*>(image.data()), plat::DIB_RGB_COLORS);
  if (bitmap == nullptr) return;
  const plat::HDC source = plat::CreateCompatibleDC(dc);
  const plat::HGDIOBJ old = plat::SelectObject(source, bitmap);
  // The largest whole multiple of the icon that fits, centred.
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  // In an area of 100 by 70 a 32-pixel icon gets min(3, 2) = 2, is drawn 64 pixels wide and starts
  // 18 from the left and 3 from the top. An area smaller than the icon gives 0, which is raised to
  // 1.
  int scale = std::min(rw / width, rh / height);
  if (scale < 1) scale = 1;
  const int w = width * scale, h = height * scale;
  plat::StretchBlt(dc, rect.left + (rw - w) / 2, rect.top + (rh - h) / 2, w, h, source, 0, 0, width,
                   height, plat::SRCCOPY);
  // The former bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a device context.
  plat::SelectObject(source, old);
  plat::DeleteDC(source);
  plat::DeleteObject(bitmap);
}

// The darkened play port of the slow services' hosting: the 640 by 480 port drawn black on the
// intro window, until the start background is drawn again.
void DarkenPlayPort() {
  if (hIntroWnd == 0) return;
  const plat::HDC dc = plat::GetDC(hIntroWnd);
  if (dc == nullptr) return;
  const plat::HBRUSH brush = plat::CreateSolidBrush(plat::RGB(0, 0, 0));
  const RECT port{0, 0, 640, 480};
  plat::FillRect(dc, &port, brush);
  plat::DeleteObject(brush);
  plat::ReleaseDC(hIntroWnd, dc);
}

// The planet-size dialog's picture: a planet on black space, its radius by the size chosen (a
// custom planet is shown at the medium size in a frame).
void DrawPlanetSizePicture(plat::HDC dc, const RECT& rect) {
  const plat::HBRUSH space = plat::CreateSolidBrush(plat::RGB(0, 0, 16));
  plat::FillRect(dc, &rect, space);
  plat::DeleteObject(space);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The radius that fits the shorter side with a margin of two pixels.
  const int largest = std::min(w, h) / 2 - 2;
  // The size indexes worldSize, so a custom or out-of-range choice is replaced by medium before it
  // is used.
  const int size = optionWorldSize >= WT_SMALL && optionWorldSize < NUM_STANDARD_SIZES ? optionWorldSize : WT_MEDIUM;
  // The radius is proportional to the planet's size, and the largest standard planet gets the full
  // radius.
  const int radius = largest * worldSize[size] / worldSize[NUM_STANDARD_SIZES - 1];
  const int cx = rect.left + w / 2, cy = rect.top + h / 2;
  const plat::HBRUSH sea = plat::CreateSolidBrush(plat::RGB(24, 72, 160));
  const plat::HBRUSH land = plat::CreateSolidBrush(plat::RGB(64, 136, 48));
  for (int dy = -radius; dy <= radius; ++dy) {
    // Each row of the disc is as wide as the circle allows at that height: with radius 10 and dy
    // 6, half grows to 8 because 64 + 36 = 100, and the row is 17 pixels wide.
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= radius * radius) ++half;
    const RECT row{cx - half, cy + dy, cx + half + 1, cy + dy + 1};
    plat::FillRect(dc, &row, sea);
    // A round continent left of the middle, and a smaller one to the lower right.
    const struct {
      int x, y, r;
    } continents[2] = {{cx - radius / 4, cy - radius / 6, radius / 2}, {cx + radius / 2, cy + radius / 2, radius / 5}};
    for (const auto& c : continents) {
      const int ey = cy + dy - c.y;
      // Starting at -1 tells a row that misses the continent (reach stays -1) from one that
      // touches it in a single pixel (reach 0).
      int reach = -1;
      while ((reach + 1) * (reach + 1) + ey * ey <= c.r * c.r) ++reach;
      if (reach < 0) continue;
      // The land is clipped to the planet's own row, so a continent near the rim cannot spill into
      // space.
      const RECT shore{std::max(c.x - reach, cx - half), cy + dy, std::min(c.x + reach + 1, cx + half + 1), cy + dy + 1};
      if (shore.left < shore.right) plat::FillRect(dc, &shore, land);
    }
  }
  plat::DeleteObject(land);
  plat::DeleteObject(sea);
  if (optionWorldSize == WT_CUSTOM) {
    const plat::HBRUSH ring = plat::CreateSolidBrush(plat::RGB(255, 255, 0));
    // The right and bottom edges of a rectangle are exclusive, hence the extra 1.
    const RECT frame{cx - largest, cy - largest, cx + largest + 1, cy + largest + 1};
    plat::FrameRect(dc, &frame, ring);
    plat::DeleteObject(ring);
  }
}

}  // namespace

std::string DemonstrationPath(const char* name) {
  // The name as given wins over the copy in the program's folder. When neither exists the plain
  // name comes back, so the caller always has a path to try.
  if (plat::GetFileAttributesA(name) != plat::INVALID_FILE_ATTRIBUTES) return name;
  const std::string folder = plat::GetProgramFolder();
  if (folder.empty()) return name;
  const std::string beside = folder + "/" + name;
  return plat::GetFileAttributesA(beside.c_str()) != plat::INVALID_FILE_ATTRIBUTES ? beside : std::string(name);
}

void SetLoadMultiGame(const char* name) { CopyBounded(loadMultiGame, sizeof loadMultiGame, name); }
void SetMultiGameName(const char* name) { CopyBounded(multiGameName, sizeof multiGameName, name); }

void InstallSetupPalette() {
  // Replaces entries 10 to 245, 236 colours in all. The ten at each end stay untouched, where
  // Windows keeps its static colours on a palette display.
  for (int i = kFirstPlanetColour; i <= kLastPlanetColour; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  SetRGBPalette();
}

// --- the steps ----------------------------------------------------------------------------------

int GetPlayerName() { return DLG_TYPE; }

int GetGameType() {
  // Back at the start menu, a load prepared on the way here has been given up.
  AbandonMultiLoad();
  // The colour is drawn after AbandonMultiLoad because the restore there copies the whole planet
  // record, colour included.
  world.color = static_cast<int8_t>(LocalRand() % NUM_STANDARD_PLANET_TYPES);
  netType = 0;
  masterType = 0;
  gameMaster = 0;
  worldGen = 0;
  // An invalid saved game leaves numPlayers at 0 on its way back here, so the count is raised to a
  // playable minimum.
  if (numPlayers < 2) numPlayers = 2;
  InstallSetupPalette();
  int answer;
  if (Launched()) {
    // Only the master loads a launched saved game; every other launched machine goes to the
    // network set-up with nothing to load (a new game, or a slave joining the master's).
    const bool masterLoad = (chMSGameType & kLaunchKindMask) == kLaunchSavedGame &&
                            (chMSGameType & kLaunchMaster) != 0;
    if (!masterLoad) return DLG_MULTI_SETUP;
    answer = kLoadSavedGame;
  } else {
    answer = Screen(setupScreenHooks.gameStart, RunGameStartDialog);
  }
  switch (answer) {
    case kDemoSinglePlayer:
      DisconnectPlayer(localHumanPlayer, 0);
      if (!DoLoadGameData(DemonstrationPath(kDemoSinglePlayerSave).c_str(), 1)) return DLG_TYPE;
      // The game opens on the world map.
      if (curDialog == DLG_SETTLEMENT) curDialog = DLG_WORLD;
      skipGameSetup = 1;
      return DLG_EXIT;
    case kDemoMultiplayer:
      // The next state is DoLoadMulti's choice: the network set-up with the load prepared, or this
      // menu again after an error.
      return DoLoadMulti(DemonstrationPath(kDemoMultiplayerSave).c_str());
    case kNewGame:
      // No load is pending at this point, so GetRace, BuildWorld and SelectLanding each pass on
      // without a screen and the machine ends in DLG_EXIT.
      return DLG_SELECT_RACE;
    case kNothing:
      return DLG_TYPE;
    case kHighScores:
      if (setupScreenHooks.highScores) {
        setupScreenHooks.highScores();
      } else {
        RunHighScoresDialog();
      }
      return DLG_TYPE;
    case kScenarioEditor:
      // Stays 1 through the scenario steps until the start menu is entered again and clears it.
      worldGen = 1;
      return DLG_GAMESTART_SCENARIOTYPE;
    case kLoadSavedGame:
      return DLG_GAMESTART_LOAD;
    case kWebSite:
      if (setupScreenHooks.webSite) {
        setupScreenHooks.webSite();
      } else {
        RunHalvorenNetwork();
      }
      return DLG_TYPE;
    // An answer outside the list, such as a closed menu, ends the set-up.
    default:
      return DLG_QUITGAME;
  }
}

int GetNewSinglePlayerGameType() {
  return RunStartSub(DLG_GAMESTART_NEW) == kSubNewGameAccepted ? DLG_RULES : DLG_TYPE;
}

int GetLoadGame() {
  if (Launched()) {
    int role = 0;
    char saveFile[kLoadMultiGameSize] = {};
    char address[64] = {};
    const int read = ParseProfileStartupFields(kLaunchFile, &role, saveFile, sizeof saveFile,
                                               address, sizeof address);
    // Only role 1, the host, may go on. The launch stays pending after a successful read because
    // GetMultiSetup and GetGameName still need it.
    if (!read || role != 1) {
      ShowError(kLoadErrorTitle,
                "Only the machine hosting a network game can load a saved game.  The "
                "match-making service did not name this machine as the host.");
      return QuitLaunch(DLG_TYPE);
    }
    return DoLoadMulti(saveFile);
  }
  // This screen answers with the next state itself, so its result is returned without translation.
  const int next = Screen(setupScreenHooks.loadGame, RunLoadGameDialog);
  chMSGameType = 0;
  return next;
}

int GetScenarioType() {
  switch (RunStartSub(DLG_GAMESTART_SCENARIOTYPE)) {
    case kSubScenarioNew:
      return DLG_RULES;
    case kSubScenarioLoad:
      return DLG_GAMESTART_LOAD;
    default:
      return DLG_TYPE;
  }
}

int GetGameStyle() {
  // Cleared before the question, so a single-player game does not inherit a service from an
  // earlier visit; GetCustomPlanet decides by netType whether to wait for players.
  netType = 0;
  masterType = 0;
  gameMaster = 0;
  switch (Screen(setupScreenHooks.gameStyle, RunGameStyleDialog)) {
    case kStyleSinglePlayer:
      return DLG_RULES;
    case kStyleNetwork:
      return DLG_MULTI_SETUP;
    case kStyleEmail:
      return DLG_EMAIL;
    default:
      return DLG_TYPE;
  }
}

int GetMultiSetup() {
  // Failed or cancelled network steps come back here, so a service left open by an earlier attempt
  // is closed before another is chosen.
  NetShutdown();
  int answer;
  if (Launched()) {
    masterType = (chMSGameType & kLaunchMaster) != 0 ? 0 : 1;
    netType = kServiceTcpIp;
    // NetTest answers with a set of service bits, so the one wanted is masked out.
    if ((NetTest() & kServiceTcpIp) == 0) {
      ShowError(kNetworkErrorTitle,
                "The TCP/IP (Internet) service is not available.  Please exit the game and make "
                "sure that you have TCP/IP installed and that it is configured correctly.");
      return QuitLaunch(DLG_TYPE);
    }
    if (!NetInitialize(hMainWnd, kServiceTcpIp)) {
      ShowError(kNetworkErrorTitle,
                "The TCP/IP (Internet) service could not be initialized.  Please exit the game "
                "and make sure that your TCP/IP settings are correct.");
      // Back at the start menu a launch still pending would come straight back here.
      return QuitLaunch(DLG_TYPE);
    }
    answer = kMultiSetupAccepted;
  } else {
    answer = Screen(setupScreenHooks.multiSetup, RunMultiSetupDialog);
  }
  if (answer != kMultiSetupAccepted) return DLG_TYPE;
  if (masterType == 0) return DLG_GAME_NAME;
  // A joining machine gives up its own prepared load; a host keeps it for GetGameName and GetRace.
  AbandonMultiLoad();
  return DLG_SELECT_GAME;
}

int GetEmailSetup() {
  DebugMessage("Not Implemented.");
  return DLG_STYLE;
}

int GetGameName() {
  int answer;
  if (Launched()) {
    SAVE_HEADER header{};
    char name[128] = {};
    // A new game's launch file names no game; the hosted game then keeps the name it has.
    if (ParseProfileHeader(kLaunchFile, &header, name, sizeof name) && name[0] != '\0') {
      SetMultiGameName(name);
    }
    answer = kHostNameAccepted;
  } else {
    answer = Screen(setupScreenHooks.masterNetgame, RunMasterNetgameDialog);
  }
  if (answer != kHostNameAccepted) return DLG_MULTI_SETUP;
  // With a saved game prepared, the rules and planet steps are skipped.
  return loadMultiGame[0] != '\0' ? DLG_MASTER_WAIT : DLG_RULES;
}

int GetGameRules() {
  int answer;
  if (Launched()) {
    // Parsed into a local record first, so a file that cannot be read leaves the current rules
    // unchanged.
    SAVE_GEN_DATA gen{};
    if (!ParseProfileGenData(kLaunchFile, &gen)) {
      ShowError("Error", "The match-making launch file could not be read.");
      return QuitLaunch(DLG_TYPE);
    }
    numPlayers = gen.numPlayers;
    gameVictoryType = gen.gameVictoryType;
    citiesToWin = gen.citiesToWin;
    numShrinesToWin = gen.numShrinesToWin;
    numTurnsToWin = gen.numTurnsToWin;
    computerSkill = gen.computerSkill;
    eventsOn = gen.eventsOn;
    allowAlliances = gen.allowAlliances;
    fastProduction = gen.fastProduction;
    fUseWorldSpecificResources = gen.fUseWorldSpecificResources;
    lastPlayerTimer = gen.lastPlayerTimer;
    lastPlayerClock = gen.lastPlayerClock;
    autoTimer = gen.autoTimer;
    autoTimerClock = gen.autoTimerClock;
    abilityType = gen.abilityType;
    answer = kRulesAccepted;
  } else {
    answer = Screen(setupScreenHooks.rules, RunSetupDialog);
  }
  return answer == kRulesAccepted ? DLG_PLANET : DLG_TYPE;
}

int GetCustomPlanet() {
  if (SetupRunPlanetOptionsDialog() != kCustomPlanetAccepted) return DLG_PLANET;
  // Too little memory for the chosen map opens the same dialog again, where a smaller planet can
  // be picked.
  if (!TestMemoryForWorldMap()) return DLG_CUSTOM_PLANET;
  return netType != 0 ? DLG_MASTER_WAIT : DLG_SELECT_RACE;
}

int GetSelectGame() {
  const bool launched = Launched();
  if (launched) {
    int role = 0;
    char saveFile[kLoadMultiGameSize] = {};
    char address[64] = {};
    const int read = ParseProfileStartupFields(kLaunchFile, &role, saveFile, sizeof saveFile,
                                               address, sizeof address);
    // The launch file supplies the host's address, and the game there is entered before the join
    // screen comes up.
    if (!read || !NetEnterGameAt(address)) return QuitLaunch(DLG_TYPE);
  }
  const int answer = Screen(setupScreenHooks.joinGame, RunJoinGameDialog);
  if (answer == kJoinAccepted) return DLG_SLAVE_WAIT;
  // Going to the network set-up with the launch pending would lead straight back to this step, so
  // a cancel ends the launch.
  if (answer == kJoinCancelled && launched) return QuitLaunch(DLG_TYPE);
  return DLG_MULTI_SETUP;
}

int MasterWait() {
  const bool launched = Launched();
  const char* errorTitle = netType == kServiceSerial ? "Serial Error" : "Netbios Error";
  // Shared by the failures and the cancel. A launched game returns to the start menu with its
  // launch ended, because the network set-up would repeat the same attempt; otherwise the player
  // may choose another service.
  const auto endStep = [launched] { return launched ? QuitLaunch(DLG_TYPE) : DLG_MULTI_SETUP; };
  if (netType == 0 || (NetTest() & netType) == 0) {
    ShowError(errorTitle, "Couldn't initialize connection.");
    return endStep();
  }
  InitMessage(MB_TYPE_NO_BUTTONS, "Initializing Network",
              "Kestrane 2 is now registering with the network.\n\nThis can take up to 10 seconds, "
              "so you have some time to just sit and admire your monitor.",
              nullptr, 0);
  DrawMessage();
  if (!NetInitialize(hMainWnd, netType)) {
    ShowError(errorTitle, "Couldn't initialize connection.");
    CloseMessage();
    return endStep();
  }
  // The slow services keep the machine busy while the game opens: the system's cursor stands in
  // for the game's over a dark screen.
  const bool slowService = netType != kServiceIpx && netType != kServiceTcpIp;
  if (slowService) {
    if (hIntroWnd != 0) CloseGameCursor();
    plat::ShowCursor(true);
    DarkenPlayPort();
  }
  multiGameNumber = NetMasterGame(multiGameName);
  // The message is drawn again on top of the fresh background. Hiding the system cursor balances
  // the earlier call that showed it, since Windows counts these calls.
  if (slowService) {
    DrawGameStartBG();
    DrawMessage();
    plat::ShowCursor(false);
    if (hIntroWnd != 0) InitGameCursor(hIntroWnd);
  }
  CloseMessage();
  // A game that could not be hosted has nobody to wait for.
  if (multiGameNumber == 0) {
    ShowError(errorTitle, "Couldn't initialize connection.");
    return endStep();
  }
  const int answer = WaitForPlayers();
  // WaitForPlayers answers 1 when the game is to start and 2 when the wait was cancelled or the
  // session ended.
  if (answer == 1) {
    SendSlaveInfo();
    return DLG_SELECT_RACE;
  }
  if (answer == 2) return endStep();
  return DLG_SELECT_RACE;
}

int SlaveWait() {
  if (selectedGame < 0) return DLG_MULTI_SETUP;
  NetEnterGame(selectedGame);
  ClearModelessDialog();
  WaitForGameStart();
  // WaitForGameStart turns Cancel into sessionDone, so a clear flag here means that the game may
  // go on. The launch has then served its purpose and is ended too.
  if (!sessionDone) return QuitLaunch(DLG_SELECT_RACE);
  return Launched() ? QuitLaunch(DLG_TYPE) : DLG_MULTI_SETUP;
}

int GetRace() {
  if (!loadNetGame) return DLG_BUILD_WORLD;
  // Seeded before SelectRaces, so that draws from this generator follow gameSeed.
  MySrand(static_cast<uint32_t>(gameSeed));
  // The backgrounds are exchanged only when the start menu's is up, so that one is never closed
  // unopened.
  if (curDialog == DLG_GAMESTART_BG) {
    CloseGameStartBG();
    InitRaceLandBG();
  }
  SelectRaces();
  loadNetDone = 0;
  // A name here means that this machine holds the saved file and loads it itself; with an empty
  // name it waits for the master's data.
  if (loadMultiGame[0] != '\0') {
    if (!LoadNetGame()) {
      // Nothing arrived: the planet is not the half-loaded one, and the start menu comes back
      // over its own background.
      AbandonMultiLoad();
      if (curDialog == DLG_RACELAND_BG) {
        CloseRaceLandBG();
        InitGameStartBG();
      }
      return DLG_TYPE;
    }
  } else {
    // The master's game arrives through the network layer; a quit ends the wait too.
    while (!loadNetDone && !sessionDone) {
      // Sleeping only while no message is queued keeps the wait from using the whole processor
      // without delaying messages already there.
      if (plat::QueuedMessageCount() == 0) plat::SleepMs(5);
      PumpWaitRound();
    }
    // The loop also ends on a quit, so arrival is checked by itself; a game that did arrive is
    // accepted even then.
    if (!loadNetDone) return DLG_QUITGAME;
  }
  // The loaded planet is now the real one. With the flag left set, the next visit to the start
  // menu would put the old planet back.
  worldFilledForLoad = false;
  skipGameSetup = 1;
  return DLG_EXIT;
}

int BuildWorld() { return DLG_SELECT_TERRITORY; }

int SelectLanding() { return DLG_EXIT; }

int GetLoadType() { return RunStartSub(DLG_GAMESTART_LOAD) == kSubLoadAccepted ? DLG_LOAD_GAME : DLG_TYPE; }

int GetMap() {
  RunStartSub(DLG_GAMESTART_MAP);
  return DLG_TYPE;
}

int DoLoadMulti(const char* name) {
  // Only the first call copies the planet. A repeated call before the load is abandoned would
  // otherwise save the filled record as the one to restore.
  if (!worldFilledForLoad) {
    worldBeforeMultiLoad = world;
    worldFilledForLoad = true;
  }
  // Sets every byte, so signed whole-number fields read -1.
  std::memset(&world, 0xFF, sizeof world);
  if (name == nullptr) {
    AbandonMultiLoad();
    return DLG_TYPE;
  }
  // The caller may pass loadMultiGame itself, and copying a buffer onto itself is not allowed in
  // CopyBounded.
  if (name != loadMultiGame) SetLoadMultiGame(name);
  uint8_t races = 0;
  const int seats = GetNumSavedPlayers(loadMultiGame, &races);
  numPlayers = seats > 0 ? seats : 0;
  loadMultiRaces = races;
  // All seats are emptied before the local one is marked human, so no race or controller of an
  // earlier game remains.
  for (PLAYER& p : player) {
    p.race = static_cast<int8_t>(RACE_NONE);
    p.controller = CONTROLLER_EMPTY;
  }
  if (localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS) {
    player[localHumanPlayer].controller = CONTROLLER_LOCAL_HUMAN;
  }
  loadNetGame = 1;
  if (seats >= 1) return DLG_MULTI_SETUP;
  char text[kLoadMultiGameSize + 80];
  // The text is built before AbandonMultiLoad, which empties the name it quotes.
  std::snprintf(text, sizeof text, "%s is not a valid saved game.  Unable to load game.", loadMultiGame);
  ShowError(kLoadErrorTitle, text);
  AbandonMultiLoad();
  // Ends a pending launch, so the start menu does not try the same file again.
  chMSGameType = 0;
  return DLG_TYPE;
}

int WaitForPlayers() {
  const char* title = netType == kServiceIpx || netType == kServiceTcpIp ? "Waiting for More Players"
                                                                         : "Waiting for Connect";
  char text[160];
  std::snprintf(text, sizeof text, "Kestrane 2 is waiting for %d players.\n\nOnly you have joined so far.",
                numPlayers);
  InitMessage(MB_TYPE_CANCEL_ONLY, title, text, nullptr, 0);
  DrawMessage();
  // The host counts as the first player, so a game for one ends the wait at once.
  numLoggedPlayers = 1;
  int shown = numLoggedPlayers;
  while (numLoggedPlayers < numPlayers) {
    const int answer = CheckMessage();
    // A quit ends the wait as Cancel does: nobody is left to start the game.
    if (answer == MB_ANSWER_CANCEL || sessionDone) {
      CloseMessage();
      return 2;
    }
    // OK starts the game early with those who have joined; numPlayers is not lowered here.
    if (answer == MB_ANSWER_OK) break;
    if (answer == 0) IdleWait();
    // The box is rebuilt only when the count has grown. In a game for four, the first to join
    // changes the count to 2 and adds the OK button beside Cancel.
    if (numLoggedPlayers > shown) {
      shown = numLoggedPlayers;
      CloseMessage();
      std::snprintf(text, sizeof text, "Waiting for %d players.\n\nIncluding you, the game now has %d players.",
                    numPlayers, numLoggedPlayers);
      InitMessage(numLoggedPlayers > 1 ? MB_TYPE_OK_CANCEL : MB_TYPE_CANCEL_ONLY, title, text, nullptr, 0);
      DrawMessage();
    }
  }
  CloseMessage();
  // Reached when the game is full or OK was chosen; a cancelled wait returns before it.
  NetCloseGame();
  return 1;
}

void WaitForGameStart() {
  InitMessage(MB_TYPE_CANCEL_ONLY, "Waiting for Game",
              "Kestrane 2 is waiting for the master computer to start the game.", nullptr, 0);
  DrawMessage();
  while (!netGameStarted && !sessionDone) {
    const int answer = CheckMessage();
    // Records the cancel where SlaveWait looks for it, as this function returns nothing.
    if (answer == MB_ANSWER_CANCEL) sessionDone = 1;
    if (answer != 0) break;
    IdleWait();
  }
  CloseMessage();
}

// --- the machine --------------------------------------------------------------------------------

int RunSetupStep(int state) {
  switch (state) {
    case DLG_PNAME: return GetPlayerName();
    case DLG_TYPE: return GetGameType();
    case DLG_GAMESTART_NEW: return GetNewSinglePlayerGameType();
    case DLG_GAMESTART_LOAD: return GetLoadGame();
    case DLG_GAMESTART_SCENARIOTYPE: return GetScenarioType();
    case DLG_STYLE: return GetGameStyle();
    case DLG_MULTI_SETUP: return GetMultiSetup();
    case DLG_EMAIL: return GetEmailSetup();
    case DLG_GAME_NAME: return GetGameName();
    case DLG_RULES: return GetGameRules();
    case DLG_PLANET: return GetPlanetType();
    case DLG_CUSTOM_PLANET: return GetCustomPlanet();
    case DLG_SELECT_GAME: return GetSelectGame();
    case DLG_MASTER_WAIT: return MasterWait();
    case DLG_SLAVE_WAIT: return SlaveWait();
    case DLG_SELECT_RACE: return GetRace();
    case DLG_BUILD_WORLD: return BuildWorld();
    case DLG_SELECT_TERRITORY: return SelectLanding();
    // A state without a step ends the set-up, and GetGameOptions then returns 0.
    default: return DLG_QUITGAME;
  }
}

int GetGameOptions() {
  // This hook stands in for the whole machine, whereas those in setupScreenHooks replace single
  // screens.
  if (gameHooks.getGameOptions) return gameHooks.getGameOptions();
  // A load left over from an earlier run must not reach GetGameName or GetRace.
  loadMultiGame[0] = '\0';
  loadNetGame = 0;
  int state = DLG_PNAME;
  for (;;) {
    // Called before the test for the end, so the hook also sees the final state.
    if (setupScreenHooks.stateEntered) setupScreenHooks.stateEntered(state);
    if (state == DLG_EXIT || state == DLG_QUITGAME) break;
    state = RunSetupStep(state);
  }
  return state == DLG_EXIT ? 1 : 0;
}

// --- the Win32-style dialogs ------------------------------------------------------------------

plat::INT_PTR GameStyleDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                              plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG:
      ShowCenteredDialog(dialog);
      // Returning 1 leaves the first focus to the dialog manager, unlike PlayerNameDialog, which
      // sets it itself.
      return 1;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlID != kStylePicture) return 0;
      DrawStandInIcon(item->hDC, item->rcItem);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = plat::LOWORD(wParam);
      // The button ids double as the dialog's result: GetGameStyle receives them unchanged and
      // treats IDCANCEL as a return to the start menu.
      if (id == plat::IDCANCEL || id == kStyleSinglePlayer || id == kStyleNetwork || id == kStyleEmail) {
        plat::EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    default:
      return PaperDialogPaint(dialog, message, wParam, lParam);
  }
}

plat::INT_PTR PlanetSizeDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      // Custom is a valid choice here and has its own button; only values outside the five sizes
      // fall back to medium.
      const int size = optionWorldSize >= WT_SMALL && optionWorldSize <= WT_CUSTOM ? optionWorldSize : WT_MEDIUM;
      plat::CheckRadioButton(dialog, kFirstSizeRadio, kLastSizeRadio, kFirstSizeRadio + size);
      ShowCenteredDialog(dialog);
      return 1;
    }
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlID != kSizePicture) return 0;
      DrawPlanetSizePicture(item->hDC, item->rcItem);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = plat::LOWORD(wParam);
      if (id >= kFirstSizeRadio && id <= kLastSizeRadio) {
        // Buttons 21 to 25 stand for sizes 0 to 4, so 23 gives 2. The size is stored at the click
        // and not at OK, because the repaint below reads it.
        optionWorldSize = id - kFirstSizeRadio;
        plat::CheckRadioButton(dialog, kFirstSizeRadio, kLastSizeRadio, id);
        const plat::HWND picture = plat::GetDlgItem(dialog, kSizePicture);
        if (picture != 0) {
          plat::InvalidateRect(picture, nullptr, true);
          // Paints the picture at once instead of waiting for the queue to run empty.
          plat::UpdateWindow(picture);
        }
        return 1;
      }
      if (id == plat::IDOK || id == plat::IDCANCEL) {
        plat::EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    default:
      return PaperDialogPaint(dialog, message, wParam, lParam);
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  chMSGameType = 0;
  loadMultiGame[0] = '\0';
  loadMultiRaces = 0;
  loadNetGame = 0;
  loadNetDone = 0;
  selectedGame = -1;
  SetMultiGameName("Game 1");
  masterType = 0;
  setupScreenHooks = SetupScreenHooks{};
  // The saved copy and its flag are dropped together, without writing anything back to world.
  worldBeforeMultiLoad = WORLD{};
  worldFilledForLoad = false;
});
