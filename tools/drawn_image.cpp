#include "tools/drawn_image.h"

#include <charconv>
#include <sstream>

#include "tools/art_writers.h"
#include "tools/asset_command.h"

namespace {

constexpr uint32_t kMax24 = 0xFFFFFF;
constexpr uint16_t kLeftOut = 255;
constexpr uint32_t kImageType = FourCharCode("IMAG");
constexpr uint32_t kTileType = FourCharCode("TILE");

bool ParseNumber(const std::string& s, int64_t lo, int64_t hi, int64_t* v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  return w;
}

}  // namespace

bool ParseDrawnImage(const std::string& text, DrawnImage* drawing, std::string* error) {
  *drawing = DrawnImage{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool inPicture = false, sawSet = false, sawTiles = false;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inPicture) {
      if (line == "end") {
        inPicture = false;
        continue;
      }
      if (!drawing->rows.empty() && line.size() != drawing->rows[0].size()) return fail("a row of another width");
      for (char c : line)
        if (drawing->colours.count(c) == 0) return fail(std::string("no colour for '") + c + "'");
      drawing->rows.push_back(line);
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    int64_t a = 0, b = 0;
    if (w[0] == "set") {
      if (w.size() != 4 || w[2] != "rate" || !ParseNumber(w[1], 0, kMax24, &a) || !ParseNumber(w[3], 1, 60000, &b))
        return fail("set takes TYPE rate MS");
      drawing->setType = static_cast<uint32_t>(a);
      drawing->rate = static_cast<int32_t>(b);
      sawSet = true;
    } else if (w[0] == "tiles") {
      if (w.size() != 2 || !ParseNumber(w[1], 0, kMax24, &a)) return fail("tiles takes an id below 2^24");
      drawing->firstTile = static_cast<uint32_t>(a);
      sawTiles = true;
    } else if (w[0] == "origin") {
      if (w.size() != 3 || !ParseNumber(w[1], -32768, 32767, &a) || !ParseNumber(w[2], -32768, 32767, &b))
        return fail("origin takes X Y");
      drawing->originX = static_cast<int16_t>(a);
      drawing->originY = static_cast<int16_t>(b);
    } else if (w[0] == "colour") {
      if (w.size() < 3 || w[1].size() != 1) return fail("colour takes a character");
      DrawnColour c;
      if (w.size() == 3 && w[2] == "none") {
        c.transparent = true;
      } else {
        int64_t r = 0, g = 0, bl = 0;
        if (w.size() != 6 || !ParseNumber(w[2], 0, 254, &a) || !ParseNumber(w[3], 0, 255, &r) ||
            !ParseNumber(w[4], 0, 255, &g) || !ParseNumber(w[5], 0, 255, &bl))
          return fail("colour takes C none, or C INDEX R G B with an index below 255");
        c.index = static_cast<uint8_t>(a);
        c.rgb = PaletteColor{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(bl), 0};
      }
      drawing->colours[w[1][0]] = c;
    } else if (w[0] == "picture") {
      if (!drawing->rows.empty()) return fail("a second picture");
      inPicture = true;
    } else if (w[0] == "frame") {
      std::map<char, char> recolour;
      for (size_t i = 1; i < w.size(); ++i) {
        const std::string& m = w[i];
        if (m.size() != 3 || m[1] != '=' || drawing->colours.count(m[2]) == 0)
          return fail("a recolouring is C=D with a known colour D: " + m);
        recolour[m[0]] = m[2];
      }
      drawing->frames.push_back(std::move(recolour));
    } else {
      return fail("unknown statement " + w[0]);
    }
  }
  if (inPicture) return fail("the picture has no end");
  if (!sawSet || !sawTiles) return fail("a drawing needs set and tiles");
  if (drawing->rows.empty() || drawing->rows[0].empty()) return fail("no picture");
  if (drawing->frames.empty()) return fail("no frame");
  if (drawing->firstTile + drawing->frames.size() - 1 > kMax24) return fail("tile ids beyond 2^24");
  return true;
}

std::vector<uint16_t> DrawnFramePixels(const DrawnImage& drawing, size_t frame) {
  std::vector<uint16_t> pixels;
  const std::map<char, char>& recolour = drawing.frames.at(frame);
  for (const std::string& row : drawing.rows) {
    for (char c : row) {
      const auto swap = recolour.find(c);
      const DrawnColour& colour = drawing.colours.at(swap != recolour.end() ? swap->second : c);
      pixels.push_back(colour.transparent ? kLeftOut : colour.index);
    }
  }
  return pixels;
}

bool AddDrawnImage(const DrawnImage& drawing, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error) {
  TileSpec spec;
  spec.type = 3;
  spec.keyColor = kLeftOut;
  spec.xorigin = drawing.originX;
  spec.yorigin = drawing.originY;
  std::vector<PaletteColor> palette(256);
  for (const auto& [c, colour] : drawing.colours)
    if (!colour.transparent) palette[colour.index] = colour.rgb;
  spec.palettes = {palette};

  ImageFrameListSpec list;
  list.parts = 1;
  list.frames = static_cast<uint16_t>(drawing.frames.size());
  const int32_t width = static_cast<int32_t>(drawing.rows[0].size());
  const int32_t height = static_cast<int32_t>(drawing.rows.size());
  for (size_t f = 0; f < drawing.frames.size(); ++f) {
    TileImage image;
    image.width = width;
    image.height = height;
    image.pixels = DrawnFramePixels(drawing, f);
    LibraryResource tile{drawing.firstTile + static_cast<uint32_t>(f), name.substr(0, 11) + "." + std::to_string(f), {}};
    if (!BuildTile(image, spec, &tile.bytes)) {
      *error = "frame " + std::to_string(f) + " makes no tile";
      return false;
    }
    AddLibraryResource(contents, kTileType, std::move(tile));
    list.frameList.push_back(ImageFrameSpec{0, 0, drawing.firstTile + static_cast<uint32_t>(f)});
  }
  ImageSetSpec set;
  set.setType = drawing.setType;
  set.animBaseRate = drawing.rate;
  set.lists.push_back(list);
  ImageSpec image;
  image.id = id;
  image.sets.push_back(set);
  LibraryResource r{id, name, {}};
  if (!BuildImage(image, 2, &r.bytes)) {
    *error = "the frames make no image";
    return false;
  }
  AddLibraryResource(contents, kImageType, std::move(r));
  return true;
}

bool AddDrawnImageFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *message = "cannot read " + path + ": " + why + "\n";
    return false;
  }
  DrawnImage drawing;
  if (!ParseDrawnImage(std::string(bytes.begin(), bytes.end()), &drawing, &why) ||
      !AddDrawnImage(drawing, id, name, contents, &why)) {
    *message = path + ": " + why + "\n";
    return false;
  }
  return true;
}
