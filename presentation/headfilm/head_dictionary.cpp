/*
 * Keeps records under short keys in a data file plus an index of offsets. For reading, Open loads
 * and sorts the index, and Find searches it in memory and then fetches one record from the open
 * data file. For writing, Add sends each record to the data file at once but holds its key and
 * offset in memory, and only Close writes the index. The access mode set by Open decides whether
 * Find or Add works. BuildHeadDictionary produces both file images in memory without the class.
 */
#include "presentation/headfilm/head_dictionary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "presentation/headfilm/head_compression.h"

namespace {

// Eight key bytes and a four-byte offset. HDEntry has a ninth key byte for the terminator, so
// entries are converted one by one and not copied as structs.
constexpr uint32_t kEntryBytes = 12;
// An index larger than this (about 5.6 million entries) is refused before reading.
constexpr uint32_t kIndexFileLimit = 64u << 20;

// Assembling the value from single bytes makes it independent of the machine's byte order and of
// alignment: 01 02 00 00 gives 513.
uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendLE32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t bytes[4];
  PutLE32(bytes, v);
  out->insert(out->end(), bytes, bytes + 4);
}

// The caller owns the result and releases it with std::free; null means the allocation failed.
char* CopyName(const char* name, const char* extension) {
  const size_t length = std::strlen(name) + std::strlen(extension) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (copy != nullptr) std::snprintf(copy, length, "%s%s", name, extension);
  return copy;
}

// Clearing all nine bytes first leaves a terminator after a full key and gives short keys the zero
// padding that goes into the file. "ABCDEFGHIJ" is kept as "ABCDEFGH".
void SetKey(HDEntry* entry, const char* key) {
  std::memset(entry->szKey, 0, sizeof(entry->szKey));
  std::strncpy(entry->szKey, key, kHeadDictionaryKeyChars);
}

// Sorting and searching must share this order, or the binary search in Find would miss entries
// that exist.
bool KeyLess(const HDEntry& a, const HDEntry& b) {
  return std::strncmp(a.szKey, b.szKey, kHeadDictionaryKeyChars) < 0;
}

// A read at the end of a file can succeed with fewer bytes than asked for, so the count is checked
// as well.
bool ReadExactly(plat::HANDLE file, void* buffer, uint32_t count) {
  uint32_t got = 0;
  return plat::ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

bool WriteExactly(plat::HANDLE file, const void* buffer, uint32_t count) {
  uint32_t written = 0;
  return plat::WriteFile(file, buffer, count, &written, nullptr) && written == count;
}

}  // namespace

HeadDictionary::~HeadDictionary() { Release(); }

// Puts the members back to their initial values, so a second call does nothing. It writes no
// index; a written store has to go through Close first.
void HeadDictionary::Release() {
  if (fdDataFile != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(fdDataFile);
  fdDataFile = plat::INVALID_HANDLE_VALUE;
  delete[] pIndex;
  pIndex = nullptr;
  std::free(szIndexFilename);
  std::free(szDataFilename);
  szIndexFilename = nullptr;
  szDataFilename = nullptr;
  iNumEntries = 0;
  iTotalSize = 0;
  iAccess = 0;
  dataSize = 0;
}

int HeadDictionary::Open(const char* name, int access) {
  Release();
  if (name == nullptr) return 0;
  szIndexFilename = CopyName(name, ".HDX");
  szDataFilename = CopyName(name, ".HDD");
  if (szIndexFilename == nullptr || szDataFilename == nullptr) {
    Release();
    return 0;
  }
  // Only the data file is created here. The index file is not touched until Close.
  if (access != kHeadDictionaryRead) {
    fdDataFile = plat::CreateFileA(szDataFilename, plat::GENERIC_WRITE, 0, nullptr,
                                   plat::CREATE_ALWAYS, plat::FILE_ATTRIBUTE_NORMAL, -1);
    if (fdDataFile == plat::INVALID_HANDLE_VALUE) {
      Release();
      return 0;
    }
    iAccess = access;
    return 1;
  }

  fdDataFile = plat::CreateFileA(szDataFilename, plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                 plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL, -1);
  if (fdDataFile == plat::INVALID_HANDLE_VALUE) {
    Release();
    return 0;
  }
  uint32_t high = 0;
  const uint32_t size = plat::GetFileSize(fdDataFile, &high);
  std::vector<uint8_t> index;
  if (high != 0 || size == plat::INVALID_FILE_SIZE || !ReadHeadFile(szIndexFilename, &index, kIndexFileLimit) ||
      index.size() < 4) {
    Release();
    return 0;
  }
  dataSize = size;
  const uint32_t n = ReadLE32(index.data());
  // Dividing avoids the overflow that n * 12 could have in 32 bits. An index of 28 bytes allows at
  // most (28 - 4) / 12 = 2 entries.
  if (n > (index.size() - 4) / kEntryBytes) {
    Release();
    return 0;
  }
  // An empty store still gets an array of one, so pIndex is not null once a store is open for
  // reading.
  pIndex = new (std::nothrow) HDEntry[n == 0 ? 1 : n];
  if (pIndex == nullptr) {
    Release();
    return 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* entry = index.data() + 4 + i * kEntryBytes;
    std::memcpy(pIndex[i].szKey, entry, kHeadDictionaryKeyChars);
    // A key that fills all eight bytes has no zero in the file, so the terminator is added here.
    pIndex[i].szKey[kHeadDictionaryKeyChars] = '\0';
    pIndex[i].iOffset = static_cast<long>(ReadLE32(entry + kHeadDictionaryKeyChars));
  }
  iNumEntries = static_cast<int>(n);
  iTotalSize = static_cast<int>(n);
  // The order in the file is not relied on. A stable sort keeps entries with equal keys in file
  // order, and Find returns the first of them.
  std::stable_sort(pIndex, pIndex + n, KeyLess);
  iAccess = access;
  return 1;
}

char* HeadDictionary::Find(const char* key, unsigned long* size) {
  if (iAccess != kHeadDictionaryRead || key == nullptr || pIndex == nullptr) return nullptr;
  HDEntry probe;
  SetKey(&probe, key);
  HDEntry* const end = pIndex + iNumEntries;
  HDEntry* const found = std::lower_bound(pIndex, end, probe, KeyLess);
  // lower_bound gives the first entry not less than the probe; if the probe is not less than that
  // entry either, the keys are equal.
  if (found == end || KeyLess(probe, *found)) return nullptr;

  // Going through uint32_t drops any sign extension of the long, and the 64-bit sum below cannot
  // wrap. The upper limit is there because the seek takes a signed 32-bit position.
  const uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(found->iOffset));
  if (offset + 4 > dataSize || offset > 0x7FFFFFFFu) return nullptr;
  if (plat::SetFilePointer(fdDataFile, static_cast<int32_t>(offset), nullptr, plat::FILE_BEGIN) ==
      plat::INVALID_SET_FILE_POINTER) {
    return nullptr;
  }
  uint8_t lengthBytes[4];
  if (!ReadExactly(fdDataFile, lengthBytes, 4)) return nullptr;
  const uint32_t length = ReadLE32(lengthBytes);
  // The check above guarantees offset + 4 <= dataSize, so this subtraction cannot go below zero.
  // With 100 bytes of data and offset 90, a record may have at most 6.
  if (length > dataSize - offset - 4) return nullptr;
  char* record = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (record == nullptr) return nullptr;
  if (length > 0 && !ReadExactly(fdDataFile, record, length)) {
    std::free(record);
    return nullptr;
  }
  record[length] = '\0';
  if (size != nullptr) *size = length;
  return record;
}

int HeadDictionary::Add(const char* key, const void* data, unsigned long size) {
  if (iAccess == 0 || iAccess == kHeadDictionaryRead || key == nullptr) return 0;
  if (data == nullptr && size != 0) return 0;
  if (size > 0xFFFFFFFFul - 4 || dataSize > 0x7FFFFFFFu - 4 - size) return 0;
  // Capacity runs 64, 128, 256 and so on. The old array is freed only after the copy, so a failed
  // allocation leaves the index as it was.
  if (iNumEntries == iTotalSize) {
    const int grown = iTotalSize == 0 ? 64 : iTotalSize * 2;
    HDEntry* index = new (std::nothrow) HDEntry[grown];
    if (index == nullptr) return 0;
    if (iNumEntries > 0) std::memcpy(index, pIndex, sizeof(HDEntry) * iNumEntries);
    delete[] pIndex;
    pIndex = index;
    iTotalSize = grown;
  }
  uint8_t lengthBytes[4];
  PutLE32(lengthBytes, static_cast<uint32_t>(size));
  if (!WriteExactly(fdDataFile, lengthBytes, 4) ||
      (size > 0 && !WriteExactly(fdDataFile, data, static_cast<uint32_t>(size)))) {
    return 0;
  }
  HDEntry& entry = pIndex[iNumEntries++];
  SetKey(&entry, key);
  // dataSize still excludes this record, so it is where the record's length field starts. After a
  // first record of 6 bytes the second starts at 10.
  entry.iOffset = static_cast<long>(dataSize);
  dataSize += 4 + static_cast<uint32_t>(size);
  return 1;
}

int HeadDictionary::Close() {
  if (iAccess == 0) return 0;
  if (iAccess == kHeadDictionaryRead) {
    Release();
    return 1;
  }
  bool ok = plat::CloseHandle(fdDataFile);
  // Marked closed so that Release does not close the handle a second time.
  fdDataFile = plat::INVALID_HANDLE_VALUE;
  // Being stable, the sort leaves the first-added of several equal keys in front.
  std::stable_sort(pIndex, pIndex + iNumEntries, KeyLess);
  std::vector<uint8_t> index;
  index.reserve(4 + kEntryBytes * static_cast<size_t>(iNumEntries));
  AppendLE32(&index, static_cast<uint32_t>(iNumEntries));
  for (int i = 0; i < iNumEntries; ++i) {
    index.insert(index.end(), pIndex[i].szKey, pIndex[i].szKey + kHeadDictionaryKeyChars);
    AppendLE32(&index, static_cast<uint32_t>(pIndex[i].iOffset));
  }
  const plat::HANDLE file = plat::CreateFileA(szIndexFilename, plat::GENERIC_WRITE, 0, nullptr,
                                              plat::CREATE_ALWAYS, plat::FILE_ATTRIBUTE_NORMAL, -1);
  if (file == plat::INVALID_HANDLE_VALUE) {
    ok = false;
  } else {
    // The write stands left of && so that it still runs after closing the data file has failed; ok
    // keeps the earlier failure.
    ok = WriteExactly(file, index.data(), static_cast<uint32_t>(index.size())) && ok;
    ok = plat::CloseHandle(file) && ok;
  }
  Release();
  return ok ? 1 : 0;
}

HeadDictionaryImages BuildHeadDictionary(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records) {
  HeadDictionaryImages images;
  std::vector<HDEntry> entries;
  entries.reserve(records.size());
  for (const auto& [key, bytes] : records) {
    HDEntry entry;
    SetKey(&entry, key.c_str());
    // Taken before the record is appended, so the offset points at its length field.
    entry.iOffset = static_cast<long>(images.data.size());
    entries.push_back(entry);
    AppendLE32(&images.data, static_cast<uint32_t>(bytes.size()));
    images.data.insert(images.data.end(), bytes.begin(), bytes.end());
  }
  std::stable_sort(entries.begin(), entries.end(), KeyLess);
  AppendLE32(&images.index, static_cast<uint32_t>(entries.size()));
  for (const HDEntry& entry : entries) {
    images.index.insert(images.index.end(), entry.szKey, entry.szKey + kHeadDictionaryKeyChars);
    AppendLE32(&images.index, static_cast<uint32_t>(entry.iOffset));
  }
  return images;
}
