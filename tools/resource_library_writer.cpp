/*
 * Lays out a resource library in memory and can write it to a file: a head, a directory of types,
 * one block of entries for each type, then the bytes of all resources. Sizes are added up first,
 * so every offset is known before it is written and the file comes out in one forward pass. The
 * entry loop and the data loop must visit resources in the same order, or the offsets would point
 * at the wrong bytes.
 */
#include "tools/resource_library_writer.h"

#include <cstddef>

#include "tools/little_endian_writer.h"

namespace {

constexpr size_t kHeadSize = 20;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kNameSize = 16;
constexpr uint64_t kLargestFile = 0x7FFFFFFF;  // offsets are signed 32-bit

// Two 16-bit fields in 1.0, two 32-bit fields later: the resource count and the type's info.
size_t BlockHeadSize(int32_t version) { return version == kLibraryVersion1_0 ? 4 : 8; }

// The id, name, offset and size take 4 + 16 + 4 + 4 = 28 bytes; the 32 and 36 byte forms add one
// and two zero words. These sizes must match what BuildResourceLibrary writes.
size_t EntrySize(int32_t version) {
  if (version == kLibraryVersion1_0) return 32;
  if (version == kLibraryVersion1_1) return 28;
  return 36;
}

// Checks the limits of the fields, so that the narrowing casts of counts and info later lose
// nothing.
bool Fits(const LibraryContents& contents, int32_t version) {
  if (version < kLibraryVersion1_0) return false;
  for (const LibraryType& t : contents.types) {
    if (t.resources.size() > (version == kLibraryVersion1_0 ? 0x7FFFu : 0x7FFFFFFFu)) return false;
    if (version == kLibraryVersion1_0 && t.info > 0xFFFF) return false;
    for (const LibraryResource& r : t.resources) {
      // A name has at most 15 bytes, leaving one of the 16 free, and no zero inside it.
      if (r.name.size() >= kNameSize || r.name.find('\0') != std::string::npos) return false;
    }
  }
  return true;
}

}  // namespace

// Leaves *out empty on failure, as both checks come before the first byte is written.
bool BuildResourceLibrary(const LibraryContents& contents, int32_t version, std::vector<uint8_t>* out) {
  out->clear();
  if (!Fits(contents, version)) return false;

  uint64_t blocksSize = 0;
  for (const LibraryType& t : contents.types)
    blocksSize += BlockHeadSize(version) + EntrySize(version) * t.resources.size();
  const uint64_t blocksStart = kHeadSize + kDirectoryEntrySize * contents.types.size();
  uint64_t dataSize = 0;
  for (const LibraryType& t : contents.types)
    for (const LibraryResource& r : t.resources) dataSize += r.bytes.size();
  // Totals are kept in 64 bits, so they can be compared before narrowing. In 1.0 a single type
  // with two resources has its block at 28 and its data at 28 + 4 + 2 * 32 = 96.
  if (blocksStart + blocksSize + dataSize > kLargestFile) return false;

  std::vector<uint8_t>& f = *out;
  f.reserve(static_cast<size_t>(blocksStart + blocksSize + dataSize));
  PutFixedText(f, "KVLB", 4);
  PutFixedText(f, "PC  ", 4);
  PutU32(f, static_cast<uint32_t>(version));
  PutU32(f, static_cast<uint32_t>(contents.types.size()));
  PutU32(f, static_cast<uint32_t>(blocksSize));

  // Offsets count from the start of the file.
  uint64_t blockAt = blocksStart;
  for (const LibraryType& t : contents.types) {
    PutU32(f, t.type);
    PutU32(f, static_cast<uint32_t>(blockAt));
    blockAt += BlockHeadSize(version) + EntrySize(version) * t.resources.size();
  }

  // Advances by each resource's size with no padding between them.
  uint64_t dataAt = blocksStart + blocksSize;
  for (const LibraryType& t : contents.types) {
    if (version == kLibraryVersion1_0) {
      PutU16(f, static_cast<uint32_t>(t.resources.size()));
      PutU16(f, t.info);
    } else {
      PutU32(f, static_cast<uint32_t>(t.resources.size()));
      PutU32(f, t.info);
    }
    for (const LibraryResource& r : t.resources) {
      PutU32(f, r.id);
      PutFixedText(f, r.name, kNameSize);
      PutU32(f, static_cast<uint32_t>(dataAt));
      PutU32(f, static_cast<uint32_t>(r.bytes.size()));
      // 1.0 carries one unused word; the later in-memory form two (handle and count).
      for (size_t extra = 28; extra < EntrySize(version); extra += 4) PutU32(f, 0);
      dataAt += r.bytes.size();
    }
  }

  for (const LibraryType& t : contents.types)
    for (const LibraryResource& r : t.resources) f.insert(f.end(), r.bytes.begin(), r.bytes.end());
  return true;
}

// Nothing is written to the path when the build fails.
bool WriteResourceLibrary(const std::string& path, const LibraryContents& contents, int32_t version) {
  std::vector<uint8_t> bytes;
  return BuildResourceLibrary(contents, version, &bytes) && WriteBytesToFile(path, bytes);
}

// Types keep the order in which they were first added, and resources their order within the type.
// A new type starts with an info of 0.
void AddLibraryResource(LibraryContents* contents, uint32_t type, LibraryResource resource) {
  for (LibraryType& t : contents->types) {
    if (t.type == type) {
      t.resources.push_back(std::move(resource));
      return;
    }
  }
  contents->types.push_back(LibraryType{type, 0, {std::move(resource)}});
}
