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
