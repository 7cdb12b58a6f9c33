/*
 * Records button events in a ring addressed by age: evMouseBufferIndex marks the newest slot and
 * evMouseAvail says how many slots behind it are valid. The press, release and double-click
 * queries pump messages and then search from the newest event back, falling back to the cursor's
 * position when nothing matches. Taking an event also discards the older ones, which the sequence
 * numbers identify. MSDown reads the buttons' present state instead of the ring.
 */
#include "gamelib/input/mouse.h"

#include <algorithm>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/input/event_pump.h"
#include "platform/display.h"
#include "platform/windows.h"

glMouseBuffer evMouseBuffer[kMouseBufferSize];
int32_t evMouseBufferIndex = 0;
int32_t evMouseAvail = 0;
uint64_t evMouseID = 0;

namespace {

// Slot of the k-th newest entry.
int Slot(int k) { return (evMouseBufferIndex - k + kMouseBufferSize * 2) % kMouseBufferSize; }

int32_t Find(int32_t button, uint32_t leftMessage, int32_t* x, int32_t* y, int32_t* keyFlags,
             bool remove) {
  ProcessSystemEvents();
  if ((button & 0x1) && GetBufferedMousePress(leftMessage, x, y, keyFlags, remove)) return 1;
  // Each right-button message number is its left counterpart plus 3, as 513 and 516 for down. With
  // both bits set, a left event wins even when a right one is newer.
  if ((button & 0x2) && GetBufferedMousePress(leftMessage + 3, x, y, keyFlags, remove)) return 2;
  // Nothing matched: x and y receive the cursor's position, while keyFlags is left untouched.
  MSPos(x, y);
  return 0;
}

int32_t ScreenWidth() { return BWidth() > 0 ? BWidth() : plat::kScreenWidth; }
int32_t ScreenHeight() { return BHeight() > 0 ? BHeight() : plat::kScreenHeight; }

}  // namespace

void StoreMouseEvent(uint32_t message, int32_t keyFlags, int32_t x, int32_t y) {
  ++evMouseID;
  // The index moves before the write, so it names the newest entry; once the ring is full, this
  // overwrites the oldest and the count stays at 20.
  evMouseBufferIndex = (evMouseBufferIndex + 1) % kMouseBufferSize;
  evMouseBuffer[evMouseBufferIndex] =
      glMouseBuffer{message, keyFlags, evMouseID, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  evMouseAvail = std::min(evMouseAvail + 1, kMouseBufferSize);
}

int32_t GetBufferedMousePress(uint32_t button, int32_t* x, int32_t* y, int32_t* keyFlags,
                              int32_t remove) {
  int found = -1;
  for (int k = 0; k < evMouseAvail; ++k)
    if (evMouseBuffer[Slot(k)].msg == button) {
      found = k;
      break;
    }
  if (found < 0) return 0;
  // Copied out first, because closing the gap overwrites this slot and the id is still needed
  // afterwards.
  const glMouseBuffer taken = evMouseBuffer[Slot(found)];
  if (x) *x = taken.x;
  if (y) *y = taken.y;
  if (keyFlags) *keyFlags = taken.keyFlags;
  if (!remove) return 1;
  // Close the gap: each older entry moves one slot newer.
  for (int k = found; k + 1 < evMouseAvail; ++k) evMouseBuffer[Slot(k)] = evMouseBuffer[Slot(k + 1)];
  --evMouseAvail;
  // Then every event older than the taken one goes; the newer ones stay in their order.
  int kept = 0;
  // Compacting in place works because kept never passes k. Taking id 6 from 7, 6, 5, 4 first
  // leaves 7, 5, 4, and then just 7.
  for (int k = 0; k < evMouseAvail; ++k) {
    const glMouseBuffer e = evMouseBuffer[Slot(k)];
    if (e.id < taken.id) continue;
    evMouseBuffer[Slot(kept++)] = e;
  }
  evMouseAvail = kept;
  // Numbering can restart here, as no stored id is left to compare with.
  if (evMouseAvail == 0) evMouseID = 0;
  return 1;
}

void InitGLMouse() {
  gInputState |= 0x2;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Mouse input inited\r\n");
}

void ShutdownGLMouse() {
  gInputState &= ~0x2;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Mouse input stopped\r\n");
}

int32_t MSPress(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONDOWN, x, y, f, true);
}
int32_t MSRelease(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONUP, x, y, f, true);
}
int32_t MSDblPress(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONDBLCLK, x, y, f, true);
}
int32_t MSPeekPress(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONDOWN, x, y, f, false);
}
int32_t MSPeekRelease(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONUP, x, y, f, false);
}
int32_t MSPeekDblPress(int32_t b, int32_t* x, int32_t* y, int32_t* f) {
  return Find(b, plat::WM_LBUTTONDBLCLK, x, y, f, false);
}

void MSFlush() {
  // The index can stay where it is, since slots are counted back from it and validity comes from
  // the count.
  evMouseAvail = 0;
  evMouseID = 0;
}

void MSPos(int32_t* x, int32_t* y) {
  plat::POINT p;
  plat::GetCursorPos(&p);
  if (x) *x = p.x - GamelibOffport.dx;
  if (y) *y = p.y - GamelibOffport.dy;
}

void GetWinCursorPos(int32_t* x, int32_t* y) { MSPos(x, y); }

int32_t MSDown() {
  ProcessSystemEvents();
  int32_t r = 0;
  if (plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0x8000) r |= 0x1;
  if (plat::GetAsyncKeyState(plat::VK_RBUTTON) & 0x8000) r |= 0x2;
  return r;
}

int32_t MSRdy() { return MSDown() != 0 ? 1 : 0; }

void MSShow() { plat::ShowCursor(true); }
void MSHide() { plat::ShowCursor(false); }

void MSMove(int32_t deltax, int32_t deltay) {
  plat::POINT p;
  plat::GetCursorPos(&p);
  // Works in system screen coordinates, without the port's origin, and stops at the last pixel: on
  // a width of 640, x 630 moved by 20 ends at 639.
  plat::SetCursorPos(std::clamp(p.x + deltax, 0, ScreenWidth() - 1),
                     std::clamp(p.y + deltay, 0, ScreenHeight() - 1));
}

void MSPlace(int32_t x, int32_t y) {
  // The inverse of MSPos: adds back the origin that MSPos subtracts.
  plat::SetCursorPos(x + GamelibOffport.dx, y + GamelibOffport.dy);
}

void MSShield(int32_t, int32_t, int32_t, int32_t) {}
void MSUnShield() {}
