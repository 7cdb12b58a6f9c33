// Pictures from hand-made files: the scan-line sink, TGA, PCX, IFF and FLIC readers, palettes,
// the IFF writer, snapshots and the 'PICT' resource.
#include <gtest/gtest.h>

#include <fstream>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gfx_art_fixture.h"
#include "gfx_picture_builders.h"
#include "platform/path_translation.h"

namespace {

class Pictures : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    InitGLPict(0);
  }
  void TearDown() override {
    for (Offport* p : pictures_) DisposeOffport2(p);
    ArtTest::TearDown();
  }
  // Loads from memory with the type given; the picture is disposed at the end of the test.
  Offport* Load(const Bytes& file, int32_t type) {
    const BReadStreamDesc desc{BREAD_MEMORY, file.data(), static_cast<int32_t>(file.size())};
    Offport* p = LoadPicture(&desc, BREAD_DESCRIPTOR, type);
    if (p != nullptr) pictures_.push_back(p);
    return p;
  }
  std::string Save(const std::string& name, const Bytes& b) {
    const std::string path = folder_ / name;
    WriteWholeFile(path, std::string(b.begin(), b.end()));
    return path;
  }
  static KVRGB Entry(const Offport* p, int i) {
    KVRGB rgb[256];
    ReadKVPaletteEntries(p->palette, rgb);
    return rgb[i];
  }
  std::vector<Offport*> pictures_;
};

TEST_F(Pictures, TgaRowsPacketsAndOrigin) {
  StartInMemory(16);
  // Bottom-up: the first stored row is row 1. Top-left origin (bit 5): row 0.
  for (int desc : {0, 0x20}) {
    Offport* p = Load(Tga(3, 2, 2, 8, desc, {1, 2, 3, 4}), PICT_TGA);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Pixel(p, 0, desc ? 0 : 1), 1u);
    EXPECT_EQ(Pixel(p, 1, desc ? 1 : 0), 4u);
  }
  // Run-length packets: one that ends at the row's end decodes, one pixel beyond fails.
  Offport* rle = Load(Tga(11, 3, 1, 8, 0, {0x81, 7, 0x00, 9}), PICT_TGA);
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(Pixel(rle, 1, 0), 7u);
  EXPECT_EQ(Pixel(rle, 2, 0), 9u);
  EXPECT_EQ(Load(Tga(11, 3, 1, 8, 0, {0x81, 7, 0x01, 9, 9}), PICT_TGA), nullptr);
  // Colour maps go to the palette; a map beyond 256 keeps 256 entries.
  Offport* mapped = Load(Tga(1, 1, 1, 8, 0, {3}, 300), PICT_TGA);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(Entry(mapped, 3).red, 9);
  EXPECT_EQ(Entry(mapped, 3).blue, 3);
  auto* pal = static_cast<KVPalette*>(LockMPHandle(mapped->palette, 1));
  EXPECT_EQ(pal->colorCount, 256);
  LockMPHandle(mapped->palette, 0);
  // Sizes outside 1..8192 and short files are refused.
  EXPECT_EQ(Load(Tga(3, 8193, 1, 8, 0, Bytes(8193, 0)), PICT_TGA), nullptr);
  EXPECT_EQ(Load(Tga(3, 0, 1, 8, 0, {}), PICT_TGA), nullptr);
  EXPECT_EQ(Load(Tga(3, 2, 2, 8, 0, {1, 2, 3}), PICT_TGA), nullptr);
}

TEST_F(Pictures, SixteenBitTgaTakesThePortsFormat) {
  const Bytes words = {0x1F, 0x7C, 0xE0, 0x03};  // 5-5-5 red, 5-5-5 green
  StartInMemory(16, false);
  Offport* p = Load(Tga(2, 2, 1, 16, 0, words), PICT_TGA);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Pixel(p, 0, 0), 0xF81Fu);
  EXPECT_EQ(Pixel(p, 1, 0), 0x07C0u);
  ResetDrawingState();
  StartInMemory(16, true);
  p = Load(Tga(2, 2, 1, 16, 0, words), PICT_TGA);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Pixel(p, 0, 0), 0x7C1Fu);
  EXPECT_EQ(Pixel(p, 1, 0), 0x03E0u);
}

TEST_F(Pictures, PcxPlanesPalettesAndRefusals) {
  StartInMemory(16);
  // 24 bits, width 639 with 640 bytes per plane: 639 pixels, planes 640 bytes apart.
  Bytes line(3 * 640);
  for (int x = 0; x < 640; ++x) {
    line[x] = static_cast<uint8_t>(x);
    line[640 + x] = static_cast<uint8_t>(x + 1);
    line[1280 + x] = static_cast<uint8_t>(x + 2);
  }
  Offport* wide = Load(Pcx(5, 8, 3, 639, 1, 640, line), PICT_PCX);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width, 639);
  const uint8_t* px = wide->base + 3 * 638;
  EXPECT_EQ(px[0], static_cast<uint8_t>(640 + 638 + 2 - 640));  // blue from plane 2
  EXPECT_EQ(px[2], static_cast<uint8_t>(638));                  // red from plane 0
  EXPECT_EQ(Load(Pcx(5, 8, 3, 640, 1, 639, Bytes(3 * 639, 0)), PICT_PCX), nullptr) << "planes shorter than a row";
  EXPECT_EQ(Load(Pcx(5, 1, 1, 16, 1, 2, {0, 0}), PICT_PCX), nullptr) << "1-bit";
  EXPECT_EQ(Load(Pcx(5, 2, 1, 16, 1, 4, {0, 0, 0, 0}), PICT_PCX), nullptr) << "2-bit";
  EXPECT_EQ(Load(Pcx(5, 8, 1, 9000, 1, 9000, Bytes(9000, 0)), PICT_PCX), nullptr);

  // 16 colours: standard index 1 (only plane 0 set) is stored as 14; entry 14 is header entry 1.
  Bytes ega(48, 0);
  ega[3] = 200, ega[4] = 100, ega[5] = 50;
  Offport* sixteen = Load(Pcx(5, 1, 4, 8, 1, 1, {0x80, 0, 0, 0}, ega), PICT_PCX);
  ASSERT_NE(sixteen, nullptr);
  EXPECT_EQ(Pixel(sixteen, 0, 0), 14u);
  EXPECT_EQ(Pixel(sixteen, 1, 0), 15u);
  EXPECT_EQ(Entry(sixteen, 14).red, 200);
  EXPECT_EQ(Entry(sixteen, 14).blue, 50);

  // 8 bits, version 5: the palette follows marker 12 at the end; without it there is none.
  Bytes tail = {12};
  for (int i = 0; i < 256; ++i) tail.insert(tail.end(), {static_cast<uint8_t>(i), 1, 2});
  Offport* eight = Load(Pcx(5, 8, 1, 2, 1, 2, {5, 6}, {}, tail), PICT_PCX);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(Pixel(eight, 1, 0), 6u);
  EXPECT_EQ(Entry(eight, 77).red, 77);
  tail[0] = 11;
  Offport* bare = Load(Pcx(5, 8, 1, 2, 1, 2, {5, 6}, {}, tail), PICT_PCX);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->palette, nullptr);

  // From a bare memory block nothing says where the picture ends: no palette is looked for.
  tail[0] = 12;
  const Bytes block = Pcx(5, 8, 1, 2, 1, 2, {5, 6}, {}, tail);
  Offport* fromMemory = LoadPicture(block.data(), BREAD_MEMORY, PICT_PCX);
  ASSERT_NE(fromMemory, nullptr);
  pictures_.push_back(fromMemory);
  EXPECT_EQ(Pixel(fromMemory, 1, 0), 6u);
  EXPECT_EQ(fromMemory->palette, nullptr);
  EXPECT_EQ(ReadPCXPalette(block.data(), BREAD_MEMORY), nullptr);

  // A run continues into the next row.
  Bytes runs(128, 0);
  {
    Bytes h = Pcx(5, 8, 1, 2, 2, 2, {});
    runs.assign(h.begin(), h.end());
    runs.insert(runs.end(), {0xC3, 9, 0xC1, 4});
  }
  Offport* carried = Load(runs, PICT_PCX);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(Pixel(carried, 0, 1), 9u);
  EXPECT_EQ(Pixel(carried, 1, 1), 4u);
}

TEST_F(Pictures, IffPlanesMasksAndRuns) {
  StartInMemory(16);
  // ILBM of 3 planes, width 16 (2 bytes a plane row): pixel x gets bit p from plane p.
  const Bytes planes = {0xAA, 0x00, 0xCC, 0x00, 0xF0, 0xFF};
  for (int masking : {0, 1, 2}) {
    Bytes body = planes;
    if (masking == 1) body.insert(body.end(), {0x55, 0x55});  // the mask plane, ignored
    Offport* p = Load(Iff("ILBM", 16, 1, 3, masking, 0, body, {1, 2, 3}), PICT_LBM);
    ASSERT_NE(p, nullptr) << masking;
    EXPECT_EQ(Pixel(p, 0, 0), 7u) << masking;
    EXPECT_EQ(Pixel(p, 1, 0), 6u) << masking;
    EXPECT_EQ(Pixel(p, 2, 0), 5u) << masking;
    EXPECT_EQ(Pixel(p, 7, 0), 0u) << masking;
    EXPECT_EQ(Pixel(p, 8, 0), 4u) << masking;
    EXPECT_EQ(Entry(p, 0).green, 2);
    EXPECT_EQ(Entry(p, 1).red, 0) << "entries the CMAP does not give are black";
  }
  // ByteRun1: -128 is no operation, then a literal of two bytes.
  const Bytes packed = {0x80, 0x01, 7, 9};
  Offport* pbm = Load(Iff("PBM ", 2, 1, 8, 0, 1, packed), PICT_LBM);
  ASSERT_NE(pbm, nullptr);
  EXPECT_EQ(Pixel(pbm, 0, 0), 7u);
  EXPECT_EQ(Pixel(pbm, 1, 0), 9u);
  uint8_t out[4] = {};
  EXPECT_EQ(RLEUnpackBits(packed.data(), 4, out, 2), 4);
  // A run reaching past the row is cut at the row.
  const Bytes over = {0x81, 5};  // 128 copies
  EXPECT_EQ(RLEUnpackBits(over.data(), 2, out, 3), 2);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(Load(Iff("PBM ", 1025, 1, 8, 0, 0, Bytes(1026, 0)), PICT_LBM), nullptr) << "wider than 1024";
  EXPECT_EQ(Load(Iff("ILBM", 8, 1, 9, 0, 0, Bytes(18, 0)), PICT_LBM), nullptr);
  Bytes noForm = Iff("PBM ", 2, 1, 8, 0, 0, {1, 2});
  noForm[8] = 'X';
  EXPECT_EQ(Load(noForm, PICT_LBM), nullptr);
}

TEST_F(Pictures, SinkIgnoresRowsOutsideThePort) {
  StartInMemory(16);
  ASSERT_NE(ImageScanToSurface(SCAN_CREATE, nullptr, 2, 4, PICT_TGA, 8), 0);
  Offport* port = isOffport;
  pictures_.push_back(port);
  const uint8_t row[4] = {1, 2, 3, 4};
  ImageScanToSurface(SCAN_LINE, row, -1, 4, 1, 8);
  ImageScanToSurface(SCAN_LINE, row, 2, 4, 1, 8);
  ImageScanToSurface(SCAN_LINE, row, 1, 2, 1, 8);  // two bytes given: two stored
  EXPECT_EQ(Pixel(port, 1, 1), 2u);
  EXPECT_EQ(Pixel(port, 2, 1), 0u);
  EXPECT_EQ(Pixel(port, 0, 0), 0u) << "a new picture starts black";
  isOffport = nullptr;
}

// Rows are stored by the size each message gives; whatever it says, a row stays inside the
// port's own row.
TEST_F(Pictures, SinkRowsStayInsideThePortsRow) {
  StartInMemory(16);
  const uint8_t wide[3 * 8] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const struct {
    int32_t type, pixelSize, planeBytes, planeCount;
  } rows[] = {{PICT_TGA, 16, 8, 1}, {PICT_PCX, 24, 8, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pixelSize);
    ASSERT_NE(ImageScanToSurface(SCAN_CREATE, nullptr, 2, 4, r.type, 8), 0);  // 4 x 2, 8-bit
    Offport* port = isOffport;
    pictures_.push_back(port);
    ImageScanToSurface(SCAN_LINE, wide, 0, r.planeBytes, r.planeCount, r.pixelSize);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(port, x, 1), 0u) << x;
    isOffport = nullptr;
  }
}

TEST_F(Pictures, RawAndFilePalettes) {
  Bytes raw(800);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i);
  const std::string big = Save("big.RAW", raw);
  const std::string small = Save("small.ACT", Bytes(raw.begin(), raw.begin() + 700));
  MPRefHandle pal = LoadPalette(big.c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(pal, nullptr);
  KVRGB rgb[256];
  EXPECT_EQ(ReadKVPaletteEntries(pal, rgb), 256);
  EXPECT_EQ(rgb[255].blue, static_cast<uint8_t>(767));
  EXPECT_EQ(GetMPRefHandleCount(pal), 0);
  DeallocMPHandle(pal);
  EXPECT_EQ(LoadPalette(small.c_str(), BREAD_FILE_NAME, 0), nullptr);
  EXPECT_EQ(LoadPalette(Save("p.PAL", raw).c_str(), BREAD_FILE_NAME, 0), nullptr) << "raw bytes are no RIFF palette";
  // "PAL" is a RIFF palette: form "PAL ", a data chunk of version, count and {r, g, b, flags}.
  Bytes riff;
  Text(riff, "RIFF");
  Le32(riff, 4 + 8 + 8);
  Text(riff, "PAL data");
  Le32(riff, 8);
  Le16(riff, 0x300);
  Le16(riff, 1);
  riff.insert(riff.end(), {70, 80, 90, 0});
  pal = LoadPalette(Save("q.PAL", riff).c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(pal, nullptr);
  ReadKVPaletteEntries(pal, rgb);
  EXPECT_EQ(rgb[0].green, 80);
  EXPECT_EQ(GetMPRefHandleCount(pal), 0);
  DeallocMPHandle(pal);
  const std::string lbm = Save("p.LBM", Iff("PBM ", 2, 1, 8, 0, 0, {1, 2}, {9, 8, 7}));
  pal = LoadPalette(lbm.c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(pal, nullptr);
  ReadKVPaletteEntries(pal, rgb);
  EXPECT_EQ(rgb[0].red, 9);
  EXPECT_EQ(rgb[1].red, 0);
  DeallocMPHandle(pal);
  EXPECT_EQ(LoadPicture(Save("x.BMP", raw).c_str(), BREAD_FILE_NAME, 0), nullptr);
}

TEST_F(Pictures, IffWriterAndSnapshots) {
  Offport* port = StartWithPort(8, false, 640, 480);
  ASSERT_NE(port, nullptr);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) port->base[y * port->rowBytes + x] = static_cast<uint8_t>((x / 7 + y / 5) % 251);
  MPRefHandle pal = CreateKVPalette(100, 0);
  SetOffportPalette(port, pal);
  const std::string path = folder_ / "out.LBM";
  ASSERT_EQ(SaveOffportToLBM(path.c_str(), port), 1);
  const std::string file = ReadWholeFile(path);
  const auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(file[at])) << 24 | static_cast<uint8_t>(file[at + 1]) << 16 |
           static_cast<uint8_t>(file[at + 2]) << 8 | static_cast<uint8_t>(file[at + 3]);
  };
  const auto be16 = [&](size_t at) { return be32(at) >> 16; };
  ASSERT_GT(file.size(), 824u);
  EXPECT_EQ(file.size() % 2, 0u);
  EXPECT_EQ(file.size(), 824u + be32(820));
  EXPECT_EQ(be32(4), file.size() - 8);
  EXPECT_EQ(file.substr(8, 4), "PBM ");
  EXPECT_EQ(be16(20), 640u);
  EXPECT_EQ(be16(22), 480u);
  EXPECT_EQ(file[28], 8) << "nPlanes";
  EXPECT_EQ(file[30], 1) << "compression";
  EXPECT_EQ(be16(36), 640u);
  EXPECT_EQ(be16(38), 480u);
  EXPECT_EQ(static_cast<uint8_t>(file[48 + 3 * 150]), 150) << "grey ramp past the palette's 100 entries";

  Offport* back = LoadPicture(path.c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(back, nullptr);
  pictures_.push_back(back);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(Pixel(back, x, y), Pixel(port, x, y)) << x << "," << y;

  // Snapshots: the first free number.
  char cwd[GL_MAX_PATH];
  PGetDefDir(cwd);
  PSetDefDir(folder_.path().c_str());
  for (int n = 0; n < 5; ++n) WriteWholeFile(folder_ / ResName("snap0", static_cast<uint32_t>(n)) + ".LBM", "x");
  ActivateOffport(port);
  ScreenSnapShot();
  PSetDefDir(cwd);
  EXPECT_GT(ReadWholeFile(folder_ / "snap05.LBM").size(), 824u);
  EXPECT_EQ(ReadWholeFile(folder_ / "snap04.LBM"), "x");
}

TEST_F(Pictures, SixteenBitPortsAreSavedThroughAFixedPalette) {
  StartInMemory(16);
  Offport* port = AllocateOffport2(4, 1, 16);
  ASSERT_NE(port, nullptr);
  ports_.push_back(port);
  const uint16_t words[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  std::memcpy(port->base, words, sizeof(words));
  const std::string path = folder_ / "wide.LBM";
  ASSERT_EQ(SaveOffportToLBM(path.c_str(), port), 1);
  Offport* back = LoadPicture(path.c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(back, nullptr);
  pictures_.push_back(back);
  const KVRGB want[4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};
  for (int x = 0; x < 4; ++x) {
    const KVRGB c = Entry(back, static_cast<int>(Pixel(back, x, 0)));
    EXPECT_EQ(c.red, want[x].red) << x;
    EXPECT_EQ(c.green, want[x].green) << x;
    EXPECT_EQ(c.blue, want[x].blue) << x;
  }
}

TEST_F(Pictures, FlicFramesAndPositioning) {
  StartInMemory(16);
  const Bytes file = SevenChunkFlic();
  Offport* port = Load(file, PICT_FLIC);
  ASSERT_NE(port, nullptr);
  int32_t frames = 0;
  EXPECT_EQ(GetKVPictFrame(port, &frames), 0);
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(GetKVPictRate(port), 70);
  EXPECT_EQ(Pixel(port, 1, 0), 6u);
  EXPECT_EQ(Entry(port, 6).blue, 18);

  // Frame by frame, from the expected effect of each chunk.
  auto* pict = reinterpret_cast<KVPict*>(port);
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // 64-level colours
  EXPECT_EQ(Entry(port, 3).red, 40);
  EXPECT_EQ(Entry(port, 4).blue, 240);
  EXPECT_EQ(Entry(port, 10).red, 252) << "the second packet starts five entries after the first one's end";
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // word delta
  EXPECT_EQ(Pixel(port, 2, 1), 9u);
  EXPECT_EQ(Pixel(port, 5, 1), 6u);
  EXPECT_EQ(Pixel(port, kFlicW - 1, 2), 77u);
  EXPECT_EQ(Pixel(port, 3, 2), 5u);
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // byte delta
  EXPECT_EQ(Pixel(port, 1, 3), 11u);
  EXPECT_EQ(Pixel(port, 2, 3), 12u);
  EXPECT_EQ(Pixel(port, 4, 3), 99u);
  EXPECT_EQ(Pixel(port, 6, 3), 99u);
  EXPECT_EQ(Pixel(port, 7, 4), 42u);
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // black
  EXPECT_EQ(Pixel(port, 7, 4), 0u);
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // byte run
  EXPECT_EQ(Pixel(port, 4, 2), 3u);
  EXPECT_EQ(Pixel(port, kFlicW - 1, 2), 2u);
  ASSERT_EQ(ExpandFLICFrame(pict), 1);  // copy
  EXPECT_EQ(Pixel(port, 0, 1), static_cast<uint32_t>(200 - kFlicW));
  EXPECT_EQ(ExpandFLICFrame(pict), 0) << "no frame after the last";

  // Positioning: from frame 6 to 3 rewinds; DrawKVPictFrame(3) then decodes frame 3.
  EXPECT_EQ(SetFLICFramePos(pict, 3), 1);
  EXPECT_EQ(GetKVPictFrame(port, nullptr), 2);
  EXPECT_EQ(Pixel(port, 7, 4), static_cast<uint32_t>(((4 * kFlicW + 7) * 5 + 1) % 256)) << "frames 0-2 leave row 4 as the copy made it";
  EXPECT_EQ(DrawKVPictFrame(port, 3), 1);
  EXPECT_EQ(GetKVPictFrame(port, nullptr), 3);
  EXPECT_EQ(Pixel(port, 7, 4), 42u);
  SetFLICFramePos(pict, 0);
  EXPECT_EQ(GetKVPictFrame(port, nullptr), -1);
  ExpandFLICFrame(pict);
  SetFLICFramePos(pict, 3);  // from frame 0: decodes 1 and 2
  EXPECT_EQ(GetKVPictFrame(port, nullptr), 2);
  // A still picture has no frames.
  Offport* still = Load(Tga(3, 1, 1, 8, 0, {1}), PICT_TGA);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(DrawKVPictFrame(still, 3), 1);
  EXPECT_EQ(GetKVPictFrame(still, &frames), 0);
  EXPECT_EQ(frames, 0);
}

TEST_F(Pictures, FlicDecodingStaysInsideChunksAndThePort) {
  StartInMemory(16);
  // A chunk shorter than its own header ends the animation instead of looping on it.
  Bytes stuck = Flic(4, 2, {{{13, {}}}});
  stuck[128] = 8;
  EXPECT_EQ(Load(stuck, PICT_FLIC), nullptr);
  // Packets that would write past the row stop their chunk; what came before stays.
  Bytes lc;
  Le16(lc, 0);
  Le16(lc, 2);
  lc.insert(lc.end(), {1, 0, 2, 7, 7});       // line 0: fine
  lc.insert(lc.end(), {1, 3, 0xF0, 9});       // line 1: 16 bytes from column 3
  Bytes skipPast;
  Le16(skipPast, 1);
  Le16(skipPast, 0xC000);  // skip 16384 lines
  Le16(skipPast, 1);
  skipPast.insert(skipPast.end(), {0, 1, 1, 1});
  Bytes colours;
  Le16(colours, 1);
  colours.insert(colours.end(), {250, 10, 1, 1, 1});  // 260 entries
  Offport* p = Load(Flic(4, 2, {{{12, lc}, {7, skipPast}, {11, colours}, {99, {1, 2, 3}}}}), PICT_FLIC);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Pixel(p, 1, 0), 7u);
  EXPECT_EQ(Pixel(p, 3, 1), 0u);
  EXPECT_EQ(Load(Flic(9000, 2, {{{13, {}}}}), PICT_FLIC), nullptr);
}

// 'PICT' resources: stills through the shared handle, FLICs on a handle of their own, a PCX
// palette found at the end of the picture's own bytes, and records given back after the
// library closed.
TEST_F(Pictures, PictResources) {
  StartInMemory(16);
  Bytes tail = {12};
  for (int i = 0; i < 256; ++i) tail.insert(tail.end(), {static_cast<uint8_t>(i), 3, 4});
  Bytes pcx, flc, lbm;
  BuildPictureResource(PICT_PCX, Pcx(5, 8, 1, 2, 1, 2, {5, 6}, {}, tail), &pcx);
  BuildPictureResource(PICT_FLIC, SevenChunkFlic(), &flc);
  BuildPictureResource(PICT_LBM, Iff("PBM ", 2, 1, 8, 0, 0, {1, 2}, {9, 8, 7}), &lbm);
  // Another resource after the PCX: its palette must not be looked for there.
  MPHandle lib = OpenLibrary(LibraryContents{
      {{PICT_TYPE_CODE, 0, {{1, "pcx", pcx}, {2, "flc", flc}, {3, "lbm", lbm}}},
       {KVLibCode('P', 'A', 'D', 'S'), 0, {{1, "pad", Bytes(2000, 0x55)}}}}});
  auto* still = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 1, 0, 0));
  ASSERT_NE(still, nullptr);
  EXPECT_NE(still->info & OFFPORT_INFO_RESOURCE, 0);
  EXPECT_EQ(Entry(still, 200).red, 200);
  auto* anim = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 2, 0, 0));
  ASSERT_NE(anim, nullptr);
  // Loads in between move the shared handle; the animation reads on undisturbed.
  ASSERT_NE(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 3, 0, 0), nullptr);
  EXPECT_EQ(DrawKVPictFrame(anim, 6), 1);
  EXPECT_EQ(Pixel(anim, 0, 1), static_cast<uint32_t>(200 - kFlicW));
  DisposeOffport2(still);  // back to the library
  EXPECT_EQ(GetKvLibDataEntryEx(lib, PICT_TYPE_CODE, 1, 0, nullptr)->handle, nullptr);

  // A picture given back after its library closed is not freed as memory.
  MPHandle own = AllocMPHandle(16);
  RemoveKvLibDesciptor(lib);
  DisposeKvLibDataHandleEx(anim, 1);
  DisposeKvLibDataHandleEx(own, 1);
  EXPECT_EQ(IsMPHandle(own), 0) << "a caller's own memory handle is still freed";
}

}  // namespace
