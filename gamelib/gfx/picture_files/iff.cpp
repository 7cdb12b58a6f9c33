// IFF pictures: ILBM (bit planes, any count from 1 to 8, with an optional mask plane) and PBM
// (one byte per pixel), raw or ByteRun1, at most 1024 pixels wide; CMAP entries the file does not
// give are black. The writer saves a port as a ByteRun1 PBM.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/picture_files/picture_source.h"

namespace {

// Packs the characters big-endian, so a tag equals what BE32 reads from a chunk's first four
// bytes: FORM is 0x464F524D. The uint8_t casts keep a negative char from spreading its sign into
// the higher bytes.
constexpr uint32_t Tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d));
}
constexpr uint32_t kFORM = Tag('F', 'O', 'R', 'M');
constexpr uint32_t kILBM = Tag('I', 'L', 'B', 'M');
constexpr uint32_t kPBM = Tag('P', 'B', 'M', ' ');
constexpr uint32_t kBMHD = Tag('B', 'M', 'H', 'D');
constexpr uint32_t kCMAP = Tag('C', 'M', 'A', 'P');
constexpr uint32_t kBODY = Tag('B', 'O', 'D', 'Y');

uint32_t BE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

struct BMHD {
  uint16_t w, h;
  uint8_t nPlanes, masking, compression;
  uint16_t pageW, pageH;
};

enum : uint8_t { kMaskNone = 0, kMaskPlane = 1 };

// The BODY's bytes, read through the source and never beyond the chunk.
struct BodyReader {
  PictureSource& src;
  // Wide enough for a chunk's unsigned 32-bit size, which could turn negative in an int32_t and
  // end the body at once.
  int64_t left;
  bool Get(uint8_t* b) {
    if (left <= 0 || !src.ReadAll(b, 1)) return false;
    --left;
    return true;
  }
};

// ByteRun1 into exactly len bytes; a run reaching past len is cut there (its data still taken).
template <typename Next>
bool UnpackRun(Next next, uint8_t* dst, int32_t len) {
  // The code byte is taken as signed: 0 to 127 announces n + 1 literal bytes, -1 to -127 one byte
  // to store 1 - n times, and -128 is skipped without data. So 02 A B C gives A B C, and FE A (n =
  // -2) gives A A A.
  int32_t done = 0;
  while (done < len) {
    uint8_t code;
    if (!next(&code)) return false;
    const int8_t n = static_cast<int8_t>(code);
    if (n == -128) continue;
    if (n >= 0) {
      for (int32_t k = 0; k <= n; ++k) {
        uint8_t b;
        if (!next(&b)) return false;
        // Literals past len are read but not stored, so the next row starts on a code byte and not
        // in the middle of this run's data.
        if (done < len) dst[done++] = b;
      }
    } else {
      uint8_t b;
      if (!next(&b)) return false;
      for (int32_t k = 0; k < 1 - n && done < len; ++k) dst[done++] = b;
    }
  }
  return true;
}

// Both forms read through BodyReader, so the chunk's limit holds for raw rows too. On false, dst
// may be partly filled and must not be used as a row.
bool ReadPlaneRow(BodyReader& body, uint8_t compression, uint8_t* dst, int32_t len) {
  if (compression == 0) {
    for (int32_t i = 0; i < len; ++i)
      if (!body.Get(&dst[i])) return false;
    return true;
  }
  return UnpackRun([&body](uint8_t* b) { return body.Get(b); }, dst, len);
}

bool ReadBMHD(PictureSource& src, uint32_t size, BMHD* h) {
  uint8_t b[20];
  if (size < 20 || !src.ReadAll(b, 20)) return false;
  h->w = BE16(b);
  h->h = BE16(b + 2);
  h->nPlanes = b[8];
  h->masking = b[9];
  h->compression = b[10];
  h->pageW = BE16(b + 16);
  h->pageH = BE16(b + 18);
  return true;
}

// Decodes the BODY into rows for the sink. A BODY that ends early leaves its last rows empty.
void CopyIFFBody(PictureSource& src, int64_t size, const BMHD& hd, bool pbm, PictureScanProc proc) {
  BodyReader body{src, size};
  // A width of 17 gives 4 bytes. A width of 1024 gives 128, exactly the plane buffer, so Supported
  // must have passed the header before this runs.
  const int32_t planeRow = (hd.w + 15) / 16 * 2;  // every plane row is a whole number of words
  uint8_t plane[kMaxIFFWidth / 8];
  uint8_t pixels[kMaxIFFWidth];
  for (int32_t y = 0; y < hd.h; ++y) {
    bool ok = true;
    if (pbm) {
      ok = ReadPlaneRow(body, hd.compression, pixels, hd.w);
    } else {
      std::memset(pixels, 0, hd.w);
      for (int32_t p = 0; ok && p < hd.nPlanes; ++p) {
        ok = ReadPlaneRow(body, hd.compression, plane, planeRow);
        // Plane p supplies bit p of each pixel, and a byte's highest bit is its leftmost pixel. A
        // pixel set in planes 0 and 2 only becomes 5.
        for (int32_t x = 0; ok && x < hd.w; ++x)
          if (plane[x >> 3] & (0x80 >> (x & 7))) pixels[x] = static_cast<uint8_t>(pixels[x] | (1 << p));
      }
      // The mask row follows the colour planes of every row. Its bits are not used, but it has to
      // be read, or the next row's first plane would be taken from it.
      if (ok && hd.masking == kMaskPlane) ok = ReadPlaneRow(body, hd.compression, plane, planeRow);
    }
    // The row that failed is dropped whole, because pixels may hold only some of its planes.
    if (!ok) return;
    proc(SCAN_LINE, pixels, y, hd.w, 1, 8);
  }
}

bool ReadForm(PictureSource& src, bool* pbm) {
  uint8_t b[12];
  if (!src.ReadAll(b, 12) || BE32(b) != kFORM) return false;
  const uint32_t form = BE32(b + 8);
  *pbm = form == kPBM;
  return form == kILBM || form == kPBM;
}

// On success the source stands on the chunk's first data byte, which is why callers take Pos()
// straight after.
bool NextChunk(PictureSource& src, uint32_t* type, uint32_t* size) {
  uint8_t b[8];
  if (!src.ReadAll(b, 8)) return false;
  *type = BE32(b);
  *size = BE32(b + 4);
  return true;
}

// Moves to the end of a chunk (its data padded to even) from `start`, its first data byte.
bool SkipChunk(PictureSource& src, int64_t start, uint32_t size) {
  // The target counts from start, so it does not matter how much of the chunk was read: size 5
  // always leads to start + 6. Capping at the picture's end lets a last chunk without its pad byte
  // pass, and the next NextChunk then ends the walk.
  return src.Seek(std::min<int64_t>(start + size + (size & 1), src.Size()));
}

// These limits carry the decoder: the width fits the fixed row buffers, eight planes fit a
// one-byte pixel, and 0 and 1 are the only compressions ReadPlaneRow tells apart.
bool Supported(const BMHD& h, bool pbm) {
  if (h.w == 0 || h.h == 0 || h.w > kMaxIFFWidth || h.h > kMaxPictureSide || h.compression > 1) return false;
  // PBM rows are bytes whatever the plane count says.
  return pbm || (h.nPlanes >= 1 && h.nPlanes <= 8);
}

}  // namespace

MPRefHandle PaletteFromTriples(const uint8_t* rgb, int32_t count) {
  MPRefHandle pal = CreateKVPalette(KV_PALETTE_MAX_COLORS, 0);
  auto* p = static_cast<KVPalette*>(LockMPHandle(pal, 1));
  if (p == nullptr) return nullptr;
  // Cut before the loop, so a colour map of 300 triples fills 256 entries and writes none beyond
  // them.
  count = count < KV_PALETTE_MAX_COLORS ? count : KV_PALETTE_MAX_COLORS;
  for (int32_t i = 0; i < count; ++i) KVPaletteEntries(p)[i] = KVRGB{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  LockMPHandle(pal, 0);
  return pal;
}

int32_t RLEUnpackBits(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t len) {
  // Counts every source byte taken, including literals cut at len, so a caller can go on from src
  // plus the result. FE 41 with len 3 returns 2.
  int32_t at = 0;
  const bool ok = UnpackRun(
      [&](uint8_t* b) {
        if (at >= srcLen) return false;
        *b = src[at++];
        return true;
      },
      dst, len);
  return ok ? at : -1;
}

Offport* ReadLBM(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette) {
  PictureSource src;
  bool pbm = false;
  if (proc == nullptr || !src.Open(name, pType) || !ReadForm(src, &pbm)) return nullptr;
  uint8_t cmap[768] = {};  // entries the CMAP does not give stay black
  BMHD hd{};
  bool created = false;
  uint32_t type = 0, size = 0;
  // Chunks are taken in file order. BMHD has to come before BODY, and the walk stops at BODY, so a
  // CMAP stored after it is not seen.
  while (NextChunk(src, &type, &size)) {
    const int64_t start = src.Pos();
    if (type == kBMHD) {
      // A second BMHD ends the walk before hd is overwritten, and the picture made so far is kept.
      // A first one that fails leaves created false, so the result is null.
      if (created || !ReadBMHD(src, size, &hd) || !Supported(hd, pbm)) break;
      // SCAN_CREATE reuses the row arguments: height in y, width in planeBytes and the picture
      // type in planeCount.
      if (proc(SCAN_CREATE, nullptr, hd.h, hd.w, PICT_LBM, 8) == 0) return nullptr;
      created = true;
    } else if (type == kCMAP) {
      src.Read(cmap, static_cast<int32_t>(std::min<uint32_t>(size, 768)));
    } else if (type == kBODY) {
      if (!created) return nullptr;
      CopyIFFBody(src, std::min<int64_t>(size, src.Left()), hd, pbm, proc);
      break;
    }
    if (!SkipChunk(src, start, size)) break;
  }
  if (!created) return nullptr;
  // Sent even when no CMAP was found, and then all 256 entries are black.
  if (palette != nullptr) *palette = reinterpret_cast<MPRefHandle>(proc(SCAN_PALETTE, cmap, 0, 0, 0, 256));
  return reinterpret_cast<Offport*>(proc(SCAN_FINISH, nullptr, 0, 0, 0, 0));
}

MPRefHandle ReadLBMPalette(const void* name, int32_t pType) {
  PictureSource src;
  bool pbm = false;
  if (!src.Open(name, pType) || !ReadForm(src, &pbm)) return nullptr;
  uint32_t type = 0, size = 0;
  while (NextChunk(src, &type, &size)) {
    const int64_t start = src.Pos();
    if (type == kCMAP) {
      uint8_t cmap[768] = {};
      src.Read(cmap, static_cast<int32_t>(std::min<uint32_t>(size, 768)));
      return PaletteFromTriples(cmap, 256);
    }
    if (!SkipChunk(src, start, size)) break;
  }
  return nullptr;
}

// --- the writer -----------------------------------------------------------------------------------------

int32_t pack(const uint8_t* sptr, uint8_t* dptr, int32_t len) {
  // Example: A A B C D D D packs to FF A, 01 B C, FE D. The pair and the triple become replicate
  // runs, and the two bytes between them one literal run.
  int32_t in = 0, out = 0;
  while (in < len) {
    if (in + 1 < len && sptr[in] == sptr[in + 1]) {
      int32_t run = 2;
      while (in + run < len && run < 128 && sptr[in + run] == sptr[in]) ++run;
      // A run of 128 gives -127 (0x81). The cap at 128 keeps the code from reaching -128, which
      // UnpackRun skips.
      dptr[out++] = static_cast<uint8_t>(1 - run);
      dptr[out++] = sptr[in];
      in += run;
      continue;
    }
    int32_t n = 1;
    while (in + n < len && n < 127) {
      const int32_t j = in + n;
      // A pair alone does not end the literal run: as a replicate run it would take two bytes as
      // well, and a new code byte might be needed after it.
      if (j + 2 < len && sptr[j] == sptr[j + 1] && sptr[j] == sptr[j + 2]) break;
      ++n;
    }
    dptr[out++] = static_cast<uint8_t>(n - 1);
    std::memcpy(dptr + out, sptr + in, static_cast<size_t>(n));
    out += n;
    in += n;
  }
  return out;
}

namespace {

// A 6 x 7 x 6 colour cube (252 entries), then black.
constexpr int32_t kCubeRed = 6, kCubeGreen = 7, kCubeBlue = 6;

void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
void PutBE16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
void PutTag(std::vector<uint8_t>& v, uint32_t t) { PutBE32(v, t); }

// The top bits are repeated at the bottom so that the full range is reached: 31 becomes 248 | 7 =
// 255, and 0 stays 0.
uint8_t Expand5(uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }
uint8_t Expand6(uint32_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

}  // namespace

MPRefHandle SnapshotPalette() {
  MPRefHandle pal = CreateKVPalette(256, 0);
  auto* p = static_cast<KVPalette*>(LockMPHandle(pal, 1));
  if (p == nullptr) return nullptr;
  KVRGB* e = KVPaletteEntries(p);
  // The cube fills entries 0 to 251 and this loop blackens the remaining four. Red 1, green 2,
  // blue 3 lands at (1 * 7 + 2) * 6 + 3 = 57 with the colour 51, 85, 153.
  for (int32_t i = 0; i < 256; ++i) e[i] = KVRGB{0, 0, 0, 0};
  for (int32_t r = 0; r < kCubeRed; ++r)
    for (int32_t g = 0; g < kCubeGreen; ++g)
      for (int32_t b = 0; b < kCubeBlue; ++b)
        e[(r * kCubeGreen + g) * kCubeBlue + b] = KVRGB{static_cast<uint8_t>(r * 255 / (kCubeRed - 1)),
                                                         static_cast<uint8_t>(g * 255 / (kCubeGreen - 1)),
                                                         static_cast<uint8_t>(b * 255 / (kCubeBlue - 1)), 0};
  LockMPHandle(pal, 0);
  return pal;
}

int32_t SaveOffportToLBM(const char* name, Offport* offport) {
  if (offport == nullptr || name == nullptr) return 0;
  if (offport->depth != 8 && offport->depth != 16) return 0;
  const int32_t w = offport->width, h = offport->height;
  const bool wide = offport->depth == 16;

  KVRGB colours[256];
  std::vector<uint8_t> invMap;
  MPRefHandle fixed = nullptr;
  if (wide) {
    fixed = SnapshotPalette();
    ReadKVPaletteEntries(fixed, colours);
    // One entry for each combination of four bits of red, green and blue; the pixel loop below
    // builds its index the same way.
    invMap.resize(4096);
    MakeInvCMap(static_cast<const KVPalette*>(LockMPHandle(fixed, 1)), invMap.data());
    LockMPHandle(fixed, 0);
    DeallocMPHandle(fixed);
  } else {
    const int32_t n = offport->palette != nullptr ? ReadKVPaletteEntries(offport->palette, colours) : 0;
    // Fills whatever the palette did not give with greys, so a port without a palette is saved
    // with a full grey ramp.
    for (int32_t i = n; i < 256; ++i) colours[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  }

  std::vector<uint8_t> body;
  // Room for pack's longest result: the row itself plus one code byte for each literal run of up
  // to 127.
  std::vector<uint8_t> row(static_cast<size_t>(w)), packed(static_cast<size_t>(w + w / 127 + 2));
  if (!LockOffport(offport)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = offport->base + static_cast<size_t>(y) * offport->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      if (!wide) {
        row[x] = src[x];
        continue;
      }
      uint16_t v;
      std::memcpy(&v, src + 2 * x, 2);
      uint8_t r, g, b;
      if (offport->pixFormat == PIXFORMAT_555) {
        r = Expand5((v >> 10) & 31), g = Expand5((v >> 5) & 31), b = Expand5(v & 31);
      } else {
        r = Expand5((v >> 11) & 31), g = Expand6((v >> 5) & 63), b = Expand5(v & 31);
      }
      // The top four bits of each colour form the index: red 255, green 132, blue 0 gives 0xF80.
      row[x] = invMap[static_cast<size_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))];
    }
    // Packed row by row, so no run crosses a row end. CopyIFFBody relies on this, as it cuts a run
    // at the end of its row.
    const int32_t n = pack(row.data(), packed.data(), w);
    body.insert(body.end(), packed.begin(), packed.begin() + n);
  }
  UnlockOffport(offport);
  // The pad byte is counted in the BODY size written below. Readers that stop after the last row
  // never reach it.
  if (body.size() & 1) body.push_back(0);

  std::vector<uint8_t> file;
  PutTag(file, kFORM);
  // 824 is everything before the body data: 12 for FORM, 28 for BMHD, 776 for CMAP and 8 for the
  // BODY header. FORM's size leaves out its own first 8 bytes.
  PutBE32(file, static_cast<uint32_t>(824 + body.size() - 8));
  PutTag(file, kPBM);
  PutTag(file, kBMHD);
  PutBE32(file, 20);
  PutBE16(file, w);
  PutBE16(file, h);
  PutBE16(file, 0);
  PutBE16(file, 0);
  // Eight planes: every reader takes a PBM's colour count from it (with 1, others see two colours).
  file.insert(file.end(), {8, 0, 1, 0});  // nPlanes, masking, compression, pad
  PutBE16(file, 0);                       // transparent colour
  file.insert(file.end(), {10, 11});      // aspect
  PutBE16(file, w);
  PutBE16(file, h);
  PutTag(file, kCMAP);
  PutBE32(file, 768);
  for (const KVRGB& c : colours) file.insert(file.end(), {c.red, c.green, c.blue});
  PutTag(file, kBODY);
  PutBE32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());

  // The file is created only once the whole picture is in memory, so a port that cannot be locked
  // leaves an existing file untouched.
  const int32_t fd = PCreate(name, 0);
  if (fd == -1) {
    ErrorMsg("Can't create '%s'.\n", name);
    return 0;
  }
  const bool ok = PWrite(fd, file.data(), static_cast<int32_t>(file.size())) == static_cast<int32_t>(file.size());
  PClose(fd);
  if (!ok) ErrorMsg("Write error on '%s'", name);
  return ok ? 1 : 0;
}

void ScreenSnapShot() {
  char name[GL_MAX_PATH];
  for (int32_t n = 0; n < 100; ++n) {
    std::snprintf(name, sizeof(name), "snap%02d", n);
    PSetExt(name, "LBM", 1);
    if (!FileExists(name)) break;
  }
  // With no active port the save returns 0 before it creates a file.
  SaveOffportToLBM(name, gpActiveOffport);
}
