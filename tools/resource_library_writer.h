// Writes resource library files: a head, a directory of types, one block of entries per type
// and the resources' bytes, all little-endian and laid out in the order given, so the same
// contents always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kLibraryVersion1_0 = 0x10000;
inline constexpr int32_t kLibraryVersion1_1 = 0x10001;

// Resource types and four-character ids: first character in the lowest byte.
constexpr uint32_t FourCharCode(std::string_view s) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < s.size(); ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
  return v;
}

struct LibraryResource {
  uint32_t id = 0;
  std::string name;  // at most 15 characters
  std::vector<uint8_t> bytes;
};

struct LibraryType {
  uint32_t type = 0;
  uint32_t info = 0;  // bit 0: small ids address entries by index
  std::vector<LibraryResource> resources;
};

struct LibraryContents {
  std::vector<LibraryType> types;
};

// Builds the file image in the given version: 1.0 (16-bit count and info, 32-byte entries),
// 1.1 (32-bit count and info, 28-byte entries) or any later version number, which is written
// in the 36-byte entry form whose last two words are zero. Returns false, leaving out empty,
// for contents that the version cannot hold: a name of 16 characters or more, a count or info
// too wide for 1.0, a version below 1.0, or a file beyond 2 GB.
bool BuildResourceLibrary(const LibraryContents& contents, int32_t version, std::vector<uint8_t>* out);

// Appends a resource to the type's list, making the type when it is new.
void AddLibraryResource(LibraryContents* contents, uint32_t type, LibraryResource resource);

bool WriteResourceLibrary(const std::string& path, const LibraryContents& contents, int32_t version);
