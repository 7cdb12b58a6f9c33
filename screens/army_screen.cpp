/*
 * Shows the units the local player sees in one territory as a scrolling grid, and lets the player
 * select, drag, inspect and disband them. FillRows scans the army records race by race and kind by
 * kind into rowArry; DisplayRows draws the part of that table starting at armyScreen.curRow, and
 * the mouse routines turn points back into cells and change their status. The actions take their
 * units from that status, so the table is both the picture and the selection. Cells hold pointers
 * into the army records: after a move or disband the table is refilled, which also drops the
 * selection, before the screen is drawn again.
 */
#include "screens/army_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/world_analysis.h"
#include "commands/world_commands.h"
#include "engine/game/debug_aids.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "platform/messages.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/dialog_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "presentation/unit_markers.h"
#include "presentation/world_map_mouse.h"
#include "screens/held_image.h"
#include "screens/help_tree.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"
#include "screens/unit_properties.h"

// Cells point into the army records and own nothing. A record can die while a cell still names it,
// so readers go through CellUnit, which checks the type again.
ROW rowArry[kArmyRows];
// curRow is the table row shown at the top. lastRow and lastCol remember the cell last hit, with
// lastRow counted from the top visible row, not from the start of the table.
ArmyScreenState armyScreen;

namespace {

constexpr uint32_t kArmyTemplate = KVLibCode('D', '9', '0', '3');
constexpr uint32_t kUnitPictures = KVLibCode('U', 'L', '0', '1');
constexpr uint32_t kSelectionRings = KVLibCode('S', 'L', '0', '1');
constexpr uint32_t kExperienceBadges = KVLibCode('A', 'W', '0', '1');

constexpr const char* kAdviceTitle = "Derev's Advice";
constexpr const char* kDropAdvice = "You May only drag and drop units to the world map or satelite view";
constexpr int kAdviceArt = 9;
constexpr const char* kDisbandTitle = "Disband Unit";
constexpr const char* kDisbandText = "Are you really sure you want to disband this unit?";
constexpr int kAskStyle = 6;
constexpr int kDisbandArt = 9;

// Badge sets by experience level: unselected and selected.
constexpr uint32_t kBadgeSet[3][2] = {{0, 0}, {1004, 1003}, {1005, 1004}};

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

struct Art {
  HeldImage units{kUnitPictures};
  HeldImage rings{kSelectionRings};
  HeldImage badges{kExperienceBadges};
  void Release() {
    units.Release();
    rings.Release();
    badges.Release();
  }
};

Art& HeldArt() {
  static Art art;
  return art;
}

// The range check also covers localHumanPlayer: when both numbers are the same invalid seat, such
// as -1, the answer is still false.
bool IsLocalSeat(int seat) { return seat >= 0 && seat < NUM_SEATS && seat == localHumanPlayer; }

bool OwnUnit(const tagArmy* a) { return a != nullptr && a->type != NO_UNIT && IsLocalSeat(a->owner); }

// The cast keeps a valid seat's answer in 0 to 255, so it cannot be mistaken for the -1 of a seat
// outside the table.
int SeatRace(int seat) {
  if (seat < 0 || seat >= NUM_SEATS) return -1;
  return static_cast<uint8_t>(player[seat].race);
}

// Guards the indexing of territory: numbering starts at 1, and 0 stands for no territory.
bool ShownTerritory(int t) { return t >= 1 && t <= LastTerritoryNumber(); }

// The local player sees the unit in `here`, as the map shows it: own units where they stand,
// another seat's where it started the turn, unless it was under cover then (the debug view shows
// those too).
bool SeenHere(const tagArmy& a, const tagTer* here) {
  if (WhereSeeArmy(&a, localHumanPlayer) != here) return false;
  return IsLocalSeat(a.owner) || !ArmyHidden(a) || debugVar2 != 0;
}

// Cargo shows behind its carrier; another seat's only where the local player sees it too.
bool SeenAboard(const tagArmy& cargo, const tagArmy& carrier) {
  return IsLocalSeat(carrier.owner) || SeenHere(cargo, &territory[armyScreen.curTerritory]);
}

// The top bit of the key state is set while the key is down; the other bits are masked away.
bool KeyHeld(uint32_t vk) { return (plat::GetAsyncKeyState(vk) & 0x8000) != 0; }

UNIT_DISPLAY& Cell(int row, int col) { return rowArry[row].units[col]; }

bool Listed(const UNIT_DISPLAY& cell) { return cell.status == kCellShown || cell.status == kCellSelected; }

// A live record the cell still names.
tagArmy* CellUnit(const UNIT_DISPLAY& cell) {
  if (!Listed(cell) || cell.armyPtr == nullptr || cell.armyPtr->type == NO_UNIT) return nullptr;
  return cell.armyPtr;
}

// The live unit a cargo slot names, null for none.
tagArmy* CargoOf(const tagArmy* a, int slot) {
  tagArmy* c = ResolveArmy(PACKED_GET(a->cargo, slot));
  // A slot that names its own unit counts as empty, so a record cannot be its own carrier or load.
  return c != nullptr && c->type != NO_UNIT && c != a ? c : nullptr;
}

// The unit a carrier's slot names when it rides that carrier: it names the carrier back and the
// local player sees it where the screen looks. Saved records need not agree with each other; a
// slot that names anything else is passed over, and that unit is shown on its own if at all.
tagArmy* LoadOf(const tagArmy* carrier, int slot) {
  tagArmy* c = CargoOf(carrier, slot);
  // A carried unit names its carrier in its own slot 0, so the link is checked from both ends.
  // Without this a stale slot could show a unit beside a carrier it is not on.
  if (c == nullptr || IsCargo(c) == 0 || CargoOf(c, 0) != carrier) return nullptr;
  const int t = armyScreen.curTerritory;
  if (!ShownTerritory(t) || WhereSeeArmy(c, localHumanPlayer) != &territory[t]) return nullptr;
  return c;
}

// Puts the unit in a cell without moving on; nothing past the table.
void Place(tagArmy* army, int row, int col) {
  // This check lets callers pass a row number that has already run past the table.
  if (row < 0 || row >= kArmyRows || col < 0 || col >= kArmyColumns) return;
  ROW& r = rowArry[row];
  // InitRow resets the column it is given; the local c takes that reset, so the caller's column
  // stays as it was.
  if (r.isEmpty) {
    int c = 0;
    InitRow(&r, r.unitClass, &c);
  }
  UNIT_DISPLAY& cell = r.units[col];
  cell.status = kCellShown;
  cell.armyPtr = army;
  cell.art = GLArtDef{SM_ART_IMAG, kUnitPictures, 0, 0, 0, nullptr};
  GetUnitPic(&cell.art, army->owner, army->type);
}

// The cell of a play-window point on the grid, whether it holds a unit or not.
bool GridCell(int x, int y, int* v, int* c) {
  // The far edges count as inside; the limits below keep a point there in the last row or column.
  // The row given back is the visible one, without curRow.
  if (x < kArmyGridLeft || x > kArmyGridRight || y < kArmyGridTop || y > kArmyGridBottom) return false;
  // On a shared edge the higher index wins.
  *v = std::min((y - kArmyGridTop) / kArmyCellHeight, kArmyVisibleRows - 1);
  *c = std::min((x - kArmyGridLeft) / kArmyCellWidth, kArmyColumns - 1);
  return true;
}

// Position counted cell by cell through the whole table: with curRow 3, visible row 1 and column 4
// it is (3 + 1) * 10 + 4 = 44. SelectRange takes it apart again with / and %.
int ReadingIndex(int v, int c) { return (armyScreen.curRow + v) * kArmyColumns + c; }

// Selects every own unit between the remembered cell and the cell under the point, both
// included; nothing off the grid, or when the cell holds no unit and comes before the remembered
// one.
void SelectRange(int x, int y) {
  int v = 0, c = 0;
  if (!GridCell(x, y, &v, &c)) return;
  const int from = ReadingIndex(armyScreen.lastRow, armyScreen.lastCol);
  const int to = ReadingIndex(v, c);
  const int row = armyScreen.curRow + v;
  const bool hit = row < kArmyRows && Listed(Cell(row, c));
  if (to < from && !hit) return;
  // The ends may come in either order: remembered cell 27 and clicked cell 12 give 12 to 27. Cells
  // selected outside the range stay selected.
  const int first = std::max(0, std::min(from, to));
  const int last = std::min(kArmyRows * kArmyColumns - 1, std::max(from, to));
  for (int i = first; i <= last; ++i) {
    UNIT_DISPLAY& cell = Cell(i / kArmyColumns, i % kArmyColumns);
    if (OwnUnit(CellUnit(cell))) cell.status = kCellSelected;
  }
}

// The first selected unit in reading order, null for none.
tagArmy* FirstSelected() {
  for (int r = 0; r < kArmyRows; ++r) {
    for (int c = 0; c < kArmyColumns; ++c) {
      if (Cell(r, c).status == kCellSelected) return CellUnit(Cell(r, c));
    }
  }
  return nullptr;
}

// Only the first selected unit lends its picture to the pointer. The drop routine reads the table
// again, so the whole selection moves, not just the unit pictured. With nothing selected no drag
// starts.
void StartDrag(int x, int y) {
  const tagArmy* a = FirstSelected();
  if (a == nullptr) return;
  const objcel* cel = GetArmyPic(a->owner, a->type);
  if (cel == nullptr || cel->pixelData == nullptr) return;
  DragDropBegin(PlayWindow(), cel->pixelData, x, y, cel->w, cel->h, kDragAnchorCentre, ArmyDropPeople);
}

void SetTitle() {
  if (Menu() == nullptr) return;
  // One byte longer than the stored name and zeroed, so a name that fills its whole field still
  // ends in a zero.
  char name[TERRITORY_NAME_SIZE + 1] = {};
  if (ShownTerritory(armyScreen.curTerritory)) {
    std::memcpy(name, territory[armyScreen.curTerritory].name, TERRITORY_NAME_SIZE);
  }
  Send(ARMY_TITLE, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(name[0] != 0 ? name : " "));
}

// Rows, scroll bar, the first row at the top, hot spots.
void Rebuild() {
  // The order matters: InitScrollbar takes its range from the totalRows that FillRows counts and
  // sets the bar to 0, which curRow must match, and the hot spots depend on both numbers.
  FillRows();
  armyScreen.curRow = 0;
  InitScrollbar();
  SetupArmyHotspots();
}

void Redraw() {
  InvalidateArmy();
  DrawArmy();
}

void PaintArmy(SMenu* menu) {
  // The tooltip is drawn last so that the menu does not cover it.
  DrawSMenu(menu);
  DrawTTip();
}

void DrawFrame(ImageDef* image, uint32_t set, int dir, int frame, int x, int y) {
  // Set 0 means no picture. The badge table uses it for the lowest level and GetSelectedUnitPic
  // for a unit without a ring, so callers need no test of their own.
  if (image == nullptr || set == 0) return;
  const ImageFrame* f = ImgGetFramePtr(image, set, dir, 0, frame);
  if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) return;
  ImgDraw(image, set, dir, frame, x, y, -1);
}

void ResetState() {
  armyScreen = ArmyScreenState{};
  ClearRows();
  HeldArt().Release();
}

}  // namespace

SMenu* ArmyMenu() { return Menu(); }

// --- opening and closing -------------------------------------------------------------------------

int InitArmy(int ter) {
  InterfaceScreen& screen = Screen();
  // A second call while the screen is open only switches the territory; the menu is not loaded
  // again and oldArmyDialog is kept.
  if (screen.IsOpen()) {
    ChangeDisplayedArmyTerritory(ter);
    return 1;
  }
  // Read before the screen opens, so that it names the dialog underneath and not this one.
  const int below = curDialog;
  if (!screen.Open(DLG_ARMY, kArmyTemplate, &kWholeScreenRect)) return 0;
  armyScreen = ArmyScreenState{};
  armyScreen.oldArmyDialog = below;
  // Must be set before FillRows, which looks for units in this territory only.
  armyScreen.curTerritory = ter;
  FillRows();
  InitScrollbar();
  armyScreen.curRow = 0;
  SetupArmyHotspots();
  Send(ARMY_SCROLL, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ScrollbarItemProc));
  // The units are drawn from this item's routine alone; without it the grid would stay bare.
  Send(ARMY_BACKGROUND, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ArmyBackgroundItemProc));
  SetTitle();
  Redraw();
  return 1;
}

void CloseArmy() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  for (int i = 0; i < kArmyVisibleRows; ++i) hotSpot[kArmyFirstRowHotSpot + i].active = 0;
  hotSpot[kMapHotSpot].active = 1;
  // The menu goes with the screen: the next opening loads it again.
  screen.Close();
  HeldArt().Release();
  // Leaves no pointers to army records behind while the screen is closed.
  ClearRows();
}

void ArmyOK() { CloseArmy(); }

void ChangeDisplayedArmyTerritory(int ter) {
  if (!Screen().IsOpen()) return;
  armyScreen.curTerritory = ter;
  SetTitle();
  Rebuild();
  // The window behind is redrawn first, then this screen on top of it.
  RedrawBackWnd();
  Redraw();
}

// --- the dispatch routines ------------------------------------------------------------------------

void DrawArmy() {
  if (!Screen().IsOpen()) return;
  DrawInterfaceDialogWith(Menu(), PaintArmy);
}

void InvalidateArmy() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableArmy(bool flag) { Screen().Disable(flag); }

int CheckArmy() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return 0;
  int item = screen.PollClick(DrawArmy);
  // Handling the click can close the screen; then the item is handed back without acting on it or
  // drawing.
  if (!screen.IsOpen()) return item;
  switch (item) {
    case ARMY_HELP: ShowHelp(nullptr, kHelpMilitary, -1); break;
    case ARMY_CLOSE: ArmyOK(); break;
    case ARMY_DISBAND: DeleteArmy(); break;
    default: break;
  }
  DrawArmy();
  return item;
}

// --- the rows ----------------------------------------------------------------------------------------

int ArmyRowKindOf(int unitClass) {
  switch (unitClass) {
    case UC_BATTLESHIP:
    case UC_DEST:
    case UC_SUB:
    case UC_SEA_COLONIZER:
    case UC_AEGIS:
    case UC_FSHIP: return kRowWarships;
    case UC_SIEGE: return kRowCruisers;
    case UC_TRANSPORT: return kRowTransports;
    case UC_TROOPER: return kRowTroopers;
    case UC_GENERAL:
    case UC_SPY:
    case UC_MEDIC: return kRowSpecialists;
    case UC_ARTILLERY:
    case UC_COLONIZER:
    case UC_AAV: return kRowVehicles;
    case UC_BOMBER:
    case UC_ACOM: return kRowAir;
    case UC_MISSILE: return kRowMissiles;
    // No category is -1, so GetType gives such a unit no row of its own; it can still appear as a
    // transport's cargo.
    default: return -1;
  }
}

void ClearRows() {
  for (ROW& r : rowArry) {
    r = ROW{};
    // A fresh ROW has isEmpty false, so it must be set here; otherwise GetType would take each
    // blank row for one in use and not set it up.
    r.isEmpty = true;
    for (UNIT_DISPLAY& cell : r.units) cell.status = kCellEmpty;
  }
}

int FillRows() {
  ClearRows();
  int row = 0;
  // The local player's race comes first, then the others in race order. Each call starts at the
  // row where the one before stopped.
  const int local = SeatRace(localHumanPlayer);
  if (local >= 0 && local < NUM_PLAYABLE_RACES) row = FillRaceRows(local, row);
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    if (race != local) row = FillRaceRows(race, row);
  }
  armyScreen.totalRows = row;
  // Keeps the top row inside a table that has become shorter, and at 0 when there are no rows.
  if (armyScreen.curRow >= row) armyScreen.curRow = std::max(0, row - 1);
  armyScreen.lastRow = armyScreen.lastCol = 0;
  return row;
}

int FillRaceRows(int race, int row) {
  for (int category = 0; category < kArmyRowKinds && row < kArmyRows; ++category) GetType(race, &row, category);
  return row;
}

// Makes one pass over the army records for one race and kind. The column starts at 0 each time, so
// kinds do not share a row. Units are matched by their owner's race, not by seat. Nothing is added
// once the table is full.
void GetType(int race, int* row, int category) {
  const int t = armyScreen.curTerritory;
  if (!ShownTerritory(t) || *row < 0) return;
  const tagTer* here = &territory[t];
  int col = 0;
  for (tagArmy& a : armies) {
    if (*row >= kArmyRows) return;
    if (a.type == NO_UNIT || ArmyRowKindOf(a.unitClass) != category) continue;
    // Units aboard something are passed over here; their carrier places them right after itself.
    if (SeatRace(a.owner) != race || IsCargo(&a)) continue;
    if (!SeenHere(a, here)) continue;
    ROW& r = rowArry[*row];
    if (r.isEmpty) InitRow(&r, category, &col);
    ProcessUnit(&a, row, &col);
    // The carrier must be placed first: both cargo routines take its column as *col - 1.
    if (category == kRowTransports) ProcessCargo(&a, row, &col);
    if (category == kRowCruisers) ProcessMissileCargo(&a, row, &col);
  }
  // Moves past a row that is only partly filled. Twelve troopers fill one row and two cells of the
  // next, which is stepped over here; with exactly ten, ProcessUnit has already moved on and the
  // blank row is left for the next kind.
  if (*row < kArmyRows && !rowArry[*row].isEmpty) ++*row;
}

// Marks the row as used before any unit is in it, so a caller has to place one right afterwards.
void InitRow(ROW* row, int category, int* col) {
  row->isEmpty = false;
  row->isYou = true;
  row->unitClass = category;
  for (UNIT_DISPLAY& cell : row->units) cell = UNIT_DISPLAY{GLArtDef{}, kCellEmpty, nullptr};
  *col = 0;
}

void ProcessUnit(tagArmy* army, int* row, int* col) {
  if (*row >= kArmyRows) return;
  if (rowArry[*row].isEmpty) {
    const int kind = ArmyRowKindOf(army->unitClass);
    InitRow(&rowArry[*row], kind, col);
  }
  Place(army, *row, *col);
  if (++*col >= kArmyColumns) {
    ++*row;
    *col = 0;
  }
}

// Fits two transports in a row at fixed places, however much they carry. The first stands in
// column 0 with cargo in 1 to 3, and the next goes to column 6 with cargo in 7 to 9; then a new
// row starts. Cargo that is passed over leaves no gap, because c advances only when a unit is
// placed.
void ProcessCargo(tagArmy* transport, int* row, int* col) {
  if (*row >= kArmyRows) return;
  const int at = *col - 1;  // the transport's column
  int c = *col;
  for (int slot = 0; slot < 3 && c < kArmyColumns; ++slot) {
    tagArmy* cargo = LoadOf(transport, slot);
    // Another seat's transport carries no spy the map would not show.
    if (cargo != nullptr && SeenAboard(*cargo, *transport)) Place(cargo, *row, c++);
  }
  if (at == 0) {
    *col = 6;
  } else {
    ++*row;
    *col = 0;
  }
}

// Fits three cruisers in a row, in columns 0, 3 and 6, each with its missile in the next column,
// then starts a new row. The place after the cruiser stays blank when it has no missile to show.
void ProcessMissileCargo(tagArmy* cruiser, int* row, int* col) {
  if (*row >= kArmyRows) return;
  const int at = *col - 1;  // the cruiser's column
  tagArmy* missile = LoadOf(cruiser, 0);
  if (missile != nullptr && SeenAboard(*missile, *cruiser) && *col < kArmyColumns) {
    Place(missile, *row, *col);
  }
  if (at == 0) {
    *col = 3;
  } else if (at == 3) {
    *col = 6;
  } else {
    ++*row;
    *col = 0;
  }
}

// Transports and cruisers use the slots for their load, so they are not cargo themselves. A
// missile counts only when slot 0 names a live unit in the same territory. For other classes one
// filled slot is enough, whether or not it still leads to a live unit.
int IsCargo(const tagArmy* army) {
  if (army == nullptr || army->type == NO_UNIT) return 0;
  switch (army->unitClass) {
    case UC_TRANSPORT:
    case UC_SIEGE: return 0;
    case UC_MISSILE: {
      const tagArmy* carrier = CargoOf(army, 0);
      return carrier != nullptr && carrier->curTerritory == army->curTerritory ? 1 : 0;
    }
    default:
      for (int slot = 0; slot < 3; ++slot) {
        if (!PACKED_GET(army->cargo, slot).IsNull()) return 1;
      }
      return 0;
  }
}

// --- drawing ---------------------------------------------------------------------------------------

bool GetArmyCoords(int v, int c, int* x, int* y) {
  *x = kArmyGridLeft + kArmyCellWidth * c;
  *y = kArmyGridTop + kArmyCellHeight * v;
  // The point is filled in either way; false tells the caller that the cell's corner lies outside
  // 1 to 639 by 1 to 479 and should not be drawn.
  return *x >= 1 && *x <= 639 && *y >= 1 && *y <= 479;
}

void GetSelectedUnitPic(const GLArtDef& unit, int unitType, GLArtDef* ring) {
  *ring = GLArtDef{SM_ART_IMAG, kSelectionRings, 0, 0, 0, nullptr};
  // The ring direction comes from the unit type's table frame; an invalid type uses 0 instead of
  // indexing unitStats.
  const int frame = IsUnitType(unitType) ? unitStats[unitType].frame : 0;
  switch (unit.set) {
    case 9032: ring->set = 8032; ring->dir = frame; break;
    case 9033: ring->set = 8033; ring->dir = frame; break;
    case 9016:
    case 9001: ring->set = 8001; ring->dir = 0; break;
    case 9007: ring->set = 8007; ring->dir = frame; break;
    default: ring->set = 0; break;
  }
}

void DisplayRows() {
  SMenu* menu = Menu();
  if (menu == nullptr) return;
  Art& art = HeldArt();
  ImageDef* units = art.units.Get();
  ImageDef* rings = art.rings.Get();
  ImageDef* badges = art.badges.Get();
  // Paired with PopDClip at the end, which also runs when the menu frame leaves nothing to draw
  // in.
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(menu, &frame);
  if (SetSubDClip(&frame)) {
    for (int v = 0; v < kArmyVisibleRows; ++v) {
      const int row = armyScreen.curRow + v;
      if (row < 0 || row >= kArmyRows || rowArry[row].isEmpty) continue;
      for (int c = 0; c < kArmyColumns; ++c) {
        const UNIT_DISPLAY& cell = Cell(row, c);
        const tagArmy* a = CellUnit(cell);
        int x = 0, y = 0;
        if (a == nullptr || !GetArmyCoords(v, c, &x, &y)) continue;
        DrawFrame(units, cell.art.set, cell.art.dir, cell.art.frame, x, y);
        const bool selected = cell.status == kCellSelected;
        if (selected) {
          GLArtDef ring{};
          GetSelectedUnitPic(cell.art, a->type, &ring);
          DrawFrame(rings, ring.set, ring.dir, 0, x, y);
        }
        // The clamp keeps the level inside the three rows of kBadgeSet. The badge goes on last,
        // over the unit and its ring.
        const int level = std::clamp(GetLevel(a->experience), 0, 2);
        DrawFrame(badges, kBadgeSet[level][selected ? 1 : 0], 0, 0, x, y);
      }
    }
  }
  PopDClip();
}

// Covers each visible row that holds units with one hot spot across all columns and turns the rest
// off. It has to run again whenever curRow or the table changes, or the spots would no longer
// match the rows shown.
void SetupArmyHotspots() {
  for (int v = 0; v < kArmyVisibleRows; ++v) {
    HOTSPOT& h = hotSpot[kArmyFirstRowHotSpot + v];
    h.active = 0;
    const int row = armyScreen.curRow + v;
    if (row < 0 || row >= kArmyRows || row >= armyScreen.totalRows || rowArry[row].isEmpty) continue;
    h.active = 1;
    h.border = 1;
    h.x = kArmyGridLeft;
    h.y = kArmyGridTop + kArmyCellHeight * v;
    h.w = kArmyColumns * kArmyCellWidth;
    h.h = kArmyCellHeight;
  }
}

void InitScrollbar() {
  if (Menu() == nullptr) return;
  // The last position is the number of rows that do not fit, so a table three rows too long
  // scrolls from 0 to 3; a table that fits gives 0.
  SMScrollBarInfo info{SB_INFO_POS | SB_INFO_MIN | SB_INFO_MAX | SB_INFO_PAGE, 0, 0,
                       std::max(0, armyScreen.totalRows - kArmyVisibleRows), kArmyVisibleRows};
  Send(ARMY_SCROLL, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
}

int32_t ArmyBackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handler runs first so that the units land on top of the background it draws.
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_DRAW && item->visible >= 1) DisplayRows();
  return answer;
}

int32_t ScrollbarItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handler goes first because it updates item->value, which is read below as the new
  // top row.
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  // Relies on the scroll messages being numbered in one unbroken run from line up to thumb moved.
  if (message >= SMM_SB_LINE_UP && message <= SMM_SB_THUMB_MOVED && Screen().IsOpen()) {
    const int pos = std::clamp(static_cast<int>(item->value), 0, std::max(0, armyScreen.totalRows - 1));
    if (pos != armyScreen.curRow) {
      armyScreen.curRow = pos;
      SetupArmyHotspots();
      InvalidateArmy();
    }
  }
  return answer;
}

// --- selection ----------------------------------------------------------------------------------------

bool GetArmyIndices(int x, int y, int* row, int* col) {
  int v = 0, c = 0;
  // On failure row and col are left as they were. On success row is the table row, with curRow
  // already added.
  if (!GridCell(x, y, &v, &c)) return false;
  const int r = armyScreen.curRow + v;
  if (r < 0 || r >= kArmyRows || CellUnit(Cell(r, c)) == nullptr) return false;
  *row = r;
  *col = c;
  return true;
}

int MarkUnit(int x, int y, int mode) {
  int row = 0, col = 0;
  if (!GetArmyIndices(x, y, &row, &col)) return 0;
  // The cell is remembered even when the unit belongs to another seat. Such a unit is not
  // selected, yet the result is still 1: it reports a unit hit, not a selection made.
  armyScreen.lastRow = row - armyScreen.curRow;
  armyScreen.lastCol = col;
  UNIT_DISPLAY& cell = Cell(row, col);
  if (!OwnUnit(CellUnit(cell))) return 1;
  // Mode 2 toggles the cell, so a second press takes the unit out again; other modes just select.
  if (mode == 2) {
    cell.status = cell.status == kCellSelected ? kCellShown : kCellSelected;
  } else {
    cell.status = kCellSelected;
  }
  return 1;
}

void ClearUnits() {
  for (ROW& r : rowArry) {
    for (UNIT_DISPLAY& cell : r.units) {
      if (cell.status == kCellSelected) cell.status = kCellShown;
    }
  }
}

// Tells whether the selection is empty, not the table: a full table with nothing selected gives 1.
int IsEmpty() {
  for (const ROW& r : rowArry) {
    for (const UNIT_DISPLAY& cell : r.units) {
      if (cell.status == kCellSelected) return 0;
    }
  }
  return 1;
}

int SelectAllUnits() {
  int n = 0;
  for (ROW& r : rowArry) {
    for (UNIT_DISPLAY& cell : r.units) {
      if (!OwnUnit(CellUnit(cell))) continue;
      cell.status = kCellSelected;
      ++n;
    }
  }
  return n;
}

int SelectAllUnitsOfType(int stackType) {
  const int t = armyScreen.curTerritory;
  if (!ShownTerritory(t)) return 0;
  // Land and sea units have separate stack types, so the territory decides which of the two tables
  // stackType is compared with.
  const bool sea = IsSeaTerritory(territory[t]);
  int n = 0;
  for (ROW& r : rowArry) {
    for (UNIT_DISPLAY& cell : r.units) {
      const tagArmy* a = CellUnit(cell);
      if (!OwnUnit(a)) continue;
      const int kind = sea ? GetSeaUnitStackType(a->unitClass) : GetLandUnitStackType(a->unitClass);
      if (kind != stackType) continue;
      cell.status = kCellSelected;
      ++n;
    }
  }
  return n;
}

// --- the mouse ------------------------------------------------------------------------------------------

void ArmyMouseDown(int x, int y, int, int, int, int) {
  if (!Screen().IsOpen()) return;
  const bool shift = KeyHeld(plat::VK_SHIFT);
  const bool ctrl = KeyHeld(plat::VK_CONTROL);
  int row = 0, col = 0;
  const bool hit = GetArmyIndices(x, y, &row, &col);
  if (shift) {
    SelectRange(x, y);
  } else if (ctrl) {
    MarkUnit(x, y, 2);
  } else {
    // A plain press leaves at most the unit hit selected. To drag a group, the press must come
    // with Shift or Ctrl, which keep the earlier selection.
    ClearUnits();
    MarkUnit(x, y, 1);
  }
  Redraw();
  if (hit) StartDrag(x, y);
}

void ProcessArmyDialogRightClick(int x, int y) {
  if (!Screen().IsOpen()) return;
  if (KeyHeld(plat::VK_SHIFT)) {
    SelectRange(x, y);
    if (IsEmpty() != 0) return;
    Redraw();
    RunPropDialogOnCurrentSelection();
    return;
  }
  if (KeyHeld(plat::VK_CONTROL)) {
    RunPropDialogOnCurrentSelection();
    return;
  }
  int row = 0, col = 0;
  // A right click on a unit already selected keeps the whole group for the dialog; elsewhere the
  // selection is first replaced by the unit hit.
  if (GetArmyIndices(x, y, &row, &col) && Cell(row, col).status == kCellSelected) {
    RunPropDialogOnCurrentSelection();
    return;
  }
  ClearUnits();
  const int marked = MarkUnit(x, y, 1);
  Redraw();
  if (marked != 0) RunPropDialogOnCurrentSelection();
}

void RunPropDialogOnCurrentSelection() {
  // The dialog reads the selection: without one there is nothing to show (another player's unit
  // is never selected).
  if (IsEmpty() != 0) return;
  RunUnitPropDialog(rowArry);
  // The dialog may have ended with this screen closed, so that is checked before drawing.
  if (Screen().IsOpen()) Redraw();
}

// --- actions --------------------------------------------------------------------------------------------

void ArmyDropPeople(int x, int y) {
  if (!Screen().IsOpen()) return;
  int rx = 0, ry = 0;
  const int spot = GetMousePos(x, y, &rx, &ry);
  if (spot == kMapHotSpot || spot == kSatelliteHotSpot) {
    const int t = GetTerr(x, y);
    if (t == 0) return;
    // Gathered first: a move relinks the units it moves.
    const bool all = KeyHeld(plat::VK_MENU);
    // With Alt held, every own unit in the table goes along, selected or not, including rows
    // scrolled out of view.
    std::vector<tagArmy*> units;
    for (int r = 0; r < kArmyRows; ++r) {
      for (int c = 0; c < kArmyColumns; ++c) {
        tagArmy* a = CellUnit(Cell(r, c));
        if (OwnUnit(a) && (all || Cell(r, c).status == kCellSelected)) units.push_back(a);
      }
    }
    for (tagArmy* a : units) {
      // An earlier drop in this loop may have ended this unit, so its record is checked again.
      if (a->type == NO_UNIT) continue;
      // DropArmy is told only the territory; the unit to move is passed through selectedArmy.
      selectedArmy = a;
      DropArmy(t, 0);
    }
    if (!Screen().IsOpen()) return;
    Rebuild();
    RedrawBackWnd();
    return;
  }
  // Letting go over the grid itself cancels the drag without the advice message.
  if (spot >= kArmyFirstRowHotSpot && spot < kArmyFirstRowHotSpot + kArmyVisibleRows) return;
  UserMessage(kAdviceTitle, kDropAdvice, MB_STYLE_OK_ONLY, nullptr, kAdviceArt);
}

void DeleteArmy() {
  if (curDialog != DLG_ARMY || !Screen().IsOpen()) return;
  const bool all = KeyHeld(plat::VK_MENU);
  // Identifiers first: every disband rebuilds the table.
  // Without Alt only the first selected unit is offered.
  std::vector<int> ids;
  for (int i = 0; i < kArmyRows * kArmyColumns && (all || ids.empty()); ++i) {
    const UNIT_DISPLAY& cell = Cell(i / kArmyColumns, i % kArmyColumns);
    const tagArmy* a = CellUnit(cell);
    if (!OwnUnit(a) || (!all && cell.status != kCellSelected)) continue;
    // Each unit is asked about once, even if two cells name it.
    if (std::find(ids.begin(), ids.end(), a->globalID) == ids.end()) ids.push_back(a->globalID);
  }
  // Each identifier is looked up again among the live records, since earlier disbands may have
  // changed them. A unit that is gone or no longer the player's is passed over.
  for (int id : ids) {
    tagArmy* unit = nullptr;
    for (tagArmy& a : armies) {
      if (a.type != NO_UNIT && a.globalID == id && OwnUnit(&a)) {
        unit = &a;
        break;
      }
    }
    if (unit == nullptr) continue;
    // A refusal skips only this unit; with several listed, the question comes up again for the
    // next.
    if (UserMessage(kDisbandTitle, kDisbandText, kAskStyle, nullptr, kDisbandArt) != 1) continue;
    SendDisbandUnit(unit);
    if (!Screen().IsOpen()) return;
    Rebuild();
    RedrawWorldMap();
    Redraw();
  }
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // The screen closes before its state, table and pictures are cleared, so no open menu is left to
  // draw from them.
  Screen().Close();
  ResetState();
});
