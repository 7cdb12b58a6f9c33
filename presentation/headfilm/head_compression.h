// The two compressed forms of a full head picture. Both decode to the raw bytes of the picture's
// .BMP file.
//
// .HZB (LZSS): a 32-bit little-endian count of decoded bytes, then a bit stream. Bits are taken
// from each byte least significant first; an n-bit field is n bits in stream order, the first
// one its most significant bit. Items:
//   0, 8-bit byte                         a literal;
//   1, distance (w bits), length - 3 (4)  a match: copy `length` bytes (3..18) one at a time from
//                                         `distance` back in the output (it may overlap itself);
//   1, distance 0 (w bits)                the end of the stream.
// w is the bit length of the number of bytes decoded so far (0 before the first item, so the
// first item must be a literal; 1 after one byte, 2 after two or three ...), and stays at 14 once
// 16384 bytes are decoded. Distances are at most 16383. The writer ends with the end item and
// pads the last byte with zero bits.
//
// .HRB (run-length): a 32-bit little-endian count of decoded bytes, then codes up to the end of
// the file: a byte other than 0xAA stands for itself; 0xAA, n, v stands for n copies of v
// (n = 0: nothing).
//
// Decoding refuses counts above kHeadDecodedLimit, a stream that ends inside an item (or a 0xAA
// code without its two bytes), and a match reaching before the first decoded byte. Output stops
// at the count: items past it are ignored, and bytes the stream never reaches stay zero.
//
// These functions use no shared state; the code lives in the library head_codecs (linked by the
// game and by the data tool), which depends on the platform layer only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest decoded size accepted from a file (a head picture is 41,078 bytes).
inline constexpr uint32_t kHeadDecodedLimit = 1u << 20;
// Match distances reach at most this far back.
inline constexpr uint32_t kHeadLZSSMaxDistance = 16383;

// --- in memory ---------------------------------------------------------------------------------

// Decodes a whole .HZB / .HRB file image into *out (exactly the count's bytes); false when the
// file is malformed as described above (out is then left empty).
bool DecodeHeadLZSS(const uint8_t* file, size_t fileSize, std::vector<uint8_t>* out);
bool DecodeHeadRLE(const uint8_t* file, size_t fileSize, std::vector<uint8_t>* out);

// The complete .HZB / .HRB file image (count included) for the given bytes. Deterministic: the
// same input always gives the same bytes.
std::vector<uint8_t> EncodeHeadLZSS(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeHeadRLE(const uint8_t* data, size_t size);

// --- files (names go through the platform's path translation) ------------------------------------

// A new buffer (release with std::free) holding the decoded bytes, their count in *size; null
// when the file cannot be opened or read, or is malformed. A count of 0 gives a 1-byte buffer and
// *size 0.
uint8_t* LZSSFile2Buffer(const char* path, unsigned long* size);
uint8_t* RLEFile2Buffer(const char* path, unsigned long* size);

// Reads a whole file of at most `limit` bytes into *out; false when it cannot be opened or read,
// or is larger.
bool ReadHeadFile(const char* path, std::vector<uint8_t>* out, uint32_t limit);

// Writes the encoded file; 1 on success, 0 when the file cannot be created or written.
int Buffer2LZSSFile(const void* data, unsigned int size, const char* path);
int Buffer2RLEFile(const void* data, unsigned int size, const char* path);
