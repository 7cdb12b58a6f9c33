// autogame: plays a headless game between computer players.
#include <cstdio>

#include "tools/headless_game.h"

int main() { return 0; }
