// The intro video's start: from StartVideo of id 0xFFFFFFFF ("INT1") to its first frame decoded
// and on the screen, for a 640 by 480 movie of 40 frames in a resource library, on the null
// display at 8 and at 16 bits. Each iteration loads the movie from the library anew, so the
// time includes opening it. Reported against target_ms (20 ms); within_target is 1 when every
// start stays within it. A fixture that cannot be built reports an error.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/movie_player.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "presentation/videos.h"
#include "tools/art_writers.h"
#include "tools/movie_writer.h"
#include "tools/resource_library_writer.h"
#include "support/bench_window.h"

namespace {

constexpr double kTargetMs = 20.0;

// A field with a ground strip and two shapes moving across it, as an intro might open.
bool WriteIntroLibrary(const std::string& path) {
  MovieRecipe r;
  r.width = 640;
  r.height = 480;
  r.rate = 15;
  r.frames = 40;
  r.background = 1;
  r.palette[1] = 0x102040;
  r.palette[2] = 0xC0A060;
  r.palette[3] = 0xF07030;
  r.palette[4] = 0x80C0F0;
  r.shapes = {MovieShape{2, 0, 400, 640, 80, 0, 0}, MovieShape{3, 20, 40, 120, 90, 9, 4},
              MovieShape{4, 500, 300, 60, 60, -7, -3}};
  std::vector<uint8_t> movie, pict;
  std::string why;
  if (!BuildMovie(r, &movie, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
  }
  BuildPictureResource(PICT_MOVIE, movie, &pict);
  LibraryContents contents;
  AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{FourCharCode("INT1"), "INT1", pict});
  return WriteResourceLibrary(path, contents, kLibraryVersion1_1);
}

void BM_IntroVideoToFirstFrame(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!OpenNullBenchBackend(depth)) {
    state.SkipWithError("the null backend did not open");
    return;
  }
  const std::string library = "/tmp/video_bench_" + std::to_string(getpid()) + ".cam";
  plat::HWND mainWnd = 0;
  const char* failure = nullptr;
  [&] {
    mainWnd = OpenBenchMainWindow("BenchMain", 0);
    if (mainWnd == 0 || InitGLDirectDraw(mainWnd, 0, 640, 480, depth) != 1) {
      failure = "the display did not start";
      return;
    }
    InitKVBlitter(0);
    SetOffscreenAllocation(5);
    gpPlayOffport = AllocateOffport2(640, 480, 0);
    if (gpPlayOffport == nullptr) {
      failure = "no play port";
      return;
    }
    // In the order start-up takes: the library manager, then the pictures' translator.
    if (InitKvLibProcessing(4, 1) != 1) {
      failure = "no library manager";
      return;
    }
    InitGLPict(0);
    InitGLMovie();
    SMK_InitGLMovie();
    if (!WriteIntroLibrary(library) ||
        AddKvLibDesciptor(library.c_str()) == nullptr) {
      failure = "no movie library";
      return;
    }
    videoOn = 1;
    // Once before timing: the movie must start and show its first frame.
    if (!StartVideo(kIntroVideoID, 0, 0, 0, nullptr)) {
      failure = "INT1 did not start";
      return;
    }
    ServiceVideo();
    const auto* movie = sgVideo != nullptr ? static_cast<GLMovie*>(sgVideo->fileData) : nullptr;
    const auto* media = movie != nullptr ? static_cast<const tagSMKMovieMedia*>(movie->pData) : nullptr;
    if (media == nullptr || media->pSMK->FrameNum != 1) failure = "the first frame was not decoded";
    EndVideo();
  }();
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    double slowest = 0;
    double total = 0;
    int starts = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      StartVideo(kIntroVideoID, 0, 0, 0, nullptr);
      ServiceVideo();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(ms / 1000.0);
      slowest = std::max(slowest, ms);
      total += ms;
      ++starts;
      state.PauseTiming();
      EndVideo();
      state.ResumeTiming();
    }
    const double perStart = starts > 0 ? total / starts : 0;
    state.counters["first_frame_ms"] = perStart;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = kTargetMs;
    state.counters["within_target"] = slowest <= kTargetMs ? 1 : 0;
  }
  EndVideo();
  if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  ShutdownKvLibProcessing();
  ShutdownGLMovie();
  ShutdownGLDirectDraw();
  plat::CloseBackend();
  std::remove(library.c_str());
}
BENCHMARK(BM_IntroVideoToFirstFrame)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
