// The phase sets: which sprite rows the world map, the settlement view and the battle replay
// load, the global set at start-up, and the stilled building animations of the small sprite set.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/game/debug_aids.h"
#include "engine/game/profile.h"
#include "engine/game/race_abilities.h"
#include "engine/game/startup.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_records.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "gamelib/core/file_layer.h"
#include "presentation/dialog_drawing.h"
#include "presentation/phase_sprites.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "support/game_state_reset.h"
#include "support/loader_budget.h"
#include "support/sprite_file_fixture.h"
#include "support/temp_folder.h"

namespace phase_sprites_test {

class PhaseSprites : public SpriteFileTest {
 protected:
  void TearDown() override {
    g_pBattle = nullptr;
    SpriteFileTest::TearDown();
  }
  static void Seats(const std::vector<int>& races) {
    numPlayers = static_cast<int32_t>(races.size());
    for (size_t i = 0; i < races.size(); ++i) player[i].race = static_cast<int8_t>(races[i]);
  }
  // The rows the last phase collected, which must come in increasing order.
  static std::vector<int> Collected() {
    std::vector<int> rows(spritesToLoad, spritesToLoad + PhaseSpriteCount());
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1], rows[i]);
    for (int t = 0; t < kNumCritters; ++t) EXPECT_EQ(loadWho[t] != 0, std::count(rows.begin(), rows.end(), t) == 1) << t;
    return rows;
  }
  static bool Has(const std::vector<int>& rows, int row) { return std::count(rows.begin(), rows.end(), row) == 1; }
};

TEST_F(PhaseSprites, SeatsOfRaces022LoadTwoVariantsOfEachRaceBuilding) {
  Seats({0, 2, 2});
  world.color = 2;  // the red planet's terrain, rows 131 and 132
  file.AddType(77, {{4, 4}, {4, 4}});  // housing of race 0
  file.AddType(79, {{4, 4}});          // housing of race 2
  file.AddType(78, {{4, 4}});          // housing of race 1: nobody plays it
  Install();

  InitPhase(2);
  const std::vector<int> rows = Collected();
  for (int b : {1, 2, 3, 23, 37, 39}) {
    const int row = buildingStats[b].critterType;
    SCOPED_TRACE(std::string(buildingStats[b].name));
    EXPECT_TRUE(Has(rows, row));
    EXPECT_TRUE(Has(rows, row + 2));
    for (int r : {1, 3, 4, 5, 6}) EXPECT_FALSE(Has(rows, row + r)) << "race " << r;
  }
  for (int b = 0; b < TOTAL_BUILDINGS; ++b) EXPECT_TRUE(Has(rows, buildingStats[b].critterType)) << b;
  for (int row : defSetSprites) EXPECT_TRUE(Has(rows, row)) << row;
  for (int set : {152, 159, 166, 173}) {
    EXPECT_TRUE(Has(rows, set) && Has(rows, set + 2)) << set;
    EXPECT_FALSE(Has(rows, set + 1)) << set;
  }
  EXPECT_TRUE(Has(rows, 131) && Has(rows, 132));
  EXPECT_FALSE(Has(rows, 127) || Has(rows, 133));

  EXPECT_TRUE(IsSpriteLoaded(77));
  EXPECT_TRUE(IsSpriteLoaded(79));
  EXPECT_FALSE(IsSpriteLoaded(78));
  EXPECT_NE(CritterFrame(77, 1), nullptr);
}

// A seat without a race adds no race offset, and rows past the table are passed over.
TEST_F(PhaseSprites, SeatsWithoutARaceAddNothing) {
  Seats({6, -1});
  world.color = 6;
  InitPhase(2);
  std::vector<int> rows = Collected();
  EXPECT_TRUE(Has(rows, 123) && Has(rows, 124));
  EXPECT_TRUE(Has(rows, 77 + 6));
  EXPECT_FALSE(Has(rows, 152 - 1));
  Seats({6});
  InitPhase(2);
  EXPECT_EQ(Collected(), rows);  // the same as a game of that one seat
  Seats({6, -1});

  InitPhase(1);
  rows = Collected();
  EXPECT_EQ(rows, (std::vector<int>{18, 138 + 6, 145 + 6, 152 + 6, 159 + 6, 166 + 6, 173 + 6}));

  // Any other phase leaves the lists alone.
  InitPhase(0);
  InitPhase(4);
  EXPECT_EQ(Collected(), rows);
}

TEST_F(PhaseSprites, CombatWithoutABattleLoadsNothing) {
  Seats({0, 1});
  g_pBattle = nullptr;
  InitPhase(3);
  EXPECT_TRUE(Collected().empty());
  EXPECT_EQ(g_iOldestPhase, g_iNextPhase);
}

// At sea: a missile from the south, a Tarth juggernaut Battle Trooper, a Human AAV, a Cyth
// Command Corps with its mind blast, a Tarth house and a farm.
TEST_F(PhaseSprites, ABattleLoadsItsOwnRows) {
  static BATTLE battle{};
  static WARRIOR w[4]{};
  static BLDG b[2]{};
  battle = BATTLE{};
  for (auto& x : w) x = WARRIOR{};
  for (auto& x : b) x = BLDG{};
  Seats({2, 5, 1});
  battle.snap.race[0] = 2;
  battle.snap.race[1] = 5;
  battle.snap.race[2] = 1;
  battle.snap.baseTerrain = 0;
  w[0].type = 16;  // Scatterpack Warhead
  w[0].owner = 0;
  w[0].dirOrig = 4;
  w[1].type = 3;  // Battle Trooper, juggernaut orders
  w[1].owner = 1;
  w[1].orders = 2;
  w[2].type = AAV;
  w[2].owner = 0;
  w[3].type = GENERAL;
  w[3].owner = 2;
  for (int i = 0; i < 3; ++i) w[i].pNext = &w[i + 1];
  battle.pHeadWarrior = &w[0];
  b[0].type = HOUSING;
  b[0].whoBuilt = 1;
  b[1].type = FARMBLDG1;
  b[1].whoBuilt = 2;
  b[0].pNext = &b[1];
  battle.pHeadBldg = &b[0];
  g_pBattle = &battle;
  InitAbilities();
  ASSERT_NE(RaceAbility(5, 34), 0);
  ASSERT_NE(RaceAbility(1, 31), 0);
  ASSERT_EQ(RaceAbility(1, 32), 0);
  ASSERT_EQ(buildingStats[FARMBLDG1].critterType, 50);

  InitPhase(3);
  std::vector<int> want = {12,  16,  50,  82,  112, 113, 114, 115, 116, 117, 118, 119,
                           120, 121, 122, 137, 182, 183, 184, 185, 186, 187, 188,
                           193,        // the missile from the south, and its blast 186
                           207 + 7 + 2,  // the Human AAV at sea
                           409,        // Battle Trooper 3 + 406
                           411, 412,   // the mind blast
                           425,        // the AAV's second row
                           249 + 1};   // the Cyth Command Corps
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Collected(), want);

  // Pieces of a seat without a race (a broken record) add no rows of their own: no race offset
  // is added, and nothing outside the table is marked.
  static WARRIOR stray{};
  static BLDG strayHouse{};
  stray = WARRIOR{};
  stray.type = 23;  // Militia
  stray.owner = 200;
  stray.orders = 1;
  w[3].pNext = &stray;
  strayHouse = BLDG{};
  strayHouse.type = HOUSING;
  strayHouse.whoBuilt = 200;
  b[1].pNext = &strayHouse;
  InitPhase(3);
  EXPECT_EQ(Collected(), want);
}

TEST_F(PhaseSprites, PreloadingLoadsTheGlobalSetWithRow4First) {
  for (int row : {4, 5, 9, 105, 111}) file.AddType(row, {{3, 3}, {2, 2}});
  Install();
  PreloadSprites();
  EXPECT_EQ(globalSprites[0], 4);
  EXPECT_NE(g_pGlobalSprites, nullptr);
  for (int row : {4, 9, 105, 111}) EXPECT_NE(CritterFrame(row, 1), nullptr) << row;
  EXPECT_FALSE(IsSpriteLoaded(5));
  EXPECT_EQ(g_iOldestPhase, g_iNextPhase);

  // The control phase keeps the global rows and adds its own set.
  Seats({3});
  file.AddType(141, {{5, 5}});
  Install();
  InitPhase(1);
  EXPECT_NE(CritterFrame(141, 0), nullptr);
  EXPECT_NE(CritterFrame(4, 1), nullptr);
}

std::vector<std::string> notes;
void Note(const char* text) { notes.emplace_back(text); }

// Without the sprite file every loader fails and says which; a missile from no side loads its
// row unshifted and says so.
TEST_F(PhaseSprites, FailedLoadsLeaveTheirDebugNotes) {
  for (int row : {4, 18, 112, 191}) file.AddType(row, {{2, 2}});
  ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);  // an empty folder: no sprite file
  Seats({0});
  static BATTLE battle{};
  static WARRIOR missile{};
  battle = BATTLE{};
  missile = WARRIOR{};
  missile.type = 16;  // Scatterpack Warhead, row 191
  missile.dirOrig = 3;
  battle.pHeadWarrior = &missile;
  notes.clear();
  const DebugReceiver old = SetDebugReceiver(Note);
  const struct {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> said;
  } cases[] = {
      {"start-up", [] { PreloadSprites(); }, {"Could not load global sprites."}},
      {"world map", [] { InitPhase(1); }, {"Could not load Control Phase sprites."}},
      {"settlement", [] { InitPhase(2); }, {"Could not load Settlement Phase sprites."}},
      {"battle", [] { g_pBattle = &battle; InitPhase(3); },
       {"LoadCombatSprites: Missile from ?", "Could not load Combat Phase sprites."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    notes.clear();
    c.run();
    EXPECT_EQ(notes, c.said);
  }
  SetDebugReceiver(old);
  const std::vector<int> rows = Collected();
  EXPECT_TRUE(Has(rows, 191));
  for (int shifted : {192, 193, 194}) EXPECT_FALSE(Has(rows, shifted));
  for (int row : {4, 18, 112, 191}) EXPECT_FALSE(IsSpriteLoaded(row)) << row;
}

// The small sprite set: every building animation (rows 22 to 104) keeps only its first frame.
TEST_F(PhaseSprites, EmptyingBuildingAnimationsLeavesTheirFirstFrames) {
  for (int row : {21, 22, 104, 105}) file.AddType(row, {{4, 4}, {6, 2}, {2, 2}});
  EXPECT_EQ(FirstBuildingSecondFrameWidth(), 6);
  EmptyBuildingAnimations();
  EmptyBuildingAnimations();  // a second pass finds nothing more
  for (int row : {22, 104}) {
    EXPECT_EQ(CritterFrameCount(row), 1) << row;
    EXPECT_EQ(file.Frames(row)[0].w, 4) << row;
  }
  for (int row : {21, 105}) EXPECT_EQ(CritterFrameCount(row), 3) << row;
  EXPECT_EQ(FirstBuildingSecondFrameWidth(), 0);

  // Loaded afterwards, a stilled row takes only its first frame's bytes.
  Install();
  LoaderBudget budget(1 << 20);
  const int list[] = {22};
  ASSERT_EQ(LoadPhaseSprites(list, 1), 1);
  ASSERT_EQ(budget.requests().size(), 1u);
  EXPECT_EQ(budget.requests()[0].size, 16 + 4);
}

// The program's own building rows, stilled by the start-up's memory check for a forced small
// sprite set, animate again after the state reset; the rows around them are never touched.
TEST(PhaseSpriteTables, StilledBuildingRowsComeBackWithTheStateReset) {
  ResetGameState();
  const auto sizes = [](int row) {
    std::vector<std::pair<int, int>> out;
    for (const objcel* c = critters[row].baseObjcel; c != nullptr && c->w != 0; ++c) out.emplace_back(c->w, c->h);
    return out;
  };
  std::vector<std::vector<std::pair<int, int>>> before;
  for (int row = 0; row < kNumCritters; ++row) before.push_back(sizes(row));
  ASSERT_GT(FirstBuildingSecondFrameWidth(), 1);

  forceSmallSprites = 1;
  TestMemoryWith(64, FirstBuildingSecondFrameWidth());
  for (int row = 22; row <= 104; ++row)
    EXPECT_EQ(CritterFrameCount(row), before[static_cast<size_t>(row)].empty() ? 0 : 1) << row;
  EXPECT_EQ(sizes(21), before[21]);
  EXPECT_EQ(sizes(105), before[105]);
  EXPECT_EQ(FirstBuildingSecondFrameWidth(), 0);

  // A row a caller pointed at frames of its own is stilled too, but the reset leaves those
  // frames alone (they are gone by then).
  {
    TestSpriteFile own;
    own.AddType(30, {{4, 4}, {6, 2}});
    EmptyBuildingAnimations();
    EXPECT_EQ(CritterFrameCount(30), 1);
  }
  ResetGameState();
  for (int row = 0; row < kNumCritters; ++row) EXPECT_EQ(sizes(row), before[static_cast<size_t>(row)]) << row;
  EXPECT_GT(FirstBuildingSecondFrameWidth(), 1);
}

}  // namespace phase_sprites_test
