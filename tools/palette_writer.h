// Builds 'PALT' resources: a palette record image, little-endian: reference count 0, entry
// count, range count 0, info 0, then one {red, green, blue, flags} entry per colour.
//
// Palette sources are text, one entry per line: "RED GREEN BLUE" or "RED GREEN BLUE FLAGS" in
// decimal (0 to 255; flag bit 0 keeps the entry out of colour matching). Blank lines and lines
// starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PaletteColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
};

constexpr size_t kMaxPaletteColors = 256;

// False, leaving out empty, for more than 256 entries.
bool BuildPalette(const std::vector<PaletteColor>& colors, std::vector<uint8_t>* out);
// False with a message naming the line for a source that does not read.
bool ReadPaletteSource(const std::string& path, std::vector<PaletteColor>* colors, std::string* error);
