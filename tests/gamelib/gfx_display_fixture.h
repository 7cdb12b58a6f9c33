// Shared by the drawing tests that need a display: the null backend open at a chosen format,
// the library's display started on a main window, and every piece of drawing state put back
// afterwards so that tests do not see each other's ports, clips or modes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/path_translation.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"

inline void ResetDrawingState() {
  ActivateOffport(nullptr);
  ShutdownOffportManager();
  ShutdownGLDirectDraw();
  ShutDownKVBlitter();
  SetOffscreenAllocation(0);
  SetDClip(nullptr);
  glPixDepth = glPixFormat = glUsePixDepth = glUsePixFormat = 0;
  glRedMask = glGreenMask = glBlueMask = glAlphaMask = 0;
  bExclusive = 0;
  GameHWnd = 0;
}

// The pixel at (x, y) of a port: the palette index at 8 bits, the 16-bit word at 16.
inline uint32_t OffportPixel(const Offport* port, int x, int y) {
  const uint8_t* row = port->base + static_cast<ptrdiff_t>(y) * port->rowBytes;
  if (port->depth == 8) return row[x];
  uint16_t v;
  std::memcpy(&v, row + 2 * x, 2);
  return v;
}

// A palette of 256 entries, entry i being colour(i) (a KVRGB), with `references` references.
template <typename Colour>
MPRefHandle MakeTestPalette(const Colour& colour, int references) {
  MPRefHandle palette = CreateKVPalette(256, 0);
  auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
  for (int i = 0; i < 256; ++i) KVPaletteEntries(p)[i] = colour(i);
  LockMPHandle(palette, 0);
  SetMPRefHandleCount(palette, references);
  return palette;
}

// A port of plain memory of the size and depth; at 8 bits it and the screen's port take the
// palette. Null when it cannot be made.
inline Offport* MemoryPort(int width, int height, int depth, MPRefHandle palette) {
  SetOffscreenAllocation(8);
  Offport* port = AllocateOffport2(width, height, depth);
  if (port != nullptr && depth == 8) {
    SetOffportPalette(port, palette);
    SetOffportPalette(&GamelibOffport, palette);
  }
  return port;
}

class GfxDisplayTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ResetDrawingState();
  }
  void TearDown() override {
    ResetDrawingState();
    GLErrLogLevel = 0;
    plat::SetProgramFolder("");
    NullBackendTest::TearDown();
  }

  // Opens the null display at the format, makes a main window and starts the library's display
  // on it (windowed unless asked), with the blitter set up for the display's depth.
  void Start(int depth, bool rgb555 = false, bool exclusive = false) {
    OpenDisplay(depth, rgb555);
    window = RecordingWindow::Create();
    ASSERT_NE(window, 0);
    ASSERT_EQ(InitGLDirectDraw(window, exclusive ? 1 : 0, 640, 480, depth), 1);
    InitKVBlitter(0);
  }

  // The library's log, switched on with the given bits, written into a temporary program folder.
  void LogTo(uint32_t bits) {
    plat::SetProgramFolder(logFolder.path());
    GLErrLogLevel = GL_LOG_ON | bits;
  }
  std::string Log() const { return ReadWholeFile(logFolder / "err.log"); }

  plat::HWND window = 0;
  TempFolder logFolder;
};
