// The pictures of the settlement and research screens, drawn by recipe in the game palette: the
// building pictures and colonist figures of the buildings screen and the colony assistant, the
// technology icons and pictures, the research tree's item backgrounds and the colony assistant's
// task button faces.
//
// A recipe is text, one statement a line ('#' starts a comment line):
//   tiles ID                        the tiles are numbered on from ID (ids below 2^24)
//   states N                        menu pictures (tech-pictures, tree-item, task-faces) get N
//                                   directions, one a menu item art state (1 to 6; default 6)
//   buildings SET W H               set SET, direction 0, frames 0 to 81: the building pictures
//                                   by the building table's icon numbering with its race variants
//   colonists SET worker|open|off|marked
//                                   set SET, directions 0 to 6 (race): 20 by 20 colonist figures
//   tech-icons SET SIZE             set SET, directions 0 to 46 (technology - 1): SIZE square icons
//   tech-pictures FIRST W H         sets FIRST to FIRST + 46 (FIRST + technology - 1): pictures
//   drawings FILE                   the technologies' drawings come from FILE (beside the recipe)
//   tree-item SET left|right queued|known|available|unavailable W H
//                                   a research tree item's background, its picture well at the
//                                   left or the right end, in the colours of that state
//   task-faces FIRST building|queue W H
//                                   sets FIRST + race (0 to 6): the colony assistant's task
//                                   buttons, each art state its own face
//   picks FIRST SET direction|frame N ...
//                                   sets FIRST, FIRST + 1, ..., one a number N (or a run A-B):
//                                   each set's direction 0, frame 0 is the picture of the earlier
//                                   set SET at direction N (frame 0) or at frame N (direction 0),
//                                   its very tile (nothing is drawn twice)
//   tech N                          technology N's drawing (1 to 47), up to "end": shapes in a
//                                   100 by 100 square, later ones over earlier ones
//     back C C                      the plate behind it, light at the top, dark at the bottom
//     rect X Y W H C | disc X Y R C | ring X Y R T C | ellipse X Y RX RY C
//     line X0 Y0 X1 Y1 T C          a bar T thick
//     arc X Y R T A0 A1 C           part of a ring, from angle A0 to A1 (degrees, 0 right,
//                                   counter-clockwise)
//     orbit X Y RX RY T A C         an elliptic ring T thick, turned A degrees
//     poly C X Y X Y X Y ...        a filled polygon
// A colour C is a name (white black tan brown darkbrown lightblue blue lightred darkred
// lightgreen green gold violet cyan), greyN (0 dark to 31 light), raceR.S (race R's shade S,
// 0 dark to 7 light) or a palette index 144 to 245.
// Tiles are 8-bit packed runs carrying the game palette, so they draw alike on 8- and 16-bit
// ports; every tile's origin is its top left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resource_library_writer.h"

inline constexpr int kTechnologies = 47;
inline constexpr int kSettlementRaces = 7;

// One shape of a technology's drawing, in the 100 by 100 square.
struct TechShape {
  enum Kind { kRect, kDisc, kRing, kEllipse, kLine, kArc, kOrbit, kPoly } kind = kRect;
  std::vector<double> v;  // the numbers in statement order (a polygon: its points)
  uint8_t colour = 0;
};

struct TechDrawing {
  bool given = false;
  uint8_t backTop = 0, backBottom = 0;
  std::vector<TechShape> shapes;
};

struct SettlementArtSet {
  enum Kind { kBuildings, kColonists, kTechIcons, kTechPictures, kTreeItem, kTaskFaces, kPicks } kind = kBuildings;
  uint32_t set = 0;  // the set, or the first of a run of sets
  int w = 0, h = 0;
  std::string variant;  // colonists: worker, open, off, marked; tree-item: its state; task-faces:
                        // building or queue
  bool right = false;   // tree-item: the picture well at the right end
  // picks: the set the pictures come from, whether N counts its frames (else its directions),
  // the Ns in set order and the statement's line.
  uint32_t from = 0;
  bool byFrame = false;
  std::vector<int> picks;
  int line = 0;
};

struct SettlementArtRecipe {
  uint32_t firstTile = 0;
  int states = 6;
  std::vector<SettlementArtSet> sets;
  std::string drawingsFile;                // "" when the drawings are in the recipe itself
  TechDrawing drawings[kTechnologies];     // technology t at t - 1
};

// False with "line N: reason" for a recipe that does not read or does not hold together (an
// unknown statement or colour, a size out of range, a set given twice, a technology drawn twice,
// tech-icons or tech-pictures without all 47 drawings once the drawings file is read, picks from a
// set not given before it or from a direction or frame that set does not have).
bool ReadSettlementArtRecipe(const std::string& text, SettlementArtRecipe* recipe, std::string* error);
// Reads only the "tech" drawings of a text into recipe (a drawings file: another image's recipe).
bool ReadTechDrawings(const std::string& text, SettlementArtRecipe* recipe, std::string* error);

// A picture: w by h palette indices, row by row, 0 transparent.
struct ArtPicture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};

// The sets of the image in order: each set's type and its pictures by direction and frame.
struct ArtSetPictures {
  uint32_t setType = 0;
  std::vector<std::vector<ArtPicture>> directions;  // [direction][frame]
  // A picked set: its one picture is set pickedFrom's at this direction and frame.
  bool picked = false;
  uint32_t pickedFrom = 0;
  int pickedDirection = 0, pickedFrame = 0;
};
std::vector<ArtSetPictures> DrawSettlementArt(const SettlementArtRecipe& recipe);

// Technology t's drawing (1 to 47) on a w by h canvas: the plate and the shapes (an icon), or
// with `scene` the larger picture's backdrop around them.
ArtPicture DrawTechnology(const TechDrawing& drawing, int w, int h, bool scene);

// Adds the image `id` named `name` of the recipe at recipePath and its tiles, in the game palette
// read from a palette source of 256 entries; false with a message naming the file.
bool AddSettlementArt(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                      const std::string& name, LibraryContents* contents, std::string* message);
