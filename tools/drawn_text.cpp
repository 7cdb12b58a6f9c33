/*
 * Holds what the drawn image and drawn sheet formats have in common. The Parse functions take a
 * line already split by DrawnWords, with the statement's name as word 0, and return false with a
 * reason but no line number, which the caller adds. AddDrawnRow and ParseDrawnRecolour look
 * characters up in the colours read so far; that lets DrawnPixels later turn rows into palette
 * indices without a missing character. The Add functions build tile and image bytes and put them
 * in the library contents, and AddDrawnTextFile wraps a parse-and-add callback with file reading.
 */
#include "tools/drawn_text.h"

#include <charconv>
#include <sstream>

#include "tools/asset_command.h"

// The bounds are inclusive and the whole word has to be the number: "12x" stops at the x and is
// refused, as are a leading '+' and a value too big for int64_t. *v may already be overwritten
// when an out-of-range number returns false.
bool ParseDrawnNumber(const std::string& s, int64_t lo, int64_t hi, int64_t* v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
}

std::vector<std::string> DrawnWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  return w;
}

bool ParseDrawnTiles(const std::vector<std::string>& w, uint32_t* first, std::string* why) {
  int64_t a = 0;
  if (w.size() != 2 || !ParseDrawnNumber(w[1], 0, kDrawnMax24, &a)) {
    *why = "tiles takes an id below 2^24";
    return false;
  }
  *first = static_cast<uint32_t>(a);
  return true;
}

bool ParseDrawnOrigin(const std::vector<std::string>& w, int16_t* x, int16_t* y, std::string* why) {
  int64_t a = 0, b = 0;
  if (w.size() != 3 || !ParseDrawnNumber(w[1], -32768, 32767, &a) || !ParseDrawnNumber(w[2], -32768, 32767, &b)) {
    *why = "origin takes X Y";
    return false;
  }
  *x = static_cast<int16_t>(a);
  *y = static_cast<int16_t>(b);
  return true;
}

// Only D has to be a known colour; a C that is not in the picture has no effect. A repeated C
// takes its last D, and a statement with no pairs leaves the map as it was. Pairs read before a
// bad one stay in the map.
bool ParseDrawnRecolour(const std::vector<std::string>& w, const std::map<char, DrawnColour>& colours,
                        std::map<char, char>* recolour, std::string* why) {
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& m = w[i];
    if (m.size() != 3 || m[1] != '=' || colours.count(m[2]) == 0) {
      *why = "a recolouring is C=D with a known colour D: " + m;
      return false;
    }
    (*recolour)[m[0]] = m[2];
  }
  return true;
}

bool AddDrawnRow(const std::string& line, const std::map<char, DrawnColour>& colours, std::vector<std::string>* rows,
                 std::string* why) {
  // The first row sets the width for the rest of the picture.
  if (!rows->empty() && line.size() != (*rows)[0].size()) {
    *why = "a row of another width";
    return false;
  }
  // A space in a row is refused here, because DrawnWords splits at spaces and so no colour
  // statement can name one.
  for (char c : line) {
    if (colours.count(c) == 0) {
      *why = std::string("no colour for '") + c + "'";
      return false;
    }
  }
  rows->push_back(line);
  return true;
}

bool ParseDrawnColour(const std::vector<std::string>& w, std::map<char, DrawnColour>* colours, std::string* why) {
  if (w.size() < 3 || w[1].size() != 1) {
    *why = "colour takes a character";
    return false;
  }
  DrawnColour c;
  if (w.size() == 3 && w[2] == "none") {
    c.transparent = true;
  } else {
    int64_t index = 0, r = 0, g = 0, b = 0;
    // Indices stop at 254 because the tiles use 255 for pixels left out.
    if (w.size() != 6 || !ParseDrawnNumber(w[2], 0, 254, &index) || !ParseDrawnNumber(w[3], 0, 255, &r) ||
        !ParseDrawnNumber(w[4], 0, 255, &g) || !ParseDrawnNumber(w[5], 0, 255, &b)) {
      *why = "colour takes C none, or C INDEX R G B with an index below 255";
      return false;
    }
    c.index = static_cast<uint8_t>(index);
    c.rgb = PaletteColor{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
    // The tiles hold one colour an index: another would draw wrong on deeper ports.
    for (const auto& [other, was] : *colours) {
      // The character's own earlier colour is skipped because this statement replaces it.
      // Characters may share an index if their RGB is equal: after "colour a 5 10 20 30", "colour
      // b 5 10 20 31" is refused.
      if (other == w[1][0] || was.transparent || was.index != c.index) continue;
      if (was.rgb.red != c.rgb.red || was.rgb.green != c.rgb.green || was.rgb.blue != c.rgb.blue) {
        *why = "index " + w[2] + " has another colour for '" + std::string(1, other) + "'";
        return false;
      }
    }
  }
  (*colours)[w[1][0]] = c;
  return true;
}

// The palette has to be sized by the caller to cover index 254; entries without a colour keep what
// they held.
void PutDrawnColours(const std::map<char, DrawnColour>& colours, std::vector<PaletteColor>* palette) {
  for (const auto& [c, colour] : colours)
    if (!colour.transparent) (*palette)[colour.index] = colour.rgb;
}

std::vector<uint16_t> DrawnPixels(const std::map<char, DrawnColour>& colours, const std::vector<std::string>& rows,
                                  const std::map<char, char>& recolour) {
  std::vector<uint16_t> pixels;
  for (const std::string& row : rows) {
    for (char c : row) {
      const auto swap = recolour.find(c);
      // The recolouring is looked up once and not followed further, so a=b with b=a swaps the two
      // characters. at() would throw for an undeclared character, which the parsing checks rule
      // out for parsed drawings.
      const DrawnColour& colour = colours.at(swap != recolour.end() ? swap->second : c);
      pixels.push_back(colour.transparent ? kDrawnLeftOut : colour.index);
    }
  }
  return pixels;
}

bool AddDrawnTile(const TileImage& image, int16_t originX, int16_t originY, const std::vector<PaletteColor>& palette,
                  uint32_t id, const std::string& name, LibraryContents* contents) {
  TileSpec spec;
  spec.type = 3;
  // The same value DrawnPixels writes for transparent pixels, so the two have to change together.
  spec.keyColor = kDrawnLeftOut;
  spec.xorigin = originX;
  spec.yorigin = originY;
  spec.palettes = {palette};
  LibraryResource tile{id, name, {}};
  // The resource is added only after its bytes are built, so a failure leaves contents untouched.
  if (!BuildTile(image, spec, &tile.bytes)) return false;
  AddLibraryResource(contents, FourCharCode("TILE"), std::move(tile));
  return true;
}

bool AddDrawnImageResource(const ImageSpec& image, uint32_t id, const std::string& name, LibraryContents* contents,
                           std::string* error) {
  LibraryResource r{id, name, {}};
  if (!BuildImage(image, 2, &r.bytes)) {
    *error = "the frames make no image";
    return false;
  }
  AddLibraryResource(contents, FourCharCode("IMAG"), std::move(r));
  return true;
}

// The callback gets the file's bytes unchanged, carriage returns included, and writes its reason
// without a path or line end. Both are added here, so the messages can be printed as they are.
bool AddDrawnTextFile(const std::string& path, const std::function<bool(const std::string&, std::string*)>& add,
                      std::string* message) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *message = "cannot read " + path + ": " + why + "\n";
    return false;
  }
  if (!add(std::string(bytes.begin(), bytes.end()), &why)) {
    *message = path + ": " + why + "\n";
    return false;
  }
  return true;
}
