// Hand-placed units for the unit, movement, visibility and end-of-turn tests: records are written
// straight into a territory's list, so the tests do not depend on the creation rules (room,
// missile bases, transports, pairing).
#pragma once
#include <cstdint>
#include <vector>

#include "support/fixture_world.h"

struct tagArmy;

// A unit of type for seat owner in territory tNum, at the head of its defenders (or invaders)
// list, with full move points, retreat 100, and start, current and home territory tNum.
// gid 0 takes one above the highest identifier in use. Null when the pool is exhausted.
tagArmy* PlaceUnitRecord(int tNum, int owner, int type, bool invader = false, int gid = 0);
// Links unit aboard carrier as the rules do: a transport's first free slot holds the unit and
// the unit's cargo[0] holds the carrier; a siege cruiser and its missile hold each other.
void PutAboard(tagArmy* unit, tagArmy* carrier);
// The unit in cargo slot of a, or null (the packed field read by value).
tagArmy* CargoSlot(const tagArmy* a, int slot);
// The territory whose lists hold the unit with identifier gid: +n for its defenders, -n for its
// invaders, 0 when no unit has that identifier.
int WhereIsUnit(int gid);
// The used record with identifier gid, or null.
tagArmy* UnitById(int gid);

// A world of the fixture territories 1..n as given, no units or buildings, seats 0..2 playing,
// every territory ready for its owner with no people: where unit moves are tried.
void BuildUnitChain(const std::vector<FixtureTerritory>& chain);
