// An empty planet of a standard size with both generators seeded, as a new game's set-up leaves
// it before the planet is generated: shared by the benchmarks that generate planets.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/world_generation.h"

inline void SetUpPlanet(int size, uint32_t seed) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  LocalSrand(seed);
  SetStandardPlanet(size);
  numPlayers = 4;
  gameOver = 0;
  worldGen = 0;
  MySrand(seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
}

// The standard planet of size 3 (seed 11) generated, seat 0 (race 2) playing here against the
// computer at seat 1 (race 3), the other seats empty. False when the planet was not generated.
inline bool GenerateTwoSeatPlanet() {
  SetUpPlanet(3, 11);
  GenWorld();
  if (gameOver != 0 || displayColor == nullptr) return false;
  numPlayers = 2;
  localHumanPlayer = 0;
  human = &player[0];
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p < 2 ? p + 2 : RACE_NONE);
    player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : p == 1 ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY;
  }
  return true;
}

// The first land territory numbered `from` or above, 0 when there is none.
inline int FirstLandTerritory(int from = 1) {
  int t = from;
  while (t <= LastTerritoryNumber() && (!IsRealTerritory(territory[t]) || territory[t].baseTerrain == TERRAIN_SEA)) ++t;
  return t <= LastTerritoryNumber() ? t : 0;
}
