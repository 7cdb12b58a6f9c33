// One drawing script run on the null display at each pixel format: rectangles, frames, lines,
// effects, run-length and transparent sprites, port copies across depths and the copy to the
// screen. Each run must give the same bytes as the last and as the stored hash of its format;
// a wrong hash leaves the screen as a PNG in the test's working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamelib/core/crc32.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gfx_display_fixture.h"

namespace {

// A 24 by 16 sprite in packed runs: a ring of 8-bit pixels with a shadow run on every fourth row.
std::vector<uint8_t> RingSprite() {
  constexpr int kW = 24, kH = 16;
  std::vector<uint8_t> d(4 * kH);
  for (int y = 0; y < kH; ++y) {
    const auto offset = static_cast<uint32_t>(d.size());
    std::memcpy(&d[static_cast<size_t>(4 * y)], &offset, 4);
    const int inset = y < kH / 2 ? kH / 2 - y : y - kH / 2 + 1;
    const int start = inset, end = kW - inset;
    const bool shadow = y % 4 == 0;
    const int n = end - start;
    const auto put16 = [&](int v) {
      d.push_back(static_cast<uint8_t>(v));
      d.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(end);
    put16(n | 0x8000);
    for (int x = 0; x < n; ++x) d.push_back(static_cast<uint8_t>(shadow ? 247 + x % 8 : 16 + (x * 5 + y * 3) % 200));
  }
  return d;
}

class DrawingScript : public GfxDisplayTest {
 protected:
  // Runs the script from a freshly started display; returns the play port's bytes.
  std::vector<uint8_t> Run(int depth, bool rgb555) {
    Start(depth, rgb555);
    SetOffscreenAllocation(5);
    Offport* play = AllocateOffport2(640, 480, 0);
    Offport* art = nullptr;
    std::vector<uint8_t> bytes;
    EXPECT_NE(play, nullptr);
    if (play == nullptr) return bytes;

    MPHandle pal = CreateKVPalette(256, 0);
    auto* p = static_cast<KVPalette*>(LockMPHandle(pal, 1));
    for (int i = 0; i < 256; ++i)
      KVPaletteEntries(p)[i] = KVRGB{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13 + 40), static_cast<uint8_t>(255 - i), 0};
    LockMPHandle(pal, 0);
    if (depth == 8) {
      SetOffportPalette(play, pal);
      SetOffportPalette(&GamelibOffport, pal);
    }

    // 8-bit art with the palette, copied in below.
    SetOffscreenAllocation(8);
    art = AllocateOffport2(40, 30, 8);
    EXPECT_NE(art, nullptr);
    if (art == nullptr) return bytes;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) art->base[y * art->rowBytes + x] = static_cast<uint8_t>((x * y) % 256);
    SetOffportPalette(art, pal);

    ActivateOffport(play);
    SetDClip(&play->clipRect);
    DRect(0, 0, 640, 480, 0x80203040);
    DFrameRect(10, 10, 630, 470, 0x80FFFFFF);
    for (int i = 0; i < 16; ++i) DLine(320, 240, 40 * i, i % 2 ? 20 : 460, 0x80000000 | static_cast<uint32_t>(i * 0x0F0A05));
    PushDClip();
    const RECT window = {100, 100, 220, 180};
    SetSubDClip(&window);
    DRect(50, 50, 200, 200, 0x8080FF80);
    DLine(90, 90, 300, 150, 0x80FF0000);
    PopDClip();
    DEffectRect(300, 60, 400, 120, 3, 0, 1);
    DEffectRect(300, 130, 400, 190, 6, 0, 2);
    DEffectRect(300, 200, 400, 260, 6, RGBToPixel(play, 0xFF00FF), 3);
    DEffectLine(420, 60, 600, 200, 2, 0, 1);

    // Sprites through the blitter tables of the pair (port, 8-bit art).
    const std::vector<uint8_t> ring = RingSprite();
    const int32_t old = InitKVBlitter(play->depth << 16 | 8);
    KVPalette* scratch = gpScratchPalette;
    std::memcpy(scratch, LockMPHandle(pal, 1), static_cast<size_t>(KVPaletteBytes(256)));
    LockMPHandle(pal, 0);
    CollapseKVPalette(scratch, play->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565);
    const uint16_t* colours = depth == 16 ? KVPaletteWords(scratch) : nullptr;
    for (int effect : {0, 1, 5, 7}) {
      if (kvBlitPRLE[effect] == nullptr) continue;
      BSetPoint(40 + effect * 30, 300);
      kvBlitPRLE[effect](ring.data(), 0, 0, 16, 24, colours);
      BSetPoint(40 + effect * 30, 330);
      kvBlitPRLE[effect](ring.data(), 3, 5, 10, 12, colours);  // a clipped draw
    }
    std::vector<uint8_t> keyed(32 * 8);
    for (size_t i = 0; i < keyed.size(); ++i) keyed[i] = i % 3 == 0 ? 255 : static_cast<uint8_t>(i);
    for (int effect = 0; effect < 2; ++effect) {
      if (kvBlitTransparent[effect] == nullptr) continue;
      BSetPoint(300 + effect * 40, 300);
      kvBlitTransparent[effect](keyed.data(), 8, 32, 0, colours);
    }
    InitKVBlitter(old);

    // Port copies: the art onto the play port (across depths on 16 bits), then to the screen.
    const RECT artRect = {0, 0, 40, 30}, at = {500, 300, 540, 330};
    OffportToOffportEx(art, play, &artRect, &at, nullptr, nullptr, 0);
    const RECT part = {5, 5, 25, 20}, at2 = {560, 300, 600, 330};
    OffportToOffportEx(art, play, &part, &at2, nullptr, nullptr, 0);
    SetDClip(&GamelibOffport.clipRect);
    OffportToOffportEx(play, &GamelibOffport, nullptr, nullptr, nullptr, nullptr, 0);

    // A little drawn straight into the screen.
    ActivateOffport(&GamelibOffport);
    DFrameRect(200, 400, 440, 440, 0x80FFFF00);
    DLine(200, 400, 440, 440, 0x8000FFFF);
    ActivateOffport(nullptr);

    bytes.assign(play->base, play->base + play->rowBytes * play->height);
    DisposeOffport2(art);
    DisposeOffport2(play);
    return bytes;
  }
};

TEST_F(DrawingScript, SameBytesTwiceAndTheStoredHash) {
  struct Case {
    const char* label;
    int depth;
    bool rgb555;
    uint32_t portCrc;
    uint64_t screenHash;
  } cases[] = {
      {"8-bit", 8, false, 1872377450u, 0xb722ff4694c30454u},
      {"5-5-5", 16, true, 1889785628u, 0x86bffb79c0f1c581u},
      {"5-6-5", 16, false, 2112188778u, 0x3c8fdfca318d48dau},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<uint8_t> first = Run(c.depth, c.rgb555);
    const uint64_t firstHash = Hash();
    ResetDrawingState();
    const std::vector<uint8_t> second = Run(c.depth, c.rgb555);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Hash(), firstHash);
    EXPECT_EQ(CalculateBufferCRC(second.data(), static_cast<uint32_t>(second.size())), c.portCrc);
    ExpectHash(c.screenHash, c.label);
    ResetDrawingState();
  }
}

}  // namespace
