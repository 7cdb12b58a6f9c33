// Presenting one frame: the framebuffer converted by lookup into the 32-bit texture and drawn
// twice its size by SDL's software renderer (dummy video driver, no screen needed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

void BM_PresentFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  plat::DisplayConfig config;
  config.windowed = true;
  config.windowScale = 2;
  config.depth = static_cast<int>(state.range(0));
  if (!plat::OpenBackend("sdl2", config)) {
    state.SkipWithError("the SDL2 backend did not open");
    return;
  }
  // Something other than a flat colour in every pixel.
  uint8_t* bits = plat::FramebufferBits();
  for (int y = 0; y < plat::kScreenHeight; ++y)
    for (int x = 0; x < plat::FramebufferPitch(); ++x)
      bits[y * plat::FramebufferPitch() + x] = static_cast<uint8_t>(x * 7 + y * 13);
  for (auto _ : state) plat::sdl2::PresentNow();
  plat::CloseBackend();
}
BENCHMARK(BM_PresentFrame)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
