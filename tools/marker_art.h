// The unit-marker art of the map views, drawn in text: a few shapes coloured in every race's
// ramp (one set per race) and a badge per race (one set), all in one 'IMAG' with its 'TILE'
// frames.
//
// The text, one statement a line ('#' starts a comment line):
//   tiles ID                  the first tile id; the tiles follow set by set, frame by frame
//   race R RED GREEN BLUE     race R's full colour; shade s of its ramp is (3 + s) / 10 of it,
//                             palette index 144 + 8 R + s
//   colour C none             character C is transparent
//   colour C INDEX R G B      character C is palette index INDEX, RGB (R, G, B) on deeper ports
//   shape N [NAME...]         16 rows of 16 characters up to "end": frame N of every race's set;
//                             the digits 0 to 7 are the shades of that race's ramp
//   badge R [NAME...]         16 rows up to "end": frame R of the badge set, in race R's ramp
// Sets 1000 + R hold the shapes in race R's ramp; set 1007 holds the badges.
#pragma once

#include <cstdint>
#include <string>

#include "tools/resource_library_writer.h"

// Reads the art from a file and adds the image `id` named `name` and its tiles; false with a
// message naming the file and line.
bool AddMarkerArtFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                      std::string* message);
// The same from text.
bool AddMarkerArt(const std::string& text, uint32_t id, const std::string& name, LibraryContents* contents,
                  std::string* error);
