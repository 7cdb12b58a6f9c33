// Pictures written by other programs at test time (ImageMagick, netpbm, FFmpeg): every pixel
// the library loads has the colour that the tools' own decoders report. A missing tool skips
// its cases with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gfx_art_fixture.h"
#include "gfx_picture_builders.h"

namespace {

// Checks the picture loader and the IFF writer against independent decoders. Each fixture set-up
// draws one small source image in a temporary folder. Most cases then call Check, which runs a
// tool to convert that source, runs a decoder to get a reference PPM, loads the converted file
// through the library and compares colours pixel by pixel. The FLIC and IFF writer cases start
// from bytes built here instead, and compare palette indices and palette entries with FFmpeg's raw
// pal8 output.
bool Have(const char* tool) { return access(tool, X_OK) == 0; }

// Pixels are three bytes each, top row first, with no padding between rows: pixel x,y starts at 3
// * (y * w + x).
struct Ppm {
  int w = 0, h = 0;
  Bytes rgb;
};

// A binary PPM with maxval 255.
bool ReadPpm(const std::string& path, Ppm* out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out->w >> out->h >> maxval;
  // Exactly one whitespace byte separates maxval from the pixels. Skipping more would swallow
  // pixel bytes that happen to equal a space or newline.
  in.get();
  if (magic != "P6" || maxval != 255 || out->w <= 0 || out->h <= 0) return false;
  out->rgb.resize(static_cast<size_t>(3 * out->w * out->h));
  in.read(reinterpret_cast<char*>(out->rgb.data()), static_cast<std::streamsize>(out->rgb.size()));
  // A file with fewer than 3 * w * h pixel bytes sets the fail bit here, so a truncated reference
  // is refused.
  return in.good();
}

// Tells Check how to turn stored pixels into red, green and blue: through the palette, as one grey
// byte, as blue-green-red triples, or as 5-5-5 words.
enum class Colours { Indexed, Grey, Rgb24, Rgb555 };

class RealPictures : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    InitGLPict(0);
    // With true, 16-bit pictures are stored as 5-5-5, the layout that the Rgb555 branch of Check
    // unpacks.
    StartInMemory(16, true);
    // The source: 37 x 23 (odd sizes) in 12 colours.
    Bytes ppm;
    Text(ppm, "P6\n37 23\n255\n");
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        // Cells of 3 x 2 pixels share a colour, which gives run-length encoders real runs. At x
        // 36, y 22 the index is (12 + 11) % 12 = 11, so the colour is 220, 71 (583 wrapped to a
        // byte), 68.
        const int i = (x / 3 + y / 2) % 12;
        ppm.insert(ppm.end(), {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(i * 53), static_cast<uint8_t>(255 - i * 17)});
      }
    source_ = folder_ / "source.ppm";
    WriteWholeFile(source_, std::string(ppm.begin(), ppm.end()));
    // A mask for ppmtoilbm: a checkerboard of 2-pixel cells.
    Bytes pbm;
    Text(pbm, "P1\n37 23\n");
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) Text(pbm, ((x / 2 + y / 2) % 2) ? "1 " : "0 ");
      Text(pbm, "\n");
    }
    WriteWholeFile(folder_ / "mask.pbm", std::string(pbm.begin(), pbm.end()));
  }

  // Commands run inside the test folder, so they can use bare file names. The result is 0 only if
  // both the cd and the command succeed.
  int Run(const std::string& command) { return std::system(("cd " + folder_.path() + " && " + command + " 2>/dev/null").c_str()); }

  // Makes `file` with `make`, decodes it to reference.ppm with `decode`, loads it and compares.
  void Check(const std::string& make, const std::string& file, const std::string& decode, Colours colours) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next
    // conversion; the trace names the command concerned.
    SCOPED_TRACE(make);
    ASSERT_EQ(Run(make), 0);
    ASSERT_EQ(Run(decode + " > reference.ppm"), 0);
    Ppm ref;
    ASSERT_TRUE(ReadPpm(folder_ / "reference.ppm", &ref));
    Offport* p = LoadPicture((folder_ / file).c_str(), BREAD_FILE_NAME, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->width, ref.w);
    ASSERT_EQ(p->height, ref.h);
    // Stays black when the picture has no palette. The source has no black pixel, so an Indexed
    // case then fails instead of passing by accident.
    KVRGB pal[256] = {};
    if (p->palette != nullptr) ReadKVPaletteEntries(p->palette, pal);
    // Counts wrong pixels, not channels, because the channel loop breaks at the first difference.
    // Five are enough to show a pattern without reporting all 851.
    int wrong = 0;
    for (int y = 0; y < ref.h && wrong < 5; ++y) {
      for (int x = 0; x < ref.w && wrong < 5; ++x) {
        const uint8_t* want = &ref.rgb[static_cast<size_t>(3 * (y * ref.w + x))];
        // Rows are rowBytes apart, which need not equal the width times the pixel size.
        const uint8_t* at = p->base + static_cast<size_t>(y) * p->rowBytes;
        uint8_t got[3];
        if (colours == Colours::Indexed) {
          const KVRGB c = pal[at[x]];
          got[0] = c.red, got[1] = c.green, got[2] = c.blue;
        } else if (colours == Colours::Grey) {
          got[0] = got[1] = got[2] = at[x];
        } else if (colours == Colours::Rgb24) {
          got[0] = at[3 * x + 2], got[1] = at[3 * x + 1], got[2] = at[3 * x];
        } else {
          uint16_t v;
          std::memcpy(&v, at + 2 * x, 2);
          got[0] = static_cast<uint8_t>((v >> 10) & 31), got[1] = static_cast<uint8_t>((v >> 5) & 31),
          got[2] = static_cast<uint8_t>(v & 31);
        }
        // The reference has 8 bits a channel and the picture 5, so only the top five are compared:
        // 255 >> 3 is 31, the largest 5-bit value.
        const int shift = colours == Colours::Rgb555 ? 3 : 0;
        for (int c = 0; c < 3; ++c) {
          if (got[c] != (want[c] >> shift)) {
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(got[c]) << " vs "
                          << int(want[c] >> shift);
            ++wrong;
            break;
          }
        }
      }
    }
    DisposeOffport2(p);
  }

  std::string source_;
};

// ImageMagick's TGAs are read back by netpbm: ImageMagick stores its rows top first under a
// descriptor that says bottom first, and reads them back the same way; netpbm and FFmpeg follow
// the descriptor, as the library does.
TEST_F(RealPictures, ImageMagick) {
  if (!Have("/usr/bin/convert") || !Have("/usr/bin/tgatoppm")) GTEST_SKIP() << "ImageMagick or netpbm is not installed";
  // Sends the decoded image to standard output, where Check redirects it into reference.ppm.
  const std::string ppm = " ppm:-";
  Check("convert source.ppm -type Palette pcx:a.pcx", "a.pcx", "convert a.pcx" + ppm, Colours::Indexed);
  Check("convert source.ppm -type TrueColor pcx:b.pcx", "b.pcx", "convert b.pcx" + ppm, Colours::Rgb24);
  Check("convert source.ppm -type Palette -compress None c.tga", "c.tga", "tgatoppm c.tga", Colours::Indexed);
  Check("convert source.ppm -type Palette -compress RLE d.tga", "d.tga", "tgatoppm d.tga", Colours::Indexed);
  Check("convert source.ppm -type TrueColor -compress None e.tga", "e.tga", "tgatoppm e.tga", Colours::Rgb24);
  Check("convert source.ppm -type TrueColor -compress RLE f.tga", "f.tga", "tgatoppm f.tga", Colours::Rgb24);
  Check("convert source.ppm -colorspace Gray -type Grayscale -compress None g.tga", "g.tga", "tgatoppm g.tga",
        Colours::Grey);
  Check("convert source.ppm -colorspace Gray -type Grayscale -compress RLE h.tga", "h.tga", "tgatoppm h.tga",
        Colours::Grey);
}

TEST_F(RealPictures, Netpbm) {
  if (!Have("/usr/bin/ppmtopcx") || !Have("/usr/bin/ppmtoilbm")) GTEST_SKIP() << "netpbm is not installed";
  // Twelve colours fit in 16, so the first call yields the 16-colour form and -8bit forces the
  // 256-colour one. Comparing colours, not indices, leaves the loader free to renumber entries.
  Check("ppmtopcx source.ppm > a.pcx", "a.pcx", "pcxtoppm a.pcx", Colours::Indexed);
  Check("ppmtopcx -8bit source.ppm > b.pcx", "b.pcx", "pcxtoppm b.pcx", Colours::Indexed);
  Check("ppmtopcx -24bit source.ppm > c.pcx", "c.pcx", "pcxtoppm c.pcx", Colours::Rgb24);
  Check("ppmtotga source.ppm > d.tga", "d.tga", "tgatoppm d.tga", Colours::Indexed);
  Check("ppmtotga -norle source.ppm > e.tga", "e.tga", "tgatoppm e.tga", Colours::Indexed);
  // These vary the plane count, the compression and the presence of a mask plane, which must be
  // skipped without shifting the colour planes.
  Check("ppmtoilbm source.ppm > f.lbm", "f.lbm", "ilbmtoppm f.lbm", Colours::Indexed);
  Check("ppmtoilbm -fixplanes 8 source.ppm > g.lbm", "g.lbm", "ilbmtoppm g.lbm", Colours::Indexed);
  Check("ppmtoilbm -nocompress source.ppm > h.lbm", "h.lbm", "ilbmtoppm h.lbm", Colours::Indexed);
  Check("ppmtoilbm -maskfile mask.pbm source.ppm > i.lbm", "i.lbm", "ilbmtoppm i.lbm", Colours::Indexed);
}

TEST_F(RealPictures, FFmpegSixteenBitTopLeftTga) {
  if (!Have("/usr/bin/ffmpeg")) GTEST_SKIP() << "FFmpeg is not installed";
  Check("ffmpeg -loglevel error -y -i source.ppm -pix_fmt rgb555le a.tga", "a.tga",
        "ffmpeg -loglevel error -i a.tga -f image2pipe -vcodec ppm -pix_fmt rgb24 -", Colours::Rgb555);
  // Byte 17 of the 18-byte header is the descriptor. Without its bit 5 the comparison above would
  // not have exercised the top-left origin.
  const std::string tga = ReadWholeFile(folder_ / "a.tga");
  ASSERT_GT(tga.size(), 18u);
  EXPECT_EQ(tga[17] & 0x20, 0x20) << "FFmpeg writes the top row first";
}

// Frames of pal8 from FFmpeg's decoder: indices, then 256 palette words (blue, green, red, alpha).
std::vector<Bytes> FFmpegFrames(const std::string& folder, const std::string& file, int w, int h) {
  std::vector<Bytes> frames;
  const std::string out = folder + "/frames.raw";
  const std::string cmd = "ffmpeg -loglevel error -y -i " + folder + "/" + file + " -f rawvideo -pix_fmt pal8 " + out;
  // The empty list makes the caller's check of the frame count fail.
  if (std::system(cmd.c_str()) != 0) return frames;
  const std::string raw = ReadWholeFile(out);
  // One frame is w * h indices plus 256 * 4 palette bytes: 640 x 480 gives 307200 + 1024 = 308224.
  const size_t n = static_cast<size_t>(w * h) + 1024;
  for (size_t at = 0; at + n <= raw.size(); at += n) frames.emplace_back(raw.begin() + at, raw.begin() + at + n);
  return frames;
}

TEST_F(RealPictures, FlicFramesMatchFFmpeg) {
  if (!Have("/usr/bin/ffmpeg")) GTEST_SKIP() << "FFmpeg is not installed";
  const Bytes file = SevenChunkFlic();
  WriteWholeFile(folder_ / "seven.flc", std::string(file.begin(), file.end()));
  const std::vector<Bytes> ref = FFmpegFrames(folder_.path(), "seven.flc", kFlicW, kFlicH);
  ASSERT_EQ(ref.size(), 7u);
  Offport* p = LoadPicture((folder_ / "seven.flc").c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(p, nullptr);
  // The second frame's 64-level colours: FFmpeg also fills their two low bits.
  const std::vector<int> sixtyFour = {3, 4, 10};
  for (size_t f = 0; f < ref.size(); ++f) {
    SCOPED_TRACE(f);
    // Loading has already decoded frame 0. The rest must be expanded in order, since delta frames
    // change only parts of the one before.
    if (f > 0) {
      ASSERT_EQ(ExpandFLICFrame(reinterpret_cast<KVPict*>(p)), 1);
    }
    for (int y = 0; y < kFlicH; ++y)
      for (int x = 0; x < kFlicW; ++x) ASSERT_EQ(Pixel(p, x, y), ref[f][static_cast<size_t>(y * kFlicW + x)]) << x << "," << y;
    KVRGB pal[256];
    ReadKVPaletteEntries(p->palette, pal);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = &ref[f][kFlicW * kFlicH + 4 * static_cast<size_t>(i)];
      // Frame 1 sets these entries, so frame 0 is compared unwidened and every later frame
      // widened.
      const bool fill = f >= 1 && std::find(sixtyFour.begin(), sixtyFour.end(), i) != sixtyFour.end();
      // Copies the top two bits into the low two: 252 becomes 252 | 3 = 255, while 40 stays 40.
      const auto widen = [fill](uint8_t c) { return fill ? static_cast<uint8_t>(c | c >> 6) : c; };
      ASSERT_EQ(widen(pal[i].red), e[2]) << i;
      ASSERT_EQ(widen(pal[i].green), e[1]) << i;
      ASSERT_EQ(widen(pal[i].blue), e[0]) << i;
    }
  }
  DisposeOffport2(p);
}

TEST_F(RealPictures, FFmpegReadsTheIffWriterLikeTheLibrary) {
  if (!Have("/usr/bin/ffmpeg")) GTEST_SKIP() << "FFmpeg is not installed";
  // The set-up started a 16-bit mode; it is reset before this test starts its own 8-bit port.
  ResetDrawingState();
  Offport* port = StartWithPort(8, false, 640, 480);
  ASSERT_NE(port, nullptr);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) port->base[y * port->rowBytes + x] = static_cast<uint8_t>((x / 9) ^ (y / 4));
  MPRefHandle pal = CreateKVPalette(256, 0);
  auto* e = static_cast<KVPalette*>(LockMPHandle(pal, 1));
  // All 256 entries are set and differ, so a shifted or reordered colour map shows. Entry 40 is
  // 40, 24 (280 wrapped), 215. The entry pointer is used only between the two lock calls.
  for (int i = 0; i < 256; ++i) KVPaletteEntries(e)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), 0};
  LockMPHandle(pal, 0);
  SetOffportPalette(port, pal);
  ASSERT_EQ(SaveOffportToLBM((folder_ / "w.lbm").c_str(), port), 1);
  const std::vector<Bytes> ref = FFmpegFrames(folder_.path(), "w.lbm", 640, 480);
  ASSERT_EQ(ref.size(), 1u);
  Offport* back = LoadPicture((folder_ / "w.lbm").c_str(), BREAD_FILE_NAME, 0);
  ASSERT_NE(back, nullptr);
  KVRGB got[256];
  ReadKVPaletteEntries(back->palette, got);
  // Indices are compared here, not colours: the library and FFmpeg must both return the very bytes
  // of the port.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(Pixel(back, x, y), Pixel(port, x, y)) << x << "," << y;
      ASSERT_EQ(ref[0][static_cast<size_t>(y * 640 + x)], Pixel(port, x, y)) << x << "," << y;
    }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = &ref[0][640 * 480 + 4 * static_cast<size_t>(i)];
    ASSERT_EQ(got[i].red, c[2]) << i;
    ASSERT_EQ(got[i].green, c[1]) << i;
    ASSERT_EQ(got[i].blue, c[0]) << i;
  }
  DisposeOffport2(back);
}

}  // namespace
