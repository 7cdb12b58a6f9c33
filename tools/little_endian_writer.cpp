/*
 * Dumps a finished byte buffer to disk in binary mode.
 */
#include "tools/little_endian_writer.h"

#include <cstdio>

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Buffered bytes can still fail to reach the disk at close.
  const bool closed = std::fclose(f) == 0;
  return written == bytes.size() && closed;
}
