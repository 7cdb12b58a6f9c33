// Movies: a registry of up to four movie drivers, each able to open a movie into a GLMovie
// whose operations the callers then use (play, pause, stop, poll, draw a frame, ...). The one
// driver of this game is type 3, "SMK" (smacker_movies.h).
//
// Every operation takes the movie as its first argument: movie->Play(movie, 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamelib/gfx/drawing_ports.h"

enum tagMovieState : int32_t {
  UNINITIALIZED = 0,
  STOPPED = 1,
  PAUSED = 2,
  PLAYING = 3,
};

// GLMovie flags.
enum : int32_t {
  GLMOVIE_FLAG_UPDATE_LIST = 0x1,  // changed areas go to update page 0 instead of the screen
  GLMOVIE_FLAG_OWN_ORIGIN = 0x2,   // frames at (0, 0) of the movie's port, copied out shifted
  GLMOVIE_FLAG_LOOP = 0x4,
};

constexpr int32_t kMovieTypeCount = 4;

struct GLMovie {
  int32_t type;
  int32_t state;  // tagMovieState
  int32_t frameCount;
  int32_t height;
  int32_t width;
  int32_t flags;
  Offport* pOffport;  // frames are decoded into it; null: the active port
  void* pData;        // the driver's media record

  int32_t (*Close)(GLMovie* movie);
  int32_t (*CanPlay)(GLMovie* movie);
  int32_t (*CanStop)(GLMovie* movie);
  int32_t (*CanPause)(GLMovie* movie);
  int32_t (*Initialized)(GLMovie* movie);
  int32_t (*GetSize)(GLMovie* movie, int32_t* width, int32_t* height);
  void (*ChangeStateTo)(GLMovie* movie, int32_t state);
  void (*DeleteData)(GLMovie* movie);
  int32_t (*Position)(GLMovie* movie, int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t (*Playing)(GLMovie* movie);
  int32_t (*AbortStop)(GLMovie* movie);
  int32_t (*Stop)(GLMovie* movie);
  int32_t (*Play)(GLMovie* movie, int32_t loop);
  int32_t (*Pause)(GLMovie* movie);
  int32_t (*Show)(GLMovie* movie, int32_t show);
  int32_t (*Poll)(GLMovie* movie);
  int32_t (*DrawFrame)(GLMovie* movie);
};
static_assert(offsetof(GLMovie, Close) < offsetof(GLMovie, CanPlay) &&
              offsetof(GLMovie, Initialized) < offsetof(GLMovie, GetSize) &&
              offsetof(GLMovie, DeleteData) < offsetof(GLMovie, Position) &&
              offsetof(GLMovie, Play) < offsetof(GLMovie, Pause) && offsetof(GLMovie, Poll) < offsetof(GLMovie, DrawFrame) &&
              offsetof(GLMovie, DrawFrame) - offsetof(GLMovie, Close) == 16 * sizeof(void*),
              "the seventeen operations keep their order");

// name and pType as the buffered reader takes them (1 a file name, 2 an open handle, 4 a
// descriptor); lParam1 and lParam2 are the driver's.
using GLMovieOpenProc = GLMovie* (*)(const void* name, int32_t pType, int32_t type, intptr_t lParam1,
                                      intptr_t lParam2);
using GLMovieShutdownProc = int32_t (*)();

struct MovieOpenListEntry {
  GLMovieOpenProc openProc;
  GLMovieShutdownProc shutdownProc;
  char defaultExt[4];  // up to three characters
};

extern MovieOpenListEntry sgOpenList[kMovieTypeCount];
extern int32_t sbGLMovieStarted;

// Once: clears the drivers and marks the layer started. 1.
int32_t InitGLMovie();
// Calls every driver's shutdown when started. 1.
int32_t ShutdownGLMovie();
// 1 for a type from 0 to 3, 0 otherwise.
int32_t RegisterMovieType(int32_t type, GLMovieOpenProc openProc, GLMovieShutdownProc shutdownProc,
                          const char* defaultExt);
// Type 0 takes the type from the name's extension (types 1, 2, 3 in turn, any case), which
// needs a name: a file name, or a descriptor of one. Null without a driver for the type.
GLMovie* GLMovie_Open(const void* name, int32_t pType, int32_t type, intptr_t lParam1, intptr_t lParam2);

// The state tests every movie shares.
int32_t CanGLMoviePlay(GLMovie* movie);
int32_t CanGLMovieStop(GLMovie* movie);
int32_t CanGLMoviePause(GLMovie* movie);
int32_t IsGLMovieInitialized(GLMovie* movie);
int32_t IsGLMoviePlaying(GLMovie* movie);
void AddGLMovieCommonInterface(GLMovie* movie);
