/*
 * Keeps one mutex-guarded message queue and runs the retrieve, translate and dispatch steps of a
 * message loop on it. Enqueue adds at the back and wakes a waiting reader; Retrieve takes queued
 * messages first, then asks for paint, timer and quit messages in turn. Removing a queued message
 * also updates the key table, the message time and the typed text of the last key-down.
 * GetKeyState, GetMessageTime and TranslateMessage read that record, so they describe the last
 * message removed and not the live keyboard. The record has no lock, unlike the queue itself.
 */
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"
#include "platform/state_reset.h"

namespace plat {
namespace {

// The typed text travels beside the message because MSG has no field for it.
struct Queued {
  MSG msg;
  std::string text;  // characters a key-down typed
};

// The mutex guards all the other data here. Quit is a flag and not an item, which lets it wait
// until nothing else is left to retrieve.
struct Queue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Queued> items;
  bool quitPending = false;
  int quitCode = 0;
};

Queue& Q() {
  static Queue* q = new Queue;  // other threads may post while the program ends
  return *q;
}

// Procedures for handles that IsWindow does not recognise; DispatchMessage falls back to them.
std::map<HWND, WNDPROC>& BareProcs() {
  static std::map<HWND, WNDPROC> procs;
  return procs;
}

EventPump pump = nullptr;

// The key state as of the last retrieved message, and that message's typed text.
std::array<bool, 256> syncKeys{};
uint32_t lastMessageTime = 0;
// Copy of the last key-down removed from the queue. TranslateMessage compares against it before it
// uses lastKeyText.
MSG lastKeyDown{};
std::string lastKeyText;
bool haveLastKeyDown = false;

void Pump() {
  if (pump) pump();
}

// The range also covers WM_CHAR and WM_SYSCHAR, which say nothing about a key being up or down, so
// NoteRetrieved excludes them.
bool IsKeyMessage(uint32_t m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }

bool TakeQueued(MSG* out, HWND filter, uint32_t first, uint32_t last, bool remove,
                std::string* text) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  // Takes the oldest match, not just the front item; messages that fail the filter stay in their
  // order.
  for (auto it = q.items.begin(); it != q.items.end(); ++it) {
    if (!detail::MessageMatches(it->msg, filter, first, last)) continue;
    *out = it->msg;
    if (text) *text = it->text;
    if (remove) q.items.erase(it);
    return true;
  }
  return false;
}

bool TakeQuit(MSG* out, uint32_t first, uint32_t last, bool remove) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (!q.quitPending) return false;
  // The quit message belongs to no window, so only the number range can hold it back, and a window
  // filter does not.
  if (!(first == 0 && last == 0) && (WM_QUIT < first || WM_QUIT > last)) return false;
  *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), detail::CursorPosition()};
  // Two PostQuitMessage calls before this point yield a single WM_QUIT with the later code.
  // Peeking without removal leaves it pending.
  if (remove) q.quitPending = false;
  return true;
}

// One retrieval in the documented order; false when nothing is there.
bool Retrieve(MSG* msg, HWND filter, uint32_t first, uint32_t last, bool remove) {
  std::string text;
  if (TakeQueued(msg, filter, first, last, remove, &text)) {
    if (remove) {
      // Only a removal counts as retrieval; a peek must not move the key state ahead of the
      // messages the program has handled.
      detail::NoteRetrieved(*msg);
      if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        lastKeyDown = *msg;
        lastKeyText = text;
        haveLastKeyDown = true;
      }
    }
    return true;
  }
  if ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)) {
    if (detail::TakePaintMessage(filter, msg)) return true;
  }
  if ((first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last)) {
    if (detail::TakeTimerMessage(filter, msg, remove)) return true;
  }
  return TakeQuit(msg, first, last, remove);
}

// Something that could still bring a message: an open backend, a window timer, a multimedia
// timer whose callback may post.
bool CanStillArrive() {
  // Only the return values matter here; the due time itself is discarded.
  uint32_t due;
  return ActiveBackend() != nullptr || detail::NextWindowTimerDue(&due) ||
         detail::NextMultimediaTimerDue(&due);
}

}  // namespace

namespace detail {

void Enqueue(const MSG& msg, std::string_view text, bool coalesceMouseMove) {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // Only the last item may be replaced. A move after a queued click is therefore added behind
    // it, and the click keeps its place. Moves to x = 10, 11 and 12 in a row leave one message
    // with 12.
    if (coalesceMouseMove && !q.items.empty() && q.items.back().msg.message == WM_MOUSEMOVE &&
        q.items.back().msg.hwnd == msg.hwnd) {
      q.items.back().msg = msg;
    } else {
      q.items.push_back(Queued{msg, std::string(text)});
    }
  }
  q.cv.notify_all();
  // GetMessage may be blocked in the backend's own wait, which the condition variable cannot end.
  if (const Backend* b = ActiveBackend(); b && b->wake) b->wake();
}

void WaitForQueue(uint32_t ms) {
  Queue& q = Q();
  std::unique_lock<std::mutex> lock(q.mutex);
  // Checked under the lock, so a message posted just before the wait is not slept through.
  if (!q.items.empty() || q.quitPending) return;
  // There is no predicate, so this may return early with nothing queued; the caller has to look
  // again, as the loop in GetMessage does.
  q.cv.wait_for(lock, std::chrono::milliseconds(ms));
}

void WakeQueue() { Q().cv.notify_all(); }

void NoteRetrieved(const MSG& msg) {
  lastMessageTime = msg.time;
  const uint32_t m = msg.message;
  if (IsKeyMessage(m) && m != WM_CHAR && m != WM_SYSCHAR) {
    const bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    syncKeys[msg.wParam & 0xFF] = down;
    if (msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL || msg.wParam == VK_MENU) {
      // The left and right keys follow the generic one.
      const uint32_t base = msg.wParam == VK_SHIFT ? VK_LSHIFT
                            : msg.wParam == VK_CONTROL ? VK_LCONTROL
                                                       : VK_LMENU;
      syncKeys[base] = down;
    }
  } else if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) {
    // Mouse messages carry these five states in wParam, so they overwrite the table, clearing as
    // well as setting. Alt is not among them and keeps its value.
    syncKeys[VK_LBUTTON] = (msg.wParam & MK_LBUTTON) != 0;
    syncKeys[VK_RBUTTON] = (msg.wParam & MK_RBUTTON) != 0;
    syncKeys[VK_MBUTTON] = (msg.wParam & MK_MBUTTON) != 0;
    syncKeys[VK_SHIFT] = (msg.wParam & MK_SHIFT) != 0;
    syncKeys[VK_CONTROL] = (msg.wParam & MK_CONTROL) != 0;
  }
}

// Goes further than ClearMessageQueue: it also forgets the key state, the last key-down and the
// bare window procedures. The installed pump stays.
void ResetQueue() {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.clear();
    q.quitPending = false;
    q.quitCode = 0;
  }
  syncKeys.fill(false);
  haveLastKeyDown = false;
  lastKeyText.clear();
  BareProcs().clear();
}

}  // namespace detail

bool PeekMessage(MSG* msg, uint32_t removeFlags) { return PeekMessage(msg, 0, 0, 0, removeFlags); }

bool PeekMessage(MSG* msg, HWND hwnd, uint32_t first, uint32_t last, uint32_t removeFlags) {
  // Pumping first lets input the backend is still holding take part in this retrieval.
  Pump();
  return Retrieve(msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0);
}

bool GetMessage(MSG* msg) { return GetMessage(msg, 0, 0, 0); }

bool GetMessage(MSG* msg, HWND hwnd, uint32_t first, uint32_t last) {
  // Each pass pumps, tries to retrieve, and then either gives up, moves the virtual clock or
  // waits. Timers are asked for their due times again on each pass, since handling input can
  // change them.
  for (;;) {
    Pump();
    if (Retrieve(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
    if (!CanStillArrive()) {
      *msg = MSG{0, WM_QUIT, 0, 0, GetTickCount(), detail::CursorPosition()};
      return false;
    }
    uint32_t windowDue = 0, mmDue = 0;
    const bool haveWindow = detail::NextWindowTimerDue(&windowDue);
    const bool haveMm = detail::NextMultimediaTimerDue(&mmDue);
    const uint32_t now = GetTickCount();
    if (UsingVirtualClock()) {
      // Nothing on the virtual clock moves by itself: jump to the next timer.
      if (haveWindow || haveMm) {
        uint32_t due = haveWindow ? windowDue : mmDue;
        // The signed difference orders ticks across a wrap: with windowDue 0xFFFFFFF0 and mmDue 5
        // it is 21, so the window timer comes first.
        if (haveWindow && haveMm && static_cast<int32_t>(mmDue - windowDue) < 0) due = mmDue;
        // A timer already due gives zero or less, and the clock stays put; the next pass looks for
        // its message.
        if (static_cast<int32_t>(due - now) > 0) AdvanceVirtualClock(due - now);
        continue;
      }
      // Only the backend's own input is left; the null backend has none of its own.
      const Backend* b = ActiveBackend();
      // One last pump and retrieval, then a WM_QUIT with code 0, since waiting on a clock that
      // stands still would never end. Other backends go on to the real wait below.
      if (!b || std::string_view(b->name) == "null") {
        Pump();
        if (Retrieve(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
        *msg = MSG{0, WM_QUIT, 0, 0, GetTickCount(), detail::CursorPosition()};
        return false;
      }
    }
    uint32_t wait = 50;
    if (haveWindow) {
      const int32_t left = static_cast<int32_t>(windowDue - now);
      // An overdue timer at -5 gives 0, one 20 ms ahead gives 20, and one 400 ms ahead is cut to
      // 50. The cap makes the loop look again regularly.
      wait = static_cast<uint32_t>(std::clamp<int32_t>(left, 0, 50));
    }
    const Backend* b = ActiveBackend();
    if (b && b->wait)
      b->wait(wait);
    else
      detail::WaitForQueue(wait);
  }
}

bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // A posted WM_QUIT is an ordinary message and comes in arrival order.
  detail::Enqueue(MSG{hwnd, message, wParam, lParam, GetTickCount(), detail::CursorPosition()}, {},
                  false);
  // True means queued, not that the window exists; DispatchMessage returns 0 for a handle it
  // cannot resolve.
  return true;
}

void PostQuitMessage(int exitCode) {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quitPending = true;
    q.quitCode = exitCode;
  }
  // Wakes both kinds of wait, as Enqueue does, because a pending quit also ends a wait.
  q.cv.notify_all();
  if (const Backend* b = ActiveBackend(); b && b->wake) b->wake();
}

bool TranslateMessage(const MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
  const bool sys = msg->message == WM_SYSKEYDOWN;
  const uint32_t charMessage = sys ? WM_SYSCHAR : WM_CHAR;
  std::string chars;
  // The stored text is used only if this is the very key-down last removed. Any other message,
  // such as one the caller built, takes the fallback below.
  if (haveLastKeyDown && lastKeyDown.hwnd == msg->hwnd && lastKeyDown.message == msg->message &&
      lastKeyDown.wParam == msg->wParam && lastKeyDown.lParam == msg->lParam &&
      lastKeyDown.time == msg->time) {
    chars = lastKeyText;
  }
  if (chars.empty()) {
    const uint32_t vk = static_cast<uint32_t>(msg->wParam);
    // The table as of the last retrieved message shows whether Ctrl was down when the key was
    // pressed, even if it has been released since.
    const bool ctrl = syncKeys[VK_CONTROL];
    const bool alt = syncKeys[VK_MENU];
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
      // These virtual-key codes equal their control characters, so the code is used directly.
      chars.push_back(static_cast<char>(vk));
    } else if (vk >= 'A' && vk <= 'Z' && ctrl && !alt) {
      // Ctrl with C gives 67 - 65 + 1 = 3. Alt is excluded because Ctrl with Alt acts as AltGr.
      chars.push_back(static_cast<char>(vk - 'A' + 1));
    } else if (vk >= 'A' && vk <= 'Z' && sys) {
      // Alt with a letter: the letter as typed, for menus' mnemonics.
      chars.push_back(static_cast<char>(syncKeys[VK_SHIFT] ? vk : vk - 'A' + 'a'));
    }
  }
  // Keys that type nothing, such as arrows, end here.
  if (chars.empty()) return false;
  // The characters come next, ahead of anything queued after the key.
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // Pushing at the front reverses the order, so the loop runs backwards: for "ab" it pushes b,
    // then a, and a is retrieved first.
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
      const auto ch = static_cast<WPARAM>(static_cast<uint8_t>(*it));
      q.items.push_front(Queued{MSG{msg->hwnd, charMessage, ch, msg->lParam, msg->time, msg->pt}, {}});
    }
  }
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  // A timer message with a callback in lParam goes straight to it, and the window procedure never
  // sees it.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (IsWindow(msg->hwnd)) return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  auto it = BareProcs().find(msg->hwnd);
  if (it == BareProcs().end() || !it->second) return 0;
  return it->second(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Leaves the key state and the last key-down alone; ResetQueue clears those too.
void ClearMessageQueue() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.items.clear();
  q.quitPending = false;
  q.quitCode = 0;
}

int QueuedMessageCount() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  return static_cast<int>(q.items.size());
}

int16_t GetKeyState(uint32_t vk) {
  // The high bit makes the result negative while the key is down. The low toggle bit is never set,
  // not even for Caps Lock.
  return syncKeys[vk & 0xFF] ? static_cast<int16_t>(0x8000) : int16_t{0};
}

uint32_t GetMessageTime() { return lastMessageTime; }

void SetWindowProc(HWND hwnd, WNDPROC proc) {
  if (IsWindow(hwnd)) {
    SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<intptr_t>(proc));
    return;
  }
  // A null procedure removes the entry, after which messages for that handle are dropped with
  // result 0.
  if (proc)
    BareProcs()[hwnd] = proc;
  else
    BareProcs().erase(hwnd);
}

// Null is allowed and turns pumping off, since Pump tests it before the call.
void SetEventPump(EventPump p) { pump = p; }

}  // namespace plat

KESTRANE_STATE_RESET(kResetDevices, [] {
  plat::ClearMessageQueue();
});
