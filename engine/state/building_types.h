// Building types and classes. Upgrades turn a building into the next value, so the order is a
// rule.
#pragma once
#include <cstdint>

enum BUILDINGS : int8_t {
  NO_BUILDING = 0,
  HOUSING = 1,
  HOUSING2 = 2,
  HOUSING3 = 3,
  CLONING_CENTER = 4,
  FARMBLDG1 = 5,
  FARMBLDG2 = 6,
  FARMBLDG3 = 7,
  MINEBLDG1 = 8,
  MINEBLDG2 = 9,
  MINEBLDG3 = 10,
  POWER1 = 11,
  POWER2 = 12,
  POWER3 = 13,
  FACTORY1 = 14,
  FACTORY2 = 15,
  FACTORY3 = 16,
  HOSPITAL = 17,
  RESEARCH1 = 18,
  RESEARCH2 = 19,
  RESEARCH3 = 20,
  CULTURE1 = 21,
  CULTURE2 = 22,
  CULTURE3 = 23,
  PORTBLDG1 = 24,
  PORTBLDG2 = 25,
  AIRPORT1 = 26,
  AIRPORT2 = 27,
  DEPOTBLDG = 28,
  FORTBLDG1 = 29,
  FORTBLDG4 = 30,
  FORTBLDG2 = 31,
  FORTBLDG3 = 32,
  MISSILEBLDG1 = 33,
  MISSILEBLDG2 = 34,
  MILITARY_CENTER = 35,
  BUNKER = 36,
  GOVERNMENT = 37,
  SEA_PLATFORM = 38,
  SEA_HOUSING = 39,
  SEA_FORT_BLDG = 40,
  SEA_FARM = 41,
  SEA_POWER = 42,
  SEA_TVG_BLDG = 43,
  SEA_WCS_BLDG = 44,
  SHRINE = 45,
  HIDDEN_SHRINE = 46,
  SEA_SHRINE = 47,
  TOTAL_BUILDINGS = 48,
};

// Building classes (tagBuilding::buildingClass, from the building tables): the rules ask for a
// class, not a type, so that every level of an upgrade chain counts alike.
inline constexpr int CLASS_FARM = 1;
inline constexpr int CLASS_MINE = 2;
inline constexpr int CLASS_POWER = 3;  // power plants and the Art Complex
inline constexpr int CLASS_FACTORY = 4;
inline constexpr int CLASS_RESEARCH = 5;
inline constexpr int CLASS_CULTURE = 6;
inline constexpr int CLASS_PORT = 7;
inline constexpr int CLASS_AIRPORT = 8;
inline constexpr int CLASS_CITY_CENTER = 9;  // at most one per territory
inline constexpr int CLASS_MISSILE = 10;
inline constexpr int CLASS_SHRINE = 11;  // at most one per territory
inline constexpr int CLASS_DEPOT = 12;
inline constexpr int CLASS_CLONING = 13;
inline constexpr int CLASS_HOSPITAL = 14;
inline constexpr int CLASS_TRAINING = 15;
inline constexpr int CLASS_SEA_MANIPULATION = 16;
inline constexpr int CLASS_HOUSING = 17;
inline constexpr int CLASS_FORT = 18;
inline constexpr int CLASS_BUNKER = 19;
inline constexpr int CLASS_SEA_PLATFORM = 20;  // at most one per territory
