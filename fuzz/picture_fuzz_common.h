// Shared by the picture fuzz targets: loads the input from memory as a picture of one type into
// ports of plain memory, then frees everything it made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/pictures.h"

inline void FuzzPicture(const uint8_t* data, size_t size, int32_t type) {
  SetOffscreenAllocation(8);
  InitGLPict(0);
  const BReadStreamDesc desc{BREAD_MEMORY, data, static_cast<int32_t>(size)};
  Offport* p = LoadPicture(&desc, BREAD_DESCRIPTOR, type);
  DisposeOffport2(p);
}
