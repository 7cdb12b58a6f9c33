// A small hand-made planet for rule tests: a row of territories of 5 by 5 tiles across the top
// of the map, each adjacent to the next, with plain settlement grids.
//
// By default: land territories 1 to landCount (up to 7) and one sea territory after them,
// nobody's, all on continent 0, with no yields. With `territories` given, the chain is exactly
// those territories in that order (territory 1 first), each with its own terrain, owner,
// continent, people, yields and bonuses.
#pragma once
#include <vector>

struct FixtureTile {
  int index;  // settlement tile 0..35
  int food = 0, energy = 0, wood = 0, iron = 0, endurium = 0;
  int bonus = 0;  // bonus code: 1 fertile plot, 2 energy, 3 hardwood, 4 iron, 6 endurium
};

struct FixtureTerritory {
  int terrain = 1;     // base terrain: 0 sea, 1 plains ... 5 wasteland
  int owner = -1;      // seat, -1 nobody
  int continent = 0;
  int population = 0;
  int morale = 0;
  // Yields of every settlement tile (sea tiles too).
  int food = 0, energy = 0, wood = 0, iron = 0, endurium = 0;
  // Tiles that differ from the rest: their own yields and bonus.
  std::vector<FixtureTile> tiles;
};

inline constexpr int kMaxFixtureTerritories = 8;

struct FixtureWorldOptions {
  int landCount = 3;  // 1..7, when territories is empty (7: a chain long enough for plane ranges)
  std::vector<FixtureTerritory> territories;  // 1..8; more are left out
};

void BuildFixtureWorld(const FixtureWorldOptions& options = {});
// Gives seat p the home territory p + 1 for every seat below numPlayers.
void LandSeatsInFixtureWorld();
