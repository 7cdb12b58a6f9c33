/*
 * Builds accelerator tables as copies of the caller's entries and turns matching key messages into
 * WM_COMMAND. A handle is a plain pointer to its table: a private table is freed by the destroy
 * call, while a shared one is owned by a list that lasts until the program ends. The mutex guards
 * additions to that list; reading a table through its handle takes no lock.
 */
#include "platform/accelerators.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/windows.h"

namespace plat {

struct AcceleratorTable {
  std::vector<ACCEL> entries;
  bool shared = false;
};

namespace {

// Shared tables, kept (and so reachable) to the program's end.
std::mutex sharedMutex;
std::vector<std::unique_ptr<AcceleratorTable>>& SharedTables() {
  static std::vector<std::unique_ptr<AcceleratorTable>> tables;
  return tables;
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  return new AcceleratorTable{std::vector<ACCEL>(entries, entries + count), false};
}

HACCEL CreateSharedAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<AcceleratorTable>(
      AcceleratorTable{std::vector<ACCEL>(entries, entries + count), true});
  std::lock_guard<std::mutex> lock(sharedMutex);
  // Growing the vector moves the owning pointers but not the tables they own, so handles given out
  // earlier stay valid.
  SharedTables().push_back(std::move(table));
  return SharedTables().back().get();
}

bool DestroyAcceleratorTable(HACCEL table) {
  if (table && table->shared) return true;
  delete table;
  return table != nullptr;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int size) {
  if (!table) return 0;
  const int n = static_cast<int>(table->entries.size());
  if (out) {
    for (int i = 0; i < n && i < size; ++i) out[i] = table->entries[static_cast<size_t>(i)];
  }
  // The full count, even when `size` let fewer through, so a caller can pass a null `out` first to
  // learn how much room it needs.
  return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
  if (!table || !msg || !IsWindow(hwnd)) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR;
  if (!keyDown && !character) return 0;
  uint8_t state = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) state |= FSHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) state |= FCONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) state |= FALT;
  for (const ACCEL& a : table->entries) {
    const bool virt = (a.fVirt & FVIRTKEY) != 0;
    if (virt != keyDown || a.key != msg->wParam) continue;
    // Modifiers must match exactly: an entry with FCONTROL alone (0x08) fails while Shift is also
    // down, because `state` is then 0x0C. Character entries skip this test.
    if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != state) continue;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace plat
