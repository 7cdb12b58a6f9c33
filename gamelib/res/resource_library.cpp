/*
 * Opens resource libraries, finds entries in them by type and by id or name, and loads entry data
 * on first use. Opening reads the head, directory and entry blocks into one handle and converts
 * them to a native form; the data itself stays in the file. A request locks the head, finds the
 * entry and, if it has no handle yet, sends a load message to the translator registered for its
 * type. The loaded handle is cached in the entry with a reference count until a dispose message
 * frees it. InitKvLibProcessing has to run before libraries are added.
 */
#include "gamelib/res/resource_library.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/tile_groups.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/little_endian_fields.h"

// Null while the manager is not running. Record 0 is the library added last, and searches over all
// libraries start there.
KVLibDescTable* KVLibTable = nullptr;
// Used slots come first and an id of 0 ends them; the extra slot keeps room for that end mark when
// the registry is full.
KVLibDataTransEntry KVLibTranslators[KVLIB_MAX_TRANSLATORS + 1];
// The entry and library of the last successful GetKvLibDataHandleEx. The entry pointer leads into
// the library's head, so both are cleared when that library closes.
KVLibDataEntry* gLastDEPtr = nullptr;
MPHandle gLastKVLibHandle = nullptr;

namespace {

// When set, every head stays locked from opening to closing, so entry pointers handed out stay
// valid between calls.
int32_t sgLockedLibHeaders = 0;

// Five 32-bit words: library id at 0, format id at 4, version at 8, type count at 12, size of the
// block area at 16.
constexpr int32_t kFileHeadSize = 20;
// A type id, then the offset of its block from the start of the file.
constexpr int32_t kFileTypeEntrySize = 8;
// Handle sizes are passed as int32_t, so larger totals are refused before they are narrowed.
constexpr int64_t kLargestBlock = 0x7FFFFFFF;
constexpr uint32_t kErrorOutOfMemory = 8;

// How a version stores its type blocks in the file.
struct FileBlockForm {
  int32_t headSize;   // count and info
  int32_t entrySize;  // one entry
  bool narrowHead;    // 16-bit count and info
};
// Only the first 28 bytes of an entry are read in any form, so the four extra bytes here are
// skipped.
constexpr FileBlockForm kForm1_0 = {4, 32, true};
constexpr FileBlockForm kForm1_1 = {8, 28, false};
// Later versions hold the 32-bit pointer-era form: 36-byte entries whose last two words (a
// handle and a count from another process) mean nothing here and are dropped.
constexpr FileBlockForm kFormWide = {8, 36, false};

// For example, AlignUp(13, 8) is 20 / 8 * 8 = 16, while 16 stays 16.
constexpr size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

// The native layout inside a library handle: head, directory, then the 8-aligned blocks.
constexpr size_t kNativeBlocksAlign = alignof(KVLibDataEntry) > alignof(KVLibDataHeader)
                                          ? alignof(KVLibDataEntry)
                                          : alignof(KVLibDataHeader);
constexpr size_t kNativeEntriesOffset = AlignUp(sizeof(KVLibDataHeader), alignof(KVLibDataEntry));
// Conversion places each block right behind the entries of the one before, with no padding, so an
// entry's size has to keep the alignment.
static_assert(sizeof(KVLibDataEntry) % kNativeBlocksAlign == 0);

// With every block counted once, the native form is at most twice the file image: no native
// head, directory entry or data entry is more than twice its form in any file version.
static_assert(kNativeEntriesOffset <= 2 * static_cast<size_t>(kForm1_0.headSize) &&
              kNativeEntriesOffset <= 2 * static_cast<size_t>(kForm1_1.headSize) &&
              kNativeEntriesOffset <= 2 * static_cast<size_t>(kFormWide.headSize));
static_assert(sizeof(KVLibDataEntry) <= 2 * static_cast<size_t>(kForm1_1.entrySize));
static_assert(sizeof(KVLibTypeEntry) <= 2 * static_cast<size_t>(kFileTypeEntrySize) &&
              sizeof(KVLibHeader) + kNativeBlocksAlign <= 2 * static_cast<size_t>(kFileHeadSize));

size_t NativeBlocksStart(int32_t typeCount) {
  return AlignUp(sizeof(KVLibHeader) + sizeof(KVLibTypeEntry) * static_cast<size_t>(typeCount),
                 kNativeBlocksAlign);
}

// The result points into the head's memory, so it is to be used while the head is locked; the same
// goes for BlockAt.
KVLibTypeEntry* Directory(KVLibHeader* head) {
  return reinterpret_cast<KVLibTypeEntry*>(reinterpret_cast<uint8_t*>(head) + sizeof(KVLibHeader));
}

// Offsets in the native directory count bytes from the start of the head. They are written by the
// conversion and differ from those in the file.
KVLibDataHeader* BlockAt(KVLibHeader* head, uint32_t offset) {
  return reinterpret_cast<KVLibDataHeader*>(reinterpret_cast<uint8_t*>(head) + offset);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to case, over at most the 16 characters of the field.
bool SameName(const char* stored, const char* given) {
  for (int i = 0; i < KVLIB_NAME_SIZE; ++i) {
    // A given name shorter than the field is not read past its end: at its terminator either the
    // stored character differs or both names end.
    if (AsciiLower(stored[i]) != AsciiLower(given[i])) return false;
    if (stored[i] == '\0') return true;
  }
  return true;
}

// Compares the spelling only, so two different paths to one file count as two libraries.
bool SamePath(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == '\0') return true;
  }
}

KVLibHeader* LockHead(MPHandle lib) { return static_cast<KVLibHeader*>(LockMPHandle(lib, 1)); }
void UnlockHead(MPHandle lib) { LockMPHandle(lib, 0); }

// The index holds until a library is added or removed, since both shift the records. A null handle
// gives -1.
int32_t FindRecord(MPHandle lib) {
  if (KVLibTable == nullptr || lib == nullptr) return -1;
  for (int32_t i = 0; i < KVLibTable->count; ++i)
    if (KVLibTable->desc[i].libHandle == lib) return i;
  return -1;
}

// Reads exactly len bytes; fewer means the file ended (or failed).
bool ReadFully(int32_t fd, uint8_t* p, int64_t len) {
  while (len > 0) {
    // PRead takes a 32-bit length, so long reads are split: 0x50000000 bytes are asked for as
    // 0x40000000 and then 0x10000000.
    const int32_t chunk = static_cast<int32_t>(len > 0x40000000 ? 0x40000000 : len);
    const int32_t got = PRead(fd, p, chunk);
    if (got <= 0) return false;
    p += got;
    len -= got;
  }
  return true;
}

// Calls visit(lib, typeID, entry) for every entry of every open library, newest first,
// with the head locked; stops when visit returns true (the head is unlocked either way).
template <typename Visit>
bool ForEachEntry(Visit visit) {
  if (KVLibTable == nullptr) return false;
  // The loop walks the table by index, so a visitor must not add or remove libraries.
  for (int32_t r = 0; r < KVLibTable->count; ++r) {
    MPHandle lib = KVLibTable->desc[r].libHandle;
    KVLibHeader* head = LockHead(lib);
    if (head == nullptr) continue;
    KVLibTypeEntry* dir = Directory(head);
    for (int32_t t = 0; t < head->entryCount; ++t) {
      KVLibDataHeader* block = BlockAt(head, dir[t].offset);
      KVLibDataEntry* entries = KvLibBlockEntries(block);
      for (int32_t e = 0; e < block->count; ++e) {
        if (visit(lib, dir[t].id, &entries[e])) {
          UnlockHead(lib);
          return true;
        }
      }
    }
    UnlockHead(lib);
  }
  return false;
}

// Converts a file image to the in-memory form. Every count and offset is checked against the
// image before it is used; anything pointing outside it refuses the library.
MPHandle ConvertFileBlocks(MPHandle h, const FileBlockForm& form) {
  // This function takes over h and frees it on success and on failure alike; the caller goes on
  // with the returned handle, or with nothing if it is null.
  const int64_t imageSize = GetMPHandleSize(h);
  const uint8_t* raw = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  MPHandle out = nullptr;
  uint32_t error = 0;
  // Kept in 64 bits so that sums and products of counts from the file cannot wrap before they are
  // compared.
  int64_t typeCount = 0, blocksLo = 0, blocksHi = 0;
  if (raw == nullptr || imageSize < kFileHeadSize) {
    error = GL_ERR_UNEXPECTED_EOF;
  } else {
    typeCount = static_cast<int32_t>(ReadLE32(raw + 12));
    const int64_t blocksSize = static_cast<int32_t>(ReadLE32(raw + 16));
    // With 3 types the directory ends at 20 + 8 * 3 = 44; a block area of 100 bytes then ends at
    // 144, which must not exceed the image.
    blocksLo = kFileHeadSize + kFileTypeEntrySize * typeCount;
    blocksHi = blocksLo + blocksSize;
    if (typeCount < 0 || blocksSize < 0 || blocksHi > imageSize) error = GL_ERR_UNEXPECTED_EOF;
  }
  // First pass: check every block against the image and size the native form. The blocks must
  // fit the block area side by side: directory entries that share a block would each be
  // converted again, so a small file could ask for any amount of memory.
  size_t nativeSize = error ? 0 : NativeBlocksStart(static_cast<int32_t>(typeCount));
  int64_t blocksUsed = 0;
  for (int64_t t = 0; error == 0 && t < typeCount; ++t) {
    const int64_t at = ReadLE32(raw + kFileHeadSize + kFileTypeEntrySize * t + 4);
    // The block's head has to lie inside the area before its count can be read.
    if (at < blocksLo || at + form.headSize > blocksHi) {
      error = GL_ERR_UNEXPECTED_EOF;
      break;
    }
    const int64_t count = form.narrowHead ? static_cast<int16_t>(ReadLE16(raw + at))
                                          : static_cast<int32_t>(ReadLE32(raw + at));
    // Even the largest 32-bit count times 36 bytes fits in 64 bits, so this test sees the true end
    // of the entries.
    if (count < 0 || at + form.headSize + count * form.entrySize > blocksHi) {
      error = GL_ERR_UNEXPECTED_EOF;
      break;
    }
    blocksUsed += form.headSize + count * form.entrySize;
    if (blocksUsed > blocksHi - blocksLo) {
      error = GL_ERR_UNEXPECTED_EOF;
      break;
    }
    // Must grow by the same amount as nativeAt in the second pass, or the blocks would not fit the
    // allocation.
    nativeSize += kNativeEntriesOffset + sizeof(KVLibDataEntry) * static_cast<size_t>(count);
    // Setting the error ends the loop through its condition, before another block can enlarge the
    // total.
    if (static_cast<int64_t>(nativeSize) > kLargestBlock) error = kErrorOutOfMemory;
  }
  const bool bad = error != 0;
  if (bad) SetGLError(error);

  if (!bad) out = AllocMPHandle(static_cast<int32_t>(nativeSize));
  uint8_t* base = out ? static_cast<uint8_t*>(LockMPHandle(out, 1)) : nullptr;
  if (!bad && base == nullptr) {
    if (out) DeallocMPHandle(out);
    out = nullptr;
    SetGLError(kErrorOutOfMemory);
  }
  if (base != nullptr) {
    if (reinterpret_cast<uintptr_t>(base) % kNativeBlocksAlign != 0) debugfail(__LINE__, "resource_library");
    std::memset(base, 0, nativeSize);
    KVLibHeader* head = new (base) KVLibHeader;
    head->libID = ReadLE32(raw);
    head->formatID = ReadLE32(raw + 4);
    const int32_t version = static_cast<int32_t>(ReadLE32(raw + 8));
    // Version 1.0 is marked 1.1 once its narrow block heads have been widened; other versions keep
    // their number.
    head->version = version == KVLIB_VERSION_1_0 ? KVLIB_VERSION_1_1 : version;
    head->entryCount = static_cast<int32_t>(typeCount);
    const size_t blocksStart = NativeBlocksStart(head->entryCount);
    head->dataHeaderSize = static_cast<int32_t>(nativeSize - blocksStart);
    KVLibTypeEntry* dir = Directory(head);
    for (int64_t t = 0; t < typeCount; ++t) new (&dir[t]) KVLibTypeEntry{};
    size_t nativeAt = blocksStart;
    for (int64_t t = 0; t < typeCount; ++t) {
      const uint8_t* fileDir = raw + kFileHeadSize + kFileTypeEntrySize * t;
      // This pass reads without tests, because the first pass has already checked the same offsets
      // and counts against the image.
      const uint8_t* fileBlock = raw + ReadLE32(fileDir + 4);
      dir[t].id = ReadLE32(fileDir);
      dir[t].offset = static_cast<uint32_t>(nativeAt);
      KVLibDataHeader* block = new (base + nativeAt) KVLibDataHeader;
      if (form.narrowHead) {
        block->count = static_cast<int16_t>(ReadLE16(fileBlock));
        block->info = ReadLE16(fileBlock + 2);
      } else {
        block->count = static_cast<int32_t>(ReadLE32(fileBlock));
        block->info = static_cast<int32_t>(ReadLE32(fileBlock + 4));
      }
      KVLibDataEntry* entries = KvLibBlockEntries(block);
      for (int32_t e = 0; e < block->count; ++e) {
        new (&entries[e]) KVLibDataEntry{};
        // Within a file entry the id is at 0, the name at 4 to 19, the data offset at 20 and the
        // data size at 24; later bytes are ignored.
        const uint8_t* f = fileBlock + form.headSize + static_cast<int64_t>(form.entrySize) * e;
        entries[e].id = ReadLE32(f);
        std::memcpy(entries[e].name, f + 4, KVLIB_NAME_SIZE);
        // Forces an end into the field so it can be used as a C string; a name that fills all 16
        // characters loses its last one.
        entries[e].name[KVLIB_NAME_SIZE - 1] = '\0';
        entries[e].offset = static_cast<int32_t>(ReadLE32(f + 20));
        entries[e].size = static_cast<int32_t>(ReadLE32(f + 24));
        ClearKvLibDataHandle(&entries[e]);
      }
      nativeAt += kNativeEntriesOffset + sizeof(KVLibDataEntry) * static_cast<size_t>(block->count);
    }
    LockMPHandle(out, 0);
  }
  if (raw != nullptr) LockMPHandle(h, 0);
  // Released only now, since the second pass still reads from the image.
  DeallocMPHandle(h);
  return out;
}

}  // namespace

// --- the library table ----------------------------------------------------------------------

int32_t InitKvLibProcessing(int32_t count, int32_t lockedLibs) {
  // A repeated start first closes the libraries that are still open.
  if (KVLibTable != nullptr) ShutdownKvLibProcessing();
  if (count < 0) count = 0;
  // The table's max is an int16_t, so a request for 40000 libraries is cut to 32767.
  if (count > INT16_MAX) count = INT16_MAX;
  KVLibTable = static_cast<KVLibDescTable*>(AllocMPPtr(sizeof(KVLibDescTable)));
  if (KVLibTable == nullptr) return 0;
  KVLibTable->count = 0;
  KVLibTable->max = static_cast<int16_t>(count);
  KVLibTable->desc = nullptr;
  if (count > 0) {
    void* records = AllocMPPtr(static_cast<int32_t>(sizeof(KVLibDescEntry) * static_cast<size_t>(count)));
    if (records == nullptr) {
      DeallocMPPtr(KVLibTable);
      KVLibTable = nullptr;
      return 0;
    }
    KVLibTable->desc = static_cast<KVLibDescEntry*>(records);
    for (int32_t i = 0; i < count; ++i) new (&KVLibTable->desc[i]) KVLibDescEntry{};
  }
  // The registry starts empty on each start, so a caller's own translators have to be registered
  // after this function.
  for (KVLibDataTransEntry& t : KVLibTranslators) t = {0, nullptr};
  KVLibRegisterTranslator(TILG_TYPE_CODE, KVLibTILGTranslator);
  KVLibRegisterTranslator(IMAG_TYPE_CODE, KVLibIMGTranslator);
  // Tiles load raw, but only when their bytes hold together.
  KVLibRegisterTranslator(TILE_TYPE_CODE, KVLibTILETranslator);
  // Set only after the shutdown above, which must close the old libraries under the setting they
  // were opened with, or its unlocks would not match the locks.
  sgLockedLibHeaders = lockedLibs;
  gLastDEPtr = nullptr;
  gLastKVLibHandle = nullptr;
  if (GLErrLogLevel & GL_LOG_SERVICES)
    WriteErrLog("KVLib Manager inited, max libraries: %d, locked lib headers: %d\r\n", count, lockedLibs);
  return 1;
}

int32_t ShutdownKvLibProcessing() {
  // Removing a library moves the next record to index 0, so the loop below takes record 0 until
  // none is left. The answer is 0 either way.
  if (KVLibTable == nullptr) return 0;
  while (KVLibTable->count > 0) RemoveKvLibDesciptor(KVLibTable->desc[0].libHandle);
  if (KVLibTable->desc != nullptr) DeallocMPPtr(KVLibTable->desc);
  DeallocMPPtr(KVLibTable);
  KVLibTable = nullptr;
  return 0;
}

MPHandle AddKvLibDesciptor(const char* name) {
  // A path that is already open gives back the existing handle without counting the second use, so
  // one removal closes the library for everyone who added it.
  if (KVLibTable == nullptr || name == nullptr) return nullptr;
  // The name is kept to reopen the file; one that does not fit would reopen another file.
  if (std::strlen(name) >= sizeof(KVLibDescEntry::name)) return nullptr;
  for (int32_t i = 0; i < KVLibTable->count; ++i)
    if (SamePath(KVLibTable->desc[i].name, name)) return KVLibTable->desc[i].libHandle;
  if (KVLibTable->count >= KVLibTable->max) return nullptr;

  const int32_t fd = POpen(name, P_OPEN_READ);
  if (fd == -1) return nullptr;
  MPHandle lib = LoadKvLibHeader(fd);
  // The conversion frees the loaded image itself, so on failure only the file is left to close.
  if (lib != nullptr) lib = ConvertKvLibHeader(lib);
  if (lib == nullptr) {
    PClose(fd);
    return nullptr;
  }
  KVLibHeader* head = LockHead(lib);
  ResetKvLibDataHandles(head);
  // In locked mode this lock is kept and is undone in RemoveKvLibDesciptor.
  if (!sgLockedLibHeaders) UnlockHead(lib);

  // Making room at index 0 lets the new library hide entries of older ones with the same type and
  // id. Pointers to records taken earlier now show a different library.
  for (int32_t i = KVLibTable->count; i > 0; --i) KVLibTable->desc[i] = KVLibTable->desc[i - 1];
  KVLibDescEntry& rec = KVLibTable->desc[0];
  rec.info = 0;
  rec.libHandle = lib;
  rec.fd = fd;
  // The copy fits, because longer names were refused at the top.
  std::strcpy(rec.name, name);
  ++KVLibTable->count;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Library added: %s\r\n", name);
  return lib;
}

int32_t RemoveKvLibDesciptor(MPHandle lib) {
  const int32_t r = FindRecord(lib);
  if (r < 0) return 0;
  KVLibDescEntry& rec = KVLibTable->desc[r];
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Library closed: %s\r\n", rec.name);
  CloseKvLibFile(lib);
  // Must come while the record is still in the table and the head still allocated: the disposal
  // looks the library up and walks its entries. Reference counts are not asked.
  DisposeAllKvLibDataHandles(lib);
  if (sgLockedLibHeaders) UnlockHead(lib);
  DeallocMPHandle(lib);
  if (gLastKVLibHandle == lib) {
    gLastKVLibHandle = nullptr;
    gLastDEPtr = nullptr;
  }
  for (int32_t i = r; i + 1 < KVLibTable->count; ++i) KVLibTable->desc[i] = KVLibTable->desc[i + 1];
  --KVLibTable->count;
  return 0;
}

// Null is accepted because the search functions read a null library as all open ones.
int32_t IsHandleKVLib(MPHandle lib) { return (lib == nullptr || FindRecord(lib) >= 0) ? 1 : 0; }

// The pointer is good until the next library is added or removed, because the records are moved
// within the table.
KVLibDescEntry* FindKvLibDescEntry(MPHandle lib) {
  const int32_t r = FindRecord(lib);
  return r < 0 ? nullptr : &KVLibTable->desc[r];
}

// --- finding entries -----------------------------------------------------------------------------

KVLibDataEntry* KvLibBlockEntries(KVLibDataHeader* block) {
  return reinterpret_cast<KVLibDataEntry*>(reinterpret_cast<uint8_t*>(block) + kNativeEntriesOffset);
}

// If the directory lists a type twice, the first one is found and the second is not searched.
KVLibDataHeader* FindKvLibType(KVLibHeader* head, uint32_t typeID) {
  if (head == nullptr) return nullptr;
  KVLibTypeEntry* dir = Directory(head);
  for (int32_t t = 0; t < head->entryCount; ++t)
    if (dir[t].id == typeID) return BlockAt(head, dir[t].offset);
  return nullptr;
}

KVLibDataEntry* FindKvLibDataEntry2(KVLibDataHeader* block, intptr_t dataID, int32_t idType) {
  if (block == nullptr) return nullptr;
  KVLibDataEntry* entries = KvLibBlockEntries(block);
  // In an indexed block, ids below KVLIB_INDEX_LIMIT are positions rather than stored values to
  // search for.
  const bool indexed = (block->info & KVLIB_INFO_INDEXED) != 0;
  switch (idType) {
    case KVLIB_ID_VALUE: {
      const uint32_t id = static_cast<uint32_t>(dataID);
      // In an indexed block of 10 entries, id 5 gives entries[5] without looking at its stored id,
      // and an id of 12 below the limit gives null without a search.
      if (id < KVLIB_INDEX_LIMIT && indexed) return id < static_cast<uint32_t>(block->count) ? &entries[id] : nullptr;
      for (int32_t e = 0; e < block->count; ++e)
        if (entries[e].id == id) return &entries[e];
      return nullptr;
    }
    case KVLIB_ID_NAME: {
      const char* name = reinterpret_cast<const char*>(dataID);
      if (name == nullptr) return nullptr;
      for (int32_t e = 0; e < block->count; ++e)
        if (SameName(entries[e].name, name)) return &entries[e];
      return nullptr;
    }
    case KVLIB_ID_EXID: {
      const KVExID* key = reinterpret_cast<const KVExID*>(dataID);
      if (key == nullptr) return nullptr;
      if (key->id < KVLIB_INDEX_LIMIT && indexed) {
        if (key->id >= static_cast<uint32_t>(block->count)) return nullptr;
        KVLibDataEntry* e = &entries[key->id];
        // The position alone is not enough for this kind of key; the name must match as well.
        return SameName(e->name, key->name) ? e : nullptr;
      }
      for (int32_t e = 0; e < block->count; ++e)
        if (entries[e].id == key->id && SameName(entries[e].name, key->name)) return &entries[e];
      return nullptr;
    }
    default:
      return nullptr;
  }
}

KVLibDataEntry* FindKvLibDataEntry(KVLibHeader* head, uint32_t typeID, intptr_t dataID, int32_t idType) {
  return FindKvLibDataEntry2(FindKvLibType(head, typeID), dataID, idType);
}

namespace {

// Finds the entry in one library or, with lib null, in the newest library that has it. On
// success the library's head is left locked once more and *found names the library.
KVLibDataEntry* FindLocked(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType, MPHandle* found) {
  if (lib != nullptr) {
    if (FindRecord(lib) < 0) return nullptr;
    // A head that cannot be locked is null here, and the search then reports nothing found.
    KVLibDataEntry* e = FindKvLibDataEntry(LockHead(lib), typeID, dataID, idType);
    if (e == nullptr) {
      UnlockHead(lib);
      return nullptr;
    }
    *found = lib;
    return e;
  }
  if (KVLibTable == nullptr) return nullptr;
  for (int32_t r = 0; r < KVLibTable->count; ++r) {
    MPHandle l = KVLibTable->desc[r].libHandle;
    KVLibDataEntry* e = FindKvLibDataEntry(LockHead(l), typeID, dataID, idType);
    if (e != nullptr) {
      *found = l;
      return e;
    }
    // A library without the entry is unlocked again before the next one is tried, so at most the
    // finding library keeps the extra lock.
    UnlockHead(l);
  }
  return nullptr;
}

// A KVExID whose id is the by-name marker is a lookup by its name.
void ResolveByName(intptr_t& dataID, int32_t& idType) {
  if (idType != KVLIB_ID_EXID) return;
  const KVExID* key = reinterpret_cast<const KVExID*>(dataID);
  if (key != nullptr && key->id == KVLIB_BY_NAME) {
    // Points into the caller's key, which therefore has to live as long as the lookup.
    dataID = reinterpret_cast<intptr_t>(key->name);
    idType = KVLIB_ID_NAME;
  }
}

}  // namespace

KVLibData GetKvLibDataHandleEx(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType, int32_t options) {
  ResolveByName(dataID, idType);
  MPHandle found = nullptr;
  KVLibDataEntry* entry = FindLocked(lib, typeID, dataID, idType, &found);
  if (entry == nullptr) return nullptr;
  // An entry that is already loaded is handed out again, so callers share one handle.
  if (entry->handle == nullptr) {
    // Both default translators answer 0 to the stream message, so streaming works only for types
    // whose own translator handles it.
    const int32_t msg = (options & KVLIB_STREAM) ? KVLIB_MSG_LOAD_STREAM : KVLIB_MSG_LOAD;
    const intptr_t result = KVLibTransDispatch(found, typeID, dataID, entry, msg);
    // A translator must both answer nonzero and have stored a handle for the load to count.
    if (result == 0 || entry->handle == nullptr) {
      UnlockHead(found);
      return nullptr;
    }
  }
  // Added after the load, because the default translators reset the count when they store a
  // handle. Without this option the count stays as it was, and at 0 a single dispose frees the
  // data.
  if (options & KVLIB_ADD_REF) ++entry->refCount;
  gLastDEPtr = entry;
  gLastKVLibHandle = found;
  KVLibData h = entry->handle;
  UnlockHead(found);
  return h;
}

KVLibDataEntry* GetKvLibDataEntryEx(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType, MPHandle* hLib) {
  ResolveByName(dataID, idType);
  // Here a KVExID is searched by its id alone and its name is not compared, unlike in
  // GetKvLibDataHandleEx.
  if (idType == KVLIB_ID_EXID) {
    const KVExID* key = reinterpret_cast<const KVExID*>(dataID);
    if (key == nullptr) return nullptr;
    dataID = static_cast<intptr_t>(key->id);
    idType = KVLIB_ID_VALUE;
  }
  MPHandle found = nullptr;
  KVLibDataEntry* entry = FindLocked(lib, typeID, dataID, idType, &found);
  if (entry == nullptr) return nullptr;
  // The entry lies in the library's head, so the pointer can be relied on between calls when the
  // heads are kept locked.
  UnlockHead(found);
  if (hLib != nullptr) *hLib = found;
  return entry;
}

void DisposeKvLibDataHandleEx(KVLibData h, int32_t decRef) {
  if (h == nullptr) return;
  const bool held = ForEachEntry([&](MPHandle lib, uint32_t typeID, KVLibDataEntry* e) {
    if (e->handle != h) return false;
    // With no references the data is disposed of whatever decRef says.
    if (e->refCount == 0) {
      KVLibTransDispatch(lib, typeID, static_cast<intptr_t>(e->id), e, KVLIB_MSG_DISPOSE);
    } else if (e->refCount > 0 && decRef != 0) {
      // A count of 2 drops to 1 and the data stays; the next call drops it to 0 and disposes of
      // it. With decRef 0 a referenced entry is left alone.
      if (--e->refCount < 1) KVLibTransDispatch(lib, typeID, static_cast<intptr_t>(e->id), e, KVLIB_MSG_DISPOSE);
    }
    // Ends the walk and marks the handle as a library's, which keeps it from being freed again
    // below.
    return true;
  });
  // Callers give back their own copies through the same call. A record that is not memory (a
  // picture whose library has closed) is not ours to free.
  if (!held && IsMPHandle(KvLibMemHandle(h))) DeallocMPHandle(KvLibMemHandle(h));
}

void DisposeKvLibDataID(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType) {
  if (lib == nullptr) debugfail(__LINE__, "resource_library");
  if (FindRecord(lib) < 0) return;
  KVLibDataEntry* e = FindKvLibDataEntry(LockHead(lib), typeID, dataID, idType);
  // Takes no reference away: an entry that is not loaded or still has references is left as it is.
  if (e != nullptr && e->handle != nullptr && e->refCount == 0)
    KVLibTransDispatch(lib, typeID, dataID, e, KVLIB_MSG_DISPOSE);
  UnlockHead(lib);
}

int32_t AddKvLibDataHandleRef(KVLibData h, int32_t value) {
  int32_t count = 0;
  if (h == nullptr) return 0;
  ForEachEntry([&](MPHandle, uint32_t, KVLibDataEntry* e) {
    if (e->handle != h) return false;
    // A negative value lowers the count but does not dispose of anything, even at 0.
    e->refCount += value;
    count = e->refCount;
    return true;
  });
  // 0 is also the answer for a handle that no open library holds.
  return count;
}

KVLibData DetachKvLibDataHandle(KVLibData h) {
  // A handle that no library holds comes back unchanged.
  KVLibData out = h;
  if (h == nullptr) return nullptr;
  ForEachEntry([&](MPHandle, uint32_t, KVLibDataEntry* e) {
    if (e->handle != h) return false;
    if (e->refCount != 0) {
      out = MPDuplicateHandle(KvLibMemHandle(h));  // the library keeps its own for the other users
    } else {
      // The entry forgets the handle without freeing it, so the next request loads a fresh copy
      // from the file.
      ClearKvLibDataHandle(e);  // the caller owns it now
    }
    return true;
  });
  return out;
}

int32_t GetKvLibIndexedType(MPHandle lib, int32_t index, uint32_t* id) {
  if (lib == nullptr || FindRecord(lib) < 0 || index < 0) return 0;
  KVLibHeader* head = LockHead(lib);
  int32_t ok = 0;
  // Indexes follow the directory order of this one library, starting at 0.
  if (index < head->entryCount) {
    if (id != nullptr) *id = Directory(head)[index].id;
    ok = 1;
  }
  UnlockHead(lib);
  return ok;
}

int32_t GetKvLibIndexedDataID(MPHandle lib, uint32_t typeID, int32_t index, KVExID* id) {
  if (KVLibTable == nullptr || index < 0) return 0;
  if (lib != nullptr && FindRecord(lib) < 0) return 0;
  // With a null library the index runs on across libraries, newest first: index 7 with 5 entries
  // in the newest leaves 2, which is the third entry of that type in the next one.
  int32_t left = index;
  for (int32_t r = 0; r < KVLibTable->count; ++r) {
    MPHandle l = KVLibTable->desc[r].libHandle;
    if (lib != nullptr && l != lib) continue;
    KVLibDataHeader* block = FindKvLibType(LockHead(l), typeID);
    if (block != nullptr && left < block->count) {
      if (id != nullptr) {
        const KVLibDataEntry& e = KvLibBlockEntries(block)[left];
        id->id = e.id;
        std::memcpy(id->name, e.name, KVLIB_NAME_SIZE);
      }
      UnlockHead(l);
      return 1;
    }
    if (block != nullptr) left -= block->count;
    UnlockHead(l);
  }
  return 0;
}

// --- translators --------------------------------------------------------------------------------

int32_t KVLibRegisterTranslator(uint32_t typeID, KVLibTransProc proc) {
  if (typeID == 0) return 1;  // 0 ends the registry; it cannot name a type
  int32_t n = 0;
  while (n < KVLIB_MAX_TRANSLATORS && KVLibTranslators[n].id != 0) ++n;
  for (int32_t i = 0; i < n; ++i) {
    if (KVLibTranslators[i].id != typeID) continue;
    if (proc != nullptr) {
      KVLibTranslators[i].proc = proc;
    } else {
      // Copies up to and including the end mark: with 3 translators, removing index 1 moves 2 to 1
      // and the mark from 3 to 2.
      for (int32_t j = i; j + 1 <= n; ++j) KVLibTranslators[j] = KVLibTranslators[j + 1];
    }
    return 1;
  }
  // Removing a type that has no translator changes nothing; entering a null procedure would
  // leave the type with no translator at all, not even the default one.
  if (proc == nullptr) return 1;
  if (n >= KVLIB_MAX_TRANSLATORS)
    fatal("Too many translators:%c%c%c%c", static_cast<char>(typeID), static_cast<char>(typeID >> 8),
          static_cast<char>(typeID >> 16), static_cast<char>(typeID >> 24));
  KVLibTranslators[n] = {typeID, proc};
  // Index n + 1 exists even for the last permitted translator, thanks to the extra slot.
  KVLibTranslators[n + 1] = {0, nullptr};
  return 1;
}

KVLibTransProc KVLibGetTransProc(uint32_t typeID) {
  for (int32_t i = 0; i < KVLIB_MAX_TRANSLATORS && KVLibTranslators[i].id != 0; ++i)
    if (KVLibTranslators[i].id == typeID) return KVLibTranslators[i].proc;
  return KVLibDefTranslator;
}

// Load and dispose requests go through here, so a type's translator sees both and can free what it
// made.
intptr_t KVLibTransDispatch(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  return KVLibGetTransProc(typeID)(lib, typeID, dataID, entry, msg);
}

intptr_t KVLibDefTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  if (msg == KVLIB_MSG_LOAD) {
    // The size comes from the library file, so it is tested against the file's length before
    // memory is asked for.
    if (!KvLibDataInFile(lib, entry->offset, entry->size)) return 0;
    MPHandle h = AllocMPHandle(entry->size);
    if (h == nullptr) return 0;
    void* p = LockMPHandle(h, 1);
    // A failed lock counts as a failed read, so the handle is released by the same path.
    const int32_t rc = p ? LoadKvLibDataToPtr(lib, entry->offset, entry->size, p) : 1;
    LockMPHandle(h, 0);
    if (rc != 0) {
      DeallocMPHandle(h);
      return 0;
    }
    // Resets the reference count, so new data starts with no users.
    ClearKvLibDataHandle(entry);
    entry->handle = h;
    return reinterpret_cast<intptr_t>(entry);
  }
  if (msg == KVLIB_MSG_DISPOSE) {
    // Frees the data whatever its reference count; it is the callers that decide whether disposing
    // is due.
    if (entry->handle != nullptr) DeallocMPHandle(KvLibMemHandle(entry->handle));
    ClearKvLibDataHandle(entry);
    return 1;
  }
  return 0;
}

intptr_t KVLibDefRefTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  switch (msg) {
    case KVLIB_MSG_LOAD: {
      // The second test keeps entry->size + 2 from overflowing.
      if (!KvLibDataInFile(lib, entry->offset, entry->size) || entry->size > INT32_MAX - 2) return 0;
      MPRefHandle h = AllocMPHandle(entry->size + 2);
      if (h == nullptr) return 0;
      uint8_t* p = static_cast<uint8_t*>(LockMPHandle(h, 1));
      int32_t rc = 1;
      if (p != nullptr) {
        // The block starts with its own reference count, set to 0 here, and the entry's data
        // follows it.
        std::memset(p, 0, sizeof(MPRefType));
        rc = LoadKvLibDataToPtr(lib, entry->offset, entry->size, p + sizeof(MPRefType));
      }
      LockMPHandle(h, 0);
      if (rc != 0) {
        DeallocMPHandle(h);
        return 0;
      }
      ClearKvLibDataHandle(entry);
      entry->handle = h;
      return reinterpret_cast<intptr_t>(entry);
    }
    case KVLIB_MSG_DISPOSE:
      // The entry lets go of the handle only when the release answers 0; otherwise it keeps it.
      if (entry->handle != nullptr && DeallocMPRefHandle(KvLibMemHandle(entry->handle)) == 0) ClearKvLibDataHandle(entry);
      return 1;
    case KVLIB_MSG_ADD_REF:
      AddRefMPRefHandle(KvLibMemHandle(entry->handle));
      return 1;
    default:
      return 0;
  }
}

// --- reading ------------------------------------------------------------------------------------

int32_t OpenKvLibFile(MPHandle lib) {
  KVLibDescEntry* rec = FindKvLibDescEntry(lib);
  if (rec == nullptr) return -1;
  // Reopens the file by its stored name if it was closed, so readers need not care whether it is
  // open.
  if (rec->fd == -1) rec->fd = POpen(rec->name, P_OPEN_READ);
  return rec->fd;
}

int32_t CloseKvLibFile(MPHandle lib) {
  KVLibDescEntry* rec = FindKvLibDescEntry(lib);
  if (rec == nullptr || rec->fd == -1) return 0;
  const int32_t rc = PClose(rec->fd);
  // The record stays in the table, and the next read opens the file again.
  rec->fd = -1;
  return rc;
}

int32_t CreateKvLibFilePointer(MPHandle lib, int32_t stream) {
  KVLibDescEntry* rec = FindKvLibDescEntry(lib);
  // Opens the file a second time, so the caller gets its own read position and must close the
  // handle itself. The library's shared handle is not touched.
  return rec == nullptr ? -1 : POpen(rec->name, P_OPEN_READ);
}

int32_t KvLibDataInFile(MPHandle lib, int32_t offset, int32_t size) {
  const int32_t fd = OpenKvLibFile(lib);
  if (fd == -1) return 0;
  const int64_t fileSize = PSize(fd);
  // The continue offset stands for the current position of the shared file, so a check and the
  // read after it must not have another read between them.
  const int64_t at = offset == KVLIB_OFFSET_CONTINUE ? PLSeek(fd, 0, P_SEEK_CUR) : offset;
  // In a file of 1000 bytes, offset 900 with size 100 passes and size 101 is refused. The sum is
  // 64-bit, so it cannot wrap.
  if (fileSize < 0 || at < 0 || size < 0 || at + size > fileSize) {
    SetGLError(GL_ERR_UNEXPECTED_EOF);
    return 0;
  }
  return 1;
}

int32_t LoadKvLibDataToPtr(MPHandle lib, int32_t offset, int32_t size, void* p) {
  const int32_t fd = OpenKvLibFile(lib);
  if (fd == -1) return 1;
  // With the continue offset the seek is skipped and reading goes on where the last read ended.
  // Note that 0 means success in this function.
  if (offset != KVLIB_OFFSET_CONTINUE && PLSeek(fd, offset, P_SEEK_SET) == -1) return 1;
  // A size of 0 is fine even with a null target; nothing is read then.
  if (size < 0 || (size > 0 && p == nullptr) || !ReadFully(fd, static_cast<uint8_t*>(p), size)) {
    SetGLError(GL_ERR_UNEXPECTED_EOF);
    return static_cast<int32_t>(GL_ERR_UNEXPECTED_EOF);
  }
  return 0;
}

int32_t ValidateKvLib(const uint8_t* head) {
  // Reads the first 12 bytes, which the caller must have in memory. The version is compared as a
  // signed number, so values from 0x80000000 up are refused.
  if (head == nullptr) return 0;
  return (ReadLE32(head) == KVLIB_LIB_ID && ReadLE32(head + 4) == KVLIB_FORMAT_ID &&
          static_cast<int32_t>(ReadLE32(head + 8)) >= KVLIB_VERSION_1_0)
             ? 1
             : 0;
}

MPHandle LoadKvLibHeader(int32_t fd) {
  uint8_t head[kFileHeadSize];
  // Reads from the file's current position, so the file has to be freshly opened or set back to
  // its start.
  if (!ReadFully(fd, head, kFileHeadSize)) {
    SetGLError(GL_ERR_UNEXPECTED_EOF);
    return nullptr;
  }
  if (!ValidateKvLib(head)) return nullptr;
  const int64_t typeCount = static_cast<int32_t>(ReadLE32(head + 12));
  const int64_t blocksSize = static_cast<int32_t>(ReadLE32(head + 16));
  // With 2 types and 120 bytes of blocks this is 20 + 16 + 120 = 156 bytes.
  const int64_t total = kFileHeadSize + kFileTypeEntrySize * typeCount + blocksSize;
  // Sizes come from the file: test them against the file before allocating anything.
  const int64_t fileSize = PSize(fd);
  if (typeCount < 0 || blocksSize < 0 || fileSize < 0 || total > fileSize || total > kLargestBlock) {
    SetGLError(GL_ERR_UNEXPECTED_EOF);
    return nullptr;
  }
  MPHandle h = AllocMPHandle(static_cast<int32_t>(total));
  uint8_t* p = h ? static_cast<uint8_t*>(LockMPHandle(h, 1)) : nullptr;
  if (p == nullptr) {
    if (h) DeallocMPHandle(h);
    SetGLError(kErrorOutOfMemory);
    return nullptr;
  }
  // These bytes have already been read from the file, so they are copied in and only the rest is
  // read.
  std::memcpy(p, head, kFileHeadSize);
  const bool ok = ReadFully(fd, p + kFileHeadSize, total - kFileHeadSize);
  LockMPHandle(h, 0);
  if (!ok) {
    DeallocMPHandle(h);
    SetGLError(GL_ERR_UNEXPECTED_EOF);
    return nullptr;
  }
  return h;
}

MPHandle ConvertKvLibHeader_1_0(MPHandle h) { return ConvertFileBlocks(h, kForm1_0); }

MPHandle ExpandKvLibHeader(MPHandle h) { return ConvertFileBlocks(h, kForm1_1); }

MPHandle ConvertKvLibHeader(MPHandle h) {
  const uint8_t* raw = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  const bool valid = raw != nullptr && GetMPHandleSize(h) >= kFileHeadSize && ValidateKvLib(raw);
  const int32_t version = valid ? static_cast<int32_t>(ReadLE32(raw + 8)) : 0;
  // Unlocked before a converter takes over, because the converter locks the handle itself and then
  // frees it.
  if (raw != nullptr) LockMPHandle(h, 0);
  if (!valid) {
    DeallocMPHandle(h);
    return nullptr;
  }
  if (version == KVLIB_VERSION_1_0) return ConvertKvLibHeader_1_0(h);
  if (version == KVLIB_VERSION_1_1) return ExpandKvLibHeader(h);
  // Any other version that passed the check is read in the wide form.
  return ConvertFileBlocks(h, kFormWide);
}

void ClearKvLibDataHandle(KVLibDataEntry* entry) {
  if (entry == nullptr) return;
  // Forgets the data without freeing it, so the caller must have released it or passed it on.
  entry->handle = nullptr;
  entry->refCount = 0;
}

void ResetKvLibDataHandles(KVLibHeader* head) {
  if (head == nullptr) return;
  KVLibTypeEntry* dir = Directory(head);
  for (int32_t t = 0; t < head->entryCount; ++t) {
    KVLibDataHeader* block = BlockAt(head, dir[t].offset);
    KVLibDataEntry* entries = KvLibBlockEntries(block);
    // Meant for a library just opened; loaded handles would be lost here without being freed.
    for (int32_t e = 0; e < block->count; ++e) ClearKvLibDataHandle(&entries[e]);
  }
}

void DisposeAllKvLibDataHandles(MPHandle lib) {
  // The library must still be in the table, which is why removal calls this before taking the
  // record out.
  if (FindRecord(lib) < 0) return;
  KVLibHeader* head = LockHead(lib);
  if (head == nullptr) return;
  KVLibTypeEntry* dir = Directory(head);
  for (int32_t t = 0; t < head->entryCount; ++t) {
    KVLibDataHeader* block = BlockAt(head, dir[t].offset);
    KVLibDataEntry* entries = KvLibBlockEntries(block);
    // Entries that were never loaded get no message; loaded ones get it even while they have
    // references.
    for (int32_t e = 0; e < block->count; ++e)
      if (entries[e].handle != nullptr)
        KVLibTransDispatch(lib, dir[t].id, static_cast<intptr_t>(entries[e].id), &entries[e], KVLIB_MSG_DISPOSE);
  }
  UnlockHead(lib);
}
