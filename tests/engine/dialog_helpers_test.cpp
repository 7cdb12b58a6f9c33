// The dialog helpers: numbers with thousands separators, the two centring rules, and moving the
// default push button.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/game/dialog_helpers.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace dialog_helpers_test {

// The sign stays outside the grouping, so -999 gets no comma although its text is four characters
// long. INT_MIN is the edge case: its magnitude, 2147483648, does not fit in an int32_t, so a
// plain negation of the value would overflow.
TEST(FormatNumber, GroupsThreeDigitsWithCommasAndKeepsTheSign) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},
      {999, "999"},       {1000, "1,000"},
      {-1000, "-1,000"},  {-999, "-999"},
      {100000, "100,000"}, {-1200345, "-1,200,345"},
      {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
  };
  for (const Case& c : cases) {
    char buffer[kFormatNumberSize];
    EXPECT_STREQ(FormatNumber(c.value, buffer), c.text);
    // The returned pointer is the caller's own buffer, so the result lives as long as that buffer
    // and can be used directly inside an expression.
    EXPECT_EQ(FormatNumber(c.value, buffer), buffer);
  }
}

class DialogPlacement : public NullBackendTest {};

// The expected positions assume a 640 by 480 screen. Centred, a 300 by 200 window lands at (640 -
// 300) / 2 = 170 and (480 - 200) / 3 = 93; off centre, its left edge is 640 - 225 - 300 = 115. At
// 190 wide both rules agree on 225, and 101 by 101 gives 539 / 2 = 269 and 379 / 3 = 126.
TEST_F(DialogPlacement, CentresAThirdDownAndPutsWideDialogsOffCentre) {
  struct Case {
    int width, height;
    bool offCentre;
    int x, y;
  } cases[] = {
      {300, 200, false, 170, 93},
      {300, 200, true, 115, 93},   // wider than 640 - 450: 225 from the right edge
      {190, 120, true, 225, 120},  // exactly 190 wide still centres
      {101, 101, false, 269, 126}, // halves and thirds truncate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.offCentre ? " off-centre" : " centred"));
    // The window starts at 7, 9, which no case expects, so a helper that moved nothing would fail.
    const plat::HWND w = RecordingWindow::Create(0, 0x80000000u, 0, 7, 9, c.width, c.height);
    ASSERT_NE(w, 0);
    if (c.offCentre) {
      ShowOffCenteredDialog(w);
    } else {
      ShowCenteredDialog(w);
    }
    RECT r;
    ASSERT_TRUE(plat::GetWindowRect(w, &r));
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    // Placement must move the window without resizing it.
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    plat::DestroyWindow(w);
  }
}

// A dialog that answers which button is its default, and buttons that record their styles.
struct DefaultButtonDialog {
  // Window procedures are plain functions without an object, so what they answer and record has to
  // be static. It outlives a test, which must set it before use.
  static inline int defaultId = 2;
  static inline std::vector<std::pair<int, plat::WPARAM>> styles;  // (button id, style)
  static plat::LRESULT Dialog(plat::HWND w, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
    // In Win32 a dialog answers this query with the default button's id in the low word and a
    // marker in the high word that says there is one.
    if (m == plat::WM_USER) return static_cast<plat::LRESULT>(plat::MAKELPARAM(defaultId, 0x534B));
    if (m == plat::WM_USER + 1) {
      defaultId = static_cast<int>(wp);
      return 1;
    }
    return plat::DefWindowProcA(w, m, wp, lp);
  }
  static plat::LRESULT Button(plat::HWND w, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
    // The wParam of this message is the new button style. It is recorded in order of arrival, then
    // handled as usual.
    if (m == 0x00F4) styles.emplace_back(plat::GetDlgCtrlID(w), wp);
    return plat::DefWindowProcA(w, m, wp, lp);
  }
};

TEST_F(DialogPlacement, SetDefPushButtonMovesTheDefaultStyleAndTheFocus) {
  plat::WNDCLASSEXA dialogClass;
  dialogClass.lpfnWndProc = DefaultButtonDialog::Dialog;
  dialogClass.lpszClassName = "TestDialog";
  ASSERT_NE(plat::RegisterClassExA(&dialogClass), 0);
  plat::WNDCLASSEXA buttonClass;
  buttonClass.lpfnWndProc = DefaultButtonDialog::Button;
  buttonClass.lpszClassName = "TestButton";
  ASSERT_NE(plat::RegisterClassExA(&buttonClass), 0);
  const plat::HWND dialog = plat::CreateWindowExA(0, "TestDialog", "", plat::WS_POPUP | plat::WS_VISIBLE,
                                                  0, 0, 300, 200, 0, 0, 0, nullptr);
  const plat::HWND ok = plat::CreateWindowExA(0, "TestButton", "OK", plat::WS_CHILD | plat::WS_VISIBLE,
                                              10, 10, 60, 20, dialog, 1, 0, nullptr);
  const plat::HWND cancel = plat::CreateWindowExA(0, "TestButton", "Cancel",
                                                  plat::WS_CHILD | plat::WS_VISIBLE, 80, 10, 60, 20,
                                                  dialog, 2, 0, nullptr);
  ASSERT_NE(ok, 0);
  ASSERT_NE(cancel, 0);
  // Reset after the windows exist, so that nothing sent during their creation is counted and
  // Cancel, id 2, is the default to be replaced.
  DefaultButtonDialog::defaultId = 2;
  DefaultButtonDialog::styles.clear();

  // Expected are exactly two style messages, the old default first: button 2 gets style 0, then
  // button 1 gets style 1. The dialog must also store the new id and the focus must move to OK.
  SetDefPushButton(dialog, 1);
  ASSERT_EQ(DefaultButtonDialog::styles.size(), 2u);
  EXPECT_EQ(DefaultButtonDialog::styles[0], (std::pair<int, plat::WPARAM>{2, 0}));  // plain again
  EXPECT_EQ(DefaultButtonDialog::styles[1], (std::pair<int, plat::WPARAM>{1, 1}));  // the default
  EXPECT_EQ(DefaultButtonDialog::defaultId, 1);
  EXPECT_EQ(plat::GetFocus(), ok);
}

// The steps that the pump runs while the modal dialog is up.
std::deque<std::function<void()>>& script = pumpScript;

// A copy of what the dialog showed, needed because its window is gone once the modal call returns.
struct NameDialogSeen {
  std::string shown;
  RECT rect{};
};
NameDialogSeen seenName;

// The name dialog, watched: what it shows and where it stands once initialised.
plat::INT_PTR WatchedNameDialog(plat::HWND d, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
  // The real procedure runs first, so on WM_INITDIALOG the name is already filled in and the
  // dialog already placed when they are read. Its result is passed on unchanged.
  const plat::INT_PTR result = PlayerNameDialog(d, m, wp, lp);
  if (m == plat::WM_INITDIALOG) {
    char text[64] = {};
    plat::GetDlgItemTextA(d, 14, text, sizeof text);
    seenName.shown = text;
    plat::GetWindowRect(d, &seenName.rect);
  }
  return result;
}

TEST_F(DialogPlacement, TheNameDialogShowsTheNameCentredAndKeepsThirtyOfFortyCharacters) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  std::strcpy(playerName, "New Player");
  plat::SetEventPump(ScriptPump);
  // The steps are queued before the modal call, which does not return until the dialog ends. The
  // typed text has to replace the name shown, and the forty characters are cut to the first
  // thirty, A to Z and then a to d.
  script = {[&] { plat::null::TypeText(forty); }, [] { plat::null::KeyPress(plat::VK_RETURN); }};
  EXPECT_EQ(plat::DialogBoxParamA(1, plat::MAKEINTRESOURCEA(100), 0, WatchedNameDialog, 0), plat::IDOK);
  EXPECT_EQ(seenName.shown, "New Player");
  const int width = seenName.rect.right - seenName.rect.left;
  const int height = seenName.rect.bottom - seenName.rect.top;
  EXPECT_EQ(seenName.rect.left, (640 - width) / 2);
  EXPECT_EQ(seenName.rect.top, (480 - height) / 3);
  EXPECT_EQ(std::string(playerName), forty.substr(0, 30));

  // Escape discards the typed text, so the name stored by the first dialog must still be there.
  script = {[] { plat::null::TypeText("Someone Else"); }, [] { plat::null::KeyPress(plat::VK_ESCAPE); }};
  EXPECT_EQ(plat::DialogBoxParamA(1, plat::MAKEINTRESOURCEA(100), 0, WatchedNameDialog, 0), plat::IDCANCEL);
  EXPECT_EQ(std::string(playerName), forty.substr(0, 30));
  // The script is shared state, so no step may be left for a later pump.
  script.clear();
}

}  // namespace dialog_helpers_test
