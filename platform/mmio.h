// Multimedia file services: buffered reading of RIFF files (a tree of chunks, each a
// four-character id, a 32-bit little-endian size and its data, padded to an even length) and
// the timer services' capabilities.
//
// Every walk is bounded: a chunk never reaches past its parent or past the end of the file, and
// a read never passes the end of the file (or of the memory block a memory file reads from).
// Files open read-only; names go through the path layer like every file name.
#pragma once
#include <cstdint>

namespace plat {

using FOURCC = uint32_t;
using MMRESULT = uint32_t;
struct MmioFile;
using HMMIO = MmioFile*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');

// Open flags.
constexpr uint32_t MMIO_READ = 0x00000000;
constexpr uint32_t MMIO_WRITE = 0x00000001;
constexpr uint32_t MMIO_READWRITE = 0x00000002;
constexpr uint32_t MMIO_ALLOCBUF = 0x00010000;
// Descend flags.
constexpr uint32_t MMIO_FINDCHUNK = 0x0010;
constexpr uint32_t MMIO_FINDRIFF = 0x0020;
constexpr uint32_t MMIO_FINDLIST = 0x0040;

constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// Seek origins.
constexpr int32_t MMIO_SEEK_SET = 0;
constexpr int32_t MMIO_SEEK_CUR = 1;
constexpr int32_t MMIO_SEEK_END = 2;

struct MMIOINFO {
  uint32_t dwFlags;
  FOURCC fccIOProc;   // FOURCC_MEM: read from pchBuffer instead of a file
  uint32_t wErrorRet;  // why mmioOpen failed
  int32_t cchBuffer;  // size of pchBuffer
  char* pchBuffer;
};

struct MMCKINFO {
  FOURCC ckid;
  uint32_t cksize;    // data bytes as the chunk declares them (may claim more than the file holds)
  FOURCC fccType;     // form type of a RIFF or LIST chunk
  uint32_t dwDataOffset;
  uint32_t dwFlags;
};

// Opens `name` for reading, or (name null, info->fccIOProc FOURCC_MEM) the memory block
// info->pchBuffer of info->cchBuffer bytes, which must outlive the handle. Null on failure,
// with the reason in info->wErrorRet when info is given. Only MMIO_READ is taken.
HMMIO mmioOpen(const char* name, MMIOINFO* info, uint32_t flags);
MMRESULT mmioClose(HMMIO h, uint32_t flags);
// Reads up to `count` bytes; returns the number read (0 at the end), -1 on failure.
int32_t mmioRead(HMMIO h, char* buffer, int32_t count);
// The new position, or -1 (before the start or past the end of the file).
int32_t mmioSeek(HMMIO h, int32_t offset, int32_t origin);
// Finds the next chunk from the current position that matches `ck` (MMIO_FINDRIFF: a RIFF
// chunk of form ck->fccType; MMIO_FINDLIST likewise for LIST; MMIO_FINDCHUNK: id ck->ckid;
// none: the next chunk), searching no further than the end of `parent` (null: the file), and
// leaves the position at its data (after the form type of RIFF and LIST chunks).
// MMIOERR_CHUNKNOTFOUND when there is none.
MMRESULT mmioDescend(HMMIO h, MMCKINFO* ck, const MMCKINFO* parent, uint32_t flags);
// Moves past the end of `ck` and its pad byte.
MMRESULT mmioAscend(HMMIO h, MMCKINFO* ck, uint32_t flags);

// The timer services' capabilities.
struct TIMECAPS {
  uint32_t wPeriodMin;
  uint32_t wPeriodMax;
};
// TIMERR_NOERROR, or TIMERR_NOCANDO for a null record or a size smaller than the record.
MMRESULT timeGetDevCaps(TIMECAPS* caps, uint32_t size);

}  // namespace plat
