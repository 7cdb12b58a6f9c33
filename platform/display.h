// The screen: one 640 by 480 framebuffer at 8 bits (indices into the hardware palette) or 16
// bits (5-6-5, or 5-5-5 where the backend offers it), which the backend presents. Drawing into it
// happens on the main thread through the primary surface (ddraw.h) or GDI copies to a window
// (gdi.h); other threads that copy into it (film players) hold FramebufferLock while they do.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win_types.h"

namespace plat {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct PixelFormat {
  int depth = 16;  // 8 or 16
  uint32_t redMask = 0xF800;
  uint32_t greenMask = 0x07E0;
  uint32_t blueMask = 0x001F;
  uint32_t alphaMask = 0;
};

inline PixelFormat PixelFormat8() { return PixelFormat{8, 0, 0, 0, 0}; }
inline PixelFormat PixelFormat565() { return PixelFormat{}; }
inline PixelFormat PixelFormat555() { return PixelFormat{16, 0x7C00, 0x03E0, 0x001F, 0}; }

// The current format of the framebuffer.
PixelFormat GetDisplayFormat();
// Changes the framebuffer's format (the mode switch); the pixels become 0. Only depths 8 and
// 16 with 5-6-5 or 5-5-5 masks exist.
bool SetDisplayFormat(const PixelFormat& format);
// True when the backend can show that format at 640 by 480.
bool DisplayModeSupported(int width, int height, int depth);
// The 16-bit layout the open backend offers (5-6-5 unless asked for 5-5-5).
PixelFormat NativeFormat16();
// Counts mode switches, so surfaces made before one know they are lost.
uint32_t DisplayModeGeneration();

// Pixel memory and row pitch in bytes. The memory moves only on a mode switch.
uint8_t* FramebufferBits();
int FramebufferPitch();
std::recursive_mutex& FramebufferMutex();
using FramebufferLock = std::lock_guard<std::recursive_mutex>;

// Something changed the screen: the backend presents it at its next chance.
void MarkFramebufferDirty();
bool TakeFramebufferDirty();
// Screen locks held through the primary surface: while any is held, every present chance
// presents, since drawing may be going on.
void AddScreenLock(int delta);
int ScreenLockCount();

// The hardware palette of the 8-bit mode (256 entries; 16-bit mode ignores it). Setting it
// recolours the whole screen.
void SetHardwarePalette(int start, int count, const PALETTEENTRY* entries);
void GetHardwarePalette(int start, int count, PALETTEENTRY* entries);

// The framebuffer as 0x00RRGGBB words, through per-format lookup tables: 8-bit through the
// palette, 16-bit with each channel widened by repeating its high bits. `out` has room for
// kScreenHeight rows of `outPitch` words. Takes the framebuffer lock.
void ConvertFramebuffer(uint32_t* out, int outPitch);
std::vector<uint32_t> CaptureFramebuffer();
// One pixel as 0x00RRGGBB.
uint32_t FramebufferPixelRGB(int x, int y);
// The colour of a 16-bit pixel of the given masks, channels widened to 8 bits.
uint32_t Pixel16ToRGB(uint16_t pixel, bool is565);

// Back to the start state: 16-bit 5-6-5, black, the default palette, nothing dirty.
void ResetDisplay();

}  // namespace plat
