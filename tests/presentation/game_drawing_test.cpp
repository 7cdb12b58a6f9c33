// The game's drawing layer: surfaces and their slots, the clip and every clipped primitive,
// the column runs of the relief renderers, the shaded line, the application palette, and a
// card of primitives that must draw the same pixels at 8 bits and at 5-6-5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "game_surfaces_teardown.h"

namespace game_drawing_test {

class GameDrawing : public GfxDisplayTest {
 protected:
  void TearDown() override {
    Finish();
    GfxDisplayTest::TearDown();
  }

  // Frees what a case made, so that the next case of a table starts afresh.
  void Finish() {
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    for (Offport* p : own_) DisposeOffport2(p);
    own_.clear();
    hMainWnd = 0;
    hPalApp = nullptr;
    hPalOld = nullptr;
    mainWndHDC = nullptr;
    ResetDrawingState();
  }

  // The display at the depth, the default game palette installed, new ports in plain memory.
  void Begin(int depth) {
    Start(depth);
    UseGamePalette(window);
  }

  // Builds slot n at w by h over a new port, makes it active and clears it to `fill`.
  void Surface(int n, int w, int h, int fill = 0) {
    ASSERT_EQ(BuildWinGSurface(n, w, h, nullptr), 1);
    SetActiveSurface(n);
    for (int y = 0; y < h; ++y) std::memset(dib[n].pixels + y * dib[n].nextLine, fill, static_cast<size_t>(dib[n].nextLine));
  }

  static uint32_t At(int n, int x, int y) {
    const uint8_t* p = dib[n].pixels + y * dib[n].nextLine;
    if (dib[n].pOffport->depth == 8) return p[x];
    uint16_t v;
    std::memcpy(&v, p + 2 * x, 2);
    return v;
  }

  // The rows of column x that differ from `fill`.
  static std::vector<int> PaintedRows(int n, int x, uint32_t fill = 0) {
    std::vector<int> rows;
    for (int y = 0; y < dib[n].h; ++y) {
      if (At(n, x, y) != fill) rows.push_back(y);
    }
    return rows;
  }

  static int CountDifferent(int n, uint32_t fill) {
    int count = 0;
    for (int y = 0; y < dib[n].h; ++y)
      for (int x = 0; x < dib[n].w; ++x) count += At(n, x, y) != fill ? 1 : 0;
    return count;
  }

  std::vector<Offport*> own_;
};

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

TEST_F(GameDrawing, ColumnRunsPaintBelowTheOcclusionLineOnly) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    Begin(depth);
    Surface(1, 16, 128);
    fastClpX1 = 0;
    fastClpY1 = 0;
    fastClpX2 = 16;
    fastClpY2 = 128;
    auto run = depth == 8 ? DrawColumnRun8 : DrawColumnRun16;
    highestY[3] = 1280;
    run(3, 100, 10, 77);
    EXPECT_EQ(PaintedRows(1, 3), Range(90, 100));
    EXPECT_EQ(highestY[3], 90);
    run(3, 95, 10, 77);
    EXPECT_EQ(PaintedRows(1, 3), Range(85, 100));
    EXPECT_EQ(highestY[3], 85);
    run(3, 95, 3, 77);  // wholly hidden behind what is drawn
    EXPECT_EQ(PaintedRows(1, 3), Range(85, 100));
    EXPECT_EQ(highestY[3], 85);
    EXPECT_EQ(At(1, 3, 90), 77u);
    // The fast clip's top cuts the run; a column outside it is left alone.
    fastClpY1 = 20;
    highestY[5] = 1280;
    run(5, 30, 40, 9);
    EXPECT_EQ(PaintedRows(1, 5), Range(20, 30));
    EXPECT_EQ(highestY[5], 20);
    run(16, 30, 5, 9);
    run(-1, 30, 5, 9);
    EXPECT_EQ(CountDifferent(1, 0), 16 + 11);
    Finish();
  }
}

// A renderer whose fast clip is wider than the occlusion line, or whose run starts below the
// surface, must not write past either.
TEST_F(GameDrawing, ColumnRunsStayWithinTheOcclusionLineAndTheSurface) {
  Begin(8);
  Surface(1, 16, 64);
  fastClpX1 = -5000;
  fastClpX2 = 5000;
  fastClpY1 = -5000;
  for (int x : {-1, 1280, 1281, 4000}) DrawColumnRun8(x, 40, 10, 5);
  EXPECT_EQ(CountDifferent(1, 0), 0);
  highestY[2] = 1280;
  DrawColumnRun8(2, 200, 170, 5);  // rows 30 to 200, of which 30 to 63 exist
  EXPECT_EQ(PaintedRows(1, 2), Range(30, 63));
  highestY[4] = 1280;
  DrawColumnRun8(4, 10, 40, 5);  // rows -30 to 10
  EXPECT_EQ(PaintedRows(1, 4), Range(0, 10));
  EXPECT_EQ(CountDifferent(1, 0), 34 + 11);
}

TEST_F(GameDrawing, ShadedLineLowersTheShadeByFourAndKeepsTheRamp) {
  Begin(8);
  Surface(1, 16, 8);
  const struct {
    int before;
    int after;
  } cases[] = {{8 * 5 + 2, 8 * 5 + 0}, {8 * 20 + 7, 8 * 20 + 3}, {8 * 3 + 4, 8 * 3 + 0}, {8 * 31 + 5, 8 * 31 + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    for (int x = 0; x < 16; ++x) dib[1].pixels[2 * dib[1].nextLine + x] = static_cast<uint8_t>(c.before);
    ShadeClipLine(0, 2, 15, 2, 0, 4, 0, 12, 8);
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(At(1, x, 2), static_cast<uint32_t>(x >= 4 && x < 12 ? c.after : c.before)) << x;
    }
  }
  // A diagonal takes one pixel per step of its longer axis, end points included.
  Surface(1, 16, 8, 8 * 9 + 6);
  ShadeClipLine(0, 0, 7, 3, 0, 0, 0, 16, 8);
  EXPECT_EQ(CountDifferent(1, 8 * 9 + 6), 8);
  EXPECT_EQ(At(1, 0, 0), 8u * 9 + 2);
  EXPECT_EQ(At(1, 7, 3), 8u * 9 + 2);
  // A clip beyond the surface is cut to it.
  ShadeClipLine(-20, 7, 40, 7, 0, -100, -100, 100, 100);
  EXPECT_EQ(CountDifferent(1, 8 * 9 + 6), 8 + 16);
}

TEST_F(GameDrawing, ClipRectFillsShadesOrRefuses) {
  Begin(16);
  Surface(1, 32, 16, 0x55);
  SetClipRect(4, 2, 20, 10);
  const uint32_t grey = At(1, 0, 0);
  EXPECT_EQ(ClipRect(10, 5, 0, 4, 12, 1), 0);
  EXPECT_EQ(ClipRect(10, 5, 4, 0, 12, 1), 0);
  EXPECT_EQ(ClipRect(30, 5, 4, 4, 12, 1), 0);  // wholly right of the clip
  EXPECT_EQ(CountDifferent(1, grey), 0);

  // Colour -3 in mode 0 darkens by level 3: the same pixels as the library's darkening.
  ASSERT_EQ(ClipRect(0, 0, 8, 4, -3, 0), 1);
  Offport* ref = AllocateOffport2(32, 16, 16);
  ASSERT_NE(ref, nullptr);
  own_.push_back(ref);
  for (int y = 0; y < 16; ++y) std::memset(ref->base + y * ref->rowBytes, 0x55, static_cast<size_t>(ref->rowBytes));
  PushActiveOffport(ref);
  PushDClip();
  SetDClip(&ref->clipRect);
  DEffectRect(4, 2, 8, 4, 3, 0, 1);
  PopDClip();
  PopActiveOffport();
  int darker = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint16_t want;
      std::memcpy(&want, ref->base + y * ref->rowBytes + 2 * x, 2);
      EXPECT_EQ(At(1, x, y), want) << x << "," << y;
      darker += want != grey ? 1 : 0;
    }
  }
  EXPECT_EQ(darker, 4 * 2);  // only the part inside the clip
  EXPECT_LT(plat::Pixel16ToRGB(static_cast<uint16_t>(At(1, 5, 3)), true) & 0xFF,
            plat::Pixel16ToRGB(static_cast<uint16_t>(grey), true) & 0xFF);

  // Mode 1 fills with the palette colour, mapped to the port's pixels.
  ASSERT_EQ(ClipRect(20, 10, 10, 10, 255, 1), 1);
  EXPECT_EQ(At(1, 23, 11), 0xFFFFu);
  EXPECT_EQ(At(1, 24, 11), grey);
  EXPECT_EQ(At(1, 23, 12), grey);
}

TEST_F(GameDrawing, ShadingIsForDeeperPortsOnly) {
  Begin(8);
  Surface(1, 16, 16, 43);
  EXPECT_EQ(ClipRect(0, 0, 16, 16, -3, 0), 1);
  EXPECT_EQ(ClipRect(0, 0, 16, 16, 2, 0), 1);
  ClipHighlightHLine(0, 3, 16, -1);
  EXPECT_EQ(CountDifferent(1, 43), 0);
  ClipHighlightHLine(0, 3, 16, 9);
  EXPECT_EQ(CountDifferent(1, 43), 16);
}

TEST_F(GameDrawing, HollowRectLeavesOpenTheSidesTheClipCut) {
  Begin(8);
  Surface(1, 32, 32);
  SetClipRect(0, 0, 20, 32);
  ClipHollowRect(10, 5, 20, 10, 60, 0);  // crosses the right edge at 20
  EXPECT_EQ(PaintedRows(1, 10), Range(5, 14));  // left edge
  EXPECT_EQ(PaintedRows(1, 19), (std::vector<int>{5, 14}));  // top and bottom only
  for (int x = 20; x < 32; ++x) EXPECT_TRUE(PaintedRows(1, x).empty()) << x;
  EXPECT_EQ(CountDifferent(1, 0), 10 + 2 * 9);

  // A bevel: raised (colour 0) lights the top and left edges, sunken the other two.
  const struct {
    int colour;
    uint32_t topLeft;
    uint32_t bottomRight;
  } bevels[] = {{0, 255, 0}, {1, 0, 255}};
  for (const auto& b : bevels) {
    Surface(1, 32, 32, 100);
    ClipHollowRect(2, 2, 6, 5, b.colour, 2);
    EXPECT_EQ(At(1, 4, 2), b.topLeft);
    EXPECT_EQ(At(1, 2, 4), b.topLeft);
    EXPECT_EQ(At(1, 4, 6), b.bottomRight);
    EXPECT_EQ(At(1, 7, 4), b.bottomRight);
    EXPECT_EQ(At(1, 4, 4), 100u);
  }
  Surface(1, 32, 32);
  ClipHollowRect(2, 2, 6, 5, 7, 1);  // no such style
  ClipHollowRect(40, 2, 6, 5, 7, 0);  // nothing inside the clip
  EXPECT_EQ(CountDifferent(1, 0), 0);
}

TEST_F(GameDrawing, ClippedLinesStayInsideTheClip) {
  Begin(8);
  Surface(1, 32, 32);
  SetClipRect(8, 8, 16, 16);
  ClipHLine(0, 10, 32, 5);
  ClipHLine(0, 2, 32, 5);    // row above the clip
  ClipVLine(12, 0, 32, 6);
  ClipVLine(30, 0, 32, 6);   // column right of the clip
  ClipLine(0, 0, 31, 31, 7);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (At(1, x, y) != 0) {
        EXPECT_TRUE(x >= 8 && x < 24 && y >= 8 && y < 24) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(At(1, 8, 10), 5u);
  EXPECT_EQ(At(1, 23, 10), 5u);
  EXPECT_EQ(At(1, 12, 23), 6u);
  EXPECT_EQ(At(1, 20, 20), 7u);
}

TEST_F(GameDrawing, ClipBlitCutsTheSourceWithTheClip) {
  Begin(8);
  Surface(1, 32, 32);
  SetClipRect(4, 4, 20, 20);
  // An 8 by 8 picture whose pixel (x, y) is 16 y + x + 1, with 255 on its diagonal.
  std::vector<uint8_t> pic(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pic[static_cast<size_t>(y * 8 + x)] = x == y ? 255 : static_cast<uint8_t>(16 * y + x + 1);

  EXPECT_EQ(ClipBlit(pic.data(), 1, 2, 8, 8, 8, 1), 1);  // 3 columns and 2 rows hang off
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 4 && x < 9 && y >= 4 && y < 10;
      const uint32_t want = inside ? pic[static_cast<size_t>((y - 2) * 8 + (x - 1))] : 0;
      EXPECT_EQ(At(1, x, y), want) << x << "," << y;
    }
  }

  Surface(1, 32, 32, 9);
  SetClipRect(4, 4, 20, 20);
  EXPECT_EQ(ClipBlit(pic.data(), 2, 2, 8, 8, 8, 0), 1);  // transparent: the diagonal stays 9
  EXPECT_EQ(At(1, 4, 4), 9u);
  EXPECT_EQ(At(1, 5, 4), static_cast<uint32_t>(16 * 2 + 3 + 1));

  const struct {
    int x, y, w, h;
  } nothing[] = {{24, 4, 8, 8}, {40, 4, 8, 8}, {4, 24, 8, 8}, {-8, 4, 8, 8}, {4, -4, 8, 8}, {4, 4, 0, 8}, {4, 4, 8, -1}};
  for (const auto& c : nothing) EXPECT_EQ(ClipBlit(pic.data(), c.x, c.y, c.w, c.h, 8, 1), 0) << c.x << "," << c.y;

  static std::string lastDebug;
  const DebugReceiver old = SetDebugReceiver([](const char* text) { lastDebug = text; });
  EXPECT_EQ(ClipBlit(nullptr, 4, 4, 8, 8, 8, 1), 0);
  SetDebugReceiver(old);
  EXPECT_EQ(lastDebug, "Null Pointer in ClipBlit!");
}

TEST_F(GameDrawing, ClipBlitMapsThroughTheSpritePaletteOnDeeperPorts) {
  Begin(16);
  Surface(1, 8, 8);
  const uint8_t px[4] = {0, 255, 150, 255};
  ASSERT_EQ(ClipBlit(px, 0, 0, 2, 2, 2, 1), 1);
  auto word = [](int index) {
    const PLANET_RGBQUAD q = pfinalPal[index];
    return static_cast<uint32_t>((q.rgbRed >> 3) << 11 | (q.rgbGreen >> 2) << 5 | q.rgbBlue >> 3);
  };
  EXPECT_EQ(At(1, 0, 0), 0u);
  EXPECT_EQ(At(1, 1, 0), 0xFFFFu);
  EXPECT_EQ(At(1, 0, 1), word(150));
}

TEST_F(GameDrawing, SlotsAreHandedOutLowestFirstUntilNineAreUsed) {
  Begin(8);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(GetFreeSurface(), n);
    ASSERT_EQ(BuildWinGSurface(n, 5, 3, nullptr), 1);
  }
  EXPECT_EQ(GetFreeSurface(), -1);
  DestroyWinGSurface(4);
  EXPECT_EQ(GetFreeSurface(), 4);
  // A new port is as wide as a multiple of four; the line table follows its rows.
  EXPECT_EQ(dib[1].w, 8);
  EXPECT_EQ(dib[1].h, 3);
  EXPECT_EQ(dib[1].yTable[2], 2 * dib[1].nextLine);
  EXPECT_EQ(dib[1].yTable[3], 3 * dib[1].nextLine);
  EXPECT_EQ(dib[1].yTable[4], 0);
}

TEST_F(GameDrawing, SurfacesTallerThanTheLineTableAreRefused) {
  Begin(8);
  EXPECT_EQ(BuildWinGSurface(2, 16, 1024, nullptr), 0);
  EXPECT_EQ(dib[2].pOffport, nullptr);
  EXPECT_EQ(BuildWinGSurface(2, 16, 1023, nullptr), 1);
  Offport* tall = AllocateOffport2(4, 2000, 8);
  ASSERT_NE(tall, nullptr);
  own_.push_back(tall);
  EXPECT_EQ(BuildWinGSurface(3, 4, 2000, tall), 0);
  EXPECT_EQ(dib[3].pOffport, nullptr);
  EXPECT_EQ(tall->lockCount, 0);
  // A caller's port is measured by its own rows, not by the size of the window that shows it.
  Offport* play = AllocateOffport2(64, 48, 8);
  ASSERT_NE(play, nullptr);
  own_.push_back(play);
  ASSERT_EQ(BuildWinGSurface(3, 1920, 1080, play), 1);
  EXPECT_EQ(dib[3].w, 64);
  EXPECT_EQ(dib[3].h, 48);
  DestroyWinGSurface(3);
  EXPECT_EQ(BuildWinGSurface(5, 0, 10, nullptr), 0);
  EXPECT_EQ(GetFreeSurface(), 1);
}

TEST_F(GameDrawing, ADestroyedSurfaceDrawsNothing) {
  Begin(8);
  Offport* port = AllocateOffport2(16, 16, 8);
  ASSERT_NE(port, nullptr);
  own_.push_back(port);
  std::memset(port->base, 0, 16 * 16);
  ASSERT_EQ(BuildWinGSurface(1, 16, 16, port), 1);
  SetActiveSurface(1);
  fastClpX2 = 16;
  fastClpY2 = 16;
  ClipHLine(0, 0, 16, 3);
  EXPECT_EQ(port->base[5], 3);
  DestroyWinGSurface(1);
  // The caller's port stays, unlocked; the active surface and its clips are gone.
  EXPECT_EQ(port->lockCount, 0);
  EXPECT_EQ(activeSurface, 0);
  EXPECT_EQ(surfacePtr, nullptr);
  EXPECT_EQ(clipArea.right, 0);
  EXPECT_EQ(fastClpX2, 0);
  std::vector<uint8_t> before(port->base, port->base + 256);
  const uint8_t pic[4] = {1, 2, 3, 4};
  ClipHLine(0, 1, 16, 9);
  ClipVLine(1, 0, 16, 9);
  ClipHollowRect(0, 0, 16, 16, 9, 0);
  EXPECT_EQ(ClipRect(0, 0, 16, 16, 9, 1), 0);
  ClipLine(0, 0, 15, 15, 9);
  ClipBorderLine(0, 0, 15, 15, 9);
  EXPECT_EQ(ClipBlit(pic, 0, 0, 2, 2, 2, 1), 0);
  highestY[1] = 1280;
  DrawColumnRun8(1, 10, 5, 9);
  EXPECT_EQ(std::vector<uint8_t>(port->base, port->base + 256), before);
}

TEST_F(GameDrawing, ClipIsCutToTheSurfaceAndSetsTheLibraryClip) {
  Begin(8);
  Surface(1, 40, 30);
  SetClipRect(-5, 10, 100, 100);
  EXPECT_EQ(clipArea.left, 0);
  EXPECT_EQ(clipArea.top, 10);
  EXPECT_EQ(clipArea.right, 40);
  EXPECT_EQ(clipArea.bottom, 30);
  EXPECT_EQ(_dcleft, 0);
  EXPECT_EQ(_dctop, 10);
  EXPECT_EQ(_dcright, 40);
  EXPECT_EQ(_dcbottom, 30);
  SetActiveSurface(1);
  EXPECT_EQ(clipArea.top, 0);
}

TEST_F(GameDrawing, MatchPalettesKeepsTheStaticColours) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    Begin(depth);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = PLANET_RGBQUAD{50, 60, 70, 0};
    for (int i = 0; i < 20; ++i) SysPal[i] = plat::PALETTEENTRY{static_cast<uint8_t>(i + 1), 2, 3, 0};
    MatchPalettes();
    const uint8_t end0 = depth == 8 ? 1 : 0;
    const uint8_t end255 = depth == 8 ? 20 : 255;
    EXPECT_EQ(logicalPalette.palPalEntry[0].peRed, end0);
    EXPECT_EQ(pfinalPal[0].rgbRed, end0);
    EXPECT_EQ(logicalPalette.palPalEntry[255].peRed, end255);
    EXPECT_EQ(pfinalPal[255].rgbRed, end255);
    EXPECT_EQ(logicalPalette.palPalEntry[255].peBlue, depth == 8 ? 3 : 255);
    EXPECT_EQ(pfinalPal[255].rgbBlue, depth == 8 ? 3 : 255);
    EXPECT_EQ(logicalPalette.palPalEntry[5].peRed, 6);
    EXPECT_EQ(logicalPalette.palPalEntry[250].peRed, 15);
    EXPECT_EQ(logicalPalette.palPalEntry[250].peFlags, 0);
    // The game's own colours go across in GDI order, kept out of colour collapsing.
    EXPECT_EQ(logicalPalette.palPalEntry[100].peRed, 70);
    EXPECT_EQ(logicalPalette.palPalEntry[100].peBlue, 50);
    EXPECT_NE(logicalPalette.palPalEntry[100].peFlags & plat::PC_NOCOLLAPSE, 0);
    Finish();
  }
}

TEST_F(GameDrawing, DefaultPaletteIsRampsBetweenTheStaticColours) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(planetsPal[static_cast<size_t>(i)].rgbRed, kSystemStaticColours[static_cast<size_t>(i)].peRed);
    EXPECT_EQ(planetsPal[static_cast<size_t>(246 + i)].rgbBlue, kSystemStaticColours[static_cast<size_t>(10 + i)].peBlue);
  }
  EXPECT_EQ(planetsPal[0].rgbRed + planetsPal[0].rgbGreen + planetsPal[0].rgbBlue, 0);
  EXPECT_EQ(planetsPal[255].rgbRed & planetsPal[255].rgbGreen & planetsPal[255].rgbBlue, 255);
  // Within each ramp of planet, picture, seat and grey colours (16 to 231) the shades grow
  // brighter; the interface accents above them are single colours.
  for (int ramp = 2; ramp < 29; ++ramp) {
    for (int shade = 1; shade < 8; ++shade) {
      const PLANET_RGBQUAD a = planetsPal[static_cast<size_t>(ramp * 8 + shade - 1)];
      const PLANET_RGBQUAD b = planetsPal[static_cast<size_t>(ramp * 8 + shade)];
      EXPECT_LE(a.rgbRed + a.rgbGreen + a.rgbBlue, b.rgbRed + b.rgbGreen + b.rgbBlue) << ramp << "/" << shade;
    }
  }
}

TEST_F(GameDrawing, PaletteReachesTheScreenAndTheSpritePalette) {
  Begin(8);
  // The static colours this layer keeps are the ones the display reports.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(std::memcmp(&SysPal[i], &kSystemStaticColours[static_cast<size_t>(i)], sizeof SysPal[i]), 0) << i;
  }
  ASSERT_NE(hPalApp, nullptr);
  plat::PALETTEENTRY hw[256];
  plat::GetHardwarePalette(0, 256, hw);
  EXPECT_EQ(hw[150].peRed, planetsPal[150].rgbRed);
  EXPECT_EQ(hw[150].peGreen, planetsPal[150].rgbGreen);
  ASSERT_NE(gpKestraneSpritePalette, nullptr);
  EXPECT_EQ(gpKestraneSpritePalette->colorCount, 256);
  EXPECT_EQ(KVPaletteEntries(gpKestraneSpritePalette)[150].blue, planetsPal[150].rgbBlue);
  pfinalPal[150] = PLANET_RGBQUAD{1, 2, 3, 0};
  EXPECT_EQ(SetRGBPalette(), 1);
  plat::GetHardwarePalette(0, 256, hw);
  EXPECT_EQ(hw[150].peRed, 3);
  EXPECT_EQ(KVPaletteEntries(gpKestraneSpritePalette)[150].red, 3);
  plat::HDC dc = plat::GetDC(window);
  EXPECT_EQ(ReloadCurrentPalette(dc), 1);
  EXPECT_EQ(ReloadCurrentPalette(nullptr), 0);
  plat::ReleaseDC(window, dc);
}

// Every primitive on one card, copied to the screen: the same pixels every run, at 8 bits
// through the application palette and at 5-6-5 through the sprite palette.
TEST_F(GameDrawing, PrimitivesCardHashesAsStored) {
  const struct {
    int depth;
    uint64_t hash;
  } cases[] = {{8, 0x58e0d57aebe5cd2dull}, {16, 0xd68613a998a2d923ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    Begin(c.depth);
    Surface(1, 200, 150, 0);
    ClipRect(0, 0, 200, 150, 212, 1);
    SetClipRect(5, 5, 190, 140);
    ClipRect(10, 10, 60, 40, 150, 1);
    ClipRect(30, 20, 60, 40, -3, 0);
    ClipRect(40, 60, 50, 30, 4, 0);
    ClipHollowRect(100, 10, 60, 40, 20, 0);
    ClipHollowRect(170, 10, 40, 40, 0, 2);
    ClipHollowRect(110, 60, 40, 30, 1, 2);
    DrawRoundBorder(20, 100, 60, 40, 1);
    ClipLine(5, 140, 190, 95, 40);
    ClipBorderLine(5, 5, 190, 140, 0);
    ClipHighlightHLine(0, 95, 200, -1);
    ClipHighlightVLine(95, 0, 150, 170);
    std::vector<uint8_t> pic(24 * 16);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = (i % 7) == 0 ? 255 : static_cast<uint8_t>(16 + i % 64);
    ClipBlit(pic.data(), 150, 100, 24, 16, 24, 0);
    ClipBlit(pic.data(), 185, 130, 24, 16, 24, 1);
    const RECT band = {100, 120, 150, 145};
    WinGPatternFill(pic.data(), &band, 24, 16);
    fastClpX1 = 0;
    fastClpX2 = 200;
    fastClpY1 = 5;
    fastClpY2 = 150;
    for (int x = 0; x < 200; ++x) highestY[x] = 1280;
    for (int x = 60; x < 90; ++x) {
      if (c.depth == 8) {
        DrawColumnRun8(x, 148, x - 50, 8 * 6 + x % 8);
        DrawColumnRun8(x, 140, 30, 8 * 3 + 2);
      } else {
        DrawColumnRun16(x, 148, x - 50, 0x07E0);
        DrawColumnRun16(x, 140, 30, 0xF800);
      }
    }
    const RECT src = {0, 0, 200, 150};
    const RECT dst = {20, 30, 220, 180};
    OffportToOffportEx(dib[1].pOffport, &GamelibOffport, &src, &dst, &dib[1].pOffport->clipRect,
                       &GamelibOffport.clipRect, 0);
    ExpectHash(c.hash, std::to_string(c.depth) + "-bit");
    Finish();
  }
}

}  // namespace game_drawing_test
