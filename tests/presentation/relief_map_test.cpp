// The relief map: its layout, the two coordinate functions, the tile projection with its lift and
// occlusion, the highlight, the borders and the walk over the visible tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/world_view.h"
#include "presentation/window_hooks.h"
#include "engine/world/world_generation.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "support/game_state_reset.h"
#include "support/map_fixture.h"
#include "support/temp_folder.h"
#include "game_surfaces_teardown.h"

namespace relief_map_test {

constexpr int kTile = 32;
// The scroll-bar code of a thumb released at a position.
constexpr int kThumbPosition = 4;

// A planet of side by side tiles in one territory, with a picture the test paints.
struct Planet {
  std::vector<uint8_t> colour;
  std::vector<uint8_t> height;
  int w = 0;
  int h = 0;

  void Make(int side_w, int side_h) {
    w = side_w;
    h = side_h;
    world.w = static_cast<int8_t>(w);
    world.h = static_cast<int8_t>(h);
    world.numTerritories = 2;
    std::memset(worldMap, 0, sizeof worldMap);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        worldMap[y][x].x = static_cast<int8_t>(x);
        worldMap[y][x].y = static_cast<int8_t>(y);
        worldMap[y][x].tNum = 1;
      }
    }
    territory[1].numTiles = 1;
    colour.assign(static_cast<size_t>(w * kTile) * h * kTile, 0);
    height.assign(colour.size(), 0);
    bitmapWidth = w * kTile;
    bitmapHeight = h * kTile;
    bitmapSize = bitmapWidth * bitmapHeight;
    displayColor = colour.data();
    displayHeight = height.data();
  }
  // Every pixel of tile (tx, ty) in one colour and height.
  void Fill(int tx, int ty, int c, int lift) {
    for (int y = 0; y < kTile; ++y) {
      for (int x = 0; x < kTile; ++x) {
        const size_t i = static_cast<size_t>(ty * kTile + y) * bitmapWidth + tx * kTile + x;
        colour[i] = static_cast<uint8_t>(c);
        height[i] = static_cast<uint8_t>(lift);
      }
    }
  }
  uint8_t* ColourOf(int tx, int ty) { return colour.data() + static_cast<size_t>(ty * kTile) * bitmapWidth + tx * kTile; }
  uint8_t* HeightOf(int tx, int ty) { return height.data() + static_cast<size_t>(ty * kTile) * bitmapWidth + tx * kTile; }
};

class ReliefMap : public GfxDisplayTest {
 protected:
  void TearDown() override {
    displayColor = nullptr;
    displayHeight = nullptr;
    bitmapWidth = bitmapHeight = bitmapSize = 0;
    DestroyGameSurfaces();
    GfxDisplayTest::TearDown();
  }

  // The display at the depth with the game palette, and surface 1 the 640 by 480 play port
  // cleared to `fill`.
  void Begin(int depth, int fill = 0, bool rgb555 = false) {
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    ResetDrawingState();
    Start(depth, rgb555);
    UseGamePalette(window);
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    SetActiveSurface(kPlaySurface);
    Clear(fill);
    curDialog = DLG_WORLD;
  }

  static void Clear(int fill) {
    const SURFACE& s = dib[kPlaySurface];
    for (int y = 0; y < s.h; ++y) std::memset(s.pixels + y * s.nextLine, fill, static_cast<size_t>(s.nextLine));
  }

  // Lets the column runs paint the whole surface with nothing drawn yet.
  static void OpenColumns() {
    fastClpX1 = 0;
    fastClpY1 = 0;
    fastClpX2 = dib[kPlaySurface].w;
    fastClpY2 = dib[kPlaySurface].h;
    std::fill(std::begin(highestY), std::end(highestY), 1280);
    SetClipRect(0, 0, dib[kPlaySurface].w, dib[kPlaySurface].h);
  }

  static uint32_t At(int x, int y) {
    const SURFACE& s = dib[kPlaySurface];
    const uint8_t* p = s.pixels + y * s.nextLine;
    if (s.pOffport->depth == 8) return p[x];
    uint16_t v;
    std::memcpy(&v, p + 2 * x, 2);
    return v;
  }

  // The map with the relief view laid out at a scroll.
  void Layout(int left, int top) {
    Init3DWorldView();
    _3DScrollLeft = left;
    _3DScrollTop = top;
  }

  Planet planet;
};

// The layout by planet size on a 640-pixel surface: the relief is at most the surface wide and
// 320 pixels high, centred when smaller, and scrolls between the limits.
TEST_F(ReliefMap, LayoutFollowsThePlanetSize) {
  struct Case {
    int w, h;
    int mapW, mapH, x, y;
    int minX, maxX, maxY;
  };
  const Case cases[] = {
      {40, 40, 640, 320, 0, 0, -40, 20, 30},
      {20, 20, 640, 320, 0, 0, -20, 0, 10},
      {30, 10, 640, 320, 0, 0, -10, 10, 10},
      {5, 5, 320, 160, 160, 80, -5, -5, 0},
      {7, 4, 352, 176, 144, 72, -4, -4, 0},
  };
  worldMapMode = 1;
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    planet.Make(c.w, c.h);
    hotSpot[kMapHotSpot] = HOTSPOT{};
    Init3DWorldView();
    EXPECT_EQ(_3DMapW, c.mapW);
    EXPECT_EQ(_3DMapH, c.mapH);
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.x, c.x);
    EXPECT_EQ(m.y, c.y);
    EXPECT_EQ(m.w, c.mapW);
    EXPECT_EQ(m.h, c.mapH);
    EXPECT_EQ(_3DMinScrollX, c.minX);
    EXPECT_EQ(_3DMaxScrollX, c.maxX);
    EXPECT_EQ(_3DMinScrollY, 0);
    EXPECT_EQ(_3DMaxScrollY, c.maxY);
    // The scroll bars' amounts.
    _3DScrollLeft = c.minX + 1;
    _3DScrollTop = 2;
    const MapScrollState s = ReliefScrollState();
    EXPECT_EQ(s.scrollPageLR, 20);
    EXPECT_EQ(s.scrollPageTB, 10);
    EXPECT_EQ(s.scrollRight, c.maxX);
    EXPECT_EQ(s.scrollBottom, c.maxY);
    EXPECT_EQ(s.minScrollX3D, c.minX);
    EXPECT_EQ(s.scroll3DLeft, c.minX + 1);
    EXPECT_EQ(s.scroll3DTop, 2);
    EXPECT_EQ(s.leftScrollSize + s.bottomScrollSize, 0);
    // The play window's scroll bars use them: a horizontal thumb position counts from the first
    // column and keeps the row, a vertical one keeps the column.
    std::vector<std::pair<int, int>> asked;
    windowHooks.set3DMapScroll = [&](int left, int top) { asked.emplace_back(left, top); };
    curDialog = DLG_WORLD;
    BackWndHScroll(plat::MAKEWPARAM(kThumbPosition, 3));
    BackWndVScroll(plat::MAKEWPARAM(kThumbPosition, 5));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{c.minX + 3, 2}, {c.minX + 1, 5}}));
    windowHooks.set3DMapScroll = nullptr;
  }
}

// 16 pixels above a tile's screen point lies the middle of its flat diamond: the tile function
// gives every tile back there, and at points inside the diamond around it, at any scroll.
TEST_F(ReliefMap, TileUnderTheScreenPointOfEveryTile) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  planet.Make(40, 40);
  const std::pair<int, int> scrolls[] = {{-40, 0}, {0, 10}, {20, 30}, {-3, 7}};
  // Offsets from the middle that stay inside the diamond (it is 64 by 32).
  const std::pair<int, int> inside[] = {{0, 0}, {-30, 0}, {29, 0}, {0, -15}, {0, 15}, {-14, -7}, {14, 7}};
  for (auto [left, top] : scrolls) {
    SCOPED_TRACE(testing::Message() << "scroll " << left << ", " << top);
    Layout(left, top);
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    int wrong = 0;
    for (int ty = 0; ty < 40; ++ty) {
      for (int tx = 0; tx < 40; ++tx) {
        int sx = 0, sy = 0;
        Get3DWorldScreenCoord(tx, ty, &sx, &sy);
        for (auto [dx, dy] : inside) {
          int gx = -99, gy = -99;
          Get3DWorldTile(sx - m.x + dx, sy - m.y - 16 + dy, &gx, &gy);
          if (gx != tx || gy != ty) {
            if (++wrong < 5) ADD_FAILURE() << "tile " << tx << ", " << ty << " offset " << dx << ", " << dy << " gave " << gx << ", " << gy;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // The point itself is the bottom corner, already in the tile diagonally in front.
  Layout(0, 0);
  int sx = 0, sy = 0, gx = 0, gy = 0;
  Get3DWorldScreenCoord(5, 7, &sx, &sy);
  Get3DWorldTile(sx, sy, &gx, &gy);
  EXPECT_EQ(gx, 6);
  EXPECT_EQ(gy, 8);
}

// One flat tile of distinct corner colours: row r from the bottom and column c from the left land
// in column x0 + r + c at row y0 + floor((c - r + 1) / 2), one pixel each; a 16-bit port, 5-6-5
// or 5-5-5, shows the same indices' colours in its own pixel format.
TEST_F(ReliefMap, TileProjectionPlacesEachPixelOnTheDiamond) {
  std::vector<uint32_t> indices;
  const struct {
    int depth;
    bool rgb555;
  } displays[] = {{8, false}, {16, false}, {16, true}};
  for (const auto [depth, rgb555] : displays) {
    SCOPED_TRACE(testing::Message() << depth << (rgb555 ? " 5-5-5" : ""));
    ASSERT_NO_FATAL_FAILURE(Begin(depth, 0, rgb555));
    planet.Make(2, 2);
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) planet.colour[static_cast<size_t>(y) * bitmapWidth + x] = static_cast<uint8_t>(16 + (x + 2 * y) % 64);
    OpenColumns();
    const int x0 = 100, y0 = 200;
    Draw3DTile(x0, y0, planet.ColourOf(0, 0), planet.HeightOf(0, 0));
    // The diamond's box, and the pixel count: every source pixel once.
    int painted = 0, minX = 9999, maxX = -1, minY = 9999, maxY = -1;
    for (int y = 150; y < 250; ++y) {
      for (int x = 50; x < 200; ++x) {
        if (At(x, y) == 0) continue;
        ++painted;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    EXPECT_EQ(painted, kTile * kTile);
    EXPECT_EQ(minX, x0);
    EXPECT_EQ(maxX, x0 + 62);
    EXPECT_EQ(minY, y0 - 15);
    EXPECT_EQ(maxY, y0 + 16);
    if (depth == 8) {
      for (int r = 0; r < kTile; ++r) {
        for (int c = 0; c < kTile; ++c) {
          const int source = planet.colour[static_cast<size_t>(kTile - 1 - r) * bitmapWidth + c];
          const int y = y0 + static_cast<int>(std::floor((c - r + 1) / 2.0));
          ASSERT_EQ(At(x0 + r + c, y), static_cast<uint32_t>(source)) << "r " << r << " c " << c;
        }
      }
      for (int y = y0 - 15; y <= y0 + 16; ++y)
        for (int x = x0; x <= x0 + 62; ++x) indices.push_back(At(x, y));
    } else {
      // Each index shows as its game colour in the port's own pixel format.
      const Offport* port = dib[kPlaySurface].pOffport;
      size_t i = 0;
      for (int y = y0 - 15; y <= y0 + 16; ++y) {
        for (int x = x0; x <= x0 + 62; ++x, ++i) {
          if (indices[i] == 0) continue;
          const PLANET_RGBQUAD& c = pfinalPal[indices[i]];
          const uint32_t rgb = static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue;
          ASSERT_EQ(At(x, y), RGBToPixel(port, rgb)) << x << ", " << y << " index " << indices[i];
        }
      }
    }
  }
}

// Heights lift each pixel into a run; a taller tile behind a nearer one shows only above the
// nearer tile's top, and the nearer tile's pixels stay as they were.
TEST_F(ReliefMap, TallTileBehindANearerOneShowsOnlyAboveIt) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  planet.Make(3, 3);
  constexpr int kNear = 40, kFar = 90;
  planet.Fill(1, 1, kNear, 10);  // nearer: the tile in front (larger x + y)
  planet.Fill(0, 0, kFar, 25);
  const int x0 = 200, y0 = 200;
  // The far tile's diamond sits 32 pixels straight above the near one's.
  OpenColumns();
  Draw3DTile(x0, y0, planet.ColourOf(1, 1), planet.HeightOf(1, 1));
  std::vector<uint32_t> nearOnly;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) nearOnly.push_back(At(x, y));
  Draw3DTile(x0, y0 - 32, planet.ColourOf(0, 0), planet.HeightOf(0, 0));
  int farShown = 0;
  for (int x = x0; x <= x0 + 62; ++x) {
    int nearTop = 9999, farBottom = -1;
    for (int y = 0; y < 480; ++y) {
      if (At(x, y) == kNear) nearTop = std::min(nearTop, y);
      if (At(x, y) == kFar) farBottom = std::max(farBottom, y), ++farShown;
    }
    if (nearTop != 9999 && farBottom >= 0) {
      EXPECT_LT(farBottom, nearTop) << "column " << x;
    }
  }
  EXPECT_GT(farShown, 0);
  size_t i = 0;
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x, ++i)
      if (nearOnly[i] == kNear && At(x, y) != kNear) ++changed;
  EXPECT_EQ(changed, 0);
  // A lifted pixel's run reaches height rows above its flat place: the near tile's left corner
  // (flat at y0) runs from y0 - 10 to y0.
  for (int y = y0 - 10; y <= y0; ++y) EXPECT_EQ(At(x0, y), static_cast<uint32_t>(kNear)) << y;
}

// The highlight brightens within the shade group of 8 and stops at its brightest.
TEST_F(ReliefMap, HighlightBrightensWithinTheShadeGroup) {
  const struct {
    int c, amount, shown;
  } cases[] = {{69, 2, 71}, {66, 2, 68}, {70, 2, 71}, {64, 2, 66}, {71, 2, 71}, {255, 2, 255}, {69, 0, 69}, {16, 9, 23}};
  for (const auto& c : cases) EXPECT_EQ(HighlightedColour(c.c, c.amount), c.shown) << c.c << " + " << c.amount;

  ASSERT_NO_FATAL_FAILURE(Begin(8));
  planet.Make(2, 2);
  planet.Fill(0, 0, 69, 0);
  for (int i = 0; i < kTile; ++i) planet.colour[i] = 66;  // the top row
  OpenColumns();
  Highlight3DTile(100, 100, planet.ColourOf(0, 0), planet.HeightOf(0, 0), 2);
  std::set<uint32_t> seen;
  for (int y = 80; y < 120; ++y)
    for (int x = 90; x < 170; ++x) seen.insert(At(x, y));
  EXPECT_EQ(seen, (std::set<uint32_t>{0, 68, 71}));
}

// The whole view over a planet whose tiles are flat and each of its own colour: the pixel in
// the middle of every tile's diamond on the map shows that tile, at even and odd, positive and
// negative scrolls; an active territory's tiles are highlighted.
TEST_F(ReliefMap, TheDrawnTileSitsWhereTheCoordinatesSay) {
  ASSERT_NO_FATAL_FAILURE(Begin(8, 7));
  planet.Make(12, 12);
  auto colourOf = [](int tx, int ty) { return 16 + (tx * 12 + ty) % 64 * 2; };  // even shades
  for (int ty = 0; ty < 12; ++ty)
    for (int tx = 0; tx < 12; ++tx) planet.Fill(tx, ty, colourOf(tx, ty), 0);
  const std::pair<int, int> scrolls[] = {{0, 0}, {-1, 0}, {-3, 2}, {-12, 0}, {1, 1}, {4, 3}, {-2, 5}};
  for (auto [left, top] : scrolls) {
    SCOPED_TRACE(testing::Message() << "scroll " << left << ", " << top);
    Layout(left, top);
    Draw3DWorld();
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    int checked = 0;
    for (int ty = 0; ty < 12; ++ty) {
      for (int tx = 0; tx < 12; ++tx) {
        int sx = 0, sy = 0;
        Get3DWorldScreenCoord(tx, ty, &sx, &sy);
        sy -= 16;
        if (sx < m.x + 2 || sx >= m.x + m.w - 2 || sy < m.y + 2 || sy >= m.y + m.h - 2) continue;
        ++checked;
        ASSERT_EQ(At(sx, sy), static_cast<uint32_t>(colourOf(tx, ty))) << "tile " << tx << ", " << ty;
      }
    }
    EXPECT_GT(checked, 20);
    // Outside the planet the map is black, not what the surface held.
    int lx = 0, ly = 0;
    Get3DWorldScreenCoord(-1, -1, &lx, &ly);
    if (lx >= 0 && lx < 640 && ly - 16 >= 0 && ly - 16 < 320) {
      EXPECT_EQ(At(lx, ly - 16), 0u);
    }
  }
  // The active territory (flag bit 1 or 2) is drawn two shades brighter.
  territory[1].flags = TER_FLAG_SELECTED2;
  Layout(0, 0);
  Draw3DWorld();
  int sx = 0, sy = 0;
  Get3DWorldScreenCoord(8, 5, &sx, &sy);
  EXPECT_EQ(At(sx, sy - 16), static_cast<uint32_t>(colourOf(8, 5) + 2));
}

// Left of the planet's first column, at odd pixel positions across (where halving the position
// towards zero and rounding it down part), a click picks the tile drawn under the point on every
// pixel of the map but its undrawn bottom row.
TEST_F(ReliefMap, ClicksLeftOfTheFirstColumnPickTheDrawnTile) {
  ASSERT_NO_FATAL_FAILURE(Begin(8, 7));
  planet.Make(12, 12);
  auto colourOf = [](int tx, int ty) { return 16 + (tx * 12 + ty) % 64 * 2; };
  for (int ty = 0; ty < 12; ++ty)
    for (int tx = 0; tx < 12; ++tx) planet.Fill(tx, ty, colourOf(tx, ty), 0);
  for (int left : {-4, -3, -1}) {
    SCOPED_TRACE(testing::Message() << "scroll " << left);
    Layout(left, 2);
    Draw3DWorld();
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    int checked = 0, wrong = 0;
    for (int py = 0; py < m.h - 1; ++py) {
      for (int px = 1; px < m.w && left * kTile + px < 0; px += 2) {
        int tx = -1, ty = -1;
        Get3DWorldTile(px, py, &tx, &ty);
        if (tx < 0 || ty < 0 || tx >= 12 || ty >= 12) continue;
        ++checked;
        if (At(m.x + px, m.y + py) != static_cast<uint32_t>(colourOf(tx, ty)) && ++wrong < 5) {
          ADD_FAILURE() << "point " << px << ", " << py << " gave " << tx << ", " << ty;
        }
      }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
  }
}

// A click on a raised mountain picks the tile of the flat ground under the point: the pixel there
// shows the mountain in front, the tile is the one behind it.
TEST_F(ReliefMap, AMountainClickPicksTheFlatTile) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  planet.Make(12, 12);
  for (int ty = 0; ty < 12; ++ty)
    for (int tx = 0; tx < 12; ++tx) planet.Fill(tx, ty, 32, 0);
  constexpr int kMountain = 120;
  planet.Fill(5, 5, kMountain, 31);
  Layout(0, 0);
  Draw3DWorld();
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  int sx = 0, sy = 0;
  Get3DWorldScreenCoord(5, 5, &sx, &sy);
  // 24 pixels above the mountain's flat middle: the ground there is tile (4, 4).
  const int px = sx, py = sy - 16 - 24;
  EXPECT_EQ(At(px, py), static_cast<uint32_t>(kMountain));
  int tx = 0, ty = 0;
  Get3DWorldTile(px - m.x, py - m.y, &tx, &ty);
  EXPECT_EQ(tx, 4);
  EXPECT_EQ(ty, 4);
}

// Borders: only the bottom and right edges, along the lifted bottom row and right column; style
// 2 in index 0, style 1 darker within the same ramp (8 bits), style 0 none.
TEST_F(ReliefMap, BordersFollowTheLiftedEdges) {
  constexpr uint32_t kGround = 8 * 12 + 6;
  ASSERT_NO_FATAL_FAILURE(Begin(8, kGround));
  planet.Make(2, 2);
  planet.Fill(0, 0, kGround, 3);
  const int x0 = 100, y0 = 100;
  SetClipRect(0, 0, 640, 480);
  struct Case {
    int style;
    int bits;
    bool bottom, right;
  };
  const Case cases[] = {
      {2, BORDER_S, true, false},
      {2, BORDER_E, false, true},
      {1, BORDER_S | BORDER_E, true, true},
      {0, BORDER_S | BORDER_E, false, false},
      {2, BORDER_N | BORDER_W | BORDER_NW | BORDER_SE, false, false},
  };
  auto isLine = [](int style, uint32_t v) {
    return style == 2 ? v == 0 : (v & kRampBits) == (kGround & kRampBits) && v < kGround;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " bits " << c.bits);
    Clear(static_cast<int>(kGround));
    _3DBorderStyle = c.style;
    Draw3DBorder(x0, y0, c.bits, planet.HeightOf(0, 0));
    for (int i = 0; i < 31; ++i) {
      const uint32_t bottom = At(x0 + i, y0 + i / 2 - 3);
      const uint32_t right = At(x0 + 32 + i, y0 + 16 - i / 2 - 3);
      if (c.bottom) {
      EXPECT_TRUE(isLine(c.style, bottom)) << "bottom " << i << ": " << bottom;
    }
      if (c.right) {
      EXPECT_TRUE(isLine(c.style, right)) << "right " << i << ": " << right;
    }
    }
    // Nothing is drawn outside the two edges' bands.
    int changed = 0, stray = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (At(x, y) == kGround) continue;
        ++changed;
        const bool inBottom = c.bottom && x >= x0 && x <= x0 + 31 && y >= y0 - 3 && y <= y0 + 12;
        const bool inRight = c.right && x >= x0 + 32 && x <= x0 + 63 && y >= y0 - 2 && y <= y0 + 13;
        if (!inBottom && !inRight) ++stray;
      }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(changed > 0, c.bottom || c.right);
  }
}

// The border style steps 1 -> 2 -> 0 -> 1 on the world map only.
TEST_F(ReliefMap, BorderStyleStepsOnTheWorldMapOnly) {
  EXPECT_EQ(_3DBorderStyle, 1);
  curDialog = DLG_WORLD;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Change3DBorder();
    seen.push_back(_3DBorderStyle);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
  curDialog = DLG_SETTLEMENT;
  Change3DBorder();
  EXPECT_EQ(_3DBorderStyle, 1);
}

// A planet picture smaller than the planet (or none) draws no tiles: the map is cleared and
// nothing is read outside the picture.
TEST_F(ReliefMap, APictureSmallerThanThePlanetDrawsNoTiles) {
  ASSERT_NO_FATAL_FAILURE(Begin(8, 9));
  planet.Make(12, 12);
  for (int ty = 0; ty < 12; ++ty)
    for (int tx = 0; tx < 12; ++tx) planet.Fill(tx, ty, 40, 5);
  world.w = 14;  // a save's planet larger than its picture
  Layout(0, 0);
  Draw3DWorld();
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  for (int y = m.y; y < m.y + m.h; y += 7)
    for (int x = m.x; x < m.x + m.w; x += 7) ASSERT_EQ(At(x, y), 0u) << x << ", " << y;
  EXPECT_EQ(At(0, 400), 9u) << "below the map";
  world.w = 12;
  displayHeight = nullptr;
  Draw3DWorld();
  EXPECT_EQ(At(m.x + 300, m.y + 100), 0u);
}

}  // namespace relief_map_test

namespace relief_map_test {

// The generated 40 by 40 fixture planet with its sprites and the stand-in library's fonts, on the
// play port at a depth.
class ReliefOverFixture : public ReliefMap {
 protected:
  void TearDown() override {
    Finish();
    ReliefMap::TearDown();
  }

  // Lets go of the sprites, fonts, library and surfaces, so that a case of a table can begin
  // again.
  void Finish() {
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    UnloadAllSprites();
    ShutdownGLFont();
    ShutdownKvLibProcessing();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
  }

  void BeginFixture(int depth) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    // The planet first: its generation disables the main panel, which is not open here.
    fixture = BuildMapFixture(40);
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr) << "the build writes game/kestkav.cam";
    PreloadSprites();
    RealizeWorldPalette();
    ASSERT_TRUE(MapFixtureSprites(folder.path()));
    worldMapMode = 1;
    curDialog = DLG_WORLD;
  }

  // The play port copied to the screen and hashed.
  void Pin(uint64_t hash, const std::string& label) {
    const RECT all = {0, 0, 640, 480};
    OffportToOffportEx(dib[kPlaySurface].pOffport, &GamelibOffport, &all, &all, &dib[kPlaySurface].pOffport->clipRect,
                       &GamelibOffport.clipRect, 0);
    ExpectHash(hash, label);
  }

  // The relief scrolled to show tile (tx, ty) about the middle of the map.
  void LookAt(int tx, int ty) {
    Init3DWorldView();
    _3DScrollLeft = tx - ty - _3DMapW / 64;
    _3DScrollTop = (tx + ty) / 2 - _3DMapH / 64;
  }

  MapFixture fixture;
  TempFolder folder;
};

// Roads: where the road piece has a pixel, its colour replaces the ground's, at the ground's
// height; the piece is the flat map's, and a highlight brightens road pixels too.
TEST_F(ReliefOverFixture, RoadPixelsReplaceTheGroundAtItsHeight) {
  ASSERT_NO_FATAL_FAILURE(BeginFixture(8));
  // A tile of its own: ground colour 40 at height 4 everywhere.
  std::vector<uint8_t> colour(32 * 32, 40), height(32 * 32, 4);
  const int saved = bitmapWidth;
  bitmapWidth = 32;
  const int roads = 5, level = 1;
  const int x0 = 200, y0 = 200;
  const objcel* sheet = RoadSheet(x0, y0, roads, level);
  ASSERT_NE(sheet, nullptr);
  const uint8_t* piece = sheet->pixelData + static_cast<size_t>((roads >> 2) * 32) * sheet->w + (roads & 3) * 32;
  for (int amount : {0, 2}) {
    SCOPED_TRACE(amount);
    Clear(0);
    OpenColumns();
    if (amount == 0) {
      Draw3DTileWithRoad(x0, y0, colour.data(), height.data(), roads, level);
    } else {
      Highlight3DTileWithRoad(x0, y0, colour.data(), height.data(), roads, level, amount);
    }
    int roadPixels = 0;
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c) {
        const uint8_t p = piece[(31 - r) * sheet->w + c];
        const int shown = HighlightedColour(p != 255 ? p : 40, amount);
        roadPixels += p != 255 ? 1 : 0;
        // The top of the pixel's lifted run.
        const int x = x0 + r + c, y = y0 + static_cast<int>(std::floor((c - r + 1) / 2.0)) - 4;
        ASSERT_EQ(At(x, y), static_cast<uint32_t>(shown)) << "r " << r << " c " << c;
      }
    }
    EXPECT_GT(roadPixels, 0);
    EXPECT_LT(roadPixels, 32 * 32);
  }
  bitmapWidth = saved;
}

// The town layer at the settlement tile's relief point: the banner, the colonist and the
// population in hundreds; a town the local seat has only seen shows nothing.
TEST_F(ReliefOverFixture, TheTownSitsAtTheSettlementTilesReliefPoint) {
  ASSERT_NO_FATAL_FAILURE(BeginFixture(8));
  const int home = fixture.home[0];
  const TILE* site = SettlementMapTile(territory[home]);
  ASSERT_NE(site, nullptr);
  LookAt(TileColumn(site), TileRow(site));
  int sx = 0, sy = 0;
  Get3DWorldScreenCoord(TileColumn(site), TileRow(site), &sx, &sy);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  ASSERT_TRUE(sx > m.x + 40 && sx < m.x + m.w - 100 && sy > m.y + 40 && sy < m.y + m.h - 40);
  SetClipRect(m.x, m.y, m.w, m.h);
  auto drawn = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) != 0 ? 1 : 0;
    return n;
  };
  // Text goes to the library's current port: the play port, as the relief has it.
  auto drawTown = [&] {
    Clear(0);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    SetFont(0);
    Draw3DWorldCity(&territory[home]);
    PopActiveOffport();
  };
  drawTown();
  const objcel* banner = CritterFrame(kCritterSet + player[0].race, 20);
  ASSERT_NE(banner, nullptr);
  const int bx = sx - 28 + banner->xOff, by = sy - 4 + banner->yOff;
  EXPECT_GT(drawn(bx, by, bx + banner->w, by + banner->h), 0) << "banner";
  const objcel* colonist = CritterFrame(kCritterCitiz + player[0].race, 0);
  ASSERT_NE(colonist, nullptr);
  const int cx = sx + 32 + colonist->xOff, cy = sy + 6 + colonist->yOff;
  EXPECT_GT(drawn(cx, cy, cx + colonist->w, cy + colonist->h), 0) << "colonist";
  // The population figure ends at the right of its 56-pixel box, clear of the colonist.
  const int figureLeft = std::max(sx + 40, cx + colonist->w);
  EXPECT_GT(drawn(figureLeft, sy - 20, sx + 56, sy + 6), 0) << "figure";
  EXPECT_EQ(drawn(sx + 57, sy - 20, sx + 70, sy + 6), 0);

  // Seen only: neither banner, nor colonist, nor figure (the buildings stay).
  territory[home].whoSees[0] = 1;
  drawTown();
  EXPECT_EQ(drawn(bx, by, bx + banner->w, by + banner->h), 0) << "banner";
  EXPECT_EQ(drawn(cx, cy, cx + colonist->w, cy + colonist->h), 0) << "colonist";
  EXPECT_EQ(drawn(figureLeft, sy - 20, sx + 56, sy + 6), 0) << "figure";
  // An owner whose race lies outside the seven (a deleted player's, or a save's): no race
  // pictures, the figure stays.
  territory[home].whoSees[0] = 4;
  for (int race : {-1, 7, 100}) {
    SCOPED_TRACE(race);
    player[0].race = static_cast<int8_t>(race);
    drawTown();
    EXPECT_EQ(drawn(bx, by, bx + banner->w, by + banner->h), 0) << "banner";
    EXPECT_EQ(drawn(cx, cy, cx + colonist->w, cy + colonist->h), 0) << "colonist";
    EXPECT_GT(drawn(figureLeft, sy - 20, sx + 56, sy + 6), 0) << "figure";
  }
  // Without an owner nothing at all.
  territory[home].owner = -1;
  drawTown();
  EXPECT_EQ(drawn(m.x, m.y, m.x + m.w, m.y + m.h), 0);
}

// The relief over the fixture planet with the territory layers, at border styles 0 to 2, at 8
// and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(ReliefOverFixture, PicturesAtEachBorderStyle) {
  struct Case {
    int depth;
    int style;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, 0, "relief-8-borders0", 0x14aca14ce75e6b48ull},
      {8, 1, "relief-8-borders1", 0xa876864e47535106ull},
      {8, 2, "relief-8-borders2", 0xd0d55601ae2202e3ull},
      {16, 0, "relief-16-borders0", 0x83095b05e99103ecull},
      {16, 1, "relief-16-borders1", 0x698bc7d81e3138fdull},
      {16, 2, "relief-16-borders2", 0x1c9ba56dab7325e0ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(BeginFixture(c.depth));
    SetLocalRoadLevel(1);
    const TILE* site = SettlementMapTile(territory[fixture.home[0]]);
    ASSERT_NE(site, nullptr);
    LookAt(TileColumn(site), TileRow(site));
    _3DBorderStyle = c.style;
    Draw3DWorld();
    Pin(c.hash, c.label);
    Finish();
    ResetGameState();
  }
}

}  // namespace relief_map_test
