// Computer players' sea transport task forces: a transport ship picks up ground units waiting on
// the shore, sails them across the sea and lands them next to their destination. Also the
// territory searches this needs (stage point, landing point, safe port, travel costs).
// CanReach and CheckNeedTransport, which decide that a unit needs the sea, sit with the task
// forces (ai/task_forces.h).
#pragma once

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// The turn of a TRANSPORT_UNITS_TF: fetch the waiting cargo, sail, land it, disband once
// delivered. A force that can go nowhere releases its cargo and disbands.
void GetShipAndCross(TASK_FORCE* tf);

// Where the ship in curT should meet the cargo waiting in src: the cheapest territory on the
// ship's sea that both can get to, or null.
tagTer* FindStagePoint(TASK_FORCE* tf, tagTer* curT, tagTer* src);
// The first territory, in number order, where a ship would find both a stage point for the cargo
// waiting in src and a landing point for dst; -1 when none. It answers as trying FindStagePoint
// and FindLandingPoint at every territory would, and leaves the same travel costs behind, but
// searches no further where no stage point can exist: a stage point must be reached from src
// within the budget, whatever territory the ship is in.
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
