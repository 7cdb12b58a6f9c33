// Builds the art resources: 'TILE' tiles (solid, transparent or packed runs of 8-bit indices or
// 16-bit pixels, with origin, effect and palettes), 'IMAG' image sets in version 2 or the older
// version 1 layout, 'TILG' tile groups and 'PICT' pictures. All little-endian, laid out in the
// order given, so the same input always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/palette_writer.h"

// --- tiles -----------------------------------------------------------------------------------------

struct TileImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPer = 1;         // 1: palette indices; 2: 16-bit pixels
  bool is565 = false;           // 16-bit pixels are 5-6-5 (else 5-5-5)
  std::vector<uint16_t> pixels; // row by row
};

struct TileSpec {
  int16_t type = 1;  // 1 solid, 2 transparent, 3 packed runs
  int16_t xorigin = 0;
  int16_t yorigin = 0;
  int16_t blitEffect = 0;
  // Packed runs leave out pixels of this value (8-bit tiles compare its low byte).
  uint32_t keyColor = 0xFF;
  std::vector<std::vector<PaletteColor>> palettes;  // each at most 256 entries
};

// False, leaving out empty, for sizes beyond 32767, a wrong pixel count or a palette too large.
bool BuildTile(const TileImage& image, const TileSpec& spec, std::vector<uint8_t>* out);

// --- image sets -------------------------------------------------------------------------------------

struct ImageFrameSpec {
  int16_t xoff = 0;
  int16_t yoff = 0;
  uint32_t word = 0x40000000;  // empty until set: the tile id, or bit 28 with a 3-D object id
};

struct ImageFrameListSpec {
  int16_t rects[3][4] = {};
  int16_t dx = 0;
  int16_t dy = 0;
  uint16_t parts = 0;
  uint16_t frames = 0;
  std::vector<ImageFrameSpec> frameList;  // part by part: frame f of part p at p * frames + f
};

struct ImageSetSpec {
  uint32_t setType = 0;  // bits 24-31 the child index
  uint32_t parent = 0;
  // Version 2 only (version 1 has no room for them).
  int32_t info = 0, subID = 0, animType = 0, animOptions = 0, animBaseRate = 0, animData1 = 0, animData2 = 0;
  int32_t attachVertexID = 0, attachRotX = 0, attachRotY = 0, attachRotZ = 0, layeringOffset = 0;
  std::vector<ImageFrameListSpec> lists;
};

struct ImageSpec {
  uint32_t id = 0;
  int32_t info = 0;
  std::vector<ImageSetSpec> sets;
};

// version 2, or 1 (12-byte set definitions). False for a frame list whose frame count is not
// parts x frames.
bool BuildImage(const ImageSpec& spec, int32_t version, std::vector<uint8_t>* out);
// Reads an image description; false with a message naming the line. The text, one item a line
// ('#' starts a comment):
//   image ID [info N]
//   set TYPE [child N] [parent N] [rate MS] [info N] [subid N] [animtype N] [animoptions N]
//       [data1 N] [data2 N] [vertex N] [layering N]
//   list PARTS FRAMES [dx N] [dy N] [rect WHICH L T R B]...
//   frame PART FRAME TILE XOFF YOFF      TILE: a tile id, "empty", or "3d:ID"
// IDs and TYPEs are four characters or decimal numbers; set TYPEs and the ids that frames name
// must fit in 24 bits (so in practice they are numbers).
bool ParseImageSource(const std::string& text, ImageSpec* spec, std::string* error);

// --- tile groups and pictures -----------------------------------------------------------------------

// False for more than 32767 tiles or a palette of more than 256 entries. A palette is written
// as a 256-entry record.
bool BuildTileGroup(const std::vector<std::vector<uint8_t>>& tiles, const std::vector<PaletteColor>* palette,
                    std::vector<uint8_t>* out);
// The picture type word, then the file's bytes.
void BuildPictureResource(uint32_t type, const std::vector<uint8_t>& file, std::vector<uint8_t>* out);
