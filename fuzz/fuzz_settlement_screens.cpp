// The settlement screens over the tests' settlement (a farm with a locked slot, a factory whose
// queue waits for iron, a building site, 60 housing places, a university) or over a shipyard
// beside two seas or none, whose records the input has damaged as a broken or hostile saved game
// could: building bytes (type, slots, workers, flags, labour to go), territory bytes (owner,
// population, stock, tax, port, circular-queue switches), queue entries of any type, labour and
// materials, technologies' knowledge and the seat's race, rates, stock and research. On that the
// input opens the six screens (the buildings screen on any building record, the building list,
// the launch site picker, the colony assistant, the taxes and the research tree with its details
// popup) and plays them: clicks on any of their items, presses and drops at any point with any
// key held, the queue lists and scrolling; every text, pool, list and label is filled, each
// screen is drawn into the play port and the unit rows into a small port.
//
// Besides the sanitizers, after each step: a pool shows its places as a prefix of the pool's
// shape (50 at most); the colony assistant's selected task is none only when no task is
// available, its pool shows exactly the task's places, marks only on workers, a pool row takes
// presses only when it shows places, and its unit-queue list holds a row for every entry of the
// selected queue; the buildings screen's texts fit their buffers and it closes, sending nothing,
// once its building is gone; the building list offers each type once and its selection among
// them; the launch site picker marks one choice at most, never an unreachable one, and leaves no
// mark behind; the taxes' figures are bounded, and the phase's end puts back every rate the
// screen tried; the research tree's scroll stays within the tree and its details text within its
// bounds. With the records undamaged, a screen that sent no command leaves the game's state
// image as it found it.
//
// Nobody answers a modal screen: each ends at its first poll (sessionDone), and the boxes answer
// what the input says.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/production_queue.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/territory_record.h"
#include "fuzz_common.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "map_fuzz_common.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "screens/building_list.h"
#include "screens/buildings_screen.h"
#include "screens/colony_assistant.h"
#include "screens/guy_pool.h"
#include "screens/port_selection.h"
#include "screens/queue_status.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "screens/taxes.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/scripted_input.h"
#include "support/state_image.h"

namespace {

// The small port the unit rows are drawn into.
constexpr int kRowWidth = 200;
constexpr int kRowHeight = 40;

struct World {
  bool ready = false;
  ScriptedInput* input = nullptr;
  plat::HDC port = nullptr;
};

void CloseAll() {
  CloseTechDet();
  CloseTechTree();
  CloseTaxes();
  CloseSelectPort();
  CloseBuilding();
  CloseBuildingList();
  CloseColonyAssistant();
  DragDropCancel();
}

World& Setup() {
  static World w;
  static bool tried = false;
  if (tried) return w;
  tried = true;
  if (!OpenFixtureMapDisplay("fuzz_settlement_screens", "FuzzSettlementScreens", 8, 20)) return w;
  if (BuildWinGSurface(kPlaySurface, 640, 480, nullptr) != 1) return w;
  gpPlayOffport = dib[kPlaySurface].pOffport;
  SetActiveSurface(kPlaySurface);
  // Without a world map window, closing a screen does not draw the map again under it.
  hWorldMap = 0;
  const plat::HDC screen = plat::GetDC(0);
  w.port = plat::CreateCompatibleDC(screen);
  const plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(screen, kRowWidth, kRowHeight);
  plat::ReleaseDC(0, screen);
  if (w.port == nullptr || bitmap == nullptr) return w;
  plat::SelectObject(w.port, bitmap);
  // Clicks on the screens' items go through the message queue as a hand's would.
  w.input = new ScriptedInput();
  w.ready = true;
  std::atexit([] {
    CloseAll();
    CloseFixtureMapDisplay();
  });
  return w;
}

// --- the world ----------------------------------------------------------------------------------

// Which world the input plays on; each is built anew for every input, queues and research
// included.
enum class Place { kSettlement, kTwoSeas, kNoSea };

struct Built {
  Place place = Place::kSettlement;
  int home = kSettlementTer;  // the settlement's territory
  tagBuilding* shown[6] = {};  // buildings a screen is opened on, before any damage
  int count = 0;
};

Built BuildWorld(Place place) {
  Built b;
  b.place = place;
  if (place == Place::kSettlement) {
    const ScreenSettlement s = BuildScreenSettlement();
    for (tagBuilding* x : {s.farm, s.factory, s.site, s.housing, s.university})
      if (x != nullptr) b.shown[b.count++] = x;
    b.home = s.ter != nullptr ? s.ter->tNum : kSettlementTer;
  } else {
    tagBuilding* yard = BuildShipyardWorld(place == Place::kTwoSeas ? 2 : 0);
    if (yard != nullptr) {
      b.shown[b.count++] = yard;
      b.home = yard->tNum;
    }
  }
  BuildResearchSeat();
  localHumanPlayer = 0;
  human = &player[0];
  activeTerritory = b.home;
  activeSettlement = &territory[b.home];
  return b;
}

int SomeTerritory(FuzzedDataProvider& in, const Built& b) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
    case 1: return b.home;
    case 2: return in.ConsumeIntegralInRange<int>(1, 6);
    default: return in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
  }
}

tagTer& SomeTerritoryRecord(FuzzedDataProvider& in, const Built& b) {
  const int t = SomeTerritory(in, b);
  return territory[t >= 0 && t < NUM_TERRITORY_RECORDS ? t : b.home];
}

tagBuilding& SomeBuilding(FuzzedDataProvider& in, const Built& b) {
  if (b.count > 0 && in.ConsumeBool()) return *b.shown[in.ConsumeIntegralInRange<int>(0, b.count - 1)];
  return building[in.ConsumeIntegralInRange<int>(0, BUILDING_POOL_SIZE - 1)];
}

// A queue entry as a saved game may hold it: any type, labour and materials (the queue refuses
// what it cannot hold).
void AddQueueEntry(FuzzedDataProvider& in, tagTer& t) {
  UnitList* q = GetQueuePointer(&t, in.ConsumeIntegralInRange<int>(1, NUM_PRODUCTION_QUEUES));
  if (q == nullptr) return;
  UnitTaskStats entry{};
  entry.chType = in.ConsumeBool() ? in.ConsumeIntegralInRange<int8_t>(1, 38) : in.ConsumeIntegral<int8_t>();
  entry.shTaskLaborToComplete = in.ConsumeIntegral<int16_t>();
  for (int32_t& m : entry.iMaterials) m = in.ConsumeBool() ? 0 : in.ConsumeIntegral<int32_t>();
  q->EnQueue(&entry);
}

void Damage(FuzzedDataProvider& in, const Built& b) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: {  // a building's byte; its list links stay
      tagBuilding& x = SomeBuilding(in, b);
      PokeRecord(&x, sizeof x, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagBuilding, nextBuilding), 8}});
      break;
    }
    case 1: {  // a building's slots: task, workers, flags, labour to go, type
      tagBuilding& x = SomeBuilding(in, b);
      const int slot = in.ConsumeIntegralInRange<int>(0, BUILDING_TASK_SLOTS - 1);
      int32_t labor[BUILDING_TASK_SLOTS];
      std::memcpy(labor, reinterpret_cast<const char*>(&x) + offsetof(tagBuilding, laborEachTask), sizeof labor);
      labor[slot] = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-3, 60) : in.ConsumeIntegral<int32_t>();
      std::memcpy(reinterpret_cast<char*>(&x) + offsetof(tagBuilding, laborEachTask), labor, sizeof labor);
      x.flags = in.ConsumeIntegral<int16_t>();
      if (in.ConsumeBool()) x.laborToComplete = in.ConsumeIntegral<int16_t>();
      if (in.ConsumeBool()) x.type = in.ConsumeIntegral<int8_t>();
      break;
    }
    case 2: {  // a territory's byte; its unit lists, queues and settlement tiles stay
      tagTer& t = SomeTerritoryRecord(in, b);
      PokeRecord(&t, sizeof t, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagTer, defenders), 8}, {offsetof(tagTer, pQLandQueue), 5 * sizeof(t.pQLandQueue)}});
      break;
    }
    case 3: {  // who owns a territory, its people, tax, port and queue switches
      tagTer& t = SomeTerritoryRecord(in, b);
      t.owner = in.ConsumeIntegralInRange<int8_t>(-2, NUM_SEATS + 1);
      t.population = in.ConsumeIntegral<int16_t>();
      t.localTax = in.ConsumeIntegral<int8_t>();
      t.port = in.ConsumeIntegral<int16_t>();
      t.fCircularQueue = in.ConsumeIntegral<int8_t>();
      PACKED_SET(t.materials, in.ConsumeIntegralInRange<int>(0, TOTAL_MATERIALS - 1), in.ConsumeIntegral<int32_t>());
      break;
    }
    case 4: AddQueueEntry(in, SomeTerritoryRecord(in, b)); break;
    case 5:  // who knows a technology
      technology[in.ConsumeIntegralInRange<int>(0, TECHNOLOGY_COUNT - 1)].whoKnows = in.ConsumeIntegral<int16_t>();
      break;
    case 6: {  // the local seat: race, rates, stock, project
      PLAYER& p = player[0];
      if (in.ConsumeBool()) p.race = in.ConsumeIntegral<int8_t>();
      p.taxRate = in.ConsumeIntegral<int8_t>();
      p.curTechProject = in.ConsumeIntegral<int8_t>();
      p.techBonus = in.ConsumeIntegral<int16_t>();
      PACKED_SET(p.materials, in.ConsumeIntegralInRange<int>(0, TOTAL_MATERIALS - 1), in.ConsumeIntegral<int32_t>());
      break;
    }
    default:  // the planet's territory count
      world.numTerritories = in.ConsumeIntegral<int16_t>();
      break;
  }
}

// --- shared ---------------------------------------------------------------------------------------

void HoldKeys(FuzzedDataProvider& in) {
  for (uint32_t vk : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU}) plat::detail::SetAsyncKey(vk, in.ConsumeBool());
}

void ReleaseKeys() {
  for (uint32_t vk : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU}) plat::detail::SetAsyncKey(vk, false);
}

// A play-window point: in the colonist pool, on a hot spot, or anywhere.
void SomePoint(FuzzedDataProvider& in, int* x, int* y) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      using namespace guy_pool;
      *x = kLeft + in.ConsumeIntegralInRange<int>(-1, kColumns) * kPlaceWidth + in.ConsumeIntegralInRange<int>(0, kPlaceWidth);
      *y = kTop + in.ConsumeIntegralInRange<int>(-1, kRows) * kPlaceHeight + in.ConsumeIntegralInRange<int>(0, kPlaceHeight);
      break;
    }
    case 1: {
      const HOTSPOT& h = hotSpot[in.ConsumeIntegralInRange<int>(0, 39)];
      *x = h.x + in.ConsumeIntegralInRange<int>(0, std::max(0, static_cast<int>(h.w)));
      *y = h.y + in.ConsumeIntegralInRange<int>(0, std::max(0, static_cast<int>(h.h)));
      break;
    }
    default:
      *x = in.ConsumeIntegralInRange<int>(-20, 660);
      *y = in.ConsumeIntegralInRange<int>(-20, 500);
      break;
  }
}

int HotSpotAt(int x, int y) {
  int rx = 0, ry = 0;
  return GetMousePos(x, y, &rx, &ry);
}

std::string ItemText(SMenu* menu, int32_t id) {
  char text[1024] = {};
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_GET_TEXT, sizeof text - 1, reinterpret_cast<intptr_t>(text));
  Check(std::memchr(text, 0, sizeof text) != nullptr);
  return text;
}

int ListRows(SMenu* menu, int32_t id) { return SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SUB_COUNT, 0, 0); }

// A click on item `id` of the open screen's menu, the screens' polls running between its steps;
// an item that is not on the screen is not clicked.
void ClickItem(const World& w, SMenu* menu, int32_t id, int (*poll)() = CheckInterfaceDialog) {
  if (menu == nullptr) return;
  SMenuItem* item = FindSMenuItemID(menu, id);
  if (item == nullptr || item->visible <= 0) return;
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  if (r.left >= 640 || r.top >= 480 || r.right <= 0 || r.bottom <= 0 || r.right <= r.left || r.bottom <= r.top) return;
  w.input->ClickPolled(r, [poll] { poll(); });
}

// The pool shows its places as a prefix of its shape: place k shown only when every place before
// it is, nothing past a row's last place.
void CheckPoolShape() {
  using namespace guy_pool;
  bool ended = false;
  for (int k = 0; k < kMostPlaces; ++k) {
    int r = 0, c = 0;
    PlaceCell(k, &r, &c);
    const int cell = guyArray[r][c];
    Check(cell >= kNone && cell <= kOpenPlace);
    if (cell == kNone) ended = true;
    else Check(!ended);
  }
  for (int r = 0; r < kRows; ++r)
    for (int c = kRowPlaces[r]; c < kColumns; ++c) Check(guyArray[r][c] == kNone);
}

bool Bounded(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The pool's cells: `places` places shown row by row, nothing past a row's last place, marks
// only where `workers` of them are.
void CheckPool(int places, int workers) {
  using namespace guy_pool;
  Check(places >= 0 && places <= kMostPlaces);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int cell = guyArray[r][c];
      Check(cell >= kNone && cell <= kOpenPlace);
      const int k = CellPlace(r, c);
      if (k < 0 || k >= places) {
        Check(cell == kNone);
      } else {
        Check(cell != kNone);
        if (cell == kMarked || cell == kWorker) Check(k < workers);
      }
    }
}

// --- the colony assistant -------------------------------------------------------------------------

int QueueLength(tagTer* t, int queue) {
  const UnitList* q = GetQueuePointer(t, queue);
  return q == nullptr ? 0 : q->Length();
}

void CheckColonyAssistant() {
  SMenu* menu = ColonyAssistantMenu();
  Check(menu != nullptr);
  const int task = colonyAssistant.selectedTask;
  bool anyTask = false;
  for (int i = 0; i < kColonyAssistantButtons; ++i) {
    const int t = DisplayGrid[i];
    const bool available = assistantTable[t].bldgs != 0;
    anyTask = anyTask || available;
    // A task button takes drops only when its task is available here.
    if (!available) Check(hotSpot[kCaFirstButtonHotSpot + i].active == 0);
    const std::string label = ColonyAssistantLabel(t);
    Check(label.size() < 96);
    Check(label.rfind(kFullTaskNames[t], 0) == 0);
  }
  Check(task == 0 || (task >= 1 && task <= kCaLastTask));
  if (!anyTask) Check(task == 0);
  if (task != 0) Check(assistantTable[task].bldgs != 0);
  const int places = ColonyAssistantPoolPlaces();
  if (task == 0) Check(places == 0);
  const int workers = task == 0 ? 0 : std::max(0, assistantTable[task].people);
  CheckPool(places, workers);
  // A pool row takes presses only when it shows places.
  for (int r = 0; r < kCaPoolRows; ++r) {
    int first = 0;
    for (int q = 0; q < r; ++q) first += guy_pool::kRowPlaces[q];
    if (places <= first) Check(hotSpot[kCaFirstPoolHotSpot + r].active == 0);
  }
  // The queue controls and list belong to the unit queues.
  const bool queueTask = task >= kCaFirstQueueTask && task <= kCaLastTask;
  Check(colonyAssistant.queueState == (queueTask ? 1 : 0));
  if (queueTask) {
    tagTer* t = colonyAssistant.curSettlement;
    const int queue = task - (kCaFirstQueueTask - 1);
    Check(ListRows(menu, CA_QUEUE_LIST) == QueueLength(t, queue));
    for (int i = -1; i <= MAX_QUEUE_ENTRIES; ++i) {
      const std::string status = ColonyAssistantQueueStatus(t, queue, i);
      Check(status.size() < 96);
      Check(status.empty() == (i < 0 || i >= QueueLength(t, queue)));
    }
  }
  Check(ItemText(menu, CA_TITLE).size() <= TERRITORY_NAME_SIZE + 1);
}

void PlayColonyAssistant(FuzzedDataProvider& in, const Built& b) {
  const int tNum = SomeTerritory(in, b);
  if (tNum < 0 || tNum >= NUM_TERRITORY_RECORDS) return;
  activeTerritory = tNum;
  if (in.ConsumeBool()) {
    ColonyAssistant();  // the panel's button: the active territory when the local seat owns it
  } else {
    InitColonyAssistant(&territory[tNum]);
  }
  if (ColonyAssistantMenu() == nullptr) return;
  CheckColonyAssistant();
  const int steps = in.ConsumeIntegralInRange<int>(0, 10);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && ColonyAssistantMenu() != nullptr; ++i) {
    int x = 0, y = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {  // a click on an available task's button, or a value that is no task
        const int button = in.ConsumeIntegralInRange<int>(-1, kColonyAssistantButtons - 1);
        const int task = button >= 0 ? DisplayGrid[button] : in.ConsumeBool() ? -1 : kCaLastTask + 1;
        if (button < 0 || assistantTable[task].bldgs != 0) ColonyAssistantSetFocus(task);
        break;
      }
      case 1:
        SomePoint(in, &x, &y);
        HoldKeys(in);
        ColonyAssistantMouseDown(x, y, 0, 0, 0, HotSpotAt(x, y));
        if (in.ConsumeBool()) {
          SomePoint(in, &x, &y);
          ColonyAssistantDropPeople(x, y);
        }
        DragDropCancel();
        break;
      case 2:
        SendSMenuItemMessage(ColonyAssistantMenu(), CA_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT,
                             in.ConsumeIntegralInRange<int>(-1, MAX_QUEUE_ENTRIES), 1);
        FillColonyAssistantList();
        break;
      case 3:
        UpdateAssistantTable(colonyAssistant.curSettlement);
        InitColAsstTaskButtons();
        ColonyAssistantSetFocus(colonyAssistant.selectedTask);
        break;
      case 4: OptimizeTask(colonyAssistant.curSettlement, colonyAssistant.selectedTask); break;
      default: DrawColonyAssistant(); break;
    }
    ReleaseKeys();
    if (ColonyAssistantMenu() == nullptr) break;
    UpdateAssistantTable(colonyAssistant.curSettlement);
    ResetColAsstTaskButtons();
    SetupCAGuyPool();
    CheckColonyAssistant();
  }
  DrawColonyAssistant();
  CloseColonyAssistant();
  Check(ColonyAssistantMenu() == nullptr);
  Check(hotSpot[kCaFirstButtonHotSpot].active == 0);
}

// --- the buildings screen ------------------------------------------------------------------------

int commandsSent = 0;
bool recordsChanged = false;  // a step itself changed a record (not through a command)

void CheckBuildingTexts() {
  using namespace buildings_screen;
  char text[700];
  for (int slot = 0; slot <= kHousingTask + 1; ++slot) {
    std::memset(text, 'x', sizeof text);
    GetTaskProductionText(slot, text, sizeof text);
    Check(Bounded(text, sizeof text));
  }
  std::memset(text, 'x', sizeof text);
  TimeToCompletionText(text, sizeof text);
  Check(Bounded(text, sizeof text));
  const std::string time = text;
  Check(time == "Never" || time == "Finished" || time == "1 turn" ||
        (time.size() > 6 && time.compare(time.size() - 6, 6, " turns") == 0));
  for (int row = -1; row <= buildingScreen.queueRows + 1; ++row) {
    std::memset(text, 'x', sizeof text);
    QueueStatusText(row, text, sizeof text);
    Check(Bounded(text, sizeof text));
  }
  std::memset(text, 'x', sizeof text);
  LaborPowerText(text, sizeof text);
  Check(Bounded(text, sizeof text));
  char small[24];
  for (int slot = -1; slot <= kBuildingSlots + 1; ++slot) {
    std::snprintf(small, sizeof small, "%s", "Slot");
    SetProductionAmount(small, sizeof small, slot);
    Check(Bounded(small, sizeof small));
  }
  CheckPoolShape();
  Check(buildingScreen.selectedTask >= 1 && buildingScreen.selectedTask <= kHousingTask);
}

void DrawUnitRow(const World& w, FuzzedDataProvider& in) {
  plat::DRAWITEMSTRUCT dis{};
  dis.CtlType = plat::ODT_LISTBOX;
  dis.hDC = w.port;
  dis.itemState = in.ConsumeBool() ? plat::ODS_SELECTED : 0;
  dis.rcItem = RECT{in.ConsumeIntegralInRange<int>(-40, kRowWidth), in.ConsumeIntegralInRange<int>(-40, kRowHeight),
                    kRowWidth, kRowHeight};
  const std::string caption = in.ConsumeRandomLengthString(80);
  BlitArmyPic(&dis, in.ConsumeIntegralInRange<int>(-2, 42), caption.c_str());
}

void PlayBuildings(FuzzedDataProvider& in, const World& w, const Built& b) {
  using namespace buildings_screen;
  tagBuilding& shown = SomeBuilding(in, b);
  const bool opened = InitBuildingScreen(&shown) == 1;
  if (!opened) {
    Check(BuildingMenu() == nullptr);
    return;
  }
  CheckBuildingTexts();
  const int steps = in.ConsumeIntegralInRange<int>(0, 10);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && BuildingMenu() != nullptr; ++i) {
    int x = 0, y = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
      case 0:
        HoldKeys(in);
        ClickItem(w, BuildingMenu(), in.ConsumeIntegralInRange<int32_t>(1, BLD_QUEUE_SCROLL));
        break;
      case 1:
        SomePoint(in, &x, &y);
        HoldKeys(in);
        BuildingMouseDown(x, y, 0, 0, 0, HotSpotAt(x, y));
        if (in.ConsumeBool()) {
          SomePoint(in, &x, &y);
          DragDropCancel();
          BuildingDropPeople(x, y);
        }
        DragDropCancel();
        break;
      case 2: BuildingSetFocus(in.ConsumeIntegralInRange<int>(1, kHousingTask)); break;  // as its select items do
      case 3:
        SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT,
                             in.ConsumeIntegralInRange<int>(-1, MAX_QUEUE_ENTRIES), 1);
        FillBuildList();
        break;
      case 4: DrawUnitRow(w, in); break;
      case 5: {
        // A turn ended under the screen took the building away: the next poll closes the screen
        // and sends nothing.
        tagBuilding* gone = BuildingShown();
        if (gone == nullptr || in.ConsumeBool()) break;
        gone->globalID = static_cast<uint16_t>(gone->globalID + 1);
        recordsChanged = true;
        const int sent = commandsSent;
        CheckInterfaceDialog();
        Check(BuildingMenu() == nullptr);
        Check(commandsSent == sent);
        break;
      }
      default: DrawBuilding(); break;
    }
    ReleaseKeys();
    if (BuildingMenu() == nullptr) break;
    CheckBuildingTexts();
  }
  if (BuildingMenu() != nullptr) DrawBuilding();
  if (in.ConsumeBool()) ClickItem(w, BuildingMenu(), BLD_OK);
  CloseBuilding();
  Check(BuildingMenu() == nullptr);
}

// --- the building list ----------------------------------------------------------------------------

void CheckListEntries() {
  int types[128];
  const int n = BuildingListEntries(types, 128);
  Check(n >= 0 && n <= 128);
  for (int i = 0; i < n; ++i) {
    Check(types[i] >= 1 && types[i] < TOTAL_BUILDINGS);
    for (int j = 0; j < i; ++j) Check(types[j] != types[i]);
  }
  const int current = BuildingListCurrentType();
  Check(current == 0 || std::find(types, types + n, current) != types + n);
}

// The list's own loop polls it while it is open.
int PollBuildingList() { return BuildingListMenu() != nullptr ? CheckBuildingList() : 0; }

void PlayBuildingList(FuzzedDataProvider& in, const World& w, const Built& b) {
  const int t = SomeTerritory(in, b);
  if (t < 0 || t >= NUM_TERRITORY_RECORDS) return;
  worldGen = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 1 : 0;
  if (InitBuildingList(&territory[t]) != 1) {
    worldGen = 0;
    return;
  }
  CheckListEntries();
  const int steps = in.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && BuildingListMenu() != nullptr; ++i) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
      case 0: building_list::SwitchFocus(); break;
      case 1:
        SendSMenuItemMessage(BuildingListMenu(), kBuildingListList, SM_BY_ID, SMM_SUB_SELECT,
                             in.ConsumeIntegralInRange<int>(-1, 70), 1);
        building_list::SetItemStats();
        break;
      case 2: ClickItem(w, BuildingListMenu(), in.ConsumeIntegralInRange<int32_t>(1, kBuildingListLastTask), PollBuildingList); break;
      case 3: {
        const int frame = BuildingListFrame(in.ConsumeIntegralInRange<int>(-2, TOTAL_BUILDINGS + 2), in.ConsumeIntegral<int8_t>());
        Check(frame >= -1 && frame <= 81);
        Check(ShortTaskName(in.ConsumeIntegralInRange<int>(-3, 40)) != nullptr);
        break;
      }
      default: DrawBuildingList(); break;
    }
    if (BuildingListMenu() != nullptr) CheckListEntries();
  }
  if (BuildingListMenu() != nullptr) DrawBuildingList();
  CloseBuildingList();
  Check(BuildingListMenu() == nullptr);
  worldGen = 0;
}

// --- the launch site picker -------------------------------------------------------------------------

constexpr int32_t kPortChosen = 0x2;
constexpr int32_t kPortUnreachable = 0x4;

void CheckPortMarks() {
  int chosen = 0;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    const int32_t f = territory[t].flags;
    if ((f & kPortChosen) != 0) {
      ++chosen;
      Check((f & kPortUnreachable) == 0);
    }
  }
  Check(chosen <= 1);
}

void PlayPort(FuzzedDataProvider& in, const World& w, const Built& b) {
  activeTerritory = SomeTerritory(in, b);
  activeSettlement = activeTerritory >= 0 && activeTerritory < NUM_TERRITORY_RECORDS ? &territory[activeTerritory] : nullptr;
  portNum = in.ConsumeIntegral<int16_t>();
  portChanged = 0;
  std::vector<int32_t> flagsBefore;
  for (const tagTer& t : territory) flagsBefore.push_back(t.flags);
  if (InitSelectPort() != 1) {
    Check(SelectPortMenu() == nullptr);
    return;
  }
  CheckPortMarks();
  const int steps = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && SelectPortMenu() != nullptr; ++i) {
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {  // a click anywhere on the picker, its map included
        const int x = in.ConsumeIntegralInRange<int>(0, 639), y = in.ConsumeIntegralInRange<int>(0, 479);
        w.input->ClickPolled(RECT{x, y, x + 1, y + 1}, [] { CheckInterfaceDialog(); });
        break;
      }
      case 1: {
        const int t = SelectDefaultPortTerritory();
        Check(t == -1 || (t >= 0 && t < NUM_TERRITORY_RECORDS && (territory[t].flags & kPortUnreachable) == 0));
        break;
      }
      default: DrawSelectPort(); break;
    }
    if (SelectPortMenu() != nullptr) CheckPortMarks();
  }
  if (portChanged != 0) Check(portNum >= 0 && portNum < NUM_TERRITORY_RECORDS);
  CloseSelectPort();
  Check(SelectPortMenu() == nullptr);
  // Its marks go with it (a loaded game holds none of these display bits); every other bit of
  // every territory as it was.
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    Check((territory[t].flags & (kPortChosen | kPortUnreachable)) == 0);
    Check((territory[t].flags | kPortChosen | kPortUnreachable) ==
          (flagsBefore[static_cast<size_t>(t)] | kPortChosen | kPortUnreachable));
  }
}

// --- the taxes ------------------------------------------------------------------------------------

void CheckTaxFigures(FuzzedDataProvider& in) {
  const int seat = in.ConsumeIntegralInRange<int>(-2, NUM_SEATS + 1);
  const int t = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 1);
  const std::string colony = ColonyTaxFigures(seat);
  const std::string local = TerritoryTaxFigures(seat, t);
  Check(colony.size() < 4096 && local.size() < 4096);
  if (seat < 0 || seat >= NUM_SEATS) Check(colony.empty() && local.empty());
  if (t < 0 || t >= NUM_TERRITORY_RECORDS) Check(local.empty());
}

void PlayTaxes(FuzzedDataProvider& in, const World& w, const Built& b) {
  activeTerritory = SomeTerritory(in, b);
  const int8_t globalBefore = player[localHumanPlayer].taxRate;
  int8_t localBefore[NUM_TERRITORY_RECORDS];
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) localBefore[t] = territory[t].localTax;
  if (InitTaxes() != 1) return;
  const int sent = commandsSent;
  const int steps = in.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && TaxesMenu() != nullptr; ++i) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
      case 0: ClickItem(w, TaxesMenu(), in.ConsumeIntegralInRange<int32_t>(TAX_GLOBAL_FIRST, TAX_LOCAL_INCREASED)); break;
      case 1: TaxesSetNewTerritory(in.ConsumeIntegralInRange<int>(-2, 40), in.ConsumeIntegralInRange<int>(-2, 40)); break;
      case 2: CheckTaxFigures(in); break;
      case 3: activeTerritory = SomeTerritory(in, b); break;
      default: DrawTaxes(); break;
    }
    if (TaxesMenu() != nullptr) CheckInterfaceDialog();
  }
  if (TaxesMenu() == nullptr) return;
  if (in.ConsumeBool()) {
    // The human's phase ends with the screen up: every rate it tried goes back, nothing is sent.
    Check(CancelTaxesAtPhaseEnd() == 1);
    Check(TaxesMenu() == nullptr);
    Check(commandsSent == sent);
    Check(player[localHumanPlayer].taxRate == globalBefore);
    for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) Check(territory[t].localTax == localBefore[t]);
  } else {
    ClickItem(w, TaxesMenu(), in.ConsumeBool() ? TAX_OK : TAX_CANCEL);
    CloseTaxes();
  }
}

// --- the research tree ----------------------------------------------------------------------------

void CheckTechTree() {
  Check(ScrollValue >= 0 && ScrollValue <= kTechScrollMax);
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    const int32_t image = TechItemImage(t);
    Check(image >= kTechItemLeftImage && image <= kTechItemRightImage + 3);
  }
  for (int i = 0; i < kTechLineCount; ++i) {
    RECT r{};
    if (TechLineOnScreen(TechLines[i], ScrollValue, &r)) Check(r.left >= kTechFixedWidth && r.left < r.right && r.top < r.bottom);
  }
}

void PlayResearch(FuzzedDataProvider& in, const World& w) {
  if (InitTechTree() != 1) return;
  CheckTechTree();
  const int steps = in.ConsumeIntegralInRange<int>(0, 10);
  for (int i = 0; i < steps && in.remaining_bytes() > 0 && TechTreeMenu() != nullptr; ++i) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: PressTech(in.ConsumeIntegralInRange<int>(TTI_TITLE - 1, TTI_CLEAR + 1)); break;
      case 1: {
        const int before = ScrollValue;
        const int change = ScrollTech(in.ConsumeIntegralInRange<int>(-1, 2), in.ConsumeIntegralInRange<int>(-3, 60));
        Check(ScrollValue - before == change || before - ScrollValue == change);
        break;
      }
      case 2: SetTechScroll(in.ConsumeIntegralInRange<int>(-5000, 5000)); break;
      case 3: {
        // The details popup, ended at its first poll, with texts of any length.
        const std::string title = in.ConsumeRandomLengthString(300);
        const std::string a = in.ConsumeRandomLengthString(2500);
        const std::string b = in.ConsumeRandomLengthString(2500);
        RunTechDet(title.c_str(), a.c_str(), b.c_str(), in.ConsumeIntegralInRange<int>(-2, 50));
        Check(std::strlen(TechDetText()) <= kTechDetTitleChars + 2 * kTechDetPartChars + 4);
        break;
      }
      case 4: ClickItem(w, TechTreeMenu(), in.ConsumeIntegralInRange<int32_t>(TTI_TITLE, TTI_CLEAR)); break;
      default: DrawTechTree(); break;
    }
    if (TechTreeMenu() != nullptr) CheckTechTree();
  }
  if (TechTreeMenu() != nullptr) ClickItem(w, TechTreeMenu(), in.ConsumeBool() ? TTI_OK : TTI_CANCEL);
  CloseTechTree();
  Check(TechTreeMenu() == nullptr);
}

// --- commands ---------------------------------------------------------------------------------------

// The territories' display and session bits (the selection shown, the picker's marks) are this
// machine's own: a loaded game holds none, and the state compared leaves them out.
void DropDisplayBits() {
  for (tagTer& t : territory) t.flags = static_cast<int32_t>(static_cast<uint32_t>(t.flags) & TER_FLAGS_LOADED);
}

void CountCommand(const _capsule&) { ++commandsSent; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = Setup();
  Check(w.ready);
  FuzzedDataProvider in(data, size);
  const int placeIndex = in.ConsumeIntegralInRange<int>(0, 5);
  const Place place = placeIndex < 4 ? Place::kSettlement : placeIndex == 4 ? Place::kTwoSeas : Place::kNoSea;
  const Built b = BuildWorld(place);
  const int changes = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) Damage(in, b);
  const bool damaged = changes > 0;

  // The player's answer to the boxes; a modal screen ends at its first poll.
  const bool yes = in.ConsumeBool();
  gameHooks.userMessage = [yes](const char*, const char*, int, int) { return yes ? 1 : 2; };
  sessionDone = 1;
  curDialog = DLG_SETTLEMENT;
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, nullptr};
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};

  commandsSent = 0;
  recordsChanged = false;
  const CommandListener before = commandListener;
  commandListener = CountCommand;
  DropDisplayBits();
  const StateImage start = damaged ? StateImage{} : TakeStateImage();
  const uint32_t ownGenerator = LocalRandState();

  const int screens = in.ConsumeIntegralInRange<int>(1, 4);
  for (int i = 0; i < screens && in.remaining_bytes() > 0; ++i) {
    curDialog = DLG_SETTLEMENT;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: PlayBuildings(in, w, b); break;
      case 1: PlayBuildingList(in, w, b); break;
      case 2: PlayPort(in, w, b); break;
      case 3: PlayTaxes(in, w, b); break;
      case 4: PlayResearch(in, w); break;
      default: PlayColonyAssistant(in, b); break;
    }
    CloseAll();
  }

  commandListener = before;
  DropDisplayBits();
  // This machine's own generator (the buttons' sounds, the animations) is no part of the game.
  LocalSrand(ownGenerator);
  if (!damaged && !recordsChanged && commandsSent == 0) Check(FirstDifference(start, TakeStateImage()).empty());

  ReleaseKeys();
  CloseAll();
  gameHooks.userMessage = nullptr;
  sessionDone = 0;
  return 0;
}
