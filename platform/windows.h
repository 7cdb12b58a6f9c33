// Windows, their classes and procedures, painting, focus, capture, cursor and window timers.
//
// The screen is the 640 by 480 framebuffer: screen coordinates are framebuffer pixels, windows
// have neither frame nor caption (a top-level window's client origin is its position, and the
// frame and caption metrics are 0), and the main window sits at (0, 0). Mouse messages go to the
// window under the pointer that is on top (topmost windows above others, children above their
// parent, later siblings above earlier ones), or to the window that captured the mouse; key
// messages go to the focus window.
#pragma once
#include <cstdint>

#include "platform/messages.h"
#include "platform/win_types.h"

namespace plat {

struct DeviceContext;
using HDC = DeviceContext*;
using HICON = intptr_t;
using HCURSOR = intptr_t;
struct GdiObject;
using HBRUSH = GdiObject*;  // a GDI brush (gdi.h)
using HMENU = intptr_t;  // for a child window: its id
using ATOM = uint16_t;
using TIMERPROC = void (*)(HWND, uint32_t message, uintptr_t id, uint32_t time);

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;
constexpr uint32_t CS_OWNDC = 0x0020;
constexpr uint32_t CS_CLASSDC = 0x0040;
constexpr uint32_t CS_PARENTDC = 0x0080;
constexpr uint32_t CS_SAVEBITS = 0x0800;

constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// Window longs; non-negative offsets address the window's extra bytes. Each 4-byte offset of
// the extra bytes holds a whole pointer-sized value, so pointers stored there keep 64 bits.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

// SetWindowPos.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = -1;
constexpr HWND HWND_NOTOPMOST = -2;
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// Message boxes.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Double clicks: a second press within this time and inside a box of this size centred on the
// first press.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickBox = 4;

struct WNDCLASSEXA {
  uint32_t cbSize = sizeof(WNDCLASSEXA);
  uint32_t style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int32_t cbClsExtra = 0;
  int32_t cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
  HICON hIconSm = 0;
};

// What WM_CREATE and WM_NCCREATE carry in lParam.
struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int32_t cy, cx, y, x;
  uint32_t style;
  const char* lpszName;
  const char* lpszClass;
  uint32_t dwExStyle;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  uint8_t rgbReserved[32];
};

// Classes. Returns 0 when the name is taken or missing.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
bool UnregisterClassA(const char* className, HINSTANCE instance);
bool GetClassInfoExA(HINSTANCE instance, const char* className, WNDCLASSEXA* out);

// Creates the window, sends WM_NCCREATE, WM_CREATE (-1 refuses: the window is destroyed and 0
// returned), WM_SIZE and WM_MOVE at once; a visible window is also shown, activated (top-level)
// and marked for painting. `menu` is a child window's id.
HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName,
                     uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then to its children (depth first), kills their timers,
// drops focus and capture they held, and WM_NCDESTROY last.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
HWND FindWindowA(const char* className, const char* windowName);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
// The top-most visible, enabled window under a screen point; 0 for none.
HWND WindowFromPoint(POINT pt);

intptr_t GetWindowLongA(HWND hwnd, int index);
intptr_t SetWindowLongA(HWND hwnd, int index, intptr_t value);
inline intptr_t GetWindowLongPtrA(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
inline intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value) {
  return SetWindowLongA(hwnd, index, value);
}
bool SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);

bool ShowWindow(HWND hwnd, int cmd);
bool IsWindowVisible(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool SetWindowPos(HWND hwnd, HWND after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags);
bool GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);

// Painting: the invalid area of a window is kept as one bounding rectangle.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Sends WM_PAINT at once when the window has an invalid area.
bool UpdateWindow(HWND hwnd);

LRESULT SendMessageA(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);

// Focus, activation and capture.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Window timers: WM_TIMER to the window (or `proc` called by DispatchMessage), at most one
// pending per timer. Returns the id (a new one when hwnd is 0), 0 on failure.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs, TIMERPROC proc);
bool KillTimer(HWND hwnd, uintptr_t id);

// The cursor: a show count (shown while >= 0) and a position in screen pixels.
int ShowCursor(bool show);
bool GetCursorPos(POINT* pt);
bool SetCursorPos(int x, int y);
int GetSystemMetrics(int index);
uint32_t GetDoubleClickTime();
// The key state now, whatever the queue holds: bit 0x8000 while the key is down.
int16_t GetAsyncKeyState(uint32_t vk);

// Shown by the backend (the null backend records it and answers IDOK or the set answer).
int MessageBoxA(HWND owner, const char* text, const char* caption, uint32_t type);

}  // namespace plat
