// The taxes screen over the fixture planet's world map (seat 0 local, owning its home and a second
// territory; seat 1's home next to them): the radio items it opens on, the rates tried out and
// put back, the commands OK sends, clicks on the satellite map, help, what it leaves unchanged,
// the phase's end with the screen open, and its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "engine/economy/logistics.h"
#include "engine/game/scenario_status.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/world/map.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/turn_phase.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"
#include "presentation/world_view_harness.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"
#include "screens/taxes.h"
#include "support/command_recorder.h"
#include "support/state_image.h"

namespace taxes_test {

using world_view_harness::MapViewTest;

class TaxesScreen : public MapViewTest {
 protected:
  void ReleaseViews() override {
    CloseTaxes();
    gpPlayOffport = nullptr;
    hWorldMap = 0;
    hMainWnd = 0;
  }

  // The planet on the world map at depth, seat 0's home active, every rate at its fixture value
  // unless a test sets others before opening.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(MapViewTest::Begin(depth));
    gpPlayOffport = dib[kPlaySurface].pOffport;
    hWorldMap = window;
    localHumanPlayer = 0;
    human = &player[0];
    activeTerritory = fixture.home[0];
    curDialog = DLG_WORLD;
  }

  static SMenu* Menu() { return TaxesMenu(); }

  static RECT ItemRect(int id) {
    RECT r{};
    if (SMenuItem* item = FindSMenuItemID(Menu(), id)) GetSMenuItemGlobalRect(item, &r);
    return r;
  }
  // A click on an item, completed by the screen's own poll through the screen table.
  void Click(int id) { input->ClickPolled(ItemRect(id), CheckInterfaceDialog); }

  static std::string ItemText(int id) {
    const SMenuItem* item = FindSMenuItemID(Menu(), id);
    return item != nullptr && item->itemText != nullptr ? std::string(item->itemText) : std::string();
  }
  static bool Checked(int id) { return SendSMenuItemMessage(Menu(), id, SM_BY_ID, SMM_IS_CHECKED, 0, 0) != 0; }
  // The checked items among first..last.
  static std::vector<int> CheckedOf(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
      if (Checked(id)) ids.push_back(id);
    return ids;
  }

  static std::string Name(int t) { return std::string(territory[t].name, strnlen(territory[t].name, TERRITORY_NAME_SIZE)); }

  // A tile of territory t.
  static void TileOf(int t, int* x, int* y) {
    for (int ty = 0; ty < world.h; ++ty)
      for (int tx = 0; tx < world.w; ++tx)
        if (TileOwner(tx, ty) == t) {
          *x = tx;
          *y = ty;
          return;
        }
    ADD_FAILURE() << "territory " << t << " has no tile";
  }

  // Every real territory seat 0 holds, in number order.
  static std::vector<int> OwnedBySeat0() {
    std::vector<int> owned;
    for (int t = 1; t <= LastTerritoryNumber(); ++t)
      if (IsRealTerritory(territory[t]) && territory[t].owner == 0) owned.push_back(t);
    return owned;
  }

  static int V(int v) { return v; }
};

// The radio items follow the seat's level and the active territory's adjustment, one checked in
// each family; the labels are the levels' names.
TEST_F(TaxesScreen, OpensOnTheSeatsLevelAndTheTerritorysAdjustment) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  struct Case {
    int rate, local;
    int globalItem, localItem;
    const char* label;
  };
  const Case cases[] = {
      {3, 0, 10, 14, "Moderate Taxes"}, {0, -1, 7, 13, "No Taxes"},    {1, 1, 8, 15, "Minimal Taxes"},
      {2, 0, 9, 14, "Light Taxes"},     {4, -1, 11, 13, "Heavy Taxes"}, {5, 1, 12, 15, "Oppressive Taxes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    player[0].taxRate = static_cast<int8_t>(c.rate);
    territory[fixture.home[0]].localTax = static_cast<int8_t>(c.local);
    ASSERT_EQ(InitTaxes(), 1);
    EXPECT_EQ(curDialog, DLG_TAXES);
    EXPECT_EQ(taxesScreen.oldTempDialog, DLG_WORLD);
    EXPECT_EQ(CheckedOf(TAX_GLOBAL_FIRST, TAX_GLOBAL_LAST), std::vector<int>{c.globalItem});
    EXPECT_EQ(CheckedOf(TAX_LOCAL_REDUCED, TAX_LOCAL_INCREASED), std::vector<int>{c.localItem});
    EXPECT_EQ(ItemText(c.globalItem), c.label);
    EXPECT_EQ(InitTaxes(), 0) << "a second opening would lose the screen below";
    CloseTaxes();
    EXPECT_EQ(curDialog, DLG_WORLD);
    EXPECT_EQ(Menu(), nullptr);
  }
  EXPECT_EQ(ItemText(TAX_LOCAL_REDUCED), "") << "closed, nothing to read";
  player[0].taxRate = 3;
  ASSERT_EQ(InitTaxes(), 1);
  EXPECT_EQ(ItemText(TAX_LOCAL_REDUCED), "Reduced Taxes");
  EXPECT_EQ(ItemText(TAX_LOCAL_STANDARD), "Standard Taxes");
  EXPECT_EQ(ItemText(TAX_LOCAL_INCREASED), "Increased Taxes");
  EXPECT_EQ(ItemText(16), "Local Tax Adjustment");
  EXPECT_EQ(ItemText(2), "Set Tax Rates");
}

// The texts as they read: the race's title, the territory's name and both figure blocks, numbers
// with thousands separators and the army's upkeep as a cost.
TEST_F(TaxesScreen, TheFigureTextsReadAsPinned) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  player[0].taxRate = 4;
  player[0].race = HUMAN;
  territory[fixture.home[0]].localTax = 1;
  territory[fixture.home[0]].trade = 12345;
  ASSERT_EQ(InitTaxes(), 1);
  EXPECT_EQ(ItemText(TAX_TITLE), "Human Colony's Global Tax Rate");
  EXPECT_EQ(ItemText(TAX_TERRITORY_NAME), Name(fixture.home[0]));
  EXPECT_EQ(ItemText(TAX_COLONY_FIGURES), ColonyTaxFigures(0));
  EXPECT_EQ(ItemText(TAX_TERRITORY_FIGURES), TerritoryTaxFigures(0, fixture.home[0]));
  EXPECT_EQ(ColonyTaxFigures(0),
            "Morale Effect\t\t-10\r\nTax Revenue\t\t\t97 Cr.\r\nTrade Revenue\t\t0 Cr.\r\n"
            "Troop Upkeep\t\t-109 Cr.");
  // The colony's revenue is its territories' together, its upkeep the army's.
  int taxes = 0;
  for (int t : OwnedBySeat0()) taxes += CalcTaxes(&player[0], &territory[t]);
  EXPECT_EQ(taxes, 97);
  EXPECT_EQ(CalcUpkeep(0), 109);
  EXPECT_EQ(TerritoryTaxFigures(0, fixture.home[0]),
            "Morale Effect\t\t-15\r\nTax Revenue\t\t\t50 Cr.\r\nTrade Revenue\t\t12,345 Cr.");
  // Out of range: nothing rather than a record past the tables.
  EXPECT_EQ(ColonyTaxFigures(NUM_SEATS), "");
  EXPECT_EQ(TerritoryTaxFigures(0, NUM_TERRITORY_RECORDS), "");
  player[0].taxRate = 9;  // no level of the table
  EXPECT_EQ(ColonyTaxFigures(0).substr(0, 18), "Morale Effect\t\t-15");
}

// Choices are tried out on the records and the figures follow them; Cancel puts back what the
// screen changed, in every territory it touched, and leaves a rate another seat's command set
// meanwhile. Nothing is sent.
TEST_F(TaxesScreen, OppressiveThenCancelPutsEveryRateBack) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int home = fixture.home[0], second = fixture.second, enemy = fixture.home[1];
  player[0].taxRate = 3;
  territory[home].localTax = 0;
  territory[second].localTax = -1;
  territory[enemy].localTax = 0;
  CommandRecorder recorder;
  ASSERT_EQ(InitTaxes(), 1);

  Click(12);
  EXPECT_EQ(V(player[0].taxRate), 5);
  EXPECT_EQ(CheckedOf(TAX_GLOBAL_FIRST, TAX_GLOBAL_LAST), std::vector<int>{12});
  EXPECT_EQ(ItemText(TAX_COLONY_FIGURES).substr(0, 18), "Morale Effect\t\t-15");
  Click(TAX_LOCAL_INCREASED);
  EXPECT_EQ(V(territory[home].localTax), 1);
  int x = 0, y = 0;
  TileOf(second, &x, &y);
  TaxesSetNewTerritory(x, y);
  ASSERT_EQ(activeTerritory, second);
  EXPECT_EQ(CheckedOf(TAX_LOCAL_REDUCED, TAX_LOCAL_INCREASED), std::vector<int>{TAX_LOCAL_REDUCED});
  Click(TAX_LOCAL_STANDARD);
  EXPECT_EQ(V(territory[second].localTax), 0);
  // Seat 1 sets its own territory's rate meanwhile, by command.
  _SetLocalTaxRate(1, enemy, 1);

  input->ClickPolled(ItemRect(TAX_CANCEL), [] {
    const int answer = CheckInterfaceDialog();
    if (answer != 0) {
      EXPECT_EQ(answer, TAX_CANCEL);
    }
    return answer;
  });
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(V(player[0].taxRate), 3);
  EXPECT_EQ(V(territory[home].localTax), 0);
  EXPECT_EQ(V(territory[second].localTax), -1);
  EXPECT_EQ(V(territory[enemy].localTax), 1) << "another seat's rate is not the screen's to restore";
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
}

// Between the screen's choices and Cancel, commands every machine runs change the records the
// screen wrote: whatever they left stands, since putting the opening value back on this machine
// alone would part it from the others. Only a rate that still holds the screen's value, in a
// territory the seat still holds, goes back.
struct AfterChoice {
  const char* name;
  void (*meanwhile)(int home);
  int rate, homeOwner, homeLocal;  // after Cancel
};
void PrintTo(const AfterChoice& c, std::ostream* os) { *os << c.name; }

class TaxesCancelAfterCommands : public TaxesScreen, public ::testing::WithParamInterface<AfterChoice> {};

TEST_P(TaxesCancelAfterCommands, LeaveWhatCommandsSet) {
  const AfterChoice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int home = fixture.home[0];
  player[0].taxRate = 2;
  territory[home].localTax = -1;
  CommandRecorder recorder;
  ASSERT_EQ(InitTaxes(), 1);
  Click(12);
  Click(TAX_LOCAL_INCREASED);
  ASSERT_EQ(V(player[0].taxRate), 5);
  ASSERT_EQ(V(territory[home].localTax), 1);
  c.meanwhile(home);
  Click(TAX_CANCEL);
  ASSERT_EQ(Menu(), nullptr);
  EXPECT_EQ(V(player[0].taxRate), c.rate);
  EXPECT_EQ(V(territory[home].owner), c.homeOwner);
  EXPECT_EQ(V(territory[home].localTax), c.homeLocal);
  EXPECT_TRUE(recorder.Sent(0, CMD_SET_TAX).empty());
  EXPECT_TRUE(recorder.Sent(0, CMD_SET_LOCAL_TAX).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Taxes, TaxesCancelAfterCommands,
    ::testing::Values(
        AfterChoice{"nothing", [](int) {}, 2, 0, -1},
        // The seat's own commands, sent before the screen opened, run late.
        AfterChoice{"own_commands", [](int home) { _SetTaxRate(0, 1); _SetLocalTaxRate(0, home, 0); }, 1, 0, 0},
        // Seat 1 takes the territory and sets the very value the screen had written.
        AfterChoice{"taken_and_set", [](int home) { SetNewTerritoryOwner(&territory[home], 1); _SetLocalTaxRate(1, home, 1); },
                    2, 1, 1},
        AfterChoice{"abandoned", [](int home) { SetNewTerritoryOwner(&territory[home], OWNER_NONE); }, 2, OWNER_NONE, 0}),
    [](const ::testing::TestParamInfo<AfterChoice>& info) { return std::string(info.param.name); });

// OK sends the global level, then one local rate for every territory the seat holds, unchanged
// ones too, and none for another seat's.
TEST_F(TaxesScreen, OkSendsTheLevelAndOneLocalRatePerOwnedTerritory) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int home = fixture.home[0];
  player[0].taxRate = 1;
  for (int t = 1; t <= LastTerritoryNumber(); ++t) territory[t].localTax = 0;
  const std::vector<int> owned = OwnedBySeat0();
  ASSERT_GE(owned.size(), 2u);
  CommandRecorder recorder;
  ASSERT_EQ(InitTaxes(), 1);
  Click(11);
  Click(TAX_LOCAL_REDUCED);
  Click(TAX_OK);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);

  const std::vector<RecordedCommand> global = recorder.Sent(0, CMD_SET_TAX);
  ASSERT_EQ(global.size(), 1u) << recorder.Listing();
  EXPECT_EQ(global[0].item, 4);
  const std::vector<RecordedCommand> local = recorder.Sent(0, CMD_SET_LOCAL_TAX);
  ASSERT_EQ(local.size(), owned.size()) << recorder.Listing();
  for (size_t i = 0; i < owned.size(); ++i) {
    SCOPED_TRACE(owned[i]);
    EXPECT_EQ(local[i].item, owned[i]);
    EXPECT_EQ(static_cast<int16_t>(local[i].data[0]), owned[i] == home ? -1 : 0);
  }
  EXPECT_EQ(recorder.commands().size(), owned.size() + 1) << "no other seat's command";
  EXPECT_EQ(recorder.commands()[0].code, CMD_SET_TAX) << "the level first";
  // The rates stand as chosen.
  EXPECT_EQ(V(player[0].taxRate), 4);
  EXPECT_EQ(V(territory[home].localTax), -1);
}

// A click on the satellite map selects one of the seat's territories (the map centres on it);
// another seat's land or a tile off the planet changes nothing.
TEST_F(TaxesScreen, OnlyTheSeatsOwnTerritoriesAreSelectedFromTheMap) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int home = fixture.home[0], second = fixture.second, enemy = fixture.home[1];
  territory[second].localTax = 1;
  ASSERT_EQ(InitTaxes(), 1);
  CommandRecorder recorder;
  const int left = scrollLeft, top = scrollTop;
  int x = 0, y = 0;
  TileOf(enemy, &x, &y);
  TaxesSetNewTerritory(x, y);
  TaxesSetNewTerritory(-1, 3);
  TaxesSetNewTerritory(world.w + 5, 0);
  EXPECT_EQ(activeTerritory, home);
  EXPECT_EQ(ItemText(TAX_TERRITORY_NAME), Name(home));
  EXPECT_EQ(CheckedOf(TAX_LOCAL_REDUCED, TAX_LOCAL_INCREASED), std::vector<int>{TAX_LOCAL_STANDARD});
  EXPECT_EQ(V(scrollLeft), left);
  EXPECT_EQ(V(scrollTop), top);
  // A local choice now still goes to the seat's own territory.
  Click(TAX_LOCAL_INCREASED);
  EXPECT_EQ(V(territory[home].localTax), 1);
  EXPECT_EQ(V(territory[enemy].localTax), 0);

  TileOf(second, &x, &y);
  TaxesSetNewTerritory(x, y);
  EXPECT_EQ(activeTerritory, second);
  EXPECT_EQ(curDialog, DLG_TAXES);
  EXPECT_EQ(ItemText(TAX_TERRITORY_NAME), Name(second));
  EXPECT_EQ(ItemText(TAX_TERRITORY_FIGURES), TerritoryTaxFigures(0, second));
  EXPECT_EQ(CheckedOf(TAX_LOCAL_REDUCED, TAX_LOCAL_INCREASED), std::vector<int>{TAX_LOCAL_INCREASED});
  EXPECT_TRUE(recorder.commands().empty());
  // Closed, the screen takes no click.
  CloseTaxes();
  TileOf(home, &x, &y);
  TaxesSetNewTerritory(x, y);
  EXPECT_EQ(activeTerritory, second);
}

// Over the settlement view the click changes the view to the seat's territory instead; the world
// map stays where it was, and another seat's land opens nothing.
TEST_F(TaxesScreen, OverTheSettlementViewTheClickChangesTheSettlement) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int second = fixture.second, enemy = fixture.home[1];
  curDialog = DLG_SETTLEMENT;
  std::vector<std::vector<int>> opened;
  windowHooks.initSettlementView = [&](int, int x, int y) { opened.push_back({x, y}); };
  ASSERT_EQ(InitTaxes(), 1);
  EXPECT_EQ(taxesScreen.oldTempDialog, DLG_SETTLEMENT);
  const int left = scrollLeft, top = scrollTop;
  int x = 0, y = 0;
  TileOf(enemy, &x, &y);
  TaxesSetNewTerritory(x, y);
  EXPECT_TRUE(opened.empty());
  TileOf(second, &x, &y);
  TaxesSetNewTerritory(x, y);
  const TILE* tile = SettlementMapTile(territory[second]);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(opened, (std::vector<std::vector<int>>{{TileColumn(tile), TileRow(tile)}}));
  EXPECT_EQ(activeTerritory, second);
  EXPECT_EQ(ItemText(TAX_TERRITORY_NAME), Name(second));
  EXPECT_EQ(V(scrollLeft), left);
  EXPECT_EQ(V(scrollTop), top);
  CloseTaxes();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  windowHooks.initSettlementView = nullptr;
}

// Help opens the browser at "Taxation" and comes back to the screen.
TEST_F(TaxesScreen, HelpOpensTaxation) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_EQ(InitTaxes(), 1);
  helpBrowserRecord = HelpBrowserRecord{};
  input->AfterPolls(1, [] { sessionDone = 1; });
  Click(TAX_HELP);
  sessionDone = 0;
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  ASSERT_NE(FindHelpPage("Taxation"), nullptr);
  EXPECT_EQ(helpBrowserRecord.lastNode, FindHelpPage("Taxation"));
  EXPECT_EQ(curDialog, DLG_TAXES);
  EXPECT_NE(Menu(), nullptr);
}

// Opening, a hundred polls, every choice and Cancel leave the game as it was.
TEST_F(TaxesScreen, OpeningChoicesAndCancelLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  player[0].taxRate = 2;
  territory[fixture.home[0]].localTax = -1;
  const StateImage before = TakeStateImage();
  ASSERT_EQ(InitTaxes(), 1);
  for (int i = 0; i < 100; ++i) CheckInterfaceDialog();
  for (int id = TAX_GLOBAL_FIRST; id <= TAX_LOCAL_INCREASED; ++id) Click(id);
  Click(TAX_CANCEL);
  ASSERT_EQ(Menu(), nullptr);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// The clock ends the turn while the screen is open with tried-out rates: the phase closes it as
// Cancel before the turn goes on, so the seat's rates are those of every other machine; nothing
// but the turn's end was sent.
TEST_F(TaxesScreen, ATurnEndedByTheClockLeavesTheOpeningRates) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int home = fixture.home[0], second = fixture.second;
  numPlayers = 2;
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  player[1].controller = CONTROLLER_REMOTE_HUMAN;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s >= 2) player[s].controller = CONTROLLER_EMPTY;
    player[s].turnFinished = 0;
  }
  gameMaster = 0;
  gameTurn = 1;  // no turn-start event log
  gameHooks = GameHooks{};
  player[0].taxRate = 2;
  territory[home].localTax = 0;
  territory[second].localTax = 1;

  ASSERT_EQ(InitTaxes(), 1);
  Click(12);
  Click(TAX_LOCAL_REDUCED);
  ASSERT_EQ(V(player[0].taxRate), 5);
  ASSERT_EQ(V(territory[home].localTax), -1);

  CommandRecorder recorder;
  autoTimer = 1;
  autoTimerClock = 60;
  updateAnims = 1;
  StartAutoTimer(autoTimerClock);
  // The play window's tick, the clock run out; and a backstop should the phase not end.
  input->AfterPolls(3, [this] {
    EXPECT_EQ(curDialog, DLG_TAXES) << "the screen is up while the phase runs";
    Step(61000);
    BackWndTimer();
  });
  input->AfterPolls(200, [] {
    ADD_FAILURE() << "the phase never ended";
    sessionDone = 1;
  });
  EmpireControlPhase();
  EXPECT_EQ(sessionDone, 0);
  EXPECT_EQ(V(player[0].turnFinished), 1);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(V(player[0].taxRate), 2);
  EXPECT_EQ(V(territory[home].localTax), 0);
  EXPECT_EQ(V(territory[second].localTax), 1);
  EXPECT_TRUE(recorder.Sent(0, CMD_SET_TAX).empty());
  EXPECT_TRUE(recorder.Sent(0, CMD_SET_LOCAL_TAX).empty());
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u) << recorder.Listing();
  autoTimer = 0;
  updateAnims = 0;
  sessionDone = 0;
}

// --- the picture ---------------------------------------------------------------------------------

class TaxesScreenPicture : public TaxesScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TaxesScreenPicture, OverTheWorldMap) {
  const int depth = GetParam();
  ASSERT_NO_FATAL_FAILURE(Begin(depth));
  player[0].taxRate = 3;
  player[0].race = HUMAN;
  territory[fixture.home[0]].localTax = 1;
  territory[fixture.home[0]].trade = 12345;
  RedrawWorldMap();
  ASSERT_EQ(InitTaxes(), 1);
  DrawTaxes();
  world_view_harness::ExpectPlaySurfaceHash(depth == 8 ? 0x48820503bc55a828ull : 0x0c5fea499b36c864ull, "taxes-" + std::to_string(depth) + "-",
                                            "screen");
}

INSTANTIATE_TEST_SUITE_P(Depths, TaxesScreenPicture, ::testing::Values(8, 16));

}  // namespace taxes_test
