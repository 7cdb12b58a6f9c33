/*
 * Drives the vehicles of the settlement view along its roads and keeps their sprites in step.
 * BirthVehicle fills the next free record of vehicle; ProcessVehicles then counts each record's
 * timer down, moves it one cell when the timer runs out and lets SelectVehicleFacing draw a new
 * direction at a tile's corner. The record holds the logical place, while the sprite gets a
 * position and speed only when a motion starts and glides in between. The records keep raw sprite
 * pointers, so whoever clears the sprites must set totalVehicles to 0 with them.
 */
#include "presentation/settlement_vehicles.h"

#include "engine/game/random.h"
#include "engine/state/territory_record.h"
#include "platform/state_reset.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"

VEHICLE vehicle[kMaxVehicles] = {};
int32_t totalVehicles = 0;
int32_t playbackSpeed = 1;

// Row 11 (ahead, right and left open) holds 0, 2 and 1 twice each, a third of the draws for every
// way. Reversing, 3, stands only in row 4, where the road behind is the only one.
const int8_t newFacing[16][6] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, {0, 0, 0, 2, 2, 2},
    {3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, {0, 0, 0, 2, 2, 2},
    {1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {2, 2, 2, 1, 1, 1}, {0, 0, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {2, 2, 2, 1, 1, 1}, {0, 0, 2, 2, 1, 1}};

// At speed 8 and playbackSpeed 1, facing 1 gives 4096 / 8 = 512 and -2048 / 8 = -256 a step: two
// pixels right and one up.
const int32_t xDistance[8] = {4096, 8192, 4096, 0, -4096, -8192, -4096, 0};
const int32_t yDistance[8] = {-2048, 0, 2048, 4096, 2048, 0, -2048, -4096};

namespace {

constexpr int kGridSide = 6;
constexpr int kGridTiles = kGridSide * kGridSide;
constexpr int kCellsPerTile = 3;

bool OnGrid(int tile) { return tile >= 0 && tile < kGridTiles; }

// The road bits of a grid tile of the settlement shown, only the four directions.
int TileRoads(int tile) {
  if (activeSettlement == nullptr || !OnGrid(tile)) return 0;
  return activeSettlement->settlement[tile].roads & 0xF;
}

int Reverse(int facing) {
  switch (facing) {
    case 1: return 4;
    case 2: return 8;
    case 4: return 1;
    default: return 2;
  }
}

// From the corner of tile, moving by facing leaves the grid.
bool LeavesGrid(int tile, int facing) {
  const int row = tile / kGridSide;
  const int column = tile % kGridSide;
  return (facing == 1 && row == 0) || (facing == 4 && row == kGridSide - 1) ||
         (facing == 8 && column == 0) || (facing == 2 && column == kGridSide - 1);
}

// The road shape seen from the vehicle: bit 0 ahead, then clockwise.
int TurnedRoads(int roads, int facing) {
  // The four bits rotate right by one place for facing 2, right by two for 4 and left by one for
  // 8; facing 2 on roads 2 gives 1, a road ahead.
  int r = roads & 0xF;
  switch (facing) {
    case 2:
      r |= (r & 1) << 4;
      r >>= 1;
      break;
    case 4:
      r |= (r & 3) << 4;
      r >>= 2;
      break;
    case 8:
      r <<= 1;
      r |= (r >> 4) & 1;
      r &= 0xF;
      break;
    default:
      break;
  }
  return r & 0xF;
}

// Facings are single bits in clockwise order, so halving turns left and doubling turns right; 1
// and 8 need their own wrap.
int Turn(int facing, int choice) {
  switch (choice) {
    case 1: return facing == 1 ? 8 : facing / 2;
    case 2: return facing == 8 ? 1 : facing * 2;
    case 3: return Reverse(facing);
    default: return facing;
  }
}

void StartMotion(VEHICLE* v) {
  const int column = v->tileNum % kGridSide;
  const int row = v->tileNum / kGridSide;
  SetVehicleMotion(column * kCellsPerTile + v->subX, row * kCellsPerTile + v->subY, v->facing,
                   v->speed, v->anim);
}

// One cell on; a step that would cross the grid's edge turns the vehicle back instead.
void StepCell(VEHICLE* v) {
  int tile = v->tileNum;
  int subX = v->subX;
  int subY = v->subY;
  switch (v->facing) {
    case 1:
      if (--subY < 0) { tile -= kGridSide; subY = 2; }
      break;
    case 2:
      if (++subX > 2) { tile += 1; subX = 0; }
      break;
    case 4:
      if (++subY > 2) { tile += kGridSide; subY = 0; }
      break;
    default:
      if (--subX < 0) { tile -= 1; subX = 2; }
      break;
  }
  const bool sameRow = tile / kGridSide == v->tileNum / kGridSide;
  // Stepping right from tile 5 gives 6, still on the grid but in the next row, so sideways moves
  // need the row test as well. The record keeps its old cell and only its facing changes.
  if (!OnGrid(tile) || ((v->facing == 2 || v->facing == 8) && !sameRow)) {
    v->facing = Reverse(v->facing);
    StartMotion(v);
    return;
  }
  v->tileNum = tile;
  v->subX = subX;
  v->subY = subY;
}

}  // namespace

int TranslateFacing(int facing) {
  switch (facing) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 12: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 0;
  }
}

void SnapAnimToPos(tagAnim* anim, int cellX, int cellY) {
  if (anim == nullptr) return;
  int sx = 0;
  int sy = 0;
  GetSettlementScreenCoord(cellX / kCellsPerTile, cellY / kCellsPerTile, &sx, &sy);
  const int cx = cellX % kCellsPerTile;
  const int cy = cellY % kCellsPerTile;
  // Cell (4, 2) is cell (1, 2) of tile (1, 0): x is sx + 50 - 16 and y is sy + 125 / 3 = sy + 41.
  const int x = sx + 50 + (cx - cy) * 50 / 3;
  const int y = sy + ((cx + cy) * 25 + 50) / 3;
  anim->worldX = x * 256;
  anim->worldY = y * 256;
}

void SetVehicleMotion(int cellX, int cellY, int facing, int speed, tagAnim* anim) {
  if (anim == nullptr) return;
  const int d = TranslateFacing(facing);
  if (d == 0 && facing != 1) speed = 0;  // no direction: it stands
  anim->vars[0] = static_cast<int16_t>(d);
  SnapAnimToPos(anim, cellX, cellY);
  const int steps = speed * playbackSpeed;
  anim->xSpeed = static_cast<int16_t>(steps != 0 ? xDistance[d] / steps : 0);
  anim->ySpeed = static_cast<int16_t>(steps != 0 ? yDistance[d] / steps : 0);
  StartManeuver(anim, d, 1);
}

void SelectVehicleFacing(VEHICLE* v) {
  if (v == nullptr) return;
  const int r = TurnedRoads(TileRoads(v->tileNum), v->facing);
  int facing = Turn(v->facing, newFacing[r][LocalRand() % 6]);
  if (LeavesGrid(v->tileNum, facing)) facing = Reverse(facing);
  v->facing = facing;
  StartMotion(v);
}

void SetVehiclePriority(VEHICLE* v) {
  if (v == nullptr || v->anim == nullptr || !OnGrid(v->tileNum)) return;
  // The factor 100 matches the tile bands of DrawSettlementFrame: at +1 or +2 a vehicle is drawn
  // before its tile's trees and building.
  int p = tilePriority[v->tileNum] * 100 + 1;
  if (v->facing == 1 || v->facing == 2) ++p;
  SetAnimPriority(v->anim, p);
}

void InitVehicle(int i, tagAnim* anim, int tile) {
  if (i < 0 || i >= kMaxVehicles || anim == nullptr) return;
  VEHICLE& v = vehicle[i];
  v.tileNum = OnGrid(tile) ? tile : 0;
  v.facing = 1;
  v.subX = 0;
  v.subY = 0;
  v.speed = 8 + (LocalRand() & 7);
  v.timer = v.speed;
  v.anim = anim;
  SelectVehicleFacing(&v);
  SetVehiclePriority(&v);
}

void BirthVehicle(int tile) {
  if (totalVehicles >= kMaxVehicles || !OnGrid(tile)) return;
  tagAnim* anim = BirthCritter(kVehicleSprite, 0, 0, nullptr);
  if (anim == nullptr) return;
  InitVehicle(totalVehicles, anim, tile);
  ++totalVehicles;
}

void ProcessVehicles() {
  for (int i = 0; i < totalVehicles && i < kMaxVehicles; ++i) {
    VEHICLE* v = &vehicle[i];
    if (--v->timer > 0) continue;
    StepCell(v);
    v->timer = v->speed;
    // A plain cell step leaves the sprite gliding; the new motion started here snaps it to the
    // grid again, so rounding in its speed builds up over three cells at most.
    if (v->subX == 0 && v->subY == 0) SelectVehicleFacing(v);
    SetVehiclePriority(v);
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  for (VEHICLE& v : vehicle) v = VEHICLE{};
  totalVehicles = 0;
  playbackSpeed = 1;
});
