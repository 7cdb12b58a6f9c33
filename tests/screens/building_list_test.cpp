// The building list ("D902") over the settlement fixture: which types a land or sea territory
// offers (in play and in the editor, with and without a platform, in a campaign without
// aircraft), the payable-only list and every type, the price lines and their colours, the tasks
// and upkeep, a refused choice explained with the list kept open, an empty list, the answers of a
// whole run through scripted clicks, a missing template, the game state left untouched and the
// screen hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/building_record.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "screens/building_list.h"
#include "screens/help_browser.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "support/game_state_reset.h"
#include "support/message_box_recorder.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"

namespace building_list_test {

using screen_fixture::ScreenTest;

constexpr int kSea = 3;

int TextColour(int id) {
  const SMenuItem* item = FindSMenuItemID(BuildingListMenu(), id);
  return item != nullptr ? static_cast<int>(item->fontForeColor[0]) : -1;
}
std::string Text(int id) {
  const SMenuItem* item = FindSMenuItemID(BuildingListMenu(), id);
  return item != nullptr && item->itemText != nullptr ? item->itemText : "";
}
std::vector<int> Listed() {
  int types[64] = {};
  const int n = BuildingListEntries(types, 64);
  return std::vector<int>(types, types + std::min(n, 64));
}
// The selected row, -1 for none.
int SelectedRow() {
  const int row = SendSMenuItemMessage(BuildingListMenu(), kBuildingListList, SM_BY_ID, SMM_FIND_SELECTED, 0, 0);
  return row >= 0 && row < static_cast<int>(Listed().size()) ? row : -1;
}

struct Line {
  std::string text;
  int colour;
  bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os) { *os << '"' << l.text << "\" " << l.colour; }
// The price lines from 14 on, up to the first empty one.
std::vector<Line> CostLines() {
  std::vector<Line> lines;
  for (int id = kBuildingListFirstCost; id <= kBuildingListLastCost && !Text(id).empty(); ++id) {
    lines.push_back({Text(id), TextColour(id)});
  }
  return lines;
}
std::vector<std::string> Tasks() {
  std::vector<std::string> tasks;
  for (int id = kBuildingListFirstTask; id <= kBuildingListLastTask; ++id) tasks.push_back(Text(id));
  return tasks;
}

class BuildingListTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseBuildingList();
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The settlement (territory 2, seat 0) with 1000 credits; its own stock holds 100 tons of wood
  // and nothing else, territory 1 (made seat 0's too) 200 tons of iron and 100 KW of energy.
  void Begin(int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    settlement = BuildScreenSettlement();
    player[0].materials[CREDITS] = 1000;
    territory[1].owner = 0;
    for (int t : {1, kSettlementTer}) {
      for (int m = FOOD; m < TOTAL_MATERIALS; ++m) territory[t].materials[m] = 0;
    }
    territory[kSettlementTer].materials[WOOD] = 100;
    territory[1].materials[IRON] = 200;
    territory[1].materials[ENERGY] = 100;
    FillPort(0);
  }

  // Polls the open list after a scripted action until it answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), BuildingListMenu, CheckBuildingList); }
  std::function<void()> ClickItem(int id) { return ClickItemOf(BuildingListMenu, id); }
  std::function<void()> ClickEntry(int index) {
    return input->ClickAt([index] {
      const RECT r = ListLineRect(BuildingListMenu(), kBuildingListList, index);
      return RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    });
  }
  // Selects type's row as the arrow keys would, scrolled into view; false when it is not listed.
  static bool Select(int type) {
    const std::vector<int> listed = Listed();
    const auto at = std::find(listed.begin(), listed.end(), type);
    if (at == listed.end()) return false;
    const int row = static_cast<int>(at - listed.begin());
    SendSMenuItemMessage(BuildingListMenu(), kBuildingListList, SM_BY_ID, SMM_SUB_SELECT, row, 0);
    SendSMenuItemMessage(BuildingListMenu(), kBuildingListList, SM_BY_ID, SMM_SCROLL_VIEW, 0, row);
    return true;
  }
  void Backstop() {
    input->AfterPolls(400, [] {
      ADD_FAILURE() << "the list was never answered";
      sessionDone = 1;
    });
  }

  ScreenSettlement settlement;
};

// Every type that may stand in the territory, payable or not: the rules of land and sea, of the
// editor and of a campaign without aircraft.
TEST_F(BuildingListTest, EachTerritoryListsTheTypesThatMayStandThere) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  territory[kSea].owner = 0;
  auto everything = [](tagTer* t) {
    EXPECT_EQ(InitBuildingList(t), 1);
    building_list::SwitchFocus();
    EXPECT_FALSE(BuildingListBuildableOnly());
    const std::vector<int> listed = Listed();
    CloseBuildingList();
    return listed;
  };
  auto range = [](int first, int last, std::function<bool(int)> keep) {
    std::vector<int> types;
    for (int type = first; type <= last; ++type) {
      if (keep(type)) types.push_back(type);
    }
    return types;
  };

  // On land in play: 1 to 44 but the upgrades-only types, SeaHab and whatever stands only at sea.
  const std::vector<int> land = everything(settlement.ter);
  EXPECT_EQ(land, range(1, 44, [](int type) {
              return type != HOUSING2 && type != HOUSING3 && type != CULTURE2 && CanBuildOnlyOnSea(type) == 0;
            }));
  for (int type : land) EXPECT_EQ(CanBuildOnlyOnSea(type), 0) << type;

  // At sea in play: what stands on a platform, SeaHab aside.
  EXPECT_EQ(everything(&territory[kSea]), range(1, 44, [](int type) {
              return type != SEA_HOUSING && CanBuildOnPlatform(type) != 0;
            }));

  // In the editor on land: every type of land, shrines and upgrades included.
  worldGen = 1;
  EXPECT_EQ(everything(settlement.ter), range(1, 47, [](int type) {
              return type != SEA_HOUSING && CanBuildOnlyOnSea(type) == 0;
            }));
  // In the editor at sea without a platform: the platform and the sea shrine only; with one,
  // the platform's buildings as well.
  EXPECT_EQ(everything(&territory[kSea]), (std::vector<int>{SEA_PLATFORM, SEA_SHRINE}));
  ASSERT_NE(PlaceSeaPlatform(kSea, 24), nullptr);
  ASSERT_EQ(CountBuildingType(&territory[kSea], SEA_PLATFORM), 1);
  EXPECT_EQ(everything(&territory[kSea]), range(1, 47, [](int type) {
              return type != SEA_HOUSING &&
                     (CanBuildOnPlatform(type) != 0 || type == SEA_PLATFORM || type == SEA_SHRINE);
            }));
  worldGen = 0;

  // A campaign without aircraft lists no air building.
  CampaignGameNumber = 1;
  fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;
  const std::vector<int> grounded = everything(settlement.ter);
  for (int type : {AIRPORT1, AIRPORT2, FORTBLDG4, MISSILEBLDG1, MISSILEBLDG2}) {
    EXPECT_EQ(std::count(grounded.begin(), grounded.end(), type), 0) << type;
  }
  EXPECT_EQ(grounded.size() + 5, land.size());
  fCampaignFeaturesFlags = 0;
}

// The list opens on what can be built now; the toggle lists every type and back. With nothing
// payable the list is empty, nothing is selected and build answers no type.
TEST_F(BuildingListTest, TheListOpensOnWhatCanBeBuiltAndNothingPayableLeavesItEmpty) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  ASSERT_EQ(InitBuildingList(settlement.ter), 1);
  EXPECT_EQ(curDialog, DLG_BUILD_STRUCTURES);
  EXPECT_TRUE(BuildingListBuildableOnly());
  const std::vector<int> payable = Listed();
  ASSERT_FALSE(payable.empty());
  for (int type : payable) EXPECT_EQ(CanBuild(type, settlement.ter), 0) << type;
  EXPECT_EQ(BuildingListCurrentType(), payable.front());
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Text(kBuildingListName), buildingStats[payable.front()].name);
  // A second opening over the open list is refused and keeps it.
  EXPECT_EQ(InitBuildingList(nullptr), 0);
  EXPECT_EQ(Listed(), payable);

  EXPECT_EQ(After(ClickItem(kBuildingListShowAll)), kBuildingListShowAll);
  const std::vector<int> all = Listed();
  EXPECT_GT(all.size(), payable.size());
  EXPECT_TRUE(std::includes(all.begin(), all.end(), payable.begin(), payable.end()));
  EXPECT_EQ(After(ClickItem(kBuildingListShowAll)), kBuildingListShowAll);
  EXPECT_EQ(Listed(), payable);
  CloseBuildingList();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  // No credits: nothing can be built.
  player[0].materials[CREDITS] = 0;
  ASSERT_EQ(InitBuildingList(settlement.ter), 1);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(BuildingListCurrentType(), 0);
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_EQ(Text(kBuildingListName), "");
  EXPECT_EQ(Text(kBuildingListCredits), "");
  EXPECT_EQ(Text(kBuildingListUpkeep), "");
  EXPECT_EQ(After(ClickItem(kBuildingListBuild)), kBuildingListBuild);
  EXPECT_EQ(BuildingListMenu(), nullptr);
  EXPECT_EQ(BuildingListCurrentType(), 0);

  // The whole run answers 0 too.
  Backstop();
  input->AfterPolls(2, ClickItem(kBuildingListBuild));
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The price lines of the highlighted type, each in its colour: 48 held here (iron by the metals'
// worth), 242 held only in another territory of the seat, 96 nowhere; the credits with the cost of
// bringing the materials in, 96 below the price, 242 below price and import; the technology 96
// while unknown. In the editor everything is 48.
TEST_F(BuildingListTest, ThePriceLinesShowWhatTheSettlementAndTheSeatHold) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  ASSERT_EQ(buildingCostToBuild[FARMBLDG3][CREDITS], 200);
  const int tech = buildingStats[FARMBLDG3].techPre;
  ASSERT_GT(tech, 0);
  auto open = [this] {
    EXPECT_EQ(InitBuildingList(settlement.ter), 1);
    building_list::SwitchFocus();
    EXPECT_TRUE(Select(FARMBLDG3));
    EXPECT_EQ(BuildingListCurrentType(), FARMBLDG3);
  };

  // Energy lies elsewhere, so the materials can be brought in at a price.
  COST cost{};
  GetBuildingCost(&player[0], FARMBLDG3, 1, &cost);
  const int import = CostToCollectMaterials(settlement.ter, cost.materials);
  ASSERT_GT(import, 0);
  struct Case {
    int credits;
    int colour;
  };
  for (const Case& c : {Case{1000, kBuildingListEnough}, Case{200, kBuildingListElsewhere}, Case{199, kBuildingListLacking}}) {
    SCOPED_TRACE(c.credits);
    player[0].materials[CREDITS] = c.credits;
    open();
    EXPECT_EQ(Text(kBuildingListName), "Food Replicator");
    EXPECT_EQ(Text(kBuildingListLabour), std::to_string(buildingStats[FARMBLDG3].laborToBuild) + " Labor");
    EXPECT_EQ(Text(kBuildingListCredits), std::to_string(200 + import) + " cr.");
    EXPECT_EQ(TextColour(kBuildingListCredits), c.colour);
    EXPECT_EQ(CostLines(), (std::vector<Line>{{"50 KW of energy", kBuildingListElsewhere},
                                              {"100 tons of wood", kBuildingListEnough},
                                              {"100 tons of iron", kBuildingListElsewhere},
                                              {technology[tech].name, kBuildingListLacking}}));
    EXPECT_EQ(Text(kBuildingListUpkeep), "Upkeep: 10 Energy/turn");
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"Food", "Wood", "", ""}));
    CloseBuildingList();
  }

  // Without the energy anywhere: no import price, the energy line 96. Twenty tons of steel at
  // home pay for the iron; a known technology is 48.
  player[0].materials[CREDITS] = 1000;
  territory[1].materials[ENERGY] = 0;
  territory[kSettlementTer].materials[STEEL] = 20;
  technology[tech].whoKnows = 1;
  open();
  EXPECT_EQ(Text(kBuildingListCredits), "200 cr.");
  EXPECT_EQ(CostLines(), (std::vector<Line>{{"50 KW of energy", kBuildingListLacking},
                                            {"100 tons of wood", kBuildingListEnough},
                                            {"100 tons of iron", kBuildingListEnough},
                                            {technology[tech].name, kBuildingListEnough}}));
  CloseBuildingList();

  // The editor prices without colours.
  worldGen = 1;
  technology[tech].whoKnows = 0;
  player[0].materials[CREDITS] = 0;
  open();
  for (int id : {int{kBuildingListCredits}, 14, 15, 16, 17}) EXPECT_EQ(TextColour(id), kBuildingListEnough) << id;
}

// The tasks of the four work places and the upkeep: the hidden shrines' resource is chosen by
// their site, a building without work places does "Nothing", and no energy is "Upkeep: None".
TEST_F(BuildingListTest, TheTasksAndTheUpkeepOfEachType) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  struct Case {
    int type;
    std::vector<std::string> tasks;
    const char* upkeep;
  };
  const Case cases[] = {
      {FARMBLDG1, {"Food", "Wood", "", ""}, "Upkeep: None"},
      {HIDDEN_SHRINE, {"A Random Resource", "", "", ""}, "Upkeep: None"},
      {SEA_SHRINE, {"A Random Resource", "", "", ""}, "Upkeep: None"},
      {FORTBLDG1, {"Nothing", "", "", ""}, "Upkeep: 2 Energy/turn"},
  };
  worldGen = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tagTer* t = c.type == SEA_SHRINE ? &territory[kSea] : settlement.ter;
    ASSERT_EQ(InitBuildingList(t), 1);
    ASSERT_TRUE(Select(c.type));
    EXPECT_EQ(Tasks(), c.tasks);
    EXPECT_EQ(Text(kBuildingListUpkeep), c.upkeep);
    CloseBuildingList();
  }
}

// Build with a type that cannot be paid explains what is missing and keeps the list open with
// nothing selected; build again then closes it without a type. A payable type is answered.
TEST_F(BuildingListTest, AnUnbuildableChoiceIsExplainedAndTheListStays) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  MessageBoxRecorder boxes;
  ASSERT_EQ(InitBuildingList(settlement.ter), 1);
  EXPECT_EQ(After(ClickItem(kBuildingListShowAll)), kBuildingListShowAll);
  ASSERT_TRUE(Select(FARMBLDG3));
  ASSERT_NE(CanBuild(FARMBLDG3, settlement.ter), 0);
  EXPECT_EQ(After(ClickItem(kBuildingListBuild)), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Not enough Stuff!");
  EXPECT_EQ(boxes.boxes()[0].text.rfind("To build a Food Replicator you will need:\n", 0), 0u) << boxes.boxes()[0].text;
  EXPECT_NE(BuildingListMenu(), nullptr) << "the list stays";
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_EQ(BuildingListCurrentType(), 0);
  EXPECT_EQ(After(ClickItem(kBuildingListBuild)), kBuildingListBuild);
  EXPECT_EQ(BuildingListMenu(), nullptr);
  EXPECT_EQ(boxes.boxes().size(), 1u);

  // The run: a refused choice, then a payable one picked from the list and built.
  ASSERT_EQ(CanBuild(FARMBLDG1, settlement.ter), 0);
  Backstop();
  input->AfterPolls(2, ClickItem(kBuildingListShowAll));
  input->AfterPolls(5, [] { EXPECT_TRUE(Select(FARMBLDG3)); });
  input->AfterPolls(7, ClickItem(kBuildingListBuild));
  input->AfterPolls(11, [] {
    EXPECT_TRUE(Select(FARMBLDG1));
    EXPECT_EQ(BuildingListCurrentType(), FARMBLDG1);
  });
  input->AfterPolls(13, ClickItem(kBuildingListBuild));
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), FARMBLDG1);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  // A click on the second row, then build; Cancel answers 0.
  input->AfterPolls(3, ClickEntry(1));
  input->AfterPolls(7, ClickItem(kBuildingListBuild));
  const std::vector<int> payable = [this] {
    InitBuildingList(settlement.ter);
    std::vector<int> listed = Listed();
    CloseBuildingList();
    return listed;
  }();
  ASSERT_GE(payable.size(), 2u);
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), payable[1]);
  input->AfterPolls(3, ClickItem(kBuildingListCancel));
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), 0);
}

// Help opens the browser on the highlighted type's page; closing it returns to the list, still
// open on the same type.
TEST_F(BuildingListTest, HelpShowsTheHighlightedTypesPage) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  InitHelp();
  ASSERT_EQ(InitBuildingList(settlement.ter), 1);
  building_list::SwitchFocus();
  ASSERT_TRUE(Select(FARMBLDG3));
  HELP_MENU* shown = nullptr;
  input->AfterPolls(1, ClickItem(kBuildingListHelp));
  input->AfterPolls(4, [this, &shown] {
    shown = HelpScreenPage();
    input->ClickAt([] { return ItemRect(HelpScreenMenu(), HSI_CLOSE); })();
  });
  int answer = 0;
  for (int i = 0; i < 6; ++i) answer |= CheckBuildingList();
  EXPECT_EQ(input->pendingActions(), 0);
  EXPECT_EQ(answer, 0);
  ASSERT_NE(BuildingHelpPage(FARMBLDG3), nullptr);
  EXPECT_EQ(shown, BuildingHelpPage(FARMBLDG3));
  EXPECT_EQ(HelpScreenMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_BUILD_STRUCTURES);
  EXPECT_EQ(BuildingListCurrentType(), FARMBLDG3);
}

// Without its template the list does not open and the run answers 0; an installed answer stands
// in for the player without anything shown, and the state reset takes it away.
TEST_F(BuildingListTest, WithoutItsTemplateOrWithAnAnswerNothingShows) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, /*withLibrary=*/false));
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(BuildingListMenu(), nullptr);

  static tagTer* asked = nullptr;
  buildingListAnswer = [](tagTer* t) {
    asked = t;
    return int{POWER1};
  };
  input->AfterPolls(1, [] { ADD_FAILURE() << "the answered list polled"; });
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), POWER1);
  EXPECT_EQ(asked, settlement.ter);
  Offport* const port = gpPlayOffport;
  ResetGameState();
  gpPlayOffport = port;
  EXPECT_EQ(buildingListAnswer, nullptr);
}

// Opening, 100 polls, the toggle, selections, a refused build and Cancel change nothing of the
// game. (The interface sounds vary their pitch from this machine's own generator, which no other
// machine shares: it is put back before the images are compared.)
TEST_F(BuildingListTest, OpeningSelectingAndCancellingLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  MessageBoxRecorder boxes;
  const StateImage before = TakeStateImage();
  const uint32_t localGenerator = LocalRandState();
  Backstop();
  input->AfterPolls(100, ClickItem(kBuildingListShowAll));
  for (int i = 0; i < 5; ++i) input->AfterPolls(104 + 4 * i, ClickEntry(i));
  input->AfterPolls(126, [] { EXPECT_TRUE(Select(FARMBLDG3)); });
  input->AfterPolls(128, ClickItem(kBuildingListBuild));
  input->AfterPolls(134, ClickItem(kBuildingListCancel));
  EXPECT_EQ(RunBuildingListDialog(settlement.ter), 0);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  LocalSrand(localGenerator);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// Every type with its picture in the local race's style, and the Food Replicator's price: energy
// and iron 242 (held elsewhere), the technology 96, at 8 and 16 bits.
TEST_F(BuildingListTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "building-list-8", 0xc2264e47dbd9d95eull}, {16, "building-list-16", 0x00ab387d9267cbf3ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    player[0].race = 2;
    ASSERT_EQ(InitBuildingList(settlement.ter), 1);
    EXPECT_EQ(After(ClickItem(kBuildingListShowAll)), kBuildingListShowAll);
    ASSERT_TRUE(Select(FARMBLDG3));
    DrawBuildingList();
    if (c.depth == 8) {
      auto colours = [this](int id) {
        std::set<uint32_t> found;
        const RECT r = ItemRect(BuildingListMenu(), id);
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) found.insert(PortPixel(x, y));
        return found;
      };
      EXPECT_EQ(colours(kBuildingListFirstCost).count(kBuildingListElsewhere), 1u);
      EXPECT_EQ(colours(kBuildingListFirstCost + 1).count(kBuildingListEnough), 1u);
      EXPECT_EQ(colours(kBuildingListFirstCost + 3).count(kBuildingListLacking), 1u);
    }
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

// The list's pictures: the type's frame of the building pictures, housing in the race's style
// three frames a race, the art complex, city center, SeaHab and platform one frame a race.
TEST(BuildingListPictures, TheFrameFollowsTheTypeAndTheRace) {
  struct Case {
    int type;
    int race;
    int frame;
  };
  const Case cases[] = {
      {FARMBLDG1, 5, buildingStats[FARMBLDG1].icon},
      {HOUSING, 2, buildingStats[HOUSING].icon + 6},
      {HOUSING3, 6, buildingStats[HOUSING3].icon + 18},
      {CULTURE3, 3, buildingStats[CULTURE3].icon + 3},
      {GOVERNMENT, 1, buildingStats[GOVERNMENT].icon + 1},
      {SEA_PLATFORM, 4, buildingStats[SEA_PLATFORM].icon + 4},
      {HOUSING2, 9, buildingStats[HOUSING2].icon},  // a race past the pictures draws the first
      {0, 0, -1},
      {TOTAL_BUILDINGS, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildingListFrame(c.type, c.race), c.frame) << c.type << " " << c.race;
  // Every frame asked for lies among the 82 pictures.
  for (int type = 1; type < TOTAL_BUILDINGS; ++type)
    for (int race = 0; race < 7; ++race) {
      const int frame = BuildingListFrame(type, race);
      EXPECT_TRUE(frame >= 0 && frame <= 81) << type << " " << race;
    }
}

}  // namespace building_list_test
