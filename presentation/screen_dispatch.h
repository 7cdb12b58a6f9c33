// The interface screens and their dispatch. Every game screen is a widget menu drawn into the
// play port and shown in the play window (the intro window before the play window exists).
// One screen is current at a time: curDialog. Opening a screen disables the one below, keeps its
// number and makes itself current; closing gives the number back, enables the one below again
// and redraws. The play window reaches the current screen only through the four dispatches
// below, by the rows of the screen table.
//
// Each screen module keeps one InterfaceScreen (its menu and the number below it) and goes
// through it for the whole life cycle: Open (load the template, disable the screen below, lock,
// the defaults, init), Draw (the update rectangles only), Poll (one pump and one menu poll with
// the window procedures kept off the input), Close (dispose, give curDialog back, redraw).
//
// Screens show in the play port (gpPlayOffport) and the play window (hWorldMap), or in the intro
// window (hIntroWnd) while there is no play window.
#pragma once

#include <array>
#include <cstdint>

#include "engine/state/enums.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/rectangles.h"
#include "presentation/presentation_services.h"

struct SMenu;

// --- the screen table ---------------------------------------------------------------------------

// What a number's row offers the dispatches; a null routine is not dispatched.
struct ScreenRoutines {
  void (*invalidate)() = nullptr;     // I: marks the screen's area for redrawing
  void (*draw)() = nullptr;           // D: draws the marked areas and shows them
  void (*disable)(bool) = nullptr;    // X: disables (true) or enables the screen's menu
  int (*check)() = nullptr;           // K: one poll; non-zero when the input was used
};

enum class ScreenKind : uint8_t {
  kNone,       // no screen shows under this number
  kModeless,   // stays up while the player plays on; the play window polls it
  kModal,      // runs its own loop
};

struct ScreenRow {
  DIALOG_TYPE number;
  uint32_t templateId;  // 'SMNU' id, "D" and three digits; 0 for none
  ScreenKind kind;
  ScreenRoutines routines;
  // The routines the screen offers once built: I, D, X, K in that order ("" none).
  const char* letters;
};

using ScreenTableArray = std::array<ScreenRow, NUM_DIALOG_TYPES>;

// One row for each number below NUM_DIALOG_TYPES, in number order. Rows of screens that are not
// built yet carry no routines.
const ScreenTableArray& ScreenTable();
// The row the dispatches use for a number; the empty row for a number outside the table.
const ScreenRow& ScreenRowOf(int number);
// Puts another table in the built-in one's place (null: the built-in one again) and returns the
// one it replaced; for tests that drive the dispatch with screens of their own.
const ScreenTableArray* UseScreenTable(const ScreenTableArray* table);

// --- dispatch on curDialog ----------------------------------------------------------------------
// (InvalidateInterfaceDialog, DrawInterfaceDialog and CheckInterfaceDialog are declared in
// presentation_services.h for the engine; they are defined with the table.)

// Disables (true) or enables the current screen's menu; numbers from NUM_DIALOG_TYPES up are
// ignored.
void DisableInterfaceDialog(bool flag);

// --- helpers every screen uses ------------------------------------------------------------------

// The play port, the DefaultInterfaceUR routine, the play window (the intro window before it
// exists), interface sounds 132 and 133; then the buffered mouse is flushed so that the click
// that opened the screen does not act on it. A null menu is ignored.
void SetupInterfaceDialogDefaults(SMenu* menu);
// Redraws the menu inside each pending update rectangle (last first), copies those rectangles to
// the screen (or invalidates them in the menu's window when the menu draws in place), then empties
// the update list. Nothing pending draws nothing. A null menu is ignored.
void DefaultDrawInterfaceDialog(SMenu* menu);
// The same with what each rectangle shows drawn by paint(menu), clipped to the rectangle, in the
// menu's port made the active one.
void DrawInterfaceDialogWith(SMenu* menu, void (*paint)(SMenu* menu));
// Adds r to the update list and invalidates it in the play window (the intro window before it).
void InvalidateInterfaceRect(const RECT* r);
// The update-rectangle routine of interface menus.
int32_t DefaultInterfaceUR(SMenu* menu, const RECT* r, intptr_t lParam);

// The windows screens show in, as the start-up keeps them (hIntroWnd, hWorldMap): the intro
// window (0 when none) and the play window (0 until it exists).
plat::HWND IntroWindow();
plat::HWND PlayWindow();

// The whole 640 by 480 screen, the area most screens invalidate.
inline constexpr RECT kWholeScreenRect = {0, 0, 640, 480};

// Keeps the window procedures off mouse and menu input while a screen pumps inside its own poll;
// the previous value comes back when the guard goes, so guards nest.
class DontProcessMessagesGuard {
 public:
  DontProcessMessagesGuard();
  ~DontProcessMessagesGuard();
  DontProcessMessagesGuard(const DontProcessMessagesGuard&) = delete;
  DontProcessMessagesGuard& operator=(const DontProcessMessagesGuard&) = delete;

 private:
  int32_t previous_;
};

// One screen's menu and its place in the screen stack.
class InterfaceScreen {
 public:
  // Loads template `templateId` and makes it screen `number` over the current one: the screen
  // below is disabled, its number kept, the menu locked, given the defaults, `area` added to the
  // update list (null: nothing), initialised. 0 with nothing changed when the template cannot be
  // loaded or this screen is already open (a second open would lose the number below it).
  int Open(DIALOG_TYPE number, uint32_t templateId, const RECT* area = &kWholeScreenRect);
  // Disposes of the menu, gives curDialog its number back, enables the screen below and redraws
  // the play window (the intro window while there is none; with kIntroFirst the intro window
  // whenever it exists). Nothing when not open.
  enum class Redraw : uint8_t { kPlayFirst, kIntroFirst };
  void Close(Redraw redraw = Redraw::kPlayFirst);
  // DefaultDrawInterfaceDialog on the menu.
  void Draw();
  void Disable(bool flag);
  // One poll: with dontProcessMessages set, the program marked active and the pending events
  // pumped once, draw (the screen's own routine, else Draw) and poll the menu. The id of an
  // item whose click completed, else 0. A disabled menu reports nothing.
  int Poll(void (*draw)() = nullptr);
  // Poll, and once more when that reports nothing while a press is held whose button is up again,
  // or a hot key's: the play window's mouse and key messages run the poll, which pumps the queue
  // itself, so a quick click's release (or a key's) is pumped by the poll that sees its press and
  // leaves no message to poll again. The click completes now rather than at the next mouse move.
  int PollClick(void (*draw)() = nullptr);

  bool IsOpen() const { return handle_ != nullptr; }
  SMenu* menu() const { return menu_; }
  DIALOG_TYPE below() const { return below_; }

 private:
  MPHandle handle_ = nullptr;
  SMenu* menu_ = nullptr;
  DIALOG_TYPE below_ = DLG_NONE;
};

// A modal screen's loop: open (0: the failure answer), draw, then check until it answers (the
// check closes the screen itself). When the session ends under the loop (sessionDone), close
// is called and the failure answer returned.
int RunInterfaceScreen(int (*initScreen)(), void (*drawScreen)(), int (*checkScreen)(),
                       void (*closeScreen)(), int failureAnswer);
