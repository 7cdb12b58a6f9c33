// The unit properties dialog.
#include "screens/unit_properties.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gamelib/res/resource_library.h"
#include "commands/world_commands.h"
#include "engine/game/dialog_helpers.h"
#include "engine/military/battle_map.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/army_rows.h"
#include "screens/unit_list.h"

namespace {

constexpr uint32_t kUnitPropTemplate = KVLibCode('D', '9', '0', '4');
constexpr RECT kUnitPropRect = {0, 33, 640, 280};

constexpr int kListEntries = 27;  // both lists: one entry per mission or order at most
// Marks a row without a value. Real values are below kListEntries, so they cannot be mistaken for
// it.
constexpr uint8_t kNoValue = 255;
constexpr int kNoEntry = -1;

// The retreat buttons' thresholds, from item 8 on.
constexpr int kRetreatPercents[] = {0, 25, 50, 75, 100};
constexpr int kStartRetreat = 100;

const char* const kGroupTitle = "A GROUP OF UNITS";
const char* const kGroupFigure = "(group)";

// A selected unit, and its record's identifier when the dialog opened: a record freed or taken
// by another unit meanwhile is passed over.
struct Selected {
  tagArmy* army;
  uint16_t globalID;
};

// What OK sends for one unit.
struct NewStats {
  // Starts with the unit's own figures, so whatever the dialog leaves unchanged is sent back as it
  // was.
  Selected unit;
  int orders;
  int mission;
  int retreat;
};

// What the dialog keeps while open. The two row tables translate list rows into mission and order
// values, since the lists show only legal ones and a row number is not a value.
struct State {
  // Kept here because the opening callback given to RunInterfaceScreen takes no arguments.
  ROW* rowArray = nullptr;
  std::vector<Selected> selection;  // own selected units, row and column order
  bool isGroup = false;
  // The first selected unit. A single unit's figures come from it; for a group it supplies only
  // the race used to fill the lists.
  tagArmy* currArmy = nullptr;
  // A row in the list, not a mission value; missionRowValue translates it. kNoEntry means that OK
  // leaves the mission alone.
  int currMission = kNoEntry;  // list entries
  int currOrders = kNoEntry;
  bool retreatChosen = false;  // a retreat button was pressed in this opening
  uint8_t missionRowValue[kListEntries] = {};
  uint8_t ordersRowValue[kListEntries] = {};
  // Empty until OK; Pending fills it, the three Set steps change it and SendNewStats empties it.
  std::vector<NewStats> pending;
};

State& S() {
  static State state;
  return state;
}

// Survives closing: a group's threshold starts from the last one chosen.
int currRetreat = kStartRetreat;

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Screen().menu(), id, SM_BY_ID, message, iParam, lParam);
}

void SetText(int32_t id, const char* text) { Send(id, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text)); }
void SetText(int32_t id, const std::string& text) { SetText(id, text.c_str()); }
void SetNumber(int32_t id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetText(id, text);
}

// The pointer must lie in the army pool and the record must hold a unit type. The range test comes
// before the record is read.
bool IsLiveRecord(const tagArmy* a) {
  return a != nullptr && a >= armies && a < armies + ARMY_POOL_SIZE && IsUnitType(a->type);
}

// The identifier tells a unit from another one that has since taken the same record.
bool StillSelected(const Selected& s) { return IsLiveRecord(s.army) && s.army->globalID == s.globalID; }

int RaceOfOwner(const tagArmy* a) {
  if (a == nullptr || a->owner < 0 || a->owner >= NUM_SEATS) return 0;
  return static_cast<uint8_t>(player[a->owner].race);
}

// The local player's units selected in rows: the army screen lets no other be selected, and a
// cell that holds anything else is not offered to the commands.
std::vector<Selected> CollectSelection(const ROW* rows) {
  // Goes row by row and cell by cell, so the first unit found is the one the dialog shows as
  // currArmy.
  std::vector<Selected> out;
  if (rows == nullptr) return out;
  for (int r = 0; r < kArmyRows; ++r) {
    for (const UNIT_DISPLAY& cell : rows[r].units) {
      if (cell.status != kCellSelected) continue;
      tagArmy* a = cell.armyPtr;
      if (!IsLiveRecord(a) || a->owner != localHumanPlayer) continue;
      out.push_back({a, a->globalID});
    }
  }
  return out;
}

// Empties a list box.
void EmptyList(int32_t list) {
  // Removes from the last row back, so the rows still to be removed keep their numbers.
  for (int32_t n = Send(list, SMM_SUB_COUNT, 0); n > 0; --n) Send(list, SMM_SUB_REMOVE, n - 1);
}

int CurrentValueOf(const tagArmy* a, bool mission) { return mission ? a->mission : a->orders; }

// Fills either list; mission chooses between missions and orders. Legal values are listed in
// rising order and rowValue records the value of each row. Without a unit the list stays empty.
void FillList(int32_t list, int32_t scroll, int32_t nameItem, const char* const* names, uint8_t* rowValue,
              int* current, bool mission) {
  State& s = S();
  std::fill(rowValue, rowValue + kListEntries, kNoValue);
  *current = kNoEntry;
  EmptyList(list);
  const tagArmy* unit = s.currArmy;
  const int race = RaceOfOwner(unit);
  int entries = 0;
  for (int value = 0; value < kListEntries && unit != nullptr; ++value) {
    // For a group, a value is listed when at least one unit may take it; SetMission and SetOrders
    // then test each unit again.
    const bool legal = s.isGroup ? (mission ? IsLegalGroupMission(value, race) : IsLegalGroupOrders(value, race)) != 0
                                 : (mission ? IsLegalMission(unit, value, race) : IsLegalOrders(unit, value, race)) != 0;
    if (!legal) continue;
    Send(list, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>(names[value]));
    rowValue[entries++] = static_cast<uint8_t>(value);
  }
  // A single unit starts on the row of its own value: with the values 0, 2 and 5 listed and 5 its
  // own, that is row 2. If its value is not listed, no row is chosen. A group starts on the first
  // row.
  if (unit != nullptr && !s.isGroup) {
    const int own = CurrentValueOf(unit, mission);
    for (int e = 0; e < entries; ++e) {
      if (rowValue[e] == own) *current = e;
    }
  } else if (entries > 0) {
    *current = 0;
  }
  if (*current != kNoEntry) {
    Send(list, SMM_SUB_SELECT, *current);
    Send(list, SMM_SCROLL_VIEW, 0, *current);
    SetText(nameItem, names[rowValue[*current]]);
  } else if (unit != nullptr && !s.isGroup && CurrentValueOf(unit, mission) >= 0 &&
             CurrentValueOf(unit, mission) < kListEntries) {
    // Not offered now (a mission that no longer applies): the unit keeps it unless another is
    // picked, so its name stays on show.
    SetText(nameItem, names[CurrentValueOf(unit, mission)]);
  } else {
    SetText(nameItem, "");
  }
  Send(list, SMM_LINK, scroll, SM_BY_ID);
}

// The entry the list now has selected, when there is one.
void TakeSelectedEntry(int32_t list, int32_t nameItem, const char* const* names, const uint8_t* rowValue,
                       int* current) {
  // Reads the selection back from the list. An invalid row leaves the earlier choice and its name
  // as they were.
  if (!Screen().IsOpen()) return;
  const int32_t count = Send(list, SMM_SUB_COUNT, 0);
  const int32_t entry = Send(list, SMM_FIND_SELECTED, 0);
  if (entry < 0 || entry >= count || entry >= kListEntries || rowValue[entry] == kNoValue) return;
  *current = entry;
  SetText(nameItem, names[rowValue[entry]]);
  InvalidateUnitProp();
}

// The button for a threshold, which need not be one of the five. Values between buttons go down,
// so 60 gives button 2 (50 percent), except that 1 to 24 go up to button 1 (25 percent). Zero or
// less gives button 0, and 100 or more button 4.
int RetreatButton(int retreat) {
  if (retreat <= 0) return 0;
  if (retreat < 50) return 1;
  if (retreat < 75) return 2;
  if (retreat < 100) return 3;
  return 4;
}

// RunInterfaceScreen's check: only OK and Cancel end the loop.
int CheckUntilAnswered() {
  // A press of a retreat button is reported as 0, so the loop goes on.
  const int item = CheckUnitProp();
  return item == UP_OK || item == UP_CANCEL ? item : 0;
}

int InitOverKeptRows() { return InitUnitProp(S().rowArray); }

}  // namespace

// --- the screen -----------------------------------------------------------------------------------

int RunUnitPropDialog(ROW* rows) {
  // Must be stored before the loop starts, because InitOverKeptRows takes the rows from here. The
  // result is 1 for OK and 0 for anything else.
  S().rowArray = rows;
  const int answer = RunInterfaceScreen(InitOverKeptRows, DrawUnitProp, CheckUntilAnswered, CloseUnitProp, UP_CANCEL);
  return answer == UP_OK ? 1 : 0;
}

int InitUnitProp(ROW* rows) {
  State& s = S();
  if (Screen().IsOpen()) return 0;
  // Collected before the screen opens: without a usable unit nothing is shown and the answer is 0.
  std::vector<Selected> selection = CollectSelection(rows);
  if (selection.empty()) return 0;
  if (!Screen().Open(DLG_UNITPROP, kUnitPropTemplate, &kUnitPropRect)) return 0;
  s.rowArray = rows;
  s.selection = std::move(selection);
  s.pending.clear();
  s.retreatChosen = false;
  Send(UP_ORDER_LIST, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&UnitPropOrdersListItemProc));
  Send(UP_MISSION_LIST, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&UnitPropMissionListItemProc));
  // The group flag and the first unit come before the filling steps, which all read them.
  s.isGroup = CheckForGroup();
  s.currArmy = GetFirstArmy();
  SetUnitData();
  SetMissionList();
  SetOrdersList();
  SetRetreatPercent();
  return 1;
}

void DrawUnitProp() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateUnitProp() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kUnitPropRect);
}

int CheckUnitProp() {
  if (!Screen().IsOpen()) return 0;
  const int item = Screen().Poll(DrawUnitProp);
  // The screen may have been closed during the poll; the item is then dropped, since the state
  // behind it is gone.
  if (!Screen().IsOpen()) return 0;
  switch (item) {
    case UP_OK:
      // The three steps write the choices into the pending figures and SendNewStats turns them
      // into commands. All of it must happen before CloseUnitProp, which clears the selection and
      // the pending figures.
      SetMission();
      SetOrders();
      SetRetreat();
      SendNewStats();
      CloseUnitProp();
      return UP_OK;
    case UP_CANCEL:
      CloseUnitProp();
      return UP_CANCEL;
    default:
      // The button items are numbered in the order of kRetreatPercents, so the distance from the
      // first is the index of the threshold.
      if (item >= UP_RETREAT_0 && item <= UP_RETREAT_100) {
        PercentTo(kRetreatPercents[item - UP_RETREAT_0]);
        S().retreatChosen = true;
        return item;
      }
      return 0;
  }
}

// Does nothing when already closed. The chosen rows and the row tables keep their contents until
// the next opening fills them again.
void CloseUnitProp() {
  if (!Screen().IsOpen()) return;
  Screen().Close();
  State& s = S();
  s.selection.clear();
  s.pending.clear();
  s.currArmy = nullptr;
}

SMenu* UnitPropMenu() { return Screen().menu(); }

// --- filling --------------------------------------------------------------------------------------

bool CheckForGroup() { return S().selection.size() > 1; }

tagArmy* GetFirstArmy() {
  const State& s = S();
  return s.selection.empty() ? nullptr : s.selection.front().army;
}

void ClearMissionArray() { std::fill(std::begin(S().missionRowValue), std::end(S().missionRowValue), kNoValue); }

void ClearOrdersArray() { std::fill(std::begin(S().ordersRowValue), std::end(S().ordersRowValue), kNoValue); }

int UnitHealthPercent(const tagArmy* army) {
  if (army == nullptr) return 0;
  const int defence = ArmyDefenceStr(army);
  if (defence <= 0) return 0;
  // Damage as a share of the defence strength: 3 damage against 8 is 300 / 8 = 37 in whole
  // numbers, so 63 is shown. Damage beyond the defence gives 0, as does a null unit or one without
  // defence.
  return std::clamp(100 - army->damage * 100 / defence, 0, 100);
}

void SetUnitData() {
  const State& s = S();
  if (!Screen().IsOpen() || s.currArmy == nullptr) return;
  if (s.isGroup) {
    SetText(UP_NAME, kGroupTitle);
    // The figure items are every second number from UP_TYPE to UP_UPKEEP, hence the step of two.
    for (int32_t id = UP_TYPE; id <= UP_UPKEEP; id += 2) SetText(id, kGroupFigure);
    return;
  }
  const tagArmy* a = s.currArmy;
  const UNIT_STATS& stats = unitStats[a->type];
  // One byte longer than the record's name field and zeroed, so the copy is terminated even when
  // the name fills the field. An unnamed unit shows its type's name.
  char name[ARMY_NAME_SIZE + 1] = {};
  std::memcpy(name, a->name, ARMY_NAME_SIZE);
  SetText(UP_NAME, name[0] != '\0' ? name : stats.name);
  SetText(UP_TYPE, stats.name);
  char experience[kFormatNumberSize];
  SetText(UP_EXPERIENCE, FormatNumber(a->experience, experience));
  // The clamp keeps the level inside the table of names.
  SetText(UP_LEVEL, armyLevels[std::clamp(GetLevel(a->experience), 0, NUM_ARMY_LEVELS - 1)]);
  SetNumber(UP_ACCURACY, ArmyAccuracy(a));
  SetNumber(UP_HEALTH, UnitHealthPercent(a));
  SetNumber(UP_ATTACK, ArmyAttackStr(a));
  SetNumber(UP_DEFENCE, ArmyDefenceStr(a));
  SetText(UP_SPEED, UnitSpeedText(ArmySpeed(a)));
  SetText(UP_RATE_OF_FIRE, UnitRateOfFireText(ArmyROF(a)));
  SetText(UP_RANGE, UnitRangeText(ArmyRange(a)));
  SetText(UP_MOVEMENT, UnitMovementText(stats.movePts));
  SetText(UP_UPKEEP, UnitUpkeepText(stats.upkeep));
}

void SetMissionList() {
  if (!Screen().IsOpen()) return;
  State& s = S();
  FillList(UP_MISSION_LIST, UP_MISSION_SCROLL, UP_MISSION_NAME, armyMissions, s.missionRowValue, &s.currMission, true);
}

void SetOrdersList() {
  if (!Screen().IsOpen()) return;
  State& s = S();
  FillList(UP_ORDER_LIST, UP_ORDER_SCROLL, UP_ORDER_NAME, armyOrders, s.ordersRowValue, &s.currOrders, false);
}

// Checks the button nearest to a single unit's threshold by RetreatButton's rule, and currRetreat
// takes that button's value: a unit at 60 gives 50. For a group no button is checked and
// currRetreat keeps its last value.
void SetRetreatPercent() {
  const State& s = S();
  if (!Screen().IsOpen() || s.isGroup || s.currArmy == nullptr) return;
  const int button = RetreatButton(s.currArmy->retreat);
  Send(UP_RETREAT_0 + button, SMM_CHECK, 1);
  currRetreat = kRetreatPercents[button];
}

// --- the lists ------------------------------------------------------------------------------------

int32_t UnitPropMissionListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handling runs first, so the list has already moved its selection when
  // SelectCurrentMission asks for it.
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_SUB_CHANGED && lParam != 0) SelectCurrentMission();
  return answer;
}

int32_t UnitPropOrdersListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_SUB_CHANGED && lParam != 0) SelectCurrentOrder();
  return answer;
}

void SelectCurrentMission() {
  State& s = S();
  TakeSelectedEntry(UP_MISSION_LIST, UP_MISSION_NAME, armyMissions, s.missionRowValue, &s.currMission);
}

void SelectCurrentOrder() {
  State& s = S();
  TakeSelectedEntry(UP_ORDER_LIST, UP_ORDER_NAME, armyOrders, s.ordersRowValue, &s.currOrders);
}

// Answers kNoValue both for a row outside the table and for one that holds nothing.
int UnitPropMissionValue(int entry) {
  return entry >= 0 && entry < kListEntries ? S().missionRowValue[entry] : kNoValue;
}

int UnitPropOrdersValue(int entry) { return entry >= 0 && entry < kListEntries ? S().ordersRowValue[entry] : kNoValue; }

int UnitPropCurrentMission() { return S().currMission; }

int UnitPropCurrentOrders() { return S().currOrders; }

// One unit that may take the mission is enough. Units whose record has been freed or reused since
// the opening are not asked.
int IsLegalGroupMission(int mission, int race) {
  for (const Selected& u : S().selection) {
    if (StillSelected(u) && IsLegalMission(u.army, mission, race) != 0) return 1;
  }
  return 0;
}

int IsLegalGroupOrders(int order, int race) {
  for (const Selected& u : S().selection) {
    if (StillSelected(u) && IsLegalOrders(u.army, order, race) != 0) return 1;
  }
  return 0;
}

// --- applying -------------------------------------------------------------------------------------

int UnitPropRetreat() { return currRetreat; }

// Stores one of the five button values, whatever percent is given: 30 becomes 25.
void PercentTo(int percent) { currRetreat = kRetreatPercents[RetreatButton(percent)]; }

namespace {

// OK's figures start as each unit's own; the three steps then change them.
std::vector<NewStats>& Pending() {
  State& s = S();
  // Filled at the first call after OK and reused by the later ones, so the changes of the three
  // steps add up. Units that are gone by then are left out.
  if (s.pending.empty()) {
    for (const Selected& u : s.selection) {
      if (!StillSelected(u)) continue;
      s.pending.push_back({u, u.army->orders, u.army->mission, u.army->retreat});
    }
  }
  return s.pending;
}

// The chosen entry's value, or -1 when nothing is chosen.
int ChosenValue(int entry, const uint8_t* rowValue) {
  if (entry < 0 || entry >= kListEntries || rowValue[entry] == kNoValue) return -1;
  return rowValue[entry];
}

}  // namespace

void SetMission() {
  State& s = S();
  const int mission = ChosenValue(s.currMission, s.missionRowValue);
  // With nothing chosen each unit keeps its own mission, including one that the list no longer
  // offers.
  if (mission < 0) return;
  for (NewStats& n : Pending()) {
    // A group's list may hold missions that only some of its units can take; the others keep
    // theirs. The test uses the race of each unit's own owner. A single unit needs no second test,
    // as its list was built for it alone.
    if (!s.isGroup || IsLegalMission(n.unit.army, mission, RaceOfOwner(n.unit.army)) != 0) n.mission = mission;
  }
}

void SetOrders() {
  State& s = S();
  const int orders = ChosenValue(s.currOrders, s.ordersRowValue);
  if (orders < 0) return;
  for (NewStats& n : Pending()) {
    // The same rule as for missions: in a group, units that may not take the order keep their own.
    if (!s.isGroup || IsLegalOrders(n.unit.army, orders, RaceOfOwner(n.unit.army)) != 0) n.orders = orders;
  }
}

void SetRetreat() {
  State& s = S();
  // A group shows no threshold until one is pressed: untouched, each unit keeps its own.
  if (s.isGroup && !s.retreatChosen) {
    Pending();
    return;
  }
  // A single unit takes currRetreat even when no button was pressed; SetRetreatPercent had set it
  // from the unit at opening.
  for (NewStats& n : Pending()) n.retreat = currRetreat;
}

// Sends one command for each unit still in place, whether or not its figures changed.
void SendNewStats() {
  State& s = S();
  // Taken out of the state and cleared there before the first command goes out, so the loop runs
  // over a list of its own.
  std::vector<NewStats> pending = std::move(Pending());
  s.pending.clear();
  for (const NewStats& n : pending) {
    // Tested again just before the command, because the record may have been freed or reused since
    // the figures were collected.
    if (StillSelected(n.unit)) SendArmyStats(n.unit.army, n.orders, n.mission, n.retreat);
  }
}

// Replaces the whole state, including the kept rows that CloseUnitProp leaves in place.
// currRetreat lies outside that state and has to be reset separately.
KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  S() = State{};
  currRetreat = kStartRetreat;
});
