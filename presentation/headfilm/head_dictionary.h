// The subtitle dictionary: a keyed store of records in two files.
//
// Index "<name>.HDX", little-endian:
//   uint32 n                      number of entries
//   n x { char key[8]; uint32 offset; }
//                                 key: up to 8 bytes, a shorter key filled with zero bytes;
//                                 offset: where the record starts in the data file.
// Data "<name>.HDD": records at the index's offsets, each a uint32 little-endian length followed
// by that many bytes. A subtitle record is its text followed by one zero byte (so "Hello" is
// stored as length 6, "Hello\0").
//
// Keys compare as zero-terminated byte strings; lookups use the first 8 characters of a key, so a
// longer key finds the entry of its first 8. Reading checks the files: n <= (index size - 4) / 12,
// and a record's length must fit in the data that follows it.
//
// The code lives in the library head_codecs (linked by the game and by the data tool); it depends
// on the platform layer only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

inline constexpr int kHeadDictionaryKeyChars = 8;
inline constexpr int kHeadDictionaryRead = 1;
inline constexpr int kHeadDictionaryWrite = 2;

struct HDEntry {
  char szKey[kHeadDictionaryKeyChars + 1];  // up to 8 characters, terminated
  long iOffset;
};

class HeadDictionary {
 public:
  HeadDictionary() = default;
  // Frees the index and the names and closes the data file (an unclosed written store is lost).
  ~HeadDictionary();
  HeadDictionary(const HeadDictionary&) = delete;
  HeadDictionary& operator=(const HeadDictionary&) = delete;

  // Opens "<name>.HDX" and "<name>.HDD": access 1 reads an existing store, any other value
  // creates a new one to be filled by Add and written by Close. 1 or 0.
  int Open(const char* name, int access);
  // A new buffer (release with std::free) holding the record of the key's first 8 characters,
  // its length in *size; one zero byte follows the record in the buffer, not counted. Null when
  // the key is absent, the store is open for writing or the record cannot be read.
  char* Find(const char* key, unsigned long* size);
  // Write access only: appends the record and enters its key. 1 or 0.
  int Add(const char* key, const void* data, unsigned long size);
  // Reading: closes and frees. Writing: also sorts and writes the index. 1, or 0 on any failure.
  int Close();
  int GetNumEntries() const { return iNumEntries; }

 private:
  void Release();

  HDEntry* pIndex = nullptr;
  int iNumEntries = 0;
  int iTotalSize = 0;
  int iAccess = 0;
  plat::HANDLE fdDataFile = plat::INVALID_HANDLE_VALUE;
  uint32_t dataSize = 0;  // reading: the data file's size; writing: the bytes written
  char* szIndexFilename = nullptr;
  char* szDataFilename = nullptr;
};

// The two file images of a store holding the given (key, record bytes) pairs, in memory: what
// Open(name, 2), Add for each pair and Close would write. Keys longer than 8 characters are cut
// to 8. For a subtitle, pass its text with the terminating zero byte.
struct HeadDictionaryImages {
  std::vector<uint8_t> index;  // "<name>.HDX"
  std::vector<uint8_t> data;   // "<name>.HDD"
};
HeadDictionaryImages BuildHeadDictionary(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records);
