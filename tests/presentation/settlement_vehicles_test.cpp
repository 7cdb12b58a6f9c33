// Vehicles on the settlement roads: how many there may be, the turn at each tile corner, speed
// and placement on the 18 by 18 cells, and that none ever leaves the 6 by 6 grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_vehicles.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"

namespace settlement_vehicles_test {

class SettlementVehicles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAnimArray();
    totalVehicles = 0;
    activeSettlement = &territory[1];
    for (S_TILE& s : territory[1].settlement) s.roads = 0;
  }
  void TearDown() override {
    InitAnimArray();
    activeSettlement = nullptr;
  }
  static void Roads(int tile, int bits) { territory[1].settlement[tile].roads = static_cast<int8_t>(bits); }
  static int Live() {
    int n = 0;
    for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) ++n;
    return n;
  }
  // Vehicle 0 on tile, facing `facing` at the tile's corner, speed steps per cell, moving.
  static VEHICLE& Place(int tile, int facing, int speed) {
    BirthVehicle(tile);
    VEHICLE& v = vehicle[0];
    v.facing = facing;
    v.speed = v.timer = speed;
    SetVehicleMotion(tile % 6 * 3, tile / 6 * 3, facing, speed, v.anim);
    return v;
  }
  // The animations started afresh, tile 14 given the road bits, and vehicle 0 placed on it alone
  // (Place's facing, speed 8).
  static VEHICLE& AloneOnTile14(int facing, int roads) {
    InitAnimArray();
    totalVehicles = 0;
    Roads(14, roads);
    return Place(14, facing, 8);
  }
};

TEST_F(SettlementVehicles, The33rdVehicleIsRefusedAndSpeedsRunFrom8To15) {
  LocalSrand(5);
  std::set<int> speeds;
  for (int i = 0; i < kMaxVehicles + 1; ++i) BirthVehicle(i % 36);
  EXPECT_EQ(totalVehicles, kMaxVehicles);
  EXPECT_EQ(Live(), kMaxVehicles);
  for (int i = 0; i < kMaxVehicles; ++i) {
    EXPECT_EQ(vehicle[i].anim->type, kVehicleSprite);
    EXPECT_EQ(vehicle[i].timer, vehicle[i].speed);
    speeds.insert(vehicle[i].speed);
  }
  EXPECT_EQ(speeds, (std::set<int>{8, 9, 10, 11, 12, 13, 14, 15}));
  BirthVehicle(36);  // off the grid: nothing, whatever the count
  BirthVehicle(-1);
  EXPECT_EQ(Live(), kMaxVehicles);
}

// The only road of a tile lies behind the vehicle (turned shape 4): every draw turns it back.
// Bits above the four directions are ignored.
TEST_F(SettlementVehicles, ADeadEndAlwaysReverses) {
  const struct {
    int facing, roads, reversed;
  } cases[] = {{1, 4, 4}, {2, 8, 8}, {4, 1, 1}, {8, 2, 2}, {1, 0xF4 - 256, 4}, {2, 0x78, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE("facing " + std::to_string(c.facing) + ", roads " + std::to_string(c.roads));
    VEHICLE& v = AloneOnTile14(c.facing, c.roads);
    for (uint32_t seed = 0; seed < 12; ++seed) {
      LocalSrand(seed);
      v.facing = c.facing;
      SelectVehicleFacing(&v);
      EXPECT_EQ(v.facing, c.reversed);
      EXPECT_EQ(v.anim->vars[0], TranslateFacing(c.reversed));
    }
  }
}

// At a corner of an inner tile the vehicle takes one of the roads that leave it, never the one
// it came by while another is open; with no road it keeps on. A lone road is always taken, from
// whichever side the vehicle comes: the road bits turn with the vehicle's facing.
TEST_F(SettlementVehicles, AtACornerTheVehicleTakesTheRoadsItsShapeAllows) {
  const struct {
    int facing, roads;
    std::set<int> taken;
  } cases[] = {
      {1, 2, {2}}, {1, 8, {8}}, {2, 1, {1}}, {2, 4, {4}},  // a lone road to one side
      {4, 2, {2}}, {4, 8, {8}}, {8, 1, {1}}, {8, 4, {4}},
      {1, 1, {1}}, {4, 4, {4}},                              // a lone road ahead
      {2, 0, {2}}, {8, 0, {8}},                              // no road at all
      {8, 8 | 2, {8}}, {1, 1 | 4, {1}},                      // straight through
      {1, 2 | 4, {2}}, {4, 8 | 1, {8}}, {8, 1 | 2, {1}},     // a side road and the way back
      {1, 1 | 2, {1, 2}}, {4, 4 | 2, {4, 2}},                // ahead or one side
      {2, 15, {2, 4, 1}}, {8, 15, {8, 1, 4}},                // a crossing: anything but back
      {4, 2 | 8, {2, 8}},                                    // a T: one side or the other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("facing " + std::to_string(c.facing) + ", roads " + std::to_string(c.roads));
    VEHICLE& v = AloneOnTile14(c.facing, c.roads);
    std::set<int> taken;
    for (uint32_t seed = 0; seed < 40; ++seed) {
      LocalSrand(seed);
      v.facing = c.facing;
      SelectVehicleFacing(&v);
      taken.insert(v.facing);
      EXPECT_EQ(v.anim->vars[0], TranslateFacing(v.facing));
    }
    EXPECT_EQ(taken, c.taken);
  }
}

// On a straight road running east, a vehicle of speed 8 takes 24 steps to reach the next
// tile's corner, moving 2 pixels right and 1 down per step, and is placed there exactly.
TEST_F(SettlementVehicles, Speed8CrossesATileIn24Steps) {
  for (int t = 12; t < 18; ++t) Roads(t, 2 | 8);
  VEHICLE& v = Place(12, 2, 8);
  EXPECT_EQ(v.anim->xSpeed, 4096 / 8);
  EXPECT_EQ(v.anim->ySpeed, 2048 / 8);
  const int32_t x0 = v.anim->worldX;
  const int32_t y0 = v.anim->worldY;
  for (int step = 1; step <= 24; ++step) {
    AnimDriver(1);
    ProcessVehicles();
    if (step < 24) {
      EXPECT_EQ(v.tileNum, 12) << step;
    }
  }
  EXPECT_EQ(v.tileNum, 13);
  EXPECT_EQ(v.subX, 0);
  EXPECT_EQ(v.subY, 0);
  EXPECT_EQ(v.facing, 2);
  int sx = 0, sy = 0;
  GetSettlementScreenCoord(1, 2, &sx, &sy);
  EXPECT_EQ(v.anim->worldX, (sx + 50) * 256);
  EXPECT_EQ(v.anim->worldY, (sy + 50 / 3) * 256);
  EXPECT_EQ(v.anim->worldX - x0, 50 * 256);
  EXPECT_EQ(v.anim->worldY - y0, 25 * 256);
  // Facing right it draws one above the tile's band floor; facing down, just the floor + 1.
  EXPECT_EQ(v.anim->priority, tilePriority[13] * 100 + 2);
  v.facing = 4;
  SetVehiclePriority(&v);
  EXPECT_EQ(v.anim->priority, tilePriority[13] * 100 + 1);
}

TEST_F(SettlementVehicles, CellsArePlacedInsideTheirTile) {
  tagAnim* a = BirthCritter(kVehicleSprite, 0, 0, nullptr);
  ASSERT_NE(a, nullptr);
  const struct {
    int cellX, cellY, p, q, dx, dy;
  } cases[] = {{7, 5, 2, 1, 34, 41}, {0, 0, 0, 0, 50, 16}, {2, 0, 0, 0, 83, 33},
               {0, 2, 0, 0, 17, 33}, {17, 17, 5, 5, 50, 50}};
  for (const auto& c : cases) {
    SnapAnimToPos(a, c.cellX, c.cellY);
    int sx = 0, sy = 0;
    GetSettlementScreenCoord(c.p, c.q, &sx, &sy);
    EXPECT_EQ(a->worldX, (sx + c.dx) * 256) << c.cellX << "," << c.cellY;
    EXPECT_EQ(a->worldY, (sy + c.dy) * 256) << c.cellX << "," << c.cellY;
  }
  // Tile (p, q)'s box: 50 right and 25 down per column, 50 left and 25 down per row.
  int x0, y0, x1, y1, x2, y2;
  GetSettlementScreenCoord(0, 0, &x0, &y0);
  GetSettlementScreenCoord(1, 0, &x1, &y1);
  GetSettlementScreenCoord(0, 1, &x2, &y2);
  EXPECT_EQ(x1 - x0, 50);
  EXPECT_EQ(y1 - y0, 25);
  EXPECT_EQ(x2 - x0, -50);
  EXPECT_EQ(y2 - y0, 25);
}

TEST_F(SettlementVehicles, FacingsTranslateToViewDirections) {
  const int want[16] = {0, 0, 2, 1, 4, 0, 3, 0, 6, 7, 0, 0, 5, 0, 0, 0};
  for (int f = 0; f < 16; ++f) EXPECT_EQ(TranslateFacing(f), want[f]) << f;
  // A facing without a direction stands still.
  tagAnim* a = BirthCritter(kVehicleSprite, 0, 0, nullptr);
  SetVehicleMotion(3, 3, 5, 8, a);
  EXPECT_EQ(a->xSpeed, 0);
  EXPECT_EQ(a->ySpeed, 0);
  EXPECT_EQ(a->vars[0], 0);
  SetVehicleMotion(3, 3, 8, 10, a);
  EXPECT_EQ(a->xSpeed, -4096 / 10);
  EXPECT_EQ(a->ySpeed, -2048 / 10);
  EXPECT_EQ(a->vars[0], 6);
}

// Roads around the edge that lead off the grid on every side: vehicles turn back there and
// every step moves at most one tile, to a neighbour.
TEST_F(SettlementVehicles, VehiclesOnEdgeRoadsStayOnTheGrid) {
  for (int t = 0; t < 36; ++t) {
    const int row = t / 6, column = t % 6;
    if (row == 0 || row == 5 || column == 0 || column == 5) Roads(t, 0xF);
  }
  LocalSrand(1);
  for (int t : {0, 5, 30, 35, 2, 17, 33, 18}) BirthVehicle(t);
  ASSERT_EQ(totalVehicles, 8);
  std::set<int> visited;
  for (int step = 0; step < 20000; ++step) {
    int before[8];
    for (int i = 0; i < 8; ++i) before[i] = vehicle[i].tileNum;
    ProcessVehicles();
    AnimDriver(1);
    for (int i = 0; i < 8; ++i) {
      const VEHICLE& v = vehicle[i];
      ASSERT_TRUE(v.tileNum >= 0 && v.tileNum < 36) << "vehicle " << i << " step " << step;
      ASSERT_TRUE(v.subX >= 0 && v.subX <= 2 && v.subY >= 0 && v.subY <= 2);
      ASSERT_TRUE(v.subX == 0 || v.subY == 0);  // on the lines between corners
      const int dr = std::abs(v.tileNum / 6 - before[i] / 6), dc = std::abs(v.tileNum % 6 - before[i] % 6);
      ASSERT_LE(dr + dc, 1) << "vehicle " << i << " step " << step;
      visited.insert(v.tileNum);
    }
  }
  for (int t : {0, 5, 30, 35}) EXPECT_EQ(visited.count(t), 1u) << t;  // the corners are reached
}

// A recorded run: one vehicle from tile 0 on the edge roads with the local generator seeded 1,
// the tile and facing at each corner it reaches. It runs down the inner tiles (no roads: it keeps
// on), turns back at the bottom-left corner rather than leave the grid, and stays on 0..35.
TEST_F(SettlementVehicles, AStoredTraceFromSeed1) {
  for (int t = 0; t < 36; ++t) {
    const int row = t / 6, column = t % 6;
    if (row == 0 || row == 5 || column == 0 || column == 5) Roads(t, 0xF);
  }
  LocalSrand(1);
  BirthVehicle(0);
  ASSERT_EQ(totalVehicles, 1);
  EXPECT_EQ(vehicle[0].speed, 14);
  EXPECT_EQ(vehicle[0].facing, 2);
  const std::vector<std::pair<int, int>> want = {
      {1, 4},  {7, 4},  {13, 4}, {19, 4}, {25, 4}, {31, 8}, {30, 2}, {31, 2}, {32, 2}, {33, 1},
      {27, 1}, {21, 1}, {15, 1}, {9, 1},  {3, 2},  {4, 4},  {10, 4}, {16, 4}, {22, 4}, {28, 4},
      {34, 2}, {35, 1}, {29, 8}, {28, 8}, {27, 8}, {26, 8}, {25, 8}, {24, 1}};
  std::vector<std::pair<int, int>> corners;
  for (int step = 0; step < 1200 && corners.size() < want.size(); ++step) {
    ProcessVehicles();
    const VEHICLE& v = vehicle[0];
    ASSERT_TRUE(v.tileNum >= 0 && v.tileNum < 36) << step;
    if (v.subX == 0 && v.subY == 0 && v.timer == v.speed) corners.emplace_back(v.tileNum, v.facing);
  }
  EXPECT_EQ(corners, want);
}

}  // namespace settlement_vehicles_test
