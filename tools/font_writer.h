// Builds 'FONT' resources by rendering a TrueType face through FreeType in mono mode at a pixel
// size: characters 32 to 255 as Windows-1252, characters the code page leaves unmapped (or the
// face lacks) marked missing, and a box as the missing-character glyph.
//
// Font lists are text, one font per line: "ID NAME FACE SIZE" (FACE names a face given to the
// tool, SIZE is the pixel size); blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/resource_library_writer.h"

// The glyph buffer the game sets up: no glyph may be taller or wider.
inline constexpr int kFontMaxHeight = 40;
inline constexpr int kFontMaxWidth = 40;

// The Unicode character of a Windows-1252 code, 0 where the code page has none.
uint32_t Windows1252ToUnicode(uint8_t code);

// False with the reason for a face that cannot be read or glyphs beyond the buffer.
bool RenderFont(const std::string& facePath, int pixelSize, const std::string& name, std::vector<uint8_t>* out,
                std::string* why);

struct FontListEntry {
  uint32_t id = 0;
  std::string name;
  std::string face;
  int pixelSize = 0;
};
bool ReadFontList(const std::string& path, std::vector<FontListEntry>* fonts, std::string* why);

// Renders every font of a list into contents as type 'FONT'; faces maps FACE names to files.
// False with a message naming the list or the face.
bool AddListedFonts(const std::string& listPath, const std::map<std::string, std::string>& faces,
                    LibraryContents* contents, std::string* message);
