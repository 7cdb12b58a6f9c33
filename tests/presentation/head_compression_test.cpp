// The head pictures' compressed forms: known byte streams both ways, round trips across the
// distance-width boundary, and the malformed files the readers refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "presentation/headfilm/head_compression.h"
#include "support/temp_folder.h"

namespace head_compression_test {

using Bytes = std::vector<uint8_t>;

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes LZSS(const Bytes& data) { return EncodeHeadLZSS(data.data(), data.size()); }
Bytes RLE(const Bytes& data) { return EncodeHeadRLE(data.data(), data.size()); }

// Decodes or fails the test.
Bytes UnLZSS(const Bytes& file) {
  Bytes out;
  EXPECT_TRUE(DecodeHeadLZSS(file.data(), file.size(), &out));
  return out;
}
Bytes UnRLE(const Bytes& file) {
  Bytes out;
  EXPECT_TRUE(DecodeHeadRLE(file.data(), file.size(), &out));
  return out;
}

TEST(HeadCompression, KnownStreamsBothWays) {
  const Bytes abab = FromString("ABABABAB");
  const Bytes lzss = {0x08, 0x00, 0x00, 0x00, 0x04, 0x09, 0x8D, 0x03};
  EXPECT_EQ(LZSS(abab), lzss);
  EXPECT_EQ(UnLZSS(lzss), abab);

  const Bytes runs = {5, 5, 5, 0xAA, 7, 7};
  const Bytes rle = {0x06, 0x00, 0x00, 0x00, 0xAA, 0x03, 0x05, 0xAA, 0x01, 0xAA, 0x07, 0x07};
  EXPECT_EQ(RLE(runs), rle);
  EXPECT_EQ(UnRLE(rle), runs);
}

TEST(HeadCompression, RunLengthCodes) {
  // 0xAA 0 x adds nothing; 0xAA 1 0xAA adds one 0xAA; a run of 255 is one code and the rest
  // another; two 0xAA are a code, not two literals.
  EXPECT_EQ(UnRLE({3, 0, 0, 0, 1, 0xAA, 0, 9, 2, 0xAA, 1, 0xAA}), (Bytes{1, 2, 0xAA}));
  Bytes long_run(300, 4);
  EXPECT_EQ(RLE(long_run), (Bytes{0x2C, 0x01, 0, 0, 0xAA, 255, 4, 0xAA, 45, 4}));
  EXPECT_EQ(RLE({0xAA, 0xAA}), (Bytes{2, 0, 0, 0, 0xAA, 2, 0xAA}));
}

TEST(HeadCompression, FirstItemMatchDecodesNothing) {
  // Width 0 before the first item: the match's distance has no bits, so it is the end.
  Bytes out;
  ASSERT_TRUE(DecodeHeadLZSS(Bytes{0, 0, 0, 0, 0x01}.data(), 5, &out));
  EXPECT_TRUE(out.empty());
  // With a count the stream never reaches, the bytes it does not give stay zero.
  ASSERT_TRUE(DecodeHeadLZSS(Bytes{3, 0, 0, 0, 0x01}.data(), 5, &out));
  EXPECT_EQ(out, (Bytes{0, 0, 0}));
}

TEST(HeadCompression, RoundTrips) {
  std::mt19937 random(38);
  std::vector<Bytes> inputs = {{}, {0xAA}, {7}};
  for (size_t size : {16383u, 16384u, 16385u, 41078u}) {
    // Repetitive data, so matches reach back across byte 16384 with 14-bit distances.
    Bytes pattern(size);
    for (size_t i = 0; i < size; ++i) pattern[i] = static_cast<uint8_t>((i * 7 / 13) % 251);
    inputs.push_back(pattern);
  }
  for (int n = 0; n < 20; ++n) {
    Bytes noise(random() % 3000);
    // Few distinct values make runs, 0xAA codes and matches of every length likely.
    const unsigned alphabet = 1 + random() % 4;
    for (uint8_t& b : noise) b = static_cast<uint8_t>(0xA8 + random() % alphabet);
    inputs.push_back(noise);
    Bytes wide(random() % 3000);
    for (uint8_t& b : wide) b = static_cast<uint8_t>(random());
    inputs.push_back(wide);
  }
  for (const Bytes& input : inputs) {
    SCOPED_TRACE("size " + std::to_string(input.size()));
    EXPECT_EQ(UnLZSS(LZSS(input)), input);
    EXPECT_EQ(UnRLE(RLE(input)), input);
  }
  // Repetitive pictures shrink.
  EXPECT_LT(LZSS(inputs[6]).size(), inputs[6].size() / 4);
}

TEST(HeadCompression, MalformedFilesAreRefused) {
  const Bytes abab = LZSS(FromString("ABABABAB"));
  struct Case {
    const char* what;
    Bytes file;
    bool lzss;
  };
  const std::vector<Case> cases = {
      {"no count", {8, 0, 0}, true},
      {"count above the limit", {0x01, 0x00, 0x10, 0x00, 0x00}, true},
      {"ends inside the stream", Bytes(abab.begin(), abab.end() - 2), true},
      // 'A' and 'B' as literals, then a match of distance 3 (width 2) after two bytes.
      {"distance before the first byte", {8, 0, 0, 0, 0x04, 0x09, 0x1D, 0x00}, true},
      {"run code without its bytes", {3, 0, 0, 0, 1, 0xAA, 3}, false},
      {"run count above the limit", {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 3, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out{1};
    const bool ok = c.lzss ? DecodeHeadLZSS(c.file.data(), c.file.size(), &out)
                           : DecodeHeadRLE(c.file.data(), c.file.size(), &out);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.empty());
  }
}

TEST(HeadCompression, OutputStopsAtTheCount) {
  // A stream holding more than its count: the extra items are not decoded.
  Bytes lzss = LZSS(FromString("ABABABAB"));
  lzss[0] = 5;
  EXPECT_EQ(UnLZSS(lzss), FromString("ABABA"));
  EXPECT_EQ(UnRLE({2, 0, 0, 0, 0xAA, 200, 9, 1, 2, 3}), (Bytes{9, 9}));
}

TEST(HeadCompression, FilesBothWays) {
  std::mt19937 random(7);
  Bytes picture(41078);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i / 50 + random() % 2);
  ASSERT_EQ(Buffer2LZSSFile(picture.data(), static_cast<unsigned>(picture.size()), "P.HZB"), 1);
  ASSERT_EQ(Buffer2RLEFile(picture.data(), static_cast<unsigned>(picture.size()), "P.HRB"), 1);
  for (auto* read : {&LZSSFile2Buffer, &RLEFile2Buffer}) {
    unsigned long size = 0;
    uint8_t* got = read(read == &LZSSFile2Buffer ? "P.HZB" : "P.HRB", &size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + size), picture);
    std::free(got);
  }
  unsigned long size = 0;
  EXPECT_EQ(LZSSFile2Buffer("MISSING.HZB", &size), nullptr);
  WriteWholeFile("SHORT.HZB", std::string("\x08\x00\x00\x00\x04", 5));
  EXPECT_EQ(LZSSFile2Buffer("SHORT.HZB", &size), nullptr);
  EXPECT_EQ(Buffer2RLEFile(picture.data(), 10, "NO/SUCH/FOLDER/P.HRB"), 0);
}

}  // namespace head_compression_test
