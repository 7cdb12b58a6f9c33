// The sprite type table: one row per sprite type, each pointing at its frame array (which ends
// with a frame of width 0) and, once the type is loaded, at its pixels. The map views read still
// pictures from it: road pieces, status icons, the resource legend, town pictures, colonists,
// unit pictures and experience marks.
//
// Until the sprite loader fills them, every row is empty (no frames: nothing is drawn) and so is
// the flag frame list; a caller that has pictures points rows at frame arrays of its own.
#pragma once
#include <cstdint>

#include "presentation/dialog_drawing.h"  // objcel

struct CRITTER {
  objcel* baseObjcel;      // frame 0 of the type's frames; null: the type has none
  const int16_t* script;   // animation script, null for still pictures
  int16_t baseSpeed;       // steps per frame
  int16_t flags;           // 8 for the colonists, else 0
};

inline constexpr int kNumCritters = 434;
inline constexpr int kNumRaces = 7;

// Rows the map views use. Race sets are seven consecutive rows in race order.
inline constexpr int kCritterResleg30 = 8;    // resource legend
inline constexpr int kCritterRoade = 13;      // road sheets, two per road level
inline constexpr int kCritterUnitstat = 17;   // experience marks
inline constexpr int kCritterPortair = 19;    // small status icons
inline constexpr int kCritterIconpltf = 21;   // sea platform
inline constexpr int kCritterCitiz = 105;     // colonists, a race set
inline constexpr int kCritterSet = 138;       // settlement pictures, a race set
inline constexpr int kCritterTset = 145;      // town pictures by size, a race set

extern CRITTER critters[kNumCritters];
// The flag frames of the satellite map's banners (a list ended by a frame of width 0).
extern objcel* flags_cels;

// Points row at frames (null empties it); rows outside the table are ignored.
void SetCritterFrames(int row, objcel* frames);
// Frame `frame` of row when it exists and its pixels are loaded; null for a row outside the
// table, an empty row, a frame at or past the list's end or one without pixels.
const objcel* CritterFrame(int row, int frame);
// The frames of row (its list up to the frame of width 0), 0 for an empty row or one outside the
// table.
int CritterFrameCount(int row);

// Turns a frame's file bytes into drawable pixels: 0 (transparent in the file) becomes 255 (the
// blitters' transparent index) and 255 becomes 192; other values stay. Nothing for a frame
// without pixels or with a size of 0 or less.
void TranslateSprite(objcel* cel);
