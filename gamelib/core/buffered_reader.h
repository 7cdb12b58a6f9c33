// Buffered reading over a file name, an open file handle or a block of memory, with readers of
// little- and big-endian words.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"

enum : int32_t {
  BREAD_FILE_NAME = 1,    // `name` is a file name
  BREAD_FILE_HANDLE = 2,  // `name` is an open file handle
  BREAD_MEMORY = 3,       // `name` is a memory address
  BREAD_DESCRIPTOR = 4,   // `name` points to a BReadStreamDesc
};

constexpr int32_t BREAD_BUFFER_SIZE = 8192;
// The size of a source whose size is not known.
constexpr int32_t BREAD_SIZE_UNKNOWN = 0x7FFFFFFF;

struct BReadIDType {
  intptr_t data;         // the file handle, or the memory block's address
  int32_t lastError;     // the last negative read result
  int32_t type;          // 1, 2 or 3
  int32_t offset;        // memory: the read position; files: unread bytes in the buffer
  int32_t size;          // total size, or BREAD_SIZE_UNKNOWN
  int32_t startPosition; // file position at which an open handle was handed in
  uint8_t* buffer;       // BREAD_BUFFER_SIZE bytes, null when unbuffered
  int32_t bufferPos;     // next unread byte in the buffer
};
using BReadID = BReadIDType*;

struct BReadStreamDesc {
  int32_t type;      // 1, 2 or 3
  const void* name;  // file name, handle (as an integer) or memory address
  int32_t size;      // the data's size
};

// Opens a reader; null on failure. For type 2 pass the handle as (const void*)(intptr_t)fd.
BReadID BReadOpen(const void* name, int32_t pType);
// Convenience forms of BReadOpen.
BReadID BReadOpenFile(const char* name);
BReadID BReadOpenHandle(int32_t fd);
// A memory reader of known size: reads are cut at its end.
BReadID BReadOpenMemory(const void* data, int32_t size);

// Bytes read (fewer at the end of the data) or a negative code. A reader of known size (given
// by a descriptor or BReadSetLength; a file reader's counts from the position it started at)
// never reads past it. A memory reader of unknown size trusts the caller not to read past its
// end.
int32_t BRead(BReadID id, void* buffer, int32_t size);
int32_t BReadGetPos(BReadID id);
// from 0 start, 1 current, 2 end; returns the new position. Memory positions stay inside the
// data when its size is known.
int32_t BReadSetPos(BReadID id, int32_t pos, int32_t from);
int32_t BReadSetLength(BReadID id, int32_t size);
int32_t BReadRemainingSize(BReadID id);
int32_t BReadError(BReadID id);
void BReadCloseEx(BReadID id, int32_t closeFilePointers);

// Reads a whole source into a new movable handle (with a leading 16-bit count of 1 when
// `refHandle` is non-zero); size 0 means the whole file. Null on failure.
MPHandle BReadToHandle(const void* name, int32_t pType, int32_t size, int32_t refHandle);

// Word readers; bytes that could not be read count as 0.
uint8_t GetByte(BReadID id);
uint16_t GetLWord(BReadID id);
uint32_t GetLDWord(BReadID id);
uint16_t GetBWord(BReadID id);
uint32_t GetBDWord(BReadID id);
