// The colony statistics dialog on the dialog host over the fixture planet (four seats, races 0 to
// 3, seat 0 local), answered by clicks and keys while its modal loop runs: which lines the list
// holds (their data words) and what each shows, the race and kind boxes, the advice, the double
// click on a building, and the picture at both depths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/debug_aids.h"
#include "engine/game/global_ids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/startup.h"
#include "engine/game/victory.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "gamelib/core/file_layer.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view_harness.h"
#include "screens/buildings_screen.h"
#include "screens/colony_stats.h"
#include "screens/list_icons.h"
#include "screens/screens_services.h"
#include "support/battle_builder.h"
#include "support/dialog_steps.h"
#include "support/message_box_recorder.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace colony_stats_test {

using world_view_harness::MapViewTest;


class ColonyStats : public MapViewTest {
 protected:
  void SetUp() override {
    MapViewTest::SetUp();
    boxes_ = std::make_unique<MessageBoxRecorder>();
  }
  void TearDown() override {
    boxes_.reset();
    pumpScript.clear();
    dialog_steps::FreeDialogPaper();
    if (!oldDir_.empty()) PSetDefDir(oldDir_.c_str());
    oldDir_.clear();
    debugVar2 = 0;
    MapViewTest::TearDown();
  }

  // The display and the fixture planet, the dialogs' paper as the start-up makes it, and the
  // game's own sprite file for the list icons and colonists.
  void Open(int depth) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth, 20));
    ASSERT_NO_FATAL_FAILURE(dialog_steps::MakeDialogPaper());
    char here[1024];
    ASSERT_GE(PGetDefDir(here), 0);
    oldDir_ = here;
    ASSERT_EQ(PSetDefDir(KESTRANE_BINARY_DIR "/game"), 0);
    for (int r = 0; r < kNumRaces; ++r) critters[kCritterCitiz + r] = crittersAsBuilt[kCritterCitiz + r];
    // Nothing known yet; every kind but pacts shown, as a run starts.
    for (int t = 0; t < TECHNOLOGY_COUNT; ++t) technology[t].whoKnows = 0;
    statsInitialized = 0;
    viewWho = 0;
    viewWhat = kViewAllKinds;
  }
  // Every race and kind shown without the first opening's choice.
  static void ShowEverything() {
    statsInitialized = 1;
    viewWho = 0x7F;
    viewWhat = kViewAllKinds | kViewPacts;
  }

  static plat::HWND Find() { return dialog_steps::Dialog(); }
  // Runs the dialog with the steps fed in while its loop pumps; Escape after the last.
  static void Run(std::deque<std::function<void()>> steps, bool escape = true) {
    pumpScript.clear();
    if (escape) steps.push_back([] { plat::null::KeyPress(plat::VK_ESCAPE); });
    dialog_steps::RunWithSteps(RunColonyStatsDialog, std::move(steps));
  }

  static std::vector<uint32_t> ListWords() {
    std::vector<uint32_t> words;
    const auto n = static_cast<int>(plat::SendMessageA(listBox, plat::LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      words.push_back(static_cast<uint32_t>(plat::SendMessageA(listBox, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(i), 0)));
    return words;
  }
  // The list's words as the dialog fills it.
  static std::vector<uint32_t> Lines() {
    std::vector<uint32_t> words;
    Run({[&] { words = ListWords(); }});
    return words;
  }
  static std::vector<uint32_t> OfKind(const std::vector<uint32_t>& words, uint32_t kind) {
    std::vector<uint32_t> out;
    for (uint32_t w : words)
      if (w & kind) out.push_back(w);
    return out;
  }

  static void ClickControl(int id) { dialog_steps::ClickControl(id); }
  // A double click on list line `index` (scrolled to the top first).
  static void DoubleClickLine(int index) {
    plat::SendMessageA(listBox, plat::LB_SETTOPINDEX, static_cast<plat::WPARAM>(index), 0);
    dialog_steps::Settle();
    RECT r;
    plat::GetWindowRect(listBox, &r);
    plat::null::Click(plat::MouseButton::Left, r.left + 100, r.top + 20);
    plat::null::Click(plat::MouseButton::Left, r.left + 100, r.top + 20);
  }

  std::string oldDir_;
  std::unique_ptr<MessageBoxRecorder> boxes_;
};

int IndexOf(const std::vector<uint32_t>& words, uint32_t word) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return static_cast<int>(i);
  return -1;
}

// --- which lines ------------------------------------------------------------------------------------

TEST_F(ColonyStats, TheFirstOpeningShowsOnlyTheLocalRaceAndGreysRacesNobodyPlays) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  std::vector<int> checked, enabled;
  std::vector<uint32_t> words;
  Run({[&] {
    words = ListWords();
    for (int race = 0; race < 7; ++race) {
      checked.push_back(plat::IsDlgButtonChecked(Find(), kFirstRaceBox + race));
      enabled.push_back(plat::IsWindowEnabled(plat::GetDlgItem(Find(), kFirstRaceBox + race)) ? 1 : 0);
    }
  }});
  EXPECT_EQ(viewWho, 1 << player[0].race);
  EXPECT_EQ(checked, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(enabled, (std::vector<int>{1, 1, 1, 1, 0, 0, 0})) << "races 4 to 6 have no seat";
  EXPECT_EQ(OfKind(words, kPlayerLine), std::vector<uint32_t>{kPlayerLine | 0});
  // Seat 0's territories, and another's only where one of seat 0's units stands; the units listed
  // are seat 0's (the foreign ones in its home are of races not shown).
  for (size_t i = 0; i < words.size(); ++i) {
    if ((words[i] & kTerritoryLine) == 0 || territory[words[i] & 0xFF].owner == 0) continue;
    ASSERT_LT(i + 1, words.size());
    EXPECT_NE(words[i + 1] & kUnitLine, 0u) << std::hex << words[i];
  }
  EXPECT_NE(IndexOf(words, kTerritoryLine | static_cast<uint32_t>(fixture.home[0])), -1);
  const std::vector<uint32_t> units = OfKind(words, kUnitLine);
  EXPECT_FALSE(units.empty());
  for (uint32_t w : units) {
    const tagArmy* a = FindArmyByGlobalID(static_cast<int>(w & 0xFFFF));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->owner, 0);
  }
  EXPECT_TRUE(OfKind(words, kPactLine).empty()) << "pacts are off at the start";

  // A race ticked stays ticked at the next opening.
  Run({[] { ClickControl(kFirstRaceBox + 1); }});
  EXPECT_EQ(viewWho, 0x3);
  words = Lines();
  EXPECT_EQ(OfKind(words, kPlayerLine), (std::vector<uint32_t>{kPlayerLine | 0, kPlayerLine | 1}));
  // Seat 1's unit that moved into seat 0's home is listed now (where the map shows it).
  EXPECT_NE(IndexOf(words, kUnitLine | fixture.movedIn->globalID), -1);
}

TEST_F(ColonyStats, KnownTechnologiesComeInPairsAfterTheProjectAndTheLastAloneWhenOdd) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  const int known[] = {3, 7, 12, 20, 41};
  for (int t : known) technology[t].whoKnows |= 1;
  player[0].curTechProject = 9;
  const std::vector<uint32_t> words = Lines();
  const int at = IndexOf(words, kPlayerLine | 0);
  ASSERT_GE(at, 0);
  const std::vector<uint32_t> expected = {kProjectLine | 9, kTechLine | (3 << 8 | 7), kTechLine | (12 << 8 | 20),
                                          kTechLine | (41 << 8)};
  ASSERT_GE(words.size(), at + 1 + expected.size());
  EXPECT_EQ(std::vector<uint32_t>(words.begin() + at + 1, words.begin() + at + 1 + expected.size()), expected);
  EXPECT_EQ(DescribeStatsLine(kTechLine | (3 << 8 | 7)).text, std::string(technology[3].name) + "\n" + technology[7].name);
  EXPECT_EQ(DescribeStatsLine(kTechLine | (41 << 8)).text, technology[41].name);
  EXPECT_EQ(DescribeStatsLine(kTechLine | (41 << 8)).picture, kResearchPicture);

  // Another seat's research shows only through a technology pact from the local seat.
  technology[5].whoKnows |= 1 << 1;
  EXPECT_EQ(IndexOf(words, kTechLine | (5 << 8)), -1);
  PACKED_SET(player[0].alliance, 1, 8);
  const std::vector<uint32_t> withPact = Lines();
  const int seat1 = IndexOf(withPact, kPlayerLine | 1);
  ASSERT_GE(seat1, 0);
  EXPECT_EQ(withPact[static_cast<size_t>(seat1) + 1], kTechLine | (5 << 8)) << "no project line for another seat";
  // The research box hides them all.
  viewWhat &= ~kViewResearch;
  const std::vector<uint32_t> none = Lines();
  EXPECT_TRUE(OfKind(none, kTechLine | kProjectLine).empty());
}

TEST_F(ColonyStats, TheProjectLineGivesTheEtaInWords) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const int tech = 9;
  player[0].curTechProject = tech;
  const int cost = GetTechCost(&player[0], &technology[tech]);
  struct Case {
    int rate, invested, eta;
    const char* words;
  };
  const Case cases[] = {
      {0, 0, 0, "Never"},
      {5, cost, -1, "No Project"},
      {1, cost - 1, 1, "1 turn"},
      {1, cost - 1200, 1200, "1,200 turns"},
  };
  for (const Case& c : cases) {
    player[0].techBonus = static_cast<int16_t>(c.rate);
    PACKED_SET(technology[tech].amountInvested, 0, c.invested);
    ASSERT_EQ(GetResearchETA(&player[0], tech), c.eta);
    EXPECT_EQ(DescribeStatsLine(kProjectLine | tech).text,
              std::string("Current Project: ") + technology[tech].name + "\nETA: " + c.words);
  }
}

TEST_F(ColonyStats, EverySeatShownHasAPactLineTowardEachOtherSeat) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q) {
      PACKED_SET(player[p].alliance, q, 0);
      PACKED_SET(player[p].pubAlliance, q, 0);
    }
  PACKED_SET(player[0].alliance, 1, 1);     // the local seat's own pact: the real mask
  PACKED_SET(player[0].pubAlliance, 1, 0);
  PACKED_SET(player[1].alliance, 2, 8);     // another's: what it announces
  PACKED_SET(player[1].pubAlliance, 2, 12);
  PACKED_SET(player[2].pubAlliance, 3, 3);  // an impossible mask
  PACKED_SET(player[3].pubAlliance, 0, 77);  // beyond the table
  const std::vector<uint32_t> pacts = OfKind(Lines(), kPactLine);
  std::vector<uint32_t> expected;
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q)
      if (q != p) expected.push_back(kPactLine | static_cast<uint32_t>(p << 8 | q));
  EXPECT_EQ(pacts, expected);
  const auto text = [](int p, int q) { return DescribeStatsLine(kPactLine | static_cast<uint32_t>(p << 8 | q)).text; };
  EXPECT_EQ(text(0, 1), std::string("With ") + raceNames[player[1].race] + ": Non-aggression.");
  EXPECT_EQ(text(0, 2), std::string("With ") + raceNames[player[2].race] + ": None.");
  EXPECT_EQ(text(1, 2), std::string("With ") + raceNames[player[2].race] + ": Technology and Intelligence.");
  EXPECT_EQ(text(2, 3), std::string("With ") + raceNames[player[3].race] + ": ILLEGAL.");
  EXPECT_EQ(text(3, 0), std::string("With ") + raceNames[player[0].race] + ": ILLEGAL.");
  EXPECT_EQ(DescribeStatsLine(kPactLine | (1 << 8 | 2)).picture, list_icons::Frame(list_icons::Line::Emblem, player[2].race));
  // With debugging on every seat's real mask shows.
  debugVar2 = 1;
  EXPECT_EQ(text(1, 2), std::string("With ") + raceNames[player[2].race] + ": Technology.");
}

TEST_F(ColonyStats, ATerritoryKnownFromMemoryListsItsRememberedBuildings) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  const int t = fixture.home[1];
  tagTer& ter = territory[t];
  ter.whoSees[0] = 3;
  for (S_TILE& s : ter.settlement) {
    s.origBldgType = 0;
    s.origLaborToComplete = 0;
  }
  // A finished farm of race 2 with 3 + 4 workers, a site, and a record of nothing a saved game
  // could hold (a type past the table, a housing block of race 9).
  S_TILE& farm = ter.settlement[8];
  farm.origBldgType = FARMBLDG1;
  farm.prevWhoBuilt = 2;
  const int32_t labour[5] = {0, 3, 4, 0, 0};
  std::memcpy(reinterpret_cast<char*>(&farm) + offsetof(S_TILE, orgLaborEachTask), labour, sizeof labour);
  S_TILE& site = ter.settlement[20];
  site.origBldgType = FACTORY1;
  site.origLaborToComplete = 40;
  ter.settlement[30].origBldgType = 99;
  ter.settlement[31].origBldgType = HOUSING;
  ter.settlement[31].prevWhoBuilt = 9;

  const std::vector<uint32_t> words = Lines();
  std::vector<uint32_t> buildings;
  for (uint32_t w : OfKind(words, kBuildingLine))
    if ((w & 0xFF) == static_cast<uint32_t>(t)) buildings.push_back(w);
  EXPECT_EQ(buildings, (std::vector<uint32_t>{kBuildingLine | (8 << 8) | static_cast<uint32_t>(t),
                                              kBuildingLine | (20 << 8) | static_cast<uint32_t>(t),
                                              kBuildingLine | (30 << 8) | static_cast<uint32_t>(t),
                                              kBuildingLine | (31 << 8) | static_cast<uint32_t>(t)}))
      << "the memory, not the buildings standing there";
  const StatsLine f = DescribeStatsLine(buildings[0]);
  EXPECT_EQ(f.text, "Farm");
  EXPECT_EQ(f.picture, list_icons::Frame(list_icons::Line::Building, FARMBLDG1, 2));
  EXPECT_EQ(f.content, 7);
  EXPECT_EQ(f.workersRace, player[1].race);
  EXPECT_TRUE(f.indented);
  const StatsLine s = DescribeStatsLine(buildings[1]);
  EXPECT_EQ(s.text, "Construction Site");
  EXPECT_EQ(s.picture, 71);
  const StatsLine bad = DescribeStatsLine(buildings[2]);
  EXPECT_EQ(bad.text, "");
  EXPECT_EQ(bad.picture, -1);
  EXPECT_EQ(DescribeStatsLine(buildings[3]).picture, -1);

  // At level 2 the territory lists no buildings; at 4 those standing.
  const auto listedHere = [t] {
    int n = 0;
    for (uint32_t w : OfKind(Lines(), kBuildingLine)) n += (w & 0xFF) == static_cast<uint32_t>(t) ? 1 : 0;
    return n;
  };
  ter.whoSees[0] = 2;
  EXPECT_EQ(listedHere(), 0);
  ter.whoSees[0] = 4;
  int standing = 0;
  for (const S_TILE& tile : ter.settlement) standing += ResolveBuilding(tile.building) != nullptr ? 1 : 0;
  EXPECT_GT(standing, 0);
  EXPECT_EQ(listedHere(), standing);
}

// --- what lines say -------------------------------------------------------------------------------

TEST_F(ColonyStats, ThePlayerLineTellsTheProgressTowardTheGamesVictory) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  // Two more city centres for seat 0.
  for (int where = 0; where < SETTLEMENT_TILES && NumCities(0) < 3; ++where) {
    const int t = NumCities(0) == 1 ? fixture.second : fixture.seenOnly;
    if (t == fixture.seenOnly) territory[t].owner = 0;
    PlaceBattleBuilding(t, GOVERNMENT, where);
  }
  ASSERT_EQ(NumCities(0), 3);
  const std::string race = raceNames[player[0].race];
  numShrinesToWin = 3;
  numTurnsToWin = 5;
  struct Case {
    int victory, shrinesHeld, turnsHeld;
    std::string text;
  };
  const Case cases[] = {
      {MANIFEST_DESTINY, 0, 0, race + " commander\nCities Built: 3"},
      {CONQUEST, 0, 0, race + " commander"},
      {ALTAR_STRIFE, 2, 0, race + " commander\nShrines Captured: 2"},
      {ALTAR_STRIFE, 3, 2, race + " commander >>>Captured 3 Shrines<<<\nWill win in 4 turns!"},
      {ALTAR_STRIFE, 3, 4, race + " commander >>>Captured 3 Shrines<<<\nWill win in 2 turns!"},
      {ALTAR_STRIFE, 3, 5, race + " commander >>>Captured 3 Shrines<<<\nWill win THIS TURN!!!"},
      {ALTAR_STRIFE, 3, 9, race + " commander >>>Captured 3 Shrines<<<\nWill win THIS TURN!!!"},
  };
  for (const Case& c : cases) {
    gameVictoryType = static_cast<int8_t>(c.victory);
    shrines[0] = c.shrinesHeld;
    shrineTurns[0] = c.turnsHeld;
    const StatsLine line = DescribeStatsLine(kPlayerLine | 0);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.picture, list_icons::kFirstEmblem + player[0].race);
    EXPECT_FALSE(line.indented);
  }
  debugVar2 = 1;
  PACKED_SET(player[0].materials, CREDITS, 1234);
  player[0].curTechProject = 9;
  player[0].taxRate = 3;
  EXPECT_EQ(DescribeStatsLine(kPlayerLine | 0).text, race + ", 1234 Cr. " + technology[9].name + " Tax:3");
}

TEST_F(ColonyStats, TerritoryAndUnitLinesNameWhatTheyShow) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  tagTer& home = territory[fixture.home[0]];
  const StatsLine t = DescribeStatsLine(kTerritoryLine | static_cast<uint32_t>(fixture.home[0]));
  EXPECT_EQ(t.text, std::string(home.name) + " " + std::to_string(home.population) + "/" + std::to_string(MaxPop(&home)) +
                        " Pop. " + std::to_string(home.morale) + " Morale");
  EXPECT_EQ(t.picture, list_icons::kFirstEmblem + player[0].race);
  EXPECT_EQ(t.workersRace, player[0].race);
  territory[fixture.seenOnly].owner = -1;
  EXPECT_EQ(DescribeStatsLine(kTerritoryLine | static_cast<uint32_t>(fixture.seenOnly)).picture, kUnownedPicture);
  EXPECT_EQ(DescribeStatsLine(kTerritoryLine | static_cast<uint32_t>(fixture.seenOnly)).workersRace, -1);

  tagArmy* own = PlaceUnitRecord(fixture.home[0], 0, INFANTRY1);
  ASSERT_NE(own, nullptr);
  own->level = 1;
  own->mission = 2;
  own->orders = 3;
  const StatsLine u = DescribeStatsLine(kUnitLine | own->globalID);
  EXPECT_EQ(u.text, std::string(own->name) + "\tVeteran\n" + armyMissions[2] + "\t" + armyOrders[3]);
  EXPECT_EQ(u.picture, kUnitPicture);
  EXPECT_TRUE(u.indented);
  fixture.movedIn->level = 2;
  EXPECT_EQ(DescribeStatsLine(kUnitLine | fixture.movedIn->globalID).text, std::string(fixture.movedIn->name) + "\tElite");
  // Values a saved game may carry: the unit's name filling its field, a level, mission and order
  // past their tables.
  std::memset(own->name, 'x', sizeof own->name);
  own->level = 40;
  own->mission = 90;
  own->orders = -3;
  EXPECT_EQ(DescribeStatsLine(kUnitLine | own->globalID).text, std::string(sizeof own->name, 'x') + "\t\n\t");
  // A unit gone draws nothing.
  const uint16_t gid = own->globalID;
  own->type = NO_UNIT;
  EXPECT_EQ(DescribeStatsLine(kUnitLine | gid).text, "");
}

// --- the boxes and commands -----------------------------------------------------------------------

TEST_F(ColonyStats, TheKindBoxesFlipTheirBitsAndRefillAndAdviceIsAnOkBox) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  std::vector<uint32_t> before, noTerritories, withPacts;
  int territoriesBox = -1, pactsBox = -1;
  Run({[&] { before = ListWords(); },
       [] { ClickControl(18); },
       [&] {
         noTerritories = ListWords();
         territoriesBox = plat::IsDlgButtonChecked(Find(), 18);
       },
       [] { ClickControl(23); },
       [&] {
         withPacts = ListWords();
         pactsBox = plat::IsDlgButtonChecked(Find(), 23);
       },
       [] { ClickControl(kStatsAdvice); }});
  EXPECT_EQ(viewWhat, (kViewAllKinds & ~kViewTerritories) | kViewPacts);
  EXPECT_FALSE(OfKind(before, kTerritoryLine).empty());
  EXPECT_TRUE(OfKind(noTerritories, kTerritoryLine).empty());
  EXPECT_EQ(OfKind(noTerritories, kUnitLine), OfKind(before, kUnitLine)) << "units without their territory lines";
  EXPECT_EQ(territoriesBox, 0);
  EXPECT_EQ(OfKind(withPacts, kPactLine).size(), 3u);
  EXPECT_EQ(pactsBox, 1);
  ASSERT_EQ(boxes_->boxes().size(), 1u);
  const RecordedBox& box = boxes_->boxes()[0];
  EXPECT_EQ(box.title, "Colony Statistics Advice");
  EXPECT_EQ(box.text, SZ_COLSTATS[1]);
  EXPECT_EQ(std::make_pair(box.style, box.art), std::make_pair(4, 9));
}

TEST_F(ColonyStats, ADoubleClickOnAnOwnBuildingOpensItsBuildingsScreenAndOnOthersNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  territory[fixture.home[1]].whoSees[0] = 4;
  const std::vector<uint32_t> words = Lines();
  int own = -1, foreign = -1, unit = -1;
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t w = words[i];
    if ((w & kBuildingLine) == 0) {
      if ((w & kUnitLine) != 0 && unit < 0) unit = static_cast<int>(i);
      continue;
    }
    const int owner = territory[w & 0xFF].owner;
    if (owner == 0 && own < 0) own = static_cast<int>(i);
    if (owner == 1 && foreign < 0) foreign = static_cast<int>(i);
  }
  ASSERT_GE(own, 0);
  ASSERT_GE(foreign, 0);
  ASSERT_GE(unit, 0);
  const tagTer& ter = territory[words[static_cast<size_t>(own)] & 0xFF];
  const tagBuilding* b = ResolveBuilding(ter.settlement[(words[static_cast<size_t>(own)] >> 8) & 0xFF].building);
  ASSERT_NE(b, nullptr);
  screenStandIns.calls.clear();
  screenStandIns.callArgs.clear();
  Run({[&] { DoubleClickLine(foreign); }, [&] { DoubleClickLine(unit); }, [&] { DoubleClickLine(own); }});
  EXPECT_EQ(BuildingShown(), b) << "its buildings screen";
  CloseBuilding();
  EXPECT_TRUE(boxes_->boxes().empty()) << "a foreign building is not offered at all";
}

TEST_F(ColonyStats, OpeningClickingAndCancellingLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  const StateImage before = TakeStateImage();
  Run({[] {
         // A hundred passes of the dialog's loop with nothing to do.
         for (int i = 0; i < 100; ++i) dialog_steps::Settle();
       },
       [] { ClickControl(kFirstRaceBox + 2); },
       [] { ClickControl(19); },
       [] {
         RECT r;
         plat::GetWindowRect(listBox, &r);
         for (int y = 10; y < 400; y += 40) plat::null::Click(plat::MouseButton::Left, r.left + 80, r.top + y);
       },
       [] { plat::null::KeyPress(plat::VK_DOWN); },
       [] { ClickControl(kStatsAdvice); }});
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  EXPECT_EQ(listBox, 0) << "no list once the dialog is gone";
  // The panel's statistics report opens the dialog too.
  bool opened = false;
  dialog_steps::RunWithSteps(StatsReport, {[&] { opened = Find() != 0 && listBox != 0; },
                                          [] { plat::null::KeyPress(plat::VK_RETURN); }});
  EXPECT_TRUE(opened);
}

// --- drawing --------------------------------------------------------------------------------------

TEST_F(ColonyStats, WorkersAreDrawnOnlyAsFarAsTheLineReaches) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  int drawn = -1, wide = 0;
  Run({[&] {
    const objcel* colonist = critters[kCritterCitiz].baseObjcel;
    ASSERT_NE(colonist, nullptr);
    wide = colonist->w;
    plat::HDC dc = plat::GetDC(listBox);
    plat::DRAWITEMSTRUCT dis{};
    dis.CtlType = plat::ODT_LISTBOX;
    dis.hwndItem = listBox;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 300, 40};
    drawn = ShowWorkers(&dis, dis.rcItem, dis.rcItem, 30000, 30000, 0);
    plat::ReleaseDC(listBox, dc);
  }});
  ASSERT_GT(wide, 0);
  EXPECT_EQ(drawn, (300 - 40) / wide);
}

TEST_F(ColonyStats, TheDialogShowsEveryKindOfLineAsPinnedAtBothDepths) {
  struct Shot {
    int depth;
    uint64_t expected;
  };
  const Shot shots[] = {{8, 0x322c34d7eff2bef2ull}, {16, 0xd0e1a9b4988838f7ull}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.depth);
    ASSERT_NO_FATAL_FAILURE(Open(shot.depth));
    // Seat 3 at the machine, its race shown: its units in seat 0's home first, then its own
    // lines, scrolled to: the player, its project, two technologies, three pacts, its home with
    // its colonists, its unit there (selected) and its buildings.
    localHumanPlayer = 3;
    human = &player[3];
    statsInitialized = 1;
    viewWho = 1 << player[3].race;
    viewWhat = kViewAllKinds | kViewPacts;
    technology[4].whoKnows = technology[6].whoKnows = 1 << 3;
    player[3].curTechProject = 9;
    player[3].techBonus = 10;
    PACKED_SET(player[3].alliance, 1, 1);
    // Unit names carry identifiers that depend on what ran before in the process.
    for (tagArmy& a : armies)
      if (a.type != NO_UNIT) std::snprintf(a.name, sizeof a.name, "%s %s", raceNames[player[3].race], "Colonizer");
    uint64_t got = 0;
    Run({[] {
           const std::vector<uint32_t> words = ListWords();
           const int seat = IndexOf(words, kPlayerLine | 3);
           ASSERT_GE(seat, 0);
           plat::SendMessageA(listBox, plat::LB_SETTOPINDEX, static_cast<plat::WPARAM>(seat), 0);
           plat::SendMessageA(listBox, plat::LB_SETCURSEL, static_cast<plat::WPARAM>(seat + 7), 0);
         },
         [&] { got = plat::null::FramebufferHash(); }});
    EXPECT_EQ(got, shot.expected) << std::hex << got;
    if (got != shot.expected) plat::null::WritePng(std::string("ColonyStats-") + std::to_string(shot.depth) + ".png");
    TearDown();
    SetUp();
  }
}

// Words and records no game would make, as a saved game may carry them: each line describes
// itself from its tables' entries or not at all, and draws without reading past anything.
TEST_F(ColonyStats, HostileLinesAndRecordsDescribeAndDrawSafely) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ShowEverything();
  const int t = fixture.home[0];
  territory[t].settlement[3].origBldgType = 0;
  tagArmy* odd = PlaceUnitRecord(t, 0, INFANTRY1);
  ASSERT_NE(odd, nullptr);
  odd->type = 120;  // no such unit type
  player[0].curTechProject = -7;
  const std::vector<uint32_t> words = {
      kPlayerLine | 0xFF,        kTerritoryLine | 0xFF,          kTerritoryLine | 0,
      kBuildingLine | 0xFFFF,    kBuildingLine | (3 << 8) | static_cast<uint32_t>(t),
      kUnitLine | 0xFFFF,        kUnitLine | odd->globalID,      kTechLine | 0xFFFF,
      kTechLine | (200 << 8),    kProjectLine | 0xFF,            kPactLine | 0xFFFF,
      kPactLine | (0 << 8 | 9),  0u,                             0xFFFFFFFFu,
  };
  for (uint32_t w : words) {
    SCOPED_TRACE(w);
    const StatsLine line = DescribeStatsLine(w);
    EXPECT_TRUE(line.picture == -1 || line.picture == kResearchPicture || line.picture == kUnitPicture ||
                (line.picture >= 0 && line.picture < list_icons::kFrames));
  }
  EXPECT_EQ(DescribeStatsLine(kTechLine | (200 << 8)).text, "");
  EXPECT_EQ(DescribeStatsLine(kUnitLine | odd->globalID).picture, kUnitPicture);
  EXPECT_EQ(GetArmyPic(odd->owner, odd->type), nullptr) << "an unknown type has no picture";
  // Drawn in the list: the dialog takes them like any other lines.
  bool drew = false;
  Run({[&] {
    plat::SendMessageA(listBox, plat::LB_RESETCONTENT, 0, 0);
    for (uint32_t w : words) plat::SendMessageA(listBox, plat::LB_ADDSTRING, 0, static_cast<plat::LPARAM>(w));
    plat::InvalidateRect(listBox, nullptr, true);
    plat::UpdateWindow(listBox);
    drew = plat::SendMessageA(listBox, plat::LB_GETCOUNT, 0, 0) == static_cast<plat::LRESULT>(words.size());
  }});
  EXPECT_TRUE(drew);
}

// --- the list icons ---------------------------------------------------------------------------------

// Every building of every builder, every emblem and the site have a frame of their own (types that
// wear no race share one over all builders), and the frame is in the game's clist row.
TEST(ListIcons, EveryMeaningHasItsOwnFrameInTheSpriteRow) {
  std::map<int, std::string> meaning;
  const auto claim = [&](int frame, const std::string& what) {
    ASSERT_GE(frame, 0) << what;
    ASSERT_LT(frame, list_icons::kFrames) << what;
    const auto [it, fresh] = meaning.emplace(frame, what);
    EXPECT_TRUE(fresh || it->second == what) << "frame " << frame << ": " << it->second << " and " << what;
  };
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    const bool raced = list_icons::kTypeIcons[type].racesStep != 0;
    for (int builder = 0; builder < 7; ++builder)
      claim(list_icons::Frame(list_icons::Line::Building, type, builder),
            "type " + std::to_string(type) + (raced ? " race " + std::to_string(builder) : ""));
  }
  for (int race = 0; race < 7; ++race) claim(list_icons::Frame(list_icons::Line::Emblem, race), "emblem " + std::to_string(race));
  claim(list_icons::Frame(list_icons::Line::ConstructionSite), "site");
  EXPECT_EQ(list_icons::Frame(list_icons::Line::ConstructionSite), 71);
  EXPECT_EQ(CritterFrameCount(1), list_icons::kFrames);
  for (const auto& [frame, what] : meaning) {
    const objcel& cel = crittersAsBuilt[1].baseObjcel[frame];
    EXPECT_TRUE(cel.w > 0 && cel.h > 0) << what;
  }
}

// Where the building table's icon plus the builder sums meets no other meaning the frame is that
// sum; the rest are the frames past 99. Saved values outside the tables give no frame.
TEST(ListIcons, FramesFollowTheBuildingTablesIconsAndRefuseWhatNoTableHolds) {
  const std::set<int> moved = {CLONING_CENTER, BUNKER, HIDDEN_SHRINE, SHRINE, SEA_SHRINE, SEA_FORT_BLDG,
                               SEA_POWER, SEA_TVG_BLDG, SEA_WCS_BLDG, SEA_PLATFORM};
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    if (moved.count(type) != 0) continue;
    int step = 0, plus = 0;
    if (type == HOUSING || type == HOUSING2 || type == HOUSING3 || type == SEA_HOUSING) step += 3;
    if (type == CULTURE3 || type == GOVERNMENT || type == SEA_HOUSING) step += 1;
    if (type == FORTBLDG4 || type == HOSPITAL || type == MILITARY_CENTER) plus = 8;
    for (int builder = 0; builder < 7; ++builder)
      EXPECT_EQ(list_icons::Frame(list_icons::Line::Building, type, builder), buildingStats[type].icon + plus + step * builder)
          << "type " << type << " builder " << builder;
  }
  // The buildings whose sums meet another meaning, at the frames appended to the row.
  const int appended[][2] = {{CLONING_CENTER, 100}, {BUNKER, 101},        {HIDDEN_SHRINE, 102}, {SHRINE, 103},
                             {SEA_SHRINE, 104},     {SEA_FORT_BLDG, 105}, {SEA_POWER, 106},     {SEA_TVG_BLDG, 107},
                             {SEA_WCS_BLDG, 108}};
  for (const auto& a : appended)
    for (int builder = 0; builder < 7; ++builder)
      EXPECT_EQ(list_icons::Frame(list_icons::Line::Building, a[0], builder), a[1]) << "type " << a[0];
  for (int builder = 0; builder < 7; ++builder)
    EXPECT_EQ(list_icons::Frame(list_icons::Line::Building, SEA_PLATFORM, builder), 109 + builder);
  const int refused[][2] = {{0, 0}, {48, 0}, {-3, 0}, {127, 1}, {HOUSING, 7}, {HOUSING, -1}, {FARMBLDG1, 100}};
  for (const auto& r : refused) EXPECT_EQ(list_icons::Frame(list_icons::Line::Building, r[0], r[1]), -1) << r[0] << " " << r[1];
  EXPECT_EQ(list_icons::Frame(list_icons::Line::Emblem, 7), -1);
  EXPECT_EQ(list_icons::Frame(list_icons::Line::Emblem, -1), -1);
  EXPECT_EQ(list_icons::Frame(list_icons::Line::Unowned), -1);
}

}  // namespace colony_stats_test
