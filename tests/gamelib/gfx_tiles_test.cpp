// Tiles: clipping against the draw clip, palette collapse on 16-bit ports, in-place pixel
// format conversion, mirroring, pixel lookups and the validation that keeps malformed tiles
// unloaded.
#include <gtest/gtest.h>

#include "gamelib/res/little_endian_fields.h"
#include "gfx_art_fixture.h"

namespace gfx_tiles_test {

class Tiles : public ArtTest {};

TEST_F(Tiles, ClippingDrawsExactlyTheVisiblePart) {
  Offport* port = StartWithPort(8);
  ASSERT_NE(port, nullptr);
  Bytes tile = IndexTile(10, 8, TILE_SOLID);
  const RECT clip = {20, 10, 26, 15};
  SetDClip(&clip);

  // Right edge exactly on the clip's left edge: passes the rejection test, draws nothing.
  TileDrawEx(AsTile(tile), 10, 12, 0, 1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Pixel(port, x, y), 0u) << x << "," << y;

  // Cut on all four sides: only the clip is drawn, each pixel from the right source column,
  // which holds only if each row skips the left and right cuts together.
  TileDrawEx(AsTile(tile), 18, 8, 0, 1);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 20 && x < 26 && y >= 10 && y < 15;
      const uint32_t want = inside ? static_cast<uint32_t>(1 + (y - 8) * 10 + (x - 18)) : 0;
      ASSERT_EQ(Pixel(port, x, y), want) << x << "," << y;
    }
  }
}

TEST_F(Tiles, OriginAndTransparencyAndEffectOutsideTheTables) {
  Offport* port = StartWithPort(8);
  ASSERT_NE(port, nullptr);
  TileImage image{3, 1, 1, false, {7, 255, 9}};
  TileSpec spec;
  spec.type = TILE_TRANSPARENT;
  spec.xorigin = 1;
  Bytes tile;
  ASSERT_TRUE(BuildTile(image, spec, &tile));
  port->base[5] = 42;
  TileDrawEx(AsTile(tile), 5, 0, 0, 1);
  EXPECT_EQ(Pixel(port, 4, 0), 7u);
  EXPECT_EQ(Pixel(port, 5, 0), 42u) << "index 255 is not drawn";
  EXPECT_EQ(Pixel(port, 6, 0), 9u);
  TileDrawEx(AsTile(tile), 20, 0, 8, 1);  // no table has an entry 8
  TileDrawEx(nullptr, 20, 0, 0, 1);
  EXPECT_EQ(Pixel(port, 19, 0), 0u);
}

TEST_F(Tiles, EightBitTileOnSixteenBitPortsCollapsesItsPaletteOnce) {
  for (bool rgb555 : {true, false}) {
    SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
    Offport* port = StartWithPort(16, rgb555);
    ASSERT_NE(port, nullptr);
    InitKVBlitter(KV_BLIT_8_16);
    Bytes tile = IndexTile(4, 2, TILE_SOLID, 10, {RampPalette(), RampPalette(3)});
    const KVPalette* pal = PointTILEPalette(AsTile(tile), 0);
    const int expectInfo = rgb555 ? 1 : 2;
    const uint32_t colour10 = rgb555 ? (10u >> 3) << 10 | (245u >> 3) << 5 | (5u >> 3)
                                     : (10u >> 3) << 11 | (245u >> 2) << 5 | (5u >> 3);

    TileDrawEx(AsTile(tile), 0, 0, 0, 1);
    EXPECT_EQ(pal->info, 0) << "a scratch copy is collapsed, not the tile's palette";
    EXPECT_EQ(Pixel(port, 0, 0), colour10);
    EXPECT_EQ(GetKVPaletteColor(pal, 10), colour10) << "uncollapsed: the entry as a pixel of the port";

    std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * port->height);
    TileDrawEx(AsTile(tile), 0, 0, 0, 0);
    EXPECT_EQ(pal->info, expectInfo);
    EXPECT_EQ(Pixel(port, 0, 0), colour10);
    EXPECT_EQ(GetKVPaletteColor(pal, 10), colour10);
    TileDrawEx(AsTile(tile), 0, 0, 0, 0);
    EXPECT_EQ(pal->info, expectInfo);
    EXPECT_EQ(Pixel(port, 3, 1), static_cast<uint32_t>(GetKVPaletteColor(pal, 17)));
    // Palette 1 follows palette 0 at 8 + 4 x its colour count, collapsed or not.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(PointTILEPalette(AsTile(tile), 1)),
              reinterpret_cast<const uint8_t*>(pal) + 8 + 4 * 256);
    EXPECT_EQ(PointTILEPalette(AsTile(tile), 2), nullptr);
    ResetDrawingState();
  }
}

TEST_F(Tiles, ShortPalettesDrawIndicesBeyondThemBlackAndNoPaletteDrawsNothing) {
  Offport* port = StartWithPort(16);
  ASSERT_NE(port, nullptr);
  InitKVBlitter(KV_BLIT_8_16);
  Bytes tile = IndexTile(2, 1, TILE_SOLID, 0, {RampPalette(1)});  // pixels 0 and 1; one colour
  port->base[2] = 0x55;
  TileDrawEx(AsTile(tile), 0, 0, 0, 0);
  EXPECT_EQ(Pixel(port, 0, 0), GetKVPaletteColor(PointTILEPalette(AsTile(tile), 0), 0));
  EXPECT_EQ(Pixel(port, 1, 0), 0u);
  Bytes bare = IndexTile(2, 1, TILE_SOLID, 5);
  TileDrawEx(AsTile(bare), 10, 10, 0, 0);
  EXPECT_EQ(Pixel(port, 10, 10), 0u);
}

TEST_F(Tiles, SixteenBitTilesConvertToThePortFormatOnce) {
  // A 5-6-5 tile whose pixel has the low green bit set.
  TileImage image{2, 1, 2, true, {0xFFFF, 0x0820}};
  TileSpec spec;
  for (int16_t type : {TILE_SOLID, TILE_PRLE}) {
    SCOPED_TRACE(type);
    spec.type = type;
    spec.keyColor = 0x1234;
    Bytes tile;
    ASSERT_TRUE(BuildTile(image, spec, &tile));
    Offport* port = StartWithPort(16, true);
    ASSERT_NE(port, nullptr);
    TileDrawEx(AsTile(tile), 0, 0, 0, 0);
    EXPECT_EQ(TileInfo(AsTile(tile)) & TILE_INFO_565, 0);
    EXPECT_EQ(Pixel(port, 0, 0), 0x7FFFu);
    EXPECT_EQ(Pixel(port, 1, 0), 0x0400u) << "the low green bit is lost";
    TileDrawEx(AsTile(tile), 0, 1, 0, 0);  // the same port again: no second conversion
    EXPECT_EQ(Pixel(port, 0, 1), 0x7FFFu);
    ResetDrawingState();

    port = StartWithPort(16, false);
    ASSERT_NE(port, nullptr);
    TileDrawEx(AsTile(tile), 0, 0, 0, 0);
    EXPECT_NE(TileInfo(AsTile(tile)) & TILE_INFO_565, 0);
    EXPECT_EQ(Pixel(port, 0, 0), 0xFFDFu) << "back to 5-6-5 with the low green bit 0";
    EXPECT_EQ(Pixel(port, 1, 0), 0x0800u);
    ResetDrawingState();
  }
}

TEST_F(Tiles, MirroringFlipsOnceAndMovesTheOriginInsideTheTile) {
  struct Case {
    int16_t xorigin, expected;
  };
  for (const Case c : {Case{3, 7}, Case{0, 10}, Case{10, 0}, Case{-1, -1}, Case{11, 11}}) {
    Bytes tile = IndexTile(10, 2, TILE_SOLID, 0, {}, c.xorigin);
    MirrorTile(AsTile(tile));
    EXPECT_EQ(TileXOrigin(AsTile(tile)), c.expected) << c.xorigin;
  }
  Bytes tile = IndexTile(10, 2, TILE_TRANSPARENT);
  FlipTileHoriz(AsTile(tile), 1);
  FlipTileHoriz(AsTile(tile), 1);
  int32_t v = 0;
  ASSERT_EQ(GetTilePixelValue(AsTile(tile), 0, 1, &v), 1);
  EXPECT_EQ(v, 20) << "row 1 reversed once";
  EXPECT_NE(TileInfo(AsTile(tile)) & TILE_INFO_MIRRORED, 0);
  FlipTileHoriz(AsTile(tile), 0);
  ASSERT_EQ(GetTilePixelValue(AsTile(tile), 0, 1, &v), 1);
  EXPECT_EQ(v, 11);

  // Packed and 16-bit tiles stay as they are.
  Bytes packed = IndexTile(10, 2, TILE_PRLE);
  Bytes wide;
  ASSERT_TRUE(BuildTile(TileImage{2, 1, 2, false, {1, 2}}, TileSpec{}, &wide));
  const Bytes packedBefore = packed, wideBefore = wide;
  FlipTileHoriz(AsTile(packed), 1);
  FlipTileHoriz(AsTile(wide), 1);
  MirrorTile(AsTile(wide));
  EXPECT_EQ(packed, packedBefore);
  EXPECT_EQ(wide, wideBefore);
}

TEST_F(Tiles, PixelLookupsFollowRunsAndRows) {
  // One row: a run covering columns 6-9 (end 10, 4 pixels) after a gap.
  TileImage image{12, 1, 1, false, {255, 255, 255, 255, 255, 255, 60, 61, 62, 63, 255, 255}};
  TileSpec spec;
  spec.type = TILE_PRLE;
  Bytes tile;
  ASSERT_TRUE(BuildTile(image, spec, &tile));
  for (int x = 0; x < 12; ++x) {
    int32_t v = -1;
    const int32_t found = GetTilePixelValue(AsTile(tile), x, 0, &v);
    if (x >= 6 && x <= 9) {
      EXPECT_EQ(found, 1) << x;
      EXPECT_EQ(v, 54 + x) << x;
    } else {
      EXPECT_EQ(found, 0) << x;
    }
  }
  Bytes solid = IndexTile(3, 2, TILE_TRANSPARENT, 254);
  int32_t v = 0;
  EXPECT_EQ(GetTilePixelValue(AsTile(solid), 1, 0, &v), 1);
  EXPECT_EQ(v, 255) << "the transparent index is a value like any other";
  EXPECT_EQ(GetTilePixelValue(AsTile(solid), 3, 0, &v), 0);
  EXPECT_EQ(GetTilePixelValue(AsTile(solid), 0, -1, &v), 0);
}

TEST_F(Tiles, ColourValuesAndColourLists) {
  Bytes tile = IndexTile(1, 1, TILE_SOLID, 0, {{{0, 0, 0, 0}, {250, 10, 0, 0}, {0, 255, 0, 0}}});
  const KVPalette* pal = PointTILEPalette(AsTile(tile), 0);
  EXPECT_EQ(GLColorToValue(0x80FF0000u, pal), 1u);
  EXPECT_EQ(GLColorToValue(5, pal), 5u);
  EXPECT_EQ(GLColorToValue(0x80FF0000u, nullptr), 0x80FF0000u);
  MPRefHandle copy = GetTILEPaletteHandle(AsTile(tile), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetMPRefHandleCount(copy), 0);
  EXPECT_EQ(GetMPHandleSize(copy), 8 + 4 * 3);
  DeallocMPHandle(copy);
  EXPECT_EQ(GetTILEPaletteHandle(AsTile(tile), 1), nullptr);
  GLColorList* list = AllocGLColorList(3);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(GetMPPtrSize(list), 16);
  DeallocMPPtr(list);
}

// A tile image with one field changed.
Bytes Patched(Bytes b, size_t at, uint32_t v, int width = 2) {
  b[at] = static_cast<uint8_t>(v);
  if (width >= 2) b[at + 1] = static_cast<uint8_t>(v >> 8);
  if (width == 4) {
    b[at + 2] = static_cast<uint8_t>(v >> 16);
    b[at + 3] = static_cast<uint8_t>(v >> 24);
  }
  return b;
}

TEST_F(Tiles, MalformedTilesStayUnloaded) {
  const Bytes solid = IndexTile(4, 3, TILE_SOLID, 0, {RampPalette(2)});
  const Bytes packed = IndexTile(4, 3, TILE_PRLE, 250);  // rows of runs broken by index 255
  const size_t paletteAt = ReadLE32(solid.data() + TILE_OFF_PALETTEOFFSET);
  const size_t row1 = 26 + ReadLE32(packed.data() + 26 + 4);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> bad = {
      {"unknown type", Patched(solid, TILE_OFF_TYPE, 4)},
      {"three bytes per pixel", Patched(solid, TILE_OFF_INFO, 2)},
      {"rows longer than stored", Patched(solid, TILE_OFF_ROWBYTES, 5)},
      {"more rows than stored", Patched(solid, TILE_OFF_HEIGHT, 40)},
      {"negative width", Patched(solid, TILE_OFF_WIDTH, 0xFFFF)},
      {"palette outside", Patched(solid, TILE_OFF_PALETTEOFFSET, 4000, 4)},
      {"palette at an odd offset", Patched(solid, TILE_OFF_PALETTEOFFSET, static_cast<uint32_t>(paletteAt + 1), 4)},
      {"palette of 300 colours", Patched(solid, paletteAt + 2, 300)},
      {"second palette missing", Patched(solid, TILE_OFF_PALETTECOUNT, 2)},
      {"row offset outside", Patched(packed, 26 + 4, 5000, 4)},
      {"run past the width", Patched(packed, row1, 9)},
      {"run longer than its end", Patched(packed, row1 + 2, 0x8000 | 9)},
      {"truncated", Bytes(packed.begin(), packed.end() - 2)},
      {"shorter than the head", Bytes(solid.begin(), solid.begin() + 20)},
  };
  LibraryContents contents{{{TILE_TYPE_CODE, 0, {{1, "good", solid}, {2, "packed", packed}}}}};
  uint32_t id = 10;
  for (const Case& c : bad) contents.types[0].resources.push_back({id, ResName("bad", id), c.bytes}), ++id;
  MPHandle lib = OpenLibrary(contents);
  EXPECT_NE(GetKvLibDataHandleEx(lib, TILE_TYPE_CODE, 1, 0, 0), nullptr);
  EXPECT_NE(GetKvLibDataHandleEx(lib, TILE_TYPE_CODE, 2, 0, 0), nullptr);
  id = 10;
  for (const Case& c : bad) {
    EXPECT_EQ(ValidateTile(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), 0) << c.what;
    EXPECT_EQ(GetKvLibDataHandleEx(lib, TILE_TYPE_CODE, id++, 0, 0), nullptr) << c.what;
  }
}


// A tile image from its head fields and the bytes after the head.
Bytes RawTile(int16_t type, int16_t height, int16_t width, int16_t rowBytes, int16_t info, int16_t paletteCount,
              uint32_t paletteOffset, const Bytes& data) {
  Bytes b(26, 0);
  WriteLE16(b.data() + TILE_OFF_TYPE, static_cast<uint16_t>(type));
  WriteLE16(b.data() + TILE_OFF_HEIGHT, static_cast<uint16_t>(height));
  WriteLE16(b.data() + TILE_OFF_WIDTH, static_cast<uint16_t>(width));
  WriteLE16(b.data() + TILE_OFF_ROWBYTES, static_cast<uint16_t>(rowBytes));
  WriteLE16(b.data() + TILE_OFF_INFO, static_cast<uint16_t>(info));
  WriteLE16(b.data() + TILE_OFF_PALETTECOUNT, static_cast<uint16_t>(paletteCount));
  WriteLE16(b.data() + TILE_OFF_PALETTEOFFSET, paletteOffset & 0xFFFF);
  WriteLE16(b.data() + TILE_OFF_PALETTEOFFSET + 2, paletteOffset >> 16);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Drawing changes a tile in place (pixel formats, palette collapse, mirroring). Tiles whose
// pixels or palettes share bytes with the row offsets, run headers or palette heads would have
// those rewritten, and later walks would leave the tile: such tiles are refused.
TEST_F(Tiles, TilesWhosePartsShareBytesStayUnloaded) {
  // Row 1's run header lies on row 0's pixels {1, 0x8001}: after a 5-5-5 to 5-6-5 conversion of
  // row 0 its count word loses the last-run bit and the walk runs on past the tile.
  const Bytes sharedRuns = {8, 0, 0, 0, 12, 0, 0, 0,                    // row offsets
                            2, 0, 0x02, 0x80, 0x01, 0x00, 0x01, 0x80,    // row 0: end 2, 2 pixels
                            0x34, 0x12};                                 // row 1's pixel
  // A palette whose head lies on the row offsets: collapsing it sets bits of row 1's offset.
  const Bytes offsetsUnderPalette = {8, 0, 0, 0, 13, 0, 0, 0, 1, 0, 0x01, 0x80, 7, 1, 0, 0x01, 0x80, 9};
  // A 16-bit solid tile whose pixels hold palette 0's colour count (32, 0x0020): converted to
  // 5-6-5 it reads 64, and palette 1 would be looked for past the tile.
  Bytes pixelsUnderPalette = {0, 0, 0x20, 0, 0, 0, 0, 0};
  pixelsUnderPalette.resize(8 + 4 * 32 + 8, 0);
  const struct {
    const char* what;
    Bytes bytes;
  } bad[] = {
      {"run header on another row's pixels", RawTile(TILE_PRLE, 2, 4, 0, 1, 0, 0, sharedRuns)},
      {"palette on the row offsets", RawTile(TILE_PRLE, 2, 4, 0, 0, 1, 26, offsetsUnderPalette)},
      {"palette on the pixels", RawTile(TILE_SOLID, 2, 2, 4, 1, 2, 26, pixelsUnderPalette)},
      {"runs on the row offsets", RawTile(TILE_PRLE, 2, 8, 0, 0, 0, 0, {4, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0x80})},
  };
  for (const auto& c : bad) EXPECT_EQ(ValidateTile(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), 0) << c.what;

  // Rows may share one run list, and what the writer lays out stays valid.
  const Bytes sameRow = RawTile(TILE_PRLE, 2, 4, 0, 0, 0, 0, {8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0x01, 0x80, 7, 0});
  EXPECT_EQ(ValidateTile(sameRow.data(), static_cast<int64_t>(sameRow.size())), 1);
  int32_t v = 0;
  EXPECT_EQ(GetTilePixelValue(reinterpret_cast<const TileHdr*>(sameRow.data()), 0, 1, &v), 1);
  EXPECT_EQ(v, 7);
  for (int16_t type : {TILE_SOLID, TILE_TRANSPARENT, TILE_PRLE}) {
    const Bytes t = IndexTile(5, 3, type, 250, {RampPalette(3), RampPalette(2)});
    EXPECT_EQ(ValidateTile(t.data(), static_cast<int64_t>(t.size())), 1) << type;
  }
}

// Mirroring walks rows of rowBytes: a packed tile (whose rowBytes means nothing) stays as it is.
TEST_F(Tiles, MirroringLeavesPackedTilesAlone) {
  Bytes packed = IndexTile(40, 2, TILE_PRLE, 3);
  const Bytes before = packed;
  MirrorTile(AsTile(packed));
  EXPECT_EQ(packed, before);
}

}  // namespace gfx_tiles_test
