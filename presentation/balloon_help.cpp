/*
 * Shows a small text balloon beside a mouse pointer at rest, paints the framed paper panels of the
 * dialogs and hands mouse messages on to the play window. IncBalloonHelpTime is the clock: it
 * compares the cursor with lastPoint, counts in mouseStillTimer and calls BeginBalloonHelp, which
 * looks up the text and creates a child window sized to it. BalloonWndProc paints from
 * balloonText, so that text must stay valid while the window stands. hWndBalloon and balloonIsOn
 * record that a balloon is up; EndBalloonHelp and the window's own destruction both clear them.
 */
#include "presentation/balloon_help.h"

#include <algorithm>

#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "platform/state_reset.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "screens/screens_services.h"

plat::HWND hWndBalloon = 0;
int32_t balloonIsOn = 0;
const char* balloonText = nullptr;
int32_t mouseStillTimer = 0;
plat::POINT lastPoint = {0, 0};
// An x of -1 stands for no start point; EndBalloonHelp resets only x.
ScreenPoint startP = {-1, -1};

namespace {

// The balloon is this much wider and taller than its text.
constexpr int kTextGrowth = 10;
// The text's box starts this far below the balloon's top.
constexpr int kTextDrop = 4;
// The system's cursor size metrics; the pointer is drawn 32 by 32 when the system names none.
constexpr int kCursorWidthMetric = 13;
constexpr int kCursorHeightMetric = 14;
constexpr int kDefaultCursorSize = 32;

constexpr plat::COLORREF kBalloonFill = plat::RGB(192, 192, 192);
constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);

// The framed panel's styles (the low four bits of the window style).
constexpr int kRoundedFrame = 7;
constexpr int kRaisedFrame = 8;
constexpr int kSunkenFrame = 9;

int CursorMetric(int index) {
  const int size = plat::GetSystemMetrics(index);
  return size > 0 ? size : kDefaultCursorSize;
}

// The text's width and height in the window's DC with the balloon's font.
plat::SIZE MeasureText(plat::HWND window, const char* text) {
  // Without a DC the size stays zero and the balloon comes out at the bare kTextGrowth, 10 by 10.
  plat::SIZE size{0, 0};
  plat::HDC dc = plat::GetDC(window);
  if (dc == nullptr) return size;
  // Must be the font PaintBalloon draws with, or the measured box would not fit the text.
  const plat::HGDIOBJ oldFont = plat::SelectObject(dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
  RECT r{0, 0, 0, 0};
  plat::DrawTextA(dc, text, -1, &r, plat::DT_CENTER | plat::DT_CALCRECT);
  if (oldFont != nullptr) plat::SelectObject(dc, oldFont);
  plat::ReleaseDC(window, dc);
  size.cx = r.right - r.left;
  size.cy = r.bottom - r.top;
  return size;
}

void PaintBalloon(plat::HWND window) {
  plat::PAINTSTRUCT ps{};
  plat::HDC dc = plat::BeginPaint(window, &ps);
  if (dc != nullptr) {
    ReloadCurrentPalette(dc);
    const plat::HGDIOBJ oldPen = plat::SelectObject(dc, plat::GetStockObject(plat::BLACK_PEN));
    plat::HBRUSH brush = plat::CreateSolidBrush(kBalloonFill);
    const plat::HGDIOBJ oldBrush = plat::SelectObject(dc, brush);
    const plat::HGDIOBJ oldFont = plat::SelectObject(dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
    plat::SetTextColor(dc, plat::RGB(0, 0, 0));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    RECT r{};
    plat::GetClientRect(window, &r);
    plat::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    if (balloonText != nullptr) {
      r.top += kTextDrop;
      plat::DrawTextA(dc, balloonText, -1, &r, plat::DT_CENTER | plat::DT_VCENTER);
    }
    // The old objects go back before the delete, because GDI does not delete a brush still
    // selected into a DC.
    if (oldFont != nullptr) plat::SelectObject(dc, oldFont);
    if (oldBrush != nullptr) plat::SelectObject(dc, oldBrush);
    if (oldPen != nullptr) plat::SelectObject(dc, oldPen);
    plat::DeleteObject(brush);
  }
  plat::EndPaint(window, &ps);
}

}  // namespace

const char* WhatIsUnderCursor(plat::POINT pt) { return PickTerritoryMouseOnWhat(pt); }

void IncBalloonHelpTime() {
  if (balloonHelpEnabled == 0) {
    EndBalloonHelp();
    return;
  }
  plat::POINT pt{};
  plat::GetCursorPos(&pt);
  if (pt.x == lastPoint.x && pt.y == lastPoint.y) {
    // Rest is not counted while a balloon is up, so it is not rebuilt every few ticks.
    if (balloonIsOn == 0) {
      ++mouseStillTimer;
      if (mouseStillTimer >= kBalloonRestTicks) BeginBalloonHelp();
    }
  } else {
    // A move costs one tick instead of the whole count: after 3 still ticks and one move the count
    // is 2, and 3 more still ticks reach 5.
    mouseStillTimer = std::max(mouseStillTimer - 1, 0);
  }
  lastPoint = pt;
}

void BeginBalloonHelp() {
  plat::POINT cursor{};
  plat::GetCursorPos(&cursor);
  startP = ScreenPoint{cursor.x, cursor.y};
  balloonText = WhatIsUnderCursor(cursor);
  // Reset even when nothing here has a text, so a resting pointer is looked up again only after
  // another kBalloonRestTicks ticks.
  mouseStillTimer = 0;
  if (balloonText == nullptr) return;
  // One balloon at a time: a new rest replaces the one shown.
  if (hWndBalloon != 0) {
    const plat::HWND old = hWndBalloon;
    hWndBalloon = 0;
    plat::DestroyWindow(old);
  }
  // The active window holds the balloon; while none is (a modal loop between activations) the
  // main window does.
  plat::HWND parent = plat::GetActiveWindow();
  if (parent == 0) parent = hMainWnd;
  const plat::SIZE text = MeasureText(parent, balloonText);
  const int w = text.cx + kTextGrowth;
  const int h = text.cy + kTextGrowth;
  // Half a cursor right of and below the pointer's position: with 32 by 32 metrics, (100, 100)
  // gives (116, 116), still in screen coordinates.
  plat::POINT corner{cursor.x + CursorMetric(kCursorWidthMetric) / 2,
                     cursor.y + CursorMetric(kCursorHeightMetric) / 2};
  RECT client{0, 0, 0, 0};
  if (parent != 0) {
    plat::ScreenToClient(parent, &corner);
    plat::GetClientRect(parent, &client);
  }
  // Keeps the balloon inside the parent: in a client area 640 wide, a balloon 90 wide starts at
  // 550 at most. The limit of 0 is applied last, so one wider than the client starts at its left
  // edge.
  corner.x = std::max(std::min(corner.x, static_cast<int32_t>(client.right - w)), 0);
  corner.y = std::max(std::min(corner.y, static_cast<int32_t>(client.bottom - h)), 0);
  hWndBalloon = plat::CreateWindowExA(0, "QuonBalloonWnd", nullptr, plat::WS_CHILD | plat::WS_VISIBLE, corner.x,
                                      corner.y, w, h, parent, 0, 0, nullptr);
  if (hWndBalloon != 0) {
    balloonIsOn = 1;
  } else {
    DebugMessage("Couldn't Create Balloon Help");
  }
}

void EndBalloonHelp() {
  if (hWndBalloon == 0) return;
  const plat::HWND balloon = hWndBalloon;
  // Cleared before the destroy, so WM_DESTROY finds no matching handle.
  hWndBalloon = 0;
  plat::DestroyWindow(balloon);
  mouseStillTimer = 0;
  balloonIsOn = 0;
  startP.x = -1;
}

plat::LRESULT BalloonWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                             plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_DESTROY:
      // Also when its parent goes first: no handle of a window gone is kept.
      balloonIsOn = 0;
      if (window == hWndBalloon) hWndBalloon = 0;
      return 0;
    case plat::WM_PAINT:
      PaintBalloon(window);
      return 0;
    default:
      return plat::DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- the framed paper panel ---------------------------------------------------------------------

plat::LRESULT CustomWnd(plat::HWND window, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_PAINT:
      CustomPaint(window);
      return 1;
    case plat::WM_ERASEBKGND:
      // Claims the background as erased, since CustomPaint covers the whole client area with paper
      // anyway.
      return 1;
    default:
      return plat::DefWindowProcA(window, message, wParam, lParam);
  }
}

void CustomPaint(plat::HWND window) {
  plat::PAINTSTRUCT ps = {};
  plat::HDC dc = plat::BeginPaint(window, &ps);
  if (dc != nullptr) {
    RECT r = {};
    plat::GetClientRect(window, &r);
    PatternFill(dc, dialogPaper, &r, kPaperWidth, kPaperHeight);
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    switch (plat::GetWindowLongA(window, plat::GWL_STYLE) & 0xF) {
      case kRoundedFrame:
        // Three runs joined end to end make one outline with cut corners. In a 100 by 50 panel the
        // black top runs (4,0), (95,0), (99,4), and the white side goes on through (99,45) and
        // (95,49) to (4,49).
        GDILines(dc, kBlack, {{l + 4, t}, {rt - 5, t}, {rt - 1, t + 4}});
        GDILines(dc, kWhite, {{rt - 1, t + 4}, {rt - 1, b - 5}, {rt - 5, b - 1}, {l + 4, b - 1}});
        GDILines(dc, kBlack, {{l + 4, b - 1}, {l, b - 5}, {l, t + 4}, {l + 4, t}});
        break;
      case kRaisedFrame: {
        GDIOutlineDraw(dc, &r, 0);
        const RECT in = {l + 4, t + 4, rt - 4, b - 4};
        GDIOutlineDraw(dc, &in, 1);
        break;
      }
      case kSunkenFrame: {
        GDIOutlineDraw(dc, &r, 1);
        const RECT in = {l + 1, t + 1, rt - 1, b - 1};
        GDIOutlineDraw(dc, &in, 0);
        break;
      }
      default:
        break;
    }
  }
  plat::EndPaint(window, &ps);
}

void DispatchMouseEvent(plat::HWND wnd, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (hWorldMap == 0) return;
  plat::POINT pt{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
  // The screen is the common ground of the two windows: with wnd at (100, 50) and the play window
  // at (0, 20), point (5, 5) becomes (105, 55) and then (105, 35).
  plat::ClientToScreen(wnd, &pt);
  plat::ScreenToClient(hWorldMap, &pt);
  plat::PostMessage(hWorldMap, message, wParam, plat::MAKELPARAM(pt.x, pt.y));
}

// Only the variables return to their start values; no window is destroyed here.
KESTRANE_STATE_RESET(kResetState, [] {
  hWndBalloon = 0;
  balloonIsOn = 0;
  balloonText = nullptr;
  mouseStillTimer = 0;
  lastPoint = plat::POINT{0, 0};
  startP = ScreenPoint{-1, -1};
});
