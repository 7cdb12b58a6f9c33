/*
 * Turns a text description of map markers into one image and its tiles. Parse fills an Art and
 * rejects incomplete input, so the later steps look up shapes, badges and colours without checking
 * again. AddMarkerArt then builds one palette for every tile and passes each picture through Tile,
 * which maps characters to palette indices. Tile ids are handed out in sequence as the sets are
 * built, so the order of the sets fixes the numbering.
 */
#include "tools/marker_art.h"

#include <array>
#include <map>
#include <sstream>
#include <vector>

#include "tools/drawn_text.h"

namespace {

constexpr int kRaces = 7;
constexpr int kSide = 16;
// Seven ramps of eight shades fill indices 144 to 199.
constexpr int kRampFirst = 144;
constexpr uint32_t kFirstRaceSet = 1000;
constexpr uint32_t kBadgeSet = 1007;

struct Art {
  uint32_t firstTile = 0;
  std::array<std::array<int, 3>, kRaces> race{};
  // Kept apart from the colours because black, all zeros, is a valid race colour.
  std::array<bool, kRaces> raceGiven{};
  std::map<char, DrawnColour> colours;
  // Keyed by frame number; a later statement with the same number replaces the earlier picture.
  std::map<int, std::vector<std::string>> shapes;
  std::map<int, std::vector<std::string>> badges;
};

// Shade 7 is the full colour and shade 0 three tenths of it, rounded down: a channel of 200 gives
// 60 at shade 0 and 200 at shade 7.
PaletteColor Shade(const std::array<int, 3>& c, int s) {
  const int k = 3 + s;
  return PaletteColor{static_cast<uint8_t>(c[0] * k / 10), static_cast<uint8_t>(c[1] * k / 10),
                      static_cast<uint8_t>(c[2] * k / 10)};
}

bool Parse(const std::string& text, Art* art, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Checks made after the loop report the number of the last line read.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const std::vector<std::string> w = DrawnWords(line);
    if (w.empty() || w[0][0] == '#') continue;
    int64_t a = 0, r = 0, g = 0, b = 0, idx = 0;
    if (w[0] == "tiles" && w.size() == 2 && ParseDrawnNumber(w[1], 1, 0xFFFFFF - 64, &a)) {
      art->firstTile = static_cast<uint32_t>(a);
    } else if (w[0] == "race" && w.size() == 5 && ParseDrawnNumber(w[1], 0, kRaces - 1, &a) &&
               ParseDrawnNumber(w[2], 0, 255, &r) && ParseDrawnNumber(w[3], 0, 255, &g) &&
               ParseDrawnNumber(w[4], 0, 255, &b)) {
      art->race[static_cast<size_t>(a)] = {static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
      art->raceGiven[static_cast<size_t>(a)] = true;
    } else if (w[0] == "colour" && w.size() == 3 && w[1].size() == 1 && w[2] == "none") {
      art->colours[w[1][0]].transparent = true;
    } else if (w[0] == "colour" && w.size() == 6 && w[1].size() == 1 && (w[1][0] < '0' || w[1][0] > '7') &&
               ParseDrawnNumber(w[2], 0, 254, &idx) && ParseDrawnNumber(w[3], 0, 255, &r) &&
               ParseDrawnNumber(w[4], 0, 255, &g) && ParseDrawnNumber(w[5], 0, 255, &b)) {
      art->colours[w[1][0]] =
          DrawnColour{false, static_cast<uint8_t>(idx),
                      PaletteColor{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}};
    } else if ((w[0] == "shape" || w[0] == "badge") && w.size() >= 2 &&
               ParseDrawnNumber(w[1], 0, w[0] == "shape" ? 63 : kRaces - 1, &a)) {
      std::vector<std::string> rows;
      // The rows overwrite line, but w keeps the words of the opening statement, which choose the
      // map once the picture is complete. Blank lines and '#' get no special treatment in here.
      while (std::getline(in, line)) {
        ++lineNo;
        if (line == "end") break;
        if (static_cast<int>(line.size()) != kSide) return fail("a row of " + std::to_string(line.size()) + " characters");
        for (char c : line) {
          // A colour must be declared above the first picture that uses it. Tile relies on this
          // check when it looks characters up.
          if ((c < '0' || c > '7') && art->colours.count(c) == 0) return fail(std::string("unknown character ") + c);
        }
        rows.push_back(line);
      }
      if (static_cast<int>(rows.size()) != kSide) return fail("a picture of " + std::to_string(rows.size()) + " rows");
      (w[0] == "shape" ? art->shapes : art->badges)[static_cast<int>(a)] = rows;
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  // Zero can only mean that the statement was absent, since the smallest id accepted is 1.
  if (art->firstTile == 0) return fail("no tiles statement");
  for (int race = 0; race < kRaces; ++race) {
    if (!art->raceGiven[static_cast<size_t>(race)]) return fail("race " + std::to_string(race) + " has no colour");
  }
  if (art->shapes.empty()) return fail("no shape");
  // Frames are numbered from 0 without gaps.
  for (int f = 0; f < static_cast<int>(art->shapes.size()); ++f) {
    // With shapes 0, 1 and 3 the size is 3, so the loop stops at the missing 2.
    if (art->shapes.count(f) == 0) return fail("shape " + std::to_string(f) + " is missing");
  }
  for (int f = 0; f < kRaces; ++f) {
    if (art->badges.count(f) == 0) return fail("badge " + std::to_string(f) + " is missing");
  }
  return true;
}

// The tile of a picture in race `race`'s ramp.
bool Tile(const Art& art, const std::vector<std::string>& rows, int race, uint32_t id, const std::string& name,
          const std::vector<PaletteColor>& palette, LibraryContents* contents, std::string* error) {
  TileImage image;
  image.width = kSide;
  image.height = kSide;
  for (const std::string& row : rows) {
    for (char c : row) {
      if (c >= '0' && c <= '7') {
        // Digit 5 for race 2 becomes 144 + 16 + 5 = 165.
        image.pixels.push_back(static_cast<uint16_t>(kRampFirst + 8 * race + (c - '0')));
      } else {
        const DrawnColour& colour = art.colours.at(c);
        image.pixels.push_back(colour.transparent ? kDrawnLeftOut : colour.index);
      }
    }
  }
  if (!AddDrawnTile(image, 0, 0, palette, id, name, contents)) {
    *error = "tile " + std::to_string(id) + " cannot be made";
    return false;
  }
  return true;
}

}  // namespace

bool AddMarkerArt(const std::string& text, uint32_t id, const std::string& name, LibraryContents* contents,
                  std::string* error) {
  Art art;
  if (!Parse(text, &art, error)) return false;
  // Every index a frame may use, so the tiles draw alike at 8 and 16 bits.
  std::vector<PaletteColor> palette(256);
  for (int race = 0; race < kRaces; ++race) {
    // Tile computes the same index for a digit, so the two formulas must change together.
    for (int s = 0; s < 8; ++s) palette[static_cast<size_t>(kRampFirst + 8 * race + s)] = Shade(art.race[static_cast<size_t>(race)], s);
  }
  PutDrawnColours(art.colours, &palette);
  ImageSpec image;
  image.id = id;
  uint32_t tile = art.firstTile;
  // Tile names add the offset from the first tile, such as "markers.12" for an image named
  // "markers".
  const std::string stem = name.substr(0, 8);
  // Builds one set of count frames, where rowsOf and raceOf give the picture and the ramp for each
  // frame. The tile counter and the image are captured by reference, so numbering runs on from one
  // set to the next.
  auto addSet = [&](uint32_t setType, int count, auto rowsOf, auto raceOf) {
    ImageFrameListSpec list;
    list.parts = 1;
    list.frames = static_cast<uint16_t>(count);
    for (int f = 0; f < count; ++f) {
      if (!Tile(art, rowsOf(f), raceOf(f), tile, stem + "." + std::to_string(tile - art.firstTile), palette, contents,
                error)) {
        return false;
      }
      list.frameList.push_back(ImageFrameSpec{0, 0, tile});
      ++tile;
    }
    ImageSetSpec set;
    set.setType = setType;
    set.lists.push_back(list);
    image.sets.push_back(set);
    return true;
  };
  const int shapes = static_cast<int>(art.shapes.size());
  for (int race = 0; race < kRaces; ++race) {
    // The same shapes are drawn again for each race. With 3 shapes, frame 1 of race 2 is tile
    // offset 7, and the badges start at offset 21.
    if (!addSet(kFirstRaceSet + static_cast<uint32_t>(race), shapes, [&](int f) { return art.shapes.at(f); },
                [race](int) { return race; })) {
      return false;
    }
  }
  // For badges the frame number is also the race, so each frame uses a different ramp.
  if (!addSet(kBadgeSet, kRaces, [&](int f) { return art.badges.at(f); }, [](int f) { return f; })) return false;
  // Comes last because the image's frames refer to the tile ids assigned above.
  return AddDrawnImageResource(image, id, name, contents, error);
}

bool AddMarkerArtFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                      std::string* message) {
  return AddDrawnTextFile(
      path, [&](const std::string& text, std::string* why) { return AddMarkerArt(text, id, name, contents, why); },
      message);
}
