// A generated planet for the map views: 20 by 20 or 40 by 40 tiles from a fixed seed with its
// picture (displayColor, displayHeight) and palette, four seats landed (seat 0 the local human),
// and on it everything the map layers draw:
//   - seat 0's home: own units of every stack kind (and a fort and a land mine, which show no
//     marker), three foreign races standing (seats 1 to 3), a foreign unit moved in from a
//     neighbour, a hidden foreign unit and a spying one; a port, an airport and a fuel depot;
//     stocks of every material; it is the active territory;
//   - a sea territory with seat 0's loaded transport and a destroyer;
//   - towns of 300, 1000, 2000 and 2500 people (seats 0 to 3's homes); seat 0's second territory
//     runs short of energy and has the plague; a shrine seat 0 has found; a minefield of seat 0;
//   - roads between seat 0's territories (the level follows SetLocalRoadLevel);
//   - one territory seat 0 has only seen (visibility 1), one highlighted;
//   - a battle: seat 0's units invading seat 1's home against its defenders (battle builder).
// MapFixtureSprites points the sprite rows the map views read at pictures of a sprite file it
// writes: road sheets, status icons, the resource legend, town, city-centre and banner pictures,
// colonists, unit pictures and experience marks.
//
// Nothing here uses the test framework, so fuzz targets and benchmarks may link it.
#pragma once
#include <cstdint>
#include <string>

struct tagArmy;

struct MapFixture {
  int side = 0;
  int home[4] = {};        // home territory of seats 0..3
  int second = 0;          // seat 0's second territory (short of energy, plague)
  int sea = 0;             // the sea territory with the loaded transport
  int movedFrom = 0;       // where the foreign unit that moved into seat 0's home started
  int seenOnly = 0;        // visibility 1 for seat 0
  int highlighted = 0;     // flags bit 2
  int shrine = 0;          // a shrine seat 0 has detected
  int mined = 0;           // seat 0's minefield
  int battle = 0;          // seat 1's home, invaded by seat 0
  tagArmy* transport = nullptr;  // seat 0's loaded transport
  tagArmy* movedIn = nullptr;    // seat 1's unit standing in seat 0's home, started in movedFrom
  tagArmy* hidden = nullptr;     // seat 2's hidden unit in seat 0's home
  tagArmy* spy = nullptr;        // seat 3's spying unit in seat 0's home
};

// Seeds of the two planets.
inline constexpr uint32_t kMapFixtureSeed20 = 20;
inline constexpr uint32_t kMapFixtureSeed40 = 40;

// Builds the planet of side 20 or 40 (any other side is taken as 20) and everything on it.
MapFixture BuildMapFixture(int side);

// Seat 0's road level: 0 knows neither road technology, 1 the first, 2 both.
void SetLocalRoadLevel(int level);

// Writes the sprite file into folder (which must exist) and points the map views' sprite rows at
// its frames, loaded and translated. False when the file cannot be written or read back.
bool MapFixtureSprites(const std::string& folder);
// The bright colour of race r's ramp (the race colour of the pictures).
int RaceColour(int race);
