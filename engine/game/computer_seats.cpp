#include "engine/game/computer_seats.h"

#include "ai/ai_services.h"
#include "engine/game/game_setup_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

const int terrainScore[NUM_BASE_TERRAINS] = {0, 8, 8, 3, 5, 0};

namespace {

int Seats() { return numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers); }

bool RaceTaken(int race) {
  for (int s = 0; s < Seats(); ++s) {
    if (static_cast<uint8_t>(player[s].race) == race) return true;
  }
  return false;
}

// While a network saved game loads, only its own races can be taken.
bool RaceOfTheLoad(int race) { return !loadNetGame || (loadMultiRaces & (1 << race)) != 0; }

// Whether a neighbour of t belongs to a seat other than p.
bool BordersOtherSeat(const tagTer& t, int p) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    if (!IsConnected(t, n)) continue;
    const int owner = territory[n].owner;
    if (IsSeat(owner) && owner != p) return true;
  }
  return false;
}

bool IsLandingLand(const tagTer& t) {
  if (t.numTiles <= 0 || (t.flags & TER_FLAG_NOT_REAL) != 0) return false;
  if (t.settlementTile < 0 || t.milBaseTile < 0) return false;
  return HasBaseTerrain(t) && t.baseTerrain != TERRAIN_SEA && t.baseTerrain != TERRAIN_WASTELAND;
}

}  // namespace

int PlayedByComputer(int seat) {
  return IsSeat(seat) && IsComputerController(player[seat].controller) ? 1 : 0;
}

int IsLocalHuman(int seat) {
  return IsSeat(seat) && seat == localHumanPlayer && !PlayedByComputer(seat) ? 1 : 0;
}

int AutoSelectRace(int chooser) {
  // A computer seat's race is drawn alike on every machine; only the local human's suggestion
  // may differ between them.
  int race = IsLocalHuman(chooser) ? LocalRand() % NUM_PLAYABLE_RACES
                                   : MyRandom(NUM_PLAYABLE_RACES, "SelRace");
  // Every race may be taken or left out of a load: then there is none to give rather than a
  // search without end.
  for (int tried = 0; tried < NUM_PLAYABLE_RACES; ++tried) {
    if (RaceOfTheLoad(race) && !RaceTaken(race)) return race;
    race = (race + 1) % NUM_PLAYABLE_RACES;
  }
  return -1;
}

int AutoSelectHomeTerritory(int whichPlayer, int neutralAllowed, int allowAdjacent) {
  GetContinentLandingStats();
  const int last = LastTerritoryNumber();
  int best = -1;
  int bestScore = 0;
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if (!allowAdjacent && BordersOtherSeat(t, whichPlayer)) continue;
    if (!IsLandingLand(t)) continue;
    const bool mine = IsSeat(whichPlayer) && t.owner == whichPlayer;
    if (!mine && !(IsNoOwner(t.owner) && neutralAllowed)) continue;
    int score = terrainScore[t.baseTerrain];
    const auto c = static_cast<uint8_t>(t.continent);
    if (c < MAX_CONTINENTS) score += continent[c].score;
    score += NumBuildingSites(&t);
    score += NumAdjacentLand(&t);
    if (TerritoryTouchesTerrain(&t, TERRAIN_SEA)) score += 10;
    if (TerritoryTouchesTerrain(&t, TERRAIN_MOUNTAINS)) score += 5;
    if (TerritoryTouchesTerrain(&t, TERRAIN_SWAMP)) score += 4;
    if (TerritoryTouchesTerrain(&t, TERRAIN_FOREST)) score += 3;
    if (score > bestScore) {
      bestScore = score;
      best = n;
    }
  }
  return best;
}

int AutoLandSeat(int seat, int* adjacent) {
  if (!IsSeat(seat)) return -1;
  int allow = adjacent != nullptr ? *adjacent : 0;
  int t = AutoSelectHomeTerritory(seat, 1, allow);
  if (t < 0 && !allow) {
    allow = 1;
    t = AutoSelectHomeTerritory(seat, 1, allow);
  }
  if (adjacent != nullptr) *adjacent = allow;
  if (t < 0) return -1;
  player[seat].homeTerritory = static_cast<int16_t>(t);
  territory[t].owner = static_cast<int8_t>(seat);
  return t;
}
