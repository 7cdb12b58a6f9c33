// Head films: drawing one 200 × 200 frame into the play port, as a film does at every frame, at
// 16 bits (a plain copy) and at 8 bits (each pixel through the port palette's inverse colour
// map). Target: within 0.3 ms a frame. Each benchmark reports call_ms, target_ms and
// within_target (1 when the average stays within the target).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_film.h"

namespace {

constexpr double kFrameDrawTargetMs = 0.3;

// The null display at a depth with a main window and the blitter, as the game runs it; closed
// by the destructor.
class BenchDisplay {
 public:
  const char* Open(int depth) {
    plat::DisplayConfig config;
    config.windowed = true;
    config.depth = depth;
    config.virtualClock = true;
    if (!plat::OpenBackend("null", config)) return "the null backend did not open";
    backend_ = true;
    plat::WNDCLASSEXA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "HeadFilmBench";
    plat::RegisterClassExA(&wc);  // once per open backend; again it is refused, harmlessly
    const plat::HWND window = plat::CreateWindowExA(0, "HeadFilmBench", "", 0x80000000u | plat::WS_VISIBLE, 0, 0,
                                                    640, 480, 0, 0, 0, nullptr);
    if (window == 0) return "no window";
    if (InitGLDirectDraw(window, 0, 640, 480, depth) != 1) return "the display did not start";
    display_ = true;
    InitKVBlitter(0);
    const RECT all{0, 0, 640, 480};
    SetDClip(&all);
    SetOffscreenAllocation(8);
    return nullptr;
  }
  ~BenchDisplay() {
    if (display_) {
      ActivateOffport(nullptr);
      ShutdownOffportManager();
      ShutdownGLDirectDraw();
      ShutDownKVBlitter();
    }
    if (backend_) plat::CloseBackend();
  }

 private:
  bool backend_ = false;
  bool display_ = false;
};

// Frame pictures of a face-like spread of colours.
class GradientCache : public HeadCache {
 public:
  Offport* GetImage(const char*) override {
    Offport* p = AllocateOffport2(kHeadImageSize, kHeadImageSize, 16);
    if (p == nullptr) return nullptr;
    for (int y = 0; y < p->height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(p->base + static_cast<ptrdiff_t>(y) * p->rowBytes);
      for (int x = 0; x < p->width; ++x) row[x] = static_cast<uint16_t>((x * 327 + y * 131) ^ (x * y));
    }
    return p;
  }
};

void DrawFrame(benchmark::State& state, int depth) {
  BenchDisplay display;
  if (const char* why = display.Open(depth)) {
    state.SkipWithError(why);
    return;
  }
  Offport* target = AllocateOffport2(640, 480, depth);
  MPRefHandle palette = nullptr;
  if (depth == 8) {
    palette = CreateKVPalette(256, 0);
    auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
    for (int i = 0; i < 256; ++i)
      KVPaletteEntries(p)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
    LockMPHandle(palette, 0);
    SetOffportPalette(target, palette);
  }
  GradientCache pictures;
  HeadOffportCache ports(&pictures);
  HeadFrame frame;
  frame.SetType(KEY_FRAME);
  frame.SetID("C1MOUTH");
  if (target == nullptr || frame.LoadBitmapA(&ports) != 0) {
    state.SkipWithError("no ports");
    return;
  }
  frame.Draw(target, 220, 140);  // the palette's map is made once, before the film plays
  double total = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame.Draw(target, 220, 140);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    ++calls;
  }
  // The frame landed: its far corner is in the target.
  const Offport* picture = frame.GetPort();
  const uint8_t* src = picture->base + static_cast<ptrdiff_t>(199) * picture->rowBytes + 199 * 2;
  const uint8_t* dst = target->base + static_cast<ptrdiff_t>(140 + 199) * target->rowBytes;
  if (depth == 16 && std::memcmp(src, dst + (220 + 199) * 2, 2) != 0) state.SkipWithError("the frame was not drawn");
  if (depth == 8 && dst[220 + 199] == 0 && dst[220] == 0) state.SkipWithError("the frame was not drawn");
  const double perCall = calls > 0 ? total / static_cast<double>(calls) : 0;
  state.counters["call_ms"] = perCall;
  state.counters["target_ms"] = kFrameDrawTargetMs;
  state.counters["within_target"] = perCall <= kFrameDrawTargetMs ? 1 : 0;
  DisposeOffport2(target);
  if (palette != nullptr) DeallocMPHandle(palette);
}

void BM_HeadFrameDraw16(benchmark::State& state) { DrawFrame(state, 16); }
void BM_HeadFrameDraw8(benchmark::State& state) { DrawFrame(state, 8); }
BENCHMARK(BM_HeadFrameDraw16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadFrameDraw8)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
