#include "support/two_island_fixture.h"

void BuildTwoIslandWorld() {}
