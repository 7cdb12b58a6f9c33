// Route distances of the world analysis: the search per seat against known answers on small
// planets, and against one route search per pair of territories on random planets.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/world_analysis.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace world_distances_test {

constexpr int kNone = -1;
constexpr int kNoContinent = 255;

struct Ter {
  int terrain;  // 0 sea, 1.. land
  int owner;    // seat, kNone for nobody
  int continent;
  bool real = true;
};

struct Link {
  int a;
  int b;
  bool oneWay = false;  // only a leads to b
};

// A planet of the given territories (numbered from 1) and links, on an empty game of `seats`
// seats. Territories that are not real have no tiles.
void BuildPlanet(const std::vector<Ter>& ters, const std::vector<Link>& links, int seats) {
  ResetGameState();
  SeatPlayers(seats);
  allowAlliances = 1;
  world.numTerritories = static_cast<int16_t>(ters.size());
  for (size_t i = 0; i < ters.size(); ++i) {
    tagTer& t = territory[i + 1];
    t.tNum = static_cast<int16_t>(i + 1);
    t.baseTerrain = static_cast<int8_t>(ters[i].terrain);
    t.owner = static_cast<int8_t>(ters[i].owner);
    t.continent = static_cast<int8_t>(ters[i].continent);
    t.numTiles = ters[i].real ? 1 : 0;
  }
  for (const Link& l : links) {
    AddConnection(territory[l.a], l.b);
    if (!l.oneWay) AddConnection(territory[l.b], l.a);
  }
}

struct Form {
  const char* name;
  void (*run)(int);
};
constexpr Form kForms[] = {{"per seat", CalcDistances}, {"pairwise", CalcDistancesPairwise}};

struct Distances {
  std::vector<int> toMe;
  std::vector<int> toEnemy;
};

Distances Analyse(void (*form)(int), int p) {
  ClearStrengthVariables();
  form(p);
  Distances d;
  for (int t = 1; t <= world.numTerritories; ++t) {
    d.toMe.push_back(territory[t].ai.distToMe);
    d.toEnemy.push_back(territory[t].ai.distToEnemy);
  }
  return d;
}

// --- small planets with known answers --------------------------------------------------------

// Seat 0 analyses; seat 1 is its enemy; seat 2 holds a military pact with seat 0.
constexpr int kMe = 0;
constexpr int kEnemy = 1;
constexpr int kAlly = 2;

TEST(WorldDistances, BothFormsGiveTheRouteLevelsOfSmallPlanets) {
  struct Case {
    const char* what;
    std::vector<Ter> ters;
    std::vector<Link> links;
    Distances expected;
  };
  const std::vector<Link> chain = {{1, 2}, {2, 3}};
  const Case cases[] = {
      {"own land 0, unowned land 1 also beyond the first",
       {{1, kMe, 0}, {1, kNone, 0}, {1, kNone, 0}},
       chain,
       {{0, 1, 1}, {3, 3, 3}}},
      {"an enemy territory is reached at 1 but never crossed",
       {{1, kMe, 0}, {1, kEnemy, 0}, {1, kNone, 0}},
       chain,
       {{0, 1, 3}, {1, 0, 1}}},
      {"a destination across a continent's edge is 1, crossing the edge 2",
       {{1, kMe, 0}, {0, kNone, kNoContinent}, {1, kNone, 2}},
       chain,
       {{0, 1, 2}, {3, 3, 3}}},
      {"the lower of two routes counts: over land at 1, not by sea at 2",
       {{1, kMe, 0}, {0, kNone, kNoContinent}, {1, kNone, 0}, {1, kNone, 0}},
       {{1, 2}, {2, 3}, {1, 4}, {4, 3}},
       {{0, 1, 1, 1}, {3, 3, 3, 3}}},
      {"a one-way link is followed only its way",
       {{1, kMe, 0}, {1, kNone, 0}, {1, kEnemy, 0}},
       {{1, 2, true}, {2, 3}},
       {{0, 1, 1}, {3, 1, 0}}},
      {"an ally's territory is no origin, and only its friends cross it at 1",
       {{1, kMe, 0}, {1, kAlly, 0}, {1, kEnemy, 0}},
       chain,
       {{0, 1, 1}, {3, 1, 0}}},
      {"a territory that is not real is neither crossed nor measured",
       {{1, kMe, 0}, {1, kNone, 0, false}, {1, kNone, 0}},
       chain,
       {{0, 3, 3}, {3, 3, 3}}},
      {"nothing leads to an island",
       {{1, kMe, 0}, {1, kEnemy, 0}, {1, kNone, 3}},
       {{1, 2}},
       {{0, 1, 3}, {1, 0, 3}}},
  };
  for (const Case& c : cases) {
    BuildPlanet(c.ters, c.links, 3);
    ASSERT_EQ(MakePact(kMe, kAlly, ALLIANCE_MILITARY), 1);
    for (const Form& form : kForms) {
      const Distances got = Analyse(form.run, kMe);
      EXPECT_EQ(got.toMe, c.expected.toMe) << c.what << " (" << form.name << ")";
      EXPECT_EQ(got.toEnemy, c.expected.toEnemy) << c.what << " (" << form.name << ")";
    }
  }
}

TEST(WorldDistances, AOneSidedPactCountsOnlyForTheSeatThatStillHoldsIt) {
  // Seat 2 still counts seat 0 as its ally, but seat 0 no longer holds the pact: seat 2's
  // territory is an enemy origin, and its goods cross seat 0's land at 1.
  BuildPlanet({{1, kNone, 0}, {1, kMe, 0}, {1, kAlly, 0}}, {{1, 2}, {2, 3}}, 3);
  ASSERT_EQ(MakePact(kMe, kAlly, ALLIANCE_MILITARY), 1);
  ASSERT_EQ(Backstab(kMe, kAlly, ALLIANCE_MILITARY), 1);
  for (const Form& form : kForms) {
    const Distances got = Analyse(form.run, kMe);
    EXPECT_EQ(got.toMe, (std::vector<int>{1, 0, 1})) << form.name;
    EXPECT_EQ(got.toEnemy, (std::vector<int>{1, 1, 0})) << form.name;
  }
}

TEST(WorldDistances, AnEarlierLowerDistanceIsKept) {
  BuildPlanet({{1, kMe, 0}, {1, kNone, 0}, {1, kNone, 3}}, {{1, 2}}, 2);
  for (const Form& form : kForms) {
    ClearStrengthVariables();
    territory[3].ai.distToMe = 0;
    territory[2].ai.distToEnemy = 2;
    form.run(kMe);
    EXPECT_EQ(int{territory[2].ai.distToMe}, 1) << form.name;
    EXPECT_EQ(int{territory[3].ai.distToMe}, 0) << form.name;
    EXPECT_EQ(int{territory[2].ai.distToEnemy}, 2) << form.name;
  }
}

// --- random planets ------------------------------------------------------------------------------

// The test's own generator, the same on every build.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// A random planet of 2..111 territories: land masses of neighbouring territories, seas between
// them (some on no continent, some owned), a few territories that are not real, grid links with
// a few long and one-way ones, pacts of every kind (some one-sided), and armies and ships.
// Returns the number of seats.
int BuildRandomPlanet(uint32_t seed) {
  Dice dice(seed);
  const int n = 2 + dice.Below(MAX_TERRITORY_NUMBER - 1);
  const int seats = 2 + dice.Below(NUM_SEATS - 1);
  const int masses = 1 + dice.Below(4);
  std::vector<Ter> ters;
  for (int t = 1; t <= n; ++t) {
    Ter ter{};
    const bool sea = dice.Chance(25);
    ter.terrain = sea ? TERRAIN_SEA : 1 + dice.Below(5);
    if (sea) {
      ter.continent = dice.Chance(50) ? kNoContinent : masses + dice.Below(2);
      ter.owner = dice.Chance(85) ? kNone : dice.Below(seats);
    } else {
      ter.continent = dice.Chance(5) ? dice.Below(masses) : (t - 1) * masses / n;
      ter.owner = dice.Chance(25) ? kNone : dice.Below(seats);
    }
    if (dice.Chance(3)) ter.owner = dice.Below(NUM_SEATS);  // a seat outside the game
    ter.real = !dice.Chance(4);
    ters.push_back(ter);
  }
  std::vector<Link> links;
  int width = 1;
  while (width * width < n) ++width;
  auto link = [&](int a, int b) { links.push_back({a, b, dice.Chance(8)}); };
  for (int t = 1; t <= n; ++t) {
    if (t % width != 0 && t + 1 <= n && dice.Chance(80)) link(t, t + 1);
    if (t + width <= n && dice.Chance(80)) link(t, t + width);
  }
  for (int k = dice.Below(n / 8 + 1); k > 0; --k) link(1 + dice.Below(n), 1 + dice.Below(n));
  BuildPlanet(ters, links, seats);
  allowAlliances = dice.Chance(90) ? 1 : 0;
  for (int p = 0; p < seats; ++p) {
    for (int q = p + 1; q < seats; ++q) {
      switch (dice.Below(10)) {
        case 0:
        case 1: MakePact(p, q, ALLIANCE_MILITARY); break;
        case 2: MakePact(p, q, ALLIANCE_VICTORY); break;
        case 3:
          MakePact(p, q, ALLIANCE_MILITARY);
          Backstab(dice.Chance(50) ? p : q, dice.Chance(50) ? q : p, ALLIANCE_MILITARY);
          break;
        case 4: MakePact(p, q, ALLIANCE_NON_AGGRESSION); break;
        default: break;
      }
    }
  }
  for (int t = 1; t <= n; ++t) {
    for (int p = 0; p < NUM_SEATS; ++p) territory[t].whoSees[p] = static_cast<int8_t>(dice.Below(4));
  }
  constexpr int kLandTypes[] = {INFANTRY1, ARTILLERY2, PLANE1, SCOUT, AAV, MISSILEUNIT1};
  constexpr int kSeaTypes[] = {SHIP_TRANSPORT, DESTROYER, SUBMARINE, SHIP_CARRIER, FLAK_SHIP};
  for (int k = dice.Below(40); k > 0; --k) {
    const int t = 1 + dice.Below(n);
    if (!IsRealTerritory(territory[t])) continue;
    const bool sea = territory[t].baseTerrain == TERRAIN_SEA;
    const int type = sea ? kSeaTypes[dice.Below(5)] : kLandTypes[dice.Below(6)];
    PlaceUnitRecord(t, dice.Below(seats), type, dice.Chance(20));
  }
  return seats;
}

#ifdef KESTRANE_SANITIZED
constexpr uint32_t kRandomPlanets = 6;
#else
constexpr uint32_t kRandomPlanets = 200;
#endif

TEST(WorldDistances, PerSeatSearchMatchesPairwiseSearchesOnRandomPlanets) {
  // Every level turns up somewhere in the sweep, in both fields, so no kind of route goes
  // unchecked.
  std::array<bool, 4> seenToMe{};
  std::array<bool, 4> seenToEnemy{};
  for (uint32_t seed = 1; seed <= kRandomPlanets; ++seed) {
    const int seats = BuildRandomPlanet(seed);
    for (int p = 0; p < seats; ++p) {
      ClearStrengthVariables();
      std::vector<tagTer> before(territory, territory + NUM_TERRITORY_RECORDS);
      CalcDistances(p);
      std::vector<tagTer> fast(territory, territory + NUM_TERRITORY_RECORDS);
      std::memcpy(territory, before.data(), sizeof territory);
      CalcDistancesPairwise(p);
      for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
        const int toMe = territory[t].ai.distToMe;
        const int toEnemy = territory[t].ai.distToEnemy;
        ASSERT_EQ(int{fast[t].ai.distToMe}, toMe) << "seed " << seed << " seat " << p << " territory " << t;
        ASSERT_EQ(int{fast[t].ai.distToEnemy}, toEnemy) << "seed " << seed << " seat " << p << " territory " << t;
        // Nothing else of the record differs.
        ASSERT_EQ(std::memcmp(&fast[t], &territory[t], sizeof(tagTer)), 0)
            << "seed " << seed << " seat " << p << " territory " << t;
        if (t >= 1 && t <= world.numTerritories && IsRealTerritory(territory[t])) {
          seenToMe[toMe] = true;
          seenToEnemy[toEnemy] = true;
        }
      }
    }
  }
  for (int level = 0; level < 4; ++level) {
    EXPECT_TRUE(seenToMe[level]) << "no distToMe of " << level;
    EXPECT_TRUE(seenToEnemy[level]) << "no distToEnemy of " << level;
  }
}

TEST(WorldDistances, TheWholeAnalysisGivesThePairwiseDistancesAmongArmiesAndShips) {
  // The armies' reach searches run before the distances and mark the territories; the route
  // levels must not see those marks.
  for (uint32_t seed = 1; seed <= kRandomPlanets; seed += 4) {
    const int seats = BuildRandomPlanet(seed);
    for (int p = 0; p < seats; ++p) {
      AnalyzeWorld(p);
      std::vector<tagTer> analysed(territory, territory + NUM_TERRITORY_RECORDS);
      for (tagTer& t : territory) {
        t.ai.distToMe = 3;
        t.ai.distToEnemy = 3;
      }
      CalcDistancesPairwise(p);
      for (int t = 1; t <= world.numTerritories; ++t) {
        ASSERT_EQ(int{analysed[t].ai.distToMe}, int{territory[t].ai.distToMe})
            << "seed " << seed << " seat " << p << " territory " << t;
        ASSERT_EQ(int{analysed[t].ai.distToEnemy}, int{territory[t].ai.distToEnemy})
            << "seed " << seed << " seat " << p << " territory " << t;
      }
    }
  }
}

// The per-seat levels are kept between analyses while the planet's owners, links and pacts stay
// the same: each kind of change, made after every seat has been analysed once, must give the
// answers of the pairwise searches on the changed planet, never the kept ones.
TEST(WorldDistances, KeptRouteLevelsFollowEveryChangeOfWhatTheyRead) {
  struct Change {
    const char* what;
    void (*make)(int seats);
  };
  const Change changes[] = {
      {"nothing", [](int) {}},
      {"an owner",
       [](int seats) {
         for (int t = 1; t <= world.numTerritories; ++t) {
           if (IsRealTerritory(territory[t])) {
             territory[t].owner = static_cast<int8_t>((territory[t].owner + 2) % seats);
             return;
           }
         }
       }},
      {"every owner to seat 0",
       [](int) {
         for (int t = 1; t <= world.numTerritories; ++t) territory[t].owner = 0;
       }},
      {"a military pact made",
       [](int) {
         Backstab(0, 1, ALLIANCE_MILITARY);
         MakePact(0, 1, ALLIANCE_MILITARY);
       }},
      {"a military pact broken by one side", [](int) { Backstab(1, 0, ALLIANCE_MILITARY); }},
      {"alliances switched off", [](int) { allowAlliances = 0; }},
      {"a new link", [](int) { AddConnection(territory[1], world.numTerritories); }},
      {"every link gone",
       [](int) {
         for (tagTer& t : territory) std::memset(t.connections, 0, sizeof t.connections);
       }},
      {"a territory no longer real", [](int) { territory[2].flags |= TER_FLAG_NOT_REAL; }},
      {"a territory without tiles", [](int) { territory[1].numTiles = 0; }},
      {"a continent", [](int) { territory[2].continent = static_cast<int8_t>(kNoContinent); }},
      {"the last territory", [](int) { world.numTerritories = static_cast<int16_t>(world.numTerritories - 1); }},
  };
  for (uint32_t seed = 1; seed <= kRandomPlanets; seed += 10) {
    for (const Change& change : changes) {
      const int seats = BuildRandomPlanet(seed);
      if (world.numTerritories < 3) continue;
      for (int p = 0; p < seats; ++p) Analyse(CalcDistances, p);
      change.make(seats);
      for (int p = 0; p < seats; ++p) {
        const Distances kept = Analyse(CalcDistances, p);
        const Distances fresh = Analyse(CalcDistancesPairwise, p);
        ASSERT_EQ(kept.toMe, fresh.toMe) << "seed " << seed << ", " << change.what << ", seat " << p;
        ASSERT_EQ(kept.toEnemy, fresh.toEnemy)
            << "seed " << seed << ", " << change.what << ", seat " << p;
      }
    }
  }
}

}  // namespace world_distances_test
