// The colony assistant on the settlement screens' fixture (a farm with wood workers and a locked
// food slot, a land factory with two queued units, a university, a building site and 60 housing
// places): opening and the housing refusal, the task buttons and their labels, the queue controls
// and list, the pool with its marks, drags between tasks and the drop advice, optimising, a
// settlement without any task, the game state left untouched and the screen's pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/window_hooks.h"
#include "presentation/world_map_mouse.h"
#include "engine/world/map.h"
#include "screens/colony_assistant.h"
#include "screens/queue_status.h"
#include "screens/guy_pool.h"
#include "screens/help_browser.h"
#include "screens/help_closer.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"
#include "support/game_state_reset.h"
#include "support/held_keys.h"
#include "support/labour_fixture.h"
#include "support/message_box_recorder.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"
#include "support/unit_list_recorder.h"

namespace colony_assistant_test {

using screen_fixture::ScreenTest;

constexpr const char* kDropAdvice =
    "You may only drag colonists to Task Buttons, the Labor Pool, the Housing Pool, and the Satellite Map. Try "
    "again.";

int ButtonOfTask(int task) {
  for (int i = 0; i < kColonyAssistantButtons; ++i)
    if (DisplayGrid[i] == task) return i;
  return -1;
}

class ColonyAssistantTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseColonyAssistant();
    DragDropCancel();
    ScreenTest::TearDown();
    ResetGameState();
  }

  void Begin(int depth = 8) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    s = BuildScreenSettlement();
    activeTerritory = kSettlementTer;
    FillPort(0);
  }

  void Open(int depth = 8) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    ASSERT_EQ(InitColonyAssistant(s.ter), 1);
    ASSERT_EQ(curDialog, DLG_COLONY_ASSISTANT);
  }

  // Polls the open screen after a scripted action until an item answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), ColonyAssistantMenu, CheckColonyAssistant); }
  std::function<void()> ClickItem(int id) { return ClickItemOf(ColonyAssistantMenu, id); }
  int ClickTask(int task) { return After(ClickItem(CA_FIRST_TASK + 2 * ButtonOfTask(task))); }

  static bool Shown(int id) {
    SMenuItem* item = FindSMenuItemID(ColonyAssistantMenu(), id);
    return item != nullptr && item->visible > 0;
  }
  static std::string Text(int id) {
    char text[256] = {};
    SendSMenuItemMessage(ColonyAssistantMenu(), id, SM_BY_ID, SMM_GET_TEXT, sizeof text, reinterpret_cast<intptr_t>(text));
    return text;
  }
  static std::string Label(int task) { return Text(CA_FIRST_TASK + 2 * ButtonOfTask(task) + 1); }
  static std::vector<std::string> QueueRows() {
    std::vector<std::string> rows;
    SMenu* menu = ColonyAssistantMenu();
    const int n = SendSMenuItemMessage(menu, CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      SendSMenuItemMessage(menu, CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text));
      rows.emplace_back(text);
    }
    return rows;
  }

  // The middle of a task button's drop target, and of a pool place.
  static POINT ButtonPoint(int task) {
    const HOTSPOT& h = hotSpot[kCaFirstButtonHotSpot + ButtonOfTask(task)];
    return POINT{h.x + h.w / 2, h.y + h.h / 2};
  }
  static POINT PlacePoint(int k) {
    int r = 0, c = 0, x = 0, y = 0;
    guy_pool::PlaceCell(k, &r, &c);
    GetCoords(&x, &y, r, c);
    return POINT{x + 11, y + 10};
  }
  static int HotSpotAt(POINT p) {
    int rx = 0, ry = 0;
    return GetMousePos(p.x, p.y, &rx, &ry);
  }
  // A press on what lies under p, as the play window routes it.
  static void Press(POINT p) { ColonyAssistantMouseDown(p.x, p.y, 0, 0, 0, HotSpotAt(p)); }
  static void Drag(POINT from, POINT to) {
    Press(from);
    ColonyAssistantDropPeople(to.x, to.y);
  }
  static int CountCells(int state) {
    int n = 0;
    for (const auto& row : guyArray)
      for (int cell : row) n += cell == state ? 1 : 0;
    return n;
  }

  ScreenSettlement s;
};

// --- opening ------------------------------------------------------------------------------------

TEST_F(ColonyAssistantTest, MoreColonistsThanHousingRefusesToOpen) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  MessageBoxRecorder boxes;
  s.ter->population = static_cast<int16_t>(MaxPop(s.ter) + 100);
  EXPECT_EQ(InitColonyAssistant(s.ter), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Derev's Advice");
  EXPECT_EQ(boxes.boxes()[0].text,
            "As long as you don't have enough housing to fit all your colonists, you can't use the Colony Assistant. "
            "Build more housing or move your extra colonists to another settlement.");
  EXPECT_EQ(boxes.boxes()[0].style, 4);
  EXPECT_EQ(boxes.boxes()[0].art, 11);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(ColonyAssistantMenu(), nullptr);

  // Housing for everyone: it opens over the map, whose hot spot it switches off until it closes.
  s.ter->population = static_cast<int16_t>(MaxPop(s.ter));
  hotSpot[kMapHotSpot].active = 1;
  ASSERT_EQ(InitColonyAssistant(s.ter), 1);
  EXPECT_EQ(curDialog, DLG_COLONY_ASSISTANT);
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 0);
  EXPECT_EQ(After(ClickItem(CA_CLOSE)), CA_CLOSE);
  EXPECT_EQ(ColonyAssistantMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 1);
  for (int hs = kCaFirstPoolHotSpot; hs < kNumHotSpots; ++hs) {
    if (hs < 13 || hs >= kCaFirstButtonHotSpot) {
      EXPECT_EQ(hotSpot[hs].active, 0) << hs;
    }
  }
}

// The panel's button opens it on the active territory only when that is the local seat's.
TEST_F(ColonyAssistantTest, ThePanelsEntryOpensOnlyOnAnOwnTerritory) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  activeTerritory = 1;  // seat 1's
  ColonyAssistant();
  EXPECT_EQ(ColonyAssistantMenu(), nullptr);
  activeTerritory = kSettlementTer;
  ColonyAssistant();
  EXPECT_NE(ColonyAssistantMenu(), nullptr);
  EXPECT_EQ(colonyAssistant.curSettlement, s.ter);
}

// Help opens the browser at the colony assistant's page, and the screen stays.
TEST_F(ColonyAssistantTest, HelpOpensTheColonyAssistantsPage) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int opened = helpBrowserRecord.opened;
  input->AfterPolls(1, ClickItem(CA_HELP));
  help_closer::CloseHelpWhenItOpens(input.get());
  int answer = 0;
  for (int i = 0; i < 8 && answer == 0; ++i) answer = CheckColonyAssistant();
  EXPECT_EQ(answer, CA_HELP);
  EXPECT_EQ(helpBrowserRecord.opened, opened + 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, ColonyAssistantHelpPage());
  EXPECT_EQ(curDialog, DLG_COLONY_ASSISTANT);
  EXPECT_NE(ColonyAssistantMenu(), nullptr);
}

// --- the task buttons ---------------------------------------------------------------------------

// A button shows exactly where a building offers the task; the labels carry name, workers,
// places and output; the first available button in button order is the selected one.
TEST_F(ColonyAssistantTest, ButtonsShowTheAvailableTasksWithTheirFigures) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int i = 0; i < kColonyAssistantButtons; ++i) {
    const int task = DisplayGrid[i];
    const bool available = assistantTable[task].bldgs != 0;
    SCOPED_TRACE(kFullTaskNames[task]);
    EXPECT_EQ(hotSpot[kCaFirstButtonHotSpot + i].active, available ? 1 : 0);
    EXPECT_EQ(Shown(CA_FIRST_TASK + 2 * i), available);
    EXPECT_EQ(Shown(CA_FIRST_TASK + 2 * i + 1), available);
  }
  // What the fixture offers, and what it does not.
  for (int task : {int{GROW_FOOD}, int{MAKE_WOOD}, int{RESEARCH_TECH}, int{CONSTRUCTION}, int{HOUSE_PEOPLE}, 23})
    EXPECT_NE(assistantTable[task].bldgs, 0) << kFullTaskNames[task];
  for (int task : {int{CLONE}, int{HEAL_MILITIA}, 24, 25}) EXPECT_EQ(assistantTable[task].bldgs, 0) << kFullTaskNames[task];

  EXPECT_EQ(colonyAssistant.selectedTask, GROW_FOOD);
  EXPECT_EQ(SendSMenuItemMessage(ColonyAssistantMenu(), CA_FIRST_TASK, SM_BY_ID, SMM_IS_CHECKED, 0, 0), 1);
  const std::string wood = "Wood \n 3 / 8   " + std::to_string(assistantTable[MAKE_WOOD].production);
  EXPECT_EQ(Label(MAKE_WOOD), wood);
  EXPECT_EQ(ColonyAssistantLabel(MAKE_WOOD), wood);
  EXPECT_GT(assistantTable[MAKE_WOOD].production, 0);
  EXPECT_EQ(Label(HOUSE_PEOPLE).rfind("House Populace \n 10 / 60   ", 0), 0u) << Label(HOUSE_PEOPLE);
  EXPECT_EQ(Label(23).rfind("Build Land Units \n 4 / ", 0), 0u) << Label(23);
  // The drop target is the label's rectangle.
  const RECT label = ItemRect(ColonyAssistantMenu(), CA_FIRST_TASK + 2 * ButtonOfTask(MAKE_WOOD) + 1);
  const HOTSPOT& spot = hotSpot[kCaFirstButtonHotSpot + ButtonOfTask(MAKE_WOOD)];
  EXPECT_EQ(spot.x, label.left);
  EXPECT_EQ(spot.y, label.top);
  EXPECT_EQ(spot.w, label.right - label.left);
  EXPECT_EQ(spot.h, label.bottom - label.top);
}

// --- the queue ----------------------------------------------------------------------------------

TEST_F(ColonyAssistantTest, AQueueTaskShowsItsControlsAndListABuildingTaskHidesThem) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int id = CA_QUEUE_PANEL; id <= CA_QUEUE_SCROLL; ++id) EXPECT_FALSE(Shown(id)) << id;

  EXPECT_EQ(ClickTask(23), CA_FIRST_TASK + 2 * ButtonOfTask(23));
  EXPECT_EQ(colonyAssistant.selectedTask, 23);
  EXPECT_EQ(colonyAssistant.queueState, 1);
  for (int id = CA_QUEUE_PANEL; id <= CA_QUEUE_SCROLL; ++id) EXPECT_TRUE(Shown(id)) << id;
  const int labour = TotalUnitLabor(s.ter, LAND_QUEUE);
  ASSERT_GT(labour, 0);
  const int both = unitStats[ARTILLERY1].laborToBuild + unitStats[INFANTRY1].laborToBuild;
  const int turns = (both + labour - 1) / labour;
  EXPECT_EQ(QueueRows(), (std::vector<std::string>{
                             std::string(unitStats[ARTILLERY1].name) + "\n10/25 Iron",
                             std::string(unitStats[INFANTRY1].name) + "\n" + std::to_string(turns) +
                                 (turns == 1 ? " turn" : " turns"),
                         }));
  EXPECT_EQ(SendSMenuItemMessage(ColonyAssistantMenu(), CA_QUEUE_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0), 0);

  EXPECT_EQ(ClickTask(MAKE_WOOD), CA_FIRST_TASK + 2 * ButtonOfTask(MAKE_WOOD));
  EXPECT_EQ(colonyAssistant.queueState, 0);
  for (int id = CA_QUEUE_PANEL; id <= CA_QUEUE_SCROLL; ++id) EXPECT_FALSE(Shown(id)) << id;
}

// After the first unit's shortfall, each row's turns count the labour of every unit up to it.
TEST_F(ColonyAssistantTest, QueueRowsSayWhatHoldsEachUnitBack) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  UnitList* q = GetQueuePointer(s.ter, LAND_QUEUE);
  ASSERT_NE(q, nullptr);
  const int labour = TotalUnitLabor(s.ter, LAND_QUEUE);
  ASSERT_GT(labour, 1);
  EXPECT_EQ(ColonyAssistantQueueStatus(s.ter, LAND_QUEUE, 0), "10/25 Iron");
  // Labour left on both: the first needs one turn, the second a turn more.
  auto setLabour = [q](int first, int second) {
    q->ResetIterance();
    q->SetLabor(first);
    q->Iterate();
    q->SetLabor(second);
  };
  struct Case {
    int first, second;
    const char* row1;
  };
  const Case cases[] = {
      {0, 0, "Finished: No Room"},
      {0, 1, "1 turn"},
      {labour, 1, "2 turns"},
  };
  for (const Case& c : cases) {
    setLabour(c.first, c.second);
    EXPECT_EQ(ColonyAssistantQueueStatus(s.ter, LAND_QUEUE, 1), c.row1) << c.first << " " << c.second;
  }
  // Paid up, the first unit shows its time too; without workers on the queue, nothing advances.
  q->ResetIterance();
  int32_t paid[TOTAL_MATERIALS] = {};
  q->Materials(paid);
  paid[IRON] = 25;
  q->SetMaterials(paid);
  setLabour(1, 0);
  EXPECT_EQ(ColonyAssistantQueueStatus(s.ter, LAND_QUEUE, 0), "1 turn");
  SetWorkers(s.factory, 4, 0);
  EXPECT_EQ(ColonyAssistantQueueStatus(s.ter, LAND_QUEUE, 0), "No labor!");
  EXPECT_EQ(ColonyAssistantQueueStatus(s.ter, LAND_QUEUE, 2), "");
}

// Add queues the chosen type through the queue command and refills the list; Remove takes the
// selected row out, and without a selection or on a row past the units gives its advice. The
// continuous light only shows the territory's bit: a click on it is undone.
TEST_F(ColonyAssistantTest, TheQueueButtonsSendCommandsAndTheLightOnlyShowsTheBit) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(ClickTask(23), CA_FIRST_TASK + 2 * ButtonOfTask(23));
  CommandRecorder commands;
  MessageBoxRecorder boxes;
  RecordUnitLists();
  // Without the credits the queueing is refused: the reason shows, the queue and list stay.
  player[0].materials[CREDITS] = 0;
  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
  EXPECT_EQ(After(ClickItem(CA_ADD_UNIT)), CA_ADD_UNIT);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Not enough Stuff!");
  EXPECT_NE(boxes.boxes()[0].text.find(unitStats[INFANTRY1].name), std::string::npos) << boxes.boxes()[0].text;
  EXPECT_EQ(GetQueuePointer(s.ter, LAND_QUEUE)->Length(), 2);
  EXPECT_EQ(QueueRows().size(), 2u);
  boxes.Clear();
  commands.Clear();
  screenStandIns.calls.clear();
  screenStandIns.callArgs.clear();

  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
  player[0].materials[CREDITS] = 5000;
  EXPECT_EQ(After(ClickItem(CA_ADD_UNIT)), CA_ADD_UNIT);
  ASSERT_EQ(screenStandIns.calls, (std::vector<std::string>{"RunUnitListDialog"}));
  EXPECT_EQ(screenStandIns.callArgs[0], (std::vector<int>{s.factory->position}));
  EXPECT_EQ(commands.Sent(0, CMD_QUEUE_UNIT).size(), 1u) << commands.Listing();
  EXPECT_EQ(QueueRows().size(), 3u);

  commands.Clear();
  SendSMenuItemMessage(ColonyAssistantMenu(), CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 1, 0);
  EXPECT_EQ(After(ClickItem(CA_REMOVE_UNIT)), CA_REMOVE_UNIT);
  const std::vector<RecordedCommand> removed = commands.Sent(0, CMD_UNQUEUE_UNIT);
  ASSERT_EQ(removed.size(), 1u) << commands.Listing();
  EXPECT_EQ(QueueRows().size(), 2u);
  EXPECT_TRUE(boxes.boxes().empty());

  commands.Clear();
  SendSMenuItemMessage(ColonyAssistantMenu(), CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, -1, 0);
  EXPECT_EQ(After(ClickItem(CA_REMOVE_UNIT)), CA_REMOVE_UNIT);
  // The second unit is finished under the open screen (a turn ended): its row names no unit now.
  SendSMenuItemMessage(ColonyAssistantMenu(), CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 1, 0);
  ASSERT_EQ(RemoveQueueEntry(GetQueuePointer(s.ter, LAND_QUEUE), 1, nullptr), 1);
  EXPECT_EQ(After(ClickItem(CA_REMOVE_UNIT)), CA_REMOVE_UNIT);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "You must have a unit in the build queue selected before you can delete one.");
  EXPECT_EQ(boxes.boxes()[1].text, "You must select a unit before you may delete it.");
  for (const RecordedBox& box : boxes.boxes()) {
    EXPECT_EQ(box.title, "Derev's Advice");
    EXPECT_EQ(box.art, 13);
  }
  EXPECT_TRUE(commands.Sent(0, CMD_UNQUEUE_UNIT).empty());
  EXPECT_EQ(QueueRows().size(), 1u) << "the list is filled again";

  for (int bit : {0, 1}) {
    s.ter->fCircularQueue = static_cast<int8_t>(bit << LAND_QUEUE);
    EXPECT_EQ(After(ClickItem(CA_CONTINUOUS)), CA_CONTINUOUS);
    EXPECT_EQ(SendSMenuItemMessage(ColonyAssistantMenu(), CA_CONTINUOUS, SM_BY_ID, SMM_IS_CHECKED, 0, 0), bit);
    EXPECT_EQ(s.ter->fCircularQueue, bit << LAND_QUEUE);
  }
}

// --- the pool, drags and drops --------------------------------------------------------------------

// Housing's 60 places show as 50 figures in rows of 12, 13, 13 and 12, each row's hot spot over
// its places (the fourth from x 102 like the others).
TEST_F(ColonyAssistantTest, SixtyHousingPlacesShowFifty) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(ClickTask(HOUSE_PEOPLE), CA_FIRST_TASK + 2 * ButtonOfTask(HOUSE_PEOPLE));
  EXPECT_EQ(ColonyAssistantPoolPlaces(), 50);
  EXPECT_EQ(CountCells(guy_pool::kWorker), kIdleWorkers);
  EXPECT_EQ(CountCells(guy_pool::kOpenPlace), 50 - kIdleWorkers);
  const int widths[] = {276, 299, 299, 276};
  for (int r = 0; r < kCaPoolRows; ++r) {
    const HOTSPOT& h = hotSpot[kCaFirstPoolHotSpot + r];
    EXPECT_EQ(h.active, 1) << r;
    EXPECT_EQ(h.x, 102) << r;
    EXPECT_EQ(h.y, 324 + 21 * r) << r;
    EXPECT_EQ(h.w, widths[r]) << r;
    EXPECT_EQ(HotSpotAt(PlacePoint(r == 0 ? 0 : r == 1 ? 12 : r == 2 ? 25 : 38)), kCaFirstPoolHotSpot + r) << r;
  }
  // The wood task's 8 places fill part of the first row only.
  EXPECT_EQ(ClickTask(MAKE_WOOD), CA_FIRST_TASK + 2 * ButtonOfTask(MAKE_WOOD));
  EXPECT_EQ(ColonyAssistantPoolPlaces(), 8);
  EXPECT_EQ(hotSpot[kCaFirstPoolHotSpot].active, 1);
  for (int r = 1; r < kCaPoolRows; ++r) EXPECT_EQ(hotSpot[kCaFirstPoolHotSpot + r].active, 0) << r;
}

// A press marks the worker under it (and clears the others); Ctrl adds to the marks; Shift marks
// every worker from the last pressed one; open places never mark. Marks last through redraws.
// Dropping three marked workers on another task moves exactly three.
TEST_F(ColonyAssistantTest, MarkedWorkersAreTheOnesADropMoves) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(ClickTask(HOUSE_PEOPLE), CA_FIRST_TASK + 2 * ButtonOfTask(HOUSE_PEOPLE));
  Press(PlacePoint(2));
  Press(PlacePoint(0));
  EXPECT_EQ(CountCells(guy_pool::kMarked), 1);
  {
    HeldKeys shift({plat::VK_SHIFT});
    Press(PlacePoint(4));
  }
  EXPECT_EQ(CountCells(guy_pool::kMarked), 5);
  Press(PlacePoint(7));
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    Press(PlacePoint(8));
    Press(PlacePoint(9));
    Press(PlacePoint(kIdleWorkers + 3));  // an open place
  }
  EXPECT_EQ(CountCells(guy_pool::kMarked), 3);
  InvalidateColonyAssistant();
  DrawColonyAssistant();
  EXPECT_EQ(CountCells(guy_pool::kMarked), 3) << "marks last through a redraw";
  EXPECT_EQ(colonyAssistant.iSourceHS, kCaFirstButtonHotSpot + ButtonOfTask(HOUSE_PEOPLE));

  CommandRecorder commands;
  const int woodBefore = WorkersOf(s.farm).labor[2];
  ColonyAssistantDropPeople(ButtonPoint(MAKE_WOOD).x, ButtonPoint(MAKE_WOOD).y);
  EXPECT_EQ(WorkersOf(s.farm).labor[2], woodBefore + 3);
  EXPECT_EQ(CountHousingLabor(s.ter), kIdleWorkers - 3);
  EXPECT_FALSE(commands.Sent(0, CMD_REASSIGN_LABOR_BY_TASK).empty());
  EXPECT_EQ(commands.commands().size(), commands.Sent(0, CMD_REASSIGN_LABOR_BY_TASK).size()) << commands.Listing();
  EXPECT_EQ(Label(MAKE_WOOD).rfind("Wood \n 6 / 8", 0), 0u) << Label(MAKE_WOOD);
  EXPECT_EQ(Label(HOUSE_PEOPLE).rfind("House Populace \n 7 / 60", 0), 0u) << Label(HOUSE_PEOPLE);
}

// Marks made in the pool stay for the pool's own drags: a drag that starts on a task button takes
// one worker however many figures the pool shows marked.
TEST_F(ColonyAssistantTest, PoolMarksDoNotCountForADragFromAButton) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(ClickTask(HOUSE_PEOPLE), CA_FIRST_TASK + 2 * ButtonOfTask(HOUSE_PEOPLE));
  Press(PlacePoint(0));
  {
    HeldKeys shift({plat::VK_SHIFT});
    Press(PlacePoint(3));
  }
  DragDropCancel();
  ASSERT_EQ(CountCells(guy_pool::kMarked), 4);
  Drag(ButtonPoint(MAKE_WOOD), ButtonPoint(GROW_FOOD));
  EXPECT_EQ(WorkersOf(s.farm).labor[2], kFarmWoodWorkers - 1);
  EXPECT_EQ(WorkersOf(s.farm).labor[1], 1);
  EXPECT_EQ(CountHousingLabor(s.ter), kIdleWorkers);
}

// Button to button moves one worker, with Alt every worker of the source task; a drop on the
// source, or on the pool that shows it, moves nothing; a drop on a task no building offers, or
// off every target, gets the advice.
TEST_F(ColonyAssistantTest, DragsBetweenButtonsMoveOneOrWithAltAll) {
  ASSERT_NO_FATAL_FAILURE(Open());
  MessageBoxRecorder boxes;
  CommandRecorder commands;
  Drag(ButtonPoint(MAKE_WOOD), ButtonPoint(GROW_FOOD));
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 2);
  EXPECT_EQ(WorkersOf(s.farm).labor[1], 1) << "the lock keeps the player's drags out, not the assistant's";
  // Each task's places are its workers and the farm's free places.
  EXPECT_EQ(Label(MAKE_WOOD).rfind("Wood \n 2 / 7", 0), 0u) << Label(MAKE_WOOD);
  EXPECT_EQ(Label(GROW_FOOD).rfind("Food \n 1 / 6", 0), 0u) << Label(GROW_FOOD);
  {
    HeldKeys alt({plat::VK_MENU});
    Drag(ButtonPoint(MAKE_WOOD), ButtonPoint(GROW_FOOD));
  }
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 0);
  EXPECT_EQ(WorkersOf(s.farm).labor[1], 3);
  EXPECT_TRUE(boxes.boxes().empty());

  // Food is the selected task: its button and its pool are the source itself.
  commands.Clear();
  Drag(ButtonPoint(GROW_FOOD), ButtonPoint(GROW_FOOD));
  Drag(ButtonPoint(GROW_FOOD), PlacePoint(0));
  EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
  EXPECT_TRUE(boxes.boxes().empty());

  const RECT clone = ItemRect(ColonyAssistantMenu(), CA_FIRST_TASK + 2 * ButtonOfTask(CLONE) + 1);
  Drag(ButtonPoint(GROW_FOOD), POINT{(clone.left + clone.right) / 2, (clone.top + clone.bottom) / 2});
  Drag(ButtonPoint(GROW_FOOD), POINT{600, 20});
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kDropAdvice, kDropAdvice}));
  EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
  EXPECT_EQ(WorkersOf(s.farm).labor[1], 3);
}

// Colonists dropped on the satellite map go to the territory there through the population drop,
// with this settlement as the source: another seat's territory gets that drop's refusal and no
// command, and nothing of the settlement's labour moves.
TEST_F(ColonyAssistantTest, ADropOnTheSatelliteMapMovesColonistsOut) {
  ASSERT_NO_FATAL_FAILURE(Open());
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  int ownerX = -1, ownerY = -1;
  for (int y = 0; y < world.h && ownerX < 0; ++y)
    for (int x = 0; x < world.w && ownerX < 0; ++x)
      if (TileOwner(x, y) == 1) {
        ownerX = x;
        ownerY = y;
      }
  ASSERT_GE(ownerX, 0);
  windowHooks.getSatelliteTile = [ownerX, ownerY](int, int, int* tx, int* ty) {
    *tx = ownerX;
    *ty = ownerY;
  };
  // Below 200 people one colonist goes without the amount dialog.
  s.ter->population = 150;
  MessageBoxRecorder boxes;
  CommandRecorder commands;
  const SlotWorkers before = WorkersOf(s.farm);
  Drag(ButtonPoint(MAKE_WOOD), POINT{kSatelliteX + 40, kSatelliteY + 40});
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"You can only move colonists into territories you own."}));
  EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
  EXPECT_EQ(WorkersOf(s.farm).labor[2], before.labor[2]);
  EXPECT_EQ(movePopSource, 0);
  EXPECT_NE(ColonyAssistantMenu(), nullptr);
}

// A turn that hands the settlement to another seat under the open screen leaves the player no
// orders over it: drags, optimising and the queue buttons send nothing.
TEST_F(ColonyAssistantTest, ASettlementLostUnderTheScreenTakesNoOrders) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(ClickTask(23), CA_FIRST_TASK + 2 * ButtonOfTask(23));
  s.ter->owner = 1;
  CommandRecorder commands;
  RecordUnitLists();
  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
  Drag(ButtonPoint(MAKE_WOOD), ButtonPoint(GROW_FOOD));
  {
    HeldKeys alt({plat::VK_MENU});
    Drag(ButtonPoint(23), ButtonPoint(HOUSE_PEOPLE));
  }
  for (int item : {int{CA_OPTIMIZE}, int{CA_ADD_UNIT}, int{CA_REMOVE_UNIT}}) EXPECT_EQ(After(ClickItem(item)), item);
  EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
  EXPECT_TRUE(screenStandIns.calls.empty()) << "no unit list for another seat's factory";
  EXPECT_EQ(WorkersOf(s.farm).labor[2], kFarmWoodWorkers);
}

// Optimise moves the selected task's workers through the task commands and writes every label
// again from the territory as it stands.
TEST_F(ColonyAssistantTest, OptimiseRewritesTheLabels) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(ClickTask(MAKE_WOOD), CA_FIRST_TASK + 2 * ButtonOfTask(MAKE_WOOD));
  // A worker arrives by another way; the labels do not know yet.
  ASSERT_EQ(MoveHousingLabor(s.ter, s.farm, 2), 1);
  EXPECT_EQ(Label(MAKE_WOOD).rfind("Wood \n 3 / 8", 0), 0u);
  CommandRecorder commands;
  EXPECT_EQ(After(ClickItem(CA_OPTIMIZE)), CA_OPTIMIZE);
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 4) << "the farm is the only place for wood";
  EXPECT_EQ(commands.commands().size(), commands.Sent(0, CMD_REASSIGN_LABOR_BY_TASK).size()) << commands.Listing();
  EXPECT_EQ(Label(MAKE_WOOD).rfind("Wood \n 4 / 8", 0), 0u) << Label(MAKE_WOOD);
  EXPECT_EQ(Label(HOUSE_PEOPLE).rfind("House Populace \n 9 / 60", 0), 0u) << Label(HOUSE_PEOPLE);
}

// A settlement without buildings (and so without people) offers no task: nothing is selected,
// the pool is empty and takes no press, no button or drop target shows.
TEST_F(ColonyAssistantTest, WithoutAnyTaskThePoolIsEmptyAndNothingDrags) {
  ASSERT_NO_FATAL_FAILURE(Start(8));
  BuildSettlementWorld({.baseTerrain = 1, .owner = 0, .population = 0, .morale = 100});
  activeTerritory = kSettlementTer;
  ASSERT_EQ(InitColonyAssistant(&territory[kSettlementTer]), 1);
  EXPECT_EQ(colonyAssistant.selectedTask, 0);
  EXPECT_EQ(ColonyAssistantPoolPlaces(), 0);
  EXPECT_EQ(CountCells(guy_pool::kNone), guy_pool::kRows * guy_pool::kColumns);
  for (int hs = kCaFirstPoolHotSpot; hs < kNumHotSpots; ++hs) {
    if (hs < 13 || hs >= kCaFirstButtonHotSpot) {
      EXPECT_EQ(hotSpot[hs].active, 0) << hs;
    }
  }
  for (int id = CA_QUEUE_PANEL; id <= CA_QUEUE_SCROLL; ++id) EXPECT_FALSE(Shown(id)) << id;
  MessageBoxRecorder boxes;
  ColonyAssistantMouseDown(PlacePoint(0).x, PlacePoint(0).y, 0, 0, 0, kCaFirstPoolHotSpot);
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(colonyAssistant.iSourceHS, 0);
  EXPECT_EQ(After(ClickItem(CA_OPTIMIZE)), CA_OPTIMIZE);
  InvalidateColonyAssistant();
  DrawColonyAssistant();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(After(ClickItem(CA_CLOSE)), CA_CLOSE);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// Opening, 100 polls, choosing tasks, marking and closing change nothing of the game. (The press
// and release sounds vary their pitch from this machine's own generator, which is put back before
// the images are compared.)
TEST_F(ColonyAssistantTest, OpeningLookingAndClosingLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const StateImage before = TakeStateImage();
  const uint32_t localGenerator = LocalRandState();
  ASSERT_EQ(InitColonyAssistant(s.ter), 1);
  for (int i = 0; i < 100; ++i) CheckColonyAssistant();
  for (int task : {23, int{HOUSE_PEOPLE}, int{RESEARCH_TECH}, int{MAKE_WOOD}}) ClickTask(task);
  Press(PlacePoint(1));
  DragDropCancel();
  EXPECT_EQ(After(ClickItem(CA_CLOSE)), CA_CLOSE);
  LocalSrand(localGenerator);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// The screen on the wood task (three workers, five open places) and on the land queue, at 8 and
// 16 bits.
TEST_F(ColonyAssistantTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    int task;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, MAKE_WOOD, "colony-assistant-wood-8", 0xd79cdd040ff6c0a8ull},
      {16, MAKE_WOOD, "colony-assistant-wood-16", 0x5fabfd529afdb4f6ull},
      {8, 23, "colony-assistant-queue-8", 0x7b883bab8f5c608dull},
      {16, 23, "colony-assistant-queue-16", 0x964271ccc9200dbdull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Open(c.depth));
    ClickTask(c.task);
    Press(PlacePoint(1));
    DragDropCancel();
    InvalidateColonyAssistant();
    DrawColonyAssistant();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace colony_assistant_test
