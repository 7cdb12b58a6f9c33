/*
 * Plays SMK movies behind the GLMovie operations by driving a Smack player. SMK_InitGLMovie
 * registers the driver; opening then ties a GLMovie to a media record that holds the player, the
 * file handle, the position and the port that last took the palette. While the movie plays, the
 * caller keeps calling Poll, which decodes the due frame, passes its changed areas on and steps to
 * the next one. State changes go through SMK_GLMovie_ChangeStateTo so that the sound follows them,
 * except that opening and closing set the state directly.
 */
#include "gamelib/movie/smacker_movies.h"

#include <cstring>

#include "gamelib/core/file_layer.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/sound/sound_driver.h"

namespace {

int32_t sbSMKStarted = 0;

tagSMKMovieMedia* Media(GLMovie* movie) {
  return movie != nullptr ? static_cast<tagSMKMovieMedia*>(movie->pData) : nullptr;
}

// Null for a null movie and after SMK_GLMovie_DeleteData, which the operations below treat as not
// open.
Smack* Player(GLMovie* movie) {
  tagSMKMovieMedia* media = Media(movie);
  return media != nullptr ? media->pSMK : nullptr;
}

// What the player writes into a port: 5-5-5 or 5-6-5 words on 16 bits, colours on 24 and 32,
// palette indices otherwise.
uint32_t GetSurfaceType(const Offport* port) {
  switch (port->depth) {
    case 16:
      return port->pixFormat == PIXFORMAT_555 ? SMACK_BUFFER_555 : SMACK_BUFFER_565;
    case 24:
      return SMACK_BUFFER_TRUE24;
    case 32:
      return SMACK_BUFFER_TRUE32;
    default:
      return SMACK_BUFFER_INDICES;
  }
}

// An 8-bit port gets the movie's palette when it changes, and when the movie starts writing into
// a port that does not have it yet.
void SetMoviePalette(tagSMKMovieMedia* media, Smack* smk, Offport* port) {
  if (!smk->NewPalette && media->paletteOffport == port) return;
  MPRefHandle pal = PaletteFromTriples(smk->Palette, 256);
  if (pal == nullptr) return;
  SetOffportPalette(port, pal);
  if (port->palette != pal) {
    DeallocMPHandle(pal);  // the port did not take it
    return;
  }
  // Recorded only once the port holds the palette, so a failed attempt is tried again with the
  // next frame.
  media->paletteOffport = port;
}

}  // namespace

int32_t SMK_InitGLMovie() {
  if (sbSMKStarted) return 1;
  RegisterMovieType(SMK_MOVIE_TYPE, SMK_GLMovie_Open, SMK_ShutdownGLMovie, "SMK");
  SmackSoundUseDirectSound(gpds);
  sbSMKStarted = 1;
  return 1;
}

int32_t SMK_ShutdownGLMovie() {
  // Clearing the flag lets a later SMK_InitGLMovie register the driver again, which is needed once
  // InitGLMovie has emptied the table.
  sbSMKStarted = 0;
  SmackSoundUseDirectSound(nullptr);
  return 1;
}

GLMovie* SMK_GLMovie_Open(const void* name, int32_t pType, int32_t type, intptr_t lParam1, intptr_t lParam2) {
  auto* movie = static_cast<GLMovie*>(AllocMPPtr(sizeof(GLMovie)));
  auto* media = static_cast<tagSMKMovieMedia*>(AllocMPPtr(sizeof(tagSMKMovieMedia)));
  if (movie == nullptr || media == nullptr) {
    if (movie != nullptr) DeallocMPPtr(movie);
    if (media != nullptr) DeallocMPPtr(media);
    return nullptr;
  }
  std::memset(movie, 0, sizeof(*movie));
  std::memset(media, 0, sizeof(*media));
  // Zero would count as an open handle, and a failed open would then close it in
  // SMK_GLMovie_DeleteData.
  media->fd = -1;
  movie->pData = media;
  movie->type = SMK_MOVIE_TYPE;
  AddGLMovieCommonInterface(movie);
  movie->Close = SMK_GLMovie_Close;
  movie->GetSize = SMK_GLMovie_GetSize;
  movie->ChangeStateTo = SMK_GLMovie_ChangeStateTo;
  movie->DeleteData = SMK_GLMovie_DeleteData;
  movie->Position = SMK_GLMovie_Position;
  movie->AbortStop = SMK_GLMovie_AbortStop;
  movie->Stop = SMK_GLMovie_Stop;
  movie->Play = SMK_GLMovie_Play;
  movie->Pause = SMK_GLMovie_Pause;
  movie->Show = SMK_GLMovie_Show;
  movie->Poll = SMK_GLMovie_Poll;
  movie->DrawFrame = SMK_GLMovie_DrawFrame;

  // A handle, whether given directly or in a descriptor, is the caller's until the movie opens;
  // from then on the movie closes it.
  BReadStreamDesc source{0, nullptr, -1};
  uint32_t flags = SMACK_TRACKS;
  int32_t handle = -1;
  if (pType == BREAD_FILE_HANDLE) {
    source = BReadStreamDesc{BREAD_FILE_HANDLE, name, -1};
  } else if (pType == BREAD_DESCRIPTOR && name != nullptr) {
    source = *static_cast<const BReadStreamDesc*>(name);
  } else if (pType == BREAD_FILE_NAME) {
    source = BReadStreamDesc{BREAD_FILE_NAME, name, -1};
  }
  if (source.type == BREAD_FILE_HANDLE) {
    handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(source.name));
    flags |= SMACK_FILEHANDLE;
  }
  // The type is still 0 when pType matched none of the cases or the descriptor was null, and then
  // no open is tried.
  Smack* smk = source.type != 0 ? SmackOpen(&source, flags, -1) : nullptr;
  if (smk == nullptr) {
    // media->fd is still -1 here, so this close frees both records but leaves the caller's handle
    // open.
    SMK_GLMovie_Close(movie);
    return nullptr;
  }
  media->pSMK = smk;
  media->fd = handle;
  movie->state = STOPPED;
  int32_t width = 0, height = 0;
  SMK_GLMovie_GetSize(movie, &width, &height);
  movie->width = width;
  movie->height = height;
  movie->frameCount = static_cast<int32_t>(smk->Frames);
  SMK_GLMovie_Position(movie, 0, 0, width, height);
  return movie;
}

int32_t SMK_GLMovie_Close(GLMovie* movie) {
  if (movie == nullptr) return 0;
  // The player and the handle are released first, because they are reached through pData.
  SMK_GLMovie_DeleteData(movie);
  if (movie->pData != nullptr) DeallocMPPtr(movie->pData);
  DeallocMPPtr(movie);
  return 1;
}

void SMK_GLMovie_DeleteData(GLMovie* movie) {
  tagSMKMovieMedia* media = Media(movie);
  if (media == nullptr) return;
  if (media->pSMK != nullptr) SmackClose(media->pSMK);
  // The fields are reset as they are released, so a second call releases nothing twice.
  media->pSMK = nullptr;
  if (media->fd != -1) PClose(media->fd);
  media->fd = -1;
  media->paletteOffport = nullptr;
  movie->state = UNINITIALIZED;
}

void SMK_GLMovie_ChangeStateTo(GLMovie* movie, int32_t state) {
  if (movie == nullptr) return;
  const bool was = movie->state == PLAYING;
  const bool now = state == PLAYING;
  // Leaving PAUSED for STOPPED changes the state alone, and PLAYING to PLAYING, as after a frame
  // step, does not touch the sound.
  movie->state = state;
  // The movie's clock and sound run exactly while it plays.
  if (Smack* smk = Player(movie); smk != nullptr && was != now) SmackSoundOnOff(smk, now ? 1 : 0);
}

int32_t SMK_GLMovie_GetSize(GLMovie* movie, int32_t* width, int32_t* height) {
  Smack* smk = Player(movie);
  if (smk == nullptr) return 0;
  if (width != nullptr) *width = static_cast<int32_t>(smk->Width);
  if (height != nullptr) *height = static_cast<int32_t>(smk->Height);
  return 1;
}

int32_t SMK_GLMovie_Position(GLMovie* movie, int32_t x, int32_t y, int32_t width, int32_t height) {
  tagSMKMovieMedia* media = Media(movie);
  if (media == nullptr) return 0;
  // Only the corner is stored; width and height are ignored.
  media->xPos = x;
  media->yPos = y;
  return 1;
}

int32_t SMK_GLMovie_Show(GLMovie* movie, int32_t show) { return movie != nullptr ? 1 : 0; }

int32_t SMK_GLMovie_Play(GLMovie* movie, int32_t loop) {
  if (movie == nullptr) return 0;
  // The loop flag is set before the state test, so Play on a movie that already plays answers 0
  // but still switches looping.
  movie->flags = loop ? movie->flags | GLMOVIE_FLAG_LOOP : movie->flags & ~GLMOVIE_FLAG_LOOP;
  if (!movie->CanPlay(movie)) return 0;
  movie->Show(movie, 1);
  SMK_GLMovie_ChangeStateTo(movie, PLAYING);
  return 1;
}

int32_t SMK_GLMovie_Pause(GLMovie* movie) {
  if (movie == nullptr || !movie->CanPause(movie)) return 0;
  SMK_GLMovie_ChangeStateTo(movie, PAUSED);
  return 1;
}

int32_t SMK_GLMovie_Stop(GLMovie* movie) {
  if (movie == nullptr || !movie->CanStop(movie)) return 0;
  // The player's current frame is kept, so a later Play goes on from it.
  SMK_GLMovie_ChangeStateTo(movie, STOPPED);
  return 1;
}

int32_t SMK_GLMovie_AbortStop(GLMovie* movie) { return SMK_GLMovie_Stop(movie); }

int32_t SMK_GLMovie_Poll(GLMovie* movie) {
  if (movie == nullptr || movie->state != PLAYING) return 0;
  Smack* smk = Player(movie);
  if (smk == nullptr) return 0;
  // A nonzero answer means the current frame is not due yet; nothing is drawn, but the movie still
  // counts as playing.
  if (SmackWait(smk)) return 1;
  DecompressSmackerFrame(movie);
  // This may stop the movie at its last frame; this poll still answers 1 and the next one answers
  // 0.
  NextSmackerFrame(movie);
  return 1;
}

int32_t SMK_GLMovie_DrawFrame(GLMovie* movie) {
  if (Player(movie) == nullptr) return 0;
  // Draws the current frame without stepping on, whatever the state, so a paused movie can be
  // repainted.
  DecompressSmackerFrame(movie);
  return 1;
}

int32_t NextSmackerFrame(GLMovie* movie) {
  Smack* smk = Player(movie);
  if (smk == nullptr) return 0;
  // FrameNum counts from 0: a movie of 10 frames stops when FrameNum is 9, since 9 + 1 reaches
  // Frames.
  if ((movie->flags & GLMOVIE_FLAG_LOOP) == 0 && smk->FrameNum + 1 >= smk->Frames) {
    SMK_GLMovie_ChangeStateTo(movie, STOPPED);
    return 0;
  }
  SmackNextFrame(smk);
  // For a movie that was paused or stopped, this step also starts it playing.
  SMK_GLMovie_ChangeStateTo(movie, PLAYING);
  return 1;
}

int32_t DecompressSmackerFrame(GLMovie* movie) {
  tagSMKMovieMedia* media = Media(movie);
  Smack* smk = Player(movie);
  if (smk == nullptr) return 0;
  // Remembered because decoding into the movie's own port switches the active port, and the ways
  // out after that must switch it back.
  Offport* const previous = gpActiveOffport;
  Offport* port = movie->pOffport;
  const bool own = port != nullptr;
  if (own) {
    if (!ActivateOffport(port)) {
      ActivateOffport(previous);
      return 0;
    }
  } else {
    port = gpActiveOffport;
    if (port == nullptr) return 0;
  }
  // Frames are written at the movie's place, or at (0, 0) of its own port, and never outside
  // the port.
  const bool atOrigin = (movie->flags & GLMOVIE_FLAG_OWN_ORIGIN) != 0;
  const uint32_t format = GetSurfaceType(port);
  bool done = false;
  if (port->base != nullptr && port->depth > 0) {
    // The player has to know its target before SmackDoFrame writes the frame.
    SmackToBuffer(smk, atOrigin ? 0 : media->xPos, atOrigin ? 0 : media->yPos, port->rowBytes, port->width,
                  port->height, port->base, format);
    done = SmackDoFrame(smk) == 0;
    if (done && format == SMACK_BUFFER_INDICES) SetMoviePalette(media, smk, port);
  }
  if (own) ActivateOffport(previous);
  if (!done) return 0;

  // With neither the update flag nor an own port, the frame is already in the active port and the
  // loop merely runs through the areas.
  while (SmackToBufferRect(smk, format)) {
    // The player gives a corner and a size, while the RECT needs edges: x 10, y 20, width 30,
    // height 40 become 10, 20, 40, 60.
    RECT r{smk->LastRectx, smk->LastRecty, smk->LastRectx + smk->LastRectw, smk->LastRecty + smk->LastRecth};
    if (movie->flags & GLMOVIE_FLAG_UPDATE_LIST) {
      URAdd(&r, 0);
    } else if (own) {
      RECT onScreen = r;
      // Only the target moves: with the movie at (100, 50), the area 10, 20, 40, 60 lands at 110,
      // 70, 140, 110.
      if (atOrigin) OffsetGLRect(&onScreen, media->xPos, media->yPos);
      OffportToOffportEx(port, &GamelibOffport, &r, &onScreen, nullptr, nullptr, 0);
    }
  }
  return 1;
}
