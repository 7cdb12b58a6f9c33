// The sprite type table: one row per sprite type, each pointing at its frame array (which ends
// with a frame of width 0) and, once the type is loaded, at its pixels. The map views read still
// pictures from it: road pieces, status icons, the resource legend, town pictures, colonists,
// unit pictures and experience marks.
//
// The tables are written by the sprite data tool with the sprite file (SPRITENW.DAT): each row's
// frames hold their sizes and file offsets, and no pixels until the sprite loader reads them, so
// nothing is drawn before that. A caller that has pictures of its own may point rows at them.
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
// Each row's name (its frame array's; race sets "NAME_ch" ... "NAME_uv"), "" for a row without frames.
extern const char* const critterNames[kNumCritters];
// Frame lists outside the table, each ended by a frame of width 0: the flag frames of the
// satellite map's banners (one per race), the six event icons, and the race pictures in a large
// and a small size (one frame per race).
extern objcel* flags_cels;
extern objcel* eventic2_cels;
extern objcel* racePicLarge_cels;
extern objcel* racePicSmall_cels;

// The type table and the four lists as the sprite data tool wrote them, which the state reset
// restores (with no frame loaded); the lists in the order flags, event icons, large and small race
// pictures.
inline constexpr int kNumSpriteLists = 4;
extern const CRITTER crittersAsBuilt[kNumCritters];
extern objcel* const spriteListsAsBuilt[kNumSpriteLists];

// Every animation script in one pool of 16-bit words; a row's script points into it. Script
// positions are word indices into the pool (two words, low word first).
extern const int16_t spriteScriptPool[];
extern const int32_t spriteScriptPoolWords;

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
