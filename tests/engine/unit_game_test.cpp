// A whole game on a fixture planet, played through the session loop, in which a script moves
// units, gives them missions and builds covert units, a siege cruiser and a carrier. The script
// chooses by unit identifier, never by pool position, so a game whose pools were compacted at a
// turn start is played alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/messages.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/pool_compaction.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace unit_game_test {

constexpr int kTurns = 8;
constexpr int kHomes[3] = {1, 2, 5};
constexpr int kNearSea = 4;  // off seat 1's coast
constexpr int kFarSea = 7;

// Land 1 2 3, sea 4, land 5 6, sea 7, land 8, in a row; seats 0 and 1 are neighbours.
void BuildPlanet() {
  FixtureWorldOptions options;
  options.territories = {{.terrain = 1, .food = 4}, {.terrain = 2}, {.terrain = 1, .food = 4},
                         {.terrain = 0},            {.terrain = 3}, {.terrain = 1, .food = 4},
                         {.terrain = 0},            {.terrain = 4}};
  BuildFixtureWorld(options);
  territory[kNearSea].isSeaShelf = 1;
}

void LandSeats() {
  for (int p = 0; p < 3; ++p) player[p].homeTerritory = static_cast<int16_t>(kHomes[p]);
}

tagArmy* Make(int t, int seat, int type) {
  return CreateUnit(&territory[t], seat, type, static_cast<int16_t>(GetGlobalID()));
}

// What every seat gets on the first turn: troops and covert units at home, ships at sea, an
// airfield for the planes, and technologies for cloaking, mines and uncloaking.
void Equip() {
  for (const int tech : {PROXIMITY_DETECTORS, UNCLOAKING, NEUTRIONIC_FUEL, ADVANCED_CLOAKING}) {
    technology[tech].whoKnows = 0x7;
  }
  for (int p = 0; p < 3; ++p) {
    const int home = kHomes[p];
    CreateBuilding(&territory[home], AIRPORT1, static_cast<int16_t>(GetGlobalID()), -1);
    // Rich and fed, so that the logistics phase disbands no unit for want of pay or food.
    PACKED_SET(player[p].materials, CREDITS, 1000000);
    PACKED_SET(territory[home].materials, FOOD, 10000);
    for (const int type : {SCOUT, SCOUT, INFANTRY1, GENERAL, COLONIZER, PLANE1, PLANE3}) {
      Make(home, p, type);
    }
  }
  // The ships are fed from a colony on the coast beside them (the food of home lies beyond
  // other seats' land).
  for (const auto& [seat, coast] : {std::pair{0, 3}, std::pair{1, 6}}) {
    territory[coast].owner = static_cast<int8_t>(seat);
    territory[coast].population = 100;
    PACKED_SET(territory[coast].materials, FOOD, 10000);
  }
  for (const auto& [seat, type] : std::vector<std::pair<int, int>>{{0, SIEGE_CRUISER},
                                                                   {0, SHIP_CARRIER},
                                                                   {0, SUBMARINE},
                                                                   {1, DESTROYER},
                                                                   {1, SHIP_TRANSPORT},
                                                                   {1, SEA_COLONIZER}}) {
    Make(seat == 0 ? kNearSea : kFarSea, seat, type);
  }
}

// One turn of orders: each unit, by identifier, may take a mission the orders box would offer
// it, and may move to a neighbour of its territory; only a covert unit walks into another seat's
// land (combat is not fought, so any other would only be lost there).
void GiveOrders(std::mt19937& script) {
  const auto pick = [&script](int n) { return static_cast<int>(script() % static_cast<uint32_t>(n)); };
  int order[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  std::vector<uint16_t> ids;
  for (int i = 0; i < count; ++i) ids.push_back(armies[order[i]].globalID);
  for (const uint16_t gid : ids) {
    tagArmy* a = UnitById(gid);
    if (a == nullptr || !IsSeat(a->owner)) continue;
    // Transfers are offered seldom: each race is a mission of its own and would crowd out the
    // rest.
    std::vector<int> legal;
    const int last = pick(8) == 0 ? MISSION_TRANSFER_LAST : MISSION_DISARM_MINES;
    for (int m = MISSION_SPY; m <= last; ++m) {
      if (IsLegalMission(a, m, player[a->owner].race)) legal.push_back(m);
    }
    if (!legal.empty() && pick(2) == 0) {
      a->mission = static_cast<int8_t>(legal[static_cast<size_t>(pick(static_cast<int>(legal.size())))]);
    }
    if (pick(2) != 0) continue;
    const int dst = TerRefNumber(a->curTerritory) + (pick(2) == 0 ? -1 : 1);
    if (dst < 1 || dst > world.numTerritories) continue;
    const int owner = territory[dst].owner;
    if (IsSeat(owner) && owner != a->owner && !UnitSpying(a)) continue;
    _MoveUnit(a, &territory[dst], nullptr);
  }
}

struct UnitSummary {
  int type, owner, where, mission, experience, level, damage, cargo0;
  bool operator==(const UnitSummary&) const = default;
};
struct BuildingSummary {
  int type, tNum, position, laborToComplete;
  bool operator==(const BuildingSummary&) const = default;
};

struct GameResult {
  StateImage image;
  std::vector<RecordedEvent> events;
  std::map<int, UnitSummary> units;          // by identifier
  std::map<int, BuildingSummary> buildings;  // by identifier
  int turnsWithSiegeMissile = 0;
};

GameResult PlayScriptedGame(uint32_t seed, int compactAtTurn) {
  ResetGameState();
  ScriptedFrontEnd fe;
  gameHooks.generateWorld = BuildPlanet;
  fe.landSeats = LandSeats;
  EventRecorder log;
  curGlobalID = 0;
  MySrand(seed);
  LocalSrand(seed);
  std::mt19937 script(seed);
  GameResult result;
  fe.QueueGameOptions(1, [] { numPlayers = 3; });
  fe.onTurn = [&] {
    for (const tagArmy& a : armies) {
      if (a.type == SIEGE_MISSILE) {
        ++result.turnsWithSiegeMissile;
        break;
      }
    }
    if (gameTurn == compactAtTurn) CompactPools();
    if (gameTurn == 1) Equip();
    GiveOrders(script);
    if (gameTurn == kTurns) plat::PostQuitMessage(0);
  };
  RunSession();

  result.image = TakeStateImage();
  result.events = log.events;
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    const tagArmy* carried = ResolveArmy(PACKED_GET(a.cargo, 0));
    result.units[a.globalID] =
        UnitSummary{a.type,       a.owner, WhereIsUnit(a.globalID), a.mission, a.experience,
                    a.level,      a.damage, carried != nullptr ? carried->globalID : 0};
  }
  for (const tagBuilding& b : building) {
    if (b.type == NO_BUILDING) continue;
    result.buildings[b.globalID] = BuildingSummary{b.type, b.tNum, b.position, b.laborToComplete};
  }
  return result;
}

int CountOf(const std::vector<RecordedEvent>& events, std::initializer_list<int> codes) {
  int n = 0;
  for (const RecordedEvent& e : events) {
    for (const int code : codes) n += e.event == code;
  }
  return n;
}

TEST(UnitGame, ScriptedGameFromOneSeedIsPlayedAlikeTwice) {
  for (const uint32_t seed : {3u, 41u}) {
    const GameResult first = PlayScriptedGame(seed, 0);
    const GameResult second = PlayScriptedGame(seed, 0);
    EXPECT_EQ(FirstDifference(first.image, second.image), "") << "seed " << seed;
    EXPECT_TRUE(first.events == second.events) << "seed " << seed;

    // The script reached what it is for: covert work, a cruiser's missile, planes in the air.
    EXPECT_GT(CountOf(first.events, {E_UNIT_SPYING, E_CAUGHT_SPYING, E_UNIT_SABOTAGE,
                                     E_UNIT_STOLE_TECH, E_UNIT_SAWTECH, E_UNIT_ROBBING}),
              0)
        << "seed " << seed;
    EXPECT_GT(first.turnsWithSiegeMissile, 0) << "seed " << seed;
    EXPECT_GT(first.units.size(), 10u) << "seed " << seed;
  }
}

TEST(UnitGame, CompactedPoolsAtATurnStartEndWithTheSameUnitsAndBuildings) {
  for (const uint32_t seed : {3u, 41u}) {
    const GameResult plain = PlayScriptedGame(seed, 0);
    for (const int turn : {2, 5}) {
      const GameResult compacted = PlayScriptedGame(seed, turn);
      EXPECT_TRUE(plain.units == compacted.units) << "seed " << seed << " turn " << turn;
      EXPECT_TRUE(plain.buildings == compacted.buildings) << "seed " << seed << " turn " << turn;
      EXPECT_TRUE(plain.events == compacted.events) << "seed " << seed << " turn " << turn;
    }
  }
}

}  // namespace unit_game_test
