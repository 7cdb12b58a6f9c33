// What pictures take from the movie layer. Until it lands, the placeholders in
// picture_links.cpp answer null: a movie picture cannot be loaded yet. They move to the movie
// module when it is written.
#pragma once

#include <cstdint>

#include "gamelib/sound/riff_palette.h"

#include "gamelib/core/memory_handles.h"

struct KVPict;

// Closes the movie a movie picture holds.
void CloseKVPictMovie(KVPict* pict);
