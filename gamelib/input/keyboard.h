// The key ring: typed characters (codes 1-255) and special keys (257 up) with their modifier
// bits, filled by the message filter and read by the polling code.
#pragma once
#include <cstdint>

constexpr int kKeyBufferSize = 20;  // holds 19 keys: head equal to tail means empty

// Modifier bits of a ring entry.
constexpr uint16_t KEY_MOD_SHIFT = 0x4;
constexpr uint16_t KEY_MOD_CTRL = 0x8;
constexpr uint16_t KEY_MOD_ALT = 0x4000;

struct GLEvKeyEntry {
  uint16_t key;
  uint16_t mod;
};

extern GLEvKeyEntry evKeyBuffer[kKeyBufferSize];
extern int32_t evKeyBufferHead;  // next to read
extern int32_t evKeyBufferTail;  // next to write

struct UserKeyEntry {
  uint32_t code;   // virtual-key code
  uint32_t flags;  // bits of glKeyFlags while it is held
};
struct UserKeyList {
  int16_t count;
  const UserKeyEntry* entries;
};
extern uint32_t glKeyFlags;

// The ring code of a key-down's virtual key: 272-286 for F1-F15, 257-266 for the navigation
// keys, 0 for keys that type characters instead.
int32_t SpecialKeyCode(uint32_t vk);
// Stores a code with the modifiers held as of the message being filtered; a full ring loses
// its oldest key.
void StoreKey(int32_t code);

void InitGLKeys();
void ShutdownGLKeys();
int32_t KRdy();
// Waits for a key, pumping messages meanwhile (whatever glProcessSystemEvents says).
int32_t KGet();
int32_t KGetEx();  // code | modifiers << 16
int32_t KPeek();
int32_t KPeekEx();
int32_t KRemove();
int32_t KRemoveEx();
int32_t KBufferEmpty();
void KFlush();
int32_t KShift();
int32_t KCtl();
int32_t KAlt();
void SetGameKeyFlagList(const UserKeyList* keys);
uint32_t GetGameKeyFlags();
