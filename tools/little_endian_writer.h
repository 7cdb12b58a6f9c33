// Appends fixed-width little-endian fields to a byte buffer. Every file the asset tool writes
// goes through these, so the bytes do not depend on the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline void PutU8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }

inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Overwrites a 32-bit field already in the buffer (for offsets known only later).
inline void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A fixed-width text field: the characters, then zero bytes up to the width.
inline void PutFixedText(std::vector<uint8_t>& out, std::string_view text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Writes the whole buffer to a file, replacing it; false on any failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
