#include "engine/economy/materials.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/economy/buildings.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "platform/state_reset.h"

SHIPMENT shipment[MAX_SHIPMENTS];
int32_t numShipments = 0;

namespace {

// The metals in the order they are imported and taken, most valuable first, with the worth of
// one unit in iron.
constexpr int kMetals = 4;
constexpr int which[kMetals] = {TRIIDIUM, ENDURIUM, STEEL, IRON};
constexpr int whichVal[kMetals] = {10, 5, 5, 1};

// The ability row that adjusts what a race pays per unit shipped.
constexpr int kTransportCostAbilityRow = 53;

// Where the box explaining a refused price shows its picture.
constexpr int kWhyCantBuildArt = 15;

bool IsMaterial(int m) { return m > CREDITS && m < TOTAL_MATERIALS; }

// Steel, endurium and triidium pay a price in iron; no price asks for them, nor for art.
bool IsNeverPriced(int m) { return m == STEEL || m == ENDURIUM || m == TRIIDIUM || m == ART_OBJECTS; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t Stock(const tagTer& t, int m) { return PACKED_GET(t.materials, m); }
void SetStock(tagTer& t, int m, int64_t v) { PACKED_SET(t.materials, m, Clamp32(v)); }

int32_t Credits(const PLAYER& p) { return PACKED_GET(p.materials, CREDITS); }
void SetCredits(PLAYER& p, int64_t v) { PACKED_SET(p.materials, CREDITS, Clamp32(v)); }

int TerNumber(const tagTer* t) { return static_cast<int>(t - territory); }

// A territory of the planet that goods can leave or reach: a record within numTerritories that
// has tiles and is no placeholder.
bool IsPlanetTerritory(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return false;
  const int n = TerNumber(t);
  return n >= 1 && n <= LastTerritoryNumber() && IsRealTerritory(*t);
}

// The seat number of p when p is one of the seat records, else -1.
int SeatOf(const PLAYER* p) {
  if (p == nullptr || p < player || p >= player + NUM_SEATS) return -1;
  return static_cast<int>(p - player);
}

bool Knows(int pNum, int tech) {
  if (!IsSeat(pNum) || tech <= 0 || tech >= TECHNOLOGY_COUNT) return false;
  return (technology[tech].whoKnows >> pNum) & 1;
}

bool IsMilitaryAlly(int pNum, int owner) {
  return IsSeat(pNum) && IsSeat(owner) && owner != pNum &&
         HasPactType(pNum, owner, ALLIANCE_MILITARY) != 0;
}

// --- the books of a collection --------------------------------------------------------------

// What a collection plans with: the reservations on each territory's stock (need), and the
// supplier and price per unit of each receiving territory. A real collection keeps them in the
// territory records; an estimate in scratch tables of its own, so that planning never shows in
// the game.
struct ScratchBooks {
  std::array<std::array<int32_t, TOTAL_MATERIALS>, NUM_TERRITORY_RECORDS> need{};
  std::array<int16_t, NUM_TERRITORY_RECORDS> supplier{};
  std::array<int16_t, NUM_TERRITORY_RECORDS> costToImport{};

  // Starting as the records stand.
  void CopyRecords() {
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      std::memcpy(need[t].data(), territory[t].need, sizeof territory[t].need);
      supplier[t] = static_cast<int16_t>(TerRefNumber(territory[t].supplier));
      costToImport[t] = territory[t].costToImport;
    }
  }
};

class Ledger {
 public:
  // The records themselves.
  Ledger() = default;
  // Scratch tables; as they are given (empty: as a payment starts, nothing reserved, no
  // supplier chosen).
  explicit Ledger(ScratchBooks* scratch) : s_(scratch) {}

  bool real() const { return s_ == nullptr; }

  int32_t Need(int t, int m) const {
    return real() ? PACKED_GET(territory[t].need, m) : s_->need[t][m];
  }
  void Reserve(int t, int m, int amount) {
    const int32_t v = Clamp32(int64_t{Need(t, m)} + amount);
    if (real()) {
      PACKED_SET(territory[t].need, m, v);
    } else {
      s_->need[t][m] = v;
    }
  }
  // What t holds above what it needs.
  int32_t Surplus(int t, int m) const {
    return Clamp32(int64_t{Stock(territory[t], m)} - Need(t, m));
  }

  int Supplier(int t) const {
    return real() ? TerRefNumber(territory[t].supplier) : s_->supplier[t];
  }
  int CostToImport(int t) const {
    return real() ? territory[t].costToImport : s_->costToImport[t];
  }
  void SetSupplier(int t, int s, int cost) {
    if (real()) {
      territory[t].supplier = TerRefFromNumber(s);
      territory[t].costToImport = static_cast<int16_t>(cost);
    } else {
      s_->supplier[t] = static_cast<int16_t>(s);
      s_->costToImport[t] = static_cast<int16_t>(cost);
    }
  }
  void ClearSupplier(int t) {
    if (real()) {
      territory[t].supplier = NO_TER_REF;
    } else {
      s_->supplier[t] = 0;
    }
  }

 private:
  ScratchBooks* s_ = nullptr;
};

// --- routes ---------------------------------------------------------------------------------

// RouteLevelToEnter's rule; isAlly(owner) answers IsMilitaryAlly(pNum, owner) for a seat.
template <typename IsAlly>
int LevelToEnterWith(const tagTer& from, int to, int dst, int pNum, IsAlly isAlly) {
  const tagTer& n = territory[to];
  const bool own = n.owner == pNum;
  const bool sameContinent = n.continent == from.continent;
  if (to == dst) return own && sameContinent ? ROUTE_OWN : ROUTE_NEUTRAL;
  int level = sameContinent ? ROUTE_OWN : ROUTE_OVERSEAS;
  if (own) return level;
  if (IsSeat(n.owner) && !isAlly(n.owner)) return ROUTE_FOREIGN;
  return std::max(level, ROUTE_NEUTRAL);  // unowned or allied
}

// The lowest level, up to maxLevel, at which goods of pNum find a route from s to d; -1 when
// none does. A route at a level may take only the steps that level allows, so its level is its
// dearest step and the answer is the least of those over all routes: the territories are reached
// level by level, each first at the lowest level any route to it needs. The marks live here,
// not in the territory records.
int LowestRouteLevel(int s, int d, int pNum, int maxLevel) {
  maxLevel = std::min(maxLevel, ROUTE_FOREIGN);
  if (maxLevel < ROUTE_OWN) return -1;
  if (s == d) return ROUTE_OWN;
  constexpr int kLevels = ROUTE_FOREIGN + 1;
  constexpr int8_t kUnreached = kLevels;
  std::array<int8_t, NUM_TERRITORY_RECORDS> reached;
  reached.fill(kUnreached);
  // Each territory enters a level's list at most once: its level only falls.
  std::array<std::array<int16_t, NUM_TERRITORY_RECORDS>, kLevels> pending;
  std::array<int, kLevels> count{};
  if (s < 0 || s >= NUM_TERRITORY_RECORDS) return -1;
  reached[s] = ROUTE_OWN;
  pending[ROUTE_OWN][count[ROUTE_OWN]++] = static_cast<int16_t>(s);
  // Each seat's pact with the shipper, asked once (the search changes nothing).
  std::array<int8_t, NUM_SEATS> ally;
  ally.fill(-1);
  const auto isAlly = [&](int owner) {
    int8_t& known = ally[owner];
    if (known < 0) known = IsMilitaryAlly(pNum, owner) ? 1 : 0;
    return known != 0;
  };
  const int last = LastTerritoryNumber();
  for (int level = ROUTE_OWN; level <= maxLevel; ++level) {
    while (count[level] > 0) {
      const int t = pending[level][--count[level]];
      if (reached[t] != level) continue;  // reached at a lower level since
      if (t == d) return level;
      const tagTer& from = territory[t];
      // Neighbours straight from the connection bits.
      for (int w = 0; w < 7; ++w) {
        unsigned bits = static_cast<uint16_t>(PACKED_GET(from.connections, w));
        while (bits != 0) {
          const int u = 16 * w + __builtin_ctz(bits);
          bits &= bits - 1;
          // No step lowers a level: a territory reached at this level or below stays as it is.
          if (reached[u] <= level) continue;
          if (u < 1 || u > last || !IsRealTerritory(territory[u])) continue;
          const int step = std::max(level, LevelToEnterWith(from, u, d, pNum, isAlly));
          if (step > maxLevel || step >= reached[u]) continue;
          // Reached at the level being walked, d would be taken from its list at this level.
          if (u == d && step == level) return level;
          reached[u] = static_cast<int8_t>(step);
          pending[step][count[step]++] = static_cast<int16_t>(u);
        }
      }
    }
  }
  return -1;
}
static_assert(NUM_SEATS == 7);

// --- route levels kept for the suppliers' searches ------------------------------------------

// What a route search reads of each territory (besides the shipper's pacts), laid out without
// gaps so that two readings compare as bytes.
struct RouteGround {
  int8_t owner;
  int8_t continent;
  uint8_t real;
  uint8_t unused;
  int16_t connections[7];
};
static_assert(sizeof(RouteGround) == 18);
struct RouteWorld {
  int last = 0;
  RouteGround ground[NUM_TERRITORY_RECORDS];

  void Read() {
    last = LastTerritoryNumber();
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
      const tagTer& t = territory[n];
      RouteGround& g = ground[n];
      g.owner = t.owner;
      g.continent = t.continent;
      g.real = IsRealTerritory(t) ? 1 : 0;
      g.unused = 0;
      std::memcpy(g.connections, t.connections, sizeof g.connections);
    }
  }
  bool operator==(const RouteWorld& o) const {
    return last == o.last && std::memcmp(ground, o.ground, sizeof ground) == 0;
  }
};

// A level kept for (seat, s, d): the least level of any route, ROUTE_FOREIGN + 1 for none, with
// the seat's military allies it was found under.
struct KeptRouteLevel {
  uint16_t generation;
  uint8_t allies;
  int8_t level;
};
int routesKeptDepth = 0;
uint64_t (*routesRevision)() = nullptr;
bool routesSeen = false;
uint64_t routesSeenAt = 0;
RouteWorld routeWorld;
uint16_t routesGeneration = 0;
KeptRouteLevel keptRouteLevels[NUM_SEATS][NUM_TERRITORY_RECORDS][NUM_TERRITORY_RECORDS];

// Forgets every kept level.
void NewRoutesGeneration() {
  if (++routesGeneration == 0) {
    std::memset(keptRouteLevels, 0, sizeof keptRouteLevels);
    routesGeneration = 1;
  }
}

// LowestRouteLevel for a supplier's search: kept while a RouteLevelsKept lives. The kept levels
// hold while the revision the opener gave stands; once it moves, they hold still if the ground
// the searches read is as it was.
int SupplierRouteLevel(int s, int d, int pNum, int maxLevel) {
  maxLevel = std::min(maxLevel, ROUTE_FOREIGN);
  if (routesKeptDepth == 0 || !IsSeat(pNum) || maxLevel < ROUTE_OWN || s == d || s < 0 ||
      s >= NUM_TERRITORY_RECORDS || d < 0 || d >= NUM_TERRITORY_RECORDS) {
    return LowestRouteLevel(s, d, pNum, maxLevel);
  }
  const uint64_t revision = routesRevision();
  if (!routesSeen || revision != routesSeenAt) {
    static RouteWorld now;
    now.Read();
    if (!routesSeen || !(now == routeWorld)) {
      routeWorld = now;
      NewRoutesGeneration();
    }
    routesSeen = true;
    routesSeenAt = revision;
  }
  uint8_t allies = 0;
  for (int q = 0; q < NUM_SEATS; ++q) {
    if (IsMilitaryAlly(pNum, q)) allies = static_cast<uint8_t>(allies | 1u << q);
  }
  KeptRouteLevel& k = keptRouteLevels[pNum][s][d];
  const auto answer = [maxLevel](int level) { return level <= maxLevel ? level : -1; };
  if (k.generation == routesGeneration && k.allies == allies) {
    ++routeLevelsCheck.kept;
    if (routeLevelsCheck.check &&
        LowestRouteLevel(s, d, pNum, maxLevel) != answer(k.level)) {
      ++routeLevelsCheck.differed;
    }
    return answer(k.level);
  }
  const int level = LowestRouteLevel(s, d, pNum, ROUTE_FOREIGN);
  k.generation = routesGeneration;
  k.allies = allies;
  k.level = static_cast<int8_t>(level < 0 ? ROUTE_FOREIGN + 1 : level);
  return answer(k.level);
}

// --- collection -----------------------------------------------------------------------------

// FindSupplier on the given books. *foundSupplies tells whether any territory had a surplus.
int FindSupplierIn(Ledger& books, int d, int who, int material, int best, bool* foundSupplies) {
  *foundSupplies = false;
  if (!IsSeat(who) || !IsMaterial(material)) return 0;
  const int credits = Credits(player[who]);
  const int last = LastTerritoryNumber();
  int routeLevel = -1;
  for (int s = 1; s <= last; ++s) {
    if (s == d || territory[s].owner != who || !IsRealTerritory(territory[s])) continue;
    if (books.Surplus(s, material) <= 0) continue;
    *foundSupplies = true;
    // Only a route at least as cheap as the best found so far is worth looking for.
    const int found = SupplierRouteLevel(s, d, who, best);
    if (found < 0) continue;
    best = found;
    routeLevel = found;
    const int price = CostForPath(routeLevel, who);
    if (price <= credits) {
      books.SetSupplier(d, s, price);
      return 1;
    }
  }
  return 0;
}

// CollectMaterial on the given books.
int CollectIn(Ledger& books, tagTer* t, int pNum, int material, int amount, int* remainder,
              int* cost) {
  int64_t paid = 0;
  if (!IsSeat(pNum) || !IsMaterial(material) || !IsPlanetTerritory(t)) {
    *remainder = std::max(amount, 0);
    *cost = 0;
    return amount > 0 ? -1 : 0;
  }
  const int d = TerNumber(t);
  PLAYER& p = player[pNum];
  while (amount > 0) {
    int s = books.Supplier(d);
    const bool usable = s >= 1 && s <= LastTerritoryNumber() && s != d &&
                        territory[s].owner == pNum && books.Surplus(s, material) > 0;
    if (!usable) {
      bool foundSupplies = false;
      if (FindSupplierIn(books, d, pNum, material, ROUTE_OVERSEAS, &foundSupplies) == 0) {
        if (books.real() && foundSupplies) {
          LogEvent(pNum, E_BLOCKADE, reinterpret_cast<intptr_t>(t),
                   reinterpret_cast<intptr_t>(SZ_RESOURCE_NEEDS[material]), d, material);
        }
        break;
      }
      s = books.Supplier(d);
    }
    const int credits = Credits(p);
    const int unitCost = books.CostToImport(d);
    if (credits < unitCost) {
      // The search that follows accepts only a route the remaining credits can pay for.
      books.ClearSupplier(d);
      continue;
    }
    int64_t use = std::min<int64_t>(amount, books.Surplus(s, material));
    if (unitCost > 0) {
      use = std::min<int64_t>(use, credits / unitCost);
    } else if (credits <= 0) {
      use = 0;  // a free route still needs a treasury that is not empty
    }
    use = std::min<int64_t>(use, int64_t{MAX_MATERIAL_STOCK} - Stock(*t, material));
    if (use <= 0) break;
    const int64_t price = int64_t{unitCost} * use;
    paid += price;
    amount -= static_cast<int>(use);
    if (books.real()) {
      SetStock(*t, material, int64_t{Stock(*t, material)} + use);
      SetStock(territory[s], material, int64_t{Stock(territory[s], material)} - use);
      SetCredits(p, int64_t{credits} - price);
      RecordShipment(t, &territory[s], material, static_cast<int>(use), static_cast<int>(price));
    } else {
      books.Reserve(s, material, static_cast<int>(use));
    }
  }
  *remainder = amount;
  *cost = Clamp32(paid);
  return amount > 0 ? -1 : *cost;
}

// ImportMetals on the given books.
int ImportMetalsIn(Ledger& books, tagTer* t, int64_t needed) {
  int64_t total = 0;
  const int owner = t->owner;
  for (int k = 0; k < kMetals && needed > 0; ++k) {
    const int metal = which[k];
    const int value = whichVal[k];
    const int n = Clamp32((needed + value - 1) / value);
    int left = 0;
    int cost = 0;
    const int64_t before = Stock(*t, metal);
    CollectIn(books, t, owner, metal, n, &left, &cost);
    int64_t got;
    if (books.real()) {
      got = std::clamp<int64_t>(Stock(*t, metal) - before, 0, n);
    } else {
      got = n - left;
      total += cost;
    }
    needed -= value * got;
  }
  if (needed > 0) return -1;
  return books.real() ? 0 : Clamp32(total);
}

// Takes metals worth needed from t into dst, most valuable first. A metal worth more than what is
// still needed is passed over while the cheaper metals still cover the need, so a small price
// does not swallow a large unit. Returns what is still needed.
int64_t TakeMetals(tagTer* t, int64_t needed, int32_t* dst) {
  int64_t local = CalcLocalTotal(t);
  const auto take = [&](int metal, int value, int64_t units) {
    SetStock(*t, metal, Stock(*t, metal) - units);
    dst[metal] = Clamp32(dst[metal] + units);
    needed -= value * units;
    local -= value * units;
  };
  for (int k = 0; k < kMetals; ++k) {
    const int metal = which[k];
    const int value = whichVal[k];
    if (needed <= 0 || local <= 0 || Stock(*t, metal) <= 0) continue;
    // Whole units while each is worth no more than what is still needed.
    take(metal, value, std::min<int64_t>(Stock(*t, metal), needed / value));
    if (needed <= 0 || local <= 0 || Stock(*t, metal) <= 0) continue;
    // One more unit would pay more than is needed: only when the cheaper metals cannot.
    const int64_t rest = int64_t{value} * Stock(*t, metal);
    if (local - rest >= needed) {
      local -= rest;
    } else {
      take(metal, value, 1);
    }
  }
  return needed;
}

}  // namespace

int RouteLevelToEnter(const tagTer& from, int to, int dst, int pNum) {
  return LevelToEnterWith(from, to, dst, pNum,
                          [pNum](int owner) { return IsMilitaryAlly(pNum, owner); });
}

// --- shipment log ---------------------------------------------------------------------------

void RecordShipment(const tagTer* dst, const tagTer* src, int material, int amount, int cost) {
  if (!IsTerritoryRecord(dst) || !IsTerritoryRecord(src)) return;
  const int d = TerNumber(dst);
  const int s = TerNumber(src);
  for (int i = 0; i < numShipments; ++i) {
    SHIPMENT& line = shipment[i];
    if (line.src == s && line.dst == d && line.material == material) {
      line.amount = Clamp32(int64_t{line.amount} + amount);
      line.cost = Clamp32(int64_t{line.cost} + cost);
      return;
    }
  }
  if (numShipments >= MAX_SHIPMENTS) {
    DebugMessage("No Slots to record Shipments");
    return;
  }
  shipment[numShipments++] = SHIPMENT{s, d, material, amount, cost};
}

void ClearShipmentLog() {
  std::memset(shipment, 0, sizeof shipment);
  numShipments = 0;
}

void LogShipments() {
  const int count = std::clamp<int>(numShipments, 0, MAX_SHIPMENTS);
  for (int i = 0; i < count; ++i) {
    const SHIPMENT& line = shipment[i];
    if (line.src < 1 || line.src > MAX_TERRITORY_NUMBER || line.dst < 1 ||
        line.dst > MAX_TERRITORY_NUMBER || !IsMaterial(line.material)) {
      continue;
    }
    tagTer* src = &territory[line.src];
    if (!IsSeat(src->owner)) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%d %s", line.amount, SZ_MATERIALS[line.material]);
    LogEventEx(src->owner, E_SHIPMENT, reinterpret_cast<intptr_t>(text),
               reinterpret_cast<intptr_t>(src), reinterpret_cast<intptr_t>(&territory[line.dst]),
               line.cost, line.dst,
               static_cast<int>(static_cast<uint32_t>(line.cost) << 8 | line.material));
  }
}

// --- metals and stocks ----------------------------------------------------------------------

int CalcCollectedMetals(const int32_t* m) {
  if (m == nullptr) return 0;
  int64_t value = 0;
  for (int k = 0; k < kMetals; ++k) value += int64_t{whichVal[k]} * m[which[k]];
  return Clamp32(value);
}

int CalcLocalTotal(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int32_t m[TOTAL_MATERIALS];
  std::memcpy(m, t->materials, sizeof m);
  return CalcCollectedMetals(m);
}

void AddMyMaterials(int pNum, int32_t* have) {
  if (have == nullptr) return;
  int64_t sum[TOTAL_MATERIALS] = {};
  if (IsSeat(pNum)) {
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      if (territory[t].owner != pNum) continue;
      for (int m = 0; m < TOTAL_MATERIALS; ++m) sum[m] += Stock(territory[t], m);
    }
  }
  for (int m = 0; m < TOTAL_MATERIALS; ++m) have[m] = Clamp32(sum[m]);
}

int HaveAllMaterials(int pNum, const int32_t* need) {
  if (need == nullptr) return 0;
  int32_t have[TOTAL_MATERIALS];
  AddMyMaterials(pNum, have);
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    if (have[m] < need[m]) return 0;
  }
  return 1;
}

int HaveMaterial(int pNum, int item, int amount) {
  if (!IsMaterial(item)) return 0;
  int32_t have[TOTAL_MATERIALS];
  AddMyMaterials(pNum, have);
  const int held = item == IRON ? CalcCollectedMetals(have) : have[item];
  return held >= amount ? 1 : 0;
}

// --- costs and affordability ----------------------------------------------------------------

int CostForPath(int level, int pNum) {
  if (Knows(pNum, TRANSPORTERS)) return 0;
  int cost;
  switch (level) {
    case ROUTE_OWN:
      cost = Knows(pNum, HOVERWAY) ? 1 : 2;
      break;
    case ROUTE_NEUTRAL:
      cost = 3;
      break;
    case ROUTE_OVERSEAS:
      cost = 4;
      break;
    default:
      cost = 5;
      break;
  }
  cost += SeatAbility(pNum, kTransportCostAbilityRow);
  return std::max(cost, 0);
}

int CostToCollectMaterials(const tagTer* t, const int32_t* amountNeeded) {
  if (!IsPlanetTerritory(t) || amountNeeded == nullptr) return -1;
  // The estimate works on its own copy of the books and never writes through t.
  tagTer* ter = const_cast<tagTer*>(t);
  ScratchBooks scratch;
  Ledger books(&scratch);
  int64_t total = 0;
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    const int amount = amountNeeded[m];
    if (amount <= 0 || IsNeverPriced(m)) continue;
    if (m == IRON) {
      const int missing = Clamp32(int64_t{amount} - CalcLocalTotal(t));
      if (missing <= 0) continue;
      const int cost = ImportMetalsIn(books, ter, missing);
      if (cost < 0) return -1;
      total += cost;
    } else {
      const int missing = Clamp32(int64_t{amount} - Stock(*t, m));
      if (missing <= 0) continue;
      int left = 0;
      int cost = 0;
      if (CollectIn(books, ter, t->owner, m, missing, &left, &cost) < 0) return -1;
      total += cost;
    }
  }
  return Clamp32(total);
}

int CanAfford(const PLAYER* p, const tagTer* t, const COST* cost) {
  if (worldGen) return 0;
  const int pNum = SeatOf(p);
  if (pNum < 0 || !IsPlanetTerritory(t) || cost == nullptr) return -1;
  const int64_t credits = Credits(*p);
  const int64_t price = cost->materials[CREDITS];
  const int import = CostToCollectMaterials(t, cost->materials);
  const int64_t withImport = price + std::max(import, 0);
  int code = 0;
  if (import < 0 || import > credits || (credits > price && credits < withImport)) {
    code |= AFFORD_NO_IMPORT;
  }
  if (cost->tech != NO_TECH && !Knows(pNum, cost->tech)) code |= AFFORD_NO_TECH;
  if (credits < withImport) code |= 1 << CREDITS;
  if (code & AFFORD_NO_IMPORT) {
    for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
      const int wanted = cost->materials[m];
      if (wanted <= 0) continue;
      const int local = m == IRON ? CalcLocalTotal(t) : Stock(*t, m);
      if (local < wanted && !HaveMaterial(t->owner, m, wanted)) code |= 1 << m;
    }
  }
  return code;
}

int CanBuild(int buildType, const tagTer* t) {
  if (buildType < NO_BUILDING || buildType >= TOTAL_BUILDINGS) return -1;
  if (worldGen) return 0;
  if (!IsPlanetTerritory(t) || !IsSeat(t->owner)) return -1;
  const PLAYER* owner = &player[t->owner];
  COST cost;
  GetBuildingCost(owner, buildType, t->baseTerrain, &cost);
  return CanAfford(owner, t, &cost);
}

// --- payment and collection -----------------------------------------------------------------

int PayForItem(PLAYER* p, tagTer* t, const COST* cost, int32_t* dstMaterials) {
  if (worldGen) return 0;
  if (SeatOf(p) < 0 || !IsPlanetTerritory(t) || cost == nullptr || dstMaterials == nullptr) {
    return -1;
  }
  // Suppliers are not saved: every payment chooses them afresh, so a loaded game ships from
  // where the same game would have shipped unsaved.
  ClearSuppliers();
  int code = CanAfford(p, t, cost);
  if (code != 0) return code;
  int32_t before[TOTAL_MATERIALS];
  std::memcpy(before, dstMaterials, sizeof before);
  const int price = cost->materials[CREDITS];
  SetCredits(*p, int64_t{Credits(*p)} - price);
  dstMaterials[CREDITS] = price;
  code = CollectRequiredResources(t, cost, dstMaterials);
  if (code != 0) {
    // The estimate promised more than the shipping found: give back what this payment took.
    // What was shipped into t on the way stays there.
    SetCredits(*p, int64_t{Credits(*p)} + price);
    for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
      SetStock(*t, m, int64_t{Stock(*t, m)} + dstMaterials[m] - before[m]);
    }
    std::memcpy(dstMaterials, before, sizeof before);
  }
  return code;
}

int CollectRequiredResources(tagTer* t, const COST* cost, int32_t* dstMaterials) {
  if (!IsPlanetTerritory(t) || cost == nullptr || dstMaterials == nullptr) return -1;
  ClearNeededArrays();
  Ledger books;
  int code = 0;
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    const int wanted = cost->materials[m];
    if (wanted <= dstMaterials[m]) continue;
    if (m == IRON) {
      int64_t needed = int64_t{wanted} - CalcCollectedMetals(dstMaterials);
      if (needed <= 0) continue;
      const int local = CalcLocalTotal(t);
      if (needed > local) ImportMetalsIn(books, t, needed - local);
      needed = TakeMetals(t, needed, dstMaterials);
      if (needed > 0) code |= 1 << IRON;
    } else if (IsNeverPriced(m)) {
      DebugMessage("Illegal Request for Material");
    } else {
      const int lacking = Clamp32(int64_t{wanted} - dstMaterials[m]);
      if (lacking > Stock(*t, m)) {
        int left = 0;
        int paid = 0;
        CollectIn(books, t, t->owner, m, Clamp32(int64_t{lacking} - Stock(*t, m)), &left, &paid);
      }
      const int take = std::clamp(Stock(*t, m), 0, lacking);
      SetStock(*t, m, Stock(*t, m) - take);
      dstMaterials[m] += take;
      if (take < lacking) code |= 1 << m;
    }
  }
  return code;
}

int CollectMaterial(tagTer* t, int pNum, int material, int amount, int forReal, int* piRemainder,
                    int* piCost) {
  int remainder = 0;
  int cost = 0;
  int result;
  if (forReal) {
    Ledger books;
    result = CollectIn(books, t, pNum, material, amount, &remainder, &cost);
  } else {
    ScratchBooks scratch;
    scratch.CopyRecords();
    Ledger books(&scratch);
    result = CollectIn(books, t, pNum, material, amount, &remainder, &cost);
  }
  if (piRemainder != nullptr) *piRemainder = remainder;
  if (piCost != nullptr) *piCost = cost;
  return result;
}

int ImportMetals(tagTer* t, int needed, int fForReal) {
  if (!IsPlanetTerritory(t)) return needed > 0 ? -1 : 0;
  if (fForReal) {
    Ledger books;
    return ImportMetalsIn(books, t, needed);
  }
  ScratchBooks scratch;
  scratch.CopyRecords();
  Ledger books(&scratch);
  return ImportMetalsIn(books, t, needed);
}

int FindSupplier(tagTer* d, int who, int material, int best) {
  if (!IsPlanetTerritory(d)) return 0;
  Ledger books;
  bool foundSupplies = false;
  return FindSupplierIn(books, TerNumber(d), who, material, std::min(best, ROUTE_FOREIGN),
                        &foundSupplies);
}

int FindTransportPath(const tagTer* s, const tagTer* d, int pNum) {
  if (!IsPlanetTerritory(s) || !IsPlanetTerritory(d)) return ROUTE_FOREIGN;
  const int level = LowestRouteLevel(TerNumber(s), TerNumber(d), pNum, ROUTE_FOREIGN - 1);
  return level < 0 ? ROUTE_FOREIGN : level;
}

int CalcTransferOverhead(const tagTer* s, const tagTer* d) {
  if (!IsTerritoryRecord(s) || !IsSeat(s->owner)) return 0;
  return CostForPath(FindTransportPath(s, d, s->owner), s->owner);
}

void ClearNeededArrays() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) std::memset(territory[t].need, 0, sizeof territory[t].need);
}

void ClearSuppliers() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    territory[t].supplier = NO_TER_REF;
    territory[t].costToImport = 0;
  }
}

void DistributeWantedMaterials() {
  constexpr int kPerRequest = 10;
  const int last = LastTerritoryNumber();
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    ClearSuppliers();
    bool metInFull = true;
    while (metInFull) {
      metInFull = false;
      for (int t = 1; t <= last; ++t) {
        tagTer& ter = territory[t];
        if (!IsSeat(ter.owner) || !IsRealTerritory(ter)) continue;
        const int64_t want = int64_t{PACKED_GET(ter.need, m)} - Stock(ter, m);
        if (want <= 0) continue;
        const int ask = static_cast<int>(std::min<int64_t>(kPerRequest, want));
        int left = 0;
        int cost = 0;
        CollectMaterial(&ter, ter.owner, m, ask, 1, &left, &cost);
        if (left == 0) metInFull = true;
      }
    }
  }
}

// --- transfers and sales --------------------------------------------------------------------

int MoveMaterials(tagTer* s, tagTer* d, const int32_t* transAmount) {
  if (!IsTerritoryRecord(s) || !IsTerritoryRecord(d) || transAmount == nullptr) return 0;
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    const int32_t amount = transAmount[m];
    if (amount < 0 || Stock(*s, m) < amount) return 0;
    if (amount > 0 && s != d && int64_t{Stock(*d, m)} + amount > MAX_MATERIAL_STOCK) return 0;
  }
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    const int32_t amount = transAmount[m];
    SetStock(*s, m, int64_t{Stock(*s, m)} - amount);
    SetStock(*d, m, int64_t{Stock(*d, m)} + amount);
  }
  return 1;
}

int64_t GetTransferCost(const tagTer* s, const tagTer* d, const int32_t* transAmount,
                        int costPerUnit) {
  if (transAmount == nullptr) return 0;
  int64_t units = 0;
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) units += transAmount[m];
  return units * costPerUnit;
}

int _TransferMaterials(tagTer* s, tagTer* d, const int32_t* transAmount) {
  if (!IsPlanetTerritory(s) || !IsPlanetTerritory(d) || transAmount == nullptr) return -1;
  PLAYER* owner = OwnerOf(s);
  if (owner == nullptr) return -1;
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    if (transAmount[m] < 0) return -1;  // goods would flow back and pay the sender
  }
  const int64_t cost = GetTransferCost(s, d, transAmount, CalcTransferOverhead(s, d));
  if (cost > Credits(*owner)) return -1;
  if (!MoveMaterials(s, d, transAmount)) return -1;
  SetCredits(*owner, Credits(*owner) - cost);
  return static_cast<int>(cost);
}

int _SellMaterials(tagTer* s, tagTer* d, int type, int amount, int price) {
  if (!IsMaterial(type) || amount < 0 || price < 0) return 0;
  if (!IsPlanetTerritory(s) || !IsPlanetTerritory(d)) return 0;
  PLAYER* seller = OwnerOf(s);
  PLAYER* buyer = OwnerOf(d);
  if (seller == nullptr || buyer == nullptr) return 0;
  const int64_t unit = int64_t{price} + CalcTransferOverhead(s, d);
  const int64_t credits = Credits(*buyer);
  int64_t count = amount;
  if (unit * count > credits) count = unit >= 1 ? credits / unit : credits;
  if (count <= 0) return 0;
  int32_t move[TOTAL_MATERIALS] = {};
  move[type] = static_cast<int32_t>(count);
  if (!MoveMaterials(s, d, move)) return 0;
  SetCredits(*buyer, Credits(*buyer) - unit * count);
  SetCredits(*seller, Credits(*seller) + int64_t{price} * count);
  UpdateGlobalStats(human);
  return 1;
}

// --- messages -------------------------------------------------------------------------------

void WhyCantBuildText(const char* name, int error, const COST* cost, char* text, int size) {
  if (text == nullptr || size <= 0) return;
  text[0] = '\0';
  if (cost == nullptr) return;
  int used = std::snprintf(text, static_cast<size_t>(size), "To build a %s you will need:\n",
                           name != nullptr ? name : "");
  const auto append = [&](const char* format, auto... args) {
    if (used < 0 || used >= size) return;
    const int n = std::snprintf(text + used, static_cast<size_t>(size - used), format, args...);
    if (n > 0) used += n;
  };
  for (int m = CREDITS; m < TOTAL_MATERIALS; ++m) {
    if ((error & (1 << m)) == 0) continue;
    if (m == CREDITS && (error & AFFORD_NO_IMPORT)) {
      append("%d credits and the import cost of the materials\n", cost->materials[CREDITS]);
    } else {
      append("%d %s\n", cost->materials[m], SZ_RESOURCE_NEEDS[m]);
    }
  }
  append("%s", "\n");
  if (error & AFFORD_NO_TECH) {
    const int tech = cost->tech;
    const char* techName = tech > 0 && tech < TECHNOLOGY_COUNT && technology[tech].name != nullptr
                               ? technology[tech].name
                               : "";
    append("Tech: %s\n", techName);
  }
}

void ShowWhyCantBuild(const char* name, int error, const COST* cost) {
  if (error <= 0 || cost == nullptr) return;  // nothing refused, or no price to explain
  char text[1024];
  WhyCantBuildText(name, error, cost, text, sizeof text);
  UserMessage("Not enough Stuff!", text, MB_STYLE_OK_ONLY, nullptr, kWhyCantBuildArt);
}

RouteLevelsCheck routeLevelsCheck;

RouteLevelsKept::RouteLevelsKept(uint64_t (*revision)()) {
  if (routesKeptDepth++ == 0) {
    routesRevision = revision;
    routesSeen = false;
  }
}

RouteLevelsKept::~RouteLevelsKept() {
  if (--routesKeptDepth == 0) {
    routesRevision = nullptr;
    routesSeen = false;
  }
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  ClearShipmentLog();
  routeLevelsCheck = RouteLevelsCheck{};
});
