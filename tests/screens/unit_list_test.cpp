// The unit list ("D901") on the null display over the generated 20 by 20 planet: the figure texts
// and the unit pictures, the figures pattern the template may give (hostile ones fall back to the
// built-in one), what a factory offers with and without show-all, the editor's full list, a
// campaign without aircraft, the price lines and their colours (iron against the collected
// metals, credits with the cost of collecting), the dialog's answers through scripted clicks,
// a missing template, the game state left untouched and the screen hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/army_record.h"
#include "engine/state/building_record.h"
#include "engine/world/map.h"
#include "engine/state/globals.h"
#include "engine/military/unit_rule_helpers.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/input.h"
#include "presentation/editor_commands.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"
#include "support/game_state_reset.h"
#include "support/map_fixture.h"
#include "support/state_image.h"
#include "support/temp_folder.h"
#include "tools/menu_writer.h"
#include "tools/resource_library_writer.h"

namespace unit_list_test {

using screen_fixture::ScreenTest;

// --- the figure texts and the pictures ------------------------------------------------------------

TEST(UnitFigureTexts, EachFigureReadsAsItsWords) {
  struct Case {
    std::string (*text)(int);
    int value;
    const char* expected;
  };
  const Case cases[] = {
      {UnitSpeedText, -1, "Does Not Move"},      {UnitSpeedText, 0, "Ultra Fast"},
      {UnitSpeedText, 3, "Medium"},              {UnitSpeedText, 6, "Ultra Slow"},
      {UnitSpeedText, 255, "Ultra Slow"},        {UnitSpeedText, -40, "Does Not Move"},
      {UnitRateOfFireText, -1, "Does Not Shoot"}, {UnitRateOfFireText, 0, "200 round/sec."},
      {UnitRateOfFireText, 1, "100 rounds/sec."}, {UnitRateOfFireText, 8, "5 rounds/sec."},
      {UnitRateOfFireText, 200, "5 rounds/sec."},
      // Figures at the ends of the range (no step past them overflows).
      {UnitSpeedText, INT_MAX, "Ultra Slow"},     {UnitSpeedText, INT_MIN, "Does Not Move"},
      {UnitRateOfFireText, INT_MAX, "5 rounds/sec."}, {UnitRateOfFireText, INT_MIN, "Does Not Shoot"},
      {UnitRangeText, 0, "Does Not Shoot"},      {UnitRangeText, 9, "1 square"},
      {UnitRangeText, 16, "1.3 squares"},        {UnitRangeText, 25, "1.6 squares"},
      {UnitRangeText, 36, "2 squares"},          {UnitRangeText, 49, "2.3 squares"},
      {UnitRangeText, -9, "Does Not Shoot"},
      {UnitMovementText, 0, "Does Not Move"},    {UnitMovementText, 1, "1 point"},
      {UnitMovementText, 3, "3 points"},
      {UnitUpkeepText, 0, "None"},               {UnitUpkeepText, 1, "1 credit"},
      {UnitUpkeepText, 5, "5 credits"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text(c.value), c.expected) << c.value;
}

TEST(UnitPictures, EachCreatureKindTakesItsSetAndTheOwnersRace) {
  ResetGameState();
  struct Case {
    int type;
    int race;
    uint32_t set;
    int dir;
  };
  const Case cases[] = {
      {INFANTRY1, 2, 9016, 15}, {ARTILLERY1, 3, 9032, 50}, {MISSILEUNIT1, 4, 9033, 0},
      {MEDIC, 4, 9001, 4},      {AAV, 6, 9007, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    player[1].race = static_cast<int8_t>(c.race);
    GLArtDef art{};
    GetUnitPic(&art, 1, c.type);
    EXPECT_EQ(art.set, c.set);
    EXPECT_EQ(art.dir, c.dir);
  }
  // A fort, no type and a seat out of range leave the art or wear no race.
  GLArtDef art{};
  art.set = 77;
  art.dir = 5;
  for (int type : {int{FORTUNIT1}, 0, 39, -2}) {
    GetUnitPic(&art, 1, type);
    EXPECT_EQ(art.set, 77u) << type;
    EXPECT_EQ(art.dir, 5) << type;
  }
  GetUnitPic(&art, 40, MEDIC);
  EXPECT_EQ(art.set, 9001u);
  EXPECT_EQ(art.dir, 0);
  GetUnitPic(nullptr, 1, MEDIC);
}

// --- the figures pattern --------------------------------------------------------------------------

TEST(UnitDataPattern, OnlyTwoNumbersThenFiveTextsAreTakenFromTheTemplate) {
  struct Case {
    const char* pattern;
    bool accepted;
  };
  const Case cases[] = {
      {kUnitDataPattern, true},
      {"%d/%d %s %s %s %s %s", true},
      {"%-4d|%03d|%+d? no", false},                // a third number
      {"A%-4d D%03d %10s %-8s %s %s %s 100%%", true},
      {"%s%s%s%s%n", false},
      {"%d %d %d", false},
      {"%999999d %d %s %s %s %s %s", false},       // a width past two digits
      {"%d %d %s %s %s %s", false},                // too few
      {"%d %d %s %s %s %s %s %s", false},          // too many
      {"%s %d %d %s %s %s %s", false},             // out of order
      {"%ld %d %s %s %s %s %s", false},            // a length
      {"%*d %d %s %s %s %s %s", false},            // a width from the arguments
      {"%.3d %d %s %s %s %s %s", false},           // a precision
      {"%d %d %s %s %s %s %s %", false},           // a lone '%' at the end
      {"%d %d %s %s %s %s %s %5%", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitDataPatternAccepted(c.pattern), c.accepted) << (c.pattern != nullptr ? c.pattern : "null");
  }
}

TEST(UnitDataPattern, FlagsAndWidthsShapeTheFiguresAndAHostilePatternGivesTheBuiltInText) {
  const std::string builtIn = FormatUnitData(kUnitDataPattern, 12, -3, "Fast", "50 rounds/sec.", "1 square",
                                             "2 points", "None");
  EXPECT_EQ(builtIn,
            "Attack: 12  Defense: -3\nSpeed: Fast\nRate of Fire: 50 rounds/sec.\nRange: 1 square\n"
            "Movement: 2 points\nUpkeep: None");
  EXPECT_EQ(FormatUnitData("[%-4d][%04d][%+d?]", 1, 2, "a", "b", "c", "d", "e"),
            FormatUnitData(kUnitDataPattern, 1, 2, "a", "b", "c", "d", "e"));
  EXPECT_EQ(FormatUnitData("[%-4d][%04d][%5s][%-3s]%s%s%s 100%%", 7, -5, "ab", "c", "d", "e", "f"),
            "[7   ][-005][   ab][c  ]def 100%");
  EXPECT_EQ(FormatUnitData("%+d % d %s%s%s%s%s", 3, 4, "", "", "", "", ""), "+3  4 ");
  for (const char* hostile : {"%s%s%s%s%n", "%d %d %d", "%999999d %d %s %s %s %s %s", "%d %d", "%d %d %s %s %s %s %s %s"}) {
    EXPECT_EQ(FormatUnitData(hostile, 12, -3, "Fast", "50 rounds/sec.", "1 square", "2 points", "None"), builtIn)
        << hostile;
  }
}

// --- the dialog -----------------------------------------------------------------------------------

// A colour is an item's text colour in its normal state.
int TextColour(int id) {
  const SMenuItem* item = FindSMenuItemID(UnitListMenu(), id);
  return item != nullptr ? static_cast<int>(item->fontForeColor[0]) : -1;
}
std::string Text(int id) {
  const SMenuItem* item = FindSMenuItemID(UnitListMenu(), id);
  return item != nullptr && item->itemText != nullptr ? item->itemText : "";
}
std::vector<int> Listed() {
  int types[64] = {};
  const int n = UnitListEntries(types, 64);
  return std::vector<int>(types, types + std::min(n, 64));
}
std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  SMenu* menu = UnitListMenu();
  const int n = SendSMenuItemMessage(menu, kUnitListList, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    SendSMenuItemMessage(menu, kUnitListList, SM_BY_ID, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text));
    names.emplace_back(text);
  }
  return names;
}
// The price lines from 13 on as text and colour, up to the first empty one.
struct Line {
  std::string text;
  int colour;
  bool operator==(const Line&) const = default;
};
std::vector<Line> CostLines() {
  std::vector<Line> lines;
  for (int id = kUnitListFirstCost; id <= kUnitListLastCost && !Text(id).empty(); ++id) lines.push_back({Text(id), TextColour(id)});
  return lines;
}
void PrintTo(const Line& l, std::ostream* os) { *os << '"' << l.text << "\" " << l.colour; }

class UnitListTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseUnitList();
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The planet with seat 0 at home (the active territory), rich in credits, a factory there;
  // the home holds iron, no electronics and no anti-matter pods, the second territory anti-matter
  // pods only: a battle trooper lacks electronics everywhere and finds its pods elsewhere.
  void Begin(int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    fixture = BuildMapFixture(20);
    ASSERT_EQ(activeTerritory, fixture.home[0]);
    player[0].materials[CREDITS] = 5000;
    for (int t : {fixture.home[0], fixture.second}) {
      for (int m = FOOD; m < TOTAL_MATERIALS; ++m) territory[t].materials[m] = 0;
    }
    SetStock(fixture.home[0], IRON, 200);
    SetStock(fixture.second, ANTI_MATTER_PODS, 40);
    factory = CreateBuilding(&territory[fixture.home[0]], FACTORY1, 9001, -1);
    ASSERT_NE(factory, nullptr);
    // Building the planet showed its progress screen in the play port.
    FillPort(0);
  }
  static void SetStock(int t, int m, int amount) { territory[t].materials[m] = amount; }

  // Polls the open dialog after a scripted action until it answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), UnitListMenu, CheckUnitList); }
  std::function<void()> ClickItem(int id) { return ClickItemOf(UnitListMenu, id); }
  // A click on list entry `index` (as the list shows it now).
  std::function<void()> ClickEntry(int index) {
    return input->ClickAt([index] {
      const RECT r = ListLineRect(UnitListMenu(), kUnitListList, index);
      return RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    });
  }
  void Backstop() {
    input->AfterPolls(400, [] {
      ADD_FAILURE() << "the dialog was never answered";
      sessionDone = 1;
    });
  }

  MapFixture fixture;
  tagBuilding* factory = nullptr;
};

// What the factory offers: the payable types only, then with show-all every type it makes; with
// nothing payable the list is empty and OK answers 0 until show-all lists them.
TEST_F(UnitListTest, AFactoryOffersWhatCanBePaidAndShowAllListsEveryType) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  ASSERT_EQ(InitUnitList(factory), 1);
  EXPECT_EQ(curDialog, DLG_UNITLIST);
  // Electronics are missing everywhere and no technology is known: only the laser squad and the
  // laser cannon can be paid.
  EXPECT_EQ(Listed(), (std::vector<int>{INFANTRY1, ARTILLERY1}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{unitStats[INFANTRY1].name, unitStats[ARTILLERY1].name}));
  EXPECT_EQ(UnitListCurrentType(), INFANTRY1);
  // A second opening over the open list is refused and keeps it.
  EXPECT_EQ(InitUnitList(nullptr), 0);
  EXPECT_EQ(Listed(), (std::vector<int>{INFANTRY1, ARTILLERY1}));
  EXPECT_EQ(After(ClickItem(kUnitListShowAll)), kUnitListShowAll);
  EXPECT_EQ(Listed(), (std::vector<int>{INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, ARTILLERY1, ARTILLERY2,
                                        ARTILLERY3, ARTILLERY4}));
  EXPECT_EQ(After(ClickItem(kUnitListShowAll)), kUnitListShowAll);
  EXPECT_EQ(Listed().size(), 2u);
  CloseUnitList();

  // Nothing payable: no credits.
  player[0].materials[CREDITS] = 0;
  ASSERT_EQ(InitUnitList(factory), 1);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(UnitListCurrentType(), 0);
  EXPECT_EQ(Text(kUnitListStats), "");
  EXPECT_EQ(Text(kUnitListCredits), "");
  EXPECT_EQ(After(ClickItem(kUnitListOk)), kUnitListOk);
  EXPECT_EQ(UnitListMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  // The whole run: OK on the empty list answers 0; show-all, the fourth entry and OK its type;
  // Cancel 0.
  Backstop();
  input->AfterPolls(2, ClickItem(kUnitListOk));
  EXPECT_EQ(RunUnitListDialog(factory), 0);
  input->AfterPolls(3, ClickItem(kUnitListShowAll));
  input->AfterPolls(7, ClickEntry(3));
  input->AfterPolls(11, ClickItem(kUnitListOk));
  EXPECT_EQ(RunUnitListDialog(factory), INFANTRY4);
  input->AfterPolls(3, ClickItem(kUnitListShowAll));
  input->AfterPolls(7, ClickEntry(3));
  input->AfterPolls(11, ClickItem(kUnitListCancel));
  EXPECT_EQ(RunUnitListDialog(factory), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// A building whose type names no building, or a building of no units, lists nothing.
TEST_F(UnitListTest, ABuildingOfNoUnitsOrOfNoTypeListsNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  for (int type : {int{HOUSING}, 0, 48, -1, 127}) {
    SCOPED_TRACE(type);
    tagBuilding b = *factory;
    b.type = static_cast<int8_t>(type);
    ASSERT_EQ(InitUnitList(&b), 1);
    unit_list::SwitchFocus();
    EXPECT_TRUE(Listed().empty());
    CloseUnitList();
  }
}

// In the editor without a building every type is listed in the editor's order; a campaign
// without aircraft hides the air types there and in a building's list, show-all or not.
TEST_F(UnitListTest, TheEditorListsEveryTypeAndACampaignWithoutAircraftHidesThem) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  worldGen = 1;
  ASSERT_EQ(InitUnitList(nullptr), 1);
  // Foot soldiers, the command corps and the colonizer, the cannons, the aircraft, the ships,
  // the missiles and the mines.
  const std::vector<int> editorOrder = {24, 26, 1,  2,  3,  4,  15, 25, 5,  6,  7,  8,  9,  10, 11, 28,
                                        12, 33, 27, 34, 29, 30, 13, 14, 35, 31, 16, 17, 18, 36, 37, 38};
  EXPECT_EQ(std::vector<int>(std::begin(iUnitOrder), std::end(iUnitOrder)), editorOrder);
  EXPECT_EQ(Listed(), editorOrder);
  EXPECT_EQ(ListedNames().front(), unitStats[SCOUT].name);
  CloseUnitList();

  CampaignGameNumber = 1;
  fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;
  ASSERT_EQ(InitUnitList(nullptr), 1);
  std::vector<int> expected;
  for (int type : iUnitOrder) {
    if (IsAirUnitExcluded(type) == 0) expected.push_back(type);
  }
  EXPECT_LT(expected.size(), 32u);
  EXPECT_EQ(Listed(), expected);
  CloseUnitList();

  worldGen = 0;
  tagBuilding* airport = nullptr;
  for (int w = 0; w < SETTLEMENT_TILES && airport == nullptr; ++w) {
    tagBuilding* b = BuildingAt(&territory[fixture.home[0]], w);
    if (b != nullptr && b->type == AIRPORT1) airport = b;
  }
  ASSERT_NE(airport, nullptr);
  ASSERT_EQ(InitUnitList(airport), 1);
  unit_list::SwitchFocus();
  EXPECT_TRUE(Listed().empty()) << "every type of the airport flies";
  CloseUnitList();
  fCampaignFeaturesFlags = 0;
  ASSERT_EQ(InitUnitList(airport), 1);
  unit_list::SwitchFocus();
  EXPECT_EQ(Listed(), (std::vector<int>{PLANE1, PLANE2, PLANE3, AIR_COMMAND}));
}

// The figures and the price of the highlighted type, each line in its colour: 48 enough, 242
// held only elsewhere, 96 missing; the technology by whether the seat knows it. A selection in
// the list shows that type's.
TEST_F(UnitListTest, ThePriceLinesShowWhatTheSettlementAndTheSeatHold) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  ASSERT_EQ(InitUnitList(factory), 1);
  EXPECT_EQ(Text(kUnitListCredits), "35 cr.");
  EXPECT_EQ(TextColour(kUnitListCredits), kUnitListEnough);
  EXPECT_EQ(Text(kUnitListLabour), std::to_string(unitStats[INFANTRY1].laborToBuild) + " Labor");
  EXPECT_TRUE(CostLines().empty());

  tagArmy army{};
  army.type = INFANTRY1;
  army.unitClass = unitStats[INFANTRY1].unitClass;
  army.owner = 0;
  EXPECT_EQ(Text(kUnitListStats),
            FormatUnitData(kUnitDataPattern, ArmyAttackStr(&army), ArmyDefenceStr(&army), UnitSpeedText(ArmySpeed(&army)),
                           UnitRateOfFireText(ArmyROF(&army)), UnitRangeText(ArmyRange(&army)),
                           UnitMovementText(unitStats[INFANTRY1].movePts), UnitUpkeepText(unitStats[INFANTRY1].upkeep)));
  EXPECT_EQ(UnitListPattern(), std::string(kUnitDataPattern)) << "the template's pattern";

  // The battle trooper: iron at home, electronics nowhere, pods elsewhere; its technology unknown.
  unit_list::SwitchFocus();
  EXPECT_EQ(After(ClickEntry(2)), 0);
  EXPECT_EQ(UnitListCurrentType(), INFANTRY3);
  std::vector<Line> expected = {{"25 tons of iron", kUnitListEnough},
                                {"8 electronic components", kUnitListLacking},
                                {"2 anti-matter pods", kUnitListElsewhere}};
  const int tech = ANTI_MATTER_RIFLE;
  ASSERT_EQ(unitStats[INFANTRY3].techPre, tech);
  expected.push_back({technology[tech].name, kUnitListLacking});
  EXPECT_EQ(CostLines(), expected);
  // The credits are the price alone while some material cannot be collected at all.
  EXPECT_EQ(Text(kUnitListCredits), "100 cr.");
  CloseUnitList();

  // Credits below the price are 96, a known technology 48.
  player[0].materials[CREDITS] = 99;
  technology[tech].whoKnows = 1;
  ASSERT_EQ(InitUnitList(factory), 1);
  unit_list::SwitchFocus();
  EXPECT_EQ(After(ClickEntry(2)), 0);
  EXPECT_EQ(TextColour(kUnitListCredits), kUnitListLacking);
  EXPECT_EQ(CostLines().back(), (Line{technology[tech].name, kUnitListEnough}));
}

// Iron is paid in any metal: the home's steel counts five to a ton against the iron price.
TEST_F(UnitListTest, IronComparesWithTheCollectedMetals) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  struct Case {
    int iron, steel, elsewhereIron;
    int colour;
  };
  // The laser cannon asks for 25 tons of iron.
  const Case cases[] = {
      {0, 5, 0, kUnitListEnough},      // 5 steel = 25
      {20, 1, 0, kUnitListEnough},     // 20 + 5
      {0, 4, 0, kUnitListLacking},     // 20
      {0, 4, 5, kUnitListElsewhere},   // 20 here, 25 over both
      {24, 0, 0, kUnitListLacking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iron << " " << c.steel << " " << c.elsewhereIron);
    SetStock(fixture.home[0], IRON, c.iron);
    SetStock(fixture.home[0], STEEL, c.steel);
    SetStock(fixture.second, IRON, c.elsewhereIron);
    ASSERT_EQ(InitUnitList(factory), 1);
    unit_list::SwitchFocus();
    EXPECT_EQ(After(ClickEntry(4)), 0);
    ASSERT_EQ(UnitListCurrentType(), ARTILLERY1);
    EXPECT_EQ(CostLines(), (std::vector<Line>{{"25 tons of iron", c.colour}}));
    CloseUnitList();
  }
}

// The credits shown add what bringing the missing materials in would cost; in the editor, the
// price alone.
TEST_F(UnitListTest, TheCreditsIncludeTheCostOfCollecting) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  SetStock(fixture.second, ELECTRONICS, 40);
  COST cost;
  GetUnitCost(&player[0], INFANTRY3, &cost);
  const int collecting = CostToCollectMaterials(&territory[fixture.home[0]], cost.materials);
  ASSERT_GT(collecting, 0);
  ASSERT_EQ(InitUnitList(factory), 1);
  unit_list::SwitchFocus();
  EXPECT_EQ(After(ClickEntry(2)), 0);
  ASSERT_EQ(UnitListCurrentType(), INFANTRY3);
  EXPECT_EQ(Text(kUnitListCredits), std::to_string(100 + collecting) + " cr.");
  EXPECT_EQ(TextColour(kUnitListCredits), kUnitListEnough) << "the colour follows the price alone";
  CloseUnitList();

  worldGen = 1;
  ASSERT_EQ(InitUnitList(nullptr), 1);
  EXPECT_EQ(After(ClickEntry(4)), 0);
  ASSERT_EQ(UnitListCurrentType(), INFANTRY3);
  EXPECT_EQ(Text(kUnitListCredits), "100 cr.");
}

// Ctrl+U in the editor: the type chosen in the full list (arrow keys, then Enter) is made in the
// active territory for the local seat, a mine type mines it, Escape places nothing; outside the
// editor the list does not open.
TEST_F(UnitListTest, TheEditorPlacesTheTypeChosenInTheList) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const int home = fixture.home[0];
  auto units = [home] {
    int n = 0;
    ForEachInList(DefendersOf(&territory[home]), [&n](tagArmy* a) { n += a->owner == 0 && a->type == ARTILLERY1 ? 1 : 0; });
    ForEachInList(DefendersOf(&territory[home]), [&n](tagArmy* a) { n += a->owner == 0 && a->type == SIEGE_MISSILE ? 100 : 0; });
    return n;
  };
  auto index = [](int type) {
    return static_cast<int>(std::find(std::begin(iUnitOrder), std::end(iUnitOrder), type) - std::begin(iUnitOrder));
  };
  struct Case {
    int type;  // 0: Escape
    int unitsAdded;
    int mined;
  };
  const Case cases[] = {{ARTILLERY1, 1, 0}, {SIEGE_MISSILE, 100, 0}, {0, 0, 0}, {LAND_MINE, 0, 1}, {SEA_MINE, 0, 1}};
  worldGen = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    territory[home].isMined = 0;
    const int before = units();
    Backstop();
    int poll = 2;
    for (int i = 0; c.type != 0 && i < index(c.type); ++i, poll += 2) input->AfterPolls(poll, input->KeyAction(plat::VK_DOWN));
    input->AfterPolls(poll, [this, c] {
      EXPECT_EQ(UnitListCurrentType(), c.type != 0 ? c.type : iUnitOrder[0]);
      input->Key(c.type != 0 ? plat::VK_RETURN : plat::VK_ESCAPE);
    });
    EditorPlaceUnit();
    EXPECT_EQ(UnitListMenu(), nullptr);
    EXPECT_EQ(units() - before, c.unitsAdded);
    EXPECT_EQ(territory[home].isMined, c.mined);
    // A fresh script for the next case (the backstop left waiting goes with it).
    input.reset();
    input = std::make_unique<ScriptedInput>();
  }
  worldGen = 0;
  const int before = units();
  input->AfterPolls(1, [] { ADD_FAILURE() << "nothing polls outside the editor"; });
  EditorPlaceUnit();
  EXPECT_EQ(units(), before);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The figures item's template text is the pattern only when it has the accepted form; any other
// text (a library may carry anything there) gives the built-in pattern's figures. Each template
// is laid over the stand-in library's in a library of its own.
TEST_F(UnitListTest, TheTemplatesPatternIsUsedOnlyInItsAcceptedForm) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  std::ifstream file(std::string(KESTRANE_SOURCE_DIR) + "/assets/menus/D901.txt");
  std::stringstream read;
  read << file.rdbuf();
  const std::string source = read.str();
  const size_t line = source.find("id 9 text \"");
  ASSERT_NE(line, std::string::npos);
  const size_t textStart = line + std::strlen("id 9 text \"");
  const size_t textEnd = source.find('"', textStart);
  ASSERT_NE(textEnd, std::string::npos);

  tagArmy army{};
  army.type = INFANTRY1;
  army.unitClass = unitStats[INFANTRY1].unitClass;
  const int attack = ArmyAttackStr(&army), defence = ArmyDefenceStr(&army);
  auto figures = [&](const char* pattern) {
    return FormatUnitData(pattern, attack, defence, UnitSpeedText(ArmySpeed(&army)), UnitRateOfFireText(ArmyROF(&army)),
                          UnitRangeText(ArmyRange(&army)), UnitMovementText(unitStats[INFANTRY1].movePts),
                          UnitUpkeepText(unitStats[INFANTRY1].upkeep));
  };
  struct Case {
    const char* pattern;
    const char* shown;  // null: the built-in pattern's text
  };
  const std::string custom = figures("A%d D%d|%s|%s|%s|%s|%s 100%%");
  const Case cases[] = {
      {"A%d D%d|%s|%s|%s|%s|%s 100%%", custom.c_str()},
      {"%s%s%s%s%n", nullptr},
      {"%d %d %d", nullptr},
      {"%999999d %d %s %s %s %s %s", nullptr},
      {"%d %d %s %s %s %s", nullptr},
      {"%d %d %s %s %s %s %s %s", nullptr},
  };
  TempFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    CompiledMenu menu;
    std::string error;
    ASSERT_TRUE(CompileMenuSource(source.substr(0, textStart) + c.pattern + source.substr(textEnd), &menu, &error)) << error;
    LibraryContents contents;
    LibraryResource templ{FourCharCode("D901"), "unit_list", MenuTemplateBytes(menu)};
    LibraryResource strings{FourCharCode("D901"), "unit_list", {}};
    ASSERT_TRUE(MenuStringTableBytes(menu, &strings.bytes));
    AddLibraryResource(&contents, FourCharCode("SMNU"), templ);
    AddLibraryResource(&contents, FourCharCode("STRT"), strings);
    const std::string path = folder / ("unit_list_" + std::to_string(n++) + ".cam");
    ASSERT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    ASSERT_NE(AddKvLibDesciptor(path.c_str()), nullptr);

    ASSERT_EQ(InitUnitList(factory), 1);
    ASSERT_EQ(UnitListCurrentType(), INFANTRY1);
    EXPECT_EQ(std::string(UnitListPattern()), c.pattern) << "the template's text is kept as it is";
    EXPECT_EQ(Text(kUnitListStats), c.shown != nullptr ? std::string(c.shown) : figures(kUnitDataPattern));
    CloseUnitList();
  }
}

// Without its template the dialog does not open and the run answers 0.
TEST_F(UnitListTest, WithoutItsTemplateTheRunAnswersZero) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, /*withLibrary=*/false));
  EXPECT_EQ(RunUnitListDialog(factory), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(UnitListMenu(), nullptr);
}

// A driver with nobody at the screen answers in the player's place, told which building asks;
// nothing opens or polls, and the state reset takes the answer away again.
TEST_F(UnitListTest, AnInstalledAnswerStandsInForThePlayer) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  static tagBuilding* asked = nullptr;
  asked = nullptr;
  unitListAnswer = [](tagBuilding* bld) {
    asked = bld;
    return 33;
  };
  input->AfterPolls(1, [] { ADD_FAILURE() << "the answered list polled"; });
  EXPECT_EQ(RunUnitListDialog(factory), 33);
  EXPECT_EQ(asked, factory);
  EXPECT_EQ(UnitListMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  // The reset forgets the play port too: the fixture keeps its own to free at teardown.
  Offport* const port = gpPlayOffport;
  ResetGameState();
  gpPlayOffport = port;
  EXPECT_EQ(unitListAnswer, nullptr);
}

// Opening, 100 polls, show-all, selections and Cancel change nothing of the game. (The press and
// release sounds vary their pitch from this machine's own generator, which no other machine
// shares and no saved game keeps: it is put back before the images are compared.)
TEST_F(UnitListTest, OpeningSelectingAndCancellingLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  SetStock(fixture.second, ELECTRONICS, 40);
  const StateImage before = TakeStateImage();
  const uint32_t localGenerator = LocalRandState();
  Backstop();
  input->AfterPolls(100, ClickItem(kUnitListShowAll));
  for (int i = 0; i < 6; ++i) input->AfterPolls(104 + 4 * i, ClickEntry(i));
  input->AfterPolls(128, [] { EXPECT_EQ(UnitListCurrentType(), ARTILLERY2); });
  input->AfterPolls(130, ClickItem(kUnitListShowAll));
  input->AfterPolls(134, ClickEntry(1));
  input->AfterPolls(138, ClickItem(kUnitListCancel));
  EXPECT_EQ(RunUnitListDialog(factory), 0);
  LocalSrand(localGenerator);
  const StateImage after = TakeStateImage();
  EXPECT_EQ(FirstDifference(before, after), "");
}

// The factory's list with show-all on and the battle trooper highlighted: its iron line 48, its
// electronics 96 and its pods 242, at 8 and 16 bits. At 8 bits both lacking colours are on the
// screen inside their lines.
TEST_F(UnitListTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "unit-list-8", 0x0cc0c73e5ac51743ull}, {16, "unit-list-16", 0x52794bef2fbf8c3eull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    ASSERT_EQ(InitUnitList(factory), 1);
    EXPECT_EQ(After(ClickItem(kUnitListShowAll)), kUnitListShowAll);
    EXPECT_EQ(After(ClickEntry(2)), 0);
    DrawUnitList();
    if (c.depth == 8) {
      auto colours = [this](int id) {
        std::set<uint32_t> found;
        const RECT r = ItemRect(UnitListMenu(), id);
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) found.insert(PortPixel(x, y));
        return found;
      };
      EXPECT_EQ(colours(kUnitListFirstCost + 1).count(kUnitListLacking), 1u);
      EXPECT_EQ(colours(kUnitListFirstCost + 2).count(kUnitListElsewhere), 1u);
      EXPECT_EQ(colours(kUnitListFirstCost).count(kUnitListEnough), 1u);
    }
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace unit_list_test
