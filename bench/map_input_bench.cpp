// Input on the world map over the largest game the tables hold (40 by 40 tiles, 111 territories,
// every building and unit record in use), drawn into the 16-bit play port on the null backend:
// one step of a 40 by 20 picture drag (the play window's mouse move: the picture put back, moved,
// the pixels under it saved and the picture drawn), and a press on an own unit stack (the marker found among 560 units and its
// drag started), and a press that moves the active territory with its redraws (no target of its
// own). Targets: kDragStepTargetMs and kPressTargetMs. A game or display that cannot be
// built, a drag that does not start, a picture that is not drawn, or a press that finds no
// marker, fails the run.
// Also the scenario editor's territory-types dialog opened over the largest planet: made from its
// template, its 320 by 320 picture built and drawn in the territories' terrain, painted, and
// closed (kTerritoryTypesOpenTargetMs); a picture of another size or none fails the run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "largest_game.h"
#include "platform/dialogs.h"
#include "presentation/dialog_drawing.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/surface_windows.h"
#include "presentation/text_output.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "screens/editor_dialogs.h"
#include "screens/screens_services.h"
#include "support/largest_map_display.h"
#include "support/screen_bench_display.h"

namespace {

constexpr double kDragStepTargetMs = 1.0;
constexpr double kPressTargetMs = 1.0;
constexpr double kTerritoryTypesOpenTargetMs = 20.0;

// The largest game on the flat map, drawn once into surface 1 of a 16-bit display.
const char* OpenLargestMap(ScreenBenchDisplay& display, const char* windowClass) {
  BuildLargestMapGame();
  if (const char* failure = OpenLargestMapDisplay(display, windowClass)) return failure;
  hWorldMap = display.window();
  worldMapMode = 0;
  resourcesVisible = 0;
  InitWorldView(0);
  scrollLeft = scrollTop = 0;
  territory[activeTerritory = 1].flags |= TER_FLAG_SELECTED;
  DrawWorld();
  return nullptr;
}

void CloseLargestMap() {
  DragDropCancel();
  hWorldMap = 0;
  DestroyWinGSurface(kPlaySurface);
}

// The 16-bit pixels of a rectangle of the play surface.
std::vector<uint16_t> Pixels(int left, int top, int w, int h) {
  const SURFACE& s = dib[kPlaySurface];
  std::vector<uint16_t> v;
  for (int y = top; y < top + h; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(s.pixels + y * s.nextLine);
    v.insert(v.end(), row + left, row + left + w);
  }
  return v;
}

void BM_DragStep40x20(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenLargestMap(display, "BenchDragStep")) {
    state.SkipWithError(failure);
    return;
  }
  constexpr int kW = 40, kH = 20;
  // A picture of the palette's brightest colour (not transparent), which the map does not hide.
  int bright = 1;
  for (int i = 1; i < 255; ++i) {
    const auto sum = [](const PLANET_RGBQUAD& c) { return c.rgbRed + c.rgbGreen + c.rgbBlue; };
    if (sum(pfinalPal[i]) > sum(pfinalPal[bright])) bright = i;
  }
  std::vector<uint8_t> picture(kW * kH, static_cast<uint8_t>(bright));
  const std::vector<uint16_t> before = Pixels(300 - kW / 2, 200 - kH / 2, kW, kH);
  if (DragDropBegin(hWorldMap, picture.data(), 100, 100, kW, kH, 0, [](int, int) {}) != 1) {
    state.SkipWithError("the drag did not start");
    CloseLargestMap();
    return;
  }
  int step = 0;
  for (auto _ : state) {
    // Back and forth across the map, so every step puts back, saves and draws a new place.
    const int x = (step & 1) != 0 ? 100 : 300;
    const int y = (step & 1) != 0 ? 100 : 200;
    ++step;
    // The play window's mouse move: cursor, surface 1 with the whole screen as clip, the step.
    BackWndMouseMove(plat::MAKELPARAM(x, y), 0);
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  BackWndMouseMove(plat::MAKELPARAM(300, 200), 0);
  if (DragDropActive() == 0) state.SkipWithError("the drag ended");
  if (Pixels(300 - kW / 2, 200 - kH / 2, kW, kH) == before) state.SkipWithError("the picture was not drawn");
  state.counters["target_ms"] = kDragStepTargetMs;
  CloseLargestMap();
}
BENCHMARK(BM_DragStep40x20)->Unit(benchmark::kMillisecond);

// A press on seat 0's troopers in the active territory: the marker found among every unit of the
// game and the stack's drag started (then dropped again for the next press).
void BM_PressOnAStack(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenLargestMap(display, "BenchPress")) {
    state.SkipWithError(failure);
    return;
  }
  // Territory 1 holds a trooper of seat 0; its markers stand from its first tile on.
  territory[1].milBaseTile = 0;
  constexpr int kX = 8, kY = 20;  // the lower half of spot 0: the trooper stack
  for (auto _ : state) {
    MouseDownOnWorldMap(kX, kY, kX, kY, plat::MK_LBUTTON);
    if (DragDropActive() == 0) {
      state.SkipWithError("the press started no drag");
      break;
    }
    state.PauseTiming();
    DragDropCancel();
    state.ResumeTiming();
  }
  if (armyStackDrag != 1 || armySourceTer != 1) state.SkipWithError("the press found no trooper stack");
  state.counters["target_ms"] = kPressTargetMs;
  CloseLargestMap();
}
BENCHMARK(BM_PressOnAStack)->Unit(benchmark::kMillisecond);

// A press that moves the active territory, back and forth between territory 1 and another one on
// the map area: the press with the redraws it brings (the map, the satellite map and the panel's
// figures). Measured beside the press above, without a target of its own: the views' drawing
// has its targets in map_bench.
void BM_PressMovingTheActiveTerritory(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenLargestMap(display, "BenchPressActive")) {
    state.SkipWithError(failure);
    return;
  }
  // A tile of another territory among the 20 by 10 tiles in view.
  int ox = -1, oy = -1;
  for (int y = 0; y < 10 && ox < 0; ++y)
    for (int x = 0; x < 20 && ox < 0; ++x)
      if (TileOwner(x, y) > 1) {
        ox = x;
        oy = y;
      }
  if (ox < 0 || TileOwner(0, 0) != 1) {
    state.SkipWithError("no second territory in view");
    CloseLargestMap();
    return;
  }
  int step = 0;
  for (auto _ : state) {
    const int x = (step & 1) != 0 ? 8 : ox * 32 + 8;
    const int y = (step & 1) != 0 ? 8 : oy * 32 + 8;
    ++step;
    MouseDownOnWorldMap(x, y, x, y, plat::MK_LBUTTON);
    state.PauseTiming();
    DragDropCancel();
    state.ResumeTiming();
  }
  if (activeTerritory != ((step & 1) != 0 ? TileOwner(ox, oy) : 1)) state.SkipWithError("the press moved nothing");
  CloseLargestMap();
}
BENCHMARK(BM_PressMovingTheActiveTerritory)->Unit(benchmark::kMillisecond);

// The territory-types dialog of the editor over the largest planet (40 by 40 tiles): each pass
// makes it (its picture built and drawn at initialisation), paints it and destroys it.
void BM_TerritoryTypesDialog40x40(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenLargestMap(display, "BenchTerritoryTypes")) {
    state.SkipWithError(failure);
    return;
  }
  plat::WNDCLASSEXA wc{};
  wc.style = plat::CS_DBLCLKS;
  wc.lpfnWndProc = WinGWndProc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "QuonWinG";
  plat::RegisterClassExA(&wc);
  hMainWnd = display.window();
  compatHDC = plat::CreateCompatibleDC(nullptr);
  allowPatternFill = 1;
  dialogPaper = LoadDIB(hMainWnd, 2);
  worldGen = 1;
  bool shown = true;
  for (auto _ : state) {
    const plat::HWND dialog = plat::CreateDialogParamA(0, plat::MAKEINTRESOURCEA(kTerritoryTypesDialog), hMainWnd,
                                                       SpecifyTerDialog, 0);
    if (dialog == 0) {
      state.SkipWithError("the dialog was not made");
      break;
    }
    plat::ShowWindow(dialog, plat::SW_SHOW);
    plat::UpdateWindow(dialog);
    shown = shown && hPict != 0 && mapSurfaceW == 320 && mapSurfaceH == 320 && SurfaceOfWindow(hPict) >= 1;
    plat::DestroyWindow(dialog);
  }
  if (!shown) state.SkipWithError("the dialog showed no 320 by 320 picture");
  worldGen = 0;
  specifyTerritory = 0;
  if (dialogPaper != nullptr) plat::DeleteObject(dialogPaper);
  dialogPaper = nullptr;
  plat::DeleteDC(compatHDC);
  compatHDC = nullptr;
  hMainWnd = 0;
  state.counters["target_ms"] = kTerritoryTypesOpenTargetMs;
  CloseLargestMap();
}
BENCHMARK(BM_TerritoryTypesDialog40x40)->Unit(benchmark::kMillisecond);

}  // namespace
