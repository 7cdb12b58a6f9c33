/*
 * Reads RIFF chunks from a disk file or a caller's memory block behind one handle. mmioOpen picks
 * the source and fixes its size; reads, seeks and chunk walks then share one position in the
 * handle, so order matters. The usual path is mmioDescend to fill a chunk record and land on its
 * data, mmioRead for the bytes, and mmioAscend with the same record to step past it.
 */
#include "platform/mmio.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/timers.h"

namespace plat {

struct MmioFile {
  HANDLE file = INVALID_HANDLE_VALUE;  // or a memory block
  const char* memory = nullptr;
  uint32_t size = 0;
  uint32_t pos = 0;
  // Read buffer over [bufStart, bufStart + bufLength) of the file.
  static constexpr uint32_t kBufferSize = 8192;
  char buffer[kBufferSize];
  uint32_t bufStart = 0;
  uint32_t bufLength = 0;
};

namespace {

constexpr uint32_t kChunkHeader = 8;
constexpr MMRESULT kInvalidHandle = 5;

// Copies from the current position and advances it, cutting the count to what is left: at position
// 7 of 10 bytes, a request for 8 gives 3. A failed file read shows only as a short count.
uint32_t ReadAt(MmioFile& f, char* out, uint32_t count) {
  count = f.pos >= f.size ? 0 : std::min(count, f.size - f.pos);
  if (f.memory != nullptr) {
    std::memcpy(out, f.memory + f.pos, count);
    f.pos += count;
    return count;
  }
  uint32_t done = 0;
  while (done < count) {
    // Seeking changes only pos, so moves inside the buffered range need no file access. With 8192
    // bytes buffered from 0, position 8191 is a hit and 8192 refills.
    if (f.pos < f.bufStart || f.pos >= f.bufStart + f.bufLength) {
      if (SetFilePointer(f.file, static_cast<int32_t>(f.pos), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        break;
      uint32_t got = 0;
      if (!ReadFile(f.file, f.buffer, MmioFile::kBufferSize, &got, nullptr) || got == 0) break;
      f.bufStart = f.pos;
      f.bufLength = got;
    }
    const uint32_t at = f.pos - f.bufStart;
    const uint32_t n = std::min(count - done, f.bufLength - at);
    std::memcpy(out + done, f.buffer + at, n);
    done += n;
    f.pos += n;
  }
  return done;
}

// Shifts make the result independent of host byte order and alignment: bytes 24 00 00 00 (hex)
// give 36.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

HMMIO mmioOpen(const char* name, MMIOINFO* info, uint32_t flags) {
  auto fail = [&](MMRESULT why) -> HMMIO {
    if (info != nullptr) info->wErrorRet = why;
    return nullptr;
  };
  if ((flags & (MMIO_WRITE | MMIO_READWRITE)) != 0) return fail(MMIOERR_CANNOTOPEN);
  auto* f = new (std::nothrow) MmioFile;
  if (f == nullptr) return fail(MMIOERR_OUTOFMEMORY);
  if (name == nullptr) {
    if (info == nullptr || info->fccIOProc != FOURCC_MEM || info->cchBuffer < 0 ||
        (info->pchBuffer == nullptr && info->cchBuffer != 0)) {
      delete f;
      return fail(MMIOERR_CANNOTOPEN);
    }
    // An empty block may have a null pointer; ReadAt picks its source by testing memory for null,
    // so a non-null one is stored.
    f->memory = info->pchBuffer != nullptr ? info->pchBuffer : "";
    f->size = static_cast<uint32_t>(info->cchBuffer);
  } else {
    f->file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          INVALID_HANDLE_VALUE);
    if (f->file == INVALID_HANDLE_VALUE) {
      delete f;
      return fail(MMIOERR_FILENOTFOUND);
    }
    uint32_t high = 0;
    const uint32_t low = GetFileSize(f->file, &high);
    // RIFF offsets are 32-bit, and ours are kept signed: larger files are not read.
    if (low == INVALID_FILE_SIZE || high != 0 || low > 0x7FFFFFFFu) {
      CloseHandle(f->file);
      delete f;
      return fail(MMIOERR_CANNOTREAD);
    }
    f->size = low;
  }
  if (info != nullptr) info->wErrorRet = 0;
  return f;
}

MMRESULT mmioClose(HMMIO h, uint32_t) {
  if (h == nullptr) return kInvalidHandle;
  if (h->file != INVALID_HANDLE_VALUE) CloseHandle(h->file);
  delete h;
  return 0;
}

int32_t mmioRead(HMMIO h, char* buffer, int32_t count) {
  if (h == nullptr || count < 0 || (buffer == nullptr && count > 0)) return -1;
  return static_cast<int32_t>(ReadAt(*h, buffer, static_cast<uint32_t>(count)));
}

int32_t mmioSeek(HMMIO h, int32_t offset, int32_t origin) {
  if (h == nullptr) return -1;
  int64_t base;
  switch (origin) {
    case MMIO_SEEK_SET: base = 0; break;
    case MMIO_SEEK_CUR: base = h->pos; break;
    case MMIO_SEEK_END: base = h->size; break;
    default: return -1;
  }
  // Added in 64 bits so the sum cannot wrap before the range test. Landing exactly on the size is
  // allowed; reading there returns 0.
  const int64_t target = base + offset;
  if (target < 0 || target > h->size) return -1;
  h->pos = static_cast<uint32_t>(target);
  return static_cast<int32_t>(target);
}

MMRESULT mmioDescend(HMMIO h, MMCKINFO* ck, const MMCKINFO* parent, uint32_t flags) {
  if (h == nullptr || ck == nullptr) return MMIOERR_CANNOTREAD;
  uint32_t end = h->size;
  if (parent != nullptr) {
    // A declared size can be huge: offset 20 plus 0xFFFFFFFF would wrap to 19 in 32 bits, but here
    // it is cut to the file size.
    const uint64_t parentEnd = static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize;
    end = static_cast<uint32_t>(std::min<uint64_t>(parentEnd, end));
  }
  const FOURCC wantId = ck->ckid;
  const FOURCC wantType = ck->fccType;
  for (;;) {
    const uint32_t at = h->pos;
    if (at >= end || end - at < kChunkHeader) return MMIOERR_CHUNKNOTFOUND;
    unsigned char head[kChunkHeader];
    if (ReadAt(*h, reinterpret_cast<char*>(head), kChunkHeader) != kChunkHeader) return MMIOERR_CHUNKNOTFOUND;
    const FOURCC id = Le32(head);
    const uint32_t size = Le32(head + 4);
    const uint32_t data = at + kChunkHeader;
    const bool form = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    bool hasType = false;
    if (form && size >= 4 && end - data >= 4) {
      unsigned char t[4];
      hasType = ReadAt(*h, reinterpret_cast<char*>(t), 4) == 4;
      type = Le32(t);
    }
    bool match;
    if (flags & MMIO_FINDRIFF) {
      match = id == FOURCC_RIFF && hasType && type == wantType;
    } else if (flags & MMIO_FINDLIST) {
      match = id == FOURCC_LIST && hasType && type == wantType;
    } else if (flags & MMIO_FINDCHUNK) {
      match = id == wantId;
    } else {
      // Without a search flag the next chunk matches, unless it is a RIFF or LIST with no room for
      // its form type.
      match = !form || hasType;
    }
    if (match) {
      ck->ckid = id;
      ck->cksize = size;
      ck->fccType = form ? type : 0;
      ck->dwDataOffset = data;
      ck->dwFlags = 0;
      // dwDataOffset stays at the form type because cksize counts from there. For a RIFF at 0 the
      // record says 8, while reading starts at 12, its first child.
      h->pos = form ? data + 4 : data;
      return 0;
    }
    // Past this chunk and its pad byte; a size that runs beyond the parent ends the search.
    const uint64_t next = static_cast<uint64_t>(data) + size + (size & 1);
    // Below end, next fits 32 bits, and each round advances at least 8 bytes, so the walk
    // finishes. On failure the position is not restored.
    if (next >= end) return MMIOERR_CHUNKNOTFOUND;
    h->pos = static_cast<uint32_t>(next);
  }
}

MMRESULT mmioAscend(HMMIO h, MMCKINFO* ck, uint32_t) {
  if (h == nullptr || ck == nullptr) return MMIOERR_CANNOTSEEK;
  // Worked out from the record, so it does not matter how much was read: offset 20 and size 5 lead
  // to 26.
  const uint64_t next = static_cast<uint64_t>(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1);
  h->pos = static_cast<uint32_t>(std::min<uint64_t>(next, h->size));
  return 0;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, uint32_t size) {
  if (caps == nullptr || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  // Fixed limits; nothing is asked of the system.
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

}  // namespace plat
