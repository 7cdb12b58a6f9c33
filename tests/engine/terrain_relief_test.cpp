#include <gtest/gtest.h>

#include "support/generator_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/crc32.h"
#include "platform/messages.h"

namespace terrain_relief_test {



struct RegistrySnapshot {
  int count;
  long bytes;
  std::vector<void*> blocks;
  bool operator==(const RegistrySnapshot&) const = default;
};
RegistrySnapshot Registry() {
  RegistrySnapshot s{numAllocs, RecordedAllocBytes(), {}};
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr) s.blocks.push_back(slot.ptr);
  }
  return s;
}
int BlocksNamed(const char* name) {
  int n = 0;
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr && std::strcmp(slot.bufName, name) == 0) ++n;
  }
  return n;
}

// A planet drawn as text: one character per tile, the digit or letter naming its territory
// ('1'..'9', then 'a'.. for 10 and up). Territories get their tiles row by row, as world
// initialisation lists them.
struct PlanetSketch {
  std::vector<std::string> rows;
  std::vector<int> baseTerrain;  // by territory number; missing entries are sea
  // Settlement tile (column, row) by territory number; {-1, -1} for none.
  std::vector<std::pair<int, int>> settlement;
};

// TILE is a packed record: its fields are compared by value, never bound to a reference.
int TerrainClass(const TILE& tile) { return tile.terrainTile; }

int TerritoryOf(char c) { return (c >= '0' && c <= '9') ? c - '0' : c - 'a' + 10; }

void BuildPlanet(const PlanetSketch& sketch) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  const int h = static_cast<int>(sketch.rows.size());
  const int w = static_cast<int>(sketch.rows[0].size());
  world.w = static_cast<int8_t>(w);
  world.h = static_cast<int8_t>(h);
  int highest = 0;
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
      worldMap[y][x].x = static_cast<int8_t>(x);
      worldMap[y][x].y = static_cast<int8_t>(y);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int t = TerritoryOf(sketch.rows[y][x]);
      highest = std::max(highest, t);
      worldMap[y][x].tNum = static_cast<int16_t>(t);
      tagTer& ter = territory[t];
      ter.tileList[ter.numTiles] = TileRefAt(x, y);
      ter.numTiles = static_cast<int8_t>(ter.numTiles + 1);
    }
  }
  world.numTerritories = static_cast<int16_t>(highest + 1);
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    tagTer& ter = territory[t];
    ter.tNum = static_cast<int16_t>(t);
    ter.settlementTile = -1;
    ter.milBaseTile = -1;
    if (t < static_cast<int>(sketch.baseTerrain.size())) {
      ter.baseTerrain = static_cast<int8_t>(sketch.baseTerrain[t]);
    }
    if (ter.numTiles == 0) ter.flags = TER_FLAG_NOT_REAL;
    if (t < static_cast<int>(sketch.settlement.size()) && sketch.settlement[t].first >= 0) {
      const TileRef home = TileRefAt(sketch.settlement[t].first, sketch.settlement[t].second);
      for (int i = 0; i < ter.numTiles; ++i) {
        if (ter.tileList[i].value == home.value) ter.settlementTile = static_cast<int8_t>(i);
      }
    }
  }
}

// A bare picture of w by h tiles with the working maps of a build, for driving single steps.
void AllocPicture(int w, int h) {
  FreeWorldView();
  world.w = static_cast<int8_t>(w);
  world.h = static_cast<int8_t>(h);
  bitmapWidth = w * PIXELS_PER_TILE;
  bitmapHeight = h * PIXELS_PER_TILE;
  bitmapSize = bitmapWidth * bitmapHeight;
  displayHeight = static_cast<uint8_t*>(AllocMem("Height Map", 2L * bitmapSize));
  displayColor = static_cast<uint8_t*>(AllocMem("Color Map", bitmapSize));
  ASSERT_NE(displayHeight, nullptr);
  ASSERT_NE(displayColor, nullptr);
}
int16_t* Heights() { return reinterpret_cast<int16_t*>(displayHeight); }
int16_t& H(int x, int y) { return Heights()[y * bitmapWidth + x]; }
uint8_t& C(int x, int y) { return displayColor[y * bitmapWidth + x]; }
void FillPicture(int16_t height, uint8_t color) {
  std::fill_n(Heights(), bitmapSize, height);
  std::fill_n(displayColor, bitmapSize, color);
}

// Every land terrain, two oceans and a settlement in each land territory.
const PlanetSketch kMixedPlanet = {
    {
        "11122233",
        "11122233",
        "44455533",
        "44455566",
        "77788866",
        "77788866",
    },
    {0, TERRAIN_PLAINS, TERRAIN_FOREST, TERRAIN_SEA, TERRAIN_SWAMP, TERRAIN_MOUNTAINS,
     TERRAIN_SEA, TERRAIN_WASTELAND, TERRAIN_PLAINS},
    {{-1, -1}, {1, 0}, {4, 1}, {-1, -1}, {1, 2}, {4, 3}, {-1, -1}, {1, 5}, {4, 4}},
};

class TerrainRelief : public ::testing::Test {
 protected:
  void SetUp() override { MySrand(0x5EED); }
};

// --- terrain classes --------------------------------------------------------------------------

TEST_F(TerrainRelief, TilesTakeTheClassOfTheirTerritoryAndOnlyPlainsAndForestDraw) {
  BuildPlanet({{"11112222", "11112222", "33445566", "33445566"},
               {0, TERRAIN_PLAINS, TERRAIN_FOREST, TERRAIN_SEA, TERRAIN_SWAMP,
                TERRAIN_MOUNTAINS, TERRAIN_WASTELAND},
               {}});
  const GeneratorState before = SaveGenerator();
  SetTilePicts();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 16);

  // Replaying the draws in territory and tile-list order says which tiles became hills.
  RestoreGenerator(before);
  for (int t = 1; t <= 2; ++t) {
    for (int i = 0; i < territory[t].numTiles; ++i) {
      const TILE* tile = ResolveTile(territory[t].tileList[i]);
      const bool hills = (t == 1) ? MyRandom(16) == 0 : MyRandom(8) == 0;
      const int flat = (t == 1) ? CLASS_PLAINS : CLASS_FOREST;
      EXPECT_EQ(TerrainClass(*tile), hills ? CLASS_HILLS : flat)
          << "territory " << t << " tile " << i;
    }
  }
  const struct {
    int t;
    int cls;
  } fixed[] = {{3, CLASS_SEA}, {4, CLASS_SWAMP}, {5, CLASS_MOUNTAINS}, {6, CLASS_WASTELAND}};
  for (const auto& f : fixed) {
    for (int i = 0; i < territory[f.t].numTiles; ++i) {
      EXPECT_EQ(TerrainClass(*ResolveTile(territory[f.t].tileList[i])), f.cls) << "territory " << f.t;
    }
  }
}

TEST_F(TerrainRelief, MountainsAroundASettlementSoftenToHills) {
  const struct {
    const char* name;
    PlanetSketch sketch;
    int homeX, homeY;
    int draws;
  } cases[] = {
      {"centre", {{"111", "111", "111"}, {0, TERRAIN_MOUNTAINS}, {{-1, -1}, {1, 1}}}, 1, 1, 9},
      {"corner", {{"11", "11"}, {0, TERRAIN_MOUNTAINS}, {{-1, -1}, {0, 0}}}, 0, 0, 4},
      {"east edge", {{"11", "11", "11"}, {0, TERRAIN_MOUNTAINS}, {{-1, -1}, {1, 1}}}, 1, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildPlanet(c.sketch);
    const GeneratorState before = SaveGenerator();
    SetTilePicts();
    EXPECT_EQ(DrawsBetween(before, SaveGenerator()), c.draws);
    EXPECT_EQ(TerrainClass(worldMap[c.homeY][c.homeX]), CLASS_PLAINS);
    // South, east and south-east of the settlement always give way.
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
      const int x = c.homeX + dx;
      const int y = c.homeY + dy;
      if (x < world.w && y < world.h) {
        EXPECT_EQ(TerrainClass(worldMap[y][x]), CLASS_HILLS);
      }
    }
    for (int y = 0; y < world.h; ++y) {
      for (int x = 0; x < world.w; ++x) {
        const int cls = worldMap[y][x].terrainTile;
        EXPECT_TRUE(cls == CLASS_MOUNTAINS || cls == CLASS_HILLS || cls == CLASS_PLAINS);
      }
    }
  }

  // A sea territory's settlement tile rolls nothing and stays sea.
  BuildPlanet({{"11", "11"}, {0, TERRAIN_SEA}, {{-1, -1}, {0, 0}}});
  const GeneratorState before = SaveGenerator();
  SetTilePicts();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
  EXPECT_EQ(TerrainClass(worldMap[0][0]), CLASS_SEA);
}

// --- heights ----------------------------------------------------------------------------------

TEST_F(TerrainRelief, APlainsHillRisesByItsPeakLessTheRockiness) {
  // A lone plains tile gets exactly one hill. Find a seed whose hill has table value 4 and
  // slope 2 (peak 32, radius 32, and the centre rises by 32 - 16), centred where the probes
  // below lie on the picture.
  AllocPicture(1, 1);
  worldMap[0][0].terrainTile = CLASS_PLAINS;
  int u = -1;
  int v = -1;
  for (uint32_t seed = 1; seed < 10000; ++seed) {
    MySrand(seed);
    const int du = MyRandom(31);
    const int dv = MyRandom(31);
    const int index = MyRandom(64);
    const int slope = MyRandom(16) + 1;
    if (index < 32 && slope >= 2 && du >= 20 && du + 8 < 32 && dv >= 20) {
      u = du;
      v = dv;
      MySrand(seed);
      break;
    }
  }
  ASSERT_GE(u, 0);
  const GeneratorState before = SaveGenerator();
  AddHills();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 4);
  EXPECT_EQ(H(u, v), 1 + 16);
  // Eight pixels sideways: d = 8 * 8 * 2 / 16 = 8, still inside the rockiness, so the same rise.
  EXPECT_EQ(H(u + 8, v), 1 + 16);
  // Twenty pixels sideways: d = 20, rise 12. Along the diagonal (20, 20): d = 30, rise 2.
  EXPECT_EQ(H(u - 20, v), 1 + 12);
  EXPECT_EQ(H(u, v - 20), 1 + 12);
  EXPECT_EQ(H(u - 20, v - 20), 1 + 2);
  // The corners of the square beyond the circle keep the base height.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int a = 8 * std::abs(x - u);
      const int b = 8 * std::abs(y - v);
      if ((std::max(a, b) + std::min(a, b) / 2) * 2 / 16 >= 32) {
        EXPECT_EQ(H(x, y), 1) << x << "," << y;
      }
      EXPECT_GE(H(x, y), 1);
      EXPECT_LE(H(x, y), 17);
    }
  }
}

TEST_F(TerrainRelief, SettlementSitesAreLevelledAndTheirRimBlendsIn) {
  BuildPlanet({{"111", "111", "111"}, {0, TERRAIN_PLAINS}, {{-1, -1}, {1, 1}}});
  AllocPicture(3, 3);
  FillPicture(50, 0);
  H(48, 48) = 20;  // the level of the site
  H(40, 40) = -3;  // a pond inside the site
  H(31, 50) = 0;   // shore on the rim
  FlattenSettlements();
  for (int y = 32; y <= 64; ++y) {
    for (int x = 32; x <= 64; ++x) {
      if (x == 40 && y == 40) continue;
      ASSERT_EQ(H(x, y), 20) << x << "," << y;
    }
  }
  EXPECT_EQ(H(40, 40), -3);  // water is left alone
  EXPECT_EQ(H(31, 50), 0);
  const struct {
    int x, y, height;
  } rim[] = {
      {31, 48, 50 + 90 * (20 - 50) / 100},  // one pixel out: 23
      {65, 48, 23},
      {48, 31, 23},
      {31, 31, 23},                          // diagonal: the larger distance counts
      {30, 33, 50 + 80 * (20 - 50) / 100},  // two pixels out
      {73, 48, 50 + 10 * (20 - 50) / 100},  // nine pixels out: 47
      {22, 48, 50},                          // ten pixels out: untouched
      {74, 48, 50},                          // outside the block
  };
  for (const auto& r : rim) EXPECT_EQ(H(r.x, r.y), r.height) << r.x << "," << r.y;

  // A site whose centre is low still levels at 2.
  FillPicture(1, 0);
  FlattenSettlements();
  EXPECT_EQ(H(48, 48), 2);
  EXPECT_EQ(H(32, 64), 2);
}

// --- colours ----------------------------------------------------------------------------------

TEST_F(TerrainRelief, BandsFollowHeightAndSlope) {
  AllocPicture(1, 1);
  FillPicture(0, 0);
  H(0, 0) = 1;
  H(1, 0) = -4;
  CalculateBaseColors();
  EXPECT_EQ(C(0, 0), BAND_LAND);
  EXPECT_EQ(C(1, 0), BAND_WATER);
  EXPECT_EQ(C(2, 0), BAND_WATER);  // height 0 is shore water

  const struct {
    int height, slopeLength, band;
  } cases[] = {
      {-1, 0, BAND_WATER}, {-1, 500, BAND_WATER}, {640, 0, BAND_PEAK}, {640, 500, BAND_PEAK},
      {639, 100, 0},       {639, 101, BAND_STEEP}, {0, 100, 0},         {0, 101, BAND_STEEP},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetColor(c.height, c.slopeLength), c.band) << c.height << " " << c.slopeLength;
  }
}

TEST_F(TerrainRelief, ASplashDrawsOncePerPixelOnThePictureAndSparesWater) {
  AllocPicture(1, 1);
  FillPicture(1, BAND_LAND);
  C(3, 3) = BAND_WATER;
  C(4, 3) = BAND_WATER + 2;  // lit water is not exactly 64, so it may be painted

  // Centre (2, 2), size 10: the square runs from -3 to 6, of which 7 by 7 pixels are on the
  // picture.
  GeneratorState before = SaveGenerator();
  ColorSplash(2, 2, BAND_WOOD, 10, 100);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 49);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const int ax = std::abs(x - 2);
      const int ay = std::abs(y - 2);
      const bool inShape = x < 7 && y < 7 && std::max(ax, ay) + std::min(ax, ay) / 2 <= 5;
      if (x == 3 && y == 3) {
        EXPECT_EQ(C(x, y), BAND_WATER);
      } else {
        EXPECT_EQ(C(x, y), inShape ? BAND_WOOD : BAND_LAND) << x << "," << y;
      }
    }
  }

  // Density 0 still draws for every pixel but paints nothing.
  FillPicture(1, BAND_LAND);
  before = SaveGenerator();
  ColorSplash(16, 16, BAND_WOOD, 8, 0);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 64);
  EXPECT_EQ(std::count(displayColor, displayColor + bitmapSize, BAND_WOOD), 0);
}

// The lighting pass carries its slope length and row shadow from pixel to pixel. Lighting a
// picture of water leaves both as a fresh row does: no shadow, no land pixel lit since the build
// began.
void StartFromWater() {
  AllocPicture(1, 1);
  FillPicture(-5, BAND_WATER);
  CalculateLighting();
}

// The light draw GetLight makes for a water pixel, without using it up.
int NextWaterExtra() {
  const GeneratorState before = SaveGenerator();
  const int extra = MyRandom(2);
  RestoreGenerator(before);
  return extra;
}

TEST_F(TerrainRelief, WaterLightFollowsDepthAndShadowsDarkenWhatLiesBelowThem) {
  const struct {
    int height, base;
  } water[] = {{-100, 0}, {-9, 4}, {-8, 5}, {-1, 5}, {0, 5}};
  for (const auto& c : water) {
    StartFromWater();
    const int extra = NextWaterExtra();
    EXPECT_EQ(GetLight(c.height, 0, 0), c.base + extra) << c.height;
    // Water casts no shadow: the next pixel keeps its full light.
    const int next = NextWaterExtra();
    EXPECT_EQ(GetLight(-1, 0, 0), 5 + next) << "after " << c.height;
  }

  // A land pixel of height 56 casts a shadow of 56 - 24 = 32 onto the next pixel. Each pixel
  // below it loses an eighth of the gap and the shadow sinks by 24, until it drops below the
  // ground: 32 takes 4, 8 takes 1, and -16 no longer darkens.
  StartFromWater();
  const int land = GetLight(56, 56, 56);
  EXPECT_GE(land, 0);
  EXPECT_LE(land, 7);
  for (const int loss : {4, 1, 0}) {
    const int extra = NextWaterExtra();
    EXPECT_EQ(GetLight(-1, 0, 0), 5 + extra - loss) << "loss " << loss;
  }
  // A deep shadow takes all of a pixel's light, never less than 0.
  StartFromWater();
  GetLight(300, 300, 300);
  EXPECT_EQ(GetLight(-1, 0, 0), 0);

  // Flat land can draw a slope of length 0; the light is still worked out (the length counts
  // as 1) and stays in range.
  bool flatDrawn = false;
  for (uint32_t seed = 1; seed < 5000 && !flatDrawn; ++seed) {
    MySrand(seed);
    const int a = MyRandom(9);
    const int b = MyRandom(9);
    if (a != 5 || b != 5) continue;
    flatDrawn = true;
    StartFromWater();
    MySrand(seed);
    const int light = GetLight(300, 300, 300);
    EXPECT_GE(light, 0);
    EXPECT_LE(light, 7);
  }
  EXPECT_TRUE(flatDrawn);
}

TEST_F(TerrainRelief, ShoreLightingDoesNotDependOnTheBuildBefore) {
  // The first pixel lit is a shore pixel of height 0. Whatever slope the pixel lit before this
  // build had (none, a gentle one, one steep enough to mark steep ground), it stays water.
  const struct {
    int height, east, north;
  } before[] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 600}};
  for (const auto& b : before) {
    StartFromWater();
    GetLight(b.height, b.east, b.north);
    AllocPicture(1, 1);
    FillPicture(-5, BAND_WATER);
    H(31, 0) = 0;
    CalculateLighting();
    EXPECT_EQ(C(31, 0) & 0xF8, BAND_WATER) << "after a slope to " << b.north;
    for (int i = 0; i < bitmapSize; ++i) ASSERT_EQ(displayColor[i] & 0xF8, BAND_WATER);
  }
}

// --- rivers -----------------------------------------------------------------------------------

TEST_F(TerrainRelief, ARiverClimbsToTheLastHighestNeighbourUntilNoLandIsLeft) {
  AllocPicture(1, 1);
  FillPicture(-5, BAND_WATER + 3);
  // A lone shore pixel of height 1 at (5, 10), a fork at (6, 9) and (6, 11) of equal height, and
  // a ridge on from the lower branch.
  const struct {
    int x, y, height;
  } land[] = {{5, 10, 1}, {6, 9, 2}, {6, 11, 2}, {7, 11, 3}, {8, 11, 4}};
  for (const auto& p : land) {
    H(p.x, p.y) = static_cast<int16_t>(p.height);
    C(p.x, p.y) = BAND_LAND + 5;
  }
  worldMap[0][0].terrainTile = CLASS_PLAINS;
  // The only draw is the shore pixel's chance to start a river; pick a seed where it does.
  uint32_t seed = 1;
  for (; seed < 100000; ++seed) {
    MySrand(seed);
    if (MyRandom(40) == 0) break;
  }
  MySrand(seed);
  const GeneratorState before = SaveGenerator();
  AddRivers();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 1);

  // The walk: (5, 10) -> (6, 11) -> (7, 11) -> (8, 11), where no land is left.
  EXPECT_EQ(C(5, 10), BAND_WATER + 5);
  EXPECT_EQ(C(6, 11), BAND_WATER + 4);  // lit 5, darkened once as the walk's left neighbour
  EXPECT_EQ(C(7, 11), BAND_WATER + 5);  // the walk ends one step on, before darkening it
  EXPECT_EQ(C(8, 11), BAND_WATER + 5);  // made water as a right neighbour; nothing is left
  EXPECT_EQ(C(6, 9), BAND_LAND + 5);    // the branch not taken
  EXPECT_EQ(C(4, 10), BAND_WATER + 2);  // left of the start
  for (const auto& p : land) EXPECT_EQ(H(p.x, p.y), p.height);  // heights are not touched
}

TEST_F(TerrainRelief, WastelandRarelyTriesARiver) {
  AllocPicture(1, 1);
  FillPicture(5, BAND_LAND);
  worldMap[0][0].terrainTile = CLASS_WASTELAND;
  // No pixel has height 1, so the only draws are the one-in-300 gate of every pixel.
  const GeneratorState before = SaveGenerator();
  AddRivers();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), bitmapSize);
}

// --- packing ----------------------------------------------------------------------------------

TEST_F(TerrainRelief, PackingScalesHeightsToFiveBitsBehindTheColours) {
  const struct {
    const char* name;
    int terrain;
    int16_t top;
    int16_t probe;
    bool draws;
    int scale;  // the divisor when it does not come from a draw
  } cases[] = {
      {"mountains", TERRAIN_MOUNTAINS, 1000, 500, false, 1000},
      {"low land", TERRAIN_PLAINS, 50, 50, false, 127},
      {"wasteland alone", TERRAIN_WASTELAND, 1000, 1000, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildPlanet({{"1"}, {0, c.terrain}, {}});
    AllocPicture(1, 1);
    FillPicture(-20, BAND_WATER);
    H(0, 0) = c.top;
    H(1, 0) = c.probe;
    C(2, 0) = BAND_LAND + 3;
    const RegistrySnapshot before = Registry();
    const GeneratorState generator = SaveGenerator();
    int scale = c.scale;
    if (c.draws) {
      scale = MyRandom(400) + 900;
      RestoreGenerator(generator);
    }
    PackDisplayHeight();
    EXPECT_EQ(DrawsBetween(generator, SaveGenerator()), c.draws ? 1 : 0);
    EXPECT_EQ(displayHeight[0], (c.top * 127 / scale) / 4);
    EXPECT_EQ(displayHeight[1], (c.probe * 127 / scale) / 4);
    EXPECT_EQ(displayHeight[2], 0);  // below sea level packs to 0
    EXPECT_EQ(displayColor, displayHeight + bitmapSize);
    EXPECT_EQ(displayColor[2], BAND_LAND + 3);
    EXPECT_EQ(displayColor[3], BAND_WATER);
    EXPECT_EQ(Registry().count, before.count - 1);  // the colour block went back
    EXPECT_EQ(BlocksNamed("Color Map"), 0);
    worldViewBuffer = displayHeight;
    FreeWorldView();
  }
}

// --- scaled copies ----------------------------------------------------------------------------

class ScaledTerrain : public TerrainRelief {
 protected:
  // A 2 by 2 tile picture whose every pixel says where it is.
  void SetUp() override {
    TerrainRelief::SetUp();
    AllocPicture(2, 2);
    for (int y = 0; y < bitmapHeight; ++y) {
      for (int x = 0; x < bitmapWidth; ++x) C(x, y) = static_cast<uint8_t>(Code(x, y));
    }
  }
  static int Code(int x, int y) { return (x * 3 + y * 7) & 0xFF; }
  static constexpr char kUntouched = 0x5A;
};

TEST_F(ScaledTerrain, FullAndEighthSizesSampleEveryPixelAndEveryEighth) {
  std::vector<char> full(64 * 64, kUntouched);
  ScaleTerrain(full.data(), 32, 64, 0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(static_cast<uint8_t>(full[y * 64 + x]), Code(x, y));
  }

  std::vector<char> small(10 * 8, kUntouched);
  ScaleTerrain(small.data(), 4, 10, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(static_cast<uint8_t>(small[y * 10 + x]), Code(8 * x, 8 * y)) << x << "," << y;
    }
    // The pitch is wider than the row: the rest of it is left alone.
    EXPECT_EQ(small[y * 10 + 8], kUntouched);
    EXPECT_EQ(small[y * 10 + 9], kUntouched);
  }
}

TEST_F(ScaledTerrain, UnevenSizesCarryTheRemainderAndSpreadExtraPixels) {
  // Size 3: step 10, remainder 2. The sources along a row are 0, 10, 21, 32, 42, 53; the extra
  // pixel after regular pixel 1 (and 4, while the allowance lasts) lies half a step further on.
  const std::vector<int> regular = {0, 10, 21, 32, 42, 53};
  const struct {
    int extra;
    std::vector<int> columns;
    std::vector<int> rows;
  } cases[] = {
      {0, {0, 10, 21, 32, 42, 53}, {0, 10, 21, 32, 42, 53}},
      {1, {0, 10, 15, 21, 32, 42, 53}, {0, 10, 15, 21, 32, 42, 53}},
      // Rows count extra rows among the output rows: after row 1 comes extra row 2, so the next
      // regular row to qualify is output row 4, the fourth regular one (source 32).
      {2, {0, 10, 15, 21, 32, 42, 47, 53}, {0, 10, 15, 21, 32, 37, 42, 53}},
      // A row allows two extra columns (after regular pixels 1 and 4), but output rows 1, 4 and 7
      // all qualify, so a third extra row follows the last regular one.
      {5, {0, 10, 15, 21, 32, 42, 47, 53}, {0, 10, 15, 21, 32, 37, 42, 53, 58}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const int pitch = 12;
    std::vector<char> out(pitch * 12, kUntouched);
    ScaleTerrain(out.data(), 3, pitch, c.extra);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      for (size_t k = 0; k < c.columns.size(); ++k) {
        ASSERT_EQ(static_cast<uint8_t>(out[r * pitch + k]), Code(c.columns[k], c.rows[r]))
            << "row " << r << " column " << k;
      }
      EXPECT_EQ(out[r * pitch + c.columns.size()], kUntouched);
    }
    EXPECT_EQ(out[c.rows.size() * pitch], kUntouched);
  }
}

TEST_F(ScaledTerrain, NothingIsWrittenWithoutAPictureOrATarget) {
  ScaleTerrain(nullptr, 4, 8, 0);
  std::vector<char> out(64, kUntouched);
  ScaleTerrain(out.data(), 0, 8, 0);
  FreeWorldView();
  ScaleTerrain(out.data(), 4, 8, 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), kUntouched), 64);
}

// --- the whole build --------------------------------------------------------------------------

uint32_t PictureCrc() {
  return CalculateBufferCRC(worldViewBuffer, static_cast<uint32_t>(2 * bitmapSize));
}

TEST_F(TerrainRelief, ABuiltPictureIsOneBlockOfPackedHeightsAndPlanetColours) {
  BuildPlanet(kMixedPlanet);
  const RegistrySnapshot before = Registry();
  Make3DMap();
  ASSERT_EQ(gameOver, 0);
  ASSERT_NE(worldViewBuffer, nullptr);
  EXPECT_EQ(bitmapWidth, 8 * 32);
  EXPECT_EQ(bitmapHeight, 6 * 32);
  EXPECT_EQ(displayHeight, worldViewBuffer);
  EXPECT_EQ(displayColor, worldViewBuffer + bitmapSize);
  EXPECT_EQ(Registry().count, before.count + 1);
  EXPECT_EQ(BlocksNamed("Height Map"), 1);
  EXPECT_EQ(BlocksNamed("Color Map"), 0);

  for (int i = 0; i < bitmapSize; ++i) {
    ASSERT_LE(displayHeight[i], 31) << i;
    ASSERT_GE(displayColor[i], 16) << i;
    ASSERT_LE(displayColor[i], 79) << i;
  }
  // Sea tiles are water (a few pixels of a hill across the coast may reach in); the settlement
  // sites are level land.
  const auto waterShare = [](int tx, int ty) {
    int water = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) water += (C(32 * tx + x, 32 * ty + y) & 0xF8) == BAND_WATER;
    }
    return water;
  };
  EXPECT_GT(waterShare(7, 0), 900);
  EXPECT_GT(waterShare(7, 4), 900);
  for (int t : {1, 2, 4, 5, 8}) {
    SCOPED_TRACE(t);
    const TILE* home = ResolveTile(territory[t].tileList[territory[t].settlementTile]);
    EXPECT_EQ(TerrainClass(*home), CLASS_PLAINS);
    EXPECT_LT(waterShare(home->x, home->y), 100);
  }
}

TEST_F(TerrainRelief, TheSameSeedPaintsTheSamePlanetWhateverCameBefore) {
  BuildPlanet(kMixedPlanet);
  MySrand(77);
  Make3DMap();
  ASSERT_NE(worldViewBuffer, nullptr);
  const std::vector<uint8_t> first(worldViewBuffer, worldViewBuffer + 2 * bitmapSize);
  const GeneratorState after = SaveGenerator();

  // Another planet in between leaves its own lighting state behind.
  BuildPlanet({{"1122", "1122", "3344"},
               {0, TERRAIN_MOUNTAINS, TERRAIN_WASTELAND, TERRAIN_SEA, TERRAIN_SWAMP},
               {{-1, -1}, {0, 0}, {2, 0}, {-1, -1}, {3, 2}}});
  MySrand(1234);
  Make3DMap();
  ASSERT_NE(worldViewBuffer, nullptr);

  BuildPlanet(kMixedPlanet);
  MySrand(77);
  Make3DMap();
  ASSERT_NE(worldViewBuffer, nullptr);
  const std::vector<uint8_t> second(worldViewBuffer, worldViewBuffer + 2 * bitmapSize);
  EXPECT_TRUE(first == second);
  EXPECT_EQ(SaveGenerator().lo, after.lo);
  EXPECT_EQ(SaveGenerator().hi, after.hi);

  // The picture of this planet and seed is pinned: a change to any step's draws or arithmetic
  // shows here.
  EXPECT_EQ(PictureCrc(), 906281235u);
}

TEST_F(TerrainRelief, RerollingAPlanetLeavesTheRegistryAsItFoundIt) {
  BuildPlanet(kMixedPlanet);
  const RegistrySnapshot before = Registry();
  for (int roll = 0; roll < 100; ++roll) {
    MySrand(static_cast<uint32_t>(1000 + roll));
    Make3DMap();
    ASSERT_NE(worldViewBuffer, nullptr) << roll;
    ASSERT_EQ(Registry().count, before.count + 1) << roll;
  }
  FreeWorldView();
  EXPECT_TRUE(Registry() == before);
  EXPECT_EQ(worldViewBuffer, nullptr);
  EXPECT_EQ(displayColor, nullptr);
  EXPECT_EQ(displayHeight, nullptr);
}

TEST_F(TerrainRelief, ACancelledBuildLeavesAPartialPictureThatTheNextBuildReleases) {
  BuildPlanet(kMixedPlanet);
  const RegistrySnapshot before = Registry();
  // The player cancels: the first poll of the build sees it.
  plat::PostQuitMessage(0);
  Make3DMap();
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(worldViewBuffer, nullptr);
  EXPECT_EQ(BlocksNamed("Height Map"), 1);
  EXPECT_EQ(BlocksNamed("Color Map"), 1);

  // Already cancelled: the build stops before the first step.
  Make3DMap();
  EXPECT_EQ(worldViewBuffer, nullptr);
  EXPECT_EQ(Registry().count, before.count + 2);

  gameOver = 0;
  sessionDone = 0;
  Make3DMap();
  ASSERT_NE(worldViewBuffer, nullptr);
  EXPECT_EQ(Registry().count, before.count + 1);
  FreeWorldView();
  EXPECT_TRUE(Registry() == before);
}

}  // namespace terrain_relief_test
