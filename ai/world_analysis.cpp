#include "ai/world_analysis.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/material_jobs.h"
#include "ai/continents.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/victory.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"

int32_t playerStr[NUM_SEATS];
PLAYER_STATS computerAIStats;

WorldAnalysisHooks worldAnalysisHooks{ArmyRating, UnitTypeRating};

namespace {

constexpr int kSpySighting = 10;
constexpr int kBuildingClasses = NUM_BUILDING_CLASSES;
constexpr int kUnitClasses = NUM_UNIT_CLASSES;
// The army reach search marks territories with its owner's bit from here.
constexpr int32_t kReachFlag = 0x2000;
constexpr int kWellSpreadCount = 5;
constexpr int kSpreadBonus = 250;
constexpr int kBonusTileValue = 200;

int RateArmy(const tagArmy& a) {
  return worldAnalysisHooks.armyRating != nullptr ? worldAnalysisHooks.armyRating(&a) : 0;
}

int RateType(int owner, int type) {
  return worldAnalysisHooks.unitTypeRating != nullptr ? worldAnalysisHooks.unitTypeRating(owner, type)
                                                      : 0;
}

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

// Continent number of t, or -1 for none.
int ContinentOf(const tagTer& t) {
  const auto c = static_cast<uint8_t>(t.continent);
  return c < MAX_CONTINENTS ? c : -1;
}

bool IsGroundStyle(int style) { return style == GROUND || style == FLOATS || style == AMPHIB; }

// Owner is p or holds a military pact with p.
bool IsFriendly(int p, int owner) { return owner == p || HasPactType(p, owner, 2) != 0; }

void Add16(int16_t* counters, int index, int amount) {
  if (index < 0) return;
  PACKED_SET(counters, index, static_cast<int16_t>(PACKED_GET(counters, index) + amount));
}

// Defence from forts, mines and militia: the owner's total and the territory's side.
void AddDefence(int p, tagTer& t, int owner, int value) {
  playerStr[owner] += value;
  if (IsFriendly(p, owner)) {
    t.ai.fDefenseStr += value;
    t.ai.fTotalStr += value;
  } else {
    t.ai.eDefenseStr += value;
    t.ai.eTotalStr += value;
  }
}

bool IsPopulatedLand(const tagTer& t) {
  return IsRealTerritory(t) && !IsSeaTerritory(t) && t.population > 0;
}

template <typename Fn>
void ForEachNeighbour(const tagTer& t, Fn fn) {
  const int last = LastTerritoryNumber();
  for (int u = 1; u <= last; ++u) {
    if (u != t.tNum && IsConnected(t, u)) fn(territory[u]);
  }
}

}  // namespace

tagTer* WhereSeeArmy(const tagArmy* a, int pNum) {
  if (a == nullptr || a->type == 0) return nullptr;
  if (a->owner == pNum) return ResolveTerritory(a->curTerritory);
  tagTer* start = ResolveTerritory(a->startTerritory);
  if (start == nullptr || !IsSeatNumber(pNum)) return nullptr;
  const bool spying = UnitSpying(a) != 0;
  if (!spying && start->whoSees[pNum] >= 2) return start;
  if (pNum == localHumanPlayer && debugVar2 != 0) return start;
  if (!IsComputerController(player[pNum].controller) || spying) return nullptr;
  return start;
}

void ClearStrengthVariables() {
  std::fill(std::begin(playerStr), std::end(playerStr), 0);
  for (int c = 0; c < MAX_CONTINENTS; ++c) {
    AI_CONTINENT& rec = continent[c];
    rec.cNum = static_cast<int16_t>(c);
    rec.eTer = rec.fTer = rec.neuTer = 0;
    rec.score = 0;
    std::memset(rec.presence, 0, sizeof rec.presence);
    std::memset(rec.nBuildings, 0, sizeof rec.nBuildings);
    std::memset(rec.groundStr, 0, sizeof rec.groundStr);
    std::memset(rec.totalStr, 0, sizeof rec.totalStr);
    rec.fConstructGroundStr = rec.fConstructTotalStr = 0;
    rec.eGroundStr = rec.eTotalStr = 0;
  }
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    AI_TERRITORY& ai = territory[t].ai;
    const int8_t region = ai.rNum;
    std::memset(&ai, 0, sizeof ai);
    ai.rNum = region;
    ai.distToMe = 3;
    ai.distToEnemy = 3;
  }
}

void AnalyzeArmyStrengths(int p) {
  const int last = LastTerritoryNumber();
  const DepotsKept depots;  // the pass builds nothing
  // The reach searches of the pass, by seat. Nothing here changes what a search reads, and a
  // search starts from cleared marks and costs of its seat: a unit of the seat that searches
  // from the same place, with the same points and style, reaches the same territories and
  // leaves the same marks and costs, so it takes them over. A unit that repeats the search of
  // the seat's unit before it needs no search at all; one that repeats an earlier search of the
  // pass takes its territories, and the seat's costs are put back at the end of the pass.
  struct Search {
    const tagTer* start = nullptr;
    int moves = -1;
    int style = -1;
    std::vector<int16_t> reached;
  };
  // The search a seat's units asked for last: which of done, when, and whether it ran then.
  struct LastSearch {
    int index = -1;
    int order = -1;
    bool ran = false;
  };
  std::array<std::vector<Search>, NUM_SEATS> done;
  std::array<LastSearch, NUM_SEATS> lastSearch;
  int order = 0;
  const auto run = [last](Search& search, int owner) {
    const int32_t flag = kReachFlag << owner;
    FlagReachableTerritories(const_cast<tagTer*>(search.start), search.moves, search.style, owner,
                             flag);
    search.reached.clear();
    for (int u = 0; u <= last; ++u) {
      tagTer& reached = territory[u];
      if ((reached.flags & flag) == 0) continue;
      reached.flags = reached.flags & ~flag;
      search.reached.push_back(static_cast<int16_t>(u));
    }
  };
  for (tagArmy& a : armies) {
    tagTer* t = WhereSeeArmy(&a, p);
    if (t == nullptr || !IsSeatNumber(a.owner)) continue;
    const int owner = a.owner;
    const int r = RateArmy(a);
    const int style = StyleOf(a.type);
    const bool ground = IsGroundStyle(style);
    const bool friendly = IsFriendly(p, owner);
    const int unitClass = IsUnitType(a.type) ? unitStats[a.type].unitClass : -1;
    const int validClass = unitClass >= 0 && unitClass < kUnitClasses ? unitClass : -1;

    playerStr[owner] += r;
    const int c = ContinentOf(*t);
    if (c >= 0) {
      if (ground) PACKED_SET(continent[c].groundStr, owner, PACKED_GET(continent[c].groundStr, owner) + r);
      PACKED_SET(continent[c].totalStr, owner, PACKED_GET(continent[c].totalStr, owner) + r);
    }
    if (friendly) {
      t->ai.fTotalStr += r;
      Add16(t->ai.fUnitsPresent, validClass, 1);
      if (ground) t->ai.fGroundStr += r;
    } else {
      t->ai.eTotalStr += r;
      Add16(t->ai.eUnitsPresent, validClass, 1);
      if (ground) t->ai.eGroundStr += r;
    }
    if (CanSpy(&a) != 0 || a.type == SUBMARINE) PACKED_SET(t->spiesPresent[p], owner, kSpySighting);

    tagTer* start = ResolveTerritory(a.startTerritory);
    if (start == nullptr) continue;
    const int moves = unitStats[a.type].movePts;
    std::vector<Search>& searches = done[owner];
    LastSearch& previous = lastSearch[owner];
    const auto same = [&](const Search& s) {
      return s.start == start && s.moves == moves && s.style == style;
    };
    if (previous.index < 0 || !same(searches[previous.index])) {
      const auto found = std::find_if(searches.begin(), searches.end(), same);
      previous.order = order++;
      previous.ran = found == searches.end();
      if (previous.ran) {
        searches.push_back(Search{start, moves, style, {}});
        run(searches.back(), owner);
        previous.index = static_cast<int>(searches.size()) - 1;
      } else {
        previous.index = static_cast<int>(found - searches.begin());
      }
    }
    for (const int u : searches[previous.index].reached) {
      tagTer& reached = territory[u];
      if (friendly) {
        reached.ai.fMaxTotalStr += r;
        if (ground) reached.ai.fMaxGroundStr += r;
      } else {
        reached.ai.eMaxTotalStr += r;
        if (ground) reached.ai.eMaxGroundStr += r;
      }
    }
  }
  // Each seat's costs, and the search state, as the last searches left them: when a seat's last
  // search was taken over from an earlier one, that one and every seat's last search after it
  // run again in their order.
  int firstLeftOut = order;
  for (const LastSearch& l : lastSearch) {
    if (l.index >= 0 && !l.ran) firstLeftOut = std::min(firstLeftOut, l.order);
  }
  for (int next = firstLeftOut; next < order; ++next) {
    for (int owner = 0; owner < NUM_SEATS; ++owner) {
      const LastSearch& l = lastSearch[owner];
      if (l.index >= 0 && l.order == next) {
        Search again = done[owner][l.index];
        run(again, owner);
      }
    }
  }
}

void AnalyzeBuildingStrengths(int p) {
  for (const tagBuilding& b : building) {
    if (b.type == 0 || b.tNum < 1 || b.tNum > LastTerritoryNumber()) continue;
    tagTer& t = territory[b.tNum];
    const int owner = t.owner;
    const int c = ContinentOf(t);
    if (!IsSeatNumber(owner) || c < 0) continue;
    const int cls = b.buildingClass;
    if (cls >= 0 && cls < kBuildingClasses) {
      Add16(continent[c].nBuildings, owner * kBuildingClasses + cls, 1);
      Add16(t.ai.nBuildings, cls, 1);
    }
    if (cls == CLASS_FORT) {
      const int fortType = FortUnitOfBuilding(b.type);
      if (fortType != NO_UNIT) AddDefence(p, t, owner, RateType(owner, fortType));
    }
  }
}

void AnalyzeTerritoryStrengths(int p) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    const int owner = t.owner;
    const int c = ContinentOf(t);
    if (IsRealTerritory(t) && t.whoSees[p] >= 1 && c >= 0) {
      AI_CONTINENT& rec = continent[c];
      if (owner == p) {
        ++rec.fTer;
      } else if (IsSeatNumber(owner)) {
        ++rec.eTer;
      } else {
        ++rec.neuTer;
      }
    }
    if (IsSeatNumber(owner) && ((static_cast<uint32_t>(t.isMined) >> p) & 1u) != 0) {
      AddDefence(p, t, owner, RateType(owner, IsSeaTerritory(t) ? SEA_MINE : LAND_MINE));
    }
  }
}

void AnalyzeMilitiaStrengths(int p) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    const int owner = t.owner;
    if (!IsSeatNumber(owner) || !IsPopulatedLand(t)) continue;
    if (FindActiveBuilding(&t, CLASS_BUNKER, 0) >= 0) continue;
    int happy = 0;
    int sad = 0;
    GetHappySadPeople(&t, &happy, &sad);
    AddDefence(p, t, owner, RateType(owner, MILITIA) * happy);
  }
}

void SetFriendlyTerValues(int p) {
  int numTerTypes[BASE_TERRAINS] = {};
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    int value = t.population;
    if (t.owner == p && t.population > 0) {
      if (HasBaseTerrain(t)) ++numTerTypes[t.baseTerrain];
      for (int i = 0; i < SETTLEMENT_TILES; ++i) {
        const tagBuilding* b = BuildingAt(&t, i);
        if (b == nullptr || b->type <= 0 || b->type >= TOTAL_BUILDINGS) continue;
        value += buildingCostToBuild[b->type][CREDITS];
        if (t.settlement[i].bonus != 0) value += kBonusTileValue;
      }
    }
    t.ai.fValue = static_cast<int16_t>(std::clamp(value, INT16_MIN + 0, INT16_MAX + 0));
  }
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if (t.owner != p || t.population <= 0 || !HasBaseTerrain(t)) {
      continue;
    }
    const int count = numTerTypes[t.baseTerrain];
    if (count < kWellSpreadCount) {
      const int value = t.ai.fValue + (kWellSpreadCount - count) * kSpreadBonus;
      t.ai.fValue = static_cast<int16_t>(std::min(value, INT16_MAX + 0));
    }
  }
}

namespace {

using TerritoryLevels = std::array<int8_t, NUM_TERRITORY_RECORDS>;

// Calls fn(u) for every neighbour u of territory v that a route search may enter: a real
// territory of the planet other than v, in ascending number.
template <typename Fn>
void ForEachRouteNeighbour(int v, int last, Fn fn) {
  const tagTer& from = territory[v];
  constexpr int kWords = sizeof(tagTer::connections) / sizeof(int16_t);
  for (int w = 0; w < kWords; ++w) {
    unsigned bits = static_cast<uint16_t>(PACKED_GET(from.connections, w));
    while (bits != 0) {
      const int u = 16 * w + __builtin_ctz(bits);
      bits &= bits - 1;
      if (u >= 1 && u <= last && u != v && IsRealTerritory(territory[u])) fn(u);
    }
  }
}

// The lowest route level at which goods of `seat` reach each territory from any of the seat's
// own territories, as the pairwise searches would find it, ROUTE_FOREIGN where none leads.
//
// A route at a level may step only where the step's level allows it, so the lowest level of a
// route is the highest step on it, minimised over routes. Territories the goods only pass
// through use the through-rule; the last step, into the destination, uses the gentler
// destination rule (never dearer than the through-rule). So: first the lowest level at which
// goods pass through each territory (one flood per level, 0..2), then each territory's level
// from the best neighbour that steps into it.
void SeatRouteLevels(int seat, int last, TerritoryLevels& level) {
  constexpr int kNoDestination = 0;  // never a territory: every step follows the through-rule
  TerritoryLevels through;
  through.fill(ROUTE_FOREIGN);
  level.fill(ROUTE_FOREIGN);
  std::array<int16_t, NUM_TERRITORY_RECORDS> queue{};
  for (int v = 1; v <= last; ++v) {
    if (IsRealTerritory(territory[v]) && territory[v].owner == seat) through[v] = level[v] = ROUTE_OWN;
  }
  for (int cap = ROUTE_OWN; cap < ROUTE_FOREIGN; ++cap) {
    int head = 0;
    int tail = 0;
    for (int v = 1; v <= last; ++v) {
      if (through[v] <= cap) queue[tail++] = static_cast<int16_t>(v);
    }
    while (head < tail) {
      const int v = queue[head++];
      ForEachRouteNeighbour(v, last, [&](int u) {
        if (through[u] <= cap) return;
        if (RouteLevelToEnter(territory[v], u, kNoDestination, seat) > cap) return;
        through[u] = static_cast<int8_t>(cap);
        queue[tail++] = static_cast<int16_t>(u);
      });
    }
  }
  for (int v = 1; v <= last; ++v) {
    if (through[v] >= ROUTE_FOREIGN) continue;
    ForEachRouteNeighbour(v, last, [&](int u) {
      const int step = std::max<int>(through[v], RouteLevelToEnter(territory[v], u, u, seat));
      if (step < level[u]) level[u] = static_cast<int8_t>(step);
    });
  }
}

// Everything SeatRouteLevels reads of the planet, and the seats each seat's goods may cross as
// a military ally's: the levels worked out for a seat hold while both are the same. The levels
// are kept per seat across the analyses of a turn, where the seats move and build but the
// owners, pacts and links rarely change.
struct RouteWorld {
  int last = 0;
  std::array<int8_t, NUM_TERRITORY_RECORDS> owner{};
  std::array<int8_t, NUM_TERRITORY_RECORDS> continent{};
  std::array<uint8_t, NUM_TERRITORY_RECORDS> real{};
  std::array<std::array<int16_t, sizeof(tagTer::connections) / sizeof(int16_t)>,
             NUM_TERRITORY_RECORDS>
      connections{};

  bool operator==(const RouteWorld&) const = default;
};

void ReadRouteWorld(int last, RouteWorld& w) {
  w.last = last;
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    const tagTer& t = territory[n];
    w.owner[n] = t.owner;
    w.continent[n] = t.continent;
    w.real[n] = IsRealTerritory(t) ? 1 : 0;
    for (size_t k = 0; k < w.connections[n].size(); ++k) {
      w.connections[n][k] = PACKED_GET(t.connections, static_cast<int>(k));
    }
  }
}

// Bit q: seat q is the seat's military ally, whose land its goods may cross.
uint32_t RouteAllies(int seat) {
  uint32_t allies = 0;
  for (int q = 0; q < NUM_SEATS; ++q) {
    if (q != seat && HasPactType(seat, q, ALLIANCE_MILITARY) != 0) allies |= 1u << q;
  }
  return allies;
}

struct KeptRouteLevels {
  bool valid = false;
  uint32_t allies = 0;
  TerritoryLevels level{};
};
RouteWorld keptRouteWorld;
KeptRouteLevels keptRouteLevels[NUM_SEATS];

void ForgetRouteLevels() {
  keptRouteWorld = RouteWorld{};
  for (KeptRouteLevels& k : keptRouteLevels) k = KeptRouteLevels{};
}

// SeatRouteLevels of the seat, kept while the planet's owners, links and the seat's pacts stay.
const TerritoryLevels& KeptSeatRouteLevels(int seat, const RouteWorld& now) {
  if (!(now == keptRouteWorld)) {
    for (KeptRouteLevels& k : keptRouteLevels) k.valid = false;
    keptRouteWorld = now;
  }
  KeptRouteLevels& k = keptRouteLevels[seat];
  const uint32_t allies = RouteAllies(seat);
  if (!k.valid || k.allies != allies) {
    SeatRouteLevels(seat, now.last, k.level);
    k.valid = true;
    k.allies = allies;
  }
  return k.level;
}

// Lowers t's distance from home (mine) or from the enemy to level.
void LowerDistance(tagTer& t, bool mine, int level) {
  if (mine) {
    t.ai.distToMe = static_cast<int16_t>(std::min<int>(t.ai.distToMe, level));
  } else {
    t.ai.distToEnemy = static_cast<int16_t>(std::min<int>(t.ai.distToEnemy, level));
  }
}

}  // namespace

void CalcDistances(int p) {
  const int last = LastTerritoryNumber();
  RouteWorld now;
  ReadRouteWorld(last, now);
  for (int seat = 0; seat < NUM_SEATS; ++seat) {
    const bool mine = seat == p;
    // Allies' territories are neither home nor a threat.
    if (!mine && HasPactType(p, seat, 2) != 0) continue;
    const TerritoryLevels& level = KeptSeatRouteLevels(seat, now);
    for (int tn = 1; tn <= last; ++tn) {
      tagTer& t = territory[tn];
      if (IsRealTerritory(t)) LowerDistance(t, mine, level[tn]);
    }
  }
}

void CalcDistancesPairwise(int p) {
  const int last = LastTerritoryNumber();
  for (int sn = 1; sn <= last; ++sn) {
    const tagTer& s = territory[sn];
    const int owner = s.owner;
    if (!IsRealTerritory(s) || !IsSeatNumber(owner)) continue;
    const bool mine = owner == p;
    if (!mine && HasPactType(p, owner, 2) != 0) continue;
    for (int tn = 1; tn <= last; ++tn) {
      tagTer& t = territory[tn];
      if (IsRealTerritory(t)) LowerDistance(t, mine, FindTransportPath(&s, &t, owner));
    }
  }
}

void DecrementSpies(int p) {
  const int last = LastTerritoryNumber();
  for (int n = 0; n <= last; ++n) {
    int32_t* row = territory[n].spiesPresent[p];
    for (int q = 0; q < NUM_SEATS; ++q) {
      const int32_t v = PACKED_GET(row, q);
      if (v != 0) PACKED_SET(row, q, v - 1);
    }
  }
}

void NoteShrines(int p) {
  const uint32_t mask = 1u << p;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    const bool detected = (static_cast<uint32_t>(t.shrineDetected) & mask) != 0;
    if (detected) {
      PACKED_SET(t.shrinePresent, p, 1);
    } else if (t.whoSees[p] >= 3) {
      for (int i = 0; i < SETTLEMENT_TILES; ++i) {
        const tagBuilding* b = BuildingAt(&t, i);
        if (b != nullptr && b->type == SHRINE) {
          PACKED_SET(t.shrinePresent, p, 1);
          break;
        }
      }
    }
    if (IsSeatNumber(t.owner) && IsRealTerritory(t) && !IsSeaTerritory(t) && !detected) {
      PACKED_SET(t.shrinePresent, p, 0);
    }
  }
  for (const tagArmy& a : armies) {
    if (a.type == 0 || a.owner != p) continue;
    tagTer* start = ResolveTerritory(a.startTerritory);
    if (start == nullptr || DetectsShrine(start, a.type) != 100) continue;
    if (FindBuilding(start, CLASS_SHRINE, 0) < 0) PACKED_SET(start->shrinePresent, p, 0);
  }
}

void AnalyzeWorld(int pNum) {
  if (!IsSeatNumber(pNum)) return;
  // The reach searches mark territories; the marks are put back as they were.
  int32_t savedFlags[NUM_TERRITORY_RECORDS];
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) savedFlags[n] = territory[n].flags;

  SeatStatistics(&computerAIStats, pNum);
  ClearStrengthVariables();
  SetTerritoryRegions(pNum);
  AnalyzeRegions(pNum);
  AnalyzeArmyStrengths(pNum);
  AnalyzeBuildingStrengths(pNum);
  AnalyzeTerritoryStrengths(pNum);
  AnalyzeMilitiaStrengths(pNum);
  CalcContinentPresences(pNum);
  SetContinentEnemyStrengths(pNum);
  SetFriendlyTerValues(pNum);
  CalcDistances(pNum);
  DecrementSpies(pNum);
  NoteShrines(pNum);

  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) territory[n].flags = savedFlags[n];
}

int PlayerStanding(int who) {
  if (who < 0 || who >= numPlayers || who >= NUM_SEATS) return 0;
  if (player[who].controller == CONTROLLER_EMPTY) return 0;
  switch (gameVictoryType) {
    case MANIFEST_DESTINY: return cities[who];
    case CONQUEST: return territories[who];
    case ALTAR_STRIFE: return shrines[who];
    default: return 0;
  }
}

int TerritoryTouchesSettlement(int pNum, const tagTer* t) {
  if (t == nullptr) return 0;
  int result = 0;
  ForEachNeighbour(*t, [&](const tagTer& u) {
    if (u.owner == pNum && u.population > 0) result = 1;
  });
  return result;
}

int TerritoryTouchesEnemy(int pNum, const tagTer* t) {
  if (t == nullptr || !IsSeatNumber(pNum)) return -1;
  int result = -1;
  ForEachNeighbour(*t, [&](const tagTer& u) {
    if (result >= 0 || !IsSeatNumber(u.owner) || u.owner == pNum) return;
    if (HasPactType(pNum, u.owner, 2) != 0 || u.whoSees[pNum] < 1) return;
    result = u.owner;
  });
  return result;
}

int TerritoryTouchesHuman(int pNum, const tagTer* t) {
  if (t == nullptr || !IsSeatNumber(pNum)) return -1;
  int result = -1;
  ForEachNeighbour(*t, [&](const tagTer& u) {
    if (result >= 0 || !IsSeatNumber(u.owner) || u.owner == pNum || u.whoSees[pNum] < 1) return;
    result = u.owner;
  });
  return result;
}

int MarkBorders(int p, const int* ring, int count) {
  int result = 0;
  const int last = LastTerritoryNumber();
  for (int i = 0; ring != nullptr && i < count; ++i) {
    if (ring[i] < 1 || ring[i] > last) continue;
    tagTer& t = territory[ring[i]];
    ForEachNeighbour(t, [&](const tagTer& u) {
      if (IsSeaTerritory(u)) return;
      if (!IsSeatNumber(u.owner)) {
        t.flags = t.flags | TER_FLAG_BESIDE_UNOWNED;
        result = 1;
      }
      if (u.owner != p) t.flags = t.flags | TER_FLAG_BESIDE_OTHERS;
    });
  }
  return result;
}

int CalcCombatOdds(int attacker, int defender, const int* attackers, const int* defenders) {
  int attack = 0;
  int defence = 0;
  for (int i = 0; attackers != nullptr && attackers[i] != 0; ++i) attack += RateType(attacker, attackers[i]);
  for (int i = 0; defenders != nullptr && defenders[i] != 0; ++i) defence += RateType(defender, defenders[i]);
  return attack / std::max(defence, 1);
}

KESTRANE_STATE_RESET(kResetState, [] {
  std::memset(playerStr, 0, sizeof playerStr);
  computerAIStats = PLAYER_STATS{};
  worldAnalysisHooks = WorldAnalysisHooks{ArmyRating, UnitTypeRating};
  ForgetRouteLevels();
});
