// Movie type 3, "SMK": movies played through the movie player (movie_player.h). Each frame is
// decoded into the movie's port (or the active port) at the movie's place, cut to the port,
// and its changed areas either go to update page 0 or are copied from the movie's own port to
// the screen.
#pragma once

#include <cstdint>

#include "gamelib/movie/movie_player.h"
#include "gamelib/movie/movies.h"

constexpr int32_t SMK_MOVIE_TYPE = 3;

// The driver's media record.
struct tagSMKMovieMedia {
  Smack* pSMK;
  int32_t xPos;  // where frames go in the destination
  int32_t yPos;
  int32_t fd;    // the handle the movie was opened from (the movie closes it); -1 for a name
  const Offport* paletteOffport;  // the 8-bit port that has the movie's palette
};

// Once: registers type 3 and hands the sound driver's device to the player. 1.
int32_t SMK_InitGLMovie();
// Marks the driver stopped. 1.
int32_t SMK_ShutdownGLMovie();
// name and pType as GLMovie_Open takes them; a descriptor may name a file, a handle or memory
// (with its size). The type and parameters are not used. State 1 at the first frame, or null.
GLMovie* SMK_GLMovie_Open(const void* name, int32_t pType, int32_t type, intptr_t lParam1, intptr_t lParam2);

int32_t SMK_GLMovie_Close(GLMovie* movie);
void SMK_GLMovie_DeleteData(GLMovie* movie);
void SMK_GLMovie_ChangeStateTo(GLMovie* movie, int32_t state);
int32_t SMK_GLMovie_GetSize(GLMovie* movie, int32_t* width, int32_t* height);
int32_t SMK_GLMovie_Position(GLMovie* movie, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t SMK_GLMovie_Show(GLMovie* movie, int32_t show);
int32_t SMK_GLMovie_Play(GLMovie* movie, int32_t loop);
int32_t SMK_GLMovie_Pause(GLMovie* movie);
int32_t SMK_GLMovie_Stop(GLMovie* movie);
int32_t SMK_GLMovie_AbortStop(GLMovie* movie);
// In state 3: decodes, shows and steps on once the current frame is due. 1 while playing.
int32_t SMK_GLMovie_Poll(GLMovie* movie);
int32_t SMK_GLMovie_DrawFrame(GLMovie* movie);

// Decodes and shows the current frame; 0 without media, a port or a decodable frame.
int32_t DecompressSmackerFrame(GLMovie* movie);
// Steps to the next frame; at the last frame of a movie that does not loop, stops there (state
// 1) and answers 0.
int32_t NextSmackerFrame(GLMovie* movie);
