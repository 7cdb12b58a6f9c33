// Drawing is only looking: every world map view, the satellite map in each mode and the main
// panel, drawn over and over on the fixture planet, leave the game records, the kept battles and
// both generators (the game's and the battles') exactly as they were.
#include <gtest/gtest.h>

#include <string>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/military/battle_simulation.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"
#include "support/game_state_reset.h"
#include "support/generator_state.h"
#include "support/map_fixture.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace map_views_state_test {

class MapViewsState : public GfxDisplayTest {
 protected:
  void TearDown() override {
    Finish();
    GfxDisplayTest::TearDown();
  }

  void Finish() {
    if (gpMainInterface != nullptr) CloseMainInterface();
    EndSatelliteView();
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    UnloadAllSprites();
    ShutdownGLFont();
    ShutdownKvLibProcessing();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    hMainWnd = 0;
    hWorldMap = 0;
    hPalApp = nullptr;
    hPalOld = nullptr;
    mainWndHDC = nullptr;
    ResetDrawingState();
  }
};

StateImage ImageWithBattles() {
  StateImage image = TakeStateImage();
  AppendKeptBattles(image);
  return image;
}

TEST_F(MapViewsState, DrawingEveryViewAndThePanelLeavesTheGameAsFound) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    Start(depth);
    SetOffscreenAllocation(8);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    hWorldMap = window;
    GetSysColors();
    // The planet before the panel exists (generation disables the panel).
    const MapFixture fixture = BuildMapFixture(40);
    RealizeWorldPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    SetActiveSurface(kPlaySurface);
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr) << "the build writes game/kestkav.cam";
    PreloadSprites();
    TempFolder folder;
    ASSERT_TRUE(MapFixtureSprites(folder.path()));
    SetLocalRoadLevel(2);
    curDialog = DLG_WORLD;
    screenLayout = 0;
    ASSERT_NE(InitMainInterface(), 0);
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
    InitSatelliteView(0);
    for (int t = 1; t <= LastTerritoryNumber(); ++t) territory[t].debug = static_cast<int16_t>(t % 7);
    // Seeded away from their start, so that a draw from either would show.
    MySrand(12345);
    CombatSRand(678);

    const StateImage before = ImageWithBattles();
    const GeneratorState game = SaveGenerator();
    const int32_t battle = g_combatSeed;
    for (int pass = 0; pass < 100; ++pass) {
      resourcesVisible = pass % 2;
      _3DBorderStyle = pass % 3;
      // The flat map, then the relief, each scrolled somewhere else each pass.
      worldMapMode = 0;
      InitWorldView(0);
      scrollLeft = pass % (scrollRight + 1);
      scrollTop = pass % (scrollBottom + 1);
      DrawWorld();
      worldMapMode = 1;
      Init3DWorldView();
      _3DScrollLeft = _3DMinScrollX + pass % (_3DMaxScrollX - _3DMinScrollX + 1);
      _3DScrollTop = pass % (_3DMaxScrollY + 1);
      Draw3DWorld();
      // The satellite map in each of its modes (the debug mode shows the numbers the computer
      // players' debug aids wrote, which is their doing, not the map's).
      for (int mode = SAT_MODE_PANEL; mode <= SAT_MODE_TERRAIN; ++mode) {
        satelliteMode = mode;
        DrawSatellite();
      }
      satelliteMode = SAT_MODE_PANEL;
      // The whole play window and the panel.
      RedrawBackWnd();
      InvalidateMainInterface();
      DrawMainInterface();
    }
    const StateImage after = ImageWithBattles();
    EXPECT_EQ(FirstDifference(before, after), "");
    EXPECT_EQ(after.hash, before.hash);
    EXPECT_TRUE(SaveGenerator() == game);
    EXPECT_EQ(g_combatSeed, battle);
    EXPECT_GT(fixture.battle, 0) << "the fixture keeps a battle";

    Finish();
    ResetGameState();
  }
}

}  // namespace map_views_state_test
