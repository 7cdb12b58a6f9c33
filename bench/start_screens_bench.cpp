// The screens before a game, each opened and drawn as the game shows them: the start background,
// the start menu over it, the new-game strip over it and the rules screen over it, with their
// templates, fonts, palettes and the title picture loaded from the stand-in library the build
// writes, the whole screen redrawn through the update rectangles and copied to the display (null
// backend). Target: each opened and drawn within 20 ms (target_ms), at 8 and at 16 bits;
// within_target is 1 when the mean pass stays within it. Each pass also closes what it opened.
// A screen that does not open, or draws nothing, is an error, and the program then exits
// non-zero.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "platform/null/null_backend.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "support/screen_bench_display.h"
#include "support/screen_pass_times.h"
#include "screens/rules_setup.h"
#include "screens/screens_services.h"
#include "screens/start_menu.h"

namespace {

constexpr double kTargetMs = 20.0;

enum Screen : int { kBackground, kStartMenu, kNewGameStrip, kRules };

// Opens the screen (over the background unless it is the background) and draws it; false when
// it does not open.
bool OpenAndDraw(Screen screen) {
  if (screen == kBackground) {
    if (InitGameStartBG() != 1) return false;
    DrawGameStartBG();
    return true;
  }
  int opened = 0;
  switch (screen) {
    case kStartMenu: opened = InitGameStart(); break;
    case kNewGameStrip: opened = InitGameStartSub(DLG_GAMESTART_NEW); break;
    case kRules: opened = InitSetup(); break;
    default: break;
  }
  if (opened != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void Close(Screen screen) {
  switch (screen) {
    case kBackground: CloseGameStartBG(); break;
    case kStartMenu: CloseGameStart(); break;
    case kNewGameStrip: CloseGameStartSub(); break;
    case kRules: CloseSetup(); break;
  }
}

void BM_StartScreenOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const auto screen = static_cast<Screen>(state.range(1));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchIntro");
  const plat::HWND window = display.window();
  hIntroWnd = window;
  curDialog = DLG_NONE;
  // The screens the measured one stands over, and a first draw that must change what the display
  // shows.
  if (failure == nullptr && screen != kBackground && !OpenAndDraw(kBackground)) failure = "the background did not open";
  if (failure == nullptr) {
    const uint64_t under = plat::null::FramebufferHash();
    if (!OpenAndDraw(screen)) {
      failure = "the screen did not open";
    } else if (plat::null::FramebufferHash() == under) {
      failure = "the screen drew nothing";
    }
    Close(screen);
  }
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    TimeScreenOpenings(
        state, [&] { return OpenAndDraw(screen); }, [&] { Close(screen); }, "the screen did not open again", kTargetMs);
  }
  if (screen != kBackground) CloseGameStartBG();
  hIntroWnd = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_StartScreenOpenedAndDrawn)
    ->ArgNames({"depth", "screen"})
    ->ArgsProduct({{8, 16}, {kBackground, kStartMenu, kNewGameStrip, kRules}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
