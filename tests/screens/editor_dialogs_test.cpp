// The scenario editor's dialogs on the dialog host over the fixture planet, answered by keys and
// clicks while their modal loops run: the campaign number, a territory's and a tile's resources,
// the territory types with their world picture, and the player-editing operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/logistics.h"
#include "engine/economy/labour.h"
#include "engine/economy/production.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/scenario_status.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/territory_names.h"
#include "engine/world/world_generation.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/editor_commands.h"
#include "presentation/main_window.h"
#include "presentation/satellite_map.h"
#include "presentation/surface_windows.h"
#include "presentation/world_view_harness.h"
#include "screens/editor_dialogs.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "support/dialog_steps.h"

namespace editor_dialogs_test {

using world_view_harness::MapViewTest;

// The dialog being run, caught as it starts.
plat::HWND shown = 0;
plat::DLGPROC watched = nullptr;
std::vector<std::string> boxes;  // titles of the message boxes shown
std::vector<std::string> boxTexts;  // and their texts
std::vector<std::pair<int, int>> boxForms;  // and their styles and pictures

plat::INT_PTR Watch(plat::HWND d, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
  if (m == plat::WM_INITDIALOG) shown = d;
  return watched(d, m, wp, lp);
}

class EditorDialogs : public MapViewTest {
 protected:
  void SetUp() override {
    MapViewTest::SetUp();
    shown = 0;
    boxes.clear();
    boxTexts.clear();
    boxForms.clear();
    gameHooks.userMessage = [](const char* title, const char* text, int style, int art) {
      boxes.emplace_back(title);
      boxTexts.emplace_back(text);
      boxForms.emplace_back(style, art);
      return 1;
    };
  }
  void TearDown() override {
    gameHooks.userMessage = nullptr;
    pumpScript.clear();
    dialog_steps::FreeDialogPaper();
    MapViewTest::TearDown();
  }

  // The display, the fixture planet in the editor (seat 0 local, its home active) and the
  // dialogs' paper as the start-up makes it.
  void Open(int depth, int side = 20) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth, side));
    ASSERT_TRUE(RegisterClassOnce("QuonWinG", WinGWndProc, plat::CS_DBLCLKS));
    worldGen = 1;
    activeTerritory = fixture.home[0];
    ASSERT_NO_FATAL_FAILURE(dialog_steps::MakeDialogPaper());
  }

  // Runs the Run function with steps fed in while its loop pumps, each once the one before has
  // been handled.
  template <typename Run>
  void RunWith(Run run, std::deque<std::function<void()>> steps) {
    shown = 0;
    dialog_steps::RunWithSteps(run, std::move(steps));
  }
  int RunSpecify(std::deque<std::function<void()>> steps) {
    int answer = 0;
    RunWith([&] { answer = RunSpecifyTerritoriesDialog(); }, std::move(steps));
    return answer;
  }

  static plat::HWND Find() { return dialog_steps::Dialog(); }
  static void ClickControl(int id) { dialog_steps::ClickControl(id); }
  // Gives edit id the focus with all its text selected, so typing replaces it.
  static void SelectEdit(int id) {
    const plat::HWND edit = plat::GetDlgItem(Find(), id);
    plat::SetFocus(edit);
    plat::SendMessageA(edit, plat::EM_SETSEL, 0, -1);
  }
  static std::string Text(int id) {
    char text[64] = {};
    plat::GetDlgItemTextA(Find(), id, text, sizeof text);
    return text;
  }
  // Clicks row `row` of list box id (rows of 16 pixels).
  static void ClickRow(int id, int row) {
    const plat::HWND list = plat::GetDlgItem(Find(), id);
    RECT r;
    plat::GetWindowRect(list, &r);
    plat::null::Click(plat::MouseButton::Left, r.left + 20, r.top + row * 16 + 8);
  }
  // A press at picture point (x, y) as the picture window passes it on.
  static void PressPicture(int x, int y) {
    plat::SendMessageA(Find(), kSurfaceWindowMouse, plat::WM_LBUTTONDOWN, plat::MAKELPARAM(x, y));
  }
  // The picture's pixel (x, y) on the screen, read back in RGB.
  static uint32_t PicturePixel(int x, int y) {
    RECT r;
    plat::GetWindowRect(hPict, &r);
    return plat::FramebufferPixelRGB(r.left + x, r.top + y);
  }
  // The first tile of territory t (column, row).
  static void FirstTile(int t, int* x, int* y) {
    const TILE* tile = ListedTile(territory[t], 0);
    ASSERT_NE(tile, nullptr);
    *x = TileColumn(tile);
    *y = TileRow(tile);
  }
};

// --- 25000 ------------------------------------------------------------------------------------

TEST_F(EditorDialogs, TheCampaignNumberIsHeldTo1To42AndItsResearchBanReinitialisesTheTechnologies) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  // A campaign with the research ban and one without, as the table has them.
  int banned = 0, free = 0;
  for (int n = 1; n <= 42 && (banned == 0 || free == 0); ++n) {
    CampaignGameNumber = n;
    ApplyCampaignFeatures(0);
    (IsFeatureOn(CANT_RESEARCH_TECH) ? banned : free) = n;
  }
  ASSERT_NE(banned, 0);
  ASSERT_NE(free, 0);

  struct Case {
    const char* name;
    int before;
    std::string typed;  // empty: OK on what the dialog shows
    int stored;
    bool techsReset;
  };
  const std::vector<Case> cases = {
      {"none shown, none kept", 0, "", 0, false},
      {"above 42", 0, "43", 0, false},
      {"words", 0, "abc", 0, false},
      {"a campaign without the ban", 0, std::to_string(free), free, false},
      {"a campaign with the ban", 0, std::to_string(banned), banned, true},
      {"leaving a ban", banned, std::to_string(free), free, true},
      {"the same number", banned, std::to_string(banned), banned, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CampaignGameNumber = c.before;
    ApplyCampaignFeatures(0);
    // A technology seat 0 has learnt: InitTech forgets it.
    technology[1].whoKnows = 1;
    std::string shownText;
    uint32_t selStart = 9, selEnd = 0;
    std::deque<std::function<void()>> steps = {[&] {
      shownText = Text(14);
      plat::SendDlgItemMessageA(Find(), 14, plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&selStart),
                                reinterpret_cast<plat::LPARAM>(&selEnd));
    }};
    if (!c.typed.empty()) steps.push_back([&c] { plat::null::TypeText(c.typed); });
    steps.push_back([] { plat::null::KeyPress(plat::VK_RETURN); });
    RunWith([] { RunCampaignNumberDialog(); }, steps);
    EXPECT_EQ(shownText, c.before == 0 ? "none" : std::to_string(c.before));
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, shownText.size());
    EXPECT_EQ(CampaignGameNumber, c.stored);
    EXPECT_EQ(technology[1].whoKnows == 0, c.techsReset);
  }
  // Escape keeps the number.
  CampaignGameNumber = 5;
  RunWith([] { RunCampaignNumberDialog(); }, {[] {}, [] { plat::null::TypeText("9"); }, [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
  EXPECT_EQ(CampaignGameNumber, 5);
}

// --- 25100 ------------------------------------------------------------------------------------

TEST_F(EditorDialogs, TerritoryStocksAndCreditsAreHeldToTheirLimitsAndStoredAtOnceUntilACancel) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  tagTer& t = territory[fixture.home[0]];
  const int food = PACKED_GET(t.materials, FOOD);
  const int wood = PACKED_GET(t.materials, WOOD);
  const int credits = PACKED_GET(human->materials, CREDITS);
  const int population = t.population;
  std::string title, foodShown;
  int foodStored = -1, creditsStored = -1;
  RunWith([] { RunTerritoryResourcesDialog(); },
          {[&] {
             char text[64];
             plat::GetWindowTextA(Find(), text, sizeof text);
             title = text;
           },
           [] { SelectEdit(102); }, [] { plat::null::TypeText("20000"); },
           [] { SelectEdit(104); }, [] { plat::null::TypeText("77"); },
           [] { SelectEdit(101); }, [] { plat::null::TypeText("123456"); },
           [] { SelectEdit(100); }, [] { plat::null::TypeText("9000"); },
           [&] {
             foodShown = Text(102);
             foodStored = PACKED_GET(t.materials, FOOD);
             creditsStored = PACKED_GET(human->materials, CREDITS);
           },
           [] { ClickControl(plat::IDCANCEL); }});
  EXPECT_EQ(title, std::string("Territory '") + t.name + "'");
  EXPECT_EQ(foodShown, "10000");
  EXPECT_EQ(foodStored, 10000);
  EXPECT_EQ(creditsStored, 100000);
  // Cancel puts everything back, the population too.
  EXPECT_EQ(PACKED_GET(t.materials, FOOD), food);
  EXPECT_EQ(PACKED_GET(t.materials, WOOD), wood);
  EXPECT_EQ(PACKED_GET(human->materials, CREDITS), credits);
  EXPECT_EQ(t.population, population);

  // OK: the stocks stay as typed; a population above the maximum is stored as the maximum.
  RunWith([] { RunTerritoryResourcesDialog(); },
          {[] {}, [] { SelectEdit(104); }, [] { plat::null::TypeText("77"); }, [] { SelectEdit(100); },
           [] { plat::null::TypeText("9000"); }, [] { ClickControl(plat::IDOK); }});
  EXPECT_EQ(PACKED_GET(t.materials, WOOD), 77);
  const int max = MaxPop(&t);
  ASSERT_LT(max, 9000);
  ASSERT_NE(max, population);
  EXPECT_EQ(t.population, max);
}

TEST_F(EditorDialogs, APopulationTypedIntoAnUnownedTerritoryMakesItTheLocalSeats) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  int unowned = 0;
  for (int n = 1; n <= LastTerritoryNumber() && unowned == 0; ++n) {
    if (IsRealTerritory(territory[n]) && territory[n].baseTerrain != TERRAIN_SEA && territory[n].owner < 0) unowned = n;
  }
  ASSERT_NE(unowned, 0);
  activeTerritory = unowned;
  RunWith([] { RunTerritoryResourcesDialog(); },
          {[] {}, [] { SelectEdit(100); }, [] { plat::null::TypeText("50"); }, [] { ClickControl(plat::IDOK); }});
  EXPECT_EQ(territory[unowned].owner, localHumanPlayer);
}

// A population typed into an own territory with no room: nothing is stored, but the colony is
// looked over again as for any other change (an empty colony is content).
TEST_F(EditorDialogs, APopulationAboveANoRoomMaximumStoresNothingButRechecksTheColony) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  int bare = 0;
  for (int n = 1; n <= LastTerritoryNumber() && bare == 0; ++n) {
    if (IsRealTerritory(territory[n]) && territory[n].baseTerrain != TERRAIN_SEA && territory[n].owner < 0) bare = n;
  }
  ASSERT_NE(bare, 0);
  tagTer& t = territory[bare];
  SetNewTerritoryOwner(&t, localHumanPlayer);
  t.population = 0;
  t.morale = 40;
  ASSERT_EQ(MaxPop(&t), 0);
  activeTerritory = bare;
  RunWith([] { RunTerritoryResourcesDialog(); },
          {[] {}, [] { SelectEdit(100); }, [] { plat::null::TypeText("50"); }, [] { ClickControl(plat::IDOK); }});
  EXPECT_EQ(t.population, 0);
  EXPECT_EQ(t.morale, 100);
}

// --- 25200 ------------------------------------------------------------------------------------

TEST_F(EditorDialogs, TheTileDialogStoresTheGroundTypeWithItsBonusRuleAndCancelRestoresTheTile) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  tagTer& t = territory[fixture.home[0]];
  // An empty tile of the home settlement, with a platform bit in its high byte.
  int free = -1;
  for (int i = 0; i < SETTLEMENT_TILES && free < 0; ++i) {
    if (BuildingAt(&t, i) == nullptr && (t.settlement[i].groundType & 0xFF) <= 3) free = i;
  }
  ASSERT_GE(free, 0);
  editTile = free;
  S_TILE& tile = t.settlement[free];
  tile.groundType = static_cast<int16_t>(0x0100 | (tile.groundType & 0xFF));
  tile.bonus = 0;
  const S_TILE before = tile;

  // Wet: ground type 255 with the high byte kept, no bonus, the box unchecked.
  int wetGround = 0, wetBonus = -1, wetBox = -1;
  // Rocky with the bonus: iron (4), the iron line refreshed.
  int rockyGround = 0, rockyBonus = -1;
  std::string ironShown;
  int ironExpected = -1, rows = 0;
  std::string titleShown;
  RunWith([] { RunTileResourcesDialog(); },
          {[&] {
             rows = static_cast<int>(plat::SendDlgItemMessageA(Find(), 302, plat::LB_GETCOUNT, 0, 0));
             char text[96];
             plat::GetWindowTextA(Find(), text, sizeof text);
             titleShown = text;
           },
           [] { ClickControl(301); },  // checked on a tile without a bonus type's row chosen
           [] { ClickRow(302, 6); },
           [&] {
             wetGround = tile.groundType;
             wetBonus = tile.bonus;
             wetBox = plat::IsDlgButtonChecked(Find(), 301);
           },
           [] { ClickRow(302, 4); }, [] { ClickControl(301); },
           [&] {
             rockyGround = tile.groundType;
             rockyBonus = tile.bonus;
             ironShown = Text(204);
             ironExpected = CalcTileProduction(&t, editTile, MINE_IRON, 100, 1);
           },
           [] { ClickControl(plat::IDCANCEL); }});
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(titleShown, std::string("Edit Resources (base terrain is ") + terrainTypes[t.baseTerrain] + ")");
  EXPECT_EQ(wetGround & 0xFFFF, 0x01FF);
  EXPECT_EQ(wetBonus, 0);
  EXPECT_EQ(wetBox, plat::BST_UNCHECKED);
  EXPECT_EQ(rockyGround & 0xFFFF, 0x0104);
  EXPECT_EQ(rockyBonus, IRON);
  EXPECT_EQ(ironShown, std::to_string(ironExpected));
  // Cancel: the tile as it was.
  EXPECT_EQ(tile.groundType, before.groundType);
  EXPECT_EQ(tile.bonus, before.bonus);
  EXPECT_EQ(tile.iron, before.iron);
  EXPECT_EQ(tile.food, before.food);

  // A wet tile opens on "Wet"; OK keeps the choice.
  tile.groundType = 0x01FF;
  int openedOn = -1;
  RunWith([] { RunTileResourcesDialog(); },
          {[&] { openedOn = static_cast<int>(plat::SendDlgItemMessageA(Find(), 302, plat::LB_GETCURSEL, 0, 0)); },
           [] { ClickRow(302, 1); }, [] { ClickControl(plat::IDOK); }});
  EXPECT_EQ(openedOn, 6);
  EXPECT_EQ(tile.groundType & 0xFFFF, 0x0101);
}

TEST_F(EditorDialogs, ATileOutsideTheSettlementOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  for (int bad : {-1, 36, 255}) {
    SCOPED_TRACE(bad);
    editTile = bad;
    bool opened = false;
    RunWith([] { RunTileResourcesDialog(); }, {[&] { opened = Find() != 0; }, [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
    EXPECT_FALSE(opened);
  }
}

// --- 25300 ------------------------------------------------------------------------------------

TEST_F(EditorDialogs, ClicksInTheWorldPicturePaintTheirTerritoryWithTheChosenTerrain) {
  ASSERT_NO_FATAL_FAILURE(Open(16));
  const int sea = fixture.sea;
  int sx = 0, sy = 0;
  ASSERT_NO_FATAL_FAILURE(FirstTile(sea, &sx, &sy));
  uint32_t seaBefore = 0, seaAfter = 0;
  int size = 0, flag = -1, marked = -1;
  RECT picture{};
  // Marks left by a picker: the dialog starts without them.
  territory[fixture.home[0]].flags |= 0x6;
  territory[sea].flags |= 0x4;
  RunSpecify({[&] {
                size = tileSize;
                flag = specifyTerritory;
                marked = 0;
                for (const tagTer& t : territory) marked += (t.flags & 0x6) != 0 ? 1 : 0;
                plat::GetWindowRect(hPict, &picture);
                seaBefore = PicturePixel(sx * tileSize + tileSize / 2, sy * tileSize + tileSize / 2);
              },
              [] { ClickControl(104); },  // mountains
              [&] {
                plat::null::Click(plat::MouseButton::Left, picture.left + sx * size + size / 2,
                                  picture.top + sy * size + size / 2);
              },
              [&] { seaAfter = PicturePixel(sx * size + size / 2, sy * size + size / 2); },
              [] { ClickControl(plat::IDOK); }});
  // 400 by 322 above static 43: 16 pixels a tile for 20 tiles.
  EXPECT_EQ(size, 16);
  EXPECT_EQ(picture.right - picture.left, 320);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(marked, 0);
  EXPECT_EQ(specifyTerritory, 0);
  EXPECT_EQ(territory[sea].baseTerrain, TERRAIN_MOUNTAINS);
  EXPECT_EQ(curSelTer, sea);
  EXPECT_NE(seaBefore, seaAfter);
}

TEST_F(EditorDialogs, PressesOffTheWorldOrOnNoTerritoryPaintNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  std::vector<int8_t> before;
  for (const tagTer& t : territory) before.push_back(t.baseTerrain);
  int size = 0;
  RunSpecify({[&] { size = tileSize; }, [] { ClickControl(105); },
              [&] {
                PressPicture(20 * size, 0);
                PressPicture(0, 20 * size + 1);
                PressPicture(-1, 5);
                PressPicture(0x7FFF, 0x7FFF);
                // A tile without a territory.
                worldMap[0][0].tNum = 0;
                PressPicture(0, 0);
              },
              [] { ClickControl(plat::IDCANCEL); }});
  std::vector<int8_t> after;
  for (const tagTer& t : territory) after.push_back(t.baseTerrain);
  EXPECT_EQ(after, before);
}

TEST_F(EditorDialogs, DoneWithFewerLandingSitesThanPlayersStaysOpenWithTheError) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  // Two land territories left for four seats.
  int land = 0;
  for (int n = 1; n <= world.numTerritories; ++n) {
    tagTer& t = territory[n];
    if (t.numTiles <= 0 || t.baseTerrain == TERRAIN_SEA || t.baseTerrain == TERRAIN_WASTELAND) continue;
    if (++land > 2) t.baseTerrain = n % 2 ? TERRAIN_SEA : TERRAIN_WASTELAND;
  }
  numPlayers = 4;
  bool stillOpen = false;
  const int answer = RunSpecify({[] {}, [] { ClickControl(plat::IDOK); }, [&] { stillOpen = Find() != 0; },
                                 [] { ClickControl(plat::IDCANCEL); }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes, std::vector<std::string>{"Territory Specification Error..."});
  EXPECT_EQ(boxTexts, std::vector<std::string>{"There must be at least as many landing sites (4) as players!"});
  EXPECT_EQ(boxForms, (std::vector<std::pair<int, int>>{{MB_STYLE_OK_ONLY, 2}}));
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(specifyTerritory, 0);
}

// A plain dialog of w by h whose world picture floor (control 43, as wide as the dialog, two
// high) stands at floorY; its procedure answers only the initialisation.
plat::HWND PlainPictureDialog(int w, int h, int floorY) {
  plat::DialogTemplate form;
  form.style = plat::WS_POPUP | plat::WS_VISIBLE;
  form.cx = static_cast<int16_t>(w);
  form.cy = static_cast<int16_t>(h);
  plat::DialogItemTemplate floor;
  floor.className = "STATIC";
  floor.id = kWorldPictureFloor;
  floor.x = 0;
  floor.y = static_cast<int16_t>(floorY);
  floor.cx = static_cast<int16_t>(w);
  floor.cy = 2;
  floor.style = plat::WS_CHILD | plat::WS_VISIBLE;
  form.items = {floor};
  return plat::CreateDialogIndirectParamA(
      0, form, 0, [](plat::HWND, uint32_t m, plat::WPARAM, plat::LPARAM) -> plat::INT_PTR { return m == plat::WM_INITDIALOG; },
      0);
}

TEST_F(EditorDialogs, TheWorldPictureTakesAtLeastAPixelATile) {
  ASSERT_NO_FATAL_FAILURE(Open(8, 40));
  // A dialog with 30 pixels above its control 43: too small for 40 tiles at any whole size.
  const plat::HWND dlg = PlainPictureDialog(60, 80, 38);
  ASSERT_NE(dlg, 0);
  EXPECT_EQ(WorldDialogInit(dlg), 1);
  EXPECT_EQ(mapSurfaceW, 40);
  ASSERT_NE(hPict, 0);
  EXPECT_EQ(plat::GetDlgCtrlID(hPict), kWorldPictureId);
  EXPECT_GE(SurfaceOfWindow(hPict), 1);
  plat::DestroyWindow(dlg);
  hPict = 0;
}

// The world picture in a plain dialog with 200 by 200 pixels above its control 43 (10 pixels a
// tile of the fixture planet), painted grey before each drawing: outside the editor only a frame
// goes round it; in the editor the territories are filled by base terrain while types are
// painted, else only marked territories are drawn on.
TEST_F(EditorDialogs, TheWorldPictureShowsAFrameTheTerrainsOrTheMarksByWhatIsEdited) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const plat::HWND dlg = PlainPictureDialog(210, 260, 208);
  ASSERT_NE(dlg, 0);
  worldGen = 0;
  ASSERT_EQ(WorldDialogInit(dlg), 10);
  const int n = SurfaceOfWindow(hPict);
  ASSERT_GE(n, 1);

  // An unowned land territory and the sea: no banners stand on either.
  int land = 0;
  for (int t = 1; t <= LastTerritoryNumber() && land == 0; ++t) {
    const tagTer& ter = territory[t];
    if (IsRealTerritory(ter) && ter.owner < 0 && ter.baseTerrain != TERRAIN_SEA && ter.baseTerrain != TERRAIN_WASTELAND) land = t;
  }
  ASSERT_NE(land, 0);
  const int sea = fixture.sea;
  for (tagTer& t : territory) t.flags &= ~0x6;
  int lx = 0, ly = 0, sx = 0, sy = 0;
  ASSERT_NO_FATAL_FAILURE(FirstTile(land, &lx, &ly));
  ASSERT_NO_FATAL_FAILURE(FirstTile(sea, &sx, &sy));

  constexpr uint8_t kGrey = 7;
  const auto pixel = [n](int x, int y) {
    const SURFACE& s = dib[n];
    return s.pixels[static_cast<ptrdiff_t>(y) * s.nextLine + x];
  };
  const auto centre = [&](int tx, int ty) { return pixel(tx * 10 + 5, ty * 10 + 5); };
  // Pixels of tile (tx, ty) in colour c.
  const auto count = [&](int tx, int ty, uint8_t c) {
    int k = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) k += pixel(tx * 10 + x, ty * 10 + y) == c ? 1 : 0;
    return k;
  };
  const auto redraw = [&] {
    SetActiveSurface(n);
    ClipRect(0, 0, mapSurfaceW, mapSurfaceH, kGrey, 1);
    SetActiveSurface(kPlaySurface);
    DrawWorldDialog();
  };

  // Outside the editor (a territory picker): a frame, nothing inside it.
  redraw();
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(199, 199), 0);
  EXPECT_EQ(pixel(100, 0), 0);
  EXPECT_EQ(centre(lx, ly), kGrey);
  EXPECT_EQ(centre(sx, sy), kGrey);

  // The editor painting types: every territory filled, the sea unlike the land.
  worldGen = 1;
  specifyTerritory = 1;
  redraw();
  EXPECT_NE(centre(lx, ly), kGrey);
  EXPECT_NE(centre(sx, sy), kGrey);
  EXPECT_NE(centre(lx, ly), centre(sx, sy));

  // The editor otherwise: unmarked territories keep what was there; a highlighted one is framed.
  specifyTerritory = 0;
  redraw();
  EXPECT_EQ(centre(lx, ly), kGrey);
  EXPECT_EQ(centre(sx, sy), kGrey);
  const int framedBefore = count(lx, ly, 255);
  territory[land].flags |= 0x2;
  redraw();
  EXPECT_EQ(centre(sx, sy), kGrey);
  EXPECT_GT(count(lx, ly, 255), framedBefore);

  // Without a picture nothing is drawn.
  plat::DestroyWindow(dlg);
  hPict = 0;
  DrawWorldDialog();
}

TEST_F(EditorDialogs, ACancelledTerritoryDialogEndsTheEditorsWorldAndTheGame) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  gameHooks.generateWorld = nullptr;
  gameOver = 0;
  numPlayers = 0;
  // The world building pumps too: each pump looks for the dialog and cancels it once it is up.
  bool seen = false;
  std::function<void()> cancelWhenUp = [&] {
    if (Find() != 0 && plat::GetDlgItem(Find(), 105) != 0) {
      seen = true;
      ClickControl(plat::IDCANCEL);
    } else {
      pumpScript.push_back(cancelWhenUp);
    }
  };
  pumpScript = {cancelWhenUp};
  plat::SetEventPump(ScriptPump);
  GenWorld();
  pumpScript.clear();
  EXPECT_TRUE(seen);
  EXPECT_EQ(gameOver, 1);
  gameOver = 0;
}

TEST_F(EditorDialogs, TheEditorsWorldKeepsTheTerrainPaintedBeforeDone) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  gameHooks.generateWorld = nullptr;
  gameOver = 0;
  numPlayers = 0;
  // Each time the dialog is up (a world thrown away brings it back): the territory of tile (0, 0)
  // becomes wasteland, then Done.
  int shows = 0, painted = 0;
  std::function<void()> paintWhenUp = [&] {
    if (Find() != 0 && plat::GetDlgItem(Find(), 105) != 0 && hPict != 0) {
      ++shows;
      ClickControl(105);
      PressPicture(0, 0);
      painted = curSelTer;
      ClickControl(plat::IDOK);
    }
    pumpScript.push_back(paintWhenUp);
  };
  pumpScript = {paintWhenUp};
  plat::SetEventPump(ScriptPump);
  GenWorld();
  pumpScript.clear();
  EXPECT_EQ(gameOver, 0);
  EXPECT_GE(shows, 1);
  ASSERT_GE(painted, 1);
  EXPECT_EQ(TileOwner(0, 0), painted);
  EXPECT_EQ(territory[painted].baseTerrain, TERRAIN_WASTELAND);
  EXPECT_EQ(specifyTerritory, 0);
}

// --- player editing ---------------------------------------------------------------------------

TEST_F(EditorDialogs, AddRaceRefusesOwnedUnbuildableAndFullAndElseSeatsANewLocalRace) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const int seats = numPlayers;
  ASSERT_EQ(seats, 4);
  int free = 0;
  for (int n = 1; n <= LastTerritoryNumber() && free == 0; ++n) {
    const tagTer& t = territory[n];
    if (IsRealTerritory(t) && t.baseTerrain != TERRAIN_SEA && t.baseTerrain != TERRAIN_WASTELAND && t.owner < 0) free = n;
  }
  ASSERT_NE(free, 0);
  struct Case {
    const char* name;
    tagTer* home;
    int players;
    int expected;
  };
  const std::vector<Case> refusals = {
      {"another race's home", &territory[fixture.home[1]], seats, kRaceTerritoryOccupied},
      {"the sea", &territory[fixture.sea], seats, kRaceTerritoryUnbuildable},
      {"no territory", nullptr, seats, kRaceTerritoryUnbuildable},
      {"record 0", &territory[0], seats, kRaceTerritoryUnbuildable},
      {"seven seats", &territory[free], NUM_SEATS, kRaceMaxPlayers},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    numPlayers = c.players;
    EXPECT_EQ(AddRace(c.home), c.expected);
    EXPECT_EQ(numPlayers, c.players);
    EXPECT_EQ(territory[free].owner, -1);
    EXPECT_EQ(localHumanPlayer, 0);
  }
  numPlayers = seats;
  std::set<int> held;
  for (int q = 0; q < seats; ++q) held.insert(player[q].race);
  int lowestFree = 0;
  while (held.count(lowestFree)) ++lowestFree;
  territory[fixture.home[0]].flags |= 0x2;
  // The seat's record as a seat of an earlier game left it: a computer with a project, a queue,
  // pacts, proposals and another tax, skill and listener.
  PLAYER& stale = player[seats];
  stale.controller = CONTROLLER_FIRST_COMPUTER;
  stale.pNum = 0;
  PACKED_SET(stale.materials, CREDITS, 9999);
  stale.curTechProject = 5;
  stale.taxRate = 4;
  stale.sendTo = 1;
  chSkillLevel[seats] = 4;
  TechNodeRef queue = stale.headTech;
  ASSERT_EQ(AddQueueTech(&queue, 3), 1);
  stale.headTech = queue;
  for (int q = 0; q < NUM_SEATS; ++q) {
    PACKED_SET(stale.alliance, q, 1);
    PACKED_SET(stale.pubAlliance, q, 1);
    lastProposal[seats][q] = 12;
  }
  // A technology seat 0 has learnt: the technologies start again.
  technology[1].whoKnows = 1;

  EXPECT_EQ(AddRace(&territory[free]), kRaceEditDone);
  const PLAYER& p = player[seats];
  EXPECT_EQ(GetHeadTech(p.headTech), -1);
  for (int q = 0; q < NUM_SEATS; ++q) {
    EXPECT_EQ(PACKED_GET(p.alliance, q), 0) << q;
    EXPECT_EQ(PACKED_GET(p.pubAlliance, q), 0) << q;
    EXPECT_EQ(lastProposal[seats][q], 0) << q;
  }
  EXPECT_EQ(technology[1].whoKnows, 0);
  EXPECT_EQ(numPlayers, seats + 1);
  EXPECT_EQ(p.controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_EQ(p.pNum, seats);
  EXPECT_EQ(PACKED_GET(p.materials, CREDITS), 500);
  EXPECT_EQ(p.taxRate, 2);
  EXPECT_EQ(p.sendTo, 127);
  EXPECT_EQ(p.curTechProject, 0);
  EXPECT_EQ(chSkillLevel[seats], 2);
  EXPECT_EQ(p.race, lowestFree);
  EXPECT_EQ(p.homeTerritory, free);
  EXPECT_EQ(territory[free].owner, seats);
  // Made the local seat, its home active and highlighted alone.
  EXPECT_EQ(localHumanPlayer, seats);
  EXPECT_EQ(human, &player[seats]);
  EXPECT_EQ(activeTerritory, free);
  for (int n = 1; n <= LastTerritoryNumber(); ++n) EXPECT_EQ((territory[n].flags & 0x2) != 0, n == free) << n;
}

TEST_F(EditorDialogs, RotateRaceTakesTheNextFreeRaceAndRebrandsTheSeatsBuildings) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  // Six seats holding races 1 to 6: seat 0 (race 1) can only take race 0.
  numPlayers = 6;
  for (int q = 0; q < 6; ++q) player[q].race = static_cast<int8_t>(q + 1);
  tagTer& home = territory[fixture.home[0]];
  std::vector<tagBuilding*> own, foreign;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (tagBuilding* b = BuildingAt(&home, i)) (own.size() <= foreign.size() ? own : foreign).push_back(b);
  }
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(foreign.empty());
  for (tagBuilding* b : own) b->whoBuilt = 1;
  for (tagBuilding* b : foreign) b->whoBuilt = 3;

  // Seats outside the game change nothing, the empty seat behind them included.
  player[6].race = 0;
  for (int bad : {-1, 6, 7}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RotateRace(bad), kRaceEditDone);
    for (int q = 0; q < 6; ++q) EXPECT_EQ(player[q].race, q + 1);
    EXPECT_EQ(player[6].race, 0);
  }
  player[6].race = static_cast<int8_t>(RACE_NONE);
  EXPECT_EQ(RotateRace(0), kRaceEditDone);
  EXPECT_EQ(player[0].race, 0);
  for (tagBuilding* b : own) EXPECT_EQ(b->whoBuilt, 0);
  for (tagBuilding* b : foreign) EXPECT_EQ(b->whoBuilt, 3);
  // Going round: seat 5 (race 6) passes 0 (held now) and takes 1.
  EXPECT_EQ(RotateRace(5), kRaceEditDone);
  EXPECT_EQ(player[5].race, 1);
  numPlayers = NUM_SEATS;
  EXPECT_EQ(RotateRace(0), kRaceAllRacesUsed);
  EXPECT_EQ(player[0].race, 0);
}

TEST_F(EditorDialogs, DeletePlayersClearsEverySeatsTerritoriesAndLeavesRoomForNewRaces) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const int home = fixture.home[1];
  const std::string oldName = territory[home].name;
  localHumanPlayer = 2;
  EXPECT_EQ(DeletePlayers(), 0);
  EXPECT_EQ(numPlayers, 0);
  EXPECT_EQ(localHumanPlayer, 0);
  EXPECT_NE(std::string(territory[home].name), oldName);
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(territory[n].owner, -1);
    if (n == fixture.home[0] || n == fixture.second) {
      for (int m = 0; m < TOTAL_MATERIALS; ++m) EXPECT_EQ(PACKED_GET(territory[n].materials, m), 0);
    }
  }
  // A new race lands in the old home as seat 0 with the first race.
  EXPECT_EQ(AddRace(&territory[home]), kRaceEditDone);
  EXPECT_EQ(numPlayers, 1);
  EXPECT_EQ(player[0].race, 0);
  EXPECT_EQ(localHumanPlayer, 0);
}

// --- pictures ---------------------------------------------------------------------------------

// The four dialogs as they first show, at 8 and 16 bits; 25300 with its picture of the planet.
TEST_F(EditorDialogs, TheFourDialogsShowAsPinnedAtBothDepths) {
  struct Shot {
    const char* label;
    int depth;
    std::function<void()> run;
    uint64_t expected;
  };
  const auto campaign = [] { RunCampaignNumberDialog(); };
  const auto resources = [] { RunTerritoryResourcesDialog(); };
  const auto tile = [] { RunTileResourcesDialog(); };
  const auto types = [] { RunSpecifyTerritoriesDialog(); };
  const std::vector<Shot> shots = {
      {"campaign-8", 8, campaign, 0x51c13492702f67a4ull}, {"campaign-16", 16, campaign, 0xec94b2a5f7d290ebull},
      {"resources-8", 8, resources, 0xfa41694e3137f09bull}, {"resources-16", 16, resources, 0xc011cf361f73dafbull},
      {"tile-8", 8, tile, 0xe313dff15764ee74ull}, {"tile-16", 16, tile, 0x339ac4d1aaf71f82ull},
      {"types-8", 8, types, 0x4d42f660b8de5a62ull}, {"types-16", 16, types, 0xda2b496f447fd7feull},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.label);
    ASSERT_NO_FATAL_FAILURE(Open(shot.depth));
    editTile = 14;
    CampaignGameNumber = 7;
    uint64_t got = 0;
    RunWith(shot.run, {[&] {
                         got = plat::null::FramebufferHash();
                       },
                       [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
    EXPECT_EQ(got, shot.expected) << std::hex << got;
    if (got != shot.expected) plat::null::WritePng(std::string("EditorDialogs-") + shot.label + ".png");
    TearDown();
    SetUp();
  }
}

// --- the main window's editor commands -----------------------------------------------------------

TEST_F(EditorDialogs, TheEditorsKeysOpenTheCampaignAndResourceDialogsAndDeleteThePlayers) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  curDialog = DLG_WORLD;
  inGame = 1;
  dontProcessMessages = 0;
  // Outside the editor Ctrl+F4 opens nothing.
  worldGen = 0;
  bool opened = false;
  RunWith([] { MainWndCommand(hMainWnd, 432); }, {[&] { opened = true; }, [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
  EXPECT_FALSE(opened);
  worldGen = 1;
  CampaignGameNumber = 0;
  RunWith([] { MainWndCommand(hMainWnd, 432); }, {[] { plat::null::TypeText("12"); }, [] { plat::null::KeyPress(plat::VK_RETURN); }});
  EXPECT_EQ(CampaignGameNumber, 12);
  std::string title;
  RunWith([] { MainWndCommand(hMainWnd, 421); },
          {[&] {
             char text[64];
             plat::GetWindowTextA(Find(), text, sizeof text);
             title = text;
           },
           [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
  EXPECT_EQ(title, std::string("Territory '") + territory[fixture.home[0]].name + "'");
  // Ctrl+F7 deletes the players; the seat switch after it stays on seat 0.
  MainWndCommand(hMainWnd, 427);
  EXPECT_EQ(numPlayers, 0);
  MainWndCommand(hMainWnd, 424);
  EXPECT_EQ(localHumanPlayer, 0);
  EXPECT_EQ(human, &player[0]);
  inGame = 0;
}

}  // namespace editor_dialogs_test
