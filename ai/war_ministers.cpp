/*
 * Turns the latest world analysis into orders for a computer seat's defence and war: it spawns
 * building, research and credit jobs and creates or redirects task forces, while moving no unit
 * itself. Each minister's turn calls its helpers in sequence, and these share the job queue, the
 * task force list and the territories' analysis blocks. Those blocks describe one seat at a time,
 * so AnalyzeWorld has to run for the same seat before its ministers do; otherwise distances and
 * strengths belong to another seat. Before creating a force, the code looks for an existing one,
 * which keeps repeated turns from piling up duplicates.
 */
#include "ai/war_ministers.h"

#include <algorithm>
#include <cstdint>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/military/missions.h"
#include "engine/state/ai_records.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

// Order is priority, since RequestTech asks for one entry at a time. Several entries steer choices
// below: FLAK, ENERGY_DEFENSE and ANTI_MATTER_DEFENSE decide BestFort, PROXIMITY_DETECTORS opens
// mine laying, and VORTEX_EMITTERS and ELECTROSTATIC_GENERATORS open the sea manipulators.
const TECHNOLOGY_LIST defenseTechPreference[] = {
    FLAK,
    TARGETTING_COMPUTERS,
    PROXIMITY_DETECTORS,
    ENERGY_DEFENSE,
    ORBITAL_SURVEILLANCE_SYSTEMS,
    ANTI_MATTER_DEFENSE,
    ADVANCED_STRUCTURES,
    VORTEX_EMITTERS,
    ELECTROSTATIC_GENERATORS,
    NO_TECH,
};

// Learning CLOAKING also makes CanHuntByLand and CanHuntBySea answer 1, so its place in the order
// affects when hunting forces appear.
const TECHNOLOGY_LIST warTechPreference[] = {
    ADVANCED_MEDICINE, ELECTRONIC_TECH,   FUSION_CANNON, SURFACE_AIR_MISSILES, NEUTRIONIC_FUEL,
    ROCKETRY,          STARFLARE_BOMB,    POWER_CELLS,   ANTI_MATTER_RIFLE,    PSI_HELMET,
    DISRUPTOR_BEAM,    METAL_REPLICATION, CLOAKING,      ASSAULT_ARMOR,        ADVANCED_CLOAKING,
    ANTI_MATTER_BEAM,  UNCLOAKING,        NO_TECH,
};

namespace {

// Race ability row: the race sets local taxes and its people riot without culture.
constexpr int kCultureAbilityRow = 27;
// How far (route level) a territory may lie from p's land to be worth a force.
constexpr int kReach = 3;
// Mine-laying forces take this fixed value, whereas the other forces of DefendTerritories follow
// the minister's current priority.
constexpr int kMinePriority = 100;
constexpr int kWarBuildingPriority = -1000;
constexpr int kCreditsPriority = 12000;
constexpr int kCreditsAmount = 100;
constexpr int kCreditsStockpilePriority = -2000;

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

bool Knows(int p, int tech) { return SeatKnowsTech(p, tech) != 0; }


int Priority(int p, MINISTERS minister) { return player[p].ai.minister[minister].priority; }

bool IsOcean(const tagTer& t) { return IsSeaTerritory(t); }

// The count dates from the last world analysis, so a fort added since then is not in it.
int FortsCounted(const tagTer* t) { return PACKED_GET(t->ai.nBuildings, CLASS_FORT); }

// p's presence on t's continent; none for a territory outside every continent record.
int PresenceOn(int p, const tagTer* t) {
  // The cast makes a continent number of -1 read as 255, so the single upper bound test below also
  // catches it before it can index the array.
  const int c = static_cast<uint8_t>(t->continent);
  if (c >= MAX_CONTINENTS) return NO_PRESENCE;
  return PACKED_GET(continent[c].presence, p);
}

// A force of the goal bound for t, unless p has one bound there already.
void ForceUnlessTargeted(int p, int goal, int enemy, tagTer* t, int priority) {
  // Only a force with both the same goal and the same target blocks a new one; a force of that
  // goal bound elsewhere does not.
  if (FindTFTarget(p, goal, t) == nullptr) CreateTaskForce(p, -1, enemy, t, goal, priority);
}

// One front of a war: the attack force of the goal for e bound for target (an existing one
// that can get there is sent on), then a hunting force when p can hunt.
void AttackFront(int p, int e, tagTer* target, int attackGoal, int huntGoal, bool canHunt,
                 int priority) {
  // Redirecting keeps one attack force following the best target as it changes from turn to turn.
  // When the force cannot reach the new target it keeps its old one, and a second force may be
  // created for the new target.
  if (TASK_FORCE* tf = FindTFEnemy(p, attackGoal, e); tf != nullptr && TFCanReach(tf, target, 0)) {
    tf->dst = TerRefOf(target);
  } else {
    ForceUnlessTargeted(p, attackGoal, e, target, priority);
  }
  // Hunting forces are limited to one per enemy and goal, wherever that force is bound, so a
  // changed target creates no second one.
  if (FindTFEnemy(p, huntGoal, e) == nullptr && canHunt) {
    CreateTaskForce(p, -1, e, target, huntGoal, priority);
  }
}

}  // namespace

// --- the research lists ----------------------------------------------------------------------

void RequestTech(int p, MINISTERS minister, const TECHNOLOGY_LIST* list) {
  // The checks on p and minister must come first, because Priority indexes the player and minister
  // arrays without testing either.
  if (!IsSeatNumber(p) || minister < 0 || minister >= TOTAL_MINISTERS || list == nullptr) return;
  for (; *list != NO_TECH; ++list) {
    if (Knows(p, *list)) continue;
    // A technology the race may never learn is passed over: asking for it would be refused
    // every turn and keep the rest of the list waiting behind it.
    if (CanResearchTech(static_cast<uint8_t>(player[p].race), *list) == 0) continue;
    // One call spawns at most one job; later entries wait until this technology is known.
    SpawnLearnTechJob(p, minister, Priority(p, minister), *list, 0);
    return;
  }
}

// --- forts and sea manipulators -----------------------------------------------------------------

int GetParanoid(int p, tagTer* t) {
  if (t == nullptr || !IsSeatNumber(p)) return 0;
  // A style outside the three known ones counts as the nearest of them.
  const int style = std::clamp<int>(defenseStyle[p], MINIMAL_DEFENSE, PARANOID_DEFENSE);
  // With the normal style the start is 2. If t already holds 3 forts, that rises to 3, and an
  // enemy maximum of 50 against an own strength of 40 makes it 4.
  int wanted = style - MINIMAL_DEFENSE + 1;
  wanted = std::max(wanted, FortsCounted(t));
  const int enemyMax = t->ai.eMaxTotalStr;
  const int own = t->ai.fTotalStr;
  // As the forts already held are the floor, this step is what makes a territory at or above its
  // style's number ask for one more. It has no upper limit of its own: the answer stays one above
  // the count for as long as the enemy's possible strength is greater.
  if (enemyMax > own) ++wanted;
  return wanted;
}

int NeedsFlak(tagTer* t) {
  if (t == nullptr || IsFeatureOn(NO_AIR_UNITS)) return 0;
  const int againstGround = CountBuildingType(t, FORTBLDG1) + CountBuildingType(t, FORTBLDG2) +
                            CountBuildingType(t, SEA_FORT_BLDG);
  return againstGround > CountBuildingType(t, FORTBLDG3) ? 1 : 0;
}

int BestFort(int p, tagTer* t) {
  if (t == nullptr || !IsSeatNumber(p)) return 0;
  const bool flak = Knows(p, FLAK) && NeedsFlak(t) != 0;
  // Sea is settled first because the land forts below do not apply there; the choice is between
  // flak and the sea fort only.
  if (IsOcean(*t)) return flak ? FORTBLDG4 : SEA_FORT_BLDG;
  // Tested before flak, so on land a seat knowing ANTI_MATTER_DEFENSE gets FORTBLDG3 even where
  // NeedsFlak answers 1.
  if (Knows(p, ANTI_MATTER_DEFENSE)) return FORTBLDG3;
  if (flak) return FORTBLDG4;
  return Knows(p, ENERGY_DEFENSE) ? FORTBLDG2 : FORTBLDG1;
}

int BestSeaManip(int p, tagTer* t) {
  if (t == nullptr || !IsSeatNumber(p) || !IsOcean(*t)) return 0;
  if (CountBuildings(t, CLASS_SEA_PLATFORM) == 0) return 0;
  // Each type is wanted once per territory. When both technologies are known, SEA_TVG_BLDG comes
  // first and SEA_WCS_BLDG follows once the first is counted.
  if (Knows(p, VORTEX_EMITTERS) && CountBuildingType(t, SEA_TVG_BLDG) == 0) return SEA_TVG_BLDG;
  if (Knows(p, ELECTROSTATIC_GENERATORS) && CountBuildingType(t, SEA_WCS_BLDG) == 0) {
    return SEA_WCS_BLDG;
  }
  return 0;
}

// Types without a case, the sea fort among them, never become obsolete, so their jobs stay queued.
int IsObsoleteFort(int p, int type) {
  if (!IsSeatNumber(p)) return 0;
  switch (type) {
    case FORTBLDG1:
      return Knows(p, ENERGY_DEFENSE) || Knows(p, ANTI_MATTER_DEFENSE) ? 1 : 0;
    case FORTBLDG4:
    case FORTBLDG2:
      return Knows(p, ANTI_MATTER_DEFENSE) ? 1 : 0;
    default:
      return 0;
  }
}

// --- the defence minister ----------------------------------------------------------------------

void DestroyObsoleteJobs(int p) {
  if (!IsSeatNumber(p)) return;
  tagJob* job = ResolveJob(jobQueue[p].nextJob);
  // A list never holds more records than the pool; a longer walk has met a loop.
  for (int steps = 0; job != nullptr && steps < JOB_POOL_SIZE; ++steps) {
    // The link is read before the job may be removed, as the record cannot be relied on
    // afterwards.
    tagJob* next = ResolveJob(job->nextJob);
    if (job->jobType == CREATE_BLDG && job->minister == DEFENSE_MIN &&
        IsObsoleteFort(p, job->data[0])) {
      RemoveJob(job);
    }
    job = next;
  }
}

// Looks through every sea next to t. One populated sea of p's own ends the search with nothing
// ordered, whatever was noted before it; otherwise a free sea is preferred to an enemy one. Within
// each kind the highest territory number wins, since later finds overwrite earlier ones. A sea
// held by a seat with a military pact with p counts as neither.
void DefendHarbor(int p, tagTer* t) {
  if (t == nullptr || !IsSeatNumber(p)) return;
  tagTer* freeSea = nullptr;
  tagTer* enemySea = nullptr;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& u = territory[n];
    if (!IsConnected(*t, n) || !IsRealTerritory(u) || !IsOcean(u)) continue;
    const int owner = u.owner;
    if (owner == p && u.population > 0) return;  // the harbour is covered
    // An own sea without population counts as free, so it can be settled again.
    if ((owner == -1 || owner == p) && u.population == 0) {
      freeSea = &u;
    } else if (owner != p && IsSeatNumber(owner) && HasPactType(p, owner, 2) == 0) {
      enemySea = &u;
    }
  }
  const int priority = Priority(p, DEFENSE_MIN);
  if (freeSea != nullptr) {
    ForceUnlessTargeted(p, SEA_EXPAND_TF, -1, freeSea, priority);
  } else if (enemySea != nullptr) {
    ForceUnlessTargeted(p, AMPHIB_ATTACK_TF, enemySea->owner, enemySea, priority);
  }
}

void DefendTerritories(int p) {
  if (!IsSeatNumber(p)) return;
  tagTer* ring[TER_LINK_NODES];
  const int count = OwnRingTerritories(p, ring);
  const int priority = Priority(p, DEFENSE_MIN);
  const bool fortsAllowed = IsAirBuildingExcluded(FORTBLDG4) == 0;
  const bool cultureRace = SeatAbility(p, kCultureAbilityRow) != 0;
  for (int i = 0; i < count; ++i) {
    tagTer* t = ring[i];
    const bool ocean = IsOcean(*t);
    const bool peopled = t->population > 0;
    if (peopled && CalcDefFronts(t, p) != 0) {
      ForceUnlessTargeted(p, ocean ? SEA_DEFEND_TF : LAND_DEFEND_TF, -1, t, priority);
    }
    if (CountBuildings(t, CLASS_PORT) > 0) DefendHarbor(p, t);
    // GetParanoid never answers less than the forts counted, so the comparison holds only when the
    // style's number is not yet reached or the enemy's possible strength is greater.
    if (fortsAllowed && KeptConstructionSite(t, FORTBLDG4) != -1 &&
        GetParanoid(p, t) > FortsCounted(t)) {
      SpawnCreateBldgJob(p, DEFENSE_MIN, priority, BestFort(p, t), t->tNum, DEFEND_ME, 0);
    }
    // isMined carries one bit per seat, so testing for zero means that no seat's mines are
    // recorded here, not merely that p has none.
    if (t->isMined == 0 && peopled && Knows(p, PROXIMITY_DETECTORS)) {
      if (ocean) {
        if (FindCompletedBuilding(t, CLASS_SEA_PLATFORM, 0) >= 0) {
          ForceUnlessTargeted(p, SEA_MINE_TF, -1, t, kMinePriority);
        }
      } else if (!(CountBuildings(t, CLASS_CULTURE) == 0 && cultureRace)) {
        ForceUnlessTargeted(p, LAND_MINE_TF, -1, t, kMinePriority);
      }
    }
  }
}

void QueueSeaManip(int p) {
  if (!IsSeatNumber(p)) return;
  tagTer* ring[TER_LINK_NODES];
  const int count = OwnRingTerritories(p, ring);
  for (int i = 0; i < count; ++i) {
    tagTer* t = ring[i];
    const int type = BestSeaManip(p, t);
    if (type == 0 || CountBuildings(t, CLASS_SEA_MANIPULATION) >= 2) continue;
    SpawnCreateBldgJob(p, DEFENSE_MIN, Priority(p, DEFENSE_MIN), type, t->tNum, DEFEND_ME, 0);
  }
}

void GetDefenseMinisterJobs(int p) {
  if (!IsSeatNumber(p)) return;
  DestroyObsoleteJobs(p);
  DefendTerritories(p);
  QueueSeaManip(p);
  RequestTech(p, DEFENSE_MIN, defenseTechPreference);
}

// --- the war minister ----------------------------------------------------------------------------

tagTer* GetTarget(int pNum, int eNum, int isLand) {
  // Both seats are checked, yet the distances read below are those of the seat analysed last,
  // which must be pNum.
  if (!IsSeatNumber(pNum) || !IsSeatNumber(eNum)) return nullptr;
  tagTer* best = nullptr;
  int64_t bestScore = 0;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    // The comparison drops the wrong kind of terrain: with isLand set an ocean is skipped, and
    // without it land is skipped.
    if (!IsRealTerritory(*t) || t->owner != eNum || IsOcean(*t) == (isLand != 0)) continue;
    const int dist = t->ai.distToMe;
    if (dist >= kReach) continue;
    int64_t score = ScoreTerritory(t, NEED_SPACE, pNum);
    // Favours targets at route level 0 or 1. A territory scoring 500 at level 1 counts 100500 and
    // beats one scoring 900 at level 2.
    if (dist < 2) score += 100000;
    // The null test lets the first candidate in even with a negative score. On ties the lower
    // territory number stays.
    if (best == nullptr || score > bestScore) {
      best = t;
      bestScore = score;
    }
  }
  return best;
}

int CanHuntByLand(int p) {
  if (!IsSeatNumber(p)) return 0;
  return CanSpyByType(p, 1) != 0 || Knows(p, CLOAKING) ? 1 : 0;
}

int CanHuntBySea(int p) {
  if (!IsSeatNumber(p)) return 0;
  return Knows(p, ZERO_FRICTION_HULLS) || Knows(p, CLOAKING) ? 1 : 0;
}

void CreateAttackForces(int p) {
  if (!IsSeatNumber(p) || atWarWith[p] == 0) return;
  const int priority = Priority(p, WAR_MIN);
  for (int e = 0; e < NUM_SEATS; ++e) {
    if (e == p || !AtWar(p, e) || player[e].controller == 0) continue;
    if (tagTer* land = GetTarget(p, e, 1)) {
      // Without a settled presence on the target's continent the force has to be brought in, hence
      // the amphibious goal for land and sea targets alike.
      const int goal = PresenceOn(p, land) < SETTLED_CONTINENT ? AMPHIB_ATTACK_TF : LAND_ATTACK_TF;
      AttackFront(p, e, land, goal, LAND_HUNT_TF, CanHuntByLand(p) != 0, priority);
    }
    if (tagTer* sea = GetTarget(p, e, 0)) {
      const int goal = PresenceOn(p, sea) < SETTLED_CONTINENT ? AMPHIB_ATTACK_TF : SEA_ATTACK_TF;
      AttackFront(p, e, sea, goal, SEA_HUNT_TF, CanHuntBySea(p) != 0, priority);
    }
  }
}

// The shrine mark decides: above zero means a shrine is known, zero means none, and a negative
// mark makes the territory a place to search. Known shrines are handled during the walk, while
// searches wait until its end, with at most one land and one sea force at a time, bound for the
// last candidate met.
void CreateShrineForces(int p) {
  if (!IsSeatNumber(p)) return;
  const int priority = Priority(p, WAR_MIN);
  tagTer* searchLand = nullptr;
  tagTer* searchSea = nullptr;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || t->ai.distToMe >= kReach) continue;
    const bool ocean = IsOcean(*t);
    const int mark = PACKED_GET(t->shrinePresent, p);
    if (mark < 0) {
      (ocean ? searchSea : searchLand) = t;
      continue;
    }
    if (mark == 0) continue;
    const int owner = t->owner;
    if (owner == -1) {
      // An unowned shrine territory gets a defending force, which has no enemy seat to name.
      ForceUnlessTargeted(p, ocean ? SEA_DEFEND_TF : LAND_DEFEND_TF, -1, t, priority);
    } else if (owner == p && t->population == 0) {
      if (!ocean) {
        ForceUnlessTargeted(p, LAND_EXPAND_TF, -1, t, priority);
      } else if (FindTaskForce(p, SEA_EXPAND_TF) == nullptr) {
        CreateTaskForce(p, -1, -1, t, SEA_EXPAND_TF, priority);
      }
    } else if (IsSeatNumber(owner) && owner != p && AtWar(p, owner)) {
      ForceUnlessTargeted(p, ocean ? SEA_ATTACK_TF : LAND_ATTACK_TF, owner, t, priority);
    }
  }
  if (searchLand != nullptr && FindTaskForce(p, LAND_SHRINE_TF) == nullptr) {
    CreateTaskForce(p, -1, -1, searchLand, LAND_SHRINE_TF, priority);
  }
  if (searchSea != nullptr && FindTaskForce(p, SEA_SHRINE_TF) == nullptr) {
    CreateTaskForce(p, -1, -1, searchSea, SEA_SHRINE_TF, priority);
  }
}

int CountJobs(const tagTer* t) {
  if (t == nullptr) return 0;
  int places = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    // The type is checked before it indexes the building table in the next step.
    if (b == nullptr || b->buildingClass == CLASS_HOUSING || !IsBuildingType(b->type)) continue;
    places += buildingStats[b->type].maxLabor;
  }
  return places;
}

void QueueWarBuildings(int p) {
  if (!IsSeatNumber(p)) return;
  tagTer* ring[TER_LINK_NODES];
  const int count = OwnRingTerritories(p, ring);
  for (int i = 0; i < count; ++i) {
    tagTer* t = ring[i];
    // Each job place stands for 100 people. With 12 places, a population of 1200 is fully employed
    // and skipped, while 1300 leaves people to spare.
    if (CountJobs(t) * 100 >= t->population) continue;
    if (FindBestBuildingTerritory(p, FACTORY1, t->tNum, TRADE) != nullptr) {
      SpawnCreateBldgJob(p, WAR_MIN, kWarBuildingPriority, FACTORY1, t->tNum, TRADE, 0);
    }
    // A training center is asked for only beside a factory, airport or port. A factory job spawned
    // just above does not count until the building exists.
    const bool supplied = CountBuildings(t, CLASS_FACTORY) > 0 ||
                          CountBuildings(t, CLASS_AIRPORT) > 0 || CountBuildings(t, CLASS_PORT) > 0;
    if (CountBuildings(t, CLASS_TRAINING) == 0 && supplied) {
      SpawnCreateBldgJob(p, WAR_MIN, kWarBuildingPriority, MILITARY_CENTER, t->tNum, TRAIN_UNITS,
                         0);
    }
  }
}

void GetWarMinisterJobs(int p) {
  if (!IsSeatNumber(p)) return;
  SpawnGetMaterialJob(p, WAR_MIN, kCreditsPriority, CREDITS, kCreditsAmount, 1);
  SpawnStockpileJob(p, WAR_MIN, kCreditsStockpilePriority, CREDITS, 0);
  // The reserve has no target or enemy, so it is looked up by goal alone and a seat keeps a single
  // one.
  if (FindTaskForce(p, RESERVE_TF) == nullptr) {
    CreateTaskForce(p, -1, -1, nullptr, RESERVE_TF, Priority(p, WAR_MIN));
  }
  CreateAttackForces(p);
  if (gameVictoryType == ALTAR_STRIFE) CreateShrineForces(p);
  QueueWarBuildings(p);
  RequestTech(p, WAR_MIN, warTechPreference);
}

// --- land for the other departments ------------------------------------------------------------

void RequestTerritory(int p, int priority, int reason) {
  if (!IsSeatNumber(p)) return;
  for (const int goal : {LAND_EXPAND_TF, SEA_EXPAND_TF}) {
    // The two goals are independent: an existing land force, or a land search that finds nothing,
    // still lets the sea search run.
    if (FindTaskForce(p, goal) != nullptr) continue;
    tagTer* t = SearchWorldForResource(p, reason, goal == SEA_EXPAND_TF ? 1 : 0);
    if (t == nullptr) continue;
    // The reason chose the territory; the force keeps the reason creation gives it.
    CreateTaskForce(p, -1, -1, t, goal, priority);
  }
}
