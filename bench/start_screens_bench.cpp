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
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/null/null_backend.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/rules_setup.h"
#include "screens/screens_services.h"
#include "screens/start_menu.h"

namespace {

constexpr double kTargetMs = 20.0;

enum Screen : int { kBackground, kStartMenu, kNewGameStrip, kRules };

plat::HWND MakeWindow() {
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "BenchIntro";
  if (!plat::RegisterClassExA(&wc)) return 0;
  return plat::CreateWindowExA(0, "BenchIntro", "", 0x80000000u | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
}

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
  plat::DisplayConfig config;
  config.windowed = true;
  config.depth = depth;
  config.virtualClock = true;
  if (!plat::OpenBackend("null", config)) {
    state.SkipWithError("the null backend did not open");
    return;
  }
  const plat::HWND window = MakeWindow();
  if (window == 0 || InitGLDirectDraw(window, 0, 640, 480, depth) != 1) {
    state.SkipWithError("the display did not start");
    plat::CloseBackend();
    return;
  }
  InitKVBlitter(0);
  InitKvLibProcessing(10, 1);
  InitGLFont(40, 40);
  const char* failure = nullptr;
  if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) failure = "the stand-in library did not open";
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  URClear(0);
  SetOffscreenAllocation(8);
  gpPlayOffport = AllocateOffport2(640, 480, depth);
  MPRefHandle palette = nullptr;
  if (depth == 8) {
    palette = CreateKVPalette(256, 0);
    auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
    for (int i = 0; i < 256; ++i)
      KVPaletteEntries(p)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
    LockMPHandle(palette, 0);
    SetMPRefHandleCount(palette, 3);
    SetOffportPalette(gpPlayOffport, palette);
    SetOffportPalette(&GamelibOffport, palette);
  }
  InitKVBlitter(depth);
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
    double total = 0, slowest = 0;
    int passes = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!OpenAndDraw(screen)) {
        state.SkipWithError("the screen did not open again");
        break;
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(gpPlayOffport->base);
      Close(screen);
      total += ms;
      slowest = std::max(slowest, ms);
      ++passes;
    }
    const double mean = passes > 0 ? total / passes : 0;
    state.counters["open_draw_ms"] = mean;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = kTargetMs;
    state.counters["within_target"] = mean <= kTargetMs ? 1 : 0;
  }
  if (screen != kBackground) CloseGameStartBG();
  hIntroWnd = 0;
  curDialog = DLG_NONE;
  DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  ShutdownGLFont();
  ShutdownKvLibProcessing();
  ShutdownGLDirectDraw();
  plat::CloseBackend();
  if (palette != nullptr) DeallocMPHandle(palette);
}
BENCHMARK(BM_StartScreenOpenedAndDrawn)
    ->ArgNames({"depth", "screen"})
    ->ArgsProduct({{8, 16}, {kBackground, kStartMenu, kNewGameStrip, kRules}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
