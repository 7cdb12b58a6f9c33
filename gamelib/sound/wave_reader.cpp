/*
 * Walks RIFF WAVE data chunk by chunk until it reaches the samples, collecting the format on the
 * way. OpenWAVEFile drives it: DescribesSamples judges the first sixteen format bytes, then
 * NewFormat copies them into a block the caller will own. The walk leaves its loop by break, and
 * only the "data" branch sets found, so other exits share one clean-up that frees the format and
 * closes the reader.
 */
#include "gamelib/sound/wave_reader.h"

#include <algorithm>
#include <cstring>

#include "gamelib/core/file_layer.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

// Packs the first letter into the lowest byte, to match ReadLE32: "RIFF" gives 0x46464952.
constexpr uint32_t Code(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr int32_t kBasicFormatBytes = 16;
constexpr int32_t kFormatWithExtraBytes = 18;

bool ReadExactly(BReadID bp, void* to, int32_t n) { return BRead(bp, to, n) == n; }

// Whether the basic format describes samples at all: some channels, some samples a second, and a
// sample size of 1 to 32 bits (for PCM, at least a byte a frame).
bool DescribesSamples(const uint8_t* basic) {
  const uint32_t channels = ReadLE16(basic + 2);
  const uint32_t rate = ReadLE32(basic + 4);
  const uint32_t bits = ReadLE16(basic + 14);
  if (channels == 0 || rate == 0 || bits == 0 || bits > 32) return false;
  // One PCM channel of 4 bits makes 4 bits a frame and is refused; NewFormat would derive a block
  // size of 0 from it.
  return ReadLE16(basic) != plat::WAVE_FORMAT_PCM || bits * channels >= 8;
}

// The format block: the record, then `extra` bytes.
plat::WAVEFORMATEX* NewFormat(const uint8_t* basic, uint16_t extra) {
  auto* f = static_cast<plat::WAVEFORMATEX*>(AllocMPPtr(static_cast<int32_t>(sizeof(plat::WAVEFORMATEX)) + extra));
  if (f == nullptr) return nullptr;
  f->wFormatTag = ReadLE16(basic);
  f->nChannels = ReadLE16(basic + 2);
  f->nSamplesPerSec = ReadLE32(basic + 4);
  f->nAvgBytesPerSec = ReadLE32(basic + 8);
  f->nBlockAlign = ReadLE16(basic + 12);
  f->wBitsPerSample = ReadLE16(basic + 14);
  f->cbSize = extra;
  // 16 bits in 2 channels gives a block of 4 bytes, and at 44100 samples a second 176400 bytes a
  // second.
  if (f->wFormatTag == plat::WAVE_FORMAT_PCM) {
    // Derived, so that a damaged header cannot size a buffer.
    f->nBlockAlign = static_cast<uint16_t>(static_cast<uint32_t>(f->wBitsPerSample) * f->nChannels / 8);
    f->nAvgBytesPerSec = f->nSamplesPerSec * f->nBlockAlign;
  }
  return f;
}

}  // namespace

BReadID OpenWAVEFile(const void* pszFileName, int32_t pType, plat::WAVEFORMATEX** ppwfxInfo, int32_t* dataPos,
                     int32_t* dataLength) {
  if (ppwfxInfo != nullptr) *ppwfxInfo = nullptr;
  if (ppwfxInfo == nullptr || dataPos == nullptr || dataLength == nullptr) return nullptr;
  BReadID bp = BReadOpen(pszFileName, pType);
  if (bp == nullptr) return nullptr;
  // Where the source starts and ends, in reader positions.
  const int64_t start = BReadGetPos(bp);
  const int32_t remaining = BReadRemainingSize(bp);
  const int64_t end = remaining == BREAD_SIZE_UNKNOWN ? INT32_MAX : start + remaining;

  plat::WAVEFORMATEX* format = nullptr;
  bool found = false;
  uint8_t head[12];
  if (start >= 0 && ReadExactly(bp, head, 12) && ReadLE32(head) == Code("RIFF") && ReadLE32(head + 8) == Code("WAVE")) {
    for (;;) {
      uint8_t chunk[8];
      if (!ReadExactly(bp, chunk, 8)) break;
      const uint32_t id = ReadLE32(chunk);
      // Held in 64 bits, so adding a size near 4 GB to a position cannot overflow.
      const int64_t size = ReadLE32(chunk + 4);
      const int64_t at = BReadGetPos(bp);
      if (at < 0) break;
      // Handled before the check against the end, so a cut-off "data" chunk still plays: a stated
      // 1000 bytes with 600 left gives 600.
      if (id == Code("data")) {
        if (format == nullptr) break;  // the samples would be read before their format
        *dataPos = static_cast<int32_t>(at);
        *dataLength = static_cast<int32_t>(std::min(size, end - at));
        // The reader's data ends with the samples: whatever follows them is not sound.
        BReadSetLength(bp, static_cast<int32_t>(at - start + *dataLength));
        found = true;
        break;
      }
      // Chunks are padded to an even length: 5 bytes starting at 20 put the next chunk at 26.
      const int64_t next = at + size + (size & 1);
      if (next > end) break;
      if (id == Code("fmt ") && format == nullptr) {
        uint8_t basic[kBasicFormatBytes];
        if (size < kBasicFormatBytes || !ReadExactly(bp, basic, kBasicFormatBytes)) break;
        if (!DescribesSamples(basic)) break;
        uint16_t extra = 0;
        // PCM keeps extra at 0; any bytes its chunk has past the sixteenth are skipped by the seek
        // below.
        if (ReadLE16(basic) != plat::WAVE_FORMAT_PCM) {
          uint8_t extraField[2];
          if (size < kFormatWithExtraBytes || !ReadExactly(bp, extraField, 2)) break;
          extra = ReadLE16(extraField);
          if (kFormatWithExtraBytes + static_cast<int64_t>(extra) > size) break;
        }
        format = NewFormat(basic, extra);
        if (format == nullptr || (extra > 0 && !ReadExactly(bp, format + 1, extra))) break;
      }
      // An absolute seek, so it does not matter how much of the chunk was read.
      if (BReadSetPos(bp, static_cast<int32_t>(next), P_SEEK_SET) != next) break;
    }
  }
  if (!found) {
    if (format != nullptr) DeallocMPPtr(format);
    BReadCloseEx(bp, 0);
    return nullptr;
  }
  *ppwfxInfo = format;
  return bp;
}
