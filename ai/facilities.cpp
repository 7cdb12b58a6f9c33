/*
 * Gives the computer seats their shared toolkit: what each minister holds and asks for, searches
 * for sites and workers, an opening played from a fixed list of pages, checks that make up
 * shortages, and ratings of enemies. Queries walk either a ring of linked territories, mostly
 * tLoop, or the territory table by owner. Actions go out through the Send commands and the worker
 * moves, and loops read the changed state back before their next step. The scratch globals carry
 * no seat index, so what they hold belongs to the seat counted or rated last.
 */
#include "ai/facilities.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/continents.h"
#include "ai/material_jobs.h"
#include "ai/task_forces.h"
#include "ai/war_ministers.h"
#include "commands/player_commands.h"
#include "commands/world_commands.h"
#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"

// Materials outside the ministers' own shares. CanMinisterAfford counts them on top of myStuff,
// MinisterPayForItem draws on them for the part a minister lacks, and PresidentPayForItem takes a
// whole cost from them.
int32_t reserve[TOTAL_MATERIALS] = {};
// ClearFacilitiesState sets every entry to 20, so this list needs as many values as there are
// entries; entries left out here would start at 0.
int32_t reservePercent[RESERVE_PERCENT_ENTRIES] = {20, 20, 20, 20, 20, 20, 20};
// Rises by one for each worker moved by OneWorkerInto or AchieveProductionResult. Moves made by
// FillWithConstructionWorkers are not counted.
int32_t scriptLabor = 0;
// Indexed by building type, as is the array below; CountPlayerBuildings refills both for one seat.
int32_t numCompleteBuildings[TOTAL_BUILDINGS] = {};
int32_t numConstructingBuildings[TOTAL_BUILDINGS] = {};
int32_t numTaskForces[TASK_FORCE_GOAL_COUNTS] = {};
// The single script PickPriorityScript hands out by address: its next call may overwrite what an
// earlier caller still points to.
AI_SCRIPT buildThingScript = {2, PORTBLDG1, GOVERNMENT_MIN, 1};
// The next page each seat will read, already moved on while a page is being carried out.
int32_t bookPage[NUM_SEATS] = {};
int32_t visAIPlayer = 0;
// Numbers of the sea territories beside the ports counted last, without repeats and ended by 0. At
// most MAX_TERRITORY_NUMBER are stored, so the extra entry keeps the end mark.
int32_t portBuildTerr[MAX_TERRITORY_NUMBER + 1] = {};

// Ended by 0, since CheckNavalNeed hands out the bare pointer without a length.
const int32_t NavalTechs[7] = {FUSION_CANNON,       SHOCKWAVE_PROJECTOR, FLAK, ZERO_FRICTION_HULLS,
                               UNDERWATER_TRACKING, IONIC_WEAPONS,       0};

// The opening, from the landing: the first turn has no workers yet (the landing's people are
// housed at the end of it), so it only starts the farm and sets the tax; the builders follow
// once there are people to move. Then metal, land, power, the factory and research. Each
// turn's pages end with BOOK_END_TURN; after the last page the ministers take over.
const BOOK_PAGE myBook[BOOK_PAGES] = {
    // first turn: a farm and a moderate tax
    {BOOK_BUILD, FARMBLDG1, {LABOR_MIN, 0}},
    {BOOK_TAX_RATE, NO_BUILDING, {3}},
    {BOOK_END_TURN, NO_BUILDING, {}},
    // second turn: builders for the farm, a mine with its builder
    {BOOK_PLACE_WORKERS, FARMBLDG1, {2, CONSTRUCTION}},
    {BOOK_BUILD, MINEBLDG1, {ECONOMIC_MIN, 0}},
    {BOOK_PLACE_WORKERS, MINEBLDG1, {1, CONSTRUCTION}},
    {BOOK_END_TURN, NO_BUILDING, {}},
    // third turn: look for land, start the power plant
    {BOOK_REQUEST_TER, NO_BUILDING, {WAR_MIN, NEED_SPACE}},
    {BOOK_BUILD, POWER1, {ECONOMIC_MIN, 0}},
    {BOOK_END_TURN, NO_BUILDING, {}},
    // fourth turn: builders for the plant, then the factory and research; the ministers go on
    {BOOK_PLACE_WORKERS, POWER1, {1, CONSTRUCTION}},
    {BOOK_BUILD, FACTORY1, {WAR_MIN, 0}},
    {BOOK_BUILD, RESEARCH1, {TECH_MIN, 0}},
    {BOOK_END_TURN, NO_BUILDING, {}},
};

namespace {

// Minister accounts are 16 bits wide, so sums are made in 64 bits and held to the range here:
// 32000 + 1000 is stored as 32767 instead of wrapping to a negative amount.
int Clamp16(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The ring's territories in walk order.
int RingList(TER_LINK* ring, tagTer** out) {
  // A null ring yields no territories, so the callers' loops simply run zero times.
  if (ring == nullptr) return 0;
  // out must have room for TER_LINK_NODES entries, the limit passed on here.
  return RingTerritories(ring, tLoopLength, out, TER_LINK_NODES);
}

// Sites under construction occupy tiles and turn up in EachBuilding as well, so code that wants
// output has to test this.
bool Finished(const tagBuilding* b) { return b->laborToComplete == 0; }
bool SwitchedOn(const tagBuilding* b) { return (b->flags & BLDG_FLAG_ON) != 0; }

// Calls visit(t, b) for every building of t in tile order; visit returns false to stop.
template <typename Visit>
bool EachBuilding(tagTer* t, Visit visit) {
  // A null t, or one that is not a territory record, counts as walked to the end: the result is
  // true although nothing was visited.
  if (t == nullptr || !IsTerritoryRecord(t)) return true;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(t, where);
    // The type is checked here so that visitors may index buildingStats by b->type without a test
    // of their own. The visitor receives the building alone.
    if (b != nullptr && IsBuildingType(b->type) && !visit(b)) return false;
  }
  return true;
}

// Every territory of p, by number.
template <typename Visit>
void EachOwnTerritory(int p, Visit visit) {
  // This walk cannot be stopped early. Visitors that want just the first hit keep a flag and do
  // nothing once it is set.
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (t->owner == p && IsRealTerritory(*t)) visit(t);
  }
}

int SlotWorkers(const tagBuilding* b, int slot) { return PACKED_GET(b->laborEachTask, slot); }

// The next type of an upgrade chain: the following value when it is of the same class.
int NextTypeOf(int type) {
  // Relies on the levels of a class standing next to each other, in order, in the type numbering.
  // A type of another class inserted between two levels would cut the chain; 0 means there is no
  // next level.
  if (!IsBuildingType(type) || !IsBuildingType(type + 1)) return 0;
  return buildingStats[type + 1].buildingClass == buildingStats[type].buildingClass ? type + 1 : 0;
}

// Extra energy upkeep of the next level over the present one: 3 now and 5 after the upgrade gives
// 2. At the end of a chain it is 0.
int UpgradeStep(int type) {
  const int next = NextTypeOf(type);
  return next == 0 ? 0 : buildingStats[next].energyUpkeep - buildingStats[type].energyUpkeep;
}

// The gate for culture work here: without this ability FindNeedForCulture finds nothing,
// ScriptNeedBuilding refuses culture buildings and CheckEmergencies leaves morale out.
int CultureRace(int p) { return SeatAbility(p, 27) != 0; }

// Output of the slots offering task: as staffed (potential 0) or fully staffed (potential 1).
int TaskOutput(int p, tagTer* t, tagBuilding* b, int task, int potential) {
  // BuildingProduction fills one figure per task slot, whatever the task. The sum below picks the
  // slots that offer the wanted one, so a task held in two slots counts twice.
  int out[BUILDING_TASK_SLOTS] = {};
  BuildingProduction(&player[p], t, b->position, out, potential);
  int sum = 0;
  for (int s = 0; s < BUILDING_TASK_SLOTS; ++s) {
    if (PACKED_GET(b->availableTasks, s) == task) sum += out[s];
  }
  return sum;
}

// One housed worker of t into b's task slot, bringing people first; 0 when none could move.
int OneWorkerInto(int p, tagTer* t, tagBuilding* b, int task) {
  // A negative slot means the building does not offer the task. FindLabor has to succeed before
  // the move, because the move takes people housed in t.
  const int slot = GetTask(b, task);
  if (slot < 0 || FindLabor(p, t) == 0) return 0;
  if (AIMoveHousingLabor(t, b, slot) == 0) return 0;
  ++scriptLabor;
  return 1;
}

// The number is checked before it indexes the table, so callers must be ready for null.
tagTer* TerritoryOf(const tagBuilding* b) {
  const int n = b->tNum;
  return n >= 1 && n <= MAX_TERRITORY_NUMBER ? &territory[n] : nullptr;
}

}  // namespace

// Puts this module's globals back to their starting values, so a change to an initialiser above
// belongs here too. The inBook flags are left alone; ChooseBook sets those.
void ClearFacilitiesState() {
  std::fill(std::begin(reserve), std::end(reserve), 0);
  std::fill(std::begin(reservePercent), std::end(reservePercent), 20);
  scriptLabor = 0;
  std::fill(std::begin(numCompleteBuildings), std::end(numCompleteBuildings), 0);
  std::fill(std::begin(numConstructingBuildings), std::end(numConstructingBuildings), 0);
  std::fill(std::begin(numTaskForces), std::end(numTaskForces), 0);
  buildThingScript = {2, PORTBLDG1, GOVERNMENT_MIN, 1};
  std::fill(std::begin(bookPage), std::end(bookPage), 0);
  std::fill(std::begin(portBuildTerr), std::end(portBuildTerr), 0);
  visAIPlayer = 0;
}

// --- minister accounting -------------------------------------------------------------------------

int CanMinisterAfford(PLAYER* p, MINISTER* m, tagTer*, COST* c, int power) {
  // The result is a code: 0 for affordable, 1 << i for material i short, 2048 for power and 0x1000
  // for an unknown technology. Null arguments give 0 as well. 2048 is 1 << 11, so it stays apart
  // from the material bits while there are at most 11 materials.
  if (p == nullptr || m == nullptr || c == nullptr) return 0;
  if (c->tech != 0 && SeatKnowsTech(p->pNum, c->tech) == 0) return 0x1000;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    // With a cost of 50, a share of 30 and a reserve of 25, the 55 suffice; with a reserve of 15
    // the 45 do not. The first short material ends the check, so later ones go unreported.
    const int64_t have = int64_t{PACKED_GET(m->myStuff, i)} + reserve[i];
    if (have < c->materials[i]) return 1 << i;
  }
  // Power comes from the minister's own allotment alone; the reserve does not help here.
  return m->availablePower >= power ? 0 : 2048;
}

// Takes the cost from the minister's share first and the rest from the reserve: a cost of 50
// against 30 held and 25 in reserve leaves 0 and 5. Nothing is refused, and both stop at 0, so
// whether the cost can be met has to be settled beforehand with CanMinisterAfford.
void MinisterPayForItem(MINISTER* m, COST* c) {
  if (m == nullptr || c == nullptr) return;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    const int64_t stuff = PACKED_GET(m->myStuff, i);
    const int64_t beyond = int64_t{c->materials[i]} - stuff;
    if (beyond > 0) reserve[i] = static_cast<int32_t>(std::max<int64_t>(0, reserve[i] - beyond));
    PACKED_SET(m->myStuff, i, Clamp16(std::max<int64_t>(0, stuff - c->materials[i])));
  }
}

// Sums the accounts of the seat's ministers. Both arrays need room for 12 values and are cleared
// before p is checked, so a p that is no seat yields zeros instead of leftovers.
void AddMinisterMaterials(int p, int* stuff, int* needs) {
  if (stuff == nullptr || needs == nullptr) return;
  std::fill(stuff, stuff + 12, 0);
  std::fill(needs, needs + 12, 0);
  if (!IsSeat(p)) return;
  for (int k = 0; k < TOTAL_MINISTERS; ++k) {
    const MINISTER m = player[p].ai.minister[k];
    for (int i = 0; i < 12; ++i) {
      stuff[i] += m.myStuff[i];
      needs[i] += m.myNeeds[i];
    }
  }
}

// Adds the cost of one building to what the minister already asks for, so repeated calls pile up.
void RequestResourcesForBuilding(int p, MINISTER* m, int type) {
  if (!IsSeat(p) || m == nullptr || !IsBuildingType(type)) return;
  COST cost{};
  GetBuildingCost(&player[p], type, 1, &cost);
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    PACKED_SET(m->myNeeds, i, Clamp16(int64_t{PACKED_GET(m->myNeeds, i)} + cost.materials[i]));
  }
  // Entry 11 of the needs is power. The upkeep is added only while that entry still equals
  // upkeepPower, which holds the request to one building's worth: with both at 40, an upkeep of 3
  // makes it 43, and the next request finds 43 against 40 and adds nothing.
  const int powerNeed = PACKED_GET(m->myNeeds, 11);
  if (m->upkeepPower == powerNeed) {
    PACKED_SET(m->myNeeds, 11, Clamp16(int64_t{powerNeed} + buildingStats[type].energyUpkeep));
  }
}

// Adds material costs only; unlike a building, a unit asks for no power here. The type goes to
// GetUnitCost unchecked.
void RequestResourcesForUnit(int p, MINISTER* m, int type) {
  if (!IsSeat(p) || m == nullptr) return;
  COST cost{};
  GetUnitCost(&player[p], type, &cost);
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    PACKED_SET(m->myNeeds, i, Clamp16(int64_t{PACKED_GET(m->myNeeds, i)} + cost.materials[i]));
  }
}

// Cuts each holding down to what the minister still asks for: 80 held against a need of 50 leaves
// 50. The surplus is credited to nobody here. Needs must be entered beforehand, since a need of 0
// empties the holding.
void CleanUpMinisterRequests(int p) {
  if (!IsSeat(p)) return;
  for (int k = 0; k < TOTAL_MINISTERS; ++k) {
    // Edited as a copy and written back whole after the loop; leaving out the write would lose the
    // cuts.
    MINISTER m = player[p].ai.minister[k];
    for (int i = 0; i < 12; ++i) m.myStuff[i] = std::min(m.myStuff[i], m.myNeeds[i]);
    player[p].ai.minister[k] = m;
  }
}

// Energy upkeep of the minister's buildings in the ring, including those unfinished or switched
// off.
int CountCurrentPowerUsage(int p, MINISTER* m, TER_LINK* ring) {
  if (!IsSeat(p) || m == nullptr) return 0;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    EachBuilding(list[i], [&](tagBuilding* b) {
      if (b->minister != m->id) return true;
      sum += buildingStats[b->type].energyUpkeep;
      // An upgrade that already has workers is charged in advance: upkeep 3 on the way to a level
      // needing 5 counts as 5.
      const int slot = GetTask(b, UPGRADE);
      if (slot >= 0 && SlotWorkers(b, slot) > 0) sum += UpgradeStep(b->type);
      return true;
    });
  }
  return sum;
}

// The largest extra upkeep a single open upgrade could bring, not the total: steps of 2 and 4 give
// 4. Fully staffed buildings are passed over, as no further worker could go onto their upgrade.
int UpgradePower(int p, MINISTER* m, TER_LINK* ring) {
  if (!IsSeat(p) || m == nullptr) return 0;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  int best = 0;
  for (int i = 0; i < n; ++i) {
    EachBuilding(list[i], [&](tagBuilding* b) {
      const int slot = GetTask(b, UPGRADE);
      if (b->minister != m->id || slot < 0 || TotalLabor(b) >= MaxLabor(b)) return true;
      best = std::max(best, UpgradeStep(b->type));
      return true;
    });
  }
  return best;
}

// Upkeep that unfinished buildings already switched on will need, over all of p's territories and
// ministers. CountCurrentPowerUsage includes unfinished buildings too, so adding the two would
// count some of them twice.
int PowerUnderConstruction(int p) {
  if (!IsSeat(p)) return 0;
  int sum = 0;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      if (!Finished(b) && SwitchedOn(b)) sum += buildingStats[b->type].energyUpkeep;
      return true;
    });
  });
  return sum;
}

// Picks the building where one more worker adds the most, not the one with the highest output. A
// null m admits the buildings of every minister.
tagBuilding* MostProductiveBuilding(int p, int task, MINISTER* m, TER_LINK* ring) {
  if (!IsSeat(p)) return nullptr;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  tagBuilding* best = nullptr;
  // Starting this low lets a building win even when a further worker adds nothing.
  // AchieveProductionResult expects that and marks such buildings itself.
  int bestGain = INT_MIN;
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    EachBuilding(t, [&](tagBuilding* b) {
      const int slot = GetTask(b, task);
      // A nonzero temp takes a building out of the choice; this is how AchieveProductionResult
      // moves the search on.
      if (slot < 0 || !SwitchedOn(b) || b->temp != 0 || TotalLabor(b) >= MaxLabor(b)) return true;
      if (m != nullptr && b->minister != m->id) return true;
      const int w = SlotWorkers(b, slot);
      // If 2 workers yield 10 and 3 yield 14, the gain is 4, which beats an empty building whose
      // first worker yields 3. On equal gains the building met first stays.
      const int gain = PartialProduction(&player[p], t, b->position, slot, w + 1) -
                       PartialProduction(&player[p], t, b->position, slot, w);
      if (gain > bestGain) {
        bestGain = gain;
        best = b;
      }
      return true;
    });
  }
  return best;
}

// Looks the task up in the type's table entry, so it works without a standing building, unlike
// GetTask. The result is a slot, and slot 0 is valid, so test for a negative value.
int GetPotentialTask(int type, int task) {
  if (!IsBuildingType(type)) return -1;
  for (int i = 0; i < BUILDING_TASK_SLOTS; ++i) {
    if (buildingStats[type].tasks[i] == task) return i;
  }
  return -1;
}

// Runs one pass for the ministers in the order ministerOrder gives. Each handler gets the live
// record, so what it changes is seen by the handlers after it.
void CallMinisters(int p, PASSES pass) {
  if (!IsSeat(p) || pass < PASS1 || pass >= TOTAL_PASSES) return;
  for (int i = 0; i < TOTAL_MINISTERS; ++i) {
    const int k = ministerOrder[i];
    if (k < 0 || k >= TOTAL_MINISTERS) continue;
    MINISTER* m = &player[p].ai.minister[k];
    // The record holds handler indices, which ResolveMinisterPass turns into functions. The four
    // must stay in pass order, because pass itself is the index.
    const MinisterPassHandlerIndex rows[TOTAL_PASSES] = {m->ai1, m->ai2, m->ai3, m->ai4};
    // A null handler means this minister has no work in this pass.
    if (MinisterPassHandler h = ResolveMinisterPass(rows[pass])) h(p, m);
  }
}

// Counts one minister's buildings, finished or not, by continent and class, and rebuilds
// portBuildTerr from that minister's ports. A call for another minister therefore replaces the
// port list as well.
void CountMinisterBuildings(int p, int minister,
                            int counts[MAX_CONTINENTS + 1][NUM_BUILDING_CLASSES]) {
  if (counts == nullptr) return;
  for (int c = 0; c <= MAX_CONTINENTS; ++c) std::fill(counts[c], counts[c] + NUM_BUILDING_CLASSES, 0);
  std::fill(std::begin(portBuildTerr), std::end(portBuildTerr), 0);
  if (!IsSeat(p)) return;
  int ports = 0;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      const int cls = b->buildingClass;
      if (b->minister != minister || cls < 0 || cls >= NUM_BUILDING_CLASSES) return true;
      if (cls != CLASS_PORT) {
        // The cast keeps the index from being negative: a continent stored as -1 becomes 255 and
        // fails the test below.
        const int c = static_cast<uint8_t>(t->continent);
        if (c <= MAX_CONTINENTS) ++counts[c][cls];
        return true;
      }
      // A port serves every continent its territory touches, through the seas next to it.
      const int32_t touched = t->adjacentContinents;
      // Bits 0 and 2 set count the port once for continent 0 and once for continent 2, so the port
      // column added up over the continents can exceed the number of ports.
      for (int c = 0; c < MAX_CONTINENTS; ++c) {
        if ((touched >> c) & 1) ++counts[c][cls];
      }
      const int last = LastTerritoryNumber();
      for (int n = 1; n <= last && ports < MAX_TERRITORY_NUMBER; ++n) {
        tagTer* s = &territory[n];
        if (!IsSeaTerritory(*s) || !IsRealTerritory(*s) || TerritoriesAreAdjacent(t, s) == 0) continue;
        // Searches only the entries filled so far, so a sea shared by two ports is listed once.
        if (std::find(portBuildTerr, portBuildTerr + ports, n) == portBuildTerr + ports) {
          portBuildTerr[ports++] = n;
        }
      }
      return true;
    });
  });
}

// Unlike CountMinisterBuildings, this ignores the minister and the continent, so a port counts
// once. Unfinished buildings are included.
void CountEmpireBuildings(int p, int counts[NUM_BUILDING_CLASSES]) {
  if (counts == nullptr) return;
  std::fill(counts, counts + NUM_BUILDING_CLASSES, 0);
  if (!IsSeat(p)) return;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      if (b->buildingClass >= 0 && b->buildingClass < NUM_BUILDING_CLASSES) ++counts[b->buildingClass];
      return true;
    });
  });
}

// Output as staffed at this moment, from finished buildings that are switched on. Every call walks
// the whole empire, and AchieveProductionResult calls it again after each worker.
int CountTaskProduction(int p, int task) {
  if (!IsSeat(p)) return 0;
  int sum = 0;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      if (Finished(b) && SwitchedOn(b)) sum += TaskOutput(p, t, b, task, 0);
      return true;
    });
  });
  return sum;
}

// Adds workers one by one, each where it yields most, until the empire's output reaches target.
// From 8 with a target of 12, gains of 3 and 2 give 11, then 13, and the result is 1. On 0 the
// workers already moved stay where they are. Buildings are chosen from the ring, though output is
// counted over the empire.
int AchieveProductionResult(int p, int task, int target, int budget, TER_LINK* ring) {
  if (!IsSeat(p)) return 0;
  int output = CountTaskProduction(p, task);
  // A building whose worker added nothing is marked so the search moves on; the marks are
  // taken off again (to what they were) before returning.
  std::vector<std::pair<tagBuilding*, int16_t>> marked;
  while (output < target) {
    tagBuilding* b = MostProductiveBuilding(p, task, nullptr, ring);
    tagTer* t = b != nullptr ? TerritoryOf(b) : nullptr;
    if (t == nullptr) break;
    // People are brought in only when t has no housed worker left, each time for 25 of the budget:
    // a budget of 60 pays for two such moves and keeps 10.
    if (CountHousingLabor(t) == 0 && budget >= 25) {
      tagTer* spare = FindSpareLabor(p, t, ring);
      if (spare != nullptr && SendMovePopulation(spare, t, 100, 0, -1, -1) != 0) budget -= 25;
    }
    // The first move refused ends the search: nothing has changed for a second try.
    if (CountHousingLabor(t) == 0 || AIMoveHousingLabor(t, b, GetTask(b, task)) == 0) break;
    ++scriptLabor;
    // Counted anew instead of adding the expected gain, since a worker may turn out to add
    // nothing.
    const int now = CountTaskProduction(p, task);
    if (now <= output) {
      // The old value is saved before the mark goes on, because temp may be in use elsewhere.
      marked.emplace_back(b, b->temp);
      b->temp = 1;
    }
    output = now;
  }
  // The loop above is left by its condition or by break, so this line is reached each time. A
  // return inside the loop would leave buildings marked and skipped by later searches.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) it->first->temp = it->second;
  return output >= target ? 1 : 0;
}

// --- build scripts -------------------------------------------------------------------------------

AI_SCRIPT* PickPriorityScript(int p) {
  // The order of the tests is the priority: food, then culture, then the port. Null means none of
  // them presses.
  if (!IsSeat(p)) return nullptr;
  PLAYER_STATS stats{};
  SeatStatistics(&stats, p);
  // One food for each 100 people begun: 250 people need (250 + 99) / 100 = 3.
  const int foodNeed = (stats.population + 99) / 100;
  const int food = stats.materials[FOOD];
  if (food < foodNeed) {
    // At most 25 credits, the price of one move of people in AchieveProductionResult.
    const int budget = std::min(PACKED_GET(player[p].materials, CREDITS), 25);
    // The gap is put on top of present output, since the callee compares whole output with target:
    // a need of 10, a stock of 4 and an output of 7 make 13. A farm is scripted only when moving
    // workers cannot reach that.
    const int target = CountTaskProduction(p, GROW_FOOD) + (foodNeed - food);
    if (AchieveProductionResult(p, GROW_FOOD, target, budget, tLoop) == 0) {
      buildThingScript = {2, FARMBLDG1, LABOR_MIN, 1};
      return &buildThingScript;
    }
  }
  if (FindNeedForCulture(p, tLoop) != nullptr) {
    buildThingScript = {2, CULTURE2, LABOR_MIN, 1};
    return &buildThingScript;
  }
  const MINISTER gov = player[p].ai.minister[GOVERNMENT_MIN];
  if (gov.nextBuilding == PORTBLDG1 || PortUnderConstruct(p) != 0) {
    buildThingScript = {2, PORTBLDG1, GOVERNMENT_MIN, 1};
    return &buildThingScript;
  }
  return nullptr;
}

// The first territory in ring order with morale under 100 and no finished culture building. A site
// still being built does not count, so the same territory is returned until the building is done.
tagTer* FindNeedForCulture(int p, TER_LINK* ring) {
  if (!IsSeat(p) || !CultureRace(p)) return nullptr;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    if (t->morale < 100 && FindCompletedBuilding(t, CLASS_CULTURE, 0) < 0) return t;
  }
  return nullptr;
}

// Looks for the government minister's unfinished ports only; those of other ministers do not
// count.
int PortUnderConstruct(int p) {
  if (!IsSeat(p)) return 0;
  int found = 0;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      if (b->type == PORTBLDG1 && b->minister == GOVERNMENT_MIN && !Finished(b)) found = 1;
      return found == 0;
    });
  });
  return found;
}

// Spreads people from the ring's most populous territory, the first one on a tie, to the others in
// ring order. Each loop below ends by re-reading populations, so it depends on an accepted move
// changing them at once.
void PopulateAllTerritories(TER_LINK* ring) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  if (n == 0) return;
  tagTer* src = list[0];
  for (int i = 1; i < n; ++i) {
    if (list[i]->population > src->population) src = list[i];
  }
  for (int i = 0; i < n; ++i) {
    tagTer* d = list[i];
    if (d == src || MaxPop(d) <= 0) continue;
    // A refused move (no credits, no room) ends the filling of this territory.
    while (src->population >= 300) {
      // Worked out anew before each move: while the source is above 4000 a territory is filled to
      // 500, and once it drops to 4000 or less, 100 is enough.
      const int want = src->population > 4000 ? 500 : 100;
      if (d->population >= want) break;
      if (SendMovePopulation(src, d, 100, 0, -1, -1) == 0) break;
      // Each accepted move lowers the credits in reserve by 4, down to 0 at the least.
      reserve[CREDITS] = std::max(0, reserve[CREDITS] - 4);
    }
  }
}

// Picks a site by tile score alone, without asking whether it can be paid for;
// FindBestConstructionSite is the one that checks the price. tile is -1 whenever null is returned.
tagTer* FindBestConstructionSiteNoCost(int p, int type, int continent, TER_LINK* ring, int* tile) {
  if (tile != nullptr) *tile = -1;
  if (!IsSeat(p) || !IsBuildingType(type)) return nullptr;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  tagTer* best = nullptr;
  // A floor as well as a start: a site scoring -10000 or less is not taken.
  int bestScore = -10000;
  const bool port = buildingStats[type].buildingClass == CLASS_PORT;
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    // Territories without finished housing are left out.
    if (FindCompletedBuilding(t, CLASS_HOUSING, 0) < 0) continue;
    // A continent of -1 lifts this limit, as AIStartBuilding uses it. Otherwise a port site must
    // touch the given continent.
    if (port && continent >= 0 && ((t->adjacentContinents >> continent) & 1) == 0) continue;
    int spot = -1;
    int value = 0;
    const int score = FindBestTile(t, type, 0, &spot, &value);
    if (spot >= 0 && score > bestScore) {
      bestScore = score;
      best = t;
      if (tile != nullptr) *tile = spot;
    }
  }
  return best;
}

// Sets nothing aside; it only tells whether the reserve alone covers every material. The deduction
// is made by PresidentPayForItem.
int ReserveScriptItemResources(int, COST* cost) {
  if (cost == nullptr) return 0;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    if (reserve[i] < cost->materials[i]) return 0;
  }
  return 1;
}

// Charges the reserve without checking it and stops at 0, so a cost larger than the reserve
// empties it.
void PresidentPayForItem(int, COST* cost) {
  if (cost == nullptr) return;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    reserve[i] = static_cast<int32_t>(std::max<int64_t>(0, int64_t{reserve[i]} - cost->materials[i]));
  }
}

// Finds a site in tLoop, starts the building, then sets its minister, charges the reserve and
// sends builders. Payment follows the command, so a failed start leaves the reserve as it was. A
// null cost starts without charging the reserve.
int AIStartBuilding(int p, int type, COST* cost, int minister) {
  if (!IsSeat(p) || !IsBuildingType(type)) return 0;
  int tile = -1;
  tagTer* t = FindBestConstructionSiteNoCost(p, type, -1, tLoop, &tile);
  if (t == nullptr || tile < 0) return 0;
  tagBuilding* b = SendStartConstruction(t, type, tile);
  if (b == nullptr) return 0;
  b->minister = static_cast<int8_t>(minister);
  if (cost != nullptr) PresidentPayForItem(p, cost);
  FillWithConstructionWorkers(t, b);
  return 1;
}

int AIStartUnit(int p, int type, COST* cost) {
  if (!IsSeat(p)) return 0;
  // Producers by type order: a unit goes to the first finished building that can make it.
  for (int bt = 1; bt < TOTAL_BUILDINGS; ++bt) {
    bool makes = false;
    for (int s = 0; s < BUILDING_UNIT_SLOTS; ++s) makes |= buildingStats[bt].unitsProd[s] == type;
    if (!makes) continue;
    tagTer* t = nullptr;
    if (FindCompletedBuildingInEmpire(bt, tLoop, &t) == nullptr || t == nullptr) continue;
    // Here nonzero means refused, the reverse of SendMovePopulation. A refusal ends the whole
    // attempt; the producers of later types are not tried.
    if (SendQueueUnit(t, &player[p], type) != 0) return 0;
    if (cost != nullptr) PresidentPayForItem(p, cost);
    return 1;
  }
  return 0;
}

// count is the total for the empire, not per building: with 5 asked for and room for 3 in the
// first building, the next one gets 2. Returns how many were placed.
int AddLaborToBuildings(int p, int type, int count) {
  if (!IsSeat(p) || !IsBuildingType(type)) return 0;
  int placed = 0;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      if (b->type != type) return true;
      // Unfinished buildings get builders; finished ones get workers on their first task.
      int task = CONSTRUCTION;
      if (Finished(b)) {
        const int first = FirstTask(b);
        task = first >= 0 ? PACKED_GET(b->availableTasks, first) : int{NO_TASK};
      }
      while (placed < count && TotalLabor(b) < MaxLabor(b)) {
        if (OneWorkerInto(p, t, b, task) == 0) break;  // a failed move ends this building
        ++placed;
      }
      return placed < count;
    });
  });
  return placed;
}

// Starts up to count buildings and stops at the first failure, so the result may be lower. The
// null cost leaves the reserve uncharged.
int ScriptStartBuildings(int p, AI_SCRIPT* item, int count) {
  if (!IsSeat(p) || item == nullptr || !IsBuildingType(item->type)) return 0;
  if (ScriptNeedBuilding(p, buildingStats[item->type].buildingClass, item->type) == 0) return 0;
  int started = 0;
  for (int i = 0; i < count; ++i) {
    if (AIStartBuilding(p, item->type, nullptr, item->minister) == 0) break;
    ++started;
  }
  return started;
}

// Replaces the counts of whichever seat was counted before. A p that is no seat leaves them all at
// 0.
void CountPlayerBuildings(int p) {
  std::fill(std::begin(numCompleteBuildings), std::end(numCompleteBuildings), 0);
  std::fill(std::begin(numConstructingBuildings), std::end(numConstructingBuildings), 0);
  if (!IsSeat(p)) return;
  EachOwnTerritory(p, [&](tagTer* t) {
    EachBuilding(t, [&](tagBuilding* b) {
      ++(Finished(b) ? numCompleteBuildings : numConstructingBuildings)[b->type];
      return true;
    });
  });
}

void CountTaskForces(int p) {
  std::fill(std::begin(numTaskForces), std::end(numTaskForces), 0);
  if (!IsSeat(p)) return;
  for (int i = 0; i < TASK_FORCES_PER_SEAT; ++i) {
    const int goal = taskForce[p][i].goal;
    // Free slots carry NO_TF_GOAL and are left out, and the upper bound keeps a stray goal from
    // writing past the array.
    if (goal > NO_TF_GOAL && goal < TASK_FORCE_GOAL_COUNTS) ++numTaskForces[goal];
  }
}

// Searches the given ring, not the table by owner. *t is written only on success, so callers
// should set it to null beforehand.
tagBuilding* FindCompletedBuildingClassInEmpire(int cls, TER_LINK* ring, tagTer** t) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  for (int i = 0; i < n; ++i) {
    const int where = FindCompletedBuilding(list[i], cls, 0);
    if (where >= 0) {
      if (t != nullptr) *t = list[i];
      return BuildingAt(list[i], where);
    }
  }
  return nullptr;
}

// Rules out culture buildings for races without the ability and nothing else. It does not look at
// how many already stand, and the class argument is ignored.
int ScriptNeedBuilding(int p, int, int type) {
  if (type >= CULTURE1 && type <= CULTURE3 && !CultureRace(p)) return 0;
  return 1;
}

// --- the opening book ----------------------------------------------------------------------------

namespace {

// The first match in ring order, then tile order. As with the class search, *t keeps its old value
// when nothing is found.
tagBuilding* FindTypeInEmpire(int type, TER_LINK* ring, tagTer** t, bool finished) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  for (int i = 0; i < n; ++i) {
    tagBuilding* found = nullptr;
    EachBuilding(list[i], [&](tagBuilding* b) {
      if (b->type == type && (!finished || Finished(b))) found = b;
      return found == nullptr;
    });
    if (found != nullptr) {
      if (t != nullptr) *t = list[i];
      return found;
    }
  }
  return nullptr;
}

// One page; 1 when it was carried out.
int RunPage(int p, const BOOK_PAGE& page) {
  PLAYER* pl = &player[p];
  // RunBook closes the book for good on a 0, so each result below also decides whether the opening
  // goes on.
  switch (page.action) {
    case BOOK_BUILD: {
      tagBuilding* b = StartAIBuilding(p, nullptr, page.buildType, page.data[1]);
      if (b == nullptr) return 0;
      b->minister = page.data[0];
      return 1;
    }
    case BOOK_PLACE_WORKERS: {
      tagTer* t = nullptr;
      tagBuilding* b = FindBuildingInEmpire(page.buildType, tLoop, &t);
      if (b == nullptr || GetTask(b, page.data[1]) < 0) return 0;
      int placed = 0;
      while (placed < page.data[0] && OneWorkerInto(p, t, b, page.data[1]) != 0) ++placed;
      // One worker placed is enough to go on: a page asking for 2 builders that gets 1 still
      // succeeds.
      return placed > 0 ? 1 : 0;
    }
    case BOOK_QUEUE_UNIT: {
      tagTer* t = nullptr;
      if (FindCompletedBuildingInEmpire(page.buildType, tLoop, &t) == nullptr) return 0;
      // A count of 0 still queues one unit. A refusal partway fails the page, although the units
      // queued before it stay queued.
      for (int i = 0; i < std::max<int>(1, page.data[1]); ++i) {
        if (SendQueueUnit(t, pl, page.data[0]) != 0) return 0;
      }
      return 1;
    }
    case BOOK_REQUEST_TER:
      // The remainder keeps the page's minister number within the table.
      RequestTerritory(p, player[p].ai.minister[page.data[0] % TOTAL_MINISTERS].priority,
                       page.data[1]);
      return 1;
    case BOOK_TASK_FORCE:
      return CreateTaskForce(p, -1, -1, nullptr, page.data[0], page.data[2]) != nullptr ? 1 : 0;
    case BOOK_RESEARCH:
      return SendSetResearch(p, page.data[0]) != 0 ? 1 : 0;
    case BOOK_TAX_RATE:
      return SendSetTaxRate(p, page.data[0]) != 0 ? 1 : 0;
    case BOOK_BLACK_MATERIAL: {
      const int home = pl->homeTerritory;
      // The home territory must still belong to p; once it is lost, the page fails.
      if (home < 1 || home > MAX_TERRITORY_NUMBER || territory[home].owner != p) return 0;
      // Pages state amounts in tens, and data[0] gives the sign: 5 means 50, added when data[0] is
      // nonzero and taken otherwise.
      const int amount = page.data[2] * 10;
      return SendBlackResource(pl, page.data[1], page.data[0] != 0 ? amount : -amount, home) != 0
                 ? 1
                 : 0;
    }
    case BOOK_BLACK_UNIT: {
      const int home = pl->homeTerritory;
      if (home < 1 || home > MAX_TERRITORY_NUMBER || territory[home].owner != p) return 0;
      return SendBlackUnit(pl, page.data[0], home) != 0 ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Only a call in turn 0 opens the book. A call in a later turn closes it, ending an opening still
// under way.
void ChooseBook(int p) {
  if (!IsSeat(p)) return;
  if (gameTurn == 0) {
    inBook[p] = 1;
    bookPage[p] = 0;
  } else {
    inBook[p] = 0;
  }
}

void RunBook(int p) {
  if (!IsSeat(p)) return;
  // Carries out pages until an end-of-turn page, a failed page or the end of the book. One call
  // thus covers one turn's pages.
  while (inBook[p] != 0) {
    const int at = bookPage[p];
    if (at < 0 || at >= BOOK_PAGES) {
      inBook[p] = 0;  // read to the end: the ministers take over
      break;
    }
    const BOOK_PAGE page = myBook[at];
    // Moved on before the page runs, so no page is carried out twice.
    bookPage[p] = at + 1;
    if (page.action == BOOK_END_TURN) {
      // When the end mark stands on the last page, the book closes in this turn and not at the
      // next call.
      if (bookPage[p] >= BOOK_PAGES) inBook[p] = 0;
      break;
    }
    if (RunPage(p, page) == 0) inBook[p] = 0;
  }
  // Task forces are processed here only while the book stays open for the next turn.
  if (inBook[p] != 0) ProcessTaskForces(p);
}

// Accepts unfinished buildings, which the opening needs to put builders on a site it has just
// started.
tagBuilding* FindBuildingInEmpire(int type, TER_LINK* ring, tagTer** t) {
  return FindTypeInEmpire(type, ring, t, false);
}

tagBuilding* FindCompletedBuildingInEmpire(int type, TER_LINK* ring, tagTer** t) {
  return FindTypeInEmpire(type, ring, t, true);
}

// --- emergency checks ----------------------------------------------------------------------------

int MaxOutLabor(tagBuilding* b, int task) {
  // Acts for the owner of the building's territory, so no seat is passed in. The result is the
  // number of workers moved, and 0 also covers a null building.
  if (b == nullptr) return 0;
  tagTer* t = TerritoryOf(b);
  if (t == nullptr || !IsSeat(t->owner)) return 0;
  int moved = 0;
  // A move that fails leaves nothing to gain from trying again.
  while (TotalLabor(b) < MaxLabor(b) && OneWorkerInto(t->owner, t, b, task) != 0) ++moved;
  return moved;
}

void TurnOffBuildings(tagTer* t, int cls) {
  EachBuilding(t, [&](tagBuilding* b) {
    if (b->buildingClass == cls && SwitchedOn(b)) {
      // Only the on bit is cleared, because the building is passed to SendBuildingFlags with its
      // flags as a whole. Buildings already off send nothing.
      const int16_t kept = b->flags;
      b->flags = static_cast<int16_t>(kept & ~BLDG_FLAG_ON);
      SendBuildingFlags(t, b);
    }
    return true;
  });
}

// Output still to be had from empty places: 20 when full against 12 as staffed gives 8. Unfinished
// and switched-off buildings add nothing.
int CountPotentialProduction(int p, tagTer* t, int task) {
  if (!IsSeat(p)) return 0;
  int sum = 0;
  EachBuilding(t, [&](tagBuilding* b) {
    if (Finished(b) && SwitchedOn(b) && GetTask(b, task) >= 0) {
      sum += TaskOutput(p, t, b, task, 1) - TaskOutput(p, t, b, task, 0);
    }
    return true;
  });
  return sum;
}

// Needs no seat check of its own, since CountPotentialProduction returns 0 for a p that is no
// seat.
int CountPotentialEmpireProduction(int p, int task) {
  int sum = 0;
  EachOwnTerritory(p, [&](tagTer* t) { sum += CountPotentialProduction(p, t, task); });
  return sum;
}

// A building qualifies when it is finished and offers the upgrade task; whether it has a free
// place for a worker is not checked.
tagBuilding* FindUpgradeBuilding(tagTer* t, int cls) {
  tagBuilding* found = nullptr;
  EachBuilding(t, [&](tagBuilding* b) {
    if (b->buildingClass == cls && Finished(b) && GetTask(b, UPGRADE) >= 0) found = b;
    return found == nullptr;
  });
  return found;
}

tagBuilding* FindUpgradeBuildingInEmpire(int p, int cls) {
  tagBuilding* found = nullptr;
  EachOwnTerritory(p, [&](tagTer* t) {
    // The walk goes on to the end, so the null test is what keeps the first find.
    if (found == nullptr) found = FindUpgradeBuilding(t, cls);
  });
  return found;
}

namespace {

// Makes up a shortfall of gap in task's output, within t (or over the empire when t is null):
// when the free places cannot, a building of type's class is finished, upgraded or started
// (for owner) and fully staffed; then workers go onto the task for the gap.
void MakeUpShortfall(int p, tagTer* t, int gap, BUILDING_TASKS task, BUILDINGS type,
                     MINISTERS owner) {
  const int potential = t != nullptr ? CountPotentialProduction(p, t, task)
                                     : CountPotentialEmpireProduction(p, task);
  // Free places that cover the gap make building needless: for a gap of 30, a potential of 40 goes
  // straight to placing workers, while 20 leads to a building first.
  if (potential < gap) {
    const int cls = buildingStats[type].buildingClass;
    // One step per call, the most advanced first: finish a site, else upgrade, else start anew. An
    // existing site thus keeps new ones from being started each turn.
    tagBuilding* site = t != nullptr ? FindIncompleteBuilding(t, cls) : FindIncompleteBuildingInEmpire(cls);
    if (site != nullptr) {
      MaxOutLabor(site, CONSTRUCTION);
    } else if (tagBuilding* u = t != nullptr ? FindUpgradeBuilding(t, cls)
                                             : FindUpgradeBuildingInEmpire(p, cls)) {
      MaxOutLabor(u, UPGRADE);
    } else if (tagBuilding* n = StartAIBuilding(p, t, type, 0)) {
      n->minister = owner;
      MaxOutLabor(n, CONSTRUCTION);
    }
  }
  // Idle workers first; only when none could be placed may people be brought in for it.
  if (AssignTaskLabor(p, t, task, gap, 10000, 0) == 0) AssignTaskLabor(p, t, task, gap, 10000, 10000);
}

}  // namespace

void CheckCriticalResource(int p, const PLAYER_STATS& stats, RESOURCES res, BUILDING_TASKS task,
                           BUILDINGS type, MINISTERS owner, int threshold) {
  if (!IsSeat(p) || res < 0 || res >= TOTAL_MATERIALS || !IsBuildingType(type)) return;
  // Stock and newMaterials together are measured against the threshold: 60 in stock with -20
  // coming is 40, so a threshold of 100 leaves a gap of 60.
  const int64_t level = int64_t{stats.materials[res]} + stats.newMaterials[res];
  if (level >= threshold) return;
  MakeUpShortfall(p, nullptr, static_cast<int>(std::min<int64_t>(threshold - level, INT_MAX)),
                  task, type, owner);
}

void CheckMorale(int p) {
  if (!IsSeat(p)) return;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(tLoop, list);
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    // The forecast writes only t's produced, trade, culture and research; they are put back.
    int32_t produced[TOTAL_MATERIALS];
    // Saved because the forecast below runs on the live territory and not on a copy.
    std::memcpy(produced, t->produced, sizeof produced);
    const int16_t trade = t->trade;
    const int16_t culture = t->culture;
    const int16_t research = t->research;
    // CalcTerritoryMorale reads t as this call leaves it, so the old values go back only after the
    // morale is known. They must be back before MakeUpShortfall works on the real territory.
    ProcessTerritoryBuildings(t, 0, 1);
    const int morale = CalcTerritoryMorale(t);
    std::memcpy(t->produced, produced, sizeof produced);
    t->trade = trade;
    t->culture = culture;
    t->research = research;
    // The missing morale points serve as the culture gap: a forecast of 85 asks for 15 more.
    if (morale < 100) MakeUpShortfall(p, t, 100 - morale, CULTURE_PEOPLE, CULTURE1, LABOR_MIN);
  }
}

void CheckPopLimits(int p) {
  if (!IsSeat(p)) return;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(tLoop, list);
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    const int maxPop = MaxPop(t);
    // Acts where the people fill MaxPop and TerMaxPop is higher: 500 people with limits of 500 and
    // 800 qualify. With both limits at 500, more housing would gain nothing.
    if (t->population < maxPop || maxPop >= TerMaxPop(t)) continue;
    // Asked before a building is chosen, so that no housing is started without a worker for it.
    if (FindLabor(p, t) == 0) continue;
    // The same order as in MakeUpShortfall, finish, upgrade, start, but with one worker each time.
    if (tagBuilding* b = FindIncompleteBuilding(t, CLASS_HOUSING)) {
      OneWorkerInto(p, t, b, CONSTRUCTION);
    } else if (tagBuilding* u = FindUpgradeBuilding(t, CLASS_HOUSING)) {
      OneWorkerInto(p, t, u, UPGRADE);
    } else if (tagBuilding* h = StartAIBuilding(p, t, HOUSING, 0)) {
      OneWorkerInto(p, t, h, CONSTRUCTION);
    }
  }
}

// The order is the priority, since earlier checks take workers first. stats is read once, so later
// checks do not see what the earlier ones changed.
void CheckEmergencies(int p) {
  if (!IsSeat(p)) return;
  PLAYER_STATS stats{};
  SeatStatistics(&stats, p);
  CheckCriticalResource(p, stats, CREDITS, TRADE, PORTBLDG1, WAR_MIN, 100);
  CheckCriticalResource(p, stats, FOOD, GROW_FOOD, FARMBLDG1, LABOR_MIN, 100);
  if (CultureRace(p)) CheckMorale(p);
  CheckCriticalResource(p, stats, ENERGY, MAKE_ENERGY, POWER1, ECONOMIC_MIN, 100);
  CheckPopLimits(p);
}

int IsCriticalBldgJob(int p, tagJob* job) {
  if (!IsSeat(p) || job == nullptr || job->jobType != BUILD_BLDG) return 0;
  // A building job names its building by territory (data[0]) and tile (data[1]).
  const int tNum = job->data[0];
  if (tNum < 1 || tNum > MAX_TERRITORY_NUMBER) return 0;
  tagBuilding* b = BuildingAt(&territory[tNum], job->data[1]);
  if (b == nullptr || !IsBuildingType(b->type)) return 0;
  PLAYER_STATS stats{};
  SeatStatistics(&stats, p);
  switch (b->buildingClass) {
    // Critical when even full staffing of the running farms leaves the sum below zero: output 10,
    // spare 5 and newMaterials -20 make -5. Power plants are judged the same way.
    case CLASS_FARM:
      return CountTaskProduction(p, GROW_FOOD) + CountPotentialEmpireProduction(p, GROW_FOOD) +
                         stats.newMaterials[FOOD] <
                     0
                 ? 1
                 : 0;
    case CLASS_POWER:
      return CountTaskProduction(p, MAKE_ENERGY) + CountPotentialEmpireProduction(p, MAKE_ENERGY) +
                         stats.newMaterials[ENERGY] <
                     0
                 ? 1
                 : 0;
    case CLASS_CULTURE: {
      tagTer* t = TerritoryOf(b);
      if (t == nullptr) return 0;
      int full = 0;  // t's culture with every place filled
      EachBuilding(t, [&](tagBuilding* c) {
        if (Finished(c) && SwitchedOn(c)) full += TaskOutput(p, t, c, CULTURE_PEOPLE, 1);
        return true;
      });
      // Morale 70 with 20 culture at full staffing stays under 100, so the job is critical; with
      // 30 it is not.
      return t->morale + full < 100 ? 1 : 0;
    }
    default:
      return 0;
  }
}

// --- others --------------------------------------------------------------------------------------

int FillWithConstructionWorkers(tagTer* t, tagBuilding* b) {
  // Sites with 10 labour or less to go are left as they are.
  if (t == nullptr || b == nullptr || b->laborToComplete <= 10 || !IsSeat(t->owner)) return 0;
  // One builder for each 25 labour begun, at most 4: 60 left gives (60 + 24) / 25 = 3, and 200
  // gives 4. Builders already there count toward the number.
  const int want = std::min(4, (b->laborToComplete + 24) / 25);
  const int slot = GetTask(b, CONSTRUCTION);
  if (slot < 0) return 0;
  int moved = 0;
  // The first refused move ends the staffing: the same move would be refused again.
  while (SlotWorkers(b, slot) < want && CountHousingLabor(t) > 0 &&
         AIMoveHousingLabor(t, b, slot) != 0) {
    ++moved;
  }
  return moved;
}

namespace {

// The best site for type among the given territories: 0 none, 1 too poor, 2 found, 3 good.
int BestSiteAmong(int p, int type, tagTer** list, int n, tagTer** site, int* tile) {
  // The outputs are cleared first, so a result of 0 or 1 leaves null and -1 behind.
  if (site != nullptr) *site = nullptr;
  if (tile != nullptr) *tile = -1;
  if (!IsSeat(p) || !IsBuildingType(type)) return 0;
  int result = 0;
  int bestScore = NO_SITE_SCORE;
  COST cost{};
  GetBuildingCost(&player[p], type, 1, &cost);
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    int spot = -1;
    int value = 0;
    const int score = FindBestTile(t, type, 0, &spot, &value);
    // IsLegalBuildSite and CanAfford both answer 0 for yes, so nonzero means refused.
    if (spot < 0 || score <= NO_SITE_SCORE || IsLegalBuildSite(t, type, spot) != 0) continue;
    if (CanAfford(&player[p], t, &cost) != 0) {
      // The maximum keeps a 2 or 3 already found from being lowered by a later territory that
      // cannot pay.
      result = std::max(result, 1);
      continue;
    }
    if (score > bestScore) {
      bestScore = score;
      // The result describes the site kept, so a better score with no value can turn a 3 back into
      // a 2.
      result = value > 0 ? 3 : 2;
      if (site != nullptr) *site = t;
      if (tile != nullptr) *tile = spot;
    }
  }
  return result;
}

}  // namespace

// Unlike FindBestConstructionSiteNoCost, this asks for a legal and affordable site. A result of 2
// or more means t and tile were filled.
int FindBestConstructionSite(int p, int type, TER_LINK* ring, tagTer** t, int* tile) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(ring, list);
  return BestSiteAmong(p, type, list, n, t, tile);
}

void SelfPreservation(int p) {
  if (!IsSeat(p)) return;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(tLoop, list);
  // Most valuable first; the ring order settles ties.
  std::stable_sort(list, list + n, [](const tagTer* a, const tagTer* b) {
    // The sort decides who gets forts first while the means last.
    return a->ai.fValue > b->ai.fValue;
  });
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    const int type = GetBestReplacement(p, t, FORTBLDG1);
    // GetParanoid gives the number of forts wanted for t and is asked again in each round.
    while (CountBuildings(t, CLASS_FORT) < GetParanoid(p, t)) {
      tagTer* site = nullptr;
      int tile = -1;
      // Below 2 there is no site or no money for one here, so the walk goes on with the next
      // territory.
      if (BestSiteAmong(p, type, &list[i], 1, &site, &tile) < 2) break;
      tagBuilding* b = SendStartConstruction(site, type, tile);
      if (b == nullptr) break;
      FillWithConstructionWorkers(site, b);
    }
  }
}

// 1 when some continent has both seats at ON_CONTINENT or above. The order of the two seats does
// not matter.
int ShareContinent(int a, int b) {
  if (!IsSeat(a) || !IsSeat(b)) return 0;
  for (int c = 0; c < MAX_CONTINENTS; ++c) {
    if (PACKED_GET(continent[c].presence, a) >= ON_CONTINENT &&
        PACKED_GET(continent[c].presence, b) >= ON_CONTINENT) {
      return 1;
    }
  }
  return 0;
}

int CheckExpansion(int p) {
  if (!IsSeat(p)) return 0;
  for (const AI_REGION& r : region) {
    if (r.owner == p && r.neuBorder > 0) return 1;
  }
  return 0;
}

// Returns the naval technologies to ask for, or null when p is no seat or already has a transport
// in place. Only transports in p's task forces are looked at.
const int32_t* CheckNavalNeed(int p) {
  if (!IsSeat(p)) return nullptr;
  // Continents where a seat p is at war with has settled.
  int32_t hostile = 0;
  for (int c = 0; c < MAX_CONTINENTS; ++c) {
    for (int e = 0; e < NUM_SEATS; ++e) {
      if (((atWarWith[p] >> e) & 1) != 0 && PACKED_GET(continent[c].presence, e) >= ON_CONTINENT) {
        hostile |= int32_t{1} << c;
      }
    }
  }
  for (int f = 0; f < TASK_FORCES_PER_SEAT; ++f) {
    const TASK_FORCE& tf = taskForce[p][f];
    if (tf.goal == NO_TF_GOAL) continue;
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const tagArmy* a = ResolveArmy(tf.army[m]);
      if (a == nullptr || a->unitClass != UC_TRANSPORT) continue;
      const tagTer* at = ResolveTerritory(a->curTerritory);
      if (at == nullptr) continue;
      // The transport's water touches a hostile continent: the navy is there already.
      const int c = static_cast<uint8_t>(at->continent);
      // The transport's own continent number is added to those its territory touches. The bound
      // keeps the shift within the continent bits.
      const int32_t water = at->adjacentContinents | (c < MAX_CONTINENTS ? int32_t{1} << c : 0);
      for (int k = 0; k < MAX_CONTINENTS; ++k) {
        // Looks one step beyond the shore: k is a continent at the transport's position, and the
        // neighbours of k are compared with the hostile set.
        if (((water >> k) & 1) != 0 && (continent[k].adjacentContinents & hostile) != 0) {
          return nullptr;
        }
      }
    }
  }
  return NavalTechs;
}

tagTer* FindBunkerSite(int p) {
  if (!IsSeat(p)) return nullptr;
  tagTer* list[TER_LINK_NODES];
  const int n = RingList(tLoop, list);
  tagTer* best = nullptr;
  int64_t bestMargin = INT64_MIN;
  for (int i = 0; i < n; ++i) {
    tagTer* t = list[i];
    if (t->population <= 0 || FindBuilding(t, CLASS_BUNKER, 0) >= 0) continue;
    // Widened before subtracting, so large strengths cannot overflow. 50 against 20 gives 30 and
    // beats 40 against 35. A negative margin can still win when there is nothing better.
    const int64_t margin = int64_t{t->ai.fTotalStr} - t->ai.eMaxTotalStr;
    if (margin > bestMargin) {
      bestMargin = margin;
      best = t;
    }
  }
  return best;
}

// Chooses the seat to fight, or -1. enemyRate has no index for p, so RateEnemies must have run for
// this same p beforehand.
int QuorEnemy(int p) {
  if (!IsSeat(p) || numPlayers <= 0) return -1;
  const int n = std::min<int>(numPlayers, NUM_SEATS);
  // The walk begins at a random seat. On equal rate and feelings the later seat replaces the
  // earlier, so the start decides who wins a tie.
  const int start = LocalRand() % n;
  int best = 0;
  // A ceiling as well: a seat p feels more than 10 toward is not chosen.
  int lowest = 10;
  int taken = -1;
  for (int k = 0; k < n; ++k) {
    const int s = (start + k) % n;
    if (s == p) continue;
    // A seat nobody plays cannot be fought.
    if (player[s].controller == CONTROLLER_EMPTY || IsNoRace(player[s].race)) continue;
    // Both figures must hold against the present pick. After a seat with rate 4 and feeling 5, one
    // with rate 5 and feeling 8 is passed over, so the outcome can depend on the start.
    if (enemyRate[s] < best || feelingsTowards[p][s] > lowest) continue;
    if ((PACKED_GET(player[p].alliance, s) & ALLIANCE_VICTORY) != 0) continue;
    // In this kind of game only a seat that owns a shrine is worth choosing.
    if (gameVictoryType == ALTAR_STRIFE) {
      bool shrine = false;
      EachOwnTerritory(s, [&](tagTer* t) { shrine |= FindBuilding(t, CLASS_SHRINE, 0) >= 0; });
      if (!shrine) continue;
    }
    best = enemyRate[s];
    lowest = feelingsTowards[p][s];
    taken = s;
  }
  return taken;
}

namespace {

// Whether some territory of p can be reached from t by a route of at most `level`: one walk
// toward all of p's territories at once. It agrees with the lowest FindTransportPath over them,
// since any territory of p a walk may cross it may also end in.
bool ReachesSeat(int t, int p, int level) {
  bool reached[NUM_TERRITORY_RECORDS] = {};
  // A territory is marked as reached when it is pushed, so each enters once and one place per
  // record is enough.
  int stack[NUM_TERRITORY_RECORDS];
  int top = 0;
  const int last = LastTerritoryNumber();
  stack[top++] = t;
  reached[t] = true;
  while (top > 0) {
    const tagTer& from = territory[stack[--top]];
    for (int w = 0; w < 7; ++w) {
      // The cast stops a word with its top bit set from being sign-extended, which would add bits
      // that name no neighbour.
      unsigned bits = static_cast<uint16_t>(PACKED_GET(from.connections, w));
      while (bits != 0) {
        // Word w covers numbers 16 * w to 16 * w + 15, so bit 5 of word 2 is territory 37. The
        // next line clears that bit.
        const int u = 16 * w + __builtin_ctz(bits);
        bits &= bits - 1;
        if (u < 1 || u > last || reached[u] || !IsRealTerritory(territory[u])) continue;
        // Here u is tested as the end of the route, and below with -1 as a place to pass through;
        // the level can differ between the two.
        if (territory[u].owner == p && RouteLevelToEnter(from, u, u, p) <= level) return true;
        if (RouteLevelToEnter(from, u, -1, p) > level) continue;
        reached[u] = true;
        stack[top++] = u;
      }
    }
  }
  return false;
}

}  // namespace

int FindPath(const tagTer* t, int p) {
  // For input it cannot use the answer is 3, which RateEnemy treats as out of reach.
  if (t == nullptr || !IsSeat(p) || !IsTerritoryRecord(t) || !IsRealTerritory(*t)) return 3;
  const int n = static_cast<int>(t - territory);
  if (n < 1 || n > LastTerritoryNumber()) return ROUTE_FOREIGN;
  if (t->owner == p) return ROUTE_OWN;
  // Levels are tried from the lowest, so the first success is the best route. ROUTE_FOREIGN needs
  // no walk, being the answer once the others fail.
  for (int level = ROUTE_OWN; level < ROUTE_FOREIGN; ++level) {
    if (ReachesSeat(n, p, level)) return level;
  }
  return ROUTE_FOREIGN;
}

// Records in enemyRate which kinds of target e offers, and in enemyTarg the number of the first
// territory with the highest value, or -1 when none counts.
void RateEnemy(int p, int e) {
  if (!IsSeat(p) || !IsSeat(e)) return;
  int rate = 0;
  int bestValue = 0;
  int targ = -1;
  EachOwnTerritory(e, [&](tagTer* t) {
    const int level = FindPath(t, p);
    int value = 0;
    if (IsSeaTerritory(*t)) {
      if (level <= 1) value = 2;
    } else {
      const int c = static_cast<uint8_t>(t->continent);
      // A continent number outside the table counts as no presence, so such land gets no value.
      const int presence = c < MAX_CONTINENTS ? PACKED_GET(continent[c].presence, p) : 0;
      if (level <= 1 && presence >= SETTLED_CONTINENT) {
        value = 4;
      } else if (level <= 2 && presence >= 2) {
        value = 1;
      }
    }
    // The values 1, 2 and 4 are separate bits: a sea within reach and land worth 4 make 6. Several
    // targets of one kind add nothing, and a 4 outweighs 1 and 2 together.
    rate |= value;
    if (value > bestValue) {
      bestValue = value;
      targ = t->tNum;
    }
  });
  enemyRate[e] = rate;
  enemyTarg[e] = targ;
}

void RateEnemies(int p) {
  if (!IsSeat(p)) return;
  // p itself is rated along with the others; QuorEnemy skips it.
  for (int e = 0; e < NUM_SEATS; ++e) RateEnemy(p, e);
}

// --- minister statistics -------------------------------------------------------------------------

namespace {

// Indexed by minister number, so the order must follow the ministers' numbering.
const char* const kMinisterTitles[TOTAL_MINISTERS] = {"Defense", "War",  "Government",
                                                      "Economic", "Tech", "Labor"};

bool IsComputerSeat(int s) {
  return IsSeat(s) && s < numPlayers && ComputerAIRow(player[s].controller) != nullptr;
}

// Lines are cut to 255 characters, so a long name shortens the text and does not overrun the
// buffer.
std::string Format(const char* fmt, auto... args) {
  char line[256];
  std::snprintf(line, sizeof line, fmt, args...);
  return line;
}

std::string Row16(const int16_t* values, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Format(i == 0 ? "%d" : " %d", PackedGet<int16_t>(values, i));
  return out;
}

}  // namespace

// Describes the seat in visAIPlayer, one entry per line of text, and returns nothing when that
// seat is not played by the computer.
std::vector<std::string> ShowAIStats() {
  std::vector<std::string> lines;
  const int p = visAIPlayer;
  if (!IsComputerSeat(p)) return lines;
  lines.push_back(Format("Player %d: %s", p, player[p].szPlayerName));
  for (int k = 0; k < TOTAL_MINISTERS; ++k) {
    const MINISTER m = player[p].ai.minister[k];
    lines.push_back(Format("%s minister, priority %d", kMinisterTitles[k], m.priority));
    lines.push_back("  Stuff: " + Row16(m.myStuff, TOTAL_MATERIALS));
    // Twelve values, so that the power entry at 11 is shown too.
    lines.push_back("  Needs: " + Row16(m.myNeeds, 12));
    lines.push_back(Format("  Power: %d available, %d upkeep", m.availablePower, m.upkeepPower));
    const int next = m.nextBuilding;
    lines.push_back(Format("  Next building: %s", IsBuildingType(next) ? buildingStats[next].name
                                                                         : "None"));
  }
  std::string wars = "Wars: ";
  bool any = false;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (((atWarWith[p] >> s) & 1) == 0) continue;
    const int race = player[s].race;
    wars += std::string(any ? ", " : "") +
            (race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "?");
    any = true;
  }
  lines.push_back(any ? wars : wars + "None");
  std::string res = "Reserve:";
  for (int i = 0; i < TOTAL_MATERIALS; ++i) res += Format(" %d", reserve[i]);
  lines.push_back(res);
  std::string pct = "Reserve percent:";
  for (int v : reservePercent) pct += Format(" %d", v);
  lines.push_back(pct);
  for (int s = 0; s < numPlayers && s < NUM_SEATS; ++s) {
    lines.push_back(Format("Feelings toward %d: %d/%d", s, feelingsTowards[p][s],
                           stableFeelings[p][s]));
  }
  return lines;
}

// Moves visAIPlayer to the next computer seat, wrapping around: with 4 players and seat 3 shown,
// the search goes 0, 1, 2 and last 3 itself. With no computer seat it returns -1 and leaves
// visAIPlayer as it was.
int ShowNextAI() {
  const int n = std::min<int>(numPlayers, NUM_SEATS);
  for (int k = 1; k <= n; ++k) {
    const int s = ((visAIPlayer < 0 ? -1 : visAIPlayer) + k) % std::max(n, 1);
    if (IsComputerSeat(s)) {
      visAIPlayer = s;
      return s;
    }
  }
  return -1;
}
