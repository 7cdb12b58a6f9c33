// Resource library files (".cam"): many typed resources in one file, found by type and by id or
// name. The manager keeps a table of open libraries with their directories in memory, loads a
// resource on first request through the translator registered for its type, counts references
// and unloads on request. Searches over all libraries start with the one opened last.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"

// Resource types and ids are four characters, first character in the lowest byte.
constexpr uint32_t KVLibCode(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t KVLIB_LIB_ID = KVLibCode('K', 'V', 'L', 'B');
constexpr uint32_t KVLIB_FORMAT_ID = KVLibCode('P', 'C', ' ', ' ');
constexpr int32_t KVLIB_VERSION_1_0 = 0x10000;
constexpr int32_t KVLIB_VERSION_1_1 = 0x10001;
// Ids below this are indices in types whose info bit 0 is set.
constexpr uint32_t KVLIB_INDEX_LIMIT = 0x1000000;
constexpr uint32_t KVLIB_INFO_INDEXED = 1;
// A KVExID with this id is looked up by its name alone.
constexpr uint32_t KVLIB_BY_NAME = 0xFFFFFFFFu;
constexpr int KVLIB_NAME_SIZE = 16;
constexpr int KVLIB_MAX_TRANSLATORS = 10;
// Entry offset meaning: where the previous read of the library's shared file ended.
constexpr int32_t KVLIB_OFFSET_CONTINUE = -1;

// idType of the lookups.
enum : int32_t {
  KVLIB_ID_VALUE = 0,  // dataID is the id
  KVLIB_ID_NAME = 1,   // dataID points to a name
  KVLIB_ID_EXID = 2,   // dataID points to a KVExID
};

// options of GetKvLibDataHandleEx.
enum : int32_t {
  KVLIB_ADD_REF = 1,
  KVLIB_STREAM = 2,
};

// Translator messages.
enum : int32_t {
  KVLIB_MSG_DISPOSE = 2,
  KVLIB_MSG_LOAD = 3,
  KVLIB_MSG_ADD_REF = 4,
  KVLIB_MSG_LOAD_STREAM = 5,
};

// The in-memory library head: what a library handle's block begins with. The directory
// (entryCount KVLibTypeEntry) follows it; then, 8-aligned, the type blocks. Nothing here is a
// file layout: the file is read field by field and converted.
struct KVLibHeader {
  uint32_t libID;
  uint32_t formatID;
  int32_t version;
  int32_t entryCount;
  int32_t dataHeaderSize;  // bytes of type blocks in this handle
};

struct KVLibTypeEntry {
  uint32_t id;
  uint32_t offset;  // in memory: where the type block lies, from the start of the handle's block
};

// A loaded resource as its type's translator made it: a movable memory handle for most types, a
// record of the type's own for others (a 'PICT' picture, a sound buffer). Only the translator
// knows which; the manager never treats it as memory.
using KVLibData = void*;

// The memory handle of a type whose translator loads into one.
inline MPHandle KvLibMemHandle(KVLibData d) { return static_cast<MPHandle>(d); }

struct KVLibDataEntry {
  uint32_t id;
  char name[KVLIB_NAME_SIZE];  // always zero-terminated in memory
  int32_t offset;              // file offset of the bytes, or KVLIB_OFFSET_CONTINUE
  int32_t size;
  KVLibData handle;            // null when not loaded
  int32_t refCount;
};

// A type block: count entries follow the head.
struct KVLibDataHeader {
  int32_t count;
  int32_t info;
};

struct KVLibDescEntry {
  int16_t info;
  MPHandle libHandle;
  int32_t fd;  // the library's shared read handle, -1 while closed
  char name[256];
};

struct KVLibDescTable {
  int16_t count;
  int16_t max;
  KVLibDescEntry* desc;  // max records; record 0 is the library opened last
};

struct KVExID {
  uint32_t id;
  char name[KVLIB_NAME_SIZE];
};

// A translator answers a message about one entry (see the KVLIB_MSG_ values). dataID is as the
// lookup was given it.
using KVLibTransProc = intptr_t (*)(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry,
                                    int32_t msg);

struct KVLibDataTransEntry {
  uint32_t id;
  KVLibTransProc proc;
};

extern KVLibDescTable* KVLibTable;
// Registration order, ended by an entry whose id is 0.
extern KVLibDataTransEntry KVLibTranslators[KVLIB_MAX_TRANSLATORS + 1];
// The entry and library of the last entry found by GetKvLibDataHandleEx.
extern KVLibDataEntry* gLastDEPtr;
extern MPHandle gLastKVLibHandle;

// --- the library table ----------------------------------------------------------------------

int32_t InitKvLibProcessing(int32_t count, int32_t lockedLibs);
int32_t ShutdownKvLibProcessing();
// Opens a library (or returns the one already open under that name, in any letter case).
MPHandle AddKvLibDesciptor(const char* name);
int32_t RemoveKvLibDesciptor(MPHandle lib);
// 1 for null (all libraries) or an open library.
int32_t IsHandleKVLib(MPHandle lib);

// --- lookup and release ----------------------------------------------------------------------

// lib null searches every open library, newest first. dataID is an id, or the address of a
// name or a KVExID (see idType).
KVLibData GetKvLibDataHandleEx(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType, int32_t options);
// Gives back what a lookup returned. A value that no library holds is freed only when it is a
// live memory handle (a caller's own copy); anything else is left alone.
void DisposeKvLibDataHandleEx(KVLibData h, int32_t decRef);
void DisposeKvLibDataID(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType);
KVLibDataEntry* GetKvLibDataEntryEx(MPHandle lib, uint32_t typeID, intptr_t dataID, int32_t idType, MPHandle* hLib);
int32_t AddKvLibDataHandleRef(KVLibData h, int32_t value);
KVLibData DetachKvLibDataHandle(KVLibData h);
int32_t GetKvLibIndexedType(MPHandle lib, int32_t index, uint32_t* id);
int32_t GetKvLibIndexedDataID(MPHandle lib, uint32_t typeID, int32_t index, KVExID* id);

// --- translators ------------------------------------------------------------------------------

int32_t KVLibRegisterTranslator(uint32_t typeID, KVLibTransProc proc);
KVLibTransProc KVLibGetTransProc(uint32_t typeID);
intptr_t KVLibTransDispatch(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);
// The handle holds exactly the resource's bytes.
intptr_t KVLibDefTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);
// The handle is reference-counted: a 16-bit count, then the bytes.
intptr_t KVLibDefRefTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);

// --- helpers for translators and the lookup ---------------------------------------------------

// Reads size bytes at offset (KVLIB_OFFSET_CONTINUE: where the shared handle stands) into p.
// 0 on success; 1 without a file or on a failed seek; GL_ERR_UNEXPECTED_EOF after a short read.
int32_t LoadKvLibDataToPtr(MPHandle lib, int32_t offset, int32_t size, void* p);
// 1 when size bytes at offset lie inside the library's file. Translators ask before allocating,
// so a corrupt size never turns into a huge allocation; a refusal records "Unexpected EOF".
int32_t KvLibDataInFile(MPHandle lib, int32_t offset, int32_t size);
int32_t OpenKvLibFile(MPHandle lib);
int32_t CloseKvLibFile(MPHandle lib);
// A private read handle on the library's file, -1 on failure. `stream` has no effect.
int32_t CreateKvLibFilePointer(MPHandle lib, int32_t stream);
// Reads and checks a library's head, directory and type blocks as they stand in the file;
// null on failure.
MPHandle LoadKvLibHeader(int32_t fd);
// 1 when the 20 head bytes name a library of a readable version.
int32_t ValidateKvLib(const uint8_t* head);
// Turn a file image from LoadKvLibHeader into the in-memory form, checking every count and
// offset against the image. The image is freed either way; null on failure.
MPHandle ConvertKvLibHeader(MPHandle h);
MPHandle ConvertKvLibHeader_1_0(MPHandle h);
MPHandle ExpandKvLibHeader(MPHandle h);
// head: the locked in-memory head.
KVLibDataHeader* FindKvLibType(KVLibHeader* head, uint32_t typeID);
KVLibDataEntry* FindKvLibDataEntry(KVLibHeader* head, uint32_t typeID, intptr_t dataID, int32_t idType);
KVLibDataEntry* FindKvLibDataEntry2(KVLibDataHeader* block, intptr_t dataID, int32_t idType);
KVLibDescEntry* FindKvLibDescEntry(MPHandle lib);
void ClearKvLibDataHandle(KVLibDataEntry* entry);
void ResetKvLibDataHandles(KVLibHeader* head);
void DisposeAllKvLibDataHandles(MPHandle lib);
// Message 2 for types loaded into one memory handle: `release(bytes)` gives back what the loaded
// bytes hold, then the handle is freed and the entry cleared.
template <typename Release>
void DisposeKvLibMemEntry(KVLibDataEntry* entry, Release release) {
  MPHandle h = KvLibMemHandle(entry->handle);
  if (void* bytes = LockMPHandle(h, 1)) {
    release(bytes);
    LockMPHandle(h, 0);
    DeallocMPHandle(h);
  }
  ClearKvLibDataHandle(entry);
}

// The entries of a type block.
KVLibDataEntry* KvLibBlockEntries(KVLibDataHeader* block);
