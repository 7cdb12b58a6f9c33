// The movie side of 'PICT' item art: a picture whose port and record both carry info bit 0x1 holds
// a movie, which the toolkit plays, places, polls and draws through the movie layer.
#pragma once

#include <cstdint>

struct KVPict;

// The movie picture behind art loaded as a 'PICT', else null.
KVPict* SMenuArtMovie(void* art);
void SMenuMoviePlay(KVPict* pict, int32_t loop);
void SMenuMoviePosition(KVPict* pict, int32_t x, int32_t y);
// Decodes into the movie's own port at (0, 0) and copies the changed areas to the screen.
void SMenuMovieUseOwnPort(KVPict* pict);
void SMenuMoviePoll(KVPict* pict);
void SMenuMovieDrawFrame(KVPict* pict);
