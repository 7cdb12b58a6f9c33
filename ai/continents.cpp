/*
 * Divides the map into connected land and sea areas and keeps per-area and per-region records that
 * the computer players read. The work starts with numbers written into the territories:
 * SetContinents gives each area its number, and InitContinents then turns the map's connections
 * into 32-bit sets of neighbouring continents. Regions follow the same pattern for each analysis,
 * with SetTerritoryRegions numbering one owner's connected land before AnalyzeRegions totals it
 * and counts its borders. Presences, enemy strengths and landing scores are worked out from the
 * continent records, so those must be filled first. The shared state is the territory, continent
 * and region tables, plus one mark bit per seat in the territory flags that the searches borrow.
 */
#include "ai/continents.h"

#include <algorithm>
#include <cstring>

#include "ai/world_analysis.h"
#include "ai/material_jobs.h"
#include "engine/economy/logistics.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/military/reachability.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "platform/state_reset.h"

int32_t numContinents = 0;
AI_REGION region[MAX_REGIONS];

// Indexed by the PRESENCE value, so the order here must stay that of the enum.
const char* const presenceString[NUM_PRESENCES] = {
    "NO_PRESENCE", "ON_ADJACENT_LAND", "HAVE_PORT_TER", "HAVE_PORT",
    "HAVE_SHIP",   "ON_CONTINENT",     "SETTLED_CONTINENT", "HAVE_CITY",
};

namespace {

// The numbering searches for no seat with this budget and mark.
constexpr int kContinentMoves = 500;
// The same bit as ReachFlag(0), so a mark left by the numbering looks like seat 0's; the region
// code clears its mark before it relies on it.
constexpr int kContinentFlag = 0x2000;
constexpr int kNoSeat = -1;


// Continent number of t, or -1 for none.
int ContinentOf(const tagTer& t) {
  // The field is signed 8-bit, so 255 for "none" reads back as -1; the unsigned cast restores 255,
  // which fails the range test.
  const auto c = static_cast<uint8_t>(t.continent);
  return c < MAX_CONTINENTS ? c : -1;
}

// The values are OR-ed into a continent's terrainTypes, which the landing score later adds as a
// plain number: plains and forest give 8 | 4 = 12. Wasteland's 22 is 16 + 4 + 2, so forest or
// mountains beside it change nothing.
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
  // The result can hold the starting continent itself, since its neighbours list it in turn; a
  // caller that does not want it must take it out.
  uint32_t result = 0;
  for (int k = 0; k < MAX_CONTINENTS; ++k) {
    if ((static_cast<uint32_t>(adjacent) >> k) & 1) {
      result |= static_cast<uint32_t>(continent[k].adjacentContinents);
    }
  }
  return static_cast<int32_t>(result);
}

// Seat p's reach mark.
int32_t ReachFlag(int pNum) { return static_cast<int32_t>(0x2000u << pNum); }

void ClearReachFlag(int pNum) {
  const int32_t flag = ReachFlag(pNum);
  for (tagTer& t : territory) t.flags &= ~flag;
}

bool IsOwned(const tagTer& t) { return !IsNoOwner(t.owner); }

// bit must be 0 to 31. The unsigned cast keeps sets that use bit 31 from being shifted as negative
// numbers.
bool HasBit(int32_t set, int bit) { return ((static_cast<uint32_t>(set) >> bit) & 1u) != 0; }

// Region totals are 16-bit: large regions hold at the limits instead of wrapping.
int16_t Saturated(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// These class numbers index the building counts, which continent records hold seat after seat and
// a territory's analysis block holds once.
constexpr int kCityCenterClass = 9;
constexpr int kHousingClass = 17;
constexpr int kPortClass = 7;

}  // namespace

// Continents are numbered in the order of their lowest territory. The count is only returned;
// numContinents is not touched here.
int SetContinents() {
  std::memset(continent, 0, sizeof continent);
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].continent = static_cast<int8_t>(CONTINENT_NONE);
  int count = 0;
  for (int t = 1; t <= last && count < MAX_CONTINENTS; ++t) {
    tagTer& start = territory[t];
    if (!IsRealTerritory(start) || ContinentOf(start) >= 0) continue;
    // Sea areas are searched with floating movement and land with ground movement, so that an area
    // ends at the coast.
    const int style = IsSeaTerritory(start) ? FLOATS : GROUND;
    FlagReachableTerritories(&start, kContinentMoves, style, kNoSeat, kContinentFlag);
    // Starting at t is enough, because real territories below it already got their number in an
    // earlier round.
    for (int u = t; u <= last; ++u) {
      tagTer& ter = territory[u];
      // The second test protects numbers given in earlier rounds, whose territories may still
      // carry the mark.
      if ((ter.flags & kContinentFlag) && IsNoContinent(ter.continent)) {
        ter.continent = static_cast<int8_t>(count);
      }
    }
    ++count;
  }
  return count;
}

// Clears the whole continent records, strengths and presences included, so it must run before
// anything else fills them, and after the territories have their numbers. The passes cannot be
// merged: the later two read neighbour sets that are complete only when the first has seen every
// territory.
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
    // For example, with land 0 and land 2 on either side of sea 1, land 0 has neighbours 0x2 and
    // sea 1 has 0x5. The step across gives 0x5, and removing bit 0 leaves 0x4, which is land 2.
    rec.adjacentLandContinents = static_cast<int32_t>(across & ~(1u << i));
  }
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    if (ContinentOf(ter) < 0 || IsSeaTerritory(ter) || ter.adjacentContinents == 0) continue;
    // Unlike in the continent record, the territory's own continent is not removed from this set.
    ter.adjacentLandContinents = NeighboursOfNeighbours(ter.adjacentContinents);
  }
}

void ResetSpecialAIFields() {
  for (tagTer& t : territory) {
    const bool openSea = IsSeaTerritory(t) && t.isSeaShelf == 0;
    // Shrine knowledge starts at -1 for unknown; open sea off the shelf and wasteland start at 0,
    // known to have none.
    const int32_t known = (openSea || t.baseTerrain == TERRAIN_WASTELAND) ? 0 : -1;
    for (int s = 0; s < NUM_SEATS; ++s) PACKED_SET(t.shrinePresent, s, known);
    std::memset(t.spiesPresent, 0, sizeof t.spiesPresent);
  }
}

// --- regions -------------------------------------------------------------------------------------

void FillRegion(tagTer* t, int pNum) {
  if (t == nullptr || !IsSeat(pNum)) return;
  const int32_t flag = ReachFlag(pNum);
  // Marking before the recursion is what ends it, since connected territories lead back to each
  // other. The depth can reach one call per territory of the region.
  t->flags |= flag;
  for (int u = 1; u <= LastTerritoryNumber(); ++u) {
    tagTer& n = territory[u];
    if (!IsConnected(*t, u) || (n.flags & flag) != 0) continue;
    // Only the neighbours are tested for being real land; the caller must choose a starting
    // territory that qualifies.
    if (!IsRealTerritory(n) || IsSeaTerritory(n) || n.owner != t->owner) continue;
    FillRegion(&n, pNum);
  }
}

// Numbers the regions of every owner, not just pNum's; pNum only selects which mark bit is
// borrowed. Regions beyond MAX_REGIONS keep REGION_NONE.
void SetTerritoryRegions(int pNum) {
  if (!IsSeat(pNum)) return;
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].ai.rNum = static_cast<int8_t>(REGION_NONE);
  const int32_t flag = ReachFlag(pNum);
  int count = 0;
  for (int t = 1; t <= last && count < MAX_REGIONS; ++t) {
    tagTer& start = territory[t];
    if (!IsOwned(start) || IsSeaTerritory(start) || !IsRealTerritory(start)) continue;
    if (!IsNoRegion(start.ai.rNum)) continue;
    // The mark must cover this region alone, because the loop below renumbers every marked
    // territory from t on without checking for an earlier number.
    ClearReachFlag(pNum);
    FillRegion(&start, pNum);
    for (int u = t; u <= last; ++u) {
      if (territory[u].flags & flag) territory[u].ai.rNum = static_cast<int8_t>(count);
    }
    ++count;
  }
  ClearReachFlag(pNum);
}

// Needs the numbers from SetTerritoryRegions. The totals cover all owners' regions alike; pNum
// matters only for the border counts at the end.
void AnalyzeRegions(int pNum) {
  std::memset(region, 0, sizeof region);
  for (int r = 0; r < MAX_REGIONS; ++r) {
    region[r].rNum = static_cast<int16_t>(r);
    region[r].cNum = -1;
    region[r].owner = -1;
  }
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    const auto r = static_cast<uint8_t>(ter.ai.rNum);
    if (r >= MAX_REGIONS) continue;
    AI_REGION& reg = region[r];
    // Becomes 255 when the territory has no continent, while -1 stays for a record no territory
    // uses.
    reg.cNum = static_cast<uint8_t>(ter.continent);
    reg.owner = ter.owner;
    ++reg.nTer;
    // The sum is formed in a wider type and then held: 32760 + 20 is stored as 32767.
    reg.population = Saturated(reg.population + ter.population);
    if (ter.baseTerrain >= TERRAIN_SEA && ter.baseTerrain < NUM_BASE_TERRAINS) ++reg.tType[ter.baseTerrain];
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const tagBuilding* b = BuildingAt(&ter, i);
      if (b == nullptr) continue;
      ++reg.totalBuildings;
      // A building whose class is outside the table still counts in totalBuildings but in no
      // class.
      if (b->buildingClass >= 0 && b->buildingClass < NUM_BUILDING_CLASSES) ++reg.nBuildings[b->buildingClass];
    }
    const PLAYER_STATS stats = TerritoryStatistics(&ter);
    // production has 12 entries, so TOTAL_MATERIALS must not exceed that.
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      reg.production[m] = Saturated(reg.production[m] + stats.newMaterials[m]);
    }
  }
  AnalyzeRegionBorders(pNum);
}

// "Enemy" is judged from pNum, not from the region's owner: around another seat's region,
// territories held by pNum count in neither border total.
void AnalyzeRegionBorders(int pNum) {
  if (!IsSeat(pNum)) return;
  const int32_t flag = ReachFlag(pNum);
  const int last = LastTerritoryNumber();
  for (int r = 0; r < MAX_REGIONS; ++r) {
    AI_REGION& reg = region[r];
    // Here the mark means "already counted for region r". It makes a neighbour that touches
    // several of the region's territories count once, and clearing it per region lets the same
    // neighbour count again for the next one.
    ClearReachFlag(pNum);
    reg.neuBorder = 0;
    reg.eBorder = 0;
    reg.whoEBorder = 0;
    std::memset(reg.bType, 0, sizeof reg.bType);
    std::memset(reg.connections, 0, sizeof reg.connections);
    for (int t = 1; t <= last; ++t) {
      const tagTer& ter = territory[t];
      if (static_cast<uint8_t>(ter.ai.rNum) != r) continue;
      for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
        if (!IsConnected(ter, u)) continue;
        tagTer& n = territory[u];
        // Recorded before the skip below, so the set also holds the region's own inner neighbours
        // and sea. Territory 37 sets bit 5 of word 2; the seven words hold numbers 0 to 111.
        reg.connections[u / 16] = static_cast<int16_t>(reg.connections[u / 16] | (1 << (u % 16)));
        if (static_cast<uint8_t>(n.ai.rNum) == r || (n.flags & flag) != 0) continue;
        if (!IsOwned(n)) {
          // Unowned sea adds to no total, whereas sea held by another owner does count below.
          if (!IsSeaTerritory(n)) ++reg.neuBorder;
        } else if (n.owner != pNum) {
          ++reg.eBorder;
          if (IsSeat(n.owner)) reg.whoEBorder = static_cast<int16_t>(reg.whoEBorder | (1 << n.owner));
        }
        n.flags |= flag;
      }
    }
  }
  ClearReachFlag(pNum);
}

// --- presences and strengths --------------------------------------------------------------------

namespace {

// The territories of pNum that whosViewpoint sees, in ascending number: the only ones a
// presence search looks at past its first test.
struct SeenTerritories {
  // Only the first count entries of number are set; the rest are uninitialised.
  int count = 0;
  int16_t number[NUM_TERRITORY_RECORDS];

  // whosViewpoint indexes whoSees unchecked, so callers must have tested it with IsSeat.
  SeenTerritories(int pNum, int whosViewpoint) {
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      const tagTer& ter = territory[t];
      if (ter.owner != pNum || ter.whoSees[whosViewpoint] < 1) continue;
      number[count++] = static_cast<int16_t>(t);
    }
  }
};

// Tests run from the strongest presence down and the first hit settles it. Those on the continent
// records ignore visibility; only the territory search at the end is limited to what the viewpoint
// sees.
int PresenceAmong(int cNum, int pNum, int whosViewpoint, const SeenTerritories& seen) {
  AI_CONTINENT& c = continent[cNum];
  const int base = pNum * NUM_BUILDING_CLASSES;
  int32_t presence = NO_PRESENCE;
  if (PACKED_GET(c.nBuildings, base + kCityCenterClass) != 0) {
    presence = HAVE_CITY;
  } else if (PACKED_GET(c.nBuildings, base + kHousingClass) != 0) {
    presence = SETTLED_CONTINENT;
  } else if (PACKED_GET(c.totalStr, pNum) != 0) {
    presence = ON_CONTINENT;
  } else {
    // This looks for the seat's ground strength in an adjacent area. For a land mass the
    // neighbours are sea areas, so it means troops afloat beside its coast.
    for (int k = 0; k < MAX_CONTINENTS; ++k) {
      if (HasBit(c.adjacentContinents, k) && PACKED_GET(continent[k].groundStr, pNum) != 0) {
        presence = HAVE_SHIP;
        break;
      }
    }
  }
  if (presence == NO_PRESENCE) {
    // The search can only raise the result: a territory facing cNum gives HAVE_PORT_TER, and one
    // with a port gives HAVE_PORT and stops, as nothing higher can be found here.
    for (int i = 0; i < seen.count; ++i) {
      const tagTer& ter = territory[seen.number[i]];
      if (HasBit(ter.adjacentLandContinents, cNum)) {
        if (PACKED_GET(ter.ai.nBuildings, kPortClass) != 0) {
          presence = HAVE_PORT;
          break;
        }
        if (presence < HAVE_PORT_TER) presence = HAVE_PORT_TER;
      } else if (presence == NO_PRESENCE) {
        // Covers a territory that does not itself face cNum but lies on a continent that does,
        // such as one inland.
        const auto own = static_cast<uint8_t>(ter.continent);
        if (own < MAX_CONTINENTS && HasBit(c.adjacentLandContinents, own)) presence = ON_ADJACENT_LAND;
      }
    }
  }
  // Stored even when nothing was found, so a presence from an earlier analysis does not linger.
  PACKED_SET(c.presence, pNum, presence);
  return presence;
}

}  // namespace

int CalcContinentPresence(int cNum, int pNum, int whosViewpoint) {
  // Bad arguments return early and leave the stored presence as it was.
  if (cNum < 0 || cNum >= MAX_CONTINENTS || !IsSeat(pNum) || !IsSeat(whosViewpoint)) return NO_PRESENCE;
  return PresenceAmong(cNum, pNum, whosViewpoint, SeenTerritories(pNum, whosViewpoint));
}

// pNum is the viewpoint here, not the seat being measured; each seat's presence is worked out from
// what pNum sees.
void CalcContinentPresences(int pNum) {
  if (!IsSeat(pNum)) return;
  // Nothing here changes who owns or sees a territory: each seat's are listed once.
  for (int o = 0; o < NUM_SEATS; ++o) {
    const SeenTerritories seen(o, pNum);
    for (int c = 0; c < MAX_CONTINENTS; ++c) PresenceAmong(c, o, pNum, seen);
  }
}

void SetContinentEnemyStrengths(int pNum) {
  for (AI_CONTINENT& c : continent) {
    int32_t ground = 0;
    int32_t total = 0;
    for (int o = 0; o < NUM_SEATS; ++o) {
      if (o == pNum || !IsPlayedSeat(player[o].controller)) continue;
      // With pNum out of range the pact test is skipped and each seat in play counts as an
      // opponent.
      if (IsSeat(pNum) && HasPactType(pNum, o, ALLIANCE_VICTORY)) continue;
      // The strongest single opponent counts, not the sum, and the two maxima may come from
      // different seats: 40 ground of 50 total beside 10 of 90 gives 40 and 90.
      ground = std::max(ground, PACKED_GET(c.groundStr, o));
      total = std::max(total, PACKED_GET(c.totalStr, o));
    }
    c.eGroundStr = ground;
    c.eTotalStr = total;
  }
}

// --- landing statistics ---------------------------------------------------------------------------

int GetContinentLandingStats() {
  for (AI_CONTINENT& c : continent) {
    c.eTer = 0;
    c.fTer = 0;
    c.nTer = 0;
    c.neuTer = 0;
  }
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    const tagTer& ter = territory[t];
    const int c = ContinentOf(ter);
    if (c < 0) continue;
    ++continent[c].nTer;
    // eTer counts territories owned by anyone; fTer and neuTer are only cleared here.
    if (IsOwned(ter)) ++continent[c].eTer;
  }
  int best = 0;
  int bestScore = 0;
  for (int c = 0; c < MAX_CONTINENTS; ++c) {
    AI_CONTINENT& rec = continent[c];
    // Favours large, little-occupied continents with varied terrain, and needs terrainTypes from
    // InitContinents. With 12 territories, 2 of them owned, and terrainTypes 12, the score is 12 /
    // 3 + 12 = 16. The + 1 avoids a division by zero on an unowned continent.
    rec.score = static_cast<int16_t>(rec.nTer / (rec.eTer + 1) + rec.terrainTypes);
    // The strict comparison gives ties to the lower number, and 0 is returned when no continent
    // scores above zero.
    if (rec.score > bestScore) {
      bestScore = rec.score;
      best = c;
    }
  }
  return best;
}

int NumAdjacentLand(tagTer* t) {
  if (t == nullptr) return 0;
  int n = 0;
  for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
    // A neighbour marked as no real territory is no land, whatever tiles it has.
    const tagTer& v = territory[u];
    if (IsConnected(*t, u) && IsRealTerritory(v) && !IsSeaTerritory(v)) ++n;
  }
  return n;
}

// --- debug views ---------------------------------------------------------------------------------

namespace {

// Indexed by the same view number that ConnectionMarked switches on, so both must keep one order.
const char* const kConnectionTitles[5] = {
    "Continents Adjacent to this continent",
    "Adjacent Land Continents to this continent",
    "Continents reachable by sea from this territory",
    "Territories that can reach this continent by sea.",
    "Teritories that can reach this territory by sea.",
};

// Whether u is marked in connection view `view` of territory t (on continent c).
bool ConnectionMarked(int view, const tagTer& t, int c, const tagTer& u) {
  const int uc = ContinentOf(u);
  switch (view) {
    case 0: return uc >= 0 && HasBit(continent[c].adjacentContinents, uc);
    case 1: return uc >= 0 && HasBit(continent[c].adjacentLandContinents, uc);
    case 2: return uc >= 0 && HasBit(t.adjacentLandContinents, uc);
    case 3: return HasBit(u.adjacentLandContinents, c);
    default:
      // Two territories can reach each other by sea when they border a common area; land on t's
      // own continent is left out.
      return uc != c && !IsSeaTerritory(u) &&
             (static_cast<uint32_t>(u.adjacentContinents) & static_cast<uint32_t>(t.adjacentContinents)) != 0;
  }
}

void ClearDebugNumbers() {
  for (tagTer& t : territory) t.debug = 0;
}

}  // namespace

void ShowDebugSatellite() { DrawDebugSatellite(); }

void DebugRegions() {
  const int last = LastTerritoryNumber();
  ClearDebugNumbers();
  for (int t = 1; t <= last; ++t) {
    const auto r = static_cast<uint8_t>(territory[t].ai.rNum);
    // Shifted up by one so that region 0 can be told from no region.
    territory[t].debug = static_cast<int16_t>(r < MAX_REGIONS ? r + 1 : 0);
  }
  for (const AI_REGION& r : region) {
    if (r.owner < 0) continue;
    DebugMessageF(
        "Debug Region\n\nrNum\t= %d\ncNum\t= %d\nowner\t= %d\nnTer\t= %d\nneuBorder\t= %d\n"
        "eBorder\t= %d\nwhoEBorder\t= %d\ntotalBuildings\t= %d\npopulation\t= %d\n",
        r.rNum, r.cNum, r.owner, r.nTer, r.neuBorder, r.eBorder, r.whoEBorder, r.totalBuildings,
        r.population);
  }
  ShowDebugSatellite();
}

namespace {

// Writes number(t), held to 0..32767, into every territory's debug field and redraws.
template <typename Number>
void ShowDebugNumbers(Number number) {
  ClearDebugNumbers();
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    // number may return any 32-bit value; the clamp keeps it from wrapping in the 16-bit debug
    // field, and negatives show as 0.
    territory[t].debug = static_cast<int16_t>(std::clamp<int32_t>(number(territory[t]), 0, INT16_MAX));
  }
  ShowDebugSatellite();
}

}  // namespace

void DebugSpies(int seat) {
  if (!IsSeat(seat)) return;
  ShowDebugNumbers([seat](const tagTer& ter) {
    int32_t spies[NUM_SEATS][NUM_SEATS];
    // The copy needs spiesPresent to be a full NUM_SEATS by NUM_SEATS table of 32-bit counters;
    // the largest value in seat's row is shown.
    std::memcpy(spies, ter.spiesPresent, sizeof spies);
    return *std::max_element(spies[seat], spies[seat] + NUM_SEATS);
  });
}

void DebugShrines(int seat) {
  if (!IsSeat(seat)) return;
  // Without the + 1, the clamp would show unknown (-1) and none (0) alike.
  ShowDebugNumbers([seat](const tagTer& ter) { return PACKED_GET(ter.shrinePresent, seat) + 1; });
}

void ShowConnectionsDebug(int t) {
  if (t < 1 || t > LastTerritoryNumber()) return;
  const tagTer& ter = territory[t];
  const int c = ContinentOf(ter);
  if (c < 0) return;
  const int last = LastTerritoryNumber();
  for (int view = 0; view < 5; ++view) {
    ClearDebugNumbers();
    DebugMessageF("%s\n", kConnectionTitles[view]);
    for (int u = 1; u <= last; ++u) {
      tagTer& other = territory[u];
      if (!ConnectionMarked(view, ter, c, other)) continue;
      // Views 0 to 2 mark only territories with a continent, so the sum is at least 2 and stays
      // apart from the 0 of unmarked ones.
      other.debug = static_cast<int16_t>(view < 3 ? ContinentOf(other) + 2 : 2);
      // At most 25 characters of the name are read, so it need not end in a null within that
      // length.
      DebugMessageF("\t%d %.25s\n", u, other.name);
    }
    ShowDebugSatellite();
  }
}

void DebugActiveTerritory(int t) {
  if (t < 0 || t > LastTerritoryNumber()) return;
  const AI_TERRITORY ai = territory[t].ai;
  DebugMessageF(
      "Debug Territory %d\n\nrNum\t= %d\nfDefenseStr\t= %d\nfGroundStr\t= %d\nfTotalStr\t= %d\n"
      "eDefenseStr\t= %d\neGroundStr\t= %d\neTotalStr\t= %d\nfValue\t= %d\neValue\t= %d\n"
      "strategicFlags\t= 0x%x\ndistToMe\t= %d\ndistToEnemy\t= %d\n",
      t, static_cast<uint8_t>(ai.rNum), ai.fDefenseStr, ai.fGroundStr, ai.fTotalStr, ai.eDefenseStr,
      ai.eGroundStr, ai.eTotalStr, ai.fValue, ai.eValue, static_cast<unsigned>(ai.strategicFlags),
      ai.distToMe, ai.distToEnemy);
}

void DebugActiveContinent(int t) {
  if (t < 0 || t > LastTerritoryNumber()) return;
  const int c = ContinentOf(territory[t]);
  if (c < 0) return;
  const AI_CONTINENT rec = continent[c];
  DebugMessageF(
      "Debug Continent %d\n\ncType\t= %d\nterrainTypes\t= %d\nnTer\t= %d\nadjacentContinents\t= 0x%x\n"
      "adjacentLandContinents\t= 0x%x\neTer\t= %d\nfTer\t= %d\nneuTer\t= %d\nscore\t= %d\n"
      "eGroundStr\t= %d\neTotalStr\t= %d\n",
      c, rec.cType, rec.terrainTypes, rec.nTer, static_cast<unsigned>(rec.adjacentContinents),
      static_cast<unsigned>(rec.adjacentLandContinents), rec.eTer, rec.fTer, rec.neuTer, rec.score,
      rec.eGroundStr, rec.eTotalStr);
  for (int p = 0; p < NUM_SEATS; ++p) {
    const int32_t presence = rec.presence[p];
    const int32_t ground = rec.groundStr[p];
    const int32_t total = rec.totalStr[p];
    // The stored value is checked before it indexes the name table; anything outside prints as
    // "?".
    const char* name = presence >= 0 && presence < NUM_PRESENCES ? presenceString[presence] : "?";
    DebugMessageF("Player %d: %s  groundStr %d  totalStr %d\n", p, name, ground, total);
  }
}

void DebugContinents(int seat, int t) {
  if (!IsSeat(seat)) return;
  // Must come first, because the views below only read the tables the analysis leaves behind. If t
  // is out of range or has no continent, the region numbers stay in the debug fields.
  AnalyzeWorld(seat);
  DebugRegions();
  ShowConnectionsDebug(t);
}

// Only the count is zeroed here; InitContinents and AnalyzeRegions clear the continent and region
// tables themselves before filling them.
KESTRANE_STATE_RESET(kResetState + 1, [] {
  numContinents = 0;
});
