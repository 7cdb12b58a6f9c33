// RIFF palette files ("RIFF", size, "PAL ", then a "data" chunk: version, entry count, and
// red, green, blue, flags per entry).
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"

// A new palette handle (count 0) with the file's colours, entry flags 0; null when the data is
// not a RIFF palette. The entry count is held to what the data chunk holds.
MPRefHandle ReadRIFFPal(const void* name, int32_t pType);
