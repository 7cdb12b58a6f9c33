// An empty planet of a standard size with both generators seeded, as a new game's set-up leaves
// it before the planet is generated: shared by the benchmarks that generate planets.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"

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
