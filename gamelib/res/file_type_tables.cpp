/*
 * Turns a file name's extension into a type number by its place in a table, counting from 1 so
 * that 0 can mean unknown. The order of both tables is therefore part of their meaning.
 */
#include "gamelib/res/file_type_tables.h"

#include <cstring>

#include "gamelib/core/file_layer.h"

const char* const kvPictExts[6] = {"TGA", "LBM", "IFF", "FLC", "PCX", "SMK"};
const char* const kvPaletteExts[5] = {"PAL", "ACT", "RAW", "LBM", "PCX"};

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    if (*a == '\0') return true;
  }
}

template <size_t N>
int32_t TypeFromExt(const char* name, const char* const (&table)[N]) {
  // The path helpers work in 260-character buffers.
  if (name == nullptr || std::strlen(name) >= static_cast<size_t>(GL_MAX_PATH)) return 0;
  char ext[GL_MAX_PATH];
  PGetExt(name, ext);
  // "x.lbm" is found at index 1 of the picture table, giving 2, but at index 3 of the palette
  // table, giving 4.
  for (size_t i = 0; i < N; ++i)
    if (SameIgnoringCase(ext, table[i])) return static_cast<int32_t>(i + 1);
  return 0;
}

}  // namespace

int32_t GetPictureTypeFromExt(const char* name) { return TypeFromExt(name, kvPictExts); }

int32_t GetPaletteTypeFromExt(const char* name) { return TypeFromExt(name, kvPaletteExts); }
