#include "platform/display.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace plat {
namespace {

constexpr int kMaxBytesPerPixel = 2;

struct Display {
  std::recursive_mutex mutex;
  PixelFormat format;
  int pitch = kScreenWidth * 2;
  alignas(64) std::array<uint8_t, kScreenWidth * kScreenHeight * kMaxBytesPerPixel> pixels{};
  std::array<PALETTEENTRY, 256> palette{};
  std::array<uint32_t, 256> lut8{};
  std::array<uint32_t, 65536> lut16{};
  std::atomic<bool> dirty{false};
  std::atomic<int> screenLocks{0};
  std::atomic<uint32_t> generation{0};
};

uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }
uint32_t Widen6(uint32_t c) { return (c << 2) | (c >> 4); }

void BuildLut16(Display& d) {
  const bool is565 = d.format.greenMask == 0x07E0;
  for (uint32_t p = 0; p < 65536; ++p) d.lut16[p] = Pixel16ToRGB(static_cast<uint16_t>(p), is565);
}

void BuildLut8(Display& d, int start, int count) {
  for (int i = start; i < start + count; ++i) {
    const PALETTEENTRY& e = d.palette[i];
    d.lut8[i] = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
  }
}

// The twenty colours the system keeps in the first and last ten entries of an 8-bit palette.
constexpr std::array<PALETTEENTRY, 20> kStaticColours = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

void DefaultPalette(Display& d) {
  d.palette.fill(PALETTEENTRY{0, 0, 0, 0});
  for (int i = 0; i < 10; ++i) {
    d.palette[i] = kStaticColours[i];
    d.palette[246 + i] = kStaticColours[10 + i];
  }
  BuildLut8(d, 0, 256);
}

// Lives for the program: timer and film threads may outlast main.
Display& D() {
  static Display* d = [] {
    auto* p = new Display;
    BuildLut16(*p);
    DefaultPalette(*p);
    return p;
  }();
  return *d;
}

}  // namespace

uint32_t Pixel16ToRGB(uint16_t p, bool is565) {
  if (is565)
    return (Widen5(p >> 11) << 16) | (Widen6((p >> 5) & 63) << 8) | Widen5(p & 31);
  return (Widen5((p >> 10) & 31) << 16) | (Widen5((p >> 5) & 31) << 8) | Widen5(p & 31);
}

PixelFormat GetDisplayFormat() {
  Display& d = D();
  FramebufferLock lock(d.mutex);
  return d.format;
}

bool SetDisplayFormat(const PixelFormat& f) {
  const bool ok8 = f.depth == 8;
  const bool ok565 = f.depth == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 &&
                     f.blueMask == 0x001F;
  const bool ok555 = f.depth == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 &&
                     f.blueMask == 0x001F;
  if (!ok8 && !ok565 && !ok555) return false;
  Display& d = D();
  {
    FramebufferLock lock(d.mutex);
    d.format = ok8 ? PixelFormat8() : f;
    d.format.alphaMask = 0;
    d.pitch = kScreenWidth * (f.depth / 8);
    d.pixels.fill(0);
    if (!ok8) BuildLut16(d);
  }
  d.generation.fetch_add(1);
  d.dirty.store(true);
  return true;
}

uint32_t DisplayModeGeneration() { return D().generation.load(); }

uint8_t* FramebufferBits() { return D().pixels.data(); }
int FramebufferPitch() { return D().pitch; }
std::recursive_mutex& FramebufferMutex() { return D().mutex; }

void MarkFramebufferDirty() { D().dirty.store(true); }
bool TakeFramebufferDirty() { return D().dirty.exchange(false); }
void AddScreenLock(int delta) { D().screenLocks.fetch_add(delta); }
int ScreenLockCount() { return D().screenLocks.load(); }

void SetHardwarePalette(int start, int count, const PALETTEENTRY* entries) {
  if (start < 0 || count <= 0 || start >= 256) return;
  count = std::min(count, 256 - start);
  Display& d = D();
  {
    FramebufferLock lock(d.mutex);
    for (int i = 0; i < count; ++i) d.palette[start + i] = entries[i];
    BuildLut8(d, start, count);
  }
  d.dirty.store(true);
}

void GetHardwarePalette(int start, int count, PALETTEENTRY* entries) {
  if (start < 0 || count <= 0 || start >= 256) return;
  count = std::min(count, 256 - start);
  Display& d = D();
  FramebufferLock lock(d.mutex);
  for (int i = 0; i < count; ++i) entries[i] = d.palette[start + i];
}

void ConvertFramebuffer(uint32_t* out, int outPitch) {
  Display& d = D();
  FramebufferLock lock(d.mutex);
  if (d.format.depth == 8) {
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* src = d.pixels.data() + y * d.pitch;
      uint32_t* dst = out + static_cast<ptrdiff_t>(y) * outPitch;
      for (int x = 0; x < kScreenWidth; ++x) dst[x] = d.lut8[src[x]];
    }
  } else {
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* src = d.pixels.data() + y * d.pitch;
      uint32_t* dst = out + static_cast<ptrdiff_t>(y) * outPitch;
      for (int x = 0; x < kScreenWidth; ++x) {
        uint16_t p;
        std::memcpy(&p, src + 2 * x, 2);
        dst[x] = d.lut16[p];
      }
    }
  }
}

std::vector<uint32_t> CaptureFramebuffer() {
  std::vector<uint32_t> out(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  ConvertFramebuffer(out.data(), kScreenWidth);
  return out;
}

uint32_t FramebufferPixelRGB(int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  Display& d = D();
  FramebufferLock lock(d.mutex);
  const uint8_t* row = d.pixels.data() + y * d.pitch;
  if (d.format.depth == 8) return d.lut8[row[x]];
  uint16_t p;
  std::memcpy(&p, row + 2 * x, 2);
  return d.lut16[p];
}

void ResetDisplay() {
  SetDisplayFormat(PixelFormat565());
  Display& d = D();
  {
    FramebufferLock lock(d.mutex);
    DefaultPalette(d);
  }
  d.screenLocks.store(0);
  d.dirty.store(false);
}

}  // namespace plat
