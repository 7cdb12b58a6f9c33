// Units: the pool of unit records with its free list, the two unit lists of every territory,
// creation, transports and their cargo, and the stacking check.
//
// CreateUnit is the executor of the create-unit command: its arguments come as a command brings
// them (in a network game, from another machine), so a seat, type or territory out of range is
// refused with null.
#pragma once
#include <cstdint>

#include "engine/military/cargo.h"  // FindTransport

struct tagTer;
struct tagArmy;

// --- pool and lists ---------------------------------------------------------------------------

// Head of the free list through nextArmy/prevArmy. In memory only.
extern tagArmy* freeArmies;

// One of the two unit lists of a territory. The heads live inside the packed territory record,
// so a list is named by its territory and kind, never by a pointer to the head.
struct ArmyList {
  tagTer* t;
  bool invaders;
};
inline ArmyList DefendersOf(tagTer* t) { return ArmyList{t, false}; }
inline ArmyList InvadersOf(tagTer* t) { return ArmyList{t, true}; }
// The first unit of the list, or null.
tagArmy* ListHead(ArmyList list);

// Zeroes all 560 records and links them, in array order, into the free list.
void InitArmyArray();
// After a load or a state transfer has filled the pool: every free record (zeroed) joins the
// free list in array order, then the list is validated.
void FixupArmyArray();
// Repairs the free list when its head is not a free record of the pool. notUsed is a caller's tag.
void ValidateArmyArray(int notUsed);
// Takes the head of the free list and puts it at the head of list. Null when fewer than two
// records are free (the last one is never handed out) or the free list is broken.
tagArmy* AllocArmy(ArmyList list);
// Unlinks army from list, zeroes it and gives it back to the free list. army must be in list.
void DeleteArmy(tagArmy* army, ArmyList list);
// Moves army from srcList to the head of dstList and makes dst its territory; the same list for
// both changes nothing at all. army must be in srcList. Returns 1.
int ReLinkArmy(tagArmy* army, tagTer* dst, ArmyList srcList, ArmyList dstList);
// 1 when army is in list.
int IsArmyInList(const tagArmy* army, ArmyList list);
// Free records that AllocArmy could still hand out.
int ArmiesLeftToAllocate();

// --- units ------------------------------------------------------------------------------------

// Creates a unit of type for seat who in t with identifier gid. Returns it, or null when the
// arguments name no seat (0..6), unit type (1..38) or real territory, t has no room for it, or
// the pool is exhausted. A new siege cruiser or siege missile pairs itself (cargo[0] both ways)
// with the first unpaired unit of the other kind of the same seat in t, by ascending identifier;
// a cruiser that finds none has its missile created by the master's command. Callers never
// pair them again.
tagArmy* CreateUnit(tagTer* t, int who, int type, int16_t gid);
// Removes a unit and everything it carries: a transport's or siege cruiser's cargo goes with it,
// a unit aboard something leaves it first. A free record is left alone.
void DeleteUnit(tagArmy* army);
// Executor of the disband command: a colonizer's people rejoin its territory (not at sea without
// a platform), half the price comes back (credits to the owner, materials to the territory), and
// the unit is deleted. Anything but a used record of the pool is ignored.
void _DisbandUnit(tagArmy* army);
// 1 when a unit of type may be added to t's defenders: a missile base for missiles, a transport
// with a free slot for a ground unit at sea, no ships on land, and the stacking limits.
int RoomForUnit(tagTer* t, int type);

// When t has no room for a unit of type, deletes t's first defender of the same stacking
// category (after taking it out of its task force).
void MakeRoomForUnit(tagTer* t, int type);
// 1 when t's sea manipulation threatens the type: sinking for all but flying types and
// submarines, downing for flying types.
int DangerForUnit(tagTer* t, int type);

// army itself when it is a used record of the pool (on a record boundary, type set), else null.
// Executors check the units a command names with it.
tagArmy* LiveUnit(tagArmy* army);
// Which list of its current territory holds army: 1 with *list set, 0 when neither does.
int ListOfUnit(tagArmy* army, ArmyList* list);

// --- transports -------------------------------------------------------------------------------

// The same among the transports of one computer-player task force (aiAssignment): the query the
// computer players use to keep a task force's cargo together. Rules never call it.
tagArmy* FindTaskForceTransport(tagArmy* army, int aiAssignment);
// Index of the first free cargo slot of a sea transport, -1 when it is full.
int FindCargoSlot(const tagArmy* ship);
// 1 when a is in the ship's cargo.
int FindArmyOnboard(const tagArmy* ship, const tagArmy* a);
// Puts a ground unit aboard the first transport of its list with room; 1 when it is aboard.
// A transport must exist (RoomForUnit).
int Embark(tagArmy* army);
// Takes the unit off the transport in its cargo[0] and clears the link; 1. It must be aboard.
int Debark(tagArmy* army);
// ReLinkArmy for every unit in the ship's cargo slots.
void MoveShipCargo(tagArmy* ship, tagTer* dst, ArmyList srcList, ArmyList dstList);
