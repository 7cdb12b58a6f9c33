#include "platform/messages.h"

#include <deque>
#include <map>

#include "platform/clock.h"

namespace plat {
namespace {
std::deque<MSG> queue;
std::map<HWND, WNDPROC> procs;
EventPump pump = nullptr;

void Pump() {
  if (pump) pump();
}
}  // namespace

bool PeekMessage(MSG* msg, uint32_t removeFlags) {
  Pump();
  if (queue.empty()) return false;
  *msg = queue.front();
  if (removeFlags & PM_REMOVE) queue.pop_front();
  return true;
}

bool GetMessage(MSG* msg) {
  Pump();
  if (queue.empty()) {
    // Nothing can arrive without a pump that feeds the queue; report the end instead of
    // hanging the caller.
    if (!pump) {
      *msg = MSG{0, WM_QUIT, 0, 0, GetTickCount()};
      return false;
    }
    while (queue.empty()) {
      SleepMs(1);
      Pump();
    }
  }
  *msg = queue.front();
  queue.pop_front();
  return msg->message != WM_QUIT;
}

void PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  queue.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount()});
}

void PostQuitMessage(int exitCode) {
  PostMessage(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool TranslateMessage(const MSG* msg) {
  // Character messages for key presses of printable and control characters; the key code is
  // the character for letters, digits, space, return, escape, backspace and tab.
  if (msg->message != WM_KEYDOWN) return false;
  const WPARAM key = msg->wParam;
  const bool printable = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == ' ';
  const bool control = key == 0x08 || key == 0x09 || key == 0x0D || key == 0x1B;
  if (!printable && !control) return false;
  WPARAM ch = key;
  if (key >= 'A' && key <= 'Z') ch = key - 'A' + 'a';
  queue.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time});
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  auto it = procs.find(msg->hwnd);
  if (it == procs.end() || !it->second) return 0;
  return it->second(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void ClearMessageQueue() { queue.clear(); }

void SetWindowProc(HWND hwnd, WNDPROC proc) {
  if (proc)
    procs[hwnd] = proc;
  else
    procs.erase(hwnd);
}

void SetEventPump(EventPump p) { pump = p; }

}  // namespace plat
