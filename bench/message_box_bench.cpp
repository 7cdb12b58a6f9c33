// The message box opened over the play port and drawn to the screen, as the game shows it: its
// template, fonts, palette and picture loaded from the stand-in library the build writes, the
// whole screen redrawn through the update rectangles and copied to the display (null backend).
// Target: opened and drawn within 20 ms, at 8 and at 16 bits. Each pass also closes the box.
#include <benchmark/benchmark.h>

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
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/message_box.h"

namespace {

plat::HWND MakeWindow() {
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "BenchPlay";
  if (!plat::RegisterClassExA(&wc)) return 0;
  return plat::CreateWindowExA(0, "BenchPlay", "", 0x80000000u | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
}

void BM_MessageBoxOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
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
  if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) {
    state.SkipWithError("the stand-in library did not open");
    return;
  }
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
  DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  ShutdownGLFont();
  ShutdownKvLibProcessing();
  ShutdownGLDirectDraw();
  plat::CloseBackend();
  if (palette != nullptr) DeallocMPHandle(palette);
}
BENCHMARK(BM_MessageBoxOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
