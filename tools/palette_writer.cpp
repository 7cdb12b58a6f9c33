/*
 * Turns a text list of colours into the bytes of a palette resource in two independent steps.
 * ReadPaletteSource parses the file line by line and stops at the first bad line; BuildPalette
 * serialises the list it is given. The entry limit is checked only in BuildPalette, so a longer
 * source still parses and is refused there.
 */
#include "tools/palette_writer.h"

#include <charconv>
#include <sstream>

#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"

bool BuildPalette(const std::vector<PaletteColor>& colors, std::vector<uint8_t>* out) {
  out->clear();
  if (colors.size() > kMaxPaletteColors) return false;
  std::vector<uint8_t>& p = *out;
  // Four 16-bit header fields take 8 bytes and each colour 4, so 3 colours make 20 bytes.
  p.reserve(8 + 4 * colors.size());
  PutU16(p, 0);  // reference count
  PutU16(p, static_cast<uint32_t>(colors.size()));
  PutU16(p, 0);  // ranges
  PutU16(p, 0);  // info: plain entries
  for (const PaletteColor& c : colors) {
    PutU8(p, c.red);
    PutU8(p, c.green);
    PutU8(p, c.blue);
    PutU8(p, c.flags);
  }
  return true;
}

bool ReadPaletteSource(const std::string& path, std::vector<PaletteColor>* colors, std::string* error) {
  colors->clear();
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *error = "cannot read " + path + ": " + why;
    return false;
  }
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    int v[4] = {0, 0, 0, 0};
    int count = 0;
    std::string word;
    bool bad = false;
    while (fields >> word) {
      int value = -1;
      const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
      // The end test refuses words such as 12x, and count == 4 stops a fifth field before it is
      // stored past v.
      if (count == 4 || ec != std::errc() || end != word.data() + word.size() || value < 0 || value > 255) {
        bad = true;
        break;
      }
      v[count++] = value;
    }
    if (bad || count < 3) {
      *error = path + ":" + std::to_string(number) + ": an entry is RED GREEN BLUE [FLAGS], each 0 to 255";
      return false;
    }
    colors->push_back(PaletteColor{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                                   static_cast<uint8_t>(v[3])});
  }
  return true;
}
