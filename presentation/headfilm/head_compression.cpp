/*
 * Packs and unpacks head pictures in two formats, a bit-packed LZSS stream and a byte-wise
 * run-length stream, each led by the decoded size as a little-endian uint32. Loading reads the
 * whole file into a vector, decodes it after checking that size against a limit, and returns a
 * malloc copy for the caller to free; saving encodes in memory and writes the result in one go.
 * The LZSS encoder and decoder both size their distance fields with DistanceWidth and must update
 * it at the same byte counts, or every later field is misread.
 */
#include "presentation/headfilm/head_compression.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

// A compressed picture file is never much larger than what it decodes to (literals cost 9 bits,
// a run-length code at most 3 bytes per byte); a file beyond this is refused before reading.
constexpr uint32_t kHeadFileLimit = 4 * kHeadDecodedLimit;
constexpr uint32_t kWidthCapBytes = 16384;  // distance width stops growing here
// The length field has 4 bits and stores length - 3, so 3 + 15 = 18 is the longest match.
constexpr int kMaxMatch = 18;
constexpr int kMinMatch = 3;
// Bounds the search time per position; the decoder does not depend on it.
constexpr int kMaxCandidates = 51;
constexpr int kHashSize = 4096;
// Marks a run in the run-length format, so a plain 0xAA byte has to be written as a run too.
constexpr uint8_t kRunCode = 0xAA;

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLE32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Bits from each byte least significant first; a field's first bit is its most significant.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // False when the stream ends inside the field.
  bool Read(int bits, uint32_t* value) {
    // The first bit read ends up highest: from byte 0x03, a 3-bit read sees 1, 1, 0 and yields 6.
    // A read of 0 bits succeeds with 0 and consumes nothing.
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      // 8 means the current byte is used up, which is also the starting state, so the first read
      // fetches a byte.
      if (bitPos_ == 8) {
        if (pos_ >= size_) return false;
        current_ = data_[pos_++];
        bitPos_ = 0;
      }
      v = (v << 1) | ((current_ >> bitPos_) & 1u);
      ++bitPos_;
    }
    *value = v;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint8_t current_ = 0;
  int bitPos_ = 8;
};

// The mirror of BitReader: the value's highest bit goes into the lowest free bit of the byte, so
// Write(6, 3) on an empty writer leaves 0x03.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Write(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      current_ |= static_cast<uint8_t>(((value >> i) & 1u) << bitPos_);
      if (++bitPos_ == 8) Flush();
    }
  }
  // Pads the last byte with zero bits.
  void Finish() {
    // Without this the last 1 to 7 bits would be lost; on a byte boundary nothing is added.
    if (bitPos_ > 0) Flush();
  }

 private:
  void Flush() {
    out_->push_back(current_);
    current_ = 0;
    bitPos_ = 0;
  }
  std::vector<uint8_t>* out_;
  uint8_t current_ = 0;
  int bitPos_ = 0;
};

// The width of the distance field once `decoded` bytes are done: the bit length of the count,
// frozen at 14 from byte 16384 on.
struct DistanceWidth {
  int width = 0;
  uint32_t limit = 1;
  // A count of 5 gives width 3, enough for any distance back to the first byte. Counts must grow
  // in small steps, as the coders' do: one jump from 0 to 16384 would skip the loop and leave the
  // width at 0.
  void Update(uint32_t decoded) {
    while (decoded < kWidthCapBytes && decoded >= limit) {
      ++width;
      limit <<= 1;
    }
  }
};

// Needs three readable bytes. Different triples can share a value, so a candidate still has to be
// compared byte by byte.
uint32_t Hash3(const uint8_t* p) {
  return ((static_cast<uint32_t>(p[0]) << 8) ^ (static_cast<uint32_t>(p[1]) << 4) ^ p[2]) &
         (kHashSize - 1);
}

uint8_t* ToMallocBuffer(const std::vector<uint8_t>& bytes, unsigned long* size) {
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (buffer == nullptr) return nullptr;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  if (size != nullptr) *size = static_cast<unsigned long>(bytes.size());
  return buffer;
}

// An existing file is replaced, and after a result of 0 an incomplete one may remain. The handle
// is closed even when the write fails, and a failed close counts as failure.
int WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  const plat::HANDLE file = plat::CreateFileA(path, plat::GENERIC_WRITE, 0, nullptr,
                                              plat::CREATE_ALWAYS, plat::FILE_ATTRIBUTE_NORMAL, -1);
  if (file == plat::INVALID_HANDLE_VALUE) return 0;
  uint32_t written = 0;
  const bool ok = plat::WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &written,
                                  nullptr) &&
                  written == bytes.size();
  const bool closed = plat::CloseHandle(file);
  return ok && closed ? 1 : 0;
}

}  // namespace

bool DecodeHeadLZSS(const uint8_t* file, size_t fileSize, std::vector<uint8_t>* out) {
  out->clear();
  if (file == nullptr || fileSize < 4) return false;
  const uint32_t count = ReadLE32(file);
  // The count comes from the file, so it is checked before memory is allocated for it.
  if (count > kHeadDecodedLimit) return false;
  std::vector<uint8_t> result(count, 0);
  BitReader bits(file + 4, fileSize - 4);
  DistanceWidth width;
  uint32_t decoded = 0;
  while (decoded < count) {
    uint32_t flag = 0;
    if (!bits.Read(1, &flag)) return false;
    if (flag == 0) {
      uint32_t literal = 0;
      if (!bits.Read(8, &literal)) return false;
      result[decoded++] = static_cast<uint8_t>(literal);
    } else {
      uint32_t distance = 0;
      if (!bits.Read(width.width, &distance)) return false;
      // Distance 0 is the end mark; bytes not yet decoded keep the zeros result was filled with.
      // Before the first byte the width is 0, so a leading 1 flag ends the stream too.
      if (distance == 0) break;
      // A larger distance would read from before the start of result.
      if (distance > decoded) return false;
      uint32_t length = 0;
      if (!bits.Read(4, &length)) return false;
      length += kMinMatch;
      const uint32_t copy = std::min(length, count - decoded);
      // Source and target may overlap, so the copy runs forward one byte at a time: distance 1
      // with length 4 repeats the last byte four times.
      for (uint32_t i = 0; i < copy; ++i, ++decoded) result[decoded] = result[decoded - distance];
    }
    width.Update(decoded);
  }
  *out = std::move(result);
  return true;
}

bool DecodeHeadRLE(const uint8_t* file, size_t fileSize, std::vector<uint8_t>* out) {
  out->clear();
  if (file == nullptr || fileSize < 4) return false;
  const uint32_t count = ReadLE32(file);
  if (count > kHeadDecodedLimit) return false;
  std::vector<uint8_t> result(count, 0);
  size_t pos = 4;
  uint32_t decoded = 0;
  // Input that ends between codes is accepted and the rest stays zero; only a run code lacking its
  // two bytes fails.
  while (decoded < count && pos < fileSize) {
    const uint8_t code = file[pos++];
    if (code != kRunCode) {
      result[decoded++] = code;
      continue;
    }
    if (fileSize - pos < 2) return false;
    // AA 05 10 stands for five bytes of 0x10. A run reaching past the count is cut to fit, which
    // keeps memset inside result.
    const uint32_t run = std::min<uint32_t>(file[pos], count - decoded);
    std::memset(result.data() + decoded, file[pos + 1], run);
    decoded += run;
    pos += 2;
  }
  *out = std::move(result);
  return true;
}

std::vector<uint8_t> EncodeHeadLZSS(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + size / 8 + 8);
  PutLE32(&out, static_cast<uint32_t>(size));
  BitWriter bits(&out);
  // head holds the latest position for each hash and chain the one before it, with -1 at the end,
  // so a walk meets the nearest candidates first.
  std::array<int32_t, kHashSize> head;
  head.fill(-1);
  std::vector<int32_t> chain(size, -1);
  auto link = [&](size_t q) {
    // The last two positions have no full triple to hash and are left out.
    if (q + kMinMatch > size) return;
    const uint32_t h = Hash3(data + q);
    chain[q] = head[h];
    head[h] = static_cast<int32_t>(q);
  };
  DistanceWidth width;
  size_t pos = 0;
  while (pos < size) {
    width.Update(static_cast<uint32_t>(pos));
    const int maxLen = static_cast<int>(std::min<size_t>(kMaxMatch, size - pos));
    int bestLen = 0;
    size_t bestDistance = 0;
    // At position 0 the width is 0 and no distance can be written, so the first byte is a literal.
    // The length test also guarantees Hash3 its three bytes.
    if (width.width > 0 && maxLen >= kMinMatch) {
      // Positions only fall along a chain, so the first candidate below lowest ends the walk.
      const size_t lowest = pos > kHeadLZSSMaxDistance ? pos - kHeadLZSSMaxDistance : 0;
      int32_t candidate = head[Hash3(data + pos)];
      for (int tries = 0; tries < kMaxCandidates && candidate >= 0 &&
                          static_cast<size_t>(candidate) >= lowest;
           ++tries, candidate = chain[candidate]) {
        const uint8_t* a = data + candidate;
        const uint8_t* b = data + pos;
        int len = 0;
        while (len < maxLen && a[len] == b[len]) ++len;
        // The strict comparison keeps the nearest of equally long matches.
        if (len > bestLen && len >= kMinMatch) {
          bestLen = len;
          bestDistance = pos - static_cast<size_t>(candidate);
          if (len == maxLen) break;
        }
      }
    }
    if (bestLen >= kMinMatch) {
      bits.Write(1, 1);
      bits.Write(static_cast<uint32_t>(bestDistance), width.width);
      bits.Write(static_cast<uint32_t>(bestLen - kMinMatch), 4);
    } else {
      bestLen = 1;
      bits.Write(0, 1);
      bits.Write(data[pos], 8);
    }
    // Linking follows the search, or a position would find itself at distance 0. Every byte
    // covered is linked, so later matches can start inside this one.
    for (int i = 0; i < bestLen; ++i) link(pos + i);
    pos += static_cast<size_t>(bestLen);
  }
  // The end mark's zero distance takes the width for the final count, as the decoder would read
  // it. For empty input that width is 0 and the mark is a lone 1 bit.
  width.Update(static_cast<uint32_t>(pos));
  bits.Write(1, 1);
  bits.Write(0, width.width);
  bits.Finish();
  return out;
}

// A run costs 3 bytes, so pairs are written out plainly, except for 0xAA, which is always escaped.
// The length has to fit a byte: 300 equal bytes become runs of 255 and 45, and 10 10 AA becomes 10
// 10 AA 01 AA.
std::vector<uint8_t> EncodeHeadRLE(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + 8);
  PutLE32(&out, static_cast<uint32_t>(size));
  size_t i = 0;
  while (i < size) {
    const uint8_t v = data[i];
    size_t run = 1;
    while (i + run < size && data[i + run] == v && run < 255) ++run;
    if (run == 2 && v != kRunCode) {
      out.push_back(v);
      out.push_back(v);
    } else if (run == 1 && v != kRunCode) {
      out.push_back(v);
    } else {
      out.push_back(kRunCode);
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(v);
    }
    i += run;
  }
  return out;
}

bool ReadHeadFile(const char* path, std::vector<uint8_t>* out, uint32_t limit) {
  out->clear();
  if (path == nullptr) return false;
  const plat::HANDLE file = plat::CreateFileA(path, plat::GENERIC_READ, plat::FILE_SHARE_READ,
                                              nullptr, plat::OPEN_EXISTING,
                                              plat::FILE_ATTRIBUTE_NORMAL, -1);
  if (file == plat::INVALID_HANDLE_VALUE) return false;
  uint32_t high = 0;
  const uint32_t size = plat::GetFileSize(file, &high);
  // The size is checked before the buffer grows; a non-zero high part means 4 GB or more.
  bool ok = high == 0 && size != plat::INVALID_FILE_SIZE && size <= limit;
  if (ok) {
    out->resize(size);
    uint32_t got = 0;
    // An empty file succeeds without a read, and a short read counts as failure.
    ok = size == 0 || (plat::ReadFile(file, out->data(), size, &got, nullptr) && got == size);
  }
  plat::CloseHandle(file);
  if (!ok) out->clear();
  return ok;
}

// Null covers an unreadable file, a malformed stream and lack of memory alike; a decoded size of 0
// still gives a non-null buffer.
uint8_t* LZSSFile2Buffer(const char* path, unsigned long* size) {
  std::vector<uint8_t> file;
  std::vector<uint8_t> decoded;
  if (!ReadHeadFile(path, &file, kHeadFileLimit)) return nullptr;
  if (!DecodeHeadLZSS(file.data(), file.size(), &decoded)) return nullptr;
  return ToMallocBuffer(decoded, size);
}

uint8_t* RLEFile2Buffer(const char* path, unsigned long* size) {
  std::vector<uint8_t> file;
  std::vector<uint8_t> decoded;
  if (!ReadHeadFile(path, &file, kHeadFileLimit)) return nullptr;
  if (!DecodeHeadRLE(file.data(), file.size(), &decoded)) return nullptr;
  return ToMallocBuffer(decoded, size);
}

// Null data is accepted only with size 0, which writes the count and the end mark.
int Buffer2LZSSFile(const void* data, unsigned int size, const char* path) {
  if (data == nullptr && size != 0) return 0;
  return WriteWholeFile(path, EncodeHeadLZSS(static_cast<const uint8_t*>(data), size));
}

// With size 0 the file is just the four count bytes, as this format has no end mark.
int Buffer2RLEFile(const void* data, unsigned int size, const char* path) {
  if (data == nullptr && size != 0) return 0;
  return WriteWholeFile(path, EncodeHeadRLE(static_cast<const uint8_t*>(data), size));
}
