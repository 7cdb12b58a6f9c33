// The flat world map over the generated fixture planets: its layout and coordinates, the tile
// layer (picture, highlight, borders, roads), the territory layers and the drawn map as pinned
// pictures at 8 and 16 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
#include "support/battle_builder.h"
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
  // Rows the fixture left alone keep their frame lists, with no pixels until something loads them.
  EXPECT_GT(CritterFrameCount(300), 0);
  EXPECT_EQ(CritterFrame(300, 0), nullptr);
  ASSERT_NE(flags_cels, nullptr);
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
                        {16, 0, "units-16", 0x229c5ce6a08f57e7ull},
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

namespace world_view_test {

// Scrolls the flat map so that territory t's settlement tile is on screen; its point.
void ShowSettlement(int t, int* sx, int* sy) {
  const TILE* s = SettlementMapTile(territory[t]);
  ASSERT_NE(s, nullptr);
  scrollLeft = std::max(0, std::min(TileColumn(s) - 5, scrollRight));
  scrollTop = std::max(0, std::min(TileRow(s) - 3, scrollBottom));
  GetWorldScreenCoord(TileColumn(s), TileRow(s), sx, sy);
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

TEST_F(WorldView, BorderColourFollowsTheTerritoryAndTheStyle) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  const int land = fixture.second, sea = fixture.sea;
  enum Expect { kNone, kDarker, kIndex };
  struct Case {
    const char* what;
    int t;
    int flags;
    int style;
    Expect expect;
    int index;
  };
  const Case cases[] = {
      {"active, style 0", land, 1, 0, kIndex, 255},  {"active, style 2", land, 1, 2, kIndex, 255},
      {"highlighted", land, 2, 1, kIndex, 11},       {"highlighted, style 0", land, 2, 0, kNone, 0},
      {"land, style 1", land, 0, 1, kDarker, 0},     {"land, style 2", land, 0, 2, kIndex, 0},
      {"land, style 0", land, 0, 0, kNone, 0},       {"sea, style 1", sea, 0, 1, kIndex, 64},
      {"sea, style 2", sea, 0, 2, kIndex, 64},
  };
  const uint32_t back = Colour(150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear(150);
    territory[c.t].flags = (territory[c.t].flags & ~3) | c.flags;
    _3DBorderStyle = c.style;
    // The left edge and the bottom-right corner.
    DrawBorder(64, 96, &territory[c.t], BORDER_W | BORDER_SE);
    const uint32_t edge = At(64, 100), corner = At(95, 127);
    switch (c.expect) {
      case kNone: EXPECT_EQ(Changed(0, 0, 640, 479, back), 0); break;
      case kIndex:
        EXPECT_EQ(edge, Colour(c.index));
        EXPECT_EQ(corner, Colour(c.index));
        EXPECT_EQ(Changed(0, 0, 640, 479, back), 33) << "32 of the edge and the corner";
        break;
      case kDarker: {
        EXPECT_NE(edge, back);
        EXPECT_LT(edge & 0xF800, back & 0xF800);
        break;
      }
    }
    EXPECT_EQ(At(65, 100), back) << "the line is one pixel wide";
  }
}

std::vector<std::string> roadNotes;

TEST_F(WorldView, RoadPiecesComeFromTheSheetOfTheLevelAndParity) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  Clear(150);
  // 1 x 1 x 5 is odd: the level's second sheet, frame 2 x 2 + 1 = 5; roads 5 pick the piece at
  // column 1, row 1 of the sheet: (32, 32).
  DrawRoad(1, 1, 5, 2);
  const objcel* sheet = CritterFrame(kCritterRoade, 5);
  ASSERT_NE(sheet, nullptr);
  int painted = 0;
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) {
      const uint8_t src = sheet->pixelData[(32 + j) * sheet->w + 32 + i];
      ASSERT_EQ(At(1 + i, 1 + j), src == 255 ? 150u : src) << i << "," << j;
      painted += src != 255 ? 1 : 0;
    }
  }
  EXPECT_GT(painted, 100);
  EXPECT_EQ(Changed(33, 0, 607, 480, 150) + Changed(0, 33, 33, 447, 150), 0) << "only the piece";
  // An even product takes the level's first sheet, which differs from the second.
  const std::vector<uint32_t> odd = Snapshot();
  Clear(150);
  DrawRoad(2, 1, 5, 2);
  const std::vector<uint32_t> evenAt2 = Snapshot();
  Clear(150);
  DrawRoad(1, 1, 5, 2);
  EXPECT_EQ(Snapshot(), odd);
  const objcel* first = CritterFrame(kCritterRoade, 4);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(evenAt2[static_cast<size_t>(1) * 640 + 2 + 16], first->pixelData[32 * 128 + 32 + 16] == 255 ? 150u : first->pixelData[32 * 128 + 32 + 16]);
  // The parity holds at coordinates whose product does not fit an int.
  EXPECT_EQ(RoadSheet(INT32_MAX, INT32_MAX, 255, 1), CritterFrame(kCritterRoade, 3));
  EXPECT_EQ(RoadSheet(INT32_MIN, 7, 5, 1), CritterFrame(kCritterRoade, 2));
  // A sheet that is missing (a level past the sheets, or no sheets at all) draws nothing and
  // leaves a note for the debug output.
  roadNotes.clear();
  const DebugReceiver previous = SetDebugReceiver([](const char* text) { roadNotes.emplace_back(text); });
  Clear(150);
  DrawRoad(1, 1, 5, 3);
  SetCritterFrames(kCritterRoade, nullptr);
  DrawRoad(1, 1, 5, 2);
  SetDebugReceiver(previous);
  EXPECT_EQ(Changed(0, 0, 640, 480, 150), 0);
  EXPECT_EQ(roadNotes, (std::vector<std::string>{"Null Road Pointer.", "Null Road Pointer."}));
}

TEST_F(WorldView, RoadsAreDrawnOnlyInTheLocalSeatsTerritoriesAtItsLevel) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  int sx = 0, sy = 0;
  ShowSettlement(fixture.home[0], &sx, &sy);
  std::vector<std::vector<uint32_t>> byLevel;
  for (int level : {0, 1, 2}) {
    SetLocalRoadLevel(level);
    EXPECT_EQ(GetRoadTech(), level);
    DrawWorld();
    byLevel.push_back(Snapshot());
  }
  EXPECT_NE(byLevel[0], byLevel[1]);
  EXPECT_NE(byLevel[1], byLevel[2]);
  // Another seat's roads are not the local seat's to show.
  territory[fixture.home[0]].owner = 1;
  DrawWorld();
  const std::vector<uint32_t> foreign = Snapshot();
  TILE* s = SettlementMapTile(territory[fixture.home[0]]);
  const int8_t roads = s->roads;
  s->roads = 0;
  DrawWorld();
  EXPECT_EQ(Snapshot(), foreign);
  s->roads = roads;
}

// A territory the local seat has only seen shows its name, and neither icons nor its town.
TEST_F(WorldView, ATerritoryOnlySeenShowsItsNameOnly) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.seenOnly;
  tagTer& ter = territory[t];
  ter.owner = 1;
  ter.population = ter.orgPopulation = 1200;
  ter.energySupply = 20;
  PlaceBattleBuilding(t, HOUSING, 35);
  PlaceBattleBuilding(t, PORTBLDG1, 30);
  int sx = 0, sy = 0;
  ShowSettlement(t, &sx, &sy);
  SetActiveSurface(kPlaySurface);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  SetClipRect(m.x, m.y, m.w, m.h);
  struct Layer {
    const char* name;
    void (*draw)(tagTer*);
    bool whenSeen;
    bool withDetails;
  };
  const Layer layers[] = {{"icons", DrawTerritoryIcons, false, true},
                          {"name", DrawTerritoryName, true, true},
                          {"town", DrawWorldCity, false, true}};
  for (int seen : {1, 2}) {
    ter.whoSees[0] = static_cast<int8_t>(seen);
    for (const Layer& l : layers) {
      SCOPED_TRACE(std::string(l.name) + " at visibility " + std::to_string(seen));
      Clear(150);
      SetClipRect(m.x, m.y, m.w, m.h);
      l.draw(&ter);
      const bool expected = seen == 1 ? l.whenSeen : l.withDetails;
      EXPECT_EQ(Changed(0, 0, 640, 320, 150) > 0, expected);
    }
  }
}

// A sea platform takes the place of the town picture: its picture below the settlement tile and
// no houses.
TEST_F(WorldView, ASeaPlatformTakesTheTownsPlace) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.home[2];
  int sx = 0, sy = 0;
  ShowSettlement(t, &sx, &sy);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  auto draw = [&] {
    Clear(150);
    SetClipRect(m.x, m.y, m.w, m.h);
    DrawWorldCity(&territory[t]);
  };
  draw();
  // The town's first house stands left of where a platform would.
  EXPECT_GT(Changed(sx, sy + 4, 16, 20, 150), 0) << "the town picture";
  ASSERT_NE(PlaceBattleBuilding(t, SEA_PLATFORM, 0), nullptr);
  draw();
  EXPECT_EQ(Changed(sx, sy + 4, 16, 20, 150), 0) << "no town picture";
  const objcel* platform = CritterFrame(kCritterIconpltf, 0);
  ASSERT_NE(platform, nullptr);
  for (int j = 0; j < platform->h; ++j) {
    for (int i = 0; i < platform->w; ++i) {
      const uint8_t src = platform->pixelData[j * platform->w + i];
      ASSERT_EQ(At(sx + 16 + platform->xOff + i, sy + 40 + platform->yOff + j), src == 255 ? 150u : src) << i << "," << j;
    }
  }
}

// Anchors the records name badly are skipped, never read: a settlement or base entry of 255 or
// past the tiles in use, a base tile that is the last entry (its markers' tile follows it).
TEST_F(WorldView, LayersSkipAnchorsOutsideTheTileList) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.home[0];
  tagTer& ter = territory[t];
  int sx = 0, sy = 0;
  ShowSettlement(t, &sx, &sy);
  const int count = ter.numTiles;
  struct Case {
    const char* what;
    int settlement;
    int base;
    bool town, markers, figures;
  };
  const Case cases[] = {
      {"as built", ter.settlementTile, ter.milBaseTile, true, true, true},
      {"no settlement tile", -1, ter.milBaseTile, false, true, true},
      {"settlement past the tiles", count, ter.milBaseTile, false, true, true},
      {"settlement past the list", 100, ter.milBaseTile, false, true, true},
      {"no base tile", ter.settlementTile, -1, true, false, false},
      {"base past the tiles", ter.settlementTile, count, true, false, false},
  };
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ter.settlementTile = static_cast<int8_t>(c.settlement);
    ter.milBaseTile = static_cast<int8_t>(c.base);
    auto drawn = [&](auto draw) {
      Clear(150);
      SetClipRect(m.x, m.y, m.w, m.h);
      draw();
      return Changed(0, 0, 640, 320, 150) > 0;
    };
    resourcesVisible = 0;
    EXPECT_EQ(drawn([&] { DrawWorldCity(&ter); }), c.town);
    EXPECT_EQ(drawn([&] { DrawTerritoryIcons(&ter); }), c.town);
    EXPECT_EQ(drawn([&] { DrawTerritoryName(&ter); }), c.town);
    EXPECT_EQ(drawn([&] { DrawWorldMilUnits(&ter); }), c.markers);
    resourcesVisible = 1;
    EXPECT_EQ(drawn([&] { DrawWorldResources(&ter); }), c.figures);
    resourcesVisible = 0;
  }
}

// A seat whose race is outside the seven (a deleted player's -1, or a save's) gets no race
// pictures: no town, city centre, banner or colonist of a row that is not its own.
TEST_F(WorldView, RacesOutsideTheSevenDrawNoRacePictures) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.home[1];
  int sx = 0, sy = 0;
  ShowSettlement(t, &sx, &sy);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  for (int race : {-1, 7, 100}) {
    SCOPED_TRACE(race);
    player[1].race = static_cast<int8_t>(race);
    Clear(150);
    SetClipRect(m.x, m.y, m.w, m.h);
    DrawWorldCity(&territory[t]);
    // Banner, city centre and town pictures lie left of the population figure.
    EXPECT_EQ(Changed(sx - 14, sy, 46, 41, 150), 0);
  }
  player[1].race = 1;
  Clear(150);
  SetClipRect(m.x, m.y, m.w, m.h);
  DrawWorldCity(&territory[t]);
  EXPECT_GT(Changed(sx - 14, sy, 46, 41, 150), 0);
}

// The planet colours reach the 16-bit map through the sprite palette: every planet type shows
// the same small planet in its own colours.
TEST_F(WorldView, EachPlanetColourPaintsItsOwnMap) {
  const uint64_t expected[7] = {0x229c5ce6a08f57e7ull, 0x3b2240b039604d6ull,  0x1c8e85a4d4f9e452ull, 0x475923ebf862384aull,
                                 0x9ae6305c9da7bdacull, 0x2adf44533bfa4950ull, 0x914b7ec3eb479da7ull};
  for (int colour = 0; colour < 7; ++colour) {
    SCOPED_TRACE(colour);
    ASSERT_NO_FATAL_FAILURE(Begin(16));
    world.color = static_cast<int8_t>(colour);
    RealizeWorldPalette();
    DrawWorld();
    ExpectSurfaceHash(expected[colour], "colour-" + std::to_string(colour));
  }
}

}  // namespace world_view_test

namespace world_view_test {

// Scroll positions the scroll bars would never give (a damaged save or profile): the picture is
// copied only where it lies on the planet, and a position far off draws nothing at all.
TEST_F(WorldView, ScrollsOffThePlanetDrawOnlyWhatLiesOnIt) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  _3DBorderStyle = 0;
  for (tagTer& t : territory) t.flags &= ~3;
  resourcesVisible = 1;
  // No figures, towns or markers either: only the picture.
  for (tagTer& t : territory) {
    t.whoSees[0] = 1;
    t.owner = -1;
  }
  Clear(150);
  scrollLeft = -3;
  scrollTop = 12;
  DrawWorld();
  EXPECT_EQ(Changed(0, 0, 96, 320, 150), 0);
  EXPECT_EQ(Changed(0, 256, 640, 64, 150), 0) << "rows 8 and 9 of the view are past the planet";
  EXPECT_GT(Changed(96, 0, 544, 256, 150), 544 * 256 / 2);
  for (int far : {INT32_MAX, INT32_MIN, 1 << 20}) {
    SCOPED_TRACE(far);
    Clear(150);
    scrollLeft = far;
    scrollTop = 0;
    DrawWorld();
    EXPECT_EQ(Changed(0, 0, 640, 480, 150), 0);
  }
}

}  // namespace world_view_test

namespace world_view_test {

// The large planet scrolled to seat 0's home, with the active territory's border style 2.
TEST_F(WorldView, TheLargePlanetScrolledToTheHomeLooksAsStored) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, 40));
  int sx = 0, sy = 0;
  ShowSettlement(fixture.home[0], &sx, &sy);
  _3DBorderStyle = 2;
  DrawWorld();
  ExpectSurfaceHash(0x2a32d6be0405b206ull, "large-16");
}

}  // namespace world_view_test

namespace world_view_test {

// The last territory the table holds is drawn like any other: the same record at number 111
// gives the same map as at its own number.
TEST_F(WorldView, TheLastTerritoryNumberIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.seenOnly;
  int sx = 0, sy = 0;
  ShowSettlement(t, &sx, &sy);
  DrawWorld();
  const std::vector<uint32_t> atItsNumber = Snapshot();
  territory[MAX_TERRITORY_NUMBER] = territory[t];
  territory[t].flags |= TER_FLAG_NOT_REAL;
  Clear();
  DrawWorld();
  const std::vector<uint32_t> notDrawn = Snapshot();
  ASSERT_NE(notDrawn, atItsNumber) << "the territory shows at least its name";
  world.numTerritories = MAX_TERRITORY_NUMBER;
  Clear();
  DrawWorld();
  EXPECT_EQ(Snapshot(), atItsNumber);
}

// A highlighted territory's outline (index 11) stands out on every planet: from each planet
// colour and from the active territory's white outline.
TEST_F(WorldView, TheHighlightOutlineStandsOutOnEveryPlanet) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  auto distance = [](const PLANET_RGBQUAD& a, const PLANET_RGBQUAD& b) {
    const int r = a.rgbRed - b.rgbRed, g = a.rgbGreen - b.rgbGreen, bl = a.rgbBlue - b.rgbBlue;
    return std::sqrt(static_cast<double>(r * r + g * g + bl * bl));
  };
  for (int colour = 0; colour < 7; ++colour) {
    SCOPED_TRACE(colour);
    world.color = static_cast<int8_t>(colour);
    RealizeWorldPalette();
    const PLANET_RGBQUAD highlight = pfinalPal[11];
    for (int i = 16; i < 80; ++i) EXPECT_GT(distance(highlight, pfinalPal[i]), 40.0) << "planet colour " << i;
    EXPECT_GT(distance(highlight, pfinalPal[255]), 40.0) << "the active outline";
  }
}

}  // namespace world_view_test
