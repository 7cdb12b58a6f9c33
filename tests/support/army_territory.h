// A territory full of units for the army screen, its fuzz target and its benchmarks, placed into a
// world already built (seats 0 and 1 playing, seat 0 the local player):
//   - seat 0's own: a transport carrying three units and one carrying one, a siege cruiser with
//     its missile aboard and one without, twelve troopers, an artillery unit, a bomber, and a
//     missile whose cruiser stands in another territory;
//   - seat 1's: one unit seen standing there, one spying (not seen), one that went under cover at
//     the turn's start and has since lost its mission (still not seen this turn) and one that
//     moved in from another territory (seen where it started, not here).
// Units are placed in the order above, so they hold ascending records of the pool.
//
// Nothing here uses the test framework, so fuzz targets and benchmarks may link it.
#pragma once
#include <vector>

struct tagArmy;

struct ArmyTerritory {
  int ter = 0;        // the territory of the units
  int elsewhere = 0;  // where the away missile's cruiser stands
  int movedFrom = 0;  // where the moved-in unit started
  tagArmy* armedCruiser = nullptr;
  tagArmy* missile = nullptr;  // aboard armedCruiser
  tagArmy* bareCruiser = nullptr;
  tagArmy* fullTransport = nullptr;
  std::vector<tagArmy*> fullCargo;  // three
  tagArmy* oneTransport = nullptr;
  tagArmy* oneCargo = nullptr;
  std::vector<tagArmy*> troopers;   // twelve
  tagArmy* artillery = nullptr;
  tagArmy* bomber = nullptr;
  tagArmy* awayMissile = nullptr;
  tagArmy* awayCruiser = nullptr;   // in `elsewhere`, awayMissile aboard
  tagArmy* foreign = nullptr;       // seat 1's, seen
  tagArmy* spy = nullptr;           // seat 1's, spying
  tagArmy* undercover = nullptr;    // seat 1's, under cover since the turn's start, no mission now
  tagArmy* movedIn = nullptr;       // seat 1's, started in movedFrom
};

// Places the units. ter and elsewhere are distinct real territories, movedFrom another one; ter's
// details are made visible to seat 0. Members stay null when the pool runs out.
ArmyTerritory PlaceArmyTerritory(int ter, int elsewhere, int movedFrom);
