// The settlement ground: the projection between the grid and buffer pixels in both directions,
// the relief's cells (slopes, dithering, reads outside the planet picture), the back buffer's
// life, the relief painted over a generated planet at each detail (pinned by hashes at 8 and 16
// bits) and the tile outlines of plains and wasteland territories.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_ground.h"
#include "support/map_fixture.h"
#include "support/sheet_png.h"
#include "game_surfaces_teardown.h"

namespace settlement_ground_test {

// Whether buffer point (x, y), relative to tile (0, 0)'s top vertex, lies in tile (p, q)'s
// closed diamond.
bool InDiamond(int x, int y, int p, int q) {
  int bx = 0, by = 0;
  GetBufCoord(p, q, &bx, &by);
  const int dx = x + setCX - (bx + 50);  // from the diamond's centre
  const int dy = y + setCY - (by + 25);
  return std::abs(dx) + 2 * std::abs(dy) <= 50;
}

class SettlementProjection : public testing::Test {
 protected:
  void SetUp() override {
    maxBackBufW = 640;
    maxBackBufH = 480;
  }
  void TearDown() override {
    maxBackBufW = maxBackBufH = 0;
    backBufW = backBufH = 0;
    setCX = setCY = 0;
    setScrollLeft = setScrollTop = 0;
    hotSpot[kMapHotSpot] = HOTSPOT{};
  }
};

// Points on and just off the diamonds' edges near tile (2, 3)'s top vertex and above the grid.
TEST_F(SettlementProjection, TileUnderPointsAtTheEdges) {
  const struct {
    int x, y, p, q;
  } cases[] = {
      {-50, 125, 2, 3},  // tile (2, 3)'s top vertex
      {-50, 124, 1, 2},  // a pixel above it: the tile diagonally behind
      {0, -10, -1, -1},  // above tile (0, 0): off the grid, not rounded into it
      {0, 0, 0, 0},      {50, 25, 1, 0},   {-50, 25, 0, 1},   {0, 49, 0, 0},
      {0, 50, 1, 1},     {0, 250, 5, 5}, {0, 300, 6, 6},    {-1000, 0, -10, 10},
      {-3001, -2, -31, 29},
  };
  for (const auto& c : cases) {
    int p = 99, q = 99;
    GetBufTile(c.x, c.y, &p, &q);
    EXPECT_EQ(std::make_pair(p, q), std::make_pair(c.p, c.q)) << c.x << ", " << c.y;
  }
}

// Every pixel of each of the 36 diamonds maps back to its tile or, on a shared edge, to a
// neighbour whose diamond also holds it; 10,000 random points (far off the grid too) each lie
// in the diamond of the tile they map to. On the screen the same holds with scroll and hot spot.
TEST_F(SettlementProjection, ProjectionAndTileLookupAgree) {
  SetupBackBuf(3, 4, 640, 320);
  ASSERT_EQ(setCX, 320);
  ASSERT_EQ(setCY, 10);
  int own = 0;
  for (int q = 0; q < 6; ++q) {
    for (int p = 0; p < 6; ++p) {
      int bx = 0, by = 0;
      GetBufCoord(p, q, &bx, &by);
      for (int y = by; y <= by + 50; ++y) {
        for (int x = bx; x <= bx + 100; ++x) {
          const int rx = x - setCX, ry = y - setCY;
          if (!InDiamond(rx, ry, p, q)) continue;
          int gp = -9, gq = -9;
          GetBufTile(rx, ry, &gp, &gq);
          if (gp == p && gq == q) {
            ++own;
          } else {
            ASSERT_TRUE(InDiamond(rx, ry, gp, gq)) << "tile " << p << ", " << q << " point " << x << ", " << y;
            ASSERT_LE(std::abs(gp - p) + std::abs(gq - q), 2);
          }
        }
      }
      // The middle, always its own.
      int gp = -9, gq = -9;
      GetBufTile(bx + 50 - setCX, by + 25 - setCY, &gp, &gq);
      EXPECT_EQ(std::make_pair(gp, gq), std::make_pair(p, q));
    }
  }
  EXPECT_GT(own, 36 * 2400);  // a diamond holds about 2,500 pixels
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coordinate(-3000, 3000);
  for (int i = 0; i < 10000; ++i) {
    const int x = coordinate(gen), y = coordinate(gen);
    int p = 0, q = 0;
    GetBufTile(x, y, &p, &q);
    ASSERT_TRUE(InDiamond(x, y, p, q)) << x << ", " << y << " gave " << p << ", " << q;
  }
  // The screen: scrolled by (30, 40) with the map hot spot at (5, 7).
  setScrollLeft = 30;
  setScrollTop = 40;
  hotSpot[kMapHotSpot].x = 5;
  hotSpot[kMapHotSpot].y = 7;
  for (int t = 0; t < 36; ++t) {
    int sx = 0, sy = 0, bx = 0, by = 0;
    GetSettlementScreenCoord(t % 6, t / 6, &sx, &sy);
    GetBufCoord(t % 6, t / 6, &bx, &by);
    EXPECT_EQ(sx, bx - 30 + 5);
    EXPECT_EQ(sy, by - 40 + 7);
    // The mouse handlers give points relative to the hot spot.
    int p = -9, q = -9;
    GetSettlementTile(sx + 50 - 5, sy + 25 - 7, &p, &q);
    EXPECT_EQ(p * 10 + q, (t % 6) * 10 + t / 6);
  }
}

// The layout is cut to the allocated buffer; the line table steps by the port's row bytes.
TEST_F(SettlementProjection, SetupCutsToTheBuffer) {
  SetupBackBuf(7, 9, 2000, 2000);
  EXPECT_EQ(backBufW, 640);
  EXPECT_EQ(backBufH, 480);
  EXPECT_EQ(setCX, 320);
  EXPECT_EQ(setCY, 90);
  EXPECT_EQ(setWorldX, 7);
  EXPECT_EQ(setWorldY, 9);
  SetupBackBuf(1, 2, 600, 400);
  EXPECT_EQ(backBufW, 600);
  EXPECT_EQ(backBufH, 400);
  EXPECT_EQ(setCY, 50);
}

// --- cells ----------------------------------------------------------------------------------------

// A block of flat ground at height h (times 8 already) with one neighbour of the middle pixel
// raised.
struct Block {
  uint8_t colours[7][7] = {};
  int heights[7][7] = {};
  explicit Block(int h = 40) {
    for (auto& row : heights)
      for (int& v : row) v = h;
  }
};

int Row(const int cell[10][10], int r) {
  for (int c = 1; c < 10; ++c) EXPECT_EQ(cell[r][c], cell[r][0]) << "row " << r << " is not level";
  return cell[r][0];
}

// A neighbour 16 higher raises the five rows (or columns) nearest to it by 8, 6, 4, 3, 1 and
// leaves the far half alone; each side works on its own edge; lower neighbours do nothing.
TEST(SettlementGroundCells, HigherNeighboursRaiseTheNearEdge) {
  const int h = 40;
  struct Side {
    int nx, ny;     // the neighbour in the block
    bool rows;      // rows (else columns)
    bool fromLast;  // counted from row/column 9
  };
  const Side sides[] = {{3, 2, true, false}, {3, 4, true, true}, {2, 3, false, false}, {4, 3, false, true}};
  const int rise[10] = {8, 6, 4, 3, 1, 0, 0, 0, 0, 0};
  for (const Side& s : sides) {
    Block b(h);
    b.heights[s.ny][s.nx] = h + 16;
    int cell[10][10];
    GroundCellHeights(b.heights, 3, 3, 2, cell);
    for (int k = 0; k < 10; ++k) {
      const int i = s.fromLast ? 9 - k : k;
      for (int j = 0; j < 10; ++j) {
        const int v = s.rows ? cell[i][j] : cell[j][i];
        ASSERT_EQ(v, h + rise[k]) << "neighbour " << s.nx << "," << s.ny << " line " << k;
      }
    }
    // At detail 1 the cell stays flat.
    GroundCellHeights(b.heights, 3, 3, 1, cell);
    for (auto& row : cell)
      for (int v : row) ASSERT_EQ(v, h);
    // A lower neighbour leaves it flat at any detail.
    b.heights[s.ny][s.nx] = h - 16;
    GroundCellHeights(b.heights, 3, 3, 4, cell);
    for (auto& row : cell)
      for (int v : row) ASSERT_EQ(v, h);
  }
}

// The thresholds: each row needs its own least difference; differences add up where an upper
// and a left neighbour both rise.
TEST(SettlementGroundCells, SlopeThresholdsAndCorners) {
  const struct {
    int d;
    int rows[5];
  } cases[] = {{1, {0, 0, 0, 0, 0}}, {2, {1, 0, 0, 0, 0}}, {3, {1, 1, 0, 0, 0}},  {4, {2, 1, 1, 0, 0}},
               {5, {2, 2, 1, 1, 0}}, {9, {4, 3, 2, 1, 0}}, {10, {5, 4, 3, 2, 1}}, {40, {20, 16, 12, 8, 4}}};
  for (const auto& c : cases) {
    Block b(0);
    b.heights[2][3] = c.d;
    int cell[10][10];
    GroundCellHeights(b.heights, 3, 3, 2, cell);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Row(cell, r), c.rows[r]) << "d " << c.d << " row " << r;
  }
  Block b(0);
  b.heights[2][3] = 16;  // above
  b.heights[3][2] = 10;  // left
  int cell[10][10];
  GroundCellHeights(b.heights, 3, 3, 4, cell);
  EXPECT_EQ(cell[0][0], 8 + 5);
  EXPECT_EQ(cell[0][9], 8);
  EXPECT_EQ(cell[9][0], 5);
  EXPECT_EQ(cell[9][9], 0);
  EXPECT_EQ(cell[4][4], 1 + 1);
}

// Dithering: from detail 3 up (the options offer 4) each differing side neighbour's colour goes
// into the cell's five nearest lines with falling chances; at detail 2 and below never.
TEST(SettlementGroundCells, NeighbourColoursDitherFromDetailThree) {
  Block b;
  for (auto& row : b.colours)
    for (uint8_t& v : row) v = 70;
  b.colours[2][3] = 90;  // above
  b.colours[3][4] = 20;  // right
  // With every random value 45, the chances 60 and 50 win and 40, 30, 20 lose: the two lines
  // nearest each differing side take its colour.
  std::fill(std::begin(rands), std::end(rands), 45);
  for (int detail : {3, 4}) {
    whichRand = 0;
    uint8_t cell[10][10];
    GroundCellColours(b.colours, 3, 3, detail, cell);
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        const uint8_t want = c >= 8 ? 20 : r <= 1 ? 90 : 70;  // the right side is painted last
        ASSERT_EQ(cell[r][c], want) << "detail " << detail << " " << r << "," << c;
      }
    }
    // Two sides drew 50 values each; the index starts over only once it has passed entry 101.
    EXPECT_EQ(whichRand, 100);
  }
  for (int detail : {1, 2}) {
    uint8_t cell[10][10];
    GroundCellColours(b.colours, 3, 3, detail, cell);
    for (auto& row : cell)
      for (uint8_t v : row) ASSERT_EQ(v, 70) << "detail " << detail;
  }
  // Random values from the generator: the nearer the edge, the more pixels change.
  LocalSrand(7);
  SetRands();
  for (int v : rands) ASSERT_TRUE(v >= 0 && v < 128);
  int changed[5] = {};
  for (int n = 0; n < 40; ++n) {
    uint8_t cell[10][10];
    GroundCellColours(b.colours, 3, 3, 4, cell);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 8; ++c) changed[r] += cell[r][c] == 90;
  }
  EXPECT_GT(changed[0], changed[2]);
  EXPECT_GT(changed[2], changed[4]);
  EXPECT_GT(changed[4], 0);
}

// The block around a settlement tile at the planet picture's corners: what lies outside reads 0.
TEST(SettlementGroundCells, PixelsOffThePictureReadZero) {
  std::vector<uint8_t> colour(16 * 8), height(16 * 8);
  for (size_t i = 0; i < colour.size(); ++i) {
    colour[i] = static_cast<uint8_t>(100 + i % 50);
    height[i] = static_cast<uint8_t>(1 + i % 7);
  }
  displayColor = colour.data();
  displayHeight = height.data();
  bitmapWidth = 16;
  bitmapHeight = 8;
  const std::pair<int, int> corners[] = {{-1, -1}, {12, -3}, {-3, 4}, {12, 4}, {13, 5}};
  for (auto [mx, my] : corners) {
    uint8_t colours[7][7];
    int heights[7][7];
    ReadGroundBlock(mx, my, colours, heights);
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        const int x = mx + c, y = my + r;
        const bool inside = x >= 0 && y >= 0 && x < 16 && y < 8;
        const size_t at = static_cast<size_t>(y * 16 + x);
        EXPECT_EQ(colours[r][c], inside ? colour[at] : 0) << x << "," << y;
        EXPECT_EQ(heights[r][c], inside ? height[at] * 8 : 0) << x << "," << y;
      }
    }
  }
  displayColor = displayHeight = nullptr;
  bitmapWidth = bitmapHeight = 0;
}

// The first mountain territory: the hills around its settlement give the relief something to show.
tagTer* MountainTerritory() {
  for (int t = 1; t < world.numTerritories; ++t)
    if (territory[t].baseTerrain == TERRAIN_MOUNTAINS && SettlementMapTile(territory[t]) != nullptr) return &territory[t];
  return nullptr;
}

// --- the buffer on a display ---------------------------------------------------------------------

class SettlementGround : public GfxDisplayTest {
 protected:
  void TearDown() override {
    FreeBackBuf();
    activeSettlement = nullptr;
    displayColor = displayHeight = nullptr;
    bitmapWidth = bitmapHeight = bitmapSize = 0;
    graphicDetail = 4;
    screenWidth = screenHeight = 0;
    DestroyGameSurfaces();
    GfxDisplayTest::TearDown();
  }

  // The display at depth with the game palette and a back buffer of the screen's size.
  void Begin(int depth) {
    FreeBackBuf();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    ResetDrawingState();
    Start(depth);
    SetOffscreenAllocation(5);  // the game's: DIB sections
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    screenWidth = 640;
    screenHeight = 480;
    ASSERT_EQ(AllocBackBuf(), 1);
    ASSERT_NE(gpBackBufOffport, nullptr);
    ASSERT_EQ(gpBackBufOffport->depth, depth);
  }

  static uint32_t At(int x, int y) { return OffportPixel(gpBackBufOffport, x, y); }

  // The buffer pixel of palette index i at this depth: the library's colour of the sprite palette
  // entry at 16 bits.
  static uint32_t Colour(int index) {
    if (gpBackBufOffport->depth == 8) return static_cast<uint32_t>(index);
    PushActiveOffport(gpBackBufOffport);
    const uint32_t v = GetKVPaletteColor(gpKestraneSpritePalette, index);
    PopActiveOffport();
    return v;
  }

  // FNV-1a over the part of the buffer in use.
  static uint64_t Hash() {
    const int bytes = backBufW * (gpBackBufOffport->depth / 8);
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < backBufH; ++y) {
      const uint8_t* row = gpBackBufOffport->base + static_cast<ptrdiff_t>(y) * gpBackBufOffport->rowBytes;
      for (int i = 0; i < bytes; ++i) {
        h ^= row[i];
        h *= 1099511628211ull;
      }
    }
    return h;
  }

  // The buffer in use as RGB rows (8-bit indices through the game palette, 16-bit as 5-6-5).
  static std::vector<uint8_t> Rgb() {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(backBufW) * backBufH * 3);
    for (int y = 0; y < backBufH; ++y) {
      for (int x = 0; x < backBufW; ++x) {
        const uint32_t v = At(x, y);
        if (gpBackBufOffport->depth == 8) {
          rgb.insert(rgb.end(), {pfinalPal[v].rgbRed, pfinalPal[v].rgbGreen, pfinalPal[v].rgbBlue});
        } else {
          rgb.insert(rgb.end(), {static_cast<uint8_t>(((v >> 11) & 31) * 255 / 31),
                                 static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63), static_cast<uint8_t>((v & 31) * 255 / 31)});
        }
      }
    }
    return rgb;
  }

  // Pictures side by side (each backBufW by backBufH) as one PNG.
  static void WriteSheet(const std::string& path, const std::vector<std::vector<uint8_t>>& pictures) {
    const int n = static_cast<int>(pictures.size());
    const int w = backBufW * n + 4 * (n - 1);
    std::vector<uint8_t> raw;
    for (int y = 0; y < backBufH; ++y) {
      raw.push_back(0);
      for (int i = 0; i < n; ++i) {
        const uint8_t* row = &pictures[static_cast<size_t>(i)][static_cast<size_t>(y) * backBufW * 3];
        raw.insert(raw.end(), row, row + backBufW * 3);
        if (i + 1 < n) raw.insert(raw.end(), 12, 0x20);
      }
    }
    sheet_png::WritePngFile(path, w, backBufH, 2, {}, raw, 6);
  }
};

// AllocBackBuf sizes the buffer by the screen (at most 1280 rows), keeps the one it has, falls
// back to 640 by 480, and opens none in a run without a main window; FreeBackBuf and the game's
// exit free it.
TEST_F(SettlementGround, BackBufferLife) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  EXPECT_EQ(maxBackBufW, 640);
  EXPECT_EQ(maxBackBufH, 480);
  Offport* first = gpBackBufOffport;
  EXPECT_EQ(AllocBackBuf(), 1);
  EXPECT_EQ(gpBackBufOffport, first);
  FreeBackBuf();
  EXPECT_EQ(gpBackBufOffport, nullptr);
  EXPECT_EQ(maxBackBufW, 0);

  screenWidth = 1024;
  screenHeight = 2000;
  ASSERT_EQ(AllocBackBuf(), 1);
  EXPECT_EQ(maxBackBufW, 1024);
  EXPECT_EQ(maxBackBufH, 1280);
  FreeBackBuf();
  screenWidth = 1 << 20;  // too wide a port to make
  ASSERT_EQ(AllocBackBuf(), 1);
  EXPECT_EQ(maxBackBufW, 640);
  EXPECT_EQ(maxBackBufH, 480);
  FreeBackBuf();

  hMainWnd = 0;
  EXPECT_EQ(AllocBackBuf(), 1);
  EXPECT_EQ(gpBackBufOffport, nullptr);
  // Without a buffer nothing is drawn and nothing fails.
  SetupBackBuf(0, 0, 640, 320);
  FakeSettlementSurface();
  DrawSettlementBackground();
  DrawSettlementPermanent(&territory[1]);
  hMainWnd = window;

  screenWidth = 640;
  screenHeight = 480;
  ASSERT_EQ(AllocBackBuf(), 1);
  GameExit(0);
  EXPECT_EQ(gpBackBufOffport, nullptr);
  hMainWnd = window;
}

// A flat cell of distinct colours puts each of its 100 pixels on its own buffer pixel, on a
// diamond 19 wide and 10 high whose top vertex is beside (ox, oy).
TEST_F(SettlementGround, CellDrawsAFlatDiamond) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  SetupBackBuf(0, 0, 100, 60);
  FakeSettlementSurface();
  for (int y = 0; y < 60; ++y) std::memset(gpBackBufOffport->base + y * gpBackBufOffport->rowBytes, 0, 100);
  ClearHighestY(60);
  int heights[100] = {};
  uint8_t colours[100];
  for (int i = 0; i < 100; ++i) colours[i] = static_cast<uint8_t>(100 + i);
  _Draw3DPixel(50, 20, 10, heights, colours);
  std::set<int> seen;
  int minX = 999, maxX = -1, minY = 999, maxY = -1;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      const uint32_t v = At(x, y);
      if (v == 0) continue;
      EXPECT_TRUE(seen.insert(static_cast<int>(v)).second) << v;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(std::vector<int>({minX, maxX, minY, maxY}), std::vector<int>({40, 58, 21, 30}));
  // Block row 0 is the back: its first pixel is the top vertex, its last the right vertex; row 9's
  // first is the left vertex and last the bottom one.
  EXPECT_EQ(At(49, 21), 100u);
  EXPECT_EQ(At(58, 25), 109u);
  EXPECT_EQ(At(40, 25), 190u);
  EXPECT_EQ(At(49, 30), 199u);
}

// The generated 20 by 20 planet around its first mountain territory's settlement, drawn at each
// detail from LocalSrand(7):
// pinned by hashes at 8 and 16 bits. Detail 1 and 2 draw no random values (the same picture from
// any seed); detail 4 does. Then the permanent layer (detail 4 with the outlines: the settlement's
// water tile (0, 0) lies where the picture shows its lake). KESTRANE_SCREENSHOT_DIR=<folder>
// keeps a sheet of the five and each on its own.
TEST_F(SettlementGround, ReliefAtEachDetail) {
  struct Golden {
    int detail;
    uint64_t hash8, hash16;
  };
  const Golden goldens[] = {
      {0, 0x0e07350b284d7383ull, 0xb9813ae18adf2383ull},
      {1, 0x0ca2ca9d75f3802dull, 0xc090ae112bdbe44bull},
      {2, 0x5eb689e43bf596fdull, 0x1bb50a79a910f721ull},
      {4, 0x40f3f774d88cd457ull, 0x574b8928ff312ceaull},
  };
  constexpr uint64_t kPermanent8 = 0xb7eedea92ab648aeull, kPermanent16 = 0x09a8bfa58e026d22ull;
  // The planet is made once; each display start puts the default colours back, so its palette is
  // kept and put back.
  std::vector<PLANET_RGBQUAD> planetPalette;
  const char* keep = std::getenv("KESTRANE_SCREENSHOT_DIR");
  for (int depth : {8, 16}) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    if (planetPalette.empty()) {
      BuildMapFixture(20);
      planetPalette.assign(std::begin(pfinalPal), std::end(pfinalPal));
    }
    std::copy(planetPalette.begin(), planetPalette.end(), std::begin(pfinalPal));
    SetRGBPalette();
    tagTer* home = MountainTerritory();
    ASSERT_NE(home, nullptr);
    const TILE* tile = SettlementMapTile(*home);
    ASSERT_NE(tile, nullptr);
    activeSettlement = home;
    SetupBackBuf(tile->x, tile->y, 640, 480);
    std::vector<std::vector<uint8_t>> sheet;
    std::vector<uint64_t> hashes;
    for (const Golden& g : goldens) {
      graphicDetail = static_cast<int8_t>(g.detail);
      LocalSrand(7);
      DrawSettlementBackground();
      const uint64_t h = Hash();
      hashes.push_back(h);
      EXPECT_EQ(h, depth == 8 ? g.hash8 : g.hash16) << "detail " << g.detail << " at " << depth << " bits: 0x" << std::hex << h;
      if (keep != nullptr) sheet.push_back(Rgb());
      // Only the dithering draws random values.
      LocalSrand(99);
      DrawSettlementBackground();
      if (g.detail == 4) {
        EXPECT_NE(Hash(), h);
      } else {
        EXPECT_EQ(Hash(), h) << "detail " << g.detail;
      }
    }
    EXPECT_EQ(std::set<uint64_t>(hashes.begin(), hashes.end()).size(), hashes.size());
    // The permanent layer: the ground at detail 4 with the tiles' outlines.
    graphicDetail = 4;
    LocalSrand(7);
    DrawSettlementPermanent(home);
    const uint64_t permanent = Hash();
    EXPECT_EQ(permanent, depth == 8 ? kPermanent8 : kPermanent16) << "permanent layer at " << depth << " bits: 0x" << std::hex << permanent;
    if (keep != nullptr) sheet.push_back(Rgb());
    if (keep != nullptr) {
      const std::string stem = std::string(keep) + "/settlement-ground-" + std::to_string(depth);
      WriteSheet(stem + ".png", sheet);
      for (size_t i = 0; i < sheet.size(); ++i) {
        const std::string name = i < std::size(goldens) ? "-detail" + std::to_string(goldens[i].detail) : "-permanent";
        WriteSheet(stem + name + ".png", {sheet[i]});
      }
    }
    activeSettlement = nullptr;
  }
}

// A territory of the base terrain whose grid is given row by row (q), one letter per tile (p):
// c clear, r rough, W worthless, M worthless carrying a building part mark, ~ wet, w water.
tagTer OutlineTerritory(int base, const char* const rows[6]) {
  tagTer t{};
  t.baseTerrain = static_cast<int8_t>(base);
  for (int q = 0; q < 6; ++q) {
    for (int p = 0; p < 6; ++p) {
      int16_t g = 0;
      switch (rows[q][p]) {
        case 'r': g = 1; break;
        case 'W': g = 5; break;
        case 'M': g = 0x1005; break;
        case '~': g = 6; break;
        case 'w': g = 255; break;
        default: g = 0; break;
      }
      t.settlement[q * 6 + p].groundType = g;
    }
  }
  return t;
}

// One edge of a tile: the neighbour across it and a buffer pixel the line passes through
// exactly (its offset from the tile's box).
struct Edge {
  const char* name;
  int dp, dq;
  int dx, dy;
};
constexpr Edge kEdges[4] = {{"upper left", -1, 0, 24, 13},
                            {"upper right", 0, -1, 74, 12},
                            {"lower right", 1, 0, 76, 37},
                            {"lower left", 0, 1, 26, 38}};

// Checks every edge of the grid: drawn in `colour` exactly where `drawn(a, b)` says, a and b
// being the tiles on its two sides (b is null off the grid).
template <typename Rule>
void ExpectOutlines(const tagTer& t, uint32_t colour, Rule drawn) {
  for (int q = 0; q < 6; ++q) {
    for (int p = 0; p < 6; ++p) {
      int x = 0, y = 0;
      GetBufCoord(p, q, &x, &y);
      for (const Edge& e : kEdges) {
        const int np = p + e.dp, nq = q + e.dq;
        const bool onGrid = np >= 0 && np < 6 && nq >= 0 && nq < 6;
        const S_TILE* other = onGrid ? &t.settlement[nq * 6 + np] : nullptr;
        const bool want = drawn(t.settlement[q * 6 + p], other);
        EXPECT_EQ(OffportPixel(gpBackBufOffport, x + e.dx, y + e.dy) == colour, want)
            << "tile " << p << ", " << q << " " << e.name;
      }
    }
  }
}

// Plains outline every tile that is not water or bare worthless ground (a worthless tile with a
// building part mark is outlined); wasteland outlines only the border between its worthless
// tiles and the rest (wet tiles and water here, which get no outline of their own).
TEST_F(SettlementGround, OutlinesOfPlainsAndWasteland) {
  const char* const plains[6] = {"cWWwww", "rWMwww", "cWWw~w", "cccwww", "~ccccc", "cccccW"};
  const char* const waste[6] = {"W~~~~~", "~~~~~~", "~WWW~~", "~WWW~w", "~WWW~w", "~~~~~~"};
  graphicDetail = 0;  // a flat fill under the lines
  for (int depth : {8, 16}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    SetupBackBuf(0, 0, 640, 320);
    const uint32_t outline = Colour(kOutlineColour);
    ASSERT_NE(outline, Colour(24 | 3));
    ASSERT_NE(outline, Colour(0 | 3));

    tagTer t = OutlineTerritory(TERRAIN_PLAINS, plains);
    DrawSettlementPermanent(&t);
    EXPECT_EQ(OffportPixel(gpBackBufOffport, 5, 5), Colour(24 | 3));  // the plains' flat colour
    ExpectOutlines(t, outline, [](const S_TILE& a, const S_TILE* b) {
      auto outlined = [](const S_TILE* s) { return s != nullptr && (s->groundType & 0xFF) != 255 && s->groundType != 5; };
      return outlined(&a) || outlined(b);
    });

    t = OutlineTerritory(TERRAIN_WASTELAND, waste);
    DrawSettlementPermanent(&t);
    EXPECT_EQ(OffportPixel(gpBackBufOffport, 5, 5), Colour(0 | 3));
    ExpectOutlines(t, outline, [](const S_TILE& a, const S_TILE* b) {
      auto worthless = [](const S_TILE* s) { return s != nullptr && (s->groundType & 0xFF) == 5; };
      return worthless(&a) != worthless(b);
    });

    // The border takes the colour asked for; other dry tiles keep index 11.
    const char* const mixed[6] = {"c~~~~~", "~~~~~~", "~~W~~~", "~~~~~~", "~~~~~~", "~~~~~~"};
    t = OutlineTerritory(TERRAIN_WASTELAND, mixed);
    FakeSettlementSurface();
    DrawSettlementBackgroundOf(&t);
    DrawHighlightAround(&t, 200);
    int x = 0, y = 0;
    GetBufCoord(2, 2, &x, &y);
    for (const Edge& e : kEdges) EXPECT_EQ(OffportPixel(gpBackBufOffport, x + e.dx, y + e.dy), Colour(200)) << e.name;
    GetBufCoord(0, 0, &x, &y);
    for (const Edge& e : kEdges) EXPECT_EQ(OffportPixel(gpBackBufOffport, x + e.dx, y + e.dy), outline) << e.name;
  }
}

// On a numbered surface (the play surface) the outline goes into that surface inside its clip;
// the back buffer is left alone.
TEST_F(SettlementGround, TileOutlineOnThePlaySurfaceKeepsToTheClip) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    SetupBackBuf(0, 0, 640, 320);
    FakeSettlementSurface();
    graphicDetail = 0;
    DrawSettlementBackgroundOf(nullptr);  // the sea's flat colour
    const uint32_t sea = At(0, 0);
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, 0, 1);
    SetClipRect(0, 0, 150, 480);  // cuts the diamond at x 150
    const uint32_t outline = Colour(kOutlineColour);
    DrawSTileHighlight(100, 100, kOutlineColour);
    auto play = [](int x, int y) { return OffportPixel(dib[kPlaySurface].pOffport, x, y); };
    for (const Edge& e : kEdges) {
      const int x = 100 + e.dx, y = 100 + e.dy;
      EXPECT_EQ(play(x, y), x < 150 ? outline : 0u) << e.name;
      EXPECT_EQ(At(x, y), sea) << e.name;
    }
    EXPECT_EQ(play(100, 125), outline);  // left vertex
    EXPECT_EQ(play(148, 101), outline);  // the upper-left edge near the clip
    EXPECT_EQ(play(150, 100), 0u);       // top vertex, cut off
    DestroyWinGSurface(kPlaySurface);
  }
}

// The two filters the system provides, over an 8 by 8 buffer: Sharpen gives a stray pixel the
// ramp 64, 16 or 32 that surrounds it, or takes a stray pixel of those ramps back to its
// upper-left neighbour's, keeping shades; SmearLight softens a bright pixel and keeps ramps.
// Neither touches the outer pixels.
TEST_F(SettlementGround, SharpenAndSmearLight) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  SetupBackBuf(0, 0, 8, 8);
  FakeSettlementSurface();
  auto fill = [](int index) {
    for (int y = 0; y < 8; ++y) std::memset(gpBackBufOffport->base + y * gpBackBufOffport->rowBytes, index, 8);
  };
  auto put = [](int x, int y, int index) { gpBackBufOffport->base[y * gpBackBufOffport->rowBytes + x] = static_cast<uint8_t>(index); };
  const struct {
    int field, stray, want;
  } cases[] = {
      {64 | 2, 24 | 5, 64 | 5},  // into the surrounding kept ramp
      {16 | 1, 40 | 3, 16 | 3},
      {24 | 2, 16 | 6, 24 | 6},  // a kept ramp gives way to its upper-left neighbour's
      {16 | 4, 32 | 7, 16 | 7},
      {40 | 2, 24 | 5, 24 | 5},  // neither ramp kept: stays
  };
  for (const auto& c : cases) {
    fill(c.field);
    put(3, 3, c.stray);
    put(0, 0, c.stray);  // the outer ring is left alone
    Sharpen();
    EXPECT_EQ(At(3, 3), static_cast<uint32_t>(c.want)) << c.field << " around " << c.stray;
    EXPECT_EQ(At(0, 0), static_cast<uint32_t>(c.stray));
    EXPECT_EQ(At(4, 4), static_cast<uint32_t>(c.field));
  }

  LocalSrand(3);
  SetRands();
  fill(64 | 0);
  put(3, 3, 64 | 7);
  put(0, 0, 64 | 7);
  SmearLight();
  EXPECT_GE(At(3, 3), static_cast<uint32_t>(64 | 4));
  EXPECT_LE(At(3, 3), static_cast<uint32_t>(64 | 5));
  EXPECT_EQ(At(0, 0), static_cast<uint32_t>(64 | 7));
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) {
      if (x != 3 || y != 3) {
        EXPECT_EQ(At(x, y), static_cast<uint32_t>(64)) << x << "," << y;
      }
    }
}

}  // namespace settlement_ground_test
