// The display a screen benchmark draws on, as the game has it while a screen is up: the null
// backend at a depth with a virtual clock, a 640 by 480 window, the display, the font layer, the
// stand-in library the build writes and the play port (at 8 bits with a palette spread over the
// colours). Open answers null, or why it could not; the destructor undoes what was done.
#pragma once

#include <cstdint>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "bench_window.h"

class ScreenBenchDisplay {
 public:
  ScreenBenchDisplay() = default;
  ScreenBenchDisplay(const ScreenBenchDisplay&) = delete;
  ScreenBenchDisplay& operator=(const ScreenBenchDisplay&) = delete;
  ~ScreenBenchDisplay() { Close(); }

  // windowClass names the window's class (each benchmark program registers its own once).
  const char* Open(int depth, const char* windowClass) {
    if (!OpenNullBenchBackend(depth)) return "the null backend did not open";
    backend_ = true;
    window_ = OpenBenchMainWindow(windowClass, 16);
    if (window_ == 0 || InitGLDirectDraw(window_, 0, 640, 480, depth) != 1) return "the display did not start";
    display_ = true;
    InitKVBlitter(0);
    InitKvLibProcessing(10, 1);
    InitGLFont(40, 40);
    library_ = true;
    if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) return "the stand-in library did not open";
    URSetMax(0, 0, 640, 480);
    URSetOrigin(0, 0);
    URClear(0);
    SetOffscreenAllocation(8);
    gpPlayOffport = AllocateOffport2(640, 480, depth);
    if (gpPlayOffport == nullptr) return "the play port could not be made";
    if (depth == 8) {
      palette_ = CreateKVPalette(256, 0);
      auto* p = static_cast<KVPalette*>(LockMPHandle(palette_, 1));
      for (int i = 0; i < 256; ++i)
        KVPaletteEntries(p)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
      LockMPHandle(palette_, 0);
      SetMPRefHandleCount(palette_, 3);
      SetOffportPalette(gpPlayOffport, palette_);
      SetOffportPalette(&GamelibOffport, palette_);
    }
    InitKVBlitter(depth);
    return nullptr;
  }

  plat::HWND window() const { return window_; }

  void Close() {
    if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
    gpPlayOffport = nullptr;
    if (library_) {
      ShutdownGLFont();
      ShutdownKvLibProcessing();
    }
    if (display_) ShutdownGLDirectDraw();
    if (backend_) plat::CloseBackend();
    if (palette_ != nullptr) DeallocMPHandle(palette_);
    palette_ = nullptr;
    library_ = display_ = backend_ = false;
    window_ = 0;
  }

 private:
  plat::HWND window_ = 0;
  MPRefHandle palette_ = nullptr;
  bool backend_ = false;
  bool display_ = false;
  bool library_ = false;
};
