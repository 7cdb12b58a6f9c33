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
#include "tools/art_writers.h"
#include "tools/resource_library_writer.h"

namespace {

constexpr double kTargetMs = 4.0;

// A cursor of one 16 by 24 frame, a triangle of index 250 (8 bits) or white (16 bits) in the
// port's own depth.
constexpr uint16_t kCursorWhite = 0xFFFF;
bool WriteCursorLibrary(const std::string& path, int depth) {
  ImageSpec spec;
  ImageSetSpec set;
  set.setType = kDefaultCursorSet;
  set.animBaseRate = 100;
  ImageFrameListSpec fl;
  fl.parts = 1;
  fl.frames = 1;
  fl.frameList.push_back(ImageFrameSpec{0, 0, 200});
  std::vector<uint16_t> pixels(16 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y * 16 + x)] = x <= y ? (depth == 8 ? static_cast<uint16_t>(250) : kCursorWhite) : 0xFF;
  TileImage image{16, 24, depth / 8, true, pixels};
  std::vector<uint8_t> tile;
  if (!BuildTile(image, TileSpec{}, &tile)) return false;
  set.lists.push_back(fl);
  spec.sets.push_back(set);
  std::vector<uint8_t> img;
  if (!BuildImage(spec, 2, &img)) return false;
  LibraryContents contents{{{IMAG_TYPE_CODE, 0, {{1, "cursor", img}}}, {TILE_TYPE_CODE, 0, {{200, "c0", tile}}}}};
  return WriteResourceLibrary(path, contents, kLibraryVersion1_1);
}

void BM_PlayPortPaintWithCursor(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  plat::DisplayConfig config;
  config.depth = depth;
  config.windowed = true;
  config.virtualClock = true;
  if (!plat::OpenBackend("null", config)) {
    state.SkipWithError("the null backend did not open");
    return;
  }
  const std::string library = "/tmp/play_port_bench_" + std::to_string(getpid()) + ".cam";
  plat::HWND mainWnd = 0;
  plat::HWND play = 0;
  MPHandle lib = nullptr;
  const char* failure = nullptr;
  [&] {
    plat::WNDCLASSEXA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "BenchMain";
    plat::RegisterClassExA(&wc);
    wc.lpfnWndProc = WinGWndProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "QuonWinG";
    plat::RegisterClassExA(&wc);
    mainWnd = plat::CreateWindowExA(0, "BenchMain", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                                    nullptr);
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
    if (InitKvLibProcessing(4, 1) != 1 || !WriteCursorLibrary(library, depth)) {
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
    const uint32_t cursorShown = plat::FramebufferPixelRGB(320, 250);
    const uint32_t cursorWanted = depth == 8 ? (static_cast<uint32_t>(pfinalPal[250].rgbRed) << 16 |
                                                static_cast<uint32_t>(pfinalPal[250].rgbGreen) << 8 | pfinalPal[250].rgbBlue)
                                             : 0xFFFFFFu;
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
