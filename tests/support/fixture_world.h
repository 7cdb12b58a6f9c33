// A small hand-made planet for rule tests: a row of territories of 5 by 5 tiles across the top
// of a 20 by 20 map, land territories 1 to landCount and one sea territory after them, each
// adjacent to the next, with plain settlement grids.
#pragma once

struct FixtureWorldOptions {
  int landCount = 3;  // 1..3
};

void BuildFixtureWorld(const FixtureWorldOptions& options = {});
// Gives seat p the home territory p + 1 for every seat below numPlayers.
void LandSeatsInFixtureWorld();
