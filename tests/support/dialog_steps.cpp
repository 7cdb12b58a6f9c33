/*
 * Feeds test steps to a dialog through the pump script while the dialog's own loop runs.
 * RunWithSteps wraps each step in Settled, which puts itself back until a dialog is visible and
 * otherwise acts between two Settles. Settle takes the pump away while it empties the queue and
 * then installs ScriptPump again.
 */
#include "support/dialog_steps.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/game/message_pump.h"
#include "platform/dialogs.h"
#include "platform/null/null_backend.h"
#include "presentation/dialog_drawing.h"
#include "presentation/presentation_services.h"
#include "support/null_backend_harness.h"

namespace dialog_steps {

plat::HWND Dialog() { return plat::FindWindowA(plat::kDialogClass, nullptr); }

void Settle() {
  // With the pump in place, PeekMessage could start the next step in the middle of this one.
  plat::SetEventPump(nullptr);
  plat::MSG msg;
  // The limit ends the loop even if handling messages keeps posting new ones.
  for (int i = 0; i < 1000 && plat::PeekMessage(&msg, plat::PM_REMOVE); ++i) {
    const plat::HWND dlg = Dialog();
    if (dlg == 0 || !plat::IsDialogMessageA(dlg, &msg)) {
      plat::TranslateMessage(&msg);
      plat::DispatchMessage(&msg);
    }
  }
  plat::SetEventPump(ScriptPump);
}

std::function<void()> Settled(std::function<void()> action) {
  return [action] {
    const plat::HWND dlg = Dialog();
    if (dlg == 0 || !plat::IsWindowVisible(dlg)) {
      // Goes back to the front so that later steps can't overtake it.
      pumpScript.push_front(Settled(action));
      return;
    }
    Settle();
    action();
    Settle();
    // The action may have closed the dialog, so it is looked up again before the message is
    // posted.
    if (const plat::HWND still = Dialog()) plat::PostMessage(still, 0, 0, 0);
  };
}

void RunWithSteps(const std::function<void()>& run, std::deque<std::function<void()>> steps) {
  pumpScript.clear();
  for (auto& step : steps) pumpScript.push_back(Settled(std::move(step)));
  plat::SetEventPump(ScriptPump);
  run();
  pumpScript.clear();
}

void MakeDialogPaper() {
  compatHDC = plat::CreateCompatibleDC(nullptr);
  allowPatternFill = 1;
  dialogPaper = LoadDIB(hMainWnd, 2);
  ASSERT_NE(dialogPaper, nullptr);
  const plat::HBITMAP grey = LoadDIB(hMainWnd, 55);
  ASSERT_NE(grey, nullptr);
  hGrayBrush = plat::CreatePatternBrush(grey);
  plat::DeleteObject(grey);
}

void FreeDialogPaper() {
  // MakeDialogPaper can stop halfway when a picture is missing, so each handle is checked.
  // Clearing them afterwards leaves a second call nothing to release.
  if (hGrayBrush != nullptr) plat::DeleteObject(hGrayBrush);
  if (dialogPaper != nullptr) plat::DeleteObject(dialogPaper);
  if (compatHDC != nullptr) plat::DeleteDC(compatHDC);
  hGrayBrush = nullptr;
  dialogPaper = nullptr;
  compatHDC = nullptr;
}

void ClickControl(int id) {
  const plat::HWND control = plat::GetDlgItem(Dialog(), id);
  ASSERT_NE(control, 0) << "control " << id;
  RECT r;
  ASSERT_TRUE(plat::GetWindowRect(control, &r));
  plat::null::Click(plat::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace dialog_steps
