// The settlement view: its drawing order, construction stages, platform offsets and colonist
// births on hand-built settlements; then, on the null display with the stand-in library's fonts
// and the sprite file the build writes, the frame itself: what a view without a territory shows,
// the order of a 2 by 2 building among the sprites (through the recording blit), the flat labels
// of remembered buildings, values out of their tables, and goldens of the fixture settlement
// live, remembered, flat and with food yields at 8 and 16 bits. A golden that differs leaves its
// picture as a PNG (KESTRANE_PNG_FOLDER=<folder> keeps every scene's picture there).
#include "presentation/settlement_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_records.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/library_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_vehicles.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "support/recording_blit.h"
#include "support/settlement_builder.h"
#include "game_surfaces_teardown.h"
#include "world_view_harness.h"

namespace settlement_view_test {

constexpr int kTer = kSettlementTer;

int Diagonal(int tile) { return tile % 6 + tile / 6; }
int ScreenColumn(int tile) { return tile % 6 - tile / 6; }

// --- tables ------------------------------------------------------------------------------------

TEST(SettlementViewTables, TileOrderRunsBackToFrontAndTilePriorityIsItsInverse) {
  std::set<int> seen;
  for (int i = 0; i < 36; ++i) {
    const int tile = tileOrder[i];
    ASSERT_GE(tile, 0);
    ASSERT_LT(tile, 36);
    seen.insert(tile);
    EXPECT_EQ(tilePriority[tile], i) << "tile " << tile;
    EXPECT_EQ(tileOrder[tilePriority[i]], i) << "tile " << i;
    if (i > 0) {
      const int before = tileOrder[i - 1];
      // By diagonal, and left to right on screen within one.
      EXPECT_TRUE(Diagonal(before) < Diagonal(tile) ||
                  (Diagonal(before) == Diagonal(tile) && ScreenColumn(before) < ScreenColumn(tile)))
          << before << " then " << tile;
    }
  }
  EXPECT_EQ(seen.size(), 36u);
}

TEST(SettlementViewTables, PlatformSitesMoveOntoTheDeck) {
  struct Case {
    int where, dx, dy;
  };
  for (const Case& c : {Case{-2, -4, -2}, Case{8, -12, -2}, Case{10, -10, -3}, Case{12, -4, 1},
                        Case{22, -12, 1}, Case{0, 0, 0}, Case{24, 0, 0}, Case{-22, 0, 0}}) {
    int x = 100, y = 200;
    OffsetPlatformObjects(&x, &y, c.where);
    EXPECT_EQ(x, 100 + c.dx) << c.where;
    EXPECT_EQ(y, 200 + c.dy) << c.where;
  }
}

// --- construction stages -----------------------------------------------------------------------

class SettlementLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSettlementWorld();
    activeSettlement = &territory[kTer];
  }

  // A record of type in the settlement, not in the pool, with labour left to complete.
  tagBuilding Record(int type, int laborToComplete, bool paid) {
    tagBuilding b{};
    b.type = static_cast<int8_t>(type);
    b.buildingClass = buildingStats[type].buildingClass;
    b.tNum = kTer;
    b.position = 20;
    b.flags = static_cast<int16_t>((paid ? 2 : 0) | 4);
    b.laborToComplete = static_cast<int16_t>(laborToComplete);
    return b;
  }

  int Price(int type) {
    COST cost{};
    GetBuildingCost(&player[0], type, territory[kTer].baseTerrain, &cost);
    return cost.labor;
  }
};

// Below 30 % done the first stage, below 60 % the second, then the third; a 2 by 2 building
// three rows on; an unpaid one gathers its materials. A price without labour (the SeaHab's) is
// done, not a division by zero.
TEST_F(SettlementLogic, ConstructionStagesFollowTheShareOfLabourDone) {
  struct Case {
    int type;
    int percent;
    bool paid;
    int row;
  };
  const Case cases[] = {
      {CULTURE2, 29, true, 112},  {CULTURE2, 30, true, 113},  {CULTURE2, 59, true, 113},
      {CULTURE2, 60, true, 114},  {FACTORY1, 29, true, 115},  {FACTORY1, 30, true, 116},
      {FACTORY1, 59, true, 116},  {FACTORY1, 60, true, 117},  {CULTURE2, 60, false, 118},
      {FACTORY1, 10, false, 119},
  };
  for (const Case& c : cases) {
    const int price = Price(c.type);
    ASSERT_GE(price, 100) << buildingStats[c.type].name;
    // The least labour done that reaches the share.
    const int done = (c.percent * price + 99) / 100;
    tagBuilding b = Record(c.type, price - done, c.paid);
    EXPECT_EQ(GetConstructionType(&b), c.row) << buildingStats[c.type].name << " " << c.percent << "%";
  }
  ASSERT_EQ(Price(SEA_HOUSING), 0);
  tagBuilding seaHab = Record(SEA_HOUSING, 5, true);
  EXPECT_EQ(GetConstructionType(&seaHab), 114);
}

// --- colonists ---------------------------------------------------------------------------------

// The colonists of building b as born: (x, y, maneuver) in birth order.
std::vector<std::tuple<int, int, int>> ColonistsOf(int row) {
  std::vector<std::tuple<int, int, int>> out;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    if (a->type == row) out.emplace_back(a->worldX >> 8, a->worldY >> 8, a->vars[0]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Colonists in the priority band of the tile at drawing position `position`.
int ColonistsInBand(int row, int position) {
  int n = 0;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    if (a->type == row && a->priority / 100 == position) ++n;
  }
  return n;
}

// 533 people at morale 0: 1 works, 4 are idle. Three houses of 5 with 3 workers each: the first
// in drawing order shows 2 idle colonists, the second the other 2, the third none.
TEST_F(SettlementLogic, IdleColonistsAreSharedOverTheHousingInDrawingOrder) {
  BuildSettlementWorld({.population = 533, .morale = 0});
  activeSettlement = &territory[kTer];
  int happy = 0, sad = 0;
  GetHappySadPeople(&territory[kTer], &happy, &sad);
  ASSERT_EQ(sad, 4);
  const int tiles[3] = {2, 13, 28};  // drawing positions 5, 12, 27
  for (int tile : tiles) {
    tagBuilding* b = PlaceSettlementBuilding(kTer, HOUSING, tile, {.workers = 3});
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(MaxLabor(b), 5);
  }
  const int row = kColonistRow + player[0].race;

  // The births one by one: what each shows of the idle people left.
  InitAnimArray();
  int idle = sad;
  std::vector<int> shown;
  for (int tile : tiles) {
    const int n = BirthLaborSprites(BuildingAt(&territory[kTer], tile), 1000, 300, 200, idle);
    shown.push_back(n);
    idle -= n;
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 2, 0}));

  BirthSettlementSprites();
  EXPECT_EQ(ColonistsInBand(row, tilePriority[2]), 5);
  EXPECT_EQ(ColonistsInBand(row, tilePriority[13]), 5);
  EXPECT_EQ(ColonistsInBand(row, tilePriority[28]), 3);

  // The first house's group: three workers, then two idle, five to a row.
  InitAnimArray();
  ASSERT_EQ(BirthLaborSprites(BuildingAt(&territory[kTer], 2), 1099, 300, 200, 4), 2);
  const std::vector<std::tuple<int, int, int>> expected = {
      {300, 200, 0}, {306, 197, 0}, {312, 194, 0}, {318, 191, 1}, {324, 188, 1}};
  std::vector<std::tuple<int, int, int>> want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ColonistsOf(row), want);
  std::vector<int> priorities;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) priorities.push_back(a->priority);
  EXPECT_EQ(priorities, (std::vector<int>{1095, 1096, 1097, 1098, 1099}));
}

// The remembered view births the same colonists from the copies kept in the tiles, for a 2 by 2
// building too (its copy lies on its top-right tile), and no buildings' animations.
TEST_F(SettlementLogic, TheRememberedViewBirthsColonistsWhereTheLiveViewDid) {
  BuildSettlementWorld({.population = 1000, .morale = 60});
  activeSettlement = &territory[kTer];
  PlaceSettlementBuilding(kTer, FARMBLDG1, 31, {.workers = 6});
  PlaceSettlementBuilding(kTer, HOUSING, 3, {.workers = 3});
  PlaceSettlementBuilding(kTer, FACTORY1, 22, {.workers = 4, .laborToComplete = 50});
  const int row = kColonistRow + player[0].race;

  BirthSettlementSprites();
  const auto live = ColonistsOf(row);
  int liveBuildings = 0;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) liveBuildings += a->type != row ? 1 : 0;
  EXPECT_EQ(liveBuildings, 3);
  ASSERT_EQ(live.size(), 6u + 3u + 2u + 4u);  // housing: 2 idle of the 4 idle people fit

  RememberSettlement(kTer);
  ClearLiveBuildings(kTer);
  SetSight(kTer, 0, 3);
  BirthSettlementSprites();
  EXPECT_EQ(ColonistsOf(row), live);
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) EXPECT_EQ(a->type, row);

  // Seen live again, the settlement has no buildings left.
  SetSight(kTer, 0, 4);
  BirthSettlementSprites();
  EXPECT_TRUE(ColonistsOf(row).empty());
}

// --- the animation tick ------------------------------------------------------------------------

struct AnimState {
  std::vector<uint8_t> pool;
  tagAnim* head;
  tagAnim* tail;
  tagAnim* free;
  uint32_t local;
};

AnimState SaveAnims() {
  AnimState s;
  s.pool.resize(sizeof anims);
  std::memcpy(s.pool.data(), anims, sizeof anims);
  s.head = liveHead;
  s.tail = liveTail;
  s.free = freeList;
  s.local = LocalRandState();
  return s;
}

void RestoreAnims(const AnimState& s) {
  std::memcpy(anims, s.pool.data(), sizeof anims);
  liveHead = s.head;
  liveTail = s.tail;
  freeList = s.free;
  LocalSrand(s.local);
}

// However many steps passed, a tick steps every sprite once.
TEST_F(SettlementLogic, AnAnimationTickOfEightStepsStepsTheSpritesOnce) {
  PlaceSettlementBuilding(kTer, FARMBLDG1, 31, {.workers = 6});
  PlaceSettlementBuilding(kTer, HOUSING, 3, {.workers = 3});
  BirthSettlementSprites();
  const AnimState born = SaveAnims();

  AnimDriver(1);
  const AnimState once = SaveAnims();
  RestoreAnims(born);
  AnimDriver(8);
  const AnimState eight = SaveAnims();
  ASSERT_NE(once.pool, eight.pool) << "the scripts must tell one step from eight";

  RestoreAnims(born);
  UpdateSettlementAnims(8);
  EXPECT_EQ(SaveAnims().pool, once.pool);
}

// --- drawing -----------------------------------------------------------------------------------

class SettlementDraw : public world_view_harness::SpriteViewTest {
 protected:
  // The sprite views' set-up with the play surface the active port, the fixture planet painted
  // and the settlement view current.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(BeginSprites(depth));
    ActivateOffport(dib[kPlaySurface].pOffport);
    ASSERT_EQ(IsSpriteLoaded(kColonistRow), 1) << "no sprite file in " << kGameFolder;
    ASSERT_TRUE(PaintFixturePlanetPicture());
    curDialog = DLG_SETTLEMENT;
  }

  // Opens the view on the settlement territory's tile (the ground painted from LocalSrand(5)).
  void Open() {
    int x = 0, y = 0;
    ASSERT_TRUE(SettlementTile(kTer, &x, &y));
    LocalSrand(5);
    InitSettlementView(0, x, y);
    ASSERT_EQ(activeSettlement, &territory[kTer]);
  }

  static bool SettlementTile(int t, int* x, int* y) {
    const TILE* tile = SettlementMapTile(territory[t]);
    if (tile == nullptr) return false;
    *x = TileColumn(tile);
    *y = TileRow(tile);
    return true;
  }

  void Frame(int background = 0) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, background, 1);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    DrawSettlement();
    PopActiveOffport();
  }

  uint32_t At(int x, int y) const { return world_view_harness::PlaySurfaceAt(x, y); }

  std::vector<uint32_t> Pixels(int x0, int y0, int x1, int y1) const {
    std::vector<uint32_t> v;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) v.push_back(At(x, y));
    return v;
  }

  // A pixel of the back buffer at this depth.
  uint32_t BufferAt(int x, int y) const {
    const Offport* p = gpBackBufOffport;
    LockOffport(gpBackBufOffport);
    const uint8_t* row = p->base + static_cast<ptrdiff_t>(y) * p->rowBytes;
    uint32_t v = row[x];
    if (p->depth != 8) {
      uint16_t w;
      std::memcpy(&w, row + 2 * x, 2);
      v = w;
    }
    UnlockOffport(gpBackBufOffport);
    return v;
  }

  void ExpectSurfaceHash(uint64_t expected, const std::string& label) const {
    world_view_harness::ExpectPlaySurfaceHash(expected, "settlement-", label);
  }
};

// A world tile without a territory: the frame is the back buffer's picture over the map area and
// nothing else, not even the sprites that live.
TEST_F(SettlementDraw, AViewWithoutTerritoryShowsTheBufferOnly) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_LT(TileOwner(0, 12), 1);
  InitSettlementView(0, 0, 12);
  EXPECT_EQ(activeSettlement, nullptr);
  // A pattern in the buffer, and a sprite that would be drawn over it.
  PushActiveOffport(gpBackBufOffport);
  FakeSettlementSurface();
  for (int y = 0; y < backBufH; y += 4) ClipHLine(0, y, backBufW, 40 + y % 50);
  PopActiveOffport();
  ASSERT_NE(BirthCritter(kColonistRow, 300, 200, nullptr), nullptr);
  RecordingBlit blits;
  Frame(7);
  EXPECT_TRUE(blits.draws().empty());
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  ASSERT_EQ(m.w, 640);
  ASSERT_EQ(m.h, 320);
  for (int y = 0; y < 320; y += 3) {
    for (int x = 0; x < 640; x += 7) {
      ASSERT_EQ(At(x, y), BufferAt(x + setScrollLeft, y + setScrollTop)) << x << "," << y;
    }
  }
  EXPECT_EQ(At(5, 400), 7u) << "below the view nothing is drawn";
}

// With the recording blit: a 2 by 2 farm anchored at tile 31 is drawn at its top-right tile 26,
// after the sprites of its diagonal up to that tile's band + 75, before the rest of the diagonal
// and the next one.
TEST_F(SettlementDraw, ALargeBuildingIsDrawnBetweenTheSpritesOfItsDiagonal) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_NE(PlaceSettlementBuilding(kTer, FARMBLDG1, 31), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open());
  const objcel* farm = GetBldgObjcel(BuildingAt(&territory[kTer], 31));
  ASSERT_NE(farm, nullptr);
  const objcel* marker = CritterFrame(kColonistRow, 0);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(tilePriority[31], 21);
  ASSERT_EQ(tilePriority[26], 22);
  // Markers told apart by x: bands of tile 31, tile 26 below and above the building's place,
  // tile 21 (same diagonal), and tile 32 (the next diagonal).
  const int priorities[] = {2150, 2250, 2275, 2276, 2350, 2650};
  InitAnimArray();
  for (int i = 0; i < 6; ++i) {
    tagAnim* a = BirthCritter(kColonistRow, 100 + 40 * i, 150, nullptr);
    ASSERT_NE(a, nullptr);
    a->script = nullptr;
    SetAnimPriority(a, priorities[i]);
  }
  RecordingBlit blits;
  Frame();
  std::vector<std::string> order;
  for (const RecordingBlit::Draw& d : blits.draws()) {
    if (d.pixels == farm->pixelData) order.push_back("farm");
    if (d.pixels == marker->pixelData) order.push_back(std::to_string(priorities[(d.x - marker->xOff - 100) / 40]));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"2150", "2250", "2275", "farm", "2276", "2350", "2650"}));
}

// Flat plates of remembered buildings: a Museum remembered under construction is a construction
// site on land, and keeps its name at sea.
TEST_F(SettlementDraw, ARememberedMuseumUnderConstructionIsAConstructionSiteOnLandOnly) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const objcel* plate = CritterFrame(kFlatPlateRow, 0);
  ASSERT_NE(plate, nullptr);
  const int tile = 20;
  int sx = 0, sy = 0;
  // The picture of the plate with a label, drawn by hand.
  auto labelled = [&](const char* text) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, 0, 1);
    const int x = sx + plate->xOff + 50, y = sy + plate->yOff + 50;
    ClipBlit(plate->pixelData, x, y, plate->w, plate->h, plate->w, 0);
    char label[64];
    std::snprintf(label, sizeof label, "%s", text);
    SetFont(0);
    InsertLineBreaks(label, plate->w);
    CenteredTextOut(x, y, plate->w, plate->h, label, 255);
    return Pixels(0, 0, 640, 320);
  };
  for (int base : {1, 0}) {
    SCOPED_TRACE(base == 0 ? "at sea" : "on land");
    BuildSettlementWorld({.baseTerrain = base});
    ASSERT_NO_FATAL_FAILURE(Open());
    RememberBuilding(kTer, tile, CULTURE2, 100, 0, {2});
    SetSight(kTer, 0, 3);
    showFlatBuildings = 1;
    GetSettlementScreenCoord(tile % 6, tile / 6, &sx, &sy);
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, 0, 1);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    DrawOrigBldg(&territory[kTer].settlement[tile], sx, sy, kTer, tile);
    PopActiveOffport();
    const std::vector<uint32_t> drawn = Pixels(0, 0, 640, 320);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    const std::vector<uint32_t> site = labelled("Construction Site");
    const std::vector<uint32_t> museum = labelled("Museum");
    PopActiveOffport();
    ASSERT_NE(site, museum);
    EXPECT_TRUE(drawn == (base == 0 ? museum : site));
  }
}

// The sea platform is drawn once, from its top-left corner's turn at its anchor's place; the
// buildings on its sites stand moved onto its deck, after it.
TEST_F(SettlementDraw, ThePlatformCarriesTheBuildingsOnItsSites) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld({.baseTerrain = 0});
  const int anchor = 30;
  tagBuilding* platform = PlaceSeaPlatform(kTer, anchor);
  ASSERT_NE(platform, nullptr);
  tagBuilding* hab = PlaceOnPlatformSite(kTer, anchor, 0, SEA_HOUSING, {.workers = 2});  // tile 8
  tagBuilding* farm = PlaceOnPlatformSite(kTer, anchor, 3, SEA_FARM, {.workers = 1});    // tile 32
  ASSERT_NE(hab, nullptr);
  ASSERT_NE(farm, nullptr);
  ASSERT_EQ(hab->position, 8);
  ASSERT_EQ(farm->position, 32);
  ASSERT_NO_FATAL_FAILURE(Open());
  const objcel* deck = GetBldgObjcel(platform);
  const objcel* habCel = GetBldgObjcel(hab);
  const objcel* farmCel = GetBldgObjcel(farm);
  ASSERT_NE(deck, nullptr);
  ASSERT_NE(habCel, nullptr);
  ASSERT_NE(farmCel, nullptr);
  auto box = [](int tile) {
    int sx = 0, sy = 0;
    GetSettlementScreenCoord(tile % 6, tile / 6, &sx, &sy);
    return std::pair<int, int>(sx, sy);
  };
  RecordingBlit blits;
  Frame();
  std::vector<std::tuple<std::string, int, int>> drawn;
  for (const RecordingBlit::Draw& d : blits.draws()) {
    if (d.pixels == deck->pixelData) drawn.emplace_back("platform", d.x, d.y);
    if (d.pixels == habCel->pixelData) drawn.emplace_back("seahab", d.x, d.y);
    if (d.pixels == farmCel->pixelData) drawn.emplace_back("kelp", d.x, d.y);
  }
  const auto [ax, ay] = box(anchor);
  const auto [hx, hy] = box(8);
  const auto [fx, fy] = box(32);
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"platform", ax + deck->xOff + 50, ay + deck->yOff + 50},
      {"seahab", hx + habCel->xOff + 50 - 12, hy + habCel->yOff + 50 + 1},  // site anchor - 22
      {"kelp", fx + farmCel->xOff + 50 - 4, fy + farmCel->yOff + 50 - 2},    // site anchor + 2
  };
  EXPECT_EQ(drawn, expected);
}

// Flat plates in the settlement view: the flag flips and the sprites are born again, so the
// buildings' animations go; in the combat view only the flag flips; elsewhere nothing happens.
TEST_F(SettlementDraw, FlatBuildingsRebirthTheSettlementsSprites) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_NE(PlaceSettlementBuilding(kTer, FACTORY1, 33, {.workers = 2}), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open());
  hWorldMap = window;
  const int art = buildingStats[FACTORY1].critterType;
  auto buildingSprites = [&] {
    int n = 0;
    for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) n += a->type == art ? 1 : 0;
    return n;
  };
  ASSERT_EQ(buildingSprites(), 1);
  ToggleFlatBuildings();
  EXPECT_EQ(showFlatBuildings, 1);
  EXPECT_EQ(buildingSprites(), 0);
  ToggleFlatBuildings();
  EXPECT_EQ(showFlatBuildings, 0);
  EXPECT_EQ(buildingSprites(), 1);
  curDialog = DLG_COMBAT;
  ToggleFlatBuildings();
  EXPECT_EQ(showFlatBuildings, 1);
  EXPECT_EQ(buildingSprites(), 1) << "the combat view keeps its sprites";
  ToggleFlatBuildings();
  EXPECT_EQ(showFlatBuildings, 0);
  curDialog = DLG_WORLD;
  ToggleFlatBuildings();
  EXPECT_EQ(showFlatBuildings, 0);
  hWorldMap = 0;
}

// The settlement view fills the play surface's width and 320 rows from the top-left corner, over
// a buffer at least 640 wide that it centres; the combat view is 600 by 400 at (22, 24) and
// unscrolled, and takes the settlement's vehicles away with the rest of its sprites.
TEST_F(SettlementDraw, TheViewsTakeTheirPlacesAndTheCombatViewDropsTheVehicles) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  for (int tile : {18, 19, 20}) SetTileRoads(kTer, tile, 2 | 8);
  // A play surface narrower than the buffer.
  DestroyWinGSurface(kPlaySurface);
  ASSERT_EQ(BuildWinGSurface(kPlaySurface, 600, 480, nullptr), 1);
  ActivateOffport(dib[kPlaySurface].pOffport);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_GE(maxBackBufW, 640);
  EXPECT_EQ(backBufW, 640);
  EXPECT_EQ(backBufH, 320);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  EXPECT_EQ(std::vector<int>({m.x, m.y, m.w, m.h}), std::vector<int>({0, 0, 600, 320}));
  const MapScrollState s = SettlementScrollState();
  EXPECT_EQ(std::vector<int>({s.leftScrollSize, s.bottomScrollSize, s.settlementLeft, s.settlementTop,
                              s.scrollPageLR, s.scrollPageTB, s.scrollRight, s.scrollBottom}),
            std::vector<int>({0, 0, 20, 0, 600, 320, 40, 0}));
  EXPECT_EQ(totalVehicles, 3);

  int x = 0, y = 0;
  ASSERT_TRUE(SettlementTile(kTer, &x, &y));
  curDialog = DLG_COMBAT;
  InitCombatView(x, y, &territory[kTer], nullptr);
  EXPECT_EQ(activeSettlement, &territory[kTer]);
  EXPECT_EQ(backBufW, 600);
  EXPECT_EQ(backBufH, 400);
  EXPECT_EQ(std::vector<int>({m.x, m.y, m.w, m.h}), std::vector<int>({22, 24, 600, 400}));
  EXPECT_EQ(setScrollLeft, 0);
  EXPECT_EQ(setScrollTop, 0);
  EXPECT_EQ(totalVehicles, 0);
  EXPECT_EQ(liveHead, nullptr);
  // A tick there steps no freed sprite.
  UpdateSettlementAnims(1);
  EXPECT_EQ(liveHead, nullptr);
}

// The terrain objects by tile terrain, base terrain, roads, drawing position and world colour: the
// row and frame drawn, at the tile's bottom corner moved by the frame's offsets. The territory is
// number 2, so r = 2 + position.
TEST_F(SettlementDraw, TerrainObjectsPickTheirFrameByGroundAndPlace) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_EQ(territory[kTer].tNum, 2);
  struct Case {
    int kind, base, roads, order, colour;
    int row, frame;  // row -1: nothing drawn
  };
  const Case cases[] = {
      // rough: 2-3 on sea, plains and mountains, 4-5 forest, 6-7 swamp, 1 wasteland
      {1, 1, 0, 0, 2, 131, 2},  {1, 0, 0, 1, 2, 131, 3},  {1, 4, 0, 1, 2, 131, 3},
      {1, 2, 0, 1, 2, 131, 5},  {1, 3, 0, 0, 2, 131, 6},  {1, 5, 0, 1, 2, 131, 1},
      {1, 1, 0, 0, 4, 125, 2},  {1, 1, 0, 0, 6, 123, 2},
      // rocky: 8-11 of the rough set
      {4, 1, 0, 1, 0, 127, 11}, {4, 1, 0, 2, 0, 127, 8},
      // trees: light 0-1 by a road, 2-3 without; dense 4-5 and 6-7
      {2, 1, 0, 1, 5, 136, 3},  {2, 1, 5, 1, 5, 136, 1},  {3, 1, 0, 0, 5, 136, 6},
      {3, 1, 1, 1, 5, 136, 5},  {2, 2, 0, 0, 1, 134, 2},
      // worthless: seven variants of the world colour's style for the base terrain
      {5, 1, 0, 0, 2, 122, 16}, {5, 2, 0, 5, 0, 122, 21}, {5, 3, 0, 3, 4, 122, 19},
      {5, 5, 0, 10, 6, 122, 12}, {5, 0, 0, 0, 3, 122, 9}, {5, 4, 0, 0, 1, 122, 9},
      // clear and wet ground carry nothing
      {0, 1, 0, 0, 2, -1, 0},   {6, 1, 0, 0, 2, -1, 0},
  };
  RecordingBlit blits;
  world.color = -1;  // opened afresh for the first case
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " base " + std::to_string(c.base) + " order " +
                 std::to_string(c.order) + " colour " + std::to_string(c.colour));
    if (world.color != c.colour) {
      // The view loads the terrain objects of the world's colour.
      world.color = static_cast<int8_t>(c.colour);
      ASSERT_NO_FATAL_FAILURE(Open());
    }
    territory[kTer].baseTerrain = static_cast<int8_t>(c.base);
    blits.Clear();
    DrawSTileTerrain(120, 90, c.kind, c.roads, c.order);
    if (c.row < 0) {
      EXPECT_TRUE(blits.draws().empty());
      continue;
    }
    ASSERT_EQ(blits.draws().size(), 1u);
    const RecordingBlit::Draw& d = blits.draws()[0];
    EXPECT_EQ(RecordingBlit::FrameOf(d, c.row), c.frame);
    const objcel* cel = CritterFrame(c.row, c.frame);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(d.x, 120 + cel->xOff + 50);
    EXPECT_EQ(d.y, 90 + cel->yOff + 50);
  }
}

// The energy-shortage mark: on a switched-on building with an energy upkeep in a territory short
// of energy, outside the editor, near the middle of its ground: (sx + 45, sy + 20) of a one-tile
// building's box, (sx, sy + 20) of a 2 by 2 building's top-right tile (the middle of its four).
TEST_F(SettlementDraw, TheEnergyShortageMarkStandsOnTheBuildingsThatGoShort) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_GT(buildingStats[RESEARCH2].energyUpkeep, 0);
  ASSERT_GT(buildingStats[FACTORY1].energyUpkeep, 0);
  ASSERT_EQ(buildingStats[POWER1].energyUpkeep, 0);
  ASSERT_NE(PlaceSettlementBuilding(kTer, RESEARCH2, 20, {.workers = 2}), nullptr);
  ASSERT_NE(PlaceSettlementBuilding(kTer, FACTORY1, 34, {.workers = 2}), nullptr);  // top right 29
  ASSERT_NE(PlaceSettlementBuilding(kTer, RESEARCH2, 15, {.workers = 1, .active = false}), nullptr);
  ASSERT_NE(PlaceSettlementBuilding(kTer, POWER1, 9, {.workers = 2}), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open());
  const objcel* mark = CritterFrame(kEnergyIconRow, 3);
  ASSERT_NE(mark, nullptr);
  auto marks = [&] {
    RecordingBlit blits;
    Frame();
    std::vector<std::pair<int, int>> at;
    for (const RecordingBlit::Draw& d : blits.draws()) {
      if (d.pixels == mark->pixelData) at.emplace_back(d.x - mark->xOff, d.y - mark->yOff);
    }
    return at;
  };
  int lx = 0, ly = 0, fx = 0, fy = 0;
  GetSettlementScreenCoord(20 % 6, 20 / 6, &lx, &ly);
  GetSettlementScreenCoord(29 % 6, 29 / 6, &fx, &fy);
  territory[kTer].energySupply = 99;
  EXPECT_EQ(marks(), (std::vector<std::pair<int, int>>{{lx + 45, ly + 20}, {fx, fy + 20}}));
  territory[kTer].energySupply = 100;
  EXPECT_TRUE(marks().empty()) << "enough energy";
  territory[kTer].energySupply = 0;
  worldGen = 1;
  EXPECT_TRUE(marks().empty()) << "the editor";
  worldGen = 0;
}

// A shrine the local seat has not found is neither born nor drawn; found, it shows like any other
// building.
TEST_F(SettlementDraw, AnUndetectedShrineStaysHidden) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  tagBuilding* shrine = PlaceSettlementBuilding(kTer, HIDDEN_SHRINE, 20);
  ASSERT_NE(shrine, nullptr);
  const int art = buildingStats[HIDDEN_SHRINE].critterType;
  auto seen = [&] {
    BirthSettlementSprites();
    int born = 0;
    for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) born += a->type == art ? 1 : 0;
    RecordingBlit blits;
    Frame();
    int drawn = 0;
    for (const RecordingBlit::Draw& d : blits.draws()) drawn += RecordingBlit::FrameOf(d, art) >= 0 ? 1 : 0;
    return std::pair<int, int>(born, drawn);
  };
  territory[kTer].shrineDetected = 0;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(seen(), (std::pair<int, int>(0, 0)));
  territory[kTer].shrineDetected = 1;  // seat 0
  const auto [born, drawn] = seen();
  EXPECT_EQ(born, 1);
  EXPECT_GE(drawn, 2) << "the building and its sprite";
}

// The name and population lines in the view's top-right corner: the population as seen live or
// as remembered, and only to a seat that has at least scouted the territory, never in a replay.
TEST_F(SettlementDraw, TheNameAndPopulationLinesShowWhatTheSeatKnows) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld({.population = 1200});
  PlaceSettlementBuilding(kTer, HOUSING2, 20);
  ASSERT_NO_FATAL_FAILURE(Open());
  tagTer& t = territory[kTer];
  t.orgPopulation = 700;
  ASSERT_GT(TerMaxPop(&t), 0);
  const int maxPop = MaxPop(&t);
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  auto drawn = [&](auto draw) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, 0, 1);
    PushActiveOffport(dib[kPlaySurface].pOffport);
    draw();
    PopActiveOffport();
    return Pixels(0, 0, 640, 80);
  };
  // The lines drawn by hand.
  auto lines = [&](int population) {
    return drawn([&] {
      const std::string name = std::string(t.name) + "\n";
      RightTextOut(m.x + 16, m.y + 16, m.w - 32, name.c_str(), 255);
      if (population < 0) return;
      const std::string line = "Population " + std::to_string(population) + "/" + std::to_string(maxPop);
      RightTextOut(m.x + 16, m.y + 30, m.w - 32, line.c_str(), 255);
    });
  };
  struct Case {
    const char* what;
    int sight;
    int replay;
    int population;  // -1: no population line
  };
  for (const Case& c : {Case{"live", 4, 0, 1200}, Case{"remembered", 3, 0, 700}, Case{"unscouted", 2, 0, -1},
                        Case{"replay", 4, 1, -1}}) {
    SCOPED_TRACE(c.what);
    SetSight(kTer, 0, c.sight);
    isCombatReplay = c.replay;
    const std::vector<uint32_t> got = drawn([&] { DrawSettlementStats(&t); });
    isCombatReplay = 0;
    EXPECT_TRUE(got == lines(c.population));
    if (c.population >= 0) {
      EXPECT_FALSE(got == lines(-1)) << "the population line is drawn";
    }
  }
}

// The frame a live building shows: flat plates (one for one tile, another for 2 by 2, none for
// the platform), construction stages working only when paid and switched on, and the building's
// own working frame when switched on.
TEST_F(SettlementDraw, BuildingsShowTheFrameOfTheirState) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld({.baseTerrain = 0});
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    const char* what;
    int type;
    int laborToComplete;
    bool paid, active, flat;
    int row, frame;
  };
  const int hab = buildingStats[SEA_HOUSING].critterType + player[0].race;
  const int kelp = buildingStats[SEA_FARM].critterType;
  const int platform = buildingStats[SEA_PLATFORM].critterType;
  const Case cases[] = {
      {"working", SEA_FARM, 0, true, true, false, kelp, 1},
      {"switched off", SEA_FARM, 0, true, false, false, kelp, 0},
      {"in the builder's race", SEA_HOUSING, 0, true, true, false, hab, 1},
      {"site at work", FACTORY1, 90, true, true, false, 115, 1},
      {"site switched off", FACTORY1, 90, true, false, false, 115, 0},
      {"unpaid site", FACTORY1, 90, false, true, false, 119, 0},
      {"flat", SEA_FARM, 0, true, true, true, kFlatPlateRow, 0},
      {"flat 2 by 2", FACTORY1, 0, true, true, true, kFlatPlateRow, 1},
      {"flat site", FACTORY1, 90, true, true, true, kFlatPlateRow, 1},
      {"flat platform", SEA_PLATFORM, 0, true, true, true, platform, 0},
      {"platform", SEA_PLATFORM, 0, true, true, false, platform, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagBuilding b{};
    b.type = static_cast<int8_t>(c.type);
    b.buildingClass = buildingStats[c.type].buildingClass;
    b.whoBuilt = static_cast<int8_t>(c.type == SEA_HOUSING ? player[0].race : 0);
    b.tNum = kTer;
    b.position = 14;
    b.flags = static_cast<int16_t>((c.paid ? kViewBldgPaid : 0) | (c.active ? kViewBldgActive : 0));
    b.laborToComplete = static_cast<int16_t>(c.laborToComplete);
    showFlatBuildings = c.flat ? 1 : 0;
    const objcel* want = CritterFrame(c.row, c.frame);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(GetBldgObjcel(&b), want);
  }
  showFlatBuildings = 0;
}

// The buildings of a replayed battle as it shows them: each state of the tile's piece (standing,
// destroyed, not among the battle's pieces; complete or under construction) picks its row and
// frame; forts show frame 1 standing and their ruin 18; a destroyed building at sea is not drawn
// but the platform is; flat plates replace neither a complete fort nor the platform.
TEST_F(SettlementDraw, CombatBuildingsShowTheirStateInTheBattle) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld();
  ASSERT_NO_FATAL_FAILURE(Open());  // every building's pictures
  BATTLE battle{};
  BLDG piece{};
  battle.pTerr = &territory[kTer];
  BATTLE* const savedBattle = g_pBattle;
  g_pBattle = &battle;

  enum State { kStanding, kDestroyed, kAbsent };
  struct Case {
    const char* what;
    int type;
    int tile;  // the tile holding the pre-battle type
    int stage;  // construction row, 0 complete (-1: an unmanned fort's mark)
    State state;
    int base;
    bool flat;
    int row, frame;  // row -1: nothing drawn
  };
  const int museum = buildingStats[CULTURE2].critterType;
  const int fort = buildingStats[FORTBLDG1].critterType;
  const int factory = buildingStats[FACTORY1].critterType;
  const int platform = buildingStats[SEA_PLATFORM].critterType;
  const Case cases[] = {
      {"standing", CULTURE2, 20, 0, kStanding, 1, false, museum, 0},
      {"destroyed", CULTURE2, 20, 0, kDestroyed, 1, false, museum, 10},
      {"not in the battle", CULTURE2, 20, 0, kAbsent, 1, false, museum, 10},
      {"site standing", CULTURE2, 20, 113, kStanding, 1, false, 113, 0},
      {"site destroyed", CULTURE2, 20, 113, kDestroyed, 1, false, 118, 0},
      {"2 by 2 site destroyed", FACTORY1, 21, 116, kDestroyed, 1, false, 119, 0},
      {"2 by 2 standing", FACTORY1, 21, 0, kStanding, 1, false, factory, 0},
      {"fort standing", FORTBLDG1, 20, 0, kStanding, 1, false, fort, 1},
      {"fort destroyed", FORTBLDG1, 20, 0, kDestroyed, 1, false, fort, 18},
      {"fort not in the battle", FORTBLDG1, 20, 0, kAbsent, 1, false, fort, 18},
      // an unmanned fort's piece reads -1 standing, -2 (as if absent) destroyed
      {"unmanned fort standing", FORTBLDG1, 20, -1, kStanding, 1, false, fort, 1},
      {"unmanned fort destroyed", FORTBLDG1, 20, -1, kDestroyed, 1, false, fort, 18},
      {"destroyed at sea", CULTURE2, 20, 0, kDestroyed, 0, false, -1, 0},
      {"not in the battle at sea", CULTURE2, 20, 0, kAbsent, 0, false, museum, 10},
      {"platform destroyed at sea", SEA_PLATFORM, 0, 0, kDestroyed, 0, false, platform, 10},
      {"flat", CULTURE2, 20, 0, kStanding, 1, true, kFlatPlateRow, 0},
      {"flat 2 by 2", FACTORY1, 21, 0, kStanding, 1, true, kFlatPlateRow, 1},
      {"flat site", CULTURE2, 20, 113, kStanding, 1, true, kFlatPlateRow, 0},
      {"flat fort", FORTBLDG1, 20, 0, kStanding, 1, true, fort, 1},
      {"flat platform", SEA_PLATFORM, 0, 0, kStanding, 0, true, platform, 0},
  };
  RecordingBlit blits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S_TILE s = territory[kTer].settlement[c.tile];
    s.prevBldgType = static_cast<int8_t>(c.type);
    s.prevWhoBuilt = 0;
    // The piece on the building's top-left cell.
    const int size = buildingStats[c.type].size;
    piece.xPos = size == 5 ? 3 * s.x + 1 : 3 * (s.x - (size - 1)) + 1;
    piece.yPos = 3 * s.y + 1;
    piece.type = static_cast<int16_t>(c.type);
    piece.constType = static_cast<int16_t>(2 * c.stage);
    piece.maxDmg = 10;
    piece.damage = static_cast<int16_t>(c.state == kDestroyed ? 10 : 0);
    battle.pHeadBldg = c.state == kAbsent ? nullptr : &piece;
    territory[kTer].baseTerrain = static_cast<int8_t>(c.base);
    showFlatBuildings = c.flat ? 1 : 0;
    blits.Clear();
    DrawCombatBldg(&s, 200, 100, kTer, c.tile);
    if (c.row < 0) {
      EXPECT_TRUE(blits.draws().empty());
      continue;
    }
    ASSERT_EQ(blits.draws().size(), 1u);
    EXPECT_EQ(RecordingBlit::FrameOf(blits.draws()[0], c.row), c.frame);
  }
  showFlatBuildings = 0;
  g_pBattle = savedBattle;
}

// Values read from a saved game that lie outside their tables draw nothing; the same calls with
// values inside them draw one picture each.
TEST_F(SettlementDraw, ValuesOutsideTheirTablesDrawNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  BuildSettlementWorld({.worldColor = 2});
  ASSERT_NO_FATAL_FAILURE(Open());
  RecordingBlit blits;
  auto draws = [&](auto draw) {
    blits.Clear();
    draw();
    return blits.draws().size();
  };
  EXPECT_EQ(draws([] { DrawSTileRoads(100, 100, 5); }), 1u);
  for (int roads : {16, 17, -1, -128, 255}) {
    EXPECT_EQ(draws([&] { DrawSTileRoads(100, 100, roads); }), 0u) << "roads " << roads;
  }
  EXPECT_EQ(draws([] { DrawSTileBonus(100, 100, 10); }), 1u);
  for (int bonus : {11, 12, -1, -128, 127}) {
    EXPECT_EQ(draws([&] { DrawSTileBonus(100, 100, bonus); }), 0u) << "bonus " << bonus;
  }
  EXPECT_EQ(draws([] { DrawSTileTerrain(100, 100, 5, 0, 3); }), 1u);
  for (int kind : {7, 8, 100, 254, 255, -1}) {
    EXPECT_EQ(draws([&] { DrawSTileTerrain(100, 100, kind, 0, 3); }), 0u) << "terrain " << kind;
  }
  for (int colour : {7, 8, -1, 127}) {
    world.color = static_cast<int8_t>(colour);
    EXPECT_EQ(draws([] { DrawSTileTerrain(100, 100, 5, 0, 3); }), 0u) << "world colour " << colour;
    EXPECT_EQ(draws([] { DrawSTileTerrain(100, 100, 1, 0, 3); }), 0u) << "world colour " << colour;
  }
  world.color = 2;
  // A building's picture row is its type's plus its builder's race.
  tagBuilding* house = PlaceSettlementBuilding(kTer, HOUSING, 20);
  ASSERT_NE(house, nullptr);
  EXPECT_NE(GetBldgObjcel(house), nullptr);
  for (int who : {-128, -78}) {
    house->whoBuilt = static_cast<int8_t>(who);
    EXPECT_EQ(GetBldgObjcel(house), nullptr) << "builder " << who;
  }
  // Remembered and pre-battle types outside the building types.
  S_TILE s = territory[kTer].settlement[20];
  for (int type : {48, 100, -1, -128}) {
    s.origBldgType = static_cast<int8_t>(type);
    EXPECT_EQ(draws([&] { DrawOrigBldg(&s, 100, 100, kTer, 20); }), 0u) << "type " << type;
  }
}

// --- goldens -----------------------------------------------------------------------------------

struct Scene {
  const char* name;
  uint64_t hash8;
  uint64_t hash16;
};

// The fixture settlement (BuildFixtureSettlement) on the synthetic picture at detail 4, opened
// from LocalSrand(5): live; remembered after its housing burnt down; flat; with food yields.
TEST_F(SettlementDraw, TheFixtureSettlementDrawsAsStored) {
  const Scene scenes[] = {
      {"live", 0xb2cd917ec8cd7e04ull, 0xc96231a469905340ull},
      {"remembered", 0x55e0fcf23ce65cb2ull, 0x4ac878916f61d29ull},
      {"flat", 0x4f4411749bd57669ull, 0x88cb12216f3eff49ull},
      {"food", 0xb90536268f2ffa0ull, 0xf769d895d9812845ull},
  };
  for (int depth : {8, 16}) {
    for (const Scene& scene : scenes) {
      SCOPED_TRACE(std::string(scene.name) + " " + std::to_string(depth));
      ASSERT_NO_FATAL_FAILURE(Begin(depth));
      BuildFixtureSettlement(2);
      territory[kTer].energySupply = 50;
      const std::string name = scene.name;
      if (name == "remembered") {
        RememberSettlement(kTer);
        _DeleteBuilding(&territory[kTer], 3);
        SetSight(kTer, 0, 3);
      }
      if (name == "flat") showFlatBuildings = 1;
      if (name == "food") ResourceViewState = 1;
      ASSERT_NO_FATAL_FAILURE(Open());
      for (int i = 0; i < 6; ++i) AnimDriver(1);
      Frame();
      ExpectSurfaceHash(depth == 8 ? scene.hash8 : scene.hash16, name + "-" + std::to_string(depth));
      showFlatBuildings = 0;
      ResourceViewState = 0;
    }
  }
}

}  // namespace settlement_view_test
