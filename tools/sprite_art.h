// Drawing sprite frames for the sprite data set: an 8-bit canvas per frame, the recipe line that
// describes a sprite row (or a race set of seven rows), and the painters that draw rows by name.
//
// A recipe line (assets/sprites/*.txt, '#' starts a comment) reads
//   ROWS NAME PAINTER FRAMES ANCHOR SPEED SCRIPT [KEY=VALUE]...
// ROWS is one row ("22") or a race set of seven rows ("28-34", named NAME_ch, NAME_cy, NAME_hu,
// NAME_ma, NAME_re, NAME_ta, NAME_uv); ANCHOR is "X,Y", the canvas point the sprite's position
// names; SPEED the steps per frame; SCRIPT a label of assets/sprites/scripts.txt or "-" for none.
// The KEY=VALUE words are the painter's own parameters.
//
// Colours: index 0 is transparent; painters draw only in 10-15 and 144-245 (race r's ramp is
// 144 + 8r, dark to light, to 151 + 8r; greys 200-231 dark to light; accents 232-245).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sprite_art {

inline constexpr uint8_t kTransparent = 0;
inline constexpr int kRampFirst = 144;  // race r: kRampFirst + 8 r ... + 7
inline constexpr int kGreyFirst = 200;  // 32 greys, dark to light
inline constexpr int kGreyLast = 231;
inline constexpr uint8_t kWhite = 232, kBlack = 233, kTan = 234, kBrown = 235, kDarkBrown = 236,
                         kLightBlue = 237, kBlue = 238, kLightRed = 239, kDarkRed = 240,
                         kLightGreen = 241, kGreen = 242, kGold = 243, kViolet = 244, kCyan = 245;

// Race r's shade s (0 dark .. 7 light).
constexpr uint8_t RaceShade(int race, int shade) { return static_cast<uint8_t>(kRampFirst + 8 * race + shade); }
// Grey g (0 dark .. 31 light).
constexpr uint8_t Grey(int g) { return static_cast<uint8_t>(kGreyFirst + g); }
// Whether a painter may draw in index c.
constexpr bool AllowedColour(int c) { return (c >= 10 && c <= 15) || (c >= 144 && c <= 245); }

// One frame: w by h pixels, row by row; (xOff, yOff) is the top-left corner's offset from the
// sprite's anchor (so the anchor is pixel (-xOff, -yOff) of the frame).
struct Frame {
  int w = 0;
  int h = 0;
  int xOff = 0;
  int yOff = 0;
  std::vector<uint8_t> px;

  // A cleared (transparent) canvas whose anchor is at (anchorX, anchorY).
  void Reset(int width, int height, int anchorX, int anchorY);
  // Pixel (x, y) in canvas coordinates; writes outside the canvas are dropped.
  void Put(int x, int y, uint8_t c);
  uint8_t At(int x, int y) const;  // 0 outside
  void FillRect(int x, int y, int width, int height, uint8_t c);
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  // A filled polygon (even-odd, pixel centres).
  void FillPolygon(const std::vector<std::pair<int, int>>& points, uint8_t c);
  void Disc(int cx, int cy, int r, uint8_t c);
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t c);  // filled
  void Ring(int cx, int cy, int r, uint8_t c);              // outline
  int OpaqueCount() const;
  // Cuts the canvas down to the box around its opaque pixels, the anchor staying where it was;
  // false, and the frame left as it is, when no pixel is opaque.
  bool CropToOpaque();
};

// One recipe line, expanded for one row.
struct RowSpec {
  int row = 0;
  int race = -1;  // 0..6 in a race set, else -1
  std::string name;     // the row's name ("sea_hu")
  std::string setName;  // NAME as written ("sea")
  std::string painter;
  int frames = 0;
  int anchorX = 0;
  int anchorY = 0;
  int baseSpeed = 0;
  std::string script;  // "" for none
  std::map<std::string, std::string> params;

  // A parameter, or def when absent or not a number.
  int Int(const std::string& key, int def) const;
  std::string Str(const std::string& key, const std::string& def) const;
};

// Draws frame `frame` (0 .. spec.frames - 1) of spec's row; false with a reason in *error.
using Painter = bool (*)(const RowSpec& spec, int frame, Frame* out, std::string* error);

// A unit as the world map's army stills show it, drawn on f's whole canvas (its ground line three
// pixels above the bottom edge) in race `race`'s ramp. The names are the ones the "units" still
// rows list (IsUnitPictureName); any other name draws a plain armoured vehicle.
void PaintUnitPicture(Frame* f, const std::string& what, int race);
bool IsUnitPictureName(const std::string& what);

// Which numbering a building icon follows: the build panel's list (blist), the colony statistics'
// list (clist, screens/list_icons.h), or the building screen's pictures, where the race variants
// sit at the building table's icon + builder (Art Complex, City Center, SeaHab) or + 3 builder
// (the three housing types).
enum class IconSet { kBuildList, kColonyList, kPictures };
inline constexpr int kBuildingPictures = 82;  // the pictures' frames 0..81
// The building picture `frame` (kPictures numbering) drawn on f's whole canvas: the building,
// shrunk to fit, on a framed plate (without `plate`, alone on the transparent canvas).
void PaintBuildingPicture(Frame* f, int frame, bool plate = true);

// Painters by name: the buildings, construction, terrain, stills and interface pictures...
const std::map<std::string, Painter>& StaticPainters();
// ...and colonists, vehicles, units, muzzle flashes, effects and missiles.
const std::map<std::string, Painter>& MovingPainters();

}  // namespace sprite_art
