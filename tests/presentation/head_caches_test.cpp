// Head image caches: eviction order, hits that read no file, ids cut to 9 characters, the
// picture readers and difference files, and the 16-bit conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/clock.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_compression.h"
#include "support/temp_folder.h"

namespace head_caches_test {

using Bytes = std::vector<uint8_t>;

// An 8-bit picture: colour i is (i, 255 - i, i / 2) except colour 1, pure red; pixel (x, y) of
// the upright picture has index (x + 3 y) % 256.
Bytes Picture() {
  Bytes p(kHeadPictureBytes, 0);
  p[0] = 'B';
  p[1] = 'M';
  p[28] = 8;
  for (int i = 0; i < 256; ++i) {
    p[54 + 4 * i] = static_cast<uint8_t>(i / 2);  // blue
    p[55 + 4 * i] = static_cast<uint8_t>(255 - i);
    p[56 + 4 * i] = static_cast<uint8_t>(i);
  }
  p[54 + 4] = 0;
  p[55 + 4] = 0;
  p[56 + 4] = 255;
  for (int y = 0; y < kHeadImageSize; ++y) {
    for (int x = 0; x < kHeadImageSize; ++x) {
      p[kHeadPixelOffset + (kHeadImageSize - 1 - y) * kHeadImageSize + x] = static_cast<uint8_t>(x + 3 * y);
    }
  }
  return p;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

uint16_t Pixel(const Offport* port, int x, int y) {
  return reinterpret_cast<const uint16_t*>(port->base + y * port->rowBytes)[x];
}

class HeadCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode = GetOffscreenAllocation();
    SetOffscreenAllocation(8);
    Use565(true);
    plat::UseVirtualClock(true);
    plat::SetVirtualClock(1000);
  }
  void TearDown() override {
    SetOffscreenAllocation(savedMode);
    glPixDepth = 0;
    glRedMask = glGreenMask = glBlueMask = 0;
  }
  static void Use565(bool on) {
    glPixDepth = 16;
    glRedMask = on ? 0xF800 : 0x7C00;
    glGreenMask = on ? 0x07E0 : 0x03E0;
    glBlueMask = 0x001F;
  }
  int32_t savedMode = 0;
};

// A cache whose items are plain blocks; counts the ports it is asked for.
class CountingSource : public HeadCache {
 public:
  Offport* GetImage(const char* id) override {
    ++calls;
    return std::strcmp(id, "NONE") == 0 ? nullptr : AllocateOffport2(2, 2, 16);
  }
  int calls = 0;
};

class PlainCache : public HeadCache {
 public:
  Offport* GetImage(const char*) override { return nullptr; }
};

void* Block() { return std::malloc(4); }

TEST_F(HeadCaches, FullCacheEvictsTheLeastRecentlyTouched) {
  PlainCache cache;
  cache.SetCacheSize(kHeadMainCacheSize);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(cache.AddData(("I" + std::to_string(i)).c_str(), Block(), 4), 0);
    plat::AdvanceVirtualClock(1);
  }
  // I0 is found again, so I1 is now the one touched longest ago.
  ASSERT_NE(cache.FindData("I0", nullptr), nullptr);
  ASSERT_EQ(cache.AddData("NEW", Block(), 4), 0);
  EXPECT_EQ(cache.GetNumItems(), 100);
  EXPECT_EQ(cache.FindData("I1", nullptr), nullptr);
  for (const char* kept : {"I0", "I2", "I99", "NEW"}) EXPECT_NE(cache.FindData(kept, nullptr), nullptr) << kept;
}

TEST_F(HeadCaches, AmongEqualTicksTheNewestIsEvicted) {
  PlainCache cache;
  cache.SetCacheSize(3);
  for (const char* id : {"A", "B", "C"}) ASSERT_EQ(cache.AddData(id, Block(), 4), 0);
  ASSERT_EQ(cache.AddData("D", Block(), 4), 0);
  EXPECT_EQ(cache.FindData("C", nullptr), nullptr);
  for (const char* kept : {"A", "B", "D"}) EXPECT_NE(cache.FindData(kept, nullptr), nullptr) << kept;
}

TEST_F(HeadCaches, IdsCountByTheirFirstNineCharacters) {
  PlainCache cache;
  void* item = Block();
  ASSERT_EQ(cache.AddData("ABCDEFGHIJKL", item, 4), 0);
  unsigned long size = 0;
  EXPECT_EQ(cache.FindData("ABCDEFGHI", &size), item);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(cache.FindData("ABCDEFGHIXYZ", nullptr), item);
  EXPECT_EQ(cache.FindData("ABCDEFGH", nullptr), nullptr);
  EXPECT_EQ(cache.FindData("ABCDEFGHX", nullptr), nullptr);
}

TEST_F(HeadCaches, ImagePathEndsInABackslash) {
  PlainCache cache;
  EXPECT_STREQ(cache.GetImagePath(), "");
  ASSERT_EQ(cache.SetImagePath("ART\\SKIR"), 0);
  EXPECT_STREQ(cache.GetImagePath(), "ART\\SKIR\\");
  ASSERT_EQ(cache.SetImagePath("ART\\SKIR\\"), 0);
  EXPECT_STREQ(cache.GetImagePath(), "ART\\SKIR\\");
}

TEST_F(HeadCaches, PathIds) {
  EXPECT_TRUE(IsHeadPathId("CCSTARA", 8));
  EXPECT_TRUE(IsHeadPathId("XXTHRTZ ", 8));
  EXPECT_TRUE(IsHeadPathId("C0000123A", 9));
  EXPECT_FALSE(IsHeadPathId("C0000123A", 8));
  for (const char* bad : {"", "..\\X", "A/B", "A:B", "A.B", "A\\"}) EXPECT_FALSE(IsHeadPathId(bad, 9)) << bad;
}

TEST_F(HeadCaches, BMP8ToOffportTurnsRowsUprightAndCollapsesColours) {
  Bytes picture = Picture();
  for (bool is565 : {true, false}) {
    SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
    Use565(is565);
    Offport* port = BMP8ToOffport(picture.data(), picture.size());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->width, 200);
    EXPECT_EQ(port->height, 200);
    EXPECT_EQ(port->depth, 16);
    // Colour 1 is at (1, 0) of the upright picture, the first byte of the file's last row.
    EXPECT_EQ(Pixel(port, 1, 0), is565 ? 0xF800 : 0x7C00);
    // (0, 199): index (3 * 199) % 256 = 85 = (85, 170, 42).
    const uint16_t want = is565 ? static_cast<uint16_t>((85 >> 3) << 11 | (170 >> 2) << 5 | (42 >> 3))
                                : static_cast<uint16_t>((85 >> 3) << 10 | (170 >> 3) << 5 | (42 >> 3));
    EXPECT_EQ(Pixel(port, 0, 199), want);
    DisposeOffport2(port);
  }
  EXPECT_EQ(BMP8ToOffport(picture.data(), picture.size() - 1), nullptr);
  picture[28] = 4;
  EXPECT_EQ(BMP8ToOffport(picture.data(), picture.size()), nullptr);
}

TEST_F(HeadCaches, PictureReadersTryCompressedFormsFirst) {
  const Bytes picture = Picture();
  Bytes other = picture;
  other[kHeadPixelOffset] ^= 0xFF;
  std::filesystem::create_directories("ART/CHCHT");
  WriteBytes("ART/CHCHT/C0N.HZB", EncodeHeadLZSS(picture.data(), picture.size()));
  WriteBytes("ART/CHCHT/C0N.HRB", EncodeHeadRLE(other.data(), other.size()));
  WriteBytes("ART/CHCHT/C1N.HRB", EncodeHeadRLE(picture.data(), picture.size()));
  WriteBytes("ART/CHCHT/C2N.BMP", picture);
  // An .HZB cut short does not end anything: the next form is tried.
  Bytes cut = EncodeHeadLZSS(other.data(), other.size());
  cut.resize(cut.size() / 2);
  WriteBytes("ART/CHCHT/C3N.HZB", cut);
  WriteBytes("ART/CHCHT/C3N.BMP", picture);
  WriteBytes("ART/CHCHT/C4N.HZB", cut);
  WriteBytes("ART/CHCHT/C5N.BMP", Bytes(picture.begin(), picture.begin() + 1000));

  HeadBMPCache cache;
  cache.SetImagePath("ART\\CHCHT");
  for (const char* id : {"C0N", "C1N", "C2N", "C3N"}) {
    SCOPED_TRACE(id);
    unsigned long size = 0;
    const uint8_t* got = cache.GetBMPImage(id, &size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + size), picture);
  }
  EXPECT_EQ(cache.GetBMPImage("C4N", nullptr), nullptr);
  EXPECT_EQ(cache.GetBMPImage("C9N", nullptr), nullptr);
  // A short .BMP is kept as read, but makes no port.
  EXPECT_NE(cache.GetBMPImage("C5N", nullptr), nullptr);
  EXPECT_EQ(cache.GetImage("C5N"), nullptr);

  // A repeat reads no file: the same bytes come back after the files are gone.
  const uint8_t* first = cache.GetBMPImage("C0N", nullptr);
  std::filesystem::remove_all("ART");
  EXPECT_EQ(cache.GetBMPImage("C0N", nullptr), first);
  Offport* port = cache.GetImage("C0N");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(Pixel(port, 1, 0), 0xF800);
  DisposeOffport2(port);
  // Ids that are not plain names read nothing.
  EXPECT_EQ(cache.GetBMPImage("..\\C0N", nullptr), nullptr);
}

TEST_F(HeadCaches, PortCacheGivesOnePortPerId) {
  CountingSource source;
  {
    HeadOffportCache ports(&source);
    Offport* a = ports.GetImage("C0000A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ports.GetImage("C0000A"), a);
    EXPECT_NE(ports.GetImage("C0000B"), a);
    EXPECT_EQ(ports.GetImage("NONE"), nullptr);
    EXPECT_EQ(source.calls, 3);
    EXPECT_EQ(ports.GetNumItems(), 2);
  }  // the ports are disposed with the cache (the sanitizer build sees a leak otherwise)
}

class HeadDifferences : public HeadCaches {
 protected:
  void SetUp() override {
    HeadCaches::SetUp();
    neutral = Picture();
    std::filesystem::create_directories("ART/HUMAN");
    WriteBytes("ART/HUMAN/H3N.BMP", neutral);
    neutralCache.SetImagePath("ART\\HUMAN\\");
    diffCache.SetImagePath("ART\\HUMAN\\");
    diffCache.SetCacheSize(kHeadMainCacheSize);
  }
  Bytes neutral;
  HeadBMPCache neutralCache;
  HeadDiffCache diffCache{&neutralCache};
};

TEST_F(HeadDifferences, CountOfThirteenLeavesTheLastMaskBitsWithoutBytes) {
  // Group 0: bit 7 (position 0) replaced. Group 1 covers 8..15 but the count stops at 13: the
  // mask's low three bits stand for 13..15 and carry no bytes, so 0xEE is the next file byte
  // and never read.
  const Bytes diff = {13, 0, 0, 0, 0x80, 'X', 0xFF, 1, 2, 3, 4, 5, 0xEE};
  Bytes frame = neutral;
  ASSERT_TRUE(ApplyHeadDifference(frame.data(), frame.size(), diff.data(), diff.size() - 1));
  Bytes want = neutral;
  want[0] = 'X';
  for (int i = 0; i < 5; ++i) want[8 + i] = static_cast<uint8_t>(1 + i);
  EXPECT_EQ(frame, want);
}

TEST_F(HeadDifferences, FramesRebuildFromTheirNeutral) {
  // Pixel (0, 0) of the upright picture is the first byte of the file's last row: colour 1.
  const uint32_t topLeft = kHeadPixelOffset + 199 * kHeadImageSize;
  Bytes diff = {static_cast<uint8_t>(topLeft + 1), static_cast<uint8_t>((topLeft + 1) >> 8),
                static_cast<uint8_t>((topLeft + 1) >> 16), 0};
  diff.resize(4 + topLeft / 8, 0);
  diff.push_back(0x80 >> (topLeft % 8));
  diff.push_back(1);
  WriteBytes("ART/HUMAN/H3000A.HDF", diff);
  Offport* port = diffCache.GetImage("H3000A");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(Pixel(port, 0, 0), 0xF800);
  DisposeOffport2(port);
  // The difference is kept: the frame rebuilds without its file.
  std::filesystem::remove("ART/HUMAN/H3000A.HDF");
  port = diffCache.GetImage("H3000A");
  ASSERT_NE(port, nullptr);
  DisposeOffport2(port);
  EXPECT_EQ(diffCache.GetNumItems(), 1);
}

TEST_F(HeadDifferences, BadDifferencesGiveNoFrame) {
  struct Case {
    const char* id;
    Bytes diff;
  };
  const uint32_t past = kHeadPictureBytes + 1;
  const std::vector<Case> cases = {
      {"H3000B", {static_cast<uint8_t>(past), static_cast<uint8_t>(past >> 8), 0, 0}},  // past the neutral
      {"H3000C", {16, 0, 0, 0, 0xFF, 1, 2}},  // masks announce bytes the file lacks
      {"H3000D", {16, 0, 0, 0, 0x00}},         // a group missing
      {"H3000E", {1, 0}},                      // no count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    WriteBytes(std::string("ART/HUMAN/") + c.id + ".HDF", c.diff);
    EXPECT_EQ(diffCache.GetImage(c.id), nullptr);
  }
  EXPECT_EQ(diffCache.GetImage("H"), nullptr);
  EXPECT_EQ(diffCache.GetImage("C0000A"), nullptr);  // no neutral picture
}

}  // namespace head_caches_test
