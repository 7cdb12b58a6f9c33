// Computer players' unit jobs: filling task forces from owned units, getting units of a type
// queued and built, and keeping existing units up to date and trained. The spawns and the
// service routines' declarations are in ai/job_queue.h; the routines below are the helpers the
// services use, and the searches over the seat's own territories (the ring, in walk order).
#pragma once
#include <cstdint>


struct tagArmy;
struct tagTer;
struct tagJob;
struct TASK_FORCE;

// The building type that produces each queue kind (UNIFIED_QUEUE): none, Factory, Shipyard,
// Airport, Missile Base, City Center.
extern const int32_t queue2bldg[6];

// The queue kind (UNIFIED_QUEUE) units of unitType are produced in; NO_QUEUE (0) for no unit
// type, a fort, a mine, or a class that no queue takes.
int GetQueueType(int unitType);

// Fills the gaps of the task force that a FILL_TASKFORCE job names: its leader first, else
// better units for its members and reinforcements up to its wanted size, as CREATE_UNIT jobs.
void RequestArmies(int pNum, tagJob* job);
// The most advanced unit type of the class that pNum can build; NO_UNIT (0) for class 0, a fort,
// a mine or a class out of range.
int GetBestUnit(int pNum, int unitClass);
// The technology the next type of unitType's line needs when pNum lacks it; else 0.
int GetNextArmyTech(int pNum, int unitType);
// The first territory from which a new transport ship can pick up tf's waiting cargo and land
// it at tf's destination; its number, or -1.
int BuildTransportTo(TASK_FORCE* tf);

// --- searches over the ring of the seat whose turn runs --------------------------------------
// dest null: delivery anywhere.
// The first territory holding a queued unit of the type that can deliver it to dest.
tagTer* FindIncompleteUnit(int unitType, tagTer* dest, int oceanOK);
// Among the territories that can build the type and deliver it to dest, the one with the
// shortest queue (the first on ties); null when none.
tagTer* FindBestUnitTerr(int unitType, tagTer* dest, int oceanOK);
// The first territory with a site for the building that produces the type and that can deliver
// to dest; null when none.
tagTer* FindBestUnitBldgTerr(int unitType, tagTer* dest, int oceanOK);

// --- tests on one territory ---------------------------------------------------------------------
// 1 when t's queue for the type holds a unit of that type.
int IncompleteUnitInQueue(tagTer* t, int unitType);
// 1 when t has a finished building feeding the type's queue.
int CanBuildUnit(tagTer* t, int unitType);
// 1 when a unit of the type made in src can get to dst (1 when either is null): a ship by a safe
// port, anything else by land, air or (oceanOK) sea.
int CanDeliverUnit(tagTer* src, tagTer* dst, int unitType, int oceanOK);
// 0 when a building of t producing queue qType has room for more labour; else 1.
int NeedBuildUnitsBldg(tagTer* t, int qType);
// Labour of t's queue for the type from its head up to and including the first unit of the
// type; 0 when the queue holds none.
int SumLaborNeeded(tagTer* t, int unitType);
// Where army a standing in t trains: t itself (its owner's land with a training center), or for
// a ship the first such neighbour of t; null otherwise.
tagTer* FindTrainingCenterForArmy(tagArmy* a, tagTer* t);

// 1 when pNum can afford a unit of the type now (colonizers always): 500 credits and 100 food
// in stock and new production. Nothing calls it.
int CanAffordUnit(int pNum, int unitType);
