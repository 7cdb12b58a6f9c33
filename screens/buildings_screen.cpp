/*
 * Runs the screen of a single building: its task slots with their workers, the housing pool, the
 * unit queue, the locks and the on/off switch. InitBuildingScreen records the building by id,
 * territory and tile in buildingScreen, and the other routines look it up again through
 * BuildingShown, because a sent command or a finished turn can take it away. CheckBuilding polls
 * the menu and turns clicks into commands; a mouse press starts a drag whose source is kept in
 * iSourceHS until BuildingDropPeople uses it. After a change the production figures, queue list
 * and pool are rebuilt from the building's record. The on/off switch is held back in the screen's
 * state and sent by CloseBuilding, which also restores the map's hot spot and the music.
 */
#include "screens/buildings_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_record.h"
#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "presentation/sound_effects.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/world_map_mouse.h"
#include "screens/guy_pool.h"
#include "screens/held_image.h"
#include "screens/help_tree.h"
#include "screens/message_box.h"
#include "screens/port_selection.h"
#include "screens/queue_status.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"

// Opening starts this afresh through ResetState. Closing clears the building id in it.
BuildingScreenState buildingScreen;

using namespace buildings_screen;

namespace {

constexpr uint32_t kBuildingTemplate = KVLibCode('D', '0', '0', '4');
constexpr uint32_t kBuildingArt = KVLibCode('B', 'U', '0', '1');
constexpr uint32_t kBuildingPictureSet = 9000;
constexpr uint32_t kWorkerSet = 1008;
constexpr uint32_t kOpenPlaceSet = 1009;
constexpr uint32_t kMarkedSet = 1012;
// DrawArt centres the picture in a box of this size.
constexpr int kPictureBoxW = 77;
constexpr int kPictureBoxH = 63;
// Used as it stands, without adding the position of the menu or of the item that draws the text.
constexpr RECT kLaborPowerBox = {152, 28, 349, 95};
// The texts' colour: the items' own text colour, entry 48 of the menu palette (at 8 bits the
// screen's entry nearest to it).
uint32_t TextColour(SMenuItem* item) { return SMenuTextColor(SMenuItemColor(item, 2, 0)); }
// While the walls are still going up the screen plays the building site's loop.
constexpr uint32_t kConstructionLoop = 6;

// Where the unit queue's items stand while slot 5 is shown (screen rectangles).
constexpr RECT kQueuePanel = {396, 0, 639, 318};
constexpr RECT kCircularBox = {554, 283, 588, 311};
constexpr RECT kAddUnitBox = {442, 283, 478, 311};
constexpr RECT kRemoveUnitBox = {484, 283, 520, 311};
constexpr RECT kQueueListBox = {438, 24, 631, 275};
constexpr RECT kQueueScrollBox = {403, 20, 430, 281};
// Items taken off the screen.
constexpr RECT kParked = {10000, 10000, 10040, 10030};
// Where the template puts the slots' and the housing pool's items (5 to 21), taken at opening:
// switching the building back on brings them back there.
RECT templateRects[BLD_LABEL_HOUSING + 1];

constexpr const char* kFullBuildingText =
    "This %s already has its maximum number of colonists.  There is no room for any more colonists "
    "to work here.";
constexpr const char* kHousingFullText = "The housing pool is full.";
constexpr const char* kLockedTargetText = "You can not drag colonists to a locked task.";
constexpr const char* kQueueRefusedText =
    "You may not queue units in a building which is either shut down or under construction.";

constexpr const char* kMinisterNames[TOTAL_MINISTERS] = {
    "DEFENSE_MIN", "WAR_MIN", "GOVERNMENT_MIN", "ECONOMIC_MIN", "TECH_MIN", "LABOR_MIN",
};

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

HeldImage& Art() {
  static HeldImage art(kBuildingArt);
  return art;
}

// What the pool shows, for drawing.
struct PoolShown {
  int race = 0;
  int places = 0;
  int present = 0;
};
PoolShown pool;

// The top bit says that the key is down at this moment; the other bits are masked off.
bool KeyHeld(uint32_t vk) { return (plat::GetAsyncKeyState(vk) & 0x8000) != 0; }

// Falls back to seat 0, so the result can index player without a further test.
int LocalSeat() { return IsSeat(localHumanPlayer) ? localHumanPlayer : 0; }

// Territory numbers start at 1, so 0 is refused like a number past the last.
bool ValidTerritory(int t) { return t >= 1 && t <= LastTerritoryNumber(); }

// Slots count from 1 here and the array from 0. Nothing checks the range, so the caller must pass
// 1 to 5.
int SlotLabor(const tagBuilding* b, int slot) {
  int32_t labor[kBuildingSlots];
  std::memcpy(labor, b->laborEachTask, sizeof labor);
  return labor[slot - 1];
}

int SlotTask(const tagBuilding* b, int slot) { return b->availableTasks[slot - 1]; }

// An unowned territory gives race 0. A stored race beyond 6 is clamped, so -1, read as 255,
// becomes 6.
int OwnerRace(const tagTer* t) {
  if (t == nullptr || !IsSeat(t->owner)) return 0;
  return std::clamp(static_cast<int>(static_cast<uint8_t>(player[t->owner].race)), 0, 6);
}

// Without a valid owner the local seat's record stands in, so the result is not null.
PLAYER* OwnerRecord(const tagTer* t) {
  return &player[t != nullptr && IsSeat(t->owner) ? t->owner : LocalSeat()];
}

int QueueKind(const tagBuilding* b) {
  return IsBuildingType(b->type) ? static_cast<int>(buildingStats[b->type].queueType) : 0;
}

// Bit q of the territory's fCircularQueue belongs to queue kind q. Any other kind gives 0, and
// flipping with 0 changes nothing.
int CircularBit(const tagBuilding* b) {
  const int q = QueueKind(b);
  return q >= LAND_QUEUE && q <= SPECIAL_QUEUE ? 1 << q : 0;
}

// Reads the screen's edited locks, not the building's flags. Slot 1 is the lowest lock bit; slot
// 0, used for housing while dropping, must not be passed because the shift would be negative.
bool Locked(int slot) { return (buildingScreen.locks & (BLDG_FLAG_TASK_LOCK0 << (slot - 1))) != 0; }

void SetItemRect(int32_t id, const RECT& r) { Send(id, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r)); }

// Each rectangle is emptied before the query, so an item that gives no answer stays empty and
// RestoreTemplateRect leaves it alone. Must run before any of these items is parked.
void TakeTemplateRects() {
  for (int32_t id = BLD_SELECT_1; id <= BLD_LABEL_HOUSING; ++id) {
    templateRects[id] = RECT{};
    Send(id, SMM_GET_RECT, 0, reinterpret_cast<intptr_t>(&templateRects[id]));
  }
}

void RestoreTemplateRect(int32_t id) {
  const RECT& r = templateRects[id];
  if (r.right > r.left && r.bottom > r.top) SetItemRect(id, r);
}

// An item's rectangle in play-window pixels; false for an item the menu does not have.
bool ItemScreenRect(int32_t id, RECT* r) {
  SMenuItem* item = FindSMenuItemID(Menu(), id);
  if (item == nullptr) return false;
  GetSMenuItemGlobalRect(item, r);
  return true;
}

void SetHotSpot(int index, const RECT& r) {
  HOTSPOT& h = hotSpot[index];
  h.active = 1;
  h.border = 1;
  h.x = r.left;
  h.y = r.top;
  h.w = r.right - r.left;
  h.h = r.bottom - r.top;
}

void HotSpotOff(int index) { hotSpot[index].active = 0; }

// A screen rectangle as the menu's item rectangle (the menu may not sit at the origin).
RECT MenuLocal(const RECT& r) {
  SMenu* m = Menu();
  if (m == nullptr) return r;
  return RECT{r.left - m->x, r.top - m->y, r.right - m->x, r.bottom - m->y};
}

void Redraw() {
  InvalidateBuilding();
  DrawBuilding();
}

void Advise(const char* text, int art) {
  UserMessage(kBuildingAdviceTitle, text, MB_STYLE_OK_ONLY, nullptr, art);
}

void ComputeProduction(tagBuilding* b, tagTer* t) {
  // Zeroed first, so a slot the calculation does not write shows 0 and not the previous figure.
  std::fill(std::begin(buildingScreen.production), std::end(buildingScreen.production), 0);
  BuildingProduction(OwnerRecord(t), t, b->position, buildingScreen.production, 0);
}

// The five slot counts as they stand now.
void ReadLabor(const tagBuilding* b, int32_t labor[kBuildingSlots]) {
  std::memcpy(labor, b->laborEachTask, sizeof(int32_t) * kBuildingSlots);
}

// The flags the building is to have: its own with the edited locks (and, at close, the switch).
int EditedFlags(const tagBuilding* b, bool withSwitch) {
  // Read as unsigned so that a set top bit is not spread over the int.
  int flags = static_cast<uint16_t>(b->flags);
  // Replaces the five lock bits and keeps the rest: flags 0x0301 with edited locks 0x0400 give
  // 0x0401.
  flags &= ~0x1F00;
  flags |= buildingScreen.locks & 0x1F00;
  // Without withSwitch the on bit stays as the building has it, even if the player has already
  // flipped the switch on the screen.
  if (withSwitch) {
    flags &= ~BLDG_FLAG_ON;
    if (buildingScreen.isActive != 0) flags |= BLDG_FLAG_ON;
  }
  return static_cast<int16_t>(flags);
}

void SendTasksAndFlags(tagBuilding* b, tagTer* t, const int32_t* labor, int circular) {
  SendBuildingTasks(t, b, labor, circular);
  // The command may have removed the building in a network game's meantime.
  if (BuildingShown() == b) SendBuildingFlags(t, b, EditedFlags(b, false));
}

// Sends the counts and circular bits as they stand, together with the edited locks.
void SendTasksAndFlags(tagBuilding* b, tagTer* t) {
  int32_t labor[kBuildingSlots];
  ReadLabor(b, labor);
  SendTasksAndFlags(b, t, labor, static_cast<uint8_t>(t->fCircularQueue));
}

// The pool of the selected task again (marks cleared).
void RebuildPool() {
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return;
  const int race = OwnerRace(t);
  if (buildingScreen.selectedTask == kHousingTask) {
    const int present = CountHousingLabor(t);
    SetupGuyPool(race, present, CountHousingPool(t) - present);
  } else {
    const int present = SlotLabor(b, buildingScreen.selectedTask);
    SetupGuyPool(race, present, MaxLabor(b) - present);
  }
}

void ShowLocks() {
  for (int k = 1; k <= kBuildingSlots; ++k) Send(LockItem(k), SMM_CHECK, Locked(k) ? 1 : 0);
}

void ShowCircular(const tagBuilding* b, const tagTer* t) {
  const int bit = CircularBit(b);
  Send(BLD_CIRCULAR, SMM_CHECK, bit != 0 && (static_cast<uint8_t>(t->fCircularQueue) & bit) != 0 ? 1 : 0);
}

// Hot spots 2 to 12 off.
void BuildingHotSpotsOff() {
  for (int i = kFirstTaskHotSpot; i <= kLastBuildingHotSpot; ++i) HotSpotOff(i);
}

// The order sets what covers what: the pool goes over the menu, and the tooltip over both.
void PaintBuilding(SMenu* menu) {
  DrawSMenu(menu);
  DrawGuyPool(pool.race, pool.places, pool.present);
  DrawTTip();
}

// The hot spot a pool press or drop stands for: the selected slot's label, or housing.
int SelectedHotSpot() {
  // The label of slot k is hot spot k + 1, so slot 1 answers 2.
  return buildingScreen.selectedTask == kHousingTask ? kHousingHotSpot : buildingScreen.selectedTask + 1;
}

// The dragged picture is the first frame of the citizen of the owner's race. Without that picture
// no drag begins. The release ends in BuildingDropPeople.
void StartDrag(int mx, int my) {
  const objcel* cel = CritterFrame(kCritterCitiz + OwnerRace(BuildingTerritory()), 0);
  if (cel == nullptr || cel->pixelData == nullptr) return;
  DragDropBegin(PlayWindow(), cel->pixelData, mx, my, cel->w, cel->h, kDragAnchorCentre, BuildingDropPeople);
}

// Marks every present place from the last clicked cell to (row, col), both included.
void MarkRange(int row, int col) {
  // Cells are turned into running place numbers, so a range can span several rows.
  int from = guy_pool::CellPlace(buildingScreen.lastRow, buildingScreen.lastCol);
  int to = guy_pool::CellPlace(row, col);
  // If the last clicked cell is no place, the range shrinks to the cell clicked now.
  if (from < 0) from = to;
  // Lets the range run backwards as well, from a later place to an earlier one.
  if (to < from) std::swap(from, to);
  for (int k = from; k <= to; ++k) {
    int r = 0, c = 0;
    guy_pool::PlaceCell(k, &r, &c);
    // Open places inside the range are passed over, and marks already set stay.
    if (guyArray[r][c] == guy_pool::kWorker) guyArray[r][c] = guy_pool::kMarked;
  }
}

int MarkedCount() {
  int n = 0;
  for (const auto& row : guyArray)
    for (const int cell : row) n += cell == guy_pool::kMarked ? 1 : 0;
  return n;
}

// After workers moved: figures, list and pool again, then the tasks and flags to every machine.
void AfterMove(tagBuilding* b, tagTer* t, const int32_t* labor) {
  SendTasksAndFlags(b, t, labor, static_cast<uint8_t>(t->fCircularQueue));
  // Looked up again because the commands just sent may have removed the building.
  b = BuildingShown();
  if (b == nullptr) return;
  ComputeProduction(b, t);
  // The queue's status texts depend on the labour at work, so the list is refilled when it is on
  // show.
  if (buildingScreen.selectedTask == kUnitSlot) {
    DeleteBuildList();
    FillBuildList();
  }
  RebuildPool();
  Redraw();
}

// Moves the dragged workers between two slots, or between a slot and the housing pool. Hot spot n
// is slot n - 1, and 0 stands for housing: a drag from hot spot 2 to 4 moves workers from slot 1
// to slot 3.
void DropOnTarget(tagBuilding* b, tagTer* t, int target) {
  const int source = buildingScreen.iSourceHS;
  const bool toHousing = target == kHousingHotSpot;
  const bool fromHousing = source == kHousingHotSpot;
  const int targetSlot = toHousing ? 0 : target - 1;
  const int sourceSlot = fromHousing ? 0 : source - 1;
  // Housing is tested first, because slot 0 has no lock bit.
  if (!toHousing && Locked(targetSlot)) {
    Advise(kLockedTargetText, kBuildingDragArt);
    return;
  }
  const int count = CountSourceLabor();
  const int room = toHousing ? CountHousingPool(t) : MaxLabor(b);
  // Only people coming from housing raise the building's total; a move between slots leaves it as
  // it was and needs no such test.
  if (fromHousing && !toHousing && TotalLabor(b) >= MaxLabor(b)) {
    char text[512];
    std::snprintf(text, sizeof text, kFullBuildingText, buildingStats[b->type].name);
    Advise(text, kBuildingDragArt);
    return;
  }
  // This asks whether the target has any capacity at all, not how much is free; the loops below
  // find the free room.
  if (room <= 0 || count <= 0) return;
  if (!fromHousing && Locked(sourceSlot)) return;
  int32_t labor[kBuildingSlots];
  if (fromHousing) {
    // One colonist a step, because each move may fail or the building may vanish. With 3 to move
    // and 9 of 10 places taken, one goes in and the loop stops.
    for (int i = 0; i < count; ++i) {
      if (BuildingShown() != b || TotalLabor(b) >= MaxLabor(b)) break;
      if (AIMoveHousingLabor(t, b, targetSlot - 1) == 0) break;
    }
  } else if (toHousing) {
    for (int i = 0; i < count; ++i) {
      if (BuildingShown() != b) break;
      if (MoveLaborToHousing(t, b, sourceSlot - 1) == 0) {
        // The message appears when not even the first colonist fits. If some have moved before the
        // pool fills, the rest stay behind without a word.
        if (i == 0) Advise(kHousingFullText, kBuildingDragArt);
        break;
      }
    }
  }
  b = BuildingShown();
  if (b == nullptr) return;
  // Read after the moves above, so the counts sent on already include them.
  ReadLabor(b, labor);
  if (!fromHousing && !toHousing) {
    // Between two slots of this building: an edited copy of the counts, sent once.
    const int moved = std::min(count, static_cast<int>(labor[sourceSlot - 1]));
    labor[sourceSlot - 1] -= moved;
    labor[targetSlot - 1] += moved;
  }
  AfterMove(b, t, labor);
}

void ResetState() {
  buildingScreen = BuildingScreenState{};
  pool = PoolShown{};
  Art().Release();
}

// --- the unit queue ----------------------------------------------------------------------------

struct QueueRow {
  int type = 0;
  char text[128] = {};
};
constexpr int kMostQueueRows = MAX_QUEUE_ENTRIES;
// Row i describes queue entry i. The list entries are handed pointers into these texts, and the
// remove button reads the type back from here.
QueueRow queueRows[kMostQueueRows];

int QueueEntries(const tagBuilding* b, UnitTaskStats* out, int max) {
  // A building without a queue counts as an empty one.
  UnitList* q = BuildingQueue(b);
  return q != nullptr ? q->Entries(out, max) : 0;
}

}  // namespace

// --- looking the building up -----------------------------------------------------------------------

SMenu* BuildingMenu() { return Menu(); }

// Finds the building again from the recorded territory, tile and id. Null when the screen is
// closed, the tile is empty or another building has taken the place. Call it again after anything
// that sends a command or runs a dialog, and don't go on with the older pointer.
tagBuilding* BuildingShown() {
  if (!Screen().IsOpen() || !ValidTerritory(buildingScreen.curSettlement)) return nullptr;
  // Whatever stands on the tile now, if it is still the same building.
  tagBuilding* b = BuildingAt(&territory[buildingScreen.curSettlement], buildingScreen.whichBuilding);
  if (b == nullptr || b->type == NO_BUILDING || b->globalID != buildingScreen.buildingID) return nullptr;
  if (b->tNum != buildingScreen.curSettlement || b->position != buildingScreen.whichBuilding) return nullptr;
  return b;
}

// Checks the territory alone, so it can answer a territory when BuildingShown already answers
// null.
tagTer* BuildingTerritory() {
  if (!Screen().IsOpen() || !ValidTerritory(buildingScreen.curSettlement)) return nullptr;
  return &territory[buildingScreen.curSettlement];
}

void BuildingsScreenSelection(int16_t* tile, int16_t* task) {
  *tile = -1;
  *task = -1;
  const tagBuilding* b = BuildingShown();
  // The housing pool is no slot, so it leaves both answers at -1. Selected slot 3 is reported as
  // task 2.
  if (b == nullptr || buildingScreen.selectedTask < 1 || buildingScreen.selectedTask > kBuildingSlots) return;
  *tile = b->position;
  *task = static_cast<int16_t>(buildingScreen.selectedTask - 1);
}

// --- opening and closing ----------------------------------------------------------------------------

int InitBuildingScreen(tagBuilding* b) {
  InterfaceScreen& screen = Screen();
  if (screen.IsOpen() || b == nullptr || !IsBuildingType(b->type) || !ValidTerritory(b->tNum)) return 0;
  tagTer* t = &territory[b->tNum];
  // The pointer must be the building the map has on that tile; otherwise BuildingShown would find
  // a different one.
  if (BuildingAt(t, b->position) != b) return 0;
  DontProcessMessagesGuard guard;
  const int below = curDialog;
  if (!screen.Open(DLG_BUILDING, kBuildingTemplate, &kWholeScreenRect)) return 0;
  ResetState();
  buildingScreen.oldBuildingDialog = below;
  // These three fields are what BuildingShown works from, so they must be set before the helpers
  // called below.
  buildingScreen.buildingID = b->globalID;
  buildingScreen.curSettlement = static_cast<int16_t>(b->tNum);
  buildingScreen.whichBuilding = b->position;
  // Taken while the items still stand where the template puts them; InitTaskButtons may park them
  // further down.
  TakeTemplateRects();
  for (const int32_t id : {LabelItem(1), LabelItem(2), LabelItem(3), LabelItem(4), LabelItem(5),
                          static_cast<int32_t>(BLD_LABEL_HOUSING)}) {
    Send(id, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BuildingTargetItemProc));
  }
  Send(BLD_BACKGROUND, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BuildingBackgroundItemProc));
  buildingScreen.isActive = (b->flags & BLDG_FLAG_ON) != 0 ? 1 : 0;
  Send(BLD_ON_OFF, SMM_CHECK, buildingScreen.isActive);
  // The locks are edited in this copy; EditedFlags merges them back into the building's flags.
  buildingScreen.locks = b->flags & 0x1F00;
  ShowLocks();
  // The launch site button belongs to ports, so for other classes it is moved off the screen.
  if (b->buildingClass != CLASS_PORT) SetItemRect(BLD_LAUNCH_SITE, kParked);
  ComputeProduction(b, t);
  const BUILD_STATS& stats = buildingStats[b->type];
  const bool paid = (b->flags & BLDG_FLAG_PAID) != 0;
  // A building that is on, paid for and without energy upkeep cannot be switched off here, the
  // bunker excepted.
  if (buildingScreen.isActive != 0 && paid && stats.energyUpkeep == 0 && b->type != BUNKER) {
    Send(BLD_ON_OFF, SMM_DISABLE, 1);
  }
  // The map's hot spot is off while this screen is up; CloseBuilding puts the remembered value
  // back.
  buildingScreen.oldWorldValue = hotSpot[kMapHotSpot].active;
  HotSpotOff(kMapHotSpot);
  BuildingHotSpotsOff();
  // Chooses the first usable slot, which the next call then shows, so the two must stay in this
  // order.
  InitTaskButtons();
  BuildingSetFocus(buildingScreen.selectedTask);
  buildingScreen.sgLoopSoundID = b->laborToComplete > 0 ? kConstructionLoop : stats.dialogSoundID;
  // Sound 0 means no loop, and the music then plays on. CloseBuilding makes the same test, so each
  // suspend is matched by a resume.
  if (buildingScreen.sgLoopSoundID != 0) {
    SoundFx_MusicSuspend();
    SoundFx_StartMusic(kMusicGiven, buildingScreen.sgLoopSoundID);
  }
  return 1;
}

void CloseBuilding() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  // A drag still under way would otherwise end in this screen's drop routine.
  DragDropCancel();
  // Looked up before the menu goes: without it the screen has nothing to give back.
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  screen.Close();
  BuildingHotSpotsOff();
  hotSpot[kMapHotSpot].active = buildingScreen.oldWorldValue;
  if (buildingScreen.sgLoopSoundID != 0) SoundFx_MusicResume();
  if (b != nullptr && t != nullptr) {
    // The flags command's executor verifies the territory's labour on every machine.
    SendBuildingFlags(t, b, EditedFlags(b, true));
    // The sea stations' marks are territory records: a network game leaves them to the turn.
    if (b->buildingClass == CLASS_SEA_MANIPULATION && (worldGen != 0 || netGameStarted == 0)) {
      SeaManipulationFlagTerritories(0);
    }
  }
  ClearGuys();
  Art().Release();
  buildingScreen.buildingID = 0;
  RedrawBackWnd();
}

void BuildingOK() { CloseBuilding(); }

// --- the dispatch routines ----------------------------------------------------------------------------

void DrawBuilding() {
  if (!Screen().IsOpen()) return;
  DrawInterfaceDialogWith(Menu(), PaintBuilding);
}

void InvalidateBuilding() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableBuilding(bool flag) { Screen().Disable(flag); }

// One step of the screen: hands on a changed port, polls for a click, carries it out and redraws.
// The building is checked before the poll, after it and after the action, since each can outlast
// it; once it is gone the screen closes itself.
int CheckBuilding() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return 0;
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) {
    // Gone while the screen was up (a turn ended under it): nothing to give back.
    CloseBuilding();
    return 0;
  }
  DontProcessMessagesGuard guard;
  // A port choice is picked up on the next step through these globals. The mark is cleared before
  // sending so that the choice goes out once.
  if (portChanged != 0) {
    portChanged = 0;
    SendSetPort(t, portNum);
  }
  int item = screen.PollClick(DrawBuilding);
  if (!screen.IsOpen()) return item;
  b = BuildingShown();
  if (b == nullptr) {
    CloseBuilding();
    return item;
  }
  switch (item) {
    case BLD_HELP: RunHelpScreenDialog(BuildingHelpPage(b->type)); break;
    // Leaves at once, because the screen and its building lookup are gone after the close.
    case BLD_OK: BuildingOK(); return item;
    case BLD_LAUNCH_SITE: InitSelectPort(); break;
    case BLD_SELECT_HOUSING: BuildingSetFocus(kHousingTask); break;
    case BLD_ON_OFF: BuildingShutdown(); break;
    case BLD_CIRCULAR: {
      const int bit = CircularBit(b);
      int32_t labor[kBuildingSlots];
      ReadLabor(b, labor);
      // Flips the bit of this queue alone: circular bits 6 with bit 2 become 4, and the other
      // queues keep theirs.
      SendTasksAndFlags(b, t, labor, static_cast<uint8_t>(t->fCircularQueue) ^ bit);
      // Reads the territory again, so the check mark shows what the command left there and not
      // what was asked for.
      if (BuildingShown() != nullptr) ShowCircular(b, t);
      break;
    }
    case BLD_ADD_UNIT: {
      // Both the record and the screen's switch must say on. A building switched on during this
      // visit has its switch sent at the close, so until then its record can still refuse units.
      const bool working = (b->flags & BLDG_FLAG_PAID) != 0 && (b->flags & BLDG_FLAG_ON) != 0 &&
                           buildingScreen.isActive != 0;
      if (b->laborToComplete > 0 || !working) {
        Advise(kQueueRefusedText, kBuildingQueueArt);
        break;
      }
      const int type = RunUnitListDialog(b);
      // Looked up again because the list dialog ran in between.
      b = BuildingShown();
      if (b == nullptr || !IsUnitType(type)) break;
      PLAYER* human = &player[LocalSeat()];
      const int refusal = SendQueueUnit(t, human, type);
      // A non-zero answer is the reason for the refusal, explained with the unit's price. The list
      // is refilled below either way.
      if (refusal != 0) {
        COST cost{};
        GetUnitCost(human, type, &cost);
        ShowWhyCantBuild(unitStats[type].name, refusal, &cost);
      }
      b = BuildingShown();
      if (b == nullptr) break;
      DeleteBuildList();
      FillBuildList();
      UpdateGlobalStats(human);
      SendTasksAndFlags(b, t);
      break;
    }
    case BLD_REMOVE_UNIT: {
      // The list answers its length (0 when empty) when no row is selected.
      const int row = Send(BLD_QUEUE_LIST, SMM_FIND_SELECTED, 0, 0);
      if (row < 0 || row >= Send(BLD_QUEUE_LIST, SMM_SUB_COUNT, 0, 0)) {
        Advise(kNoQueueRowAdvice, kBuildingQueueArt);
        break;
      }
      // A row without a valid unit type gets different advice from a missing selection.
      if (row >= buildingScreen.queueRows || !IsUnitType(queueRows[row].type)) {
        Advise(kNoQueueUnitAdvice, kBuildingQueueArt);
        break;
      }
      // The row number serves as the queue position, which holds because FillBuildList adds the
      // entries in queue order.
      SendUnQueueUnit(t, &player[LocalSeat()], QueueKind(b), row);
      if (BuildingShown() == nullptr) break;
      DeleteBuildList();
      FillBuildList();
      UpdateGlobalStats(&player[LocalSeat()]);
      break;
    }
    default:
      for (int k = 1; k <= kBuildingSlots; ++k) {
        if (item == SelectItem(k)) BuildingSetFocus(k);
        if (item == LockItem(k)) {
          // A lock is flipped, shown and sent at once. The switch is left out of these flags until
          // the close.
          buildingScreen.locks ^= BLDG_FLAG_TASK_LOCK0 << (k - 1);
          ShowLocks();
          SendBuildingFlags(t, b, EditedFlags(b, false));
        }
      }
      break;
  }
  if (!screen.IsOpen()) return item;
  if (BuildingShown() == nullptr) {
    CloseBuilding();
    return item;
  }
  if (item != 0) InvalidateBuilding();
  DrawBuilding();
  return item;
}

// --- the mouse -----------------------------------------------------------------------------------------

void BuildingMouseDown(int mx, int my, int, int, int, int hs) {
  if (!Screen().IsOpen() || BuildingShown() == nullptr) return;
  buildingScreen.isPool = 0;
  if (hs >= kFirstTaskHotSpot && hs < kHousingHotSpot) {
    // A locked slot cannot be dragged from; returning here leaves the earlier source in place but
    // starts no drag.
    if (Locked(hs - 1)) return;
    buildingScreen.iSourceHS = hs;
    StartDrag(mx, my);
    return;
  }
  if (hs == kHousingHotSpot) {
    buildingScreen.iSourceHS = kHousingHotSpot;
    StartDrag(mx, my);
    return;
  }
  if (hs < kFirstPoolHotSpot || hs >= kFirstPoolHotSpot + guy_pool::kRows) return;
  int row = 0, col = 0;
  const bool hit = GetIndices(mx, my, &row, &col);
  buildingScreen.isPool = hit ? 1 : 0;
  // Shift extends the marks from the last clicked cell and keeps that cell as the start, so the
  // next shift click measures from it again.
  if (KeyHeld(plat::VK_SHIFT)) {
    if (hit) MarkRange(row, col);
  } else {
    // A plain click drops the earlier marks and then marks this worker; with Ctrl the others stay
    // and this one is flipped.
    if (!KeyHeld(plat::VK_CONTROL)) ClearGuys();
    MarkGuy(mx, my);
    if (hit) {
      buildingScreen.lastRow = row;
      buildingScreen.lastCol = col;
    }
  }
  Redraw();
  // What is dragged out of the pool comes from the task whose pool is shown.
  buildingScreen.iSourceHS = SelectedHotSpot();
  StartDrag(mx, my);
}

void BuildingDropPeople(int mx, int my) {
  if (!Screen().IsOpen()) return;
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return;
  int rx = 0, ry = 0;
  int target = GetMousePos(mx, my, &rx, &ry);
  // A drop on the pool counts as a drop on the selected task, so workers let go over their own
  // pool change nothing.
  if (target >= kFirstPoolHotSpot && target < kFirstPoolHotSpot + guy_pool::kRows) target = SelectedHotSpot();
  if (target == buildingScreen.iSourceHS) return;
  if (target == kSatelliteHotSpot) {
    // Must be set before DropPopulation, to which this routine passes only the point.
    movePopSource = t->tNum;
    DropPopulation(mx, my);
    b = BuildingShown();
    if (b == nullptr || !Screen().IsOpen()) return;
    // The move may have changed the labour, so the pool is rebuilt and the counts sent again
    // before the figures are worked out.
    RebuildPool();
    SendTasksAndFlags(b, t);
    if (BuildingShown() != nullptr) {
      ComputeProduction(b, t);
      Redraw();
    }
    return;
  }
  if (target >= kFirstTaskHotSpot && target <= kHousingHotSpot) {
    DropOnTarget(b, t, target);
    return;
  }
  Advise(kDropTargetAdvice, kBuildingDragArt);
}

// --- the helpers ------------------------------------------------------------------------------------------

namespace buildings_screen {

// Shows one task: checks its button, brings in or parks the queue items and rebuilds the pool
// without marks.
void BuildingSetFocus(int task) {
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  // Only the five slots and the housing pool can be shown: another number would read past the
  // building's labour values.
  if (b == nullptr || t == nullptr || task < 1 || task > kHousingTask) return;
  buildingScreen.selectedTask = task;
  if (task == kUnitSlot) {
    SetItemRect(BLD_QUEUE_PANEL, MenuLocal(kQueuePanel));
    SetItemRect(BLD_CIRCULAR, MenuLocal(kCircularBox));
    SetItemRect(BLD_ADD_UNIT, MenuLocal(kAddUnitBox));
    SetItemRect(BLD_REMOVE_UNIT, MenuLocal(kRemoveUnitBox));
    SetItemRect(BLD_QUEUE_LIST, MenuLocal(kQueueListBox));
    SetItemRect(BLD_QUEUE_SCROLL, MenuLocal(kQueueScrollBox));
    ShowCircular(b, t);
    DeleteBuildList();
    FillBuildList();
  } else {
    // Runs over the ids from the panel to the scroll bar, so the queue's items must keep
    // consecutive ids.
    for (int id = BLD_QUEUE_PANEL; id <= BLD_QUEUE_SCROLL; ++id) SetItemRect(id, kParked);
  }
  if (task >= 1 && task <= kBuildingSlots) {
    Send(SelectItem(task), SMM_CHECK, 1);
  } else if (task == kHousingTask) {
    Send(BLD_SELECT_HOUSING, SMM_CHECK, 1);
  }
  InvalidateBuilding();
  ClearGuys();
  RebuildPool();
}

// Places the buttons, labels, locks and hot spots of the slots and the housing pool. Slots without
// a task are parked, as are all of them while the building is switched off. The pool's rows end up
// without hot spots, so RebuildPool has to follow.
void InitTaskButtons() {
  tagBuilding* b = BuildingShown();
  if (b == nullptr) return;
  int first = 0;
  for (int k = 1; k <= kBuildingSlots; ++k) {
    const int task = SlotTask(b, k);
    // A task number outside the name table gives an empty name instead of reading past it.
    std::snprintf(buildingScreen.taskNames[k - 1], sizeof buildingScreen.taskNames[k - 1], "%s",
                  task >= 0 && task < kFullTaskNameCount ? kFullTaskNames[task] : "");
    if (task == NO_TASK || buildingScreen.isActive == 0) {
      SetItemRect(SelectItem(k), kParked);
      SetItemRect(LabelItem(k), kParked);
      SetItemRect(LockItem(k), kParked);
      HotSpotOff(k + 1);
      continue;
    }
    RestoreTemplateRect(SelectItem(k));
    RestoreTemplateRect(LabelItem(k));
    RestoreTemplateRect(LockItem(k));
    // The first slot with a task becomes the selected one: if slot 1 has none and slot 2 has, the
    // screen starts on 2.
    if (first == 0) {
      first = k;
      Send(SelectItem(k), SMM_CHECK, 1);
      buildingScreen.selectedTask = k;
    }
    RECT r{};
    // Measured after the label is back in place, since the hot spot takes the label's present
    // rectangle.
    if (ItemScreenRect(LabelItem(k), &r)) SetHotSpot(k + 1, r);
  }
  // With no usable slot the selection still has to be a valid slot number, because RebuildPool
  // reads that slot's labour.
  if (first == 0) buildingScreen.selectedTask = 1;
  for (int i = 0; i < guy_pool::kRows; ++i) HotSpotOff(kFirstPoolHotSpot + i);
  RECT r{};
  if (buildingScreen.isActive != 0 && MaxLabor(b) > 0) {
    RestoreTemplateRect(BLD_SELECT_HOUSING);
    RestoreTemplateRect(BLD_LABEL_HOUSING);
  }
  if (buildingScreen.isActive != 0 && MaxLabor(b) > 0 && ItemScreenRect(BLD_LABEL_HOUSING, &r)) {
    SetHotSpot(kHousingHotSpot, r);
  } else {
    SetItemRect(BLD_SELECT_HOUSING, kParked);
    SetItemRect(BLD_LABEL_HOUSING, kParked);
    HotSpotOff(kHousingHotSpot);
  }
}

// Must run before FillBuildList, which appends rows and does not empty the list itself.
void DeleteBuildList() {
  buildingScreen.queueRows = 0;
  SMenuItem* list = FindSMenuItemID(Menu(), BLD_QUEUE_LIST);
  if (list == nullptr) return;
  SMenuListEmpty(Menu(), list);
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
}

void QueueStatusText(int row, char* text, int size) {
  // Set first, so each early return leaves an empty string. The buffer must hold at least one
  // character.
  text[0] = 0;
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr || row < 0) return;
  static UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  const int n = QueueEntries(b, entries, MAX_QUEUE_ENTRIES);
  if (row >= n) return;
  COST cost{};
  // The price is that of the entry at the head of the queue, whichever row is asked for.
  GetUnitCost(OwnerRecord(t), entries[0].chType, &cost);
  // Without a valid owner the queue is reckoned with no labour.
  const int perTurn = IsSeat(t->owner) ? TotalUnitLabor(t, QueueKind(b)) : 0;
  UnitQueueStatus(text, static_cast<size_t>(size), entries, n, row, cost, perTurn);
}

// Lists the building's queue, one row an entry with the unit's name, status and picture, selects
// the first row and ties the list to its scroll bar.
void FillBuildList() {
  tagBuilding* b = BuildingShown();
  SMenuItem* list = FindSMenuItemID(Menu(), BLD_QUEUE_LIST);
  buildingScreen.queueRows = 0;
  if (b == nullptr || list == nullptr) return;
  // Separate from the buffer in QueueStatusText, which is filled anew on each pass of the loop
  // below.
  static UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  const int n = QueueEntries(b, entries, MAX_QUEUE_ENTRIES);
  for (int i = 0; i < n && i < kMostQueueRows; ++i) {
    const int type = entries[i].chType;
    QueueRow& row = queueRows[i];
    row.type = type;
    char status[64];
    QueueStatusText(i, status, sizeof status);
    std::snprintf(row.text, sizeof row.text, "%s\n%s", IsUnitType(type) ? unitStats[type].name : "", status);
    SMenuItem_ListItem* entry = SMenuListAppend(list);
    if (entry == nullptr) break;
    SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(row.text));
    GLArtDef pic{};
    if (IsUnitType(type)) GetUnitPic(&pic, LocalSeat(), type);
    // The picture gets its image only when GetUnitPic has given it a set; otherwise the id stays
    // 0.
    pic.id = pic.set != 0 ? KVLibCode('U', 'L', '0', '1') : 0;
    SetSMenuListEntryValue(entry, 1, reinterpret_cast<intptr_t>(&pic));
    // Counts rows the list has accepted, so it stays right if an append fails half way.
    ++buildingScreen.queueRows;
  }
  if (buildingScreen.queueRows > 0) SendItemMessage(list, SMM_SUB_SELECT, 0, 0);
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
  Send(BLD_QUEUE_LIST, SMM_LINK, BLD_QUEUE_SCROLL, SM_BY_ID);
  SendItemMessage(list, SMM_UPDATE_LINK, 0, 0);
  RebuildPool();
}

// Lays the workers out first and the open places after them. With 4 present and 6 empty, places 0
// to 3 are workers and 4 to 9 are open. Negative counts become 0.
void SetupGuyPool(int race, int present, int empty) {
  for (auto& row : guyArray)
    for (int& cell : row) cell = guy_pool::kNone;
  present = std::max(0, present);
  empty = std::max(0, empty);
  // Anything beyond the pool's capacity is not shown. Open places are cut before workers, since
  // the workers fill the first places.
  const int places = std::min(present + empty, guy_pool::kMostPlaces);
  present = std::min(present, places);
  for (int k = 0; k < places; ++k) {
    int r = 0, c = 0;
    guy_pool::PlaceCell(k, &r, &c);
    guyArray[r][c] = k < present ? guy_pool::kWorker : guy_pool::kOpenPlace;
  }
  // Kept for PaintBuilding, which is called with the menu alone.
  pool = PoolShown{race, places, present};
  int start = 0;
  for (int r = 0; r < guy_pool::kRows; ++r) {
    const int spot = kFirstPoolHotSpot + r;
    // start is the number of places in the rows above. With rows of 10 and 12 places, the second
    // row starts at 10 and is live, while the third starts at 20 and is off.
    if (start >= places) {
      HotSpotOff(spot);
    } else {
      SetHotSpot(spot, RECT{guy_pool::kLeft, guy_pool::kTop + guy_pool::kPlaceHeight * r,
                            guy_pool::kLeft + guy_pool::kPlaceWidth * guy_pool::kRowPlaces[r],
                            guy_pool::kTop + guy_pool::kPlaceHeight * (r + 1)});
    }
    start += guy_pool::kRowPlaces[r];
  }
}

void DrawGuyPool(int race, int places, int present) {
  (void)present;
  SMenu* menu = Menu();
  ImageDef* image = Art().Get();
  if (menu == nullptr || image == nullptr) return;
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(menu, &frame);
  // Nothing is drawn outside the menu's frame. The clip pushed above is popped whether or not any
  // area remains.
  if (SetSubDClip(&frame)) {
    for (int k = 0; k < std::min(places, guy_pool::kMostPlaces); ++k) {
      int r = 0, c = 0, x = 0, y = 0;
      guy_pool::PlaceCell(k, &r, &c);
      GetCoords(&x, &y, r, c);
      // The cell decides the picture, so marks show without laying out the pool again.
      const int cell = guyArray[r][c];
      const uint32_t set = cell == guy_pool::kMarked   ? kMarkedSet
                           : cell == guy_pool::kWorker ? kWorkerSet
                           : cell == guy_pool::kOpenPlace ? kOpenPlaceSet
                                                          : 0;
      if (set == 0) continue;
      const ImageFrame* f = ImgGetFramePtr(image, set, race, 0, 0);
      if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) continue;
      ImgDraw(image, set, race, 0, x, y, -1);
    }
  }
  PopDClip();
}

// Flips a worker between marked and unmarked. The answer is 1 for an open place too, although
// nothing changes there.
int MarkGuy(int mx, int my) {
  int row = 0, col = 0;
  if (!GetIndices(mx, my, &row, &col)) return 0;
  int& cell = guyArray[row][col];
  if (cell == guy_pool::kWorker) {
    cell = guy_pool::kMarked;
  } else if (cell == guy_pool::kMarked) {
    cell = guy_pool::kWorker;
  }
  return 1;
}

int CountSourceLabor() {
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return 0;
  const int source = buildingScreen.iSourceHS;
  int all = 0;
  if (source == kHousingHotSpot) {
    all = CountHousingLabor(t);
  } else if (source >= kFirstTaskHotSpot && source < kHousingHotSpot) {
    all = SlotLabor(b, source - 1);
  }
  // Alt takes everyone at the source, otherwise the marked ones, otherwise one. With 5 workers and
  // 2 marked that is 5, 2 or, without marks, 1.
  if (KeyHeld(plat::VK_MENU)) return all;
  const int marked = MarkedCount();
  // The marks are those of the pool on show, even when the drag began on another slot's label;
  // DropOnTarget limits the move to what the source has.
  if (marked > 0) return marked;
  return all > 0 ? 1 : 0;
}

// Flips the switch on the screen. Switching off sends the workers of each slot to housing and
// drops the locks; the flag itself goes out when the screen closes.
void BuildingShutdown() {
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return;
  buildingScreen.isActive = buildingScreen.isActive != 0 ? 0 : 1;
  if (buildingScreen.isActive != 0) {
    ComputeProduction(b, t);
  } else {
    for (int k = 1; k <= kBuildingSlots; ++k) {
      // Moves one worker at a time until the slot is empty. If housing refuses, the remaining
      // workers stay and the next slot is tried.
      while (BuildingShown() == b && SlotLabor(b, k) > 0) {
        if (MoveLaborToHousing(t, b, k - 1) == 0) break;
      }
    }
    buildingScreen.locks = 0;
    if (BuildingShown() != b) return;
    ShowLocks();
  }
  Send(BLD_ON_OFF, SMM_CHECK, buildingScreen.isActive);
  // The buttons again; the queue stays where it is (its add button then explains the refusal).
  InitTaskButtons();
  // InitTaskButtons has chosen the slot again, so its button is checked to match.
  if (buildingScreen.isActive != 0) Send(SelectItem(buildingScreen.selectedTask), SMM_CHECK, 1);
  ClearGuys();
  RebuildPool();
  InvalidateBuilding();
}

void TimeToCompletionText(char* text, int size) {
  text[0] = 0;
  const tagBuilding* b = BuildingShown();
  if (b == nullptr) return;
  const int perTurn = buildingScreen.production[0];
  // Comes first, so no progress reads "Never" whatever work remains, and the division below cannot
  // be by zero.
  if (perTurn <= 0) {
    std::snprintf(text, static_cast<size_t>(size), "Never");
    return;
  }
  int remaining = b->laborToComplete;
  // Once the building stands, the remaining work is that of its upgrade.
  if (remaining == 0) remaining = std::max(0, UpgradeCost(b) - b->laborTowardsUpgrade);
  remaining = std::max(0, remaining);
  // Rounds up: 25 left at 10 a turn is (25 + 9) / 10 = 3 turns. The sum is made in 64 bits so that
  // large values cannot overflow.
  const int turns = static_cast<int>((static_cast<int64_t>(remaining) + perTurn - 1) / perTurn);
  if (turns == 0) {
    std::snprintf(text, static_cast<size_t>(size), "Finished");
  } else if (turns == 1) {
    std::snprintf(text, static_cast<size_t>(size), "1 turn");
  } else {
    char number[32];
    std::snprintf(text, static_cast<size_t>(size), "%s turns", FormatNumber(turns, number));
  }
}

void GetTaskProductionText(int slot, char* text, int size) {
  text[0] = 0;
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return;
  if (slot == kHousingTask) {
    std::snprintf(text, static_cast<size_t>(size), "%s\n %d", kFullTaskNames[HOUSE_PEOPLE], CountHousingLabor(t));
    return;
  }
  if (slot < 1 || slot > kBuildingSlots) return;
  const char* name = buildingScreen.taskNames[slot - 1];
  // Slot 1 is the construction, so it shows the time left where the other slots show their output.
  if (slot == 1) {
    char when[64];
    TimeToCompletionText(when, sizeof when);
    std::snprintf(text, static_cast<size_t>(size), "%s\n %d / %d  %s", name, SlotLabor(b, 1), MaxLabor(b), when);
  } else {
    std::snprintf(text, static_cast<size_t>(size), "%s\n %d / %d   %d", name, SlotLabor(b, slot), MaxLabor(b),
                  buildingScreen.production[slot - 1]);
  }
}

// Draws a label's figures. The slot is worked out from the item's id, and an item that is no label
// is left without text.
void WriteText(SMenuItem* item) {
  if (item == nullptr || !SetupSMenuItemFont(item, nullptr)) return;
  int slot = 0;
  for (int k = 1; k <= kBuildingSlots; ++k) {
    if (item->id == LabelItem(k)) slot = k;
  }
  if (item->id == BLD_LABEL_HOUSING) slot = kHousingTask;
  if (slot == 0) return;
  char text[600];
  GetTaskProductionText(slot, text, sizeof text);
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  // Keeps the text clear of the label's border; the narrowed rectangle is also the clip.
  r.left += 4;
  r.top += 4;
  r.right -= 2;
  r.bottom -= 3;
  FSetForeColor(TextColour(item));
  FSetBackColor(FONT_NO_BACKGROUND);
  PushDClip();
  if (SetSubDClip(&r)) DrawTextBox(text, &r, 0, 0);
  PopDClip();
}

void DrawArt(const RECT& itemRect) {
  const tagBuilding* b = BuildingShown();
  ImageDef* image = Art().Get();
  if (b == nullptr || image == nullptr) return;
  int frame = buildingStats[b->type].icon;
  switch (b->type) {
    // These kinds have one picture a builder, and housing steps by three. The builder counts here,
    // not the present owner.
    case CULTURE3:  // the Art Complex
    case GOVERNMENT:
    case SEA_HOUSING: frame += b->whoBuilt; break;
    case HOUSING:
    case HOUSING2:
    case HOUSING3: frame += 3 * b->whoBuilt; break;
    default: break;
  }
  const ImageFrame* f = ImgGetFramePtr(image, kBuildingPictureSet, 0, 0, frame);
  if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) return;
  RECT r{};
  if (ImgGetRect(image, kBuildingPictureSet, 0, frame, &r) == 0) return;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Centres the picture in its box: one 57 wide starts (77 - 57) / 2 = 10 pixels in. A picture
  // wider than the box starts at its edge. The frame's own offset is taken off again.
  const int x = itemRect.left + 47 + std::max(0, (kPictureBoxW - w) / 2) - r.left;
  const int y = itemRect.top + 29 + std::max(0, (kPictureBoxH - h) / 2) - r.top;
  ImgDraw(image, kBuildingPictureSet, 0, frame, x, y, -1);
}

void LaborPowerText(char* text, int size) {
  text[0] = 0;
  tagBuilding* b = BuildingShown();
  tagTer* t = BuildingTerritory();
  if (b == nullptr || t == nullptr) return;
  const int total = TotalLabor(b);
  const int upkeep = buildingStats[b->type].energyUpkeep;
  const bool building = b->laborToComplete > 0 && upkeep != 0;
  // For a building of another player the minister's line is added, provided debugVar2 is set.
  const bool foreign = t->owner != localHumanPlayer && debugVar2 != 0;
  // A building switched off shows a maximum of 0, except in that foreign view.
  const int most = foreign || buildingScreen.isActive != 0 ? MaxLabor(b) : 0;
  const size_t n = static_cast<size_t>(size);
  if (foreign) {
    const int m = b->minister;
    // A minister number outside the table is printed as an empty name.
    const char* runBy = m >= 0 && m < TOTAL_MINISTERS ? kMinisterNames[m] : "";
    if (building) {
      std::snprintf(text, n, "Labor Assigned\t: %d/%d\nEnergy Use\t: %d\n   (when completed)\nRun By\t: %s", total,
                    most, upkeep, runBy);
    } else {
      std::snprintf(text, n, "Labor Assigned\t: %d/%d\nEnergy Use\t: %d\nRun By\t: %s", total, most, upkeep, runBy);
    }
  } else if (building) {
    std::snprintf(text, n, "Labor Assigned\t: %d/%d\nEnergy Use\t: %d\n   (when completed)", total, most, upkeep);
  } else {
    std::snprintf(text, n, "Labor Assigned\t: %d/%d\nEnergy Use\t: %d", total, most, upkeep);
  }
}

void DrawBuildLaborPower(SMenuItem* item) {
  if (item == nullptr || !SetupSMenuItemFont(item, nullptr)) return;
  char text[256];
  LaborPowerText(text, sizeof text);
  // The item supplies the font and colour; the place is the fixed box.
  RECT r = kLaborPowerBox;
  FSetForeColor(TextColour(item));
  FSetBackColor(FONT_NO_BACKGROUND);
  PushDClip();
  if (SetSubDClip(&r)) DrawTextBox(text, &r, 0, 0);
  PopDClip();
}

int32_t BuildingTargetItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handler draws the item first, so the text lands on top of it.
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_DRAW && item->visible >= 1) WriteText(item);
  return answer;
}

int32_t BuildingBackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_DRAW && item->visible >= 1) {
    RECT r{};
    GetSMenuItemGlobalRect(item, &r);
    // The picture goes over the background drawn above, and the labour text comes last.
    DrawArt(r);
    DrawBuildLaborPower(item);
  }
  return answer;
}

}  // namespace buildings_screen

// --- provided for lists of units and production figures ------------------------------------------

void BlitArmyPic(const plat::DRAWITEMSTRUCT* dis, int unitType, const char* caption) {
  if (dis == nullptr || !IsUnitType(unitType)) return;
  const objcel* cel = GetArmyPic(LocalSeat(), unitType);
  if (cel == nullptr) return;
  ShowListBoxPic(dis, 0, const_cast<objcel*>(cel), caption, 32, 32, 0);
}

// Appends a figure to text that is already there: "Food" with a production of 12 becomes "Food
// 12". Slots count from 0 here, unlike the screen's task numbers, and slot 0 gives the time to
// completion. Other slots leave the text unchanged.
void SetProductionAmount(char* text, int size, int slot) {
  if (text == nullptr || size <= 0) return;
  char figure[64];
  if (slot == 0) {
    TimeToCompletionText(figure, sizeof figure);
  } else if (slot >= 1 && slot < kBuildingSlots) {
    std::snprintf(figure, sizeof figure, "%d", buildingScreen.production[slot]);
  } else {
    return;
  }
  const size_t used = std::strlen(text);
  // With no room for even one more character the text is left as it is.
  if (used + 1 >= static_cast<size_t>(size)) return;
  std::snprintf(text + used, static_cast<size_t>(size) - used, " %s", figure);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // Closes the screen directly and not through CloseBuilding, so a reset sends no flags command.
  Screen().Close();
  ResetState();
});
