/*
 * Stateless helpers that fill, move, reverse, search and byte-swap memory.
 */
#include "gamelib/core/byte_utils.h"

#include <cstring>

void ExFill(void* dst, uint32_t count, uint8_t value) {
  // A zero count returns before dst is used, so dst may then be null.
  if (count == 0) return;
  std::memset(dst, value, count);
}

void MemFillBytes(void* dst, uint32_t count, uint8_t value) { ExFill(dst, count, value); }

void ExMove(const void* src, void* dst, uint32_t count) {
  if (count == 0 || src == dst) return;
  std::memmove(dst, src, count);
}

// Swaps inwards from both ends; an odd middle byte stays put, and n below 2 changes nothing.
void ByteMirror(uint8_t* p, int32_t n) {
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

const char* sindex(const char* s, char c) {
  while (*s != '\0' && *s != c) ++s;
  return s;
}

char* sindex(char* s, char c) {
  while (*s != '\0' && *s != c) ++s;
  return s;
}

uint16_t BWSwap(uint16_t w) { return static_cast<uint16_t>((w >> 8) | (w << 8)); }

// 0x11223344 becomes 0x44332211.
uint32_t BLSwap(uint32_t l) {
  return (l >> 24) | ((l >> 8) & 0x0000FF00u) | ((l << 8) & 0x00FF0000u) | (l << 24);
}
