/*
 * Finds the movie behind an item's art and forwards play, position, poll and draw calls to the
 * movie's own procedures. Art has to pass through SMenuArtMovie first: the helpers check only for
 * a null picture or null file data, then treat that data as a GLMovie whatever the picture's type.
 */
#include "gamelib/ui/smenu_movie_art.h"

#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/movies.h"

namespace {

GLMovie* MovieOf(KVPict* pict) { return pict != nullptr ? static_cast<GLMovie*>(pict->fileData) : nullptr; }

}  // namespace

KVPict* SMenuArtMovie(void* art) {
  auto* pict = static_cast<KVPict*>(art);
  if (pict == nullptr || (pict->offport.info & OFFPORT_INFO_PICTURE) == 0 || (pict->info & 0x1) == 0 ||
      pict->type != PICT_MOVIE || pict->fileData == nullptr)
    return nullptr;
  return pict;
}

void SMenuMoviePlay(KVPict* pict, int32_t loop) {
  if (GLMovie* m = MovieOf(pict)) m->Play(m, loop);
}

void SMenuMoviePosition(KVPict* pict, int32_t x, int32_t y) {
  if (GLMovie* m = MovieOf(pict)) m->Position(m, x, y, -1, -1);
}

void SMenuMovieUseOwnPort(KVPict* pict) {
  if (GLMovie* m = MovieOf(pict)) m->flags |= GLMOVIE_FLAG_OWN_ORIGIN;
}

void SMenuMoviePoll(KVPict* pict) {
  if (GLMovie* m = MovieOf(pict)) m->Poll(m);
}

void SMenuMovieDrawFrame(KVPict* pict) {
  if (GLMovie* m = MovieOf(pict)) m->DrawFrame(m);
}
