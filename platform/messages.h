// A Win32-shaped window-message queue: the game stores message numbers and key codes as data,
// so they keep their documented values. The real backend feeds it from SDL events, the null
// backend from injected input.
#pragma once
#include <cstdint>

namespace plat {

using HWND = intptr_t;  // 0 = no window
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

struct MSG {
  HWND hwnd = 0;
  uint32_t message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint32_t time = 0;
};

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_USER = 0x0400;

constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

inline int16_t GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int16_t GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}

// Queue operations. PeekMessage returns false when nothing is pending.
bool PeekMessage(MSG* msg, uint32_t removeFlags);
// Waits for a message; returns false for WM_QUIT. Without a message source that can still
// produce one (headless runs), it returns a WM_QUIT rather than block forever.
bool GetMessage(MSG* msg);
void PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void ClearMessageQueue();

// Window procedures by window handle; windows themselves come with the windowing layer.
void SetWindowProc(HWND hwnd, WNDPROC proc);

// The backend's pump: moves pending input into the queue. Installed by the active backend.
using EventPump = void (*)();
void SetEventPump(EventPump pump);

}  // namespace plat
