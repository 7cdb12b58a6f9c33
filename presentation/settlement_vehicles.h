// Small vehicles driving along the roads of the settlement view: each follows the road pieces of
// the 6 by 6 grid cell by cell (a tile is 3 by 3 cells) and picks a new direction at every tile
// corner from the road shape and a local random draw. A vehicle never leaves the grid: at its
// edge it turns back.
#pragma once
#include <cstdint>

struct tagAnim;

inline constexpr int kMaxVehicles = 32;
inline constexpr int kVehicleSprite = 137;

struct VEHICLE {
  int32_t tileNum;  // grid position 0..35 (row x 6 + column)
  int32_t facing;   // 1 up the grid (row - 1), 2 right (column + 1), 4 down, 8 left
  int32_t subX;     // cell 0..2 within the tile
  int32_t subY;
  int32_t timer;    // steps left until the next cell
  int32_t speed;    // steps per cell, 8..15
  tagAnim* anim;    // the vehicle's sprite
};

extern VEHICLE vehicle[kMaxVehicles];
extern int32_t totalVehicles;
// Per road shape turned to the facing, six choices: 0 keep on, 1 and 2 turn, 3 reverse.
extern const int8_t newFacing[16][6];
// One cell's motion of the view per direction 0 (NE) .. 7 (N), 24.8 fixed point.
extern const int32_t xDistance[8];
extern const int32_t yDistance[8];
extern int32_t playbackSpeed;

// With fewer than 32 vehicles, a vehicle sprite on tile (0..35), counted when it was born.
void BirthVehicle(int tile);
// Sets up record i for the sprite on tile: facing up, at the tile's corner, speed 8..15.
void InitVehicle(int i, tagAnim* anim, int tile);
// One animation step of every vehicle.
void ProcessVehicles();
// At a tile corner: the next direction from the tile's road shape.
void SelectVehicleFacing(VEHICLE* v);
// Points the sprite at direction `facing` from cell (cellX, cellY), moving a cell per `speed`
// steps (0: standing).
void SetVehicleMotion(int cellX, int cellY, int facing, int speed, tagAnim* anim);
void SetVehiclePriority(VEHICLE* v);
// Places the sprite on cell (cellX, cellY) of the grid (18 by 18 cells).
void SnapAnimToPos(tagAnim* anim, int cellX, int cellY);
// The view direction 0 (NE) .. 7 (N) of a grid facing (its DIR bits: 1 gives 0, 3 gives 1, 2 gives
// 2, 6 gives 3, 4 gives 4, 12 gives 5, 8 gives 6, 9 gives 7); 0 for any other value.
int TranslateFacing(int facing);
