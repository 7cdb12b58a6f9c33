// Draws the world map views over a fixture planet whose records the input has damaged as a broken
// or hostile saved game could: bytes of territory, map tile, unit and building records, the
// technologies' figures, the seats' races and research, the planet's size against its picture,
// and every view setting (scrolls, border style, material figures, satellite mode, local seat,
// editor and debug modes). Then the flat map, the relief, the satellite map in each mode with
// the flat map's and the relief's frame, the unit markers and the main panel's items are drawn
// at 8 or 16 bits. Whatever the records say, drawing must stay inside its buffers (the
// sanitizers watch), must finish, and must not change the game (a draw is only a look). List
// links, whose repair is the loader's work, are left alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "fuzz_common.h"
#include "map_fuzz_common.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view.h"
#include "support/map_fixture.h"

namespace {

// Everything that must not change while drawing: the records the views read.
uint64_t GameHash() {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  add(territory, sizeof territory);
  add(worldMap, sizeof worldMap);
  add(&world, sizeof world);
  add(armies, sizeof armies);
  add(building, sizeof building);
  add(player, sizeof player);
  const uint32_t lo = MyRandLow(), hi = MyRandHigh();
  add(&lo, 4);
  add(&hi, 4);
  return h;
}

struct Views {
  bool ready = false;
  Offport* ports[2] = {nullptr, nullptr};  // 8 and 16 bits
  MapSnapshot game;
  uint8_t* picture = nullptr;  // the fixture's picture, which a changed planet size must not move
};

Views& Setup() {
  static Views v;
  static bool tried = false;
  if (tried) return v;
  tried = true;
  if (!OpenFixtureMapDisplay("fuzz_world_views", "FuzzWorldViews", 16, 40)) return v;
  v.ports[0] = AllocateOffport2(640, 480, 8);
  v.ports[1] = AllocateOffport2(640, 480, 16);
  if (v.ports[0] == nullptr || v.ports[1] == nullptr) return v;
  gpPlayOffport = v.ports[1];
  curDialog = DLG_WORLD;
  screenLayout = 0;
  if (InitMainInterface() == 0) return v;
  v.game = TakeMapSnapshot();
  v.picture = displayColor;
  v.ready = true;
  // Everything opened here is closed again at exit, before the library's own tables go.
  std::atexit([] {
    Views& open = Setup();
    CloseMainInterface();
    EndSatelliteView();
    DestroyWinGSurface(kPlaySurface);
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    UnloadAllSprites();
    ShutdownGLFont();
    ShutdownKvLibProcessing();
    gpPlayOffport = nullptr;
    for (Offport*& port : open.ports) {
      DisposeOffport2(port);
      port = nullptr;
    }
    ShutdownGLDirectDraw();
    plat::CloseBackend();
  });
  return v;
}

// One damage to the records, chosen by the input.
void Damage(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    case 0: {  // a byte of a territory record; its unit list heads and queue links stay
      tagTer& t = territory[in.ConsumeIntegralInRange<int>(0, NUM_TERRITORY_RECORDS - 1)];
      PokeRecord(&t, sizeof t, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagTer, defenders), 8}, {offsetof(tagTer, pQLandQueue), 5 * sizeof(t.pQLandQueue)}});
      break;
    }
    case 1: {  // a few of the fields the layers lean on, set whole
      tagTer& t = territory[in.ConsumeIntegralInRange<int>(0, NUM_TERRITORY_RECORDS - 1)];
      t.settlementTile = in.ConsumeIntegral<int8_t>();
      t.milBaseTile = in.ConsumeIntegral<int8_t>();
      t.numTiles = in.ConsumeIntegral<int8_t>();
      t.owner = in.ConsumeIntegral<int8_t>();
      t.flags = in.ConsumeIntegral<int32_t>();
      break;
    }
    case 2: {  // a byte of a map tile
      TILE& tile = (&worldMap[0][0])[in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE * MAX_WORLD_SIZE - 1)];
      PokeRecord(&tile, sizeof tile, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), {});
      break;
    }
    case 3: {  // a byte of a unit record; its list links stay
      tagArmy& a = armies[in.ConsumeIntegralInRange<int>(0, ARMY_POOL_SIZE - 1)];
      PokeRecord(&a, sizeof a, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagArmy, nextArmy), 8}});
      break;
    }
    case 4: {  // a byte of a building record; its list links stay
      tagBuilding& b = building[in.ConsumeIntegralInRange<int>(0, BUILDING_POOL_SIZE - 1)];
      PokeRecord(&b, sizeof b, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagBuilding, nextBuilding), 8}});
      break;
    }
    case 5: {  // a technology's figures
      TECH& t = technology[in.ConsumeIntegralInRange<int>(0, TECHNOLOGY_COUNT - 1)];
      t.whoKnows = in.ConsumeIntegral<int16_t>();
      t.cost = in.ConsumeIntegral<int16_t>();
      t.amountInvested[in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1)] = in.ConsumeIntegral<int16_t>();
      break;
    }
    case 6: {  // a seat's race and research
      PLAYER& p = player[in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1)];
      p.race = in.ConsumeIntegral<int8_t>();
      p.curTechProject = in.ConsumeIntegral<int8_t>();
      break;
    }
    case 7:  // the planet's size, the picture staying what it is
      world.w = static_cast<int8_t>(in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE));
      world.h = static_cast<int8_t>(in.ConsumeIntegralInRange<int>(0, MAX_WORLD_SIZE));
      world.numTerritories = in.ConsumeIntegral<int16_t>();
      break;
    default:  // the local seat and the active territory
      localHumanPlayer = in.ConsumeIntegralInRange<int>(-1, NUM_SEATS);
      human = &player[std::clamp(localHumanPlayer, 0, NUM_SEATS - 1)];
      activeTerritory = in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Views& v = Setup();
  Check(v.ready);
  RestoreMapSnapshot(v.game);
  FuzzedDataProvider in(data, size);
  const int changes = in.ConsumeIntegralInRange<int>(0, 24);
  for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) Damage(in);

  // The view settings.
  const bool deep = in.ConsumeBool();
  gpPlayOffport = v.ports[deep ? 1 : 0];
  DestroyWinGSurface(kPlaySurface);
  Check(BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) == 1);
  resourcesVisible = in.ConsumeBool() ? 1 : 0;
  _3DBorderStyle = in.ConsumeIntegralInRange<int>(0, 2);
  worldGen = in.ConsumeBool() ? 1 : 0;  // the scenario editor
  debugVar2 = in.ConsumeBool() ? 1 : 0;
  const int flatLeft = in.ConsumeIntegralInRange<int>(-50, 50), flatTop = in.ConsumeIntegralInRange<int>(-50, 50);
  const int reliefLeft = in.ConsumeIntegralInRange<int>(-90, 90), reliefTop = in.ConsumeIntegralInRange<int>(-50, 90);

  const uint64_t before = GameHash();
  // The marker art's references: every drawing gives back what it takes.
  const KVLibDataEntry* markerArt =
      GetKvLibDataEntryEx(nullptr, IMAG_TYPE_CODE, KVLibCode('U', 'I', '0', '1'), KVLIB_ID_VALUE, nullptr);
  Check(markerArt != nullptr);
  const int32_t markerRefs = markerArt->refCount;
  curDialog = DLG_WORLD;
  worldMapMode = 0;
  SetActiveSurface(kPlaySurface);
  InitWorldView(0);
  scrollLeft = flatLeft;
  scrollTop = flatTop;
  DrawWorld();
  worldMapMode = 1;
  SetActiveSurface(kPlaySurface);
  Init3DWorldView();
  _3DScrollLeft = reliefLeft;
  _3DScrollTop = reliefTop;
  Draw3DWorld();
  // The markers alone, as a redraw of one territory has them.
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) DrawWorldMilUnits(&territory[t]);
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  InitSatelliteView(0);
  // Every mode, with the view frame of the flat map and of the relief.
  for (int mapMode : {0, 1}) {
    worldMapMode = mapMode;
    for (int mode = SAT_MODE_PANEL; mode <= SAT_MODE_TERRAIN; ++mode) {
      satelliteMode = mode;
      DrawSatellite();
    }
  }
  satelliteMode = SAT_MODE_PANEL;
  // The panel's items, and the whole play window.
  UpdateGlobalStats(human);
  InvalidateMainInterface();
  DrawMainInterface();
  RedrawBackWnd();
  Check(GameHash() == before);
  Check(markerArt->refCount == markerRefs);
  Check(displayColor == v.picture);
  worldGen = 0;
  debugVar2 = 0;
  return 0;
}
