/*
 * Turns place numbers, cells and play-window points into one another for a grid whose rows differ
 * in length.
 */
#include "screens/guy_pool.h"

#include "platform/state_reset.h"

int guyArray[guy_pool::kRows][guy_pool::kColumns];

namespace guy_pool {

// Place 30 gives 30 - 12 - 13 = 5, so row 2, column 5. A k past the pool stays in the last row: 50
// gives column 12, which CellPlace refuses.
void PlaceCell(int k, int* row, int* col) {
  int r = 0;
  while (r < kRows - 1 && k >= kRowPlaces[r]) {
    k -= kRowPlaces[r];
    ++r;
  }
  *row = r;
  *col = k;
}

int CellPlace(int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kRowPlaces[row]) return -1;
  int k = col;
  for (int r = 0; r < row; ++r) k += kRowPlaces[r];
  return k;
}

}  // namespace guy_pool

void ClearGuys() {
  for (auto& row : guyArray)
    for (int& cell : row)
      if (cell == guy_pool::kMarked) cell = guy_pool::kWorker;
}

bool GetIndices(int x, int y, int* row, int* col) {
  using namespace guy_pool;
  if (x < kLeft || x > 401 || y < kTop || y > 408) return false;
  const int r = y < 346 ? 0 : y < 367 ? 1 : y < 388 ? 2 : 3;
  // The spans 102 + 23c .. 125 + 23c share their edges; the later column takes an edge.
  const int c = (x - kLeft) / kPlaceWidth;
  // x = 390 gives 288 / 23 = 12, a column that only the two middle rows have.
  if (c >= kRowPlaces[r]) return false;
  *row = r;
  *col = c;
  return true;
}

void GetCoords(int* x, int* y, int row, int col) {
  *x = col * guy_pool::kPlaceWidth + guy_pool::kLeft;
  *y = row * guy_pool::kPlaceHeight + guy_pool::kTop;
}

KESTRANE_STATE_RESET(kResetState, [] {
  for (auto& row : guyArray)
    for (int& cell : row) cell = guy_pool::kNone;
});
