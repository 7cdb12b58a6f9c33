// TGA: image types 1-3 stored raw, the others as run-length packets that never cross a row;
// colour maps of 15-, 16-, 24- and 32-bit entries normalised to blue-green-red triples.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/picture_files/picture_source.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

struct TgaHeader {
  uint8_t idLength;
  uint8_t cmapType;
  uint8_t imageType;
  uint16_t cmapIndex;
  uint16_t cmapLength;
  uint8_t cmapEntrySize;
  uint16_t width;
  uint16_t height;
  uint8_t pixelDepth;
  uint8_t imageDesc;
};

constexpr uint8_t kTopLeftOrigin = 0x20;  // descriptor bit 5: the first stored row is the top one

// Reads the header, skips the image ID and normalises the colour map (blue, green, red).
bool ReadTgaHeader(PictureSource& src, TgaHeader* h, std::vector<uint8_t>* cmap) {
  uint8_t b[18];
  if (!src.ReadAll(b, 18)) return false;
  h->idLength = b[0];
  h->cmapType = b[1];
  h->imageType = b[2];
  h->cmapIndex = ReadLE16(b + 3);
  h->cmapLength = ReadLE16(b + 5);
  h->cmapEntrySize = b[7];
  h->width = ReadLE16(b + 12);
  h->height = ReadLE16(b + 14);
  h->pixelDepth = b[16];
  h->imageDesc = b[17];
  if (!src.Skip(h->idLength)) return false;
  cmap->clear();
  if (h->cmapType == 0) return true;
  // Rounds up to whole bytes, so 15-bit entries take 2 like 16-bit ones. Sizes outside 2 to 4
  // bytes are refused, as the loop below knows no others.
  const int32_t entryBytes = (h->cmapEntrySize + 7) / 8;
  if (entryBytes < 2 || entryBytes > 4) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(h->cmapLength) * entryBytes);
  // The map must be there in full. This read also leaves the source on the first pixel byte, where
  // ReadTGA starts decoding.
  if (!src.ReadAll(raw.data(), static_cast<int32_t>(raw.size()))) return false;
  cmap->resize(static_cast<size_t>(h->cmapLength) * 3);
  for (size_t i = 0; i < h->cmapLength; ++i) {
    const uint8_t* e = raw.data() + i * entryBytes;
    uint8_t* out = cmap->data() + i * 3;
    if (entryBytes == 2) {
      const uint16_t v = ReadLE16(e);
      // The 16-bit entry holds five bits each of red, green and blue from bit 14 down. Each moves
      // to the top of its byte with the low three bits zero, so 0x7FFF gives F8 F8 F8.
      out[0] = static_cast<uint8_t>((v << 3) & 0xF8);
      out[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
      out[2] = static_cast<uint8_t>((v >> 7) & 0xF8);
    } else {
      // Wider entries already start with blue, green, red; the fourth byte of a 32-bit entry is
      // dropped.
      std::memcpy(out, e, 3);
    }
  }
  // Keeps the header in step with the three-byte entries now in cmap.
  h->cmapEntrySize = 24;
  return true;
}

// One row of `pixels` pixels of `size` bytes; the byte count, or -1.
int32_t TgaDecodeScanLine(uint8_t* out, int32_t pixels, int32_t size, PictureSource& src, int32_t imageType) {
  const int32_t bytes = pixels * size;
  if (imageType >= 1 && imageType <= 3) return src.ReadAll(out, bytes) ? bytes : -1;
  int32_t done = 0;
  while (done < pixels) {
    uint8_t h;
    if (!src.ReadAll(&h, 1)) return -1;
    // The low seven bits hold the length minus one, so a packet covers 1 to 128 pixels. 0x82
    // repeats the one pixel after it three times, while 0x02 is followed by three pixels of its
    // own.
    const int32_t n = (h & 0x7F) + 1;
    // Checked before any pixel is stored, since out has room for this row only.
    if (done + n > pixels) return -1;  // packets do not cross rows
    uint8_t* at = out + static_cast<size_t>(done) * size;
    if (h & 0x80) {
      if (!src.ReadAll(at, size)) return -1;
      for (int32_t k = 1; k < n; ++k) std::memcpy(at + k * size, at, static_cast<size_t>(size));
    } else if (!src.ReadAll(at, n * size)) {
      return -1;
    }
    done += n;
  }
  return bytes;
}

}  // namespace

Offport* ReadTGA(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette) {
  PictureSource src;
  if (proc == nullptr || !src.Open(name, pType)) return nullptr;
  TgaHeader h{};
  std::vector<uint8_t> cmap;
  if (!ReadTgaHeader(src, &h, &cmap)) return nullptr;
  if (h.width == 0 || h.height == 0 || h.width > kMaxPictureSide || h.height > kMaxPictureSide) return nullptr;
  // 15-bit pixels take two bytes in the file, so they are read and sent on as 16-bit ones.
  const int32_t depth = h.pixelDepth == 15 ? 16 : h.pixelDepth;
  if (h.imageType == 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) return nullptr;
  const int32_t size = depth / 8;
  std::vector<uint8_t> line(std::max<size_t>(static_cast<size_t>(h.width) * size, 2048));

  if (proc(SCAN_CREATE, nullptr, h.height, h.width, 1, depth) == 0) return nullptr;
  // Sent between SCAN_CREATE and the rows, because the sink attaches the palette to the port it
  // has just made.
  if (palette != nullptr) {
    // Sent as red, green, blue; a file without a colour map sends none.
    std::vector<uint8_t> rgb(cmap.size());
    for (size_t i = 0; i + 2 < cmap.size(); i += 3) {
      rgb[i] = cmap[i + 2];
      rgb[i + 1] = cmap[i + 1];
      rgb[i + 2] = cmap[i];
    }
    *palette = reinterpret_cast<MPRefHandle>(
        proc(SCAN_PALETTE, rgb.data(), 0, 0, 0, static_cast<int32_t>(cmap.size() / 3)));
  }
  const bool topDown = (h.imageDesc & kTopLeftOrigin) != 0;
  for (int32_t i = 0; i < h.height; ++i) {
    // Without the origin bit the first stored row is the bottom one: in a picture 200 high, row 0
    // of the file goes to y = 199.
    const int32_t y = topDown ? i : h.height - 1 - i;
    const int32_t got = TgaDecodeScanLine(line.data(), h.width, size, src, h.imageType);
    // A row that ends early or breaks the packet rules gives up the whole picture, and the sink
    // disposes of its port.
    if (got < 0) {
      proc(SCAN_ABORT, nullptr, 0, 0, 0, 0);
      return nullptr;
    }
    proc(SCAN_LINE, line.data(), y, got, 1, depth);
  }
  return reinterpret_cast<Offport*>(proc(SCAN_FINISH, nullptr, 0, 0, 0, 0));
}
