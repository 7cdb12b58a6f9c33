// Accelerator tables: key combinations that become WM_COMMAND messages instead of keys.
#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace plat {

struct AcceleratorTable;
using HACCEL = AcceleratorTable*;

constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

struct ACCEL {
  uint8_t fVirt;  // FVIRTKEY: `key` is a virtual key; else a character code
  uint16_t key;
  uint16_t cmd;
};

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
// A table that lives to the program's end (a loaded resource's): DestroyAcceleratorTable leaves
// it alone, so callers may keep its handle however often they load it.
HACCEL CreateSharedAcceleratorTable(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// The table's entries (at most `size` copied into `out` when it is not null); the entry count.
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int size);
// For a key-down (or, for character entries, a WM_CHAR) matching an entry with exactly its
// Shift, Ctrl and Alt state as of the message, sends WM_COMMAND (command in the low word, 1 in
// the high word) to `hwnd` and returns 1; the caller then neither translates nor dispatches
// the message, so the key types no character. Else 0.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace plat
