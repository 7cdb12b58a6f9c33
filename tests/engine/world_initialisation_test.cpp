#include "engine/world/world_initialisation.h"

#include <gtest/gtest.h>

#include "support/game_state_reset.h"
#include "support/generator_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/continents.h"
#include "engine/economy/buildings.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "presentation/presentation_services.h"

namespace {

constexpr uint8_t kLandPixel = 48 + 3;
constexpr uint8_t kWaterPixel = 64 + 5;


// Paints the planet from rows of characters: a digit or letter is the owning territory
// ('1'..'9', then 'a' = 10 ...), '.' territory 0.
void PaintMap(const std::vector<std::string>& rows) {
  world.h = static_cast<int8_t>(rows.size());
  world.w = static_cast<int8_t>(rows[0].size());
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) worldMap[y][x] = TILE{};
  }
  for (int y = 0; y < world.h; ++y) {
    for (int x = 0; x < world.w; ++x) {
      const char c = rows[y][x];
      int t = 0;
      if (c >= '1' && c <= '9') t = c - '0';
      if (c >= 'a' && c <= 'z') t = 10 + (c - 'a');
      worldMap[y][x].tNum = static_cast<int16_t>(t);
    }
  }
}

// Territory 1 the west half and 2 the east half of a 12 by 8 planet.
const std::vector<std::string> kTwoHalves = {
    "111111222222", "111111222222", "111111222222", "111111222222",
    "111111222222", "111111222222", "111111222222", "111111222222",
};

// The colour map of the planet, owned by the test; the relief module's pointers are put back
// afterwards.
class Picture {
 public:
  Picture() : pixels_(static_cast<size_t>(world.w) * 32 * world.h * 32, kLandPixel) {
    savedColor_ = displayColor;
    savedWidth_ = bitmapWidth;
    savedHeight_ = bitmapHeight;
    savedSize_ = bitmapSize;
    displayColor = pixels_.data();
    bitmapWidth = world.w * 32;
    bitmapHeight = world.h * 32;
    bitmapSize = bitmapWidth * bitmapHeight;
  }
  ~Picture() {
    displayColor = savedColor_;
    bitmapWidth = savedWidth_;
    bitmapHeight = savedHeight_;
    bitmapSize = savedSize_;
  }
  uint8_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * bitmapWidth + x]; }
  // Pixel (i mod 5, i div 5) of settlement tile k of territory t, for i = 0..24.
  uint8_t& Block(int t, int k, int i) {
    const TILE* site = ResolveTile(territory[t].tileList[territory[t].settlementTile]);
    return At(32 * site->x + 5 * (k % 6) + i % 5, 32 * site->y + 5 * (k / 6) + i / 5);
  }
  void FillBlock(int t, int k, uint8_t value, int count = 25) {
    for (int i = 0; i < count; ++i) Block(t, k, i) = value;
  }

 private:
  std::vector<uint8_t> pixels_;
  uint8_t* savedColor_;
  int savedWidth_, savedHeight_, savedSize_;
};

int Column(const tagTer& t, int index) { return TileRefColumn(t.tileList[index]); }
int Row(const tagTer& t, int index) { return TileRefRow(t.tileList[index]); }

bool Connected(int a, int b) { return IsConnected(territory[a], b); }

class WorldInitialisation : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // The start state with an empty world, two seats, no shrines to win and resources that do
  // not depend on the planet's colours.
  static void Reset() {
    ResetGameState();
    world = WORLD{};
    numShrinesToWin = 0;
    numPlayers = 2;
    fUseWorldSpecificResources = 0;
    MySrand(12345);
  }
  // Two halves, both plains, validated, with an all-land picture.
  static void TwoPlainsHalves() {
    PaintMap(kTwoHalves);
    world.numTerritories = 1;
    territory[1].baseTerrain = 1;
    territory[2].baseTerrain = 1;
    ASSERT_EQ(ValidateWorld(), 1);
  }
};

// --- territory records from the map -------------------------------------------------------

TEST_F(WorldInitialisation, ValidateWorldRebuildsRecordsAndFindsBaseAndSettlement) {
  PaintMap(kTwoHalves);
  world.numTerritories = 1;  // grows to the highest owner plus one
  territory[1].baseTerrain = 4;
  territory[2].baseTerrain = 0;
  territory[1].owner = 3;
  territory[1].population = 500;
  worldMap[2][2].roads = 5;

  ASSERT_EQ(ValidateWorld(), 1);
  EXPECT_EQ(world.numTerritories, 3);
  EXPECT_EQ(worldMap[2][2].roads, 0);
  EXPECT_EQ(worldMap[7][11].x, 11);
  EXPECT_EQ(worldMap[7][11].y, 7);

  struct Expect {
    int t;
    int baseX, baseY;  // map tile of the military base block's corner
    int terrain;
  };
  for (const Expect& e : {Expect{1, 0, 0, 4}, Expect{2, 6, 0, 0}}) {
    SCOPED_TRACE(e.t);
    const tagTer& t = territory[e.t];
    EXPECT_EQ(t.tNum, e.t);
    EXPECT_EQ(t.baseTerrain, e.terrain);
    EXPECT_EQ(t.owner, OWNER_NONE);
    EXPECT_EQ(t.population, 0);
    EXPECT_EQ(t.morale, 100);
    EXPECT_EQ(t.numTiles, 48);
    EXPECT_EQ(t.flags & TER_FLAG_NOT_REAL, 0);
    ASSERT_GE(t.milBaseTile, 0);
    EXPECT_EQ(Column(t, t.milBaseTile), e.baseX);
    EXPECT_EQ(Row(t, t.milBaseTile), e.baseY);
    ASSERT_GE(t.settlementTile, 0);
    EXPECT_EQ(Column(t, t.settlementTile), e.baseX + 1);
    EXPECT_EQ(Row(t, t.settlementTile), e.baseY + 2);
  }
  EXPECT_TRUE(Connected(1, 2));
  EXPECT_TRUE(Connected(2, 1));
  EXPECT_FALSE(Connected(1, 1));
  for (int t : {0, 3}) {
    SCOPED_TRACE(t);
    EXPECT_NE(territory[t].flags & TER_FLAG_NOT_REAL, 0);
    EXPECT_EQ(territory[t].milBaseTile, -1);
    EXPECT_EQ(territory[t].settlementTile, -1);
  }
  // Border bits: west half's east column borders territory 2; the planet's east edge always
  // counts, its west and north edges never.
  EXPECT_EQ(worldMap[3][5].border & BORDER_E, BORDER_E);
  EXPECT_EQ(worldMap[3][0].border, 0);
  EXPECT_EQ(worldMap[0][3].border, 0);
  EXPECT_EQ(worldMap[3][11].border & BORDER_E, BORDER_E);
}

TEST_F(WorldInitialisation, ValidateWorldRejectsPlanetsItCannotUse) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      // Territory 3 is two rows high: no tile of it has all eight neighbours inside it.
      {"no room for a base", {"111111222222", "111111222222", "111111222222", "111111222222",
                              "111111222222", "111111222222", "333333333333", "333333333333"}},
      // Territory 2 only touches the east edge with its 3 by 3 core: x must stay below w - 2.
      {"base block would leave the planet", {"111111111222", "111111111222", "111111111222",
                                              "111111111222", "111111111222", "111111111222"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    PaintMap(c.rows);
    EXPECT_EQ(ValidateWorld(), 0);
  }
}

TEST_F(WorldInitialisation, NoTerritoryPastTheTableMayOwnATile) {
  PaintMap(kTwoHalves);
  for (int y = 0; y < 8; ++y) {
    for (int x = 6; x < 12; ++x) worldMap[y][x].tNum = HIGHEST_TILE_OWNER;  // 110
  }
  ASSERT_EQ(ValidateWorld(), 1);
  EXPECT_EQ(world.numTerritories, MAX_TERRITORY_NUMBER);
  EXPECT_EQ(territory[HIGHEST_TILE_OWNER].numTiles, 48);
  EXPECT_NE(territory[MAX_TERRITORY_NUMBER].flags & TER_FLAG_NOT_REAL, 0);

  for (int owner : {MAX_TERRITORY_NUMBER, 112, 500}) {
    SCOPED_TRACE(owner);
    Reset();
    PaintMap(kTwoHalves);
    worldMap[7][11].tNum = static_cast<int16_t>(owner);
    EXPECT_EQ(ValidateWorld(), 0);
    EXPECT_LE(world.numTerritories, MAX_TERRITORY_NUMBER);
    EXPECT_EQ(InitWorld(), 0);
    EXPECT_LE(world.numTerritories, MAX_TERRITORY_NUMBER);
  }
}

TEST_F(WorldInitialisation, InitWorldNamesTerritoriesAndNumbersContinents) {
  PaintMap({"111111222222333333", "111111222222333333", "111111222222333333",
            "111111222222333333", "111111222222333333", "111111222222333333"});
  territory[1].baseTerrain = 1;
  territory[2].baseTerrain = 0;
  territory[3].baseTerrain = 2;
  scrollTop = 4;
  scrollLeft = 7;
  ASSERT_EQ(InitWorld(), 1);
  EXPECT_EQ(scrollTop, 0);
  EXPECT_EQ(scrollLeft, 0);
  for (int t = 1; t <= 3; ++t) EXPECT_GT(std::strlen(territory[t].name), 0u) << t;
  // Land, sea, land: three areas.
  EXPECT_EQ(numContinents, 3);
  EXPECT_EQ(territory[1].continent, 0);
  EXPECT_EQ(territory[2].continent, 1);
  EXPECT_EQ(territory[3].continent, 2);
  EXPECT_EQ(continent[1].cType, 0);
  EXPECT_EQ(static_cast<uint32_t>(continent[0].adjacentLandContinents), 1u << 2);
}

// --- settlement grids -------------------------------------------------------------------

TEST_F(WorldInitialisation, WaterPixelsAreBandSixtyFour) {
  TwoPlainsHalves();
  Picture picture;
  const TILE* site = ResolveTile(territory[1].tileList[territory[1].settlementTile]);
  const int mapX = 32 * site->x;
  const int mapY = 32 * site->y;
  struct Case {
    uint8_t value;
    int water;
  };
  for (const Case& c : {Case{63, 0}, Case{64, 25}, Case{71, 25}, Case{72, 0}, Case{48, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.value));
    picture.FillBlock(1, 8, c.value);
    EXPECT_EQ(CountWater(mapX, mapY, 2, 1), c.water);
    EXPECT_EQ(CountWater(mapX, mapY, 1, 1), 0);  // the neighbouring block is apart
  }
}

TEST_F(WorldInitialisation, ASettlementTileIsWaterAboveTenWaterPixels) {
  for (int water : {10, 11}) {
    SCOPED_TRACE(water);
    Reset();
    TwoPlainsHalves();
    Picture picture;
    picture.FillBlock(1, 14, kWaterPixel, water);
    EXPECT_EQ(SetSTileBuildable(&territory[1]), water > 10 ? 35 : 36);
    EXPECT_EQ(IsWaterGround(territory[1].settlement[14].groundType), water > 10);
  }
}

TEST_F(WorldInitialisation, TooFewLandTilesHaveTheirWaterPaintedOver) {
  for (int land : {7, 8}) {
    SCOPED_TRACE(land);
    Reset();
    TwoPlainsHalves();
    Picture picture;
    for (int k = land; k < 36; ++k) picture.FillBlock(1, k, static_cast<uint8_t>(64 + k % 8));
    InitSettlements(1);
    const tagTer& t = territory[1];
    int water = 0;
    for (const S_TILE& s : t.settlement) water += IsWaterGround(s.groundType) ? 1 : 0;
    if (land < 8) {
      EXPECT_EQ(t.numBuildingSites, 36);
      EXPECT_EQ(water, 0);
      // Recoloured as land with the light level kept.
      EXPECT_EQ(picture.Block(1, 35, 0), 48 + 35 % 8);
    } else {
      EXPECT_EQ(t.numBuildingSites, 8);
      EXPECT_EQ(water, 28);
      EXPECT_EQ(picture.Block(1, 35, 0), 64 + 35 % 8);
    }
  }
}

TEST_F(WorldInitialisation, RolledGridsAreValidAndWaterTakesNoDraw) {
  for (int terrain = 0; terrain <= 5; ++terrain) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "terrain " << terrain << " seed " << seed);
      Reset();
      TwoPlainsHalves();
      territory[1].baseTerrain = static_cast<int8_t>(terrain);
      Picture picture;
      picture.FillBlock(1, 0, kWaterPixel);
      MySrand(seed);
      const int sites = SetSTileBuildable(&territory[1]);
      EXPECT_EQ(sites, 35);
      for (int k = 0; k < 36; ++k) {
        const S_TILE s = territory[1].settlement[k];
        EXPECT_EQ(s.x, k % 6);
        EXPECT_EQ(s.y, k / 6);
        const int ground = GroundKind(s.groundType);
        EXPECT_TRUE(ground <= 5 || ground == GROUND_WATER) << ground;
        if (k == 0) {
          EXPECT_EQ(ground, GROUND_WATER);
        } else if (terrain == 0) {
          EXPECT_TRUE(ground == GROUND_WATER || ground == GROUND_UNBUILDABLE) << ground;
        }
        if (s.bonus != 0) {
          ASSERT_TRUE(s.bonus >= 1 && s.bonus <= 6 && s.bonus != 5);
          EXPECT_EQ(bonusToLand[s.bonus], ground);
        }
      }
    }
  }
  // A grid that is water throughout, by the picture or by the sea table, draws nothing.
  Reset();
  TwoPlainsHalves();
  Picture picture;
  for (int k = 0; k < 36; ++k) picture.FillBlock(1, k, kWaterPixel);
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(SetSTileBuildable(&territory[1]), 0);
  EXPECT_EQ(SaveGenerator(), before);
}

TEST_F(WorldInitialisation, TheSameSeedRollsTheSameGrid) {
  TwoPlainsHalves();
  Picture picture;
  MySrand(777);
  InitSettlements(1);
  std::vector<S_TILE> first(territory[1].settlement, territory[1].settlement + 36);
  std::vector<S_TILE> second2(territory[2].settlement, territory[2].settlement + 36);
  MySrand(777);
  InitSettlements(1);
  EXPECT_EQ(std::memcmp(first.data(), territory[1].settlement, sizeof territory[1].settlement), 0);
  EXPECT_EQ(std::memcmp(second2.data(), territory[2].settlement, sizeof territory[2].settlement), 0);
}

struct YieldCase {
  const char* what;
  int terrain;
  int colour;
  int specific;
  int tile;
  int16_t groundAtTile;  // the tile's whole groundType word; the rest of the grid is Clear
  int food, wood, energy, iron, endurium;
};

TEST_F(WorldInitialisation, YieldsWeighTheNeighbourhood) {
  const std::vector<YieldCase> cases = {
      // Corner tile: five Clear counts (centre twice) and five off-grid counts.
      {"plains corner", 1, 0, 0, 0, 0, 2800, 1300, 900, 1300, 350},
      {"colour ignored without the rule", 1, 1, 0, 0, 0, 2800, 1300, 900, 1300, 350},
      {"colour 1 with the rule", 1, 1, 1, 0, 0, 5600, 1300, 900, 390, 105},
      {"colour 5 with the rule", 1, 5, 1, 0, 0, 2800, 1300, 1800, 2600, 700},
      {"wasteland edge counts as worthless", 5, 0, 0, 0, 0, 1250, 250, 375, 250, 125},
      {"plains inner tile", 1, 0, 0, 7, 0, 3300, 800, 900, 800, 350},
      {"worthless tile yields nothing", 1, 0, 0, 7, 5, 0, 0, 0, 0, 0},
      {"worthless under a building mark counts", 1, 0, 0, 7, 0x1005, 2800, 700, 750, 700, 300},
      {"sea tile", 0, 1, 1, 7, 0, 2000, 0, 3600, 0, 0},
      {"worthless sea tile", 0, 1, 1, 7, 5, 0, 0, 0, 0, 0},
      {"water counts as wet", 1, 0, 0, 7, GROUND_WATER, 3400, 700, 800, 700, 300},
  };
  for (const YieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    TwoPlainsHalves();
    Picture picture;
    world.color = static_cast<int8_t>(c.colour);
    fUseWorldSpecificResources = c.specific;
    tagTer& t = territory[1];
    t.baseTerrain = static_cast<int8_t>(c.terrain);
    for (S_TILE& s : t.settlement) s.groundType = 0;
    t.settlement[c.tile].groundType = c.groundAtTile;
    const GeneratorState before = SaveGenerator();
    InitSettlements(0);
    EXPECT_EQ(SaveGenerator(), before);  // recomputing yields rolls nothing
    const S_TILE s = t.settlement[c.tile];
    EXPECT_EQ(s.food, c.food);
    EXPECT_EQ(s.wood, c.wood);
    EXPECT_EQ(s.energy, c.energy);
    EXPECT_EQ(s.iron, c.iron);
    EXPECT_EQ(s.endurium, c.endurium);
  }
}

TEST_F(WorldInitialisation, RecordsThatCannotBeSetUpAreMarked) {
  TwoPlainsHalves();
  InitSettlements(1);  // no picture yet
  EXPECT_NE(territory[1].flags & TER_FLAG_NOT_REAL, 0);
  EXPECT_NE(territory[2].flags & TER_FLAG_NOT_REAL, 0);
  EXPECT_NE(territory[50].flags & TER_FLAG_NOT_REAL, 0);
}

TEST_F(WorldInitialisation, ATileCountPastTheListNeverReadsBeyondIt) {
  // A saved game can put any count up to 127 into numTiles, but the tile list has 48 entries and
  // the bytes after it belong to the settlement grid. Here entry 60 would spell map tile (3, 3),
  // which territory 1 owns, so a lookup that trusted the count would find a settlement there.
  TwoPlainsHalves();
  Picture picture;
  tagTer& t = territory[1];
  t.numTiles = 127;
  const TileRef beyond = TileRefAt(3, 3);
  std::memcpy(reinterpret_cast<char*>(&t) + offsetof(tagTer, tileList) + 60 * sizeof(TileRef),
              &beyond, sizeof beyond);
  t.settlementTile = 60;

  InitSettlements(1);
  EXPECT_NE(territory[1].flags & TER_FLAG_NOT_REAL, 0);
  EXPECT_EQ(territory[1].numBuildingSites, 0);
  EXPECT_EQ(territory[2].flags & TER_FLAG_NOT_REAL, 0);
  EXPECT_GT(territory[2].numBuildingSites, 0);

  // The base tile is looked up the same way.
  t.flags = t.flags & ~TER_FLAG_NOT_REAL;
  t.milBaseTile = 60;
  EXPECT_EQ(FindSettlementTile(&t), 0);

  // Borders are rewritten for the 48 listed tiles only; the map is left as it was.
  std::vector<TILE> before(&worldMap[0][0], &worldMap[0][0] + MAX_WORLD_SIZE * MAX_WORLD_SIZE);
  SetTerritoryBorder(&t);
  EXPECT_EQ(std::memcmp(before.data(), worldMap, sizeof worldMap), 0);
}

// --- bonuses ------------------------------------------------------------------------------

TEST_F(WorldInitialisation, BonusesGoOnlyOnTheirGround) {
  TwoPlainsHalves();
  tagTer& t = territory[1];
  for (S_TILE& s : t.settlement) {
    s.groundType = 0;
    s.bonus = 0;
  }
  // No Rocky tile: one draw, then a full circle without a find.
  GeneratorState before = SaveGenerator();
  MyRandom(36);
  const GeneratorState afterOneDraw = SaveGenerator();
  MyRandSetState(before.lo, before.hi);
  EXPECT_EQ(AddBonus(&t, 4), 0);
  EXPECT_EQ(SaveGenerator(), afterOneDraw);

  // One free Rocky tile is found wherever the walk starts.
  t.settlement[20].groundType = 4;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    MySrand(seed);
    t.settlement[20].bonus = 0;
    EXPECT_EQ(AddBonus(&t, 4), 1);
    EXPECT_EQ(t.settlement[20].bonus, 4);
  }
  // A taken tile does not take a second bonus.
  EXPECT_EQ(AddBonus(&t, 4), 0);
  // A fertile plot goes on Clear ground, an endurium deposit on Lightly Wooded (none here).
  EXPECT_EQ(AddBonus(&t, 1), 1);
  EXPECT_EQ(AddBonus(&t, 6), 0);
  EXPECT_EQ(AddBonus(&t, 5), 0);  // not a bonus code

  EXPECT_EQ(RemoveBonus(&t, 4), 1);
  EXPECT_EQ(t.settlement[20].bonus, 0);
  EXPECT_EQ(RemoveBonus(&t, 4), 0);
}

// --- shrines and artifacts ----------------------------------------------------------------

TEST_F(WorldInitialisation, NoGoodiesWithoutEventsOrTheShrineVictory) {
  TwoPlainsHalves();
  Picture picture;
  InitSettlements(1);
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(PlaceGoodies(), 1);
  EXPECT_EQ(SaveGenerator(), before);
  for (const tagTer& t : territory) EXPECT_EQ(t.flags & TER_FLAG_TREASURE, 0);

  int calls = 0;
  gameHooks.placeGoodies = [&calls] {
    ++calls;
    return 0;
  };
  eventsOn = 1;
  EXPECT_EQ(PlaceGoodies(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SaveGenerator(), before);
}


// Eight territories of 6 by 8 tiles on a 24 by 16 planet:
//   1 plains  2 forest  3 sea        4 mountains
//   5 waste   6 swamp   7 plains(0)  8 sea
// Territory 7 belongs to seat 0; both seas touch land, so both are shelves.
class Goodies : public WorldInitialisation {
 protected:
  void SetUp() override {
    WorldInitialisation::SetUp();
    Build();
  }
  void Build() {
    PaintMap({"111111222222333333444444", "111111222222333333444444", "111111222222333333444444",
              "111111222222333333444444", "111111222222333333444444", "111111222222333333444444",
              "111111222222333333444444", "111111222222333333444444", "555555666666777777888888",
              "555555666666777777888888", "555555666666777777888888", "555555666666777777888888",
              "555555666666777777888888", "555555666666777777888888", "555555666666777777888888",
              "555555666666777777888888"});
    const int terrains[9] = {0, 1, 2, 0, 4, 5, 3, 1, 0};
    for (int t = 1; t <= 8; ++t) territory[t].baseTerrain = static_cast<int8_t>(terrains[t]);
    ASSERT_EQ(ValidateWorld(), 1);
    picture_.reset();  // the old picture puts the relief's pointers back first
    picture_ = std::make_unique<Picture>();
    InitSettlements(1);
    territory[7].owner = 0;
    InitBuildingArray();
  }
  void TearDown() override {
    picture_.reset();
    InitBuildingArray();
    WorldInitialisation::TearDown();
  }
  static std::vector<int> ShrineTerritories() {
    std::vector<int> out;
    for (int t = 1; t <= world.numTerritories; ++t) {
      if (FindCompletedBuilding(&territory[t], CLASS_SHRINE, 0) >= 0) out.push_back(t);
    }
    return out;
  }
  static int ShrineType(int t) {
    const int where = FindCompletedBuilding(&territory[t], CLASS_SHRINE, 0);
    return ResolveBuilding(territory[t].settlement[where].building)->type;
  }
  std::unique_ptr<Picture> picture_;
};

TEST_F(Goodies, RandomEventsHideShrinesAndArtifactsInFreeTerritories) {
  std::vector<int> seen(9, 0);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Reset();
    Build();
    eventsOn = 1;
    MySrand(seed * 2654435761u);  // spread: nearby seeds start with alike draws
    EXPECT_EQ(PlaceGoodies(), 1);
    const std::vector<int> shrines = ShrineTerritories();
    EXPECT_EQ(shrine, static_cast<int>(shrines.size()));
    for (int t : shrines) {
      ++seen[t];
      EXPECT_NE(t, 5) << "wasteland";
      EXPECT_NE(t, 7) << "owned";
      EXPECT_NE(territory[t].flags & TER_FLAG_TREASURE, 0);
      const int type = ShrineType(t);
      if (territory[t].baseTerrain == 0) {
        EXPECT_EQ(type, SEA_SHRINE);
      } else {
        EXPECT_TRUE(type == SHRINE || type == HIDDEN_SHRINE) << type;
      }
    }
    for (int t = 1; t <= 8; ++t) {
      if (territory[t].flags & TER_FLAG_TREASURE) {
        EXPECT_NE(std::find(shrines.begin(), shrines.end(), t), shrines.end()) << t;
      }
    }
  }
  // Each free land or shelf territory is picked now and then (one draw in eight).
  for (int t : {1, 2, 3, 4, 6, 8}) EXPECT_GT(seen[t], 0) << t;
}

TEST_F(Goodies, TheShrineVictoryPlacesBetweenTheGoalAndTwiceIt) {
  gameVictoryType = ALTAR_STRIFE;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Reset();
    Build();
    gameVictoryType = ALTAR_STRIFE;
    numShrinesToWin = 2;
    MySrand(seed);
    EXPECT_EQ(PlaceGoodies(), 1);
    const std::vector<int> shrines = ShrineTerritories();
    EXPECT_EQ(shrine, static_cast<int>(shrines.size()));
    EXPECT_GE(shrine, 2);
    EXPECT_LE(shrine, 3);
    EXPECT_EQ(numShrinesToWin, 2);
    for (int t : shrines) {
      EXPECT_NE(t, 7) << "owned";
      EXPECT_NE(t, 5) << "wasteland is only used in the last pass";
    }
  }
}

TEST_F(Goodies, TooFewFreeTerritoriesLowerTheShrineGoal) {
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 20;
  MySrand(99);
  EXPECT_EQ(PlaceGoodies(), 1);
  const std::vector<int> shrines = ShrineTerritories();
  // Seven free territories, wasteland included in the last pass, one shrine each.
  EXPECT_EQ(shrines, (std::vector<int>{1, 2, 3, 4, 5, 6, 8}));
  EXPECT_EQ(shrine, 7);
  EXPECT_EQ(numShrinesToWin, 7);
  EXPECT_EQ(ShrineType(5), HIDDEN_SHRINE);
}

TEST_F(Goodies, PlacementIsTheSameFromTheSameSeed) {
  eventsOn = 1;
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 3;
  MySrand(4242);
  PlaceGoodies();
  const std::vector<int> first = ShrineTerritories();
  std::vector<int32_t> flags;
  for (int t = 1; t <= 8; ++t) flags.push_back(territory[t].flags);
  const GeneratorState after = SaveGenerator();

  Reset();
  Build();
  eventsOn = 1;
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 3;
  MySrand(4242);
  PlaceGoodies();
  EXPECT_EQ(ShrineTerritories(), first);
  for (int t = 1; t <= 8; ++t) {
    const int32_t now = territory[t].flags;
    EXPECT_EQ(now, flags[t - 1]) << t;
  }
  EXPECT_EQ(SaveGenerator(), after);
}

}  // namespace
