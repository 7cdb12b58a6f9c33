// The unit pictures of the unit lists and the army screen, drawn by the painter of the world
// map's army stills into 32 by 32 cells, and the selection rings drawn over them.
//
// A recipe is text, one statement a line ('#' starts a comment line):
//   tiles ID                  the pictures' tiles are numbered on from ID (ids below 2^24)
//   ring-tiles ID             the rings' tiles likewise
//   units SET race|plain RING one|each PICTURE...
//                             set SET of the pictures holds one direction a picture: with "race"
//                             the list is drawn in every race's ramp, race r's copy at directions
//                             r * n + frame (n pictures); with "plain" once, at direction frame.
//                             Its selection rings are set RING: "one" a single ring (direction
//                             0) around every picture of the set, "each" a ring a frame.
// A PICTURE is a name the army stills know (sprite_art.h IsUnitPictureName), or two of them
// joined by '+' standing side by side. A unit stands at the bottom of its cell: its ground line
// is row kUnitGroundRow, and the rows above it leave room for a rank badge in the top corner.
// A ring is an ellipse around the bottom of the pictures it serves, transparent elsewhere.
// Tiles are 8-bit packed runs carrying the game palette, so they draw alike on 8- and 16-bit
// ports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resource_library_writer.h"

inline constexpr int kUnitCell = 32;
inline constexpr int kUnitGroundRow = 26;
inline constexpr int kUnitRaces = 7;

struct UnitPictureSet {
  uint32_t set = 0;
  bool byRace = false;
  uint32_t ringSet = 0;
  bool ringPerFrame = false;
  std::vector<std::string> pictures;  // by frame

  int Directions() const { return static_cast<int>(pictures.size()) * (byRace ? kUnitRaces : 1); }
};

struct UnitPictureRecipe {
  uint32_t firstTile = 0;
  uint32_t firstRingTile = 0;
  std::vector<UnitPictureSet> sets;
};

// A ring set and its directions, in the order the recipe first names them.
struct UnitRingSet {
  uint32_t set = 0;
  int directions = 0;
};

// False with "line N: reason" for a recipe that does not read or does not hold together (an
// unknown picture, a set named twice, a ring set given "one" and "each", or "each" with two
// frame counts).
bool ReadUnitPictureRecipe(const std::string& text, UnitPictureRecipe* recipe, std::string* error);
std::vector<UnitRingSet> UnitRingSets(const UnitPictureRecipe& recipe);

// Direction dir of a set, kUnitCell by kUnitCell palette indices row by row (0 transparent).
std::vector<uint8_t> UnitPictureCell(const UnitPictureSet& set, int dir);
// Direction dir of ring set ringSet, likewise; empty for a ring the recipe does not give.
std::vector<uint8_t> UnitRingCell(const UnitPictureRecipe& recipe, uint32_t ringSet, int dir);

// Adds the image `id` of the recipe's pictures (rings: of its selection rings) and its tiles, the
// tiles holding the game palette read from a palette source of 256 entries; false with a message
// naming the file.
bool AddUnitPictures(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                     const std::string& name, LibraryContents* contents, std::string* message);
bool AddSelectionRings(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                       const std::string& name, LibraryContents* contents, std::string* message);
