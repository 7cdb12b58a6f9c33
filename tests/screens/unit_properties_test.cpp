// The unit properties dialog ("D904") over a row table built by hand: one unit's figures, lists
// and retreat button, a group's, what OK sends (one army-stats set per unit, the record written
// only by the command), what Cancel leaves, the openings refused, and the dialog hashed at 8 and
// 16 bits. Clicks come from scripted input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu_messages.h"
#include "screens/army_rows.h"
#include "screens/message_box_fixture.h"
#include "screens/unit_list.h"
#include "screens/unit_properties.h"
#include "support/command_recorder.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace unit_properties_test {

using screen_fixture::ScreenTest;

constexpr int kHome = 1;  // seat 0's land territory

// The four fields of one army-stats set, in the order they go out.
struct StatsSet {
  int gid;
  int orders, mission, retreat, assignment;
};

// Every army-stats capsule of seat 0, read as sets of four.
std::vector<StatsSet> SetsSent(const CommandRecorder& recorder) {
  std::vector<StatsSet> sets;
  const std::vector<RecordedCommand> sent = recorder.Sent(0, CMD_ARMY_STATS);
  EXPECT_EQ(sent.size() % 4, 0u) << recorder.Listing();
  for (size_t i = 0; i + 3 < sent.size(); i += 4) {
    StatsSet s{sent[i].item, 0, 0, 0, 0};
    int* fields[] = {&s.orders, &s.mission, &s.retreat, &s.assignment};
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(sent[i + f].item, s.gid) << recorder.Listing();
      EXPECT_EQ(sent[i + f].data[0], f) << recorder.Listing();
      *fields[f] = sent[i + f].data[1];
    }
    sets.push_back(s);
  }
  return sets;
}

bool operator==(const StatsSet& a, const StatsSet& b) {
  return a.gid == b.gid && a.orders == b.orders && a.mission == b.mission && a.retreat == b.retreat &&
         a.assignment == b.assignment;
}
std::ostream& operator<<(std::ostream& os, const StatsSet& s) {
  return os << "{unit " << s.gid << " orders " << s.orders << " mission " << s.mission << " retreat " << s.retreat
            << " assignment " << s.assignment << "}";
}

// What the listener saw of a unit's record as each army-stats capsule went out, before the
// command ran.
struct Seen {
  int field;
  int value;
  int recordBefore;
};
std::vector<Seen> seen;
tagArmy* watched = nullptr;

void WatchRecord(const _capsule& cap) {
  if (cap.capType != CMD_ARMY_STATS || watched == nullptr) return;
  const C_GENERIC g = ReadGeneric(cap);
  if (g.dItem != watched->globalID) return;
  const int fields[] = {watched->orders, watched->mission, watched->retreat, watched->aiAssignment};
  if (g.dData1 < 4) seen.push_back({g.dData1, g.dData2, fields[g.dData1]});
}

class UnitPropertiesTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseUnitProp();
    commandListener = nullptr;
    watched = nullptr;
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The display, and a world of seats 0..2 (races 0..2, no race abilities) with seat 0 at home in
  // territory 1 and playing on this machine; an empty row table.
  void Begin(int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    FixtureTerritory home;
    home.owner = 0;
    FixtureTerritory abroad;
    abroad.owner = 1;
    BuildUnitChain({home, abroad});
    localHumanPlayer = 0;
    human = &player[0];
    for (ROW& r : rows) {
      r = ROW{};
      r.isEmpty = true;
    }
    curDialog = DLG_ARMY;
  }

  // A unit of seat in territory t shown in the table at (row, column).
  tagArmy* Show(int row, int column, int type, bool selected, int seat = 0, int t = kHome) {
    tagArmy* a = PlaceUnitRecord(t, seat, type);
    EXPECT_NE(a, nullptr);
    ROW& r = rows[row];
    r.isEmpty = false;
    UNIT_DISPLAY& cell = r.units[column];
    cell.armyPtr = a;
    cell.status = selected ? kCellSelected : kCellShown;
    return a;
  }

  void Open() {
    ASSERT_EQ(InitUnitProp(rows), 1);
    ASSERT_EQ(curDialog, DLG_UNITPROP);
  }

  static std::string Text(int32_t id) {
    const SMenuItem* item = FindSMenuItemID(UnitPropMenu(), id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "";
  }
  static bool Checked(int32_t id) {
    const SMenuItem* item = FindSMenuItemID(UnitPropMenu(), id);
    return item != nullptr && (item->flags & SM_FLAG_CHECKED) != 0;
  }
  static std::vector<int32_t> CheckedRetreatButtons() {
    std::vector<int32_t> out;
    for (int32_t id = UP_RETREAT_0; id <= UP_RETREAT_100; ++id) {
      if (Checked(id)) out.push_back(id);
    }
    return out;
  }
  static std::vector<std::string> Entries(int32_t list) {
    std::vector<std::string> out;
    const int n = SendSMenuItemMessage(UnitPropMenu(), list, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      SendSMenuItemMessage(UnitPropMenu(), list, SM_BY_ID, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text));
      out.emplace_back(text);
    }
    return out;
  }
  // The list's selected entry; the entry count when none is.
  static int Selected(int32_t list) {
    return SendSMenuItemMessage(UnitPropMenu(), list, SM_BY_ID, SMM_FIND_SELECTED, 0, 0);
  }
  static int EntryOf(int32_t list, const std::string& name) {
    const std::vector<std::string> entries = Entries(list);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  // The middle of a list entry on the screen, scrolled into view first.
  static RECT EntryRect(int32_t list, int entry) {
    SMenu* menu = UnitPropMenu();
    SendSMenuItemMessage(menu, list, SM_BY_ID, SMM_SCROLL_VIEW, 0, entry);
    return ListLineRect(menu, list, entry);
  }

  // Polls the open dialog after a scripted action until it answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), UnitPropMenu, CheckUnitProp); }
  int Click(int32_t id) {
    EXPECT_TRUE(OnScreen(ItemRect(UnitPropMenu(), id))) << id;
    return After(ClickItemOf(UnitPropMenu, id));
  }
  void Pick(int32_t list, const std::string& name) {
    const int entry = EntryOf(list, name);
    ASSERT_GE(entry, 0) << name;
    const RECT r = EntryRect(list, entry);
    EXPECT_EQ(After(input->ClickAt([r] { return r; })), 0);
    ASSERT_EQ(Selected(list), entry) << name;
  }

  ROW rows[kArmyRows];
};

// One unit: its name and every figure, its level by experience, and the texts of the unit list's
// helpers for its speed, rate of fire, range, movement and upkeep.
TEST_F(UnitPropertiesTest, OneUnitShowsItsOwnFigures) {
  struct Case {
    int type;
    int experience;
    const char* typeName;
    const char* experienceText;
    const char* level;
  };
  const Case cases[] = {
      {INFANTRY1, 0, "Laser Squad", "0", "Green"},
      {ARTILLERY2, 250, "Fusion Cannon", "250", "Veteran"},
      {SUBMARINE, 12345, "Attack Submarine", "12,345", "Elite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    ASSERT_NO_FATAL_FAILURE(Begin());
    Show(0, 0, INFANTRY1, false);
    tagArmy* a = Show(1, 4, c.type, true);
    a->experience = static_cast<int16_t>(c.experience);
    std::memcpy(a->name, "Red Hand", 9);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Text(UP_NAME), "Red Hand");
    EXPECT_EQ(Text(UP_TYPE), c.typeName);
    EXPECT_EQ(Text(UP_EXPERIENCE), c.experienceText);
    EXPECT_EQ(Text(UP_LEVEL), c.level);
    EXPECT_EQ(Text(UP_ACCURACY), std::to_string(ArmyAccuracy(a)));
    EXPECT_EQ(Text(UP_HEALTH), "100");
    EXPECT_EQ(Text(UP_ATTACK), std::to_string(ArmyAttackStr(a)));
    EXPECT_EQ(Text(UP_DEFENCE), std::to_string(ArmyDefenceStr(a)));
    EXPECT_EQ(Text(UP_SPEED), UnitSpeedText(ArmySpeed(a)));
    EXPECT_EQ(Text(UP_RATE_OF_FIRE), UnitRateOfFireText(ArmyROF(a)));
    EXPECT_EQ(Text(UP_RANGE), UnitRangeText(ArmyRange(a)));
    EXPECT_EQ(Text(UP_MOVEMENT), UnitMovementText(unitStats[c.type].movePts));
    EXPECT_EQ(Text(UP_UPKEEP), UnitUpkeepText(unitStats[c.type].upkeep));
    CloseUnitProp();
    EXPECT_EQ(curDialog, DLG_ARMY);
    TearDown();
    SetUp();
  }
}

// Health is 100 - damage * 100 / defence, held to 0..100 whatever the damage.
TEST_F(UnitPropertiesTest, HealthIsHeldToAPercentage) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* a = Show(0, 0, ARTILLERY2, true);
  ASSERT_EQ(ArmyDefenceStr(a), 20) << "the fixture's cannon";
  struct Case {
    int damage;
    int health;
  };
  for (const Case& c : {Case{5, 75}, Case{0, 100}, Case{20, 0}, Case{35, 0}, Case{-10, 100}, Case{19, 5}}) {
    a->damage = static_cast<int16_t>(c.damage);
    EXPECT_EQ(UnitHealthPercent(a), c.health) << c.damage;
  }
  EXPECT_EQ(UnitHealthPercent(nullptr), 0);

  a->damage = 5;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Text(UP_HEALTH), "75");
}

// One unit's lists hold what is legal for it, each entry naming the value it stands for, with its
// own mission and orders chosen and shown.
TEST_F(UnitPropertiesTest, OneUnitListsWhatIsLegalWithItsOwnChosen) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* a = Show(0, 3, INFANTRY1, true);
  a->mission = MISSION_PATROL;
  a->orders = ORDERS_AVOID_MINES;
  ASSERT_NO_FATAL_FAILURE(Open());

  const std::vector<std::string> missions = Entries(UP_MISSION_LIST);
  ASSERT_FALSE(missions.empty());
  EXPECT_EQ(missions.front(), "No Mission");
  for (const char* offered : {"Patrol", "Suppress Population", "Transfer to Cyth", "Transfer to Humans"}) {
    EXPECT_GE(EntryOf(UP_MISSION_LIST, offered), 0) << offered;
  }
  // Another seat's race only; the colonizer's and the scout's missions are not a trooper's.
  for (const char* refused : {"Transfer to ChCht", "Transfer to Maug", "Build Settlement", "Spy", "Hunt"}) {
    EXPECT_LT(EntryOf(UP_MISSION_LIST, refused), 0) << refused;
  }
  for (size_t e = 0; e < missions.size(); ++e) {
    ASSERT_LT(UnitPropMissionValue(static_cast<int>(e)), NUM_MISSIONS);
    EXPECT_EQ(missions[e], armyMissions[UnitPropMissionValue(static_cast<int>(e))]);
  }
  EXPECT_EQ(UnitPropMissionValue(static_cast<int>(missions.size())), 255);
  EXPECT_EQ(Selected(UP_MISSION_LIST), EntryOf(UP_MISSION_LIST, "Patrol"));
  EXPECT_EQ(UnitPropCurrentMission(), EntryOf(UP_MISSION_LIST, "Patrol"));
  EXPECT_EQ(Text(UP_MISSION_NAME), "Patrol");

  const std::vector<std::string> orders = Entries(UP_ORDER_LIST);
  EXPECT_GE(EntryOf(UP_ORDER_LIST, "Attack Units Only"), 0);
  // No race ability in this world: no berserkers; nobody attacks housing.
  EXPECT_LT(EntryOf(UP_ORDER_LIST, "Berserk"), 0);
  EXPECT_LT(EntryOf(UP_ORDER_LIST, "Attack Housing"), 0);
  for (size_t e = 0; e < orders.size(); ++e) {
    EXPECT_EQ(orders[e], armyOrders[UnitPropOrdersValue(static_cast<int>(e))]);
  }
  EXPECT_EQ(Selected(UP_ORDER_LIST), EntryOf(UP_ORDER_LIST, "Avoid Mines"));
  EXPECT_EQ(Text(UP_ORDER_NAME), "Avoid Mines");
}

// Each retreat value checks the one button its band falls in, and OK sends that button's value:
// 30 shows 25 per cent and becomes 25.
TEST_F(UnitPropertiesTest, RetreatShowsItsBandAndOkSendsTheBandsValue) {
  struct Case {
    int retreat;
    int32_t button;
    int sent;
  };
  const Case cases[] = {{0, 8, 0}, {30, 9, 25}, {50, 10, 50}, {99, 11, 75}, {100, 12, 100}, {1, 9, 25}, {74, 10, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.retreat);
    ASSERT_NO_FATAL_FAILURE(Begin());
    tagArmy* a = Show(2, 9, INFANTRY1, true);
    a->retreat = static_cast<int8_t>(c.retreat);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(CheckedRetreatButtons(), std::vector<int32_t>{c.button});
    EXPECT_EQ(UnitPropRetreat(), c.sent);
    CommandRecorder recorder;
    EXPECT_EQ(Click(UP_OK), UP_OK);
    EXPECT_EQ(UnitPropMenu(), nullptr);
    EXPECT_EQ(SetsSent(recorder), (std::vector<StatsSet>{{a->globalID, 0, 0, c.sent, 0}}));
    EXPECT_EQ(a->retreat, c.sent);
    TearDown();
    SetUp();
  }
}

// The choices made reach the unit through the command alone: as each capsule goes out the record
// still holds its old value, and the command's executor writes the new one.
TEST_F(UnitPropertiesTest, PickedChoicesReachTheUnitOnlyThroughTheCommand) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* a = Show(0, 0, INFANTRY1, true);
  a->mission = MISSION_PATROL;
  a->orders = ORDERS_ATTACK_ALL;
  a->retreat = 100;
  a->aiAssignment = 7;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick(UP_MISSION_LIST, "Suppress Population"));
  EXPECT_EQ(Text(UP_MISSION_NAME), "Suppress Population");
  ASSERT_NO_FATAL_FAILURE(Pick(UP_ORDER_LIST, "Attack Farms"));
  EXPECT_EQ(Text(UP_ORDER_NAME), "Attack Farms");
  EXPECT_EQ(Click(UP_RETREAT_0 + 2), UP_RETREAT_0 + 2);
  EXPECT_EQ(UnitPropRetreat(), 50);
  EXPECT_EQ(a->mission, MISSION_PATROL) << "nothing is written before OK";

  watched = a;
  seen.clear();
  commandListener = WatchRecord;
  EXPECT_EQ(Click(UP_OK), UP_OK);
  commandListener = nullptr;
  const std::vector<Seen> expected = {
      {0, ORDERS_ATTACK_FARMS, ORDERS_ATTACK_ALL},
      {1, MISSION_SUPPRESS, MISSION_PATROL},
      {2, 50, 100},
      {3, 7, 7},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].field, expected[i].field);
    EXPECT_EQ(seen[i].value, expected[i].value) << "field " << seen[i].field;
    EXPECT_EQ(seen[i].recordBefore, expected[i].recordBefore) << "field " << seen[i].field;
  }
  EXPECT_EQ(a->orders, ORDERS_ATTACK_FARMS);
  EXPECT_EQ(a->mission, MISSION_SUPPRESS);
  EXPECT_EQ(a->retreat, 50);
  EXPECT_EQ(a->aiAssignment, 7);
  EXPECT_EQ(curDialog, DLG_ARMY);
}

// A mission or order the unit holds but may not take now is not preselected and OK keeps it,
// unless the player picks another.
TEST_F(UnitPropertiesTest, AChoiceMissingFromItsListIsKept) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  // An undamaged trooper cannot repair; a missile without targeting computers may only attack
  // forts.
  tagArmy* trooper = Show(0, 0, INFANTRY1, true);
  trooper->mission = MISSION_REPAIR;
  trooper->orders = ORDERS_ATTACK_ALL;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_LT(EntryOf(UP_MISSION_LIST, "Repair"), 0);
  EXPECT_EQ(Selected(UP_MISSION_LIST), static_cast<int>(Entries(UP_MISSION_LIST).size()));
  EXPECT_EQ(UnitPropCurrentMission(), -1);
  EXPECT_EQ(Text(UP_MISSION_NAME), "Repair");
  CommandRecorder recorder;
  EXPECT_EQ(Click(UP_OK), UP_OK);
  EXPECT_EQ(SetsSent(recorder), (std::vector<StatsSet>{{trooper->globalID, ORDERS_ATTACK_ALL, MISSION_REPAIR, 100, 0}}));
  EXPECT_EQ(trooper->mission, MISSION_REPAIR);

  rows[0].units[0].status = kCellShown;
  tagArmy* missile = Show(0, 1, MISSILEUNIT1, true);
  missile->orders = ORDERS_ATTACK_UNITS;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Entries(UP_ORDER_LIST), std::vector<std::string>{"Attack Forts"});
  EXPECT_EQ(UnitPropCurrentOrders(), -1);
  EXPECT_EQ(Text(UP_ORDER_NAME), "Attack Units Only");
  recorder.Clear();
  EXPECT_EQ(Click(UP_OK), UP_OK);
  EXPECT_EQ(SetsSent(recorder), (std::vector<StatsSet>{{missile->globalID, ORDERS_ATTACK_UNITS, MISSION_NONE, 100, 0}}));

  // Picked, it is taken.
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick(UP_ORDER_LIST, "Attack Forts"));
  EXPECT_EQ(Click(UP_OK), UP_OK);
  EXPECT_EQ(missile->orders, ORDERS_ATTACK_FORTS);
}

// A group: the title, "(group)" in every figure, no retreat button; the lists hold what is legal
// for any member, the first entry chosen.
TEST_F(UnitPropertiesTest, AGroupShowsGroupFiguresAndTheListsOfAnyMember) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* trooper = Show(0, 2, INFANTRY1, true);
  trooper->mission = MISSION_PATROL;
  Show(0, 5, INFANTRY1, false);
  Show(3, 0, COLONIZER, true);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Text(UP_NAME), "A GROUP OF UNITS");
  for (int32_t id = UP_TYPE; id <= UP_UPKEEP; id += 2) EXPECT_EQ(Text(id), "(group)") << id;
  EXPECT_TRUE(CheckedRetreatButtons().empty());
  EXPECT_GE(EntryOf(UP_MISSION_LIST, "Patrol"), 0) << "the trooper's";
  EXPECT_GE(EntryOf(UP_MISSION_LIST, "Build Settlement"), 0) << "the colonizer's";
  EXPECT_LT(EntryOf(UP_MISSION_LIST, "Hunt"), 0);
  EXPECT_EQ(Selected(UP_MISSION_LIST), 0);
  EXPECT_EQ(Text(UP_MISSION_NAME), "No Mission");
  EXPECT_EQ(Selected(UP_ORDER_LIST), 0);
  EXPECT_EQ(Text(UP_ORDER_NAME), "Attack Units Only");
}

// Units sharing nothing but "No Mission" are offered only that; without targeting computers
// missiles' orders start with "Attack Forts", which is then the one chosen and shown.
TEST_F(UnitPropertiesTest, AGroupSharingOnlyNoMissionListsOneEntry) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Show(0, 0, MISSILEUNIT1, true);
  Show(0, 1, MISSILEUNIT2, true);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Entries(UP_MISSION_LIST), std::vector<std::string>{"No Mission"});
  EXPECT_EQ(Entries(UP_ORDER_LIST), std::vector<std::string>{"Attack Forts"});
  EXPECT_EQ(Text(UP_ORDER_NAME), "Attack Forts");
}

// OK on a group left as it opened: each unit takes the first listed mission and order where it
// may, the others keep theirs, every unit keeps its retreat, one set per unit in table order.
// The modal run answers 1.
TEST_F(UnitPropertiesTest, OkOnAnUntouchedGroupGivesTheFirstEntriesWhereLegal) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* missile = Show(0, 7, MISSILEUNIT1, true);
  missile->orders = ORDERS_ATTACK_FORTS;
  missile->retreat = 0;
  tagArmy* trooper = Show(1, 0, INFANTRY1, true);
  trooper->mission = MISSION_PATROL;
  trooper->orders = ORDERS_ATTACK_ALL;
  trooper->retreat = 40;
  tagArmy* colonizer = Show(1, 1, COLONIZER, true);
  colonizer->mission = MISSION_BUILD_SETTLEMENT;
  colonizer->orders = ORDERS_AVOID_MINES;
  colonizer->aiAssignment = 3;
  tagArmy* foreign = Show(2, 0, INFANTRY1, true, 1);
  foreign->mission = MISSION_PATROL;
  Show(1, 2, INFANTRY1, false)->mission = MISSION_PATROL;

  CommandRecorder recorder;
  input->AfterPolls(3, input->ClickAt([] { return ItemRect(UnitPropMenu(), UP_OK); }));
  EXPECT_EQ(RunUnitPropDialog(rows), 1);
  EXPECT_EQ(curDialog, DLG_ARMY);
  const std::vector<StatsSet> expected = {
      {missile->globalID, ORDERS_ATTACK_FORTS, MISSION_NONE, 0, 0},
      {trooper->globalID, ORDERS_ATTACK_UNITS, MISSION_NONE, 40, 0},
      {colonizer->globalID, ORDERS_ATTACK_UNITS, MISSION_NONE, 100, 3},
  };
  EXPECT_EQ(SetsSent(recorder), expected);
  EXPECT_EQ(recorder.commands().size(), 12u) << recorder.Listing();
  EXPECT_EQ(trooper->mission, MISSION_NONE);
  EXPECT_EQ(missile->orders, ORDERS_ATTACK_FORTS);
  EXPECT_EQ(foreign->mission, MISSION_PATROL);

  // A threshold pressed for a group goes to every member.
  input->AfterPolls(3, input->ClickAt([] { return ItemRect(UnitPropMenu(), UP_RETREAT_0 + 3); }));
  input->AfterPolls(9, input->ClickAt([] { return ItemRect(UnitPropMenu(), UP_OK); }));
  EXPECT_EQ(RunUnitPropDialog(rows), 1);
  EXPECT_EQ(missile->retreat, 75);
  EXPECT_EQ(trooper->retreat, 75);
  EXPECT_EQ(colonizer->retreat, 75);
}

// A picked group mission goes only to the members that may take it.
TEST_F(UnitPropertiesTest, APickedGroupChoiceGoesOnlyWhereLegal) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* trooper = Show(0, 0, INFANTRY1, true);
  trooper->mission = MISSION_SUPPRESS;
  tagArmy* colonizer = Show(0, 1, COLONIZER, true);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick(UP_MISSION_LIST, "Build Settlement"));
  EXPECT_EQ(Click(UP_OK), UP_OK);
  EXPECT_EQ(trooper->mission, MISSION_SUPPRESS);
  EXPECT_EQ(colonizer->mission, MISSION_BUILD_SETTLEMENT);
}

// Cancel sends nothing. Opening, a hundred ticks, picks in both lists, a retreat button and
// Cancel leave the game's state image as it was; the modal run answers 0.
TEST_F(UnitPropertiesTest, CancelSendsNothingAndLeavesTheState) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  tagArmy* a = Show(0, 0, INFANTRY1, true);
  a->mission = MISSION_PATROL;
  Show(0, 1, COLONIZER, false);
  const StateImage before = TakeStateImage();
  CommandRecorder recorder;
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int tick = 0; tick < 100; ++tick) {
    input->Wait(10);
    EXPECT_EQ(CheckUnitProp(), 0);
    DrawUnitProp();
  }
  ASSERT_NO_FATAL_FAILURE(Pick(UP_MISSION_LIST, "Suppress Population"));
  ASSERT_NO_FATAL_FAILURE(Pick(UP_ORDER_LIST, "Attack Mines"));
  EXPECT_EQ(Click(UP_RETREAT_0), UP_RETREAT_0);
  EXPECT_EQ(Click(UP_CANCEL), UP_CANCEL);
  EXPECT_EQ(UnitPropMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_ARMY);
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");

  input->AfterPolls(3, input->ClickAt([] { return ItemRect(UnitPropMenu(), UP_CANCEL); }));
  EXPECT_EQ(RunUnitPropDialog(rows), 0);
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
}

// Without an own unit selected, or without the template, nothing opens and the answer is 0.
TEST_F(UnitPropertiesTest, NothingOpensWithoutAnOwnSelectionOrTemplate) {
  struct Case {
    const char* what;
    bool library;
    int seat;
    int status;
  };
  const Case cases[] = {
      {"nothing selected", true, 0, kCellShown},
      {"only another seat's unit selected", true, 1, kCellSelected},
      {"no template", false, 0, kCellSelected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Begin(16, c.library));
    Show(4, 2, INFANTRY1, c.status == kCellSelected, c.seat);
    CommandRecorder recorder;
    EXPECT_EQ(RunUnitPropDialog(rows), 0);
    EXPECT_EQ(UnitPropMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_ARMY);
    EXPECT_TRUE(recorder.commands().empty());
    TearDown();
    SetUp();
  }
  ASSERT_NO_FATAL_FAILURE(Begin());
  EXPECT_EQ(RunUnitPropDialog(nullptr), 0);
}

// The dialog as it looks: one unit, and a group.
TEST_F(UnitPropertiesTest, Goldens) {
  struct Case {
    int depth;
    bool group;
    uint64_t hash;
    const char* label;
  };
  const Case cases[] = {
      {8, false, 0x79ea4861013cdff6, "unit_properties_one_8"},
      {16, false, 0x57e5de6d3b7efdad, "unit_properties_one_16"},
      {8, true, 0x51aa371f8da0f1f8, "unit_properties_group_8"},
      {16, true, 0x485422ef53efa0a1, "unit_properties_group_16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    tagArmy* a = Show(0, 0, ARTILLERY2, true);
    a->experience = 180;
    a->damage = 5;
    a->retreat = 30;
    a->mission = MISSION_SUPPRESS;
    a->orders = ORDERS_ATTACK_FACTORIES;
    std::memcpy(a->name, "Iron Battery", 13);
    if (c.group) Show(0, 1, INFANTRY1, true);
    ASSERT_NO_FATAL_FAILURE(Open());
    DrawUnitProp();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace unit_properties_test
