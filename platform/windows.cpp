/*
 * Keeps an in-process set of windows with Win32-style calls over it: classes, a parent tree,
 * stacking order, paint areas, focus, capture, timers and cursor. One State record holds it all,
 * and handles are looked up in its map on each use, so a stale handle finds nothing. Messages sent
 * here call the window procedure directly, which may destroy or change windows, so code after a
 * send looks the window up again before using it. Paint and timer messages are not stored; the
 * detail functions make them from the invalid flags and due times when asked. Adding or removing
 * windows and changing their rectangles happens under WindowMutex.
 */
#include "platform/windows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

// The copied structure still holds the caller's string pointers, so name keeps its own copy of the
// class name in the spelling it was registered with.
struct WindowClass {
  WNDCLASSEXA wc;
  std::string name;
};

// One window's record. Style and procedure are copied from the class at creation, so a window
// keeps working after its class is unregistered.
struct Window {
  HWND hwnd = 0;
  std::string className;
  uint32_t classStyle = 0;
  WNDPROC proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  HWND parent = 0;
  intptr_t id = 0;
  HINSTANCE instance = 0;
  intptr_t userData = 0;
  // Width and height are right minus left and bottom minus top. There is no frame, so the client
  // area has this same size.
  RECT rect = {0, 0, 0, 0};  // in the parent's client coordinates (screen for top-level)
  std::string text;
  std::vector<intptr_t> extra;  // one pointer-sized slot per 4 bytes of extra bytes
  bool invalid = false;
  // Stays set through later invalidations that do not ask for erasing, until BeginPaint or a
  // ValidateRect without a rectangle clears it.
  bool erase = false;
  // In client coordinates, and meaningful only while invalid is set.
  RECT update = {0, 0, 0, 0};
  // A higher value is nearer the front among siblings, but a topmost window comes before one that
  // is not, whatever their values.
  uint64_t z = 0;
  // Set by DestroyTree while the record is still in the map, so the procedure can still be reached
  // while IsWindow already answers false.
  bool destroying = false;
};

struct WindowTimer {
  HWND hwnd;
  uintptr_t id;
  uint32_t elapse;
  // Tick count at which the timer next fires. The count wraps round, so compare due times by
  // signed difference, not with a plain less-than.
  uint32_t due;
  TIMERPROC proc;
};

struct State {
  std::map<std::string, WindowClass> classes;  // by lower-case name
  std::map<HWND, std::unique_ptr<Window>> windows;
  // Starting well above 1 keeps real handles apart from HWND_TOP and HWND_BOTTOM, and 0 stays free
  // to mean no window.
  HWND nextHwnd = 0x1000;
  uint64_t nextZ = 1;
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  int cursorCount = 0;
  POINT cursor = {kScreenWidth / 2, kScreenHeight / 2};
  std::vector<WindowTimer> timers;
  uintptr_t nextThreadTimerId = 1;
  std::array<bool, 256> asyncKeys{};
};

// The state is allocated once and not freed, so it outlives other static objects that may still
// call in while the program shuts down.
State& S() {
  static State* s = new State;
  return *s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The pointer is good only until the record is erased. Fetch it again after anything that may run
// a window procedure. A window being destroyed is still found.
Window* Find(HWND hwnd) {
  auto& w = S().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? nullptr : it->second.get();
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Grows the box to cover both rectangles: {0,0,10,10} with {20,5,30,15} gives {0,0,30,15}. An
// empty rectangle is ignored, since its coordinates would otherwise stretch the box.
void Union(RECT* into, const RECT& r) {
  if (Empty(r)) return;
  if (Empty(*into)) {
    *into = r;
    return;
  }
  into->left = std::min(into->left, r.left);
  into->top = std::min(into->top, r.top);
  into->right = std::max(into->right, r.right);
  into->bottom = std::max(into->bottom, r.bottom);
}

// Rectangles that do not meet come out with crossed edges: {0,0,10,10} clipped to {20,0,30,10} has
// left 20 and right 10, which Empty recognises, so the result is false.
bool Intersect(RECT* r, const RECT& clip) {
  r->left = std::max(r->left, clip.left);
  r->top = std::max(r->top, clip.top);
  r->right = std::min(r->right, clip.right);
  r->bottom = std::min(r->bottom, clip.bottom);
  return !Empty(*r);
}

// Each rectangle is relative to its parent, so the positions are added up to the top: a child at
// (10,5) in a window at (100,50) starts at (110,55).
POINT ScreenOrigin(const Window* w) {
  POINT p = {w->rect.left, w->rect.top};
  for (const Window* p2 = Find(w->parent); p2; p2 = Find(p2->parent)) {
    p.x += p2->rect.left;
    p.y += p2->rect.top;
  }
  return p;
}

// A window shows only if it and every ancestor have WS_VISIBLE. A null window gives true, so the
// caller must check for that first.
bool VisibleChain(const Window* w) {
  for (; w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Children of `parent` (0: top-level windows) from the top of the z-order down.
std::vector<Window*> ChildrenTopFirst(HWND parent) {
  std::vector<Window*> out;
  for (auto& [h, w] : S().windows)
    if (w->parent == parent && !w->destroying) out.push_back(w.get());
  // Topmost windows come first, then higher z, so a window just raised with a new z leads its own
  // group.
  std::sort(out.begin(), out.end(), [](const Window* a, const Window* b) {
    const bool ta = (a->exStyle & WS_EX_TOPMOST) != 0, tb = (b->exStyle & WS_EX_TOPMOST) != 0;
    if (ta != tb) return ta;
    return a->z > b->z;
  });
  return out;
}

// Takes the first visible sibling that contains the point, then looks among its children. Siblings
// further down are not tried after that, and a child's part outside its parent cannot be hit
// because the parent is tested first.
HWND HitTest(HWND parent, POINT pt) {
  for (Window* w : ChildrenTopFirst(parent)) {
    if (!(w->style & WS_VISIBLE)) continue;
    const POINT o = ScreenOrigin(w);
    const RECT r = {o.x, o.y, o.x + (w->rect.right - w->rect.left),
                    o.y + (w->rect.bottom - w->rect.top)};
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
    const HWND inner = HitTest(w->hwnd, pt);
    return inner ? inner : w->hwnd;
  }
  return 0;
}

void SendSizeAndMove(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Size and position are read before sending, because the WM_SIZE handler may destroy the window
  // and leave w dangling.
  const int cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
  const int x = w->rect.left, y = w->rect.top;
  SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(cw, ch));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
}

void InvalidateWhole(Window* w, bool erase) {
  w->invalid = true;
  w->erase = w->erase || erase;
  w->update = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
}

// Top-level activation: WM_ACTIVATEAPP when the program had no active window, then focus.
void Activate(HWND hwnd) {
  State& s = S();
  // Activating the window that is already active does nothing, so handlers that activate again do
  // not loop.
  if (s.active == hwnd) return;
  const HWND old = s.active;
  s.active = hwnd;
  if (!old && AppHasFocus())
    PostMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
  SendMessageA(hwnd, WM_ACTIVATE, 1, static_cast<LPARAM>(old));
  // Focus already on a descendant stays there; otherwise the top-level window takes it itself.
  if (!s.focus || !IsChild(hwnd, s.focus)) SetFocus(hwnd);
}

void DestroyTree(HWND hwnd) {
  Window* w = Find(hwnd);
  // The flag stops a second pass when a procedure destroys its own window again from WM_DESTROY.
  if (!w || w->destroying) return;
  w->destroying = true;
  State& s = S();
  // Focus, capture, activation and timers go before WM_DESTROY, so the handler already sees them
  // released. No WM_KILLFOCUS or WM_CAPTURECHANGED is sent for them.
  if (s.capture == hwnd) s.capture = 0;
  if (s.focus == hwnd) s.focus = 0;
  if (s.active == hwnd) s.active = 0;
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [hwnd](const WindowTimer& t) { return t.hwnd == hwnd; }),
                 s.timers.end());
  // The window hears of its end before its children do.
  const WNDPROC proc = w->proc;
  // From here on only hwnd and the copied proc are used, because the handler may cause the record
  // to be erased.
  if (proc) proc(hwnd, WM_DESTROY, 0, 0);
  // Handles are gathered before recursing, since the procedures called on the way may change the
  // map. A child destroyed meanwhile is skipped by the check at the top.
  std::vector<HWND> children;
  for (auto& [h, c] : s.windows)
    if (c->parent == hwnd && !c->destroying) children.push_back(h);
  for (HWND c : children) DestroyTree(c);
  if (proc) proc(hwnd, WM_NCDESTROY, 0, 0);
}

}  // namespace

namespace detail {

// Recursive, so a thread that already holds it can call another function that locks it, such as
// WindowScreenRect.
std::recursive_mutex& WindowMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// Holds the lock while walking up the parents, so no record disappears and no rectangle changes
// halfway through the sum.
bool WindowScreenRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(WindowMutex());
  const Window* w = Find(hwnd);
  if (!w) return false;
  const POINT o = ScreenOrigin(w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left),
               o.y + (w->rect.bottom - w->rect.top)};
  return true;
}

uint32_t WindowClassStyle(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->classStyle : 0;
}

// Works from a copied list of handles so that fn may create or destroy windows. A handle may
// therefore be gone by the time its turn comes.
void ForEachTopLevel(void (*fn)(HWND, void*), void* context) {
  std::vector<HWND> tops;
  for (auto& [h, w] : S().windows)
    if (!w->parent && !w->destroying) tops.push_back(h);
  for (HWND h : tops) fn(h, context);
}

// Same copying as for top-level windows. A parent of 0 yields nothing here rather than the
// top-level windows.
void ForEachChild(HWND parent, void (*fn)(HWND, void*), void* context) {
  std::vector<HWND> children;
  for (auto& [h, w] : S().windows)
    if (parent && w->parent == parent && !w->destroying) children.push_back(h);
  for (HWND h : children) fn(h, context);
}

// Handles rise with each creation and the map is sorted by handle, so this is the oldest top-level
// window still alive.
HWND MainWindow() {
  for (auto& [h, w] : S().windows)
    if (!w->parent && !w->destroying) return h;
  return 0;
}

bool NextWindowTimerDue(uint32_t* due) {
  const auto& t = S().timers;
  if (t.empty()) return false;
  uint32_t best = t.front().due;
  const uint32_t now = GetTickCount();
  // The signed difference keeps the order across the tick wrap: 0xFFFFFFF0 against 5 gives -21, so
  // it counts as the earlier time.
  for (const WindowTimer& x : t)
    if (static_cast<int32_t>((x.due - now) - (best - now)) < 0) best = x.due;
  *due = best;
  return true;
}

// A window filter also accepts messages for its descendants. A range of 0 to 0 means no message
// filter.
bool MessageMatches(const MSG& msg, HWND filter, uint32_t first, uint32_t last) {
  if (filter && msg.hwnd != filter && !IsChild(filter, msg.hwnd)) return false;
  if (first == 0 && last == 0) return true;
  return msg.message >= first && msg.message <= last;
}

// The invalid flag is left alone, so the same window gets WM_PAINT again until BeginPaint or
// ValidateRect clears it. Lower handles go first, which puts a parent before its children.
bool TakePaintMessage(HWND filter, MSG* msg) {
  for (auto& [h, w] : S().windows) {
    if (!w->invalid || w->destroying) continue;
    if (filter && h != filter && !IsChild(filter, h)) continue;
    *msg = MSG{h, WM_PAINT, 0, 0, GetTickCount(), S().cursor};
    return true;
  }
  return false;
}

// Picks the timer that has been due longest. With remove false nothing changes, so the same timer
// is found again next time.
bool TakeTimerMessage(HWND filter, MSG* msg, bool remove) {
  State& s = S();
  const uint32_t now = GetTickCount();
  WindowTimer* best = nullptr;
  for (WindowTimer& t : s.timers) {
    if (static_cast<int32_t>(now - t.due) < 0) continue;
    // Timers without a window fail this test, so they are delivered only when there is no filter.
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, s.cursor};
  // However long the queue went unread, the timer has one message pending at most.
  if (remove) best->due = now + best->elapse;
  return true;
}

// Drops everything without sending any messages. The handle, z and thread timer counters run on,
// so handles from before the reset are not given out again.
void ResetWindows() {
  std::lock_guard<std::recursive_mutex> lock(WindowMutex());
  State& s = S();
  s.windows.clear();
  s.classes.clear();
  s.timers.clear();
  s.focus = s.active = s.capture = 0;
  s.cursorCount = 0;
  s.cursor = POINT{kScreenWidth / 2, kScreenHeight / 2};
  s.asyncKeys.fill(false);
}

void SetAsyncKey(uint32_t vk, bool down) { S().asyncKeys[vk & 0xFF] = down; }
// Clamped to the screen, so an x past the right edge becomes kScreenWidth - 1.
void SetCursorPosition(int x, int y) {
  S().cursor = POINT{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
}
POINT CursorPosition() { return S().cursor; }

}  // namespace detail

// Names are matched without regard to case, so "Main" is refused once "MAIN" is registered.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  State& s = S();
  const std::string key = Lower(wc->lpszClassName);
  if (s.classes.count(key)) return 0;
  s.classes[key] = WindowClass{*wc, wc->lpszClassName};
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

// Existing windows keep their copied procedure and style, but the default erase looks the class up
// by name and paints no background once it is gone.
bool UnregisterClassA(const char* className, HINSTANCE) {
  if (!className) return false;
  return S().classes.erase(Lower(className)) > 0;
}

bool GetClassInfoExA(HINSTANCE, const char* className, WNDCLASSEXA* out) {
  if (!className) return false;
  auto it = S().classes.find(Lower(className));
  if (it == S().classes.end()) return false;
  if (out) *out = it->second.wc;
  return true;
}

HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName,
                     uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  State& s = S();
  if (!className) return 0;
  auto cit = s.classes.find(Lower(className));
  if (cit == s.classes.end()) return 0;
  // A child needs a living parent. For other windows an unknown parent is simply replaced by 0
  // further down.
  if ((style & WS_CHILD) && !Find(parent)) return 0;
  const WNDCLASSEXA& wc = cit->second.wc;
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) width = kScreenWidth;
  if (height == CW_USEDEFAULT) height = kScreenHeight;

  auto w = std::make_unique<Window>();
  w->className = cit->second.name;
  w->classStyle = wc.style;
  w->proc = wc.lpfnWndProc;
  w->style = style;
  w->exStyle = exStyle;
  w->parent = Find(parent) ? parent : 0;
  w->id = (style & WS_CHILD) ? menu : 0;
  w->instance = instance;
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->text = windowName ? windowName : "";
  // One slot per 4 bytes, rounded up: 6 extra bytes give (6 + 3) / 4 = 2 slots, both starting at
  // 0.
  w->extra.assign(static_cast<size_t>(std::max(0, wc.cbWndExtra) + 3) / 4, 0);
  w->z = s.nextZ++;
  const HWND hwnd = s.nextHwnd++;
  w->hwnd = hwnd;
  const uint32_t visible = style & WS_VISIBLE;
  // With the bit left on, the ShowWindow call at the end would see no change and skip
  // WM_SHOWWINDOW, the first invalidation and activation.
  w->style &= ~WS_VISIBLE;  // shown after creation, as the system does
  {
    // The record must be in the map before the first message, because SendMessageA finds the
    // window through its handle.
    std::lock_guard<std::recursive_mutex> lock(detail::WindowMutex());
    s.windows[hwnd] = std::move(w);
  }

  CREATESTRUCTA cs{param,  instance, menu,      parent,    height,  width,
                   y,      x,        style,     windowName, className, exStyle};
  const auto lp = reinterpret_cast<LPARAM>(&cs);
  SendMessageA(hwnd, WM_NCCREATE, 0, lp);
  // Any of these handlers may destroy the window, so its existence is checked after each step and
  // 0 is returned if it is gone.
  if (!Find(hwnd)) return 0;
  if (SendMessageA(hwnd, WM_CREATE, 0, lp) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!Find(hwnd)) return 0;
  SendSizeAndMove(hwnd);
  if (visible && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : 0;
}

bool DestroyWindow(HWND hwnd) {
  if (!Find(hwnd)) return false;
  DestroyTree(hwnd);
  // Take the records away only when every procedure has run.
  std::lock_guard<std::recursive_mutex> lock(detail::WindowMutex());
  State& s = S();
  for (auto it = s.windows.begin(); it != s.windows.end();) {
    // Marked windows are swept in one pass, which takes the whole subtree that DestroyTree went
    // through.
    if (it->second->destroying)
      it = s.windows.erase(it);
    else
      ++it;
  }
  if (!s.active) {
    // Another top-level window takes over, if one is visible.
    for (Window* w : ChildrenTopFirst(0))
      if (w->style & WS_VISIBLE) {
        // The successor is recorded directly as active and focused; it receives no WM_ACTIVATE or
        // WM_SETFOCUS.
        s.active = w->hwnd;
        if (!s.focus) s.focus = w->hwnd;
        break;
      }
  }
  return true;
}

bool IsWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && !w->destroying;
}

// True for descendants at any depth, not only direct children. A window is not its own child.
bool IsChild(HWND parent, HWND hwnd) {
  for (const Window* w = Find(hwnd); w && w->parent; w = Find(w->parent))
    if (w->parent == parent) return true;
  return false;
}

HWND GetParent(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->parent : 0;
}

// A null class or window name matches anything. Class names ignore case, titles must match
// exactly, and only top-level windows are considered.
HWND FindWindowA(const char* className, const char* windowName) {
  for (auto& [h, w] : S().windows) {
    if (w->destroying || w->parent) continue;
    if (className && Lower(className) != Lower(w->className)) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return 0;
}

HWND GetDlgItem(HWND parent, int id) {
  for (auto& [h, w] : S().windows)
    if (w->parent == parent && w->id == id && !w->destroying) return h;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w ? static_cast<int>(w->id) : 0;
}

HWND WindowFromPoint(POINT pt) { return HitTest(0, pt); }

intptr_t GetWindowLongA(HWND hwnd, int index) {
  const Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    case GWL_HINSTANCE: return w->instance;
    case GWL_HWNDPARENT: return w->parent;
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<intptr_t>(w->style);
    case GWL_EXSTYLE: return static_cast<intptr_t>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: break;
  }
  // Extra bytes are addressed by offset in steps of 4: offset 8 reads slot 2. Offsets that are
  // negative, uneven or past the end give 0.
  if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= w->extra.size()) return 0;
  return w->extra[static_cast<size_t>(index / 4)];
}

// Returns the previous value, which a caller replacing GWL_WNDPROC needs in order to pass messages
// on through CallWindowProcA. Style bits are only stored; no message or repaint follows.
intptr_t SetWindowLongA(HWND hwnd, int index, intptr_t value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  intptr_t old = GetWindowLongA(hwnd, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_HINSTANCE: w->instance = value; return old;
    case GWL_HWNDPARENT: return old;  // re-parenting is not offered
    case GWL_ID: w->id = value; return old;
    case GWL_STYLE: w->style = static_cast<uint32_t>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<uint32_t>(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    default: break;
  }
  if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= w->extra.size()) return 0;
  w->extra[static_cast<size_t>(index / 4)] = value;
  return old;
}

bool SetWindowTextA(HWND hwnd, const char* text) {
  Window* w = Find(hwnd);
  if (!w) return false;
  w->text = text ? text : "";
  return true;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  const Window* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Leaves room for the terminator: "Hello" into a buffer of 4 becomes "Hel" and returns 3.
  const int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
  std::memcpy(buffer, w->text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

bool ShowWindow(HWND hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  // Showing a visible window or hiding a hidden one ends here, with no message and no activation.
  // The result is the earlier visibility, not success.
  if (show == was) return was;
  SendMessageA(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!(w = Find(hwnd))) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateWhole(w, true);
    if (!w->parent && cmd != SW_SHOWNA) Activate(hwnd);
  } else {
    w->style &= ~WS_VISIBLE;
    State& s = S();
    // Focus inside a hidden window is dropped without WM_KILLFOCUS.
    if (s.focus == hwnd || IsChild(hwnd, s.focus)) s.focus = 0;
    if (s.capture == hwnd) s.capture = 0;
    // The windows beneath show again.
    if (w->parent) {
      if (Window* p = Find(w->parent)) InvalidateWhole(p, true);
    }
  }
  return was;
}

bool IsWindowVisible(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && VisibleChain(w);
}

bool EnableWindow(HWND hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (!w) return false;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Equal values mean a real change: disabled and now enabling, or enabled and now disabling.
  // Otherwise no message is sent.
  if (wasDisabled == enable) SendMessageA(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : 0u));
}

bool SetWindowPos(HWND hwnd, HWND after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags) {
  Window* w = Find(hwnd);
  if (!w) return false;
  State& s = S();
  if (!(flags & SWP_NOZORDER)) {
    // The special values are tested before the handle lookup. HWND_TOPMOST also raises the window
    // within the topmost group, while HWND_NOTOPMOST clears the flag and keeps z.
    if (after == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      w->z = s.nextZ++;
    } else if (after == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
    } else if (after == HWND_TOP) {
      w->z = s.nextZ++;
    } else if (after == HWND_BOTTOM) {
      // Goes one below the lowest sibling. The value is unsigned, so it stops at 0 instead of
      // wrapping to the very top.
      uint64_t lowest = w->z;
      for (auto& [h, o] : s.windows)
        if (o->parent == w->parent) lowest = std::min(lowest, o->z);
      w->z = lowest > 0 ? lowest - 1 : 0;
    } else if (const Window* a = Find(after)) {
      w->z = a->z > 0 ? a->z - 1 : 0;
    }
  }
  // The move is applied first and the size is measured from the new corner: {10,10,110,60} moved
  // to (20,30) is {20,30,120,80}, and sizing that to 50 by 40 gives {20,30,70,70}.
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    r.right = x + (r.right - r.left);
    r.bottom = y + (r.bottom - r.top);
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  // Compared before the new rectangle is stored, so WM_MOVE and WM_SIZE go out only for real
  // changes.
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  const bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                     (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  {
    std::lock_guard<std::recursive_mutex> lock(detail::WindowMutex());
    w->rect = r;
  }
  if (sized) {
    // Must follow the store above, because the update area is taken from the new size.
    InvalidateWhole(w, true);
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
  }
  if (moved && Find(hwnd)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if ((flags & SWP_SHOWWINDOW) && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) && Find(hwnd)) ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
  return rect && detail::WindowScreenRect(hwnd, rect);
}

bool GetClientRect(HWND hwnd, RECT* rect) {
  const Window* w = Find(hwnd);
  if (!w || !rect) return false;
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return true;
}

bool ClientToScreen(HWND hwnd, POINT* pt) {
  const Window* w = Find(hwnd);
  if (!w || !pt) return false;
  const POINT o = ScreenOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
  return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt) {
  const Window* w = Find(hwnd);
  if (!w || !pt) return false;
  const POINT o = ScreenOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return true;
}

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
  if (hwnd == 0) {
    // Handle 0 marks every window whole; rect is ignored.
    for (auto& [h, w] : S().windows) InvalidateWhole(w.get(), erase);
    return true;
  }
  Window* w = Find(hwnd);
  if (!w) return false;
  RECT r = rect ? *rect : RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // An area wholly outside the client area leaves the window as it was but still counts as
  // success.
  if (!Intersect(&r, RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}))
    return true;
  // Starts from an empty box, so an area left over from earlier does not get merged in.
  if (!w->invalid) w->update = RECT{0, 0, 0, 0};
  Union(&w->update, r);
  w->invalid = true;
  w->erase = w->erase || erase;
  return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!rect) {
    w->invalid = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
    return true;
  }
  // The invalid area is one rectangle: it shrinks only when an edge is covered whole.
  RECT& u = w->update;
  const RECT& v = *rect;
  // With {0,0,100,100} invalid, validating {0,0,100,30} leaves {0,30,100,100}. Validating
  // {10,10,50,50} changes nothing, as the remainder would not be a rectangle.
  if (v.left <= u.left && v.right >= u.right && v.top <= u.top && v.bottom >= u.bottom) {
    w->invalid = false;
    u = RECT{0, 0, 0, 0};
  } else if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    else if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  if (Empty(u)) w->invalid = false;
  return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
  const Window* w = Find(hwnd);
  if (!w) return false;
  if (rect) *rect = w->invalid ? w->update : RECT{0, 0, 0, 0};
  return w->invalid;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Find(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  // The area is saved before the erase message, because the window's own copy is cleared below and
  // the caller still needs it for painting.
  ps->rcPaint = w->invalid ? w->update : RECT{0, 0, 0, 0};
  ps->fErase = w->erase ? TRUE : FALSE;
  // Erasing and painting both draw through DCs cut to the update rectangle.
  const RECT& paint = ps->rcPaint;
  const bool cut = paint.left < paint.right && paint.top < paint.bottom;
  if (w->erase) {
    HDC eraseDc = GetDC(hwnd);
    if (eraseDc && cut) IntersectClipRect(eraseDc, paint.left, paint.top, paint.right, paint.bottom);
    SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(eraseDc), 0);
    ReleaseDC(hwnd, eraseDc);
  }
  // Cleared before the caller paints, so anything invalidated during painting leads to another
  // WM_PAINT instead of being lost.
  if ((w = Find(hwnd))) {
    w->invalid = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
  }
  ps->hdc = GetDC(hwnd);
  if (ps->hdc && cut) IntersectClipRect(ps->hdc, paint.left, paint.top, paint.right, paint.bottom);
  return ps->hdc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return true;
}

// Calls the procedure straight away instead of waiting for TakePaintMessage. A window with nothing
// invalid gets no message.
bool UpdateWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (!w) return false;
  if (w->invalid) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return true;
}

LRESULT SendMessageA(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const Window* w = Find(hwnd);
  if (!w) return 0;
  // Copied first, since the procedure may replace itself or destroy the window while it runs. A
  // handle that is not found answers 0 without calling anything.
  const WNDPROC proc = w->proc;
  if (!proc) return DefWindowProcA(hwnd, message, wParam, lParam);
  return proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // Painting nothing still has to go through BeginPaint, which clears the invalid area;
    // otherwise WM_PAINT would come back without end.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The class's background brush, if it has one, over the client area.
      const Window* w = Find(hwnd);
      if (w && wParam) {
        const auto it = S().classes.find(Lower(w->className));
        if (it != S().classes.end() && it->second.wc.hbrBackground) {
          RECT client;
          GetClientRect(hwnd, &client);
          FillRect(reinterpret_cast<HDC>(wParam), &client, it->second.wc.hbrBackground);
        }
      }
      return 1;
    }
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set while Alt is held. Alt+F4 is posted on as SC_CLOSE, then as
      // WM_CLOSE, so the window's procedure can step in at each stage before the default destroys
      // it.
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

HWND SetFocus(HWND hwnd) {
  State& s = S();
  const HWND old = s.focus;
  if (hwnd && !IsWindow(hwnd)) return 0;
  if (old == hwnd) return old;
  // Stored before either message, so GetFocus already gives the new window inside both handlers.
  // Each window is checked again because the first handler may destroy the second.
  s.focus = hwnd;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  if (hwnd && IsWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return S().focus; }
HWND GetActiveWindow() { return S().active; }

HWND SetActiveWindow(HWND hwnd) {
  const HWND old = S().active;
  // Only a top-level window can be made active here; a child is ignored, whereas
  // SetForegroundWindow climbs to the child's top-level window.
  if (IsWindow(hwnd) && !GetParent(hwnd)) Activate(hwnd);
  return old;
}

bool SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  HWND top = hwnd;
  while (GetParent(top)) top = GetParent(top);
  Activate(top);
  return true;
}

HWND GetForegroundWindow() { return S().active; }

HWND SetCapture(HWND hwnd) {
  State& s = S();
  const HWND old = s.capture;
  // An unknown window clears the capture. The previous holder is told only if it really lost it.
  s.capture = IsWindow(hwnd) ? hwnd : 0;
  if (old && old != s.capture) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return old;
}

bool ReleaseCapture() {
  State& s = S();
  const HWND old = s.capture;
  // Cleared before the message, so the handler finds no capture when it asks.
  s.capture = 0;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return S().capture; }

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !IsWindow(hwnd)) return 0;
  // Shorter intervals, including 0, are raised to 10 ms.
  elapseMs = std::max<uint32_t>(elapseMs, 10);
  // Without a window the given id is ignored and a fresh one is handed out, so such a call does
  // not replace an existing timer.
  if (!hwnd) id = s.nextThreadTimerId++;
  const uint32_t due = GetTickCount() + elapseMs;
  for (WindowTimer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting the same window and id again replaces the timer and restarts its interval, keeping
      // one entry per pair.
      t = WindowTimer{hwnd, id, elapseMs, due, proc};
      return id ? id : 1;
    }
  s.timers.push_back(WindowTimer{hwnd, id, elapseMs, due, proc});
  return id ? id : 1;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
  auto& t = S().timers;
  const auto n = t.size();
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const WindowTimer& x) { return x.hwnd == hwnd && x.id == id; }),
          t.end());
  return t.size() != n;
}

int ShowCursor(bool show) {
  State& s = S();
  const bool wasVisible = s.cursorCount >= 0;
  // Calls nest: two hides need two shows. The backend hears only when the count crosses between -1
  // and 0.
  s.cursorCount += show ? 1 : -1;
  const bool visible = s.cursorCount >= 0;
  if (visible != wasVisible)
    if (const Backend* b = ActiveBackend(); b && b->showCursor) b->showCursor(visible);
  return s.cursorCount;
}

bool GetCursorPos(POINT* pt) {
  if (!pt) return false;
  *pt = S().cursor;
  return true;
}

bool SetCursorPos(int x, int y) {
  detail::SetCursorPosition(x, y);
  // Passes on the stored position, already clamped, so the real pointer and the recorded one
  // agree.
  if (const Backend* b = ActiveBackend(); b && b->warpCursor) b->warpCursor(S().cursor.x, S().cursor.y);
  return true;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return kDoubleClickBox;
    default: return 0;  // no frames, borders or captions
  }
}

uint32_t GetDoubleClickTime() { return kDoubleClickMs; }

int16_t GetAsyncKeyState(uint32_t vk) {
  // The cast makes the value negative, so callers may test either the 0x8000 bit or the sign.
  return S().asyncKeys[vk & 0xFF] ? static_cast<int16_t>(0x8000) : int16_t{0};
}

int MessageBoxA(HWND, const char* text, const char* caption, uint32_t type) {
  const Backend* b = ActiveBackend();
  // Null strings become empty ones before they reach the backend. With no message box available
  // the answer is IDOK, whatever buttons were asked for.
  if (b && b->messageBox) return b->messageBox(text ? text : "", caption ? caption : "", type);
  return IDOK;
}

}  // namespace plat
