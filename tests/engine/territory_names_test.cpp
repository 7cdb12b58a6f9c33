#include <gtest/gtest.h>

#include "support/generator_state.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/territory_names.h"

namespace {

std::string NameOf(int t) {
  char text[TERRITORY_NAME_SIZE + 1] = {};
  std::memcpy(text, territory[t].name, TERRITORY_NAME_SIZE);
  return text;
}


class TerritoryNames : public ::testing::Test {
 protected:
  void SetUp() override { MySrand(20240611); }

  // Names territory t as base terrain k and returns the name it got.
  static std::string Name(int t, int k) {
    territory[t].baseTerrain = static_cast<int8_t>(k);
    SelectTerritoryName(t);
    return NameOf(t);
  }
};

TEST_F(TerritoryNames, ListsHaveTheirSizesAndFitTheRecord) {
  struct List {
    const char* terrain;
    int size;
    std::vector<std::string> first;
  };
  const List lists[NUM_BASE_TERRAINS] = {
      {"Sea", 253, {"Deep Sea", "Blue Sea", "Wilka Sea"}},
      {"Plains", 252, {"Tornado Plains", "Great Plains"}},
      {"Forest", 252, {"Black Forest", "New Sherwood"}},
      {"Swamp", 252, {"Mosquito Marsh", "Stenchgas Bog"}},
      {"Mountains", 252, {"Hutzspa Hills", "New Rock Mountains"}},
      {"Wasteland", 76, {"Trashed Place", "Wasted Black Hole"}},
  };
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) {
    SCOPED_TRACE(lists[k].terrain);
    EXPECT_STREQ(terrainTypes[k], lists[k].terrain);
    const NAME_TABLE& table = nameTable[k];
    ASSERT_EQ(table.numEntries, lists[k].size);
    std::set<std::string> seen;
    for (int i = 0; i < table.numEntries; ++i) {
      ASSERT_NE(table.table[i].name, nullptr);
      const std::string name = table.table[i].name;
      EXPECT_FALSE(name.empty());
      EXPECT_LE(name.size(), static_cast<size_t>(kMaxTerritoryNameLength)) << name;
      EXPECT_TRUE(seen.insert(name).second) << "repeated: " << name;
      EXPECT_EQ(table.table[i].used, 0);
    }
    for (size_t i = 0; i < lists[k].first.size(); ++i) {
      EXPECT_EQ(table.table[i].name, lists[k].first[i]);
    }
  }
  EXPECT_STREQ(nameTable[0].table[252].name, "Bermuda Triangle");
}

TEST_F(TerritoryNames, DrawsOneNameFromTheTerrainsListAndMarksIt) {
  const GeneratorState before = SaveGenerator();
  const int index = MyRandom(nameTable[2].numEntries);
  const GeneratorState after = SaveGenerator();
  RestoreGenerator(before);

  // Leftover bytes in the field must not survive: saved games copy all 25 of them.
  std::memset(territory[5].name, 'X', TERRITORY_NAME_SIZE);
  EXPECT_EQ(Name(5, 2), nameTable[2].table[index].name);
  for (int i = static_cast<int>(NameOf(5).size()); i < TERRITORY_NAME_SIZE; ++i) {
    EXPECT_EQ(territory[5].name[i], 0) << "byte " << i;
  }
  EXPECT_EQ(nameTable[2].table[index].used, 1);
  EXPECT_EQ(numEach[2], 1);
  EXPECT_EQ(MyRandLow(), after.lo);
  EXPECT_EQ(MyRandHigh(), after.hi);
}

TEST_F(TerritoryNames, RepeatedDrawGivesTheRunningNumberOfThatTerrain) {
  const GeneratorState firstDraw = SaveGenerator();
  const std::string first = Name(1, 2);
  Name(2, 1);  // a plains territory in between does not count for forests
  const std::string second = Name(3, 2);
  ASSERT_EQ(second.find(" #"), std::string::npos) << second;
  ASSERT_NE(second, first);

  // The fourth draw repeats the first one's index: the third forest territory gets the number.
  RestoreGenerator(firstDraw);
  MyRandom(nameTable[2].numEntries);
  const GeneratorState afterFirst = SaveGenerator();
  RestoreGenerator(firstDraw);
  EXPECT_EQ(Name(4, 2), "Forest #3");
  EXPECT_EQ(numEach[2], 3);
  EXPECT_EQ(numEach[1], 1);
  // A numbered name still uses up its draw.
  EXPECT_EQ(MyRandLow(), afterFirst.lo);
  EXPECT_EQ(MyRandHigh(), afterFirst.hi);
}

TEST_F(TerritoryNames, EveryTerrainCountsForItself) {
  // For each terrain in turn: two territories drawn from the same generator state. Each second
  // one is numbered 2, so no terrain's counter moves with another's.
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) {
    SCOPED_TRACE(terrainTypes[k]);
    const GeneratorState state = SaveGenerator();
    const std::string drawn = Name(10 + 2 * k, k);
    EXPECT_EQ(drawn.find(" #"), std::string::npos) << drawn;
    RestoreGenerator(state);
    EXPECT_EQ(Name(11 + 2 * k, k), std::string(terrainTypes[k]) + " #2");
  }
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) EXPECT_EQ(numEach[k], 2);
}

TEST_F(TerritoryNames, ExhaustedListNumbersEveryRepeatWithTheFullCount) {
  // Wasteland has the shortest list: far more wasteland territories than names means many
  // repeats. Every list name is given at most once, and every repeat carries the count of all
  // wasteland territories named so far, listed or numbered.
  std::set<std::string> wasteland;
  for (int i = 0; i < nameTable[5].numEntries; ++i) wasteland.insert(nameTable[5].table[i].name);
  std::set<std::string> given;
  int numbered = 0;
  for (int n = 1; n <= 400; ++n) {
    const std::string name = Name(1 + n % 111, 5);
    if (name.rfind("Wasteland #", 0) == 0) {
      EXPECT_EQ(name, "Wasteland #" + std::to_string(n));
      ++numbered;
    } else {
      EXPECT_TRUE(wasteland.count(name)) << "not a wasteland name: " << name;
      EXPECT_TRUE(given.insert(name).second) << "given twice: " << name;
    }
  }
  EXPECT_EQ(numbered + static_cast<int>(given.size()), 400);
  EXPECT_EQ(numEach[5], 400);
}

TEST_F(TerritoryNames, SameSeedNamesTheWorldTheSameWay) {
  auto nameWorld = [](uint32_t seed) {
    InitNameTable();
    MySrand(seed);
    std::vector<std::string> names;
    for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
      // A mix that repeats terrains enough to produce numbered names too.
      names.push_back(Name(t, (t * 7) % 3 == 0 ? 5 : t % NUM_BASE_TERRAINS));
    }
    return names;
  };
  const std::vector<std::string> first = nameWorld(99);
  // A second world with the same seed, after InitNameTable, must not see the first world's
  // used marks or counters.
  EXPECT_EQ(nameWorld(99), first);
  EXPECT_NE(nameWorld(100), first);
  // Numbered names do occur in this world, so the comparison covers them too.
  int numbered = 0;
  for (const std::string& name : first) numbered += name.find(" #") != std::string::npos;
  EXPECT_GT(numbered, 0);
}

}  // namespace
