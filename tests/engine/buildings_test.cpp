/*
 * Exercises building placement, the record pool, construction, prices and demolition on a small
 * fixture world. A settlement is a grid of 36 tiles, 6 to a row, and a building is anchored at its
 * bottom left tile, which alone holds the reference to its pool record; the other covered tiles
 * carry marks. The tests therefore compare three views that must agree: the tiles, the used and
 * free lists, and the events caught through a hook. Reset must run before each independent case,
 * and tests of paid construction set an owner and hand over the price first.
 */
#include "engine/economy/buildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/labour.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/globals.h"
#include "screens/event_log.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"

namespace buildings_test {

constexpr int kLand1 = 1;  // neighbours: 2
constexpr int kLand3 = 3;  // neighbours: 2 and the sea
constexpr int kSea = 4;

// One call of the log hook. The two arguments that the hook leaves unnamed are dropped; the last
// two are kept as culprit and other.
struct LoggedEvent {
  int seat;
  int event;
  intptr_t a;
  intptr_t b;
  intptr_t culprit;
  intptr_t other;
};

class BuildingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh fixture world with an empty pool; seats 0..2 are played, nobody owns land yet.
  void Reset() {
    // Globals are cleared before the fixture world is laid over them. Each seat then gets its own
    // number as its race, so a test can tell from a race which seat it came from.
    ResetGameState();
    BuildFixtureWorld();
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(p);
      player[p].controller = p < 3 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_EMPTY;
    }
    numPlayers = 3;
    // A fixed seed makes the game's draws the same in each run. Tests that study the draws seed
    // again after Reset.
    MySrand(1234);
    events.clear();
    // The hook captures this fixture, so events land in the vector of the running test. The vector
    // is emptied first, and so event counts start at 0 after each Reset.
    gameHooks.logEvent = [this](int seat, int event, intptr_t a, intptr_t b, intptr_t, intptr_t,
                                intptr_t x1, intptr_t x2) {
      events.push_back({seat, event, a, b, x1, x2});
    };
  }

  static tagTer* T(int n) { return &territory[n]; }
  // Hands seat what a new building of type in territory n costs it (credits to the seat,
  // materials to n, the technology), so that the payment leaves both as they were.
  static void GivePrice(int seat, int n, int type) {
    COST cost;
    // The price of a City Center depends on how many cities the seat already has, so call this
    // directly before the construction it pays for and not for several buildings in advance.
    GetBuildingCost(&player[seat], type, territory[n].baseTerrain, &cost);
    PACKED_SET(player[seat].materials, CREDITS,
               PACKED_GET(player[seat].materials, CREDITS) + cost.materials[CREDITS]);
    for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(territory[n].materials, m, PACKED_GET(territory[n].materials, m) + cost.materials[m]);
    }
    // whoKnows holds one bit for each seat, so seat 2 is bit value 4. A technology of 0 means that
    // the building needs none.
    if (cost.tech != 0) technology[cost.tech].whoKnows |= static_cast<int16_t>(1 << seat);
  }
  static void Own(int n, int seat) {
    territory[n].owner = static_cast<int8_t>(seat);
    // The population matters for automatic construction, which passes over a territory with nobody
    // in it.
    territory[n].population = 1000;
  }
  // The low byte is the ground itself: 1 is plain land, 5 worthless and 0xFF water. The high byte
  // is the mark of what stands there, so 0x2001 is land under the second tile of a building.
  static uint16_t Ground(int n, int i) {
    return static_cast<uint16_t>(territory[n].settlement[i].groundType);
  }
  static void SetGround(int n, int i, int value) {
    // The tile is copied, changed and written back whole, since a packed record gives no
    // dependable reference to its inner fields. The other two setters work the same way.
    S_TILE tile = territory[n].settlement[i];
    tile.groundType = static_cast<int16_t>(value);
    territory[n].settlement[i] = tile;
  }
  static void SetRoads(int n, int i, int roads) {
    S_TILE tile = territory[n].settlement[i];
    tile.roads = static_cast<int8_t>(roads);
    territory[n].settlement[i] = tile;
  }
  static void SetBonus(int n, int i, int bonus) {
    S_TILE tile = territory[n].settlement[i];
    tile.bonus = static_cast<int8_t>(bonus);
    territory[n].settlement[i] = tile;
  }
  // Packed records: read their arrays by value.
  static int32_t Stock(int n, int material) { return PACKED_GET(territory[n].materials, material); }
  static int32_t SeatCredits(int seat) { return PACKED_GET(player[seat].materials, CREDITS); }
  static int Roads(int n, int i) { return static_cast<uint8_t>(territory[n].settlement[i].roads); }
  static bool HasRef(int n, int i) { return !territory[n].settlement[i].building.IsNull(); }
  // Takes a new identifier from the counter even if CreateBuilding then refuses the site and
  // returns null. Unlike _StartConstruction it needs neither an owner nor a payment.
  static tagBuilding* Create(int n, int type, int where) {
    return CreateBuilding(T(n), type, static_cast<int16_t>(GetGlobalID()),
                          static_cast<int16_t>(where));
  }

  static int ListLength(const tagBuilding* head) {
    int n = 0;
    // The bound ends the walk if a broken link makes the list circular; the result is then
    // BUILDING_POOL_SIZE + 1, which no correct list can have.
    for (const tagBuilding* b = head; b != nullptr && n <= BUILDING_POOL_SIZE;
         b = ResolveBuilding(b->nextBuilding)) {
      ++n;
    }
    return n;
  }

  // Both lists are well formed, disjoint and together hold every record once; the used list
  // holds exactly the given records.
  static void ExpectPoolConsistent(const std::set<const tagBuilding*>& live) {
    // One set serves both lists, so a record that is in both, or twice in one, fails the insert.
    // That also stops the walk on a circular list. A failed ASSERT leaves this helper but not the
    // calling test.
    std::set<const tagBuilding*> seen;
    for (tagBuilding* head : {freeBuildings, usedBuildings}) {
      const tagBuilding* prev = nullptr;
      for (const tagBuilding* b = head; b != nullptr; b = ResolveBuilding(b->nextBuilding)) {
        ASSERT_TRUE(seen.insert(b).second) << "record linked twice";
        ASSERT_EQ(ResolveBuilding(b->prevBuilding), prev) << "broken back link";
        const bool inUsed = head == usedBuildings;
        // A record must be in the used list exactly when the caller counts it as live, so a leaked
        // record and one freed too early both fail here.
        ASSERT_EQ(live.count(b) == 1, inUsed);
        prev = b;
      }
    }
    // The lists were shown to be disjoint, so this total proves that no record dropped out of
    // both.
    EXPECT_EQ(seen.size(), static_cast<size_t>(BUILDING_POOL_SIZE));
  }

  std::vector<LoggedEvent> events;
};

// --- placement and marks ------------------------------------------------------------------------

TEST_F(BuildingsTest, TwoByTwoBuildingMarksItsFourTilesAndDeletingClearsThem) {
  // Placed by hand: creating a building also lays the settlement roads anew.
  for (int i : {8, 9, 14, 15, 20}) SetRoads(kLand1, i, 0x0F);
  tagBuilding* farm = AllocBuilding();
  ASSERT_NE(farm, nullptr);
  InitBuilding(T(kLand1), farm, FARMBLDG1, 14, 0);
  MarkBuildingLocation(T(kLand1), farm, 14, BuildingSize(FARMBLDG1));

  // Tile 14 is row 2, column 2. The high digit numbers the four tiles: 1 the anchor, 2 the one to
  // its right, 3 above it and 4 above right, each over the ground value 1.
  const std::map<int, int> marks = {{14, 0x1001}, {15, 0x2001}, {8, 0x3001}, {9, 0x4001}};
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const auto it = marks.find(i);
    EXPECT_EQ(Ground(kLand1, i), it == marks.end() ? 0x0001 : it->second) << "tile " << i;
    EXPECT_EQ(HasRef(kLand1, i), i == 14) << "only the anchor names the building, tile " << i;
  }
  EXPECT_EQ(BuildingAt(T(kLand1), 14), farm);
  // No road runs through the building; the roads next to it stay.
  EXPECT_EQ(Roads(kLand1, 15), 0);
  EXPECT_EQ(Roads(kLand1, 9), 0x0B);
  EXPECT_EQ(Roads(kLand1, 14), 0x0D);
  EXPECT_EQ(Roads(kLand1, 8), 0x0F);
  EXPECT_EQ(Roads(kLand1, 20), 0x0F);

  EXPECT_EQ(_DeleteBuilding(T(kLand1), 14), 1);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    EXPECT_EQ(Ground(kLand1, i), 0x0001) << "tile " << i;
    EXPECT_FALSE(HasRef(kLand1, i)) << "tile " << i;
  }
  EXPECT_EQ(ListLength(usedBuildings), 0);
  // A second deletion finds no reference on the tile and reports 0, so a caller can repeat it
  // without freeing a record twice.
  EXPECT_EQ(_DeleteBuilding(T(kLand1), 14), 0);
}

TEST_F(BuildingsTest, SeaPlatformMarksItsSitesTakesItsHousingAndLeavesNothingBehind) {
  // Anchored at the bottom left tile 30, the platform covers rows 1..5 and columns 0..4.
  tagBuilding* platform = Create(kSea, SEA_PLATFORM, 30);
  ASSERT_NE(platform, nullptr);
  tagBuilding* housing = BuildingAt(T(kSea), 20);
  ASSERT_NE(housing, nullptr) << "the platform brings a SeaHab on its centre site";
  EXPECT_EQ(housing->type, SEA_HOUSING);

  // The first hex digit is the site's number on the platform and the second is 1 while the site is
  // free. A building on a site turns the mark into 0x32 whatever the number was. Covered tiles
  // that are no site stay 0x00FF, and even the anchor at 30 shows only through its reference.
  const std::map<int, int> marks = {
      {18, 0x11FF}, {32, 0x21FF}, {8, 0x31FF},
      {22, 0x41FF}, {20, 0x32FF},  // centre site, now holding the SeaHab
      {6, 0x60FF},                 // top left corner
  };
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const auto it = marks.find(i);
    EXPECT_EQ(Ground(kSea, i), it == marks.end() ? 0x00FF : it->second) << "tile " << i;
    EXPECT_EQ(HasRef(kSea, i), i == 30 || i == 20) << "tile " << i;
  }

  // Removing the SeaHab gives the centre back its site number.
  EXPECT_EQ(_DeleteBuilding(T(kSea), 20), 1);
  EXPECT_EQ(Ground(kSea, 20), 0x51FF);
  EXPECT_FALSE(HasRef(kSea, 20));
  // With its number back, the centre counts as a free site again, so a platform building may go
  // there.
  EXPECT_EQ(IsLegalBuildSite(T(kSea), SEA_FARM, 20), SITE_LEGAL);

  // Deleting the platform has to clear the site marks and the corner mark as well as its own
  // reference, or later placements would see occupied water.
  EXPECT_EQ(_DeleteBuilding(T(kSea), 30), 1);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    EXPECT_EQ(Ground(kSea, i), 0x00FF) << "tile " << i;
    EXPECT_FALSE(HasRef(kSea, i)) << "tile " << i;
  }
  EXPECT_EQ(ListLength(usedBuildings), 0);
}

TEST_F(BuildingsTest, BuildingOnAnySiteOfThePlatformGetsItsSiteNumberBackWhenDemolished) {
  ASSERT_NE(Create(kSea, SEA_PLATFORM, 30), nullptr);
  const std::map<int, int> sites = {{18, 0x11FF}, {32, 0x21FF}, {8, 0x31FF}, {22, 0x41FF}};
  for (const auto& [site, mark] : sites) {
    ASSERT_NE(Create(kSea, SEA_POWER, site), nullptr) << "site " << site;
    // The mark of a built site is the same for all four, so the tile no longer tells its number.
    // Demolition has to restore it from somewhere else, and a fixed number would fail on three of
    // the four sites.
    EXPECT_EQ(Ground(kSea, site), 0x32FF);
    _DemolishBuilding(nullptr, T(kSea), site, 0);
    EXPECT_EQ(Ground(kSea, site), mark);
    EXPECT_EQ(BuildingAt(T(kSea), site), nullptr);
  }
}

// One question to the site rule with the state it is asked in. A null setup leaves the fixture
// world as Reset made it.
struct SiteCase {
  const char* name;
  std::function<void()> setup;
  int territoryNumber;  // 0 for territory record 0, -1 for null
  int type;
  int where;
  int expected;
};

TEST_F(BuildingsTest, LegalBuildSiteGivesTheFirstReasonThatApplies) {
  // These two return an action instead of acting at once, because the table is built before the
  // loop resets the world for each case. The arguments are captured by value, as they are gone
  // when the action runs.
  const auto create = [](int n, int type, int where) {
    return [=] { ASSERT_NE(Create(n, type, where), nullptr); };
  };
  const auto ground = [](int n, int i, int value) { return [=] { SetGround(n, i, value); }; };
  // Where two reasons apply, the case fixes which one wins: a second City Center at tile 36 is
  // reported before the tile being off the grid, and so is a sea building on land at -1. A 2x2
  // building reaches one row up and one column right, so it fails at 3 (top row) and 11 (last
  // column), while one at 21 reaches up to 15 and so meets the farm anchored at 14.
  const std::vector<SiteCase> cases = {
      {"free land tile", nullptr, kLand1, HOUSING, 0, SITE_LEGAL},
      {"free 2x2 square", nullptr, kLand1, FARMBLDG1, 34, SITE_LEGAL},
      {"tile holds a building", create(kLand1, HOUSING, 14), kLand1, HOUSING, 14, SITE_OCCUPIED},
      {"tile is the top right of a 2x2", create(kLand1, FARMBLDG1, 14), kLand1, HOUSING, 9,
       SITE_OCCUPIED},
      {"2x2 overlaps a 2x2", create(kLand1, FARMBLDG1, 14), kLand1, MINEBLDG1, 21, SITE_OCCUPIED},
      {"water tile", ground(kLand1, 7, 0xFF), kLand1, HOUSING, 7, SITE_WATER},
      {"water under the upper row of a 2x2", ground(kLand1, 8, 0xFF), kLand1, FARMBLDG1, 14,
       SITE_WATER},
      {"worthless tile", ground(kLand1, 7, 5), kLand1, HOUSING, 7, SITE_WORTHLESS},
      {"occupied is found before worthless", ground(kLand1, 15, 0x3005), kLand1, HOUSING, 15,
       SITE_OCCUPIED},
      {"2x2 past the top row", nullptr, kLand1, FARMBLDG1, 3, SITE_OFF_GRID},
      {"2x2 past the right column", nullptr, kLand1, FARMBLDG1, 11, SITE_OFF_GRID},
      {"tile index below the grid", nullptr, kLand1, HOUSING, -1, SITE_OFF_GRID},
      {"tile index past the grid", nullptr, kLand1, HOUSING, 36, SITE_OFF_GRID},
      {"no building type", nullptr, kLand1, NO_BUILDING, 0, SITE_OFF_GRID},
      {"type past the table", nullptr, kLand1, TOTAL_BUILDINGS, 0, SITE_OFF_GRID},
      {"negative type", nullptr, kLand1, -3, 0, SITE_OFF_GRID},
      {"no territory", nullptr, -1, HOUSING, 0, SITE_OFF_GRID},
      {"territory record 0", nullptr, 0, HOUSING, 0, SITE_OFF_GRID},
      {"sea building on land", nullptr, kLand1, SEA_FARM, 0, SITE_SEA_ONLY},
      {"second City Center", create(kLand1, GOVERNMENT, 14), kLand1, GOVERNMENT, 35,
       SITE_SECOND_CITY},
      {"second shrine", create(kLand1, SHRINE, 14), kLand1, HIDDEN_SHRINE, 0, SITE_SECOND_SHRINE},
      {"second Sea Platform", create(kSea, SEA_PLATFORM, 30), kSea, SEA_PLATFORM, 31,
       SITE_SECOND_PLATFORM},
      {"port without a sea neighbour", nullptr, kLand1, PORTBLDG1, 0, SITE_NO_SEA_NEIGHBOUR},
      {"port beside the sea", nullptr, kLand3, PORTBLDG1, 0, SITE_LEGAL},
      {"land building on sea water", nullptr, kSea, HOUSING, 14, SITE_WATER},
      {"Sea Platform on open water", nullptr, kSea, SEA_PLATFORM, 30, SITE_LEGAL},
      {"Kelp Farm on a free platform site", create(kSea, SEA_PLATFORM, 30), kSea, SEA_FARM, 18,
       SITE_LEGAL},
      {"Farm on a free platform site", create(kSea, SEA_PLATFORM, 30), kSea, FARMBLDG1, 18,
       SITE_NOT_FOR_PLATFORM},
      {"Kelp Farm on the platform's open water", create(kSea, SEA_PLATFORM, 30), kSea, SEA_FARM, 24,
       SITE_WATER},
      {"Kelp Farm on dry ground under the platform",
       [] {
         ASSERT_NE(Create(kSea, SEA_PLATFORM, 30), nullptr);
         SetGround(kSea, 24, 1);
       },
       kSea, SEA_FARM, 24, SITE_OCCUPIED},
      {"second City Center anchored off the grid", create(kLand1, GOVERNMENT, 14), kLand1,
       GOVERNMENT, 36, SITE_SECOND_CITY},
      {"sea building on land anchored off the grid", nullptr, kLand1, SEA_FARM, -1, SITE_SEA_ONLY},
      {"sea shrine on the platform's open water", create(kSea, SEA_PLATFORM, 30), kSea, SEA_SHRINE,
       24, SITE_OCCUPIED},
      {"sea shrine beside the platform", create(kSea, SEA_PLATFORM, 30), kSea, SEA_SHRINE, 35,
       SITE_LEGAL},
  };
  for (const SiteCase& c : cases) {
    // The setups change tiles and use up records, so each case needs a fresh world. Reset comes
    // before the setup, which would otherwise be wiped out.
    Reset();
    if (c.setup) c.setup();
    const tagTer* t = c.territoryNumber < 0 ? nullptr : T(c.territoryNumber);
    EXPECT_EQ(IsLegalBuildSite(t, c.type, c.where), c.expected) << c.name;
    // The answers for the whole grid at once are the single tiles' answers.
    int answers[SETTLEMENT_TILES];
    // The grid version must fill the array even for a null territory or a bad type, because each
    // of its 36 entries is read below. Its result says whether at least one is SITE_LEGAL.
    const bool any = BuildSiteAnswers(t, c.type, answers);
    bool anyLegal = false;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      EXPECT_EQ(answers[k], IsLegalBuildSite(t, c.type, k)) << c.name << ", tile " << k;
      anyLegal = anyLegal || answers[k] == SITE_LEGAL;
    }
    EXPECT_EQ(any, anyLegal) << c.name;
  }
}

// --- choosing a site ----------------------------------------------------------------------------

TEST_F(BuildingsTest, ConstructionSiteTakesTheMostCentralTileAndAvoidsBonuses) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    int territoryNumber;
    int type;
    int expected;
  };
  // Tiles are tried from the centre outwards, 14 first, 15 next and 35 last. With a bonus on 9, a
  // 2x2 at 14 covers 14, 15, 8 and 9, and one at 15 covers 9 too, so 20 is taken. A platform needs
  // five rows and columns: anchored at 25, row 4 and column 1, it just fits into rows 0 to 4 and
  // columns 1 to 5.
  const std::vector<Case> cases = {
      {"centre first", nullptr, kLand1, HOUSING, 14},
      {"a bonus tile is passed over", [] { SetBonus(kLand1, 14, 1); }, kLand1, HOUSING, 15},
      {"a 2x2 avoids covering a bonus", [] { SetBonus(kLand1, 9, 1); }, kLand1, FARMBLDG1, 20},
      {"bonus everywhere: the last legal tile in order",
       [] {
         for (int i = 0; i < SETTLEMENT_TILES; ++i) SetBonus(kLand1, i, 1);
       },
       kLand1, HOUSING, 35},
      {"no legal tile",
       [] {
         for (int i = 0; i < SETTLEMENT_TILES; ++i) SetGround(kLand1, i, 5);
       },
       kLand1, HOUSING, -1},
      {"sea building on land", nullptr, kLand1, SEA_FARM, -1},
      {"land building at sea without a platform", nullptr, kSea, HOUSING, -1},
      {"platform building at sea without a platform", nullptr, kSea, SEA_FARM, -1},
      {"platform needs a 5x5 square", nullptr, kSea, SEA_PLATFORM, 25},
      {"platform building on the platform",
       [] { ASSERT_NE(Create(kSea, SEA_PLATFORM, 30), nullptr); }, kSea, SEA_FARM, 8},
      {"port without a sea neighbour", nullptr, kLand1, PORTBLDG1, -1},
      {"second City Center", [] { ASSERT_NE(Create(kLand1, GOVERNMENT, 34), nullptr); }, kLand1,
       GOVERNMENT, -1},
      {"no such type", nullptr, kLand1, 60, -1},
  };
  for (const Case& c : cases) {
    Reset();
    if (c.setup) c.setup();
    EXPECT_EQ(FindConstructionSite(T(c.territoryNumber), c.type), c.expected) << c.name;
  }
}

TEST_F(BuildingsTest, SeaShrineCornerComesFromOneDrawAndIsNeverATakenTile) {
  // The corner a draw names, when every corner is free.
  const int corners[4] = {0, 5, 30, 35};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Reset();
    MySrand(seed);
    // The expected corner is drawn first and the generator's state noted. After seeding again, the
    // function must give the same corner and leave the same state, which proves that it drew once
    // from the same range. Another number of draws would shift the random events that follow.
    const int expected = corners[MyRandom(4)];
    const uint32_t lo = MyRandLow();
    const uint32_t hi = MyRandHigh();
    MySrand(seed);
    EXPECT_EQ(FindConstructionSite(T(kSea), SEA_SHRINE), expected) << "seed " << seed;
    EXPECT_EQ(MyRandLow(), lo) << "exactly one draw";
    EXPECT_EQ(MyRandHigh(), hi) << "exactly one draw";
  }

  // A platform anchored at 31 covers corner 35 with open water, and corner 30 carries a
  // building mark; corners 0 and 5 are worthless ground, which does not stop a shrine. A taken
  // corner passes the choice on to the next one in order.
  const int chosen[4] = {0, 5, 0, 0};  // by draw: 0, 5, 30 taken -> 35 taken -> 0, 35 taken -> 0
  // Records which draws occurred, since the loop proves the fallback order only if all four
  // starting corners come up.
  std::set<int> draws;
  for (uint32_t k = 1; k <= 40; ++k) {
    const uint32_t seed = k * 2654435761u;  // small seeds alone give only even draws
    Reset();
    // Tile 31 is row 5, column 1, so the platform spans rows 1 to 5 and columns 1 to 5. That
    // includes corner 35 but leaves 0, 5 and 30 uncovered.
    ASSERT_NE(Create(kSea, SEA_PLATFORM, 31), nullptr);
    for (int corner : {0, 5}) SetGround(kSea, corner, 5);
    SetGround(kSea, 30, 0x30FF);
    MySrand(seed);
    const int draw = MyRandom(4);
    // The draw is noted and the generator seeded again, so the function under test meets the same
    // number.
    draws.insert(draw);
    MySrand(seed);
    EXPECT_EQ(FindConstructionSite(T(kSea), SEA_SHRINE), chosen[draw]) << "seed " << seed;
    // The mark in the high byte now makes corners 0 and 5 count as occupied. With 30 and 35
    // already taken, the search must give up with -1 instead of going round for ever.
    for (int corner : {0, 5}) SetGround(kSea, corner, 0x3005);
    MySrand(seed);
    EXPECT_EQ(FindConstructionSite(T(kSea), SEA_SHRINE), -1) << "every corner taken";
  }
  EXPECT_EQ(draws.size(), 4u) << "the seeds reach every corner";

  Reset();
  ASSERT_NE(Create(kSea, SEA_SHRINE, 0), nullptr);
  const uint32_t lo = MyRandLow();
  EXPECT_EQ(FindConstructionSite(T(kSea), SEA_SHRINE), -1) << "one shrine per territory";
  EXPECT_EQ(MyRandLow(), lo) << "no draw when the territory has a shrine";
}

TEST_F(BuildingsTest, FullSettlementMakesRoomByDemolishingTheBestMatchOfTheSameSize) {
  // The buildings are chosen so that size, class and type each matter: housing at 0, a mine at 10,
  // plants at 20 and 31, a plant of the wanted type at 33 and a larger farm at 34.
  Own(kLand1, 0);
  ASSERT_NE(Create(kLand1, HOUSING, 0), nullptr);
  ASSERT_NE(Create(kLand1, MINEBLDG2, 10), nullptr);
  ASSERT_NE(Create(kLand1, POWER1, 20), nullptr);
  ASSERT_NE(Create(kLand1, FARMBLDG1, 34), nullptr);
  ASSERT_NE(Create(kLand1, POWER2, 31), nullptr);
  ASSERT_NE(Create(kLand1, POWER3, 33), nullptr);
  // Every other tile is worthless, and so is the ground under the buildings once they go.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    // Keeps the building mark in the high byte and changes the ground alone to 5, so the buildings
    // stay intact but no tile offers a legal site.
    SetGround(kLand1, i, (Ground(kLand1, i) & 0xFF00) | 5);
  }
  ASSERT_EQ(FindConstructionSite(T(kLand1), POWER3), -1);

  // Same size, not housing and not the new type: the mine first, then the last power plant.
  EXPECT_EQ(MakeRoomForBldg(T(kLand1), POWER3), 1);
  EXPECT_EQ(BuildingAt(T(kLand1), 31), nullptr);
  for (int kept : {0, 10, 20, 33, 34}) EXPECT_NE(BuildingAt(T(kLand1), kept), nullptr) << kept;

  // Nothing of a 2x2 size but the farm of the same type: no room.
  EXPECT_EQ(MakeRoomForBldg(T(kLand1), FARMBLDG1), 0);
  EXPECT_NE(BuildingAt(T(kLand1), 34), nullptr);

  // With a free tile nothing is demolished.
  SetGround(kLand1, 7, 1);
  // The answer is the same 1 as for a demolition, so the caller cannot tell from it whether a
  // building was lost.
  EXPECT_EQ(MakeRoomForBldg(T(kLand1), POWER3), 1);
  EXPECT_NE(BuildingAt(T(kLand1), 20), nullptr);
  EXPECT_EQ(MakeRoomForBldg(nullptr, POWER3), 0);
}

TEST_F(BuildingsTest, AutomaticConstructionGoesToTheFirstPopulatedTerritoryWithASite) {
  Own(1, 0);
  Own(2, 0);
  // Territory 1 would come first, but without people it is passed over. Territory 2 has the
  // default population that Own sets.
  territory[1].population = 0;
  EXPECT_EQ(FindConstructionTerritory(0, HOUSING), T(2));
  EXPECT_EQ(FindConstructionTerritory(0, SEA_FARM), nullptr);
  EXPECT_EQ(FindConstructionTerritory(1, HOUSING), nullptr);

  // AutoStartConstruction pays like an ordinary construction, so the price must be there first.
  // The building then goes to tile 14, the first choice in an empty settlement.
  GivePrice(0, 2, HOUSING);
  tagBuilding* b = AutoStartConstruction(T(2), HOUSING);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->position, 14);
  EXPECT_EQ(b->tNum, 2);
  EXPECT_EQ(AutoStartConstruction(T(2), SEA_FARM), nullptr);
}

// --- the pool -----------------------------------------------------------------------------------

TEST_F(BuildingsTest, PoolNeverHandsOutItsLastRecordAndSurvivesRandomAllocAndFree) {
  // A fixed seed of its own keeps the sequence the same in each run without touching the game's
  // generator.
  std::mt19937 rng(20261216);
  std::vector<tagBuilding*> live;
  // The vector gives a random live record quickly and the set answers whether a record is live.
  // Both must be updated together, or the consistency check would report a fault in the pool that
  // is not there.
  std::set<const tagBuilding*> liveSet;
  int refusals = 0;
  for (int step = 0; step < 12000; ++step) {
    // Phases that mostly allocate and mostly free, so the pool runs full and empty again.
    const bool filling = (step / 3000) % 2 == 0;
    // Steps 0 to 2999 allocate in 8 of 10 cases and steps 3000 to 5999 in 2 of 10, then the two
    // phases repeat. An empty pool forces an allocation, as there is nothing to free.
    const bool alloc = live.empty() || (rng() % 10 < (filling ? 8u : 2u));
    if (alloc) {
      tagBuilding* b = AllocBuilding();
      // With BUILDING_POOL_SIZE - 1 records live one is still free, yet the allocation must return
      // null. Callers therefore see a full pool one record early.
      if (live.size() == BUILDING_POOL_SIZE - 1) {
        ASSERT_EQ(b, nullptr) << "the last free record is kept back";
        ++refusals;
        continue;
      }
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(usedBuildings, b);
      ASSERT_EQ(liveSet.count(b), 0u);
      b->type = HOUSING;  // live records have a type
      live.push_back(b);
      liveSet.insert(b);
    } else {
      const size_t k = rng() % live.size();
      tagBuilding* b = live[k];
      // The last element fills the gap, so removal does not shift the vector. The order of live
      // does not matter because the next record is picked at random.
      live[k] = live.back();
      live.pop_back();
      liveSet.erase(b);
      FreeBuilding(b);
      // A freed record goes to the head of the free list, so the next allocation reuses it first.
      // A reference kept to it may then name a different building, a case tested further down.
      ASSERT_EQ(freeBuildings, b);
      ASSERT_EQ(b->type, 0);
      ASSERT_EQ(b->globalID, 0);
    }
    if (step % 500 == 0) ExpectPoolConsistent(liveSet);
  }
  ExpectPoolConsistent(liveSet);
  EXPECT_GT(refusals, 0) << "the run reached a full pool";

  // After loading, the lists are rebuilt from the types alone, each in descending index order.
  freeBuildings = nullptr;
  usedBuildings = nullptr;
  // The type is what tells a used record from a free one here, which is why each allocated record
  // above was given one. A live record left at type 0 would end up in the free list.
  FixupBuildingArray();
  ExpectPoolConsistent(liveSet);
  for (tagBuilding* head : {freeBuildings, usedBuildings}) {
    for (tagBuilding* b = head; b != nullptr && ResolveBuilding(b->nextBuilding) != nullptr;
         b = ResolveBuilding(b->nextBuilding)) {
      // The records lie in one array, so comparing pointers compares their indexes.
      EXPECT_GT(b, ResolveBuilding(b->nextBuilding));
    }
  }
}

TEST_F(BuildingsTest, BuildingsCreatedAndDeletedAtRandomKeepUniqueIdentifiersAndCleanGrids) {
  std::mt19937 rng(7);
  const int lands[3] = {1, 2, 3};
  // Start close to the end of the 16-bit range so identifiers wrap during the run.
  curGlobalID = 0x1FFF0;
  int created = 0;
  for (int step = 0; step < 1500; ++step) {
    // The list is gathered anew at each step, since the creation or deletion of the step before
    // has changed it.
    std::vector<tagBuilding*> live;
    for (tagBuilding* b = usedBuildings; b != nullptr; b = ResolveBuilding(b->nextBuilding)) {
      live.push_back(b);
    }
    if (live.empty() || rng() % 2 == 0) {
      const int n = lands[rng() % 3];
      const int type = rng() % 3 == 0 ? FARMBLDG1 : HOUSING;
      const int where = static_cast<int>(rng() % SETTLEMENT_TILES);
      int answers[SETTLEMENT_TILES];
      BuildSiteAnswers(T(n), type, answers);
      for (int k = 0; k < SETTLEMENT_TILES; ++k) {
        ASSERT_EQ(answers[k], IsLegalBuildSite(T(n), type, k)) << "step " << step << " tile " << k;
      }
      // A refused site ends the step here. It changed nothing, so the checks below have nothing
      // new to look at.
      if (IsLegalBuildSite(T(n), type, where) != SITE_LEGAL) continue;
      ASSERT_NE(Create(n, type, where), nullptr);
      ++created;
    } else {
      tagBuilding* b = live[rng() % live.size()];
      ASSERT_EQ(_DeleteBuilding(T(b->tNum), b->position), 1);
    }

    // After each change, identifiers must be unique and not 0, and each used record must be found
    // again from its own territory and position. The costlier walk over the whole pool runs once
    // in 100 steps.
    std::set<uint16_t> ids;
    std::set<const tagBuilding*> liveSet;
    for (tagBuilding* b = usedBuildings; b != nullptr; b = ResolveBuilding(b->nextBuilding)) {
      ASSERT_NE(b->globalID, 0);
      ASSERT_TRUE(ids.insert(b->globalID).second) << "identifier in use twice: " << b->globalID;
      ASSERT_EQ(BuildingAt(T(b->tNum), b->position), b);
      liveSet.insert(b);
    }
    if (step % 100 == 0) ExpectPoolConsistent(liveSet);
  }
  EXPECT_GT(created, 300);

  // An identifier that comes round again while its building stands is passed over.
  ASSERT_NE(usedBuildings, nullptr);
  const uint16_t held = usedBuildings->globalID;
  // The next increment gives 0x30000 + held, whose low 16 bits are exactly held. Without a check
  // for identifiers in use, the new building would get the number of a standing one.
  curGlobalID = 0x30000u + held - 1;
  int where = -1;
  for (int i = 0; i < SETTLEMENT_TILES && where < 0; ++i) {
    if (IsLegalBuildSite(T(1), HOUSING, i) == SITE_LEGAL) where = i;
  }
  ASSERT_GE(where, 0);
  tagBuilding* fresh = Create(1, HOUSING, where);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->globalID, held);

  // Deleting everything leaves the fixture's plain grids and an empty used list.
  while (usedBuildings != nullptr) {
    ASSERT_EQ(_DeleteBuilding(T(usedBuildings->tNum), usedBuildings->position), 1);
  }
  for (int n : lands) {
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      EXPECT_EQ(Ground(n, i), 0x0001);
      EXPECT_FALSE(HasRef(n, i));
    }
  }
  EXPECT_EQ(ListLength(freeBuildings), BUILDING_POOL_SIZE);
}

// --- construction -------------------------------------------------------------------------------

TEST_F(BuildingsTest, StartConstructionBuildsForTheOwnerAndRefusesWhatItCannotPlace) {
  Own(kLand3, 1);
  // The seat gets exactly the price, so the construction can be paid and no surplus hides a wrong
  // payment.
  GivePrice(1, kLand3, FACTORY1);
  // The identifier comes from the caller and is not drawn here, so the record must carry 0x1234
  // unchanged.
  tagBuilding* b = _StartConstruction(T(kLand3), FACTORY1, 14, 0x1234);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->globalID, 0x1234);
  EXPECT_EQ(b->type, FACTORY1);
  EXPECT_EQ(b->buildingClass, CLASS_FACTORY);
  EXPECT_EQ(b->laborToComplete, 100);
  EXPECT_EQ(b->flags, BLDG_FLAG_ON | BLDG_FLAG_PAID);
  EXPECT_EQ(b->tNum, kLand3);
  // Tile 15 carries the second mark because the factory covers 2x2 tiles from its anchor at 14.
  EXPECT_EQ(Ground(kLand3, 15), 0x2001);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].seat, 1);
  EXPECT_EQ(events[0].event, E_BUILD_START);
  // The event passes the building's name as a pointer inside an integer, so it is cast back before
  // the text is compared.
  EXPECT_STREQ(reinterpret_cast<const char*>(events[0].a), "Factory");

  // A port sends its ships to the neighbouring sea.
  GivePrice(1, kLand3, PORTBLDG1);
  ASSERT_NE(_StartConstruction(T(kLand3), PORTBLDG1, 0, 2), nullptr);
  EXPECT_EQ(territory[kLand3].port, kSea);

  // Nothing is left half done by a refusal.
  const auto before = territory[kLand3];
  EXPECT_EQ(_StartConstruction(T(kLand3), HOUSING, 14, 3), nullptr) << "occupied";
  EXPECT_EQ(_StartConstruction(T(kLand1), HOUSING, 14, 3), nullptr) << "unowned territory";
  EXPECT_EQ(_StartConstruction(T(kLand3), 99, 14, 3), nullptr);
  EXPECT_EQ(_StartConstruction(T(kLand3), HOUSING, 40, 3), nullptr);
  EXPECT_EQ(_StartConstruction(nullptr, HOUSING, 0, 3), nullptr);
  territory[kLand1].owner = 9;  // a stray owner byte is nobody
  EXPECT_EQ(_StartConstruction(T(kLand1), HOUSING, 0, 3), nullptr);
  EXPECT_EQ(std::memcmp(&before, &territory[kLand3], sizeof before), 0);
  EXPECT_EQ(ListLength(usedBuildings), 2);

  // A full pool refuses cleanly.
  while (AllocBuilding() != nullptr) {
  }
  EXPECT_EQ(_StartConstruction(T(kLand3), HOUSING, 35, 4), nullptr);
  EXPECT_EQ(Ground(kLand3, 35), 0x0001);
}

TEST_F(BuildingsTest, IdleWorkersMoveIntoANewConstructionOnlyForAHumanOwner) {
  // Seat 0 has race 0 after Reset, so the entry saved here is the one the loop overwrites. It is
  // put back after the loop because the table is shared with whatever runs next.
  const int16_t savedRoom = ability[HOUSING_ABILITY_ROW][0];
  for (const int controller : {CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER}) {
    Reset();
    player[0].controller = static_cast<int8_t>(controller);
    Own(kLand1, 0);
    territory[kLand1].morale = 100;
    ability[HOUSING_ABILITY_ROW][player[0].race] = 100;
    ASSERT_NE(Create(kLand1, HOUSING3, 0), nullptr);
    // Workers must exist before the construction starts. Without them, a total of 0 for the
    // computer player would prove nothing.
    ASSERT_GT(CountHousingLabor(T(kLand1)), 0) << "the people live in the housing";
    GivePrice(0, kLand1, FACTORY1);
    tagBuilding* b = _StartConstruction(T(kLand1), FACTORY1, 14, 9);
    ASSERT_NE(b, nullptr);
    // The construction task is open for both kinds of owner; what differs is whether the idle
    // workers are put on it.
    EXPECT_EQ(b->availableTasks[0], CONSTRUCTION);
    if (controller == CONTROLLER_LOCAL_HUMAN) {
      EXPECT_GT(TotalLabor(b), 0);
    } else {
      EXPECT_EQ(TotalLabor(b), 0) << "a computer player places its workers itself";
    }
  }
  ability[HOUSING_ABILITY_ROW][0] = savedRoom;
}

TEST_F(BuildingsTest, CreateBuildingFindsASiteOrRefusesATakenOne) {
  // Seat 4 has race 4, so a whoBuilt of 4 shows that the style came from this seat and not from a
  // zeroed field.
  localHumanPlayer = 4;
  // A position of -1 lets the function choose the site, which is the centre tile in an empty
  // settlement. The building is finished at once, with 0 labour left, where a started factory had
  // 100.
  tagBuilding* first = CreateBuilding(T(kLand1), HOUSING, 5, -1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->position, 14);
  EXPECT_EQ(first->laborToComplete, 0);
  EXPECT_EQ(first->flags, BLDG_FLAG_ON | BLDG_FLAG_PAID);
  EXPECT_EQ(first->whoBuilt, player[localHumanPlayer].race) << "unowned: the local style";
  // A tile that was named is not swapped for another one: if it is taken, the call fails although
  // the settlement has free tiles.
  EXPECT_EQ(CreateBuilding(T(kLand1), HOUSING, 6, 14), nullptr) << "taken tile";
  EXPECT_EQ(BuildingAt(T(kLand1), 14), first);
  EXPECT_EQ(CreateBuilding(T(kLand1), SEA_FARM, 7, -1), nullptr);
  EXPECT_EQ(CreateBuilding(&territory[0], HOUSING, 7, -1), nullptr);
}

TEST_F(BuildingsTest, ShipsOfAPortGoToTheOwnersSeaOrElseTheBestNeighbour) {
  // A second sea territory beside land territory 3.
  constexpr int kSea2 = 5;
  // The copy brings along the number and neighbours of the first sea, so both are corrected. Land
  // territory 3 must then list the new sea, and numTerritories must reach 5 to include it.
  territory[kSea2] = territory[kSea];
  territory[kSea2].tNum = kSea2;
  std::memset(territory[kSea2].connections, 0, sizeof territory[kSea2].connections);
  AddConnection(territory[kLand3], kSea2);
  world.numTerritories = kSea2;
  Own(kLand3, 0);

  struct Case {
    const char* name;
    int seaOwner;
    int sea2Owner;
    int expected;
  };
  // An own sea ranks above an unowned one and that above an enemy's. Within a rank the first
  // neighbour wins, which is why two enemy seas still give the first one and not 0.
  const std::vector<Case> cases = {
      {"both unowned: the first", -1, -1, kSea},
      {"an enemy sea loses to an unowned one", 1, -1, kSea2},
      {"the owner's own sea is taken at once", 1, 0, kSea2},
      {"the owner's first sea wins", 0, 0, kSea},
      {"two enemy seas: the first", 1, 2, kSea},
  };
  for (const Case& c : cases) {
    territory[kSea].owner = static_cast<int8_t>(c.seaOwner);
    territory[kSea2].owner = static_cast<int8_t>(c.sea2Owner);
    EXPECT_EQ(FindLegalShipSite(T(kLand3)), c.expected) << c.name;
  }
  // Each sea is ruled out by a different test, the first by its flag and the second by having no
  // tiles. A 0 means that no sea was found, and record 0 is not a territory.
  territory[kSea].flags |= TER_FLAG_NOT_REAL;
  territory[kSea2].numTiles = 0;
  EXPECT_EQ(FindLegalShipSite(T(kLand3)), 0) << "no real sea beside it";
  EXPECT_EQ(FindLegalShipSite(T(kLand1)), 0) << "inland";
}

// --- prices and upgrades ------------------------------------------------------------------------

TEST_F(BuildingsTest, CityCentersCostMoreForEachCityTheOwnerHas) {
  // Copies the price into a vector so that the whole row is compared at once and an entry that
  // should be 0 is checked too.
  const auto price = [](int seat) {
    COST cost;
    GetBuildingCost(&player[seat], GOVERNMENT, 1, &cost);
    return std::vector<int32_t>(cost.materials, cost.materials + TOTAL_MATERIALS);
  };
  // First city: half the credits, the rest of the row as it is.
  EXPECT_EQ(price(0), (std::vector<int32_t>{250, 0, 50, 0, 250, 0, 0, 0, 0, 0, 0}));

  Own(1, 0);
  Own(2, 0);
  // Seat 1 owns land but no City Center. Its price must stay that of a first city, since cities
  // count and not territories.
  Own(3, 1);
  GivePrice(0, 1, GOVERNMENT);
  ASSERT_NE(_StartConstruction(T(1), GOVERNMENT, 14, 1), nullptr);
  // The price is worked out again because the first city now stands and the second costs more than
  // the first did.
  GivePrice(0, 2, GOVERNMENT);
  tagBuilding* second = _StartConstruction(T(2), GOVERNMENT, 14, 2);
  ASSERT_NE(second, nullptr);
  // Cities are numbered from 0 for each owner, so the second one has number 1.
  EXPECT_EQ(second->cityNum, 1);
  EXPECT_EQ(NumCities(0), 2);
  EXPECT_EQ(NumCities(1), 0);
  EXPECT_EQ(NumCities(-1), 0);
  EXPECT_EQ(NumCities(NUM_SEATS), 0);
  // With two standing, every entry of the row doubles.
  EXPECT_EQ(price(0), (std::vector<int32_t>{1000, 0, 100, 0, 500, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(price(1), (std::vector<int32_t>{250, 0, 50, 0, 250, 0, 0, 0, 0, 0, 0}));

  COST cost;
  // Prices the city by its own number and not by the next one to build. With number 1 it costs 500
  // credits, between the 250 of a first city and the 1000 asked for a third.
  GetCityCost(second, &cost);
  EXPECT_EQ(cost.materials[CREDITS], 500);
  EXPECT_EQ(cost.labor, 600);
}

TEST_F(BuildingsTest, UpgradeFollowsTheChainsAndTheOwnersTechnology) {
  struct Case {
    int type;
    int known;  // technology the owner knows, 0 none
    int expected;
  };
  // Sea buildings stand on a platform in the sea territory, the others in a coastal land one.
  const std::vector<Case> cases = {
      {HOUSING, 0, 3 * (50 - 10)},
      {HOUSING3, 0, -1},
      {FARMBLDG1, 0, -1},  // the Hydroponic Farm needs a technology
      {FARMBLDG1, SYNTHETIC_FERTILIZER, 3 * (150 - 75)},
      {FACTORY3, METAL_REPLICATION, -1},
      {SEA_TVG_BLDG, ELECTROSTATIC_GENERATORS, -1},
      {HOSPITAL, 0, -1},  // the next type is of another class
      {CULTURE2, ENDURIUM_TECH, -1},
      {CULTURE1, 0, 3 * (250 - 100)},
      {FORTBLDG1, FLAK, -1},
      {SHRINE, 0, -1},
      {PORTBLDG1, SHOCKWAVE_PROJECTOR, 3 * (250 - 150)},
  };
  for (const Case& c : cases) {
    Reset();
    // A port needs a sea beside it, so the land cases use territory 3. Sea buildings need the
    // platform created below before a site can be found for them.
    const int n = CanBuildOnlyOnSea(c.type) ? kSea : kLand3;
    Own(n, 2);
    if (n == kSea) {
      ASSERT_NE(Create(kSea, SEA_PLATFORM, 30), nullptr);
    }
    // Sets the bit of seat 2, the owner in this test. The whole field is replaced, so no other
    // seat knows the technology.
    if (c.known != 0) technology[c.known].whoKnows = 1 << 2;
    tagBuilding* b = CreateBuilding(T(n), c.type, 1, -1);
    ASSERT_NE(b, nullptr) << "type " << c.type;
    EXPECT_EQ(UpgradeCost(b), c.expected) << "type " << c.type;
    // The two functions must agree: a cost of 0 or more means that the upgrade is possible.
    EXPECT_EQ(CanUpgradeBuilding(b), c.expected >= 0 ? 1 : 0) << "type " << c.type;
  }
  // Nobody to upgrade for in an unowned territory.
  Reset();
  tagBuilding* b = CreateBuilding(T(kLand1), HOUSING, 1, -1);
  EXPECT_EQ(UpgradeCost(b), -1);
  EXPECT_EQ(UpgradeCost(nullptr), -1);
}

// --- demolition ---------------------------------------------------------------------------------

TEST_F(BuildingsTest, DemolishingRefundsHalfThePriceOrHalfOfWhatWasCollected) {
  Own(kLand1, 0);
  GivePrice(0, kLand1, FACTORY1);
  ASSERT_NE(_StartConstruction(T(kLand1), FACTORY1, 14, 1), nullptr);
  _DemolishBuilding(&player[0], T(kLand1), 14, 0);
  // GivePrice and the payment cancel out, so the stocks are 0 before the demolition and show the
  // refund alone. The factory cost 100 credits and 50 iron, hence 50 and 25.
  EXPECT_EQ(SeatCredits(0), 50);
  EXPECT_EQ(Stock(kLand1, IRON), 25);
  EXPECT_EQ(Stock(kLand1, CREDITS), 0) << "credits go to the seat";
  EXPECT_EQ(BuildingAt(T(kLand1), 14), nullptr);
  EXPECT_EQ(Ground(kLand1, 15), 0x0001);

  GivePrice(0, kLand1, FARMBLDG2);
  tagBuilding* b = _StartConstruction(T(kLand1), FARMBLDG2, 14, 2);
  ASSERT_NE(b, nullptr);
  // Without this flag the building counts as not yet paid, and the refund is based on what it has
  // collected instead of on its price.
  b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_PAID);
  // The entries are credits 41, wood 21 and iron 7. Odd numbers show the rounding: half of each is
  // rounded down to 20, 10 and 3, added to what the first refund left.
  int32_t collected[TOTAL_MATERIALS] = {41, 0, 0, 21, 7};
  std::memcpy(b->materials, collected, sizeof collected);
  _DemolishBuilding(&player[0], T(kLand1), 14, 0);
  EXPECT_EQ(SeatCredits(0), 50 + 20);
  EXPECT_EQ(Stock(kLand1, WOOD), 10);
  EXPECT_EQ(Stock(kLand1, IRON), 25 + 3);
}

TEST_F(BuildingsTest, DemolishedShrineIsRecordedInPlayAndPenalisedAfterCombat) {
  // In the scenario editor a shrine comes and goes without a trace.
  worldGen = 1;
  ASSERT_NE(CreateBuilding(T(kLand1), SHRINE, 1, 14), nullptr);
  EXPECT_NE(territory[kLand1].flags & TER_FLAG_TREASURE, 0);
  _DemolishBuilding(nullptr, T(kLand1), 14, 0);
  EXPECT_EQ(territory[kLand1].flags & TER_FLAG_TREASURE, 0);
  EXPECT_EQ(numDemolishedShrine, 0);
  EXPECT_EQ(Stock(kLand1, WOOD), 0);

  Reset();
  Own(1, 0);
  Own(2, 0);
  Own(3, 1);
  territory[1].morale = 15;
  territory[2].morale = 50;
  territory[3].morale = 50;
  ASSERT_NE(CreateBuilding(T(1), SHRINE, 1, 14), nullptr);
  _DemolishBuilding(&player[0], T(1), 14, 0);
  ASSERT_EQ(numDemolishedShrine, 1);
  EXPECT_EQ(DemolishedShrines[0].pNum, 0);
  EXPECT_EQ(DemolishedShrines[0].t, T(1));
  // Creating and demolishing the shrine may log events of their own. Dropping them lets the count
  // below cover the penalty alone.
  events.clear();

  PenalizeShrineDemolisher();
  // Each territory of the demolisher loses 20 morale: 50 becomes 30, while 15 stops at 0 instead
  // of going negative. Seat 1's territory keeps its 50.
  EXPECT_EQ(territory[1].morale, 0);
  EXPECT_EQ(territory[2].morale, 30);
  EXPECT_EQ(territory[3].morale, 50);
  EXPECT_EQ(ScoreArray[0].chNumDestroyedShrines, 1);
  EXPECT_EQ(ScoreArray[1].chNumDestroyedShrines, 0);
  // Each seat hears of it once, unplayed seats included. The culprit's own event comes first and
  // carries the territory as a pointer; the others carry the name of the culprit's race.
  ASSERT_EQ(events.size(), static_cast<size_t>(NUM_SEATS));
  EXPECT_EQ(events[0].seat, 0);
  EXPECT_EQ(events[0].event, E_WE_KILL_SHRINE);
  EXPECT_EQ(events[0].a, reinterpret_cast<intptr_t>(T(1)));
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].event, E_OTHER_KILL_SHRINE);
    EXPECT_NE(events[i].seat, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(events[i].a), raceNames[0]);
    EXPECT_EQ(events[i].culprit, 0);
    EXPECT_EQ(events[i].other, 1);
  }

  // The list holds ten a turn; a demolition in an unowned territory names no culprit.
  numDemolishedShrine = MAX_DEMOLISHED_SHRINES;
  FlagShrineDestruction(&player[1], T(2));
  EXPECT_EQ(numDemolishedShrine, MAX_DEMOLISHED_SHRINES);
  numDemolishedShrine = 0;
  FlagShrineDestruction(nullptr, T(2));
  EXPECT_EQ(numDemolishedShrine, 0);
}

TEST_F(BuildingsTest, StaleOrForeignBuildingReferenceCountsAsNoBuilding) {
  Own(kLand1, 0);
  tagBuilding* farm = Create(kLand1, FARMBLDG1, 14);
  ASSERT_NE(farm, nullptr);
  // Saved before the deletion, which clears the reference on the tile but cannot clear copies held
  // elsewhere.
  const BuildingRef stale = territory[kLand1].settlement[14].building;
  ASSERT_EQ(_DeleteBuilding(T(kLand1), 14), 1);

  // The freed record is reused by a building of another territory; the old reference is put
  // back on the first territory's tile as a broken saved game or a bug would leave it.
  tagBuilding* other = Create(2, HOUSING, 14);
  // The pool hands out the record freed last, so the stale reference now names a live building.
  // Without this the rest of the test would only look at a free record.
  ASSERT_EQ(other, farm);
  S_TILE tile = territory[kLand1].settlement[14];
  tile.building = stale;
  territory[kLand1].settlement[14] = tile;

  // The record's position, 14, fits the tile, so the territory number is what gives it away: the
  // record says 2 and the tile belongs to 1. Each function that looks a building up must treat the
  // tile as empty.
  EXPECT_EQ(BuildingAt(T(kLand1), 14), nullptr);
  EXPECT_EQ(FindBuilding(T(kLand1), CLASS_HOUSING, 0), -1);
  EXPECT_EQ(CountBuildingType(T(kLand1), HOUSING), 0);
  EXPECT_EQ(_DeleteBuilding(T(kLand1), 14), 0);
  _DemolishBuilding(&player[0], T(kLand1), 14, 0);
  EXPECT_EQ(BuildingAt(T(2), 14), other) << "the other territory's building is untouched";
  // Had the demolition followed the reference, it would have removed the other territory's housing
  // and perhaps credited a refund to seat 0.
  EXPECT_EQ(SeatCredits(0), 0);

  // Nor does a reference copied onto a tile that is not the building's anchor.
  S_TILE copy = territory[2].settlement[20];
  copy.building = territory[2].settlement[14].building;
  territory[2].settlement[20] = copy;
  EXPECT_EQ(BuildingAt(T(2), 20), nullptr);
  EXPECT_EQ(CountBuildingType(T(2), HOUSING), 1);

  // A reference past the pool names nothing either.
  tile.building = BuildingRef{BUILDING_POOL_SIZE + 5};
  territory[kLand1].settlement[14] = tile;
  EXPECT_EQ(BuildingAt(T(kLand1), 14), nullptr);
  EXPECT_EQ(_DeleteBuilding(T(kLand1), 14), 0);
}

TEST_F(BuildingsTest, OnlyTheStartOfRecords1To111IsATerritory) {
  // A byte pointer allows addresses that do not fall on the start of a record. They lie inside the
  // table, so a check of the bounds alone would accept them.
  const auto* bytes = reinterpret_cast<const unsigned char*>(territory);
  struct PointerCase {
    const char* name;
    const tagTer* t;
    bool expected;
  };
  const PointerCase cases[] = {
      {"null", nullptr, false},
      {"record 0", &territory[0], false},
      {"record 1", &territory[1], true},
      {"last record", &territory[NUM_TERRITORY_RECORDS - 1], true},
      {"one past the table", territory + NUM_TERRITORY_RECORDS, false},
      {"inside record 1",
       reinterpret_cast<const tagTer*>(bytes + sizeof(tagTer) + sizeof(tagTer) / 2), false},
      {"one byte before record 1", reinterpret_cast<const tagTer*>(bytes + sizeof(tagTer) - 1),
       false},
  };
  for (const PointerCase& c : cases) EXPECT_EQ(IsTerritoryRecord(c.t), c.expected) << c.name;

  // A building reference counts only on a territory record and on the tile it was put on.
  tagBuilding* house = Create(kLand1, HOUSING, 14);
  ASSERT_NE(house, nullptr);
  for (int where : {-1, 36, 1000}) EXPECT_EQ(BuildingAt(T(kLand1), where), nullptr) << where;
  S_TILE tile = territory[0].settlement[14];
  tile.building = territory[kLand1].settlement[14].building;
  territory[0].settlement[14] = tile;
  // Record 0 now has the building's territory number and the right tile. What remains to reject it
  // is the rule that record 0 is no territory.
  territory[0].tNum = kLand1;
  EXPECT_EQ(BuildingAt(&territory[0], 14), nullptr);
  EXPECT_EQ(BuildingAt(nullptr, 14), nullptr);
  EXPECT_EQ(BuildingAt(T(kLand1), 14), house);
}

TEST_F(BuildingsTest, ExecutorsIgnoreArgumentsOutOfRange) {
  ASSERT_NE(Create(kLand1, HOUSING, 14), nullptr);
  // The comparison at the end covers the whole record, so a bad index that wrote somewhere else in
  // this settlement would show as well.
  const auto before = territory[kLand1];
  for (int where : {-1, -2, 36, 1000}) {
    _DemolishBuilding(&player[0], T(kLand1), where, 0);
    EXPECT_EQ(_DeleteBuilding(T(kLand1), where), 0);
    // -1 asks the rule for a site; every other tile outside the grid is refused.
    if (where != -1) {
      EXPECT_EQ(CreateBuilding(T(kLand1), HOUSING, 9, static_cast<int16_t>(where)), nullptr);
    }
  }
  _DemolishBuilding(&player[0], nullptr, 14, 0);
  _DemolishBuilding(&player[0], &territory[0], 14, 0);
  EXPECT_EQ(_DeleteBuilding(nullptr, 14), 0);
  // Seat numbers just outside 0 to NUM_SEATS - 1 and a null territory must be ignored, because the
  // seat serves as an index into per-seat tables.
  PlayerDestroyedShrine(-1, T(kLand1));
  PlayerDestroyedShrine(NUM_SEATS, T(kLand1));
  PlayerDestroyedShrine(0, nullptr);
  EXPECT_EQ(FindConstructionTerritory(-1, HOUSING), nullptr);
  EXPECT_EQ(FindConstructionTerritory(NUM_SEATS, HOUSING), nullptr);
  // The last argument is the tile to start from. Past the grid there is nothing to search, but a
  // negative start counts as the beginning, so the housing at 14 is found.
  EXPECT_EQ(FindBuilding(T(kLand1), CLASS_HOUSING, 36), -1);
  EXPECT_EQ(FindBuilding(T(kLand1), CLASS_HOUSING, -5), 14);
  EXPECT_EQ(std::memcmp(&before, &territory[kLand1], sizeof before), 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ListLength(usedBuildings), 1);
}

}  // namespace buildings_test
