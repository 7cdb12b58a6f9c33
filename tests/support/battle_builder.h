// Battles set up by hand for the combat tests and the benchmark: a fixture planet of land (and
// sea) territories in a row, seats that play, and in one territory the chosen buildings,
// minefields, invaders and defenders. Records are written straight into the pools, so what a
// test fights does not depend on the construction or movement rules; the building pool's lists
// are rebuilt after every building, so the combat rules may delete what they destroy.
#pragma once
#include <cstdint>
#include <vector>

#include "support/fixture_world.h"

struct tagArmy;
struct tagBuilding;

// The planet: territories 1..n of chain (each beside the next), seats 0..seats-1 playing races
// 0..seats-1 with neutral abilities, skill level 2, every territory's queues ready. The unit
// and building pools are emptied first, so a test may build the world again. An empty chain
// gives three plains territories: 1 owned by seat 1 (the attackers' home), 2 owned by seat 0
// with 1000 people (the battle ground) and 3 nobody's.
void BuildBattleWorld(std::vector<FixtureTerritory> chain = {}, int seats = 2);

// A finished, switched-on building of type anchored at tile where (the bottom-left tile of a
// larger building) of territory tNum, with its tile marks, built by the territory owner's race.
// workers people in its first working slot (they turn into militia); laborToComplete above 0
// leaves it under construction. Null when the pool is full.
tagBuilding* PlaceBattleBuilding(int tNum, int type, int where, int workers = 0,
                                 int laborToComplete = 0);
// Seat's minefield in territory tNum (its bit of isMined).
void PlaceMinefield(int tNum, int seat);

// A unit that takes part in the battle.
struct BattleUnit {
  int type;
  int owner;
  int gid;               // global identifier; 0 takes one above the highest in use
  int orders = 0;        // battle orders
  int retreat = 100;     // percent of its defence it may lose before it leaves
  int from = 0;          // invaders: the territory it came from (start and home); 0 a neighbour
  int damage = 0;
  int experience = 0;
};

// The unit among territory tNum's invaders (or defenders). Null when the pool is full.
tagArmy* PlaceInvader(int tNum, const BattleUnit& unit);
tagArmy* PlaceDefender(int tNum, const BattleUnit& unit);

// A settlement filled with buildings for the long battles: every tile of territory tNum that
// is free gets a building (housing, farms, factories, power, forts of every kind, a hospital,
// a bunker, a shrine, a city center), each with workers. Returns how many were placed.
int FillSettlement(int tNum, int workersEach = 2);
