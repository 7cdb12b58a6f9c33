/*
 * Runs the modeless screen that spreads one settlement's workers over its tasks. Opening fills
 * assistantTable, lays out the buttons from it and selects the first available task; after that
 * each poll turns the item clicked into a change of task, a queue order or an optimisation.
 * Labels, pool cells and figures are all derived from assistantTable, so a change shows only once
 * the labels are rewritten and the pool is set up again. A press records where the drag starts in
 * colonyAssistant, and the drop routine reads it back to decide who moves where. Calls that can
 * leave the screen closed are followed by an IsOpen test before the menu is used again.
 */
#include "screens/colony_assistant.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/session_loop.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_record.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "gamelib/input/mouse.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/satellite_map.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "presentation/sprite_tables.h"
#include "presentation/world_map_mouse.h"
#include "screens/guy_pool.h"
#include "screens/held_image.h"
#include "screens/help_tree.h"
#include "screens/message_box.h"
#include "screens/queue_status.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"

// Index i ties together a task, two menu items and a hot spot. Button 5, for example, is task 10,
// its toggle is item 12 + 2 * 5 = 22, its label item 23 and its hot spot 16 + 5 = 21. Reordering
// the grid therefore moves buttons without any other change, but a task must not appear twice,
// because ButtonOf answers the first match.
const int DisplayGrid[kColonyAssistantButtons] = {
    12, 9,  14, 27,  // food, steel, trade, special units
    13, 10, 7,  23,  // wood, triidium, culture, land units
    15, 6,  5,  24,  // energy, electronics, research, sea units
    3,  8,  17, 25,  // iron, art, clone, air units
    4,  2,  18, 26,  // endurium, construction, train units, missiles
    16, 21, 19, 20,  // pods, upgrade, heal militia, house populace
};


ColonyAssistantState colonyAssistant;

namespace {

constexpr uint32_t kTemplate = KVLibCode('D', '9', '1', '3');
constexpr uint32_t kPoolArt = KVLibCode('B', 'U', '0', '1');
constexpr uint32_t kUnitPictures = KVLibCode('U', 'L', '0', '1');

// Pool figures of image set "BU01", direction = race.
constexpr uint32_t kFigureWorker = 1008;
// The two kinds of free place: kFigureOpen stands for those counted in onSlots, kFigureOff for
// those in offSlots.
constexpr uint32_t kFigureOpen = 1009;
constexpr uint32_t kFigureOff = 1011;
constexpr uint32_t kFigureMarked = 1012;

// Task button faces: building tasks and unit queues, + race.
constexpr int32_t kBuildingTaskFace = 1002;
constexpr int32_t kQueueTaskFace = 1009;

// The pool rows' hot spots. The fourth row's places are drawn from x 102 like the others, so its
// hot spot starts there too.
constexpr HOTSPOT kPoolRowSpots[kCaPoolRows] = {
    {1, 1, 102, 324, 276, 21, nullptr},
    {1, 1, 102, 345, 299, 21, nullptr},
    {1, 1, 102, 366, 299, 21, nullptr},
    {1, 1, 102, 387, 276, 21, nullptr},
};
// Encloses the four row hot spots above: the widest row ends at x 102 + 299 = 401 and the last one
// at y 387 + 21 = 408. It has to grow with them, or changed figures would fall outside the
// invalidated area.
constexpr RECT kPoolRect = {102, 324, 402, 409};

constexpr const char* kAdviceTitle = "Derev's Advice";
constexpr const char* kHousingAdvice =
    "As long as you don't have enough housing to fit all your colonists, you can't use the Colony "
    "Assistant. Build more housing or move your extra colonists to another settlement.";
constexpr int kDragArt = 11;
constexpr int kQueueArt = 13;

// Built on first use, so it exists whenever another routine, including the state reset below, asks
// for it.
InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

HeldImage& PoolArt() {
  static HeldImage art(kPoolArt);
  return art;
}

// Bit 0x8000 of the answer means the key is down at this moment; the low bit is masked out.
bool KeyHeld(uint32_t vk) { return (plat::GetAsyncKeyState(vk) & 0x8000) != 0; }

// These range tests guard the indexing of assistantTable and kFullTaskNames. Task 0, which stands
// for no selection, fails all three.
bool IsQueueTask(int task) { return task >= kCaFirstQueueTask && task <= kCaLastTask; }
bool IsBuildingTask(int task) { return task > NO_TASK && task < TOTAL_TASKS; }
bool IsTask(int task) { return IsBuildingTask(task) || IsQueueTask(task); }

// Answers 0 when there is no local seat or its race is not playable, so the result can be added to
// a picture number without a further test. The byte is read as unsigned so that it can never give
// a negative race.
int LocalRace() {
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return 0;
  const int race = static_cast<uint8_t>(player[localHumanPlayer].race);
  return race < NUM_PLAYABLE_RACES ? race : 0;
}

PLAYER* LocalSeat() {
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return nullptr;
  return &player[localHumanPlayer];
}

// The stored pointer is tested again at each use and not just at opening. This version is enough
// for showing figures; code that gives orders takes OwnSettlement.
tagTer* Settlement() {
  tagTer* t = colonyAssistant.curSettlement;
  return IsTerritoryRecord(t) ? t : nullptr;
}

// The settlement while it is still the local seat's: a turn may end under the open screen and
// hand it to another seat, whose workers and queues the player's drags must not order about.
tagTer* OwnSettlement() {
  tagTer* t = Settlement();
  return t != nullptr && IsSeat(localHumanPlayer) && t->owner == localHumanPlayer ? t : nullptr;
}

// The button showing task, -1 for none.
int ButtonOf(int task) {
  for (int i = 0; i < kColonyAssistantButtons; ++i)
    if (DisplayGrid[i] == task) return i;
  return -1;
}

// Counts workers, free places in onSlots and free places in offSlots, held to what the pool can
// show: 30 + 15 + 10 = 55 places give 50.
int PoolPlacesOf(int task) {
  if (!IsTask(task)) return 0;
  const TASK_INFO& info = assistantTable[task];
  return std::clamp(info.people + info.onSlots + info.offSlots, 0, guy_pool::kMostPlaces);
}

// May count over the whole grid because SetupCAGuyPool sets the cells past the last place to
// kNone, so no old mark is left there.
int MarkedCount() {
  int n = 0;
  for (const auto& row : guyArray)
    for (int cell : row) n += cell == guy_pool::kMarked ? 1 : 0;
  return n;
}

void ClearPool() {
  for (auto& row : guyArray)
    for (int& cell : row) cell = guy_pool::kNone;
  for (int i = 0; i < kCaPoolRows; ++i) hotSpot[kCaFirstPoolHotSpot + i].active = 0;
  // The hot spot after the four rows, 8 + 4 = 12, is switched off too. SetupCAGuyPool does the
  // same and then switches on rows only.
  hotSpot[kCaFirstPoolHotSpot + kCaPoolRows].active = 0;
}

void InvalidatePool() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kPoolRect);
}

void Redraw() {
  InvalidateColonyAssistant();
  DrawColonyAssistant();
}

void DrawFigure(ImageDef* image, uint32_t set, int dir, int x, int y) {
  if (image == nullptr) return;
  const ImageFrame* f = ImgGetFramePtr(image, set, dir, 0, 0);
  // A set without a frame for this race, or with an empty one, is skipped instead of being drawn.
  if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) return;
  ImgDraw(image, set, dir, 0, x, y, -1);
}

// The order is the stacking order: the menu first, then the map and the pool figures over it, and
// the tooltip last so that nothing covers it.
void Paint(SMenu* menu) {
  DrawSMenu(menu);
  // The satellite map stays in view beside the pool: colonists dropped on it go to the territory
  // under the drop.
  DrawSatellite();
  DrawCAGuyPool();
  DrawTTip();
}

// The dragged picture is a citizen of the local race. Without that picture no drag begins, and so
// the drop routine is not called either.
void StartDrag(int x, int y) {
  const objcel* cel = CritterFrame(kCritterCitiz + LocalRace(), 0);
  if (cel == nullptr || cel->pixelData == nullptr) return;
  DragDropBegin(PlayWindow(), cel->pixelData, x, y, cel->w, cel->h, kDragAnchorCentre, ColonyAssistantDropPeople);
}

void ShowQueueControls(bool show) {
  for (int id = CA_QUEUE_PANEL; id <= CA_QUEUE_SCROLL; ++id) Send(id, SMM_SHOW, show ? 1 : 0, 1);
}

// The building whose unit list item 8 opens: the one the table names, while it is still a live
// building of the settlement.
tagBuilding* TaskBuilding(tagTer* t, int task) {
  tagBuilding* b = assistantTable[task].b;
  if (t == nullptr || b == nullptr) return nullptr;
  return BuildingAt(t, b->position) == b ? b : nullptr;
}

// Entries of the selected queue, head first.
int QueueEntries(tagTer* t, int queue, UnitTaskStats* out, int max) {
  UnitList* q = GetQueuePointer(t, queue);
  return q != nullptr ? q->Entries(out, max) : 0;
}

// Orders a unit for the selected queue through the unit list dialog. A type outside 1 to
// TOTAL_UNIT_TYPES - 1 orders nothing, but the list and the figures are still refreshed.
void AddUnit() {
  tagTer* t = OwnSettlement();
  PLAYER* p = LocalSeat();
  const int task = colonyAssistant.selectedTask;
  if (t == nullptr || p == nullptr || !IsQueueTask(task)) return;
  // TaskBuilding takes its building from the table, so the table is brought up to date first.
  UpdateAssistantTable(t);
  tagBuilding* b = TaskBuilding(t, task);
  if (b == nullptr) return;
  const int type = RunUnitListDialog(b);
  if (!Screen().IsOpen()) return;
  if (type >= 1 && type < TOTAL_UNIT_TYPES) {
    // Zero means the order was accepted. Any other answer is the reason for the refusal, shown
    // together with the unit's cost.
    const int refusal = SendQueueUnit(t, p, type);
    if (refusal != 0) {
      COST cost{};
      GetUnitCost(p, type, &cost);
      ShowWhyCantBuild(unitStats[type].name, refusal, &cost);
    }
  }
  if (!Screen().IsOpen()) return;
  FillColonyAssistantList();
  RedrawProduction();
  RedrawMorale();
  Redraw();
}

void RemoveUnit() {
  tagTer* t = OwnSettlement();
  PLAYER* p = LocalSeat();
  const int task = colonyAssistant.selectedTask;
  if (t == nullptr || p == nullptr || !IsQueueTask(task)) return;
  // Queues are numbered from 1: task 23 is queue 1 and task 27 is queue 5.
  const int queue = task - (kCaFirstQueueTask - 1);
  // The list answers its row count (0 when empty) when no row is selected.
  const int rows = Send(CA_QUEUE_LIST, SMM_SUB_COUNT, 0, 0);
  const int row = Send(CA_QUEUE_LIST, SMM_FIND_SELECTED, 0, 0);
  UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  // The queue is read afresh because it may have become shorter than the list on screen. With
  // three rows listed and two entries left, selecting row 2 gives the second advice below and
  // sends nothing.
  const int n = QueueEntries(t, queue, entries, MAX_QUEUE_ENTRIES);
  if (row < 0 || row >= rows) {
    UserMessage(kAdviceTitle, kNoQueueRowAdvice, MB_STYLE_OK_ONLY, nullptr, kQueueArt);
  } else if (row >= n) {
    UserMessage(kAdviceTitle, kNoQueueUnitAdvice, MB_STYLE_OK_ONLY, nullptr, kQueueArt);
  } else {
    SendUnQueueUnit(t, p, queue, row);
  }
  if (!Screen().IsOpen()) return;
  FillColonyAssistantList();
  Redraw();
}

void Optimize() {
  tagTer* t = OwnSettlement();
  // Only a settlement still owned by the local seat is optimised, and only while a task is
  // selected.
  if (t == nullptr || !IsTask(colonyAssistant.selectedTask)) return;
  OptimizeTask(t, colonyAssistant.selectedTask);
  if (!Screen().IsOpen()) return;
  ResetColAsstTaskButtons();
  SetupCAGuyPool();
  Redraw();
}

// The continuous-production toggle only shows the queue's bit.
void ShowContinuous() {
  tagTer* t = Settlement();
  const int task = colonyAssistant.selectedTask;
  int on = 0;
  // The queue number is also the bit number, so bit 0 is not used: task 25 is queue 3 and reads
  // bit 3.
  if (t != nullptr && IsQueueTask(task)) on = (t->fCircularQueue >> (task - (kCaFirstQueueTask - 1))) & 1;
  Send(CA_CONTINUOUS, SMM_CHECK, on);
}

void SetLabel(int button, int task) {
  const std::string text = ColonyAssistantLabel(task);
  Send(CA_FIRST_TASK + 2 * button + 1, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text.c_str()));
}

void ResetState() {
  colonyAssistant = ColonyAssistantState{};
  PoolArt().Release();
}

}  // namespace

SMenu* ColonyAssistantMenu() { return Menu(); }

// --- opening and closing ---------------------------------------------------------------------------

void ColonyAssistant() {
  const int t = activeTerritory;
  if (t < 1 || t > LastTerritoryNumber()) return;
  // The second test matters when there is no local player: an owner of -1 would otherwise equal a
  // localHumanPlayer of -1 and open the screen.
  if (territory[t].owner != localHumanPlayer || localHumanPlayer < 0) return;
  InitColonyAssistant(&territory[t]);
}

// Also answers 0 for a pointer that is no territory record and while the screen is already open.
// The housing test comes before the opening, so a refused settlement never shows the screen.
int InitColonyAssistant(tagTer* ter) {
  if (!IsTerritoryRecord(ter)) return 0;
  InterfaceScreen& screen = Screen();
  if (screen.IsOpen()) return 0;
  if (ter->population > MaxPop(ter)) {
    UserMessage(kAdviceTitle, kHousingAdvice, MB_STYLE_OK_ONLY, nullptr, kDragArt);
    return 0;
  }
  DontProcessMessagesGuard guard;
  // Nothing has been changed up to here, so a failed opening leaves the map's hot spot and the
  // stored state as they were.
  if (!screen.Open(DLG_COLONY_ASSISTANT, kTemplate, &kWholeScreenRect)) return 0;
  colonyAssistant = ColonyAssistantState{};
  colonyAssistant.curSettlement = ter;
  // Must come before InitColAsstTaskButtons, which decides from the table's bldgs figures which
  // buttons appear.
  UpdateAssistantTable(ter);
  // The map's hot spot is off while the screen is open, and closing puts this value back. It has
  // to be saved after the state is reset above, which would wipe it.
  colonyAssistant.oldWorldValue = hotSpot[kMapHotSpot].active;
  hotSpot[kMapHotSpot].active = 0;
  // One byte longer than the name field and zeroed, so the copy is terminated even when the name
  // fills the whole field.
  char name[TERRITORY_NAME_SIZE + 1] = {};
  std::memcpy(name, ter->name, TERRITORY_NAME_SIZE);
  Send(CA_TITLE, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(name[0] != 0 ? name : " "));
  // The queue controls show only while a unit queue is selected.
  ShowQueueControls(false);
  colonyAssistant.queueState = 0;
  for (auto& row : guyArray)
    for (int& cell : row) cell = guy_pool::kNone;
  InitColAsstTaskButtons();
  // The first available task is already selected here. This call adds what goes with it: the queue
  // controls for a unit queue, the checked button and the first drawing.
  ColonyAssistantSetFocus(colonyAssistant.selectedTask);
  return 1;
}

// Undoes the opening and does nothing when the screen is closed, so a second call is harmless. The
// state is cleared last because oldWorldValue is still needed to restore the map's hot spot.
void CloseColonyAssistant() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  ClearPool();
  for (int i = 0; i < kColonyAssistantButtons; ++i) hotSpot[kCaFirstButtonHotSpot + i].active = 0;
  hotSpot[kMapHotSpot].active = colonyAssistant.oldWorldValue;
  screen.Close();
  PoolArt().Release();
  colonyAssistant = ColonyAssistantState{};
}

void ColonyAssistantDone() { CloseColonyAssistant(); }

// --- the dispatch routines -------------------------------------------------------------------------

void DrawColonyAssistant() {
  if (!Screen().IsOpen()) return;
  // The pool is set up again before every drawing, so cells and hot spots follow the table's
  // current figures.
  SetupCAGuyPool();
  DrawInterfaceDialogWith(Menu(), Paint);
}

void InvalidateColonyAssistant() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableColonyAssistant(bool flag) { Screen().Disable(flag); }

// Handles one poll and answers the item used. The screen can be gone once PollClick returns, in
// which case the item is passed on and nothing else is touched.
int CheckColonyAssistant() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return 0;
  int item = screen.PollClick(DrawColonyAssistant);
  if (!screen.IsOpen()) return item;
  switch (item) {
    case CA_HELP: RunHelpScreenDialog(ColonyAssistantHelpPage()); break;
    case CA_CLOSE: ColonyAssistantDone(); return item;
    case CA_OPTIMIZE: Optimize(); break;
    // A click changes nothing in the game; the toggle is set to the queue's own bit again.
    case CA_CONTINUOUS: ShowContinuous(); break;
    case CA_ADD_UNIT: AddUnit(); break;
    case CA_REMOVE_UNIT: RemoveUnit(); break;
    default:
      // Even distances from CA_FIRST_TASK are toggles and odd ones labels, which are ignored. Item
      // 22 gives (22 - 12) / 2 = button 5, which is task 10.
      if (item >= CA_FIRST_TASK && item < CA_FIRST_TASK + 2 * kColonyAssistantButtons && (item - CA_FIRST_TASK) % 2 == 0) {
        ColonyAssistantSetFocus(DisplayGrid[(item - CA_FIRST_TASK) / 2]);
      }
      break;
  }
  if (screen.IsOpen()) DrawColonyAssistant();
  return item;
}

// --- the task buttons ------------------------------------------------------------------------------

std::string ColonyAssistantLabel(int task) {
  if (!IsTask(task)) return " ";
  // With 4 workers, 3 onSlots, 2 offSlots and an output of 18, the second line reads 4 / 9 and
  // then 18. The total is not held to the pool's limit here, so it can exceed the number of
  // figures shown.
  const TASK_INFO& info = assistantTable[task];
  char text[96];
  std::snprintf(text, sizeof text, "%s \n %d / %d   %d", kFullTaskNames[task], info.people,
                info.people + info.onSlots + info.offSlots, info.production);
  return text;
}

void InitColAsstTaskButtons() {
  // Zero marks that nothing is chosen yet, which lets the loop take the first available task in
  // button order, not in task order: task 12 comes before task 9. It stays 0 when no task is
  // available.
  colonyAssistant.selectedTask = 0;
  const int race = LocalRace();
  for (int i = 0; i < kColonyAssistantButtons; ++i) {
    const int task = DisplayGrid[i];
    const int toggle = CA_FIRST_TASK + 2 * i;
    HOTSPOT& spot = hotSpot[kCaFirstButtonHotSpot + i];
    // Switched off before the test, so a button that is hidden below takes no press or drop.
    spot.active = 0;
    if (assistantTable[task].bldgs == 0) {
      Send(toggle, SMM_SHOW, 0, 1);
      Send(toggle + 1, SMM_SHOW, 0, 1);
      continue;
    }
    Send(toggle, SMM_SHOW, 1, 1);
    Send(toggle + 1, SMM_SHOW, 1, 1);
    // The race picks the face within each group: race 1 gives 1003 for a building task and 1010
    // for a unit queue.
    Send(toggle, SMM_SET_PART, 0, (IsQueueTask(task) ? kQueueTaskFace : kBuildingTaskFace) + race);
    SetLabel(i, task);
    // The hot spot covers the label, not the toggle: pressing the label starts a drag, while the
    // toggle selects the task. Should the label not be found, the rectangle stays empty.
    RECT r{};
    if (SMenuItem* label = FindSMenuItemID(Menu(), toggle + 1)) GetSMenuItemGlobalRect(label, &r);
    spot.active = 1;
    spot.border = 1;
    spot.x = r.left;
    spot.y = r.top;
    spot.w = r.right - r.left;
    spot.h = r.bottom - r.top;
    if (colonyAssistant.selectedTask == 0) {
      colonyAssistant.selectedTask = task;
      Send(toggle, SMM_CHECK, 1);
    }
  }
}

// Rewrites texts only. Which buttons are shown, and where their hot spots lie, is settled by
// InitColAsstTaskButtons.
void ResetColAsstTaskButtons() {
  for (int i = 0; i < kColonyAssistantButtons; ++i) {
    const int task = DisplayGrid[i];
    if (assistantTable[task].bldgs != 0) SetLabel(i, task);
  }
}

// Does nothing while the screen is closed. A number that is no task selects 0, which hides the
// queue controls and leaves the pool empty.
void ColonyAssistantSetFocus(int task) {
  if (!Screen().IsOpen()) return;
  const int before = colonyAssistant.selectedTask;
  colonyAssistant.selectedTask = IsTask(task) ? task : 0;
  if (IsQueueTask(colonyAssistant.selectedTask)) {
    // queueState remembers whether the controls are showing, so going from one queue to another
    // refills the list without showing them again.
    if (colonyAssistant.queueState == 0) ShowQueueControls(true);
    colonyAssistant.queueState = 1;
    ShowContinuous();
    FillColonyAssistantList();
  } else {
    if (colonyAssistant.queueState == 1) ShowQueueControls(false);
    colonyAssistant.queueState = 0;
  }
  const int button = ButtonOf(colonyAssistant.selectedTask);
  if (button >= 0) Send(CA_FIRST_TASK + 2 * button, SMM_CHECK, 1);
  // Marks belong to the task they were made on.
  if (before != colonyAssistant.selectedTask) ClearGuys();
  Redraw();
}

// --- the queue list --------------------------------------------------------------------------------

std::string ColonyAssistantQueueStatus(tagTer* ter, int queue, int index) {
  if (!IsTerritoryRecord(ter)) return "";
  UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  const int n = QueueEntries(ter, queue, entries, MAX_QUEUE_ENTRIES);
  if (index < 0 || index >= n) return "";
  COST cost{};
  // The cost is that of the queue's head, whichever row is asked for, and is worked out for the
  // settlement's owner, not for the local player.
  if (IsUnitType(entries[0].chType) && IsSeat(ter->owner)) GetUnitCost(&player[ter->owner], entries[0].chType, &cost);
  const int labour = IsSeat(ter->owner) ? TotalUnitLabor(ter, queue) : 0;
  char text[96];
  UnitQueueStatus(text, sizeof text, entries, n, index, cost, labour);
  return text;
}

void FillColonyAssistantList() {
  SMenuItem* list = FindSMenuItemID(Menu(), CA_QUEUE_LIST);
  if (list == nullptr) return;
  SMenuListEmpty(Menu(), list);
  // Ownership is not asked for here, since filling the list gives no orders.
  tagTer* t = Settlement();
  const int task = colonyAssistant.selectedTask;
  if (t != nullptr && IsQueueTask(task)) {
    const int queue = task - (kCaFirstQueueTask - 1);
    UnitTaskStats entries[MAX_QUEUE_ENTRIES];
    const int n = QueueEntries(t, queue, entries, MAX_QUEUE_ENTRIES);
    for (int i = 0; i < n; ++i) {
      // One row per entry, so that a row's index is the entry's place in the queue.
      const int type = entries[i].chType;
      SMenuItem_ListItem* entry = SMenuListAppend(list);
      if (entry == nullptr) break;
      char row[160];
      // The unit's name and its status share one text, split by the line break.
      std::snprintf(row, sizeof row, "%s\n%s", IsUnitType(type) ? unitStats[type].name : " ",
                    ColonyAssistantQueueStatus(t, queue, i).c_str());
      SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(row));
      GLArtDef pic{};
      GetUnitPic(&pic, localHumanPlayer, type);
      // The picture is taken from the "UL01" library whatever id GetUnitPic filled in; a set of 0
      // leaves the row with id 0.
      pic.id = pic.set != 0 ? kUnitPictures : 0;
      SetSMenuListEntryValue(entry, 1, reinterpret_cast<intptr_t>(&pic));
    }
    // The head is selected after each refill, so a selection made before adding or removing a unit
    // is not kept.
    if (n > 0) SendItemMessage(list, SMM_SUB_SELECT, 0, 0);
  }
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
  // The list was emptied and filled again, so the scroll bar is linked and updated after the last
  // row is in.
  Send(CA_QUEUE_LIST, SMM_LINK, CA_QUEUE_SCROLL, SM_BY_ID);
  SendItemMessage(list, SMM_UPDATE_LINK, 0, 0);
}

// --- the pool --------------------------------------------------------------------------------------

int ColonyAssistantPoolPlaces() { return PoolPlacesOf(colonyAssistant.selectedTask); }

// Recomputes each cell from the place number and the table. With 4 workers and 9 places, places 0
// to 3 are workers, 4 to 8 are open and the rest hold nothing.
void SetupCAGuyPool() {
  using namespace guy_pool;
  for (int i = 0; i <= kCaPoolRows; ++i) hotSpot[kCaFirstPoolHotSpot + i].active = 0;
  const int task = colonyAssistant.selectedTask;
  if (!IsTask(task)) {
    // No task is available here: an empty pool that takes no press.
    for (auto& row : guyArray)
      for (int& cell : row) cell = kNone;
    return;
  }
  const TASK_INFO& info = assistantTable[task];
  const int places = PoolPlacesOf(task);
  for (int k = 0; k < kMostPlaces; ++k) {
    int r = 0, c = 0;
    PlaceCell(k, &r, &c);
    int& cell = guyArray[r][c];
    if (k >= places) {
      cell = kNone;
    } else if (k < info.people) {
      // A mark survives only while its place still holds a worker. If the workers fall from 6 to
      // 4, marks on places 4 and 5 turn into open places.
      cell = cell == kMarked ? kMarked : kWorker;
    } else {
      cell = kOpenPlace;
    }
  }
  // The cells past each row's last place are never shown.
  for (int r = 0; r < kRows; ++r)
    for (int c = kRowPlaces[r]; c < kColumns; ++c) guyArray[r][c] = kNone;
  // A row takes presses once the places exceed what the rows before it hold. The first row is on
  // even for a task with no places.
  int rows = 1;
  for (int r = 1; r < kRows; ++r) {
    int first = 0;
    for (int q = 0; q < r; ++q) first += kRowPlaces[q];
    if (places > first) rows = r + 1;
  }
  for (int r = 0; r < rows; ++r) hotSpot[kCaFirstPoolHotSpot + r] = kPoolRowSpots[r];
}

void DrawCAGuyPool() {
  using namespace guy_pool;
  SMenu* menu = Menu();
  const int task = colonyAssistant.selectedTask;
  if (menu == nullptr || !IsTask(task)) return;
  ImageDef* art = PoolArt().Get();
  if (art == nullptr) return;
  const TASK_INFO& info = assistantTable[task];
  const int places = PoolPlacesOf(task);
  const int race = LocalRace();
  // The pop below runs whether or not the frame could be set as the clip, so the two calls stay
  // paired.
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(menu, &frame);
  if (SetSubDClip(&frame)) {
    for (int k = 0; k < places; ++k) {
      int r = 0, c = 0;
      PlaceCell(k, &r, &c);
      // A mark wins over the place's kind. With 4 workers, 3 onSlots and 2 offSlots, places 0 to 3
      // are drawn as workers, 4 to 6 as open and 7 and 8 as off.
      uint32_t set = kFigureOff;
      if (guyArray[r][c] == kMarked) {
        set = kFigureMarked;
      } else if (k < info.people) {
        set = kFigureWorker;
      } else if (k < info.people + info.onSlots) {
        set = kFigureOpen;
      }
      int x = 0, y = 0;
      GetCoords(&x, &y, r, c);
      DrawFigure(art, set, race, x, y);
    }
  }
  PopDClip();
}

// --- the mouse -------------------------------------------------------------------------------------

void ColonyAssistantMouseDown(int x, int y, int, int, int, int hs) {
  using namespace guy_pool;
  if (!Screen().IsOpen()) return;
  const int task = colonyAssistant.selectedTask;
  if (hs >= kCaFirstPoolHotSpot && hs < kCaFirstPoolHotSpot + kCaPoolRows) {
    // Without a task there is nothing in the pool to drag.
    if (!IsTask(task)) return;
    colonyAssistant.isPool = 1;
    int row = 0, col = 0;
    const bool hit = GetIndices(x, y, &row, &col);
    // Shift marks each worker between the cell clicked last and this one, in either direction:
    // from place 3 to place 7 it marks 3 to 7. It only adds marks and leaves the range's start
    // where it was. A press beside the cells starts no drag.
    if (KeyHeld(plat::VK_SHIFT)) {
      if (!hit) return;
      const int from = CellPlace(colonyAssistant.rangeRow, colonyAssistant.rangeCol);
      const int to = CellPlace(row, col);
      for (int k = std::min(from, to); k <= std::max(from, to); ++k) {
        int r = 0, c = 0;
        PlaceCell(k, &r, &c);
        if (guyArray[r][c] == kWorker) guyArray[r][c] = kMarked;
      }
    } else {
      // Without Control the earlier marks go first, so the press begins a new selection; with
      // Control they stay and the pressed worker is switched over.
      if (!KeyHeld(plat::VK_CONTROL)) ClearGuys();
      if (hit) {
        int& cell = guyArray[row][col];
        if (cell == kMarked) {
          cell = kWorker;
        } else if (cell == kWorker) {
          cell = kMarked;
        }
        colonyAssistant.rangeRow = row;
        colonyAssistant.rangeCol = col;
      }
    }
    // A drag from the pool is recorded as coming from the selected task's button, so the drop
    // routine treats both kinds of drag alike. For task 10 that is hot spot 16 + 5 = 21.
    colonyAssistant.iSourceHS = kCaFirstButtonHotSpot + ButtonOf(task);
    InvalidatePool();
    // Drawn before the drag begins, so the new marks are already visible.
    DrawColonyAssistant();
    StartDrag(x, y);
    return;
  }
  // Dragging from a button does not select its task; only the source is recorded.
  if (hs >= kCaFirstButtonHotSpot && hs < kCaFirstButtonHotSpot + kColonyAssistantButtons) {
    colonyAssistant.isPool = 0;
    colonyAssistant.iSourceHS = hs;
    StartDrag(x, y);
  }
}

// Resolves the hot spot under the drop into a target task or the map. Nothing moves once the
// settlement has passed to another seat.
void ColonyAssistantDropPeople(int x, int y) {
  if (!Screen().IsOpen()) return;
  tagTer* t = OwnSettlement();
  if (t == nullptr) return;
  const bool all = KeyHeld(plat::VK_MENU);
  int rx = 0, ry = 0;
  int spot = GetMousePos(x, y, &rx, &ry);
  const int selectedButton = ButtonOf(colonyAssistant.selectedTask);
  // A drop on the pool means the selected task, so it is turned into that task's button. A drag
  // from the pool back onto the pool then equals its source and ends without a move.
  if (spot >= kCaFirstPoolHotSpot && spot < kCaFirstPoolHotSpot + kCaPoolRows && selectedButton >= 0) {
    spot = kCaFirstButtonHotSpot + selectedButton;
  }
  if (spot == colonyAssistant.iSourceHS) return;
  const int source = colonyAssistant.iSourceHS - kCaFirstButtonHotSpot;
  if (spot == kSatelliteHotSpot) {
    // Names the giving territory for DropPopulation, so it is set before that call.
    movePopSource = t->tNum;
    DropPopulation(x, y);
    if (!Screen().IsOpen()) return;
    UpdateAssistantTable(t);
    ResetColAsstTaskButtons();
    ClearGuys();
    Redraw();
    return;
  }
  if (spot >= kCaFirstButtonHotSpot && spot < kCaFirstButtonHotSpot + kColonyAssistantButtons && source >= 0 &&
      source < kColonyAssistantButtons) {
    const int from = DisplayGrid[source];
    const int to = DisplayGrid[spot - kCaFirstButtonHotSpot];
    // Marks are made in the pool and only count for a drag that started there: a drag from a
    // task button takes one worker, whatever the pool shows marked.
    const int marked = colonyAssistant.isPool != 0 ? MarkedCount() : 0;
    // Alt takes all workers of the source. Otherwise the marked ones go, and at least one is asked
    // for: 3 marks move 3, no marks move 1.
    const int n = all ? assistantTable[from].people : std::max(marked, 1);
    MovePeopleTaskToTask(t, from, to, n);
    if (!Screen().IsOpen()) return;
    ResetColAsstTaskButtons();
    ClearGuys();
    Redraw();
    return;
  }
  UserMessage(kAdviceTitle, kDropTargetAdvice, MB_STYLE_OK_ONLY, nullptr, kDragArt);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // The screen is closed first, and only then are the state and the pool's pictures dropped.
  Screen().Close();
  ResetState();
});
