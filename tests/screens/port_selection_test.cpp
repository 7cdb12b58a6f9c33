// The ship launch site picker ("D907") over the shipyard fixture: which territories can be picked
// beside two seas and beside none, the default choice, clicks on the small map (a sea beside the
// shipyard is taken, land and far seas are not), closing that keeps the pick, the dispatch row,
// a missing template, the game state left as it was and the screen hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/game/random.h"
#include "engine/state/building_record.h"
#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "gamelib/ui/smenu.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/satellite_map.h"
#include "presentation/world_view.h"
#include "screens/editor_dialogs.h"
#include "screens/message_box_fixture.h"
#include "screens/port_selection.h"
#include "support/game_state_reset.h"
#include "support/map_fixture.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"

namespace port_selection_test {

using screen_fixture::ScreenTest;

constexpr int32_t kChosen = 0x2;
constexpr int32_t kUnreachable = 0x4;
constexpr int kMap = 2;
constexpr int kDone = 6;
constexpr int kClose = 7;

// The territories without the unreachable mark, and those with the chosen mark.
std::vector<int> Pickable() {
  std::vector<int> out;
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    if ((territory[t].flags & kUnreachable) == 0) out.push_back(t);
  }
  return out;
}
std::vector<int> Chosen() {
  std::vector<int> out;
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    if ((territory[t].flags & kChosen) != 0) out.push_back(t);
  }
  return out;
}

class PortSelectionTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseSelectPort();
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The shipyard's world with the settlement view current on its territory and the picker's
  // choice where the buildings screen leaves it: the territory's port.
  void Begin(int seas, int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    yard = BuildShipyardWorld(seas);
    ASSERT_NE(yard, nullptr);
    activeSettlement = &territory[2];
    activeTerritory = 2;
    portNum = territory[2].port;
    portChanged = 0;
    FillPort(0);
  }

  // The middle of a tile of territory t on the open picker's map.
  static plat::POINT PointIn(int t) {
    const RECT r = ItemRect(SelectPortMenu(), kMap);
    const SatelliteScale s = SatelliteScaleFor(r.right - r.left, r.bottom - r.top, PlanetWidth(), PlanetHeight());
    for (int ty = 0; ty < PlanetHeight(); ++ty)
      for (int tx = 0; tx < PlanetWidth(); ++tx) {
        if (worldMap[ty][tx].tNum != t) continue;
        return plat::POINT{r.left + SatelliteAxisOrigin(tx, s.size, s.extras) + s.size / 2,
                           r.top + SatelliteAxisOrigin(ty, s.size, s.rowExtras) + s.size / 2};
      }
    ADD_FAILURE() << "territory " << t << " has no tile";
    return plat::POINT{-1, -1};
  }
  // Polls the open picker after a scripted action until it answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), SelectPortMenu, CheckSelectPort); }
  std::function<void()> ClickOn(int t) {
    return input->ClickAt([t] {
      const plat::POINT p = PointIn(t);
      return RECT{p.x, p.y, p.x + 1, p.y + 1};
    });
  }
  std::function<void()> ClickItem(int id) { return ClickItemOf(SelectPortMenu, id); }

  tagBuilding* yard = nullptr;
};

// Beside two seas only they can be picked; the territory's port is the default. Land, the
// settlement itself and a sea that is not beside it take no click; a neighbouring sea is taken
// once and stays taken when the picker closes, by either of its buttons.
TEST_F(PortSelectionTest, BesideTwoSeasOnlyTheyArePickedAndClosingKeepsThePick) {
  ASSERT_NO_FATAL_FAILURE(Begin(2));
  ASSERT_EQ(territory[2].port, 3);
  for (int closer : {kDone, kClose}) {
    SCOPED_TRACE(closer);
    portNum = 3;
    portChanged = 0;
    curSelTer = 0;
    territory[6].flags |= kChosen;  // a mark left by another screen
    ASSERT_EQ(InitSelectPort(), 1);
    EXPECT_EQ(curDialog, DLG_SELECT_PORT);
    EXPECT_EQ(Pickable(), (std::vector<int>{3, 4}));
    EXPECT_EQ(Chosen(), std::vector<int>{3});
    EXPECT_EQ(curSelTer, 3);
    EXPECT_EQ(hotSpot[kMapHotSpot].active, 0);
    const RECT map = ItemRect(SelectPortMenu(), kMap);
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].x, map.left);
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].w, map.right - map.left);

    for (int t : {1, 2, 5, 6}) {
      SCOPED_TRACE(t);
      EXPECT_EQ(After(ClickOn(t)), 0);
      EXPECT_EQ(portNum, 3);
      EXPECT_EQ(portChanged, 0);
      EXPECT_EQ(Chosen(), std::vector<int>{3});
    }
    EXPECT_EQ(After(ClickOn(4)), 0);
    EXPECT_EQ(portNum, 4);
    EXPECT_EQ(portChanged, 1);
    EXPECT_EQ(Chosen(), std::vector<int>{4});

    EXPECT_EQ(After(ClickItem(closer)), 1);
    EXPECT_EQ(SelectPortMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(portNum, 4);
    EXPECT_EQ(portChanged, 1);
    EXPECT_TRUE(Chosen().empty()) << "the picker's marks go with it";
    EXPECT_EQ(Pickable().size(), static_cast<size_t>(LastTerritoryNumber() + 1));
    EXPECT_EQ(hotSpot[kSatelliteHotSpot].x, kSatelliteX) << "the panel's map has its hot spot back";
  }

  // A choice no longer beside the territory gives way to the first sea that is.
  portNum = 6;
  ASSERT_EQ(InitSelectPort(), 1);
  EXPECT_EQ(Chosen(), std::vector<int>{3});
  EXPECT_EQ(portNum, 6) << "the default is only shown";
}

// Beside no sea nothing is marked pickable, no default is shown and no click is taken.
TEST_F(PortSelectionTest, BesideNoSeaNothingCanBePicked) {
  ASSERT_NO_FATAL_FAILURE(Begin(0));
  portNum = 0;
  ASSERT_EQ(InitSelectPort(), 1);
  EXPECT_TRUE(Pickable().empty());
  EXPECT_TRUE(Chosen().empty());
  EXPECT_EQ(SelectDefaultPortTerritory(), -1);
  for (int t : {1, 2, 3, 4}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(After(ClickOn(t)), 0);
    EXPECT_EQ(portNum, 0);
    EXPECT_EQ(portChanged, 0);
  }
  EXPECT_TRUE(Chosen().empty());
}

// A sea settlement beside other seas can launch into them and into its own waters; without an
// active settlement nothing can be picked.
TEST_F(PortSelectionTest, ASeaSettlementMayLaunchIntoItsOwnWaters) {
  ASSERT_NO_FATAL_FAILURE(Begin(2));
  activeSettlement = &territory[3];
  MarkReachablePorts();
  EXPECT_EQ(Pickable(), (std::vector<int>{3, 4})) << "3 itself and its neighbour 4 (2 and 5 are land)";
  activeSettlement = nullptr;
  MarkReachablePorts();
  EXPECT_TRUE(Pickable().empty());
}

// The picker is screen 6 of the dispatch: the play window's polls reach it while it is up, and a
// quick click (its press and release pumped by the poll that sees the press) acts at once, as
// does Close's key. Without its template it does not open.
TEST_F(PortSelectionTest, ThePlayWindowsPollsReachItAndWithoutItsTemplateItDoesNotOpen) {
  ASSERT_NO_FATAL_FAILURE(Begin(2));
  EXPECT_EQ(ScreenRowOf(DLG_BUILD_STRUCTURES).routines.check, nullptr);
  auto quickClickAt = [this](plat::POINT p) {
    input->MoveTo(p.x, p.y);
    CheckInterfaceDialog();
    input->Press();
    input->Release();
    return CheckInterfaceDialog();
  };
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "key" : "click");
    portChanged = 0;
    ASSERT_EQ(InitSelectPort(), 1);
    quickClickAt(PointIn(4));
    EXPECT_EQ(portNum, 4);
    EXPECT_EQ(portChanged, 1);
    if (key) {
      input->Key(plat::VK_ESCAPE);
      EXPECT_EQ(CheckInterfaceDialog(), 1);
    } else {
      const RECT r = ItemRect(SelectPortMenu(), kDone);
      EXPECT_EQ(quickClickAt(plat::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), 1);
    }
    EXPECT_EQ(SelectPortMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
  TearDown();
  SetUp();
  ASSERT_NO_FATAL_FAILURE(Begin(2, 16, /*withLibrary=*/false));
  EXPECT_EQ(InitSelectPort(), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(SelectPortMenu(), nullptr);
}

// Opening, 100 polls, a pick and closing change nothing of the game, the picker's marks on the
// territories included: the pick itself is only portNum, which the buildings screen sends as a
// command.
TEST_F(PortSelectionTest, OpeningAndClosingLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin(2));
  const StateImage before = TakeStateImage();
  const uint32_t localGenerator = LocalRandState();
  ASSERT_EQ(InitSelectPort(), 1);
  for (int i = 0; i < 100; ++i) CheckSelectPort();
  EXPECT_EQ(After(ClickOn(4)), 0);
  EXPECT_EQ(After(ClickItem(kClose)), 1);
  LocalSrand(localGenerator);
  EXPECT_EQ(portNum, 4);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// The picker over the generated planet with its picture and borders: a land territory of the
// local seat beside the sea, its sea neighbour picked, at 8 and 16 bits.
TEST_F(PortSelectionTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "port-selection-8", 0x3717eec68c257efdull}, {16, "port-selection-16", 0x425ab3628a9901ebull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Start(c.depth));
    const MapFixture fixture = BuildMapFixture(20);
    _3DBorderStyle = 1;
    // The first land territory beside the fixture's sea, and that sea.
    int land = 0;
    for (int t = 1; t <= LastTerritoryNumber() && land == 0; ++t) {
      if (territory[t].baseTerrain != 0 && IsConnected(territory[t], fixture.sea)) land = t;
    }
    ASSERT_NE(land, 0);
    activeSettlement = &territory[land];
    portNum = 0;
    FillPort(0);
    ASSERT_EQ(InitSelectPort(), 1);
    const std::vector<int> pickable = Pickable();
    ASSERT_FALSE(pickable.empty());
    EXPECT_EQ(After(ClickOn(fixture.sea)), 0);
    EXPECT_EQ(portNum, fixture.sea);
    InvalidateSelectPort();
    DrawSelectPort();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace port_selection_test
