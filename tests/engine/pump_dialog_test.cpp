// The game's message pump and the dialog host: a modal dialog's loop ends with the session, and
// a modeless dialog gets its keys through the pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "platform/dialogs.h"
#include "platform/null/null_backend.h"
#include "support/null_backend_harness.h"

namespace pump_dialog_test {

using namespace plat;

std::vector<uint32_t> messages;
std::vector<int> commands;

DialogTemplate OkCancel() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.x = 100;
  t.y = 100;
  t.cx = 200;
  t.cy = 80;
  DialogItemTemplate edit;
  edit.className = "EDIT";
  edit.id = 14;
  edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  edit.x = 10;
  edit.y = 10;
  edit.cx = 180;
  edit.cy = 20;
  DialogItemTemplate ok = edit;
  ok.className = "BUTTON";
  ok.id = IDOK;
  ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  ok.y = 40;
  ok.cx = 80;
  ok.text = "OK";
  DialogItemTemplate cancel = ok;
  cancel.id = IDCANCEL;
  cancel.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  cancel.x = 100;
  cancel.text = "Cancel";
  t.items = {edit, ok, cancel};
  return t;
}

INT_PTR Recording(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  messages.push_back(message);
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
  return message == WM_INITDIALOG;
}

class PumpDialog : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    messages.clear();
    commands.clear();
  }
  // Every pending message through the game's pump, one per call as its waits take them.
  static void Pump() {
    for (int i = 0; i < 200 && QueuedMessageCount() > 0; ++i) CheckMessages();
    for (int i = 0; i < 20; ++i) CheckMessages();  // paints and timers come after the queue
  }
};

TEST_F(PumpDialog, AModalDialogEndsAsCancelWhenTheSessionEndsUnderIt) {
  // The session ends while the dialog is being set up (as a close of the main window handled in
  // its loop would): the loop stops at once instead of waiting, and leaves no quit behind.
  auto endsSession = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) sessionDone = 1;
    return Recording(dlg, message, wParam, lParam);
  };
  EXPECT_EQ(DialogBoxIndirectParamA(0, OkCancel(), 0, endsSession, 0), IDCANCEL);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_INITDIALOG), messages.end());
  for (const MSG& m : Drain()) EXPECT_NE(m.message, static_cast<uint32_t>(WM_QUIT));
  // After the session, a dialog is not even made.
  messages.clear();
  EXPECT_EQ(DialogBoxIndirectParamA(0, OkCancel(), 0, Recording, 0), IDCANCEL);
  EXPECT_TRUE(messages.empty());
  sessionDone = 0;
}

TEST_F(PumpDialog, AModelessDialogTakesEnterAndEscapeThroughThePump) {
  const HWND dlg = CreateDialogIndirectParamA(0, OkCancel(), 0, Recording, 0);
  ASSERT_NE(dlg, 0);
  modelessDialog = dlg;
  null::TypeText("ab");
  null::KeyPress(VK_RETURN);
  null::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(commands, (std::vector<int>{IDOK, IDCANCEL}));
  char text[16];
  GetDlgItemTextA(dlg, 14, text, sizeof text);
  EXPECT_STREQ(text, "ab");  // the dialog keys typed nothing
  modelessDialog = 0;
  DestroyWindow(dlg);
}

}  // namespace pump_dialog_test
