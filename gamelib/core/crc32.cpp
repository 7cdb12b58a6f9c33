#include "gamelib/core/crc32.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>

#include "gamelib/core/crc32_kernels.h"
#include "gamelib/core/file_layer.h"
#include "platform/path_translation.h"
#include "platform/system_queries.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // reflected form of 0x04C11DB7

constexpr std::array<uint32_t, 256> MakeCRCTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// slices[k][b]: the register after the byte b followed by k zero bytes, so that eight bytes
// are taken in one step of eight independent look-ups.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr SliceTables MakeSliceTables() {
  SliceTables t{};
  t[0] = MakeCRCTable();
  for (size_t k = 1; k < 8; ++k)
    for (size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  return t;
}
constexpr SliceTables kSlices = MakeSliceTables();

uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

using Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);

// Chosen once: folding where the processor multiplies without carries, else zlib's routine,
// so the checksum is never slower than zlib's on any machine.
Kernel BestKernel() {
  static const Kernel best =
      crc32_kernels::FoldingAvailable() ? crc32_kernels::Folding : crc32_kernels::Zlib;
  return best;
}

constexpr int32_t kFileBlock = 512;

}  // namespace

constexpr std::array<uint32_t, 256> CRCTable = MakeCRCTable();

namespace crc32_kernels {

uint32_t Sliced(uint32_t crc, const uint8_t* p, size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t lo = LoadLE32(p) ^ crc;
    const uint32_t hi = LoadLE32(p + 4);
    crc = kSlices[7][lo & 0xFF] ^ kSlices[6][(lo >> 8) & 0xFF] ^ kSlices[5][(lo >> 16) & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][(hi >> 8) & 0xFF] ^
          kSlices[1][(hi >> 16) & 0xFF] ^ kSlices[0][hi >> 24];
  }
  for (; n > 0; ++p, --n) crc = kSlices[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t Zlib(uint32_t crc, const uint8_t* p, size_t n) {
  // zlib inverts on the way in and out; the register here is kept without inversion.
  return static_cast<uint32_t>(crc32_z(crc ^ 0xFFFFFFFFu, p, n)) ^ 0xFFFFFFFFu;
}

#if defined(__x86_64__)

namespace {

// x^e mod P, bit-reflected and shifted up one place, as the folding multiplications want it:
// a 128-bit register holds message bits with the highest power in bit 0, and a carry-less
// product of two reflected values comes out one place short.
constexpr uint64_t FoldConstant(int e) {
  uint64_t r = 1;  // the polynomial 1, in normal bit order
  for (int i = 0; i < e; ++i) {
    r <<= 1;
    if (r & (1ull << 32)) r ^= 0x104C11DB7ull;
  }
  uint64_t reflected = 0;
  for (int i = 0; i < 32; ++i)
    if (r & (1ull << i)) reflected |= 1ull << (31 - i);
  return reflected << 1;
}

// Carrying a 128-bit register forward over d bits multiplies its first (low) half by
// x^(d+32) and its second half by x^(d-32) mod P.
constexpr uint64_t kFold512Low = FoldConstant(512 + 32);
constexpr uint64_t kFold512High = FoldConstant(512 - 32);
constexpr uint64_t kFold128Low = FoldConstant(128 + 32);
constexpr uint64_t kFold128High = FoldConstant(128 - 32);

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The register x carried forward and added to the next 16 message bytes.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i next,
                                                          __m128i k) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

}  // namespace

__attribute__((target("pclmul,sse2"))) uint32_t Folding(uint32_t crc, const uint8_t* p,
                                                        size_t n) {
  if (n < 64) return Sliced(crc, p, n);
  // The running register joins the message: adding it to the first four bytes gives the same
  // remainder as starting from it.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load(p + 16);
  __m128i x2 = Load(p + 32);
  __m128i x3 = Load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512High),
                                      static_cast<long long>(kFold512Low));
  for (; n >= 64; p += 64, n -= 64) {
    x0 = Fold(x0, Load(p), k512);
    x1 = Fold(x1, Load(p + 16), k512);
    x2 = Fold(x2, Load(p + 32), k512);
    x3 = Fold(x3, Load(p + 48), k512);
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128High),
                                      static_cast<long long>(kFold128Low));
  x0 = Fold(x0, x1, k128);
  x0 = Fold(x0, x2, k128);
  x0 = Fold(x0, x3, k128);
  for (; n >= 16; p += 16, n -= 16) x0 = Fold(x0, Load(p), k128);
  // What is left has the same remainder as the message so far: sixteen bytes to run through
  // the tables from zero, then the last few bytes of the buffer.
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x0);
  return Sliced(Sliced(0, rest, sizeof rest), p, n);
}

bool FoldingAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
}

#else

uint32_t Folding(uint32_t crc, const uint8_t* p, size_t n) { return Sliced(crc, p, n); }
bool FoldingAvailable() { return false; }

#endif

}  // namespace crc32_kernels

uint32_t DoBufferCRC(uint32_t count, uint32_t crc, const void* buffer) {
  if (count == 0) return crc;
  return BestKernel()(crc, static_cast<const uint8_t*>(buffer), count);
}

uint32_t CalculateBufferCRC(const void* buffer, uint32_t bufferSize) {
  return DoBufferCRC(bufferSize, 0xFFFFFFFFu, buffer) ^ 0xFFFFFFFFu;
}

uint32_t CalculateFileCRC_GL(const char* filename, int32_t* outError) {
  const int32_t fd = POpen(filename, P_OPEN_READ);
  if (fd == -1) {
    if (outError != nullptr) *outError = 1;
    return 0;
  }
  uint8_t block[kFileBlock];
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    const int32_t got = PRead(fd, block, kFileBlock);
    if (got <= 0) break;
    crc = DoBufferCRC(static_cast<uint32_t>(got), crc, block);
  }
  PClose(fd);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t CalculateFileCRC_Stdlib(const char* filename, int32_t* outError) {
  std::FILE* f = filename != nullptr ? plat::OpenPlainFileForReading(plat::TranslatePath(filename).c_str())
                                     : nullptr;
  if (f == nullptr) {
    if (outError != nullptr) *outError = 1;
    return 0;
  }
  uint8_t block[kFileBlock];
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    const size_t got = std::fread(block, 1, sizeof(block), f);
    if (got == 0) break;
    crc = DoBufferCRC(static_cast<uint32_t>(got), crc, block);
  }
  std::fclose(f);
  return crc ^ 0xFFFFFFFFu;
}
