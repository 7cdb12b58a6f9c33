// Tile drawing: 1000 packed 32 x 32 tiles of 8-bit indices drawn onto a 640 by 480 16-bit port
// through their palettes (scratch-copied and collapsed on every draw, as image sets draw them),
// spread over the port with some cut by its edges.
#include <benchmark/benchmark.h>

#include <vector>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/tiles.h"
#include "tools/art_writers.h"

namespace {

constexpr int kTiles = 1000;
constexpr int kSide = 32;

// A disc of indices with transparent corners, so rows hold one or two runs.
std::vector<uint8_t> DiscTile(int seed) {
  TileImage image{kSide, kSide, 1, false, {}};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - kSide / 2, dy = y - kSide / 2;
      const bool hole = dx * dx + dy * dy < 16;
      image.pixels.push_back(dx * dx + dy * dy < kSide * kSide / 4 && !hole ? static_cast<uint16_t>((x * 7 + y * 3 + seed) % 240) : 255);
    }
  TileSpec spec;
  spec.type = 3;
  spec.xorigin = kSide / 2;
  spec.yorigin = kSide / 2;
  std::vector<PaletteColor> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(PaletteColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0});
  spec.palettes = {palette};
  std::vector<uint8_t> out;
  BuildTile(image, spec, &out);
  return out;
}

void BM_DrawPackedTiles8On16(benchmark::State& state) {
  SetOffscreenAllocation(8);
  Offport* port = AllocateOffport2(640, 480, 16);
  const int32_t previous = InitKVBlitter(KV_BLIT_8_16);
  ActivateOffport(port);
  SetDClip(&port->clipRect);
  std::vector<std::vector<uint8_t>> tiles;
  for (int i = 0; i < 16; ++i) tiles.push_back(DiscTile(i));
  for (auto _ : state) {
    for (int i = 0; i < kTiles; ++i) {
      auto* tile = reinterpret_cast<TileHdr*>(tiles[static_cast<size_t>(i % 16)].data());
      TileDrawEx(tile, (i * 37) % 660 - 10, (i * 53) % 500 - 10, 0, 1);
    }
    benchmark::DoNotOptimize(port->base);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
  ActivateOffport(nullptr);
  InitKVBlitter(previous);
  DisposeOffport2(port);
}
BENCHMARK(BM_DrawPackedTiles8On16)->Unit(benchmark::kMillisecond);

}  // namespace
