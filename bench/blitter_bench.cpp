// The software blitters on a full 640 by 480 screen of work, each beside SDL's own blitter doing
// the same work on surfaces of the same formats: 8-bit and 16-bit copies, an 8-bit source onto
// 16 bits through its palette, an 8-bit copy that skips index 255, and rectangle fills.
// Ours go through the library's entry points (port copies and DRect), so their set-up counts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"

#if KESTRANE_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Random 8-bit pixels; `clearShare` percent of them are the transparent index 255.
std::vector<uint8_t> Pixels8(int clearShare) {
  std::mt19937 rng(99);
  std::vector<uint8_t> v(static_cast<size_t>(kW * kH));
  for (uint8_t& p : v) p = static_cast<int>(rng() % 100) < clearShare ? 255 : static_cast<uint8_t>(rng() % 255);
  return v;
}

std::vector<uint16_t> Pixels16() {
  std::mt19937 rng(98);
  std::vector<uint16_t> v(static_cast<size_t>(kW * kH));
  for (uint16_t& p : v) p = static_cast<uint16_t>(rng());
  return v;
}

std::vector<KVRGB> PaletteColours() {
  std::vector<KVRGB> c(256);
  for (int i = 0; i < 256; ++i)
    c[static_cast<size_t>(i)] = KVRGB{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i), 0};
  return c;
}

// Rows of kW pixels into a buffer of the given pitch.
template <typename Pixel>
void PutRows(void* base, int pitch, const std::vector<Pixel>& px) {
  for (int y = 0; y < kH; ++y)
    std::memcpy(static_cast<uint8_t*>(base) + y * pitch, &px[static_cast<size_t>(y * kW)], kW * sizeof(Pixel));
}

// Two memory ports of the library and the state the copies need.
struct Ports {
  Offport src = {}, dest = {};
  RECT all = {0, 0, kW, kH};

  Ports(int srcDepth, int destDepth) {
    glUsePixDepth = 16;
    glUsePixFormat = 3;
    InitKVBlitter(KV_BLIT_8_8);
    AllocateMemoryOffport(&src, kW, kH, srcDepth);
    AllocateMemoryOffport(&dest, kW, kH, destDepth);
    dest.pixFormat = destDepth == 16 ? PIXFORMAT_565 : PIXFORMAT_INDEXED8;
    std::memset(dest.base, 0, static_cast<size_t>(dest.rowBytes * kH));
    SetDClip(&all);
  }
  ~Ports() {
    ActivateOffport(nullptr);
    DisposeOffport(&src);
    DisposeOffport(&dest);
    ShutDownKVBlitter();
  }
  void GivePalette() {
    MPHandle h = CreateKVPalette(256, 0);
    auto* p = static_cast<KVPalette*>(LockMPHandle(h, 1));
    const std::vector<KVRGB> c = PaletteColours();
    std::memcpy(KVPaletteEntries(p), c.data(), 256 * sizeof(KVRGB));
    LockMPHandle(h, 0);
    SetOffportPalette(&src, h);
  }
};

void SetBytes(benchmark::State& state, int bytesPerPixel) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * bytesPerPixel);
}

// --- ours -----------------------------------------------------------------------------------

// A port copy of the whole screen; an 8-bit source onto 16 bits goes through its palette.
void BM_Ours_Copy(benchmark::State& state, int srcDepth, int destDepth) {
  Ports p(srcDepth, destDepth);
  if (srcDepth == 8) {
    PutRows(p.src.base, p.src.rowBytes, Pixels8(0));
    p.GivePalette();
  } else {
    PutRows(p.src.base, p.src.rowBytes, Pixels16());
  }
  for (auto _ : state) OffportToOffportEx(&p.src, &p.dest, &p.all, &p.all, nullptr, nullptr, 0);
  SetBytes(state, destDepth / 8);
}

// The transparent copy is what tile drawing runs: the active port and a row routine.
void BM_Ours_KeyedCopy8(benchmark::State& state) {
  Ports p(8, 8);
  PutRows(p.src.base, p.src.rowBytes, Pixels8(30));
  ActivateOffport(&p.dest);
  for (auto _ : state) {
    BSetPoint(0, 0);
    kvBlitTransparent[0](p.src.base, kH, kW, p.src.rowBytes - kW, nullptr);
  }
  benchmark::DoNotOptimize(p.dest.base[kW * kH / 2]);
  SetBytes(state, 1);
}

void BM_Ours_Fill(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  Ports p(depth, depth);
  ActivateOffport(&p.dest);
  uint32_t colour = 0;
  for (auto _ : state) DRect(0, 0, kW, kH, ++colour & 0x7FFF);
  SetBytes(state, depth / 8);
}

BENCHMARK_CAPTURE(BM_Ours_Copy, 8_to_8, 8, 8);
BENCHMARK_CAPTURE(BM_Ours_Copy, 16_to_16, 16, 16);
BENCHMARK_CAPTURE(BM_Ours_Copy, 8_to_16_through_palette, 8, 16);
BENCHMARK(BM_Ours_KeyedCopy8)->Name("BM_Ours_Copy/keyed_8");
BENCHMARK(BM_Ours_Fill)->Arg(8)->Arg(16);

#if KESTRANE_HAVE_SDL2

// --- SDL on the same work ---------------------------------------------------------------------

struct Surfaces {
  SDL_Surface* src = nullptr;
  SDL_Surface* dest = nullptr;
  SDL_Rect all = {0, 0, kW, kH};

  Surfaces(uint32_t srcFormat, uint32_t destFormat) {
    src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 0, srcFormat);
    dest = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 0, destFormat);
    if (src == nullptr || dest == nullptr) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    const std::vector<KVRGB> c = PaletteColours();
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = SDL_Color{c[static_cast<size_t>(i)].red, c[static_cast<size_t>(i)].green, c[static_cast<size_t>(i)].blue, 255};
    // 8-bit surfaces share one palette, so an 8-bit copy needs no index mapping.
    if (src->format->palette != nullptr) SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
    if (dest->format->palette != nullptr) SDL_SetSurfacePalette(dest, src->format->palette ? src->format->palette : nullptr);
  }
  ~Surfaces() {
    SDL_FreeSurface(src);
    SDL_FreeSurface(dest);
  }
  bool ok() const { return src != nullptr && dest != nullptr; }
};

// The same copy by SDL_BlitSurface; `key` makes index 255 of an 8-bit source transparent.
void BM_SDL_Copy(benchmark::State& state, uint32_t srcFormat, uint32_t destFormat, bool key) {
  Surfaces s(srcFormat, destFormat);
  if (!s.ok()) {
    state.SkipWithError("SDL could not make the surfaces");
    return;
  }
  if (srcFormat == SDL_PIXELFORMAT_INDEX8) {
    PutRows(s.src->pixels, s.src->pitch, Pixels8(key ? 30 : 0));
    if (key) SDL_SetColorKey(s.src, SDL_TRUE, 255);
  } else {
    PutRows(s.src->pixels, s.src->pitch, Pixels16());
  }
  for (auto _ : state) {
    SDL_Rect d = s.all;
    SDL_BlitSurface(s.src, &s.all, s.dest, &d);
  }
  SetBytes(state, SDL_BYTESPERPIXEL(destFormat));
}

void BM_SDL_Fill(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  Surfaces s(depth == 8 ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGB565,
             depth == 8 ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGB565);
  if (!s.ok()) {
    state.SkipWithError("SDL could not make the surfaces");
    return;
  }
  uint32_t colour = 0;
  for (auto _ : state) SDL_FillRect(s.dest, &s.all, ++colour & 0x7FFF);
  SetBytes(state, depth / 8);
}

BENCHMARK_CAPTURE(BM_SDL_Copy, 8_to_8, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_INDEX8, false);
BENCHMARK_CAPTURE(BM_SDL_Copy, 16_to_16, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB565, false);
BENCHMARK_CAPTURE(BM_SDL_Copy, 8_to_16_through_palette, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB565, false);
BENCHMARK_CAPTURE(BM_SDL_Copy, keyed_8, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_INDEX8, true);
BENCHMARK(BM_SDL_Fill)->Arg(8)->Arg(16);

#endif

}  // namespace
