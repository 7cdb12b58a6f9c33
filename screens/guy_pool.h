// The pool of colonist figures that the buildings screen and the colony assistant draw under
// their task buttons: up to 50 places in four rows of 12, 13, 13 and 12, each place 23 by 21
// pixels from (102, 324). A place is empty (0, not shown), marked for a drag (1), a worker (2) or
// an open or switched-off place (3).
#pragma once

namespace guy_pool {

inline constexpr int kRows = 4;
inline constexpr int kColumns = 13;
inline constexpr int kMostPlaces = 50;
inline constexpr int kLeft = 102;
inline constexpr int kTop = 324;
inline constexpr int kPlaceWidth = 23;
inline constexpr int kPlaceHeight = 21;

enum GuyState : int { kNone = 0, kMarked = 1, kWorker = 2, kOpenPlace = 3 };

// Places in each row.
inline constexpr int kRowPlaces[kRows] = {12, 13, 13, 12};

// The row and column of pool place k (0..49), reading row by row.
void PlaceCell(int k, int* row, int* col);
// The place number of a cell; -1 outside the pool.
int CellPlace(int row, int col);

}  // namespace guy_pool

// The pool's cells by row and column.
extern int guyArray[guy_pool::kRows][guy_pool::kColumns];

// Every marked figure becomes a plain worker again.
void ClearGuys();
// The cell under play-window point (x, y): false outside the pool (x 102..401, y 324..408, or a
// column past the row's last place).
bool GetIndices(int x, int y, int* row, int* col);
// The top-left corner of a cell.
void GetCoords(int* x, int* y, int row, int col);
