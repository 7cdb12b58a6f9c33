/*
 * Exercises drawing ports: how they are allocated, locked, activated, stacked, copied and given
 * palettes. Start opens a display of the wanted depth first; SetOffscreenAllocation then decides
 * which kind of port AllocateOffport2 makes, while AllocateMemoryOffport fills a record the test
 * owns itself. Pixels are written and read straight through a port's base, so a surface port has
 * to be locked or active at that moment. The active port, the draw clip, the allocation mode and
 * the forced lock failure are global state, which the tests set before they depend on it and in
 * several places put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamelib/gfx/palettes.h"
#include "gfx_display_fixture.h"
#include "platform/display.h"

namespace {

// Steps by whole bytes per pixel, (8 + 7) / 8 = 1 or (16 + 7) / 8 = 2, and puts a 16-bit pixel
// together low byte first. The port must have its pixels mapped, and x and y are not checked.
uint32_t PortPixel(const Offport& p, int x, int y) {
  const uint8_t* at = p.base + y * p.rowBytes + x * ((p.depth + 7) / 8);
  return p.depth == 8 ? at[0] : static_cast<uint32_t>(at[0] | at[1] << 8);
}

// The counterpart of PortPixel: on 8 bits just the low byte of v is stored, so a neighbouring
// pixel is not overwritten.
void PutPortPixel(Offport& p, int x, int y, uint32_t v) {
  uint8_t* at = p.base + y * p.rowBytes + x * ((p.depth + 7) / 8);
  at[0] = static_cast<uint8_t>(v);
  if (p.depth == 16) at[1] = static_cast<uint8_t>(v >> 8);
}

// A palette handle whose record claims `claimed` entries and holds `stored`, entry i being
// (i + 1, 2 i, 255 - i).
MPHandle Palette(int claimed, int stored) {
  std::vector<uint8_t> bytes(KVPaletteBytes(stored));
  // The claimed count goes into the header unchecked, so a record can promise more entries than
  // the bytes that follow it. The damaged-palette tests rely on that.
  const KVPalette head = {0, static_cast<int16_t>(claimed), 0, 0};
  std::memcpy(bytes.data(), &head, sizeof(head));
  for (int i = 0; i < stored; ++i) {
    // The casts wrap for high entries: entry 255 becomes (0, 254, 0). It is therefore not white by
    // itself, which lets a test see when white has been forced in.
    const KVRGB e = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(255 - i), 0};
    std::memcpy(&bytes[static_cast<size_t>(8 + 4 * i)], &e, 4);
  }
  return CopyToMPHandle(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The entries of the display palette set on a surface port.
bool SurfacePaletteEntries(const Offport* port, plat::PALETTEENTRY out[256]) {
  plat::IDirectDrawPalette* dd = nullptr;
  if (port->surface->GetPalette(&dd) != plat::DD_OK) return false;
  const bool read = dd->GetEntries(0, 0, 256, out) == plat::DD_OK;
  // GetPalette hands out a reference of its own, so it is given back even when reading the entries
  // failed.
  dd->Release();
  return read;
}

class Ports : public GfxDisplayTest {};

// Copies between two 8-bit memory ports on the software path. The source's pixel (x, y) holds
// x + 16 y + 1, so every copied pixel tells where it came from.
TEST_F(Ports, CopyRectanglesAreCroppedAndClipped) {
  Start(16);
  struct Case {
    const char* what;
    const RECT* src;
    const RECT* dest;
    const RECT* srcClip;
    const RECT* destClip;
    RECT drawn;  // where the destination changes
    int fromX, fromY;  // the source pixel that lands on drawn's corner
  };
  // The draw clip stands in for missing rectangles. The cases that name a destination are not held
  // to it: the second one changes pixel (0, 0), which lies outside this clip.
  const RECT clip = {2, 3, 10, 8};
  const RECT leftOut = {-5, 0, 5, 4}, whole10x4 = {0, 0, 10, 4}, wide = {0, 0, 20, 20}, small = {3, 3, 7, 6};
  const RECT clipRight5 = {5, 0, 20, 20}, src8x4 = {0, 0, 8, 4}, srcClipLeft2 = {2, 0, 8, 4};
  const RECT srcLeftOut = {-3, 0, 5, 2}, farAway = {30, 30, 40, 40};
  // Two kinds of trimming are told apart. Cropping to a port's bounds moves one side alone: a
  // destination starting at -5 still shows source column 0 at x 0. An extra clip moves both sides
  // together: raising the left edge to 5 makes source column 5 land at x 5.
  const Case cases[] = {
      {"null rectangles take the draw clip", nullptr, nullptr, nullptr, nullptr, clip, 2, 3},
      {"destination cropped at x -5, source edge kept", &whole10x4, &leftOut, nullptr, nullptr, {0, 0, 5, 4}, 0, 0},
      {"a destination clip moving the edge by 5 moves the source's", &whole10x4, &whole10x4, nullptr, &clipRight5,
       {5, 0, 10, 4}, 5, 0},
      {"a larger source gives the destination's size", &wide, &small, nullptr, nullptr, small, 0, 0},
      {"a source clip moving the edge by 2 moves the destination's", &src8x4, &src8x4, &srcClipLeft2, nullptr,
       {2, 0, 8, 4}, 2, 0},
      {"a source cropped at x -3 keeps the destination edge", &srcLeftOut, &whole10x4, nullptr, nullptr, {0, 0, 5, 2}, 0, 0},
      {"a clip that leaves nothing", &whole10x4, &whole10x4, nullptr, &farAway, {0, 0, 0, 0}, 0, 0},
  };
  Offport src = {}, dest = {};
  // At 16 by 12 the largest source value is 15 + 16 * 11 + 1 = 192, which fits a byte, and the
  // smallest is 1. Zero can thus mean "not written" in the destination.
  ASSERT_EQ(AllocateMemoryOffport(&src, 16, 12, 8), 1);
  ASSERT_EQ(AllocateMemoryOffport(&dest, 16, 12, 8), 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) PutPortPixel(src, x, y, static_cast<uint32_t>(x + 16 * y + 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so pixels from the case before cannot pass for a copy.
    std::memset(dest.base, 0, static_cast<size_t>(dest.rowBytes * dest.height));
    SetDClip(&clip);
    OffportToOffportEx(&src, &dest, c.src, c.dest, c.srcClip, c.destClip, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        // Maps the destination pixel back to its source. With drawn starting at x 5 and fromX 5,
        // pixel (7, 1) expects 5 + 7 - 5 + 16 * 1 + 1 = 24.
        const uint32_t want = inside ? static_cast<uint32_t>(c.fromX + x - c.drawn.left + 16 * (c.fromY + y - c.drawn.top) + 1) : 0;
        ASSERT_EQ(PortPixel(dest, x, y), want) << "at (" << x << ", " << y << ")";
      }
  }
  // Nothing was left active or locked by the copies.
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(src.lockCount, 0);
  EXPECT_EQ(dest.lockCount, 0);
  DisposeOffport(&src);
  DisposeOffport(&dest);
}

TEST_F(Ports, CopiesAcrossDepthsAndTheirRefusals) {
  Start(16);
  Offport eight = {}, sixteen = {}, empty = {};
  ASSERT_EQ(AllocateMemoryOffport(&eight, 4, 2, 8), 1);
  ASSERT_EQ(AllocateMemoryOffport(&sixteen, 4, 2, 16), 1);
  // Depth -1 gives a record whose base stays null.
  ASSERT_EQ(AllocateMemoryOffport(&empty, 4, 2, -1), 1);
  EXPECT_EQ(sixteen.pixFormat, PIXFORMAT_565);  // the display's format
  for (int x = 0; x < 4; ++x) PutPortPixel(eight, x, 0, static_cast<uint32_t>(x)), PutPortPixel(eight, x, 1, 3);
  MPHandle pal = Palette(4, 4);
  // The port takes over the test's reference to the palette, so the test does not release pal
  // itself.
  SetOffportPalette(&eight, pal);

  // 8 onto 16: through the source's palette, collapsed to the destination's format.
  const RECT all = {0, 0, 4, 2};
  OffportToOffportEx(&eight, &sixteen, &all, &all, nullptr, nullptr, 0);
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(PortPixel(sixteen, x, 0), static_cast<uint32_t>(((x + 1) >> 3) << 11 | ((2 * x) >> 2) << 5 | (255 - x) >> 3)) << x;
  // Changing this field alone is enough to switch the conversion, since the copy reads the
  // destination's format each time. The pixel for entry 3, (4, 6, 252), is 1 << 5 | 31 = 63 in
  // 5-6-5 and 31 in 5-5-5, where green loses one more bit.
  sixteen.pixFormat = PIXFORMAT_555;
  OffportToOffportEx(&eight, &sixteen, &all, &all, nullptr, nullptr, 0);
  EXPECT_EQ(PortPixel(sixteen, 3, 1), static_cast<uint32_t>((4 >> 3) << 10 | (6 >> 3) << 5 | (252 >> 3)));
  // A palette already collapsed to pixel words (as a tile's palette stays once drawn) gives its
  // words as they are.
  auto* record = static_cast<KVPalette*>(LockMPHandle(pal, 1));
  CollapseKVPalette(record, KV_COLLAPSE_565);
  // Taken while the record is still locked, because the comparison comes after the unlock.
  const uint16_t word2 = KVPaletteWords(record)[2];
  LockMPHandle(pal, 0);
  // Back to the format the words were collapsed for, as they are now copied without conversion.
  sixteen.pixFormat = PIXFORMAT_565;
  OffportToOffportEx(&eight, &sixteen, &all, &all, nullptr, nullptr, 0);
  EXPECT_EQ(word2, (3 >> 3) << 11 | (4 >> 2) << 5 | (253 >> 3));
  EXPECT_EQ(PortPixel(sixteen, 2, 0), word2);

  // 16 onto 8 has no routines, a record without pixels takes part in nothing, and an effect
  // without a solid routine draws nothing.
  std::vector<uint8_t> before(eight.base, eight.base + eight.rowBytes * 2);
  OffportToOffportEx(&sixteen, &eight, &all, &all, nullptr, nullptr, 0);
  OffportToOffportEx(&empty, &eight, &all, &all, nullptr, nullptr, 0);
  OffportToOffportEx(&eight, &eight, &all, &all, nullptr, nullptr, 3);
  EXPECT_EQ(std::vector<uint8_t>(eight.base, eight.base + eight.rowBytes * 2), before);
  OffportToOffportEx(&eight, &empty, &all, &all, nullptr, nullptr, 0);
  EXPECT_EQ(empty.base, nullptr);

  DisposeOffport(&eight);
  DisposeOffport(&sixteen);
  DisposeOffport(&empty);
  EXPECT_EQ(GetMPHandleSize(pal), 0);  // the port held the last reference
}

TEST_F(Ports, SurfaceLocksAreCounted) {
  Start(16);
  EXPECT_EQ(plat::ScreenLockCount(), 0);
  EXPECT_EQ(LockOffport(&GamelibOffport), 1);
  // A second lock raises the port's own count and leaves the surface's at one; the surface is let
  // go when the last unlock brings the count to zero.
  EXPECT_EQ(LockOffport(&GamelibOffport), 1);
  EXPECT_EQ(plat::ScreenLockCount(), 1);  // one lock of the surface itself
  EXPECT_NE(GamelibOffport.base, nullptr);
  EXPECT_EQ(GamelibOffport.rowBytes, plat::FramebufferPitch());
  EXPECT_EQ(UnlockOffport(&GamelibOffport), 1);
  EXPECT_EQ(plat::ScreenLockCount(), 1);
  EXPECT_EQ(UnlockOffport(&GamelibOffport), 1);
  EXPECT_EQ(plat::ScreenLockCount(), 0);
  // One unlock too many is refused with 0.
  EXPECT_EQ(UnlockOffport(&GamelibOffport), 0);
  EXPECT_EQ(UnlockOffport(nullptr), 0);

  // Activating null counts as success and means that no port is active.
  EXPECT_EQ(ActivateOffport(nullptr), 1);
  EXPECT_EQ(gpActiveOffport, nullptr);
  ASSERT_EQ(ActivateOffport(&GamelibOffport), 1);
  plat::null::FailSurfaceLocks(true);
  // The old port is released before the new one is locked, so a failed lock leaves no active port
  // instead of falling back to the old one.
  EXPECT_EQ(ActivateOffport(&GamelibOffport2), 0);
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(GamelibOffport.lockCount, 0);  // the previous port was let go
  plat::null::FailSurfaceLocks(false);
}

TEST_F(Ports, FailedLocksAreLogged) {
  Start(16);
  LogTo(GL_LOG_PORT_LOCKS);
  EXPECT_EQ(LockOffport(nullptr), 0);
  plat::null::FailSurfaceLocks(true);
  EXPECT_EQ(LockOffport(&GamelibOffport), 0);
  plat::null::FailSurfaceLocks(false);
  EXPECT_EQ(Log(),
            "Tried to lock a NULL offport\r\n"
            "Unable to lock offport: Error =      0x887601c2\r\n"
            "               Offport: Primary =    TRUE\r\n"
            "                        Size =       640, &d\r\n"
            "                        Lock Count = 0, &d\r\n");
  GLErrLogLevel = GL_LOG_ON;
  EXPECT_EQ(LockOffport(nullptr), 0);  // without the bit nothing more is written
  // The first message takes up 30 characters, so a search from 40 skips its "NULL" and would find
  // just a second one.
  EXPECT_EQ(Log().find("NULL", 40), std::string::npos);
}

TEST_F(Ports, ActivePortStackHoldsTwenty) {
  Start(16);
  // One port more than the stack holds, for the push that must fail.
  Offport ports[kOffportStackDepth + 1] = {};
  for (Offport& p : ports) ASSERT_EQ(AllocateMemoryOffport(&p, 2, 2, 8), 1);
  ASSERT_EQ(ActivateOffport(&GamelibOffport), 1);
  for (int i = 0; i < kOffportStackDepth; ++i) {
    // A push saves the port that was active and activates the new one. The first push saves
    // GamelibOffport, so the twentieth fills the stack with ports[18] while ports[19] is active.
    PushActiveOffport(&ports[i]);
    EXPECT_EQ(gpActiveOffport, &ports[i]);
  }
  // EXPECT_EXIT runs the push in a child process, so the exit and any change to the stack do not
  // reach this test.
  EXPECT_EXIT(PushActiveOffport(&ports[kOffportStackDepth]), testing::ExitedWithCode(1), "debug_chk");
  for (int i = kOffportStackDepth - 1; i >= 0; --i) {
    EXPECT_EQ(gpActiveOffport, &ports[i]);
    PopActiveOffport();
  }
  EXPECT_EQ(gpActiveOffport, &GamelibOffport);
  // The last pop activated the screen port again, which holds one lock on it; the popped ports
  // hold none.
  EXPECT_EQ(GamelibOffport.lockCount, 1);
  for (const Offport& p : ports) EXPECT_EQ(p.lockCount, 0);
  // The stack is empty by now, and a pop too many ends the program just as a push too many does.
  EXPECT_EXIT(PopActiveOffport(), testing::ExitedWithCode(1), "debug_chk");
  for (Offport& p : ports) DisposeOffport(&p);
}

TEST_F(Ports, DefaultPortsInModeFive) {
  for (int depth : {8, 16}) {
    Start(depth);
    SetOffscreenAllocation(5);
    // The odd widths make the row padding visible, while 640 needs none at either depth.
    for (int w : {1, 3, 5, 640}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, width " << w);
      // Depth 0 asks for the display's depth.
      Offport* p = AllocateOffport2(w, 7, 0);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->type, OFFPORT_DIB);
      EXPECT_EQ(p->depth, depth);
      // Rows are rounded up to a multiple of four bytes: 3 pixels of 16 bits take 6 bytes, and (6
      // + 3) & ~3 = 8.
      EXPECT_EQ(p->rowBytes, (w * depth / 8 + 3) & ~3);
      EXPECT_EQ(p->pixFormat, depth == 8 ? PIXFORMAT_INDEXED8 : PIXFORMAT_565);
      EXPECT_EQ(p->clipRect.right, w);
      EXPECT_EQ(p->clipRect.bottom, 7);
      DisposeOffport2(p);
    }
    ResetDrawingState();
  }
  // A 16-bit port on an 8-bit display is 5-5-5, as is any 16-bit DIB off the default depth.
  Start(8);
  SetOffscreenAllocation(5);
  Offport* p = AllocateOffport2(4, 4, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pixFormat, PIXFORMAT_555);
  DisposeOffport2(p);
}

TEST_F(Ports, SizesThatCannotBeHeldAreRefused) {
  Start(16);
  // The size limit is what a signed 32-bit count can hold, 2147483647 bytes. 46341 * 46341 =
  // 2147488281 is just past it, and 16384 * 65536 reaches 2^31 only once the two bytes per pixel
  // are counted in.
  struct Case {
    int32_t w, h, depth;
    bool made;
  } cases[] = {
      {0, 5, 8, false},       {5, 0, 8, false},      {-1, 5, 16, false}, {5, -3, 16, false},
      {65536, 32768, 8, false},  // exactly 2^31 bytes
      {46341, 46341, 8, false}, {16384, 65536, 16, false}, {3, 3, 7, false},
      {0, 0, -1, true},  // a record without pixels has no size to check
      {4, 4, 8, true},
  };
  for (int32_t mode : {0, 4, 8, 12}) {
    SetOffscreenAllocation(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << c.w << "x" << c.h << "x" << c.depth);
      Offport* p = AllocateOffport2(c.w, c.h, c.depth);
      EXPECT_EQ(p != nullptr, c.made);
      // Also reached with null for the refused sizes, which disposal has to accept.
      DisposeOffport2(p);
    }
  }
}

TEST_F(Ports, SurfacePalettesKeepBlackAndWhiteAtTheEnds) {
  Start(8);
  SetOffscreenAllocation(0);
  Offport* surface = AllocateOffport2(8, 8, 8);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->type, OFFPORT_SURFACE);
  MPHandle pal = Palette(256, 256);
  // Setting a palette overrides both ends on the surface: entry 0 is (1, 0, 255) in the record but
  // reads back black, and entry 255 is (0, 254, 0) but reads back white. Entry 1 keeps its red of
  // 2.
  SetOffportPalette(surface, pal);
  EXPECT_EQ(surface->palette, pal);
  EXPECT_EQ(GetMPRefHandleCount(pal), 1);

  plat::PALETTEENTRY e[256];
  ASSERT_TRUE(SurfacePaletteEntries(surface, e));
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[0].peBlue, 0);
  EXPECT_EQ(e[255].peRed, 255);
  EXPECT_EQ(e[255].peGreen, 255);
  EXPECT_EQ(e[1].peRed, 2);
  EXPECT_EQ(e[1].peFlags, plat::PC_NOCOLLAPSE);

  // A refresh writes the record as it stands, ends included; entries the record lacks are black.
  MPHandle short16 = Palette(300, 16);  // claims more entries than its bytes hold
  // Attaching swaps the handle, and the surface's entries are checked only after the refresh that
  // follows.
  AttachOffportPalette(surface, short16);
  EXPECT_EQ(GetMPHandleSize(pal), 0);  // released by the attach
  RefreshOffportPalette(surface);
  ASSERT_TRUE(SurfacePaletteEntries(surface, e));
  EXPECT_EQ(e[0].peRed, 1);
  EXPECT_EQ(e[15].peBlue, 240);
  EXPECT_EQ(e[16].peRed, 0);
  EXPECT_EQ(e[255].peGreen, 0);
  DisposeOffport2(surface);
  EXPECT_EQ(GetMPHandleSize(short16), 0);
}

TEST_F(Ports, DIBColourTablesTakeAtMostWhatTheRecordHolds) {
  Start(8);
  SetOffscreenAllocation(5);
  Offport* dib = AllocateOffport2(4, 4, 8);
  ASSERT_NE(dib, nullptr);
  // Reads the colour table back through GDI, which needs the bitmap selected into a device
  // context. The old object is selected again before the context is deleted, so the DIB is not
  // left tied to it.
  const auto table = [&](plat::RGBQUAD* out) {
    plat::HDC screen = plat::GetDC(0);
    plat::HDC dc = plat::CreateCompatibleDC(screen);
    plat::ReleaseDC(0, screen);
    plat::HGDIOBJ old = plat::SelectObject(dc, dib->bitmap);
    const uint32_t n = plat::GetDIBColorTable(dc, 0, 256, out);
    plat::SelectObject(dc, old);
    plat::DeleteDC(dc);
    return n;
  };
  plat::RGBQUAD q[256];
  ASSERT_EQ(table(q), 256u);
  EXPECT_EQ(q[200].rgbRed, 200);  // a new DIB starts with the grey ramp

  MPHandle damaged = Palette(1000, 10);
  SetOffportPalette(dib, damaged);
  ASSERT_EQ(table(q), 256u);
  EXPECT_EQ(q[9].rgbRed, 10);
  EXPECT_EQ(q[9].rgbBlue, 246);
  // The grey ramp's 10 is still here; an entry made by Palette would have had a red of 11.
  EXPECT_EQ(q[10].rgbRed, 10);  // rows the record lacks keep what they held
  DisposeOffport2(dib);
}

TEST_F(Ports, DuplicatesCopyPixelsAndPalette) {
  Start(16);
  SetOffscreenAllocation(9);  // memory ports, system-memory surfaces
  Offport* src = AllocateOffport2(5, 3, 8);
  ASSERT_NE(src, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) PutPortPixel(*src, x, y, static_cast<uint32_t>(10 * y + x));
  SetOffportPalette(src, Palette(8, 8));
  // The mode now differs from the one src was made in, so the checks below can show that the
  // duplicate is a memory port all the same and that the caller's mode survives the call.
  SetOffscreenAllocation(4);
  Offport* copy = DuplicateOffport(src);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetOffscreenAllocation(), 4);
  EXPECT_EQ(copy->type, OFFPORT_MEMORY);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PortPixel(*copy, x, y), static_cast<uint32_t>(10 * y + x));
  ASSERT_NE(copy->palette, nullptr);
  // The copy has a palette handle of its own with its own count, so the two ports can be disposed
  // in either order.
  EXPECT_NE(copy->palette, src->palette);
  EXPECT_EQ(KVPaletteUsableCount(copy->palette), 8);
  EXPECT_EQ(GetMPRefHandleCount(copy->palette), 1);
  DisposeOffport2(copy);
  DisposeOffport2(src);
}

TEST_F(Ports, RecordsOwnedElsewhereGoBackToTheirOwners) {
  Start(16);
  // Static because the hooks are plain function pointers: a lambda converted to one cannot capture
  // locals.
  static Offport* released = nullptr;
  static Offport* closed = nullptr;
  // Statics outlive a run of the test, so a repeated run must not start with old pointers.
  released = closed = nullptr;
  Offport resource = {};
  ASSERT_EQ(AllocateMemoryOffport(&resource, 2, 2, 8), 1);
  // The info field decides who disposes of the record. A resource goes to the release hook with
  // its pixels untouched, whereas a picture is passed to the close hook and then loses its pixels
  // as well.
  resource.info = OFFPORT_INFO_RESOURCE;
  DisposeOffport2(&resource);  // without the picture layer nothing happens to it
  EXPECT_NE(resource.base, nullptr);
  SetOffportResourceReleaseProc([](Offport* p) { released = p; });
  SetOffportPictureCloseProc([](Offport* p) { closed = p; });
  DisposeOffport2(&resource);
  EXPECT_EQ(released, &resource);
  EXPECT_NE(resource.base, nullptr);

  resource.info = OFFPORT_INFO_PICTURE;
  DisposeOffport(&resource);
  EXPECT_EQ(closed, &resource);
  EXPECT_EQ(resource.base, nullptr);
  // The hooks are global, so they are taken out before other tests dispose of ports.
  SetOffportResourceReleaseProc(nullptr);
  SetOffportPictureCloseProc(nullptr);
}

TEST_F(Ports, DIBPortsReachTheScreenThroughTheWindow) {
  Start(16);
  SetOffscreenAllocation(5);
  Offport* play = AllocateOffport2(640, 480, 0);
  ASSERT_NE(play, nullptr);
  ASSERT_EQ(ActivateOffport(play), 1);
  SetDClip(&play->clipRect);
  // 0xF800 has the five red bits of 5-6-5 set, which the screen reports as 0xFF0000.
  for (int x = 0; x < 20; ++x) PutPortPixel(*play, 100 + x, 50, 0xF800);
  const RECT area = {100, 50, 120, 51};
  OffportToOffportEx(play, &GamelibOffport, &area, &area, nullptr, nullptr, 0);
  EXPECT_EQ(PixelRGB(100, 50), 0xFF0000u);
  EXPECT_EQ(PixelRGB(119, 50), 0xFF0000u);
  // Column 120 stays black because a rectangle's right edge is exclusive.
  EXPECT_EQ(PixelRGB(120, 50), 0u);
  EXPECT_EQ(gpActiveOffport, play);  // the screen copy leaves the active port alone
  DisposeOffport2(play);
}

TEST_F(Ports, SurfaceCopiesWithAndWithoutTheKey) {
  Start(8);
  SetOffscreenAllocation(0);
  Offport* sprite = AllocateOffport2(4, 1, 8);
  Offport* back = AllocateOffport2(4, 1, 8);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(back, nullptr);
  // A surface's base is usable only under a lock; back gets its lock by being activated.
  ASSERT_EQ(LockOffport(sprite), 1);
  const uint8_t row[4] = {7, 255, 9, 255};
  std::memcpy(sprite->base, row, 4);
  ASSERT_EQ(ActivateOffport(back), 1);
  std::memset(back->base, 1, 4);

  // The keyed copy leaves 255 out and gives the active port its lock back.
  BSetOffportPoint(sprite, 0, 0);
  BSetPoint(0, 0);
  OffportToOffportTranspSrc8(sprite, 1, 4, 4);
  EXPECT_EQ(back->lockCount, 1);
  // The pixels are read through back->base afresh, since locking a surface again may map it at
  // another address.
  ASSERT_NE(back->base, nullptr);
  // The ones are the background filled in before, showing through where the sprite holds 255.
  EXPECT_EQ(std::vector<uint8_t>(back->base, back->base + 4), (std::vector<uint8_t>{7, 1, 9, 1}));

  // A plain copy between surfaces of one depth copies everything, while both stay locked.
  const RECT all = {0, 0, 4, 1};
  OffportToOffportEx(sprite, back, &all, &all, nullptr, nullptr, 0);
  EXPECT_EQ(std::vector<uint8_t>(back->base, back->base + 4), (std::vector<uint8_t>{7, 255, 9, 255}));
  EXPECT_EQ(sprite->lockCount, 1);
  EXPECT_EQ(back->lockCount, 1);
  // Gives back the lock taken by hand above; deactivating back then drops the other one, so both
  // surfaces are unlocked when disposed.
  UnlockOffport(sprite);
  ActivateOffport(nullptr);
  DisposeOffport2(sprite);
  DisposeOffport2(back);
}

}  // namespace
