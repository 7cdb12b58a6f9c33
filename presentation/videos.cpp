#include "presentation/videos.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/state_reset.h"
#include "presentation/dialog_drawing.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/main_window.h"
#include "presentation/presentation_services.h"
#include "presentation/sound_call_hooks.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "screens/event_log.h"

KVPict* sgVideo = nullptr;
int32_t autoEndSmack = 0;
void* hSmackerLib = nullptr;
int32_t fullScreenVideoMode = 0;
int32_t loopVideos = 0;
plat::HWND stillRaceWnd[kStillRaceSlots] = {};
plat::HWND stillRacePar[kStillRaceSlots] = {};
int32_t videoPaletteFirst = 0;
int32_t videoPaletteCount = 0;

namespace {

constexpr uint32_t Code(const char (&c)[5]) { return KVLibCode(c[0], c[1], c[2], c[3]); }

constexpr uint32_t kIntroVideoCode = Code("INT1");
constexpr int kSubtitleFont = 0;
constexpr int kSubtitleColour = 255;
constexpr int kSubtitleBottomMargin = 24;
constexpr int kStillRaceWindowId = 455;
constexpr int kSurfaceNumberLong = 12;
constexpr int kFrameColour = 255;
// The full-screen loops wait this long for input when none is queued.
constexpr uint32_t kIdleMs = 5;
// A race picture is never larger than the screen.
constexpr int kLargestRacePicture = 640 * 480;

// The narrator's colours: a warm skin ramp (32 entries) under a cool shade ramp (32 entries).
constexpr NarratorColour NarratorEntry(int i) {
  if (i < 32) {
    return NarratorColour{static_cast<uint8_t>(40 + i * 6), static_cast<uint8_t>(24 + i * 5),
                          static_cast<uint8_t>(16 + i * 4)};
  }
  const int k = i - 32;
  return NarratorColour{static_cast<uint8_t>(16 + k * 3), static_cast<uint8_t>(24 + k * 5),
                        static_cast<uint8_t>(48 + k * 6)};
}

template <size_t... I>
constexpr std::array<NarratorColour, sizeof...(I)> NarratorTable(std::index_sequence<I...>) {
  return {NarratorEntry(static_cast<int>(I))...};
}

GLMovie* MovieOf(KVPict* pict) {
  if (pict == nullptr || (pict->offport.info & OFFPORT_INFO_PICTURE) == 0 || (pict->info & 1) == 0) {
    return nullptr;
  }
  return static_cast<GLMovie*>(pict->fileData);
}

// Where a picture of w by h goes in the play port: centred (halves toward zero) or at (0, 0).
void Place(int w, int h, int position, int* x, int* y) {
  *x = position ? 0 : (gpPlayOffport->width - w) / 2;
  *y = position ? 0 : (gpPlayOffport->height - h) / 2;
}

// Copies all of `source` into the play port at (x, y), cut to the play port on every side.
void CopyIntoPlayPort(Offport* source, int x, int y) {
  if (source == nullptr || gpPlayOffport == nullptr || source->depth <= 0) return;
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + source->width, gpPlayOffport->width);
  const int bottom = std::min(y + source->height, gpPlayOffport->height);
  if (right <= left || bottom <= top) return;
  const RECT from{left - x, top - y, right - x, bottom - y};
  const RECT to{left, top, right, bottom};
  const RECT sourceClip{0, 0, source->width, source->height};
  const RECT playClip{0, 0, gpPlayOffport->width, gpPlayOffport->height};
  OffportToOffportEx(source, gpPlayOffport, &from, &to, &sourceClip, &playClip, 0);
}

void ClearPlayPort() {
  PushActiveOffport(gpPlayOffport);
  DRect(0, 0, gpPlayOffport->width, gpPlayOffport->height, 0);
  PopActiveOffport();
}

// The subtitle in font 0, white, centred across the picture with its line's top 24 pixels and
// a line above the picture's bottom; of a picture larger than the play port, across and above
// the part the port shows.
void DrawSubtitle(const char* text, int x, int y, int w, int h) {
  SetFont(kSubtitleFont);
  const int lineHeight = tallestChar;
  const int left = std::max(x, 0);
  const int right = std::min(x + w, gpPlayOffport->width);
  const int bottom = std::min(y + h, gpPlayOffport->height);
  PushActiveOffport(gpPlayOffport);
  CenteredTextOut(left, bottom - kSubtitleBottomMargin - lineHeight, right - left, lineHeight, text,
                  kSubtitleColour);
  PopActiveOffport();
}

// The movie's place in the play port, as StartVideo set it, and the frame last copied there.
int movieX = 0;
int movieY = 0;
int32_t shownFrame = -1;

// The number of frames the movie has decoded so far (its player's next frame); -1 for a movie
// of another kind.
int32_t FrameShown(GLMovie* movie) {
  if (movie->type != SMK_MOVIE_TYPE || movie->pData == nullptr) return -1;
  const Smack* player = static_cast<const tagSMKMovieMedia*>(movie->pData)->pSMK;
  return player != nullptr ? static_cast<int32_t>(player->FrameNum) : -1;
}

// The full-screen wait: one message handled, or a short idle when none is queued.
void PumpOnce() {
  if (plat::QueuedMessageCount() == 0) plat::SleepMs(kIdleMs);
  CheckMessages();
}

}  // namespace

const std::array<NarratorColour, kNarratorColours> kNarratorPalette =
    NarratorTable(std::make_index_sequence<kNarratorColours>());

int StartVideo(uint32_t id, int position, int /*frame*/, int autoEnd, const char* subTitle) {
  if (!videoOn || isMinimized || NarratorVideoPlaying()) return 0;
  if (gpPlayOffport == nullptr) return 0;
  autoEndSmack = autoEnd;
  EndVideo();
  const uint32_t resource = id == kIntroVideoID ? kIntroVideoCode : id;
  auto* pict = static_cast<KVPict*>(GetKvLibDataHandleEx(
      nullptr, PICT_TYPE_CODE, static_cast<intptr_t>(resource), KVLIB_ID_VALUE, KVLIB_ADD_REF));
  if (pict == nullptr) return 0;
  sgVideo = pict;
  ClearPlayPort();
  if (GLMovie* movie = MovieOf(pict)) {
    movie->Play(movie, 0);
    movie->flags |= GLMOVIE_FLAG_OWN_ORIGIN;
    Place(movie->width, movie->height, position, &movieX, &movieY);
    movie->Position(movie, movieX, movieY, -1, -1);
    shownFrame = FrameShown(movie);
    return 1;
  }
  int x = 0, y = 0;
  Place(pict->offport.width, pict->offport.height, position, &x, &y);
  CopyIntoPlayPort(&pict->offport, x, y);
  if (subTitle != nullptr) {
    DrawSubtitle(subTitle, x, y, pict->offport.width, pict->offport.height);
  }
  if (hMainWnd != 0) plat::InvalidateRect(hMainWnd, nullptr, false);
  return 1;
}

void EndVideo() {
  if (sgVideo == nullptr) return;
  KVPict* video = sgVideo;
  sgVideo = nullptr;
  if (MovieOf(video) != nullptr) CopyIntoPlayPort(&video->offport, movieX, movieY);
  DisposeKvLibDataHandleEx(video, 1);
}

void ServiceVideo() {
  GLMovie* movie = MovieOf(sgVideo);
  if (movie == nullptr) return;
  const int playing = movie->Poll(movie);
  // Each new frame also goes into the play port, which the windows over it paint from.
  const int32_t frame = FrameShown(movie);
  if (frame != shownFrame) {
    shownFrame = frame;
    CopyIntoPlayPort(&sgVideo->offport, movieX, movieY);
    if (hMainWnd != 0) plat::InvalidateRect(hMainWnd, nullptr, false);
  }
  if (!playing && autoEndSmack) EndVideo();
}

int VideoPlaying() { return sgVideo != nullptr ? 1 : 0; }

int PlayFullScreenVideo(uint32_t id, int border, const char* subTitle) {
  // A test's stand-in answer counts as played: it stands for a video the data lacks.
  const int told = gameHooks.fullScreenVideo ? gameHooks.fullScreenVideo(id) : 0;
  fullScreenVideoMode = 1;
  if (!StartVideo(id, 0, border, 1, subTitle)) {
    fullScreenVideoMode = 0;
    return told ? 1 : 0;
  }
  // After the service that ends the movie one more message is handled, so a press that came
  // with its end goes with it and does not dismiss what follows.
  while (!sessionDone && fullScreenVideoMode) {
    if (sgVideo == nullptr) break;
    ServiceVideo();
    PumpOnce();
  }
  fullScreenVideoMode = 0;
  return 1;
}

void PlayStillPic(uint32_t id, int timeLimit, const char* text) {
  if (gameHooks.stillPicture) gameHooks.stillPicture(id, timeLimit, text);
  if (!StartVideo(id, 0, 0, 1, text)) return;
  const uint32_t start = plat::GetTickCount();
  fullScreenVideoMode = 1;
  while (!sessionDone && fullScreenVideoMode) {
    if (timeLimit != -1 && plat::GetTickCount() - start >= static_cast<uint32_t>(timeLimit)) break;
    PumpOnce();
  }
  fullScreenVideoMode = 0;
}

uint32_t FinalVideoID(int eventCode) {
  switch (eventCode) {
    case E_WE_LOSE_MILITARY:
    case E_WE_LOSE_CITIES:
    case E_SHRINE_LOSS:
    case E_WE_LOSE_SHRINES:
      return Code("GDEF");
    case E_WE_WON:
    case E_ALLIANCE_WON:
    case E_WE_WON_SHRINES:
      return Code("GVIC");
    default:
      // The campaign's time limits, objectives and failures.
      return eventCode >= E_HUMAN_TIME_LIMIT && eventCode <= E_FAILED_ESTABLISH_PACT ? Code("CDEF") : 0;
  }
}

int PlayFinalVideo(int eventCode) {
  const uint32_t id = FinalVideoID(eventCode);
  DoClearEventLog();
  if (id == 0) return 0;
  return PlayFullScreenVideo(id, 0, "");
}

void LoadSmackerDLL() {
  // The platform is read as ever; the movie player is built in, so nothing is loaded.
  GetPlatformString();
  hSmackerLib = nullptr;
}

void FreeSmackerDLL() { hSmackerLib = nullptr; }

int NarratorVideoPlaying() { return narratorVideo != -1 ? 1 : 0; }

int IsVideoPlaying() { return (NarratorVideoPlaying() || sgVideo != nullptr) ? 1 : 0; }

void EndNarrator() {
  if (soundCallHooks.endNarrator) soundCallHooks.endNarrator();
}

void RedrawVideo() {}

int NullSmacker() { return 0; }

int StartVideoInWindow(plat::HWND, uint32_t) { return 0; }

void SetVideoPaletteParams(int first, int count) {
  videoPaletteFirst = first;
  videoPaletteCount = count;
}

void ShowStillRacePict(plat::HWND hwnd, int x, int y, int race, int big) {
  for (int i = 0; i < kStillRaceSlots; ++i) {
    if (stillRacePar[i] != 0 && plat::GetDlgItem(stillRacePar[i], kStillRaceWindowId) == 0) {
      stillRaceWnd[i] = 0;
      stillRacePar[i] = 0;
    }
  }
  if (race < 0 || race >= kNumRaces) return;
  const objcel* cels = big ? racePicLarge_cels : racePicSmall_cels;
  int w = 0, h = 0;
  int32_t offset = 0;
  if (cels == nullptr || !GetObjcelFrame(cels, race, &w, &h, &offset)) return;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kLargestRacePicture) return;
  for (int i = 0; i < kNarratorColours; ++i) {
    pfinalPal[kNarratorFirstColour + i] =
        PLANET_RGBQUAD{kNarratorPalette[i].blue, kNarratorPalette[i].green, kNarratorPalette[i].red, 0};
  }
  SetRGBPalette();
  int slot = -1;
  for (int i = 0; i < kStillRaceSlots && slot < 0; ++i) {
    if (stillRacePar[i] == hwnd) slot = i;
  }
  for (int i = 0; i < kStillRaceSlots && slot < 0; ++i) {
    if (stillRacePar[i] == 0) slot = i;
  }
  if (slot < 0) return;
  if (stillRaceWnd[slot] == 0 || !plat::IsWindow(stillRaceWnd[slot])) {
    stillRaceWnd[slot] = plat::CreateWindowExA(0, "QuonWinG", "", plat::WS_CHILD | plat::WS_VISIBLE,
                                               x, y, w, h, hwnd, kStillRaceWindowId, 0, nullptr);
    if (stillRaceWnd[slot] == 0) return;
  }
  stillRacePar[slot] = hwnd;
  const plat::HWND window = stillRaceWnd[slot];
  plat::MoveWindow(window, x, y, w, h, false);
  const int surface = static_cast<int>(plat::GetWindowLongA(window, kSurfaceNumberLong));
  if (surface != 0) SetActiveSurface(surface);
  if (big) {
    DragDropCancel();
    // The pixels come from the sprite file; a record reaching past the file's end is not drawn.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    char spriteFile[GL_MAX_PATH];
    PDataFilePath(kSpriteFileName, spriteFile);
    if (LoadData(spriteFile, pixels.data(), offset, w * h, w * h)) {
      ClipBlit(pixels.data(), 0, 0, w, h, w, 1);
      ClipHollowRect(0, 0, w, h, kFrameColour, 0);
    }
  }
  // A small picture is drawn as the help browser draws its records, which is not at all: the
  // window stands empty.
  plat::InvalidateRect(window, nullptr, false);
  SetActiveSurface(kPlaySurface);
}

KESTRANE_STATE_RESET(kResetState, [] {
  // A loaded video belongs to a library that the reset closes: it is only forgotten.
  sgVideo = nullptr;
  autoEndSmack = 0;
  hSmackerLib = nullptr;
  fullScreenVideoMode = 0;
  loopVideos = 0;
  for (int i = 0; i < kStillRaceSlots; ++i) {
    stillRaceWnd[i] = 0;
    stillRacePar[i] = 0;
  }
  videoPaletteFirst = 0;
  videoPaletteCount = 0;
  movieX = 0;
  movieY = 0;
  shownFrame = -1;
});
