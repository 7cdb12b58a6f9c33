// The world map over the largest game the tables hold, as the map benchmarks draw and play on it:
// the game with its tiles' lists in order, and the display at 16 bits with surface 1 over the
// play port, the game palette with the planet's colours, the sprites, and the world screen in
// the first layout.
#pragma once

#include <cstddef>

#include "../largest_game.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "screen_bench_display.h"

// The largest game's planet, seats, buildings and units, each territory's tile list sorted.
inline void BuildLargestMapGame() {
  BuildLargestPlanet();
  SeatLargestGame();
  PlaceLargestGameBuildings();
  PlaceLargestGameArmies();
  for (int t = 1; t <= kLargestTerritories; ++t) SortTileList(t);
}

// Opens the display over the game already built; null, or why it could not.
inline const char* OpenLargestMapDisplay(ScreenBenchDisplay& display, const char* windowClass) {
  if (const char* failure = display.Open(16, windowClass)) return failure;
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return "surface 1 was not built";
  SetActiveSurface(kPlaySurface);
  // The game palette with the planet's colours, as a loaded game has it.
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  RealizeWorldPalette();
  PreloadSprites();
  curDialog = DLG_WORLD;
  screenLayout = 0;
  return nullptr;
}
