// What the pictures drawn in text share: reading their statements and colours, and writing their
// pixels as 8-bit packed-run tiles and the image that lists them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/art_writers.h"
#include "tools/palette_writer.h"
#include "tools/resource_library_writer.h"

struct DrawnColour {
  bool transparent = false;
  uint8_t index = 0;
  PaletteColor rgb;
};

// The palette index that packed-run tiles leave out.
inline constexpr uint16_t kDrawnLeftOut = 255;
inline constexpr uint32_t kDrawnMax24 = 0xFFFFFF;

// True when s is a whole decimal number within lo to hi.
bool ParseDrawnNumber(const std::string& s, int64_t lo, int64_t hi, int64_t* v);
// The words of a line, split at white space.
std::vector<std::string> DrawnWords(const std::string& line);
// Reads the statement "tiles ID" (w holds its words) into *first; false with the reason.
bool ParseDrawnTiles(const std::vector<std::string>& w, uint32_t* first, std::string* why);
// Reads the statement "origin X Y" into *x and *y; false with the reason.
bool ParseDrawnOrigin(const std::vector<std::string>& w, int16_t* x, int16_t* y, std::string* why);
// Reads the recolourings C=D that follow a statement's first word into *recolour; false with the
// reason for one that is malformed or names an unknown colour D.
bool ParseDrawnRecolour(const std::vector<std::string>& w, const std::map<char, DrawnColour>& colours,
                        std::map<char, char>* recolour, std::string* why);
// Adds a picture's row to rows; false with the reason for a row of another width than the first
// or a character without a colour.
bool AddDrawnRow(const std::string& line, const std::map<char, DrawnColour>& colours, std::vector<std::string>* rows,
                 std::string* why);
// Reads the statement "colour C none" or "colour C INDEX R G B" (w holds its words) into colours;
// false with the reason for a malformed one or an index given another colour than before.
bool ParseDrawnColour(const std::vector<std::string>& w, std::map<char, DrawnColour>* colours, std::string* why);
// Sets each opaque colour's index in palette to its colour.
void PutDrawnColours(const std::map<char, DrawnColour>& colours, std::vector<PaletteColor>* palette);
// The palette indices of a picture, row by row, with each character C in recolour drawn as its
// value (kDrawnLeftOut where transparent).
std::vector<uint16_t> DrawnPixels(const std::map<char, DrawnColour>& colours, const std::vector<std::string>& rows,
                                  const std::map<char, char>& recolour);
// Adds the packed-run tile `id` of image, keyed on kDrawnLeftOut and holding palette; false when
// the image makes no tile.
bool AddDrawnTile(const TileImage& image, int16_t originX, int16_t originY, const std::vector<PaletteColor>& palette,
                  uint32_t id, const std::string& name, LibraryContents* contents);
// Adds the 'IMAG' of image as resource `id`; false with the reason.
bool AddDrawnImageResource(const ImageSpec& image, uint32_t id, const std::string& name, LibraryContents* contents,
                           std::string* error);
// Reads the text of the file at path and hands it to add; false with a message naming the file.
bool AddDrawnTextFile(const std::string& path, const std::function<bool(const std::string&, std::string*)>& add,
                      std::string* message);
