// The dialog host on the null backend: modal dialogs answered by keys and clicks that a script
// feeds in while their loop runs, modeless dialogs through IsDialogMessageA, the edit, button and
// list box controls, and the messages a dialog procedure gets, in their order.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/null/null_backend.h"
#include "support/null_backend_harness.h"

namespace dialog_host_test {

using namespace plat;

// The steps that the pump runs while a modal loop is up.
std::deque<std::function<void()>>& script = pumpScript;

struct Seen {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> seen;
// What the procedures below answer or keep.
std::string editText;
HBRUSH staticBrush = nullptr;
HBRUSH dialogBrush = nullptr;
int measuredHeight = 40;
std::vector<DRAWITEMSTRUCT> drawn;

// Ends on any button's click with the button's id; keeps the edit's text on OK.
INT_PTR ButtonsEnd(HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam});
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        char text[64];
        GetDlgItemTextA(dlg, 14, text, sizeof text);
        editText = text;
        EndDialog(dlg, LOWORD(wParam));
      }
      return TRUE;
    case WM_CTLCOLORSTATIC: return reinterpret_cast<INT_PTR>(staticBrush);
    case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(dialogBrush);
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<uint32_t>(measuredHeight);
      return TRUE;
    case WM_DRAWITEM: drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return FALSE;
  }
}

// A 300 by 120 dialog at (100, 50): a label, edit 14, OK (default), Cancel and Apply (3).
DialogTemplate NameDialog(uint32_t okStyle = BS_DEFPUSHBUTTON) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.x = 100;
  t.y = 50;
  t.cx = 300;
  t.cy = 120;
  t.caption = "Name";
  t.items = {DialogControl("STATIC", -1, 10, 10, 200, 16, "Name:", SS_LEFT),
             DialogControl("EDIT", 14, 10, 30, 280, 20, "", WS_TABSTOP),
             DialogControl("BUTTON", 1, 10, 80, 80, 24, "OK", WS_TABSTOP | okStyle),
             DialogControl("BUTTON", 2, 110, 80, 80, 24, "Cancel", WS_TABSTOP),
             DialogControl("BUTTON", 3, 210, 80, 80, 24, "Apply", WS_TABSTOP)};
  return t;
}

INT_PTR Record(HWND, uint32_t message, WPARAM wParam, LPARAM lParam);

class DialogHost : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    script.clear();
    seen.clear();
    drawn.clear();
    editText.clear();
    staticBrush = dialogBrush = nullptr;
    measuredHeight = 40;
    SetEventPump(ScriptPump);
  }
  void TearDown() override {
    script.clear();
    NullBackendTest::TearDown();
  }
  // Every queued message through the dialog's keys, as a modeless dialog's owner loop does.
  static void RunModeless(HWND dlg) {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(&msg, PM_REMOVE); ++i) {
      if (!IsDialogMessageA(dlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  static int Count(uint32_t message, uint16_t code) {
    int n = 0;
    for (const Seen& s : seen) n += s.message == message && HIWORD(s.wParam) == code;
    return n;
  }
};

TEST_F(DialogHost, AModalDialogEndsWithTheAnswerOfItsKeysAndClicks) {
  struct Case {
    const char* name;
    uint32_t okStyle;
    std::vector<std::function<void()>> steps;
    INT_PTR expected;
  };
  const std::vector<Case> cases = {
      {"Enter presses the default button", BS_DEFPUSHBUTTON, {[] { null::KeyPress(VK_RETURN); }}, IDOK},
      {"Enter without a default button is OK", BS_PUSHBUTTON, {[] { null::KeyPress(VK_RETURN); }}, IDOK},
      {"Escape is Cancel", BS_DEFPUSHBUTTON, {[] { null::KeyPress(VK_ESCAPE); }}, IDCANCEL},
      {"a click on Cancel", BS_DEFPUSHBUTTON, {[] { null::Click(MouseButton::Left, 100 + 150, 50 + 90); }}, IDCANCEL},
      {"a click on Apply", BS_DEFPUSHBUTTON, {[] { null::Click(MouseButton::Left, 100 + 250, 50 + 90); }}, 3},
      // From the edit, Tab goes to OK, Cancel, Apply; Enter presses the focused push button.
      {"Enter on the focused button", BS_DEFPUSHBUTTON,
       {[] { null::KeyPress(VK_TAB); }, [] { null::KeyPress(VK_TAB); }, [] { null::KeyPress(VK_TAB); },
        [] { null::KeyPress(VK_RETURN); }},
       3},
      {"Space on the focused button", BS_DEFPUSHBUTTON,
       {[] { null::KeyPress(VK_TAB); }, [] { null::KeyPress(VK_TAB); }, [] { null::KeyPress(VK_SPACE); }},
       IDCANCEL},
      {"Shift+Tab wraps backwards to Apply", BS_DEFPUSHBUTTON,
       {[] { null::KeyDown(VK_SHIFT); }, [] { null::KeyPress(VK_TAB); }, [] { null::KeyUp(VK_SHIFT); },
        [] { null::KeyPress(VK_RETURN); }},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND owner = RecordingWindow::Create();
    script.assign(c.steps.begin(), c.steps.end());
    EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(c.okStyle), owner, ButtonsEnd, 0), c.expected);
    EXPECT_TRUE(script.empty());
    // The owner was disabled while the dialog ran and is enabled again; the dialog is gone.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowA(kDialogClass, nullptr), 0);
    DestroyWindow(owner);
  }
}

TEST_F(DialogHost, ADialogSitsWhereItsTemplateSaysOrCentred) {
  const HWND owner = RecordingWindow::Create(0, WS_POPUP, 0, 20, 30, 400, 300);
  DialogTemplate t = NameDialog();
  HWND dlg = CreateDialogIndirectParamA(0, t, owner, Record, 0);
  RECT r;
  ASSERT_TRUE(GetWindowRect(dlg, &r));
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{120, 80, 420, 200}));
  DestroyWindow(dlg);
  t.style |= DS_CENTER;
  dlg = CreateDialogIndirectParamA(0, t, owner, Record, 0);
  ASSERT_TRUE(GetWindowRect(dlg, &r));
  EXPECT_EQ((std::vector<int>{r.left, r.top}), (std::vector<int>{170, 180}));
  DestroyWindow(dlg);
}

TEST_F(DialogHost, TheOwnerTakesNoInputWhileTheDialogRuns) {
  const HWND owner = RecordingWindow::Create();
  bool ownerEnabled = true;
  script = {[&] { ownerEnabled = IsWindowEnabled(owner); }, [] { null::KeyPress(VK_ESCAPE); }};
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), owner, ButtonsEnd, 0), IDCANCEL);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogHost, TheEditTakesTypingUpToItsLimitAndBackspace) {
  // The text is set and limited at initialisation; the focus arrives with all of it selected,
  // so typing replaces it.
  auto init = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      SetDlgItemTextA(dlg, 14, "Old name");
      SendDlgItemMessageA(dlg, 14, EM_LIMITTEXT, 5, 0);
      seen.clear();
      return TRUE;
    }
    return ButtonsEnd(dlg, message, wParam, lParam);
  };
  script = {[] { null::TypeText("abcdefg"); }, [] { null::KeyPress(VK_BACK); },
            [] { null::KeyPress(VK_LEFT); },     [] { null::TypeText("X"); },
            [] { null::KeyPress(VK_HOME); },     [] { null::KeyPress(VK_DELETE); },
            [] { null::KeyPress(VK_RETURN); }};
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), 0, init, 0), IDOK);
  // "abcde" (f and g refused), "abcd", caret before d: "abcXd", Home, Delete: "bcXd".
  EXPECT_EQ(editText, "bcXd");
  EXPECT_EQ(Count(WM_COMMAND, EN_MAXTEXT), 2);
  EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 5 + 1 + 1 + 1);
}

TEST_F(DialogHost, EditSelectionAndLimitMessages) {
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, ButtonsEnd, 0);
  ASSERT_NE(dlg, 0);
  const HWND edit = GetDlgItem(dlg, 14);
  SetDlgItemTextA(dlg, 14, "abcdef");
  SendMessageA(edit, EM_SETSEL, 2, 4);
  uint32_t a = 0, b = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 4u);
  SendMessageA(edit, EM_SETSEL, 0, -1);  // all
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(b, 6u);
  SendMessageA(edit, EM_SETSEL, 4, 100);  // cut to the text
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 4u);
  EXPECT_EQ(b, 6u);
  // A limit below the text keeps the text; typing adds nothing then.
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
  SetFocus(edit);
  null::TypeText("z");
  RunModeless(dlg);
  char text[16];
  EXPECT_EQ(GetDlgItemTextA(dlg, 14, text, sizeof text), 6);
  EXPECT_STREQ(text, "abcdef");
  // A short buffer takes what fits.
  EXPECT_EQ(GetDlgItemTextA(dlg, 14, text, 4), 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(GetDlgItemTextA(dlg, 99, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  // A text longer than any fixed buffer is edited whole.
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);
  const std::string longText(9000, 'q');
  SetDlgItemTextA(dlg, 14, longText.c_str());
  null::KeyPress(VK_END);
  null::TypeText("z");
  RunModeless(dlg);
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 9001);
  std::vector<char> all(9100);
  EXPECT_EQ(GetDlgItemTextA(dlg, 14, all.data(), static_cast<int>(all.size())), 9001);
  EXPECT_EQ(std::string(all.data()), longText + "z");
  SetDlgItemInt(dlg, 14, static_cast<uint32_t>(-42), true);
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int32_t>(GetDlgItemInt(dlg, 14, &ok, true)), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(dlg, 14, &ok, false);
  EXPECT_FALSE(ok);
  DestroyWindow(dlg);
}

TEST_F(DialogHost, AnAutoScrollingEditKeepsItsCaretAndTheNewestTextInView) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 200;
  t.cy = 60;
  t.items = {DialogControl("EDIT", 14, 10, 10, 60, 20, "", WS_TABSTOP | ES_AUTOHSCROLL)};
  const HWND dlg = CreateDialogIndirectParamA(0, t, 0, Record, 0);
  ASSERT_NE(dlg, 0);
  // The edit's inside, where its text and caret are drawn.
  const auto inside = [this] {
    std::vector<uint32_t> px;
    for (int y = 10 + 3; y < 10 + 17; ++y)
      for (int x = 10 + 3; x < 10 + 57; ++x) px.push_back(PixelRGB(x, y));
    return px;
  };
  const auto caretColumns = [this] {
    std::vector<int> xs;
    for (int x = 10 + 1; x < 10 + 59; ++x) {
      bool dark = true;
      for (int y = 10 + 3; y < 10 + 17 && dark; ++y) dark = PixelRGB(x, y) == 0;
      if (dark) xs.push_back(x);
    }
    return xs;
  };
  null::TypeText("abcdefghijklmnopqrstuvwxyz");
  RunModeless(dlg);
  const std::vector<uint32_t> full = inside();
  EXPECT_EQ(caretColumns(), std::vector<int>{10 + 56});  // at the right edge of the inside
  // Each further character shows: the view moves on with it.
  null::TypeText("0");
  RunModeless(dlg);
  EXPECT_NE(inside(), full);
  EXPECT_EQ(caretColumns(), std::vector<int>{10 + 56});
  // Home brings the start back with the caret at the left.
  null::KeyPress(VK_HOME);
  RunModeless(dlg);
  EXPECT_EQ(caretColumns(), std::vector<int>{10 + 3});
  DestroyWindow(dlg);
}

DialogTemplate ChoicesDialog() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 200;
  t.cy = 200;
  t.items = {DialogControl("BUTTON", 10, 10, 10, 100, 20, "Red", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON),
             DialogControl("BUTTON", 11, 10, 30, 100, 20, "Green", BS_AUTORADIOBUTTON),
             DialogControl("BUTTON", 12, 10, 50, 100, 20, "Blue", BS_AUTORADIOBUTTON),
             DialogControl("BUTTON", 20, 10, 80, 100, 20, "Loud", WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX),
             DialogControl("BUTTON", 21, 10, 100, 100, 20, "Manual", WS_TABSTOP | BS_CHECKBOX),
             DialogControl("BUTTON", 13, 10, 130, 100, 20, "Other group", WS_GROUP | BS_AUTORADIOBUTTON)};
  return t;
}

INT_PTR Record(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam});
  return message == WM_INITDIALOG;
}

TEST_F(DialogHost, RadioButtonsCheckOneOfTheirGroupAndCheckBoxesToggle) {
  const HWND dlg = CreateDialogIndirectParamA(0, ChoicesDialog(), 0, Record, 0);
  ASSERT_NE(dlg, 0);
  CheckDlgButton(dlg, 13, BST_CHECKED);
  null::Click(MouseButton::Left, 20, 35);  // Green
  RunModeless(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 11), BST_CHECKED);
  null::Click(MouseButton::Left, 20, 55);  // Blue
  RunModeless(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 11), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 12), BST_CHECKED);
  // The radio button of the next group keeps its check.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 13), BST_CHECKED);

  CheckRadioButton(dlg, 10, 12, 10);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 10), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 11) + IsDlgButtonChecked(dlg, 12), 0);

  // The automatic check box toggles by click and by Space; the plain one only reports.
  null::Click(MouseButton::Left, 20, 85);
  RunModeless(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 20), BST_CHECKED);
  null::KeyPress(VK_SPACE);  // the click focused it
  RunModeless(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 20), BST_UNCHECKED);
  null::Click(MouseButton::Left, 20, 105);
  RunModeless(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 21), BST_UNCHECKED);

  std::vector<int> clicked;
  for (const Seen& s : seen)
    if (s.message == WM_COMMAND && HIWORD(s.wParam) == BN_CLICKED) clicked.push_back(LOWORD(s.wParam));
  EXPECT_EQ(clicked, (std::vector<int>{11, 12, 20, 20, 21}));
  DestroyWindow(dlg);
}

TEST_F(DialogHost, TabVisitsTheTabStopsInOrderAndSkipsDisabledOnes) {
  const HWND dlg = CreateDialogIndirectParamA(0, ChoicesDialog(), 0, Record, 0);
  ASSERT_NE(dlg, 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 10));  // WM_INITDIALOG answered TRUE
  EnableWindow(GetDlgItem(dlg, 20), false);
  std::vector<int> visited;
  for (int i = 0; i < 3; ++i) {
    null::KeyPress(VK_TAB);
    RunModeless(dlg);
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(visited, (std::vector<int>{21, 10, 21}));
  DestroyWindow(dlg);
}

TEST_F(DialogHost, TheDefaultButtonMovesWithItsMessages) {
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, Record, 0);
  ASSERT_NE(dlg, 0);
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
  SendMessageA(dlg, DM_SETDEFID, 3, 0);
  EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), 3);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, 1), GWL_STYLE) & BS_TYPEMASK, static_cast<intptr_t>(BS_PUSHBUTTON));
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, 3), GWL_STYLE) & BS_TYPEMASK, static_cast<intptr_t>(BS_DEFPUSHBUTTON));
  // Enter from the edit now presses Apply.
  SetFocus(GetDlgItem(dlg, 14));
  null::KeyPress(VK_RETURN);
  RunModeless(dlg);
  std::vector<int> clicked;
  for (const Seen& s : seen)
    if (s.message == WM_COMMAND && HIWORD(s.wParam) == BN_CLICKED) clicked.push_back(LOWORD(s.wParam));
  EXPECT_EQ(clicked, std::vector<int>{3});
  // BM_SETSTYLE changes only the button's kind.
  const HWND ok = GetDlgItem(dlg, 1);
  SendMessageA(ok, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_TYPEMASK),
            static_cast<intptr_t>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON));
  DestroyWindow(dlg);
}

TEST_F(DialogHost, ADisabledDefaultButtonIgnoresEnter) {
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, Record, 0);
  ASSERT_NE(dlg, 0);
  EnableWindow(GetDlgItem(dlg, IDOK), false);
  seen.clear();
  null::KeyPress(VK_RETURN);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 0);
  DestroyWindow(dlg);
}

DialogTemplate ListDialog(uint32_t listStyle) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 220;
  t.cy = 140;
  t.items = {DialogControl("LISTBOX", 6, 10, 10, 200, 100, "", WS_TABSTOP | listStyle),
             DialogControl("BUTTON", 1, 10, 112, 60, 24, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON)};
  return t;
}

TEST_F(DialogHost, AnOwnerDrawnListMeasuresFirstThenDrawsItsRowsAndReportsSelections) {
  auto fill = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      for (uintptr_t data : {100, 200, 300, 400})
        SendDlgItemMessageA(dlg, 6, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
    }
    return ButtonsEnd(dlg, message, wParam, lParam);
  };
  const HWND dlg = CreateDialogIndirectParamA(0, ListDialog(LBS_OWNERDRAWFIXED | LBS_NOTIFY), 0, fill, 0);
  ASSERT_NE(dlg, 0);
  RunModeless(dlg);  // the first paint

  // Measured once, before initialisation; the rows are 40 high, so 100 pixels show three.
  std::vector<uint32_t> order;
  for (const Seen& s : seen)
    if (s.message == WM_MEASUREITEM || s.message == WM_INITDIALOG) order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<uint32_t>{WM_MEASUREITEM, WM_INITDIALOG}));
  ASSERT_EQ(drawn.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].CtlType, ODT_LISTBOX);
    EXPECT_EQ(drawn[i].CtlID, 6u);
    EXPECT_EQ(drawn[i].itemID, i);
    EXPECT_EQ(drawn[i].itemData, 100u * (i + 1));
    EXPECT_EQ(drawn[i].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(drawn[i].rcItem.top, static_cast<int>(40 * i));
    EXPECT_EQ(drawn[i].rcItem.bottom - drawn[i].rcItem.top, 40);
    EXPECT_EQ(drawn[i].rcItem.right, 200);
  }
  // Without strings a row's "text" is its data.
  uintptr_t data = 0;
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&data)),
            static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(data, 300u);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_GETCOUNT, 0, 0), 4);

  // A click on the second row: the selection changes, the parent hears of it, then the rows are
  // drawn again with that row selected.
  seen.clear();
  drawn.clear();
  null::Click(MouseButton::Left, 10 + 20, 10 + 50);
  RunModeless(dlg);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_GETCURSEL, 0, 0), 1);
  size_t command = seen.size(), firstDraw = seen.size();
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].message == WM_COMMAND && seen[i].wParam == MAKEWPARAM(6, LBN_SELCHANGE) && command == seen.size()) command = i;
    if (seen[i].message == WM_DRAWITEM && firstDraw == seen.size()) firstDraw = i;
  }
  ASSERT_LT(command, seen.size());
  ASSERT_LT(firstDraw, seen.size());
  EXPECT_LT(command, firstDraw);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
  EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);

  // Down moves the selection and reports it; the program's own selection is not reported.
  seen.clear();
  null::KeyPress(VK_DOWN);
  RunModeless(dlg);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1);
  seen.clear();
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6, LB_GETCURSEL, 0, 0), LB_ERR);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0);
  DestroyWindow(dlg);
}

TEST_F(DialogHost, ListRowsKeepTextAndDataThroughInsertsAndDeletes) {
  const HWND dlg = CreateDialogIndirectParamA(0, ListDialog(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), 0, ButtonsEnd, 0);
  ASSERT_NE(dlg, 0);
  const HWND list = GetDlgItem(dlg, 6);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta")), 0);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("alpha")), 0);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("gamma")), 2);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 7, reinterpret_cast<LPARAM>("far")), LB_ERR);
  SendMessageA(list, LB_SETITEMDATA, 1, 77);
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  // Deleting a row above the selection moves the selection with its row.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  char text[16];
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "beta");
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 77);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 1, 0), 5);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(text)), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 40);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  DestroyWindow(dlg);
}

TEST_F(DialogHost, OwnerDrawnButtonsAndStaticsAreDrawnByTheirParentInTheirState) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {DialogControl("STATIC", 8, 10, 10, 40, 40, "", SS_OWNERDRAW),
             DialogControl("BUTTON", 7, 60, 10, 60, 30, "Pic", WS_TABSTOP | BS_OWNERDRAW)};
  const HWND dlg = CreateDialogIndirectParamA(0, t, 0, ButtonsEnd, 0);
  ASSERT_NE(dlg, 0);
  RunModeless(dlg);
  auto last = [](uint32_t type) {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (it->CtlType == type) return *it;
    ADD_FAILURE() << "nothing drawn of type " << type;
    return DRAWITEMSTRUCT{};
  };
  EXPECT_EQ(last(ODT_STATIC).CtlID, 8u);
  EXPECT_EQ(last(ODT_STATIC).rcItem.right, 40);
  EXPECT_EQ(last(ODT_BUTTON).CtlID, 7u);
  EXPECT_EQ(last(ODT_BUTTON).itemState, ODS_FOCUS);  // the first tab stop has the focus
  // Held down it is drawn selected; let go over it, it is clicked and drawn plain again.
  null::Button(MouseButton::Left, true, 70, 20);
  RunModeless(dlg);
  EXPECT_EQ(last(ODT_BUTTON).itemState, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 0);
  // Let go elsewhere: no click.
  null::Button(MouseButton::Left, false, 150, 80);
  RunModeless(dlg);
  EXPECT_EQ(last(ODT_BUTTON).itemState, ODS_FOCUS);
  EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 0);
  null::Click(MouseButton::Left, 70, 20);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 1);
  EXPECT_FALSE(IsWindowVisible(dlg));  // ended: a modeless dialog is hidden
  DestroyWindow(dlg);
}

TEST_F(DialogHost, ColourAndEraseAnswersPaintTheDialog) {
  // 16 bits: the colours come back exactly.
  staticBrush = CreateSolidBrush(RGB(255, 0, 0));
  dialogBrush = CreateSolidBrush(RGB(0, 0, 255));
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, ButtonsEnd, 0);
  ASSERT_NE(dlg, 0);
  RunModeless(dlg);
  EXPECT_EQ(PixelRGB(100 + 5, 50 + 60), 0x0000FFu);        // the dialog's own background
  EXPECT_EQ(PixelRGB(100 + 10 + 150, 50 + 12), 0xFF0000u);  // inside the static text's box
  EXPECT_EQ(PixelRGB(100 + 10 + 200, 50 + 40), 0xFFFFFFu);  // the edit keeps its white
  DestroyWindow(dlg);
  DeleteObject(staticBrush);
  DeleteObject(dialogBrush);
}

TEST_F(DialogHost, AnErasingProcedurePaintsInsteadOfTheDefault) {
  auto erase = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_ERASEBKGND) {
      HDC dc = GetDC(dlg);
      RECT r{0, 0, 300, 120};
      HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
      FillRect(dc, &r, green);
      DeleteObject(green);
      ReleaseDC(dlg, dc);
      seen.push_back({message, wParam, lParam});
      return TRUE;
    }
    return FALSE;
  };
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, erase, 0);
  ASSERT_NE(dlg, 0);
  RunModeless(dlg);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(PixelRGB(100 + 5, 50 + 60), 0x00FF00u);
  DestroyWindow(dlg);
  // A procedure that erases through the DC it is handed.
  auto eraseThroughWParam = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message != WM_ERASEBKGND) return FALSE;
    RECT r;
    GetClientRect(dlg, &r);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    const bool erased = wParam != 0 && FillRect(reinterpret_cast<HDC>(wParam), &r, magenta);
    DeleteObject(magenta);
    return erased;
  };
  const HWND second = CreateDialogIndirectParamA(0, NameDialog(), 0, eraseThroughWParam, 0);
  ASSERT_NE(second, 0);
  RunModeless(second);
  EXPECT_EQ(PixelRGB(100 + 5, 50 + 60), 0xFF00FFu);
  DestroyWindow(second);
}

TEST_F(DialogHost, AModalLoopWithNothingLeftToComeEndsAsCancelAndPassesTheQuitOn) {
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), 0, ButtonsEnd, 0), IDCANCEL);
  MSG msg;
  bool quit = false;
  while (PeekMessage(&msg, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

bool sessionOver = false;
bool SessionOver() { return sessionOver; }

TEST_F(DialogHost, TheEndOfTheSessionEndsAModalDialogAsCancel) {
  const DialogSessionEnded kept = GetDialogSessionEnded();
  SetDialogSessionEnded(SessionOver);
  sessionOver = false;
  const HWND owner = RecordingWindow::Create();
  // A message handled inside the loop ends the session (as closing the main window does); the
  // loop ends after it without waiting for more input, and no quit is left behind.
  bool shown = false;
  script = {[&] {
              shown = FindWindowA(kDialogClass, nullptr) != 0;
              sessionOver = true;
              PostMessage(owner, WM_NULL, 0, 0);
            },
            [] {}};  // left: the loop waited for no more input
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), owner, ButtonsEnd, 0), IDCANCEL);
  EXPECT_TRUE(shown);
  EXPECT_EQ(script.size(), 1u);
  EXPECT_EQ(FindWindowA(kDialogClass, nullptr), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  script.clear();
  for (const MSG& m : Drain()) EXPECT_NE(m.message, static_cast<uint32_t>(WM_QUIT));
  // Once it is over, a new dialog is not even made.
  seen.clear();
  script.clear();
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), owner, ButtonsEnd, 0), IDCANCEL);
  EXPECT_TRUE(seen.empty());
  // An answer given in the same message as the end is kept.
  sessionOver = false;
  script = {[] { null::KeyPress(VK_RETURN); }};
  auto answerAndEnd = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) sessionOver = true;
    return ButtonsEnd(dlg, message, wParam, lParam);
  };
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), owner, answerAndEnd, 0), IDOK);
  sessionOver = false;
  SetDialogSessionEnded(kept);
  DestroyWindow(owner);
}

TEST_F(DialogHost, AProcedureThatDestroysItsDialogEndsTheLoop) {
  auto destroy = [](HWND dlg, uint32_t message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND) DestroyWindow(dlg);
    return message == WM_INITDIALOG;
  };
  script = {[] { null::KeyPress(VK_RETURN); }};
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), 0, destroy, 0), -1);
}

TEST_F(DialogHost, MissingTemplatesMakeNoDialog) {
  ResetProgramResources();
  ASSERT_TRUE(UseProgramResourceImage({'K', 'R', 'E', 'S', 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DialogBoxParamA(0, MAKEINTRESOURCEA(100), 0, ButtonsEnd, 0), -1);
  EXPECT_EQ(CreateDialogParamA(0, MAKEINTRESOURCEA(100), 0, ButtonsEnd, 0), 0);
  EXPECT_EQ(CreateDialogParamA(0, "BYNAME", 0, ButtonsEnd, 0), 0);
  EXPECT_FALSE(EndDialog(RecordingWindow::Create(), 1));
  ResetProgramResources();
}

TEST_F(DialogHost, AModelessDialogLeavesOtherWindowsMessagesAlone) {
  const HWND other = RecordingWindow::Create();
  const HWND dlg = CreateDialogIndirectParamA(0, NameDialog(), 0, Record, 0);
  ASSERT_NE(dlg, 0);
  MSG msg{other, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dlg, &msg));
  msg.hwnd = GetDlgItem(dlg, 14);
  seen.clear();
  EXPECT_TRUE(IsDialogMessageA(dlg, &msg));
  EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 1);
  // EndDialog on a modeless dialog hides it; DestroyWindow ends it.
  EXPECT_TRUE(EndDialog(dlg, 5));
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_TRUE(IsDialogWindow(dlg));
  DestroyWindow(dlg);
  EXPECT_FALSE(IsDialogWindow(dlg));
}

TEST_F(DialogHost, APlainListKeepsItsRowsDataAndReportsOnlyTheUsersSelection) {
  // The rows name stored values that are not their row numbers: the last one stands for 255.
  auto fill = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      const std::pair<const char*, LPARAM> rows[] = {{"Clear", 0}, {"Rough", 1}, {"Wet", 255}};
      for (const auto& [text, data] : rows) {
        const auto at = SendDlgItemMessageA(dlg, 6, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageA(dlg, 6, LB_SETITEMDATA, static_cast<WPARAM>(at), data);
      }
      SendDlgItemMessageA(dlg, 6, LB_SETCURSEL, 2, 0);
    }
    return ButtonsEnd(dlg, message, wParam, lParam);
  };
  const HWND dlg = CreateDialogIndirectParamA(0, ListDialog(LBS_NOTIFY), 0, fill, 0);
  ASSERT_NE(dlg, 0);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0);  // the program's own choice
  const HWND list = GetDlgItem(dlg, 6);
  const auto selectedData = [&] {
    return SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(SendMessageA(list, LB_GETCURSEL, 0, 0)), 0);
  };
  EXPECT_EQ(selectedData(), 255);
  char text[16];
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, "Wet");

  // A click on the second row (rows are 16 high at y 10 of the dialog at 0, 0): reported once,
  // and the row is shown selected, white on navy, the others white.
  null::Click(MouseButton::Left, 10 + 100, 10 + 16 + 8);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1);
  EXPECT_EQ(selectedData(), 1);
  EXPECT_EQ(PixelRGB(10 + 150, 10 + 16 + 2) & 0xFFFF00u, 0u);
  EXPECT_GE(PixelRGB(10 + 150, 10 + 16 + 2) & 0xFFu, 0x80u);
  EXPECT_EQ(PixelRGB(10 + 150, 10 + 32 + 2), 0xFFFFFFu);
  // The same row again is no change; a double click on it is.
  seen.clear();
  null::Click(MouseButton::Left, 10 + 100, 10 + 16 + 8);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0);
  EXPECT_EQ(Count(WM_COMMAND, LBN_DBLCLK), 1);
  // Below the last row nothing is chosen.
  seen.clear();
  null::Click(MouseButton::Left, 10 + 100, 10 + 90);
  RunModeless(dlg);
  EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0);
  EXPECT_EQ(selectedData(), 1);
  EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 3, 9), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 3, 0), LB_ERR);
  DestroyWindow(dlg);
}

// A picture window the dialog procedure makes beside its template's controls: it paints itself
// red and passes left presses and double clicks to its parent as a message of the program's own
// (wParam the button message, lParam the point in the picture).
constexpr uint32_t kPictureMouse = WM_USER + 6000;
LRESULT PictureProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(dc, &r, red);
      DeleteObject(red);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: PostMessage(GetParent(hwnd), kPictureMouse, message, lParam); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

TEST_F(DialogHost, APictureWindowMadeByTheProcedureIsPaintedOverTheDialogAndPassesItsClicksOn) {
  ASSERT_TRUE(RegisterClassOnce("TestPicture", PictureProc, CS_DBLCLKS));
  // The procedure makes the picture as it starts and ends with 7 on the picture's second click.
  auto withPicture = [](HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      CreateWindowExA(0, "TestPicture", "", WS_CHILD | WS_VISIBLE, 20, 40, 40, 30, dlg, static_cast<HMENU>(455), 0,
                      nullptr);
      return TRUE;
    }
    if (message == kPictureMouse) {
      seen.push_back({message, wParam, lParam});
      if (wParam == WM_LBUTTONDBLCLK) EndDialog(dlg, 7);
      return TRUE;
    }
    return ButtonsEnd(dlg, message, wParam, lParam);
  };
  // The name dialog sits at (100, 50); its edit spans y 30 to 50, under the picture's top. Painting
  // the dialog paints the picture again over it.
  uint32_t inside = 0, outside = 0, editOverlap = 0;
  script = {[&] {
              const HWND dlg = FindWindowA(kDialogClass, nullptr);
              InvalidateRect(dlg, nullptr, true);
              UpdateWindow(dlg);
              inside = PixelRGB(100 + 20 + 39, 50 + 40 + 29);
              outside = PixelRGB(100 + 20 + 40, 50 + 40 + 29);
              editOverlap = PixelRGB(100 + 25, 50 + 45);
            },
            [] { null::Click(MouseButton::Right, 100 + 20 + 5, 50 + 40 + 7); },
            [] { null::Click(MouseButton::Left, 100 + 20 + 5, 50 + 40 + 7); },
            [] { null::Click(MouseButton::Left, 100 + 20 + 5, 50 + 40 + 7); }};
  EXPECT_EQ(DialogBoxIndirectParamA(0, NameDialog(), 0, withPicture, 0), 7);
  EXPECT_EQ(inside, 0xFF0000u);
  EXPECT_NE(outside, 0xFF0000u);
  EXPECT_EQ(editOverlap, 0xFF0000u);  // made after the edit, so drawn over it
  std::vector<Seen> clicks;
  for (const Seen& s : seen)
    if (s.message == kPictureMouse) clicks.push_back(s);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].wParam, static_cast<WPARAM>(WM_LBUTTONDOWN));
  EXPECT_EQ(clicks[1].wParam, static_cast<WPARAM>(WM_LBUTTONDBLCLK));
  for (const Seen& c : clicks) {
    EXPECT_EQ(GET_X_LPARAM(c.lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(c.lParam), 7);
  }
}

}  // namespace dialog_host_test
