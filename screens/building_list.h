// The building list (screen 13, "D902", modal): the building types that may stand in a territory,
// each with its picture, and for the highlighted type its price in labour, credits and
// materials, its technology, the tasks it offers and its energy upkeep, each price line coloured
// by whether the territory can pay it. RunBuildingListDialog (screens/screens_services.h) runs it
// for the settlement view's build button, which then lets the player place the type chosen.
#pragma once

#include <cstdint>

struct SMenu;
struct SMenuItem;
struct tagTer;

// The dialog's items.
enum BuildingListItem : int {
  kBuildingListShowAll = 2,  // toggle: every type that may stand here, or only those payable now
  kBuildingListBuild = 3,
  kBuildingListCancel = 4,
  kBuildingListHelp = 5,
  kBuildingListList = 6,
  kBuildingListScroll = 7,
  kBuildingListName = 9,
  kBuildingListUpkeep = 10,
  kBuildingListCredits = 12,
  kBuildingListLabour = 13,
  kBuildingListFirstCost = 14,  // then one line a material, then the technology
  kBuildingListLastCost = 18,
  kBuildingListFirstTask = 20,  // the tasks of slots 1 to 4
  kBuildingListLastTask = 23,
};

// Text colours of the price lines (palette indices).
inline constexpr int kBuildingListEnough = 48;     // enough here, or known
inline constexpr int kBuildingListLacking = 96;    // missing
inline constexpr int kBuildingListElsewhere = 242; // missing here, obtainable from elsewhere

// Rows with more than this many entries scroll.
inline constexpr int kBuildingListVisibleRows = 5;

// The picture of building type `type` as the list shows it for a player of `race`: the frame of
// the building pictures (image "BU01", set 9000), -1 for no type.
int BuildingListFrame(int type, int race);
// The short name of a building task ("Food", "Wood", "Trade Income", ...); "" for none.
const char* ShortTaskName(int task);

// The dialog's life cycle. Init opens it for territory t and answers 0 when the template cannot
// be loaded (or the list is open already); Check polls it once and answers the item that acted
// (2 the toggle, 3 build, 4 cancel, 5 help, 6 a selection), else 0. Build with a type that can
// be built, build without a selection and cancel close the dialog; build with a type that cannot
// be built explains why and keeps the list open with nothing selected.
int InitBuildingList(tagTer* t);
int CheckBuildingList();
void CloseBuildingList();
void DrawBuildingList();
void InvalidateBuildingList();
void DisableBuildingList(bool flag);

// When set, RunBuildingListDialog returns its answer in place of the player's choice without
// showing anything: for drivers that press the build button with nobody at the screen. The state
// reset clears it.
using BuildingListAnswer = int (*)(tagTer* t);
extern BuildingListAnswer buildingListAnswer;

// The open dialog's menu (null while closed), the types it lists in row order (their count),
// the selected type (0 none) and whether it lists only what can be built now.
SMenu* BuildingListMenu();
int BuildingListEntries(int* types, int capacity);
int BuildingListCurrentType();
bool BuildingListBuildableOnly();

namespace building_list {
// Fills the list with the types to offer and selects the first one.
void FillBuildingList();
// Empties the list.
void DeleteBuildingList();
// Between every type and the payable ones: flips, fills again and redraws.
void SwitchFocus();
// The price, technology, tasks and upkeep of the type whose details are shown.
void SetItemStats();
// The list's item procedure: a new selection shows its type's details.
int32_t ListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
}  // namespace building_list
