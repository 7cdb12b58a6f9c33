// The small list icons (sprite row "clist", 32 by 32): which frame a line of the colony
// statistics shows for a building (by type and the race that built it), a race emblem or a
// remembered construction site. The sprite painter draws the row from the same table, so the
// two cannot drift apart.
//
// Header only and constexpr; it depends on nothing but the building enumeration.
#pragma once

#include "engine/state/building_types.h"

namespace list_icons {

// Frames in the clist row.
inline constexpr int kFrames = 116;
// Race emblems: one frame per race from here.
inline constexpr int kFirstEmblem = 63;
inline constexpr int kRaces = 7;
// A building site whose building is not finished.
inline constexpr int kConstructionSite = 71;
// Frames past the building icons for buildings whose icon would otherwise land on a frame that
// already means something else (an emblem, the site, another building).
inline constexpr int kCloningCenter = 100;
inline constexpr int kBunker = 101;
inline constexpr int kHiddenShrine = 102;
inline constexpr int kShrine = 103;
inline constexpr int kSeaShrine = 104;
inline constexpr int kTorpedoFort = 105;
inline constexpr int kTidalPlant = 106;
inline constexpr int kVortexGenerator = 107;
inline constexpr int kWeatherStation = 108;
inline constexpr int kFirstSeaPlatform = 109;  // one per race

// A building type's first frame and how far each builder race moves it (0: one picture for all).
struct TypeIcon {
  int first;
  int racesStep;
};

inline constexpr TypeIcon kTypeIcons[TOTAL_BUILDINGS] = {
    {-1, 0},                 // NO_BUILDING
    {40, 3},  {41, 3},  {42, 3},                          // housing, apartments, luxury housing
    {kCloningCenter, 0},                                  // CLONING_CENTER
    {14, 0},  {15, 0},  {16, 0},                          // farms
    {27, 0},  {28, 0},  {29, 0},                          // mines
    {32, 0},  {33, 0},  {34, 0},                          // power plants
    {13, 0},  {11, 0},  {12, 0},                          // factories
    {73, 0},                                              // HOSPITAL
    {39, 0},  {37, 0},  {38, 0},                          // research
    {2, 0},   {3, 0},   {4, 1},                           // culture, museum, art complex
    {30, 0},  {31, 0},                                    // ports
    {0, 0},   {1, 0},                                     // airports
    {61, 0},                                              // DEPOTBLDG
    {17, 0},  {72, 0},  {18, 0},  {19, 0},                // laser, flak, energy, anti-matter forts
    {35, 0},  {36, 0},                                    // missile bases
    {74, 0},                                              // MILITARY_CENTER
    {kBunker, 0},                                         // BUNKER
    {20, 1},                                              // GOVERNMENT
    {kFirstSeaPlatform, 1},                               // SEA_PLATFORM
    {75, 4},                                              // SEA_HOUSING
    {kTorpedoFort, 0},                                    // SEA_FORT_BLDG
    {70, 0},                                              // SEA_FARM
    {kTidalPlant, 0},  {kVortexGenerator, 0},  {kWeatherStation, 0},
    {kShrine, 0},  {kHiddenShrine, 0},  {kSeaShrine, 0},  // shrines
};

static_assert(kTypeIcons[SEA_SHRINE].first == kSeaShrine && kTypeIcons[GOVERNMENT].first == 20);

enum class Line { Building, ConstructionSite, Emblem, Unowned };

// The clist frame of a list line, -1 for none:
//   Building: value the building type (1..47), builder the race that built it (0..6);
//   ConstructionSite: the site's frame whatever it would become;
//   Emblem: value the race (0..6);
//   Unowned: none (the unowned picture is not in this row).
// Values read from saved games may be anything: what lies outside the ranges gives -1.
constexpr int Frame(Line line, int value = 0, int builder = 0) {
  switch (line) {
    case Line::Building: {
      if (value < 1 || value >= TOTAL_BUILDINGS || builder < 0 || builder >= kRaces) return -1;
      const TypeIcon icon = kTypeIcons[value];
      return icon.first + icon.racesStep * builder;
    }
    case Line::ConstructionSite: return kConstructionSite;
    case Line::Emblem: return value >= 0 && value < kRaces ? kFirstEmblem + value : -1;
    case Line::Unowned: return -1;
  }
  return -1;
}

}  // namespace list_icons
