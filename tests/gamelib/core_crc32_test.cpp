#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gamelib/core/crc32.h"
#include "support/temp_folder.h"

#if defined(KESTRANE_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace {

TEST(CoreCrc32, CheckValueAndEmptyBuffer) {
  const char digits[] = "123456789";
  EXPECT_EQ(CalculateBufferCRC(digits, 9), 0xCBF43926u);
  EXPECT_EQ(CalculateBufferCRC(digits, 0), 0u);
  EXPECT_EQ(CalculateBufferCRC(nullptr, 0), 0u);
}

TEST(CoreCrc32, MatchesZlibOnRandomBuffersOfManySizes) {
#if defined(KESTRANE_HAVE_ZLIB)
  std::mt19937 rng(20240601);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 300; ++n) sizes.push_back(n);
  for (size_t n : {511u, 512u, 513u, 4095u, 4096u, 65537u, 1000003u}) sizes.push_back(n);
  for (size_t size : sizes) {
    std::vector<uint8_t> data(size);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(size));
    ASSERT_EQ(CalculateBufferCRC(data.data(), static_cast<uint32_t>(size)),
              static_cast<uint32_t>(expected))
        << "size " << size;
  }
#else
  GTEST_SKIP() << "built without zlib";
#endif
}

TEST(CoreCrc32, RunningCrcChainsAcrossPieces) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t whole = CalculateBufferCRC(data.data(), 1000);
  for (uint32_t cut : {0u, 1u, 333u, 999u, 1000u}) {
    uint32_t crc = DoBufferCRC(cut, 0xFFFFFFFFu, data.data());
    crc = DoBufferCRC(1000 - cut, crc, data.data() + cut);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, whole) << "cut at " << cut;
  }
}

TEST(CoreCrc32, FileCrcsAgreeWithBufferCrc) {
  TempFolder folder;
  std::string bytes;
  for (int i = 0; i < 1500; ++i) bytes.push_back(static_cast<char>((i * 31) ^ (i >> 3)));
  const std::string path = folder / "state.bin";
  WriteWholeFile(path, bytes);
  const uint32_t expected = CalculateBufferCRC(bytes.data(), static_cast<uint32_t>(bytes.size()));

  int32_t error = 0;
  EXPECT_EQ(CalculateFileCRC_GL(path.c_str(), &error), expected);
  EXPECT_EQ(CalculateFileCRC_Stdlib(path.c_str(), &error), expected);
  EXPECT_EQ(error, 0);

  const std::string empty = folder / "empty.bin";
  WriteWholeFile(empty, "");
  EXPECT_EQ(CalculateFileCRC_GL(empty.c_str(), &error), 0u);
  EXPECT_EQ(error, 0);
}

TEST(CoreCrc32, MissingFileReportsErrorAndZero) {
  TempFolder folder;
  const std::string missing = folder / "absent.bin";
  int32_t error = 0;
  EXPECT_EQ(CalculateFileCRC_GL(missing.c_str(), &error), 0u);
  EXPECT_EQ(error, 1);
  error = 0;
  EXPECT_EQ(CalculateFileCRC_Stdlib(missing.c_str(), &error), 0u);
  EXPECT_EQ(error, 1);
}

}  // namespace
