// The game functions menu and the save prompt.
#include "screens/game_functions.h"

#include <cstdio>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"

// Puts up two small modal menus, each kept in its own static InterfaceScreen and worked through
// the same four steps: open, draw, poll and close. The Run routines hand these steps to
// RunInterfaceScreen, and a poll that returns nonzero has already closed its menu, so the answer
// can be acted on with the menu gone. The first menu answers with the id of the item clicked,
// while the save prompt translates its items into separate answer codes.
const char* const SZ_EXITSAVE = "Would you like to save the current game before continuing?";

namespace {

constexpr uint32_t kGameFuncTemplate = 0x35323044;  // "D025"
constexpr uint32_t kExitSaveTemplate = 0x35303044;  // "D005"

InterfaceScreen& FuncScreen() {
  static InterfaceScreen screen;
  return screen;
}

InterfaceScreen& ExitScreen() {
  static InterfaceScreen screen;
  return screen;
}

// The prompt's background: drawn as the template has it, then the question on it.
int32_t QuestionProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handler runs first because the question has to land on top of the background it
  // draws. Its result is returned in every case, so other messages behave as they would without
  // this procedure.
  const int32_t result = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message != SMM_DRAW || !SetupSMenuItemFont(item, nullptr)) return result;
  FSetForeColor(kExitSaveQuestionColour);
  FSetBackColor(FONT_NO_BACKGROUND);
  char text[128];
  std::snprintf(text, sizeof text, "%s", SZ_EXITSAVE);
  RECT box = kExitSaveQuestionRect;
  PushDClip();
  // The text is drawn only when the box leaves something to clip to. The pop stays outside the
  // condition, so each push is matched whether or not anything was written.
  if (SetSubDClip(&box)) DrawTextBox(text, &box, GLTB_CENTER, 0);
  PopDClip();
  return result;
}

}  // namespace

// --- the game functions menu -----------------------------------------------------------------------

SMenu* GameFuncMenu() { return FuncScreen().menu(); }

int InitGameFunc() {
  if (!FuncScreen().Open(DLG_GAME_FUNC, kGameFuncTemplate, &kGameFuncRect)) return 0;
  // In a network game only the master's machine saves.
  if (netGameStarted != 0 && localHumanPlayer != gameMaster) {
    // With seat 2 local and seat 1 the master, for example, the save button is greyed here, while
    // a game outside the network keeps it.
    SendSMenuItemMessage(FuncScreen().menu(), GF_SAVE, SM_BY_ID, SMM_DISABLE, 1, 0);
  }
  return 1;
}

void DrawGameFunc() {
  if (FuncScreen().IsOpen()) FuncScreen().Draw();
}

void InvalidateGameFunc() {
  if (FuncScreen().IsOpen()) InvalidateInterfaceRect(&kGameFuncRect);
}

void DisableGameFunc(bool flag) { FuncScreen().Disable(flag); }

void CloseGameFunc() { FuncScreen().Close(); }

int CheckGameFunc() {
  InterfaceScreen& screen = FuncScreen();
  const int item = screen.Poll(DrawGameFunc);
  // Items outside load to resume (3 to 7) leave the menu open and count as no answer.
  if (item < GF_LOAD || item > GF_RESUME || !screen.IsOpen()) return 0;
  CloseGameFunc();
  return item;
}

int RunGameFuncDialog() {
  return RunInterfaceScreen(InitGameFunc, DrawGameFunc, CheckGameFunc, CloseGameFunc, GF_RESUME);
}

// --- the save prompt ---------------------------------------------------------------------------------

SMenu* ExitSaveMenu() { return ExitScreen().menu(); }

int InitExitSave() {
  if (!ExitScreen().Open(DLG_EXITSAVE, kExitSaveTemplate, &kExitSaveRect)) return 0;
  SendSMenuItemMessage(ExitScreen().menu(), ES_BACKGROUND, SM_BY_ID, SMM_SET_PROC, 0,
                       reinterpret_cast<intptr_t>(&QuestionProc));
  return 1;
}

void DrawExitSave() {
  if (ExitScreen().IsOpen()) ExitScreen().Draw();
}

void InvalidateExitSave() {
  if (ExitScreen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableExitSave(bool flag) { ExitScreen().Disable(flag); }

void CloseExitSave() { ExitScreen().Close(); }

int CheckExitSave() {
  InterfaceScreen& screen = ExitScreen();
  const int item = screen.Poll(DrawExitSave);
  if (!screen.IsOpen()) return 0;
  switch (item) {
    case ES_SAVE: CloseExitSave(); return ES_ANSWER_SAVE;
    // Item ids and answers are different numbers: this button is item 3 but answers 7, and cancel
    // is item 4 but answers 2. Returning the item itself would give callers the wrong choice.
    case ES_DONT_SAVE: CloseExitSave(); return ES_ANSWER_DONT_SAVE;
    case ES_CANCEL: CloseExitSave(); return ES_ANSWER_CANCEL;
    // Help runs over the prompt and gives no answer, so the prompt is still waiting when the
    // browser closes.
    case ES_HELP: RunHelpScreenDialog(HelpOverview()); return 0;
    default: return 0;
  }
}

int RunExitSaveDialog() {
  // A headless driver answers in the player's place.
  if (gameHooks.exitSaveDialog) return gameHooks.exitSaveDialog();
  return RunInterfaceScreen(InitExitSave, DrawExitSave, CheckExitSave, CloseExitSave, ES_ANSWER_DONT_SAVE);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  FuncScreen().Close();
  ExitScreen().Close();
});
