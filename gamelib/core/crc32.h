// The standard CRC-32 (reflected polynomial 0xEDB88320), used to compare the game state between
// networked machines.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<uint32_t, 256> CRCTable;

// Runs `count` bytes through the table from `crc`; no final inversion.
uint32_t DoBufferCRC(uint32_t count, uint32_t crc, const void* buffer);
// The standard CRC-32 of the buffer (0 for an empty one).
uint32_t CalculateBufferCRC(const void* buffer, uint32_t bufferSize);
// The CRC-32 of a whole file, read through the file layer or through the C library's streams.
// A file that cannot be opened sets *outError to 1 and gives 0; a read error ends the file.
uint32_t CalculateFileCRC_GL(const char* filename, int32_t* outError);
uint32_t CalculateFileCRC_Stdlib(const char* filename, int32_t* outError);
