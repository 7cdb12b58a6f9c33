/*
 * Keeps a table of movie drivers and hands each open request to the driver of its type.
 * InitGLMovie must run before drivers register, because it zeroes the table; GLMovie_Open then
 * picks a slot by number or by file extension and returns what that driver's open procedure
 * returns. The state tests at the end read only the movie's state, and a driver puts them into its
 * movie's operation pointers through AddGLMovieCommonInterface.
 */
#include "gamelib/movie/movies.h"

#include <strings.h>

#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/file_layer.h"

MovieOpenListEntry sgOpenList[kMovieTypeCount];
int32_t sbGLMovieStarted = 0;

int32_t InitGLMovie() {
  if (sbGLMovieStarted) return 1;
  std::memset(sgOpenList, 0, sizeof(sgOpenList));
  sbGLMovieStarted = 1;
  return 1;
}

int32_t ShutdownGLMovie() {
  if (!sbGLMovieStarted) return 1;
  // The table is left filled here; the next InitGLMovie empties it, so drivers have to register
  // again after a restart.
  for (const MovieOpenListEntry& e : sgOpenList)
    if (e.shutdownProc != nullptr) e.shutdownProc();
  sbGLMovieStarted = 0;
  return 1;
}

int32_t RegisterMovieType(int32_t type, GLMovieOpenProc openProc, GLMovieShutdownProc shutdownProc,
                          const char* defaultExt) {
  if (type < 0 || type >= kMovieTypeCount) return 0;
  MovieOpenListEntry& e = sgOpenList[type];
  e.openProc = openProc;
  e.shutdownProc = shutdownProc;
  // Zeroing the field first and copying at most three characters keeps the extension terminated; a
  // null one stays empty, which the extension search skips.
  std::memset(e.defaultExt, 0, sizeof(e.defaultExt));
  if (defaultExt != nullptr) std::strncpy(e.defaultExt, defaultExt, sizeof(e.defaultExt) - 1);
  return 1;
}

namespace {

// The file name a source names, or null for a handle or memory.
const char* SourceName(const void* name, int32_t pType) {
  if (name == nullptr) return nullptr;
  if (pType == BREAD_FILE_NAME) return static_cast<const char*>(name);
  if (pType == BREAD_DESCRIPTOR) {
    const auto* desc = static_cast<const BReadStreamDesc*>(name);
    if (desc->type == BREAD_FILE_NAME) return static_cast<const char*>(desc->name);
  }
  return nullptr;
}

int32_t TypeFromExtension(const char* fileName) {
  if (fileName == nullptr) return 0;
  char ext[GL_MAX_PATH];
  PGetExt(fileName, ext);
  // Slot 0 is left out because 0 stands for an unknown type.
  for (int32_t type = 1; type < kMovieTypeCount; ++type)
    if (sgOpenList[type].defaultExt[0] != '\0' && strcasecmp(ext, sgOpenList[type].defaultExt) == 0) return type;
  return 0;
}

}  // namespace

GLMovie* GLMovie_Open(const void* name, int32_t pType, int32_t type, intptr_t lParam1, intptr_t lParam2) {
  if (type == 0) type = TypeFromExtension(SourceName(name, pType));
  // An extension that matched no driver arrives here as type 0 and is refused with the other bad
  // types.
  if (type <= 0 || type >= kMovieTypeCount || sgOpenList[type].openProc == nullptr) return nullptr;
  return sgOpenList[type].openProc(name, pType, type, lParam1, lParam2);
}

int32_t CanGLMoviePlay(GLMovie* movie) {
  return movie != nullptr && (movie->state == STOPPED || movie->state == PAUSED) ? 1 : 0;
}

int32_t CanGLMovieStop(GLMovie* movie) {
  return movie != nullptr && (movie->state == PLAYING || movie->state == PAUSED) ? 1 : 0;
}

int32_t CanGLMoviePause(GLMovie* movie) {
  return movie != nullptr && (movie->state == PLAYING || movie->state == STOPPED) ? 1 : 0;
}

int32_t IsGLMovieInitialized(GLMovie* movie) { return movie != nullptr && movie->state != UNINITIALIZED ? 1 : 0; }

int32_t IsGLMoviePlaying(GLMovie* movie) { return movie != nullptr && movie->state == PLAYING ? 1 : 0; }

void AddGLMovieCommonInterface(GLMovie* movie) {
  if (movie == nullptr) return;
  movie->CanPlay = CanGLMoviePlay;
  movie->CanStop = CanGLMovieStop;
  movie->CanPause = CanGLMoviePause;
  movie->Initialized = IsGLMovieInitialized;
  movie->Playing = IsGLMoviePlaying;
}
