// The unit properties dialog (screen 35, "D904", modal): the figures of the units selected on the
// army screen, and their mission, combat orders and retreat threshold, which OK sends to every
// machine through the army-stats command.
//
// One selected unit shows its own figures, lists the missions and orders legal for it with its
// own preselected, and checks the retreat button its threshold falls under. Several show "A
// GROUP OF UNITS": the lists hold what is legal for at least one of them, the first entry is
// chosen, and OK gives each unit the choice where it is legal for that unit. The records are
// never written here: OK sends one army-stats set per unit and the command's executor writes it.
#pragma once

#include <cstdint>

struct ROW;
struct SMenu;
struct SMenuItem;
struct tagArmy;

// Runs the dialog over the army screen's rows (which must hold a selection): 1 when closed with
// OK, 0 with Cancel, when the template cannot be loaded or when no own unit is selected.
int RunUnitPropDialog(ROW* rows);

// --- the screen ---------------------------------------------------------------------------------

// The template's items.
enum UnitPropItem : int32_t {
  UP_OK = 3,
  UP_CANCEL = 4,
  UP_NAME = 6,
  UP_RETREAT_0 = 8,  // the retreat buttons: 0, 25, 50, 75 and 100 per cent
  UP_RETREAT_100 = 12,
  UP_TYPE = 15,  // the figures, odd items 15..37 (each label is the item before)
  UP_EXPERIENCE = 17,
  UP_LEVEL = 19,
  UP_ACCURACY = 21,
  UP_HEALTH = 23,
  UP_ATTACK = 25,
  UP_DEFENCE = 27,
  UP_SPEED = 29,
  UP_RATE_OF_FIRE = 31,
  UP_RANGE = 33,
  UP_MOVEMENT = 35,
  UP_UPKEEP = 37,
  UP_ORDER_NAME = 39,
  UP_ORDER_LIST = 40,
  UP_ORDER_SCROLL = 41,
  UP_MISSION_NAME = 43,
  UP_MISSION_LIST = 44,
  UP_MISSION_SCROLL = 45,
};

// The pattern routines. InitUnitProp opens over rows (kept for the dialog's life): 1, or 0 with
// nothing changed when the template cannot be loaded or no own unit is selected.
int InitUnitProp(ROW* rows);
void DrawUnitProp();
// Marks the dialog's area (0,33 to 640,280) for redrawing.
void InvalidateUnitProp();
// One poll: 3 after OK (the choices sent, the dialog closed), 4 after Cancel (closed), 8..12
// for a retreat button, else 0.
int CheckUnitProp();
void CloseUnitProp();
// The open dialog's menu; null when closed.
SMenu* UnitPropMenu();

// --- filling --------------------------------------------------------------------------------------

void SetUnitData();
void SetMissionList();
void SetOrdersList();
void SetRetreatPercent();
// More than one own unit selected.
bool CheckForGroup();
// The first own selected unit in row and column order; null when none.
tagArmy* GetFirstArmy();
void ClearMissionArray();
void ClearOrdersArray();
// The unit's health in per cent: 100 - damage * 100 / defence, held to 0..100; 0 when the unit
// has no defence.
int UnitHealthPercent(const tagArmy* army);

// --- the lists ------------------------------------------------------------------------------------

int32_t UnitPropMissionListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t UnitPropOrdersListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
void SelectCurrentMission();
void SelectCurrentOrder();
// The mission or order number shown in list entry `entry`; 255 for none.
int UnitPropMissionValue(int entry);
int UnitPropOrdersValue(int entry);
// The chosen list entries; -1 while none is chosen.
int UnitPropCurrentMission();
int UnitPropCurrentOrders();

// 1 when at least one selected unit may take the mission or order (race: the abilities' column).
int IsLegalGroupMission(int mission, int race);
int IsLegalGroupOrders(int order, int race);

// --- applying -------------------------------------------------------------------------------------

// The retreat threshold the buttons chose (0, 25, 50, 75 or 100), kept from one opening to the
// next; PercentTo sets it.
int UnitPropRetreat();
void PercentTo(int percent);
// OK's steps: the new mission, orders and retreat of each selected unit, then one army-stats set
// per unit.
void SetMission();
void SetOrders();
void SetRetreat();
void SendNewStats();
