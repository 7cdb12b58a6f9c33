// The buildings screen (screen 5, template "D004", modeless): one building of a settlement, its
// picture, the workers it holds and the energy it uses, and up to five task slots among which
// the player spreads colonists by dragging them between the slots, to and from the territory's
// housing pool, or onto the satellite map (another territory). It also switches the building on
// and off, locks slots against dragging, picks a shipyard's launch site and keeps the building's
// queue of units.
//
// Nothing here writes a synchronised record: slot moves travel as a tasks command carrying an
// edited copy of the five slot counts (and the territory's circular-queue switches), lock bits
// and the on/off switch as a flags command carrying the flags value, moves to and from housing
// through the labour commands. The building is held by its identifier and looked up again at
// every poll: when a turn ended under the screen took it away, the screen closes sending nothing.
//
// InitBuildingScreen and BuildingsScreenSelection are declared in screens/screens_services.h for
// the settlement view and the map's drops; the dispatch routines and the play window's handler
// are here too.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/win_types.h"

struct SMenu;
struct SMenuItem;
struct tagBuilding;
struct tagTer;

// Items of "D004".
enum BuildingItem : int32_t {
  BLD_BACKGROUND = 1,   // the picture, the labour and the energy
  BLD_HELP = 2,
  BLD_OK = 3,
  BLD_LAUNCH_SITE = 4,  // shipyards only
  BLD_SELECT_1 = 5,     // select, label and lock of slot k at 5 + 3 (k - 1), 6 + ..., 7 + ...
  BLD_LABEL_1 = 6,
  BLD_LOCK_1 = 7,
  BLD_SELECT_HOUSING = 20,
  BLD_LABEL_HOUSING = 21,
  BLD_ON_OFF = 22,
  BLD_QUEUE_PANEL = 23,
  BLD_CIRCULAR = 24,
  BLD_ADD_UNIT = 25,
  BLD_REMOVE_UNIT = 26,
  BLD_QUEUE_LIST = 27,
  BLD_QUEUE_SCROLL = 28,
};

inline constexpr int kBuildingSlots = 5;
inline constexpr int kHousingTask = 6;        // selectedTask of the housing pool
inline constexpr int kFirstTaskHotSpot = 2;   // slot k's label: hot spot k + 1
inline constexpr int kHousingHotSpot = 7;
inline constexpr int kFirstPoolHotSpot = 8;   // the pool's four rows: 8 to 11
inline constexpr int kLastBuildingHotSpot = 12;
inline constexpr int kUnitSlot = 5;           // the slot that builds units

inline constexpr const char* kBuildingAdviceTitle = "Derev's Advice";
inline constexpr int kBuildingDragArt = 11;   // the drag hints' picture
inline constexpr int kBuildingQueueArt = 13;  // the unit queue refusals' picture

// The screen's state (one screen). The building is kept by identifier, never by address.
struct BuildingScreenState {
  uint16_t buildingID = 0;      // globalID of the building shown
  int16_t curSettlement = 0;    // its territory
  int whichBuilding = 0;        // its settlement tile
  int isActive = 0;             // the on/off switch as edited; the building takes it at close
  int locks = 0;                // the slot locks as edited (flags bits 0x100 to 0x1000)
  int selectedTask = 1;         // 1 to 5 a slot, 6 the housing pool
  int production[kBuildingSlots] = {};  // per slot and turn; slot 1 the construction labour
  int iSourceHS = 0;            // hot spot the drag started from: 2 to 6 a slot, 7 housing
  int lastRow = 0, lastCol = 0; // the pool cell clicked last (a Shift range starts there)
  int isPool = 0;               // the last press hit a pool cell
  char taskNames[kBuildingSlots][256] = {};
  uint32_t sgLoopSoundID = 0;   // the loop played while open, 0 for none
  int oldBuildingDialog = 0;    // the screen below
  int oldWorldValue = 0;        // the map hot spot's switch before opening
  int queueRows = 0;            // units listed in the queue list
};
extern BuildingScreenState buildingScreen;

// The open menu, null while closed.
SMenu* BuildingMenu();
// The building shown, looked up by its identifier; null when closed or when it is gone.
tagBuilding* BuildingShown();
tagTer* BuildingTerritory();

// --- the dispatch routines ----------------------------------------------------------------------
void DrawBuilding();
void InvalidateBuilding();
void DisableBuilding(bool flag);
// One poll: the item used, else 0.
int CheckBuilding();
// Item 3. Gives the building the edited switch and locks (one flags command) unless it is gone.
void CloseBuilding();
void BuildingOK();

// The play window's press on hot spots 2 to 11 while the screen is open.
void BuildingMouseDown(int mx, int my, int xOff, int yOff, int keyState, int hotSpot);
// The drop routine of the colonist drags.
void BuildingDropPeople(int mx, int my);

// A list row with the picture of a unit type (1 to 38) of the local race in a 32 by 32 cell;
// another type draws nothing.
void BlitArmyPic(const plat::DRAWITEMSTRUCT* dis, int unitType, const char* caption);
// Appends a blank and the figure of slot `slot` (0: the time to completion) to text, which holds
// `size` bytes.
void SetProductionAmount(char* text, int size, int slot);

namespace buildings_screen {

// Slot k's items.
constexpr int32_t SelectItem(int k) { return BLD_SELECT_1 + 3 * (k - 1); }
constexpr int32_t LabelItem(int k) { return BLD_LABEL_1 + 3 * (k - 1); }
constexpr int32_t LockItem(int k) { return BLD_LOCK_1 + 3 * (k - 1); }

void BuildingSetFocus(int task);
void InitTaskButtons();
void FillBuildList();
void DeleteBuildList();
// The pool: `present` workers, then `empty` open places, 50 at most.
void SetupGuyPool(int race, int present, int empty);
void DrawGuyPool(int race, int places, int present);
// The pool cell under a play-window point toggles between marked and present; 1 when it hit.
int MarkGuy(int mx, int my);
// Colonists a drop moves: all of the source with Alt, else the marked ones, else 1 when the
// source has any.
int CountSourceLabor();
void BuildingShutdown();
// The text of a label item (slot or housing).
void WriteText(SMenuItem* item);
void DrawArt(const RECT& itemRect);
void DrawBuildLaborPower(SMenuItem* item);
// The text of slot `slot` (1 to 5) or of housing (6), as its label shows it.
void GetTaskProductionText(int slot, char* text, int size);
// "Never", "Finished", "1 turn" or "N turns".
void TimeToCompletionText(char* text, int size);
// The status of queue row `row` of the list.
void QueueStatusText(int row, char* text, int size);
// The labour and energy box's text.
void LaborPowerText(char* text, int size);
int32_t BuildingTargetItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t BuildingBackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

}  // namespace buildings_screen
