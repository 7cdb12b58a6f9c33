// Head films: drawing one 200 × 200 frame into the play port, as a film does at every frame, at
// 16 bits (a plain copy) and at 8 bits (each pixel through the port palette's inverse colour
// map). Target: within 0.3 ms a frame. Making a frame's 16-bit port from its neutral picture and
// its difference (both cached), and reading a 41,078-byte .HZB picture from its file: within
// 2 ms each. Each benchmark reports call_ms, target_ms and within_target (1 when the average
// stays within the target).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_compression.h"
#include "presentation/headfilm/head_film.h"
#include "support/bench_window.h"

namespace {

constexpr double kFrameDrawTargetMs = 0.3;
constexpr double kPictureTargetMs = 2.0;

// The null display at a depth with a main window and the blitter, as the game runs it; closed
// by the destructor.
class BenchDisplay {
 public:
  const char* Open(int depth) {
    if (!OpenNullBenchBackend(depth)) return "the null backend did not open";
    backend_ = true;
    const plat::HWND window = OpenBenchMainWindow("HeadFilmBench", 16);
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

// A face-like picture file: an oval of skin shades over a dark ground, some grain, eyes, a mouth.
std::vector<uint8_t> FacePicture() {
  std::vector<uint8_t> p(kHeadPictureBytes, 0);
  p[0] = 'B';
  p[1] = 'M';
  p[28] = 8;
  for (int i = 0; i < 256; ++i) {
    p[54 + 4 * i] = static_cast<uint8_t>(i / 3);
    p[55 + 4 * i] = static_cast<uint8_t>(i * 2 / 3);
    p[56 + 4 * i] = static_cast<uint8_t>(i);
  }
  uint32_t grain = 12345;
  for (int y = 0; y < kHeadImageSize; ++y) {
    for (int x = 0; x < kHeadImageSize; ++x) {
      const int dx = x - 100, dy = y - 100;
      grain = grain * 1103515245u + 12345u;
      int v = dx * dx * 4 + dy * dy * 3 < 80 * 80 * 3 ? 150 + (dx + dy) / 8 : 20;
      if ((grain >> 28) == 0) v += 3;
      if ((y == 80 || y == 81) && (std::abs(dx + 30) < 8 || std::abs(dx - 30) < 8)) v = 5;
      if (y > 135 && y < 142 && std::abs(dx) < 22) v = 90;
      p[kHeadPixelOffset + static_cast<size_t>(199 - y) * kHeadImageSize + x] = static_cast<uint8_t>(v);
    }
  }
  return p;
}

// A difference that opens the mouth: every byte of the mouth's rows that changes.
std::vector<uint8_t> MouthDifference(const std::vector<uint8_t>& neutral) {
  std::vector<uint8_t> frame = neutral;
  for (int y = 130; y < 150; ++y) {
    for (int x = 75; x < 125; ++x) frame[kHeadPixelOffset + static_cast<size_t>(199 - y) * kHeadImageSize + x] = 40;
  }
  std::vector<uint8_t> d = {0, 0, 0, 0};
  const uint32_t count = kHeadPictureBytes;
  for (int i = 0; i < 4; ++i) d[static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
  for (uint32_t g = 0; g < count; g += 8) {
    uint8_t mask = 0;
    std::vector<uint8_t> bytes;
    for (uint32_t b = 0; b < 8 && g + b < count; ++b) {
      if (frame[g + b] != neutral[g + b]) {
        mask |= static_cast<uint8_t>(0x80 >> b);
        bytes.push_back(frame[g + b]);
      }
    }
    d.push_back(mask);
    d.insert(d.end(), bytes.begin(), bytes.end());
  }
  return d;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Report(benchmark::State& state, double total, int64_t calls, double target) {
  const double perCall = calls > 0 ? total / static_cast<double>(calls) : 0;
  state.counters["call_ms"] = perCall;
  state.counters["target_ms"] = target;
  state.counters["within_target"] = perCall <= target ? 1 : 0;
}

// A folder of its own under the temporary folder, removed afterwards.
struct BenchFolder {
  BenchFolder() {
    path = (std::filesystem::temp_directory_path() / ("headfilm_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// A frame's port from the neutral picture and the difference, both already in their caches, as
// a film's Prepare asks for each new frame.
void BM_HeadDifferenceToPort(benchmark::State& state) {
  BenchDisplay display;
  if (const char* why = display.Open(16)) {
    state.SkipWithError(why);
    return;
  }
  BenchFolder folder;
  const std::vector<uint8_t> neutral = FacePicture();
  WriteBytes(folder.path + "/C1N.BMP", neutral);
  WriteBytes(folder.path + "/C1MOUTH.HDF", MouthDifference(neutral));
  HeadBMPCache neutrals;
  HeadDiffCache frames(&neutrals);
  neutrals.SetImagePath(folder.path.c_str());
  frames.SetImagePath(folder.path.c_str());
  Offport* first = frames.GetImage("C1MOUTH");
  if (first == nullptr) {
    state.SkipWithError("no frame");
    return;
  }
  // The mouth is open in the port: a pixel of it has colour 40, its corner the ground's 20.
  const auto* mouth = reinterpret_cast<const uint16_t*>(first->base + static_cast<ptrdiff_t>(140) * first->rowBytes);
  const auto* top = reinterpret_cast<const uint16_t*>(first->base);
  const bool right = mouth[100] != top[0];
  DisposeOffport2(first);
  if (!right) {
    state.SkipWithError("the difference was not applied");
    return;
  }
  double total = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Offport* port = frames.GetImage("C1MOUTH");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    DisposeOffport2(port);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    ++calls;
  }
  Report(state, total, calls, kPictureTargetMs);
}
BENCHMARK(BM_HeadDifferenceToPort)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A neutral picture's .HZB file read and decoded, as the neutral cache does once per head.
void BM_HeadLZSSFile(benchmark::State& state) {
  BenchFolder folder;
  const std::vector<uint8_t> picture = FacePicture();
  const std::string path = folder.path + "/C1N.HZB";
  if (Buffer2LZSSFile(picture.data(), static_cast<unsigned>(picture.size()), path.c_str()) != 1) {
    state.SkipWithError("the file was not written");
    return;
  }
  double total = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    unsigned long size = 0;
    const auto start = std::chrono::steady_clock::now();
    uint8_t* bytes = LZSSFile2Buffer(path.c_str(), &size);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool same = bytes != nullptr && size == picture.size() && std::memcmp(bytes, picture.data(), size) == 0;
    std::free(bytes);
    if (!same) {
      state.SkipWithError("the picture did not come back");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    ++calls;
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  Report(state, total, calls, kPictureTargetMs);
}
BENCHMARK(BM_HeadLZSSFile)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
