// Plain Win32-shaped value types shared by the platform calls and the library above them.
#pragma once

#include <cstdint>

#ifndef KESTRANE_TAGRECT_DEFINED
#define KESTRANE_TAGRECT_DEFINED
// Left, top, right, bottom; right and bottom are exclusive.
struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
using RECT = tagRECT;
#endif

#ifndef KESTRANE_TAGPOINT_DEFINED
#define KESTRANE_TAGPOINT_DEFINED
struct tagPOINT {
  int32_t x;
  int32_t y;
};
using POINT = tagPOINT;
#endif

namespace plat {

using ::POINT;
using ::RECT;

using BOOL = int32_t;
using HRESULT = int32_t;
using HINSTANCE = intptr_t;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

inline constexpr HRESULT MakeHresult(uint32_t v) { return static_cast<HRESULT>(v); }
inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

struct PALETTEENTRY {
  uint8_t peRed;
  uint8_t peGreen;
  uint8_t peBlue;
  uint8_t peFlags;
};

// Palette entry flags.
constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

}  // namespace plat
