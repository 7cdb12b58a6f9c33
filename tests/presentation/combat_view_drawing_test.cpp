// The combat view drawn with the build's sprites over the fixture settlement: its picture after
// ten rounds as a golden at 8 and 16 bits (a differing golden leaves its picture as a PNG;
// KESTRANE_PNG_FOLDER=<folder> keeps every one), and the views leaving the game's state as they
// found it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>


#include "engine/game/assertion.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/library_display_fixture.h"
#include "presentation/combat_view.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "support/battle_builder.h"
#include "support/game_state_reset.h"
#include "support/settlement_builder.h"
#include "support/state_image.h"
#include "game_surfaces_teardown.h"
#include "world_view_harness.h"

namespace combat_view_drawing_test {

constexpr int kTer = kSettlementTer;

// The fixture settlement of seat 0 stormed by seat 1 from territory 1, fought.
BATTLE* FightForTheFixtureSettlement() {
  BuildFixtureSettlement(2);
  int gid = 500;
  PlaceDefender(kTer, {.type = INFANTRY2, .owner = 0, .gid = gid++});
  PlaceDefender(kTer, {.type = ARTILLERY2, .owner = 0, .gid = gid++});
  PlaceDefender(kTer, {.type = AAV, .owner = 0, .gid = gid++});
  for (int i = 0; i < 4; ++i) PlaceInvader(kTer, {.type = INFANTRY3, .owner = 1, .gid = gid++, .from = 1});
  PlaceInvader(kTer, {.type = ARTILLERY3, .owner = 1, .gid = gid++, .from = 1});
  PlaceInvader(kTer, {.type = PLANE2, .owner = 1, .gid = gid++, .from = 1});
  PlaceInvader(kTer, {.type = GENERAL, .owner = 1, .gid = gid++, .from = 1});
  CombatResolutionPhase();
  return IsBattleHere(kTer, 0);
}

// The orderly end of a failed fatal check, in these tests: the test fails there and then.
[[noreturn]] void ThrowOnFatalCheck() { throw std::runtime_error("a fatal check failed (DEBUG.TXT says where)"); }

class CombatViewDrawing : public world_view_harness::SpriteViewTest {
 protected:
  // A box (a failed check's among them) would wait for a click that never comes: it fails the
  // test and is answered at once; a failed check then ends the test, not the program.
  void SetUp() override {
    SpriteViewTest::SetUp();
    previousShutdown_ = SetAssertShutdown(&ThrowOnFatalCheck);
    gameHooks.userMessage = [](const char* title, const char* text, int, int) {
      ADD_FAILURE() << "a box opened: " << title << ": " << text;
      return 1;
    };
  }

  // The fought world and its kept battle records go too: other drawings (the satellite map's
  // battle banners among them) must not see them.
  void TearDown() override {
    SetAssertShutdown(previousShutdown_);
    SpriteViewTest::TearDown();
    ResetCombat();
    ResetGameState();
  }

  // The view closes without a main window to paint into.
  void ReleaseViews() override {
    hMainWnd = 0;
    CloseViewCombat();
    SpriteViewTest::ReleaseViews();
  }

  // The sprite views' set-up with the play surface the play window's port.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(BeginSprites(depth));
    gpPlayOffport = dib[kPlaySurface].pOffport;
  }

  // The world fought, its planet painted, the world map current with seat 0 looking on.
  void Fight() {
    battle = FightForTheFixtureSettlement();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(PaintFixturePlanetPicture());
    localHumanPlayer = 0;
    curDialog = DLG_WORLD;
    activeTerritory = 1;
    screenLayout = 0;
  }

  // The view opened on the battle and its replay started from LocalSrand(5).
  void Replay() {
    LocalSrand(5);
    ASSERT_EQ(InitViewCombat(battle), 1);
    StartReplayBattle(battle);
    ASSERT_EQ(activeSettlement, &territory[kTer]);
  }

  uint32_t At(int x, int y) const { return world_view_harness::PlaySurfaceAt(x, y); }

  void ExpectSurfaceHash(uint64_t expected, const std::string& label) const {
    world_view_harness::ExpectPlaySurfaceHash(expected, "combat-", label);
  }

  BATTLE* battle = nullptr;
  AssertShutdown previousShutdown_ = nullptr;
};

// The fixture settlement's battle after ten rounds: the frame art and bar around the field, the
// buildings as they stood when the battle began, the warriors, shots and explosions of the
// moment.
TEST_F(CombatViewDrawing, TheFixtureSettlementsBattleAfterTenRoundsDrawsAsStored) {
  const uint64_t golden[2] = {0x5dbd27238ae84f87ull, 0x1354db5e120526e0ull};
  int slot = 0;
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    ASSERT_NO_FATAL_FAILURE(Fight());
    ASSERT_NO_FATAL_FAILURE(Replay());
    ASSERT_EQ(IsSpriteLoaded(unitStats[INFANTRY3].cmbtCritter + BattleSeatRace(1)), 1);
    while (g_currRound < 10 && IsBattleDone() == 0) UpdateCombatAnimations();
    ASSERT_EQ(g_currRound, 10u);
    RedrawBackWnd();
    ExpectSurfaceHash(golden[slot++], "10-rounds-" + std::to_string(depth));
  }
}

// Opening the settlement view, a hundred of its ticks, the combat view and a whole replay in it
// leave the game's state as it was. Only the machine-local generator moves (every visual choice
// draws from it); it is put back before the comparison.
TEST_F(CombatViewDrawing, BothViewsAndAWholeReplayLeaveTheGameAsTheyFoundIt) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Fight());
  const uint32_t local = LocalRandState();
  const StateImage before = TakeStateImage();
  curDialog = DLG_SETTLEMENT;
  activeTerritory = kTer;
  RedrawBackWnd();
  ASSERT_EQ(activeSettlement, &territory[kTer]);
  for (int i = 0; i < 100; ++i) UpdateSettlementAnims(1);
  curDialog = DLG_WORLD;
  ASSERT_NO_FATAL_FAILURE(Replay());
  for (int i = 0; i < 100; ++i) UpdateCombatAnimations();
  SkipToEndOfBattle();
  EXPECT_EQ(IsBattleDone(), 1);
  RepeatThisBattle();
  SkipToEndOfBattle();
  CloseViewCombat();
  EXPECT_NE(LocalRandState(), local);
  LocalSrand(local);
  const StateImage after = TakeStateImage();
  EXPECT_EQ(before.hash, after.hash) << FirstDifference(before, after);
}

// A manned fort's turret turns over its building: the building's picture (which shows the gun at
// rest) is drawn before the turret, so each way the turret points shows on the screen. Under the
// building, the frames would look alike but for what sticks out of the building's outline.
TEST_F(CombatViewDrawing, AMannedFortsTurretShowsOverItsBuilding) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Fight());
  ASSERT_NO_FATAL_FAILURE(Replay());
  tagAnim* turret = nullptr;
  for (WARRIOR* w = battle->pHeadWarrior; w != nullptr && turret == nullptr; w = w->pNext) {
    if (IsFort(w) && w->isAlive != 0) turret = WarriorSprite(w);
  }
  ASSERT_NE(turret, nullptr);
  // Nothing else moves between the two pictures.
  for (tagAnim* a = liveHead; a != nullptr;) {
    tagAnim* next = a->nextNode;
    if (a != turret) KillCritter(a);
    a = next;
  }
  std::vector<uint32_t> pictures[2];
  const objcel* cels[2] = {nullptr, nullptr};
  const int facings[2] = {3, 11};
  for (int i = 0; i < 2; ++i) {
    SetFrame(turret, 2 + facings[i]);
    cels[i] = turret->objcel;
    SetActiveSurface(kPlaySurface);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    DrawSettlement();
    PopActiveOffport();
    for (int y = 24; y < 424; ++y) {
      for (int x = 22; x < 622; ++x) pictures[i].push_back(At(x, y));
    }
  }
  // Where the two frames differ (both frames are the same size and place).
  ASSERT_TRUE(cels[0] != nullptr && cels[1] != nullptr && cels[0]->pixelData != nullptr && cels[1]->pixelData != nullptr);
  ASSERT_EQ(cels[0]->w, cels[1]->w);
  ASSERT_EQ(cels[0]->h, cels[1]->h);
  int framesDiffer = 0;
  for (int k = 0; k < cels[0]->w * cels[0]->h; ++k) framesDiffer += cels[0]->pixelData[k] != cels[1]->pixelData[k] ? 1 : 0;
  int differ = 0;
  for (size_t k = 0; k < pictures[0].size(); ++k) differ += pictures[0][k] != pictures[1][k] ? 1 : 0;
  ASSERT_GT(framesDiffer, 40);
  // Most of the difference shows (what stands in front of the fort may hide a little).
  EXPECT_GE(differ * 4, framesDiffer * 3) << differ << " of " << framesDiffer;
  EXPECT_LE(differ, framesDiffer);
}

}  // namespace combat_view_drawing_test
