#include "engine/world/world_generation.h"

#include <algorithm>
#include <iterator>

#include "ai/ai_services.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/build_cancel.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_initialisation.h"
#include "platform/state_reset.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

int oceanSize = 0;
int maxOceanSize = 0;

namespace {

// Above this many tiles a territory takes a tile in the first growth phase only on one draw
// in six, so that territories stay close to the wanted size.
constexpr int kSoftTerritorySize = 28;
constexpr int kGrowthPasses = 20;
constexpr int kOceanFloods = 20;
constexpr int kBaseBlockAttempts = 121;
constexpr int kBaseBlockColumns = 4;
// Random picks of a territory to make habitable before the picks go in ascending order.
constexpr int kHabitablePicks = 10000;

bool IsRealTerritory(int t) { return IsRealTerritory(territory[t]); }

bool IsHabitable(int t) {
  const int terrain = territory[t].baseTerrain;
  return IsRealTerritory(t) && terrain != TERRAIN_SEA && terrain != TERRAIN_WASTELAND;
}

// Cumulative land weights: cum[i] = W[plains] + ... + W[i]. The sea share is spread over the
// habitable terrains, and wasteland takes what is left of 100.
void LandWeights(int cum[NUM_BASE_TERRAINS]) {
  const int p0 = PACKED_GET(world.percentTerrain, TERRAIN_SEA);
  int weight[NUM_BASE_TERRAINS] = {};
  int sum = 0;
  for (int i = TERRAIN_PLAINS; i <= TERRAIN_MOUNTAINS; ++i) {
    const int p = PACKED_GET(world.percentTerrain, i);
    // A planet of nothing but sea has no land share to spread.
    weight[i] = p + (p0 < 100 ? (p * p0) / (100 - p0) : 0);
    sum += weight[i];
  }
  weight[TERRAIN_WASTELAND] = 100 - sum;
  cum[TERRAIN_SEA] = 0;
  for (int i = TERRAIN_PLAINS; i < NUM_BASE_TERRAINS; ++i) cum[i] = cum[i - 1] + weight[i];
}

// The first land terrain from `first` up to `last` whose cumulative weight reaches the draw r,
// or `fallback` when none does.
int TerrainForDraw(const int cum[NUM_BASE_TERRAINS], int r, int last, int fallback) {
  for (int i = TERRAIN_PLAINS; i <= last; ++i) {
    if (r - cum[i] <= 0) return i;
  }
  return fallback;
}

// Phase 3 of FillWorld: leftover tiles become new territories of at most 48 tiles.
int OpenLeftoverTerritories() {
  int current = 0;
  for (int y = 0; y < PlanetHeight(); ++y) {
    if (EarlyExit()) return 1;
    for (int x = 0; x < PlanetWidth(); ++x) {
      if (worldMap[y][x].tNum != TILE_UNASSIGNED) continue;
      if (current == 0 || territory[current].numTiles >= MAX_TILES_PER_TERRITORY) {
        const int next = world.numTerritories + 1;
        // A territory above this number would push numTerritories past the table.
        if (next > HIGHEST_TILE_OWNER) return 0;
        current = next;
        world.numTerritories = static_cast<int16_t>(next);
        territory[current].numTiles = 0;
      }
      worldMap[y][x].tNum = static_cast<int16_t>(current);
      territory[current].numTiles = static_cast<int8_t>(territory[current].numTiles + 1);
    }
  }
  return 1;
}

}  // namespace

void ClearWorldMap() {
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
      TILE& tile = worldMap[y][x];
      tile.x = static_cast<int8_t>(x);
      tile.y = static_cast<int8_t>(y);
      tile.tNum = TILE_UNASSIGNED;
      tile.border = 0;
    }
  }
}

int StartTerritoryCount() {
  const int size = std::max<int>(world.terSize, MIN_TERRITORY_SIZE);
  int count = (world.w * world.h) / size;
  count = std::max(count, 2 * numPlayers + 1);
  return std::min(count, MAX_START_TERRITORIES);
}

void PlaceMilBase(int tNum) {
  for (int attempt = 0; attempt < kBaseBlockAttempts; ++attempt) {
    const int rows = MyRandom(2, "PlaceMilBase") ? 3 : 4;
    const int left = MyRandom(PlanetWidth() - 3, "PlaceMilBase");
    const int top = MyRandom(PlanetHeight() - rows + 1, "PlaceMilBase");
    bool free = true;
    for (int y = top; y < top + rows && free; ++y) {
      for (int x = left; x < left + kBaseBlockColumns; ++x) {
        const TILE* tile = TileAt(x, y);
        if (tile == nullptr || tile->tNum != TILE_UNASSIGNED) {
          free = false;
          break;
        }
      }
    }
    if (!free) continue;
    for (int y = top; y < top + rows; ++y) {
      for (int x = left; x < left + kBaseBlockColumns; ++x) {
        worldMap[y][x].tNum = static_cast<int16_t>(tNum);
      }
    }
    territory[tNum].numTiles = static_cast<int8_t>(kBaseBlockColumns * rows);
    return;
  }
  world.numTerritories = static_cast<int16_t>(world.numTerritories - 1);
}

int LooseTryNeighbor(int x, int y, int d) {
  const int t = TileOwner(x + walkX[d], y + walkY[d]);
  if (t < 0) return -1;
  const int tiles = territory[t].numTiles;
  if (tiles > kSoftTerritorySize && MyRandom(6, "LooseTryNeighbor") != 0) return -1;
  if (tiles >= MAX_TILES_PER_TERRITORY) return -1;
  return t;
}

int DesperateTryNeighbor(int x, int y, int d) {
  const int t = TileOwner(x + walkX[d], y + walkY[d]);
  if (t < 0 || territory[t].numTiles >= MAX_TILES_PER_TERRITORY) return -1;
  return t;
}

int FillWorld() {
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  auto take = [](int x, int y, int t) {
    worldMap[y][x].tNum = static_cast<int16_t>(t);
    territory[t].numTiles = static_cast<int8_t>(territory[t].numTiles + 1);
  };

  // Phase 1: random tiles join a neighbour that is not too large yet.
  for (int step = 0; step < w * h; ++step) {
    if (EarlyExit()) return 1;
    const int x = MyRandom(w, "FillWorld");
    const int y = MyRandom(h, "FillWorld");
    if (worldMap[y][x].tNum != TILE_UNASSIGNED) continue;
    const int d0 = MyRandom(4, "FillWorld");
    for (int i = 0; i < 4; ++i) {
      const int t = LooseTryNeighbor(x, y, (d0 + i) % 4);
      if (t < 0) continue;
      take(x, y, t);
      break;
    }
  }

  // Phase 2: sweeps that give every remaining tile to any neighbour with room.
  bool leftover = false;
  for (int pass = 0; pass < kGrowthPasses; ++pass) {
    if (EarlyExit()) return 1;
    leftover = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (worldMap[y][x].tNum != TILE_UNASSIGNED) continue;
        leftover = true;
        const int d0 = MyRandom(4, "FillWorld");
        for (int i = 0; i < 4; ++i) {
          const int t = DesperateTryNeighbor(x, y, (d0 + i) % 4);
          if (t < 0) continue;
          take(x, y, t);
          break;
        }
      }
    }
    if (!leftover) return 1;
  }

  // Phase 3: tiles walled in by full territories form territories of their own.
  return OpenLeftoverTerritories();
}

void FillOcean(int t) {
  if (t < 0 || t >= NUM_TERRITORY_RECORDS) return;
  tagTer& ter = territory[t];
  if (ter.numTiles == 0 || IsSeaTerritory(ter)) return;
  if (maxOceanSize < 1) return;
  ter.baseTerrain = TERRAIN_SEA;
  ++oceanSize;
  --maxOceanSize;
  const int last = LastTerritoryNumber();
  for (int u = 1; u <= last && maxOceanSize >= 1; ++u) {
    if (!IsConnected(ter, u) || IsSeaTerritory(territory[u])) continue;
    FillOcean(u);
  }
}

int SetTerritories() {
  const int n = world.numTerritories;
  int cum[NUM_BASE_TERRAINS];
  LandWeights(cum);

  int land = 0;
  const int lastNumber = LastTerritoryNumber();
  for (int t = 1; t <= lastNumber; ++t) {
    if (EarlyExit()) return 1;
    TempTileList(t);
    MakeConnections(t);
    const int r = MyRandom(100, "SetTerritories");
    const int terrain = TerrainForDraw(cum, r, TERRAIN_WASTELAND, TERRAIN_PLAINS);
    territory[t].baseTerrain = static_cast<int8_t>(terrain);
    if (IsRealTerritory(t)) ++land;
  }

  // Oceans: connected groups of territories turned to sea, within a budget that leaves a
  // territory for every player and one more.
  const int seaShare = PACKED_GET(world.percentTerrain, TERRAIN_SEA);
  int budget = std::min(seaShare * land / 100, land - numPlayers - 1);
  budget = std::max(budget, 0);
  for (int flood = 0; flood < kOceanFloods && budget > 0; ++flood) {
    maxOceanSize = MyRandom(budget, "SetTerritories") + 1;
    oceanSize = 0;
    const int start = MyRandom(n, "SetTerritories");
    FillOcean(start);
    budget -= oceanSize;
  }

  // Every player needs a habitable territory to land on.
  const int last = std::min(n, static_cast<int>(NUM_TERRITORY_RECORDS));
  int habitable = 0;
  int real = 0;
  for (int t = 0; t < last; ++t) {
    if (IsRealTerritory(t)) ++real;
    if (IsHabitable(t)) ++habitable;
  }
  if (real < numPlayers) return 0;
  int picks = 0;
  int nextInOrder = 0;
  while (habitable < numPlayers) {
    int u;
    if (picks < kHabitablePicks) {
      ++picks;
      u = MyRandom(n, "SetTerritories");
    } else {
      // Past the pick budget the candidates are taken in ascending order, so the loop ends.
      if (nextInOrder >= last) break;
      u = nextInOrder++;
    }
    if (u >= last || !IsRealTerritory(u) || IsHabitable(u)) continue;
    const int r = MyRandom(100, "SetTerritories");
    const int drawn = TERRAIN_PLAINS + MyRandom(NUM_HABITABLE_TERRAINS, "SetTerritories");
    const int terrain = TerrainForDraw(cum, r, TERRAIN_MOUNTAINS, drawn);
    territory[u].baseTerrain = static_cast<int8_t>(terrain);
    ++habitable;
  }
  return 1;
}

void CleanUpWorld() {
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    if (EarlyExit()) return;
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
      if (worldMap[y][x].tNum != TILE_UNASSIGNED) continue;
      worldMap[y][x].tNum = 0;
      if (OnMap(x, y)) {
        DebugMessageF("Unassigned tile at (%d, %d)\nWorldSeed1 = %lX\nWorldSeed2 = %lX", x, y,
                      static_cast<unsigned long>(static_cast<uint32_t>(world.randSeed1)),
                      static_cast<unsigned long>(static_cast<uint32_t>(world.randSeed2)));
      }
    }
  }
  for (tagTer& ter : territory) ter.numTiles = 0;
}

int TileTouchesTerritory(int x, int y, int t) {
  auto touches = [t](int nx, int ny) {
    const TILE* tile = TileAt(nx, ny);
    return tile != nullptr && tile->tNum == t;
  };
  if (touches(x - 1, y)) return BORDER_W;
  if (touches(x, y - 1)) return BORDER_N;
  if (touches(x + 1, y)) return BORDER_E;
  if (touches(x, y + 1)) return BORDER_S;
  return 0;
}

int PickNeighborTerritory(int t) {
  if (t < 0 || t >= NUM_TERRITORY_RECORDS) return -1;
  const tagTer& ter = territory[t];
  const int last = LastTerritoryNumber();
  auto eligible = [&](int u) { return u != t && territory[u].numTiles > 0 && IsConnected(ter, u); };
  int k = 0;
  for (int u = 1; u <= last; ++u) k += eligible(u) ? 1 : 0;
  if (k == 0) return -1;
  int pick = MyRandom(k, "PickNeighborTerritory");
  for (int u = 1; u <= last; ++u) {
    if (!eligible(u)) continue;
    if (pick-- == 0) return u;
  }
  return -1;
}

int MapReplace(int oldT, int newT) {
  if (oldT < 0 || oldT >= NUM_TERRITORY_RECORDS || newT < 0 || newT >= NUM_TERRITORY_RECORDS) {
    return 0;
  }
  if (oldT == newT) return 1;
  int moved = 0;
  for (int y = 0; y < PlanetHeight(); ++y) {
    for (int x = 0; x < PlanetWidth(); ++x) moved += worldMap[y][x].tNum == oldT ? 1 : 0;
  }
  // The receiving territory lists every tile it owns, and its list has 48 entries.
  if (territory[newT].numTiles + moved > MAX_TILES_PER_TERRITORY) return 0;
  for (int y = 0; y < PlanetHeight(); ++y) {
    for (int x = 0; x < PlanetWidth(); ++x) {
      if (worldMap[y][x].tNum == oldT) worldMap[y][x].tNum = static_cast<int16_t>(newT);
    }
  }
  territory[oldT].numTiles = static_cast<int8_t>(std::max(territory[oldT].numTiles - moved, 0));
  territory[newT].numTiles = static_cast<int8_t>(territory[newT].numTiles + moved);
  return 1;
}

namespace {

constexpr PLANET_RGBQUAD Rgb(int r, int g, int b) {
  return PLANET_RGBQUAD{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                        0};
}

// The interface colours below the planet colours: frame shadow, the map's highlight (the
// outline of a highlighted territory, which must stand out from land, sea and the active
// territory's white), face, the light text of the foreign unit counts over the map, highlight
// and alert.
constexpr std::array<PLANET_RGBQUAD, FIXED_PALETTE_LOW_SIZE> MakeFixedPalLow() {
  return {Rgb(16, 16, 24), Rgb(128, 232, 255), Rgb(104, 100, 108), Rgb(248, 244, 224),
          Rgb(248, 224, 96), Rgb(224, 40, 32)};
}

// The interface colours above the map colours: eight shades of each seat's colour, a grey ramp,
// interface accents, and the last ten, which the application palette replaces with the system
// colours anyway.
constexpr std::array<PLANET_RGBQUAD, FIXED_PALETTE_SIZE> MakeFixedPal() {
  constexpr int seat[NUM_SEATS][3] = {
      {220, 40, 40}, {40, 90, 230}, {40, 190, 60}, {235, 210, 40},
      {170, 60, 210}, {240, 130, 30}, {40, 200, 200},
  };
  constexpr int accent[14][3] = {
      {255, 255, 255}, {0, 0, 0},     {200, 168, 96},  {152, 120, 64}, {96, 72, 40},
      {64, 160, 255},  {32, 96, 176}, {255, 96, 96},   {160, 32, 32},  {128, 255, 128},
      {32, 128, 32},   {255, 200, 0}, {200, 120, 255}, {120, 255, 255},
  };
  std::array<PLANET_RGBQUAD, FIXED_PALETTE_SIZE> pal{};
  int i = 0;
  for (const auto& c : seat) {
    for (int shade = 0; shade < 8; ++shade) {
      // From a third of the colour up to the colour itself.
      const int k = 3 + shade;
      pal[i++] = Rgb(c[0] * k / 10, c[1] * k / 10, c[2] * k / 10);
    }
  }
  for (int g = 0; g < 32; ++g) pal[i++] = Rgb(g * 255 / 31, g * 255 / 31, g * 255 / 31);
  for (const auto& c : accent) pal[i++] = Rgb(c[0], c[1], c[2]);
  while (i < FIXED_PALETTE_SIZE) {
    const int g = 192 + 6 * (i - 102);
    pal[i++] = Rgb(g, g, g);
  }
  return pal;
}

}  // namespace

PLANET_RGBQUAD pfinalPal[256];
const std::array<PLANET_RGBQUAD, FIXED_PALETTE_LOW_SIZE> fixedPalLow = MakeFixedPalLow();
const std::array<PLANET_RGBQUAD, FIXED_PALETTE_SIZE> fixedPal = MakeFixedPal();

// The play-screen palette is not scratch of one generation: it stays set until the next palette is
// installed and every later drawing reads it. It goes back to its start (all entries zero) with the
// generation's counters.
KESTRANE_STATE_RESET(kResetState, [] {
  std::fill(std::begin(pfinalPal), std::end(pfinalPal), PLANET_RGBQUAD{});
  oceanSize = 0;
  maxOceanSize = 0;
});

void RealizeWorldPalette() {
  const auto planet = PlanetPalette(world.color);
  for (int i = 0; i < PLANET_PALETTE_SIZE; ++i) {
    pfinalPal[PLANET_PALETTE_FIRST_ENTRY + i] = planet[i];
  }
  for (int i = 0; i < FIXED_PALETTE_LOW_SIZE; ++i) {
    pfinalPal[FIXED_PALETTE_LOW_FIRST + i] = fixedPalLow[i];
  }
  for (int i = 0; i < FIXED_PALETTE_SIZE; ++i) pfinalPal[FIXED_PALETTE_FIRST + i] = fixedPal[i];
  SetRGBPalette();
}

void GenWorld() {
  // Test fixtures and headless drivers may build the planet themselves.
  if (gameHooks.generateWorld) {
    gameHooks.generateWorld();
    return;
  }
  InitBuildWorld();
  DrawBuildWorld();
  auto cancelled = []() {
    if (!EarlyExit()) return false;
    CloseBuildWorld();
    return true;
  };

  for (int attempt = 0;; ++attempt) {
    if (attempt == MAX_WORLD_ATTEMPTS) {
      // Settings that never give a usable planet would otherwise keep the player waiting for
      // ever; the session drops the game as after a cancel.
      DebugMessageF("No usable world after %d attempts\nWorldSeed1 = %lX\nWorldSeed2 = %lX",
                    attempt, static_cast<unsigned long>(static_cast<uint32_t>(world.randSeed1)),
                    static_cast<unsigned long>(static_cast<uint32_t>(world.randSeed2)));
      gameOver = 1;
      CloseBuildWorld();
      return;
    }
    world.randSeed1 = MyRand("GenWorld");
    MySrand(static_cast<uint32_t>(world.randSeed1));
    SetBuildWorldCaption("Launching Colony Ship");
    world.numTerritories = static_cast<int16_t>(StartTerritoryCount());
    ClearWorldMap();
    // Counts left by a rejected attempt must not steer this one.
    for (tagTer& ter : territory) ter.numTiles = 0;
    SetBuildWorldProgress(10);
    ServiceVideo();

    for (int t = 1; t <= world.numTerritories; ++t) {
      if (cancelled()) return;
      PlaceMilBase(t);
    }

    SetBuildWorldProgress(25);
    if (cancelled()) return;
    ServiceVideo();
    const int filled = FillWorld();
    if (gameOver) return CloseBuildWorld();
    if (cancelled()) return;  // cancelled() has closed the screen already
    ServiceVideo();
    if (!filled || !ValidateWorld()) continue;
    if (!SetTerritories()) continue;
    if (gameOver) return CloseBuildWorld();

    // In the editor the designer paints the territories' base terrain now; a cancel drops the
    // world and the game.
    if (worldGen && RunSpecifyTerritoriesDialog() == 2) {
      gameOver = 1;
      CloseBuildWorld();
      return;
    }

    SetBuildWorldProgress(75);
    if (cancelled()) return;
    ServiceVideo();
    CleanUpWorld();
    if (gameOver) return CloseBuildWorld();
    SetBuildWorldProgress(90);
    if (cancelled()) return;
    ServiceVideo();

    if (InitWorld()) break;
    if (worldGen && UserMessage("World Generation Error!",
                                "Oops, this world is not usable.  Click OK to try again.", 24,
                                nullptr, 4) == 2) {
      gameOver = 1;
      CloseBuildWorld();
      return;
    }
  }

  SetBuildWorldProgress(100);
  ServiceVideo();
  MySrand(static_cast<uint32_t>(world.randSeed2));
  // Make3DMap releases the picture of a planet built before, so re-rolls leave nothing behind.
  Make3DMap();
  if (cancelled()) return;
  InitSettlements(1);
  ResetSpecialAIFields();
  RealizeWorldPalette();
  CloseBuildWorld();
}
