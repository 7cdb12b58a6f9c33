// The army screen's table of rows: every unit the local player sees in one territory, a row per
// owner and kind, up to ten a row. The army screen fills it; the unit properties dialog reads the
// selection from it.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

struct tagArmy;

inline constexpr int kArmyRows = 100;
inline constexpr int kArmyColumns = 10;

// A cell's status.
enum UnitCellStatus : int32_t {
  kCellEmpty = 0,
  kCellSelected = 1,
  kCellShown = 2,
};

struct UNIT_DISPLAY {
  GLArtDef art;
  int32_t status;      // UnitCellStatus
  tagArmy* armyPtr;
};

struct ROW {
  UNIT_DISPLAY units[kArmyColumns];
  int32_t unitClass;   // the row's kind, 0-7
  bool isYou;          // set when the row starts; nothing reads it
  bool isEmpty;        // true while the row holds no unit
};

// The army screen's table.
extern ROW rowArry[kArmyRows];
