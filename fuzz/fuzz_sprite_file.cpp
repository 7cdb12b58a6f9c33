// Treats the input as the sprite file: a fixed table of sprite types (frames at set offsets,
// one of them far past any input) is loaded as a global set and two phase sets, with a memory
// budget drawn from the input's length so that the single-picture fallback runs too. Whatever
// the bytes and the length, a load succeeds exactly when the file holds the frames it needs,
// every loaded pixel is its file byte translated (0 to 255, 255 to 192), a failed load leaves its
// types unloaded, the loaded frames drawn into a small 8-bit port show the translated bytes with
// 0 transparent, and unloading everything gives every byte back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "fuzz_common.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "support/loader_budget.h"

namespace {

constexpr int kPortW = 64;
constexpr int kPortH = 48;
constexpr uint8_t kBackground = 7;

struct TypeSpec {
  int row;
  std::vector<objcel> frames;
};

// Frames overlap and leave gaps on purpose; row 26 points far past any input.
std::vector<TypeSpec> Types() {
  return {
      {22, {{0, 0, 8, 6, nullptr, 0}, {0, 0, 8, 6, nullptr, 48}, {0, 0, 8, 6, nullptr, 96}, {}}},
      {23, {{0, 0, 16, 10, nullptr, 144}, {0, 0, 16, 10, nullptr, 304}, {}}},
      {24, {{0, 0, 5, 5, nullptr, 464}, {}}},
      {25, {{0, 0, 4, 4, nullptr, 0}, {0, 0, 4, 4, nullptr, 489}, {0, 0, 4, 4, nullptr, 505}, {0, 0, 4, 4, nullptr, 521}, {}}},
      {26, {{0, 0, 3, 3, nullptr, 1 << 30}, {}}},
  };
}

uint8_t Translated(uint8_t b) { return b == 0 ? 255 : (b == 255 ? 192 : b); }

bool Ready() {
  static bool ready = [] {
    EnterOwnFolder("fuzz_sprite_file");
    plat::DisplayConfig config;
    config.depth = 8;
    config.windowed = true;
    config.virtualClock = true;
    if (!plat::OpenBackend("null", config)) return false;
    plat::WNDCLASSEXA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "FuzzSpriteFile";
    plat::RegisterClassExA(&wc);
    const plat::HWND window =
        plat::CreateWindowExA(0, "FuzzSpriteFile", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    if (window == 0 || InitGLDirectDraw(window, 0, 640, 480, 8) != 1) return false;
    InitKVBlitter(0);
    SetOffscreenAllocation(8);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    if (BuildWinGSurface(1, kPortW, kPortH, nullptr) != 1) return false;
    std::atexit([] { DestroyWinGSurface(1); });
    return true;
  }();
  return ready;
}

// The bytes type t's whole frames need from the file: the end of its furthest frame.
int64_t FileEnd(const TypeSpec& t, bool frameZeroOnly) {
  int64_t end = 0;
  for (const objcel& c : t.frames) {
    if (c.w == 0) break;
    end = std::max<int64_t>(end, static_cast<int64_t>(c.offset) + c.w * c.h);
    if (frameZeroOnly) break;
  }
  return end;
}

// A loaded type's frames hold the file's bytes translated; an unloaded one's hold nothing.
void CheckPixels(const TypeSpec& t, const uint8_t* data, size_t size) {
  const objcel* cels = critters[t.row].baseObjcel;
  for (int f = 0; cels[f].w != 0; ++f) {
    const objcel& c = cels[f];
    if (!IsSpriteLoaded(t.row)) {
      Check(c.pixelData == nullptr);
      continue;
    }
    if (c.pixelData == nullptr) {
      Check(f > 0);  // a single picture: only frame 0 kept
      continue;
    }
    Check(static_cast<size_t>(c.offset) + static_cast<size_t>(c.w * c.h) <= size);
    for (int i = 0; i < c.w * c.h; ++i) Check(c.pixelData[i] == Translated(data[c.offset + i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  std::FILE* f = std::fopen(kSpriteFileName, "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::vector<TypeSpec> types = Types();
  for (TypeSpec& t : types) SetCritterFrames(t.row, t.frames.data());
  const auto fits = [&](int index, bool frameZeroOnly) {
    return FileEnd(types[static_cast<size_t>(index)], frameZeroOnly) <= static_cast<int64_t>(size);
  };
  {
    // Odd lengths load with room for everything, even ones within a budget the length sets.
    LoaderBudget budget(size % 2 == 1 ? (int64_t{1} << 30) : static_cast<int64_t>(size * 3 % 1200));

    const int global[] = {22};
    const int loadedGlobal = LoadGlobalSprites(global, 1);
    if (size % 2 == 1) Check(loadedGlobal == (fits(0, false) ? 1 : 0));
    Check(IsSpriteLoaded(22) == loadedGlobal);

    const int phase[] = {23, 24, 25, 22};
    const int loadedPhase = LoadPhaseSprites(phase, 4);
    if (size % 2 == 1) {
      // With room for everything the first single-picture attempt gets its block: the list
      // loads whole, or with its last missing type as frame 0 only.
      std::vector<int> missing = {1, 2, 3};
      if (!loadedGlobal) missing.push_back(0);
      bool whole = true, partial = fits(missing.back(), true);
      for (size_t i = 0; i < missing.size(); ++i) {
        whole = whole && fits(missing[i], false);
        if (i + 1 < missing.size()) partial = partial && fits(missing[i], false);
      }
      Check(loadedPhase == (whole || partial ? 1 : 0));
    }
    for (int row : {23, 24, 25}) Check(IsSpriteLoaded(row) == loadedPhase);

    for (const TypeSpec& t : types) CheckPixels(t, data, size);

    // Every frame of every loaded type, drawn into the small port at its corner.
    SetActiveSurface(1);
    InitAnimArray();
    for (const TypeSpec& t : types) {
      if (!IsSpriteLoaded(t.row)) continue;
      for (int frame = 0; t.frames[static_cast<size_t>(frame)].w != 0; ++frame) {
        for (int y = 0; y < kPortH; ++y) std::memset(dib[1].pixels + y * dib[1].nextLine, kBackground, kPortW);
        tagAnim* a = BirthCritter(t.row, 3, 2, nullptr);
        Check(a != nullptr);
        SetFrame(a, frame);
        DrawSpritesToPriority(liveHead, 32767);
        const objcel* shown = a->objcel;
        Check(shown != nullptr && shown->pixelData != nullptr);
        for (int y = 0; y < shown->h; ++y)
          for (int x = 0; x < shown->w; ++x) {
            const uint8_t src = data[shown->offset + y * shown->w + x];
            const uint8_t want = src == 0 ? kBackground : Translated(src);
            Check(dib[1].pixels[(2 + y) * dib[1].nextLine + 3 + x] == want);
          }
        KillCritter(a);
      }
    }
    InitAnimArray();

    // A type whose frame lies past the end never loads: the phase sets go on the way, the list
    // is undone, the global set stays.
    const int far[] = {26, 24};
    Check(LoadPhaseSprites(far, 2) == 0);
    for (int row : {23, 24, 25, 26}) Check(!IsSpriteLoaded(row));
    Check(IsSpriteLoaded(22) == loadedGlobal);
    for (const TypeSpec& t : types) CheckPixels(t, data, size);
  }

  UnloadAllSprites();
  for (uint32_t w : g_aLoaded) Check(w == 0);
  Check(SpriteLoaderBytesHeld() == 0);
  Check(g_iOldestPhase == g_iNextPhase);
  for (const TypeSpec& t : types) SetCritterFrames(t.row, nullptr);
  return 0;
}
