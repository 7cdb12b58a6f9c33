// The message box opened over the play port and drawn to the screen, as the game shows it: its
// template, fonts, palette and picture loaded from the stand-in library the build writes, the
// whole screen redrawn through the update rectangles and copied to the display (null backend).
// Target: opened and drawn within 20 ms, at 8 and at 16 bits. Each pass also closes the box.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "support/screen_bench_display.h"
#include "screens/message_box.h"

namespace {

void BM_MessageBoxOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchPlay")) {
    state.SkipWithError(failure);
    return;
  }
  const plat::HWND window = display.window();
  hWorldMap = window;
  curDialog = DLG_SETTLEMENT;
  for (auto _ : state) {
    if (InitMessage(MB_TYPE_OK_CANCEL_ASK, "Exit Game", "Are you sure you want to exit Kestrane 2?", nullptr, 4) != 1) {
      state.SkipWithError("the box did not open");
      break;
    }
    DrawMessage();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseMessage();
  }
  hWorldMap = 0;
  display.Close();
}
BENCHMARK(BM_MessageBoxOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
