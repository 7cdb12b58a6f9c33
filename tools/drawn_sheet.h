// Builds one 'IMAG' image of many sets, each set one or more frame lists, from pictures drawn in
// text: the art of a panel (a picture per button in its normal, pressed and disabled looks, a
// light unlit and lit) or a face seen in several colourings (one frame list a race).
//
// A sheet is text, one statement a line ('#' starts a comment line):
//   tiles ID                  the tiles are numbered on from ID, one a frame list (ids below 2^24)
//   colour C none             character C is transparent
//   colour C INDEX R G B      character C is palette index INDEX (0 to 254) on 8-bit ports and
//                             RGB (R, G, B) on deeper ones; one colour an index
//   set TYPE                  starts set TYPE (below 2^24); its frame lists follow
//   origin X Y                the next pictures' point drawn at the image's position (default 0 0)
//   picture                   the rows follow up to a line "end": the set's next frame list
//   list [C=D]...             the set's next frame list: the last picture with C drawn as D
// Every frame list holds one frame of one part. Tiles are 8-bit packed runs (index 255 is left
// out) that carry a palette with every colour, so they draw alike on 8- and 16-bit ports.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/drawn_text.h"
#include "tools/resource_library_writer.h"

struct DrawnSheetList {
  std::vector<std::string> rows;
  std::map<char, char> recolour;
  int16_t originX = 0;
  int16_t originY = 0;
};

struct DrawnSheetSet {
  uint32_t type = 0;
  std::vector<DrawnSheetList> lists;
};

struct DrawnSheet {
  uint32_t firstTile = 0;
  std::map<char, DrawnColour> colours;
  std::vector<DrawnSheetSet> sets;
};

// False with "line N: reason" for a sheet that does not read or does not hold together (an
// unknown character, rows of different widths, a list before any picture of its set, a set
// without a frame list, a set named twice).
bool ParseDrawnSheet(const std::string& text, DrawnSheet* sheet, std::string* error);
// The palette indices of one frame list, row by row (255 where transparent).
std::vector<uint16_t> DrawnSheetPixels(const DrawnSheet& sheet, const DrawnSheetList& list);
// Adds the image `id` named `name` and its tiles to contents; false with the reason.
bool AddDrawnSheet(const DrawnSheet& sheet, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error);
// Reads a sheet from a file and adds it; false with a message naming the file.
bool AddDrawnSheetFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message);
