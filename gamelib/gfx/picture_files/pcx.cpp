// PCX: 8-bit pictures with a 256-colour palette at the end, 24-bit pictures as three planes per
// row, and 16-colour pictures as four 1-bit planes with the header's palette. Rows are always
// run-length coded, and a run may continue into the next row.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/picture_files/picture_source.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

constexpr int32_t kPcxHeaderSize = 128;
constexpr uint8_t kPcxId = 10;
constexpr uint8_t kPaletteMarker = 12;
constexpr int32_t kPaletteTail = 769;  // the marker and 256 triples end the file

struct PcxHeader {
  uint8_t id;
  uint8_t version;
  uint8_t format;
  uint8_t bitsPixelPlane;
  int16_t xmin, ymin, xmax, ymax;
  uint8_t egaPalette[48];
  uint8_t numberOfPlanes;
  uint16_t bytesLinePlane;
};

bool ReadPcxHeader(PcxHeader* h, PictureSource& src) {
  uint8_t b[kPcxHeaderSize];
  if (!src.ReadAll(b, kPcxHeaderSize)) return false;
  h->id = b[0];
  h->version = b[1];
  h->format = b[2];
  h->bitsPixelPlane = b[3];
  h->xmin = static_cast<int16_t>(ReadLE16(b + 4));
  h->ymin = static_cast<int16_t>(ReadLE16(b + 6));
  h->xmax = static_cast<int16_t>(ReadLE16(b + 8));
  h->ymax = static_cast<int16_t>(ReadLE16(b + 10));
  std::memcpy(h->egaPalette, b + 16, 48);
  h->numberOfPlanes = b[65];
  h->bytesLinePlane = ReadLE16(b + 66);
  return true;
}

// The decoder's run, kept between rows.
struct PcxRun {
  int32_t count = 0;
  uint8_t value = 0;
};

// Fills size bytes; the number filled, short when the source ends.
int32_t PcxDecodeScanLine(uint8_t* out, int32_t size, PictureSource& src, PcxRun& run) {
  int32_t done = 0;
  for (;;) {
    const int32_t n = std::min(run.count, size - done);
    std::memset(out + done, run.value, static_cast<size_t>(n));
    done += n;
    run.count -= n;
    if (done == size) return src.Failed() ? 0 : done;
    uint8_t b;
    if (!src.ReadAll(&b, 1)) return done;
    if (b >= 0xC0) {
      run.count = b & 0x3F;
      if (!src.ReadAll(&run.value, 1)) return done;
    } else {
      run.count = 1;
      run.value = b;
    }
  }
}

// The 256 triples after the marker that ends the picture's own bytes; false without it, or
// when the picture's end is not known.
bool ReadTailPalette(PictureSource& src, uint8_t rgb[768]) {
  uint8_t marker = 0;
  return src.EndKnown() && src.Size() >= kPcxHeaderSize + kPaletteTail && src.Seek(src.Size() - kPaletteTail) &&
         src.ReadAll(&marker, 1) && marker == kPaletteMarker && src.ReadAll(rgb, 768);
}

// Depths read: 8 (one 8-bit plane), 24 (three) and 4 (four 1-bit planes). The plane row must
// hold the whole picture row.
int32_t DepthOf(const PcxHeader& h, int32_t width) {
  const int32_t depth = h.bitsPixelPlane * h.numberOfPlanes;
  const bool known = (h.bitsPixelPlane == 8 && (h.numberOfPlanes == 1 || h.numberOfPlanes == 3)) ||
                     (h.bitsPixelPlane == 1 && h.numberOfPlanes == 4);
  if (!known) return 0;
  const int64_t need = h.bitsPixelPlane == 1 ? (width + 7) / 8 : width;
  return h.bytesLinePlane >= need ? depth : 0;
}

}  // namespace

Offport* ReadPCX(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette) {
  PictureSource src;
  if (proc == nullptr || !src.Open(name, pType)) return nullptr;
  PcxHeader h{};
  if (!ReadPcxHeader(&h, src) || h.id != kPcxId) return nullptr;
  const int32_t width = h.xmax - h.xmin + 1, height = h.ymax - h.ymin + 1;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
  const int32_t depth = DepthOf(h, width);
  if (depth == 0) return nullptr;
  const int32_t lineBytes = h.numberOfPlanes * h.bytesLinePlane;
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));

  if (proc(SCAN_CREATE, nullptr, height, width, PICT_PCX, depth) == 0) return nullptr;
  PcxRun run;
  for (int32_t y = 0; y < height; ++y) {
    if (PcxDecodeScanLine(line.data(), lineBytes, src, run) != lineBytes) {
      proc(SCAN_ABORT, nullptr, 0, 0, 0, 0);
      return nullptr;
    }
    proc(SCAN_LINE, line.data(), y, h.bytesLinePlane, h.numberOfPlanes, depth);
  }
  if (palette != nullptr) {
    if (h.version == 5 && depth == 8) {
      uint8_t rgb[768];
      if (ReadTailPalette(src, rgb)) *palette = reinterpret_cast<MPRefHandle>(proc(SCAN_PALETTE, rgb, 0, 0, 0, 256));
    } else if (depth == 4) {
      // The sink stores 15 minus the index: entry k is the header's entry 15 - k.
      uint8_t rgb[48];
      for (int32_t k = 0; k < 16; ++k) std::memcpy(rgb + 3 * k, h.egaPalette + 3 * (15 - k), 3);
      *palette = reinterpret_cast<MPRefHandle>(proc(SCAN_PALETTE, rgb, 0, 0, 0, 16));
    }
  }
  return reinterpret_cast<Offport*>(proc(SCAN_FINISH, nullptr, 0, 0, 0, 0));
}

MPRefHandle ReadPCXPalette(const void* name, int32_t pType) {
  PictureSource src;
  if (!src.Open(name, pType)) return nullptr;
  PcxHeader h{};
  uint8_t rgb[768];
  if (!ReadPcxHeader(&h, src) || h.id != kPcxId || h.version != 5 || !ReadTailPalette(src, rgb)) return nullptr;
  return PaletteFromTriples(rgb, 256);
}
