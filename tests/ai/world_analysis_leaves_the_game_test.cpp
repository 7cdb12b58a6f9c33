// The world analysis on a played game: it runs on the master alone, so apart from the analysing
// seat's own spy counters and shrine knowledge it must leave the saved game byte for byte as it
// found it, for every seat it analyses.
#include "ai/world_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "support/headless_game.h"
#include "support/generator_state.h"
#include "support/temp_folder.h"
#include "support/unit_fixture.h"
#include "engine/world/map.h"

namespace {

class AnalysisOfAPlayedGame : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  std::string SaveBytes(const char* name) const {
    const std::string path = folder_ / name;
    EXPECT_TRUE(WriteReplacing(path.c_str(), nullptr,
                               [](plat::HANDLE h) { return WriteAllSections(h) == 1; }));
    return ReadWholeFile(path);
  }

  TempFolder folder_;
};

// Byte offset of the first difference, or -1.
long FirstDiff(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

TEST_F(AnalysisOfAPlayedGame, SaveIsUnchangedApartFromTheSeatsSpiesAndShrines) {
  constexpr int kSeats = 4;
  PlayScriptedGame(7, kSeats, 6);
  ASSERT_GT(world.numTerritories, 0);
  // The scripted play builds no units: give every owned land territory a few of its owner's, and
  // put some of each seat's ships and scouts among the others.
  const int kinds[] = {INFANTRY1, ARTILLERY2, PLANE1, SCOUT, MEDIC};
  int k = 0;
  for (int n = 1; n <= world.numTerritories; ++n) {
    const int owner = territory[n].owner;
    if (territory[n].numTiles == 0) continue;
    if (IsSeat(owner)) {
      PlaceUnitRecord(n, owner, kinds[k++ % 5]);
      PlaceUnitRecord(n, (owner + 1) % kSeats, SCOUT, true);
    } else if (territory[n].population == 0) {
      PlaceUnitRecord(n, n % kSeats, SUBMARINE);
    }
  }
  int units = 0;
  int buildings = 0;
  for (const tagArmy& a : armies) units += a.type != 0;
  for (const tagBuilding& b : building) buildings += b.type != 0;
  ASSERT_GT(units, 0);
  ASSERT_GT(buildings, 0);

  for (int p = 0; p < kSeats; ++p) {
    struct Kept {
      int32_t spies[NUM_SEATS];
      int32_t shrine;
    };
    std::vector<Kept> kept(NUM_TERRITORY_RECORDS);
    for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
      std::memcpy(kept[t].spies, territory[t].spiesPresent[p], sizeof kept[t].spies);
      std::memcpy(&kept[t].shrine, &territory[t].shrinePresent[p], sizeof kept[t].shrine);
    }
    const std::string before = SaveBytes("before.SAV");
    const GeneratorState generator = SaveGenerator();

    AnalyzeWorld(p);
    EXPECT_TRUE(SaveGenerator() == generator) << "seat " << p << " drew from the game generator";

    // Put back what the analysis may write for p; everything else must be as it was.
    for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
      std::memcpy(territory[t].spiesPresent[p], kept[t].spies, sizeof kept[t].spies);
      std::memcpy(&territory[t].shrinePresent[p], &kept[t].shrine, sizeof kept[t].shrine);
    }
    const std::string after = SaveBytes("after.SAV");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(FirstDiff(before, after), -1) << "seat " << p << ", file of " << before.size();
  }
}

}  // namespace
