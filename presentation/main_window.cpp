/*
 * Turns Windows messages for the main window into game actions. MainWndProc is the entry: it
 * starts the tick timer on creation, keeps the size state, renews the palette and cancels pending
 * actions on activation changes, and passes commands, ticks and close requests to their own
 * functions. Commands are looked up in one table, whose rows say on which screens and in which
 * mode they act. Nothing here shuts the program down; closing and destruction only set gameOver
 * and sessionDone, which the running loops watch. Many calls go through windowHooks, so a handler
 * placed there can take the place of the real function.
 */
#include "presentation/main_window.h"

#include "commands/net_intake.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/ui/tooltips.h"
#include "platform/gdi.h"
#include "platform/state_reset.h"
#include "presentation/balloon_help.h"
#include "presentation/drag_drop.h"
#include "presentation/editor_commands.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/main_panel_routines.h"
#include "presentation/map_navigation.h"
#include "presentation/play_window.h"
#include "presentation/window_hooks.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

int32_t isMinimized = 0;
int32_t clientWidth = 0;
int32_t clientHeight = 0;
// Nonzero while a tick does its guarded part. MainWndTimer sets and clears it, so that a tick
// arriving through a nested message pump skips that part.
int inMainWndTimer = 0;

namespace {

constexpr uint32_t kMinimizedSize = 1;  // WM_SIZE's wParam when the window was minimised

// The close request's question before the first turn.
constexpr int kExitQuestionStyle = 24;
constexpr int kExitQuestionArt = 4;
constexpr int kAnswerCancel = 2;
// The exit-save screen's answers.
constexpr int kExitSaveSave = 1;
constexpr int kExitSaveCancel = 2;

// --- accelerator actions -----------------------------------------------------------------------

void NewGameAction(uint16_t) { RunHookOr(windowHooks.newGame, [] { NewGame(); }); }
void SaveAction(uint16_t) { SaveGame(nullptr, 1, 0); }
void ScrollAction(uint16_t command) {
  // Turns the command number into ScrollMap's direction: 401 to 404 become 0 to 3, so VK_UP with
  // 403 gives 2, which is up. The four numbers must stay consecutive and in the order left, right,
  // up, down. Each key press moves one tile.
  RunHookOr(windowHooks.scrollMap, ScrollMap, static_cast<int>(command) - 401, 1);
}
void PrevResourceViewAction(uint16_t) { RunHookOr(windowHooks.prevResourceView, [] { PrevResourceView(); }); }
void ArmyAction(uint16_t) { RunHookOr(windowHooks.initArmy, [](int t) { InitArmy(t); }, static_cast<int>(activeTerritory)); }
void NextTerritoryAction(uint16_t) { RunHookOr(windowHooks.nextTerritory, NextTerritory); }
void PreviousTerritoryAction(uint16_t) {
  RunHookOr(windowHooks.previousTerritory, PreviousTerritory);
}
// Serves both the plus and the minus key, since the function called is a toggle. The screen bits
// in the table give each key one direction: 650 acts on the world map only, 651 in the settlement
// view only.
void ZoomAction(uint16_t) {
  RunHookOr(windowHooks.tryToZoomIntoTerritory, TryToZoomIntoTerritory);
}
void CheatCodesAction(uint16_t) { RunHookOr(windowHooks.testCheatCodes, [] { TestCheatCodes(); }); }
void PlaceUnitAction(uint16_t) { RunHookOr(windowHooks.placeUnit, [] { EditorPlaceUnit(); }); }
void RenameTerritoryAction(uint16_t) {
  RunHookOr(windowHooks.renameTerritory, [] { RunRenameTerritoryDialog(); });
}
void TerritoryResourcesAction(uint16_t) {
  RunHookOr(windowHooks.territoryResourcesDialog, [] { RunTerritoryResourcesDialog(); });
}
void SetupAction(uint16_t) { RunSetupDialog(); }
void NextSeatAction(uint16_t) {
  RunHookOr(windowHooks.toggleHumanPlayer, [](int seat) { ToggleHumanPlayer(seat); }, -1);
}
void CheatResearchAction(uint16_t) { RunHookOr(windowHooks.cheatResearch, [] { CheatResearch(); }); }
void AddRaceAction(uint16_t) { RunHookOr(windowHooks.addRace, [] { EditorAddRace(); }); }
void DeletePlayersAction(uint16_t) { RunHookOr(windowHooks.deletePlayers, [] { DeletePlayers(); }); }
void ChangeRaceAction(uint16_t) { RunHookOr(windowHooks.changeRace, [] { EditorRotateRace(); }); }
void CampaignNumberAction(uint16_t) { RunHookOr(windowHooks.campaignNumberDialog, [] { RunCampaignNumberDialog(); }); }

constexpr uint8_t kKey = plat::FVIRTKEY;
constexpr uint8_t kCtrl = plat::FVIRTKEY | plat::FCONTROL;
constexpr uint8_t kShift = plat::FVIRTKEY | plat::FSHIFT;

constexpr uint16_t kF6 = 0x75, kF7 = 0x76, kF8 = 0x77, kF11 = 0x7A;

// Command numbers must stay unique, because FindMainWndCommand returns the first match and a
// second row with the same number would never run. An action is called only after MainWndCommand
// has checked the screens and editorOnly columns, so the actions do not check them again.
constexpr MainWndCommandRow kCommands[] = {
    {kCtrl, 'N', 110, kOnMapScreens, false, NewGameAction},
    {kCtrl, 'S', 130, kOnMapScreens, false, SaveAction},
    {kKey, plat::VK_LEFT, 401, kOnMapScreens, false, ScrollAction},
    {kKey, plat::VK_RIGHT, 402, kOnMapScreens, false, ScrollAction},
    {kKey, plat::VK_UP, 403, kOnMapScreens, false, ScrollAction},
    {kKey, plat::VK_DOWN, 404, kOnMapScreens, false, ScrollAction},
    {kShift, plat::VK_INSERT, 409, kOnMapScreens, false, PrevResourceViewAction},
    {kKey, plat::VK_SPACE, 429, kOnMapScreens, false, ArmyAction},
    {kKey, plat::VK_TAB, 630, kOnMapScreens, false, NextTerritoryAction},
    {kShift, plat::VK_TAB, 640, kOnMapScreens, false, PreviousTerritoryAction},
    {kKey, plat::VK_ADD, 650, kOnWorldMap, false, ZoomAction},
    {kKey, plat::VK_SUBTRACT, 651, kOnSettlement, false, ZoomAction},
    {kCtrl, plat::VK_F1, 961, kOnMapScreens, false, CheatCodesAction},
    {kCtrl, 'U', 417, kOnMapScreens, true, PlaceUnitAction},
    {kCtrl, kF11, 420, kOnMapScreens, true, RenameTerritoryAction},
    {kCtrl, plat::VK_F12, 421, kOnMapScreens, true, TerritoryResourcesAction},
    {kCtrl, plat::VK_F10, 423, kOnMapScreens, true, SetupAction},
    {kCtrl, plat::VK_F9, 424, kOnMapScreens, true, NextSeatAction},
    {kCtrl, plat::VK_F5, 425, kOnMapScreens, true, CheatResearchAction},
    {kCtrl, kF6, 426, kOnMapScreens, true, AddRaceAction},
    {kCtrl, kF7, 427, kOnMapScreens, true, DeletePlayersAction},
    {kCtrl, kF8, 428, kOnMapScreens, true, ChangeRaceAction},
    {kCtrl, plat::VK_F4, 432, kOnMapScreens, true, CampaignNumberAction},
};

// The screen bit of the current screen, 0 off the map screens.
uint8_t CurrentScreenBit() {
  if (curDialog == DLG_WORLD) return kOnWorldMap;
  if (curDialog == DLG_SETTLEMENT) return kOnSettlement;
  return 0;
}

// The messages MainWndProc also sends on to the play window.
bool IsKeyMessage(uint32_t message) {
  return message == plat::WM_KEYDOWN || message == plat::WM_KEYUP || message == plat::WM_CHAR ||
         message == plat::WM_SYSKEYDOWN || message == plat::WM_SYSKEYUP;
}

void ServiceVideoNow() {
  RunHookOr(windowHooks.serviceVideo, [] { ServiceVideo(); });
}

// Paints the window's size with the black stock brush, leaving the DC's own brush selected.
void EraseBlack(plat::HWND wnd, plat::WPARAM wParam) {
  const auto dc = reinterpret_cast<plat::HDC>(wParam);
  plat::RECT r{};
  // The rectangle is in screen coordinates while PatBlt draws in the DC's own, so only its width
  // and height are used and painting starts at 0, 0.
  plat::GetWindowRect(wnd, &r);
  const plat::HGDIOBJ old = plat::SelectObject(dc, plat::GetStockObject(plat::BLACK_BRUSH));
  plat::PatBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, plat::PATCOPY);
  // SelectObject gives null when it fails; there is then no earlier brush to put back.
  if (old != nullptr) plat::SelectObject(dc, old);
}

}  // namespace

// --- operations --------------------------------------------------------------------------------

void MainWndSetPalette() {
  // The palette is set before the repaint is asked for, so that the window is drawn with the new
  // colours. The handle is 0 once the window is destroyed, and the invalidation is then left out.
  SetMainPalette();
  if (hMainWnd != 0) plat::InvalidateRect(hMainWnd, nullptr, false);
  RedrawVideoNow();
}

void CancelAction() {
  RunHookOr(windowHooks.dragDropCancel, DragDropCancel);
  RunHookOr(windowHooks.endBalloonHelp, [] { EndBalloonHelp(); });
  CloseTTip();
}

void CancelAllActions(int) {
  // The video and narrator stop only here. Losing activation to another window of the program
  // calls CancelAction alone and lets them run on.
  RunHookOr(windowHooks.endVideo, [] { EndVideo(); });
  RunHook(windowHooks.endNarrator);
  CancelAction();
}

void MainWndCloseRequest() {
  if (gameTurn >= 1) {
    const int answer = RunExitSaveDialog();
    // Going back leaves both end flags untouched, so play continues. An answer that is neither
    // cancel nor save falls through and ends the game without saving.
    if (answer == kExitSaveCancel) return;
    // A save that fails keeps the game, so nothing is lost by leaving.
    if (answer == kExitSaveSave && SaveGame(nullptr, 1, 0) == 0) return;
  } else if (UserMessage("Exit Game", "Are you sure you want to exit Kestrane 2?",
                         kExitQuestionStyle, nullptr, kExitQuestionArt) == kAnswerCancel) {
    return;
  }
  // The loops that run now (a screen, a wait, the turn and session loops) end on these; the
  // library is shut down once, after they have returned.
  gameOver = 1;
  // Both flags are needed: the session loop and the loops inside a game each have to see their
  // end.
  sessionDone = 1;
}

std::span<const MainWndCommandRow> MainWndCommandTable() { return kCommands; }

const MainWndCommandRow* FindMainWndCommand(uint16_t command) {
  for (const MainWndCommandRow& row : kCommands) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

void MainWndCommand(plat::HWND, plat::WPARAM wParam) {
  // The low word holds the command number; for WM_COMMAND the high word tells where the command
  // came from and must be cut off before the lookup.
  const MainWndCommandRow* row = FindMainWndCommand(plat::LOWORD(wParam));
  if (row == nullptr) return;
  // Commands are dropped, not queued, while message processing is held off or no game is running.
  if (dontProcessMessages != 0 || inGame == 0) return;
  // Off the two map screens the current bit is 0, so the test fails for every row and no
  // accelerator acts there. On the settlement view the bit is 2: a row with 3 passes, one with 1
  // does not.
  if ((row->screens & CurrentScreenBit()) == 0) return;
  if (row->editorOnly && worldGen == 0) return;
  // The number is handed on because one action can serve several rows, as ScrollAction does for
  // the four arrow keys.
  row->action(row->command);
}

void MainWndTimer() {
  // The video and a playing head film are served on every tick, a nested one too.
  ServiceVideoNow();
  // Both services stand before the nesting test so that pictures keep moving while a command
  // handled by an outer tick waits in its own message loop.
  ServiceHeadFilm();
  if (inMainWndTimer != 0) return;
  inMainWndTimer = 1;
  // Commands dispatched below may pump messages and so tick again; the guard is cleared however
  // the tick ends.
  struct Guard {
    // Cleared in a destructor so that an exception or an early return cannot leave the flag set,
    // which would stop the cursor, tooltips and command intake for good.
    ~Guard() { inMainWndTimer = 0; }
  } guard;
  // Cursor, tooltip and balloon time advance only while this window is the active one; received
  // commands are drained below regardless.
  if (hMainWnd != 0 && plat::GetActiveWindow() == hMainWnd) {
    GLCursorUpdate();
    PollTTip();
    RunHookOr(windowHooks.incBalloonHelpTime, IncBalloonHelpTime);
  }
  // Takes commands until none is left, so that several arriving within one 66 ms period do not
  // pile up. The work is done by the call itself, hence the empty body.
  while (RetrieveNetCapsule() != 0) {
  }
}

plat::LRESULT MainWndProc(plat::HWND wnd, uint32_t message, plat::WPARAM wParam,
                          plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_CREATE:
      // Without a callback the timer posts WM_TIMER to this window, which brings each tick back
      // through this function.
      plat::SetTimer(wnd, kWindowTimerId, kWindowTickMs, nullptr);
      return 0;
    case plat::WM_DESTROY:
      // Destruction can come without a close request, so the end flags are set here too; otherwise
      // the loops would go on without a window.
      gameOver = 1;
      sessionDone = 1;
      hMainWnd = 0;
      plat::KillTimer(wnd, kWindowTimerId);
      return 0;
    case plat::WM_SIZE:
      isMinimized = wParam == kMinimizedSize ? 1 : 0;
      // The size message packs both values into lParam: 0x01E00280 gives a width of 0x280, or 640,
      // and a height of 0x1E0, or 480.
      clientWidth = plat::LOWORD(static_cast<uintptr_t>(lParam));
      clientHeight = plat::HIWORD(static_cast<uintptr_t>(lParam));
      MainWndSetPalette();
      return 0;
    case plat::WM_ACTIVATE:
      // Only the low word tells activation, 0 meaning that the window loses it. The high word
      // carries the minimised state and would make a test of the whole wParam wrong.
      if (plat::LOWORD(wParam) != 0) {
        MainWndSetPalette();
      } else {
        CancelAction();
      }
      return 0;
    case plat::WM_CLOSE:
      MainWndCloseRequest();
      return 0;
    case plat::WM_ERASEBKGND:
      EraseBlack(wnd, wParam);
      // A nonzero answer tells Windows that the background is done, so it does not erase again.
      return 1;
    case plat::WM_ACTIVATEAPP:
      if (wParam != 0) {
        const plat::HWND active = plat::GetActiveWindow();
        // The active window may be another one than the main window, which MainWndSetPalette
        // invalidates by itself.
        if (active != 0) plat::InvalidateRect(active, nullptr, false);
        MainWndSetPalette();
      } else {
        CancelAllActions(1);
      }
      return 0;
    case plat::WM_QUERYNEWPALETTE:
      MainWndSetPalette();
      return 0;
    case plat::WM_PALETTECHANGED:
      // wParam names the window that changed the palette. Answering this window's own change would
      // set the palette again and could go round without end.
      if (static_cast<plat::HWND>(wParam) != wnd) MainWndSetPalette();
      return 0;
    case plat::WM_TIMER:
      MainWndTimer();
      return 0;
    case plat::WM_COMMAND:
      MainWndCommand(wnd, wParam);
      return 0;
    default:
      break;
  }
  // Keyboard focus may rest on this window, so keys are sent to the play window as well. The
  // message still goes on to DefWindowProcA, which handles the system keys.
  if (IsKeyMessage(message) && hWorldMap != 0) {
    plat::SendMessageA(hWorldMap, message, wParam, lParam);
  }
  return plat::DefWindowProcA(wnd, message, wParam, lParam);
}

// hMainWnd is not reset here; it is cleared by WM_DESTROY.
KESTRANE_STATE_RESET(kResetState, [] {
  isMinimized = 0;
  clientWidth = 0;
  clientHeight = 0;
  inMainWndTimer = 0;
});
