/*
 * Turns a recipe into library images: the text is parsed into sets, each direction is painted into
 * a cell of palette indices, and each cell becomes a numbered tile that one frame of the image
 * refers to. Rings are not stored in the recipe; they are worked out by painting the pictures they
 * serve again and measuring them. Pictures and rings take the same path through AddUnitImage and
 * AddUnitCellSet, and differ in the cells they supply and the first tile they count from. The
 * checks made while parsing are what the later steps rely on.
 */
#include "tools/unit_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "tools/art_writers.h"
#include "tools/drawn_text.h"
#include "tools/palette_writer.h"
#include "tools/sprite_art.h"

namespace {

// The army stills' canvas; its ground line lies three rows above its bottom edge.
constexpr int kUnitStillHeight = 24;
// Row 26 less 21 gives 5, so a still fills cell rows 5 to 28 and its ground line meets
// kUnitGroundRow.
constexpr int kUnitStillTop = kUnitGroundRow - (kUnitStillHeight - 3);
// Two units sharing a picture stand this far either side of the middle.
constexpr int kUnitPairShift = 6;
// Race-less pictures (missiles and mines) are drawn with the ramp the map's missile row uses;
// they show only greys and accents.
constexpr int kUnitPlainRace = 2;

// Without a further '+', the length passed to substr is huge and is cut at the end of the text.
// Empty parts are kept: "a+" gives "a" and "", so the parser's name check sees the second one too.
std::vector<std::string> UnitPictureParts(const std::string& picture) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t plus = picture.find('+', start);
    parts.push_back(picture.substr(start, plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return parts;
}

// Each part is painted on a canvas of its own and then copied over the cell, so where two units
// overlap the later name is in front.
std::vector<uint8_t> PaintUnitCell(const std::string& picture, int race) {
  std::vector<uint8_t> cell(kUnitCell * kUnitCell, sprite_art::kTransparent);
  const std::vector<std::string> parts = UnitPictureParts(picture);
  const int n = static_cast<int>(parts.size());
  for (int k = 0; k < n; ++k) {
    // Spreads the parts evenly about the middle: two parts shift by -6 and 6, and three would
    // shift by -12, 0 and 12.
    const int shift = n == 1 ? 0 : (2 * k - (n - 1)) * kUnitPairShift;
    sprite_art::Frame f;
    f.Reset(kUnitCell, kUnitStillHeight, 0, 0);
    sprite_art::PaintUnitPicture(&f, parts[static_cast<size_t>(k)], race);
    for (int y = 0; y < kUnitStillHeight; ++y) {
      for (int x = 0; x < kUnitCell; ++x) {
        const uint8_t c = f.At(x, y);
        const int cx = x + shift, cy = y + kUnitStillTop;
        // Transparent pixels are skipped so that they don't erase an earlier part. The test on cx
        // also keeps a shifted pixel from wrapping into the neighbouring row.
        if (c != sprite_art::kTransparent && cx >= 0 && cx < kUnitCell && cy >= 0 && cy < kUnitCell)
          cell[static_cast<size_t>(cy * kUnitCell + cx)] = c;
      }
    }
  }
  return cell;
}

// Bounds of the pixels drawn in the cells added so far, edges included. It starts inside out, so
// the first pixel sets all four sides, and right stays at -1 while nothing has been drawn.
struct UnitBox {
  int left = kUnitCell, top = kUnitCell, right = -1, bottom = -1;
  void Add(const std::vector<uint8_t>& cell) {
    for (int y = 0; y < kUnitCell; ++y) {
      for (int x = 0; x < kUnitCell; ++x) {
        if (cell[static_cast<size_t>(y * kUnitCell + x)] == sprite_art::kTransparent) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
};

// Half-degree steps move about 0.14 pixel at the widest radius used, 15.5, so the rounded points
// leave no gaps. Points outside the cell are dropped.
void UnitRingOutline(std::vector<uint8_t>* cell, double cx, double cy, double rx, double ry, uint8_t c) {
  constexpr int kSteps = 720;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / kSteps;
    const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
    const int y = static_cast<int>(std::lround(cy + ry * std::sin(a)));
    if (x >= 0 && x < kUnitCell && y >= 0 && y < kUnitCell) (*cell)[static_cast<size_t>(y * kUnitCell + x)] = c;
  }
}

// A ring around the bottom of the box: a bright band outside a darker one.
std::vector<uint8_t> UnitRingAround(const UnitBox& box) {
  std::vector<uint8_t> cell(kUnitCell * kUnitCell, sprite_art::kTransparent);
  // Half the width plus two pixels of margin, held to 7 to 15.5. A box over columns 8 to 23 is 16
  // wide and gives rx 10, ry 3.33 and cx 15.5.
  const double rx = std::clamp((box.right - box.left + 1) / 2.0 + 2, 7.0, (kUnitCell - 1) / 2.0);
  const double ry = std::clamp(rx / 3, 3.0, 5.0);
  // Moves the ring sideways until it fits in the cell. The cap of 15.5 on rx matters here: a
  // larger radius would put the lower bound above the upper one, which std::clamp does not allow.
  const double cx = std::clamp((box.left + box.right) / 2.0, rx, kUnitCell - 1 - rx);
  const double cy = std::min(box.bottom - 1.0, kUnitCell - 1 - ry);
  UnitRingOutline(&cell, cx, cy, rx, ry, sprite_art::kLightGreen);
  // Drawn second, so the darker band wins where both outlines round to the same pixel.
  UnitRingOutline(&cell, cx, cy, rx - 1, ry - 1, sprite_art::kGreen);
  return cell;
}

// Returns false so that the parser can report and leave in one statement.
bool UnitRecipeFail(std::string* error, int line, const std::string& why) {
  *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

bool ReadUnitGamePalette(const std::string& path, std::vector<PaletteColor>* colours, std::string* message) {
  std::string error;
  if (!ReadPaletteSource(path, colours, &error)) {
    *message = error + "\n";
    return false;
  }
  // Cell pixels are one-byte indices, so a full table gives each possible value a colour.
  if (colours->size() != 256) {
    *message = path + ": the game palette has 256 entries\n";
    return false;
  }
  return true;
}

bool ReadUnitRecipeFile(const std::string& path, UnitPictureRecipe* recipe, std::string* message) {
  return AddDrawnTextFile(
      path, [&](const std::string& text, std::string* why) { return ReadUnitPictureRecipe(text, recipe, why); },
      message);
}

bool AddUnitCell(const std::vector<uint8_t>& cell, const std::vector<PaletteColor>& palette, uint32_t tile,
             const std::string& name, LibraryContents* contents) {
  TileImage image;
  image.width = kUnitCell;
  image.height = kUnitCell;
  image.pixels.reserve(cell.size());
  // The painter's transparent index is replaced by the tile writer's own mark; other indices pass
  // unchanged.
  for (uint8_t c : cell) image.pixels.push_back(c == sprite_art::kTransparent ? kDrawnLeftOut : c);
  return AddDrawnTile(image, 0, 0, palette, tile, name, contents);
}

// Adds a set of `directions` frame lists of one frame each, direction d showing cellOf(d).
template <typename CellOf>
bool AddUnitCellSet(uint32_t setType, int directions, CellOf cellOf, const std::vector<PaletteColor>& palette,
            const std::string& stem, uint32_t firstTile, uint32_t* tile, ImageSpec* image, LibraryContents* contents,
            std::string* message) {
  // The caller's tile counter runs on from set to set and moves only after a tile is added. Names
  // count from firstTile: with 1000 as the first, tile 1002 is named stem.2.
  ImageSetSpec set;
  set.setType = setType;
  for (int d = 0; d < directions; ++d) {
    if (!AddUnitCell(cellOf(d), palette, *tile, stem + "." + std::to_string(*tile - firstTile), contents)) {
      *message = "set " + std::to_string(setType) + " direction " + std::to_string(d) + " cannot be made a tile\n";
      return false;
    }
    ImageFrameListSpec list;
    list.parts = 1;
    list.frames = 1;
    list.frameList.push_back(ImageFrameSpec{0, 0, *tile});
    set.lists.push_back(list);
    ++*tile;
  }
  // The image gets the set only once all its directions have succeeded.
  image->sets.push_back(set);
  return true;
}

// Reads the recipe and the game palette, lets addSets(recipe, palette, stem, &image) add the
// image's sets (their tiles named after stem, the name's first eight letters) and adds the image
// to the library as `id` named `name`.
template <typename AddSets>
bool AddUnitImage(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                  const std::string& name, LibraryContents* contents, std::string* message, AddSets addSets) {
  UnitPictureRecipe recipe;
  std::vector<PaletteColor> palette;
  if (!ReadUnitRecipeFile(recipePath, &recipe, message) || !ReadUnitGamePalette(gamePalettePath, &palette, message)) return false;
  ImageSpec image;
  image.id = id;
  // addSets writes its own message when it fails. It runs before the image is added because it
  // fills in the sets that the image resource is made from.
  if (!addSets(recipe, palette, name.substr(0, 8), &image)) return false;
  std::string why;
  if (!AddDrawnImageResource(image, id, name, contents, &why)) {
    *message = recipePath + ": " + why + "\n";
    return false;
  }
  return true;
}

}  // namespace

// Reads statement by statement and stops at the first bad one. The recipe is cleared first but may
// be partly filled on failure, so use it only after true.
bool ReadUnitPictureRecipe(const std::string& text, UnitPictureRecipe* recipe, std::string* error) {
  *recipe = UnitPictureRecipe{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  std::map<uint32_t, bool> ringModes;       // ring set -> one ring a frame
  std::map<uint32_t, size_t> ringFrames;    // ring set given "each" -> its frame count
  while (std::getline(in, line)) {
    ++lineNo;
    const std::vector<std::string> w = DrawnWords(line);
    if (w.empty() || w[0][0] == '#') continue;
    int64_t a = 0, ring = 0;
    // Starting at 1 leaves 0 to mean "not given" in the check after the loop, and the upper limit
    // leaves room for the numbers counted on from the first. A repeated statement replaces the
    // earlier value.
    if ((w[0] == "tiles" || w[0] == "ring-tiles") && w.size() == 2 && ParseDrawnNumber(w[1], 1, kDrawnMax24 - 4096, &a)) {
      (w[0] == "tiles" ? recipe->firstTile : recipe->firstRingTile) = static_cast<uint32_t>(a);
    } else if (w[0] == "units" && w.size() >= 6 && ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) &&
               (w[2] == "race" || w[2] == "plain") && ParseDrawnNumber(w[3], 0, kDrawnMax24, &ring) &&
               (w[4] == "one" || w[4] == "each")) {
      UnitPictureSet set;
      set.set = static_cast<uint32_t>(a);
      set.byRace = w[2] == "race";
      set.ringSet = static_cast<uint32_t>(ring);
      set.ringPerFrame = w[4] == "each";
      for (const UnitPictureSet& other : recipe->sets) {
        if (other.set == set.set) return UnitRecipeFail(error, lineNo, "set " + w[1] + " is given twice");
      }
      // The test for six words ensures at least one picture here. Parts are checked singly, but
      // the joined word is stored, and PaintUnitCell splits it again.
      for (size_t k = 5; k < w.size(); ++k) {
        for (const std::string& part : UnitPictureParts(w[k])) {
          if (!sprite_art::IsUnitPictureName(part)) return UnitRecipeFail(error, lineNo, "no unit picture \"" + part + "\"");
        }
        set.pictures.push_back(w[k]);
      }
      // Several picture sets may share a ring set, but they must agree on its mode, since
      // UnitRingSets takes it from the first of them.
      const auto mode = ringModes.find(set.ringSet);
      if (mode != ringModes.end() && mode->second != set.ringPerFrame) {
        return UnitRecipeFail(error, lineNo, "ring set " + w[3] + " is given both one ring and a ring a frame");
      }
      ringModes[set.ringSet] = set.ringPerFrame;
      // With "each", ring direction f surrounds frame f of every sharing set, so a set of four
      // pictures and one of three cannot share it.
      if (set.ringPerFrame) {
        const auto frames = ringFrames.find(set.ringSet);
        if (frames != ringFrames.end() && frames->second != set.pictures.size()) {
          return UnitRecipeFail(error, lineNo, "ring set " + w[3] + " is given two frame counts");
        }
        ringFrames[set.ringSet] = set.pictures.size();
      }
      recipe->sets.push_back(set);
    } else {
      return UnitRecipeFail(error, lineNo, "cannot read \"" + line + "\"");
    }
  }
  // Checked after the loop because statements may come in any order; the line reported is then the
  // last one read.
  if (recipe->firstTile == 0 || recipe->firstRingTile == 0) return UnitRecipeFail(error, lineNo, "no tiles or ring-tiles statement");
  if (recipe->sets.empty()) return UnitRecipeFail(error, lineNo, "no units statement");
  return true;
}

// The first set naming a ring set decides its direction count; the parser has made sure later ones
// agree. The order found here also decides how ring tiles are numbered.
std::vector<UnitRingSet> UnitRingSets(const UnitPictureRecipe& recipe) {
  std::vector<UnitRingSet> rings;
  for (const UnitPictureSet& set : recipe.sets) {
    const int directions = set.ringPerFrame ? static_cast<int>(set.pictures.size()) : 1;
    auto known = std::find_if(rings.begin(), rings.end(), [&](const UnitRingSet& r) { return r.set == set.ringSet; });
    if (known == rings.end()) rings.push_back({set.ringSet, directions});
  }
  return rings;
}

std::vector<uint8_t> UnitPictureCell(const UnitPictureSet& set, int dir) {
  const int n = static_cast<int>(set.pictures.size());
  // Also turns away a set without pictures before the division by n below.
  if (dir < 0 || dir >= set.Directions()) return {};
  // Directions run through the frames of one race before the next: with three pictures by race,
  // direction 7 is picture 1 in race 2.
  return PaintUnitCell(set.pictures[static_cast<size_t>(dir % n)], set.byRace ? dir / n : kUnitPlainRace);
}

// Gathers the box over all sets that share the ring, so one ring fits them all. Sets drawn by race
// are measured in race 0 alone, as ring directions carry no race.
std::vector<uint8_t> UnitRingCell(const UnitPictureRecipe& recipe, uint32_t ringSet, int dir) {
  UnitBox box;
  for (const UnitPictureSet& set : recipe.sets) {
    if (set.ringSet != ringSet) continue;
    const int race = set.byRace ? 0 : kUnitPlainRace;
    for (size_t f = 0; f < set.pictures.size(); ++f) {
      // "One" takes in every picture; "each" takes only the frame numbered dir.
      if (!set.ringPerFrame || static_cast<int>(f) == dir) box.Add(PaintUnitCell(set.pictures[f], race));
    }
    if (!set.ringPerFrame && dir != 0) return {};
  }
  // Nothing was drawn: the ring set is unknown, dir is past the frames, or the pictures are blank.
  if (box.right < 0) return {};
  return UnitRingAround(box);
}

bool AddUnitPictures(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                     const std::string& name, LibraryContents* contents, std::string* message) {
  return AddUnitImage(recipePath, gamePalettePath, id, name, contents, message,
                      [&](const UnitPictureRecipe& recipe, const std::vector<PaletteColor>& palette,
                          const std::string& stem, ImageSpec* image) {
                        // One counter serves all sets, so their tiles follow on without gaps:
                        // after a set of 21 directions, the next begins at firstTile + 21.
                        // Inserting a set renumbers those behind it.
                        uint32_t tile = recipe.firstTile;
                        for (const UnitPictureSet& set : recipe.sets) {
                          if (!AddUnitCellSet(set.set, set.Directions(), [&](int d) { return UnitPictureCell(set, d); },
                                              palette, stem, recipe.firstTile, &tile, image, contents, message)) {
                            return false;
                          }
                        }
                        return true;
                      });
}

bool AddSelectionRings(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                       const std::string& name, LibraryContents* contents, std::string* message) {
  return AddUnitImage(recipePath, gamePalettePath, id, name, contents, message,
                      [&](const UnitPictureRecipe& recipe, const std::vector<PaletteColor>& palette,
                          const std::string& stem, ImageSpec* image) {
                        // Rings count from their own first tile, so adding pictures to a "one" set
                        // changes the ring's shape but not its number.
                        uint32_t tile = recipe.firstRingTile;
                        for (const UnitRingSet& ring : UnitRingSets(recipe)) {
                          if (!AddUnitCellSet(ring.set, ring.directions,
                                              [&](int d) { return UnitRingCell(recipe, ring.set, d); }, palette, stem,
                                              recipe.firstRingTile, &tile, image, contents, message)) {
                            return false;
                          }
                        }
                        return true;
                      });
}
