/*
 * Routes redraw, poll and enable requests to whichever screen curDialog names, and gives the
 * screens their shared open, draw, poll and close steps. A table indexed by screen number is built
 * at compile time from a row list and a routine switch; the dispatch functions look up the current
 * row and call its routine if it has one. InterfaceScreen stacks screens by keeping the number it
 * displaced, so the screen below must be disabled before curDialog changes and enabled after it is
 * given back. Redrawing goes through update list 0: the invalidating helpers add rectangles, and
 * the draw helper paints them and empties the list.
 */
#include "presentation/screen_dispatch.h"

#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/mouse.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/tooltips.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/combat_view_routines.h"
#include "presentation/main_panel_routines.h"
#include "presentation/window_hooks.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

// The start-up's windows (engine/game/startup.h). They are named here rather than through the
// start-up's header, so that the screens, which the rules below reach through the message box,
// do not bring the whole start-up onto the rules' include paths.
extern plat::HWND hIntroWnd;
extern plat::HWND hWorldMap;
// Redraws the intro window with the current screen on it (engine/game/intro.h).
void RedrawIntroWnd();

plat::HWND IntroWindow() { return hIntroWnd; }
plat::HWND PlayWindow() { return hWorldMap; }

namespace {

// A template's four characters as the library keys them, the first in the lowest byte.
constexpr uint32_t MenuId(const char (&s)[5]) {
  // Each character passes through uint8_t first, so one above 127 cannot sign-extend over the
  // higher bytes. "D906" is 0x44, 0x39, 0x30, 0x36 in order and gives 0x36303944.
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// Interface sounds of every screen's items: press and release.
constexpr uint32_t kInterfacePressSound = 132;
constexpr uint32_t kInterfaceReleaseSound = 133;

// The dispatch letters of a row (I invalidate, D draw, X disable, K check), as each screen offers
// them once it is built.
struct RowSpec {
  // Used by BuildTable as an unchecked index, so it must lie from 0 to NUM_DIALOG_TYPES - 1.
  int number;
  char templ[5];
  ScreenKind kind;
  // Copied into the row as a description; the dispatches test the routine pointers, not these
  // letters.
  const char* letters;
};

// The order of entries is free, since BuildTable places each by its number, but a number listed
// twice would keep only its later entry. Templates may repeat: DLG_WORLD and DLG_SETTLEMENT both
// load "D000".
constexpr RowSpec kRowSpecs[] = {
    {DLG_WORLD, "D000", ScreenKind::kModeless, "IDXK"},
    {DLG_SETTLEMENT, "D000", ScreenKind::kModeless, "IDXK"},
    {DLG_COMBAT, "D001", ScreenKind::kModeless, "IDXK"},
    {DLG_TECH_TREE, "D002", ScreenKind::kModeless, "IDXK"},
    {DLG_TECH_TREE_ITEM, "D906", ScreenKind::kModal, ""},
    {DLG_BUILDING, "D004", ScreenKind::kModeless, "IDXK"},
    {DLG_SELECT_PORT, "D907", ScreenKind::kModeless, "IDXK"},
    {DLG_COLONY_ASSISTANT, "D913", ScreenKind::kModeless, "IDXK"},
    {DLG_HEAD_PLAYER, "D017", ScreenKind::kModal, "IDX"},
    {DLG_EVENT_LOG, "D905", ScreenKind::kModeless, "IDXK"},
    {DLG_TAXES, "D006", ScreenKind::kModeless, "IDXK"},
    {DLG_BUILD_STRUCTURES, "D902", ScreenKind::kModal, ""},
    {DLG_BLACK_MARKET, "D909", ScreenKind::kModeless, "IDXK"},
    {DLG_TRADE_OUT, "D908", ScreenKind::kModal, ""},
    {DLG_CHAT, "D033", ScreenKind::kModal, "IDX"},
    {DLG_HELP, "D026", ScreenKind::kModal, "IDX"},
    {DLG_GAME_OPTIONS, "D024", ScreenKind::kModal, "IDX"},
    {DLG_GAME_SETUP, "D014", ScreenKind::kModal, "IDX"},
    {DLG_SCENARIO_VICTORY, "D028", ScreenKind::kModal, "IDX"},
    {DLG_SCENARIO_DEFEAT, "D027", ScreenKind::kModal, "IDX"},
    {DLG_ARMY, "D903", ScreenKind::kModeless, "IDXK"},
    {DLG_UNITPROP, "D904", ScreenKind::kModal, ""},
    {DLG_MESSAGE, "D003", ScreenKind::kModeless, "IDXK"},
    {DLG_EXITSAVE, "D005", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART, "D007", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART_BG, "D009", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART_NEW, "D008", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART_MAP, "D008", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART_LOAD, "D008", ScreenKind::kModal, "IDX"},
    {DLG_GAMESTART_SCENARIOTYPE, "D008", ScreenKind::kModal, "IDX"},
    {DLG_MULTI_SETUP, "D020", ScreenKind::kModal, ""},
    {DLG_GAME_NAME, "D021", ScreenKind::kModal, "IDX"},
    {DLG_PLANET, "D015", ScreenKind::kModal, "IDX"},
    {DLG_CUSTOM_PLANET, "D016", ScreenKind::kModal, "IDX"},
    {DLG_SELECT_GAME, "D030", ScreenKind::kModal, "IDX"},
    {DLG_LOAD_GAME, "D023", ScreenKind::kModal, "IDX"},
    {DLG_RACELAND_BG, "D010", ScreenKind::kModal, "IDX"},
    {DLG_RACESELECT, "D011", ScreenKind::kModal, "IDX"},
    {DLG_BUILDWORLD, "D012", ScreenKind::kModal, ""},
    {DLG_LANDING, "D013", ScreenKind::kModal, "IDX"},
    {DLG_UNITLIST, "D901", ScreenKind::kModal, ""},
    {DLG_PACT_SCREEN, "D018", ScreenKind::kModal, "IDX"},
    {DLG_PACT_OFFER, "D019", ScreenKind::kModal, "IDX"},
    {DLG_SAVE_GAME, "D022", ScreenKind::kModal, "IDX"},
    {DLG_GAME_FUNC, "D025", ScreenKind::kModal, "IDX"},
    {DLG_MOVE_COLONISTS, "D029", ScreenKind::kModal, "IDX"},
    {DLG_RENAME_TERRITORY, "D031", ScreenKind::kModal, "IDX"},
    {DLG_HIGH_SCORES, "D032", ScreenKind::kModal, "IDX"},
    {DLG_SEGUE_SCREEN, "D034", ScreenKind::kModal, "IDX"},
};

// The routines of the screens built so far, by number.
constexpr ScreenRoutines BuiltRoutines(int number) {
  // The initialisers are positional: invalidate, draw, disable, check. The first two have the same
  // type, so swapping them would compile and go unnoticed.
  switch (number) {
    case DLG_WORLD:
    case DLG_SETTLEMENT:
      return ScreenRoutines{InvalidateMainInterface, DrawMainInterface, DisableMainPanelScreen, CheckMainInterface};
    case DLG_COMBAT:
      return ScreenRoutines{InvalidateViewCombat, DrawViewCombat, DisableViewCombat, CheckViewCombat};
    case DLG_TECH_TREE:
      return ScreenRoutines{InvalidateTechTree, DrawTechTree, DisableTechTree, CheckTechTree};
    case DLG_TECH_TREE_ITEM:
      // The technology details draw and poll themselves from their own loop.
      return ScreenRoutines{};
    case DLG_EVENT_LOG:
      return ScreenRoutines{InvalidateEventLog, DrawEventLog, DisableEventLog, CheckEventLog};
    case DLG_ARMY:
      return ScreenRoutines{InvalidateArmy, DrawArmy, DisableArmy, CheckArmy};
    case DLG_BUILDING:
      return ScreenRoutines{InvalidateBuilding, DrawBuilding, DisableBuilding, CheckBuilding};
    case DLG_COLONY_ASSISTANT:
      return ScreenRoutines{InvalidateColonyAssistant, DrawColonyAssistant, DisableColonyAssistant,
                            CheckColonyAssistant};
    case DLG_TAXES:
      return ScreenRoutines{InvalidateTaxes, DrawTaxes, DisableTaxes, CheckTaxes};
    case DLG_MESSAGE:
      return ScreenRoutines{InvalidateMessage, DrawMessage, DisableMessage, CheckMessage};
    case DLG_HELP:
      // With a null check routine, CheckInterfaceDialog answers 0 for this screen; a modal screen
      // is polled from its own loop instead.
      return ScreenRoutines{InvalidateHelpScreen, DrawHelpScreen, DisableHelpScreen, nullptr};
    case DLG_GAME_SETUP:
      return ScreenRoutines{InvalidateSetup, DrawSetup, DisableSetup, nullptr};
    case DLG_GAMESTART:
      return ScreenRoutines{InvalidateGameStart, DrawGameStart, DisableGameStart, nullptr};
    case DLG_GAMESTART_BG:
      return ScreenRoutines{InvalidateGameStartBG, DrawGameStartBG, DisableGameStartBG, nullptr};
    // These four start pages share one set of routines as well as template "D008", so the routines
    // themselves must tell the pages apart if they need to.
    case DLG_GAMESTART_NEW:
    case DLG_GAMESTART_MAP:
    case DLG_GAMESTART_LOAD:
    case DLG_GAMESTART_SCENARIOTYPE:
      return ScreenRoutines{InvalidateGameStartSub, DrawGameStartSub, DisableGameStartSub, nullptr};
    case DLG_PLANET:
      return ScreenRoutines{InvalidatePlanetSize, DrawPlanetSize, DisablePlanetSize, nullptr};
    case DLG_CUSTOM_PLANET:
      return ScreenRoutines{InvalidatePlanetOptions, DrawPlanetOptions, DisablePlanetOptions, nullptr};
    case DLG_RACELAND_BG:
      return ScreenRoutines{InvalidateRaceLandBG, DrawRaceLandBG, DisableRaceLandBG, nullptr};
    case DLG_RACESELECT:
      return ScreenRoutines{InvalidateRaceSelect, DrawRaceSelect, DisableRaceSelect, nullptr};
    case DLG_LANDING:
      return ScreenRoutines{InvalidateLanding, DrawLanding, DisableLanding, nullptr};
    case DLG_HEAD_PLAYER:
      return ScreenRoutines{InvalidateHeadScreen, DrawHeadScreen, DisableHeadScreen, nullptr};
    case DLG_GAME_OPTIONS:
      return ScreenRoutines{InvalidateGameOptions, DrawGameOptions, DisableGameOptions, nullptr};
    case DLG_EXITSAVE:
      return ScreenRoutines{InvalidateExitSave, DrawExitSave, DisableExitSave, nullptr};
    case DLG_GAME_FUNC:
      return ScreenRoutines{InvalidateGameFunc, DrawGameFunc, DisableGameFunc, nullptr};
    case DLG_SAVE_GAME:
      return ScreenRoutines{InvalidateSaveGame, DrawSaveGame, DisableSaveGame, nullptr};
    case DLG_LOAD_GAME:
      return ScreenRoutines{InvalidateLoadGame, DrawLoadGame, DisableLoadGame, nullptr};
    case DLG_HIGH_SCORES:
      return ScreenRoutines{InvalidateHighScores, DrawHighScores, DisableHighScores, nullptr};
    case DLG_SCENARIO_VICTORY:
      return ScreenRoutines{InvalidateScenarioVictory, DrawScenarioVictory, DisableScenarioVictory, nullptr};
    case DLG_SCENARIO_DEFEAT:
      return ScreenRoutines{InvalidateScenarioDefeat, DrawScenarioDefeat, DisableScenarioDefeat, nullptr};
    case DLG_MOVE_COLONISTS:
      return ScreenRoutines{InvalidateMoveStuff, DrawMoveStuff, DisableMoveStuff, nullptr};
    case DLG_RENAME_TERRITORY:
      return ScreenRoutines{InvalidateRenameTerritory, DrawRenameTerritory, DisableRenameTerritory, nullptr};
    case DLG_SEGUE_SCREEN:
      return ScreenRoutines{InvalidateSegueScreen, DrawSegueScreen, DisableSegueScreen, nullptr};
    case DLG_SELECT_PORT:
      return ScreenRoutines{InvalidateSelectPort, DrawSelectPort, DisableSelectPort, CheckSelectPort};
    case DLG_BUILD_STRUCTURES:
    case DLG_UNITLIST:
      // The building list and the unit list draw and poll themselves from their own loops:
      // nothing is dispatched to them.
      return ScreenRoutines{};
    default:
      return ScreenRoutines{};
  }
}

// Two passes: the first numbers every row, so row n carries number n even when kRowSpecs has no
// entry for it; the second fills in the listed screens and leaves that number alone.
constexpr ScreenTableArray BuildTable() {
  ScreenTableArray table{};
  for (int n = 0; n < NUM_DIALOG_TYPES; ++n) {
    table[static_cast<size_t>(n)] = ScreenRow{static_cast<DIALOG_TYPE>(n), 0, ScreenKind::kNone, {}, ""};
  }
  for (const RowSpec& s : kRowSpecs) {
    ScreenRow& row = table[static_cast<size_t>(s.number)];
    row.templateId = MenuId(s.templ);
    row.kind = s.kind;
    row.letters = s.letters;
    row.routines = BuiltRoutines(s.number);
  }
  return table;
}

// Being constexpr, the table exists before any run-time initialiser runs, so the start-up order of
// other files does not matter to activeTable.
constexpr ScreenTableArray kScreenTable = BuildTable();
// Stands in for numbers outside the table. Its routines are null, so a dispatch on it does nothing
// and callers need no separate range test.
constexpr ScreenRow kEmptyRow{DLG_NONE, 0, ScreenKind::kNone, {}, ""};

// The table the dispatches read: the built-in one unless a test put its own in place.
const ScreenTableArray* activeTable = &kScreenTable;

const ScreenRow& CurrentRow() {
  const int n = curDialog;
  if (n < 0 || n >= NUM_DIALOG_TYPES) return kEmptyRow;
  return (*activeTable)[static_cast<size_t>(n)];
}

// Where the screens show: the play window, or the intro window while there is none.
plat::HWND ScreenWindow() { return hWorldMap != 0 ? hWorldMap : hIntroWnd; }

}  // namespace

// Returns the built-in table even while UseScreenTable has another in place; ScreenRowOf reads the
// active one.
const ScreenTableArray& ScreenTable() { return kScreenTable; }

const ScreenRow& ScreenRowOf(int number) {
  if (number < 0 || number >= NUM_DIALOG_TYPES) return kEmptyRow;
  return (*activeTable)[static_cast<size_t>(number)];
}

// Only the pointer is kept, so the caller's table must outlive its use here. The returned pointer
// can be passed back to undo the change, which lets replacements nest.
const ScreenTableArray* UseScreenTable(const ScreenTableArray* table) {
  const auto* previous = activeTable;
  activeTable = table != nullptr ? table : &kScreenTable;
  return previous;
}

// --- dispatch ----------------------------------------------------------------------------------

void InvalidateInterfaceDialog() {
  // The routine is looked up once, before the call, so a routine that changes curDialog still runs
  // to its end as the screen that was current on entry.
  if (auto* f = CurrentRow().routines.invalidate) f();
}

void DrawInterfaceDialog() {
  if (auto* f = CurrentRow().routines.draw) f();
}

int CheckInterfaceDialog() {
  // A zero answer does not tell a screen without a check routine from one whose check found
  // nothing to use.
  if (auto* f = CurrentRow().routines.check) return f();
  return 0;
}

void DisableInterfaceDialog(bool flag) {
  if (auto* f = CurrentRow().routines.disable) f(flag);
}

// --- helpers -----------------------------------------------------------------------------------

void SetupInterfaceDialogDefaults(SMenu* menu) {
  if (menu == nullptr) return;
  menu->offport = gpPlayOffport;
  menu->urProc = DefaultInterfaceUR;
  // The menu keeps the window chosen at this moment: DrawInterfaceDialogWith and
  // DefaultInterfaceUR read it back from userData rather than asking ScreenWindow again.
  menu->userData = static_cast<int32_t>(ScreenWindow());
  menu->snd[0] = kInterfacePressSound;
  menu->snd[1] = kInterfaceReleaseSound;
  MSFlush();
}

void DefaultDrawInterfaceDialog(SMenu* menu) {
  // This runs once for each pending rectangle. The tip is drawn after the menu so that it lies
  // over the items. The lambda must stay without captures to convert to the plain function
  // pointer.
  DrawInterfaceDialogWith(menu, [](SMenu* m) {
    DrawSMenu(m);
    DrawTTip();
    RedrawVideoNow();
  });
}

void DrawInterfaceDialogWith(SMenu* menu, void (*paint)(SMenu* menu)) {
  if (menu == nullptr) return;
  Offport* previous = gpActiveOffport;
  ActivateOffport(menu->offport);
  // Polled before the rectangles are counted, so whatever this adds to list 0 is painted in the
  // same pass.
  PollTTip();
  const bool copies = (menu->info & SM_INFO_OWN_PORT_COPY) != 0 && menu->offport != nullptr;
  const plat::HWND window = static_cast<plat::HWND>(menu->userData);
  PushDClip();
  // The count is read once: 3 pending rectangles are visited as 2, 1, 0, and none at all starts at
  // -1 and skips the body. paint must not add rectangles, because the loop would miss them and
  // URClear would then drop them.
  for (int i = URCount(0) - 1; i >= 0; --i) {
    RECT r{};
    URGetRect(i, 0, &r);
    SetDClip(&r);
    paint(menu);
    if (copies) {
      // Source and destination are the same rectangle, so the menu's port and the screen port must
      // share one coordinate origin.
      OffportToOffportEx(menu->offport, &GamelibOffport, &r, &r, nullptr, nullptr, 0);
    } else if (window != 0) {
      plat::InvalidateRect(window, &r, true);
    }
  }
  PopDClip();
  URClear(0);
  ActivateOffport(previous);
}

void InvalidateInterfaceRect(const RECT* r) {
  // The origin is zeroed first so that one left by other code does not apply to r.
  URSetOrigin(0, 0);
  URAdd(r, 0);
  const plat::HWND window = ScreenWindow();
  if (window != 0) plat::InvalidateRect(window, r, false);
}

int32_t DefaultInterfaceUR(SMenu* menu, const RECT* r, intptr_t) {
  // Uses the menu's own window, not the current ScreenWindow. Without a menu or a window the
  // rectangle still joins the update list and is painted at the next draw.
  const plat::HWND window = menu != nullptr ? static_cast<plat::HWND>(menu->userData) : 0;
  if (window != 0) plat::InvalidateRect(window, r, true);
  URSetOrigin(0, 0);
  URAdd(r, 0);
  return 1;
}

// The old value is saved before the flag is set. Nested from 0, the outer guard saves 0 and the
// inner saves 1; leaving restores 1, then 0.
DontProcessMessagesGuard::DontProcessMessagesGuard() : previous_(dontProcessMessages) {
  dontProcessMessages = 1;
}

DontProcessMessagesGuard::~DontProcessMessagesGuard() { dontProcessMessages = previous_; }

// --- the life cycle ------------------------------------------------------------------------------

int InterfaceScreen::Open(DIALOG_TYPE number, uint32_t templateId, const RECT* area) {
  if (handle_ != nullptr) return 0;
  // Loading comes before any state is touched, so a missing template leaves the screen below
  // enabled and current.
  MPHandle handle = GetSMenu(nullptr, templateId);
  if (handle == nullptr) return 0;
  // Dispatches on curDialog, so it must run while that still names the screen below. Opening
  // DLG_TAXES over DLG_WORLD disables the world's menu here, then keeps DLG_WORLD in below_.
  DisableInterfaceDialog(true);
  below_ = curDialog;
  curDialog = number;
  handle_ = handle;
  // The handle stays locked until Close, which is what lets menu_ be held as a plain pointer in
  // between.
  menu_ = static_cast<SMenu*>(LockMPHandle(handle, 1));
  // Must precede InitSMenu, so that the port, update routine and window are set when the menu is
  // initialised.
  SetupInterfaceDialogDefaults(menu_);
  if (area != nullptr) {
    URSetOrigin(0, 0);
    URAdd(area, 0);
  }
  InitSMenu(menu_);
  return 1;
}

void InterfaceScreen::Close(Redraw redraw) {
  if (handle_ == nullptr) return;
  LockMPHandle(handle_, 0);
  DisposeSMenu(handle_);
  handle_ = nullptr;
  menu_ = nullptr;
  // Screens must close in the reverse order of opening, because this overwrites curDialog without
  // checking that this screen is the current one. It comes before the enabling call, which would
  // otherwise reach the closed screen's routine.
  curDialog = below_;
  below_ = DLG_NONE;
  DisableInterfaceDialog(false);
  // The screen below is drawn again over the closed screen's pixels in the play port, not only
  // shown again.
  const bool intro = redraw == Redraw::kIntroFirst ? hIntroWnd != 0 : hWorldMap == 0;
  // With both windows present, kPlayFirst redraws the play window and kIntroFirst the intro
  // window. With neither, kPlayFirst redraws nothing, while kIntroFirst still calls RedrawBackWnd.
  if (!intro) {
    RedrawBackWnd();
  } else if (hIntroWnd != 0) {
    RedrawIntroWnd();
  }
}

void InterfaceScreen::Draw() { DefaultDrawInterfaceDialog(menu_); }

void InterfaceScreen::Disable(bool flag) {
  if (menu_ != nullptr) DisableSMenu(menu_, flag ? 1 : 0);
}

int InterfaceScreen::Poll(void (*draw)()) {
  if (menu_ == nullptr) return 0;
  // Held for the whole poll, and released on every return below, the early ones included.
  DontProcessMessagesGuard guard;
  bActive = 1;
  ProcessSystemEventsEx(0);
  if (menu_ == nullptr) return 0;  // closed by something the pump ran
  if (draw != nullptr) {
    // The routine passed in must leave this screen open, since menu_ is used straight after it
    // without another test.
    draw();
  } else {
    Draw();
  }
  int32_t item = 0;
  const int32_t pressing = PollSMenu(menu_, &item);
  // An item is reported only once the press is over; a press in progress, or a non-zero poll.init,
  // gives 0 even if item was filled in.
  if (pressing != 0 || item == 0 || menu_->poll.init != 0) return 0;
  if ((menu_->info & SM_INFO_DISABLED) != 0) return 0;
  return item;
}

int InterfaceScreen::PollClick(void (*draw)()) {
  int item = Poll(draw);
  // menu_ is tested again because the first Poll may have closed the screen. At most one extra
  // poll is made, and a mouse button still held gets none, as its release is yet to come.
  if (item == 0 && menu_ != nullptr) {
    const SMenuPollingData& poll = menu_->poll;
    if ((poll.mouseDownItem != 0 && MSDown() == 0) || poll.keyDownItem != 0) item = Poll(draw);
  }
  return item;
}

int RunInterfaceScreen(int (*initScreen)(), void (*drawScreen)(), int (*checkScreen)(), void (*closeScreen)(),
                       int failureAnswer) {
  // closeScreen is not called on this path, so initScreen must undo its own partial work before
  // answering 0.
  if (initScreen() == 0) return failureAnswer;
  drawScreen();
  for (;;) {
    const int answer = checkScreen();
    // Tested before sessionDone, so an answer given in the turn the session ends still counts and
    // the screen is not closed twice. Zero means "keep going" and cannot serve as an answer.
    if (answer != 0) return answer;
    if (sessionDone != 0) {
      closeScreen();
      return failureAnswer;
    }
    IdleWait();
  }
}

// Puts the built-in table back on a state reset, so a replacement left in place does not carry
// over, nor does a pointer to a table that may be gone.
KESTRANE_STATE_RESET(kResetDevices + 1, [] { activeTable = &kScreenTable; });
