// The settlement view over a hand-built settlement whose records the input has damaged as a broken
// or hostile saved game could: tile words (ground and part marks, roads, bonuses, the remembered
// copies), building records (type, class, builder, anchor, territory, flags, workers), the
// territory's owner, terrain and population, the local seat's sight and the world colour. On that
// it births the sprites and draws frames (flat plates on or off, the editor on or off), asks
// BuildingHere of every position and beyond, and plays presses, double clicks and the three drops
// at any point with any dragged building or type, the boxes answering what the input says.
// Whatever the records say, the view must stay inside its tables and buffers (the sanitizers
// watch) and finish, and a drag never outlives its input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "fuzz_common.h"
#include "map_fuzz_common.h"
#include "platform/messages.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_mouse.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"
#include "presentation/text_output.h"
#include "presentation/window_hooks.h"
#include "screens/building_list.h"
#include "screens/screens_services.h"
#include "support/settlement_builder.h"

namespace {

struct Settlement {
  bool ready = false;
  MapSnapshot game;
};

// A picture for the rows a drag shows.
uint8_t dragPixels[8 * 8];
objcel dragFrames[2] = {{0, 0, 8, 8, dragPixels, 0}, {0, 0, 0, 0, nullptr, 0}};

Settlement& Setup() {
  static Settlement s;
  static bool tried = false;
  if (tried) return s;
  tried = true;
  if (!OpenFixtureMapDisplay("fuzz_settlement_view", "FuzzSettlementView", 8, 20)) return s;
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return s;
  if (InitKS2StaticFont(kSmallStaticFontID, 0) != 1 || InitKS2StaticFont(kLargeStaticFontID, 1) != 1) return s;
  if (AllocBackBuf() != 1) return s;
  BuildSettlementWorld();
  BuildFixtureSettlement();
  for (int row = 0; row < kNumCritters; ++row) {
    if (CritterFrame(row, 0) == nullptr) SetCritterFrames(row, dragFrames);
  }
  s.game = TakeMapSnapshot();
  s.ready = true;
  std::atexit([] {
    DragDropCancel();
    FreeBackBuf();
    DestroyWinGSurface(kPlaySurface);
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    UnloadAllSprites();
    DisposeKS2StaticFont(0);
    DisposeKS2StaticFont(1);
    ShutdownGLFont();
    ShutdownKvLibProcessing();
    ShutdownGLDirectDraw();
    plat::CloseBackend();
  });
  return s;
}

tagTer& Ter() { return territory[kSettlementTer]; }

// One damage to the records.
void Damage(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: {  // a tile word: ground and marks, roads, bonus, what is remembered of it
      S_TILE& tile = Ter().settlement[in.ConsumeIntegralInRange<int>(0, SETTLEMENT_TILES - 1)];
      tile.groundType = in.ConsumeIntegral<int16_t>();
      tile.roads = in.ConsumeIntegral<int8_t>();
      tile.bonus = in.ConsumeIntegral<int8_t>();
      tile.orgGroundType = in.ConsumeIntegral<int16_t>();
      tile.orgRoads = in.ConsumeIntegral<int8_t>();
      tile.origBldgType = in.ConsumeIntegral<int8_t>();
      tile.prevWhoBuilt = in.ConsumeIntegral<int8_t>();
      break;
    }
    case 1: {  // a tile's building reference
      S_TILE& tile = Ter().settlement[in.ConsumeIntegralInRange<int>(0, SETTLEMENT_TILES - 1)];
      PokeRecord(&tile.building, sizeof tile.building, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), {});
      break;
    }
    case 2: {  // a building's fields; its list links stay
      tagBuilding& b = building[in.ConsumeIntegralInRange<int>(0, BUILDING_POOL_SIZE - 1)];
      PokeRecord(&b, offsetof(tagBuilding, materials), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagBuilding, type), 1}});
      if (in.ConsumeBool() && b.type != NO_BUILDING) {
        b.type = static_cast<int8_t>(in.ConsumeIntegralInRange<int>(1, TOTAL_BUILDINGS - 1));
      }
      b.whoBuilt = in.ConsumeIntegral<int8_t>();
      break;
    }
    case 3: {  // the territory
      tagTer& t = Ter();
      t.owner = in.ConsumeIntegral<int8_t>();
      t.baseTerrain = in.ConsumeIntegral<int8_t>();
      t.population = in.ConsumeIntegral<int16_t>();
      t.orgPopulation = in.ConsumeIntegral<int16_t>();
      t.isSeaShelf = in.ConsumeIntegral<int32_t>();
      break;
    }
    default:  // the local seat's sight, the world colour, a seat's race
      SetSight(kSettlementTer, 0, in.ConsumeIntegralInRange<int>(-1, 6));
      world.color = in.ConsumeIntegral<int8_t>();
      player[in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1)].race = in.ConsumeIntegral<int8_t>();
      break;
  }
}

int Coordinate(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(-100, 740); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settlement& s = Setup();
  Check(s.ready);
  RestoreMapSnapshot(s.game);
  // The pool's list heads are not part of the copy: rebuilt from the records put back.
  FixupBuildingArray();
  localHumanPlayer = 0;
  FuzzedDataProvider in(data, size);
  const int changes = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) Damage(in);

  // The view, laid out as its opening does.
  curDialog = DLG_SETTLEMENT;
  worldGen = in.ConsumeBool() ? 1 : 0;
  showFlatBuildings = in.ConsumeBool() ? 1 : 0;
  ResourceViewState = in.ConsumeIntegralInRange<int>(-1, 6);
  activeSettlement = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : &Ter();
  activeTerritory = kSettlementTer;
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, nullptr};
  SetActiveSurface(kPlaySurface);
  SetupBackBuf(setWorldX, setWorldY, 640, 320);
  setScrollLeft = in.ConsumeIntegralInRange<int>(-20, 20);
  setScrollTop = in.ConsumeIntegralInRange<int>(-20, 20);
  BirthSettlementSprites();
  DrawSettlement();

  for (int pos = -40; pos < 80; ++pos) {
    const tagBuilding* b = BuildingHere(pos);
    Check(b == nullptr || (b >= &building[0] && b < &building[0] + BUILDING_POOL_SIZE));
  }

  const int boxAnswer = in.ConsumeBool() ? 1 : 2;
  gameHooks.userMessage = [boxAnswer](const char*, const char*, int, int) { return boxAnswer; };
  screenStandIns = StandInRecord{};
  // The building list answers a type in the player's place, any value a driver might give.
  static int listAnswer = 0;
  listAnswer = in.ConsumeIntegralInRange<int>(-2, TOTAL_BUILDINGS + 2);
  buildingListAnswer = [](tagTer*) { return listAnswer; };

  // Nobody answers a modal screen here: any a click opens ends at its first poll.
  sessionDone = 1;
  const int steps = in.ConsumeIntegralInRange<int>(1, 16);
  for (int i = 0; i < steps && in.remaining_bytes() > 0; ++i) {
    const int x = Coordinate(in), y = Coordinate(in);
    const plat::LPARAM at = plat::MAKELPARAM(x, y);
    const plat::WPARAM keys = in.ConsumeBool() ? plat::MK_SHIFT : 0;
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
      case 0: BackWndLButtonDown(at, plat::MK_LBUTTON | keys); break;
      case 1: BackWndLButtonUp(at, 0); break;
      case 2: BackWndLButtonDblClk(at, keys); break;
      case 3: {
        // Any record of the pool as the colonists' source, used or free, or none.
        const int index = in.ConsumeIntegralInRange<int>(-1, BUILDING_POOL_SIZE - 1);
        moveLaborSourceBuilding = index < 0 ? nullptr : &building[index];
        DropLabor(x, y);
        break;
      }
      case 4:
        dropBuildingType = in.ConsumeIntegralInRange<int>(-2, TOTAL_BUILDINGS + 2);
        DropBuilding(x, y);
        break;
      case 5: DropDemolish(x, y); break;
      case 6: SelectBuilding(); break;
      case 7: DemolishBuilding(); break;
      default:
        BirthSettlementSprites();
        DrawSettlement();
        break;
    }
  }
  DrawSettlement();
  DragDropCancel();
  Check(DragDropActive() == 0);
  InitAnimArray();
  gameHooks.userMessage = nullptr;
  sessionDone = 0;
  worldGen = 0;
  fDragDropOverride = 0;
  curDialog = DLG_WORLD;
  return 0;
}
