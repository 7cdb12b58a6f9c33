// The data set's scripts run by the sprite driver: each family shows the frames its readers
// expect for a maneuver and facing, and the one-shot effects end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/game/random.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"
#include "support/game_state_reset.h"

namespace sprite_data_driver_test {

// Gives every frame of the row pixels (their contents do not matter here), since a frame without
// pixels is shown as frame 0.
void GivePixels(int row) {
  static std::vector<uint8_t> scratch(1 << 19, 1);
  for (objcel* c = critters[row].baseObjcel; c != nullptr && c->w != 0; ++c) {
    ASSERT_LE(static_cast<size_t>(c->w) * static_cast<size_t>(c->h), scratch.size());
    c->pixelData = scratch.data();
  }
}

int FrameOf(const tagAnim* a) { return static_cast<int>(a->objcel - a->celBase); }

// Births a sprite of row with the given variables and runs it `steps` steps, gathering the
// frames it shows after each step; *died tells whether it killed itself.
std::vector<int> RunSprite(int row, int maneuver, int var1, int facing, int steps, bool* died = nullptr) {
  GivePixels(row);
  InitAnimArray();
  tagAnim* a = BirthCritter(row, 200, 200, nullptr);
  EXPECT_NE(a, nullptr) << "row " << row;
  if (a == nullptr) return {};
  a->vars[0] = static_cast<int16_t>(maneuver);
  a->vars[1] = static_cast<int16_t>(var1);
  a->vars[2] = static_cast<int16_t>(facing);
  std::vector<int> shown;
  if (died) *died = false;
  for (int s = 0; s < steps; ++s) {
    AnimDriver(1);
    if (!IsAnimLive(a)) {
      if (died) *died = true;
      break;
    }
    shown.push_back(FrameOf(a));
  }
  return shown;
}

std::set<int> Distinct(const std::vector<int>& v) { return std::set<int>(v.begin(), v.end()); }

TEST(SpriteDataDriver, UnitsWalkingShowOnlyTheirFacingsWalkingFrames) {
  LocalSrand(3);
  // Infantry, a cannon (its shots come from a muzzle flash), an aircraft, a ship, a juggernaut.
  for (int row : {270, 377, 230, 356, 409}) {
    for (int f = 0; f < 8; ++f) {
      const std::set<int> seen = Distinct(RunSprite(row, 0, 0, f, 500));
      EXPECT_EQ(seen, (std::set<int>{5 * f, 5 * f + 1, 5 * f + 2, 5 * f + 3})) << "row " << row << " facing " << f;
    }
  }
}

TEST(SpriteDataDriver, UnitsFireTheirShotsThenWalkOnAndLieWhereTheyFell) {
  LocalSrand(3);
  const int f = 2, shots = 3;
  // A trooper fires: firing and standing frames alternate once per shot, then it walks again.
  GivePixels(270);
  InitAnimArray();
  tagAnim* a = BirthCritter(270, 100, 100, nullptr);
  ASSERT_NE(a, nullptr);
  a->vars[2] = f;
  a->vars[1] = shots - 1;
  StartManeuver(a, 1, 1);
  std::vector<int> shown;
  for (int s = 0; s < 200; ++s) {
    AnimDriver(1);
    shown.push_back(FrameOf(a));
  }
  int firing = 0;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] == 5 * f + 4 && (i == 0 || shown[i - 1] != shown[i])) ++firing;
  EXPECT_EQ(firing, shots);
  EXPECT_EQ(a->vars[0], 0) << "back to maneuver 0";
  EXPECT_TRUE(Distinct(std::vector<int>(shown.end() - 50, shown.end())) <= (std::set<int>{10, 11, 12, 13}));

  // A cannon whose flash is a sprite of its own keeps walking through maneuver 1.
  for (int frame : Distinct(RunSprite(377, 1, 2, f, 200))) EXPECT_TRUE(frame >= 5 * f && frame <= 5 * f + 3) << frame;
  // Destroyed and sunk hold their frame.
  EXPECT_EQ(Distinct(RunSprite(270, 2, 0, f, 500)), std::set<int>{40});
  EXPECT_EQ(Distinct(RunSprite(207, 3, 0, f, 500)), std::set<int>{41});
}

TEST(SpriteDataDriver, ColonistsWorkAndIdleInTheirOwnFrames) {
  LocalSrand(3);
  for (int race = 0; race < kNumRaces; ++race) {
    const std::set<int> idle = Distinct(RunSprite(kCritterCitiz + race, 1, 0, 0, 500));
    EXPECT_EQ(idle, (std::set<int>{7, 8, 9, 10, 11, 12})) << "race " << race;
    const std::set<int> work = Distinct(RunSprite(kCritterCitiz + race, 0, 0, 0, 500));
    EXPECT_EQ(work, (std::set<int>{1, 2, 3, 4, 5, 6})) << "race " << race;
  }
}

TEST(SpriteDataDriver, EffectsRunOnceAndDie) {
  LocalSrand(3);
  for (int row = 182; row <= 186; ++row)
    for (int variant = 0; variant < 3; ++variant) {
      bool died = false;
      const std::set<int> seen = Distinct(RunSprite(row, variant, 10, 0, 500, &died));
      EXPECT_TRUE(died) << "row " << row << " variant " << variant;
      std::set<int> frames = {0};  // shown while it waits for its start
      for (int k = 0; k < 8; ++k) frames.insert(8 * variant + k);
      EXPECT_TRUE(seen <= frames) << "row " << row << " variant " << variant;
      EXPECT_EQ(seen.count(8 * variant + 7), 1u) << "row " << row << " variant " << variant << " ran to its end";
    }
  for (int row : {181, 187, 188, 189, 190, 411, 412, 413, 414}) {
    bool died = false;
    RunSprite(row, 0, 5, 0, 500, &died);
    EXPECT_TRUE(died) << "row " << row;
  }
}

TEST(SpriteDataDriver, MuzzleFlashesFlashOncePerShotAtTheirFacing) {
  LocalSrand(3);
  for (int row : {415, 425, 433})
    for (int f = 0; f < 8; ++f) {
      bool died = false;
      const std::vector<int> shown = RunSprite(row, 0, 2, f, 500, &died);
      EXPECT_TRUE(died) << "row " << row << " facing " << f;
      EXPECT_TRUE(Distinct(shown) <= (std::set<int>{2 * f, 2 * f + 1})) << "row " << row << " facing " << f;
      int flashes = 0;
      for (size_t i = 0; i < shown.size(); ++i) flashes += shown[i] == 2 * f && (i == 0 || shown[i - 1] != 2 * f);
      EXPECT_EQ(flashes, 3) << "row " << row << " facing " << f << ": one flash per shot";
    }
}

TEST(SpriteDataDriver, TheRoadVehicleHoldsTheFrameOfItsFacing) {
  LocalSrand(3);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Distinct(RunSprite(137, k, 0, 0, 120)), std::set<int>{(k + 1) % 8}) << k;
}

TEST(SpriteDataDriver, FortTurretsTurnAndRuinsStay) {
  LocalSrand(3);
  for (int row : {24, 35, 53, 54, 55}) {
    const std::vector<int> shown = RunSprite(row, 0, 0, 0, 500);
    const std::set<int> seen = Distinct(shown);
    EXPECT_GE(*seen.begin(), 2) << row;
    EXPECT_LE(*seen.rbegin(), 17) << row;
    EXPECT_GE(seen.size(), 4u) << "row " << row << " turned";
    // One facing at a time: each change is a step to a neighbouring facing (wrapping 2 <-> 17).
    for (size_t i = 1; i < shown.size(); ++i) {
      const int d = (shown[i] - shown[i - 1] + 16) % 16;
      EXPECT_TRUE(d == 0 || d == 1 || d == 15) << "row " << row << ": " << shown[i - 1] << " to " << shown[i];
    }
    EXPECT_EQ(Distinct(RunSprite(row, 2, 0, 0, 500)), std::set<int>{18}) << row;
  }
}

TEST(SpriteDataDriver, BuildingsIdleThroughTheirOverlaysAndMissilesFly) {
  LocalSrand(3);
  for (int row : {22, 50, 61, 77, 104}) {
    EXPECT_EQ(Distinct(RunSprite(row, 0, 0, 0, 500)), (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9})) << row;
  }
  for (int row : {112, 115}) EXPECT_EQ(Distinct(RunSprite(row, 0, 0, 0, 200)), (std::set<int>{2, 3, 4, 5})) << row;
  for (int row : {191, 206}) EXPECT_EQ(Distinct(RunSprite(row, 0, 0, 0, 100)), (std::set<int>{0, 1, 2, 3})) << row;
}

TEST(SpriteDataDriver, AResetPutsTheTablesBackAsWrittenAndUnloaded) {
  objcel own[2] = {{0, 0, 1, 1, nullptr, 0}, {}};
  objcel* const built = critters[300].baseObjcel;
  ASSERT_NE(built, nullptr);
  GivePixels(kCritterCitiz);
  SetCritterFrames(300, own);
  critters[301].script = nullptr;
  flags_cels = own;
  ResetGameState();
  EXPECT_EQ(critters[300].baseObjcel, built);
  EXPECT_EQ(critters[301].script, crittersAsBuilt[301].script);
  EXPECT_NE(critters[301].script, nullptr);
  EXPECT_EQ(flags_cels, spriteListsAsBuilt[0]);
  for (int k = 0; k < CritterFrameCount(kCritterCitiz); ++k)
    EXPECT_EQ(critters[kCritterCitiz].baseObjcel[k].pixelData, nullptr) << k;
}

}  // namespace sprite_data_driver_test
