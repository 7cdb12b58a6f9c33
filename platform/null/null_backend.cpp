/*
 * Stands in for a window system so that tests can drive the program. The functions behind
 * kNullBackend are what the platform calls; those in plat::null inject input through the shared
 * Input functions or read back what happened. Both sides share one NullState: its plain fields are
 * used under its mutex, and the present count is atomic. Opening the backend resets that state, so
 * a message box answer or a forced lock failure must be set after opening.
 */
#include "platform/null/null_backend.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

struct NullState {
  std::mutex mutex;
  int boxes = 0;
  null::MessageBoxRecord lastBox;
  int answer = IDOK;
  // Atomic, so Pump can count and PresentCount can read without taking the mutex.
  std::atomic<int> presents{0};
  bool cursorVisible = true;
};

NullState& N() {
  // Allocated once and not deleted, so calls made while static objects are being destroyed still
  // find a live mutex.
  static NullState* n = new NullState;
  return *n;
}

bool Open(const DisplayConfig&) {
  NullState& n = N();
  {
    std::lock_guard<std::mutex> lock(n.mutex);
    n.boxes = 0;
    n.lastBox = {};
    n.answer = IDOK;
    n.cursorVisible = true;
  }
  // Counting restarts here, so a test compares PresentCount only within one opening.
  n.presents.store(0);
  detail::SetSurfaceLockFailure(false);
  // No other program competes for the keyboard.
  InputFocus(true);
  return true;
}

// Clears a failure forced through FailSurfaceLocks so it does not outlast this backend.
void Close() { detail::SetSurfaceLockFailure(false); }

// Adds at most one present per call, however many changes were drawn since the previous pump.
void Pump() {
  // Presenting is a copy nobody sees: count it, so tests can tell the screen changed.
  if (TakeFramebufferDirty()) N().presents.fetch_add(1);
}

void Wait(uint32_t ms) { detail::WaitForQueue(ms); }

void ShowCursorNull(bool visible) {
  std::lock_guard<std::mutex> lock(N().mutex);
  N().cursorVisible = visible;
}

// Returns at once with the preset answer instead of waiting for a user. The record holds its own
// strings, so the caller's text may go away afterwards.
int Box(const char* text, const char* caption, uint32_t type) {
  NullState& n = N();
  std::lock_guard<std::mutex> lock(n.mutex);
  ++n.boxes;
  n.lastBox = null::MessageBoxRecord{text, caption, type};
  return n.answer;
}

bool ModeSupported(int width, int height, int depth) {
  return width == kScreenWidth && height == kScreenHeight && (depth == 8 || depth == 16);
}

// What a US keyboard types for a key, with Shift held or not.
std::string UsText(uint32_t vk, bool shift) {
  // Letter key codes equal the capital letters, so only the unshifted case is converted: 'C' - 'A'
  // + 'a' gives 'c'.
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') {
    // Indexed by the digit itself, so it starts with the character above 0: Shift and '2' give
    // kShifted[2], '@'.
    static constexpr char kShifted[] = ")!@#$%^&*(";
    return std::string(1, shift ? kShifted[vk - '0'] : static_cast<char>(vk));
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return std::string(1, static_cast<char>('0' + vk - VK_NUMPAD0));
  struct Oem {
    uint32_t vk;
    char plain, shifted;
  };
  static constexpr Oem kOem[] = {
      {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},
      {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'},
      {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
      {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
      {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
  };
  for (const Oem& o : kOem)
    if (o.vk == vk) return std::string(1, shift ? o.shifted : o.plain);
  // A key that types nothing, such as an arrow, yields empty text.
  return {};
}

}  // namespace

const Backend kNullBackend = {
    "null", Open, Close, Pump, Wait, detail::WakeQueue, ShowCursorNull, nullptr, Box, ModeSupported,
};

namespace null {

// The modifiers are read before this key is reported, so a test must press Shift before the letter
// it should change and release it afterwards. The bit 0x8000 means the key is down now.
void KeyDown(uint32_t vk) {
  const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool ctrlOrAlt =
      (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
  InputKey(vk, true, ctrlOrAlt ? std::string() : UsText(vk, shift));
}

void KeyUp(uint32_t vk) { InputKey(vk, false); }

void KeyPress(uint32_t vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void KeyDownWithText(uint32_t vk, std::string_view text) { InputKey(vk, true, text); }
void TypeText(std::string_view text) { InputText(text); }
void MouseMove(int x, int y) { InputMouseMove(x, y); }
void Button(plat::MouseButton button, bool down, int x, int y) {
  InputMouseButton(button, down, x, y);
}
void Click(plat::MouseButton button, int x, int y) {
  InputMouseButton(button, true, x, y);
  InputMouseButton(button, false, x, y);
}
void Close() { InputClose(); }
void Focus(bool active) { InputFocus(active); }

int MessageBoxCount() {
  std::lock_guard<std::mutex> lock(N().mutex);
  return N().boxes;
}

// Returns a copy made under the lock, because a later box may replace the strings.
MessageBoxRecord LastMessageBox() {
  std::lock_guard<std::mutex> lock(N().mutex);
  return N().lastBox;
}

void SetMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(N().mutex);
  N().answer = answer;
}

int PresentCount() { return N().presents.load(); }

bool CursorVisible() {
  std::lock_guard<std::mutex> lock(N().mutex);
  return N().cursorVisible;
}

// Stays in force until called with false, or until the backend opens or closes.
void FailSurfaceLocks(bool fail) { detail::SetSurfaceLockFailure(fail); }

bool WritePng(const std::string& path) {
  // Copied before the file work starts, so the image is a single snapshot however long the writing
  // takes.
  const std::vector<uint32_t> pixels = CaptureFramebuffer();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  // Built before setjmp, so an error jump out of the row loop does not skip its construction and
  // the early return still frees it.
  std::vector<uint8_t> row(static_cast<size_t>(kScreenWidth) * 3);
  // libpng reports errors by jumping back here with a nonzero value, which covers every png call
  // below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233 becomes
      // the bytes 0x11, 0x22, 0x33.
      const uint32_t p = pixels[static_cast<size_t>(y) * kScreenWidth + x];
      row[3 * x] = static_cast<uint8_t>(p >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only at this point, so a full disk can still turn the result into
  // false.
  return std::fclose(f) == 0;
}

uint64_t FramebufferHash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  // Held until the return, so format, pixels and palette are read under one hold of the mutex.
  FramebufferLock lock(FramebufferMutex());
  const PixelFormat f = GetDisplayFormat();
  // Counts bytes, not pixels: two per pixel at depth 16, one at 8. Stepping rows by the pitch but
  // reading only this many keeps padding out of the hash.
  const int rowBytes = kScreenWidth * f.depth / 8;
  const uint8_t* bits = FramebufferBits();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < rowBytes; ++x) mix(bits[y * FramebufferPitch() + x]);
  if (f.depth == 8) {
    PALETTEENTRY pal[256];
    GetHardwarePalette(0, 256, pal);
    // The same indices look different under another palette, so the colours count too; the flags
    // byte of an entry does not.
    for (const PALETTEENTRY& e : pal) {
      mix(e.peRed);
      mix(e.peGreen);
      mix(e.peBlue);
    }
  }
  return h;
}

}  // namespace null
}  // namespace plat
