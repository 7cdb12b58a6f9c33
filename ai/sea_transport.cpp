#include "ai/sea_transport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_player.h"
#include "ai/material_jobs.h"
#include "ai/special_forces.h"
#include "ai/task_forces.h"
#include "engine/economy/materials.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/units.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"

namespace {

// Route levels of FindTransportPath: 0 and 1 keep to one land mass through own, allied or
// unowned ground.
constexpr int kOverLand = 1;
// Travel-cost budget of the stage and landing searches; a cost this high means out of reach.
constexpr int kCostBudget = 1000;
// A transport force holds at most this many cargo units (a ship's three cargo slots).
constexpr int kCargoPerForce = 3;
// GetSafePort's continent for "no destination".
constexpr int kAnyContinent = 32;

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }

// Cargo in member slot m of transport force tf: whether the force it came from (the assignment it
// had when it came aboard) still lists it.
bool StillListedByItsForce(const TASK_FORCE* tf, int m, const tagArmy* a) {
  const int home = PACKED_GET(tf->transit, m);
  return IsSeatNumber(a->owner) && home >= 1 && home <= TASK_FORCES_PER_SEAT &&
         FindArmyInTF(&taskForce[a->owner][home - 1], a) >= 0;
}

// Cargo a leaves transport force tf (member slot m): back to the force it came from when that
// force still lists it, else to no force.
void ReleaseCargo(TASK_FORCE* tf, int m, tagArmy* a) {
  const bool listed = StillListedByItsForce(tf, m, a);
  a->flags = static_cast<int16_t>(a->flags & ~ARMY_IN_TRANSIT);
  PACKED_SET(tf->armyID, m, int16_t{0});
  PACKED_SET(tf->army, m, NO_ARMY_REF);
  a->aiAssignment = static_cast<int16_t>(listed ? PACKED_GET(tf->transit, m) : 0);
}

tagTer* CurrentOf(const tagArmy* a) { return ResolveTerritory(a->curTerritory); }

// Where a ship's turn is measured from: where it started, or where it is when that is unknown.
tagTer* StartOfTurn(const tagArmy* a) {
  tagTer* t = ResolveTerritory(a->startTerritory);
  return t != nullptr ? t : CurrentOf(a);
}

// The continent number of t as an index (255, none, stays out of every table).
int ContinentOf(const tagTer* t) { return static_cast<uint8_t>(t->continent); }

bool BordersContinent(const tagTer* t, int c) {
  return c >= 0 && c < MAX_CONTINENTS &&
         (static_cast<uint32_t>(t->adjacentContinents) >> c & 1u) != 0;
}

// Ground a task force of pNum may use as a stop: nobody's, its own or a military ally's.
bool OpenGround(const tagTer* t, int pNum) {
  return IsNoOwner(t->owner) || IsFriendlyOwner(pNum, t->owner) != 0;
}

// Route levels are kept through a computer turn (KeptTransportPath).
bool OverLand(const tagTer* from, const tagTer* to, int pNum) {
  return KeptTransportPath(from, to, pNum) <= kOverLand;
}

// The cheapest real territory by cost among those that pass, below the budget; the first on ties.
template <typename Pass, typename Cost>
tagTer* Cheapest(Pass pass, Cost cost) {
  tagTer* best = nullptr;
  int lowest = kCostBudget;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || !pass(t)) continue;
    const int c = cost(t);
    if (c < lowest) {
      lowest = c;
      best = t;
    }
  }
  return best;
}

// Moves tf's members of the crossing toward via, as if it were the destination for this call.
void MoveVia(TASK_FORCE* tf, tagTer* via, int crossOcean) {
  const TerRef kept = tf->dst;
  tf->dst = TerRefOf(via);
  MoveTaskForce(tf, GO_TO_DST, crossOcean);
  tf->dst = kept;
}

// Sets tf's wanted size for entering next; when tf has fewer members than that, it trains and
// the caller waits. 1 when the force may go on.
int ReadyToEnter(TASK_FORCE* tf, tagTer* next) {
  tf->data[0] = ReinforceTaskForce(tf, next);
  if (TaskForceSize(tf) < tf->data[0]) {
    TrainUnits(tf);
    return 0;
  }
  return 1;
}

// Ground units board only in their own seat's sea. A ship that began its turn in the stage point
// and still does not hold it there (people live there, or another seat's ships are there too)
// will not take it at the end of the turn either: the cargo could never board.
bool ShipCannotTakeStage(const tagTer* stage, const tagArmy* ship, int owner) {
  return stage == StartOfTurn(ship) && stage == CurrentOf(ship) && stage->owner != owner &&
         FriendlyGroundUnits(stage, owner) == 0;
}

// The cargo goes back to its own forces before the force is freed: a unit left in transit would
// name a slot that no longer lists it.
void EndCrossing(TASK_FORCE* tf) {
  RemoveCargo(tf);
  DisbandTaskForce(tf);
}

}  // namespace

int CostToReach(tagTer* src, tagTer* dst, int pNum, int moveStyle) {
  if (src == nullptr || dst == nullptr || !IsSeatNumber(pNum)) return UNREACHED_COST;
  // The reach marks are part of the saved territory record: they are put back as they were.
  const int32_t mark = 0x2000 << pNum;
  const TerritoryFlagsKept kept(mark);
  FindPathToDst(src, dst, kCostBudget, moveStyle, pNum, mark);
  return ReachCost(dst, pNum);
}

namespace {

// What FindStagePoint asks of a stage point t besides being on the ship's land mass.
bool StageGround(const tagTer* t, const tagTer* src, int owner) {
  return OpenGround(t, owner) && OverLand(src, t, owner);
}

// The cost of stage point t: the dearer of the ship's way and the cargo's. Both searches run
// here alone, so every caller leaves the same travel costs behind.
int StageCost(tagTer* curT, tagTer* src, tagTer* t, int owner) {
  return std::max(CostToReach(curT, t, owner, AMPHIB), CostToReach(src, t, owner, AMPHIB));
}

// The cost of landing point t: the ship's way there and the walk on to dst. Both searches run
// here alone, so every caller leaves the same travel costs behind.
int LandingCost(tagTer* curT, tagTer* t, tagTer* dst, int owner) {
  return CostToReach(curT, t, owner, AMPHIB) + CostToReach(t, dst, owner, AMPHIB);
}

// The land mass of t as an index.
int LandMassOf(const tagTer* t) { return static_cast<uint8_t>(t->continent); }

}  // namespace

tagTer* FindStagePoint(TASK_FORCE* tf, tagTer* curT, tagTer* src) {
  if (tf == nullptr || curT == nullptr || src == nullptr || !IsSeatNumber(tf->owner)) {
    return nullptr;
  }
  const int owner = tf->owner;
  return Cheapest(
      [&](const tagTer* t) {
        return t->continent == curT->continent && StageGround(t, src, owner);
      },
      [&](tagTer* t) { return StageCost(curT, src, t, owner); });
}

namespace {

// What FindLandingPoint asks of a landing point t besides bordering the ship's sea.
bool LandingGround(tagTer* t, TASK_FORCE* tf, const tagTer* dst, int owner) {
  return t->continent == dst->continent && RoomForGroundUnits(t, tf) &&
         (t == dst || OpenGround(t, owner)) && OverLand(t, dst, owner);
}

bool OnSeas(uint32_t seas, const tagTer* here) {
  const int sea = ContinentOf(here);
  return sea < MAX_CONTINENTS && (seas >> sea & 1u) != 0;
}

}  // namespace

CrossingPlaces::CrossingPlaces(TASK_FORCE* tf, tagTer* src, tagTer* dst)
    : tf_(tf), src_(src), dst_(dst) {
  std::fill(std::begin(cargoCost_), std::end(cargoCost_), -1);
  std::fill(std::begin(destinationCost_), std::end(destinationCost_), -1);
  valid_ = tf != nullptr && dst != nullptr && IsSeatNumber(tf->owner);
  if (!valid_) return;
  const int owner = tf->owner;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t)) continue;
    stageGround_[n] = src != nullptr && StageGround(t, src, owner);
    landingGround_[n] = LandingGround(t, tf, dst, owner);
    if (stageGround_[n]) lastStage_[LandMassOf(t)] = n;
    if (!landingGround_[n]) continue;
    const uint32_t seas = static_cast<uint32_t>(t->adjacentContinents);
    landingSeas_ |= seas;
    for (int c = 0; c < MAX_CONTINENTS; ++c) {
      if ((seas >> c & 1u) != 0) lastLanding_[c] = n;
    }
  }
}

bool CrossingPlaces::StageSearches(const tagTer* here) const {
  return valid_ && here != nullptr && lastStage_[LandMassOf(here)] != 0;
}

bool CrossingPlaces::LandingSearches(const tagTer* here) const {
  return valid_ && here != nullptr && OnSeas(landingSeas_, here);
}

bool CrossingPlaces::NoStagePoint(const tagTer* here) {
  if (!StageSearches(here)) return true;
  WorkOutReach();
  return !stageInReach_[LandMassOf(here)];
}

bool CrossingPlaces::NoLandingPoint(const tagTer* here) {
  if (!LandingSearches(here)) return true;
  WorkOutReach();
  // The landing's own cost to dst is over the budget elsewhere (no cost is below 0).
  return !OnSeas(landingSeasInReach_, here);
}

void CrossingPlaces::WorkOutReach() {
  if (reachKnown_) return;
  reachKnown_ = true;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t)) continue;
    if (!stageInReach_[LandMassOf(t)] && stageGround_[n] && CargoCost(t) < kCostBudget) {
      stageInReach_[LandMassOf(t)] = true;
    }
    const uint32_t seas = static_cast<uint32_t>(t->adjacentContinents);
    if ((landingSeasInReach_ | seas) != landingSeasInReach_ && landingGround_[n] &&
        DestinationCost(t) < kCostBudget) {
      landingSeasInReach_ |= seas;
    }
  }
}

int CrossingPlaces::CargoCost(tagTer* t) {
  int& cost = cargoCost_[t - territory];
  if (cost < 0) cost = CostToReach(src_, t, tf_->owner, AMPHIB);
  return cost;
}

int CrossingPlaces::DestinationCost(tagTer* t) {
  int& cost = destinationCost_[t - territory];
  if (cost < 0) cost = CostToReach(t, dst_, tf_->owner, AMPHIB);
  return cost;
}

void CrossingPlaces::CostsFrom(tagTer* here, int* fromHere) {
  const int owner = tf_->owner;
  const int32_t mark = 0x2000 << owner;
  const TerritoryFlagsKept kept(mark);
  FlagReachableTerritories(here, kCostBudget, AMPHIB, owner, mark);
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) fromHere[n] = ReachCost(&territory[n], owner);
}

bool CrossingPlaces::StageFrom(const tagTer* here, const int* fromHere) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || t->continent != here->continent || !stageGround_[n]) continue;
    if (std::max(fromHere[n], CargoCost(t)) < kCostBudget) return true;
  }
  return false;
}

bool CrossingPlaces::ShipFinds(tagTer* here, bool stage) {
  if (!valid_ || here == nullptr || (stage && src_ == nullptr)) return false;
  const int last = LastTerritoryNumber();
  // The ship's own costs to every territory, the reach marks put back as they were.
  int fromHere[NUM_TERRITORY_RECORDS] = {};
  CostsFrom(here, fromHere);
  if (stage && !StageFrom(here, fromHere)) return false;
  const int sea = ContinentOf(here);
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || !BordersContinent(t, sea) || !landingGround_[n]) continue;
    if (fromHere[n] + DestinationCost(t) < kCostBudget) return true;
  }
  return false;
}

void CrossingPlaces::RepeatLastSearches(tagTer* here, bool stage) {
  if (!valid_ || here == nullptr || (stage && src_ == nullptr)) return;
  const int owner = tf_->owner;
  const int sea = ContinentOf(here);
  const int landing = sea < MAX_CONTINENTS ? lastLanding_[sea] : 0;
  if (stage) {
    const int stagePoint = lastStage_[LandMassOf(here)];
    if (stagePoint == 0) return;  // nothing priced, no landing asked
    bool found = false;
    if (landing != 0 && !NoStagePoint(here)) {
      int fromHere[NUM_TERRITORY_RECORDS] = {};
      CostsFrom(here, fromHere);
      found = StageFrom(here, fromHere);
    }
    // Without a stage point the landing is not asked; without landing points it prices nothing.
    if (!found) {
      StageCost(here, src_, &territory[stagePoint], owner);
      return;
    }
  }
  if (landing != 0) LandingCost(here, &territory[landing], dst_, owner);
}

int FirstCrossingStart(TASK_FORCE* tf, tagTer* src, tagTer* dst) {
  if (tf == nullptr || src == nullptr || dst == nullptr || !IsSeatNumber(tf->owner)) return -1;
  CrossingPlaces places(tf, src, dst);
  // The last territory whose searches the plain walk would have run.
  tagTer* searched = nullptr;
  int found = -1;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last && found < 0; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || !places.StageSearches(t)) continue;  // nothing is priced
    searched = t;
    if (places.NoStagePoint(t) || places.NoLandingPoint(t)) continue;
    if (places.ShipFinds(t, true)) found = n;
  }
  // The travel costs are part of the saved territory records: the walk's last searches are run
  // as they would have been, so that their costs are the ones left.
  if (searched != nullptr) places.RepeatLastSearches(searched, true);
  return found;
}

tagTer* FindLandingPoint(TASK_FORCE* tf, tagTer* curT, tagTer* dst) {
  if (tf == nullptr || curT == nullptr || dst == nullptr || !IsSeatNumber(tf->owner)) {
    return nullptr;
  }
  const int owner = tf->owner;
  const int sea = ContinentOf(curT);
  return Cheapest(
      [&](tagTer* t) {
        return t->continent == dst->continent && BordersContinent(t, sea) &&
               RoomForGroundUnits(t, tf) && (t == dst || OpenGround(t, owner)) &&
               OverLand(t, dst, owner);
      },
      [&](tagTer* t) { return LandingCost(curT, t, dst, owner); });
}

tagTer* GetSafePort(tagTer* t, int dest) {
  if (t == nullptr) return nullptr;
  if (IsSeaTerritory(*t)) return t;
  const int last = LastTerritoryNumber();
  const bool anywhere = dest < 1 || dest > last;
  const int dstCon = anywhere ? kAnyContinent : ContinentOf(&territory[dest]);
  tagTer* best = nullptr;
  int strongest = -1000000;
  for (int n = 1; n <= last; ++n) {
    tagTer* u = &territory[n];
    if (!IsRealTerritory(*u) || !IsSeaTerritory(*u) || !TerritoriesAreAdjacent(t, u)) continue;
    if (u->ai.eTotalStr != 0) continue;
    // Without a destination any sea will do; with one, the sea must touch its continent.
    const int c = ContinentOf(u);
    const bool fits = anywhere || c == dstCon ||
                      (dstCon < MAX_CONTINENTS && c < MAX_CONTINENTS &&
                       (static_cast<uint32_t>(continent[dstCon].adjacentContinents) >> c & 1u) != 0);
    if (!fits) continue;
    if (u->ai.fTotalStr > strongest) {
      strongest = u->ai.fTotalStr;
      best = u;
    }
  }
  return best;
}

tagTer* SafePort(tagTer* curT) {
  if (curT == nullptr) return nullptr;
  std::array<tagTer*, TER_LINK_NODES> ring{};
  const int n = RingTerritories(tLoop, tLoopLength, ring.data(), TER_LINK_NODES);
  for (int i = 0; i < n; ++i) {
    if (BordersContinent(ring[i], ContinentOf(curT))) return ring[i];
  }
  return nullptr;
}

int TransportTFFull(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  int cargo = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && InTransit(a)) ++cargo;
  }
  return cargo >= kCargoPerForce ? 1 : 0;
}

tagTer* LoadingCargo(TASK_FORCE* tf) {
  if (tf == nullptr) return nullptr;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && InTransit(a) && PACKED_GET(a->cargo, 0).IsNull()) return CurrentOf(a);
  }
  return nullptr;
}

int DeliveredCargo(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  tagTer* dst = ResolveTerritory(tf->dst);
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = TaskForceMember(tf, m);
    if (a == nullptr || !InTransit(a)) continue;
    const tagTer* at = CurrentOf(a);
    if (dst == nullptr || at == nullptr || at->continent != dst->continent ||
        !OverLand(at, dst, tf->owner)) {
      return 0;
    }
  }
  return 1;
}

void RemoveCargo(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && InTransit(a)) ReleaseCargo(tf, m, a);
  }
}

int HasCargo(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && StyleOf(a) == GROUND) return 1;
  }
  return 0;
}

int RoomForGroundUnits(tagTer* t, TASK_FORCE* tf) {
  if (t == nullptr || tf == nullptr) return 0;
  // Slot 0 holds the force's leader, the ship itself.
  for (int m = 1; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && StyleOf(a) == GROUND && RoomForUnit(t, a->type) == 0) return 0;
  }
  return 1;
}

void DoFloater(TASK_FORCE* tf) {
  if (tf == nullptr || tf->goal == NO_TF_GOAL) return;
  if (TaskForceMember(tf, 0) == nullptr) EndCrossing(tf);
}

void GetShipAndCross(TASK_FORCE* tf) {
  if (tf == nullptr || tf->goal == NO_TF_GOAL) return;
  tagTer* dst = ResolveTerritory(tf->dst);
  // Nothing to carry, or nowhere to carry it.
  if (!HasCargo(tf) || dst == nullptr) {
    EndCrossing(tf);
    return;
  }
  tagArmy* ship = FindUnitInTF(tf, SHIP_TRANSPORT);
  if (ship == nullptr) {
    // Only the cargo waits for a ship; the filling job finds or orders one. Cargo whose own force
    // is gone (disbanded, or its slot given to another force) has nothing to wait for: it is let
    // go, free for the next force that wants it, rather than kept aboard a ship that may never
    // come.
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      tagArmy* a = TaskForceMember(tf, m);
      if (a == nullptr) continue;
      if (!InTransit(a)) {
        RemoveArmyFromTaskForce(a);
      } else if (!StillListedByItsForce(tf, m, a)) {
        ReleaseCargo(tf, m, a);
      }
    }
    return;
  }
  tagTer* curT = StartOfTurn(ship);
  if (curT == nullptr) return;

  if (tagTer* src = LoadingCargo(tf)) {
    tagTer* stage = FindStagePoint(tf, curT, src);
    if (stage == nullptr || ShipCannotTakeStage(stage, ship, tf->owner)) {
      EndCrossing(tf);
      return;
    }
    tagTer* step = GetMove(ship, stage);
    if (!ReadyToEnter(tf, step)) return;
    MoveVia(tf, step, CO_NOT);
  }

  // Cargo that boarded on this move sails on in the same turn.
  if (LoadingCargo(tf) == nullptr) {
    tagTer* land = FindLandingPoint(tf, curT, dst);
    if (land == nullptr) {
      // No shore of the destination to land on: the force heads for home waters instead, and
      // gives up when it has none.
      land = SafePort(curT);
      if (land == nullptr) {
        EndCrossing(tf);
        return;
      }
      tf->dst = TerRefOf(land);
    }
    if (TerritoriesAreAdjacent(curT, land)) {
      MoveVia(tf, land, CO_NON_SHIPS_ONLY);
    } else {
      tagTer* step = GetMove(ship, land);
      if (!ReadyToEnter(tf, step)) return;
      MoveVia(tf, step, CO_SHIPS_ONLY);
    }
  }

  if (DeliveredCargo(tf)) EndCrossing(tf);
}
