// The army screen (screen 34, template "D903", modeless): every unit the local player sees in one
// territory, a row per owner and kind (screens/army_rows.h), over the lower part of the play
// window while the map stays visible above it. The player selects own units with the mouse,
// drags them onto the world map or the satellite view to order a move (through the map's
// DropArmy), opens the unit properties dialog for the selection, or disbands units.
//
// InitArmy, ChangeDisplayedArmyTerritory, SelectAllUnitsOfType, RunPropDialogOnCurrentSelection,
// the dispatch routines and the two mouse handlers the play window calls are declared in
// screens/screens_services.h; the rest is here for the tests and the fuzz targets.
#pragma once

#include <cstdint>

#include "screens/army_rows.h"

struct GLArtDef;
struct SMenu;
struct SMenuItem;
struct tagArmy;

// Items of "D903".
enum ArmyItem : int32_t {
  ARMY_BACKGROUND = 1,  // its procedure draws the rows
  ARMY_HELP = 2,
  ARMY_CLOSE = 3,
  ARMY_DISBAND = 4,
  ARMY_SCROLL = 7,
  ARMY_TITLE = 15,      // the territory's name
};

// The grid on the play window: three visible rows of ten cells.
inline constexpr int kArmyGridLeft = 107;
inline constexpr int kArmyGridTop = 367;
inline constexpr int kArmyCellWidth = 36;
inline constexpr int kArmyCellHeight = 37;
inline constexpr int kArmyVisibleRows = 3;
inline constexpr int kArmyGridRight = 467;   // last pixel column of the grid
inline constexpr int kArmyGridBottom = 478;  // last pixel row of the grid
// The play window's hot spots of the three visible rows.
inline constexpr int kArmyFirstRowHotSpot = 13;

// Row kinds, filled in this order for each owner.
enum ArmyRowKind : int32_t {
  kRowWarships = 0,
  kRowCruisers = 1,     // each cruiser followed by its missile, in columns 0, 3 and 6
  kRowTransports = 2,   // each transport followed by its cargo, in columns 0 and 6
  kRowTroopers = 3,
  kRowSpecialists = 4,
  kRowVehicles = 5,
  kRowAir = 6,
  kRowMissiles = 7,
  kArmyRowKinds = 8,
};

// The screen's state (one screen).
struct ArmyScreenState {
  int32_t curTerritory = 0;    // the territory shown
  int32_t oldArmyDialog = 0;   // the screen below
  int32_t totalRows = 0;
  int32_t curRow = 0;          // the first visible row
  int32_t lastRow = 0;         // the cell of the last plain or ctrl click, as visible row
  int32_t lastCol = 0;         // and column
};
extern ArmyScreenState armyScreen;

// The open menu, null when closed.
SMenu* ArmyMenu();
void CloseArmy();
// Item 3: closes the screen.
void ArmyOK();

// --- the rows --------------------------------------------------------------------------------------

// The row kind of a unit class, -1 for a class the screen does not list (forts, mines).
int ArmyRowKindOf(int unitClass);
// Rebuilds the table for armyScreen.curTerritory: the local player's race from row 0, then every
// other race 0..6; stops at the last row of the table. The number of rows filled.
int FillRows();
// The rows of one race from row `row`; the row after them.
int FillRaceRows(int race, int row);
// Adds the units of one race and kind, advancing *row past the last row used.
void GetType(int race, int* row, int category);
// Starts a row of kind `category` at column 0.
void InitRow(ROW* row, int category, int* col);
// Puts the unit in the next cell, going on to the next row after column 9.
void ProcessUnit(tagArmy* army, int* row, int* col);
// The cargo of the transport in the cells after it; then column 6 when the transport stood in
// column 0, else the next row.
void ProcessCargo(tagArmy* transport, int* row, int* col);
// The missile of the cruiser after it when both stand in one territory; the next cruiser goes to
// column 3 or 6, or the next row after column 6.
void ProcessMissileCargo(tagArmy* cruiser, int* row, int* col);
// 1 when the unit is shown behind a carrier rather than on its own.
int IsCargo(const tagArmy* army);
// Every row empty, every cell empty.
void ClearRows();

// --- drawing ----------------------------------------------------------------------------------------

// Draws the visible rows into the active port, clipped to the menu.
void DisplayRows();
// The play-window point of a cell of visible row v and column c; false when off the screen.
bool GetArmyCoords(int v, int c, int* x, int* y);
// The selection ring over a unit picture: image "SL01" and the set and direction that go with
// the unit picture's set.
void GetSelectedUnitPic(const GLArtDef& unit, int unitType, GLArtDef* ring);
// Hot spots 13..15 over the visible rows that hold units.
void SetupArmyHotspots();
// The scroll bar's range from totalRows, a page of three rows, at the top.
void InitScrollbar();
int32_t ArmyBackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t ScrollbarItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// --- selection ---------------------------------------------------------------------------------------

// Mode 1 selects the own unit under the point, mode 2 toggles it; either remembers the cell.
// 1 when the point hit a unit.
int MarkUnit(int x, int y, int mode);
// The table row and column of the unit under a play-window point; false for none.
bool GetArmyIndices(int x, int y, int* row, int* col);
// Every selected cell back to shown.
void ClearUnits();
// 1 when no unit is selected.
int IsEmpty();
// Selects every own unit shown; the number selected.
int SelectAllUnits();

// --- actions -----------------------------------------------------------------------------------------

// The drop routine of a drag started on the screen.
void ArmyDropPeople(int x, int y);
// Item 4: offers the first selected unit (with Alt every own unit listed) for disbanding.
void DeleteArmy();
