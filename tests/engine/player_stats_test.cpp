/*
 * Tests the statistics queries in two ways: that they change nothing in the game, and that a
 * seat's forecast has the right figures. The first test fills the global tables from a seeded
 * generator, copies them, runs the queries and compares the tables with the copy. The second
 * builds three territories by hand, checks the forecast term by term, then grants one technology
 * and checks only the difference. Both work on the same global tables, so each builds its own
 * world before it queries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace player_stats_test {

// Everything a query could write: the synchronised image plus the records' unsaved parts and
// the identifier orders, byte for byte.
struct Snapshot {
  StateImage image;
  std::vector<uint8_t> raw;

  static Snapshot Take() {
    Snapshot s;
    s.image = TakeStateImage();
    const auto add = [&s](const void* p, size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      s.raw.insert(s.raw.end(), b, b + n);
    };
    // These are whole arrays, so sizeof takes in unused slots as well, and a stray write to a free
    // record also shows up.
    add(territory, sizeof territory);
    add(player, sizeof player);
    add(building, sizeof building);
    add(armies, sizeof armies);
    add(armySortOrder, sizeof armySortOrder);
    add(buildingSortOrder, sizeof buildingSortOrder);
    add(technology, sizeof technology);
    return s;
  }
};

// Sets only this seat's bit in the mask, so seats that already know the technology keep it. Seat
// 2, for example, adds 4.
void Know(int seat, int tech) {
  technology[tech].whoKnows = static_cast<int16_t>(technology[tech].whoKnows | (1 << seat));
}

// The economy fixture stirred: people, stocks, leftovers in the unsaved fields, unpaid and
// switched-off buildings with part of their price collected, armies, technologies, research
// projects and a shuffled unit order.
void RandomState(std::mt19937& rng) {
  // One draw from 0 to 99 serves as a percentage: pick(rng) < 15 holds for 15 of the 100 values.
  std::uniform_int_distribution<int> pick(0, 99);
  ResetGameState();
  BuildEconomyWorld();
  for (int t = 1; t <= world.numTerritories; ++t) {
    tagTer& ter = territory[t];
    if (pick(rng) < 15) ter.owner = static_cast<int8_t>(pick(rng) % 3);
    ter.population = static_cast<int16_t>(pick(rng) * 40);
    ter.morale = static_cast<int8_t>(pick(rng));
    ter.peopleStarved = static_cast<int8_t>(pick(rng) % 8);
    ter.localTax = static_cast<int8_t>(pick(rng) % 5 - 2);
    ter.trade = static_cast<int16_t>(pick(rng) * 3);
    ter.culture = static_cast<int16_t>(pick(rng));
    ter.research = static_cast<int16_t>(pick(rng) * 2);
    ter.healing = static_cast<int16_t>(pick(rng));
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(ter.materials, m, pick(rng) * pick(rng));
      PACKED_SET(ter.need, m, pick(rng) < 50 ? 0 : pick(rng) * 7);
      PACKED_SET(ter.produced, m, pick(rng) < 50 ? 0 : pick(rng) * 5);
    }
    if (pick(rng) < 10) ter.flags |= TER_FLAG_NOT_REAL;
  }
  for (tagBuilding& b : building) {
    // Free slots stay untouched, so flags and materials are stirred only in records that hold a
    // building.
    if (b.type == NO_BUILDING) continue;
    if (pick(rng) < 30) b.flags = static_cast<int16_t>(b.flags & ~BLDG_FLAG_PAID);
    if (pick(rng) < 15) b.flags = static_cast<int16_t>(b.flags & ~BLDG_FLAG_ON);
    for (int m = 0; m < TOTAL_MATERIALS; ++m) PACKED_SET(b.materials, m, pick(rng) < 50 ? 0 : pick(rng));
  }
  for (int n = pick(rng) % 12; n > 0; --n) {
    PlaceUnitRecord(1 + pick(rng) % 3, pick(rng) % 3, 1 + pick(rng) % 14);
  }
  for (int p = 0; p < 3; ++p) {
    player[p].taxRate = static_cast<int8_t>(pick(rng) % 6);
    player[p].curTechProject = static_cast<int8_t>(pick(rng) % TOTAL_TECHNOLOGIES);
    player[p].techBonus = static_cast<int16_t>(pick(rng) * 3);
    if (pick(rng) < 30) Know(p, TIME_DILATION);
    // Indexes by the project drawn above, so it has to follow that assignment; the investment then
    // belongs to the technology the seat is researching.
    PACKED_SET(technology[player[p].curTechProject].amountInvested, p, pick(rng) * 4);
  }
  // A shuffled permutation names each army slot exactly once. A query that sorted this order for
  // its own use would alter it, and the snapshot would show that.
  std::vector<int32_t> order(ARMY_POOL_SIZE);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  std::copy(order.begin(), order.end(), armySortOrder);
}

TEST(PlayerStats, QueriesLeaveTheGameByteForByte) {
  // The fixed seed repeats the same sequence of draws on every run, so a failing round number can
  // be reproduced.
  std::mt19937 rng(1402);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 80; ++round) {
    RandomState(rng);
    const Snapshot before = Snapshot::Take();
    PLAYER_STATS stats{};
    for (int seat = 0; seat < NUM_SEATS; ++seat) GetPlayerStats(&stats, seat);
    CalcTerritoryProduction(&territory[1 + pick(rng) % world.numTerritories], &stats);
    const Snapshot after = Snapshot::Take();
    // The image comparison comes first because it returns a description of the difference; the raw
    // bytes after it only say equal or not.
    ASSERT_EQ(FirstDifference(before.image, after.image), "") << "round " << round;
    ASSERT_TRUE(before.raw == after.raw) << "round " << round;
  }
}

TEST(PlayerStats, ForecastOfASeat) {
  FixtureWorldOptions options;
  options.territories = {
      {.terrain = 1, .owner = 0, .population = 2500, .morale = 100, .food = 20},
      {.terrain = 1, .owner = 0, .population = 400, .morale = 100},
      {.terrain = 1, .owner = 1, .population = 900, .morale = 100},
  };
  BuildFixtureWorld(options);
  SeatPlayers(2);
  for (int t = 1; t <= 3; ++t) {
    ReadyTerritory(t, territory[t].owner, territory[t].population);
    // Stock follows the material's index, and seat 0 owns two of the three territories. The 60
    // wood expected below is therefore 30 from each.
    for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 10 * m);
  }
  SetCredits(0, 777);
  player[0].taxRate = 3;
  PlaceBuildingRecord(1, HOUSING, 0);
  tagBuilding* lab = PlaceBuildingRecord(1, RESEARCH1, 14);
  SetWorkers(lab, 1, 3);
  // An unpaid building still owes part of its price.
  tagBuilding* site = PlaceBuildingRecord(2, FACTORY2, 14, 50);
  site->flags = static_cast<int16_t>(site->flags & ~BLDG_FLAG_PAID);
  COST price{};
  GetBuildingCost(&player[0], FACTORY2, 1, &price);
  // These two preconditions keep the later figures meaningful: some electronics must still be owed
  // after the 4 collected, and wood must not be asked for at all.
  ASSERT_GT(price.materials[ELECTRONICS], 4);
  ASSERT_EQ(price.materials[WOOD], 0);
  PACKED_SET(site->materials, ELECTRONICS, 4);
  PACKED_SET(site->materials, WOOD, 4);  // more than the price asks
  PACKED_SET(site->materials, STEEL, 2);  // worth 10 of the metal the price asks
  for (int i = 0; i < 3; ++i) PlaceUnitRecord(1, 0, INFANTRY1);  // upkeep 12, eat 3
  player[0].curTechProject = 5;
  player[0].techBonus = 1;  // stale: the forecast must not use it

  PLAYER_STATS stats{};
  const int eta = GetPlayerStats(&stats, 0);
  EXPECT_EQ(stats.numTerritories, 2);
  EXPECT_EQ(stats.population, 2900);
  EXPECT_EQ(stats.taxes, 50 + 20);
  EXPECT_EQ(stats.materials[CREDITS], 777);
  EXPECT_EQ(stats.materials[WOOD], 60);
  EXPECT_GT(stats.researchAmount, 0);
  // The forecast is the turn's change, so the 777 already in the treasury is not in it. The 12 is
  // upkeep for three squads at 4 each.
  EXPECT_EQ(stats.newMaterials[CREDITS], stats.taxes + stats.trade - 12);
  EXPECT_EQ(stats.newMaterials[ELECTRONICS], -(price.materials[ELECTRONICS] - 4));
  // Overpayment is not credited: the 4 wood collected against a price of 0 gives 0, not a gain of
  // 4.
  EXPECT_EQ(stats.newMaterials[WOOD], 0);
  // Metals are owed as one sum, charged to iron. Each steel counts as 5, so the 2 collected take
  // 10 off.
  EXPECT_EQ(stats.newMaterials[IRON], -(CalcCollectedMetals(price.materials) - 10));
  // The steel paid toward the metal is not counted a second time as a surplus of steel.
  ASSERT_EQ(price.materials[STEEL], 0);
  EXPECT_EQ(stats.newMaterials[STEEL], 0);
  EXPECT_EQ(stats.researchProject, 5);
  EXPECT_EQ(stats.techBonus, 0);
  EXPECT_EQ(eta, ResearchETAAtRate(&player[0], 5, stats.researchAmount));
  EXPECT_EQ(stats.researchETA, eta);
  // The record still holds the stale 1 while the statistics report 0, so the bonus was worked out
  // afresh and not written back.
  EXPECT_EQ(ByValue(player[0].techBonus), 1);
  // Nothing grows food here: the colonists' 25 + 4 and the squads' 3.
  EXPECT_EQ(stats.newMaterials[FOOD], -(25 + 4 + 3) - (price.materials[FOOD] - 0));

  // Time dilation: a bonus for every populated territory and the treasury.
  Know(0, TIME_DILATION);
  PLAYER_STATS dilated{};
  GetPlayerStats(&dilated, 0);
  // The 200 is 100 for each of the seat's two populated territories.
  EXPECT_EQ(dilated.newMaterials[FOOD], stats.newMaterials[FOOD] + 200);
  EXPECT_EQ(dilated.newMaterials[ANTI_MATTER_PODS], stats.newMaterials[ANTI_MATTER_PODS] + 200);
  EXPECT_EQ(dilated.newMaterials[WOOD], stats.newMaterials[WOOD]);
  EXPECT_EQ(dilated.newMaterials[CREDITS], stats.newMaterials[CREDITS] + 250);

  // A seat that is no seat gets empty statistics.
  EXPECT_EQ(GetPlayerStats(&stats, 9), -1);
  // The same structure held 2 territories from the earlier call, so 0 here shows that a refused
  // seat clears it.
  EXPECT_EQ(stats.numTerritories, 0);
}

}  // namespace player_stats_test
