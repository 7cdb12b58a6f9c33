// End-of-turn unit processing: conquests by the units left standing, planes out of fuel range,
// covert units into the right list, overstacking, renewed move points, repair and training
// missions, and the hidden shrines units find.
//
// ResetTurn runs ResetUnits and then FixOverstacking for every territory in number order; like
// every turn phase they run on every machine and draw only from the synchronised generator.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// 1 when the unit is on one of the covert missions.
int UnitSpying(const tagArmy* army);
// 1 when t's invaders hold a unit that fights: not covert, neither t's owner's nor a military
// ally's of the owner.
int CombatInvaders(const tagTer* t);
// 1 when who holds t on the surface: its own territory with a surface unit of who there, or no
// other seat's surface units beside who's and t unpeopled or who's.
int FriendlyGroundUnits(const tagTer* t, int who);
// Percent chance that a unit of type finds a hidden shrine in t.
int DetectsShrine(const tagTer* t, int type);
// A unit of type of seat who looks for t's hidden shrine, then for its artifact.
void CheckDiscovery(tagTer* t, int who, int type);
// Plane ranges: whichPlanesReach of every territory and seat, from the finished airports and
// fuel depots and the carriers at sea.
void MarkDepotRange(tagTer* t, int who);
void MarkPlaneRanges();
// Sets the Train mission when the unit may train; 1 when set.
int AssignDefaultMission(tagArmy* army);
void ResetUnits(tagTer* t);
// While one lives, the units renewed by ResetUnits take the training centers from one map, made
// at the first renewal that asks, in place of a map of their own. The one who opens it answers
// for no building being raised, finished, switched, paid for or pulled down meanwhile (the turn
// reset's pass over the territories moves, hands over and deletes units only). Scopes nest.
class TrainingCentersKept {
 public:
  TrainingCentersKept();
  ~TrainingCentersKept();
  TrainingCentersKept(const TrainingCentersKept&) = delete;
  TrainingCentersKept& operator=(const TrainingCentersKept&) = delete;
};
// kept counts the renewals that took the shared map; with check on, each of them also maps the
// centers afresh, and differed counts the maps that did not match.
struct TrainingCentersCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern TrainingCentersCheck trainingCentersCheck;
void FixOverstacking(tagTer* t);
// Experience level: 0 below 100 points, 1 from 100 to 400, 2 above 400.
int GetLevel(int experience);

// The pool indices of the units in use by ascending global identifier (ties by index) into
// order; their count.
int UsedUnitsByGlobalID(int* order);
