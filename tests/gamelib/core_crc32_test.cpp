/*
 * Holds the CRC-32 code to zlib's results at three levels: finished CRCs of whole buffers, the
 * running register that the kernels and DoBufferCRC pass on, and CRCs of files. The running
 * register starts at 0xFFFFFFFF and is inverted once at the end to give the finished CRC. Tests
 * that join the two forms must convert between them.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "gamelib/core/crc32.h"
#include "gamelib/core/crc32_kernels.h"
#include "support/temp_folder.h"

namespace {

TEST(CoreCrc32, CheckValueAndEmptyBuffer) {
  const char digits[] = "123456789";
  // This is the standard check value for CRC-32. The length 9 leaves out the terminator of the
  // array.
  EXPECT_EQ(CalculateBufferCRC(digits, 9), 0xCBF43926u);
  EXPECT_EQ(CalculateBufferCRC(digits, 0), 0u);
  EXPECT_EQ(CalculateBufferCRC(nullptr, 0), 0u);
}

uint32_t ZlibCrc(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), p, n));
}

// Every size up to a few folding steps, then sizes around the block boundaries, each also from
// a start that is not 16-byte aligned.
TEST(CoreCrc32, MatchesZlibOnRandomBuffersOfManySizes) {
  std::mt19937 rng(20240601);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 300; ++n) sizes.push_back(n);
  for (size_t n : {511u, 512u, 513u, 4095u, 4096u, 4097u, 65537u, 1000003u}) sizes.push_back(n);
  // The 16 spare bytes keep the longest size inside the vector when it starts at offset 7.
  std::vector<uint8_t> data(1000003 + 16);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  for (size_t size : sizes) {
    for (size_t shift : {0u, 1u, 7u}) {
      const uint8_t* p = data.data() + shift;
      ASSERT_EQ(CalculateBufferCRC(p, static_cast<uint32_t>(size)), ZlibCrc(p, size))
          << "size " << size << " from offset " << shift;
    }
  }
}

// Each way of running the register, whether or not this machine picks it.
TEST(CoreCrc32, EveryKernelGivesZlibsRegister) {
  struct Kernel {
    const char* name;
    uint32_t (*run)(uint32_t, const uint8_t*, size_t);
    bool usable;
  } kernels[] = {
      {"sliced", crc32_kernels::Sliced, true},
      {"zlib", crc32_kernels::Zlib, true},
      {"folding", crc32_kernels::Folding, crc32_kernels::FoldingAvailable()},
  };
  std::mt19937 rng(77);
  std::vector<uint8_t> data(70000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  for (const Kernel& k : kernels) {
    // Folding is skipped where FoldingAvailable reports false; the other two kernels still run
    // there.
    if (!k.usable) continue;
    SCOPED_TRACE(k.name);
    for (size_t size : {0u, 1u, 15u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 200u, 4096u, 70000u}) {
      // A running register that is neither the start value nor zero, as between pieces.
      const uint32_t start = static_cast<uint32_t>(rng());
      // crc32_z takes and returns finished CRCs, so start is inverted going in and the result
      // coming out. For size 0 the two inversions cancel and the register must come back as start.
      const uint32_t want =
          ~static_cast<uint32_t>(crc32_z(~start, data.data(), size));
      EXPECT_EQ(k.run(start, data.data(), size), want) << "size " << size;
    }
  }
}

TEST(CoreCrc32, RunningCrcChainsAcrossPieces) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t whole = CalculateBufferCRC(data.data(), 1000);
  // Cuts at 0 and 1000 make one piece empty, which must leave the register as it was. A cut at 936
  // leaves 64 bytes for the second piece.
  for (uint32_t cut : {0u, 1u, 64u, 333u, 936u, 999u, 1000u}) {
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

// Zero is also the CRC of an empty file, so error is what tells the two cases apart. It is reset
// between the calls to show that the second function sets it by itself.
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
