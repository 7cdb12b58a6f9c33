// Definitions and start values of the global game state.
#include "engine/state/globals.h"
#include "platform/state_reset.h"

#include <cstring>

namespace {

// A technology row with its constant columns; the per-seat state starts empty.
constexpr TECH Tech(const char* name, int16_t level, int16_t cost, int16_t r0, int16_t r1,
                    int16_t r2, int32_t dialogID, int16_t alignment, int16_t x, int16_t y) {
  // Value-initialising zeroes the columns that no argument sets, among them whoKnows, whoCanBuild,
  // displayIndex and amountInvested. RestoreStartValues clears those same four, so a reset row
  // matches a freshly built one.
  TECH t{};
  t.name = name;
  t.dialogID = dialogID;
  t.techDescript = "Huh?";
  t.level = level;
  t.cost = cost;
  t.requires_[0] = r0;
  t.requires_[1] = r1;
  t.requires_[2] = r2;
  // Rows name at most three prerequisites, as Transporters does, so the fourth entry stays 0.
  // Unused entries hold 0, the number of the "Nothing" row.
  t.requires_[3] = 0;
  t.alignment = alignment;
  t.x = x;
  t.y = y;
  return t;
}

// The planet settings a program starts with.
constexpr WORLD kStartWorld = {
    .randSeed1 = 0x12345678,
    .randSeed2 = 0x12345678,
    .numTerritories = 0,
    .w = 25,
    .h = 25,
    .color = 0,
    .percentTerrain = {30, 25, 15, 10, 20, 0},
    .terSize = 12,
};

}  // namespace

// constinit makes the compiler reject a start value that would need code at startup. These tables
// are therefore ready before any dynamic initialiser in the program runs, whatever the order of
// the source files.
constinit PLAYER player[NUM_SEATS] = {};
// Indexed directly by territory number. Record 0 stays unused so that 0 can mean no territory;
// ResolveTerritory accepts 1 to 111.
constinit tagTer territory[NUM_TERRITORY_RECORDS] = {};
// The storage is 40 by 40 even though the start planet is 25 by 25. TilePool views it as one run
// of 1600 tiles, where worldMap[2][5] is element 2 * 40 + 5 = 85, so positions in that run do not
// depend on world.w.
constinit TILE worldMap[MAX_WORLD_SIZE][MAX_WORLD_SIZE] = {};
// numTerritories starts at 0, so LastTerritoryNumber returns 0 until a planet is built or loaded.
constinit WORLD world = kStartWorld;
constinit tagBuilding building[BUILDING_POOL_SIZE] = {};
constinit tagArmy armies[ARMY_POOL_SIZE] = {};

// A row's position is its technology number, which the prerequisite constants refer to, so rows
// cannot be reordered or inserted without changing those constants. Each prerequisite has a lower
// level than its row, though not always the next lower: Sub-Space Scanner, level 5, needs only the
// level 3 ENERGY_DEFENSE. dialogID is a separate numbering: Flak is row 6 but has 14.
constinit TECH technology[TECHNOLOGY_COUNT] = {
    Tech("Nothing", 0, 0, 0, 0, 0, 0, 1, 0, 0),
    Tech("Advanced Medicine", 1, 50, 0, 0, 0, 2, 1, 85, 63),
    Tech("Metallurgy", 1, 50, 0, 0, 0, 3, 1, 85, 159),
    Tech("Nuclear Fusion", 1, 50, 0, 0, 0, 4, 1, 85, 264),
    Tech("Electronics", 1, 50, 0, 0, 0, 5, 1, 85, 369),
    Tech("Shockwave Projector", 2, 100, ADVANCED_MEDICINE, 0, 0, 6, 1, 372, 3),
    Tech("Flak", 2, 100, NUCLEAR_FUSION, 0, 0, 14, 1, 372, 306),
    Tech("Fusion Cannon", 2, 100, METALLURGY, NUCLEAR_FUSION, 0, 12, 1, 372, 231),
    Tech("Automation", 2, 100, METALLURGY, 0, 0, 9, -1, 434, 111),
    Tech("Cloning", 2, 100, ADVANCED_MEDICINE, 0, 0, 7, -1, 434, 42),
    Tech("Surface to Air Missiles", 2, 100, ELECTRONIC_TECH, 0, 0, 15, -1, 434, 421),
    Tech("Synthetic Fertilizer", 2, 100, ADVANCED_MEDICINE, METALLURGY, 0, 8, 1, 372, 79),
    Tech("Neutrionic Fuel", 2, 100, NUCLEAR_FUSION, 0, 0, 13, -1, 434, 270),
    Tech("Hoverway", 2, 100, METALLURGY, 0, 0, 10, 1, 372, 155),
    Tech("Chaos Computers", 2, 100, NUCLEAR_FUSION, ELECTRONIC_TECH, 0, 16, -1, 434, 345),
    Tech("Rocketry", 2, 100, ELECTRONIC_TECH, 0, 0, 17, 1, 372, 383),
    Tech("Molecular Bonding", 2, 100, METALLURGY, 0, 0, 11, -1, 434, 194),
    Tech("Zero Friction Hulls", 3, 250, SHOCKWAVE_PROJECTOR, CLONING, 0, 18, -1, 803, 14),
    Tech("Underwater Tracking", 3, 250, SYNTHETIC_FERTILIZER, AUTOMATION, 0, 19, 1, 740, 62),
    Tech("Advanced Structures", 3, 250, HOVERWAY, MOLECULAR_BONDING, 0, 20, -1, 803, 111),
    Tech("Endurium Mining", 3, 250, FUSION_CANNON, NEUTRIONIC_FUEL, 0, 21, 1, 740, 160),
    Tech("Starflare Bombs", 3, 250, NEUTRIONIC_FUEL, FLAK, 0, 22, -1, 803, 212),
    Tech("Anti-Matter Containment", 3, 250, FLAK, CHAOS_COMPUTERS, 0, 23, 1, 740, 265),
    Tech("Targetting Computers", 3, 250, CHAOS_COMPUTERS, ROCKETRY, 0, 24, -1, 803, 317),
    Tech("Proximity Detectors", 3, 250, ROCKETRY, SURFACE_AIR_MISSILES, 0, 25, 1, 740, 368),
    Tech("Energy Deflectors", 3, 250, SURFACE_AIR_MISSILES, 0, 0, 26, -1, 803, 421),
    Tech("Ion Weapons", 4, 500, ZERO_FRICTION_HULLS, 0, 0, 27, 1, 1100, 63),
    Tech("Power Cells", 4, 500, UNDERWATER_TRACKING, ADVANCED_STRUCTURES, 0, 28, -1, 1163, 111),
    Tech("Anti-Matter Rifles", 4, 500, ADVANCED_STRUCTURES, ENDURIUM_TECH, 0, 29, 1, 1100, 160),
    Tech("Triidium Processing", 4, 500, ENDURIUM_TECH, 0, 0, 30, -1, 1163, 208),
    Tech("Cortex Scanner", 4, 500, ANTI_MATTER_CONTAINMENT, TARGETTING_COMPUTERS, 0, 31, -1, 1163,
         317),
    Tech("Orbital Surveillance", 4, 500, TARGETTING_COMPUTERS, PROXIMITY_DETECTORS, 0, 32, 1, 1100,
         368),
    Tech("Psi Helmet", 4, 500, STARFLARE_BOMB, ANTI_MATTER_CONTAINMENT, 0, 33, 1, 1100, 265),
    Tech("Native Languages", 5, 1000, IONIC_WEAPONS, 0, 0, 34, -1, 1522, 14),
    Tech("Vortex Emitters", 5, 1000, IONIC_WEAPONS, POWER_CELLS, 0, 35, 1, 1459, 63),
    Tech("Food Replication", 5, 1000, POWER_CELLS, ANTI_MATTER_RIFLE, 0, 36, -1, 1522, 112),
    Tech("Disruptor Beams", 5, 1000, TRIIDIUM_TECH, 0, 0, 37, -1, 1522, 213),
    Tech("Anti-Matter Deflectors", 5, 1000, CORTEX_SCANNER, ORBITAL_SURVEILLANCE_SYSTEMS, 0, 38, 1,
         1459, 368),
    Tech("Metal Replication", 5, 1000, TRIIDIUM_TECH, PSI_HELMET, 0, 39, 1, 1459, 265),
    Tech("Cloaking", 5, 1000, PSI_HELMET, CORTEX_SCANNER, 0, 41, -1, 1522, 328),
    Tech("Assault Armor", 5, 1000, ANTI_MATTER_RIFLE, 0, 0, 42, 1, 1459, 160),
    Tech("Sub-Space Scanner", 5, 1000, ENERGY_DEFENSE, 0, 0, 40, -1, 1522, 428),
    Tech("Mesotronic Generators", 6, 2000, NATIVE_LANGUAGES, VORTEX_EMITTERS, 0, 43, 1, 1840, 63),
    Tech("Advanced Cloaking", 6, 2000, FOOD_REPLICATION, ASSAULT_ARMOR, 0, 44, 1, 1840, 160),
    Tech("Anti-Matter Beams", 6, 2000, DISRUPTOR_BEAM, SUB_SPACE_SCANNER, 0, 45, 1, 1840, 264),
    Tech("Uncloaking", 6, 2000, SUB_SPACE_SCANNER, 0, 0, 46, 1, 1840, 369),
    Tech("Transporters", 7, 5000, ADVANCED_CLOAKING, ANTI_MATTER_BEAM, UNCLOAKING, 47, 1, 2166,
         212),
    Tech("Time Dilation", 8, 5000, 0, 0, 0, 48, 1, 2448, 212),
};

constinit SCORE_STRUCT ScoreArray[NUM_SEATS] = {};
constinit RND_EVENT randomEvent[RANDOM_EVENT_SLOTS] = {};
constinit int16_t ability[ABILITY_ROWS][NUM_SEATS] = {};
constinit int8_t chSkillLevel[NUM_SEATS] = {};
// Entries point into territory, so they are process-local and lose their meaning when the
// territories are cleared.
constinit DEMOLISHED_SHRINE DemolishedShrines[MAX_DEMOLISHED_SHRINES] = {};
constinit int32_t numDemolishedShrine = 0;
constinit int32_t armySortOrder[ARMY_POOL_SIZE] = {};
constinit int32_t buildingSortOrder[BUILDING_POOL_SIZE] = {};

// The game and rule variables with their start values. One list defines them and puts them
// back, so a reset cannot drift from what the program starts with.
#define KESTRANE_GAME_VARIABLES(X)             \
  X(int32_t, gameTurn, 0)                      \
  X(int32_t, gameSeed, 0)                      \
  X(int32_t, numPlayers, 3)                    \
  X(int32_t, citiesToWin, 5)                   \
  X(int32_t, numShrinesToWin, 2)               \
  X(int32_t, numTurnsToWin, 3)                 \
  X(int8_t, gameVictoryType, MANIFEST_DESTINY) \
  X(int32_t, allowAlliances, 1)                \
  X(int32_t, eventsOn, 0)                      \
  X(int32_t, fastProduction, 0)                \
  X(int32_t, computerSkill, 2)                 \
  X(int32_t, abilityType, STANDARD_ABILITY)    \
  X(int32_t, fUseWorldSpecificResources, 1)    \
  X(int32_t, randomEventFlags, 0)              \
  X(int32_t, autoTimer, 0)                     \
  X(int32_t, autoTimerClock, 30)               \
  X(int32_t, lastPlayerTimer, 0)               \
  X(int32_t, lastPlayerClock, 60)              \
  X(int32_t, CampaignGameNumber, 0)            \
  X(int32_t, fCampaignFeaturesFlags, 0)        \
  X(int8_t, fOriginalPlayers, 0)               \
  X(int32_t, localHumanPlayer, 0)              \
  X(PLAYER*, human, &player[0])                \
  X(int32_t, gameMaster, 0)                    \
  X(int32_t, netType, 0)                       \
  X(int32_t, netGameStarted, 0)                \
  X(int32_t, numLoggedPlayers, 0)              \
  X(int32_t, gameOver, 0)                      \
  X(int32_t, sessionDone, 0)                   \
  X(int32_t, skipGameSetup, 0)                 \
  X(int8_t, worldGen, 0)                       \
  X(int32_t, inGame, 0)                        \
  X(DIALOG_TYPE, curDialog, DLG_NONE)

// Turns a list entry into a definition: X(int32_t, numPlayers, 3) becomes constinit int32_t
// numPlayers = 3. Each start value must be a constant expression; the address &player[0] qualifies
// because player has static storage.
#define KESTRANE_DEFINE_VARIABLE(type, name, start) constinit type name = start;
// A new variable needs one entry in the list plus its extern line in globals.h; the reset then
// covers it without further code.
KESTRANE_GAME_VARIABLES(KESTRANE_DEFINE_VARIABLE)
#undef KESTRANE_DEFINE_VARIABLE

void ClearGameRecords() {
  // A zeroed seat has controller 0 and so counts as empty. sizeof covers the whole table only
  // because player is an array here, not a pointer.
  std::memset(player, 0, sizeof player);
  std::memset(worldMap, 0, sizeof worldMap);
  std::memset(randomEvent, 0, sizeof randomEvent);
  std::memset(territory, 0, sizeof territory);
  // Type 0 marks every record free, but the next and previous links are wiped as well, so the free
  // and used lists have to be rebuilt afterwards. The armies pool is not touched here.
  std::memset(building, 0, sizeof building);
  std::memset(chSkillLevel, 0, sizeof chSkillLevel);
  std::memset(ability, 0, sizeof ability);
  std::memset(DemolishedShrines, 0, sizeof DemolishedShrines);
  std::memset(ScoreArray, 0, sizeof ScoreArray);
  // Reset together with the table, so no count remains for entries whose territory pointers are
  // now null.
  numDemolishedShrine = 0;
  CampaignGameNumber = 0;
  fCampaignFeaturesFlags = 0;
  fOriginalPlayers = 0;
}

// Goes further than ClearGameRecords, which leaves the planet settings, technology progress and
// most rule options as they are. Here those are lost too: numPlayers, for example, returns to 3.
// The records are cleared first and the variable list is applied last, so the list has the final
// say on values that both steps set.
void RestoreStartValues() {
  ClearGameRecords();
  std::memset(armies, 0, sizeof armies);
  std::memset(armySortOrder, 0, sizeof armySortOrder);
  std::memset(buildingSortOrder, 0, sizeof buildingSortOrder);
  // Uses the same constant as the definition, so size, terrain shares and random seeds all return
  // to their start values.
  world = kStartWorld;
  // Only the seats' columns of the technology table change during play.
  for (TECH& tech : technology) {
    // Names, costs, prerequisites and screen positions are left alone. Zeroing whole rows instead
    // would destroy them, since the table's initialiser does not run again.
    tech.whoKnows = 0;
    tech.whoCanBuild = 0;
    tech.displayIndex = 0;
    std::memset(tech.amountInvested, 0, sizeof tech.amountInvested);
  }
// The same list now expands to plain assignments. localHumanPlayer and human return together to 0
// and &player[0], which keeps the pointer in step with the seat number.
#define KESTRANE_RESTORE_VARIABLE(type, name, start) name = start;
  KESTRANE_GAME_VARIABLES(KESTRANE_RESTORE_VARIABLE)
#undef KESTRANE_RESTORE_VARIABLE
}

// Registers the full restore with the platform's state reset. The lambda captures nothing, so it
// depends only on the globals.
KESTRANE_STATE_RESET(kResetStartValues, [] {
  RestoreStartValues();
});
