// Placeholders until the movie layer and the RIFF readers are written (see picture_links.h).
#include "gamelib/gfx/picture_links.h"

#include "gamelib/gfx/pictures.h"

MPRefHandle ReadRIFFPal(const void* name, int32_t pType) { return nullptr; }

KVPict* ReadKVPictMovie(const void* name, int32_t pType, int32_t type, int32_t options) { return nullptr; }

void CloseKVPictMovie(KVPict* pict) {}
