// The ways the CRC-32 register is run over a buffer. DoBufferCRC picks the fastest one the
// processor offers; each gives the same register as the byte-at-a-time table walk (no initial or
// final inversion). Kept apart so that the tests can check every one on any machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc32_kernels {

// Eight bytes per step through eight tables; any length.
uint32_t Sliced(uint32_t crc, const uint8_t* p, size_t n);
// zlib's crc32; any length.
uint32_t Zlib(uint32_t crc, const uint8_t* p, size_t n);
// Carry-less multiplication folding 64 bytes per step (x86-64 with PCLMULQDQ); any length.
// Only call it when FoldingAvailable() says so.
uint32_t Folding(uint32_t crc, const uint8_t* p, size_t n);
bool FoldingAvailable();

}  // namespace crc32_kernels
