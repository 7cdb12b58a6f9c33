/*
 * Checks a buffered reader over three kinds of source: a named file, an already open handle and a
 * block of memory. File tests write a known pattern to a temporary folder, read it back through
 * the reader and compare with the copy kept in memory; memory tests use small arrays on the stack.
 * Most of the checks concern agreement between the logical position, the bytes already buffered
 * and the size limit. Readers over a handle share its file position, so the tests seek the handle
 * before opening a reader whose start matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "support/temp_folder.h"

namespace {

// A file of 20000 bytes whose first bytes are 0x12 0x34 0x56 0x78, then a counting pattern.
class CoreBufferedReader : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test reads a file that was never
  // written.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    GLErrLogLevel = 0;
    bytes_.resize(20000);
    // Adding i >> 8 stops the pattern from repeating every 256 bytes: bytes i and i + 256 differ
    // by 1, so data taken from a wrong block shows up in a comparison.
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>(i * 13 + (i >> 8));
    const char head[] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(bytes_.data(), head, 4);
    name_ = folder_ / "data.bin";
    WriteWholeFile(name_, bytes_);
  }

  // Computes the expected little-endian value without the reader, from the highest byte down. The
  // cast to uint8_t matters because a negative char would be sign-extended and overwrite the upper
  // bits.
  uint32_t GetLDWordAt(size_t i) const {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(bytes_[i + static_cast<size_t>(k)]);
    return v;
  }

  TempFolder folder_;
  std::string bytes_;
  std::string name_;
};

TEST_F(CoreBufferedReader, WordsInBothByteOrders) {
  BReadID id = BReadOpenFile(name_.c_str());
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(GetBWord(id), 0x1234);
  // Each read moves the position, so the reader goes back to 0 to decode the same four bytes in
  // the other order.
  BReadSetPos(id, 0, P_SEEK_SET);
  EXPECT_EQ(GetLWord(id), 0x3412);
  BReadSetPos(id, 0, P_SEEK_SET);
  EXPECT_EQ(GetBDWord(id), 0x12345678u);
  BReadSetPos(id, 0, P_SEEK_SET);
  EXPECT_EQ(GetLDWord(id), 0x78563412u);
  EXPECT_EQ(GetByte(id), static_cast<uint8_t>(bytes_[4]));
  BReadCloseEx(id, 0);
}

TEST_F(CoreBufferedReader, LargeReadGoesDirectAndPositionFollows) {
  BReadID id = BReadOpenFile(name_.c_str());
  ASSERT_NE(id, nullptr);
  std::vector<char> out(10000);
  EXPECT_EQ(BRead(id, out.data(), 10000), 10000);
  EXPECT_EQ(id->offset, 0);  // nothing went through the buffer
  EXPECT_EQ(BReadGetPos(id), 10000);
  EXPECT_EQ(std::string(out.data(), 10000), bytes_.substr(0, 10000));
  EXPECT_EQ(BReadRemainingSize(id), 10000);
  BReadCloseEx(id, 0);
}

TEST_F(CoreBufferedReader, ChunkedReadsAcrossBufferRefillsReturnTheFile) {
  BReadID id = BReadOpenFile(name_.c_str());
  ASSERT_NE(id, nullptr);
  std::mt19937 rng(7);
  std::string got;
  while (true) {
    // Sizes run from 1 to 9000, on both sides of the 8192-byte buffer, so buffered and direct
    // reads mix. The fixed seed gives the same sequence on each run.
    const int32_t want = static_cast<int32_t>(rng() % 9000) + 1;
    std::vector<char> chunk(static_cast<size_t>(want));
    const int32_t n = BRead(id, chunk.data(), want);
    ASSERT_GE(n, 0);
    got.append(chunk.data(), static_cast<size_t>(n));
    ASSERT_EQ(BReadGetPos(id), static_cast<int32_t>(got.size()));
    // A short count marks the end. If a chunk ended exactly at byte 20000, the next read would
    // return 0 and stop the loop as well.
    if (n < want) break;
  }
  EXPECT_EQ(got, bytes_);
  EXPECT_EQ(BReadRemainingSize(id), 0);
  // Running into the end of the file does not count as an error.
  EXPECT_EQ(BReadError(id), 0);
  EXPECT_EQ(GetLDWord(id), 0u);  // nothing left: missing bytes read as 0
  BReadCloseEx(id, 0);
}

TEST_F(CoreBufferedReader, SeeksRelativeToTheBufferedPosition) {
  BReadID id = BReadOpenFile(name_.c_str());
  ASSERT_NE(id, nullptr);
  char c;
  BRead(id, &c, 1);  // fills the buffer, file position now 8192
  // The seek counts from the caller's position, 1 + 99 = 100, and not from the file's own position
  // of 8192.
  EXPECT_EQ(BReadSetPos(id, 99, P_SEEK_CUR), 100);
  EXPECT_EQ(GetByte(id), static_cast<uint8_t>(bytes_[100]));
  EXPECT_EQ(BReadSetPos(id, -4, P_SEEK_END), 19996);
  EXPECT_EQ(GetLDWord(id), GetLDWordAt(19996));
  BReadCloseEx(id, 0);
}

TEST_F(CoreBufferedReader, OverAnOpenHandle) {
  const int32_t fd = POpen(name_.c_str(), P_OPEN_READ);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(PLSeek(fd, 100, P_SEEK_SET), 100);
  BReadID id = BReadOpenHandle(fd);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->startPosition, 100);
  EXPECT_EQ(BReadGetPos(id), 100);  // positions are the file's own
  EXPECT_EQ(GetByte(id), static_cast<uint8_t>(bytes_[100]));
  EXPECT_EQ(BReadRemainingSize(id), BREAD_SIZE_UNKNOWN);
  EXPECT_EQ(BReadSetLength(id, 50), 1);
  // The length counts from the start position, not from the current one: one of the 50 bytes is
  // already read, so 49 remain.
  EXPECT_EQ(BReadRemainingSize(id), 49);
  BReadCloseEx(id, 0);
  char c;
  EXPECT_EQ(PRead(fd, &c, 1), 1);  // still open

  BReadID closing = BReadOpenHandle(fd);
  ASSERT_NE(closing, nullptr);
  // A second argument of 1 closes the handle along with the reader, while 0 above left it usable.
  BReadCloseEx(closing, 1);
  EXPECT_EQ(PRead(fd, &c, 1), -6);
}

// A reader over part of a file (a resource inside a library) reads nothing past that part,
// whether the part's size came with the descriptor or later, with bytes already buffered.
TEST_F(CoreBufferedReader, AReaderOverPartOfAFileReadsNothingPastIt) {
  const int32_t fd = POpen(name_.c_str(), P_OPEN_READ);
  ASSERT_GE(fd, 0);
  const auto from = [&](size_t at, size_t n) { return std::string(bytes_.begin() + at, bytes_.begin() + at + n); };
  const auto readAll = [](BReadID id, int32_t n) {
    std::string out(static_cast<size_t>(n), '\0');
    const int32_t got = BRead(id, out.data(), n);
    // A negative result becomes an empty string instead of a huge size.
    out.resize(static_cast<size_t>(std::max(got, 0)));
    return out;
  };
  for (int32_t part : {50, 10000}) {  // through the buffer, and straight into the caller's memory
    SCOPED_TRACE(part);
    // The previous round moved the shared handle, so it must return to 100 before the next reader
    // starts there.
    ASSERT_EQ(PLSeek(fd, 100, P_SEEK_SET), 100);
    // The handle travels as an integer inside the descriptor's pointer field; it is not an
    // address.
    const BReadStreamDesc desc{BREAD_FILE_HANDLE, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), part};
    BReadID id = BReadOpen(&desc, BREAD_DESCRIPTOR);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(readAll(id, part + 500), from(100, static_cast<size_t>(part)));
    char c = 0;
    EXPECT_EQ(BRead(id, &c, 1), 0);
    BReadCloseEx(id, 0);
  }
  ASSERT_EQ(PLSeek(fd, 100, P_SEEK_SET), 100);
  BReadID id = BReadOpenHandle(fd);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(GetByte(id), static_cast<uint8_t>(bytes_[100]));  // the buffer now holds far more
  BReadSetLength(id, 50);
  // The limit was set after buffering, yet it still holds: bytes 101 to 149 come back, 49 of the
  // 100 asked for.
  EXPECT_EQ(readAll(id, 100), from(101, 49));
  BReadCloseEx(id, 0);
  PClose(fd);
}

TEST_F(CoreBufferedReader, DescriptorOfAFile) {
  const BReadStreamDesc desc{BREAD_FILE_NAME, name_.c_str(), 1000};
  BReadID id = BReadOpen(&desc, BREAD_DESCRIPTOR);
  ASSERT_NE(id, nullptr);
  // The reader takes the type named inside the descriptor, not BREAD_DESCRIPTOR.
  EXPECT_EQ(id->type, BREAD_FILE_NAME);
  EXPECT_EQ(BReadRemainingSize(id), 1000);
  BReadCloseEx(id, 0);
  EXPECT_EQ(BReadOpen((folder_ / "absent").c_str(), BREAD_FILE_NAME), nullptr);
}

TEST(CoreBufferedMemoryReader, ReadsAreCutAtTheEndOfKnownData) {
  const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  BReadID id = BReadOpenMemory(data, sizeof(data));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(GetBWord(id), 0x1234);
  EXPECT_EQ(GetLWord(id), 0x7856);
  EXPECT_EQ(BReadRemainingSize(id), 1);
  EXPECT_EQ(GetLDWord(id), 0x9Au);  // one byte left; the rest reads as 0
  uint8_t more[4];
  EXPECT_EQ(BRead(id, more, 4), 0);
  // Counted from the end of five bytes, 5 - 2 = 3, the index of 0x78.
  EXPECT_EQ(BReadSetPos(id, -2, P_SEEK_END), 3);
  EXPECT_EQ(GetByte(id), 0x78);
  EXPECT_EQ(BReadSetPos(id, -100, P_SEEK_CUR), 0);  // kept inside the data
  EXPECT_EQ(BReadSetPos(id, 100, P_SEEK_SET), 5);
  EXPECT_EQ(BRead(id, more, 1), 0);
  BReadCloseEx(id, 0);
}

TEST(CoreBufferedMemoryReader, PlainAddressHasUnknownSize) {
  const uint8_t data[] = {1, 2, 3, 4};
  BReadID id = BReadOpen(data, BREAD_MEMORY);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(BReadRemainingSize(id), BREAD_SIZE_UNKNOWN);
  EXPECT_EQ(GetLDWord(id), 0x04030201u);
  BReadCloseEx(id, 0);
  EXPECT_EQ(BReadOpen(nullptr, BREAD_MEMORY), nullptr);
  EXPECT_EQ(BReadOpen(data, 9), nullptr);
}

// The statement runs in a child process, because the fatal error ends the process with code 1; the
// pattern is matched against what the child wrote to stderr.
TEST(CoreBufferedMemoryReaderDeathTest, SeekFromTheEndOfUnknownSizeIsFatal) {
  const uint8_t data[] = {1, 2, 3, 4};
  EXPECT_EXIT(
      {
        BReadID id = BReadOpen(data, BREAD_MEMORY);
        BReadSetPos(id, 0, P_SEEK_END);
      },
      ::testing::ExitedWithCode(1), "debug_chk, line [0-9]+, file bread");
}

TEST_F(CoreBufferedReader, WholeSourcesIntoHandles) {
  // A length of 0 asks for the whole source, which works here because the file's size can be
  // found.
  MPHandle h = BReadToHandle(name_.c_str(), BREAD_FILE_NAME, 0, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetMPHandleSize(h), 20000);
  EXPECT_EQ(std::memcmp(LockMPHandle(h, 1), bytes_.data(), 20000), 0);
  LockMPHandle(h, 0);
  DeallocMPHandle(h);

  MPRefHandle r = BReadToHandle(name_.c_str(), BREAD_FILE_NAME, 6, 1);
  ASSERT_NE(r, nullptr);
  // The reference-counted form puts two bytes before the data: 2 + 6 = 8, and the content starts
  // at p + 2.
  ASSERT_EQ(GetMPHandleSize(r), 8);
  EXPECT_EQ(GetMPRefHandleCount(r), 1);
  const auto* p = static_cast<const char*>(LockMPHandle(r, 1));
  EXPECT_EQ(std::string(p + 2, 6), bytes_.substr(0, 6));
  LockMPHandle(r, 0);
  EXPECT_EQ(DeallocMPRefHandle(r), 0);
  EXPECT_EQ(GetMPHandleSize(r), 0);  // freed with its last reference

  const uint8_t data[] = {9, 8, 7};
  // A plain address has no known size, so a length of 0 gives no handle; the explicit 3 below
  // does.
  EXPECT_EQ(BReadToHandle(data, BREAD_MEMORY, 0, 0), nullptr);
  MPHandle m = BReadToHandle(data, BREAD_MEMORY, 3, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(LockMPHandle(m, 1))[2], 7);
  LockMPHandle(m, 0);
  DeallocMPHandle(m);
}

}  // namespace
