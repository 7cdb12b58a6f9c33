// The global game state: seats, territories, map, planet, pools and rule variables.
// Every subsystem reads and writes these directly.
#pragma once
#include <cstdint>
#include <span>

#include "engine/state/records.h"

// Shrines demolished this turn; never leaves memory.
struct DEMOLISHED_SHRINE {
  int32_t pNum;  // demolisher
  tagTer* t;
};

// --- tables -------------------------------------------------------------------------------
extern PLAYER player[NUM_SEATS];
extern tagTer territory[NUM_TERRITORY_RECORDS];
extern TILE worldMap[MAX_WORLD_SIZE][MAX_WORLD_SIZE];
extern WORLD world;
extern tagBuilding building[BUILDING_POOL_SIZE];
extern tagArmy armies[ARMY_POOL_SIZE];
extern TECH technology[TECHNOLOGY_COUNT];
extern SCORE_STRUCT ScoreArray[NUM_SEATS];
extern RND_EVENT randomEvent[RANDOM_EVENT_SLOTS];
extern int16_t ability[ABILITY_ROWS][NUM_SEATS];
extern int8_t chSkillLevel[NUM_SEATS];
extern DEMOLISHED_SHRINE DemolishedShrines[MAX_DEMOLISHED_SHRINES];
extern int32_t numDemolishedShrine;
extern int32_t armySortOrder[ARMY_POOL_SIZE];
extern int32_t buildingSortOrder[BUILDING_POOL_SIZE];

// --- game and rule variables ----------------------------------------------------------------
extern int32_t gameTurn;
extern int32_t gameSeed;
extern int32_t numPlayers;
extern int32_t citiesToWin;
extern int32_t numShrinesToWin;
extern int32_t numTurnsToWin;
extern int8_t gameVictoryType;       // VICTORY_CONDITIONS
extern int32_t allowAlliances;
extern int32_t eventsOn;
extern int32_t fastProduction;
extern int32_t computerSkill;
extern int32_t abilityType;          // ABILITY_OPTIONS
extern int32_t fUseWorldSpecificResources;
extern int32_t randomEventFlags;     // bit 0: satellites blinded
extern int32_t autoTimer;
extern int32_t autoTimerClock;
extern int32_t lastPlayerTimer;
extern int32_t lastPlayerClock;
extern int32_t CampaignGameNumber;
extern int32_t fCampaignFeaturesFlags;
extern int8_t fOriginalPlayers;      // seat mask
extern int32_t localHumanPlayer;
extern PLAYER* human;                // &player[localHumanPlayer]
extern int32_t gameMaster;
extern int32_t netType;
extern int32_t netGameStarted;
extern int32_t numLoggedPlayers;
extern int32_t gameOver;
extern int32_t sessionDone;
extern int32_t skipGameSetup;
extern int8_t worldGen;
extern int32_t inGame;
extern DIALOG_TYPE curDialog;

// --- resets ---------------------------------------------------------------------------------

// Empties the records and counters of one game: seats, territories, the map, buildings, random
// events, skill levels, abilities, demolished shrines, scores, the campaign fields. The pools
// that records link into (research and production queues, the building lists) are their
// modules' to release and relink.
void ClearGameRecords();
// Puts every table and variable of this header back to the value the program starts with,
// options included.
void RestoreStartValues();

// --- references into the global pools -------------------------------------------------------

inline std::span<tagArmy> ArmyPool() { return std::span<tagArmy>(armies); }
inline std::span<tagBuilding> BuildingPool() { return std::span<tagBuilding>(building); }
inline std::span<TILE> TilePool() {
  return std::span<TILE>(&worldMap[0][0], MAX_WORLD_SIZE * MAX_WORLD_SIZE);
}

inline tagArmy* ResolveArmy(ArmyRef r) { return ResolveRef(r, ArmyPool()); }
inline ArmyRef ArmyRefOf(const tagArmy* a) { return RefOf(a, ArmyPool()); }

inline tagBuilding* ResolveBuilding(BuildingRef r) { return ResolveRef(r, BuildingPool()); }
inline BuildingRef BuildingRefOf(const tagBuilding* b) { return RefOf(b, BuildingPool()); }

inline TILE* ResolveTile(TileRef r) { return ResolveRef(r, TilePool()); }
inline TileRef TileRefOf(const TILE* tile) { return RefOf(tile, TilePool()); }

// Territory numbers 1..111 resolve; 0 and anything beyond the table give nullptr.
inline tagTer* ResolveTerritory(TerRef r) {
  if (r.value == 0 || r.value >= static_cast<uint32_t>(NUM_TERRITORY_RECORDS)) return nullptr;
  return &territory[r.value];
}
// Record 0 is never a territory, so it has no reference either.
inline TerRef TerRefOf(const tagTer* t) {
  const int32_t index = RefIndex(RefOf(t, std::span<tagTer>(territory)));
  return TerRefFromNumber(index > 0 ? index : 0);
}

// The highest territory number a loop over the planet visits: numTerritories, kept to the
// records there are whatever a file or a half-built world left in it.
inline int LastTerritoryNumber() {
  const int n = world.numTerritories;
  return n < 0 ? 0 : (n > MAX_TERRITORY_NUMBER ? MAX_TERRITORY_NUMBER : n);
}
