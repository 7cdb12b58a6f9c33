/*
 * Runs the economic part of a turn for the whole map and forecasts the same figures for the
 * statistics. LogisticsPhase drives it in fixed steps: taxes come in and buildings work, needs are
 * worked out and met, food, energy and army pay are used up, then people grow, morale moves and
 * unrest breaks out. Steps hand results on through the territory and player records, such as
 * needs, starvation counts and event flags, and through the shared mMods breakdown, so their order
 * matters. The statistics half runs the forecast on the live territory and puts the borrowed
 * fields back afterwards. Revision counters tell holders of kept results when a territory has
 * changed.
 */
#include "engine/economy/logistics.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random_events.h"
#include "engine/game/sort_orders.h"
#include "engine/military/battle_map.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_medium.h"
#include "engine/military/unit_rule_helpers.h"
#include "presentation/presentation_services.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "screens/event_log.h"
#include "platform/state_reset.h"

// Breakdown left by the latest CalcTerritoryMorale call, which clears it first. Read it right
// after calling for the territory wanted, since the next call overwrites it.
int mMods[MORALE_MODIFIER_COUNT];
// Called with the step number, 1 to 17, just before each step of LogisticsPhase; null means no one
// is listening.
void (*logisticsStepHook)(int step) = nullptr;

namespace {

constexpr int kPlatformPopulation = 2000;
constexpr int kCityCenterTaxFactor = 2;
constexpr int kFastProductionFactor = 2;
constexpr int kTimeDilationCredits = 250;
constexpr int kTimeDilationMaterials = 100;
constexpr int kMaxMoraleRise = 10;
constexpr int kStarvingGrowth = -10;
constexpr int kDefectorsStay = 50;   // colonists a territory keeps when people defect
// Idle people are counted in workers of 100 colonists, so 50 deaths for each means half of the
// idle die in a riot.
constexpr int kRiotDeathsPerSad = 50;
constexpr int kEnemySearchMoves = 500;
// Shifted left by the owner's seat number, so each seat searches with a bit of its own.
constexpr int kEnemySearchFlag = 0x2000;
constexpr int kPlagueSpreadTimer = -4;
constexpr int kArmyCheckTag = 140;

// Race ability rows this phase reads.
constexpr int kCloningMoraleRow = 22;
constexpr int kGrowthRow = 25;
constexpr int kRiotRow = 27;
constexpr int kUpkeepRow = 60;
constexpr int kFoodRow = 61;


int32_t StockOf(const tagTer& t, int m) { return PACKED_GET(t.materials, m); }
void SetStockOf(tagTer& t, int m, int64_t v) {
  // Takes a 64-bit value so that callers can add or subtract freely; a result beyond 32 bits stops
  // at the limit instead of wrapping.
  PACKED_SET(t.materials, m, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}
int32_t CreditsOf(const PLAYER& p) { return PACKED_GET(p.materials, CREDITS); }
void SetCreditsOf(PLAYER& p, int64_t v) {
  PACKED_SET(p.materials, CREDITS, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}
int16_t ToInt16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// whoKnows holds one bit per seat.
bool KnowsTech(int who, int tech) { return (technology[tech].whoKnows & (1 << who)) != 0; }
bool IsComplete(const tagBuilding* b) { return b->laborToComplete == 0; }
bool IsOn(const tagBuilding* b) { return (b->flags & BLDG_FLAG_ON) != 0; }
bool IsPaid(const tagBuilding* b) { return (b->flags & BLDG_FLAG_PAID) != 0; }
int ClassOfBuilding(const tagBuilding* b) {
  // A type outside the table gives class 0 and is never used as an index.
  return IsBuildingType(b->type) ? buildingStats[b->type].buildingClass : 0;
}
// Clamped because the result indexes the growth and overcrowding tables directly.
int TerrainIndex(const tagTer* t) { return std::clamp<int>(t->baseTerrain, 0, BASE_TERRAINS - 1); }
bool Owned(const tagTer& t) { return IsSeat(t.owner); }

// fn(building) for every building of t, in tile order.
template <typename Fn>
void ForEachTileBuilding(const tagTer* t, Fn fn) {
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr) fn(b);
  }
}

// Colonists one building houses, before MaxPop applies the race's scaling and the limit of the
// land. Other types house nobody.
int HousingRoom(int type) {
  switch (type) {
    case HOUSING: return 500;
    case HOUSING2: return 1000;
    case HOUSING3:
    case SEA_HOUSING: return 1500;
    default: return 0;
  }
}

void Step(int n) {
  if (logisticsStepHook != nullptr) logisticsStepHook(n);
}

// Workers of t's complete, switched-on buildings of a class.
int ActiveClassWorkers(const tagTer* t, int buildingClass) {
  int workers = 0;
  ForEachTileBuilding(t, [&](tagBuilding* b) {
    // Workers on all slots count, whatever their task, and payment is not asked for, unlike in
    // CultureOutput.
    if (ClassOfBuilding(b) == buildingClass && IsComplete(b) && IsOn(b)) workers += TotalLabor(b);
  });
  return workers;
}

// Output of the culture slots of t's switched-on, paid buildings.
int CultureOutput(const tagTer* t) {
  PLAYER* p = OwnerOf(t);
  int culture = 0;
  ForEachTileBuilding(t, [&](tagBuilding* b) {
    if (!IsOn(b) || !IsPaid(b)) return;
    // Only a slot of culture counts: a building without one adds nothing.
    bool culturing = false;
    for (int i = 0; i < BUILDING_TASK_SLOTS; ++i) {
      culturing = culturing || PACKED_GET(b->availableTasks, i) == CULTURE_PEOPLE;
    }
    if (!culturing) return;
    int out[BUILDING_TASK_SLOTS] = {};
    // Fills out with one figure per slot; only the culture slots are summed below, so the
    // building's other output stays out of morale.
    BuildingProduction(p, const_cast<tagTer*>(t), b->position, out, 0);
    for (int i = 0; i < BUILDING_TASK_SLOTS; ++i) {
      if (PACKED_GET(b->availableTasks, i) == CULTURE_PEOPLE) culture += out[i];
    }
  });
  return culture;
}

// The army counts that upkeep grows with: troops, armour, air and sea.
enum UpkeepGroup { kTroops, kArmour, kAir, kSea, kUpkeepGroups, kNoGroup = kUpkeepGroups };

// Medics, missiles, forts and mines count in no group.
UpkeepGroup GroupOf(int unitClass) {
  switch (MediumOfClass(unitClass)) {
    case UnitMedium::kLand:
    case UnitMedium::kAmphibious:
      // Armour is picked out before medics are looked at, so everything else moving on land or
      // amphibiously, medics aside, counts as troops.
      if (IsArmourClass(unitClass)) return kArmour;
      return unitClass == UC_MEDIC ? kNoGroup : kTroops;
    case UnitMedium::kAir: return kAir;
    case UnitMedium::kSea: return kSea;
    default: return kNoGroup;
  }
}

int64_t GroupUpkeep(int64_t n) {
  // Cost grows with the square of the count, and units past 20 are squared once more: 10 units
  // give 100, 30 units give 900 + 100 = 1000.
  return RaiseToPower(n, 2) + RaiseToPower(std::max<int64_t>(n - 20, 0), 2);
}


}  // namespace

// --- the phase ------------------------------------------------------------------------------

void LogisticsPhase() {
  // The order carries data. Food comes before army pay because hunger can set the disband flag
  // that PayUpkeep acts on, growth comes before morale so that crowding sees the new population,
  // and morale comes before revolts, which compare against the value just stored.
  Step(1);
  ValidateArmyArray(kArmyCheckTag);

  Step(2);
  ClearShipmentLog();
  ClearNeededArrays();
  ClearSuppliers();
  // Cleared here and booked in step 14, so only what is gathered in between counts toward this
  // turn's research.
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) player[p].techBonus = 0;
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    territory[t].healing = 0;
    // These lines are totals for one turn; without the reset last turn's output and needs would
    // still be in them.
    std::memset(territory[t].produced, 0, sizeof territory[t].produced);
    std::memset(territory[t].need, 0, sizeof territory[t].need);
  }

  Step(3);
  CollectTaxes();
  Step(4);
  ProcessBuildings(1, 1);
  Step(5);
  CalcNeeds();
  Step(6);
  DistributeWantedMaterials();
  Step(7);
  ConsumeFood();
  Step(8);
  ConsumeEnergy();
  Step(9);
  PayUpkeep();
  Step(10);
  ProcessBuildings(2, 1);
  Step(11);
  BuildingsCollectMaterials();
  Step(12);
  GrowPopulation(1);
  Step(13);
  CalcMorale(1);
  Step(14);
  // By now both building passes are done, so the bonus is complete before it is booked.
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) BookKeepTech(&player[p], player[p].techBonus);
  Step(15);
  for (int t = 1; t <= LastTerritoryNumber(); ++t) CheckRevolts(&territory[t]);
  Step(16);
  CleanUpBuildings();
  Step(17);
  ValidateArmyArray(kArmyCheckTag);
}

// --- taxes ----------------------------------------------------------------------------------

int root(int i) {
  // A negative number gives the mirrored root. INT_MIN cannot be negated in an int, so its answer
  // is written out.
  if (i < 0) return i == INT_MIN ? -46340 : -root(-i);
  int64_t j = 0;
  int64_t hi = 46341;  // 46341 squared passes INT_MAX
  // Halves the range while keeping j squared at or below i and hi squared above it, so j ends as
  // the root rounded down. For 2000 that is 44, as 44 * 44 = 1936 and 45 * 45 = 2025. The squares
  // are 64-bit, so they cannot overflow.
  while (j + 1 < hi) {
    const int64_t mid = (j + hi) / 2;
    if (mid * mid <= i) j = mid; else hi = mid;
  }
  return static_cast<int>(j);
}

int TaxRate(const PLAYER* p, const tagTer* t) {
  if (p == nullptr || t == nullptr) return 0;
  // The local tax shifts the seat's rate by at most one level either way. The clamp keeps the sum
  // a valid index into taxRates and taxMorale.
  return std::clamp(p->taxRate + t->localTax, 0, TAX_LEVELS - 1);
}

int CalcTaxes(const PLAYER* p, const tagTer* t) {
  // Only the owner draws taxes; asking for another player gives 0, which the statistics rely on
  // for unowned territories.
  if (!IsTerritoryRecord(t) || p == nullptr || OwnerOf(t) != p) return 0;
  // Grows with the square root of the population, rounding down at each division. With 2500
  // people, a table rate of 40 and an ability of 100: 50 * 40 / 100 = 20, and a completed city
  // center makes it 40.
  int64_t taxes = int64_t{root(t->population)} * taxRates[TaxRate(p, t)] / 100;
  taxes = taxes * RaceAbility(p->race, TAX_ABILITY_ROW) / 100;
  if (FindCompletedBuilding(t, CLASS_CITY_CENTER, 0) >= 0) taxes *= kCityCenterTaxFactor;
  if (fastProduction) taxes *= kFastProductionFactor;
  return static_cast<int>(std::clamp<int64_t>(taxes, INT32_MIN, INT32_MAX));
}

void CollectTaxes() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    PLAYER* p = OwnerOf(&territory[t]);
    // Added in 64 bits so that a full treasury stays at the limit instead of wrapping to a debt.
    if (p != nullptr) SetCreditsOf(*p, int64_t{CreditsOf(*p)} + CalcTaxes(p, &territory[t]));
  }
}

void _SetTaxRate(int who, int newRate) {
  // A bad seat or level is ignored without a message and nothing changes.
  if (who < 0 || who >= NUM_SEATS || newRate < 0 || newRate >= TAX_LEVELS) return;
  player[who].taxRate = static_cast<int8_t>(newRate);
  UpdateGlobalStats(human);
}

void _SetLocalTaxRate(int who, int where, int newRate) {
  if (where < 1 || where > LastTerritoryNumber() || newRate < -1 || newRate > 1) return;
  tagTer& t = territory[where];
  // The seat must own the territory, so a command naming another seat's land is dropped.
  if (!IsTerritoryRecord(&t) || t.owner != who) return;
  // Raised only once the command is accepted, so a refused one leaves results kept for the
  // territory valid.
  NoteTerritoryWork(&t);
  t.localTax = static_cast<int8_t>(newRate);
}

// --- food and energy ------------------------------------------------------------------------

int CalcFoodUpkeep(const tagTer* t) {
  if (!IsTerritoryRecord(t) || !Owned(*t)) return 0;
  // With an ability of 100 this is one food per 100 colonists, rounded down: 1250 people eat 12.
  return t->population * SeatAbility(t->owner, kFoodRow) / 10000;
}

int CalcEnergyUpkeep(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int upkeep = 0;
  ForEachTileBuilding(t, [&](tagBuilding* b) {
    // Buildings that are off or unfinished draw nothing; whether the building is paid for makes no
    // difference here.
    if (IsComplete(b) && IsOn(b) && IsBuildingType(b->type)) upkeep += buildingStats[b->type].energyUpkeep;
  });
  return upkeep;
}

void CalcNeeds() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    // Sets the line rather than adding to it, so whatever an earlier step left under food is
    // replaced. The same goes for energy.
    PACKED_SET(territory[t].need, FOOD, CalcFoodUpkeep(&territory[t]));
    PACKED_SET(territory[t].need, ENERGY, CalcEnergyUpkeep(&territory[t]));
  }
}

namespace {

// One food for unit a, wherever it can be had; false when none could.
bool FeedUnit(tagArmy* a) {
  tagTer* t = ResolveTerritory(a->curTerritory);
  if (!IsTerritoryRecord(t) || !IsSeat(a->owner)) return false;
  // The cheapest source comes first: food already lying in the unit's own territory. Each route
  // below is tried only when the one before it failed.
  if (t->owner == a->owner && StockOf(*t, FOOD) > 0) {
    SetStockOf(*t, FOOD, StockOf(*t, FOOD) - 1);
    return true;
  }
  // Spying and flying units may also eat straight from a supplier's stock, found with the foreign
  // route flag. The food is taken there and does not pass through t.
  if (UnitSpying(a) || StyleOf(a) == FLYS) {
    if (FindSupplier(t, a->owner, FOOD, ROUTE_FOREIGN)) {
      // FindSupplier's answer is read from t->supplier, so nothing that searches again may come
      // between the two.
      tagTer* s = ResolveTerritory(t->supplier);
      if (IsTerritoryRecord(s) && StockOf(*s, FOOD) > 0) {
        SetStockOf(*s, FOOD, StockOf(*s, FOOD) - 1);
        return true;
      }
    }
  }
  int remainder = 0;
  int cost = 0;
  // Here the food has to arrive in t before it is eaten. The stock is tested again before the
  // subtraction, so it cannot go below zero.
  if (CollectMaterial(t, a->owner, FOOD, 1, 1, &remainder, &cost) >= 0 && remainder == 0 &&
      StockOf(*t, FOOD) > 0) {
    SetStockOf(*t, FOOD, StockOf(*t, FOOD) - 1);
    return true;
  }
  return false;
}

// t uses what it has of material, up to upkeep; what it used.
int UseUp(tagTer& t, int material, int upkeep) {
  const int stock = StockOf(t, material);
  // A negative stock counts as nothing to use and is left as it is. With 3 in stock and an upkeep
  // of 5 it returns 3, and the caller sees the shortage from 3 < 5.
  const int used = std::max(0, std::min(stock, upkeep));
  SetStockOf(t, material, int64_t{stock} - used);
  return used;
}

}  // namespace

void ConsumeFood() {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    const int upkeep = CalcFoodUpkeep(&t);
    if (UseUp(t, FOOD, upkeep) < upkeep) {
      // A counter of lean turns, not a flag: it rises by one up to the limit and falls by one per
      // fed turn, so hunger slows recovery for as many turns as it had built up.
      t.peopleStarved = static_cast<int8_t>(std::min(t.peopleStarved + 1, MAX_PEOPLE_STARVED));
      // Reported only when the count rises to 1, so a long famine does not repeat the message each
      // turn.
      if (t.peopleStarved == 1 && Owned(t)) LogEvent(t.owner, E_NEED_FOOD, TerArg(&t), n);
    } else {
      t.peopleStarved = static_cast<int8_t>(std::max(t.peopleStarved - 1, 0));
    }
  }

  bool hungryBefore[NUM_SEATS];
  for (int p = 0; p < NUM_SEATS; ++p) {
    // Last turn's mark is saved before it is cleared, because the two-turn rule at the end
    // compares it with the new one.
    hungryBefore[p] = (player[p].eventFlags & EVENT_FLAG_HUNGRY) != 0;
    player[p].eventFlags = static_cast<int8_t>(player[p].eventFlags & ~EVENT_FLAG_HUNGRY);
  }

  // Static to keep an array the size of the unit pool off the stack; it is refilled on each call.
  static int order[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  // Units draw on the same stocks one after another, so when food is short the order decides who
  // goes hungry. Changing it changes the result of the turn.
  for (int i = 0; i < count; ++i) {
    tagArmy* a = &armies[order[i]];
    if (a->type == NO_UNIT || !IsSeat(a->owner)) continue;
    // One unfed unit is enough to mark its whole seat.
    if (!FeedUnit(a)) player[a->owner].eventFlags = static_cast<int8_t>(player[a->owner].eventFlags | EVENT_FLAG_HUNGRY);
  }

  for (int p = 0; p < NUM_SEATS; ++p) {
    if ((player[p].eventFlags & EVENT_FLAG_HUNGRY) == 0) continue;
    // The first hungry turn only warns. The second in a row sets the disband flag, which PayUpkeep
    // acts on and clears later in the same phase.
    if (hungryBefore[p]) {
      player[p].eventFlags = static_cast<int8_t>(player[p].eventFlags | EVENT_FLAG_DISBAND);
    } else {
      LogEvent(p, E_UNIT_NOT_FED);
    }
  }
}

void ConsumeEnergy() {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    const int upkeep = CalcEnergyUpkeep(&t);
    const int used = UseUp(t, ENERGY, upkeep);
    if (used < upkeep) {
      // Percentage of the demand that was met, never below 50: 30 of 40 gives 75, and 5 of 40
      // gives 12, raised to 50. The upkeep is above zero here, since something no less than zero
      // fell short of it.
      t.energySupply = static_cast<int8_t>(std::max(used * 100 / upkeep, 50));
      if (Owned(t)) LogEvent(t.owner, E_NEED_ENERGY, TerArg(&t), 100 - t.energySupply, n);
    } else {
      t.energySupply = 100;
    }
  }
}

// --- army upkeep ----------------------------------------------------------------------------

int64_t RaiseToPower(int64_t base, int power) {
  // A negative power gives 0, and power 0 gives 1 for any base.
  if (power < 0) return 0;
  int64_t result = 1;
  for (int i = 0; i < power; ++i) result *= base;
  return result;
}

namespace {

SeatUnits CountSeatUnits(int pNum) {
  SeatUnits units;
  int64_t typeUpkeep = 0;
  int64_t groups[kUpkeepGroups] = {};
  for (int i = 0; i < ARMY_POOL_SIZE; ++i) {
    const tagArmy& a = armies[i];
    if (a.type == NO_UNIT || a.owner != pNum) continue;
    // Counted before the type check, because the food forecast charges for each record, even one
    // whose type has no row in unitStats.
    ++units.records;
    if (!IsUnitType(a.type)) continue;
    typeUpkeep += unitStats[a.type].upkeep;
    const UpkeepGroup g = GroupOf(ClassOf(&a));
    if (g != kNoGroup) ++groups[g];
  }
  // Armour's group cost counts double, air and sea threefold. Ten troops and four armour whose own
  // upkeeps sum to 30 give 30 + 100 + 2 * 16 = 162, which the race's ability then scales in
  // percent.
  const int64_t weighted = typeUpkeep + GroupUpkeep(groups[kTroops]) + 2 * GroupUpkeep(groups[kArmour]) +
                           3 * GroupUpkeep(groups[kAir]) + 3 * GroupUpkeep(groups[kSea]);
  const int64_t upkeep = SeatAbility(pNum, kUpkeepRow) * weighted / 100;
  units.upkeep = static_cast<int>(std::clamp<int64_t>(upkeep, 0, INT32_MAX));
  return units;
}

}  // namespace

int CalcUpkeep(int pNum) {
  if (!IsSeat(pNum)) return 0;
  return CountSeatUnits(pNum).upkeep;
}

void PayUpkeep() {
  SortArmies();
  for (int p = 0; p < NUM_SEATS; ++p) {
    PLAYER& seat = player[p];
    const int64_t left = int64_t{CreditsOf(seat)} - CalcUpkeep(p);
    int flags = seat.eventFlags;
    if (left < 0) {
      // No debt is carried over: the seat pays what it has and starts the next turn from zero.
      SetCreditsOf(seat, 0);
      // The first unpaid turn warns, the next one in a row disbands. Paying in full clears the
      // mark, so the count starts over.
      if (flags & EVENT_FLAG_UNPAID) {
        flags |= EVENT_FLAG_DISBAND;
      } else {
        LogEvent(p, E_UNIT_NOT_PAID);
        flags |= EVENT_FLAG_UNPAID;
      }
    } else {
      SetCreditsOf(seat, left);
      flags &= ~EVENT_FLAG_UNPAID;
    }
    seat.eventFlags = static_cast<int8_t>(flags);
    // The flag may come from hunger as well as from missing pay. When both happen in one turn,
    // still only one unit is disbanded.
    if (flags & EVENT_FLAG_DISBAND) {
      EnforceUpkeep(p);
      seat.eventFlags = static_cast<int8_t>(seat.eventFlags & ~EVENT_FLAG_DISBAND);
    }
  }
}

void EnforceUpkeep(int pNum) {
  if (!IsSeat(pNum)) return;
  static int order[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  tagArmy* worst = nullptr;
  int worstCost = 0;
  for (int i = 0; i < count; ++i) {
    tagArmy* a = &armies[order[i]];
    if (a->owner != pNum || !IsUnitType(a->type)) continue;
    COST cost{};
    GetUnitCost(&player[pNum], a->type, &cost);
    const int credits = cost.materials[CREDITS];
    // Picks the unit whose type costs the most credits; among equals the less experienced goes,
    // and after that the one met first in the order.
    if (worst == nullptr || credits > worstCost ||
        (credits == worstCost && a->experience < worst->experience)) {
      worst = a;
      worstCost = credits;
    }
  }
  if (worst == nullptr) return;
  // Logged before the disbanding, while the unit's record still gives its name and place.
  LogEvent(pNum, E_UNIT_DISBAND, UnitNameArg(worst), TerArg(ResolveTerritory(worst->curTerritory)));
  SyncDisbandUnit(worst);
}

// --- population -----------------------------------------------------------------------------

int TerMaxPop(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  // A sea territory with a platform has a fixed limit, whatever its tiles are like.
  if (IsSeaTerritory(*t) && FindBuilding(t, CLASS_SEA_PLATFORM, 0) >= 0) return kPlatformPopulation;
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (GroundKind(t->settlement[i].groundType) < GROUND_UNBUILDABLE) ++n;
  }
  // About 139 people per buildable tile, rounded to the nearest hundred: 20 tiles give 2780, which
  // becomes 2800.
  return (n * 139 + 50) / 100 * 100;
}

int MaxPop(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int room = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    // Only finished and paid housing gives room, so a building damaged in a riot stops housing
    // people until it is repaired.
    if (b == nullptr || b->laborToComplete != 0 || (b->flags & BLDG_FLAG_PAID) == 0) continue;
    room += HousingRoom(b->type);
  }
  const PLAYER* owner = OwnerOf(t);
  if (owner != nullptr) room = room * RaceAbility(owner->race, HOUSING_ABILITY_ROW) / 100;
  // Housing beyond what the land can carry adds nothing.
  return std::min(room, TerMaxPop(t));
}

int NextPopulation(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  const int old = t->population;
  const int max = MaxPop(t);
  // People without room are gone at once, not over several turns. Past this line and the next, 0 <
  // old <= max holds, so dividing by max is sound.
  if (old > max) return max;
  if (old <= 0) return old;
  // Half the fill in percent, 0 to 50, so a full territory still has half its growth rate. With a
  // base of 10, an ability of 100 and 500 people in room for 1000: crowd is 25, the rate is 10 *
  // 75 * 100 / 10000 = 7, and next is 535.
  const int crowd = (old * 100 / max) / 2;
  int rate = t->peopleStarved != 0
                 ? kStarvingGrowth
                 : growthBase[TerrainIndex(t)] * (100 - crowd) * SeatAbility(t->owner, kGrowthRow) / 10000;
  if (fastProduction) rate *= kFastProductionFactor;
  int next = old + old * rate / 100;
  // Percentages of small numbers round to little or nothing, so tiny colonies get a flat addition;
  // the last line still holds the result to the room.
  if (rate > 0 && next < 100) next += 20;
  if (next == old) next += 25;
  return std::min(next, max);
}

void GrowPopulation(int logisticsPhase) {
  if (!logisticsPhase) return;  // nothing but the phase itself changes the people
  const bool barren = IsFeatureOn(COLONISTS_CANT_REPRODUCE) != 0;
  const int barrenSeat = barren ? CampaignSeat() : -1;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if (!Owned(t) || t.population <= 0) continue;
    if (barren && t.owner == barrenSeat) continue;
    const int old = t.population;
    const int next = NextPopulation(&t);
    t.population = ToInt16(next);
    // A worker stands for 100 colonists, so only crossing a hundred, as from 195 to 203, brings a
    // new one to place. A fall in numbers is settled by CleanUpBuildings at the end of the phase.
    if (next / 100 > old / 100) VerifyLaborUnits(&t);
    if (next != old) {
      // The land's limit is asked first: MaxPop never exceeds it, so the other order would always
      // report missing housing.
      if (next >= TerMaxPop(&t)) {
        LogEvent(t.owner, E_MAX_POP, TerArg(&t), n);
      } else if (next >= MaxPop(&t)) {
        LogEvent(t.owner, E_MAX_POP_HOUSING, TerArg(&t), n);
      }
    }
    // The division is sound because territories without people were skipped above.
    t.growthRate = ToInt16(int64_t{next - old} * 100 / old);
  }
}

// --- morale ---------------------------------------------------------------------------------

int UnitsPatroling(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int n = 0;
  ForEachInList(DefendersOf(const_cast<tagTer*>(t)), [&](tagArmy* a) {
    if (a->mission == MISSION_PATROL) ++n;
  });
  // A mined territory counts as if two more units were patrolling it.
  if (t->isMined != 0) n += 2;
  return n;
}

int UnitsOppressing(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int n = 0;
  ForEachInList(DefendersOf(const_cast<tagTer*>(t)), [&](tagArmy* a) {
    // Adds up attack strength, not heads, so one strong unit can weigh more than several weak
    // ones.
    if (a->mission == MISSION_SUPPRESS) n += ArmyAttackStr(a);
  });
  return n;
}

int CalcTerritoryMorale(const tagTer* t) {
  std::fill(std::begin(mMods), std::end(mMods), 0);
  if (!IsTerritoryRecord(t) || !Owned(*t)) {
    mMods[MM_BASE] = mMods[MM_TOTAL] = 100;
    return 100;
  }
  const int owner = t->owner;
  // A race whose riot ability is 0 has a fixed morale of 80. Base and total are set alike, so a
  // breakdown shown to the player still adds up.
  if (SeatAbility(owner, kRiotRow) == 0) {
    mMods[MM_BASE] = mMods[MM_TOTAL] = 80;
    return 80;
  }
  const int base = t->morale;
  mMods[MM_BASE] = base;
  const int crowding = overcrowdingBase[TerrainIndex(t)] * SeatAbility(owner, HOUSING_ABILITY_ROW) / 100;
  if (t->population > crowding) {
    // The penalty follows the share of people over the limit and stops at -20: 1250 people where
    // 1000 fit gives -250 * 25 / 1250 = -5.
    mMods[MM_OVERCROWDING] = std::max((crowding - t->population) * 25 / t->population, -20);
  }
  mMods[MM_STARVATION] = starveMorale[std::clamp<int>(t->peopleStarved, 0, MAX_PEOPLE_STARVED)];
  // Patrols weigh on morale, one point each, while the suppressing units below raise it by their
  // strength.
  mMods[MM_PATROLS] = -UnitsPatroling(t);
  int cloning = -(SeatAbility(owner, kCloningMoraleRow) * ActiveClassWorkers(t, CLASS_CLONING)) / 100;
  if (fastProduction) cloning *= kFastProductionFactor;
  mMods[MM_CLONING] = cloning;
  mMods[MM_TAXES] = taxMorale[TaxRate(&player[owner], t)];
  mMods[MM_SUPPRESSION] = UnitsOppressing(t);
  mMods[MM_CULTURE] = std::min(CultureOutput(t), 25);
  // Two points per art object, so a sixth one no longer helps.
  mMods[MM_ART] = std::min(2 * std::max(StockOf(*t, ART_OBJECTS), 0), 10);
  const int healers = std::min(ActiveClassWorkers(t, CLASS_HOSPITAL), 3);
  mMods[MM_HOSPITALS] = laborTable[3][healers] * (fastProduction ? 4 : 2) / 100;
  int total = 0;
  // Relies on the order of the modifier enum: a new modifier counts only if it lies between
  // MM_BASE and MM_HOSPITALS.
  for (int i = MM_BASE; i <= MM_HOSPITALS; ++i) total += mMods[i];
  mMods[MM_TOTAL] = total;
  // Morale can fall any distance in one turn but rises by at most 10: from a base of 50, a total
  // of 75 gives 60 and a total of 20 gives 20. mMods keeps the unlimited total.
  return std::min(std::clamp(total, 0, 100), base + kMaxMoraleRise);
}

void CalcMorale(int logisticsPhase) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    if (!Owned(territory[n])) continue;
    const int morale = CalcTerritoryMorale(&territory[n]);
    // Outside the phase nothing is stored. Storing would make the result the next call's base and
    // let morale drift with each query.
    if (logisticsPhase) territory[n].morale = static_cast<int8_t>(morale);
  }
}

// --- unrest ---------------------------------------------------------------------------------

tagTer* FindEnemyTerritory(tagTer* s) {
  if (!IsTerritoryRecord(s) || !Owned(*s)) return nullptr;
  const int owner = s->owner;
  FlagReachableTerritories(s, kEnemySearchMoves, FLYS, owner, kEnemySearchFlag << owner);
  tagTer* best = nullptr;
  // Starting from the unreached cost with a strict comparison keeps out territories the search did
  // not get to. Among equals the lowest number wins.
  int bestCost = UNREACHED_COST;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if (!Owned(t) || t.owner == owner || t.numTiles <= 0) continue;
    const int cost = ReachCost(&t, owner);
    if (cost < bestCost) {
      best = &t;
      bestCost = cost;
    }
  }
  return best;
}

void DoRiot(tagTer* t, int died) {
  if (!IsTerritoryRecord(t)) return;
  t->population = ToInt16(std::max(t->population - died, 0));
  PLAYER* owner = OwnerOf(t);
  // The lower the morale, the more buildings break: at morale 20 the threshold is 20, and a roll
  // at or below it damages the building.
  const int chance = (100 - t->morale) / 4;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    tagBuilding* b = BuildingAt(t, i);
    // Sea platforms are spared; TerMaxPop rests a sea territory's fixed limit on having one.
    if (b == nullptr || ClassOfBuilding(b) == CLASS_SEA_PLATFORM) continue;
    if (MyRandom(100, "DoRiot") > chance) continue;
    COST cost{};
    GetBuildingCost(owner, b->type, t->baseTerrain, &cost);
    const int full = std::clamp<int>(cost.labor, 0, INT16_MAX);
    const bool wasFinished = b->laborToComplete == 0;
    // Adds half of the full labour to what is still to be done, never more than the whole: a
    // finished building of 40 needs 20 again, and one with 30 left goes to 40.
    const int labor = std::min(b->laborToComplete + full / 2, full);
    b->laborToComplete = static_cast<int16_t>(labor);
    if (owner != nullptr) {
      LogEvent(t->owner, E_BLD_BROKE, TerArg(t), reinterpret_cast<intptr_t>(buildingStats[b->type].name));
      // Unfinished again, it keeps a repair crew and works at its rebuilding.
      if (wasFinished && labor != 0) {
        CutToRepairCrew(t, b);
        // The tasks depend on the building's state, so they are set again after laborToComplete
        // has changed and before the labour is verified against them.
        GetBuildingTasks(owner, b);
        VerifyLaborUnits(t);
      }
    }
  }
}

void CheckRevolts(tagTer* t) {
  if (!IsTerritoryRecord(t) || !Owned(*t) || t->population <= 0) return;
  const int owner = t->owner;
  int happy = 0;
  int sad = 0;
  GetHappySadPeople(t, &happy, &sad);
  const int r = MyRandom(100, "CheckRevolts");
  // Suppressing troops have a price: their total strength is the chance in percent that people
  // defect instead of rioting.
  if (r < UnitsOppressing(t)) {
    int n = MyRandom(std::max(sad * 100, 100), "CheckRevolts defectors") + 1;
    // Leaves at least 50 colonists behind; in a smaller territory n falls to zero or below and
    // nobody leaves.
    n = std::min(n, t->population - kDefectorsStay);
    tagTer* e = FindEnemyTerritory(t);
    if (n > 0 && e != nullptr) {
      const int enemy = e->owner;
      const int tech = StealTech(enemy, owner);
      t->population = ToInt16(t->population - n);
      e->population = ToInt16(e->population + n);
      LogEvent(owner, E_DEFECT, n, TerArg(t), SeatRaceArg(enemy));
      LogEvent(enemy, E_ENEMY_DEFECT, n, SeatRaceArg(owner), TerArg(e));
      if (tech > 0 && tech < TOTAL_TECHNOLOGIES) {
        LogEvent(enemy, E_ENEMY_TECH, SeatRaceArg(owner),
                 reinterpret_cast<intptr_t>(technology[tech].name), tech);
        DiscoverTech(enemy, &technology[tech]);
      }
    }
    // Ends the check even when no one could leave, so a territory never sees defection and riot in
    // the same turn.
    return;
  }
  const int morale = t->morale;
  // The returned morale is dropped; the call is made to fill mMods for this territory, since the
  // array still describes another one.
  CalcTerritoryMorale(t);
  if (mMods[MM_TOTAL] > mMods[MM_BASE]) return;  // morale is rising: no unrest
  const int m = SeatAbility(owner, kRiotRow);
  if (morale < m) {
    // Below the riot level m, the chance is the distance to it: with m = 40 and morale 30 it is 10
    // in 100. From m up to twice m the people only complain.
    if (MyRandom(100, "CheckRevolts riot") < m - morale) {
      LogEvent(owner, E_RIOT, TerArg(t), sad * kRiotDeathsPerSad);
      DoRiot(t, sad * kRiotDeathsPerSad);
    } else {
      LogEvent(owner, E_ALMOST_RIOT, TerArg(t));
    }
  } else if (morale < 2 * m) {
    LogEvent(owner, E_COL_UNHAPPY, TerArg(t));
  }
}

// --- buildings ------------------------------------------------------------------------------

void UpdateBuildingTasks() {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    PLAYER* p = OwnerOf(&territory[n]);
    if (p == nullptr) continue;
    ForEachTileBuilding(&territory[n], [&](tagBuilding* b) { GetBuildingTasks(p, b); });
  }
}

void CleanUpBuildings() {
  // Tasks come first, because the labour check in the loop has to work with the slots as they now
  // are.
  UpdateBuildingTasks();
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    VerifyLaborUnits(&t);
    for (int m = 1; m < TOTAL_MATERIALS; ++m) {
      // Done at the very end, so within the phase a stock may pass the limit and still be spent.
      if (StockOf(t, m) > MAX_MATERIAL_STOCK) SetStockOf(t, m, MAX_MATERIAL_STOCK);
    }
  }
}

void CalcBuildingNeeds(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  const PLAYER* owner = OwnerOf(t);
  ForEachTileBuilding(t, [&](tagBuilding* b) {
    // Only buildings switched on and not yet paid for are collecting their price.
    if (!IsOn(b) || IsPaid(b)) return;
    COST price{};
    if (ClassOfBuilding(b) == CLASS_CITY_CENTER) {
      GetCityCost(b, &price);
    } else {
      GetBuildingCost(owner, b->type, t->baseTerrain, &price);
    }
    int32_t collected[TOTAL_MATERIALS];
    std::memcpy(collected, b->materials, sizeof collected);
    // Steel, endurium and triidium collected toward the metal of the price count in the iron
    // line; beyond what a line asks, a building needs nothing, and owes nothing back.
    for (int i = 1; i < TOTAL_MATERIALS; ++i) {
      // The lack of one line, never negative: a price of 100 with 40 collected leaves 60, and 130
      // collected leaves 0.
      const int64_t lack = std::max<int64_t>(
          0, i == IRON ? int64_t{CalcCollectedMetals(price.materials)} - CalcCollectedMetals(collected)
                       : int64_t{price.materials[i]} - collected[i]);
      const int64_t need = PACKED_GET(t->need, i) + lack;
      // Adds to what the line already holds and stops at the 32-bit limit. CalcTerritoryPart
      // recognises a clipped line by that very value.
      PACKED_SET(t->need, i, static_cast<int32_t>(std::clamp<int64_t>(need, INT32_MIN, INT32_MAX)));
    }
  });
}

// --- population moves -----------------------------------------------------------------------

int _MovePopulation(tagTer* s, tagTer* d, int num, int redistribute, int shBuilding, int shTask) {
  static_cast<void>(redistribute);
  // All refusals come before the first write, so a return of 0 leaves both territories and the
  // treasury as they were.
  if (num <= 0 || !IsTerritoryRecord(s) || !IsTerritoryRecord(d) || !IsRealTerritory(*s) ||
      !IsRealTerritory(*d)) {
    return 0;
  }
  if (!Owned(*s) || s == d || s->owner != d->owner) return 0;
  // A count beyond s's people is refused before the price and the room are summed from it.
  if (num > s->population) return 0;
  PLAYER& owner = player[s->owner];
  // One credit for every four colonists begun: 100 cost 25 and 101 cost 26.
  const int price = (num + 3) / 4;
  if (CreditsOf(owner) < price) return 0;
  if (d->population + num > MaxPop(d)) return 0;
  // With both numbers given, the movers leave from that slot, which must hold a worker. Otherwise
  // the destination must have a housing building.
  const bool building = shBuilding != -1 && shTask != -1;
  tagBuilding* b = nullptr;
  if (building) {
    if (shTask < 0 || shTask >= BUILDING_TASK_SLOTS) return 0;
    b = BuildingAt(s, shBuilding);
    if (b == nullptr || PACKED_GET(b->laborEachTask, shTask) <= 0) return 0;
  } else if (FindBuilding(d, CLASS_HOUSING, 0) < 0) {
    return 0;
  }

  NoteTerritoryWork(s);
  NoteTerritoryWork(d);
  SetCreditsOf(owner, int64_t{CreditsOf(owner)} - price);
  // The newcomers bring their mood: 300 people at 60 joined by 100 at 80 give 26000 / 400 = 65. It
  // has to be worked out before the populations change.
  const int64_t weighted = int64_t{d->population} * d->morale + int64_t{num} * s->morale;
  d->morale = static_cast<int8_t>(weighted / (d->population + num));
  if (s->flags & TER_FLAG_PLAGUE) StartCustomEvent(RND_PLAGUE, d, kPlagueSpreadTimer);
  s->population = ToInt16(s->population - num);
  d->population = ToInt16(d->population + num);
  if (b != nullptr) PACKED_SET(b->laborEachTask, shTask, PACKED_GET(b->laborEachTask, shTask) - 1);
  // When a slot was named, its worker has been taken off by hand just above, so the source is not
  // spread anew.
  if (!building) VerifyLaborUnits(s);
  VerifyLaborUnits(d);
  return 1;
}

// --- statistics -----------------------------------------------------------------------------

namespace {

// The fields of its territory that working out a part writes: the forecast's trade, culture
// and research and the two material lines (the upkeep, taxes and needs only read).
struct ForecastFields {
  int16_t trade;
  int16_t culture;
  int16_t research;
  int32_t need[TOTAL_MATERIALS];
  int32_t produced[TOTAL_MATERIALS];
};

// keep: the upkeep and the forecast are kept in *upkeep for the next part worked out with it.
void CalcTerritoryPart(tagTer* t, PLAYER_STATS* stats, TerritoryUpkeep* upkeep, bool keep) {
  // The forecast passes write t's production fields: work on t and put them back as they were.
  ForecastFields fields;
  fields.trade = t->trade;
  fields.culture = t->culture;
  fields.research = t->research;
  std::memcpy(fields.need, t->need, sizeof fields.need);
  std::memcpy(fields.produced, t->produced, sizeof fields.produced);
  // Read before valid is set further down, so the whole call keeps to one answer.
  const bool reuse = upkeep->valid;
  // The human player stands in for a missing owner; CalcTaxes then gives 0, because that player
  // does not own the territory.
  const PLAYER* p = Owned(*t) ? &player[t->owner] : human;

  // Cleared so that after the forecast the two lines hold this forecast alone, not the turn's real
  // figures.
  std::memset(t->need, 0, sizeof t->need);
  std::memset(t->produced, 0, sizeof t->produced);
  stats->numTerritories += 1;
  stats->population += t->population;
  if (!reuse) {
    upkeep->taxes = CalcTaxes(p, t);
    upkeep->food = CalcFoodUpkeep(t);
    upkeep->energy = CalcEnergyUpkeep(t);
  }
  stats->taxes += upkeep->taxes;
  stats->newMaterials[FOOD] -= upkeep->food;
  stats->newMaterials[ENERGY] -= upkeep->energy;
  if (keep) {
    ForecastTerritoryBuildingsKeeping(t, &upkeep->forecast, reuse);
  } else {
    ForecastTerritoryBuildings(t);
  }
  // The lacks add to the forecast's needs line by line; a line that reached its limit was clipped
  // on the way, and is summed building by building again.
  bool added = false;
  // Kept lacks are added in two passes, first testing every line and then writing, so t->need is
  // never left half changed when a line turns out to reach the limit.
  if (reuse && upkeep->lackExact) {
    added = true;
    for (int i = 1; i < TOTAL_MATERIALS && added; ++i) {
      added = PACKED_GET(t->need, i) + upkeep->lack[i] < INT32_MAX;
    }
    if (added) {
      for (int i = 1; i < TOTAL_MATERIALS; ++i) {
        PACKED_SET(t->need, i, static_cast<int32_t>(PACKED_GET(t->need, i) + upkeep->lack[i]));
      }
    }
  }
  if (!added) {
    int32_t forecastNeed[TOTAL_MATERIALS];
    std::memcpy(forecastNeed, t->need, sizeof forecastNeed);
    CalcBuildingNeeds(t);
    if (!reuse) {
      upkeep->lackExact = true;
      for (int i = 1; i < TOTAL_MATERIALS; ++i) {
        const int32_t need = PACKED_GET(t->need, i);
        // The lack is the difference CalcBuildingNeeds made: 30 before and 90 after keeps 60. A
        // line standing at the limit may have been cut, so its difference cannot be used again.
        upkeep->lack[i] = int64_t{need} - forecastNeed[i];
        if (need == INT32_MAX) upkeep->lackExact = false;
      }
      upkeep->valid = true;
    }
  }
  stats->trade += t->trade;
  stats->researchAmount += t->research;
  // The yearly gift of the technology goes to each inhabited territory in five materials; the
  // credits part is added once per seat in FinishPlayerStats.
  const bool dilation = t->population > 0 && Owned(*t) && KnowsTech(t->owner, TIME_DILATION);
  for (int i = 1; i < TOTAL_MATERIALS; ++i) {
    stats->materials[i] += StockOf(*t, i);
    stats->newMaterials[i] += PACKED_GET(t->produced, i) - PACKED_GET(t->need, i);
    if (dilation && (i == FOOD || i == ENERGY || i == IRON || i == ELECTRONICS || i == ANTI_MATTER_PODS)) {
      stats->newMaterials[i] += kTimeDilationMaterials;
    }
  }
  // Puts back what the forecast overwrote, so asking for statistics leaves the running turn
  // untouched. A field the forecast newly writes must be added to ForecastFields too.
  t->trade = fields.trade;
  t->culture = fields.culture;
  t->research = fields.research;
  std::memcpy(t->need, fields.need, sizeof fields.need);
  std::memcpy(t->produced, fields.produced, sizeof fields.produced);
}

}  // namespace

void CalcTerritoryProduction(tagTer* t, PLAYER_STATS* stats) {
  if (!IsTerritoryRecord(t) || stats == nullptr) return;
  // A local record, so nothing is carried over from one call to the next.
  TerritoryUpkeep upkeep;
  CalcTerritoryPart(t, stats, &upkeep, false);
}

void CalcTerritoryProductionKeeping(tagTer* t, PLAYER_STATS* stats, TerritoryUpkeep* upkeep) {
  if (!IsTerritoryRecord(t) || stats == nullptr || upkeep == nullptr) return;
  // Whether the kept figures are reused rests on upkeep->valid alone. The caller must drop the
  // record when the territory changes, for which TerritoryUpkeepRevision can be compared.
  CalcTerritoryPart(t, stats, upkeep, true);
}

namespace {

// CalcTerritoryProduction only adds to the statistics: a part worked out alone adds the same.
void AddStatsPart(PLAYER_STATS* stats, const PLAYER_STATS& part) {
  // Must cover each total that CalcTerritoryPart adds to; one left out here would be missing only
  // from statistics built from parts.
  stats->numTerritories += part.numTerritories;
  stats->population += part.population;
  stats->taxes += part.taxes;
  stats->trade += part.trade;
  stats->researchAmount += part.researchAmount;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    stats->materials[i] += part.materials[i];
    stats->newMaterials[i] += part.newMaterials[i];
  }
}

// Change counters, only ever raised. A holder of a kept result stores the number it saw and works
// the result out again when the number differs.
uint32_t territoryWork[NUM_TERRITORY_RECORDS] = {};
uint32_t territoryUpkeepWork[NUM_TERRITORY_RECORDS] = {};
uint64_t allTerritoryWork = 0;

}  // namespace

uint32_t TerritoryWorkRevision(const tagTer* t) {
  return IsTerritoryRecord(t) ? territoryWork[t - territory] : 0;
}

uint64_t AllTerritoryWork() { return allTerritoryWork; }

void NoteTerritoryWork(const tagTer* t) {
  // Raised even when t is not a territory record, so whoever watches the whole map still notices.
  ++allTerritoryWork;
  if (IsTerritoryRecord(t)) {
    ++territoryWork[t - territory];
    ++territoryUpkeepWork[t - territory];
  }
}

void NoteTerritoryLabourWork(const tagTer* t) {
  ++allTerritoryWork;
  // Leaves the upkeep counter alone: moving workers changes what a territory makes, but kept
  // taxes, upkeep and lacks stay usable.
  if (IsTerritoryRecord(t)) ++territoryWork[t - territory];
}

uint32_t TerritoryUpkeepRevision(const tagTer* t) {
  return IsTerritoryRecord(t) ? territoryUpkeepWork[t - territory] : 0;
}

SeatUnits SeatUnitsOf(int who) { return IsSeat(who) ? CountSeatUnits(who) : SeatUnits{}; }

namespace {
int FinishPlayerStats(PLAYER_STATS* stats, int who, SeatUnitsPart seatUnits);
}  // namespace

int GetPlayerStats(PLAYER_STATS* stats, int who) {
  return GetPlayerStatsFromParts(stats, who, nullptr);
}

int GetPlayerStatsFromParts(PLAYER_STATS* stats, int who, TerritoryStatsPart part,
                            SeatUnitsPart seatUnits) {
  // Returns -1 for a null target or a bad seat, otherwise the research time from
  // FinishPlayerStats. For a bad seat the statistics are already zeroed.
  if (stats == nullptr) return -1;
  *stats = PLAYER_STATS{};
  if (!IsSeat(who)) return -1;
  const PLAYER& p = player[who];
  stats->materials[CREDITS] = CreditsOf(p);
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if ((t.flags & TER_FLAG_NOT_REAL) != 0 || t.owner != who) continue;
    if (part == nullptr) {
      CalcTerritoryProduction(&t, stats);
    } else {
      // The callback must return the figures of this territory alone, since they are added to the
      // sum.
      AddStatsPart(stats, part(&t));
    }
  }
  return FinishPlayerStats(stats, who, seatUnits);
}

int GetPlayerStatsFromPartsSum(PLAYER_STATS* stats, int who, const PLAYER_STATS& parts,
                               SeatUnitsPart seatUnits) {
  if (stats == nullptr) return -1;
  *stats = PLAYER_STATS{};
  if (!IsSeat(who)) return -1;
  stats->materials[CREDITS] = CreditsOf(player[who]);
  // parts must already hold the sum over all of the seat's territories; the seat's own terms are
  // added below and must not be in it.
  AddStatsPart(stats, parts);
  return FinishPlayerStats(stats, who, seatUnits);
}

namespace {

// The seat's own terms, once its territories' parts are summed into stats.
int FinishPlayerStats(PLAYER_STATS* stats, int who, SeatUnitsPart seatUnits) {
  const PLAYER& p = player[who];
  // A supplied callback can spare the walk over the whole unit pool; without one the units are
  // counted afresh.
  const SeatUnits units = seatUnits != nullptr ? seatUnits(who) : CountSeatUnits(who);
  // The army eats too: at an ability of 100, one food per unit record.
  stats->newMaterials[FOOD] -= SeatAbility(who, kFoodRow) * units.records / 100;
  // Set, not added to, so taxes and trade have to be complete before this point.
  stats->newMaterials[CREDITS] = stats->taxes + stats->trade - units.upkeep;
  if (KnowsTech(who, TIME_DILATION)) stats->newMaterials[CREDITS] += kTimeDilationCredits;
  stats->researchProject = p.curTechProject;
  stats->researchETA = ResearchETAAtRate(&p, stats->researchProject, stats->researchAmount);
  return stats->researchETA;
}

}  // namespace

KESTRANE_STATE_RESET(kResetHooks, [] {
  // Drops the hook on a state reset, so a listener from before is not called afterwards.
  logisticsStepHook = nullptr;
});
