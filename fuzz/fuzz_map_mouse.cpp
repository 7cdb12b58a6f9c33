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
#include "map_fuzz_common.h"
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
#include "presentation/window_hooks.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "screens/army_screen.h"
#include "screens/screens_services.h"
#include "support/map_fixture.h"
#include "support/move_amount_recorder.h"
#include "support/net_world_fixture.h"

namespace {

struct Map {
  bool ready = false;
  MapSnapshot game;
};

Map& Setup() {
  static Map m;
  static bool tried = false;
  if (tried) return m;
  tried = true;
  if (!OpenFixtureMapDisplay("fuzz_map_mouse", "FuzzMapMouse", 8, 20)) return m;
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return m;
  m.game = TakeMapSnapshot();
  m.ready = true;
  std::atexit([] {
    DragDropCancel();
    CloseFixtureMapDisplay();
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
  RestoreMapSnapshot(m.game);
  localHumanPlayer = 0;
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

  // The player's answers: boxes and the amount dialog. (The second number of each pair once gave
  // the army screen's selection; it is still read so that saved inputs replay alike.)
  const int boxAnswer = in.ConsumeBool() ? 1 : 2;
  gameHooks.userMessage = [boxAnswer](const char*, const char*, int, int) { return boxAnswer; };
  screenStandIns = StandInRecord{};
  RecordMoveAmounts();
  for (int i = 0; i < 4; ++i) {
    screenStandIns.Queue("RunMoveStuffDialog", in.ConsumeIntegralInRange<int>(-5, 20000));
    in.ConsumeIntegralInRange<int>(0, 3);
  }

  // Nobody answers a modal screen here: the help a right click opens is recorded, and any other
  // modal screen a click opens (the panel's game functions, say) ends at its first poll.
  int helpAsked = 0;
  windowHooks.showHelp = [&helpAsked](plat::HWND, int, int) { ++helpAsked; };
  sessionDone = 1;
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
  // A click may have opened the army screen: each run starts without it.
  CloseArmy();
  gameHooks.userMessage = nullptr;
  windowHooks.showHelp = nullptr;
  sessionDone = 0;
  worldGen = 0;
  curDialog = DLG_WORLD;
  return 0;
}
