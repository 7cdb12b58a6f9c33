#include "ai/continents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

constexpr int kSea = 0;
constexpr int kPlains = 1;
constexpr int kForest = 2;
constexpr int kSwamp = 3;
constexpr int kMountains = 4;
constexpr int kWaste = 5;

void Link(int a, int b) {
  AddConnection(territory[a], b);
}

struct Spec {
  int terrain;
  bool real = true;
};

// Territories 1..n of the given terrains, unowned, joined both ways along edges.
void BuildPlanet(const std::vector<Spec>& specs, const std::vector<std::pair<int, int>>& edges) {
  std::memset(territory, 0, sizeof territory);
  territory[0].flags = TER_FLAG_NOT_REAL;
  world.numTerritories = static_cast<int16_t>(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    tagTer& t = territory[i + 1];
    t.tNum = static_cast<int16_t>(i + 1);
    t.owner = OWNER_NONE;
    t.baseTerrain = static_cast<int8_t>(specs[i].terrain);
    t.numTiles = specs[i].real ? 4 : 0;
    if (!specs[i].real) t.flags = TER_FLAG_NOT_REAL;
  }
  for (const auto& [a, b] : edges) {
    Link(a, b);
    Link(b, a);
  }
}

std::vector<int> ContinentNumbers() {
  std::vector<int> out;
  for (int t = 1; t <= world.numTerritories; ++t) out.push_back(static_cast<uint8_t>(territory[t].continent));
  return out;
}

uint32_t Bits(std::initializer_list<int> list) {
  uint32_t b = 0;
  for (int i : list) b |= 1u << i;
  return b;
}

// Two land masses around one sea and a lake inside the second:
//   land 1-2 | sea 3-4 | land 5-6-7 around lake 8; territory 9 owns no tiles; island 10 in sea 4.
std::vector<Spec> IslandsSpecs() {
  return {{kPlains}, {kForest}, {kSea},  {kSea},        {kSwamp},
          {kMountains}, {kWaste}, {kSea}, {kPlains, false}, {kPlains}};
}
std::vector<std::pair<int, int>> IslandsEdges() {
  return {{1, 2}, {2, 3}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {6, 8}, {7, 8}, {4, 10}, {9, 2}};
}

TEST(Continents, AreasAreNumberedByTheirLowestTerritory) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  territory[3].owner = 2;  // ownership does not split an area
  const int count = SetContinents();
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ContinentNumbers(), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 3, CONTINENT_NONE, 4}));
}

TEST(Continents, AreasBeyondTheTableKeepNoContinent) {
  // Forty islands without neighbours: more areas than continent records.
  BuildPlanet(std::vector<Spec>(40, Spec{kPlains}), {});
  const int count = SetContinents();
  EXPECT_EQ(count, MAX_CONTINENTS);
  for (int t = 1; t <= 40; ++t) {
    SCOPED_TRACE(t);
    const int expected = t <= MAX_CONTINENTS ? t - 1 : CONTINENT_NONE;
    EXPECT_EQ(static_cast<uint8_t>(territory[t].continent), expected);
  }
  InitContinents();  // tolerates territories without a continent
  EXPECT_EQ(continent[MAX_CONTINENTS - 1].cType, 1);
}

TEST(Continents, RecordsHoldKindTerrainsAndNeighbours) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  numContinents = SetContinents();
  InitContinents();
  // Continents: 0 land {1,2}, 1 sea {3,4}, 2 land {5,6,7}, 3 lake {8}, 4 island {10}.
  struct Expect {
    int c;
    int cType;
    int terrainTypes;
    uint32_t adjacent;
    uint32_t adjacentLand;
  };
  const std::vector<Expect> expected = {
      {0, 1, 8 | 4, Bits({1}), Bits({2, 4})},
      {1, 0, 0, Bits({0, 2, 4}), 0},
      {2, 1, 1 | 2 | 22, Bits({1, 3}), Bits({0, 4})},
      {3, 0, 0, Bits({2}), 0},
      {4, 1, 8, Bits({1}), Bits({0, 2})},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.c);
    const AI_CONTINENT rec = continent[e.c];
    EXPECT_EQ(rec.cType, e.cType);
    EXPECT_EQ(rec.terrainTypes, e.terrainTypes);
    EXPECT_EQ(static_cast<uint32_t>(rec.adjacentContinents), e.adjacent);
    EXPECT_EQ(static_cast<uint32_t>(rec.adjacentLandContinents), e.adjacentLand);
  }
  // A territory's own sets: land 2 touches sea 1 and, across it, continents 0, 2 and 4.
  EXPECT_EQ(static_cast<uint32_t>(territory[2].adjacentContinents), Bits({1}));
  EXPECT_EQ(static_cast<uint32_t>(territory[2].adjacentLandContinents), Bits({0, 2, 4}));
  // Land 5 touches only its own continent's land and the sea; 6 also the lake.
  EXPECT_EQ(static_cast<uint32_t>(territory[6].adjacentContinents), Bits({3}));
  EXPECT_EQ(static_cast<uint32_t>(territory[6].adjacentLandContinents), Bits({2}));
  // Sea territories get no land-continent set.
  EXPECT_EQ(static_cast<uint32_t>(territory[3].adjacentLandContinents), 0u);
  // The not-real record stays out of everything.
  EXPECT_EQ(static_cast<uint32_t>(territory[9].adjacentContinents), 0u);
}

TEST(Continents, ReloadRebuildsTheSameRecords) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  SetContinents();
  InitContinents();
  std::vector<AI_CONTINENT> first(continent, continent + MAX_CONTINENTS);
  const int32_t t6 = territory[6].adjacentLandContinents;
  InitContinents();
  EXPECT_EQ(std::memcmp(first.data(), continent, sizeof continent), 0);
  const int32_t again = territory[6].adjacentLandContinents;
  EXPECT_EQ(again, t6);
}

TEST(Continents, ShrineKnowledgeAndSpyCountersStartOver) {
  BuildPlanet({{kSea}, {kSea}, {kPlains}, {kWaste}, {kMountains}}, {});
  territory[2].isSeaShelf = 1;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    std::memset(territory[t].spiesPresent, 7, sizeof territory[t].spiesPresent);
    std::memset(territory[t].shrinePresent, 1, sizeof territory[t].shrinePresent);
  }
  ResetSpecialAIFields();
  const int expected[] = {0, 0, -1, -1, 0, -1};  // record 0 counts as open sea
  for (int t = 0; t <= 5; ++t) {
    SCOPED_TRACE(t);
    int32_t shrines[NUM_SEATS];
    std::memcpy(shrines, territory[t].shrinePresent, sizeof shrines);
    for (int p = 0; p < NUM_SEATS; ++p) EXPECT_EQ(shrines[p], expected[t]);
  }
  for (const tagTer& t : territory) {
    int32_t spies[NUM_SEATS][NUM_SEATS];
    std::memcpy(spies, t.spiesPresent, sizeof spies);
    for (const auto& row : spies) {
      for (int32_t v : row) EXPECT_EQ(v, 0);
    }
  }
}

}  // namespace
