// A full paint of the play window: the 640 by 480 play port (a DIB section, as the game makes
// it) copied to the screen through the surface window's paint, with the software cursor drawn
// into the port for the copy and erased after it, on the null display at 8 and at 16 bits.
// Reported against target_ms (4 ms per paint); within_target is 1 when the paint stays within
// it. A fixture that cannot be built reports an error.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/resource_library.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/surface_windows.h"
#include "tools/drawn_image.h"
#include "tools/resource_library_writer.h"
#include "support/bench_window.h"

namespace {

constexpr double kTargetMs = 4.0;

// A cursor of one 16 by 24 frame, a triangle of index 250 (in the game palette's colour) with
// the rest left out: 8-bit art drawn the way the asset tool draws the game's own pointer, so the
// 16-bit paint pays for drawing 8-bit art on a deeper port.
bool WriteCursorLibrary(const std::string& path) {
  DrawnImage drawing;
  drawing.setType = kDefaultCursorSet;
  drawing.rate = 100;
  drawing.firstTile = 200;
  const PLANET_RGBQUAD& c = pfinalPal[250];
  drawing.colours['#'] = DrawnColour{false, 250, PaletteColor{c.rgbRed, c.rgbGreen, c.rgbBlue, 0}};
  drawing.colours['.'] = DrawnColour{true, 0, {}};
  for (int y = 0; y < 24; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) row += x <= y ? '#' : '.';
    drawing.rows.push_back(row);
  }
  drawing.frames.emplace_back();
  LibraryContents contents;
  std::string error;
  return AddDrawnImage(drawing, 1, "cursor", &contents, &error) &&
         WriteResourceLibrary(path, contents, kLibraryVersion1_1);
}

void BM_PlayPortPaintWithCursor(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!OpenNullBenchBackend(depth)) {
    state.SkipWithError("the null backend did not open");
    return;
  }
  const std::string library = "/tmp/play_port_bench_" + std::to_string(getpid()) + ".cam";
  plat::HWND mainWnd = 0;
  plat::HWND play = 0;
  MPHandle lib = nullptr;
  const char* failure = nullptr;
  [&] {
    mainWnd = OpenBenchMainWindow("BenchMain", 0);
    // The play window's class, its surface kept beside each window.
    plat::WNDCLASSEXA wc{};
    wc.lpfnWndProc = WinGWndProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "QuonWinG";
    plat::RegisterClassExA(&wc);
    if (mainWnd == 0 || InitGLDirectDraw(mainWnd, 0, 640, 480, depth) != 1) {
      failure = "the display did not start";
      return;
    }
    InitKVBlitter(0);
    SetOffscreenAllocation(5);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = mainWnd;
    GetSysColors();
    SetRGBPalette();
    gpPlayOffport = AllocateOffport2(640, 480, 0);
    if (gpPlayOffport == nullptr) {
      failure = "no play port";
      return;
    }
    play = plat::CreateWindowExA(0, "QuonWinG", "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, 640, 480, mainWnd, 0,
                                 0, nullptr);
    if (play == 0 || WinGWndSize(play, plat::MAKELPARAM(640, 480), gpPlayOffport) != 1) {
      failure = "no play surface";
      return;
    }
    // Something in every pixel: bands of the palette's ramps.
    SetActiveSurface(kPlaySurface);
    for (int y = 0; y < 480; y += 8) ClipRect(0, y, 640, 8, 16 + (y / 8) % 200, 1);
    if (InitKvLibProcessing(4, 1) != 1 || !WriteCursorLibrary(library)) {
      failure = "no cursor library";
      return;
    }
    lib = AddKvLibDesciptor(library.c_str());
    MPHandle image = lib != nullptr ? KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 1, 0, 0)) : nullptr;
    if (image == nullptr) {
      failure = "no cursor image";
      return;
    }
    GLCursorActivate(gpPlayOffport);
    GLSetCursorIMAG(image);
    GLCursorShow(1);
    plat::SetCursorPos(320, 240);
    GLCursorUpdate();
    // One paint first: the port's bands and the cursor must reach the screen.
    plat::InvalidateRect(play, nullptr, false);
    plat::UpdateWindow(play);
    // Compared as far as a 5-6-5 pixel keeps the colour, so both depths check alike; (334, 245)
    // is right of the triangle's edge and shows the port.
    constexpr uint32_t kKept = 0xF8FCF8;
    const uint32_t cursorWanted = (static_cast<uint32_t>(pfinalPal[250].rgbRed) << 16 |
                                   static_cast<uint32_t>(pfinalPal[250].rgbGreen) << 8 | pfinalPal[250].rgbBlue) &
                                  kKept;
    const uint32_t cursorShown = plat::FramebufferPixelRGB(320, 250) & kKept;
    if ((plat::FramebufferPixelRGB(334, 245) & kKept) == cursorWanted) failure = "the cursor covered its left-out pixels";
    if (plat::FramebufferPixelRGB(5, 5) == 0 || cursorShown != cursorWanted) failure = "the paint did not show the port and cursor";
  }();
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    double slowest = 0;
    int paints = 0;
    double total = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      plat::InvalidateRect(play, nullptr, false);
      plat::UpdateWindow(play);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(ms / 1000.0);
      slowest = std::max(slowest, ms);
      total += ms;
      ++paints;
    }
    const double perPaint = paints > 0 ? total / paints : 0;
    state.counters["paint_ms"] = perPaint;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = kTargetMs;
    state.counters["within_target"] = perPaint <= kTargetMs ? 1 : 0;
  }
  ShutdownGLCursor();
  for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
  if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  ShutdownKvLibProcessing();
  ShutdownGLDirectDraw();
  hMainWnd = 0;
  hPalApp = nullptr;
  mainWndHDC = nullptr;
  plat::CloseBackend();
  std::remove(library.c_str());
}
BENCHMARK(BM_PlayPortPaintWithCursor)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
