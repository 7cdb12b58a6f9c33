/*
 * Reads bytes from a named file, an open handle or a memory block through one reader. BReadOpen
 * sets the reader up, BRead and the position calls work on it, and BReadCloseEx must end it
 * because it frees the memory. File readers fill a buffer ahead of need, so the file's own
 * position runs ahead of the reader's by the unread bytes in `offset`; position code has to allow
 * for that. For memory readers the same field is the read position itself. The word readers and
 * BReadToHandle are built on BRead.
 */
#include "gamelib/core/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"

namespace {

int32_t FdOf(const BReadIDType* id) { return static_cast<int32_t>(id->data); }

const uint8_t* MemoryOf(const BReadIDType* id) {
  return reinterpret_cast<const uint8_t*>(id->data);
}

// Also serves the early exits of BReadOpen, where no buffer has been allocated yet.
void FreeReader(BReadID id) {
  if (id->buffer != nullptr) DeallocMPPtr(id->buffer);
  DeallocMPPtr(id);
}

// For a file reader whose buffer is empty: the bytes it may still read before the end of its
// data (a size given counts from the position it started at), so that a reader over part of a
// file never reads past that part. Unlimited when the size is not known.
int32_t FileBytesLeft(BReadID id) {
  if (id->size == BREAD_SIZE_UNKNOWN) return BREAD_SIZE_UNKNOWN;
  const int32_t pos = PLSeek(FdOf(id), 0, P_SEEK_CUR);
  if (pos < 0) return 0;
  // With a start of 100, a size of 50 and the file now at 130, this gives 50 - 30 = 20. Buffered
  // bytes would already count as read here, which is why the buffer has to be empty.
  return std::max(id->size - (pos - id->startPosition), 0);
}

}  // namespace

BReadID BReadOpen(const void* name, int32_t pType) {
  auto* id = static_cast<BReadID>(AllocMPPtr(sizeof(BReadIDType)));
  if (id == nullptr) return nullptr;
  // Zeroing leaves the buffer null and the positions at 0, so FreeReader can run from any exit
  // below.
  std::memset(id, 0, sizeof(*id));
  id->size = BREAD_SIZE_UNKNOWN;

  int32_t type = pType;
  const void* source = name;
  // A descriptor is unwrapped once only: one whose own type is BREAD_DESCRIPTOR ends in the
  // default case and is refused.
  if (type == BREAD_DESCRIPTOR) {
    const auto* desc = static_cast<const BReadStreamDesc*>(name);
    if (desc == nullptr) {
      FreeReader(id);
      return nullptr;
    }
    type = desc->type;
    source = desc->name;
    // A negative size leaves the size unknown, while 0 is kept and means an empty source.
    if (desc->size >= 0) id->size = desc->size;
  }
  id->type = type;
  switch (type) {
    case BREAD_FILE_NAME: {
      const int32_t fd = POpen(static_cast<const char*>(source), P_OPEN_READ);
      if (fd == -1) {
        FreeReader(id);
        return nullptr;
      }
      id->data = fd;
      // Without the buffer the reader still works, reading directly.
      id->buffer = static_cast<uint8_t*>(AllocMPPtr(BREAD_BUFFER_SIZE));
      break;
    }
    case BREAD_FILE_HANDLE: {
      // The handle travels in the pointer's value; nothing is dereferenced.
      const int32_t fd = static_cast<int32_t>(reinterpret_cast<intptr_t>(source));
      id->data = fd;
      id->buffer = static_cast<uint8_t*>(AllocMPPtr(BREAD_BUFFER_SIZE));
      const int32_t pos = PLSeek(fd, 0, P_SEEK_CUR);
      id->startPosition = pos > 0 ? pos : 0;
      break;
    }
    // The block is not copied, so it must outlive the reader.
    case BREAD_MEMORY:
      if (source == nullptr) {
        FreeReader(id);
        return nullptr;
      }
      id->data = reinterpret_cast<intptr_t>(source);
      break;
    default:
      FreeReader(id);
      return nullptr;
  }
  return id;
}

BReadID BReadOpenFile(const char* name) { return BReadOpen(name, BREAD_FILE_NAME); }

BReadID BReadOpenHandle(int32_t fd) {
  return BReadOpen(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), BREAD_FILE_HANDLE);
}

BReadID BReadOpenMemory(const void* data, int32_t size) {
  // The descriptor may be a local because BReadOpen copies its fields into the reader.
  const BReadStreamDesc desc{BREAD_MEMORY, data, size};
  return BReadOpen(&desc, BREAD_DESCRIPTOR);
}

int32_t BRead(BReadID id, void* buffer, int32_t size) {
  if (id == nullptr || size <= 0 || buffer == nullptr) return 0;
  auto* out = static_cast<uint8_t*>(buffer);

  if (id->type == BREAD_MEMORY) {
    int32_t n = size;
    // With size 10, offset 8 and 5 bytes asked for, n is 2. The lower bound covers an offset left
    // beyond the end when BReadSetLength shortens the data.
    if (id->size != BREAD_SIZE_UNKNOWN) n = std::clamp(id->size - id->offset, 0, size);
    if (n > 0) std::memcpy(out, MemoryOf(id) + id->offset, static_cast<size_t>(n));
    id->offset += n;
    return n;
  }

  if (id->buffer == nullptr) {
    const int32_t got = PRead(FdOf(id), out, std::min(size, FileBytesLeft(id)));
    if (got < 0) id->lastError = got;
    return got;
  }

  int32_t done = 0;
  // Each pass either empties the buffer, reads directly or refills. With 100 bytes buffered and
  // 300 wanted, the first pass copies 100, the second refills up to 8192 bytes and the third
  // copies the other 200.
  while (done < size) {
    if (id->offset > 0) {
      const int32_t n = std::min(id->offset, size - done);
      std::memcpy(out + done, id->buffer + id->bufferPos, static_cast<size_t>(n));
      id->bufferPos += n;
      id->offset -= n;
      done += n;
      continue;
    }
    const int32_t left = FileBytesLeft(id);
    if (left <= 0) break;
    const int32_t wanted = std::min(size - done, left);
    if (wanted > BREAD_BUFFER_SIZE) {
      // Large reads go straight into the caller's memory.
      const int32_t got = PRead(FdOf(id), out + done, wanted);
      if (got < 0) {
        id->lastError = got;
        return got;
      }
      // A read of nothing must end the loop, as `done` would not advance and the loop would never
      // finish.
      if (got == 0) break;
      done += got;
      continue;
    }
    // Capping the refill at `left` keeps bytes beyond the reader's part of the file out of the
    // buffer, so the copy step needs no check of its own.
    const int32_t got = PRead(FdOf(id), id->buffer, std::min(BREAD_BUFFER_SIZE, left));
    if (got < 0) {
      id->lastError = got;
      return got;
    }
    if (got == 0) break;
    id->offset = got;
    id->bufferPos = 0;
  }
  return done;
}

int32_t BReadGetPos(BReadID id) {
  if (id == nullptr) return 0;
  if (id->type == BREAD_MEMORY) return id->offset;
  const int32_t pos = PLSeek(FdOf(id), 0, P_SEEK_CUR);
  // With the file at 8192 and 7992 bytes unread, the reader stands at 200. The result counts from
  // the start of the file, not from startPosition.
  return pos < 0 ? pos : pos - id->offset;
}

int32_t BReadSetPos(BReadID id, int32_t pos, int32_t from) {
  if (id == nullptr) return 0;
  if (id->type == BREAD_MEMORY) {
    // Summed in 64 bits so that a large step cannot overflow before it is clamped.
    int64_t target;
    if (from == P_SEEK_SET) {
      target = pos;
    } else if (from == P_SEEK_CUR) {
      target = static_cast<int64_t>(id->offset) + pos;
    } else {
      // Without a size there is no end to count from, and debugfail ends the program.
      if (id->size == BREAD_SIZE_UNKNOWN) debugfail(__LINE__, "bread");
      target = static_cast<int64_t>(id->size) + pos;
    }
    const int64_t limit = id->size == BREAD_SIZE_UNKNOWN ? 0x7FFFFFFF : id->size;
    id->offset = static_cast<int32_t>(std::clamp<int64_t>(target, 0, limit));
    return id->offset;
  }
  // The file is ahead of the reader, so a relative step is first made absolute. With the reader at
  // 200, the file at 8192 and a step of 50, the target is 250, not 8242.
  if (from == P_SEEK_CUR) {
    const int32_t here = BReadGetPos(id);
    if (here < 0) return here;
    pos = here + pos;
    from = P_SEEK_SET;
  }
  // The buffered bytes belong to the old position and must not be handed out after the seek.
  id->offset = 0;
  id->bufferPos = 0;
  return PLSeek(FdOf(id), pos, from);
}

int32_t BReadSetLength(BReadID id, int32_t size) {
  if (id == nullptr) return 1;
  id->size = size;
  // What the buffer already holds past the new end is given back to the file, so that it is not
  // handed out and the file's position still tells the reader's.
  if (id->type != BREAD_MEMORY && id->offset > 0 && size != BREAD_SIZE_UNKNOWN) {
    const int32_t pos = BReadGetPos(id);
    // With the start at 0, the reader at 200, 7992 bytes unread and a new size of 1000, keep is
    // 800. The file steps back 7192 to 1000, and 1000 - 800 still gives 200. The dropped bytes are
    // at the buffer's tail, so bufferPos stays; if the seek fails, offset stays too and still
    // matches the file.
    const int32_t keep = pos < 0 ? id->offset : std::clamp(size - (pos - id->startPosition), 0, id->offset);
    if (keep < id->offset && PLSeek(FdOf(id), keep - id->offset, P_SEEK_CUR) >= 0) id->offset = keep;
  }
  return 1;
}

int32_t BReadRemainingSize(BReadID id) {
  if (id == nullptr) return 0;
  // The size is asked for once and then stored, so from here on it also limits BRead through
  // FileBytesLeft. Handle readers stay unknown until a size is set.
  if (id->type == BREAD_FILE_NAME && id->size == BREAD_SIZE_UNKNOWN) {
    const int32_t size = PSize(FdOf(id));
    id->size = size < 0 ? BREAD_SIZE_UNKNOWN : size;
  }
  if (id->size == BREAD_SIZE_UNKNOWN) return BREAD_SIZE_UNKNOWN;
  const int32_t used = BReadGetPos(id) - id->startPosition;
  return std::max(id->size - used, 0);
}

// Successful reads do not clear the code, so it may come from an earlier call.
int32_t BReadError(BReadID id) { return id != nullptr ? id->lastError : 0; }

// A file opened by name belongs to the reader and is closed whatever the flag says; a handle
// passed in is closed only on request.
void BReadCloseEx(BReadID id, int32_t closeFilePointers) {
  if (id == nullptr) return;
  if (id->type == BREAD_FILE_NAME || (id->type == BREAD_FILE_HANDLE && closeFilePointers)) {
    PClose(FdOf(id));
  }
  FreeReader(id);
}

MPHandle BReadToHandle(const void* name, int32_t pType, int32_t size, int32_t refHandle) {
  BReadID id = BReadOpen(name, pType);
  if (id == nullptr) return nullptr;
  if (size == 0) {
    // The type is the resolved one, so a memory block given through a descriptor is refused here
    // as well.
    if (id->type == BREAD_MEMORY) {
      BReadCloseEx(id, 0);
      return nullptr;
    }
    // The end position serves as the length, and the reader must then go back to 0 before reading.
    size = BReadSetPos(id, 0, P_SEEK_END);
    BReadSetPos(id, 0, P_SEEK_SET);
  }
  const int32_t lead = refHandle ? static_cast<int32_t>(sizeof(MPRefType)) : 0;
  // Also catches a negative result from the seek, and keeps size + lead within 32 bits.
  if (size <= 0 || size > 0x7FFFFFFF - lead) {
    BReadCloseEx(id, 0);
    return nullptr;
  }
  MPHandle h = AllocMPHandle(size + lead);
  if (h != nullptr) {
    auto* p = static_cast<uint8_t*>(LockMPHandle(h, 1));
    const int32_t got = BRead(id, p + lead, size);
    if (got < 0) {
      LockMPHandle(h, 0);
      DeallocMPHandle(h);
      h = nullptr;
    } else {
      // Whatever a short source did not fill is left zero rather than undefined.
      std::memset(p + lead + got, 0, static_cast<size_t>(size - got));
      if (refHandle) {
        const MPRefType count{1};
        std::memcpy(p, &count, sizeof(count));
      }
      LockMPHandle(h, 0);
    }
  }
  // The 0 leaves a handle supplied by the caller open.
  BReadCloseEx(id, 0);
  return h;
}

// BRead's result is dropped, so a 0 at the end of the data looks like a stored 0.
uint8_t GetByte(BReadID id) {
  uint8_t b = 0;
  BRead(id, &b, 1);
  return b;
}

// Low byte first: the bytes 34 12 (hex) give 0x1234.
uint16_t GetLWord(BReadID id) {
  uint8_t b[2] = {0, 0};
  BRead(id, b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t GetLDWord(BReadID id) {
  uint8_t b[4] = {0, 0, 0, 0};
  BRead(id, b, 4);
  // Widened to unsigned before shifting, so a top byte of 0x80 or more does not reach the sign bit
  // of an int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// High byte first: the bytes 12 34 (hex) give 0x1234.
uint16_t GetBWord(BReadID id) {
  uint8_t b[2] = {0, 0};
  BRead(id, b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t GetBDWord(BReadID id) {
  uint8_t b[4] = {0, 0, 0, 0};
  BRead(id, b, 4);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}
