// The screens' moving parts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "tools/movie_writer.h"

namespace {

// --- movies -------------------------------------------------------------------------------------

// A full-screen frame of a movie decoded into a 16-bit (5-6-5) port of its own: twelve large
// shapes crossing the picture several pixels a frame, a whole new picture every 12 frames, the
// movie looping through its 60 frames. Target: within 3 ms a frame.
MovieRecipe FullScreenRecipe() {
  MovieRecipe r;
  r.width = 640;
  r.height = 480;
  r.frames = 60;
  r.background = 1;
  for (uint32_t i = 0; i < 256; ++i) r.palette[i] = (i * 97 % 256) << 16 | (i * 57 % 256) << 8 | (255 - i);
  for (int i = 0; i < 12; ++i)
    r.shapes.push_back(MovieShape{static_cast<uint8_t>(10 + 17 * i), 40 * i, 30 * i, 100 + 10 * i, 80, 6 + i % 5,
                                  (i % 3) * 4 - 4});
  return r;
}

void BM_MovieFrameTo16Bits(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!BuildMovie(FullScreenRecipe(), &bytes, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Ports in memory at the display's 5-6-5 format.
  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  glRedMask = 0xF800;
  glGreenMask = 0x07E0;
  glBlueMask = 0x001F;
  SetOffscreenAllocation(8);
  InitGLMovie();
  SMK_InitGLMovie();
  const BReadStreamDesc desc{BREAD_MEMORY, bytes.data(), static_cast<int32_t>(bytes.size())};
  GLMovie* movie = GLMovie_Open(&desc, BREAD_DESCRIPTOR, SMK_MOVIE_TYPE, 0, 0);
  Offport* port = movie != nullptr ? AllocateOffport2(movie->width, movie->height, 16) : nullptr;
  if (port == nullptr) {
    state.SkipWithError("the movie did not open");
    return;
  }
  movie->pOffport = port;
  movie->flags = GLMOVIE_FLAG_LOOP;
  for (auto _ : state) {
    movie->DrawFrame(movie);
    NextSmackerFrame(movie);
  }
  movie->Close(movie);
  DisposeOffport2(port);
  ShutdownGLMovie();
}
BENCHMARK(BM_MovieFrameTo16Bits)->Unit(benchmark::kMillisecond);

}  // namespace
