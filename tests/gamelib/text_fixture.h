// Shared by the text tests: the font layer started as the game starts it, a drawing port of a
// chosen depth with the draw clip on it, a test palette, and pixel reads.
#pragma once

#include <cstring>

#include "font_fixture.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/text/fonts.h"
#include "gfx_display_fixture.h"

class TextTest : public GfxDisplayTest {
 public:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Start(16));
    ASSERT_EQ(InitGLFont(40, 40), 1);
    // The fixture's own reference only: ports come and go.
    palette = MakeTestPalette(
        [](int i) { return KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5), 0}; }, 1);
  }
  void TearDown() override {
    FSetTranslationTable(nullptr);
    ShutdownGLFont();
    ActivateOffport(nullptr);
    if (port != nullptr) DisposeOffport2(port);
    for (MPHandle h : fonts) DeallocMPHandle(h);
    DeallocMPHandle(palette);
    gTabStopWidth = 48;
    GfxDisplayTest::TearDown();
  }

  // A memory port of the size and depth, active, clipped to itself, cleared to `fill`.
  void UsePort(int depth, int width = 200, int height = 100, uint32_t fill = 7) {
    ActivateOffport(nullptr);
    if (port != nullptr) DisposeOffport2(port);
    SetOffscreenAllocation(8);
    port = AllocateOffport2(width, height, depth);
    ASSERT_NE(port, nullptr);
    if (depth == 8) SetOffportPalette(port, palette);
    ActivateOffport(port);
    SetDClip(&port->clipRect);
    InitKVBlitter(depth << 16 | 8);
    auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
    FSetPalette(p);
    LockMPHandle(palette, 0);
    DRect(0, 0, width, height, fill);
  }

  uint32_t Pixel(int x, int y) const {
    return PixelOf(port, x, y);
  }
  static uint32_t PixelOf(const Offport* port, int x, int y) {
    return OffportPixel(port, x, y);
  }

  // The 16-bit word a palette index draws as.
  uint32_t Word(uint32_t index) const { return KVPaletteWords(_FPalette)[index]; }

  MPHandle Select(const TestFont& f) {
    fonts.push_back(FontHandle(BuildTestFont(f).bytes));
    FSetFont(fonts.back());
    return fonts.back();
  }

  MPHandle palette = nullptr;
  Offport* port = nullptr;
  std::vector<MPHandle> fonts;
};
