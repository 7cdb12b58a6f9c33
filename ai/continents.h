// Continents: the connected land masses and sea areas of the planet, numbered when the world is
// created, and the computer players' static record of each.
#pragma once
#include <cstdint>

#include "ai/ai_services.h"
#include "engine/world/map.h"

// numContinents, SetContinents (areas beyond the 32 records keep 255), InitContinents (the
// records and the territories' adjacent-continent sets) and ResetSpecialAIFields: ai/ai_services.h.

// --- regions -------------------------------------------------------------------------------------

inline constexpr int MAX_REGIONS = 32;

// A connected group of one owner's land territories, rebuilt by every analysis.
struct AI_REGION {
  int16_t cNum;   // continent, -1 when unused
  int16_t rNum;   // its own index
  int16_t owner;  // -1 when unused
  int16_t nTer;
  int16_t tType[NUM_BASE_TERRAINS];  // territories per base terrain
  int16_t neuBorder;      // unowned land territories bordering it
  int16_t eBorder;        // bordering territories of other owners than the analysing seat
  int16_t whoEBorder;     // bit set of those owners
  int16_t bType[6];       // cleared; nothing fills it
  int16_t connections[7]; // every territory next to one of its territories
  int16_t totalBuildings;
  int16_t population;
  int16_t nBuildings[NUM_BUILDING_CLASSES];
  int16_t production[12];  // per material: new production of its territories
};

extern AI_REGION region[MAX_REGIONS];

// Numbers the owned land territories' regions into their analysis blocks (255 for none).
void SetTerritoryRegions(int pNum);
// Marks t and every owned land territory of t's owner connected to it with pNum's reach mark.
void FillRegion(tagTer* t, int pNum);
// Fills the region table from the territories, then their borders.
void AnalyzeRegions(int pNum);
// Border counts and neighbour sets of every region, as seen by pNum.
void AnalyzeRegionBorders(int pNum);

// --- presences and strengths --------------------------------------------------------------------

enum PRESENCE : int32_t {
  NO_PRESENCE = 0,
  ON_ADJACENT_LAND = 1,
  HAVE_PORT_TER = 2,
  HAVE_PORT = 3,
  HAVE_SHIP = 4,
  ON_CONTINENT = 5,
  SETTLED_CONTINENT = 6,
  HAVE_CITY = 7,
};
inline constexpr int NUM_PRESENCES = 8;
extern const char* const presenceString[NUM_PRESENCES];

// Every seat's presence on every continent, as whosViewpoint sees their territories.
void CalcContinentPresences(int pNum);
// Seat pNum's presence on continent cNum; stored in the continent record and returned.
int CalcContinentPresence(int cNum, int pNum, int whosViewpoint);
// Each continent's strongest opponent strengths for pNum (seats in play without a victory pact).
void SetContinentEnemyStrengths(int pNum);

// --- landing statistics ---------------------------------------------------------------------------

// GetContinentLandingStats: ai/ai_services.h.
// NumAdjacentLand: ai/ai_services.h.

// --- debug views (no caller in the game) ----------------------------------------------------------
// Each writes a number per territory into its debug field, dumps text to the debug sink and shows
// the numbers on the satellite map.

// Analyses the planet for seat, then shows its regions and the connection views of territory t.
void DebugContinents(int seat, int t);
// Region number + 1 per territory (0 for none) and a dump of every region in use.
void DebugRegions();
// Per territory: seat's largest spy counter there.
void DebugSpies(int seat);
// Per territory: seat's shrine knowledge + 1 (0 unknown, 1 none, 2 shrine).
void DebugShrines(int seat);
// The five connection views of territory t's continent, in order; the last one's marks stay.
// Each marked territory gets its continent + 2, or 2 for the views that mark territories.
void ShowConnectionsDebug(int t);
// Dumps t's analysis block.
void DebugActiveTerritory(int t);
// Dumps the record of t's continent with the presence names.
void DebugActiveContinent(int t);
// Draws the debug numbers over the satellite map and shows them.
void ShowDebugSatellite();
