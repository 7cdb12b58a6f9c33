/*
 * Constant tables that describe the buildings and order the settlement tiles; there is no code
 * here. The stats and the building costs share one index, the building number noted at each row,
 * so a building must be added, removed or moved in both. Building 15, for example, needs 200
 * labour by its stats row and 250 credits, 20 energy, 150 metal and 20 electronics by its cost
 * row. Initialisers are matched by position, so a changed field order shifts values silently
 * wherever the types still convert. Rows with a queue type list their units first, pad with
 * NO_UNIT and hold BUILD_UNITS in task slot 4.
 */
#include "engine/economy/building_tables.h"

#include "engine/economy/labour.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"

// Fields: name, critterType, icon, buildingClass, maxLabor, size, laborToBuild, energyUpkeep,
// efficiency, tasks (slot 0 is left for construction or upgrade), unitsProd, techPre, toughness,
// queueType, dialogSoundID.
const BUILD_STATS buildingStats[TOTAL_BUILDINGS] = {
    // 0 NO_BUILDING
    {"No Building", 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 0, NO_QUEUE, 0},
    // 1 HOUSING
    {"Housing", 77, 40, 17, 5, 1, 10, 0, {100, 0, 0, 0, 0},
     {0, HOUSE_PEOPLE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 10, NO_QUEUE, 29},
    // 2 HOUSING2
    {"Apartment Complex", 84, 41, 17, 10, 1, 50, 0, {100, 0, 0, 0, 0},
     {0, HOUSE_PEOPLE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 30},
    // 3 HOUSING3
    {"Luxury Housing", 91, 42, 17, 15, 1, 100, 0, {100, 0, 0, 0, 0},
     {0, HOUSE_PEOPLE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 30, NO_QUEUE, 31},
    // 4 CLONING_CENTER
    {"Cloning Center", 22, 63, 13, 4, 1, 500, 25, {100, 200, 0, 0, 0},
     {0, CLONE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     CLONING, 30, NO_QUEUE, 5},
    // 5 FARMBLDG1
    {"Farm", 50, 14, 1, 8, 2, 75, 0, {100, 100, 100, 0, 0},
     {0, GROW_FOOD, MAKE_WOOD, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 15, NO_QUEUE, 16},
    // 6 FARMBLDG2
    {"Hydroponic Farm", 51, 15, 1, 6, 2, 150, 2, {100, 120, 150, 0, 0},
     {0, GROW_FOOD, MAKE_WOOD, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     SYNTHETIC_FERTILIZER, 20, NO_QUEUE, 17},
    // 7 FARMBLDG3
    {"Food Replicator", 52, 16, 1, 4, 1, 250, 10, {100, 160, 200, 0, 0},
     {0, GROW_FOOD, MAKE_WOOD, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     FOOD_REPLICATION, 25, NO_QUEUE, 18},
    // 8 MINEBLDG1
    {"Surface Mine", 56, 27, 2, 5, 2, 100, 0, {100, 100, 100, 0, 0},
     {0, MINE_IRON, MINE_ENDURIUM, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 24},
    // 9 MINEBLDG2
    {"Mantle Drill", 57, 28, 2, 4, 1, 200, 5, {100, 125, 120, 0, 0},
     {0, MINE_IRON, MINE_ENDURIUM, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     MOLECULAR_BONDING, 30, NO_QUEUE, 25},
    // 10 MINEBLDG3
    {"Sub Space Magnet", 58, 29, 2, 3, 1, 350, 10, {100, 150, 160, 0, 0},
     {0, MINE_IRON, MINE_ENDURIUM, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     SUB_SPACE_SCANNER, 40, NO_QUEUE, 26},
    // 11 POWER1
    {"Nuclear Plant", 61, 32, 3, 5, 1, 50, 0, {100, 100, 2, 0, 0},
     {0, MAKE_ENERGY, BUILD_PODS, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 10},
    // 12 POWER2
    {"Fusion Plant", 62, 33, 3, 4, 1, 150, 0, {100, 150, 5, 0, 0},
     {0, MAKE_ENERGY, BUILD_PODS, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NUCLEAR_FUSION, 30, NO_QUEUE, 11},
    // 13 POWER3
    {"Anti Matter Plant", 63, 34, 3, 3, 1, 250, 0, {100, 300, 10, 0, 0},
     {0, MAKE_ENERGY, BUILD_PODS, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ANTI_MATTER_CONTAINMENT, 40, NO_QUEUE, 12},
    // 14 FACTORY1
    {"Factory", 49, 13, 4, 8, 2, 100, 2, {100, 20, 10, 10, 20},
     {0, TRADE, BUILD_STEEL, BUILD_TRIIDIUM, BUILD_UNITS},
     {INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, ARTILLERY1,
      ARTILLERY2, ARTILLERY3, ARTILLERY4, NO_UNIT, NO_UNIT},
     NO_TECH, 30, LAND_QUEUE, 13},
    // 15 FACTORY2
    {"Automated Factory", 47, 11, 4, 6, 1, 200, 5, {100, 40, 15, 15, 50},
     {0, TRADE, BUILD_STEEL, BUILD_TRIIDIUM, BUILD_UNITS},
     {INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, ARTILLERY1,
      ARTILLERY2, ARTILLERY3, ARTILLERY4, NO_UNIT, NO_UNIT},
     AUTOMATION, 40, LAND_QUEUE, 14},
    // 16 FACTORY3
    {"Replication Station", 48, 12, 4, 3, 1, 300, 25, {100, 80, 25, 40, 200},
     {0, TRADE, BUILD_STEEL, BUILD_TRIIDIUM, BUILD_UNITS},
     {INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, ARTILLERY1,
      ARTILLERY2, ARTILLERY3, ARTILLERY4, NO_UNIT, NO_UNIT},
     METAL_REPLICATION, 60, LAND_QUEUE, 15},
    // 17 HOSPITAL
    {"Hospital", 23, 65, 14, 3, 1, 200, 2, {100, 25, 0, 0, 30},
     {0, HEAL_MILITIA, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ADVANCED_MEDICINE, 30, NO_QUEUE, 20},
    // 18 RESEARCH1
    {"University", 69, 39, 5, 4, 2, 100, 10, {100, 25, 5, 0, 0},
     {0, RESEARCH_TECH, BUILD_ELEC, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 34},
    // 19 RESEARCH2
    {"Tech Lab", 67, 37, 5, 4, 1, 200, 20, {100, 50, 10, 0, 0},
     {0, RESEARCH_TECH, BUILD_ELEC, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     CHAOS_COMPUTERS, 30, NO_QUEUE, 35},
    // 20 RESEARCH3
    {"Collective Tech Lab", 68, 38, 5, 3, 1, 300, 40, {100, 100, 15, 0, 0},
     {0, RESEARCH_TECH, BUILD_ELEC, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     CORTEX_SCANNER, 40, NO_QUEUE, 36},
    // 21 CULTURE1
    {"Cultural Center", 44, 2, 6, 5, 1, 100, 0, {100, 10, 0, 0, 0},
     {0, CULTURE_PEOPLE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 7},
    // 22 CULTURE2
    {"Museum", 45, 3, 6, 3, 1, 250, 10, {100, 15, 0, 0, 0},
     {0, CULTURE_PEOPLE, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 30, NO_QUEUE, 8},
    // 23 CULTURE3
    {"Art Complex", 98, 4, 3, 4, 2, 250, 0, {100, 50, 0, 0, 0},
     {0, CREATE_ART, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ENDURIUM_TECH, 40, NO_QUEUE, 2},
    // 24 PORTBLDG1
    {"Shipyard", 59, 30, 7, 8, 1, 150, 2, {100, 60, 0, 0, 25},
     {0, TRADE, 0, 0, BUILD_UNITS},
     {SHIP_TRANSPORT, SEA_COMMAND, AAV, FLAK_SHIP, DESTROYER,
      SUBMARINE, SHIP_BATTLESHIP, SHIP_CARRIER, SIEGE_CRUISER, SEA_COLONIZER},
     NO_TECH, 30, SEA_QUEUE, 21},
    // 25 PORTBLDG2
    {"Hydroport", 60, 31, 7, 6, 1, 250, 5, {100, 60, 0, 0, 75},
     {0, TRADE, 0, 0, BUILD_UNITS},
     {SHIP_TRANSPORT, SEA_COMMAND, AAV, FLAK_SHIP, DESTROYER,
      SUBMARINE, SHIP_BATTLESHIP, SHIP_CARRIER, SIEGE_CRUISER, SEA_COLONIZER},
     SHOCKWAVE_PROJECTOR, 50, SEA_QUEUE, 22},
    // 26 AIRPORT1
    {"Airport", 42, 0, 8, 8, 2, 200, 5, {100, 60, 0, 0, 25},
     {0, TRADE, 0, 0, BUILD_UNITS},
     {PLANE1, PLANE2, PLANE3, AIR_COMMAND, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, AIR_QUEUE, 0},
    // 27 AIRPORT2
    {"Military Airbase", 43, 1, 8, 6, 2, 300, 10, {100, 60, 0, 0, 75},
     {0, TRADE, 0, 0, BUILD_UNITS},
     {PLANE1, PLANE2, PLANE3, AIR_COMMAND, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NEUTRIONIC_FUEL, 35, AIR_QUEUE, 1},
    // 28 DEPOTBLDG
    {"Fuel Depot", 46, 61, 12, 0, 1, 50, 0, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NEUTRIONIC_FUEL, 10, NO_QUEUE, 9},
    // 29 FORTBLDG1
    {"Laser Defense", 53, 17, 18, 0, 1, 100, 2, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 15, NO_QUEUE, 19},
    // 30 FORTBLDG4
    {"Flak Launcher", 24, 64, 18, 0, 1, 150, 2, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     FLAK, 15, NO_QUEUE, 19},
    // 31 FORTBLDG2
    {"Energy Defense", 54, 18, 18, 0, 1, 150, 5, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ENERGY_DEFENSE, 30, NO_QUEUE, 19},
    // 32 FORTBLDG3
    {"Anti Matter Defense", 55, 19, 18, 0, 1, 200, 10, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ANTI_MATTER_DEFENSE, 45, NO_QUEUE, 19},
    // 33 MISSILEBLDG1
    {"Missile Base", 65, 35, 10, 4, 1, 100, 2, {100, 0, 0, 0, 50},
     {0, 0, 0, 0, BUILD_UNITS},
     {MISSILEUNIT1, MISSILEUNIT2, MISSILEUNIT3, NO_UNIT, NO_UNIT,
      NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ROCKETRY, 30, MISSILE_QUEUE, 27},
    // 34 MISSILEBLDG2
    {"AntiColony Assault Silo", 66, 36, 10, 2, 1, 200, 15, {100, 0, 0, 0, 100},
     {0, 0, 0, 0, BUILD_UNITS},
     {MISSILEUNIT1, MISSILEUNIT2, MISSILEUNIT3, NO_UNIT, NO_UNIT,
      NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ORBITAL_SURVEILLANCE_SYSTEMS, 40, MISSILE_QUEUE, 28},
    // 35 MILITARY_CENTER
    {"Military Training Center", 25, 66, 15, 5, 2, 250, 20, {100, 50, 0, 0, 0},
     {0, TRAIN_UNITS, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 40, NO_QUEUE, 33},
    // 36 BUNKER
    {"Bunker", 26, 67, 19, 0, 1, 200, 0, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ADVANCED_STRUCTURES, 75, NO_QUEUE, 3},
    // 37 GOVERNMENT
    {"City Center", 70, 20, 9, 8, 2, 600, 0, {100, 50, 15, 0, 25},
     {0, TRADE, CULTURE_PEOPLE, 0, BUILD_UNITS},
     {COLONIZER, SCOUT, MEDIC, GENERAL, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 40, SPECIAL_QUEUE, 4},
    // 38 SEA_PLATFORM
    {"Sea Platform", 27, 75, 20, 0, 5, 0, 0, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ADVANCED_STRUCTURES, 1, NO_QUEUE, 30},
    // 39 SEA_HOUSING
    {"SeaHab", 28, 75, 17, 15, 1, 0, 0, {100, 0, 100, 40, 0},
     {0, HOUSE_PEOPLE, TRADE, CULTURE_PEOPLE, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 60, NO_QUEUE, 30},
    // 40 SEA_FORT_BLDG
    {"Torpedo Fort", 35, 71, 18, 0, 1, 150, 2, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 30, NO_QUEUE, 19},
    // 41 SEA_FARM
    {"Kelp Farm", 39, 70, 1, 4, 1, 150, 1, {100, 125, 0, 0, 0},
     {0, GROW_FOOD, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 10, NO_QUEUE, 23},
    // 42 SEA_POWER
    {"Tidal Energy Plant", 36, 72, 3, 3, 1, 150, 0, {100, 150, 10, 0, 0},
     {0, MAKE_ENERGY, BUILD_PODS, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 20, NO_QUEUE, 38},
    // 43 SEA_TVG_BLDG
    {"Tidal Vortex Generator", 37, 73, 16, 0, 1, 150, 10, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     VORTEX_EMITTERS, 20, NO_QUEUE, 37},
    // 44 SEA_WCS_BLDG
    {"Weather Control Station", 38, 74, 16, 0, 1, 300, 20, {100, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     ELECTROSTATIC_GENERATORS, 25, NO_QUEUE, 39},
    // 45 SHRINE
    {"Native Shrine", 64, 62, 11, 4, 2, 100, 0, {100, 20, 30, 0, 0},
     {0, CULTURE_PEOPLE, RESEARCH_TECH, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 40, NO_QUEUE, 32},
    // 46 HIDDEN_SHRINE
    {"Hidden Shrine", 40, 68, 11, 3, 1, 100, 0, {100, 100, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 40, NO_QUEUE, 32},
    // 47 SEA_SHRINE
    {"Sea Shrine", 41, 69, 11, 3, 1, 100, 0, {100, 100, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
     NO_TECH, 40, NO_QUEUE, 32},
};

// Columns in RESOURCES order: credits, food, energy, wood, iron (any metal), steel, endurium,
// triidium, electronics, anti-matter pods, art objects.
const int32_t buildingCostToBuild[TOTAL_BUILDINGS][TOTAL_MATERIALS] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {50, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},  // 1
    {100, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},  // 2
    {150, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},  // 3
    {250, 0, 5, 0, 50, 0, 0, 0, 5, 0, 0},  // 4
    {50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 5
    {100, 0, 0, 50, 50, 0, 0, 0, 0, 0, 0},  // 6
    {200, 0, 50, 100, 100, 0, 0, 0, 0, 0, 0},  // 7
    {100, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0},  // 8
    {200, 0, 0, 50, 10, 0, 0, 0, 0, 0, 0},  // 9
    {300, 0, 0, 100, 50, 0, 0, 0, 15, 0, 0},  // 10
    {100, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0},  // 11
    {200, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0},  // 12
    {400, 0, 25, 0, 200, 0, 0, 0, 20, 0, 0},  // 13
    {100, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0},  // 14
    {250, 0, 20, 0, 150, 0, 0, 0, 20, 0, 0},  // 15
    {550, 0, 50, 0, 325, 0, 0, 0, 40, 0, 0},  // 16
    {250, 0, 25, 0, 50, 0, 0, 0, 0, 0, 0},  // 17
    {100, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0},  // 18
    {200, 0, 0, 0, 100, 0, 0, 0, 5, 0, 0},  // 19
    {500, 0, 25, 0, 250, 0, 0, 0, 25, 0, 0},  // 20
    {75, 0, 0, 25, 10, 0, 0, 0, 0, 0, 0},  // 21
    {100, 0, 10, 25, 25, 0, 0, 0, 0, 0, 0},  // 22
    {200, 0, 15, 15, 25, 0, 0, 0, 0, 0, 0},  // 23
    {150, 0, 0, 0, 75, 0, 0, 0, 0, 0, 0},  // 24
    {250, 0, 20, 10, 250, 0, 0, 0, 10, 0, 0},  // 25
    {150, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0},  // 26
    {250, 0, 20, 10, 300, 0, 0, 0, 25, 0, 0},  // 27
    {50, 0, 20, 0, 25, 0, 0, 0, 0, 0, 0},  // 28
    {75, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0},  // 29
    {100, 0, 5, 0, 50, 0, 0, 0, 5, 0, 0},  // 30
    {100, 0, 5, 0, 50, 0, 0, 0, 0, 0, 0},  // 31
    {150, 0, 10, 0, 100, 0, 0, 0, 10, 10, 0},  // 32
    {100, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0},  // 33
    {250, 0, 25, 0, 150, 0, 0, 0, 10, 0, 0},  // 34
    {250, 0, 0, 50, 50, 0, 0, 0, 5, 0, 0},  // 35
    {200, 0, 0, 50, 50, 0, 0, 0, 0, 0, 0},  // 36
    {500, 0, 50, 0, 250, 0, 0, 0, 0, 0, 0},  // 37
    {500, 0, 50, 150, 200, 0, 0, 0, 0, 0, 0},  // 38
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 39
    {100, 0, 5, 0, 50, 0, 0, 0, 0, 0, 0},  // 40
    {100, 0, 0, 50, 50, 0, 0, 0, 0, 0, 0},  // 41
    {200, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0},  // 42
    {100, 0, 50, 50, 50, 0, 0, 0, 0, 0, 0},  // 43
    {200, 0, 100, 100, 125, 0, 0, 0, 0, 0, 0},  // 44
    {500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 45
    {300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 46
    {300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 47
};

// Lists the tile numbers 0 to 35 once each, from the middle outwards, so a scan from the front
// meets the most central tile first. Read as a grid of six by six numbered row by row, tile 14 is
// row 2, column 2, and with 15, 20 and 21 forms the central block. The next eight tiles touch that
// block's sides, then come its diagonal neighbours 28, 25, 7 and 10, then the outer edge, and last
// the corners 0, 5, 30 and 35. Tiles at equal distance have no further ranking, but their order
// still decides which one a scan meets first.
const int8_t centerMost[SETTLEMENT_TILES] = {
    14, 15, 20, 21, 8,  9,  13, 16, 19, 22, 26, 27, 28, 25, 7,  10, 2,  3,
    12, 18, 17, 23, 32, 33, 1,  4,  6,  11, 24, 29, 31, 34, 0,  5,  30, 35,
};
