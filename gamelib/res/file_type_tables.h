// Picture and palette file types by file-name extension, for the picture readers.
#pragma once

#include <cstdint>

// In type order: the first entry is type 1. Compared without regard to case.
extern const char* const kvPictExts[6];
extern const char* const kvPaletteExts[5];

// The type of the extension of the name part (after its first dot); 0 when unknown.
int32_t GetPictureTypeFromExt(const char* name);
int32_t GetPaletteTypeFromExt(const char* name);
