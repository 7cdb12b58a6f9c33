// The map views drawn for real: the null display at 8 or 16 bits with the stand-in library (its
// fonts and the unit-marker art), a generated fixture planet with its sprites, and the play
// surface (slot 1) as the world map's canvas. Pictures are pinned by a hash of the surface's
// pixels; a wrong hash leaves the surface as a PNG named after the test.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/library_display_fixture.h"
#include "gamelib/res/resource_library.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/settlement_ground.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"
#include "support/map_fixture.h"
#include "support/temp_folder.h"
#include "game_surfaces_teardown.h"

namespace world_view_harness {

// The play surface's pixel at (x, y): a palette index at 8 bits, the pixel word at 16.
inline uint32_t PlaySurfaceAt(int x, int y) {
  const SURFACE& s = dib[kPlaySurface];
  const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.nextLine;
  if (s.pOffport->depth == 8) return row[x];
  uint16_t v;
  std::memcpy(&v, row + 2 * x, 2);
  return v;
}

// FNV-1a over the play surface's pixel bytes, row by row.
inline uint64_t PlaySurfaceHash() {
  const SURFACE& s = dib[kPlaySurface];
  const int rowBytes = s.w * (s.pOffport->depth == 8 ? 1 : 2);
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < s.h; ++y) {
    const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.nextLine;
    for (int i = 0; i < rowBytes; ++i) {
      h ^= row[i];
      h *= 1099511628211ull;
    }
  }
  return h;
}

// The play surface as an RGB PNG: palette indices through the game palette, 16-bit pixels as
// 5-6-5.
inline bool WritePlaySurfacePng(const std::string& path) {
  const SURFACE& s = dib[kPlaySurface];
  std::vector<uint8_t> rgb(static_cast<size_t>(s.w) * s.h * 3);
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const uint32_t v = PlaySurfaceAt(x, y);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * s.w + x) * 3];
      if (s.pOffport->depth == 8) {
        p[0] = pfinalPal[v].rgbRed;
        p[1] = pfinalPal[v].rgbGreen;
        p[2] = pfinalPal[v].rgbBlue;
      } else {
        p[0] = static_cast<uint8_t>(((v >> 11) & 31) * 255 / 31);
        p[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
        p[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
      }
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.w);
  image.height = static_cast<png_uint_32>(s.h);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Checks the play surface against its pinned hash. A differing picture, and every picture while
// KESTRANE_PNG_FOLDER names a folder to keep them in, is written as <prefix><label>.png (into
// that folder, else the working one).
inline void ExpectPlaySurfaceHash(uint64_t expected, const std::string& prefix, const std::string& label) {
  const uint64_t h = PlaySurfaceHash();
  EXPECT_EQ(h, expected) << label << ": 0x" << std::hex << h;
  const char* keep = std::getenv("KESTRANE_PNG_FOLDER");
  if (h != expected || keep != nullptr) {
    const std::string folderName = keep != nullptr ? std::string(keep) + "/" : std::string();
    WritePlaySurfacePng(folderName + prefix + label + ".png");
  }
}

// A drawing test on the library display: whatever a test started is put back when it ends, or
// when it begins again. ReleaseViews undoes what a derived test set up beyond the display, the
// fonts and the game's surfaces.
class PlaySurfaceTest : public LibraryDisplayTest {
 protected:
  static constexpr const char* kStandInLibrary = KESTRANE_BINARY_DIR "/game/kestkav.cam";

  void TearDown() override {
    Finish();
    LibraryDisplayTest::TearDown();
  }

  void Finish() {
    if (!started_) return;
    started_ = false;
    ReleaseViews();
    DisposeKS2StaticFont(0);
    DisposeKS2StaticFont(1);
    DestroyGameSurfaces();
    StopLibraryDisplay();
    ResetDrawingState();
    curDialog = DLG_NONE;
  }

  virtual void ReleaseViews() {}

  bool started_ = false;
};

// The views drawn with the build's sprites: the game's folder current, its global sprites loaded
// and the back buffer allocated; the folder the test ran in is current again at the end.
class SpriteViewTest : public PlaySurfaceTest {
 protected:
  static constexpr const char* kGameFolder = KESTRANE_BINARY_DIR "/game";

  void ReleaseViews() override {
    InitAnimArray();
    UnloadAllSprites();
    FreeBackBuf();
    FreeWorldView();
    PSetDefDir(oldDir_.c_str());
  }

  // The display at depth in the game palette with the library, the play surface, the global
  // sprites and the back buffer, at the highest graphic detail.
  void BeginSprites(int depth) {
    Finish();
    char here[1024];
    ASSERT_GE(PGetDefDir(here), 0);
    oldDir_ = here;
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(depth));
    started_ = true;
    ASSERT_NE(AddKvLibDesciptor(kStandInLibrary), nullptr) << kStandInLibrary;
    UseGamePalette(window);
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    ASSERT_EQ(PSetDefDir(kGameFolder), 0);
    PreloadSprites();
    ASSERT_EQ(AllocBackBuf(), 1);
    graphicDetail = 4;
  }

  std::string oldDir_;
};

class MapViewTest : public PlaySurfaceTest {
 protected:
  // The display at depth, the planet of `side` with its sprites, the play surface cleared to
  // index 0, the flat map laid out at scroll (0, 0).
  void Begin(int depth, int side = 20) {
    Finish();
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(depth));
    started_ = true;
    ASSERT_NE(AddKvLibDesciptor(kStandInLibrary), nullptr) << kStandInLibrary;
    fixture = BuildMapFixture(side);
    ASSERT_TRUE(MapFixtureSprites(folder.path()));
    SetOffscreenAllocation(8);
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    // Text goes through the library into its active port: the play surface's, as the play window
    // has it while a map view draws.
    ActivateOffport(dib[kPlaySurface].pOffport);
    Clear();
    ASSERT_EQ(InitKS2StaticFont(kSmallStaticFontID, 0), 1);
    ASSERT_EQ(InitKS2StaticFont(kLargeStaticFontID, 1), 1);
    curDialog = DLG_WORLD;
    worldMapMode = 0;
    scrollLeft = scrollTop = 0;
    SetActiveSurface(kPlaySurface);
    InitWorldView(0);
  }

  void Clear(int index = 0) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, index, 1);
  }

  int Depth() const { return dib[kPlaySurface].pOffport->depth; }

  uint32_t At(int x, int y) const { return PlaySurfaceAt(x, y); }

  // The surface pixel of palette index i at this depth.
  uint32_t Colour(int index) {
    const SURFACE& s = dib[kPlaySurface];
    if (s.pOffport->depth == 8) return static_cast<uint32_t>(index);
    // Paint a scratch pixel in the bottom-right corner, outside every map area, and read it back.
    const RECT clip = clipArea;
    SetClipRect(0, 0, 640, 480);
    ClipRect(639, 479, 1, 1, index, 1);
    const uint32_t v = At(639, 479);
    SetClipRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    return v;
  }

  // Pixels of the rectangle that differ from `background`.
  int Changed(int x, int y, int w, int h, uint32_t background) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) n += At(i, j) != background ? 1 : 0;
    return n;
  }

  std::vector<uint32_t> Snapshot() const {
    std::vector<uint32_t> v;
    v.reserve(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) v.push_back(At(x, y));
    return v;
  }

  uint64_t Hash() const { return PlaySurfaceHash(); }

  bool WritePng(const std::string& path) const { return WritePlaySurfacePng(path); }

  void ExpectSurfaceHash(uint64_t expected, const std::string& label) const {
    const uint64_t h = Hash();
    EXPECT_EQ(h, expected) << label << ": 0x" << std::hex << h;
    if (h != expected) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      // The test's own folder goes when it ends: KESTRANE_PNG_FOLDER keeps the pictures elsewhere.
      const char* keep = std::getenv("KESTRANE_PNG_FOLDER");
      const std::string folderName = keep != nullptr ? std::string(keep) + "/" : std::string();
      WritePng(folderName + info->test_suite_name() + "." + info->name() + "-" + label + ".png");
    }
  }

  MapFixture fixture;
  TempFolder folder;
};

}  // namespace world_view_harness
