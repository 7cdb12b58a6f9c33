// Sprite file loading: global and phase sets, the ring, the loaded marks, the fallback to single
// pictures when memory runs short, the byte translation, failures that undo a set, and blocks
// the allocation registry could not record.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "gamelib/core/file_layer.h"
#include "presentation/dialog_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/sprite_animation.h"
#include "support/loader_budget.h"
#include "support/sanitizer_build.h"
#include "support/sprite_file_fixture.h"
#include "support/temp_folder.h"
#include "game_surfaces_teardown.h"

namespace sprite_loader_test {

class SpriteLoader : public SpriteFileTest {
 protected:
  // Every frame of row has the file's bytes as its pixels.
  void ExpectWhole(int row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_TRUE(IsSpriteLoaded(row));
    for (int f = 0; f < CritterFrameCount(row); ++f) {
      const objcel* c = CritterFrame(row, f);
      ASSERT_NE(c, nullptr) << "frame " << f;
      const std::vector<uint8_t>& want = file.FileBytes(row, f);
      EXPECT_EQ(std::vector<uint8_t>(c->pixelData, c->pixelData + want.size()), want) << "frame " << f;
    }
  }
  // Only frame 0 of row has pixels.
  void ExpectFrameZeroOnly(int row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_TRUE(IsSpriteLoaded(row));
    const objcel* c = CritterFrame(row, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(c->pixelData, c->pixelData + file.FileBytes(row, 0).size()), file.FileBytes(row, 0));
    for (int f = 1; f < CritterFrameCount(row); ++f) EXPECT_EQ(CritterFrame(row, f), nullptr) << "frame " << f;
  }
  static void ExpectUnloaded(int row) {
    EXPECT_FALSE(IsSpriteLoaded(row)) << "row " << row;
    for (int f = 0; f < CritterFrameCount(row); ++f) EXPECT_EQ(CritterFrame(row, f), nullptr) << "row " << row << " frame " << f;
  }
  static int Sets() { return (g_iNextPhase - g_iOldestPhase + kPhaseRingSize) % kPhaseRingSize; }
  // A phase block's size for frames of `bytes` and a list of num types.
  static long Block(int64_t bytes, int num) { return static_cast<long>(bytes + 4 * num); }
};

TEST_F(SpriteLoader, MarksSitFourToAWordAndALoadedListAllocatesNothing) {
  file.AddType(10, {{4, 3}, {5, 2}});
  file.AddType(11, {{5, 5}, {5, 5}, {3, 1}});
  file.AddType(433, {{2, 2}});
  file.AddType(12, {{6, 6}});
  Install();

  const int global[] = {12};
  ASSERT_EQ(LoadGlobalSprites(global, 1), 1);
  ExpectWhole(12);
  const int list[] = {10, 11, 433, 12};
  ASSERT_EQ(LoadPhaseSprites(list, 4), 1);
  ExpectWhole(10);
  ExpectWhole(11);
  ExpectWhole(433);
  EXPECT_EQ(g_aLoaded[2], 1u << 2 | 1u << 3);  // 10 and 11
  EXPECT_EQ(g_aLoaded[3], 1u << 0);            // 12
  EXPECT_EQ(g_aLoaded[108], 1u << 1);          // 433
  ASSERT_EQ(Sets(), 1);
  EXPECT_EQ(g_aPhases[g_iOldestPhase].nAnims, 3);  // the global type is not loaded again

  LoaderBudget budget(1 << 20);
  const int64_t held = SpriteLoaderBytesHeld();
  EXPECT_EQ(LoadPhaseSprites(list, 4), 1);
  EXPECT_EQ(LoadPhaseSprites(global, 1), 1);
  EXPECT_TRUE(budget.requests().empty());
  EXPECT_EQ(SpriteLoaderBytesHeld(), held);
  EXPECT_EQ(Sets(), 1);
}

TEST_F(SpriteLoader, UnloadingTheFirstOfTwoSetsTakesTheSharedTypesAlong) {
  file.AddType(10, {{8, 8}, {8, 8}});
  file.AddType(11, {{6, 5}});
  file.AddType(12, {{7, 3}, {2, 2}});
  Install();
  LoaderBudget budget(1 << 20);

  const int first[] = {10, 11};
  const int second[] = {11, 12};
  ASSERT_EQ(LoadPhaseSprites(first, 2), 1);
  budget.Forget();
  ASSERT_EQ(LoadPhaseSprites(second, 2), 1);
  ASSERT_EQ(budget.requests().size(), 1u);  // only 12 was missing
  EXPECT_EQ(budget.requests()[0].name, "Phase Sprite");
  EXPECT_EQ(budget.requests()[0].size, Block(file.TypeBytes(12), 2));

  ASSERT_EQ(UnloadOldestPhase(0), 1);
  ExpectUnloaded(10);
  ExpectUnloaded(11);
  ExpectWhole(12);

  budget.Forget();
  ASSERT_EQ(LoadPhaseSprites(second, 2), 1);
  ASSERT_EQ(budget.requests().size(), 1u);
  EXPECT_EQ(budget.requests()[0].size, Block(file.TypeBytes(11), 2));
  ExpectWhole(11);
  ExpectWhole(12);

  UnloadPhaseSprites(0);
  EXPECT_EQ(Sets(), 0);
  EXPECT_EQ(UnloadOldestPhase(0), 0);
  EXPECT_EQ(SpriteLoaderBytesHeld(), 0);
}

// Three types of 300 bytes each and an older set of 400 bytes: with room for 700 bytes the older
// set goes, then the list's last two types come as their frame 0 only.
TEST_F(SpriteLoader, RoomForPartOfAListLeavesItsLastTypesAtFrameZero) {
  file.AddType(30, {{20, 20}});
  for (int row : {20, 21, 22}) file.AddType(row, {{10, 10}, {10, 10}, {10, 10}});
  Install();
  const int older[] = {30};
  ASSERT_EQ(LoadPhaseSprites(older, 1), 1);

  LoaderBudget budget(700);
  const int list[] = {20, 21, 22};
  ASSERT_EQ(LoadPhaseSprites(list, 3), 1);
  const std::vector<std::pair<std::string, long>> asked = {
      {"Phase Sprite", Block(900, 3)}, {"Phase Sprite", Block(900, 3)},  // before and after the older set left
      {"P Sprite", Block(700, 3)}, {"P Sprite", Block(500, 3)}};
  ASSERT_EQ(budget.requests().size(), asked.size());
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(budget.requests()[i].name, asked[i].first) << i;
    EXPECT_EQ(budget.requests()[i].size, asked[i].second) << i;
    EXPECT_EQ(budget.requests()[i].granted, i + 1 == asked.size()) << i;
  }
  ExpectUnloaded(30);
  ExpectWhole(20);
  ExpectFrameZeroOnly(21);
  ExpectFrameZeroOnly(22);
  EXPECT_EQ(Sets(), 1);

  // After everything is unloaded the list loads whole again.
  UnloadAllSprites();
  for (int row : {20, 21, 22}) ExpectUnloaded(row);
  budget.SetBytes(1 << 20);
  ASSERT_EQ(LoadPhaseSprites(list, 3), 1);
  for (int row : {20, 21, 22}) ExpectWhole(row);

  // Not even the first type and single pictures fit: nothing is loaded.
  UnloadAllSprites();
  budget.SetBytes(350);
  EXPECT_EQ(LoadPhaseSprites(list, 3), 0);
  for (int row : {20, 21, 22}) ExpectUnloaded(row);
  EXPECT_EQ(SpriteLoaderBytesHeld(), 0);
}

TEST_F(SpriteLoader, ByteZeroBecomesTransparentAnd255Becomes192) {
  file.AddType(40, {{3, 2}});
  file.SetPixels(40, 0, {0, 255, 1, 254, 192, 7});
  Install();
  const int list[] = {40};
  ASSERT_EQ(LoadPhaseSprites(list, 1), 1);
  const objcel* c = CritterFrame(40, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(c->pixelData, c->pixelData + 6), (std::vector<uint8_t>{255, 192, 1, 254, 192, 7}));
}

// A file that ends inside the last frame, or no file at all: the set is undone as a whole, the
// global set as well, and the older phase sets were given up on the way.
TEST_F(SpriteLoader, AFailedReadUndoesTheWholeSet) {
  file.AddType(60, {{2, 2}});
  file.AddType(50, {{4, 4}, {4, 4}});
  file.AddType(51, {{8, 8}});  // the file's last bytes
  const std::string whole = file.Bytes();
  const struct {
    const char* name;
    bool global;
    size_t keep;  // bytes of the file kept; npos: no file
  } cases[] = {
      {"phase set, short file", false, whole.size() - 1},
      {"phase set, no file", false, std::string::npos},
      {"global set, short file", true, whole.size() - 1},
      {"global set, no file", true, std::string::npos},
  };
  const int older[] = {60};
  const int list[] = {50, 51};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnloadAllSprites();
    Install();
    ASSERT_EQ(LoadPhaseSprites(older, 1), 1);
    std::remove((folder / kSpriteFileName).c_str());
    if (c.keep != std::string::npos) WriteWholeFile(folder / kSpriteFileName, whole.substr(0, c.keep));

    EXPECT_EQ(c.global ? LoadGlobalSprites(list, 2) : LoadPhaseSprites(list, 2), 0);
    ExpectUnloaded(50);
    ExpectUnloaded(51);
    ExpectUnloaded(60);
    EXPECT_EQ(Sets(), 0);
    EXPECT_EQ(g_pGlobalSprites, nullptr);
    EXPECT_EQ(SpriteLoaderBytesHeld(), 0);
    for (uint32_t w : g_aLoaded) EXPECT_EQ(w, 0u);
  }
}

// One type read from the file directly: a frame without pixels is no failure, a frame past the
// file's end is; a single picture leaves the later frames empty so they fall back to frame 0.
TEST_F(SpriteLoader, LoadAnimAndLoadFrameTellEmptyFramesFromShortReads) {
  file.AddType(100, {{3, 2}, {4, 0}, {2, 2}});  // the middle frame has no pixels
  file.AddType(101, {{5, 0}, {2, 2}});          // frame 0 has no pixels
  file.AddType(102, {});                        // no frames at all
  file.AddType(103, {{2, 2}, {3, 3}});
  Install();
  file.Frames(103)[1].offset = 1 << 20;  // past the file's end
  const int32_t fd = POpen(kSpriteFileName, P_OPEN_READ);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> buffer(256, 0xEE);
  const struct {
    int row;
    bool single;
    int64_t used;
  } cases[] = {
      {100, false, 6 + 4}, {100, true, 6}, {101, false, 4}, {101, true, 0},
      {102, false, 0},     {102, true, 0}, {103, false, -1}, {103, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + (c.single ? ", one picture" : ", whole"));
    objcel* frames = file.Frames(c.row);
    for (objcel* f = frames; f->w != 0; ++f) f->pixelData = reinterpret_cast<uint8_t*>(&buffer[255]);  // stale
    const int64_t used = c.single ? LoadFrame(fd, frames, buffer.data()) : LoadAnim(fd, frames, buffer.data());
    EXPECT_EQ(used, c.used);
    if (used < 0) continue;
    const std::vector<std::pair<int, int>> sizes = [&] {
      std::vector<std::pair<int, int>> out;
      for (objcel* f = frames; f->w != 0; ++f) out.emplace_back(f->w, f->h);
      return out;
    }();
    int64_t at = 0;
    for (size_t f = 0; f < sizes.size(); ++f) {
      const int64_t n = sizes[f].first * sizes[f].second;
      if (n == 0 || (c.single && f > 0)) {
        EXPECT_EQ(frames[f].pixelData, nullptr) << "frame " << f;
        continue;
      }
      EXPECT_EQ(frames[f].pixelData, buffer.data() + at) << "frame " << f;  // packed one after the other
      const std::vector<uint8_t>& want = file.FileBytes(c.row, static_cast<int>(f));
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + at, buffer.begin() + at + n), want) << "frame " << f;
      at += n;
    }
  }
  PClose(fd);
}

TEST_F(SpriteLoader, TheRingHoldsAtMost2047Sets) {
  for (int i = 0; i < kPhaseRingSize - 1; ++i) ASSERT_EQ(AddNewPhase(nullptr, nullptr, 0), 1) << i;
  EXPECT_EQ(AddNewPhase(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Sets(), kPhaseRingSize - 1);
  ASSERT_EQ(UnloadOldestPhase(0), 1);
  EXPECT_EQ(AddNewPhase(nullptr, nullptr, 0), 1);  // the ring wraps
  EXPECT_EQ(g_iNextPhase, 0);

  // A full ring refuses a loaded set: its types are undone.
  file.AddType(70, {{3, 3}});
  Install();
  const int list[] = {70};
  EXPECT_EQ(LoadPhaseSprites(list, 1), 1);  // the oldest sets make room
  ExpectWhole(70);
}

// With every registry slot taken, the loader's blocks are not recorded; unloading must still
// give them back to the heap.
TEST_F(SpriteLoader, BlocksTheFullRegistryCouldNotRecordAreFreed) {
  file.AddType(80, {{600, 400}, {600, 400}});
  Install();
  std::vector<void*> fillers;
  while (numAllocs < kMaxAllocs) fillers.push_back(AllocMem("filler", 16));

  const auto inUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
  };
  const int64_t before = inUse();
  const int list[] = {80};
  ASSERT_EQ(LoadPhaseSprites(list, 1), 1);
  ExpectWhole(80);
  for (const MEM_ALLOC& slot : alloc) EXPECT_NE(slot.ptr, g_aPhases[g_iOldestPhase].pBuff);
  const int64_t loaded = inUse();
  ASSERT_EQ(UnloadOldestPhase(0), 1);
  ExpectUnloaded(80);
#ifndef KESTRANE_TEST_UNDER_ASAN  // the sanitizer keeps its own books (and finds leaks itself)
  EXPECT_GE(loaded - before, 480000);
  EXPECT_LT(inUse() - before, 100000);
#else
  (void)before;
  (void)loaded;
#endif
  for (void* p : fillers) EXPECT_EQ(FreeMem(p), 1);
}

// A loaded frame drawn as a sprite on an 8-bit surface: file byte 0 leaves the surface as it
// was, 255 shows 192, the rest show themselves.
class SpriteLoaderDrawing : public GfxDisplayTest {
 protected:
  void TearDown() override {
    InitAnimArray();
    UnloadAllSprites();
    DestroyGameSurfaces();
    if (!oldDir.empty()) PSetDefDir(oldDir.c_str());
    GfxDisplayTest::TearDown();
  }
  TempFolder folder;
  TestSpriteFile file;
  std::string oldDir;
};

TEST_F(SpriteLoaderDrawing, FileByte255Draws192AndZeroIsTransparent) {
  for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
  Start(8);
  UseGamePalette(window);
  ASSERT_EQ(BuildWinGSurface(1, 32, 16, nullptr), 1);
  SetActiveSurface(1);
  for (int y = 0; y < 16; ++y) std::memset(dib[1].pixels + y * dib[1].nextLine, 9, 32);

  file.AddType(90, {{3, 2}});
  file.SetPixels(90, 0, {0, 255, 1, 254, 192, 0});
  file.Frames(90)[0].xOff = 0;
  file.Frames(90)[0].yOff = 0;
  char here[1024];
  ASSERT_GE(PGetDefDir(here), 0);
  oldDir = here;
  ASSERT_TRUE(file.WriteInto(folder.path()));
  ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);
  const int list[] = {90};
  ASSERT_EQ(LoadPhaseSprites(list, 1), 1);

  InitAnimArray();
  ASSERT_NE(BirthCritter(90, 4, 5, nullptr), nullptr);
  DrawSpritesToPriority(liveHead, 32767);
  const uint8_t want[2][3] = {{9, 192, 1}, {254, 192, 9}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dib[1].pixels[(5 + y) * dib[1].nextLine + 4 + x], want[y][x]) << x << "," << y;
  EXPECT_EQ(dib[1].pixels[5 * dib[1].nextLine + 3], 9);
}

}  // namespace sprite_loader_test
