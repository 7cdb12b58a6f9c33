// Shared between the platform's own files: window records, the queue's internals and the hooks
// the backends and GDI use. Not for code outside platform/.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace plat::detail {

// Guards the window table for the few calls other threads make (GetDC, BitBlt to a window).
std::recursive_mutex& WindowMutex();

// A window's rectangle on the screen; false when the window does not exist.
bool WindowScreenRect(HWND hwnd, RECT* rect);
uint32_t WindowClassStyle(HWND hwnd);
// Top-level windows, in creation order.
void ForEachTopLevel(void (*fn)(HWND, void*), void* context);
// The children of `parent`, in creation order.
void ForEachChild(HWND parent, void (*fn)(HWND, void*), void* context);
HWND MainWindow();  // the first top-level window still alive, 0 for none

// Queue internals. The text is what a key-down typed (kept for TranslateMessage).
void Enqueue(const MSG& msg, std::string_view text, bool coalesceMouseMove);
// Blocks until the queue may have something or ms passed (the null backend's wait).
void WaitForQueue(uint32_t ms);
// Ends a WaitForQueue early; any thread.
void WakeQueue();
// Window timers: the first due time, or false without any.
bool NextWindowTimerDue(uint32_t* due);
// Multimedia timers (timers.cpp): the first due time, or false without any.
bool NextMultimediaTimerDue(uint32_t* due);

// Called by the queue when a message is retrieved: the key state and position as of it.
void NoteRetrieved(const MSG& msg);
// Builds a window's WM_PAINT, or its WM_TIMER for a due timer (rescheduled when `remove`).
bool TakePaintMessage(HWND filter, MSG* msg);
bool TakeTimerMessage(HWND filter, MSG* msg, bool remove);
bool MessageMatches(const MSG& msg, HWND filter, uint32_t first, uint32_t last);
void ResetWindows();  // the backend's close: every window, class and timer goes
void ResetQueue();

// Key state the input layer keeps.
void SetAsyncKey(uint32_t vk, bool down);
void SetCursorPosition(int x, int y);
POINT CursorPosition();

// Set by ddraw.cpp for the null backend's failure switch.
void SetSurfaceLockFailure(bool fail);

}  // namespace plat::detail
