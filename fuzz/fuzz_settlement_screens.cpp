// The settlement screens over the tests' settlement (a farm with a locked slot, a factory whose
// queue waits for iron, a building site, 60 housing places, a university) or over a shipyard
// beside two seas or none, whose records the input has damaged as a broken or hostile saved game
// could: building bytes (type, slots, workers, flags, labour to go), territory bytes (owner,
// population, stock, tax, port, circular-queue switches), queue entries of any type, labour and
// materials, technologies' knowledge and the seat's race, rates, stock and research. On that the
// input opens the screens the settlement's buttons open and plays them: every text, pool, list
// and label is filled, presses and drops at any point with any key held, and each screen is
// drawn into the play port, its list rows into a small port.
//
// Besides the sanitizers, after each step: the colony assistant's selected task is none only when
// no task is available, its pool shows exactly the task's places (50 at most) in the pool's
// shape, marks only on workers, and a pool row takes presses only when it shows places; its
// unit-queue list holds a row for every entry of the selected queue. With the records undamaged,
// a screen that sent no command leaves the game's state image as it found it.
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
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "fuzz_common.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "map_fuzz_common.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "screens/colony_assistant.h"
#include "screens/guy_pool.h"
#include "screens/screens_services.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"

namespace {

struct World {
  bool ready = false;
};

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
  w.ready = true;
  std::atexit([] {
    CloseColonyAssistant();
    DragDropCancel();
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
    Check(label.rfind(SZ_FULL_TASKNAMES[t], 0) == 0);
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

// --- commands ---------------------------------------------------------------------------------------

int commandsSent = 0;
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
  const CommandListener before = commandListener;
  commandListener = CountCommand;
  const StateImage start = damaged ? StateImage{} : TakeStateImage();

  const int screens = in.ConsumeIntegralInRange<int>(1, 4);
  for (int i = 0; i < screens && in.remaining_bytes() > 0; ++i) {
    curDialog = DLG_SETTLEMENT;
    switch (in.ConsumeIntegralInRange<int>(0, 0)) {
      default: PlayColonyAssistant(in, b); break;
    }
  }

  commandListener = before;
  if (!damaged && commandsSent == 0) Check(FirstDifference(start, TakeStateImage()).empty());

  ReleaseKeys();
  DragDropCancel();
  CloseColonyAssistant();
  gameHooks.userMessage = nullptr;
  sessionDone = 0;
  return 0;
}
