// The unit list (screen 73, "D901", modal): the unit types a building can make, with the picture,
// the combat figures and the price of the highlighted type, each cost coloured by whether the
// settlement can pay it. RunUnitListDialog (screens/screens_services.h) runs it.
//
// Also here: the picture of a unit type in its owner's race (GetUnitPic), which the army screen
// and other lists share, and the five texts that put a unit's speed, rate of fire, range,
// movement and upkeep into words, shared with the unit properties dialog and the mercenaries page.
#pragma once

#include <cstdint>
#include <string>

struct GLArtDef;
struct tagArmy;
struct tagBuilding;

// Sets art's image set and direction for a unit type shown in the owner's race (missiles and
// mines wear no race). A unit type whose creature has no list picture leaves art as it is.
void GetUnitPic(GLArtDef* art, int owner, int unitType);

// The words for a unit's figures, from the values the engine reports (ArmySpeed, ArmyROF,
// ArmyRange, the unit table's movement points and upkeep).
std::string UnitSpeedText(int speed);
std::string UnitRateOfFireText(int rateOfFire);
std::string UnitRangeText(int range);
std::string UnitMovementText(int movePoints);
std::string UnitUpkeepText(int upkeep);

// --- the unit list dialog ---------------------------------------------------------------------------

struct SMenu;
struct SMenuItem;

// The unit types the scenario editor lists, in its order, when no building is named.
inline constexpr int kEditorUnitCount = 32;
extern const int iUnitOrder[kEditorUnitCount];

// The dialog's items.
enum UnitListItem : int {
  kUnitListShowAll = 2,     // toggle: every type the building makes, payable or not
  kUnitListOk = 3,
  kUnitListCancel = 4,
  kUnitListList = 5,
  kUnitListScroll = 6,
  kUnitListStats = 9,       // its template text is the pattern of the figures
  kUnitListCredits = 11,
  kUnitListLabour = 12,
  kUnitListFirstCost = 13,  // then one line a material, and the technology
  kUnitListLastCost = 18,
};

// Text colours of the price lines (palette indices).
inline constexpr int kUnitListEnough = 48;     // enough, or known
inline constexpr int kUnitListLacking = 96;    // missing
inline constexpr int kUnitListElsewhere = 242; // missing here, held in another territory

// The built-in figures pattern, used whenever the template's text is not one of the accepted
// form: two %d then five %s, in that order, each with flags and a width of at most two digits,
// and "%%" anywhere.
extern const char kUnitDataPattern[];
// True when pattern has exactly that form.
bool UnitDataPatternAccepted(const char* pattern);
// The figures written into pattern (the built-in one when pattern is not accepted).
std::string FormatUnitData(const char* pattern, int attack, int defence, const std::string& speed,
                           const std::string& rateOfFire, const std::string& range,
                           const std::string& movement, const std::string& upkeep);

// The dialog's life cycle: Init opens it for bld (null: every type, in the editor) and answers 0
// when the template cannot be loaded; Check polls it once and answers the item that acted (2 the
// toggle, 3 OK, 4 Cancel; OK and Cancel close it), else 0.
int InitUnitList(tagBuilding* bld);
void DrawUnitList();
void InvalidateUnitList();
int CheckUnitList();
void CloseUnitList();
// When set, RunUnitListDialog returns its answer in place of the player's choice, without showing
// anything: for drivers that play the commands opening the list with nobody at the screen. The
// state reset clears it.
using UnitListAnswer = int (*)(tagBuilding* bld);
extern UnitListAnswer unitListAnswer;

// The open dialog's menu (null while closed), its listed unit types and the highlighted one.
SMenu* UnitListMenu();
int UnitListEntries(int* types, int capacity);
int UnitListCurrentType();
// The text the figures item shows now.
const char* UnitListPattern();

namespace unit_list {
// Fills the list with the types to offer and writes the first one's data.
void FillList();
// Empties the list.
void DeleteList();
// Turns show-all over and fills the list again.
void SwitchFocus();
// Makes the highlighted entry the chosen type.
void SelectCurrentItem();
// The list's item procedure: a selection shows the entry's data.
int32_t ListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
// Writes the figures and price of the current type (nothing without one).
void WriteUnitData();
// The figures of army into the figures item.
void DrawUnitStatText(const tagArmy* army);
}  // namespace unit_list
