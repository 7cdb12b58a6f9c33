// Computer players' sea transport task forces: a transport ship picks up ground units waiting on
// the shore, sails them across the sea and lands them next to their destination. Also the
// territory searches this needs (stage point, landing point, safe port, travel costs).
// CanReach and CheckNeedTransport, which decide that a unit needs the sea, sit with the task
// forces (ai/task_forces.h).
#pragma once

#include <cstdint>

#include "engine/state/game_limits.h"

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// The turn of a TRANSPORT_UNITS_TF: fetch the waiting cargo, sail, land it, disband once
// delivered. A force that can go nowhere releases its cargo and disbands.
void GetShipAndCross(TASK_FORCE* tf);

// Where the ship in curT should meet the cargo waiting in src: the cheapest territory on the
// ship's sea that both can get to, or null.
tagTer* FindStagePoint(TASK_FORCE* tf, tagTer* curT, tagTer* src);
// What a ship's place alone tells of FindStagePoint(tf, here, src) and FindLandingPoint(tf, here,
// dst) while neither the world nor tf changes: whether either prices anything from here (and so
// searches), and whether either must find nothing, whatever the ship's own way costs: a stage
// point must lie within the cargo's reach, a landing point within the destination's. The first
// of those two questions works out both reaches, by searching. src may be null (no cargo waits).
class CrossingPlaces {
 public:
  CrossingPlaces(TASK_FORCE* tf, tagTer* src, tagTer* dst);
  bool StageSearches(const tagTer* here) const;
  bool LandingSearches(const tagTer* here) const;
  bool NoStagePoint(const tagTer* here);
  bool NoLandingPoint(const tagTer* here);
  // Whether a ship in here finds a stage point (when stage is set) and a landing point, as
  // FindStagePoint and FindLandingPoint answer, from one search out of here and the cargo's and
  // the destination's costs, each worked out once (a search's least costs are the same with or
  // without a destination). The travel costs it leaves behind are not theirs.
  bool ShipFinds(tagTer* here, bool stage);
  // Runs again the last searches FindStagePoint (when stage is set) and FindLandingPoint would
  // run from here, and only those, so that the travel costs left are theirs.
  void RepeatLastSearches(tagTer* here, bool stage);

 private:
  void WorkOutReach();
  void CostsFrom(tagTer* here, int* fromHere);
  bool StageFrom(const tagTer* here, const int* fromHere);
  int CargoCost(tagTer* t);
  int DestinationCost(tagTer* t);
  TASK_FORCE* tf_;
  tagTer* src_;
  tagTer* dst_;
  bool valid_ = false;
  // Per land mass (the continent byte): the last territory priced as a stage point from there.
  int lastStage_[256] = {};
  // Per territory: what the stage point and the landing point tests ask besides the ship's place.
  bool stageGround_[NUM_TERRITORY_RECORDS] = {};
  bool landingGround_[NUM_TERRITORY_RECORDS] = {};
  // The seas some landing point borders, and those some landing point within reach borders;
  // per sea, the last landing point priced from there.
  uint32_t landingSeas_ = 0;
  int lastLanding_[MAX_CONTINENTS] = {};
  bool reachKnown_ = false;
  bool stageInReach_[256] = {};
  uint32_t landingSeasInReach_ = 0;
  // Costs from the cargo and to the destination, by territory number; -1 until worked out.
  int cargoCost_[NUM_TERRITORY_RECORDS];
  int destinationCost_[NUM_TERRITORY_RECORDS];
};

// The first territory, in number order, where a ship would find both a stage point for the cargo
// waiting in src and a landing point for dst; -1 when none. It answers as trying FindStagePoint
// and FindLandingPoint at every territory would, and leaves the same travel costs behind, but
// through CrossingPlaces: no search where no stage or landing point can exist, one elsewhere.
int FirstCrossingStart(TASK_FORCE* tf, tagTer* src, tagTer* dst);
// Where the ship in curT should put tf's ground members ashore for dst: the cheapest territory of
// dst's land mass on the ship's sea with room for them, or null.
tagTer* FindLandingPoint(TASK_FORCE* tf, tagTer* curT, tagTer* dst);
// t itself when it is sea; else t's strongest sea neighbour free of enemies that borders dest's
// continent (any, for dest -1), or null.
tagTer* GetSafePort(tagTer* t, int dest);
// The first territory of the ring of the seat whose turn runs that borders curT's sea, or null.
tagTer* SafePort(tagTer* curT);
// What it costs pNum to get from src to dst with the movement style (1000 when out of reach).
int CostToReach(tagTer* src, tagTer* dst, int pNum, int moveStyle);

// 1 when three or more members travel as cargo.
int TransportTFFull(TASK_FORCE* tf);
// Where the first cargo still waiting ashore stands, or null.
tagTer* LoadingCargo(TASK_FORCE* tf);
// 1 when every cargo unit stands on dst's land mass with a way to dst over land.
int DeliveredCargo(TASK_FORCE* tf);
// Every cargo unit leaves tf and goes back to the force it came from (when that still lists it).
void RemoveCargo(TASK_FORCE* tf);
// 1 when some member of tf moves on the ground.
int HasCargo(TASK_FORCE* tf);
// 1 when t has room for every ground member of tf (member slot 0 apart).
int RoomForGroundUnits(tagTer* t, TASK_FORCE* tf);
// Disbands tf when its first member slot is empty. Not called by the game itself.
void DoFloater(TASK_FORCE* tf);
