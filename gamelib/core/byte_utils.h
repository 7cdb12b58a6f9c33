// Byte routines used throughout the library.
#pragma once

#include <cstdint>

// Sets count bytes to value.
void ExFill(void* dst, uint32_t count, uint8_t value);
// The same routine under its other name.
void MemFillBytes(void* dst, uint32_t count, uint8_t value);
// Copies count bytes; overlapping blocks are copied correctly (note the order: source first).
void ExMove(const void* src, void* dst, uint32_t count);
// Reverses n bytes in place.
void ByteMirror(uint8_t* p, int32_t n);
// The first c in s, or s's terminator when there is none.
const char* sindex(const char* s, char c);
char* sindex(char* s, char c);
uint16_t BWSwap(uint16_t w);
uint32_t BLSwap(uint32_t l);
