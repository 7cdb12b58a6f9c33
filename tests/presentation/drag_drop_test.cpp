// The drag machine over the fixture planet's flat map on the play surface: the under-buffer's
// size, the picture's place for each anchor, what a release without a move does, pixels put back
// exactly at the surface's edges, a redraw of the map under the picture, leaving the start
// territory on the flat and the relief map, the video a drag ends, tile drags, and the picture
// over the map pinned at both depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/res/resource_library.h"
#include "presentation/drag_drop.h"
#include "presentation/game_library.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/unit_markers.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"
#include "world_view_harness.h"

namespace drag_drop_test {

// A picture of w by h: a frame of colour 0 around stripes of two colours, with a transparent
// notch (255) at the top-left corner.
std::vector<uint8_t> Picture(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t c = (x / 3 + y / 3) % 2 == 0 ? 0x44 : 0xB2;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = 0;
      if (x < 3 && y < 3) c = 255;
      p[static_cast<size_t>(y) * w + x] = c;
    }
  }
  return p;
}

std::vector<std::vector<int>> drops;
void Drop(int x, int y) { drops.push_back({x, y}); }

class DragDropTest : public world_view_harness::MapViewTest {
 protected:
  void Begin(int depth = 8) {
    ASSERT_NO_FATAL_FAILURE(MapViewTest::Begin(depth, 20));
    drops.clear();
    DrawWorld();
  }
  void TearDown() override {
    DragDropCancel();
    MapViewTest::TearDown();
  }
};

// The under-buffer is at least 16 by 16 and made again for a larger picture; a picture without
// size or pixels starts nothing.
TEST_F(DragDropTest, TheUnderBufferIsAtLeast16By16AndGrowsForALargerPicture) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const std::vector<uint8_t> small = Picture(10, 12), large = Picture(40, 20);
  ASSERT_EQ(DragDropBegin(window, small.data(), 100, 100, 10, 12, 0, Drop), 1);
  ASSERT_NE(dragDrop.saveBuffer, nullptr);
  EXPECT_EQ(dragDrop.saveBuffer->width, 16);
  EXPECT_EQ(dragDrop.saveBuffer->height, 16);
  EXPECT_EQ(dragDrop.saveBuffer->depth, 8);
  ASSERT_EQ(DragDropBegin(window, large.data(), 100, 100, 40, 20, 0, Drop), 1);
  EXPECT_EQ(dragDrop.saveBuffer->width, 40);
  EXPECT_EQ(dragDrop.saveBuffer->height, 20);
  EXPECT_TRUE(drops.empty()) << "a new drag cancels the old one without dropping it";

  DragDropCancel();
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(DragDropBegin(window, large.data(), 100, 100, 0, 20, 0, Drop), 0);
  EXPECT_EQ(DragDropBegin(window, large.data(), 100, 100, 40, 0, 0, Drop), 0);
  EXPECT_EQ(DragDropBegin(window, nullptr, 100, 100, 40, 20, 0, Drop), 0);
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(DragDropMoveMouse(5, 5), 0) << "no drag takes no move";
}

// The picture hangs centred across; down it is centred (anchor 0), or the point lies 25 or 50
// pixels above its bottom edge.
TEST_F(DragDropTest, TheAnchorPlacesThePictureAtTheMouse) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const std::vector<uint8_t> p = Picture(11, 30);
  const struct {
    int anchor, sy;
  } cases[] = {{0, 85}, {1, 95}, {2, 120}};
  for (const auto& c : cases) {
    ASSERT_EQ(DragDropBegin(window, p.data(), 100, 100, 11, 30, c.anchor, Drop), 1);
    EXPECT_EQ(dragDrop.sx, 95) << c.anchor;
    EXPECT_EQ(dragDrop.sy, c.sy) << c.anchor;
    DragDropMoveMouse(200, 150);
    EXPECT_EQ(dragDrop.sx, 195) << c.anchor;
    EXPECT_EQ(dragDrop.sy, c.sy + 50) << c.anchor;
  }
}

// Begun and released without a move: nothing was drawn, the drop routine gets the release point
// and the drag is over. Released through the play window the same happens.
TEST_F(DragDropTest, AReleaseWithoutAMoveDropsAtTheReleasePointAndDrawsNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const std::vector<uint32_t> before = Snapshot();
  const std::vector<uint8_t> p = Picture(20, 20);
  ASSERT_EQ(DragDropBegin(window, p.data(), 100, 100, 20, 20, 0, Drop), 1);
  EXPECT_EQ(Snapshot(), before);
  DragDropEnd(130, 140);
  EXPECT_EQ(drops, (std::vector<std::vector<int>>{{130, 140}}));
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(Snapshot(), before);

  // The play window's release, with no row installed, ends the drag it finds.
  hWorldMap = window;
  curDialog = DLG_BUILDING;
  ASSERT_EQ(DragDropBegin(window, p.data(), 100, 100, 20, 20, 0, Drop), 1);
  BackWndLButtonUp(plat::MAKELPARAM(300, 200), 0);
  EXPECT_EQ(drops.back(), (std::vector<int>{300, 200}));
  EXPECT_EQ(DragDropActive(), 0);
  hWorldMap = 0;
}

// Moves across the surface's left, top, right and bottom edges draw what lies on the surface and
// put back exactly what was under it: after a cancel every byte is as before. While it is up the
// picture shows (its transparent notch does not).
TEST_F(DragDropTest, EdgesAndCancelLeaveThePortByteIdentical) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    const std::vector<uint8_t> p = Picture(24, 18);
    // (Reading a colour at 16 bits paints a scratch pixel: both are read first.)
    const uint32_t frame = Colour(0), middle = Colour(p[9 * 24 + 12]);
    const std::vector<uint32_t> before = Snapshot();
    ASSERT_EQ(DragDropBegin(window, p.data(), 300, 200, 24, 18, 0, Drop), 1);
    const int points[][2] = {{2, 3}, {-5, 200}, {300, -8}, {639, 479}, {320, 240}, {-30, -30}, {50, 60}};
    for (const auto& pt : points) ASSERT_EQ(DragDropMoveMouse(pt[0], pt[1]), 1);
    // At (50, 60) the picture covers (38, 51)..(61, 68).
    EXPECT_EQ(At(38 + 5, 51), frame);
    EXPECT_EQ(At(38 + 12, 51 + 9), middle);
    EXPECT_EQ(At(38, 51), before[51 * 640 + 38]) << "the transparent notch";
    EXPECT_NE(Snapshot(), before);
    DragDropCancel();
    EXPECT_EQ(Snapshot(), before);
  }
}

// A redraw of the map under the picture takes it away and puts it back once: the surface is as
// it was before the redraw, and a cancel afterwards leaves the plain map, also where the picture
// hangs over the edge of the map area onto what the map redraw does not touch.
TEST_F(DragDropTest, ARedrawUnderThePictureShowsItOnce) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  hWorldMap = window;
  curDialog = DLG_WORLD;
  // Below the map area: a panel colour that the map redraw leaves alone.
  SetActiveSurface(kPlaySurface);
  ClipRect(0, kMapAreaHeight, 640, 480 - kMapAreaHeight, 0x21, 1);
  const std::vector<uint32_t> plain = Snapshot();
  const std::vector<uint8_t> p = Picture(30, 30);
  ASSERT_EQ(DragDropBegin(window, p.data(), 200, 200, 30, 30, 0, Drop), 1);
  DragDropMoveMouse(200, kMapAreaHeight);  // half over the map, half below it
  const std::vector<uint32_t> dragged = Snapshot();
  RedrawWorldMap();
  EXPECT_EQ(Snapshot(), dragged);
  DragDropCancel();
  EXPECT_EQ(Snapshot(), plain);
  hWorldMap = 0;
}

// On the world map (flat or relief) and the army screen the drag remembers its start territory
// and notes once the mouse has been over another one; elsewhere neither is touched.
TEST_F(DragDropTest, LeavingTheStartTerritoryIsNoted) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const std::vector<uint8_t> p = Picture(8, 8);
  // A point in the middle of a tile of the map area and its territory.
  auto pointOf = [](int tx, int ty, int* x, int* y) {
    int sx = 0, sy = 0;
    if (worldMapMode == 1) {
      Get3DWorldScreenCoord(tx, ty, &sx, &sy);
      *x = sx;
      *y = sy - 8;
    } else {
      GetWorldScreenCoord(tx, ty, &sx, &sy);
      *x = sx + 16;
      *y = sy + 16;
    }
  };
  for (int relief : {0, 1}) {
    SCOPED_TRACE(relief);
    worldMapMode = static_cast<int8_t>(relief);
    SetActiveSurface(kPlaySurface);
    if (relief != 0) {
      Init3DWorldView();
      _3DScrollLeft = -5;
      _3DScrollTop = 0;
    }
    // Two neighbouring tiles of different territories in view.
    int ax = -1, ay = -1, bx = -1, by = -1;
    for (int y = 2; y < 8 && bx < 0; ++y) {
      for (int x = 2; x < 12 && bx < 0; ++x) {
        if (TileOwner(x, y) != TileOwner(x + 1, y)) {
          ax = x;
          ay = y;
          bx = x + 1;
          by = y;
        }
      }
    }
    ASSERT_GE(bx, 0);
    int x = 0, y = 0;
    pointOf(ax, ay, &x, &y);
    dragLeftTerritory = 1;
    curDialog = relief != 0 ? DLG_ARMY : DLG_WORLD;
    ASSERT_EQ(DragDropBegin(window, p.data(), x, y, 8, 8, 0, Drop), 1);
    EXPECT_EQ(startTerr, TileOwner(ax, ay));
    EXPECT_EQ(dragLeftTerritory, 0);
    DragDropMoveMouse(x, y);
    EXPECT_EQ(dragLeftTerritory, 0) << "still over the start territory";
    pointOf(bx, by, &x, &y);
    DragDropMoveMouse(x, y);
    EXPECT_EQ(dragLeftTerritory, 1);
    pointOf(ax, ay, &x, &y);
    DragDropMoveMouse(x, y);
    EXPECT_EQ(dragLeftTerritory, 1) << "once set it stays";
    DragDropCancel();
  }
  // The buildings screen: the marks are left as they were.
  worldMapMode = 0;
  curDialog = DLG_BUILDING;
  startTerr = 77;
  dragLeftTerritory = 1;
  ASSERT_EQ(DragDropBegin(window, p.data(), 40, 40, 8, 8, 0, Drop), 1);
  DragDropMoveMouse(300, 40);
  EXPECT_EQ(startTerr, 77);
  EXPECT_EQ(dragLeftTerritory, 1);
}

// Starting a drag ends a running video; a tile drag needs its image set, draws its frame and
// lets the set go when it ends.
TEST_F(DragDropTest, ADragEndsAVideoAndATileDragNeedsItsSet) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  int videosEnded = 0;
  windowHooks.endVideo = [&] { ++videosEnded; };
  const std::vector<uint8_t> p = Picture(8, 8);
  ASSERT_EQ(DragDropBegin(window, p.data(), 40, 40, 8, 8, 0, Drop), 1);
  EXPECT_EQ(videosEnded, 1);

  DragDropCancel();
  EXPECT_EQ(DragDropTileBegin(window, KVLibCode('N', 'O', 'N', 'E'), kOwnMarkerSet, 0, 100, 100, 32, 32, 0, Drop),
            0);
  EXPECT_EQ(DragDropActive(), 0);

  const std::vector<uint32_t> before = Snapshot();
  ASSERT_EQ(DragDropTileBegin(window, KVLibCode('U', 'I', '0', '1'), kOwnMarkerSet, 0, 100, 100, 32, 32, 0, Drop),
            1);
  EXPECT_EQ(DragDropActive(), 1);
  DragDropMoveMouse(300, 100);
  int differ = 0;
  const std::vector<uint32_t> shown = Snapshot();
  for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != before[i] ? 1 : 0;
  EXPECT_GT(differ, 50) << "the marker frame is drawn";
  DragDropEnd(300, 100);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(drops.back(), (std::vector<int>{300, 100}));
  EXPECT_EQ(dragDrop.hTile, nullptr);
}

// The picture moved over the fixture planet's map, at both depths.
TEST_F(DragDropTest, ADragOverTheFixtureMapLooksAsStored) {
  const struct {
    int depth;
    const char* label;
    uint64_t hash;
  } cases[] = {{8, "drag-8", 0x73090866ab9c9614ull}, {16, "drag-16", 0x566af4affdd1e168ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    const std::vector<uint8_t> p = Picture(24, 30);
    ASSERT_EQ(DragDropBegin(window, p.data(), 150, 150, 24, 30, 1, Drop), 1);
    DragDropMoveMouse(170, 140);
    DragDropMoveMouse(205, 118);
    ExpectSurfaceHash(c.hash, c.label);
    DragDropCancel();
  }
}

}  // namespace drag_drop_test
