/*
 * Builds and runs dialogs together with the static, edit, button and list box controls inside
 * them. CreateFromTemplate registers the window classes, makes a hidden dialog window and its
 * controls, sends WM_INITDIALOG and then shows the result; a modal call goes on to pump messages
 * through IsDialogMessageA until EndDialog marks the dialog as ended. Per-window state lives in
 * two maps keyed by handle, filled at WM_NCCREATE and erased at WM_NCDESTROY. Controls report to
 * the dialog with sent messages, which run the program's procedure at once and may destroy
 * windows, so a state pointer is good only while its window lives.
 */
#include "platform/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/state_reset.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

enum class Kind { Static, Edit, Button, ListBox };

// In a list with strings, text is the row and data an extra value set by LB_SETITEMDATA. In an
// owner-drawn list without strings, data is the row itself and text stays empty.
struct ListItem {
  std::string text;
  uintptr_t data = 0;
};

// One structure serves all four kinds, and each uses only its own part. The text is not here but
// in the window, so it can change without the selection following; readers clamp the selection to
// the current length.
struct Control {
  Kind kind = Kind::Static;
  // Edit: the character limit and the selection (the caret is at selEnd).
  size_t limit = 32767;
  // The two ends may be in either order, because EM_SETSEL stores them as given. Users take the
  // smaller and the larger.
  size_t selStart = 0, selEnd = 0;
  int scroll = 0;  // pixels of the text scrolled off the left edge
  // Button.
  int check = BST_UNCHECKED;
  // True between a mouse press and its release, or as BM_SETSTATE sets it. It affects drawing and
  // whether a release counts as a click.
  bool pushed = false;
  // List box.
  std::vector<ListItem> items;
  // The index of the selected row, or LB_ERR for none. Inserting and deleting rows must keep it on
  // the same item.
  int current = LB_ERR;
  int top = 0;
  int itemHeight = 16;
};

struct Dialog {
  DLGPROC proc = nullptr;
  HWND owner = 0;
  bool modal = false;
  // EndDialog only sets this flag and the result. The modal loop sees it and destroys the window,
  // so the procedure that called EndDialog can return normally.
  bool ended = false;
  INT_PTR result = 0;
  int defId = 0;  // 0: none set
  HWND lastFocus = 0;  // the control that had the focus last, which gets it back
  std::vector<HWND> controls;  // template order: the tab order
};

// Process state, installed once by the program: no reset clears it.
DialogSessionEnded sessionEnded = nullptr;
bool SessionEnded() { return sessionEnded != nullptr && sessionEnded(); }

// Entries of a std::map stay in place when others come and go, so a Dialog or Control pointer
// survives the creation of further windows.
std::map<HWND, Dialog> dialogs;
std::map<HWND, Control> controls;
Dialog* pendingDialog = nullptr;  // the dialog being created, until its window exists

KESTRANE_STATE_RESET(kResetDevices, [] {
  dialogs.clear();
  controls.clear();
  pendingDialog = nullptr;
});

// An entry whose window no longer exists counts as absent, so callers need only test for null.
Dialog* FindDialog(HWND hwnd) {
  auto it = dialogs.find(hwnd);
  return it == dialogs.end() || !IsWindow(hwnd) ? nullptr : &it->second;
}
Control* FindControl(HWND hwnd) {
  auto it = controls.find(hwnd);
  return it == controls.end() || !IsWindow(hwnd) ? nullptr : &it->second;
}

uint32_t Style(HWND hwnd) { return static_cast<uint32_t>(GetWindowLongA(hwnd, GWL_STYLE)); }
uint32_t ButtonType(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }
// The kind is tested as well because the same style bits mean other things in other window
// classes.
bool IsPushButton(HWND hwnd) {
  const Control* c = FindControl(hwnd);
  const uint32_t t = ButtonType(hwnd);
  return c && c->kind == Kind::Button && (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON);
}
bool OwnerDrawnList(HWND hwnd) { return (Style(hwnd) & LBS_OWNERDRAWFIXED) != 0; }
// An ordinary list has strings regardless of its style; an owner-drawn one has them only with
// LBS_HASSTRINGS.
bool ListHasStrings(HWND hwnd) { return !OwnerDrawnList(hwnd) || (Style(hwnd) & LBS_HASSTRINGS) != 0; }

// The whole text, however long (an edit holds up to its limit).
std::string Text(HWND hwnd) {
  std::string text(4096, '\0');
  for (;;) {
    const int n = GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    // A result that fills the buffer may have been cut short, so the buffer is doubled and the
    // text read again. A text of exactly 4095 characters thus takes a second pass with 8192 bytes.
    // The loop stops growing at 2^30.
    if (n < static_cast<int>(text.size()) - 1 || text.size() >= (size_t{1} << 30)) {
      text.resize(static_cast<size_t>(std::max(n, 0)));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// The message is sent, not posted: the parent's procedure has run by the time this returns and may
// have changed or destroyed the control.
void Notify(HWND control, uint16_t code) {
  const HWND parent = GetParent(control);
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 static_cast<LPARAM>(control));
  }
}

// --- drawing -------------------------------------------------------------------------------

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(0, 0, 0);
constexpr COLORREF kSelection = RGB(0, 0, 128);

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A one-pixel frame: top-left in one colour, bottom-right in the other.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  // The bottom and right edges are drawn last, so the top-right and bottom-left corner pixels get
  // the second colour.
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The background the parent chooses through WM_CTLCOLOR*: its brush fills the rectangle (a
// null brush leaves what the parent drew); without an answer the default colour fills it.
void Background(HWND control, HDC dc, uint32_t message, const RECT& r, COLORREF fallback) {
  // The defaults are set before the parent is asked, so that colours it sets on the context in its
  // answer stay in force for the text drawn next.
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, kDark);
  SetBkColor(dc, fallback);
  const HWND parent = GetParent(control);
  const LRESULT brush = parent ? SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                              static_cast<LPARAM>(control))
                               : 0;
  if (brush != 0) {
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(brush));
  } else {
    Fill(dc, r, fallback);
  }
}

// The structure lives on this stack frame, so the parent may use its address only while it handles
// the message.
void DrawItem(HWND control, HDC dc, uint32_t type, uint32_t item, uint32_t action, uint32_t state,
              const RECT& r, uintptr_t data) {
  DRAWITEMSTRUCT dis{type, static_cast<uint32_t>(GetDlgCtrlID(control)), item, action, state,
                     control, dc, r, data};
  if (const HWND parent = GetParent(control)) {
    SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
  }
}

void PaintStatic(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  // An owner-drawn static gets no background or text from here; the parent paints the whole
  // rectangle.
  if ((Style(hwnd) & SS_TYPEMASK) == SS_OWNERDRAW) {
    DrawItem(hwnd, dc, ODT_STATIC, 0, ODA_DRAWENTIRE, 0, r, 0);
    return;
  }
  Background(hwnd, dc, WM_CTLCOLORSTATIC, r, kFace);
  const uint32_t align = Style(hwnd) & SS_TYPEMASK;
  const std::string text = Text(hwnd);
  DrawTextA(dc, text.c_str(), -1, &r,
            DT_WORDBREAK | (align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT));
}

void PaintButton(HWND hwnd, HDC dc, const Control& c) {
  RECT r;
  GetClientRect(hwnd, &r);
  const uint32_t type = ButtonType(hwnd);
  const bool focused = GetFocus() == hwnd;
  if (type == BS_OWNERDRAW) {
    uint32_t state = (c.pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    DrawItem(hwnd, dc, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, r, 0);
    return;
  }
  const std::string text = Text(hwnd);
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    Background(hwnd, dc, WM_CTLCOLORBTN, r, kFace);
    RECT face = r;
    // The default button has an extra dark frame, and its raised face moves in by one pixel on
    // each side.
    if (type == BS_DEFPUSHBUTTON) {
      Frame(dc, face, kDark, kDark);
      face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    // Swapping the two edge colours makes a pressed button look sunken. The label moves one pixel
    // right and down to match.
    Frame(dc, face, c.pushed ? kShadow : kHighlight, c.pushed ? kHighlight : kShadow);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? kDark : kShadow);
    RECT t = r;
    if (c.pushed) t = RECT{t.left + 1, t.top + 1, t.right + 1, t.bottom + 1};
    DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) Frame(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kShadow, kShadow);
    return;
  }
  Background(hwnd, dc, WM_CTLCOLORSTATIC, r, kFace);
  SetBkMode(dc, TRANSPARENT);
  if (type == BS_GROUPBOX) {
    // The frame starts 6 pixels down, so the caption in the 14-pixel strip at the top sits across
    // the upper line.
    Frame(dc, RECT{r.left, r.top + 6, r.right, r.bottom}, kShadow, kHighlight);
    RECT t{r.left + 8, r.top, r.right - 8, r.top + 14};
    DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE);
    return;
  }
  // Check box or radio button: a 12-pixel box, a mark when checked, the text beside it.
  const int y = (r.bottom - r.top - 12) / 2;
  // The box is centred vertically: in a control 20 pixels high, y is (20 - 12) / 2 = 4.
  const RECT box{r.left, y, r.left + 12, y + 12};
  Fill(dc, box, kHighlight);
  Frame(dc, box, kShadow, kFace);
  if (c.check != BST_UNCHECKED) Fill(dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, kDark);
  RECT t{r.left + 16, r.top, r.right, r.bottom};
  DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (focused) Frame(dc, RECT{t.left - 1, r.top, r.right, r.bottom}, kShadow, kShadow);
}

// The control is not const here, because painting also brings the scroll offset up to date.
void PaintEdit(HWND hwnd, HDC dc, Control& c) {
  RECT r;
  GetClientRect(hwnd, &r);
  Background(hwnd, dc, WM_CTLCOLOREDIT, r, kHighlight);
  Frame(dc, r, kShadow, kHighlight);
  const std::string text = Text(hwnd);
  SetBkMode(dc, TRANSPARENT);
  const RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
  // The stored selection may reach past the end of a text that has since become shorter.
  const size_t a = std::min({c.selStart, c.selEnd, text.size()});
  const size_t b = std::min(std::max(c.selStart, c.selEnd), text.size());
  SIZE before{0, 0}, upTo{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(a), &before);
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(b), &upTo);
  // An automatically scrolling edit keeps its caret in view: the text moves left under it.
  if (Style(hwnd) & ES_AUTOHSCROLL) {
    const int width = std::max(1, static_cast<int>(t.right - t.left));
    // With a field 100 pixels wide and the caret at 130, scroll becomes 31 and the caret lands on
    // pixel 99, the last one. If the caret then moves back to 20, scroll drops to 20 and it shows
    // at the left edge.
    if (upTo.cx - c.scroll > width - 1) c.scroll = upTo.cx - width + 1;
    if (upTo.cx < c.scroll) c.scroll = upTo.cx;
  } else {
    c.scroll = 0;
  }
  const int x0 = t.left - c.scroll;
  // Scrolled text starts left of the field, and the clip keeps it off the frame and the margin. It
  // is removed again at the end of the function.
  IntersectClipRect(dc, t.left, t.top, t.right, t.bottom);
  RECT shown{x0, t.top, t.right, t.bottom};
  DrawTextA(dc, text.c_str(), -1, &shown, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (GetFocus() == hwnd && a < b) {
    // The selection shows white on navy over the same place.
    RECT sel{x0 + before.cx, r.top + 3, std::min<int>(x0 + upTo.cx, t.right), r.bottom - 3};
    Fill(dc, sel, kSelection);
    SetTextColor(dc, kHighlight);
    RECT st{sel.left, r.top, t.right, r.bottom};
    DrawTextA(dc, text.c_str() + a, static_cast<int>(b - a), &st, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else if (GetFocus() == hwnd) {
    // In an edit that does not scroll, a caret beyond the field is held at its right edge.
    const int x = std::min<int>(x0 + upTo.cx, t.right - 1);
    Fill(dc, RECT{x, r.top + 3, x + 1, r.bottom - 3}, kDark);
  }
  SelectClipRgn(dc, nullptr);
}

void PaintList(HWND hwnd, HDC dc, const Control& c) {
  RECT r;
  GetClientRect(hwnd, &r);
  Background(hwnd, dc, WM_CTLCOLORLISTBOX, r, kHighlight);
  const bool owner = OwnerDrawnList(hwnd);
  const bool focused = GetFocus() == hwnd;
  // Drawing starts at the first visible row and stops at the first that begins below the control,
  // so the last row shown may be cut off.
  for (int i = c.top; i < static_cast<int>(c.items.size()); ++i) {
    const int y = (i - c.top) * c.itemHeight;
    if (y >= r.bottom) break;
    const RECT row{r.left, y, r.right, y + c.itemHeight};
    const bool selected = i == c.current;
    const ListItem& item = c.items[static_cast<size_t>(i)];
    // Rows of an owner-drawn list are drawn by the parent, which is told the state of each. The
    // focus flag goes only to the selected row of a focused list.
    if (owner) {
      const uint32_t state = (selected ? ODS_SELECTED : 0) | (selected && focused ? ODS_FOCUS : 0);
      DrawItem(hwnd, dc, ODT_LISTBOX, static_cast<uint32_t>(i), ODA_DRAWENTIRE, state, row, item.data);
      continue;
    }
    Fill(dc, row, selected ? kSelection : kHighlight);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? kHighlight : kDark);
    RECT t{row.left + 2, row.top, row.right - 2, row.bottom};
    DrawTextA(dc, item.text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The frame comes last because the rows span the full width and would cover it.
  Frame(dc, r, kShadow, kHighlight);
}

// --- controls ------------------------------------------------------------------------------

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, false); }

// The controls of one radio group around `button`: from the control with WS_GROUP at or
// before it to the next one with WS_GROUP.
std::vector<HWND> RadioGroup(const Dialog& d, HWND button) {
  // The order is that of the template. With A and D carrying WS_GROUP in A B C D, the group of C
  // is A, B, C. A button that is not in the dialog's list forms a group alone.
  const auto at = std::find(d.controls.begin(), d.controls.end(), button);
  if (at == d.controls.end()) return {button};
  auto first = at;
  while (first != d.controls.begin() && !(Style(*first) & WS_GROUP)) --first;
  // The search starts after the button itself, so a WS_GROUP on that button does not end its own
  // group.
  auto last = at + 1;
  while (last != d.controls.end() && !(Style(*last) & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

// Changes the state silently; telling the parent is left to Click. An unchanged state is not
// redrawn.
void SetCheck(HWND hwnd, int check) {
  Control* c = FindControl(hwnd);
  if (!c || c->check == check) return;
  c->check = check;
  Redraw(hwnd);
}

// Mouse, space bar, BM_CLICK and the Enter key all end up here. Automatic types change their state
// first, so the parent already reads the new one when BN_CLICKED arrives. For other types the
// parent sets any state itself.
void Click(HWND hwnd) {
  const uint32_t type = ButtonType(hwnd);
  if (type == BS_AUTOCHECKBOX) {
    if (Control* c = FindControl(hwnd)) SetCheck(hwnd, c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (type == BS_AUTORADIOBUTTON) {
    if (const Dialog* d = FindDialog(GetParent(hwnd))) {
      for (HWND other : RadioGroup(*d, hwnd))
        if (other != hwnd && ButtonType(other) == BS_AUTORADIOBUTTON) SetCheck(other, BST_UNCHECKED);
    }
    SetCheck(hwnd, BST_CHECKED);
  }
  Notify(hwnd, BN_CLICKED);
}

// The handled flag is separate from the result because 0 is also a valid answer to a handled
// message.
LRESULT TextMessages(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_SETTEXT: SetWindowTextA(hwnd, reinterpret_cast<const char*>(lParam)); Redraw(hwnd); return 1;
    case WM_GETTEXT: return GetWindowTextA(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Text(hwnd).size());
    default: *handled = false; return 0;
  }
}

template <void (*PaintFn)(HWND, HDC)>
LRESULT Painted(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // If there is no context nothing is drawn, but BeginPaint is still paired with EndPaint.
  if (dc) PaintFn(hwnd, dc);
  EndPaint(hwnd, &ps);
  return 0;
}

// Every control procedure calls this first and goes on with its own messages only when handled
// comes back false.
LRESULT ControlCommon(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, Kind kind, bool* handled) {
  *handled = true;
  switch (message) {
    // The state must exist from the first message on. Assigning also replaces anything left under
    // a handle that is used again.
    case WM_NCCREATE: controls[hwnd] = Control{kind}; return 1;
    case WM_NCDESTROY: controls.erase(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers the whole control
    case WM_SETFOCUS:
      // Remembered so that the dialog can return the focus here when it next receives it.
      if (Dialog* d = FindDialog(GetParent(hwnd))) d->lastFocus = hwnd;
      Redraw(hwnd);
      return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE: Redraw(hwnd); return 0;
    default: break;
  }
  LRESULT r = TextMessages(hwnd, message, wParam, lParam, handled);
  if (*handled) return r;
  return 0;
}

void PaintStaticFn(HWND hwnd, HDC dc) { PaintStatic(hwnd, dc); }
// These wrappers give Painted the plain two-argument function it needs, and look the control up at
// the moment of painting.
void PaintButtonFn(HWND hwnd, HDC dc) {
  if (const Control* c = FindControl(hwnd)) PaintButton(hwnd, dc, *c);
}
void PaintEditFn(HWND hwnd, HDC dc) {
  if (Control* c = FindControl(hwnd)) PaintEdit(hwnd, dc, *c);
}
void PaintListFn(HWND hwnd, HDC dc) {
  if (const Control* c = FindControl(hwnd)) PaintList(hwnd, dc, *c);
}

LRESULT StaticProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT r = ControlCommon(hwnd, message, wParam, lParam, Kind::Static, &handled);
  if (handled) return r;
  if (message == WM_PAINT) return Painted<PaintStaticFn>(hwnd);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT ButtonProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT r = ControlCommon(hwnd, message, wParam, lParam, Kind::Button, &handled);
  if (handled) return r;
  Control* c = FindControl(hwnd);
  if (!c) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: return Painted<PaintButtonFn>(hwnd);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (ButtonType(hwnd) == BS_GROUPBOX) return 0;
      // With the mouse captured, the release reaches this button even when it happens outside, so
      // pushed cannot stay set.
      SetCapture(hwnd);
      c->pushed = true;
      SetFocus(hwnd);
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press on this button is ignored.
      if (!c->pushed) return 0;
      c->pushed = false;
      ReleaseCapture();
      Redraw(hwnd);
      RECT rc;
      GetClientRect(hwnd, &rc);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      // Letting go outside the button cancels the click. Everything else is finished by now, since
      // the parent may destroy the button in response.
      if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && ButtonType(hwnd) != BS_GROUPBOX) Click(hwnd);
      return 0;
    case BM_GETCHECK: return c->check;
    case BM_SETCHECK: SetCheck(hwnd, static_cast<int>(wParam)); return 0;
    case BM_GETSTATE: return c->check | (c->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: c->pushed = wParam != 0; Redraw(hwnd); return 0;
    case BM_SETSTYLE:
      // Only the low 16 bits, which hold the button's own styles, are replaced. Window styles such
      // as WS_VISIBLE and WS_DISABLED in the upper half stay as they are.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<intptr_t>((Style(hwnd) & ~0xFFFFu) | (wParam & 0xFFFF)));
      if (lParam) Redraw(hwnd);
      return 0;
    case BM_CLICK: Click(hwnd); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Typing and both delete keys come through here; an empty insert just deletes the selection.
void EditReplaceSelection(HWND hwnd, Control& c, const std::string& insert) {
  std::string text = Text(hwnd);
  const size_t a = std::min({c.selStart, c.selEnd, text.size()});
  const size_t b = std::min(std::max(c.selStart, c.selEnd), text.size());
  if (insert.empty() && a == b) return;
  // The limit applies to the resulting length. With a limit of 8 and 8 characters present, typing
  // over one selected character gives 8 and passes; with nothing selected it would be 9, so the
  // text stays and the parent gets EN_MAXTEXT.
  if (text.size() - (b - a) + insert.size() > c.limit) {
    Notify(hwnd, EN_MAXTEXT);
    return;
  }
  text.replace(a, b - a, insert);
  SetWindowTextA(hwnd, text.c_str());
  c.selStart = c.selEnd = a + insert.size();
  Redraw(hwnd);
  Notify(hwnd, EN_CHANGE);
}

LRESULT EditProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  // Taken before ControlCommon, whose general version would neither move the caret nor send
  // EN_CHANGE. The character limit is not applied to text set this way.
  if (message == WM_SETTEXT) {
    // New text puts the caret at its start, as typing has not begun.
    SetWindowTextA(hwnd, reinterpret_cast<const char*>(lParam));
    if (Control* c = FindControl(hwnd)) c->selStart = c->selEnd = 0;
    Redraw(hwnd);
    Notify(hwnd, EN_CHANGE);
    return 1;
  }
  const LRESULT r = ControlCommon(hwnd, message, wParam, lParam, Kind::Edit, &handled);
  // Sent after ControlCommon, so the dialog has already recorded this control as its last focus
  // when the parent hears of it.
  if (message == WM_SETFOCUS) Notify(hwnd, EN_SETFOCUS);
  if (message == WM_KILLFOCUS) Notify(hwnd, EN_KILLFOCUS);
  if (handled) return r;
  Control* c = FindControl(hwnd);
  if (!c) return DefWindowProcA(hwnd, message, wParam, lParam);
  const size_t length = Text(hwnd).size();
  switch (message) {
    case WM_PAINT: return Painted<PaintEditFn>(hwnd);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      // A click puts the caret at the end of the text, wherever in the field it falls.
      c->selStart = c->selEnd = length;
      Redraw(hwnd);
      return 0;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned char>(wParam & 0xFF);
      if (ch == 8) {
        // Backspace without a selection first selects the character before the caret: in "abc"
        // with the caret at 3 the selection becomes 2 to 3, and replacing it with nothing leaves
        // "ab".
        if (c->selStart == c->selEnd && c->selEnd > 0) c->selStart = std::min(c->selEnd, length) - 1;
        EditReplaceSelection(hwnd, *c, {});
      } else if (ch >= 32 && ch != 127) {
        if ((Style(hwnd) & ES_NUMBER) && !std::isdigit(ch)) return 0;
        char typed = static_cast<char>(ch);
        // Only ASCII letters are raised; higher bytes would depend on the locale.
        if ((Style(hwnd) & ES_UPPERCASE) && ch < 128) typed = static_cast<char>(std::toupper(ch));
        EditReplaceSelection(hwnd, *c, std::string(1, typed));
      }
      return 0;
    }
    case WM_KEYDOWN: {
      size_t caret = std::min(c->selEnd, length);
      switch (wParam) {
        // With a selection, Left and Right do not step but collapse it to its lower or upper end.
        case VK_LEFT: caret = c->selStart != c->selEnd ? std::min(c->selStart, c->selEnd) : (caret > 0 ? caret - 1 : 0); break;
        case VK_RIGHT: caret = c->selStart != c->selEnd ? std::max(c->selStart, c->selEnd) : std::min(caret + 1, length); break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = length; break;
        case VK_DELETE:
          // The mirror of backspace: without a selection, the character after the caret is
          // selected and removed. At the end of the text nothing happens.
          if (c->selStart == c->selEnd && caret < length) c->selEnd = caret + 1;
          EditReplaceSelection(hwnd, *c, {});
          return 0;
        default: return 0;
      }
      c->selStart = c->selEnd = std::min(caret, length);
      Redraw(hwnd);
      return 0;
    }
    // A limit of 0 asks for the largest one.
    case EM_LIMITTEXT: c->limit = wParam == 0 ? 0x7FFFFFFE : wParam; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(c->limit);
    case EM_SETSEL: {
      const auto start = static_cast<intptr_t>(wParam);
      const intptr_t end = lParam;
      // A negative start drops the selection, while a negative end means the end of the text. So 0
      // and -1 select everything, as SelectAllIfEdit does.
      if (start < 0) {
        c->selStart = c->selEnd = std::min(c->selEnd, length);  // -1: no selection
      } else {
        c->selStart = std::min<size_t>(static_cast<size_t>(start), length);
        c->selEnd = end < 0 ? length : std::min<size_t>(static_cast<size_t>(end), length);
      }
      Redraw(hwnd);
      return 0;
    }
    case EM_GETSEL: {
      const auto a = static_cast<uint32_t>(std::min({c->selStart, c->selEnd, length}));
      const auto b = static_cast<uint32_t>(std::min(std::max(c->selStart, c->selEnd), length));
      if (wParam) *reinterpret_cast<uint32_t*>(wParam) = a;
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = b;
      // The packed result has 16 bits for each end, so positions above 65535 are exact only
      // through the two pointers.
      return static_cast<LRESULT>(MAKELPARAM(static_cast<int>(a), static_cast<int>(b)) & 0xFFFFFFFF);
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

int VisibleRows(HWND hwnd, const Control& c) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Counts whole rows, and at least one: 100 pixels at 16 a row gives 6, although part of a
  // seventh is drawn.
  return std::max(1, (r.bottom - r.top) / std::max(1, c.itemHeight));
}

void ShowRow(HWND hwnd, Control& c, int row) {
  if (row < 0) return;
  const int rows = VisibleRows(hwnd, c);
  // Scrolls no further than needed. With 6 rows visible and top at 0, row 8 sets top to 3, so rows
  // 3 to 8 show. A negative row, meaning no selection, scrolls nothing.
  if (row < c.top) c.top = row;
  if (row >= c.top + rows) c.top = row - rows + 1;
}

// A selection made by the user: the list redraws and, with LBS_NOTIFY, tells its parent.
void UserSelect(HWND hwnd, Control& c, int row) {
  // Limiting the row here lets the key handling step or page past either end. Choosing the row
  // that is already selected sends no notification.
  row = std::clamp(row, 0, static_cast<int>(c.items.size()) - 1);
  if (c.items.empty() || row == c.current) return;
  c.current = row;
  ShowRow(hwnd, c, row);
  Redraw(hwnd);
  if (Style(hwnd) & LBS_NOTIFY) Notify(hwnd, LBN_SELCHANGE);
}

LRESULT ListBoxProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT r = ControlCommon(hwnd, message, wParam, lParam, Kind::ListBox, &handled);
  if (handled) return r;
  Control* c = FindControl(hwnd);
  if (!c) return DefWindowProcA(hwnd, message, wParam, lParam);
  const int count = static_cast<int>(c->items.size());
  // The inner cast keeps the sign, so a caller's -1 arrives as -1. Only messages that carry an
  // index in wParam may rely on this value and on valid.
  const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
  const bool valid = index >= 0 && index < count;
  switch (message) {
    case WM_CREATE:
      // An owner-drawn list asks its parent for its rows' height once, as it is made.
      if (OwnerDrawnList(hwnd)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The present height is offered as the default, so a parent that does not answer leaves it
        // unchanged.
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<uint32_t>(GetDlgCtrlID(hwnd)), 0,
                              static_cast<uint32_t>(rc.right), static_cast<uint32_t>(c->itemHeight), 0};
        if (const HWND parent = GetParent(hwnd)) {
          SendMessageA(parent, WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
        }
        // The state is looked up again because the parent's procedure has just run. Heights are
        // kept to 1 to 255, so an answer of 0 becomes 1 and the row divisions stay defined.
        if ((c = FindControl(hwnd))) c->itemHeight = static_cast<int>(std::clamp<uint32_t>(mis.itemHeight, 1, 255));
      }
      return 0;
    case WM_PAINT: return Painted<PaintListFn>(hwnd);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      // Moving the focus can run the program's code, so the list may be gone by now.
      if (!(c = FindControl(hwnd))) return 0;
      // With top at 3, rows of 16 pixels and a click at y 40, the row is 3 + 2 = 5. A click below
      // the last item selects nothing.
      const int row = c->top + GET_Y_LPARAM(lParam) / std::max(1, c->itemHeight);
      if (row < 0 || row >= static_cast<int>(c->items.size())) return 0;
      UserSelect(hwnd, *c, row);
      // The double click is reported even if the row was already selected, after any selection
      // change.
      if (message == WM_LBUTTONDBLCLK && (Style(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: {
      if (count == 0) return 0;
      const int rows = VisibleRows(hwnd, *c);
      // With nothing selected, Down picks row 0 rather than row 1, which is why its step is 0 in
      // that case.
      int row = c->current < 0 ? 0 : c->current;
      switch (wParam) {
        case VK_UP: row -= 1; break;
        case VK_DOWN: row += (c->current < 0 ? 0 : 1); break;
        // Paging moves by one row less than fits, so one row stays in view as a reference.
        case VK_PRIOR: row -= rows - 1; break;
        case VK_NEXT: row += rows - 1; break;
        case VK_HOME: row = 0; break;
        case VK_END: row = count - 1; break;
        default: return 0;
      }
      UserSelect(hwnd, *c, row);
      return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      ListItem item;
      if (ListHasStrings(hwnd)) {
        if (lParam) item.text = reinterpret_cast<const char*>(lParam);
      } else {
        item.data = static_cast<uintptr_t>(lParam);
      }
      // Added rows go to the end without sorting, and so do inserts at a negative index. An index
      // beyond the count is an error.
      int at = message == LB_ADDSTRING || index < 0 ? count : index;
      if (at > count) return LB_ERR;
      c->items.insert(c->items.begin() + at, std::move(item));
      // Keeps the selection on the same item: with row 2 selected, an insert at 1 moves it to 3.
      if (c->current >= at) ++c->current;
      Redraw(hwnd);
      return at;
    }
    case LB_DELETESTRING:
      if (!valid) return LB_ERR;
      c->items.erase(c->items.begin() + index);
      // Deleting the selected row leaves no selection and sends no notification; a later selection
      // moves up with its item.
      if (c->current == index) c->current = LB_ERR;
      else if (c->current > index) --c->current;
      c->top = std::clamp(c->top, 0, std::max(0, static_cast<int>(c->items.size()) - 1));
      Redraw(hwnd);
      return static_cast<LRESULT>(c->items.size());
    case LB_RESETCONTENT:
      c->items.clear();
      c->current = LB_ERR;
      c->top = 0;
      Redraw(hwnd);
      return 0;
    case LB_SETCURSEL:
      // Set by the program: no notification.
      c->current = valid ? index : LB_ERR;
      ShowRow(hwnd, *c, c->current);
      Redraw(hwnd);
      return valid ? index : LB_ERR;
    case LB_GETCURSEL: return c->current;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT:
      if (!valid || !lParam) return LB_ERR;
      if (ListHasStrings(hwnd)) {
        const std::string& t = c->items[static_cast<size_t>(index)].text;
        // The terminating NUL is copied too, so the caller's buffer must hold one byte more than
        // LB_GETTEXTLEN reports.
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
        return static_cast<LRESULT>(t.size());
      }
      // Without strings the caller receives the row's data value, and its buffer must be large
      // enough for a uintptr_t.
      std::memcpy(reinterpret_cast<void*>(lParam), &c->items[static_cast<size_t>(index)].data, sizeof(uintptr_t));
      return sizeof(uintptr_t);
    case LB_GETTEXTLEN:
      if (!valid) return LB_ERR;
      return ListHasStrings(hwnd) ? static_cast<LRESULT>(c->items[static_cast<size_t>(index)].text.size())
                                  : static_cast<LRESULT>(sizeof(uintptr_t));
    case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(c->items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid) return LB_ERR;
      c->items[static_cast<size_t>(index)].data = static_cast<uintptr_t>(lParam);
      return 0;
    case LB_GETITEMHEIGHT: return c->itemHeight;
    case LB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return LB_ERR;
      c->itemHeight = static_cast<int>(lParam);
      Redraw(hwnd);
      return 0;
    case LB_GETTOPINDEX: return c->top;
    case LB_SETTOPINDEX:
      if (!valid) return LB_ERR;
      c->top = index;
      Redraw(hwnd);
      return 0;
    case LB_GETITEMRECT: {
      if (!valid || !lParam) return LB_ERR;
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Rows scrolled out of view are answered too: with top at 3 and a height of 16, row 1 starts
      // at -32.
      const int y = (index - c->top) * c->itemHeight;
      *reinterpret_cast<RECT*>(lParam) = RECT{rc.left, y, rc.right, y + c->itemHeight};
      return 1;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// --- the dialog window -----------------------------------------------------------------------

INT_PTR CallDialogProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // A dialog that is gone or has no procedure answers 0, which callers treat as not handled.
  const Dialog* d = FindDialog(hwnd);
  return d && d->proc ? d->proc(hwnd, message, wParam, lParam) : 0;
}

bool IsColourMessage(uint32_t m) { return m >= WM_CTLCOLOREDIT && m <= WM_CTLCOLORSTATIC; }

LRESULT DialogWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The waiting state goes into the map with the window's first message, so every later one finds
  // it. The pointer is cleared at once so that another dialog window cannot pick it up.
  if (message == WM_NCCREATE && pendingDialog) {
    dialogs[hwnd] = *pendingDialog;
    pendingDialog = nullptr;
    return 1;
  }
  if (!FindDialog(hwnd)) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The procedure is not called for this message; the state simply goes.
  if (message == WM_NCDESTROY) {
    dialogs.erase(hwnd);
    return 0;
  }
  const INT_PTR answer = CallDialogProc(hwnd, message, wParam, lParam);
  // A colour answer is the brush itself; other answers say whether the procedure handled it.
  if (IsColourMessage(message)) return answer;
  // A handled message returns the procedure's own value, except WM_PAINT, which returns 0. In both
  // cases DefDlgProcA is skipped, so a procedure that handles painting also takes over the
  // redrawing of the children.
  if (answer != 0 && message != WM_PAINT) return answer;
  if (answer != 0) return 0;
  return DefDlgProcA(hwnd, message, wParam, lParam);
}

void EnsureClasses() {
  struct ClassDef {
    const char* name;
    WNDPROC proc;
    uint32_t style;
  };
  static constexpr ClassDef kClasses[] = {
      {kDialogClass, DialogWindowProc, CS_DBLCLKS | CS_SAVEBITS},
      {kStaticClass, StaticProc, 0},
      {kEditClass, EditProc, CS_DBLCLKS},
      {kButtonClass, ButtonProc, CS_DBLCLKS},
      {kListBoxClass, ListBoxProc, CS_DBLCLKS},
  };
  for (const ClassDef& def : kClasses) {
    // Classes that are already registered are left alone, so this can run before each dialog is
    // made.
    if (GetClassInfoExA(0, def.name, nullptr)) continue;
    WNDCLASSEXA wc;
    wc.style = def.style;
    wc.lpfnWndProc = def.proc;
    wc.lpszClassName = def.name;
    RegisterClassExA(&wc);
  }
}

// A control the focus may go to: its own style says visible (the dialog may not be shown yet).
bool CanTakeFocus(HWND c) {
  return IsWindow(c) && (Style(c) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE);
}

HWND FirstTabStop(const Dialog& d) {
  for (HWND c : d.controls)
    if (CanTakeFocus(c)) return c;
  return 0;
}

void SelectAllIfEdit(HWND hwnd) {
  if (const Control* c = FindControl(hwnd); c && c->kind == Kind::Edit) SendMessageA(hwnd, EM_SETSEL, 0, -1);
}

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
  EnsureClasses();
  if (owner && !IsWindow(owner)) owner = 0;
  const bool child = (t.style & WS_CHILD) != 0;
  POINT at{t.x, t.y};
  // A top-level dialog's position is relative to its owner's client area and is turned into screen
  // coordinates. A child keeps its position within the parent.
  if (owner && !child) ClientToScreen(owner, &at);
  if ((t.style & DS_CENTER) && !child) {
    // Centring replaces the template's position: a 200 by 100 dialog on a 640 by 480 screen lands
    // at (220, 190).
    at = POINT{(GetSystemMetrics(SM_CXSCREEN) - t.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - t.cy) / 2};
  }
  Dialog pending;
  pending.proc = proc;
  pending.owner = owner;
  pending.modal = modal;
  // DialogWindowProc copies this local into the map while CreateWindowExA is running.
  pendingDialog = &pending;
  // The window is made hidden whatever the template says, so that it appears only once the
  // controls exist and WM_INITDIALOG has run.
  const HWND hwnd = CreateWindowExA(t.exStyle, kDialogClass, t.caption.c_str(), t.style & ~WS_VISIBLE,
                                    at.x, at.y, t.cx, t.cy, child ? owner : 0, 0, instance, nullptr);
  // If creation failed before WM_NCCREATE, the pointer would still refer to a local that is about
  // to vanish.
  pendingDialog = nullptr;
  if (!hwnd || !FindDialog(hwnd)) return 0;
  for (const DialogItemTemplate& item : t.items) {
    std::string cls = item.className;
    // Names are put in capitals before use, so "Button" and "BUTTON" in a template mean the same
    // class.
    for (char& ch : cls) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const HWND c = CreateWindowExA(item.exStyle, cls.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                   item.x, item.y, item.cx, item.cy, hwnd, static_cast<HMENU>(item.id),
                                   instance, nullptr);
    // Making a control can send messages to the dialog's procedure, so the dialog is looked up
    // afresh for each item.
    Dialog* d = FindDialog(hwnd);
    if (!d) return 0;  // the procedure destroyed its dialog while it was being made
    if (!c) continue;  // an unknown class makes no control, as a template with a typo would
    d->controls.push_back(c);
    // The first default push button in template order supplies the default id. The kind test is
    // needed because these style bits differ between classes.
    if (FindControl(c) && FindControl(c)->kind == Kind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && d->defId == 0) {
      d->defId = item.id;
    }
  }
  Dialog* d = FindDialog(hwnd);
  if (!d) return 0;
  const HWND first = FirstTabStop(*d);
  // A nonzero answer to WM_INITDIALOG lets the first tab stop take the focus; with 0 the focus
  // stays where the procedure put it. The procedure may also have destroyed either window.
  if (CallDialogProc(hwnd, WM_INITDIALOG, static_cast<WPARAM>(first), param) && IsWindow(hwnd) && first &&
      IsWindow(first)) {
    SetFocus(first);
    SelectAllIfEdit(first);
  }
  if (!IsWindow(hwnd)) return 0;
  // A modal dialog is shown even without WS_VISIBLE, because the user has to be able to answer it.
  if (modal || (t.style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : 0;
}

void PressDefault(HWND dialog) {
  const HWND focus = GetFocus();
  // A focused push button takes Enter ahead of the default one. If it is disabled, nothing is
  // pressed at all.
  if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
    if (IsWindowEnabled(focus)) Click(focus);
    return;
  }
  const Dialog* d = FindDialog(dialog);
  if (!d) return;
  // Without a default button the id is IDOK, and the command is sent even if no control has that
  // id. A disabled default button blocks it.
  const int id = d->defId != 0 ? d->defId : IDOK;
  const HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(button));
}

}  // namespace

bool IsDialogWindow(HWND hwnd) { return FindDialog(hwnd) != nullptr; }

// Handles what the dialog's procedure left unanswered. A procedure should answer 0 to reach this,
// not call it for a message it then reports as handled.
LRESULT DefDlgProcA(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = FindDialog(hwnd);
  if (!d) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: {
      // The context comes from the sender if there is one; otherwise one is fetched here, and only
      // that one is released.
      HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : GetDC(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      const INT_PTR brush = CallDialogProc(hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                           static_cast<LPARAM>(hwnd));
      if (brush)
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(brush));
      else
        Fill(dc, r, kFace);
      if (!wParam) ReleaseDC(hwnd, dc);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc && (Style(hwnd) & DS_MODALFRAME)) {
        RECT r;
        GetClientRect(hwnd, &r);
        Frame(dc, r, kHighlight, kDark);
      }
      EndPaint(hwnd, &ps);
      // The child windows draw over the dialog, after it: the template's controls and any
      // window its procedure made (a picture), in the order they were made.
      std::vector<HWND> children;
      // The children are gathered first because painting one can run program code that makes or
      // destroys others. Each is tested again before its turn.
      detail::ForEachChild(
          hwnd, [](HWND c, void* out) { static_cast<std::vector<HWND>*>(out)->push_back(c); }, &children);
      for (HWND c : children) {
        if (!IsWindow(c) || !IsWindowVisible(c)) continue;
        // UpdateWindow paints only what is marked invalid, so each child is invalidated first.
        InvalidateRect(c, nullptr, false);
        UpdateWindow(c);
      }
      return 0;
    }
    case WM_SETFOCUS: {
      // A dialog passes the focus on to its control.
      HWND target = d->lastFocus && IsWindow(d->lastFocus) && IsChild(hwnd, d->lastFocus) ? d->lastFocus : 0;
      // If the remembered control has gone or never existed, the first tab stop takes its place.
      if (!target) target = FirstTabStop(*d);
      if (target && (Style(target) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE) {
        SetFocus(target);
        SelectAllIfEdit(target);
      }
      return 0;
    }
    case WM_CLOSE:
      // Closing becomes a posted Cancel command, so the procedure decides whether the dialog ends.
      PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case DM_GETDEFID: return d->defId != 0 ? static_cast<LRESULT>(MAKELPARAM(d->defId, DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
      // The old id is needed after the field is overwritten, to find the button that loses the
      // default look.
      const int old = d->defId;
      d->defId = static_cast<int>(LOWORD(wParam));
      // The buttons' looks follow: the old default becomes a plain push button.
      if (const HWND b = old ? GetDlgItem(hwnd, old) : 0; b && ButtonType(b) == BS_DEFPUSHBUTTON && old != d->defId) {
        SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, 1);
      }
      if (const HWND b = GetDlgItem(hwnd, d->defId); b && ButtonType(b) == BS_PUSHBUTTON) {
        SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
      }
      return 1;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero lParam means wParam is the window to focus. Otherwise wParam gives the
      // direction, nonzero for the previous tab stop.
      const HWND target = lParam ? static_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      if (target && IsChild(hwnd, target)) {
        SetFocus(target);
        SelectAllIfEdit(target);
      }
      return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate& dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(instance, dialog, owner, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
  DialogTemplate t;
  if (!FindDialogTemplate(templateName, &t)) return 0;
  return CreateDialogIndirectParamA(instance, t, owner, proc, param);
}

void SetDialogSessionEnded(DialogSessionEnded ended) { sessionEnded = ended; }
DialogSessionEnded GetDialogSessionEnded() { return sessionEnded; }

DialogItemTemplate DialogControl(const char* className, int id, int x, int y, int w, int h, const char* text,
                                 uint32_t style) {
  DialogItemTemplate c;
  c.className = className;
  c.id = id;
  c.x = static_cast<int16_t>(x);
  c.y = static_cast<int16_t>(y);
  c.cx = static_cast<int16_t>(w);
  c.cy = static_cast<int16_t>(h);
  c.text = text;
  // Every control made here is a visible child; the caller's style only adds to that.
  c.style = WS_CHILD | WS_VISIBLE | style;
  return c;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate& dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
  // Nobody is left to answer a dialog once the session is over.
  if (SessionEnded()) return IDCANCEL;
  // The owner takes no input while the dialog runs.
  if (owner && !IsWindow(owner)) owner = 0;
  // Only an owner that was enabled is enabled again afterwards, so nested dialogs do not wake a
  // window that someone else disabled.
  const bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, false);
  const HWND hwnd = CreateFromTemplate(instance, dialog, owner, proc, param, true);
  // This value stays if the dialog could not be made or was destroyed without EndDialog.
  INT_PTR result = -1;
  bool quit = false;
  WPARAM quitCode = 0;
  if (hwnd) {
    MSG msg;
    for (;;) {
      // Looked up on each pass, since the last message may have destroyed the dialog.
      const Dialog* d = FindDialog(hwnd);
      if (!d) break;  // destroyed by its procedure
      // Tested before waiting for a message, so a dialog that ends itself in WM_INITDIALOG returns
      // without any input.
      if (d->ended) {
        result = d->result;
        break;
      }
      if (SessionEnded()) {
        result = IDCANCEL;
        break;
      }
      // A quit request ends the dialog as cancelled. Its code is kept and posted again at the end,
      // so that the outer message loop sees it too.
      if (!GetMessage(&msg)) {
        quit = true;
        quitCode = msg.wParam;
        result = IDCANCEL;
        break;
      }
      // Messages for windows outside the dialog are dispatched here, so the rest of the program
      // keeps working.
      if (!IsDialogMessageA(hwnd, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  // The owner is enabled before the dialog goes, because a disabled window cannot take the
  // activation back.
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, true);
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
  if (owner && IsWindow(owner)) {
    SetActiveWindow(owner);
    SetFocus(owner);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
  DialogTemplate t;
  if (!FindDialogTemplate(templateName, &t)) return -1;
  return DialogBoxIndirectParamA(instance, t, owner, proc, param);
}

bool EndDialog(HWND dialog, INT_PTR result) {
  Dialog* d = FindDialog(dialog);
  if (!d) return false;
  d->ended = true;
  d->result = result;
  // A modeless dialog has no loop to destroy it, so it is only hidden and stays until the program
  // destroys it.
  if (!d->modal) ShowWindow(dialog, SW_HIDE);
  return true;
}

// True means the message has been dealt with here, and the caller must not translate or dispatch
// it again.
bool IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!msg || !FindDialog(dialog)) return false;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB: {
        // The high bit of the key state means that Shift is down now, which reverses the tab
        // direction.
        const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const HWND next = GetNextDlgTabItem(dialog, GetFocus(), back);
        if (next) {
          SetFocus(next);
          SelectAllIfEdit(next);
        }
        return true;
      }
      case VK_RETURN: PressDefault(dialog); return true;
      case VK_ESCAPE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
      default: break;
    }
  }
  // The characters of the dialog keys were never made (their key-downs are not translated).
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
  const Dialog* d = FindDialog(dialog);
  if (!d || d->controls.empty()) return 0;
  std::vector<HWND> stops;
  for (HWND c : d->controls)
    if (CanTakeFocus(c)) stops.push_back(c);
  if (stops.empty()) return 0;
  const auto at = std::find(stops.begin(), stops.end(), control);
  // A control that is not a tab stop, or no control at all, leads to the first stop, or to the
  // last when going backwards.
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  const size_t i = static_cast<size_t>(at - stops.begin());
  // The order wraps around. With three stops, going back from index 0 gives (0 + 3 - 1) % 3 = 2;
  // adding the size first avoids an unsigned underflow.
  return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

bool SetDlgItemTextA(HWND dialog, int id, const char* text) {
  const HWND c = GetDlgItem(dialog, id);
  if (!c) return false;
  // Sent as a message rather than set directly, so that an edit also resets its caret and sends
  // EN_CHANGE.
  SendMessageA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return true;
}

int GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
  // The buffer becomes an empty string first, so it is defined even when the control does not
  // exist.
  if (buffer && size > 0) buffer[0] = 0;
  const HWND c = GetDlgItem(dialog, id);
  return c ? GetWindowTextA(c, buffer, size) : 0;
}

bool SetDlgItemInt(HWND dialog, int id, uint32_t value, bool isSigned) {
  // The longest value, -2147483648, needs 11 characters and the NUL.
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

uint32_t GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  if (!GetDlgItemTextA(dialog, id, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  while (end && *end == ' ') ++end;
  // The whole text must be one number, with spaces allowed around it: "12 " gives 12 and "12a"
  // fails. A value too large for strtoll comes back as its limit and fails the range test. Since
  // failure also returns 0, only translated tells it from a real zero.
  if (end == p || (end && *end) || (!isSigned && (*p == '-' || v > 0xFFFFFFFFll)) ||
      (isSigned && (v < INT32_MIN || v > INT32_MAX))) {
    return 0;
  }
  if (translated) *translated = TRUE;
  return static_cast<uint32_t>(v);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

bool CheckDlgButton(HWND dialog, int id, int check) {
  const HWND c = GetDlgItem(dialog, id);
  if (!c) return false;
  SendMessageA(c, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  return true;
}

int IsDlgButtonChecked(HWND dialog, int id) {
  const HWND c = GetDlgItem(dialog, id);
  // A missing control and an unchecked one both give 0.
  return c ? static_cast<int>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

bool CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!FindDialog(dialog)) return false;
  // All ids from first to last are visited and gaps are skipped, so the group needs a range of ids
  // to itself. BM_SETCHECK sends no BN_CLICKED to the dialog.
  for (int id = first; id <= last; ++id) {
    if (const HWND c = GetDlgItem(dialog, id)) {
      SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return true;
}

}  // namespace plat
