// One turn's rules, from the random events to the turn reset, on a generated large planet with
// seven seats, once the scripted game has played forty turns: every seat is played by the
// seeded game script. The game runs headless through the real session and turn loops; the
// time of each later turn's rules is taken from the turn loop's step trace.
//
// What it leaves out, as its name says: the empire-control phase (the orders the script gives,
// and with it any computer player's turn: no seat here is a computer player) and the victory
// check with the turn's end. bench/computer_turn_bench.cpp measures whole turns with computer
// players.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "commands/command_layer.h"
#include "engine/game/global_ids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "platform/messages.h"
#include "tests/support/game_script.h"
#include "tools/headless_game.h"

namespace {

constexpr uint32_t kSeed = 40;
constexpr int kSeats = 7;
constexpr int kPlayedTurns = 40;
constexpr int kMeasuredTurns = 10;

using Clock = std::chrono::steady_clock;

// What the game holds when the measured turns begin.
struct GameSize {
  int units = 0, buildings = 0, ownedTerritories = 0, people = 0;
};

GameSize Measure() {
  GameSize size;
  for (const tagArmy& a : armies) size.units += a.type != NO_UNIT ? 1 : 0;
  for (const tagBuilding& b : building) size.buildings += b.type != NO_BUILDING ? 1 : 0;
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    if (!IsSeat(territory[t].owner)) continue;
    ++size.ownedTerritories;
    size.people += territory[t].population;
  }
  return size;
}

// Plays the game and returns the seconds of each measured turn's rules.
std::vector<double> PlayAndMeasure(GameSize* size) {
  std::vector<double> seconds;
  GameScript script(kSeed);
  Clock::time_point start;
  double rules = 0;
  bool measuring = false;
  int optionsAsked = 0;

  gameHooks = GameHooks{};
  gameHooks.getGameOptions = [&optionsAsked] {
    if (optionsAsked++ != 0) return 0;
    numPlayers = kSeats;
    SetStandardPlanet(WT_LARGE);
    eventsOn = 1;
    return 1;
  };
  gameHooks.userMessage = [](const char*, const char*, int, int) { return 1; };
  gameHooks.checkMessage = [] { return 3; };
  gameHooks.selectRaces = [] {
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
      if (IsNoRace(player[p].race)) player[p].race = static_cast<int8_t>(p);
    }
  };
  // Each seat lands on the first habitable territory nobody has taken, in territory order.
  gameHooks.selectHomeTerritories = [] {
    map_ok = 1;
    int next = 1;
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
      while (next <= world.numTerritories &&
             (!IsRealTerritory(territory[next]) || territory[next].baseTerrain == TERRAIN_SEA ||
              territory[next].baseTerrain == TERRAIN_WASTELAND)) {
        ++next;
      }
      player[p].homeTerritory = static_cast<int16_t>(next <= world.numTerritories ? next : -1);
      ++next;
    }
  };
  gameHooks.trace = [&](const char* step) {
    const auto now = Clock::now();
    if (std::strcmp(step, "CreateRandomEvents") == 0) {
      measuring = gameTurn > kPlayedTurns;
      if (gameTurn == kPlayedTurns + 1) *size = Measure();
      rules = 0;
      start = now;
    } else if (!measuring) {
      return;
    } else if (std::strcmp(step, "EmpireControlPhase") == 0) {
      rules += std::chrono::duration<double>(now - start).count();
    } else if (std::strcmp(step, "VictoryDeterminationPhase") == 0) {
      rules += std::chrono::duration<double>(now - start).count();
      seconds.push_back(rules);
      measuring = false;
    }
  };
  gameHooks.empireControlPhase = [&] {
    if (gameTurn <= kPlayedTurns + kMeasuredTurns) {
      script.PlayTurn();
    } else {
      plat::PostQuitMessage(0);
    }
    for (int p = 0; p < numPlayers && p < NUM_SEATS && !gameOver; ++p) {
      CheckMessages();
      if (IsPlayedSeat(player[p].controller)) SendTurnDone(p);
    }
    CheckMessages();
    skipGameSetup = 0;
    start = Clock::now();
  };

  RunHeadlessSession(kSeed, kSeed);
  gameHooks = GameHooks{};
  return seconds;
}

void BM_TurnRulesWithoutEmpirePhaseOrVictoryCheck(benchmark::State& state) {
  GameSize size;
  const std::vector<double> seconds = PlayAndMeasure(&size);
  if (seconds.size() != static_cast<size_t>(kMeasuredTurns)) {
    state.SkipWithError("the game did not reach the measured turns");
    return;
  }
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(seconds[i++ % seconds.size()]);
  double worst = 0;
  for (const double s : seconds) worst = std::max(worst, s);
  state.counters["worst_ms"] = worst * 1000;
  state.counters["units"] = size.units;
  state.counters["buildings"] = size.buildings;
  state.counters["territories"] = size.ownedTerritories;
  state.counters["people"] = size.people;
}
BENCHMARK(BM_TurnRulesWithoutEmpirePhaseOrVictoryCheck)
    ->UseManualTime()
    ->Iterations(kMeasuredTurns)
    ->Unit(benchmark::kMillisecond);

}  // namespace
