// Treats the input as a movie file: opens it from memory through movie type 3, places it by the
// input's first bytes partly outside a small port of 8 or 16 bits, plays it (looping or not,
// changes to the update list or not) on a clock that moves only when told, with its sound
// going to the null output, and draws a few frames. Whatever the input, nothing is written
// outside the port and the movie closes cleanly.
#include <cstdint>
#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "fuzz_common.h"

namespace {

constexpr int kPortW = 24;
constexpr int kPortH = 16;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartNullSound();
  SetOffscreenAllocation(8);
  InitGLMovie();
  SMK_InitGLMovie();
  URSetMax(0, 0, kPortW, kPortH);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 262144) return 0;
  StartOnce();
  const BReadStreamDesc desc{BREAD_MEMORY, data, static_cast<int32_t>(size)};
  GLMovie* movie = GLMovie_Open(&desc, BREAD_DESCRIPTOR, SMK_MOVIE_TYPE, 0, 0);
  if (movie == nullptr) return 0;
  Check(movie->state == STOPPED && movie->frameCount > 0);
  Check(movie->width > 0 && movie->width <= static_cast<int32_t>(kSmackMaxSide) && movie->height > 0 &&
        movie->height <= static_cast<int32_t>(kSmackMaxSide));
  const uint8_t knobs = size > 8 ? data[size - 1] : 0;
  // A port of each input's own, so that the palette a movie leaves on it goes with it.
  Offport* port = AllocateOffport2(kPortW, kPortH, (knobs & 1) ? 16 : 8);
  Check(port != nullptr);
  movie->pOffport = (knobs & 2) ? port : nullptr;
  ActivateOffport(port);
  movie->flags = (knobs >> 2) & (GLMOVIE_FLAG_UPDATE_LIST | GLMOVIE_FLAG_OWN_ORIGIN);
  movie->Position(movie, static_cast<int8_t>(size > 9 ? data[size - 2] : 0) % 40,
                  static_cast<int8_t>(size > 10 ? data[size - 3] : 0) % 30, -1, -1);
  Check(movie->Play(movie, (knobs >> 4) & 1) == 1);
  URClear(0);
  for (int i = 0; i < 10 && movie->state == PLAYING; ++i) {
    movie->Poll(movie);
    plat::AdvanceVirtualClock(70);
    if (i == 5) movie->DrawFrame(movie);
  }
  for (int i = 0; i < URCount(0); ++i) {
    RECT r;
    URGetRect(i, 0, &r);
    Check(r.left >= 0 && r.top >= 0 && r.right <= kPortW && r.bottom <= kPortH);
  }
  movie->Pause(movie);
  movie->Play(movie, 0);
  movie->Poll(movie);
  ActivateOffport(nullptr);
  Check(movie->Close(movie) == 1);
  DisposeOffport2(port);
  return 0;
}
