// Shared by the fuzz targets that play on the generated fixture planet: a copy of the game
// records to put back before every input, a byte poke that leaves a record's list links alone,
// and the window, display, fonts, stand-in library and fixture sprites the map views need.
// Needs the tests' map fixture and KESTRANE_STAND_IN_LIBRARY (fuzz/CMakeLists.txt adds both).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "fuzz_common.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_tables.h"
#include "support/map_fixture.h"

// The game as the fixture left it.
struct MapSnapshot {
  std::vector<tagTer> territories;
  std::vector<TILE> tiles;
  WORLD planet;
  std::vector<tagArmy> units;
  std::vector<tagBuilding> buildings;
  std::vector<TECH> techs;
  std::vector<PLAYER> seats;
  int32_t local;
  int32_t active;
};

inline MapSnapshot TakeMapSnapshot() {
  MapSnapshot s;
  s.territories.assign(std::begin(territory), std::end(territory));
  s.tiles.assign(&worldMap[0][0], &worldMap[0][0] + MAX_WORLD_SIZE * MAX_WORLD_SIZE);
  s.planet = world;
  s.units.assign(std::begin(armies), std::end(armies));
  s.buildings.assign(std::begin(building), std::end(building));
  s.techs.assign(std::begin(technology), std::end(technology));
  s.seats.assign(std::begin(player), std::end(player));
  s.local = localHumanPlayer;
  s.active = activeTerritory;
  return s;
}

inline void RestoreMapSnapshot(const MapSnapshot& s) {
  std::copy(s.territories.begin(), s.territories.end(), std::begin(territory));
  std::copy(s.tiles.begin(), s.tiles.end(), &worldMap[0][0]);
  world = s.planet;
  std::copy(s.units.begin(), s.units.end(), std::begin(armies));
  std::copy(s.buildings.begin(), s.buildings.end(), std::begin(building));
  std::copy(s.techs.begin(), s.techs.end(), std::begin(technology));
  std::copy(s.seats.begin(), s.seats.end(), std::begin(player));
  localHumanPlayer = s.local;
  human = &player[0];
  activeTerritory = s.active;
}

// Writes a byte into a record at an offset outside the skipped ranges (list links).
struct PokeRange {
  size_t first;
  size_t size;
};
inline void PokeRecord(void* record, size_t size, size_t at, uint8_t value, std::initializer_list<PokeRange> skipped) {
  at %= size;
  for (const PokeRange& r : skipped) {
    if (at >= r.first && at < r.first + r.size) return;
  }
  static_cast<uint8_t*>(record)[at] = value;
}

// Opens the null backend and a 640 by 480 window of the class at the depth, builds the fixture
// planet of the size (before any panel exists: generating it disables the panel), and loads the
// palette, fonts, stand-in library and the fixture's sprites, with offscreen ports in plain
// memory. The working folder is a fresh one named after `folder`. False where a step failed.
// built, when given, receives the fixture's named territories and units.
inline bool OpenFixtureMapDisplay(const char* folder, const char* windowClass, int depth, int planetSize,
                                  MapFixture* built = nullptr) {
  EnterOwnFolder(folder);
  plat::DisplayConfig config;
  config.depth = depth;
  config.windowed = true;
  config.virtualClock = true;
  if (!plat::OpenBackend("null", config)) return false;
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = windowClass;
  plat::RegisterClassExA(&wc);
  const plat::HWND window =
      plat::CreateWindowExA(0, windowClass, "", 0x80000000u | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
  if (window == 0 || InitGLDirectDraw(window, 0, 640, 480, depth) != 1) return false;
  InitKVBlitter(0);
  const MapFixture fixture = BuildMapFixture(planetSize);
  if (built != nullptr) *built = fixture;
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  hMainWnd = window;
  hWorldMap = window;
  GetSysColors();
  RealizeWorldPalette();
  InitKvLibProcessing(10, 1);
  InitGLFont(40, 40);
  if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) return false;
  PreloadSprites();
  if (!MapFixtureSprites(".")) return false;
  SetOffscreenAllocation(8);
  return true;
}

// Closes what OpenFixtureMapDisplay and the play surface opened, before the library's own tables
// go at exit: the play surface, the sprites, the fonts, the library manager, the display.
inline void CloseFixtureMapDisplay() {
  DestroyWinGSurface(kPlaySurface);
  for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
  UnloadAllSprites();
  ShutdownGLFont();
  ShutdownKvLibProcessing();
  ShutdownGLDirectDraw();
  plat::CloseBackend();
}
