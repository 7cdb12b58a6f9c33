// Placeholders until the movie layer is written (see picture_links.h).
#include "gamelib/gfx/picture_links.h"

#include "gamelib/gfx/pictures.h"

KVPict* ReadKVPictMovie(const void* name, int32_t pType, int32_t type, int32_t options) { return nullptr; }

void CloseKVPictMovie(KVPict* pict) {}
