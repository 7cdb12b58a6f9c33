/*
 * Keeps a ring of key codes with the modifiers held when each was stored, and answers polls from
 * it. StoreKey writes at the tail and drops the oldest key when the ring is full; the reading
 * calls go through Peek and Remove at the head. KRdy and the modifier queries pump messages first
 * if pumping is switched on, KGet and KGetEx pump regardless, and the peek, remove and empty
 * checks look at the ring as it stands. GetGameKeyFlags bypasses the ring and samples the keys
 * directly.
 */
#include "gamelib/input/keyboard.h"

#include "gamelib/core/error_log.h"
#include "gamelib/input/event_pump.h"
#include "platform/windows.h"

GLEvKeyEntry evKeyBuffer[kKeyBufferSize];
int32_t evKeyBufferHead = 0;
int32_t evKeyBufferTail = 0;
uint32_t glKeyFlags = 0;

namespace {

const UserKeyList* gUserKeys = nullptr;

// GetKeyState follows the messages already retrieved, so a stored key gets the modifiers that went
// with it; GetAsyncKeyState below reads the keys as they are now. The high bit means held in both.
bool Held(uint32_t vk) { return (plat::GetKeyState(vk) & 0x8000) != 0; }
bool HeldNow(uint32_t vk) { return (plat::GetAsyncKeyState(vk) & 0x8000) != 0; }

int32_t Peek(bool withMods) {
  if (evKeyBufferHead == evKeyBufferTail) return 0;
  const GLEvKeyEntry e = evKeyBuffer[evKeyBufferHead];
  // The modifiers go above the 16-bit code: 257 with KEY_MOD_CTRL becomes 0x80101. The highest
  // modifier, 0x4000, lands on bit 30, so the result stays positive and 0 can stand for an empty
  // ring.
  return withMods ? (e.key | (static_cast<int32_t>(e.mod) << 16)) : e.key;
}

int32_t Remove(bool withMods) {
  const int32_t v = Peek(withMods);
  if (evKeyBufferHead != evKeyBufferTail) evKeyBufferHead = (evKeyBufferHead + 1) % kKeyBufferSize;
  return v;
}

// Until a key is buffered, pump; when the pump brings nothing, wait for the next message. It
// pumps whatever glProcessSystemEvents says, so a wait with pumping switched off still ends.
int32_t WaitForKey() {
  while (evKeyBufferHead == evKeyBufferTail) {
    ProcessSystemEventsEx(0);
    // Checked again because the pump may have stored a key; blocking then would hold that key back
    // until another message came.
    if (evKeyBufferHead != evKeyBufferTail) break;
    WaitForSystemEvent();
  }
  return 0;
}

}  // namespace

int32_t SpecialKeyCode(uint32_t vk) {
  // VK_F1 is 112, so F1 becomes 272 and F15 becomes 286, clear of the 257-266 used below.
  if (vk >= plat::VK_F1 && vk <= plat::VK_F15) return static_cast<int32_t>(vk + 160);
  switch (vk) {
    case plat::VK_PRIOR: return 257;
    case plat::VK_RIGHT: return 258;
    case plat::VK_NEXT: return 259;
    case plat::VK_DOWN: return 260;
    case plat::VK_END: return 261;
    case plat::VK_LEFT: return 262;
    case plat::VK_HOME: return 263;
    case plat::VK_UP: return 264;
    case plat::VK_INSERT: return 265;
    case plat::VK_DELETE: return 266;
    default: return 0;
  }
}

void StoreKey(int32_t code) {
  uint16_t mod = 0;
  if (Held(plat::VK_SHIFT)) mod |= KEY_MOD_SHIFT;
  if (Held(plat::VK_CONTROL)) mod |= KEY_MOD_CTRL;
  if (Held(plat::VK_MENU)) mod |= KEY_MOD_ALT;
  evKeyBuffer[evKeyBufferTail] = GLEvKeyEntry{static_cast<uint16_t>(code), mod};
  evKeyBufferTail = (evKeyBufferTail + 1) % kKeyBufferSize;
  // The tail catching the head would read as empty, so the head gives up the oldest key: with head
  // 0 and tail 19, a store leaves tail 0 and head 1, still 19 keys.
  if (evKeyBufferTail == evKeyBufferHead) evKeyBufferHead = (evKeyBufferHead + 1) % kKeyBufferSize;
}

void InitGLKeys() {
  evKeyBufferHead = evKeyBufferTail = 0;
  gInputState |= 0x1;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Keyboard input inited\r\n");
}

void ShutdownGLKeys() {
  gInputState &= ~0x1;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Keyboard input stopped\r\n");
}

int32_t KRdy() {
  ProcessSystemEvents();
  return evKeyBufferHead != evKeyBufferTail ? 1 : 0;
}

int32_t KGet() {
  WaitForKey();
  return Remove(false);
}

int32_t KGetEx() {
  WaitForKey();
  return Remove(true);
}

int32_t KPeek() { return Peek(false); }
int32_t KPeekEx() { return Peek(true); }
int32_t KRemove() { return Remove(false); }
int32_t KRemoveEx() { return Remove(true); }
int32_t KBufferEmpty() { return evKeyBufferHead == evKeyBufferTail ? 1 : 0; }
void KFlush() { evKeyBufferHead = evKeyBufferTail = 0; }

int32_t KShift() {
  ProcessSystemEvents();
  return Held(plat::VK_SHIFT) ? 1 : 0;
}

int32_t KCtl() {
  ProcessSystemEvents();
  return Held(plat::VK_CONTROL) ? 1 : 0;
}

int32_t KAlt() {
  ProcessSystemEvents();
  return Held(plat::VK_MENU) ? 1 : 0;
}

// Keeps the pointer, not a copy, so the list and its entries must stay alive while set; null
// removes the list.
void SetGameKeyFlagList(const UserKeyList* keys) { gUserKeys = keys; }

uint32_t GetGameKeyFlags() {
  uint32_t f = 0;
  // Each modifier key sets a pair of bits; entries of the user list are ORed on top and may share
  // bits with these.
  if (HeldNow(plat::VK_CONTROL)) f |= 0x3;
  if (HeldNow(plat::VK_SHIFT)) f |= 0xC;
  if (HeldNow(plat::VK_MENU)) f |= 0x30;
  if (HeldNow(plat::VK_RETURN)) f |= 0x40;
  if (gUserKeys && gUserKeys->entries)
    for (int i = 0; i < gUserKeys->count; ++i)
      if (HeldNow(gUserKeys->entries[i].code)) f |= gUserKeys->entries[i].flags;
  glKeyFlags = f;
  return f;
}
