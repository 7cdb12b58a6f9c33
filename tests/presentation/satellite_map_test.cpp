// The satellite map: its scale for the panel, the landing map and saved worlds that are not
// square, points and tiles agreeing on every tile, the scaled picture kept while its area stays
// and made anew when the area changes (or the registry freed it), the overlay's fills, borders,
// view frame and flags in each mode, bad tile and race numbers skipped, the flag read from the
// sprite file, and pictures of the modes and the landing map pinned at 8 and 16 bits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/continents.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "gamelib/gfx/tiles.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"
#include "support/game_state_reset.h"
#include "support/temp_folder.h"

namespace satellite_map_test {

// --- a small planet ---------------------------------------------------------------------------
// w by h tiles in blocks of 5 by 5, one territory a block, numbered row by row from 1, terrains
// in a fixed pattern, with borders worked out as the world builder does, and a planet picture
// painted by terrain.

constexpr int kBlock = 5;
constexpr int kTerrainPattern[] = {0, 1, 2, 0, 4, 1, 3, 1, 5, 2, 1, 4, 0, 3, 1, 0};

std::vector<uint8_t>& Picture() {
  static std::vector<uint8_t> picture;
  return picture;
}

void BuildPlanet(int w, int h) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  world.w = static_cast<int8_t>(w);
  world.h = static_cast<int8_t>(h);
  world.color = 0;
  const int cols = w / kBlock;
  const int rows = h / kBlock;
  world.numTerritories = static_cast<int16_t>(cols * rows);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      worldMap[y][x].x = static_cast<int8_t>(x);
      worldMap[y][x].y = static_cast<int8_t>(y);
      worldMap[y][x].tNum = static_cast<int16_t>((y / kBlock) * cols + x / kBlock + 1);
    }
  }
  territory[0].owner = -1;
  for (int t = 1; t <= cols * rows; ++t) {
    tagTer& ter = territory[t];
    ter.tNum = static_cast<int16_t>(t);
    ter.owner = -1;
    ter.baseTerrain = static_cast<int8_t>(kTerrainPattern[(t - 1) % 16]);
    SortTileList(t);
    ter.settlementTile = 12;  // the block's middle
    ter.milBaseTile = 6;
  }
  // The picture: a band by terrain, lit in stripes.
  const int pw = w * PIXELS_PER_TILE, ph = h * PIXELS_PER_TILE;
  static constexpr int kBand[NUM_BASE_TERRAINS] = {BAND_WATER, BAND_LAND, BAND_WOOD, BAND_MARSH, BAND_STEEP, BAND_DRY};
  Picture().assign(static_cast<size_t>(pw) * ph, 0);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const int terrain = territory[worldMap[y / PIXELS_PER_TILE][x / PIXELS_PER_TILE].tNum].baseTerrain;
      const int light = terrain == 0 ? 2 + (x / 11 + y / 7) % 3 : 1 + (x / 5 + y / 9 + (x ^ y) / 29) % 6;
      Picture()[static_cast<size_t>(y) * pw + x] = static_cast<uint8_t>(kBand[terrain] + light);
    }
  }
  bitmapWidth = pw;
  bitmapHeight = ph;
  bitmapSize = pw * ph;
  displayColor = Picture().data();
}

void ForgetPicture() {
  if (displayColor == Picture().data()) {
    displayColor = nullptr;
    bitmapWidth = bitmapHeight = bitmapSize = 0;
  }
}

// The registry's record of the picture, null when it has none.
const MEM_ALLOC* MiniTerRecord() {
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr && std::strcmp(slot.bufName, "Mini Ter") == 0) return &slot;
  }
  return nullptr;
}

// --- the scale ----------------------------------------------------------------------------------

TEST(SatelliteScale, WholePixelsATileAndTheLeftoverOfEachAxis) {
  struct Case {
    int areaW, areaH, w, h;
    int size, extras, rowExtras;
  };
  const Case cases[] = {
      {145, 145, 40, 40, 3, 25, 25},  // 25 x 4 + 15 x 3 = 145
      {145, 145, 20, 20, 7, 5, 5},    // 5 x 8 + 15 x 7 = 145
      {260, 260, 35, 35, 7, 15, 15},  // the landing map
      {260, 260, 20, 20, 13, 0, 0},
      // Saved worlds that are not square: each axis keeps its own leftover.
      {145, 145, 20, 40, 3, 85, 25},
      {145, 145, 40, 20, 3, 25, 85},
      {145, 145, 0, 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.areaW));
    const SatelliteScale s = SatelliteScaleFor(c.areaW, c.areaH, c.w, c.h);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.extras, c.extras);
    EXPECT_EQ(s.rowExtras, c.rowExtras);
  }
}

TEST(SatelliteScale, APanelClickFindsTheTileDrawnThere) {
  world.w = world.h = 40;
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, "Satellite Map"};
  struct Case {
    int p, tile;
  };
  // Columns 0..24 are 4 pixels wide, 25..39 are 3.
  const Case cases[] = {{0, 0}, {3, 0}, {4, 1}, {99, 24}, {100, 25}, {102, 25}, {103, 26}, {144, 39}};
  for (const Case& c : cases) {
    int tx = -1, ty = -1;
    GetSatelliteTile(c.p, c.p, &tx, &ty);
    EXPECT_EQ(tx, c.tile) << c.p;
    EXPECT_EQ(ty, c.tile) << c.p;
  }
  int tx = 0, ty = 0;
  GetSatelliteTile(-1, 5, &tx, &ty);
  EXPECT_EQ(tx, -1) << "left of the map";
}

// Every tile's rectangle lies in the area, the rectangles meet edge to edge, and every pixel of
// a tile's rectangle converts back to that tile; on the panel, on the landing map and for
// saved worlds that are not square (whose rows would otherwise run past the area).
TEST(SatelliteScale, PointsAndTilesAgreeOnEveryTile) {
  struct Case {
    int dialog, w, h;
    int left, top, side;
  };
  const Case cases[] = {
      {DLG_WORLD, 40, 40, kSatelliteX, kSatelliteY, kSatelliteSize},
      {DLG_WORLD, 20, 20, kSatelliteX, kSatelliteY, kSatelliteSize},
      {DLG_LANDING, 35, 35, kSatLandingLeft, kSatLandingTop, kSatLandingSide},
      {DLG_LANDING, 40, 40, kSatLandingLeft, kSatLandingTop, kSatLandingSide},
      {DLG_WORLD, 20, 40, kSatelliteX, kSatelliteY, kSatelliteSize},
      {DLG_WORLD, 40, 20, kSatelliteX, kSatelliteY, kSatelliteSize},
      {DLG_LANDING, 25, 40, kSatLandingLeft, kSatLandingTop, kSatLandingSide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on screen " + std::to_string(c.dialog));
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    world.w = static_cast<int8_t>(c.w);
    world.h = static_cast<int8_t>(c.h);
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, "Satellite Map"};
    InitSatelliteView(0);
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].x, c.left);
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].w, c.side);
    const int S = satTileSize, E = satTileExtras, Ey = satTileExtrasY;
    ASSERT_GT(S, 0);
    int wrong = 0;
    for (int ty = 0; ty < c.h; ++ty) {
      for (int tx = 0; tx < c.w; ++tx) {
        int sx = 0, sy = 0, w = 0, h = 0;
        GetSatelliteCoordandTile(tx, ty, &sx, &sy, &w, &h, S, E, Ey);
        int px = 0, py = 0;
        GetSatelliteCoord(tx, ty, &px, &py, S, E, Ey);
        ASSERT_EQ(px, sx);
        ASSERT_EQ(py, sy);
        ASSERT_GE(sx, c.left);
        ASSERT_GE(sy, c.top);
        ASSERT_LE(sx + w, c.left + c.side) << tx;
        ASSERT_LE(sy + h, c.top + c.side) << ty;
        if (tx + 1 < c.w) {
          int nx = 0, ny = 0;
          GetSatelliteCoord(tx + 1, ty, &nx, &ny, S, E, Ey);
          ASSERT_EQ(nx, sx + w);
        }
        if (ty + 1 < c.h) {
          int nx = 0, ny = 0;
          GetSatelliteCoord(tx, ty + 1, &nx, &ny, S, E, Ey);
          ASSERT_EQ(ny, sy + h);
        }
        for (int y = sy; y < sy + h; ++y) {
          for (int x = sx; x < sx + w; ++x) {
            int bx = -1, by = -1;
            GetSatelliteTile(x - c.left, y - c.top, &bx, &by);
            wrong += bx != tx || by != ty ? 1 : 0;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EndSatelliteView();
  }
}

// --- the picture ------------------------------------------------------------------------------

class SatellitePicture : public ::testing::Test {
 protected:
  void TearDown() override {
    EndSatelliteView();
    ForgetPicture();
  }
};

// The panel's 145 by 145 picture stays while the area does; the next landing map (260 by 260)
// gets a picture of its own size, filled to its last row and column; its end frees it.
TEST_F(SatellitePicture, KeepsItsSizeAndIsMadeAnewWhenTheAreaChanges) {
  BuildPlanet(20, 20);
  curDialog = DLG_WORLD;
  InitSatelliteView(0);
  ASSERT_NE(miniTerBuf, nullptr);
  EXPECT_EQ(miniTerW, 145);
  EXPECT_EQ(miniTerH, 145);
  ASSERT_NE(MiniTerRecord(), nullptr);
  EXPECT_EQ(MiniTerRecord()->size, 145 * 145);
  const char* panel = miniTerBuf;
  InitSatelliteView(0);
  EXPECT_EQ(miniTerBuf, panel) << "the same area keeps its picture";

  curDialog = DLG_LANDING;
  InitSatelliteView(0);
  ASSERT_NE(miniTerBuf, nullptr);
  EXPECT_EQ(miniTerW, 260);
  EXPECT_EQ(miniTerH, 260);
  EXPECT_EQ(MiniTerRecord()->size, 260 * 260);
  // 20 tiles of 13 pixels: the picture fills the area.
  EXPECT_NE(miniTerBuf[259 * 260 + 259], 0);
  EXPECT_NE(miniTerBuf[0], 0);
  EndSatelliteView();
  EXPECT_EQ(miniTerBuf, nullptr);
  EXPECT_EQ(MiniTerRecord(), nullptr);
}

// The registry frees every block it records when a game ends; the next game's landing map does
// not write into the freed block.
TEST_F(SatellitePicture, AFreedRegistryBlockIsNotUsedAgain) {
  BuildPlanet(20, 20);
  curDialog = DLG_WORLD;
  InitSatelliteView(0);
  ASSERT_NE(MiniTerRecord(), nullptr);
  InitMemAlloc();  // the end of the game
  ASSERT_EQ(MiniTerRecord(), nullptr);
  curDialog = DLG_LANDING;
  InitSatelliteView(0);
  ASSERT_NE(MiniTerRecord(), nullptr);
  EXPECT_EQ(MiniTerRecord()->ptr, miniTerBuf);
  EXPECT_EQ(MiniTerRecord()->size, 260 * 260);
  EXPECT_NE(miniTerBuf[259 * 260 + 259], 0);
}

// A saved world taller than wide: the rows take the height's leftover, so the picture ends at
// the area's last row and no further (the columns' leftover would give 40 rows of 4 pixels).
TEST_F(SatellitePicture, AWorldThatIsNotSquareFillsItsRowsWithinTheArea) {
  BuildPlanet(20, 40);
  curDialog = DLG_WORLD;
  InitSatelliteView(0);
  ASSERT_NE(miniTerBuf, nullptr);
  EXPECT_EQ(satTileExtrasY, 25);
  // Every row of the area shows the planet in its first column.
  int emptyRows = 0;
  for (int y = 0; y < 145; ++y) emptyRows += miniTerBuf[y * 145] == 0 ? 1 : 0;
  EXPECT_EQ(emptyRows, 0);
  // Twenty columns of 4 pixels; the rest of each row is space.
  EXPECT_NE(miniTerBuf[79], 0);
  EXPECT_EQ(miniTerBuf[80], 0);
}

// No picture of this planet (none built, or one of another size): the area is black.
TEST_F(SatellitePicture, WithoutAPictureOfThisPlanetTheAreaIsBlack) {
  BuildPlanet(20, 20);
  bitmapWidth = 40 * PIXELS_PER_TILE;  // a picture of a larger planet
  curDialog = DLG_WORLD;
  InitSatelliteView(0);
  ASSERT_NE(miniTerBuf, nullptr);
  int lit = 0;
  for (int i = 0; i < 145 * 145; ++i) lit += miniTerBuf[i] != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0);
}

// --- drawing ----------------------------------------------------------------------------------

// Race pictures: banners (frame 20 of each race's settlement set) in memory and flags in a
// sprite file, each a pole and a cloth in the race's colour.
constexpr int kBannerW = 6, kBannerH = 8;
constexpr int kFlagW = 7, kFlagH = 9;
constexpr uint8_t kRaceColour[NUM_PLAYABLE_RACES] = {0x1F, 0x37, 0x4F, 0x27, 0x57, 0x47, 0xFF};

std::vector<uint8_t> RacePicture(int race, int w, int h, bool file) {
  // 0 is transparent in the file, 255 in memory.
  const uint8_t clear = file ? 0 : 255;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, clear);
  for (int y = 0; y < h; ++y) px[static_cast<size_t>(y) * w] = file ? 1 : 1;  // the pole
  for (int y = 0; y < h / 2 + 1; ++y) {
    for (int x = 1; x < w; ++x) px[static_cast<size_t>(y) * w + x] = kRaceColour[race];
  }
  return px;
}

class SatelliteDrawing : public GfxDisplayTest {
 protected:
  void TearDown() override {
    Finish();
    GfxDisplayTest::TearDown();
  }

  // Frees what a case made, so that the next case of a table starts afresh.
  void Finish() {
    EndSatelliteView();
    ForgetPicture();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) SetCritterFrames(kCritterSet + r, nullptr);
    flags_cels = nullptr;
    hMainWnd = 0;
    hWorldMap = 0;
    hPalApp = nullptr;
    hPalOld = nullptr;
    mainWndHDC = nullptr;
    if (!oldDir.empty()) PSetDefDir(oldDir.c_str());
    oldDir.clear();
    DisposeKS2StaticFont(0);
    ShutdownKvLibProcessing();
    ShutdownGLFont();
    ResetDrawingState();
  }

  // The display at the depth with the planet's palette, the play surface over a new port, the
  // planet and four seats: 0 (local, race 0) owning 6, 1 (race 3) owning 7, 2 (race 5) owning 11,
  // 3 with no race we know owning 10.
  void Begin(int depth, int w = 20, int h = 20) {
    Start(depth);
    SetOffscreenAllocation(8);
    // The library with the small static font, for the debug numbers.
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr);
    ASSERT_EQ(InitKS2StaticFont(kSmallStaticFontID, 0), 1);
    SetFont(0);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    BuildPlanet(w, h);
    RealizeWorldPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    SetActiveSurface(kPlaySurface);
    Clear(0);
    numPlayers = 4;
    localHumanPlayer = 0;
    human = &player[0];
    const int races[4] = {0, 3, 5, 9};
    for (int p = 0; p < 4; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(races[p]);
    }
    territory[6].owner = 0;
    territory[7].owner = 1;
    territory[11].owner = 2;
    territory[10].owner = 3;
    // What the local seat knows: its own and the neighbours well, the far corner not at all.
    for (int t = 1; t <= LastTerritoryNumber(); ++t) territory[t].whoSees[0] = t >= 13 ? 0 : 2;
    territory[6].whoSees[0] = 4;
    territory[12].whoSees[0] = 1;
    gameTurn = 3;
    curDialog = DLG_WORLD;
    screenLayout = 0;
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, "Satellite Map"};
    InitSatelliteView(0);
  }

  void Clear(int index) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, index, 1);
  }

  // Banners in memory for every race.
  void GiveBanners() {
    for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) {
      bannerPixels[r] = RacePicture(r, kBannerW, kBannerH, false);
      auto& frames = bannerFrames[r];
      frames.assign(22, objcel{0, 0, 1, 1, &dot, 0});
      frames[20] = objcel{0, static_cast<int16_t>(-kBannerH), kBannerW, kBannerH, bannerPixels[r].data(), 0};
      frames[21] = objcel{};
      SetCritterFrames(kCritterSet + r, frames.data());
    }
  }

  // A sprite file in a folder of its own, holding each race's flag, and the flag list.
  void GiveFlags() {
    char here[1024];
    ASSERT_GE(PGetDefDir(here), 0);
    oldDir = here;
    std::ofstream f(folder / kSpriteFileName, std::ios::binary);
    const std::vector<char> lead(30, 0);
    f.write(lead.data(), static_cast<std::streamsize>(lead.size()));
    flagFrames.assign(NUM_PLAYABLE_RACES + 1, objcel{});
    for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) {
      const std::vector<uint8_t> px = RacePicture(r, kFlagW, kFlagH, true);
      flagFrames[static_cast<size_t>(r)] = objcel{0, 0, kFlagW, kFlagH, nullptr, static_cast<int32_t>(f.tellp())};
      f.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
    }
    f.close();
    ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);
    flags_cels = flagFrames.data();
  }

  static uint32_t At(int x, int y) { return OffportPixel(dib[kPlaySurface].pOffport, x, y); }
  static uint32_t Pixel(int index) { return dib[kPlaySurface].pOffport->depth == 8 ? index : GetKVPaletteColor(gpKestraneSpritePalette, index); }
  // Pixels of the rectangle in the colour of index.
  static int CountIn(int left, int top, int right, int bottom, int index) {
    const uint32_t want = Pixel(index);
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) == want ? 1 : 0;
    return n;
  }
  static int CountOnPanel(int index) {
    return CountIn(kSatelliteX, kSatelliteY, kSatelliteX + kSatelliteSize, kSatelliteY + kSatelliteSize, index);
  }
  // The pixel of the middle of tile (tx, ty)'s left edge on the panel.
  static void EdgeOf(int tx, int ty, int* x, int* y) {
    int sx = 0, sy = 0, w = 0, h = 0;
    GetSatelliteCoordandTile(tx, ty, &sx, &sy, &w, &h, satTileSize, satTileExtras, satTileExtrasY);
    *x = sx;
    *y = sy + h / 2;
  }

  // The play surface copied to the screen and hashed.
  void Pin(uint64_t hash, const std::string& label) {
    const RECT all = {0, 0, 640, 480};
    OffportToOffportEx(dib[kPlaySurface].pOffport, &GamelibOffport, &all, &all, &dib[kPlaySurface].pOffport->clipRect,
                       &GamelibOffport.clipRect, 0);
    // A wrong picture is written where the test started, not into the sprite file's folder.
    if (!oldDir.empty()) PSetDefDir(oldDir.c_str());
    ExpectHash(hash, label);
    if (!oldDir.empty()) PSetDefDir(folder.path().c_str());
  }

  uint8_t dot = 255;
  std::vector<uint8_t> bannerPixels[NUM_PLAYABLE_RACES];
  std::vector<objcel> bannerFrames[NUM_PLAYABLE_RACES];
  std::vector<objcel> flagFrames;
  TempFolder folder;
  std::string oldDir;
};

// The panel draws the picture and the overlay inside hot spot 1 only, and leaves the clip and the
// active surface as it found them.
TEST_F(SatelliteDrawing, ThePanelDrawsInsideItsRectangleAndPutsTheClipBack) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  Clear(7);
  SetClipRect(10, 20, 300, 200);
  const RECT before = clipArea;
  DrawSatellite();
  EXPECT_EQ(clipArea.left, before.left);
  EXPECT_EQ(clipArea.bottom, before.bottom);
  EXPECT_EQ(activeSurface, kPlaySurface);
  EXPECT_EQ(CountIn(0, 0, 640, kSatelliteY, 7), 640 * kSatelliteY) << "above the panel";
  EXPECT_EQ(CountIn(kSatelliteX + kSatelliteSize, 0, 640, 480, 7), (640 - kSatelliteX - kSatelliteSize) * 480);
  EXPECT_EQ(CountOnPanel(7), 0) << "the planet covers the whole panel";
  // Another layout shows no satellite map.
  Clear(7);
  screenLayout = 1;
  DrawSatellite();
  EXPECT_EQ(CountOnPanel(7), kSatelliteSize * kSatelliteSize);
}

// Plain borders by border style: none at 0 (only the active territory keeps its border), the
// terrain's ramp at 1, index 0 at 2; the active territory's in 255 always.
TEST_F(SatelliteDrawing, BorderStylesAndTheActiveBorder) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  territory[6].flags |= 1;  // active
  // The left edges of plains territory 2 (tile 5, 0) and of the active territory 6 (5, 5).
  int x2 = 0, y2 = 0, x6 = 0, y6 = 0;
  EdgeOf(5, 0, &x2, &y2);
  EdgeOf(5, 5, &x6, &y6);
  struct Case {
    int style;
    int plain;  // colour of 2's border, -1 the picture
  };
  const Case cases[] = {{0, -1}, {1, 24}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    _3DBorderStyle = c.style;
    Clear(0);
    satelliteMode = SAT_MODE_PANEL;
    DrawSatellite();
    EXPECT_EQ(At(x6, y6), Pixel(255)) << "the active border";
    if (c.plain >= 0) {
      EXPECT_EQ(At(x2, y2), Pixel(c.plain));
    } else {
      EXPECT_EQ(At(x2, y2), Pixel(static_cast<uint8_t>(miniTerBuf[(y2 - kSatelliteY) * 145 + (x2 - kSatelliteX)])))
          << "the picture shows through";
    }
  }
}

// The frame of what the flat map shows, in 218, only while the world does not fit the view; the
// relief's frame joins the satellite points of the map area's corners.
TEST_F(SatelliteDrawing, TheViewFrameOnlyWhenTheWorldDoesNotFit) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  worldMapMode = 0;
  scrollLeft = 0;
  scrollTop = 4;
  visTilesW = 20;
  visTilesH = 10;
  satelliteMode = SAT_MODE_PANEL;
  DrawSatellite();
  // Rows 4..13 of 20 tiles of 7 or 8 pixels: the frame's top edge at row 4's top.
  int sx = 0, sy = 0;
  GetSatelliteCoord(0, 4, &sx, &sy, satTileSize, satTileExtras, satTileExtrasY);
  EXPECT_EQ(At(kSatelliteX + 70, sy), Pixel(218));
  EXPECT_GT(CountOnPanel(218), 2 * 140);

  Clear(0);
  visTilesH = 20;  // the whole world in view
  DrawSatellite();
  EXPECT_EQ(CountOnPanel(218), 0);

  Clear(0);
  curDialog = DLG_SETTLEMENT;  // not on the world map
  visTilesH = 10;
  DrawSatellite();
  EXPECT_EQ(CountOnPanel(218), 0);

  Clear(0);
  curDialog = DLG_WORLD;
  worldMapMode = 1;
  _3DMapW = 640;
  _3DMapH = 320;
  _3DScrollLeft = -10;
  _3DScrollTop = 2;
  DrawSatellite();
  EXPECT_GT(CountOnPanel(218), 100) << "the relief's four lines";
}

// The relief's frame: the map area's corners (0, 0), (0, 320), (640, 0), (640, 320) at scroll
// (-10, 2) lie on tiles (-3, 7), (7, 17), (7, -3) and (17, 7); the lines join the second to the
// first and the fourth, and the third to the first and the fourth. The frame drawn by hand from
// those tiles is exactly what the map draws in 218 (no borders, flags or active territory here).
TEST_F(SatelliteDrawing, TheReliefFrameJoinsTheCornersTilesAsFourLines) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  _3DBorderStyle = 0;
  satelliteMode = SAT_MODE_PANEL;
  worldMapMode = 1;
  _3DMapW = 640;
  _3DMapH = 320;
  _3DScrollLeft = -10;
  _3DScrollTop = 2;
  Clear(0);
  DrawSatellite();
  std::vector<bool> drawn;
  for (int y = kSatelliteY; y < kSatelliteY + kSatelliteSize; ++y)
    for (int x = kSatelliteX; x < kSatelliteX + kSatelliteSize; ++x) drawn.push_back(At(x, y) == Pixel(218));

  struct Tile {
    int x, y;
  };
  const Tile topLeft{-3, 7}, bottomLeft{7, 17}, topRight{7, -3}, bottomRight{17, 7};
  auto point = [](Tile t) {
    int sx = 0, sy = 0;
    GetSatelliteCoord(t.x, t.y, &sx, &sy, satTileSize, satTileExtras, satTileExtrasY);
    return std::pair<int, int>(sx, sy);
  };
  Clear(0);
  SetClipRect(kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize);
  for (const auto& [from, to] : {std::pair{bottomLeft, topLeft}, std::pair{bottomLeft, bottomRight},
                                 std::pair{topRight, topLeft}, std::pair{topRight, bottomRight}}) {
    const auto [x1, y1] = point(from);
    const auto [x2, y2] = point(to);
    ClipLine(x1, y1, x2, y2, 218);
  }
  int differ = 0, expected = 0;
  size_t i = 0;
  for (int y = kSatelliteY; y < kSatelliteY + kSatelliteSize; ++y)
    for (int x = kSatelliteX; x < kSatelliteX + kSatelliteSize; ++x, ++i) {
      const bool want = At(x, y) == Pixel(218);
      expected += want ? 1 : 0;
      differ += want != drawn[i] ? 1 : 0;
    }
  EXPECT_GT(expected, 100);
  EXPECT_EQ(differ, 0);
}

// A screen's menu draws into a port of its own that no surface slot holds (the landing screen
// opens before the play window has one): the map lends itself a free slot over that port for the
// drawing and gives it back; the slots, the active surface and port, the clips and the play
// surface are as they were, and the planet is in the menu's port.
TEST_F(SatelliteDrawing, OverAPortWithoutASurfaceTheMapBorrowsASlotAndGivesItBack) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  // The menu's port: made in slot 2, cleared, then taken out of the slot.
  ASSERT_EQ(BuildWinGSurface(2, 640, 480, nullptr), 1);
  SURFACE held = dib[2];
  SetActiveSurface(2);
  ClipRect(0, 0, 640, 480, 7, 1);
  dib[2] = SURFACE{};
  Clear(7);
  SetClipRect(10, 20, 300, 200);
  curDialog = DLG_LANDING;
  InitSatelliteView(0);

  PushActiveOffport(held.pOffport);
  PushDClip();
  const RECT library{100, 100, 620, 400};
  SetDClip(&library);
  const RECT clip = clipArea;
  const uint8_t* pixels = surfacePtr;
  DrawSatellite();
  EXPECT_EQ(gpActiveOffport, held.pOffport);
  EXPECT_EQ(activeSurface, kPlaySurface);
  EXPECT_EQ(surfacePtr, pixels);
  EXPECT_EQ(clipArea.left, clip.left);
  EXPECT_EQ(clipArea.top, clip.top);
  EXPECT_EQ(clipArea.right, clip.right);
  EXPECT_EQ(clipArea.bottom, clip.bottom);
  EXPECT_EQ(_dcleft, library.left);
  EXPECT_EQ(_dctop, library.top);
  EXPECT_EQ(_dcright, library.right);
  EXPECT_EQ(_dcbottom, library.bottom);
  for (int n = 2; n < kSurfaceSlots; ++n) EXPECT_EQ(dib[n].pOffport, nullptr) << "slot " << n;
  PopDClip();
  PopActiveOffport();

  EXPECT_EQ(CountIn(0, 0, 640, 480, 7), 640 * 480) << "the play surface is untouched";
  int planet = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in = x >= kSatLandingLeft && x < kSatLandingRight && y >= kSatLandingTop && y < kSatLandingBottom;
      const bool seven = OffportPixel(held.pOffport, x, y) == 7;
      planet += in && !seven ? 1 : 0;
      outside += !in && !seven ? 1 : 0;
    }
  EXPECT_EQ(planet, kSatLandingSide * kSatLandingSide) << "the whole map in the menu's port";
  EXPECT_EQ(outside, 0);
  dib[2] = held;
  DestroyWinGSurface(2);
}

// Owners' banners on the landing map and flags on the panel stand on the settlement tile; a
// settlement tile of 255 or past the tile list, and an owner whose race is outside the table,
// give none.
TEST_F(SatelliteDrawing, FlagsStandOnSettlementTilesAndBadNumbersAreSkipped) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  GiveBanners();
  ASSERT_NO_FATAL_FAILURE(GiveFlags());
  auto countRace = [&](int race) { return CountOnPanel(kRaceColour[race]); };
  satelliteMode = SAT_MODE_PANEL;
  _3DBorderStyle = 0;
  struct Case {
    const char* what;
    std::function<void()> change;
    int race0, race3, race5;
  };
  // Seat 0 (race 0) owns 6, seat 1 (race 3) 7, seat 2 (race 5) 11; seat 3's race is 9.
  const int cloth = (kFlagW - 1) * (kFlagH / 2 + 1);
  const std::vector<Case> cases = {
      {"all three", [] {}, cloth, cloth, cloth},
      {"settlement tile 255", [] { territory[7].settlementTile = static_cast<int8_t>(255); }, cloth, 0, cloth},
      {"settlement tile past the list", [] { territory[7].settlementTile = 25; }, cloth, 0, cloth},
      {"race -1", [] { player[2].race = -1; }, cloth, cloth, 0},
      {"never seen", [] { territory[11].whoSees[0] = 0; }, cloth, cloth, 0},
      {"never seen, turn 0", [] {
         territory[11].whoSees[0] = 0;
         gameTurn = 0;
       },
       cloth, cloth, cloth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    territory[7].settlementTile = 12;
    player[2].race = 5;
    territory[11].whoSees[0] = 2;
    gameTurn = 3;
    c.change();
    Clear(0);
    DrawSatellite();
    EXPECT_EQ(countRace(0), c.race0);
    EXPECT_EQ(countRace(3), c.race3);
    EXPECT_EQ(countRace(5), c.race5);
  }
  // The flag's bottom row is the settlement tile's top; its left column the tile's left.
  territory[7].settlementTile = 12;
  Clear(0);
  DrawSatellite();
  const TILE* tile = SettlementMapTile(territory[6]);
  int sx = 0, sy = 0;
  GetSatelliteCoord(TileColumn(tile), TileRow(tile), &sx, &sy, satTileSize, satTileExtras, satTileExtrasY);
  EXPECT_EQ(At(sx + 1, sy - kFlagH), Pixel(kRaceColour[0]));
  EXPECT_EQ(At(sx, sy - 1), Pixel(1)) << "the pole";
}

// Which picture each mode stands on a territory: mode 0 the owner's flag (from the sprite file),
// mode 3 the owner's banner, mode 2 no owners at all but, where the local seat fights, the banner
// of every seat in that battle side by side in seat order; a battle of two other seats shows
// nothing. Banners and flags share the race colours; their cloths differ in size.
TEST_F(SatelliteDrawing, OwnersFlagsOwnersBannersOrTheBannersOfTheLocalSeatsBattles) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  GiveBanners();
  ASSERT_NO_FATAL_FAILURE(GiveFlags());
  _3DBorderStyle = 0;
  const int flag = (kFlagW - 1) * (kFlagH / 2 + 1);
  const int banner = (kBannerW - 1) * (kBannerH / 2 + 1);
  // Seat 0 (race 0) owns 6, seat 1 (race 3) 7, seat 2 (race 5) 11.
  struct Case {
    int mode;
    bool battles;
    int race0, race3, race5;
  };
  const Case cases[] = {
      {SAT_MODE_PANEL, false, flag, flag, flag},
      {SAT_MODE_BANNERS, false, banner, banner, banner},
      {SAT_MODE_BATTLES, false, 0, 0, 0},
      // In 11 seat 2 defends against seat 0 with seat 1 beside; in 7 seats 1 and 2 fight alone.
      {SAT_MODE_BATTLES, true, banner, banner, banner},
      {SAT_MODE_PANEL, true, flag, flag, flag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.battles ? " with battles" : ""));
    for (int i = 0; i < 2; ++i) {
      g_aBattles[i] = BATTLE{};
      g_battleKept[i] = 0;
    }
    if (c.battles) {
      g_aBattles[0].pTerr = &territory[11];
      g_aBattles[0].idDef = 2;
      g_aBattles[0].idInv = 0;
      g_aBattles[0].participants = 1u << 1;
      g_battleKept[0] = 1;
      g_aBattles[1].pTerr = &territory[7];
      g_aBattles[1].idDef = 1;
      g_aBattles[1].idInv = 2;
      g_battleKept[1] = 1;
    }
    satelliteMode = c.mode;
    Clear(0);
    DrawSatellite();
    EXPECT_EQ(CountOnPanel(kRaceColour[0]), c.race0);
    EXPECT_EQ(CountOnPanel(kRaceColour[3]), c.race3);
    EXPECT_EQ(CountOnPanel(kRaceColour[5]), c.race5);
    if (c.mode != SAT_MODE_BATTLES || !c.battles) continue;
    // All three over 11's settlement tile, the first with its pole on the tile's corner, each
    // next one a banner's width further right.
    const TILE* tile = SettlementMapTile(territory[11]);
    int sx = 0, sy = 0;
    GetSatelliteCoord(TileColumn(tile), TileRow(tile), &sx, &sy, satTileSize, satTileExtras, satTileExtrasY);
    EXPECT_EQ(At(sx, sy - 1), Pixel(1)) << "the first pole";
    for (int k = 0; k < 3; ++k) {
      const int race = k == 0 ? 0 : k == 1 ? 3 : 5;
      EXPECT_EQ(At(sx + k * kBannerW + 1, sy - kBannerH), Pixel(kRaceColour[race])) << k;
    }
  }
  for (int i = 0; i < 2; ++i) {
    g_aBattles[i] = BATTLE{};
    g_battleKept[i] = 0;
  }
}

// DrawFlag reads a frame into its scratch buffer: a frame larger than the buffer, one past the
// file's end and one without a file are refused with nothing drawn.
TEST_F(SatelliteDrawing, DrawFlagRefusesWhatItCannotReadWhole) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(GiveFlags());
  struct Case {
    const char* what;
    objcel frame;
    int drawn;
  };
  const Case cases[] = {
      {"a flag", flagFrames[2], 1},
      {"larger than the scratch buffer", objcel{0, 0, 100, 50, nullptr, 30}, 0},
      {"past the end of the file", objcel{0, 0, kFlagW, kFlagH, nullptr, 30 + NUM_PLAYABLE_RACES * kFlagW * kFlagH - 10}, 0},
      {"a negative offset", objcel{0, 0, kFlagW, kFlagH, nullptr, -1}, 0},
      {"no size", objcel{0, 0, 0, kFlagH, nullptr, 30}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear(0);
    SetClipRect(0, 0, 640, 480);
    EXPECT_EQ(DrawFlag(&c.frame, 100, 100), c.drawn);
    EXPECT_EQ(CountIn(90, 0, 220, 110, 0) == 130 * 110, c.drawn == 0);
  }
  // Translated: the file's 0 is transparent, its 255 (race 6's cloth) is drawn as 192.
  Clear(0);
  SetClipRect(0, 0, 640, 480);
  EXPECT_EQ(DrawFlag(&flagFrames[6], 100, 100), 1);
  EXPECT_EQ(At(101, 100 - kFlagH), Pixel(192));
  EXPECT_EQ(At(101, 99), 0u) << "transparent";
  // Without the sprite file nothing is drawn.
  std::remove((folder / kSpriteFileName).c_str());
  EXPECT_EQ(DrawFlag(&flagFrames[2], 100, 100), 0);
}

// Mode 3 on the landing map lightens the selection and darkens what may not be landed on; modes
// 5 and 1 add nothing to the picture off the world map.
TEST_F(SatelliteDrawing, HighlightAndMarkShadeOnlyAtSixteenBits) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  _3DBorderStyle = 0;
  curDialog = DLG_LANDING;
  InitSatelliteView(0);
  territory[6].flags |= 2;
  territory[7].flags |= 4;
  int x6 = 0, y6 = 0, x7 = 0, y7 = 0, x8 = 0, y8 = 0;
  GetSatelliteCoord(7, 7, &x6, &y6, satTileSize, satTileExtras, satTileExtrasY);
  GetSatelliteCoord(12, 7, &x7, &y7, satTileSize, satTileExtras, satTileExtrasY);
  GetSatelliteCoord(17, 7, &x8, &y8, satTileSize, satTileExtras, satTileExtrasY);
  DrawSatellite();
  const uint32_t lit = At(x6 + 3, y6 + 3), dark = At(x7 + 3, y7 + 3), plain = At(x8 + 3, y8 + 3);
  ClipBlit(reinterpret_cast<const uint8_t*>(miniTerBuf), kSatLandingLeft, kSatLandingTop, 260, 260, 260, 1);
  EXPECT_NE(lit, At(x6 + 3, y6 + 3)) << "lightened";
  EXPECT_NE(dark, At(x7 + 3, y7 + 3)) << "darkened";
  EXPECT_EQ(plain, At(x8 + 3, y8 + 3)) << "unmarked";
  for (int mode : {SAT_MODE_NOTHING, SAT_MODE_FRAME_ONLY}) {
    Clear(0);
    DrawSatelliteWorldView(kSatLandingLeft, kSatLandingTop, satTileSize, satTileExtras, mode, 0, satTileExtrasY);
    EXPECT_EQ(CountIn(kSatLandingLeft, kSatLandingTop, kSatLandingRight, kSatLandingBottom, 0), 260 * 260) << mode;
  }
}

// A landing, the game after it (the play window's layouts and the panel drawn), the end of that
// game (the registry frees its blocks) and the next game's landing: each picture has the size of
// the map it is drawn in, and nothing is read or written outside one (the sanitizer build checks).
TEST_F(SatelliteDrawing, ALandingTheGameAfterItAndTheNextLanding) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    curDialog = DLG_LANDING;
    InitSatelliteView(0);
    EXPECT_EQ(miniTerW, kSatLandingSide);
    DrawSatellite();
    EndSatelliteView();
    EXPECT_EQ(miniTerBuf, nullptr);
    curDialog = DLG_WORLD;
    SetupHotSpots(0);
    EXPECT_EQ(miniTerW, kSatelliteSize);
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].x, kSatelliteX);
    DrawSatellite();
    SetupHotSpots(0);
    DrawSatellite();
    InitMemAlloc();  // the game ends
  }
}

// The computer's debug views draw their numbers over the panel's satellite map and invalidate
// that rectangle of the play window, and only that.
TEST_F(SatelliteDrawing, TheDebugViewDrawsOverHotSpotOneAndInvalidatesIt) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  hWorldMap = window;
  plat::ValidateRect(window, nullptr);
  for (int t = 1; t <= LastTerritoryNumber(); ++t) territory[t].ai.rNum = static_cast<uint8_t>(t % 3);
  DebugRegions();
  RECT dirty{};
  ASSERT_TRUE(plat::GetUpdateRect(window, &dirty, false));
  EXPECT_EQ(dirty.left, kSatelliteX);
  EXPECT_EQ(dirty.top, kSatelliteY);
  EXPECT_EQ(dirty.right, kSatelliteX + kSatelliteSize);
  EXPECT_EQ(dirty.bottom, kSatelliteY + kSatelliteSize);
  // Region 1 (debug 2) fills territory 1 in index 2 on the plain grid of 7 pixels a tile.
  EXPECT_EQ(At(kSatelliteX + 3, kSatelliteY + 20), GetKVPaletteColor(gpKestraneSpritePalette, 2));
  EXPECT_EQ(CountIn(0, 0, 640, kSatelliteY, 0), 640 * kSatelliteY) << "nothing above the panel";
}

// --- pictures, checked by eye ---------------------------------------------------------------------

// The panel in mode 0 (fog over the unknown land, borders in the terrain's ramp, the active
// territory outlined in white, the flat map's frame, owners' flags) at 8 and 16 bits; modes 2
// (a battle in 11 fought by seats 0 and 2, territory 5 highlighted, 9 marked), 3, 4 (the regions
// of the computer's debug view) and 6 (the editor's terrains) at 16 bits; the landing map at 8
// and 16 bits.
TEST_F(SatelliteDrawing, PicturesOfTheModesAndTheLandingMap) {
  struct Case {
    const char* label;
    int depth;
    int mode;  // -1 the landing screen, -4 the debug view
    uint64_t hash;
  };
  const Case cases[] = {
      {"mode0-8", 8, SAT_MODE_PANEL, 0x5c903b26ed9c3117ull},
      {"mode0-16", 16, SAT_MODE_PANEL, 0x917a343de1e582a3ull},
      {"mode2-16", 16, SAT_MODE_BATTLES, 0xdfdc44cec93f38b3ull},
      {"mode3-16", 16, SAT_MODE_BANNERS, 0xae5e0bb1650934d3ull},
      {"mode4-16", 16, -4, 0x1284c86faa2cf1a6ull},
      {"mode6-16", 16, SAT_MODE_TERRAIN, 0xe9e142ffcee8b437ull},
      {"landing-8", 8, -1, 0x9a44a19e8435e8e0ull},
      {"landing-16", 16, -1, 0x273ffa4ead37728cull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    GiveBanners();
    ASSERT_NO_FATAL_FAILURE(GiveFlags());
    _3DBorderStyle = 1;
    territory[6].flags |= 1;
    worldMapMode = 0;
    scrollLeft = 0;
    scrollTop = 6;
    visTilesW = 20;
    visTilesH = 10;
    if (c.mode == SAT_MODE_BATTLES) {
      g_aBattles[0] = BATTLE{};
      g_aBattles[0].pTerr = &territory[11];
      g_aBattles[0].idDef = 2;
      g_aBattles[0].idInv = 0;
      g_battleKept[0] = 1;
    }
    if (c.mode == SAT_MODE_BATTLES || c.mode == -1) {
      territory[5].flags |= 2;
      territory[9].flags |= 4;
    }
    if (c.mode == SAT_MODE_TERRAIN) worldGen = 1;
    if (c.mode == -1) {
      curDialog = DLG_LANDING;
      InitSatelliteView(0);
      DrawSatellite();
    } else if (c.mode == -4) {
      for (int t = 1; t <= LastTerritoryNumber(); ++t) territory[t].ai.rNum = static_cast<uint8_t>(t % 5 == 0 ? 255 : t / 4);
      DebugRegions();
    } else {
      satelliteMode = c.mode;
      DrawSatellite();
    }
    Pin(c.hash, c.label);
    Finish();
    ResetGameState();
  }
}

}  // namespace satellite_map_test
