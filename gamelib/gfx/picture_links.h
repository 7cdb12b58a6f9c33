// What pictures take from the movie layer and the RIFF readers. Until those land, the
// placeholders in picture_links.cpp answer null: a movie picture or a RIFF palette cannot be
// loaded yet. Each moves to its own module when that module is written.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"

struct KVPict;

// A RIFF palette file ("PAL") as a palette handle, or null.
MPRefHandle ReadRIFFPal(const void* name, int32_t pType);
// Closes the movie a movie picture holds.
void CloseKVPictMovie(KVPict* pict);
