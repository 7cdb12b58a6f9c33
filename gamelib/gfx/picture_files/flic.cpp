// FLIC animations: frames decoded on demand into an 8-bit picture with a 256-entry palette.
// Every chunk and sub chunk is held to its parent and to the file, every packet to the port:
// the first violation ends the chunk, and a chunk too short to hold its own header ends the
// animation.
#include <cstring>
#include <vector>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/picture_files/picture_source.h"
#include "gamelib/res/little_endian_fields.h"

// The state of one open animation. Between calls fd stands at the next chunk to decode and onFrame
// tells how many frames lie behind it, so the two must change together, as they do in Rewind and
// ProcessFlicChunk.
struct FlicFile {
  PictureSource fd;
  int32_t onFrame = -1;  // the last decoded frame
  FlicHeader header{};
  bool ownsHandle = false;
};

namespace {

constexpr int32_t kFlicHeaderSize = 128;
// Four bytes of size, two of type and two of sub chunk count are used; the other eight are read
// and ignored.
constexpr int32_t kChunkHeaderSize = 16;
// Four bytes of size and two of type. The size includes these six bytes.
constexpr int32_t kSubChunkPrefix = 6;
constexpr uint16_t kFrameChunk = 0xF1FA;

enum : uint16_t {
  kColor256 = 4,
  kDeltaWord = 7,
  kColor64 = 11,
  kDeltaByte = 12,
  kBlack = 13,
  kByteRun = 15,
  kCopy = 16,
};

// A sub chunk's data; any read past it marks the chunk bad.
struct ChunkBytes {
  const uint8_t* p;
  size_t n;
  // Never passes n, so a failed read cannot move the cursor outside the data.
  size_t at = 0;
  bool ok = true;
  uint8_t U8() {
    if (at + 1 > n) {
      ok = false;
      return 0;
    }
    return p[at++];
  }
  uint16_t U16() {
    if (at + 2 > n) {
      ok = false;
      // A lone last byte is dropped too, so later reads fail as well instead of resuming in the
      // middle of a value.
      at = n;
      return 0;
    }
    const uint16_t v = ReadLE16(p + at);
    at += 2;
    return v;
  }
  // The returned pointer leads into the chunk's own buffer and lasts only until that buffer is
  // refilled for the next sub chunk.
  const uint8_t* Take(size_t k) {
    if (at + k > n) {
      ok = false;
      at = n;
      return nullptr;
    }
    const uint8_t* q = p + at;
    at += k;
    return q;
  }
};

// The port's pixels while a frame is decoded.
struct Target {
  // Valid only while the port is locked, so a Target must not outlive the lock in ProcessSubChunk.
  uint8_t* base;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  uint8_t* Row(int32_t y) { return base + static_cast<size_t>(y) * rowBytes; }
};

// Each packet holds a number of entries to skip, a count and the RGB triples. A shift of 2 widens
// 6-bit channels to 8 bits, so 63 becomes 252.
void Colours(ChunkBytes& c, Offport* port, int32_t shift) {
  auto* pal = static_cast<KVPalette*>(LockMPHandle(port->palette, 1));
  if (pal == nullptr) return;
  const int32_t entries = pal->colorCount;
  const int32_t packets = c.U16();
  int32_t index = 0;
  for (int32_t k = 0; k < packets && c.ok; ++k) {
    // Skips count from the end of the previous packet: skip 2 with count 3 sets entries 2 to 4,
    // and a following skip of 1 starts at entry 6.
    index += c.U8();
    int32_t count = c.U8();
    // A byte cannot hold 256, so 0 stands for a full palette.
    if (count == 0) count = 256;
    const uint8_t* rgb = c.Take(3 * static_cast<size_t>(count));
    if (rgb == nullptr || index + count > entries) break;
    for (int32_t i = 0; i < count; ++i, ++index)
      KVPaletteEntries(pal)[index] = KVRGB{static_cast<uint8_t>(rgb[3 * i] << shift),
                                           static_cast<uint8_t>(rgb[3 * i + 1] << shift),
                                           static_cast<uint8_t>(rgb[3 * i + 2] << shift), 0};
  }
  LockMPHandle(port->palette, 0);
  // Runs even when a packet was refused, so the port takes up the entries changed before that
  // point.
  RefreshOffportPalette(port);
}

// One packet of |count| units of `unit` bytes at column x of the row: a copy of the units that
// follow when count is positive (negative with copyNegative), else one unit repeated. False,
// with nothing written, when the packet would leave the row or the chunk.
bool Packet(ChunkBytes& c, uint8_t* row, int32_t& x, int32_t width, int32_t count, int32_t unit, bool copyNegative) {
  const int32_t n = count < 0 ? -count : count;
  const size_t bytes = static_cast<size_t>(n) * unit;
  // Width is compared in bytes, so a word packet counts double: 3 units of 2 need 6 free pixels. A
  // failed read of the count is caught here as well.
  if (!c.ok || x + static_cast<int64_t>(bytes) > width) return false;
  // The two encodings use opposite signs. In a delta packet, -3 repeats one unit three times and 3
  // copies three units; with copyNegative it is the other way round.
  if ((count > 0) != copyNegative) {
    const uint8_t* q = c.Take(bytes);
    if (q == nullptr) return false;
    std::memcpy(row + x, q, bytes);
  } else {
    const uint8_t* q = c.Take(static_cast<size_t>(unit));
    if (q == nullptr) return false;
    for (int32_t i = 0; i < n; ++i) std::memcpy(row + x + unit * i, q, static_cast<size_t>(unit));
  }
  x += static_cast<int32_t>(bytes);
  return true;
}

// lines counts the encoded lines only; unchanged lines are jumped over by skip words and keep the
// previous frame's pixels.
void DeltaWord(ChunkBytes& c, Target& t) {
  const int32_t lines = c.U16();
  int32_t y = 0;
  for (int32_t l = 0; l < lines && c.ok; ++l) {
    uint16_t word = c.U16();
    if (word & 0x8000) {
      if (word & 0x4000) {
        // With both top bits set the word is a negated line skip: 0xFFFE is -2 as a signed value,
        // so y moves down by 2.
        y += -static_cast<int16_t>(word);
      } else if (y < t.height) {
        // With only bit 15 set, the low byte is the row's last pixel. Word packets cover pixels in
        // pairs and cannot reach the last one alone when the width is odd.
        t.Row(y)[t.width - 1] = static_cast<uint8_t>(word);
      }
      word = c.U16();
    }
    // A skip may have moved y past the bottom, so it is tested before the row address is used.
    if (!c.ok || y >= t.height) return;
    uint8_t* row = t.Row(y);
    int32_t x = 0;
    for (int32_t k = 0; k < word && c.ok; ++k) {
      // Packet has already moved x past what it wrote, so the skip is relative to the previous
      // packet's end.
      x += c.U8();
      if (!Packet(c, row, x, t.width, static_cast<int8_t>(c.U8()), 2, false)) return;
    }
    ++y;
  }
}

// Covers one run of consecutive rows: first 10 with 3 lines touches rows 10 to 12. A row with no
// packets still takes up its count byte and stays unchanged.
void DeltaByte(ChunkBytes& c, Target& t) {
  const int32_t first = c.U16();
  const int32_t lines = c.U16();
  for (int32_t l = 0; l < lines && c.ok; ++l) {
    const int32_t y = first + l;
    const int32_t packets = c.U8();
    if (!c.ok || y >= t.height) return;
    uint8_t* row = t.Row(y);
    int32_t x = 0;
    for (int32_t k = 0; k < packets && c.ok; ++k) {
      x += c.U8();
      if (!Packet(c, row, x, t.width, static_cast<int8_t>(c.U8()), 1, false)) return;
    }
  }
}

void ByteRun(ChunkBytes& c, Target& t) {
  for (int32_t y = 0; y < t.height && c.ok; ++y) {
    c.U8();  // the packet count is not needed
    uint8_t* row = t.Row(y);
    int32_t x = 0;
    // The row is complete when its width is filled. A zero count writes nothing but uses up its
    // byte, so the loop still ends when the data runs out.
    while (x < t.width && c.ok) {
      const int32_t count = static_cast<int8_t>(c.U8());
      if (!Packet(c, row, x, t.width, count, 1, true)) return;
    }
  }
}

void Copy(ChunkBytes& c, Target& t) {
  for (int32_t y = 0; y < t.height; ++y) {
    const uint8_t* q = c.Take(static_cast<size_t>(t.width));
    if (q == nullptr) return;
    // Rows are copied one by one because the port's rowBytes can differ from the width, while the
    // chunk holds rows without padding.
    std::memcpy(t.Row(y), q, static_cast<size_t>(t.width));
  }
}

void ProcessSubChunk(uint16_t type, ChunkBytes& c, KVPict* pict) {
  Offport* port = &pict->offport;
  if (type == kColor256 || type == kColor64) {
    // Colours changes only the palette, so the pixels need not be locked.
    Colours(c, port, type == kColor64 ? 2 : 0);
    return;
  }
  // Other sub chunk types are passed over without locking the port. This also leaves kCopy as the
  // one type that can reach the default case below.
  if (type != kDeltaWord && type != kDeltaByte && type != kBlack && type != kByteRun && type != kCopy) return;
  if (!LockOffport(port)) return;
  Target t{port->base, port->width, port->height, port->rowBytes};
  switch (type) {
    case kDeltaWord:
      DeltaWord(c, t);
      break;
    case kDeltaByte:
      DeltaByte(c, t);
      break;
    case kBlack:
      for (int32_t y = 0; y < t.height; ++y) std::memset(t.Row(y), 0, static_cast<size_t>(t.width));
      break;
    case kByteRun:
      ByteRun(c, t);
      break;
    default:
      Copy(c, t);
      break;
  }
  UnlockOffport(port);
}

// One top-level chunk from the reader's position: 1 a frame was decoded, 0 another chunk was
// passed over, -1 the animation has ended (or its chunk cannot be read).
int32_t ProcessFlicChunk(FlicFile* flic, KVPict* pict) {
  PictureSource& src = flic->fd;
  const int64_t start = src.Pos();
  uint8_t head[kChunkHeaderSize];
  if (!src.ReadAll(head, kChunkHeaderSize)) return -1;
  const int64_t size = ReadLE32(head);
  // The size includes the 16-byte header. The lower bound makes each chunk move the reader
  // forward, which the loop in NextFrame relies on to end.
  if (size < kChunkHeaderSize || size > src.Size() - start) return -1;
  const int64_t end = start + size;
  if (ReadLE16(head + 4) != kFrameChunk) return src.Seek(end) ? 0 : -1;
  // The count is taken as signed, so a negative one means no sub chunks.
  const int32_t subChunks = static_cast<int16_t>(ReadLE16(head + 6));
  std::vector<uint8_t> data;
  for (int32_t k = 0; k < subChunks; ++k) {
    const int64_t at = src.Pos();
    uint8_t prefix[kSubChunkPrefix];
    // A damaged sub chunk ends the loop but not the animation: the frame still counts, with
    // whatever was decoded before it.
    if (at + kSubChunkPrefix > end || !src.ReadAll(prefix, kSubChunkPrefix)) break;
    const int64_t subSize = ReadLE32(prefix);
    if (subSize < kSubChunkPrefix || subSize > end - at) break;
    // The buffer is reused from one sub chunk to the next. A subSize of 10 leaves 4 bytes of data
    // after the prefix.
    data.resize(static_cast<size_t>(subSize - kSubChunkPrefix));
    if (!src.ReadAll(data.data(), static_cast<int32_t>(data.size()))) break;
    ChunkBytes c{data.data(), data.size()};
    ProcessSubChunk(ReadLE16(prefix + 4), c, pict);
  }
  ++flic->onFrame;
  // Seeking to the chunk's stated end puts the reader at the next chunk however much of this one
  // was read.
  return src.Seek(end) ? 1 : -1;
}

FlicFile* FlicOf(KVPict* pict) {
  return pict != nullptr && pict->type == PICT_FLIC ? static_cast<FlicFile*>(pict->fileData) : nullptr;
}

// Decodes chunks until one frame is done: 1, or 0 when the animation has none left.
int32_t NextFrame(FlicFile* flic, KVPict* pict) {
  // Frames are numbered from 0, so with a frameCount of 10 decoding stops once onFrame is 9, even
  // if more chunks follow.
  if (flic->onFrame + 1 >= flic->header.frameCount) return 0;
  for (;;) {
    const int32_t r = ProcessFlicChunk(flic, pict);
    if (r != 0) return r > 0 ? 1 : 0;
  }
}

// Moves only the reader; the picture keeps its old pixels and palette until the next frame is
// decoded over them.
void Rewind(FlicFile* flic) {
  flic->fd.Seek(flic->header.frame1Offset);
  flic->onFrame = -1;
}

}  // namespace

FlicFile* OpenFLIC(const void* name, int32_t pType) {
  auto* flic = new FlicFile;
  uint8_t h[kFlicHeaderSize];
  if (!flic->fd.Open(name, pType) || !flic->fd.ReadAll(h, kFlicHeaderSize)) {
    delete flic;
    return nullptr;
  }
  FlicHeader& fh = flic->header;
  fh.fileSize = ReadLE32(h);
  fh.fileID = ReadLE16(h + 4);
  fh.frameCount = ReadLE16(h + 6);
  fh.width = ReadLE16(h + 8);
  fh.height = ReadLE16(h + 10);
  fh.pixDepth = ReadLE16(h + 12);
  fh.flags = ReadLE16(h + 14);
  fh.frameDelay = ReadLE32(h + 16);
  fh.frame1Offset = ReadLE32(h + 80);
  fh.frame2Offset = ReadLE32(h + 84);
  // Tested before any port is allocated, since AllocFLICOffport uses these sides as they are.
  if (fh.width == 0 || fh.height == 0 || fh.width > kMaxPictureSide || fh.height > kMaxPictureSide) {
    delete flic;
    return nullptr;
  }
  // Older files leave the first frame's offset 0: their frames follow the header.
  if (fh.frame1Offset < kFlicHeaderSize || fh.frame1Offset > flic->fd.Size()) fh.frame1Offset = kFlicHeaderSize;
  // Must follow the correction of frame1Offset, because that is where the reader is sent.
  Rewind(flic);
  return flic;
}

void CloseFLIC(FlicFile* flic) {
  if (flic == nullptr) return;
  flic->fd.Close(flic->ownsHandle);
  delete flic;
}

void SetFLICOwnsHandle(FlicFile* flic) {
  if (flic != nullptr) flic->ownsHandle = true;
}

const FlicHeader* GetFLICHeader(const FlicFile* flic) { return flic != nullptr ? &flic->header : nullptr; }
int32_t GetFLICFrame(const FlicFile* flic) { return flic != nullptr ? flic->onFrame : -1; }

// On failure flic is untouched and still belongs to the caller. On success the picture holds it,
// and FlicOf finds it through type and fileData.
KVPict* AllocFLICOffport(FlicFile* flic) {
  if (flic == nullptr) return nullptr;
  KVPict* pict = AllocateKVPict(flic->header.width, flic->header.height, 8);
  if (pict == nullptr) return nullptr;
  // With 256 entries, a colour packet that sets the whole palette fits.
  MPRefHandle pal = CreateKVPalette(256, 0);
  if (pal == nullptr) {
    DisposeOffport(&pict->offport);
    DeallocMPPtr(pict);
    return nullptr;
  }
  SetOffportPalette(&pict->offport, pal);
  pict->fileData = flic;
  pict->type = PICT_FLIC;
  return pict;
}

KVPict* ReadFLIC(const void* name, int32_t pType) {
  FlicFile* flic = OpenFLIC(name, pType);
  if (flic == nullptr) return nullptr;
  KVPict* pict = AllocFLICOffport(flic);
  if (pict == nullptr) {
    // No picture holds the FLIC yet, so it has to be closed directly.
    CloseFLIC(flic);
    return nullptr;
  }
  // The first frame is decoded at once, so a returned picture already has frame 0 and onFrame is
  // 0.
  if (NextFrame(flic, pict) != 1) {
    DisposeOffport2(&pict->offport);  // closes the FLIC with it
    return nullptr;
  }
  return pict;
}

// Stops one frame short, so that the next ExpandFLICFrame yields toFrame. The result is 1 in every
// case, including a picture that is no FLIC.
int32_t SetFLICFramePos(KVPict* pict, int32_t toFrame) {
  FlicFile* flic = FlicOf(pict);
  if (flic == nullptr) return 1;
  // Frames build on the ones before, so going back means decoding again from the start: from frame
  // 5 to 3, frames 0 to 2 are decoded and onFrame ends at 2. From frame 2 to 5, only 3 and 4 are.
  if (toFrame <= 0 || toFrame <= flic->onFrame) Rewind(flic);
  while (flic->onFrame < toFrame - 1)
    if (NextFrame(flic, pict) != 1) break;
  return 1;
}

int32_t ExpandFLICFrame(KVPict* pict) {
  FlicFile* flic = FlicOf(pict);
  if (flic == nullptr) return 0;
  return NextFrame(flic, pict);
}
