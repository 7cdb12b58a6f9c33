// The main panel on the null display with the stand-in library's template "D000": the research
// bar's pixels and the shares behind them, the morale trend pictures, the resource-view button's
// steps, the faces' counts, the turn lights, the morale box, the buttons' refusals and the screens
// they open, the game-functions and new-game answers, the dimming of a disabled panel, and the
// panel's look at both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/economy/labour.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/visibility.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/mouse.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "platform/dialogs.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "screens/building_list.h"
#include "screens/event_log_screen.h"
#include "presentation/settlement_mouse.h"
#include "presentation/settlement_view.h"
#include "presentation/main_window.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/turn_phase.h"
#include "screens/game_functions.h"
#include "screens/game_options.h"
#include "screens/message_box_fixture.h"
#include "screens/save_load.h"
#include "screens/colony_assistant.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "screens/taxes.h"
#include "presentation/satellite_map.h"
#include "presentation/world_view.h"
#include "support/map_fixture.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"

namespace main_panel_test {

using screen_fixture::PlayColour;
using screen_fixture::ScreenTest;

struct SeenBox {
  std::string title;
  std::string text;
  int style;
  int art;
};

class MainPanelTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseMainInterface();
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
  }

  // The display at the depth in the play palette, the play surface over the play port, the panel
  // open on the world map; seat 0 is the local human of race 2, seat 1 a computer.
  void Open(int depth, bool worldPalette = false) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    if (!worldPalette) std::memcpy(pfinalPal, planetsPal.data(), sizeof pfinalPal);
    if (depth == 8) {
      // The play port again, in the play palette rather than the fixture's screen colours.
      DisposeOffport2(gpPlayOffport);
      DeallocMPHandle(palette);
      palette = MakeTestPalette(PlayColour, 3);
      gpPlayOffport = MemoryPort(640, 480, depth, palette);
      ASSERT_NE(gpPlayOffport, nullptr);
      std::memset(gpPlayOffport->base, 0, static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height);
    }
    FixupKSPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    ASSERT_EQ(InitMainInterface(), 1);
    curDialog = DLG_WORLD;
    numPlayers = 2;
    localHumanPlayer = 0;
    human = &player[0];
    for (int s = 0; s < NUM_SEATS; ++s) {
      player[s].controller = CONTROLLER_EMPTY;
      player[s].race = RACE_NONE;
    }
    player[0].controller = CONTROLLER_LOCAL_HUMAN;
    player[0].race = HUMAN;
    player[1].controller = CONTROLLER_FIRST_COMPUTER;
    player[1].race = MAUG;
    gameHooks.userMessage = [this](const char* title, const char* text, int style, int art) {
      boxes.push_back(SeenBox{title, text, style, art});
      return 1;
    };
  }

  // Territory t of the owner with people; the local seat sees its own land fully.
  static void Territory(int t, int owner, int population, int morale) {
    tagTer& ter = territory[t];
    ter.tNum = static_cast<int16_t>(t);
    ter.owner = static_cast<int8_t>(owner);
    ter.population = static_cast<int16_t>(population);
    ter.morale = static_cast<int8_t>(morale);
    std::snprintf(ter.name, sizeof ter.name, "Land %d", t);
    PACKED_SET(ter.whoSees, 0, owner == 0 ? ACCESS_OWN : ACCESS_SCOUTED);
    if (t > world.numTerritories) world.numTerritories = static_cast<int16_t>(t);
  }

  uint32_t BarPixel(int x, int y) const { return PortPixel(x, y); }
  // A palette colour as a pixel of the play port.
  uint32_t Colour(int index) const {
    if (gpPlayOffport->depth == 8) return static_cast<uint32_t>(index);
    return GetKVPaletteColor(gpKestraneSpritePalette, index);
  }

  SMenuItem* PanelItem(int id) const { return FindSMenuItemID(gpMainInterface, id); }
  int Part(int id) const { return PanelItem(id)->part; }

  std::vector<SeenBox> boxes;
};

// --- the research bar ------------------------------------------------------------------------------

// The bar's rows 365-370: 50 % invested and 30 % more coming paint 74 pixels in 234, then 45 in
// 229 up to 80 %, then black; shares of 100 fill it in 234.
TEST_F(MainPanelTest, TheResearchBarPaintsItsShares) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  struct Case {
    int invested, coming;
    int investedTo, comingTo;  // last x of each colour, or kResearchBarX - 1 for none
  };
  const Case cases[] = {{50, 80, 249, 294}, {100, 100, 324, 324}, {0, 0, 175, 175}, {0, 40, 175, 234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.invested << "/" << c.coming);
    FillPort(7);
    DrawResearchBar(c.invested, c.coming);
    for (int y = 365; y <= 370; ++y) {
      for (int x = 176; x <= 324; ++x) {
        const uint32_t want = x <= c.investedTo ? Colour(kResearchInvestedColour)
                              : x <= c.comingTo ? Colour(kResearchComingColour)
                                                : Colour(0);
        ASSERT_EQ(BarPixel(x, y), want) << x << "," << y;
      }
    }
    EXPECT_EQ(BarPixel(175, 365), 7u) << "left of the bar";
    EXPECT_EQ(BarPixel(325, 365), 7u) << "right of the bar";
    EXPECT_EQ(BarPixel(200, 364), 7u) << "above the bar";
    EXPECT_EQ(BarPixel(200, 371), 7u) << "below the bar";
  }
}

// The shares come from the local seat's project: invested over its cost, capped; a paid project is
// full; a saved cost of 0 or less is full rather than a division by nothing; a project number
// outside 1..47 shows no bar.
TEST_F(MainPanelTest, TheResearchSharesCoverPaidFreeAndMissingProjects) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const int p = 12;
  struct Case {
    int project, cost, invested;
    bool shown;
    int a;
  };
  const Case cases[] = {
      {p, 200, 100, true, 50}, {p, 200, 250, true, 100}, {p, 0, 0, true, 100}, {p, -5, 3, true, 100},
      {0, 200, 100, false, 0}, {-1, 200, 100, false, 0}, {48, 200, 100, false, 0}, {127, 200, 100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "project " << c.project << " cost " << c.cost);
    player[0].curTechProject = static_cast<int8_t>(c.project);
    technology[p].cost = static_cast<int16_t>(c.cost);
    technology[p].amountInvested[0] = static_cast<int16_t>(c.invested);
    int a = -1, b = -1;
    EXPECT_EQ(ResearchBarShares(&a, &b), c.shown);
    EXPECT_EQ(a, c.a);
    EXPECT_GE(b, a);
    EXPECT_LE(b, 100);
  }
  // The shares from the points: half paid with 30 % more coming reach 50 and 80; what is coming
  // adds to what is paid, never past 100; an overpaid or free project is full.
  struct Points {
    int64_t paid, coming;
    int cost;
    int a, b;
  };
  const Points points[] = {{100, 60, 200, 50, 80}, {0, 60, 200, 0, 30},   {190, 40, 200, 95, 100},
                           {300, 0, 200, 100, 100}, {7, 3, 0, 100, 100}, {1, 1, 3, 33, 66}};
  for (const Points& q : points) {
    SCOPED_TRACE(testing::Message() << q.paid << "+" << q.coming << " of " << q.cost);
    int a = -1, b = -1;
    ResearchShares(q.paid, q.coming, q.cost, &a, &b);
    EXPECT_EQ(a, q.a);
    EXPECT_EQ(b, q.b);
  }

  // Through the item: a missing project leaves the bar black.
  player[0].curTechProject = -1;
  FillPort(7);
  InvalidateMainInterface();
  DrawMainInterface();
  for (int x = 176; x <= 324; ++x) ASSERT_EQ(BarPixel(x, 367), 0u) << x;
}

// --- morale ---------------------------------------------------------------------------------------

TEST_F(MainPanelTest, TheMoraleTrendPicturesFollowTheChange) {
  const int table[][2] = {{-26, 2007}, {-25, 2006}, {-11, 2006}, {-10, 2005}, {-6, 2005}, {-5, 2004},
                          {-1, 2004},  {0, 2008},   {1, 2000},   {3, 2000},   {4, 2001}, {6, 2001},
                          {7, 2002},   {9, 2002},   {10, 2003},  {60, 2003}};
  for (const auto& row : table) EXPECT_EQ(MoraleTrendPicture(row[0]), row[1]) << row[0];
}

// The morale box's text as the player reads it, modifier by modifier; culture at 25 or more says
// so.
TEST_F(MainPanelTest, TheMoraleBoxReadsAsStored) {
  int mods[11] = {60, -3, -10, 4, 2, -7, 5, 25, 1, 6, 0};
  char text[512];
  FormatMoraleReport(60, 81, mods, text, sizeof text);
  EXPECT_STREQ(text,
               "Morale is currently:\t60\nMorale will become:\t81\n\n\tMODIFIERS\nOver population:\t\t-3\n"
               "Starvation:\t\t-10\nTaxation:\t\t-7\nCloning:\t\t\t+2\nMilitary Presence:\t+9\n"
               "Culture and Art:\t\t+26\nHospitals:\t\t+6\nCulture at Maximum");
  mods[7] = 24;
  FormatMoraleReport(60, 80, mods, text, sizeof text);
  EXPECT_NE(std::string(text).find("Culture and Art:\t\t+25\nHospitals:\t\t+6\n"), std::string::npos);
  EXPECT_EQ(std::string(text).find("Maximum"), std::string::npos);
}

// The faces count the active territory's colonists, or with the empire focus the sum over every
// territory of the local seat (and no one else's).
TEST_F(MainPanelTest, TheEmpireFocusSumsTheFacesOverOwnTerritories) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  Territory(1, 0, 40, 80);
  Territory(2, 0, 25, 20);
  Territory(3, 1, 60, 50);
  activeTerritory = 2;
  int h[4] = {}, s[4] = {};
  for (int t = 1; t <= 3; ++t) GetHappySadPeople(&territory[t], &h[t], &s[t]);
  ASSERT_GT(h[1] + s[1] + h[2] + s[2], 0) << "the fixture has people to count";
  ProductionFocus = 0;
  int happy = 0, sad = 0;
  MoraleFaceCounts(&happy, &sad);
  EXPECT_EQ(happy, h[2]);
  EXPECT_EQ(sad, s[2]);
  ToggleProdFocus();
  EXPECT_EQ(ProductionFocus, 1);
  MoraleFaceCounts(&happy, &sad);
  EXPECT_EQ(happy, h[1] + h[2]);
  EXPECT_EQ(sad, s[1] + s[2]);
}

// --- the resource-view button ----------------------------------------------------------------------

// In the settlement view the resource-view button takes the shared place; each step shows the
// next picture, flat buildings come on at state 1 and go off when the states wrap to 0; a step
// back from 0 enters 5 (and flips them).
TEST_F(MainPanelTest, TheResourceViewStepsThroughItsPictures) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  curDialog = DLG_SETTLEMENT;
  SwitchToResourceView();
  RECT r = ItemRect(gpMainInterface, MI_RESOURCE_VIEW);
  EXPECT_EQ(r.left, 435);
  EXPECT_EQ(r.top, 360);
  EXPECT_FALSE(OnScreen(ItemRect(gpMainInterface, MI_RESOURCES_VISIBLE)));
  EXPECT_EQ(Part(MI_RESOURCE_VIEW), 5101);
  const int parts[] = {5102, 5103, 5106, 5104, 5105, 5101};
  const int flat[] = {1, 1, 1, 1, 1, 0};
  for (int i = 0; i < 6; ++i) {
    NextResourceView();
    EXPECT_EQ(ResourceViewState, (i + 1) % 6);
    EXPECT_EQ(Part(MI_RESOURCE_VIEW), parts[i]) << i;
    EXPECT_EQ(showFlatBuildings, flat[i]) << i;
  }
  PrevResourceView();
  EXPECT_EQ(ResourceViewState, 5);
  EXPECT_EQ(Part(MI_RESOURCE_VIEW), 5105);
  EXPECT_EQ(showFlatBuildings, 1);

  SwitchToUnitResources();
  EXPECT_EQ(showFlatBuildings, 0);
  r = ItemRect(gpMainInterface, MI_RESOURCES_VISIBLE);
  EXPECT_EQ(r.left, 435);
  EXPECT_EQ(r.bottom, 389);
  EXPECT_FALSE(OnScreen(ItemRect(gpMainInterface, MI_RESOURCE_VIEW)));
}

// --- turn lights ------------------------------------------------------------------------------------

// A network game of races 0, 2 and 5 shows three unlit lights in their races' pictures; the others
// stay hidden, as all do in a game on one machine. A seat whose race was deleted gets none.
TEST_F(MainPanelTest, TheLightsShowTheNetworkSeatsInTheirRaces) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  numPlayers = 4;
  const int races[] = {CHCHT, HUMAN, TARTH, RACE_NONE};
  for (int s = 0; s < 4; ++s) {
    player[s].controller = s == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
    player[s].race = static_cast<int8_t>(races[s]);
  }
  netType = 1;
  PlayerToggleLight(1, 1);
  SetPlayerColors();
  for (int s = 0; s < NUM_SEATS; ++s) {
    SMenuItem* light = PanelItem(MI_FIRST_LIGHT + s);
    EXPECT_EQ(IsSMenuItemVisible(light) > 0, s < 3) << s;
    if (s < 3) {
      EXPECT_EQ(IsSMenuItemChecked(light), 0) << s;
      EXPECT_EQ(light->part, kFirstLightPicture + races[s]) << s;
    }
  }
  netType = 0;
  SetPlayerColors();
  for (int s = 0; s < NUM_SEATS; ++s) EXPECT_LE(IsSMenuItemVisible(PanelItem(MI_FIRST_LIGHT + s)), 0) << s;
  // Shown again in a later network game.
  netType = 1;
  SetPlayerColors();
  EXPECT_GT(IsSMenuItemVisible(PanelItem(MI_FIRST_LIGHT)), 0);
}

// --- the buttons ----------------------------------------------------------------------------------

// Each refusal names what is missing; where the action may go on, the screen it opens is called.
TEST_F(MainPanelTest, TheButtonsRefuseOrOpenTheirScreens) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  Territory(1, 0, 40, 80);
  Territory(2, 1, 30, 50);
  Territory(3, OWNER_NONE, 0, 0);
  struct Case {
    const char* what;
    std::function<void()> setup;
    int item;
    const char* title;  // null: no box
    const char* text;
    std::vector<std::string> calls;
    int art = 9;  // the box's picture: the advisor unless said
    int listedFor = 0;  // the territory the building list was asked for (0: not asked)
  };
  const Case cases[] = {
      {"build on the world map", [] { curDialog = DLG_WORLD; }, MI_BUILD, "Building Button Disabled",
       "You must be in the Settlement View in order to place buildings.", {}},
      {"build in the settlement",
       [] {
         curDialog = DLG_SETTLEMENT;
         activeSettlement = &territory[1];
       },
       MI_BUILD, nullptr, nullptr, {}, 9, 1},
      {"build in another seat's settlement", [] { curDialog = DLG_SETTLEMENT; activeSettlement = &territory[2]; }, MI_BUILD, "Derev's Advice",
       "Sorry.  You can only create buildings in territories you own.", {}},
      {"pacts not allowed", [] { allowAlliances = 0; }, MI_PACTS, "Pacts Button Disabled",
       "The ALLOW ALLIANCES option was not selected during game setup phase.", {}},
      {"pacts", [] { allowAlliances = 1; }, MI_PACTS, nullptr, nullptr, {"RunPactScreenDialog"}},
      {"taxes elsewhere", [] { activeTerritory = 2; }, MI_CREDITS, "Derev's Advice",
       "You cannot set tax rates for a territory you do not own.", {}},
      {"taxes", [] { activeTerritory = 1; }, MI_CREDITS, nullptr, nullptr, {}},
      {"morale without people", [] { activeTerritory = 3; }, MI_MORALE, "Derev's Advice",
       "Territories must have population before they have morale.", {}},
      {"morale elsewhere", [] { activeTerritory = 2; worldGen = 0; }, MI_MORALE, "Derev's Advice",
       "You may only view the morale of settlements that you own.", {}},
      {"black market elsewhere", [] { activeTerritory = 2; }, MI_BLACK_MARKET, "Derev's Advice",
       "You can only summon the Skirineen from your own settled territories. Select a new territory and try "
       "again.",
       {},
       1},
      {"black market", [] { activeTerritory = 1; }, MI_BLACK_MARKET, nullptr, nullptr, {"InitSkirneen", "RunSkirneen"}},
      {"nothing left to research",
       [] {
         player[0].curTechProject = 0;
         for (TECH& t : technology) {
           t.whoKnows = 0x7F;
           t.whoCanBuild = 0;
         }
       },
       MI_RESEARCH, "Good News!", "We have researched all of the technologies we can.  The planet will soon be ours!",
       {},
       5},
      {"research", [] { player[0].curTechProject = 5; }, MI_RESEARCH, nullptr, nullptr, {}},
      {"event log", [] {}, MI_EVENT_LOG, nullptr, nullptr, {}},
      {"chat", [] {}, MI_CHAT, nullptr, nullptr, {"RunChatScreenDialog"}},
      {"colony assistant without housing", [] { activeTerritory = 1; }, MI_COLONY_ASSISTANT, "Derev's Advice",
       "As long as you don't have enough housing to fit all your colonists, you can't use the Colony Assistant. "
       "Build more housing or move your extra colonists to another settlement.",
       {},
       11},
      {"colony assistant", [] { territory[1].population = 0; }, MI_COLONY_ASSISTANT, nullptr, nullptr, {}},
  };
  // The building list answers in the player's place: nothing chosen.
  static int listedFor = 0;
  buildingListAnswer = [](tagTer* t) {
    listedFor = t != nullptr ? t->tNum : -1;
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    screenStandIns.calls.clear();
    listedFor = 0;
    c.setup();
    const int below = curDialog;
    RunMainPanelAction(c.item);
    EXPECT_EQ(listedFor, c.listedFor);
    if (c.title != nullptr) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, c.title);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(boxes[0].style, 4) << "an OK box";
      EXPECT_EQ(boxes[0].art, c.art);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(screenStandIns.calls, c.calls);
    if (c.item == MI_EVENT_LOG) {
      EXPECT_EQ(curDialog, DLG_EVENT_LOG) << "the event log opened over the panel";
      CloseEventLog();
      EXPECT_EQ(curDialog, below);
    }
    if (c.item == MI_COLONY_ASSISTANT && c.title == nullptr) {
      EXPECT_EQ(curDialog, DLG_COLONY_ASSISTANT) << "the colony assistant opened over the panel";
      CloseColonyAssistant();
      EXPECT_EQ(curDialog, below);
    }
    if (c.item == MI_CREDITS && c.title == nullptr) {
      EXPECT_EQ(curDialog, DLG_TAXES) << "the taxes screen opened over the panel";
      CloseTaxes();
      EXPECT_EQ(curDialog, below);
    }
    if (c.item == MI_RESEARCH && c.title == nullptr) {
      EXPECT_EQ(curDialog, DLG_TECH_TREE) << "the research tree opened over the panel";
      CloseTechTree();
      EXPECT_EQ(curDialog, below);
    }
  }
  buildingListAnswer = nullptr;
}

// The morale button of an owned territory shows the box titled with its name.
TEST_F(MainPanelTest, TheMoraleButtonShowsTheTerritorysMorale) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  Territory(1, 0, 40, 77);
  activeTerritory = 1;
  RunMainPanelAction(MI_MORALE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Morale in Land 1");
  EXPECT_EQ(boxes[0].style, 4);
  EXPECT_EQ(boxes[0].art, 10);
  EXPECT_EQ(boxes[0].text.rfind("Morale is currently:\t77\nMorale will become:\t", 0), 0u) << boxes[0].text;
}

// The statistics report (no button leads to it) runs the colony statistics dialog modally on the
// main window: while it runs the "Statistics" dialog is up with its list and the main window is
// disabled under it; Escape ends it, and nothing of it is left.
TEST_F(MainPanelTest, TheStatisticsReportRunsTheColonyStatisticsOnTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const plat::HWND mainBefore = hMainWnd;
  hMainWnd = window;
  std::string caption;
  bool mainEnabledUnder = true;
  plat::HWND list = 0;
  int steps = 0;
  pumpScript = {[] {},
                [&] {
                  ++steps;
                  const plat::HWND dialog = plat::FindWindowA(plat::kDialogClass, nullptr);
                  if (dialog == 0) return;
                  char text[64] = {};
                  plat::GetWindowTextA(dialog, text, sizeof text);
                  caption = text;
                  mainEnabledUnder = plat::IsWindowEnabled(window);
                  list = plat::GetDlgItem(dialog, 6);
                },
                [] { plat::null::KeyPress(plat::VK_ESCAPE); }};
  plat::SetEventPump(ScriptPump);
  StatsReport();
  plat::SetEventPump(nullptr);
  const bool scriptRan = pumpScript.empty();
  pumpScript.clear();
  const plat::HWND left = plat::FindWindowA(plat::kDialogClass, nullptr);
  hMainWnd = mainBefore;
  EXPECT_TRUE(scriptRan) << "the report returned before its dialog was answered";
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(caption, "Statistics");
  EXPECT_FALSE(mainEnabledUnder) << "not modal on the main window";
  EXPECT_TRUE(plat::IsWindowEnabled(window));
  EXPECT_NE(list, 0);
  EXPECT_EQ(left, 0);
}

// A click on a panel button runs its action from the panel's poll.
TEST_F(MainPanelTest, AClickOnAButtonRunsItsAction) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const RECT r = ItemRect(gpMainInterface, MI_EVENT_LOG);
  input->MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  CheckMainInterface();
  input->Press();
  CheckMainInterface();
  input->Release();
  for (int i = 0; i < 4 && EventLogMenu() == nullptr; ++i) CheckMainInterface();
  EXPECT_NE(EventLogMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_EVENT_LOG);
  CloseEventLog();
}

// Game functions, chosen on the menu: 3 loads, 4 saves, 5 ends the game, 6 opens the options
// (cancelled here), 7 goes back to play. New game: 7 ends the game, 1 ends it only when the save
// succeeds, 2 does nothing.
TEST_F(MainPanelTest, GameFunctionsAndNewGameActOnTheirAnswers) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  struct Func {
    int item;
    const char* opened;
    int over;
  };
  const Func funcs[] = {{3, nullptr, 0}, {4, nullptr, 0}, {5, nullptr, 1}, {6, nullptr, 0}, {7, nullptr, 0}};
  // The load screen lists (and makes) its folder in the current one: a folder of the test's own.
  TempFolder loadFolder;
  const std::filesystem::path oldFolder = std::filesystem::current_path();
  std::filesystem::current_path(loadFolder.path());
  int saveAsked = 0;
  gameHooks.saveGameDialog = [&saveAsked](const char*, int*) -> const char* {
    ++saveAsked;
    return nullptr;  // the player cancels: nothing is saved
  };
  constexpr int kFuncOptions = 6;
  constexpr int kOptionsCancel = 25;
  for (const Func& f : funcs) {
    SCOPED_TRACE(f.item);
    gameOver = 0;
    saveAsked = 0;
    screenStandIns.calls.clear();
    const int item = f.item;
    input->AfterPolls(2, input->ClickAt([item] { return ItemRect(GameFuncMenu(), item); }));
    // The options screen opens over the play screen and is cancelled.
    if (item == kFuncOptions) {
      input->AfterPolls(6, input->ClickAt([] { return ItemRect(GameOptionsMenu(), kOptionsCancel); }));
    }
    // Load opens the load screen, which the player leaves with Cancel.
    bool loadShown = false;
    if (item == 3) {
      input->AfterPolls(6, [this, &loadShown] {
        loadShown = LoadGameMenu() != nullptr;
        const RECT r = ItemRect(LoadGameMenu(), LOAD_CANCEL);
        input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      });
    }
    PlayerSettings();
    EXPECT_EQ(input->pendingActions(), 0) << "every screen asked for was answered";
    EXPECT_EQ(loadShown, item == 3);
    EXPECT_EQ(LoadGameMenu(), nullptr);
    std::vector<std::string> want;
    if (f.opened != nullptr) want.emplace_back(f.opened);
    EXPECT_EQ(screenStandIns.calls, want);
    EXPECT_EQ(gameOver, f.over);
    EXPECT_EQ(saveAsked, item == 4 ? 1 : 0);
    EXPECT_EQ(curDialog, DLG_WORLD);
  }
  std::filesystem::current_path(oldFolder);
  TempFolder folder;
  const std::string path = folder.path() + "/panel.sav";
  struct Exit {
    int answer;
    bool saves;  // the save screen gives a name
    int over;
  };
  const Exit exits[] = {{7, false, 1}, {1, false, 0}, {1, true, 1}, {2, false, 0}};
  for (const Exit& e : exits) {
    SCOPED_TRACE(testing::Message() << e.answer << (e.saves ? " saved" : ""));
    gameOver = 0;
    saveAsked = 0;
    gameHooks.exitSaveDialog = [&e] { return e.answer; };
    gameHooks.saveGameDialog = [&](const char*, int*) -> const char* {
      ++saveAsked;
      return e.saves ? path.c_str() : nullptr;
    };
    NewGame();
    EXPECT_EQ(gameOver, e.over);
    EXPECT_EQ(saveAsked, e.answer == 1 ? 1 : 0) << "only the save answer saves";
    EXPECT_EQ(std::filesystem::exists(path), e.saves);
    std::filesystem::remove(path);
  }
}

// The panel is the screen of numbers 0 and 1: the dispatch disables it on both; Ctrl+N offers to
// save and ends the game, Shift+Insert steps the resource view back, on either map screen.
TEST_F(MainPanelTest, TheDispatchAndTheAcceleratorsReachThePanel) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  for (DIALOG_TYPE screen : {DLG_WORLD, DLG_SETTLEMENT}) {
    SCOPED_TRACE(screen);
    curDialog = screen;
    DisableInterfaceDialog(true);
    EXPECT_NE(gpMainInterface->info & SM_INFO_DISABLED, 0);
    DisableInterfaceDialog(false);
    EXPECT_EQ(gpMainInterface->info & SM_INFO_DISABLED, 0);
  }
  inGame = 1;
  curDialog = DLG_SETTLEMENT;
  ResourceViewState = 0;
  MainWndCommand(0, 409);
  EXPECT_EQ(ResourceViewState, 5);
  EXPECT_EQ(Part(MI_RESOURCE_VIEW), 5105);
  curDialog = DLG_WORLD;
  int asked = 0;
  gameHooks.exitSaveDialog = [&asked] {
    ++asked;
    return 7;
  };
  gameOver = 0;
  MainWndCommand(0, 110);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(gameOver, 1);
}

// The clock overlay: the seconds in digit pictures centred in the end-turn button's clock, at most
// 999, none below 0, red below ten seconds.
TEST_F(MainPanelTest, TheClockOverlayCentresItsDigits) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const RECT button = ItemRect(gpMainInterface, MI_END_TURN);
  const int left = button.left + 56, top = button.top + 16;
  constexpr uint32_t kLight = 246, kRed = 249;  // the digits' colours in the panel's art
  struct Case {
    int seconds;
    uint32_t ink;
    int first, last;  // the inked columns, from the clock's left
  };
  // An 8, a 9 or a 0 inks ten of its twelve columns; the clock is 40 wide.
  const Case cases[] = {{8, kRed, 15, 24},   {0, kRed, 15, 24},    {-3, kRed, 15, 24},
                        {88, kLight, 9, 30}, {888, kLight, 3, 36}, {5000, kLight, 3, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    FillPort(7);
    drawTime = c.seconds;
    OverlayTime(0);
    int first = 640, last = -1, top0 = 480, bottom0 = -1;
    for (int y = top - 4; y < top + 20; ++y) {
      for (int x = left - 4; x < left + 44; ++x) {
        const uint32_t p = PortPixel(x, y);
        if (p == 7) continue;
        ASSERT_EQ(p, c.ink) << x << "," << y;
        first = std::min(first, x - left);
        last = std::max(last, x - left);
        top0 = std::min(top0, y - top);
        bottom0 = std::max(bottom0, y - top);
      }
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(top0, 1) << "14 rows high in the 16 of the clock";
    EXPECT_EQ(bottom0, 14);
  }
}

// --- disabling --------------------------------------------------------------------------------------

// Disabling dims the 16-bit play port once however often it is asked; at 8 bits nothing changes.
// Enabled again, the next disable dims again.
TEST_F(MainPanelTest, DisablingDimsThePlayPortOnce) {
  for (int depth : {16, 8}) {
    SCOPED_TRACE(depth);
    ASSERT_NO_FATAL_FAILURE(Open(depth));
    const uint32_t bright = depth == 16 ? 0xC618u : 200u;
    FillPort(bright);
    DisableMainInterface(true);
    const uint32_t once = PortPixel(100, 100);
    if (depth == 16) {
      EXPECT_NE(once, bright);
      EXPECT_LT(once & 0x1F, bright & 0x1F);
    } else {
      EXPECT_EQ(once, bright);
    }
    EXPECT_NE(gpMainInterface->info & SM_INFO_DISABLED, 0);
    DisableMainInterface(true);
    EXPECT_EQ(PortPixel(100, 100), once) << "a second disable does not dim again";
    EXPECT_EQ(PortPixel(639, 479), once) << "the whole port";
    DisableMainInterface(false);
    EXPECT_EQ(gpMainInterface->info & SM_INFO_DISABLED, 0);
    DisableMainInterface(true);
    if (depth == 16) {
      EXPECT_NE(PortPixel(100, 100), once);
      // The dimming is the darkening effect at level 2, no lighter and no darker.
      DisableMainInterface(false);
      FillPort(bright);
      PushActiveOffport(gpPlayOffport);
      for (int level : {1, 2, 3}) {
        DRect(0, 0, 1, 1, bright);
        DEffectRect(0, 0, 1, 1, static_cast<uint32_t>(level), 0, 1);
        EXPECT_EQ(PortPixel(0, 0) == once, level == 2) << "level " << level;
      }
      PopActiveOffport();
    }
    CloseMainInterface();
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    NullBackendTest::SetUp();
  }
}

// --- the template and its art -------------------------------------------------------------------

// "D000" holds every item the panel names where the panel's routines and the play window expect
// them, and every picture an item can be given is in its image: each button's six looks, each
// race's light unlit and lit, the trends, the resource views, the materials and the faces of
// every race.
TEST_F(MainPanelTest, TheTemplateAndItsArtHoldWhatThePanelShows) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const SMenu* m = gpMainInterface;
  EXPECT_EQ(m->x, 0);
  EXPECT_EQ(m->y, 320);
  EXPECT_EQ(m->width, 640);
  EXPECT_EQ(m->height, 160);
  std::vector<int> ids;
  for (int id = 3; id <= 22; ++id) ids.push_back(id);
  for (int id = 33; id <= 42; ++id) ids.push_back(id);
  for (int id = 1000; id <= 1009; ++id) ids.push_back(id);
  EXPECT_EQ(m->itemCount, static_cast<int32_t>(ids.size()));
  for (int id : ids) EXPECT_NE(PanelItem(id), nullptr) << id;

  const RECT satellite = ItemRect(gpMainInterface, MI_SATELLITE);
  EXPECT_EQ(satellite.left, kSatelliteX);
  EXPECT_EQ(satellite.top, kSatelliteY);
  EXPECT_EQ(satellite.right - satellite.left, kSatelliteSize);
  EXPECT_EQ(satellite.bottom - satellite.top, kSatelliteSize);
  const RECT bar = ItemRect(gpMainInterface, MI_RESEARCH_BAR);
  EXPECT_LE(bar.left, kResearchBarX);
  EXPECT_GE(bar.right, kResearchBarX + kResearchBarWidth);
  EXPECT_LE(bar.top, kResearchBarY);
  EXPECT_GE(bar.bottom, kResearchBarY + kResearchBarHeight);
  const RECT happy = ItemRect(gpMainInterface, MI_HAPPY), sad = ItemRect(gpMainInterface, MI_SAD);
  EXPECT_EQ(happy.left, 387);
  EXPECT_EQ(happy.top, 358);
  EXPECT_GE(happy.bottom, 396) << "the count's box";
  EXPECT_EQ(sad.top, 396);
  EXPECT_GE(sad.bottom, 434);
  const RECT toggle = ItemRect(gpMainInterface, MI_RESOURCES_VISIBLE);
  EXPECT_EQ(toggle.left, 435);
  EXPECT_EQ(toggle.top, 360);
  EXPECT_EQ(toggle.right, 472);
  EXPECT_EQ(toggle.bottom, 389);
  EXPECT_FALSE(OnScreen(ItemRect(gpMainInterface, MI_RESOURCE_VIEW)));

  // The pictures, through the items that show them.
  const auto has = [](SMenuItem* item, int set, int list) {
    int w = 0, h = 0;
    return GetSMenuItemArtSize(item, list, set, 0, &w, &h) == 1 && w > 0 && h > 0;
  };
  for (int id : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 21}) {
    for (int list = 0; list < 6; ++list) EXPECT_TRUE(has(PanelItem(id), 7000 + id, list)) << id << " look " << list;
  }
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    for (int list : {0, 3}) EXPECT_TRUE(has(PanelItem(MI_FIRST_LIGHT), kFirstLightPicture + race, list)) << race;
    EXPECT_TRUE(has(PanelItem(MI_HAPPY), kHappyFace, race)) << race;
    EXPECT_TRUE(has(PanelItem(MI_SAD), kSadFace, race)) << race;
  }
  EXPECT_FALSE(has(PanelItem(MI_HAPPY), kHappyFace, NUM_PLAYABLE_RACES)) << "seven races, seven directions";
  for (int p = 2000; p <= 2008; ++p) EXPECT_TRUE(has(PanelItem(MI_MORALE_TREND), p, 0)) << p;
  for (int p : resourceViewParts) EXPECT_TRUE(has(PanelItem(MI_RESOURCE_VIEW), p, 0)) << p;
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Part(MI_FIRST_FIGURE + k), 6000 + k);
    EXPECT_TRUE(has(PanelItem(MI_FIRST_FIGURE + k), 6000 + k, 0)) << k;
  }
}

// Without the library there is no template: no panel, and the dispatch's disable has nothing to
// do.
TEST_F(MainPanelTest, WithoutItsTemplateThereIsNoPanel) {
  ASSERT_NO_FATAL_FAILURE(Start(8, /*withLibrary=*/false));
  EXPECT_EQ(InitMainInterface(), 0);
  EXPECT_EQ(gpMainInterface, nullptr);
  EXPECT_EQ(ghMainInterface, nullptr);
  DisableMainPanelScreen(true);
  InvalidateMainInterface();
  DrawMainInterface();
  EXPECT_EQ(CheckMainInterface(), 0);
}

// The faces face the local race's way; a race outside 0..6 (a deleted seat's) shows no face
// rather than reading past the image's directions.
TEST_F(MainPanelTest, AFaceNeedsARaceOfTheSeven) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const auto blackInFace = [this] {
    FillPort(7);
    InvalidateMainInterface();
    DrawMainInterface();
    int black = 0;
    for (int y = 358; y < 378; ++y)
      for (int x = 387; x < 407; ++x) black += PortPixel(x, y) == 0 ? 1 : 0;
    return black;
  };
  EXPECT_GT(blackInFace(), 20) << "a face's outline";
  player[0].race = RACE_NONE;
  EXPECT_EQ(blackInFace(), 0);
  player[0].race = 9;
  EXPECT_EQ(blackInFace(), 0);
}

// The local seat's figures are marked for redrawing when its statistics change, no one else's;
// new seconds mark the end-turn button.
TEST_F(MainPanelTest, OnlyTheLocalSeatsStatisticsAndTheClockMarkThePanel) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  screenLayout = 0;
  URClear(0);
  UpdateGlobalStats(&player[1]);
  EXPECT_EQ(URCount(0), 0);
  UpdateGlobalStats(nullptr);
  EXPECT_EQ(URCount(0), 0);
  UpdateGlobalStats(&player[0]);
  EXPECT_GT(URCount(0), 0);
  URClear(0);
  DrawTimeLeft(9);
  EXPECT_EQ(drawTime, 9);
  ASSERT_GT(URCount(0), 0);
  RECT r{};
  URGetRect(0, 0, &r);
  const RECT button = ItemRect(gpMainInterface, MI_END_TURN);
  EXPECT_LE(r.left, button.left);
  EXPECT_GE(r.bottom, button.bottom);
}

// --- the look ---------------------------------------------------------------------------------------

// The panel over the flat map of the 20-tile fixture planet in its own colours, the satellite map
// in its place: turn 7 with 12
// seconds left, the home's figures with gains and losses, four seats' lights (two lit), at 8 and
// 16 bits; the gains' and losses' colours are not the figures' black. A wrong hash leaves the
// screen as a PNG.
TEST_F(MainPanelTest, ThePanelOverTheFlatMapLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "panel-8", 0x4c2a8454a58dee62ull}, {16, "panel-16", 0x98a1549f8a4275a3ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const MapFixture f = BuildMapFixture(20);
    ASSERT_TRUE(MapFixtureSprites(folder.path()));
    // As start-up leaves it, then the planet's colours over it.
    std::memcpy(pfinalPal, planetsPal.data(), sizeof pfinalPal);
    RealizeWorldPalette();
    ASSERT_NO_FATAL_FAILURE(Open(c.depth, true));
    for (int index : {kGainColour, kLossColour}) {
      const KVRGB k = PlayColour(index), back = PlayColour(0);
      EXPECT_TRUE(k.red != back.red || k.green != back.green || k.blue != back.blue) << index;
    }
    numPlayers = 4;
    for (int s = 0; s < 4; ++s) {
      player[s].controller = s == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
      player[s].race = static_cast<int8_t>(s * 2);
    }
    localHumanPlayer = 0;
    human = &player[0];
    activeTerritory = f.home[0];
    netType = 1;
    gameTurn = 7;
    drawTime = 12;
    player[0].curTechProject = 12;
    technology[12].cost = 200;
    technology[12].amountInvested[0] = 100;
    SetActiveSurface(kPlaySurface);
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, ""};
    InitWorldView(0);
    InitSatelliteView(0);
    DrawWorld();
    SetPlayerColors();
    PlayerToggleLight(1, 0);
    PlayerToggleLight(1, 2);
    InvalidateInterfaceRect(&kWholeScreenRect);
    InvalidateMainInterface();
    DrawMainInterface();
    ExpectHash(c.hash, c.label);
    CloseMainInterface();
    EndSatelliteView();
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    NullBackendTest::SetUp();
  }
}

}  // namespace main_panel_test
