/*
 * Turns a RIFF palette file into a movable palette handle. The reader checks the 12-byte form
 * header, walks the chunks until it meets the data chunk, and copies its colours into a new
 * palette. Once the reader is open, every way out of the walk leads to the same close, and the
 * result stays null unless all the entries were read.
 */
#include "gamelib/sound/riff_palette.h"

#include <algorithm>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

// Packs the first letter into the low byte, to match ReadLE32: 'RIFF' gives 0x46464952.
constexpr uint32_t Code(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

bool ReadExactly(BReadID bp, void* to, int32_t n) { return BRead(bp, to, n) == n; }

}  // namespace

MPRefHandle ReadRIFFPal(const void* name, int32_t pType) {
  BReadID bp = BReadOpen(name, pType);
  if (bp == nullptr) return nullptr;
  const int64_t start = BReadGetPos(bp);
  const int32_t remaining = BReadRemainingSize(bp);
  const int64_t end = remaining == BREAD_SIZE_UNKNOWN ? INT32_MAX : start + remaining;
  MPRefHandle pal = nullptr;
  uint8_t head[12];
  if (start >= 0 && ReadExactly(bp, head, 12) && ReadLE32(head) == Code('R', 'I', 'F', 'F') &&
      ReadLE32(head + 8) == Code('P', 'A', 'L', ' ')) {
    for (;;) {
      uint8_t chunk[8];
      if (!ReadExactly(bp, chunk, 8)) break;
      const int64_t size = ReadLE32(chunk + 4);
      const int64_t at = BReadGetPos(bp);
      if (at < 0) break;
      if (ReadLE32(chunk) == Code('d', 'a', 't', 'a')) {
        uint8_t counts[4];
        if (size < 4 || !ReadExactly(bp, counts, 4)) break;
        // The count is held to the entries that the chunk (and the data) really hold.
        const int64_t room = (std::min(size, end - at) - 4) / 4;
        // A 20-byte chunk has room for (20 - 4) / 4 = 4 entries, so a stored count of 10 becomes
        // 4.
        const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(ReadLE16(counts + 2), 0, std::max<int64_t>(room, 0)));
        pal = CreateKVPalette(count, 0);
        auto* p = pal ? static_cast<KVPalette*>(LockMPHandle(pal, 1)) : nullptr;
        bool ok = p != nullptr;
        for (int32_t i = 0; ok && i < count; ++i) {
          uint8_t e[4];
          ok = ReadExactly(bp, e, 4);
          if (ok) KVPaletteEntries(p)[i] = KVRGB{e[0], e[1], e[2], 0};
        }
        if (p != nullptr) LockMPHandle(pal, 0);
        // A short read gives up the whole palette rather than return one partly filled.
        if (!ok && pal != nullptr) {
          DeallocMPHandle(pal);
          pal = nullptr;
        }
        break;
      }
      // Chunks are padded to even length: 5 bytes at position 20 put the next chunk at 26.
      const int64_t next = at + size + (size & 1);
      if (next > end || BReadSetPos(bp, static_cast<int32_t>(next), P_SEEK_SET) != next) break;
    }
  }
  BReadCloseEx(bp, 0);
  return pal;
}
