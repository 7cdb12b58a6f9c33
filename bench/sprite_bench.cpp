// Sprites at full pool: 149 live sprites, vehicle-sized frames walking through their frames and
// moving across a 640 by 480 16-bit surface on the null display. One sprite step of all of them
// (AnimDriver(1)) and one draw of all of them (DrawSpritesToPriority up to 32767) are each
// reported against target_ms (1 ms); within_target is 1 when the average stays within it. A
// fixture that cannot be built, or sprites that do not reach the surface, report an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/windows.h"
#include "engine/economy/building_tables.h"
#include "engine/state/globals.h"
#include "gamelib/core/file_layer.h"
#include "presentation/game_drawing.h"
#include "presentation/phase_sprites.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_loader.h"
#include "support/loader_budget.h"
#include "support/temp_folder.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"

namespace {

constexpr double kTargetMs = 1.0;
constexpr int kTypes = 8;
constexpr int kFramesPerType = 42;
constexpr int kFrameW = 36;
constexpr int kFrameH = 26;
constexpr int kFirstRow = 207;

// Frames with the look of a unit: an oval body over transparent corners, shaded per frame.
struct SpriteSet {
  std::vector<uint8_t> pixels;
  std::vector<objcel> cels[kTypes];
  std::vector<int16_t> script;

  void Build() {
    pixels.assign(static_cast<size_t>(kTypes) * kFramesPerType * kFrameW * kFrameH, 255);
    for (int t = 0; t < kTypes; ++t) {
      cels[t].assign(kFramesPerType + 1, objcel{});
      for (int f = 0; f < kFramesPerType; ++f) {
        uint8_t* p = &pixels[(static_cast<size_t>(t) * kFramesPerType + f) * kFrameW * kFrameH];
        for (int y = 0; y < kFrameH; ++y)
          for (int x = 0; x < kFrameW; ++x) {
            const int dx = 2 * x - kFrameW, dy = 2 * y - kFrameH;
            if (dx * dx * kFrameH * kFrameH + dy * dy * kFrameW * kFrameW < kFrameW * kFrameW * kFrameH * kFrameH)
              p[y * kFrameW + x] = static_cast<uint8_t>(144 + 8 * (t % 7) + (x + y + f) % 8);
          }
        cels[t][static_cast<size_t>(f)] = objcel{-kFrameW / 2, -kFrameH + 4, kFrameW, kFrameH, p, 0};
      }
      SetCritterFrames(kFirstRow + t, cels[t].data());
      critters[kFirstRow + t].baseSpeed = 1;
    }
    // Pick a start among the four walking frames of facing 1, then walk them for ever.
    const auto pos = [this](int target) {
      script.push_back(static_cast<int16_t>(target & 0xFFFF));
      script.push_back(static_cast<int16_t>(target >> 16));
    };
    script.push_back(ScriptInstruction(kOpRandom));
    script.insert(script.end(), {1, 0, 3});
    script.push_back(ScriptInstruction(kOpSwitch, 4));
    script.push_back(1);
    const int table = static_cast<int>(script.size());
    for (int i = 0; i < 4; ++i) pos(0);
    const int walk = static_cast<int>(script.size());
    for (int i = 0; i < 4; ++i) script.push_back(static_cast<int16_t>(5 + i));
    script.push_back(ScriptInstruction(kOpJump));
    pos(walk);
    for (int i = 0; i < 4; ++i) {
      script[static_cast<size_t>(table + 2 * i)] = static_cast<int16_t>(walk + i);
      script[static_cast<size_t>(table + 2 * i + 1)] = 0;
    }
    SetScriptPool(script.data(), static_cast<int32_t>(script.size()));
    for (int t = 0; t < kTypes; ++t) critters[kFirstRow + t].script = script.data();
  }
};

// The null display at 16 bits with surface 1 a 640 by 480 port, 149 sprites spread over it.
// Null when something could not be made (the reason in *failure).
struct Scene {
  plat::HWND mainWnd = 0;
  SpriteSet set;
  const char* failure = nullptr;

  void Open() {
    plat::DisplayConfig config;
    config.depth = 16;
    config.windowed = true;
    config.virtualClock = true;
    if (!plat::OpenBackend("null", config)) {
      failure = "the null backend did not open";
      return;
    }
    plat::WNDCLASSEXA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "SpriteBenchMain";
    plat::RegisterClassExA(&wc);
    mainWnd = plat::CreateWindowExA(0, "SpriteBenchMain", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                    0, nullptr);
    if (mainWnd == 0 || InitGLDirectDraw(mainWnd, 0, 640, 480, 16) != 1) {
      failure = "the display did not start";
      return;
    }
    InitKVBlitter(0);
    SetOffscreenAllocation(8);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = mainWnd;
    GetSysColors();
    SetRGBPalette();
    if (BuildWinGSurface(1, 640, 480, nullptr) != 1) {
      failure = "no surface";
      return;
    }
    SetActiveSurface(1);
    Clear();
    set.Build();
    InitAnimArray();
    LocalSrand(3);
    for (int i = 0; i < kMaxLiveAnims; ++i) {
      tagAnim* a = BirthCritter(kFirstRow + i % kTypes, 20 + (i * 37) % 600, 30 + (i * 53) % 440, nullptr);
      if (a == nullptr) {
        failure = "the pool took fewer than 149 sprites";
        return;
      }
      SetAnimPriority(a, 100 * (i % 36) + 60);
      a->xSpeed = static_cast<int16_t>(i % 3 == 0 ? 0 : (i % 2 == 0 ? 96 : -96));
      a->ySpeed = static_cast<int16_t>(i % 5 == 0 ? 48 : 0);
    }
    // The scene must reach the surface: a step and a draw change the cleared port.
    AnimDriver(1);
    DrawSpritesToPriority(liveHead, 32767);
    int painted = 0;
    for (int y = 0; y < 480; ++y) {
      const uint16_t* row = reinterpret_cast<const uint16_t*>(dib[1].pixels + y * dib[1].nextLine);
      for (int x = 0; x < 640; ++x) painted += row[x] != 0 ? 1 : 0;
    }
    if (painted < kMaxLiveAnims * 100) failure = "the sprites did not reach the surface";
    // And every step moves each sprite on to its next walking frame.
    std::vector<const objcel*> shown;
    for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) shown.push_back(a->objcel);
    AnimDriver(1);
    size_t i = 0;
    for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode, ++i) {
      if (a->objcel == shown[i] || a->objcel - a->celBase < 5 || a->objcel - a->celBase > 8) failure = "a sprite did not walk";
    }
  }

  void Clear() {
    for (int y = 0; y < 480; ++y) std::memset(dib[1].pixels + y * dib[1].nextLine, 0, static_cast<size_t>(dib[1].nextLine));
  }

  void Close() {
    InitAnimArray();
    SetScriptPool(nullptr, 0);
    for (int t = 0; t < kTypes; ++t) critters[kFirstRow + t] = crittersAsBuilt[kFirstRow + t];
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    ShutdownGLDirectDraw();
    hMainWnd = 0;
    hPalApp = nullptr;
    mainWndHDC = nullptr;
    plat::CloseBackend();
  }
};

// Opens the scene, times each call of work (after untimed, outside the timing) and reports the
// mean and slowest call against targetMs; extra adds counters of its own. A scene that does not
// open fails the run.
template <typename Scene, typename Untimed, typename Work, typename Extra>
void MeasureCalls(benchmark::State& state, Scene& scene, double targetMs, Untimed untimed, Work work, Extra extra) {
  scene.Open();
  if (scene.failure != nullptr) {
    state.SkipWithError(scene.failure);
    scene.Close();
    return;
  }
  double total = 0;
  double slowest = 0;
  int calls = 0;
  for (auto _ : state) {
    untimed();
    const auto start = std::chrono::steady_clock::now();
    work(scene);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    slowest = std::max(slowest, ms);
    ++calls;
  }
  const double perCall = calls > 0 ? total / calls : 0;
  state.counters["call_ms"] = perCall;
  state.counters["slowest_ms"] = slowest;
  extra(state);
  state.counters["target_ms"] = targetMs;
  state.counters["within_target"] = perCall <= targetMs ? 1 : 0;
  scene.Close();
}

template <typename Work>
void Measure(benchmark::State& state, Work work) {
  Scene scene;
  MeasureCalls(state, scene, kTargetMs, [] {}, work, [](benchmark::State&) {});
}

void BM_AnimDriver149(benchmark::State& state) {
  Measure(state, [](Scene&) {
    AnimDriver(1);
    benchmark::DoNotOptimize(liveHead->objcel);
  });
}
BENCHMARK(BM_AnimDriver149)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawSprites149(benchmark::State& state) {
  Measure(state, [](Scene&) {
    benchmark::DoNotOptimize(DrawSpritesToPriority(liveHead, 32767));
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_DrawSprites149)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- the settlement phase set, loaded cold ------------------------------------------------------

constexpr double kColdLoadTargetMs = 20.0;

// Loads cold, in each timed call, what a four-seat settlement phase needs from the sprite file
// set up by Open, and reports against kColdLoadTargetMs.
template <typename Scene>
void MeasureColdLoad(benchmark::State& state, Scene& scene) {
  MeasureCalls(
      state, scene, kColdLoadTargetMs, [] { UnloadAllSprites(); }, [](Scene&) { LoadSettlementSprites(); },
      [](benchmark::State& s) {
        s.counters["loaded_mb"] = static_cast<double>(SpriteLoaderBytesHeld()) / (1 << 20);
      });
}

void FourSeats() {
  numPlayers = 4;
  for (int seat = 0; seat < 4; ++seat) player[seat].race = static_cast<int8_t>(seat);
  world.color = 0;
}

// A sprite file shaped like the game's for what a four-seat settlement phase loads: building
// rows of 11 frames of 100 by 75 (the 2 by 2 ones 200 by 150, the platform 500 by 250),
// construction sites, terrain objects, the vehicle and the army pictures. Null when the file
// could not be written.
struct SettlementFile {
  TempFolder folder;
  TestSpriteFile file;
  std::string oldDir;
  const char* failure = nullptr;
  std::vector<CRITTER> table;  // the game's rows, put back by Close

  void Open() {
    FourSeats();
    table.assign(critters, critters + kNumCritters);
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    const auto frames = [](int n, int w, int h) { return std::vector<std::pair<int, int>>(static_cast<size_t>(n), {w, h}); };
    for (int row = 22; row <= 104; ++row) {
      int w = 100, h = 75;
      for (int b = 0; b < TOTAL_BUILDINGS; ++b)
        if (buildingStats[b].critterType == row && buildingStats[b].size == 2) w = 200, h = 150;
      if (row == 27) w = 500, h = 250;  // the sea platform
      file.AddType(row, frames(11, w, h));
    }
    for (int row = 112; row <= 119; ++row) file.AddType(row, frames(6, row == 115 || row == 116 || row == 117 ? 200 : 100, 75));
    file.AddType(12, frames(16, 100, 50));
    file.AddType(16, frames(4, 100, 50));
    for (int row = 120; row <= 136; ++row) file.AddType(row, frames(12, 50, 50));
    file.AddType(137, frames(8, 20, 14));
    for (int row = 152; row <= 179; ++row) file.AddType(row, frames(1, 32, 32));
    char here[1024];
    if (PGetDefDir(here) < 0 || !file.WriteInto(folder.path()) || PSetDefDir(folder.path().c_str()) != 0) {
      failure = "the sprite file could not be written";
      return;
    }
    oldDir = here;
    InitSpriteLoader();
    LoadSettlementSprites();
    if (!IsSpriteLoaded(77 + 3) || CritterFrame(27, 10) == nullptr || CritterFrame(137, 7) == nullptr)
      failure = "the settlement phase did not load";
  }

  void Close() {
    UnloadAllSprites();
    std::copy(table.begin(), table.end(), critters);
    if (!oldDir.empty()) PSetDefDir(oldDir.c_str());
  }
};

void BM_SettlementPhaseCold(benchmark::State& state) {
  SettlementFile scene;
  MeasureColdLoad(state, scene);
}
BENCHMARK(BM_SettlementPhaseCold)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same from the game's own sprite file and tables, as the build draws them.
struct DataSet {
  std::string oldDir;
  const char* failure = nullptr;

  void Open() {
    FourSeats();
    std::string folder = KESTRANE_SPRITE_FILE;
    folder.resize(folder.rfind('/'));
    char here[1024];
    if (PGetDefDir(here) < 0 || PSetDefDir(folder.c_str()) != 0) {
      failure = "the sprite file's folder cannot be entered";
      return;
    }
    oldDir = here;
    InitSpriteLoader();
    LoadSettlementSprites();
    const int housing = buildingStats[1].critterType;
    if (!IsSpriteLoaded(housing + 3) || CritterFrame(housing + 3, 1) == nullptr || CritterFrame(137, 7) == nullptr)
      failure = "the settlement phase did not load from the game's sprite file";
  }

  void Close() {
    UnloadAllSprites();
    if (!oldDir.empty()) PSetDefDir(oldDir.c_str());
  }
};

void BM_SettlementPhaseColdDataSet(benchmark::State& state) {
  DataSet scene;
  MeasureColdLoad(state, scene);
}
BENCHMARK(BM_SettlementPhaseColdDataSet)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
