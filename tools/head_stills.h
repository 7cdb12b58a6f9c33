// The heads' still pictures for the screens' still items: an 'IMAG' whose sets 1000 to 1008 show
// head 0 of each species (the seven races, the narrator, the dealers; head_faces.h) in the game
// palette, each one frame of a 200 by 200 'TILE'.
#pragma once

#include <cstdint>
#include <string>

#include "tools/resource_library_writer.h"

inline constexpr uint32_t kHeadStillFirstSet = 1000;
// Tile ids of the stills: this plus the set number.
inline constexpr uint32_t kHeadStillTileBase = 0xE00000;

// Adds the 'IMAG' `id` named `name` and its tiles; the game palette comes from a palette source
// (palette_writer.h) of 256 entries. False with the reason in *message.
bool AddHeadStillSets(const std::string& gamePalettePath, uint32_t id, const std::string& name,
                      LibraryContents* contents, std::string* message);
