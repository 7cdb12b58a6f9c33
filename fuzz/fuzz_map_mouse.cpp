// The world map's mouse over a fixture planet whose records the input has damaged as a broken or
// hostile saved game could (territory fields and bytes, map tiles, unit bytes, seats' races and
// credits, the local seat and the active territory), in every view setting (flat or relief map,
// scrolls, material figures, the world map, the army or the buildings screen, the editor): the
// input then plays presses, right clicks, double clicks, moves with the button held, releases,
// and the drops and queries called directly with any point, territory or unit, with the amount
// dialog and the message boxes answering what the input says. Whatever the records say, the
// mouse must stay inside its buffers (the sanitizers watch) and finish; a drag never outlives
// its input, and on an undamaged game the unit and building pools stay whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "fuzz_common.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "screens/screens_services.h"
#include "support/map_fixture.h"
#include "support/net_world_fixture.h"

namespace {

// The game as the fixture left it, put back before every input.
struct Snapshot {
  std::vector<tagTer> territories;
  std::vector<TILE> tiles;
  WORLD planet;
  std::vector<tagArmy> units;
  std::vector<tagBuilding> buildings;
  std::vector<PLAYER> seats;
  int32_t active;
};

Snapshot Take() {
  Snapshot s;
  s.territories.assign(std::begin(territory), std::end(territory));
  s.tiles.assign(&worldMap[0][0], &worldMap[0][0] + MAX_WORLD_SIZE * MAX_WORLD_SIZE);
  s.planet = world;
  s.units.assign(std::begin(armies), std::end(armies));
  s.buildings.assign(std::begin(building), std::end(building));
  s.seats.assign(std::begin(player), std::end(player));
  s.active = activeTerritory;
  return s;
}

void Restore(const Snapshot& s) {
  std::copy(s.territories.begin(), s.territories.end(), std::begin(territory));
  std::copy(s.tiles.begin(), s.tiles.end(), &worldMap[0][0]);
  world = s.planet;
  std::copy(s.units.begin(), s.units.end(), std::begin(armies));
  std::copy(s.buildings.begin(), s.buildings.end(), std::begin(building));
  std::copy(s.seats.begin(), s.seats.end(), std::begin(player));
  localHumanPlayer = 0;
  human = &player[0];
  activeTerritory = s.active;
}

struct Range {
  size_t first;
  size_t size;
};
// Writes a byte into a record at an offset outside the skipped ranges (list links).
void PokeRecord(void* record, size_t size, size_t at, uint8_t value, std::initializer_list<Range> skipped) {
  at %= size;
  for (const Range& r : skipped) {
    if (at >= r.first && at < r.first + r.size) return;
  }
  static_cast<uint8_t*>(record)[at] = value;
}

struct Map {
  bool ready = false;
  Snapshot game;
};

Map& Setup() {
  static Map m;
  static bool tried = false;
  if (tried) return m;
  tried = true;
  EnterOwnFolder("fuzz_map_mouse");
  plat::DisplayConfig config;
  config.depth = 8;
  config.windowed = true;
  config.virtualClock = true;
  if (!plat::OpenBackend("null", config)) return m;
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "FuzzMapMouse";
  plat::RegisterClassExA(&wc);
  const plat::HWND window =
      plat::CreateWindowExA(0, "FuzzMapMouse", "", 0x80000000u | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
  if (window == 0 || InitGLDirectDraw(window, 0, 640, 480, 8) != 1) return m;
  InitKVBlitter(0);
  BuildMapFixture(20);
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  hMainWnd = window;
  hWorldMap = window;
  GetSysColors();
  RealizeWorldPalette();
  InitKvLibProcessing(10, 1);
  InitGLFont(40, 40);
  if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) return m;
  PreloadSprites();
  if (!MapFixtureSprites(".")) return m;
  SetOffscreenAllocation(8);
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return m;
  m.game = Take();
  m.ready = true;
  std::atexit([] {
    DragDropCancel();
    DestroyWinGSurface(kPlaySurface);
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    UnloadAllSprites();
    ShutdownGLFont();
    ShutdownKvLibProcessing();
    ShutdownGLDirectDraw();
    plat::CloseBackend();
  });
  return m;
}

// One damage to the records.
void Damage(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {  // the fields the mouse leans on, set whole
      tagTer& t = territory[in.ConsumeIntegralInRange<int>(0, NUM_TERRITORY_RECORDS - 1)];
      t.milBaseTile = in.ConsumeIntegral<int8_t>();
      t.numTiles = in.ConsumeIntegral<int8_t>();
      t.owner = in.ConsumeIntegral<int8_t>();
      t.population = in.ConsumeIntegral<int16_t>();
      t.baseTerrain = in.ConsumeIntegral<int8_t>();
      PACKED_SET(t.materials, in.ConsumeIntegralInRange<int>(0, TOTAL_MATERIALS - 1), in.ConsumeIntegral<int32_t>());
      PACKED_SET(t.whoSees, in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1), in.ConsumeIntegral<int8_t>());
      break;
    }
    case 1: {  // a byte of a territory record; its unit list heads and queue links stay
      tagTer& t = territory[in.ConsumeIntegralInRange<int>(0, NUM_TERRITORY_RECORDS - 1)];
      PokeRecord(&t, sizeof t, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagTer, defenders), 8}, {offsetof(tagTer, pQLandQueue), 5 * sizeof(t.pQLandQueue)}});
      break;
    }
    case 2: {  // a map tile's territory
      TILE& tile = (&worldMap[0][0])[in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE * MAX_WORLD_SIZE - 1)];
      tile.tNum = in.ConsumeIntegral<int16_t>();
      break;
    }
    case 3: {  // a unit's owner, class, type or places; its list links stay
      tagArmy& a = armies[in.ConsumeIntegralInRange<int>(0, ARMY_POOL_SIZE - 1)];
      PokeRecord(&a, sizeof a, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagArmy, nextArmy), 8}, {offsetof(tagArmy, cargo), 12}});
      break;
    }
    case 4: {  // a seat's race and credits
      PLAYER& p = player[in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1)];
      p.race = in.ConsumeIntegral<int8_t>();
      PACKED_SET(p.materials, CREDITS, in.ConsumeIntegral<int32_t>());
      break;
    }
    default:  // the planet's size and the active territory
      world.w = static_cast<int8_t>(in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE));
      world.h = static_cast<int8_t>(in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE));
      world.numTerritories = in.ConsumeIntegral<int16_t>();
      activeTerritory = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
      break;
  }
}

int Coordinate(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(-100, 740); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Map& m = Setup();
  Check(m.ready);
  Restore(m.game);
  FuzzedDataProvider in(data, size);
  const int changes = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) Damage(in);

  // The view.
  static constexpr DIALOG_TYPE kScreens[] = {DLG_WORLD, DLG_ARMY, DLG_BUILDING};
  curDialog = kScreens[in.ConsumeIntegralInRange<int>(0, 2)];
  worldMapMode = in.ConsumeBool() ? 1 : 0;
  resourcesVisible = in.ConsumeBool() ? 1 : 0;
  worldGen = in.ConsumeBool() ? 1 : 0;
  SetActiveSurface(kPlaySurface);
  if (worldMapMode == 1) {
    Init3DWorldView();
    _3DScrollLeft = in.ConsumeIntegralInRange<int>(-90, 90);
    _3DScrollTop = in.ConsumeIntegralInRange<int>(-50, 90);
  } else {
    InitWorldView(0);
    scrollLeft = in.ConsumeIntegralInRange<int>(-50, 50);
    scrollTop = in.ConsumeIntegralInRange<int>(-50, 50);
  }
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  hotSpot[13] = HOTSPOT{in.ConsumeBool() ? 1 : 0, 1, 107, 367, 360, 37, nullptr};

  // The player's answers: boxes, the amount dialog, the army screen's selection.
  const int boxAnswer = in.ConsumeBool() ? 1 : 2;
  gameHooks.userMessage = [boxAnswer](const char*, const char*, int, int) { return boxAnswer; };
  screenStandIns = StandInRecord{};
  for (int i = 0; i < 4; ++i) {
    screenStandIns.Queue("RunMoveStuffDialog", in.ConsumeIntegralInRange<int>(-5, 20000));
    screenStandIns.Queue("SelectAllUnitsOfType", in.ConsumeIntegralInRange<int>(0, 3));
  }

  const int steps = in.ConsumeIntegralInRange<int>(1, 24);
  for (int i = 0; i < steps && in.remaining_bytes() > 0; ++i) {
    const int x = Coordinate(in), y = Coordinate(in);
    const plat::LPARAM at = plat::MAKELPARAM(x, y);
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
      case 0: BackWndLButtonDown(at, plat::MK_LBUTTON); break;
      case 1: BackWndMouseMove(at, in.ConsumeBool() ? plat::MK_LBUTTON : 0); break;
      case 2: BackWndLButtonUp(at, 0); break;
      case 3: BackWndRButtonDown(at, 0); break;
      case 4: BackWndLButtonDblClk(at, 0); break;
      case 5:
        FindWorldSprite(in.ConsumeIntegralInRange<int>(-5, 45), in.ConsumeIntegralInRange<int>(-5, 45), x, y,
                        in.ConsumeBool() ? 1 : 0);
        break;
      case 6: GetTerr(x, y); break;
      case 7:
        movePopSource = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
        DropPopulation(x, y);
        break;
      case 8:
        resourceDrag = in.ConsumeIntegralInRange<int>(-1, TOTAL_MATERIALS);
        resourceSourceTer = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
        DropResource(x, y);
        break;
      case 9:
        armyStackDrag = in.ConsumeIntegralInRange<int>(-1, 5);
        armySourceTer = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
        dragLeftTerritory = in.ConsumeBool() ? 1 : 0;
        if (in.ConsumeBool()) {
          DropWorldMapArmy(x, y);
        } else {
          DropArmyStack(in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2));
        }
        break;
      case 10: {
        // Any record of the pool, used or free, or none.
        const int unit = in.ConsumeIntegralInRange<int>(-1, ARMY_POOL_SIZE - 1);
        selectedArmy = unit < 0 ? nullptr : &armies[unit];
        DropArmy(in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2), in.ConsumeBool() ? 1 : 0);
        break;
      }
      default:
        selectedArmy = &armies[in.ConsumeIntegralInRange<int>(0, ARMY_POOL_SIZE - 1)];
        SelectNextArmy();
        break;
    }
  }
  DragDropCancel();
  Check(DragDropActive() == 0);
  if (changes == 0) Check(PoolFault() == nullptr);
  gameHooks.userMessage = nullptr;
  worldGen = 0;
  curDialog = DLG_WORLD;
  return 0;
}
