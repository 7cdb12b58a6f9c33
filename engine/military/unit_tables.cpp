/*
 * Holds the constant numbers and texts behind each unit type, and answers whether a building can
 * produce a type. The stats, short names and prices are parallel arrays indexed by the type
 * number, so a type added or moved in one must be added or moved in the others and in the type
 * values themselves. RoomForUnit takes the class and movement style from a stats row, turns the
 * class into a stacking category and compares the defenders' count with the limits here.
 * CreateUnit then copies class and move points into the new record.
 */
#include "engine/military/unit_tables.h"

#include "engine/economy/building_tables.h"
#include "engine/state/technology_list.h"

namespace {

// A row written in the order the design tables use: rules first, then the pictures and sound.
constexpr UNIT_STATS Row(const char* name, UNIT_CLASSES cls, int16_t labor, int8_t upkeep,
                         TECHNOLOGY_LIST tech, int8_t move, int8_t style, uint8_t att, uint8_t def,
                         uint8_t speed, uint8_t rof, uint8_t range, int16_t critter, int8_t frame,
                         int16_t cmbt, int16_t cmbt2, uint32_t sound) {
  // Reorders the arguments into the field order of UNIT_STATS, which puts the pictures ahead of
  // the rules. Both lists go by position, and att, def, speed, rof and range share one type, so
  // two of them swapped would still compile. The arguments are converted to the parameter types
  // before the braces see them: 256 given for a uint8_t column would arrive as 0.
  return UNIT_STATS{name,  cmbt,   cmbt2, critter, frame, cls,   labor, upkeep, tech,
                    move,  style,  att,   def,     speed, rof,   range, sound};
}

}  // namespace

// Row 0 stands for NO_UNIT and keeps the type number equal to the index; IsUnitType rejects 0, so
// lookups guarded by it start at row 1. Laser Squad there reads: labor 30, upkeep 1, no
// technology, 3 moves on the ground, attack 2, defence 5, speed 4, rof 5, range 9, then its
// pictures and sound 103. The style column decides where RoomForUnit lets a type in: GROUND needs
// a transport at sea, FLOATS is refused on land, and FLYS and AMPHIB pass both tests. The forts'
// speed and the missiles' rof of 255 already fill their uint8_t.
const UNIT_STATS unitStats[TOTAL_UNIT_TYPES] = {
    Row("No Unit", UC_NOCLASS, 0, 0, NO_TECH, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    Row("Laser Squad", UC_TROOPER, 30, 1, NO_TECH, 3, GROUND, 2, 5, 4, 5, 9, 166, 1, 270, 0, 103),
    Row("SAM Trooper", UC_TROOPER, 50, 1, SURFACE_AIR_MISSILES, 3, GROUND, 4, 16, 4, 5, 9, 166, 2,
        277, 0, 104),
    Row("Battle Trooper", UC_TROOPER, 100, 2, ANTI_MATTER_RIFLE, 3, GROUND, 8, 24, 3, 5, 16, 166, 3,
        284, 0, 105),
    Row("Assault Trooper", UC_TROOPER, 200, 5, ASSAULT_ARMOR, 3, GROUND, 12, 36, 3, 4, 16, 166, 4,
        291, 0, 106),
    Row("Laser Cannon", UC_ARTILLERY, 40, 1, NO_TECH, 4, GROUND, 4, 10, 4, 5, 16, 173, 8, 375, 415,
        45),
    Row("Fusion Cannon", UC_ARTILLERY, 100, 2, FUSION_CANNON, 4, GROUND, 8, 20, 4, 4, 16, 173, 9,
        382, 416, 46),
    Row("Disruptor Cannon", UC_ARTILLERY, 200, 5, DISRUPTOR_BEAM, 4, GROUND, 15, 40, 4, 4, 25, 173,
        10, 389, 417, 47),
    Row("Holocaust Cannon", UC_ARTILLERY, 400, 10, ANTI_MATTER_BEAM, 4, GROUND, 25, 60, 3, 4, 36,
        173, 11, 396, 418, 48),
    Row("Turbo Wing Fighter", UC_BOMBER, 25, 1, NO_TECH, 2, FLYS, 2, 10, 1, 2, 16, 173, 0, 228, 419,
        41),
    Row("Starflare Bomber", UC_BOMBER, 75, 2, STARFLARE_BOMB, 3, FLYS, 6, 20, 1, 2, 25, 173, 1, 235,
        420, 42),
    Row("Supernova Spyjet", UC_BOMBER, 125, 10, CLOAKING, 4, FLYS, 12, 30, 1, 2, 36, 173, 2, 242,
        421, 43),
    Row("Sea Transport", UC_TRANSPORT, 25, 1, NO_TECH, 4, FLOATS, 2, 25, 4, 6, 16, 173, 4, 354, 422,
        121),
    Row("Shockwave Dreadnought", UC_BATTLESHIP, 75, 1, SHOCKWAVE_PROJECTOR, 4, FLOATS, 10, 50, 3, 5,
        36, 173, 5, 361, 423, 122),
    Row("Shockwave Carrier", UC_BATTLESHIP, 100, 2, IONIC_WEAPONS, 4, FLOATS, 6, 75, 3, 3, 25, 173,
        6, 368, 424, 123),
    Row("Command Corps", UC_GENERAL, 25, 1, ELECTRONIC_TECH, 3, GROUND, 2, 5, 6, 5, 9, 166, 0, 249,
        0, 93),
    Row("Scatterpack Warhead", UC_MISSILE, 50, 0, ROCKETRY, 3, FLYS, 20, 4, 0, 255, 0, 180, 0, 191,
        186, 84),
    Row("Groundbreaker Warhead", UC_MISSILE, 75, 0, IONIC_WEAPONS, 4, FLYS, 20, 6, 0, 255, 0, 180,
        1, 195, 186, 84),
    Row("Supernova Warhead", UC_MISSILE, 100, 0, ANTI_MATTER_BEAM, 5, FLYS, 30, 8, 0, 255, 0, 180,
        2, 199, 186, 84),
    Row("Laser Defense", UC_FORT, 0, 0, NO_TECH, 0, GROUND, 4, 15, 255, 8, 49, 53, 0, 53, 0, 90),
    Row("Flak Launcher", UC_FORT, 0, 0, FLAK, 0, GROUND, 2, 20, 255, 6, 64, 24, 0, 24, 0, 89),
    Row("Energy Defense", UC_FORT, 0, 0, ENERGY_DEFENSE, 0, GROUND, 6, 30, 255, 6, 64, 54, 0, 54, 0,
        91),
    Row("Anti Matter Defense", UC_FORT, 0, 0, ANTI_MATTER_DEFENSE, 0, GROUND, 12, 60, 255, 6, 81,
        55, 0, 55, 0, 92),
    Row("Militia", UC_TROOPER, 0, 0, NO_TECH, 3, GROUND, 2, 2, 5, 5, 9, 166, 6, 298, 0, 110),
    Row("Scout", UC_SPY, 25, 0, ELECTRONIC_TECH, 3, GROUND, 2, 5, 5, 5, 9, 166, 6, 305, 0, 118),
    Row("Colonizer", UC_COLONIZER, 5, 0, NO_TECH, 3, GROUND, 2, 4, 5, 6, 9, 173, 13, 256, 433, 68),
    Row("Medic", UC_MEDIC, 30, 1, ADVANCED_MEDICINE, 3, GROUND, 1, 5, 6, 5, 9, 152, 0, 263, 0, 103),
    Row("AAV", UC_AAV, 100, 3, FUSION_CANNON, 4, AMPHIB, 8, 20, 3, 5, 22, 159, 0, 207, 425, 40),
    Row("Air Command", UC_ACOM, 100, 3, ELECTRONIC_TECH, 3, FLYS, 2, 15, 1, 3, 30, 159, 1, 221, 426,
        44),
    Row("Destroyer", UC_DEST, 50, 1, UNDERWATER_TRACKING, 4, FLOATS, 10, 25, 3, 5, 16, 159, 2, 312,
        427, 70),
    Row("Attack Submarine", UC_SUB, 175, 2, ZERO_FRICTION_HULLS, 4, FLOATS, 10, 15, 4, 4, 36, 159,
        3, 319, 428, 125),
    Row("Sea Colonizer", UC_SEA_COLONIZER, 50, 0, ADVANCED_STRUCTURES, 3, FLOATS, 2, 25, 5, 6, 16,
        159, 7, 347, 432, 69),
    Row("Torpedo Fort", UC_FORT, 0, 0, NO_TECH, 0, GROUND, 20, 30, 255, 8, 49, 35, 0, 35, 0, 129),
    Row("Sea Command", UC_AEGIS, 100, 2, ELECTRONIC_TECH, 4, FLOATS, 6, 35, 4, 5, 16, 159, 5, 326,
        429, 119),
    Row("Flak Ship", UC_FSHIP, 75, 1, FLAK, 4, FLOATS, 2, 20, 4, 6, 16, 159, 4, 333, 430, 88),
    Row("Siege Cruiser", UC_SIEGE, 250, 5, ROCKETRY, 4, FLOATS, 5, 30, 4, 5, 16, 159, 6, 340, 431,
        124),
    Row("Siege Missile", UC_MISSILE, 0, 0, ROCKETRY, 1, FLYS, 10, 4, 0, 255, 0, 180, 3, 203, 186,
        130),
    Row("Land Mine", UC_MINE, 0, 0, PROXIMITY_DETECTORS, 0, GROUND, 50, 1, 0, 1, 5, 180, 4, 0, 189,
        115),
    Row("Sea Mine", UC_MINE, 0, 0, PROXIMITY_DETECTORS, 0, GROUND, 50, 1, 0, 1, 5, 180, 4, 0, 190,
        120),
};

// FormatName puts the entry between the race name and the number, so a type 5 unit with identifier
// 1029 ends in "Cannon #5" (1029 & 0x3ff is 5). The result is cut to the record's name size, and a
// longer entry can push the number off the end. The text is copied at creation, so a changed entry
// reaches new units only. An entry left out would leave a null pointer at the end of the array.
const char* const SZ_SHORT_UNIT_NAMES[TOTAL_UNIT_TYPES] = {
    "No Unit",   "Laser Squad", "Trooper",     "Trooper.",      "Trooper",     "Cannon",
    "Cannon",    "Cannon",      "Cannon",      "Fighter",       "Bomber",      "Spyjet",
    "Transport", "Dreadnought", "Carrier",     "Commander",     "Warhead",     "Warhead",
    "Warhead",   "Defense",     "Defense",     "Defense",       "Defense",     "Militia",
    "Scout",     "Colonizer",   "Medic",       "AAV",           "Air Command", "Destroyer",
    "Submarine", "Sea Colonizer", "Sea Fort",  "Sea Command",   "Flak Ship",   "Siege Cruiser",
    "Siege Missile", "Land Mine", "Sea Mine",
};

// Columns: credits, food, energy, wood, iron (any metal), steel, endurium, triidium,
// electronics, anti-matter pods, art objects.
const int32_t unitCostToBuild[TOTAL_UNIT_TYPES][TOTAL_MATERIALS] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 0
    {35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},         // 1 Laser Squad
    {60, 0, 0, 0, 10, 0, 0, 0, 5, 0, 0},        // 2
    {100, 0, 0, 0, 25, 0, 0, 0, 8, 2, 0},       // 3
    {200, 0, 0, 0, 50, 0, 0, 0, 10, 10, 0},     // 4
    {75, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0},        // 5
    {100, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0},       // 6
    {200, 0, 0, 0, 100, 0, 0, 0, 5, 10, 0},     // 7
    {500, 0, 0, 0, 250, 0, 0, 0, 10, 20, 0},    // 8
    {75, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0},        // 9
    {100, 0, 0, 0, 100, 0, 0, 0, 10, 0, 0},     // 10
    {350, 0, 0, 0, 250, 0, 0, 0, 20, 10, 0},    // 11
    {50, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0},        // 12 Sea Transport
    {150, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0},      // 13
    {300, 0, 0, 0, 200, 0, 0, 0, 0, 10, 0},     // 14
    {250, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0},        // 15
    {100, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0},       // 16
    {125, 0, 0, 0, 50, 0, 0, 0, 5, 10, 0},      // 17
    {150, 0, 0, 0, 100, 0, 0, 0, 10, 20, 0},    // 18
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 19
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 20
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 21
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 22
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 23
    {100, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0},       // 24
    {50, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},        // 25 Colonizer
    {250, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0},        // 26
    {200, 0, 0, 0, 75, 0, 0, 0, 0, 0, 0},       // 27
    {200, 0, 15, 0, 150, 0, 0, 0, 10, 0, 0},    // 28
    {75, 0, 0, 0, 30, 0, 0, 0, 5, 0, 0},        // 29
    {250, 0, 0, 0, 150, 0, 0, 0, 10, 0, 0},     // 30
    {100, 0, 0, 20, 20, 0, 0, 0, 5, 0, 0},      // 31 Sea Colonizer
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 32
    {250, 0, 0, 0, 100, 0, 0, 0, 10, 0, 0},     // 33
    {150, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0},      // 34
    {300, 0, 0, 0, 200, 0, 0, 0, 20, 0, 0},     // 35 Siege Cruiser
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 36
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 37
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 38
};

// Only missiles are limited.
const int32_t landStackingLimit[NUM_STACK_CATEGORIES] = {10000, 10000, 10000, 4};
// StackLimit picks this row or the land one by the territory, not by the unit. The test is count <
// limit: with three defenders in the last category a fourth still fits, and with four RoomForUnit
// refuses until MakeRoomForUnit deletes the matching one nearest the list head.
const int32_t seaStackingLimit[NUM_STACK_CATEGORIES] = {10000, 10000, 10000, 4};

// Searches the building table afresh on each call, so a change to a building's unitsProd needs no
// matching edit here.
int IsProducedUnitType(int type) {
  // Turned away before the scan, so a 0 or an out-of-range number in unitsProd can never count as
  // a match.
  if (!IsUnitType(type)) return 0;
  for (const BUILD_STATS& stats : buildingStats) {
    for (const int8_t produced : stats.unitsProd) {
      // One listing is enough; further buildings that offer the same type change nothing.
      if (produced == type) return 1;
    }
  }
  // A valid type that no building lists. It can still come into play, since CreateUnit does not
  // ask this function.
  return 0;
}
