#include "tools/drawn_sheet.h"

#include <charconv>
#include <set>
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

bool ParseDrawnSheet(const std::string& text, DrawnSheet* sheet, std::string* error) {
  *sheet = DrawnSheet{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool inPicture = false, sawTiles = false;
  int16_t originX = 0, originY = 0;
  std::set<uint32_t> types;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inPicture) {
      std::vector<std::string>& rows = sheet->sets.back().lists.back().rows;
      if (line == "end") {
        if (rows.empty() || rows[0].empty()) return fail("an empty picture");
        inPicture = false;
        continue;
      }
      if (!rows.empty() && line.size() != rows[0].size()) return fail("a row of another width");
      for (char c : line)
        if (sheet->colours.count(c) == 0) return fail(std::string("no colour for '") + c + "'");
      rows.push_back(line);
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    int64_t a = 0, b = 0;
    if (w[0] == "tiles") {
      if (w.size() != 2 || !ParseNumber(w[1], 0, kMax24, &a)) return fail("tiles takes an id below 2^24");
      sheet->firstTile = static_cast<uint32_t>(a);
      sawTiles = true;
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
        // The tiles hold one colour an index: another would draw wrong on deeper ports.
        for (const auto& [other, was] : sheet->colours) {
          if (other == w[1][0] || was.transparent || was.index != c.index) continue;
          if (was.rgb.red != c.rgb.red || was.rgb.green != c.rgb.green || was.rgb.blue != c.rgb.blue)
            return fail("index " + w[2] + " has another colour for '" + std::string(1, other) + "'");
        }
      }
      sheet->colours[w[1][0]] = c;
    } else if (w[0] == "set") {
      if (w.size() != 2 || !ParseNumber(w[1], 0, kMax24, &a)) return fail("set takes a type below 2^24");
      if (!sheet->sets.empty() && sheet->sets.back().lists.empty()) return fail("a set without a frame list");
      if (!types.insert(static_cast<uint32_t>(a)).second) return fail("set " + w[1] + " a second time");
      sheet->sets.push_back(DrawnSheetSet{static_cast<uint32_t>(a), {}});
    } else if (w[0] == "origin") {
      if (w.size() != 3 || !ParseNumber(w[1], -32768, 32767, &a) || !ParseNumber(w[2], -32768, 32767, &b))
        return fail("origin takes X Y");
      originX = static_cast<int16_t>(a);
      originY = static_cast<int16_t>(b);
    } else if (w[0] == "picture") {
      if (sheet->sets.empty()) return fail("a picture before any set");
      DrawnSheetList list;
      list.originX = originX;
      list.originY = originY;
      sheet->sets.back().lists.push_back(std::move(list));
      inPicture = true;
    } else if (w[0] == "list") {
      if (sheet->sets.empty() || sheet->sets.back().lists.empty()) return fail("a list before a picture of its set");
      DrawnSheetList list = sheet->sets.back().lists.back();
      list.recolour.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        const std::string& m = w[i];
        if (m.size() != 3 || m[1] != '=' || sheet->colours.count(m[2]) == 0)
          return fail("a recolouring is C=D with a known colour D: " + m);
        list.recolour[m[0]] = m[2];
      }
      sheet->sets.back().lists.push_back(std::move(list));
    } else {
      return fail("unknown statement " + w[0]);
    }
  }
  if (inPicture) return fail("the picture has no end");
  if (!sawTiles) return fail("a sheet needs tiles");
  if (sheet->sets.empty()) return fail("no set");
  if (sheet->sets.back().lists.empty()) return fail("a set without a frame list");
  size_t lists = 0;
  for (const DrawnSheetSet& s : sheet->sets) lists += s.lists.size();
  if (sheet->firstTile + lists - 1 > kMax24) return fail("tile ids beyond 2^24");
  return true;
}

std::vector<uint16_t> DrawnSheetPixels(const DrawnSheet& sheet, const DrawnSheetList& list) {
  std::vector<uint16_t> pixels;
  for (const std::string& row : list.rows) {
    for (char c : row) {
      const auto swap = list.recolour.find(c);
      const DrawnColour& colour = sheet.colours.at(swap != list.recolour.end() ? swap->second : c);
      pixels.push_back(colour.transparent ? kLeftOut : colour.index);
    }
  }
  return pixels;
}

bool AddDrawnSheet(const DrawnSheet& sheet, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error) {
  std::vector<PaletteColor> palette(256);
  for (const auto& [c, colour] : sheet.colours)
    if (!colour.transparent) palette[colour.index] = colour.rgb;
  ImageSpec image;
  image.id = id;
  uint32_t tileId = sheet.firstTile;
  for (const DrawnSheetSet& s : sheet.sets) {
    ImageSetSpec set;
    set.setType = s.type;
    for (const DrawnSheetList& l : s.lists) {
      TileSpec spec;
      spec.type = 3;
      spec.keyColor = kLeftOut;
      spec.xorigin = l.originX;
      spec.yorigin = l.originY;
      spec.palettes = {palette};
      TileImage tileImage;
      tileImage.width = static_cast<int32_t>(l.rows[0].size());
      tileImage.height = static_cast<int32_t>(l.rows.size());
      tileImage.pixels = DrawnSheetPixels(sheet, l);
      LibraryResource tile{tileId, name.substr(0, 6) + "." + std::to_string(tileId - sheet.firstTile), {}};
      if (!BuildTile(tileImage, spec, &tile.bytes)) {
        *error = "set " + std::to_string(s.type) + " makes no tile";
        return false;
      }
      AddLibraryResource(contents, kTileType, std::move(tile));
      ImageFrameListSpec list;
      list.parts = 1;
      list.frames = 1;
      list.frameList.push_back(ImageFrameSpec{0, 0, tileId});
      set.lists.push_back(list);
      ++tileId;
    }
    image.sets.push_back(std::move(set));
  }
  LibraryResource r{id, name, {}};
  if (!BuildImage(image, 2, &r.bytes)) {
    *error = "the frames make no image";
    return false;
  }
  AddLibraryResource(contents, kImageType, std::move(r));
  return true;
}

bool AddDrawnSheetFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *message = "cannot read " + path + ": " + why + "\n";
    return false;
  }
  DrawnSheet sheet;
  if (!ParseDrawnSheet(std::string(bytes.begin(), bytes.end()), &sheet, &why) ||
      !AddDrawnSheet(sheet, id, name, contents, &why)) {
    *message = path + ": " + why + "\n";
    return false;
  }
  return true;
}
