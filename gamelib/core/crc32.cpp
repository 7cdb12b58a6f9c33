#include "gamelib/core/crc32.h"

#include <array>
#include <cstdio>

#include "gamelib/core/file_layer.h"
#include "platform/path_translation.h"

namespace {

constexpr std::array<uint32_t, 256> MakeCRCTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr int32_t kFileBlock = 512;

}  // namespace

constexpr std::array<uint32_t, 256> CRCTable = MakeCRCTable();

uint32_t DoBufferCRC(uint32_t count, uint32_t crc, const void* buffer) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < count; ++i) crc = CRCTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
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
  std::FILE* f = filename != nullptr ? std::fopen(plat::TranslatePath(filename).c_str(), "rb")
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
