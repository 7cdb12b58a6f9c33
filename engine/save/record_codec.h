// Field lists and the one walker that reads and writes byte-copied records through them.
//
// Each record a saved game copies has one constexpr list of rows (name, offset, element width,
// element count, kind). The list is checked at compile time to cover every byte of the record
// exactly once, so a new member cannot be missed. The walker turns a record into its
// little-endian file image and back, element by element; the file is never cast to a record.
//
// Kinds:
//   Value       copied as it stands;
//   Reference   copied as it stands; the section converts it (identifiers, territory numbers,
//               tile positions) before writing and after reading;
//   Meaningless written as zeros, read as zeros whatever the file holds (memory references
//               that have no meaning in a file, padding).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace save {

enum class FieldKind : uint8_t { Value, Reference, Meaningless };

// Short names for the kinds, for the row tables: `using namespace save::kinds;`.
namespace kinds {
inline constexpr FieldKind V = FieldKind::Value;
inline constexpr FieldKind R = FieldKind::Reference;
inline constexpr FieldKind M = FieldKind::Meaningless;
}  // namespace kinds

struct FieldRow {
  const char* name;
  uint32_t offset;
  uint8_t width;   // bytes per element: 1, 2 or 4
  uint16_t count;  // elements
  FieldKind kind;
};

template <size_t N>
using FieldList = std::array<FieldRow, N>;

// True when the rows follow each other without gap or overlap from offset 0 to size, with
// widths of 1, 2 or 4 bytes.
template <size_t N>
constexpr bool CoversEveryByteOnce(const FieldList<N>& rows, size_t size) {
  size_t next = 0;
  for (const FieldRow& r : rows) {
    if (r.width != 1 && r.width != 2 && r.width != 4) return false;
    if (r.count == 0 || r.offset != next) return false;
    next += static_cast<size_t>(r.width) * r.count;
  }
  return next == size;
}

// --- little-endian element access --------------------------------------------------------------

inline uint32_t LoadLE(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

inline void StoreLE(uint8_t* p, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A native element of the record's byte image (the host may be of either byte order).
inline uint32_t LoadNative(const uint8_t* p, int width) {
  switch (width) {
    case 1: return p[0];
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
}

inline void StoreNative(uint8_t* p, uint32_t v, int width) {
  switch (width) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: { const auto s = static_cast<uint16_t>(v); std::memcpy(p, &s, 2); break; }
    default: std::memcpy(p, &v, 4); break;
  }
}

// --- the walker --------------------------------------------------------------------------------

// Writes the record's file image (size bytes) into out.
template <size_t N>
void EncodeFields(const FieldList<N>& rows, const void* record, uint8_t* out) {
  const auto* src = static_cast<const uint8_t*>(record);
  for (const FieldRow& r : rows) {
    for (uint32_t i = 0; i < r.count; ++i) {
      const uint32_t at = r.offset + i * r.width;
      const uint32_t v = r.kind == FieldKind::Meaningless ? 0u : LoadNative(src + at, r.width);
      StoreLE(out + at, v, r.width);
    }
  }
}

// Fills the record from its file image.
template <size_t N>
void DecodeFields(const FieldList<N>& rows, const uint8_t* in, void* record) {
  auto* dst = static_cast<uint8_t*>(record);
  for (const FieldRow& r : rows) {
    for (uint32_t i = 0; i < r.count; ++i) {
      const uint32_t at = r.offset + i * r.width;
      const uint32_t v = r.kind == FieldKind::Meaningless ? 0u : LoadLE(in + at, r.width);
      StoreNative(dst + at, v, r.width);
    }
  }
}

// Fills only the first `bytes` bytes of the record (an older, shorter layout); rows that end
// beyond them are left as they are.
template <size_t N>
void DecodeFieldsPrefix(const FieldList<N>& rows, const uint8_t* in, size_t bytes, void* record) {
  auto* dst = static_cast<uint8_t*>(record);
  for (const FieldRow& r : rows) {
    for (uint32_t i = 0; i < r.count; ++i) {
      const uint32_t at = r.offset + i * r.width;
      if (at + r.width > bytes) return;
      const uint32_t v = r.kind == FieldKind::Meaningless ? 0u : LoadLE(in + at, r.width);
      StoreNative(dst + at, v, r.width);
    }
  }
}

// --- whole transfers ---------------------------------------------------------------------------

// Writes all of bytes; false on a failed or short write.
inline bool WriteExact(plat::HANDLE h, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    const uint32_t chunk = n > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(n);
    uint32_t written = 0;
    if (!plat::WriteFile(h, p, chunk, &written, nullptr) || written != chunk) return false;
    p += chunk;
    n -= chunk;
  }
  return true;
}

// Reads exactly n bytes; false on a failed or short read.
inline bool ReadExact(plat::HANDLE h, void* bytes, size_t n) {
  auto* p = static_cast<uint8_t*>(bytes);
  while (n > 0) {
    const uint32_t chunk = n > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(n);
    uint32_t got = 0;
    if (!plat::ReadFile(h, p, chunk, &got, nullptr) || got != chunk) return false;
    p += chunk;
    n -= chunk;
  }
  return true;
}

// A section's bytes gathered in memory and written with one call.
class SectionWriter {
 public:
  void U8(uint32_t v) { Put(v, 1); }
  void U16(uint32_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Appends a record's file image through its field list.
  template <size_t N>
  void Record(const FieldList<N>& rows, const void* record, size_t size) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    EncodeFields(rows, record, bytes_.data() + at);
  }
  bool Flush(plat::HANDLE h) {
    const bool ok = WriteExact(h, bytes_.data(), bytes_.size());
    bytes_.clear();
    return ok;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Put(uint32_t v, int width) {
    const size_t at = bytes_.size();
    bytes_.resize(at + width);
    StoreLE(bytes_.data() + at, v, width);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace save
