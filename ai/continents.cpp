#include "ai/continents.h"

#include <cstring>

#include "engine/military/reachability.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"

int32_t numContinents = 0;

namespace {

// The numbering searches for no seat with this budget and mark.
constexpr int kContinentMoves = 500;
constexpr int kContinentFlag = 0x2000;
constexpr int kNoSeat = -1;


// Continent number of t, or -1 for none.
int ContinentOf(const tagTer& t) {
  const auto c = static_cast<uint8_t>(t.continent);
  return c < MAX_CONTINENTS ? c : -1;
}

int16_t TerrainBits(int baseTerrain) {
  switch (baseTerrain) {
    case TERRAIN_PLAINS: return 8;
    case TERRAIN_FOREST: return 4;
    case TERRAIN_SWAMP: return 1;
    case TERRAIN_MOUNTAINS: return 2;
    case TERRAIN_WASTELAND: return 22;
    default: return 0;
  }
}

// Every continent set in k's neighbours, as a bit set.
int32_t NeighboursOfNeighbours(int32_t adjacent) {
  uint32_t result = 0;
  for (int k = 0; k < MAX_CONTINENTS; ++k) {
    if ((static_cast<uint32_t>(adjacent) >> k) & 1) {
      result |= static_cast<uint32_t>(continent[k].adjacentContinents);
    }
  }
  return static_cast<int32_t>(result);
}

}  // namespace

int SetContinents() {
  std::memset(continent, 0, sizeof continent);
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].continent = static_cast<int8_t>(CONTINENT_NONE);
  int count = 0;
  for (int t = 1; t <= last && count < MAX_CONTINENTS; ++t) {
    tagTer& start = territory[t];
    if (!IsRealTerritory(start) || ContinentOf(start) >= 0) continue;
    const int style = IsSeaTerritory(start) ? FLOATS : GROUND;
    FlagReachableTerritories(&start, kContinentMoves, style, kNoSeat, kContinentFlag);
    for (int u = t; u <= last; ++u) {
      tagTer& ter = territory[u];
      if ((ter.flags & kContinentFlag) && IsNoContinent(ter.continent)) {
        ter.continent = static_cast<int8_t>(count);
      }
    }
    ++count;
  }
  return count;
}

void InitContinents() {
  std::memset(continent, 0, sizeof continent);
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    territory[t].adjacentContinents = 0;
    territory[t].adjacentLandContinents = 0;
  }
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    const int c = ContinentOf(ter);
    if (c < 0) continue;
    AI_CONTINENT& rec = continent[c];
    if (IsSeaTerritory(ter)) {
      rec.cType = 0;
    } else {
      rec.cType = 1;
      rec.terrainTypes = static_cast<int16_t>(rec.terrainTypes | TerrainBits(ter.baseTerrain));
    }
    uint32_t adjacent = static_cast<uint32_t>(ter.adjacentContinents);
    for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
      if (!IsConnected(ter, u)) continue;
      const int other = ContinentOf(territory[u]);
      if (other >= 0 && other != c) adjacent |= 1u << other;
    }
    ter.adjacentContinents = static_cast<int32_t>(adjacent);
    rec.adjacentContinents = static_cast<int32_t>(static_cast<uint32_t>(rec.adjacentContinents) | adjacent);
  }
  for (int i = 0; i < MAX_CONTINENTS; ++i) {
    AI_CONTINENT& rec = continent[i];
    if (rec.cType != 1 || rec.adjacentContinents == 0) continue;
    const uint32_t across = static_cast<uint32_t>(NeighboursOfNeighbours(rec.adjacentContinents));
    rec.adjacentLandContinents = static_cast<int32_t>(across & ~(1u << i));
  }
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    if (ContinentOf(ter) < 0 || IsSeaTerritory(ter) || ter.adjacentContinents == 0) continue;
    ter.adjacentLandContinents = NeighboursOfNeighbours(ter.adjacentContinents);
  }
}

void ResetSpecialAIFields() {
  for (tagTer& t : territory) {
    const bool openSea = IsSeaTerritory(t) && t.isSeaShelf == 0;
    const int32_t known = (openSea || t.baseTerrain == TERRAIN_WASTELAND) ? 0 : -1;
    for (int s = 0; s < NUM_SEATS; ++s) PACKED_SET(t.shrinePresent, s, known);
    std::memset(t.spiesPresent, 0, sizeof t.spiesPresent);
  }
}
