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

#include <png.h>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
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
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "support/recording_blit.h"
#include "support/settlement_builder.h"
#include "game_surfaces_teardown.h"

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

constexpr const char* kStandInLibrary = KESTRANE_BINARY_DIR "/game/kestkav.cam";
constexpr const char* kGameFolder = KESTRANE_BINARY_DIR "/game";

class SettlementDraw : public LibraryDisplayTest {
 protected:
  void TearDown() override {
    Finish();
    LibraryDisplayTest::TearDown();
  }

  void Finish() {
    if (!started_) return;
    started_ = false;
    InitAnimArray();
    UnloadAllSprites();
    FreeBackBuf();
    FreeWorldView();
    DisposeKS2StaticFont(0);
    DisposeKS2StaticFont(1);
    DestroyGameSurfaces();
    StopLibraryDisplay();
    ResetDrawingState();
    PSetDefDir(oldDir_.c_str());
    curDialog = DLG_NONE;
  }

  // The display at depth with the game palette, the play surface, the library's fonts, the
  // global sprites of the build's sprite file, the back buffer; the world built by `world`.
  void Begin(int depth) {
    Finish();
    char here[1024];
    ASSERT_GE(PGetDefDir(here), 0);
    oldDir_ = here;
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(depth));
    started_ = true;
    ASSERT_NE(AddKvLibDesciptor(kStandInLibrary), nullptr) << kStandInLibrary;
    SetOffscreenAllocation(8);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    ActivateOffport(dib[kPlaySurface].pOffport);
    ASSERT_EQ(PSetDefDir(kGameFolder), 0);
    PreloadSprites();
    ASSERT_EQ(IsSpriteLoaded(kColonistRow), 1) << "no sprite file in " << kGameFolder;
    ASSERT_EQ(AllocBackBuf(), 1);
    ASSERT_TRUE(PaintFixturePlanetPicture());
    curDialog = DLG_SETTLEMENT;
    graphicDetail = 4;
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

  uint32_t At(int x, int y) const {
    const SURFACE& s = dib[kPlaySurface];
    const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.nextLine;
    if (s.pOffport->depth == 8) return row[x];
    uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    return v;
  }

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

  uint64_t Hash() const {
    const SURFACE& s = dib[kPlaySurface];
    const int rowBytes = s.w * (s.pOffport->depth == 8 ? 1 : 2);
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s.h; ++y) {
      const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.nextLine;
      for (int i = 0; i < rowBytes; ++i) {
        h ^= row[i];
        h *= 1099511628211ull;
      }
    }
    return h;
  }

  void WritePng(const std::string& path) const {
    const SURFACE& s = dib[kPlaySurface];
    std::vector<uint8_t> rgb(static_cast<size_t>(s.w) * s.h * 3);
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        const uint32_t v = At(x, y);
        uint8_t* p = &rgb[(static_cast<size_t>(y) * s.w + x) * 3];
        if (s.pOffport->depth == 8) {
          p[0] = pfinalPal[v].rgbRed;
          p[1] = pfinalPal[v].rgbGreen;
          p[2] = pfinalPal[v].rgbBlue;
        } else {
          p[0] = static_cast<uint8_t>(((v >> 11) & 31) * 255 / 31);
          p[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
          p[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
        }
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s.w);
    image.height = static_cast<png_uint_32>(s.h);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  }

  void ExpectSurfaceHash(uint64_t expected, const std::string& label) const {
    const uint64_t h = Hash();
    EXPECT_EQ(h, expected) << label << ": 0x" << std::hex << h;
    const char* keep = std::getenv("KESTRANE_PNG_FOLDER");
    if (h != expected || keep != nullptr) {
      const std::string folderName = keep != nullptr ? std::string(keep) + "/" : std::string();
      WritePng(folderName + "settlement-" + label + ".png");
    }
  }

  bool started_ = false;
  std::string oldDir_;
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
