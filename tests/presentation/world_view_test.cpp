// The flat world map over the generated fixture planets: its layout and coordinates, the tile
// layer (picture, highlight, borders, roads), the territory layers and the drawn map as pinned
// pictures at 8 and 16 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/library_display_fixture.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view.h"
#include "support/map_fixture.h"
#include "support/temp_folder.h"
#include "presentation/world_view_harness.h"

namespace world_view_test {

TEST(WorldViewFixture, BothPlanetsCarryWhatTheLayersDraw) {
  for (int side : {20, 40}) {
    SCOPED_TRACE(side);
    const MapFixture f = BuildMapFixture(side);
    EXPECT_EQ(world.w, side);
    EXPECT_EQ(world.h, side);
    ASSERT_NE(displayColor, nullptr);
    EXPECT_EQ(bitmapWidth, side * 32);
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_GT(f.home[seat], 0) << seat;
      EXPECT_EQ(territory[f.home[seat]].owner, seat);
    }
    EXPECT_GT(f.second, 0);
    EXPECT_GT(f.sea, 0);
    EXPECT_GT(f.seenOnly, 0);
    EXPECT_EQ(territory[f.seenOnly].whoSees[0], 1);
    ASSERT_NE(f.transport, nullptr);
    EXPECT_FALSE(PACKED_GET(f.transport->cargo, 0).IsNull());
    // Seat 0 and only seat 0 has roads (the local seat's roads).
    int roads = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) roads += worldMap[y][x].roads != 0 ? 1 : 0;
    EXPECT_GT(roads, 0);
  }
}

TEST(WorldViewFixture, SpriteRowsPointAtTranslatedFramesOfTheFile) {
  TempFolder folder;
  ASSERT_TRUE(MapFixtureSprites(folder.path()));
  EXPECT_EQ(CritterFrameCount(kCritterRoade), 6);
  EXPECT_EQ(CritterFrameCount(kCritterPortair), 7);
  const objcel* sheet = CritterFrame(kCritterRoade, 0);
  ASSERT_NE(sheet, nullptr);
  // File byte 0 (no road) reads as the transparent 255.
  EXPECT_EQ(sheet->pixelData[0], 255);
  EXPECT_EQ(CritterFrame(kCritterRoade, 6), nullptr) << "past the list";
  EXPECT_EQ(CritterFrame(kCritterCitiz + 7, 0), nullptr) << "the row after the colonists holds nothing";
  EXPECT_EQ(CritterFrame(-1, 0), nullptr);
  EXPECT_EQ(CritterFrame(kNumCritters, 0), nullptr);
  // Rows nobody pointed anywhere hold nothing; so does the flag list.
  EXPECT_EQ(CritterFrameCount(300), 0);
  ASSERT_NE(flags_cels, nullptr);
  EXPECT_EQ(flags_cels[0].w, 0);
}

TEST(SpriteTables, TranslationSwapsTheTransparentAndWhiteBytesOnly) {
  uint8_t bytes[6] = {0, 255, 1, 192, 254, 0};
  objcel cel{0, 0, 3, 2, bytes, 0};
  TranslateSprite(&cel);
  const uint8_t expected[6] = {255, 192, 1, 192, 254, 255};
  EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
  // No pixels, or no size: nothing is touched.
  objcel empty{0, 0, 0, 2, bytes, 0};
  TranslateSprite(&empty);
  TranslateSprite(nullptr);
  EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

}  // namespace world_view_test

namespace world_view_test {

using world_view_harness::MapViewTest;

class WorldView : public MapViewTest {};

TEST_F(WorldView, LayoutAndScrollAmountsFollowThePlanetSize) {
  struct Case {
    int side;
    int w, h, tilesW, tilesH, right, bottom;
  };
  const Case cases[] = {{20, 640, 320, 20, 10, 0, 10}, {40, 640, 320, 20, 10, 20, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    ASSERT_NO_FATAL_FAILURE(Begin(16, c.side));
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.w, c.w);
    EXPECT_EQ(m.h, c.h);
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(visTilesW, c.tilesW);
    EXPECT_EQ(visTilesH, c.tilesH);
    EXPECT_EQ(scrollPageLR, 20);
    EXPECT_EQ(scrollPageTB, 10);
    EXPECT_EQ(scrollRight, c.right);
    EXPECT_EQ(scrollBottom, c.bottom);
    EXPECT_EQ(leftScrollSize, 0);
    EXPECT_EQ(bottomScrollSize, 0);
  }
}

TEST_F(WorldView, TileAndScreenCoordinatesAreInverse) {
  ASSERT_NO_FATAL_FAILURE(Begin(8, 40));
  for (const auto& [left, top] : {std::pair{0, 0}, {3, 4}, {20, 30}}) {
    scrollLeft = left;
    scrollTop = top;
    for (int ty = top; ty < top + visTilesH; ++ty) {
      for (int tx = left; tx < left + visTilesW; ++tx) {
        int sx = 0, sy = 0, bx = -1, by = -1;
        GetWorldScreenCoord(tx, ty, &sx, &sy);
        EXPECT_EQ(sx, (tx - left) * 32);
        GetWorldTile(sx + 31, sy + 31, &bx, &by);
        ASSERT_EQ(bx, tx);
        ASSERT_EQ(by, ty);
      }
    }
  }
}

// The flat map of the 20 by 20 planet, with unit markers and with material figures, pinned at 8
// and 16 bits.
TEST_F(WorldView, TheMapOfTheSmallPlanetLooksAsStored) {
  struct Case {
    int depth;
    int resources;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, 0, "units-8", 0xebb8d89978cc7b43ull},
                        {16, 0, "units-16", 0xdf16d5d410df1d53ull},
                        {8, 1, "resources-8", 0x26d66d0a3b17f50eull},
                        {16, 1, "resources-16", 0x78c1d0a79e44eccaull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth, 20));
    resourcesVisible = c.resources;
    DrawWorld();
    ExpectSurfaceHash(c.hash, c.label);
  }
}

}  // namespace world_view_test
