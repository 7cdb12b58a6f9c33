/*
 * Checks library and string table output byte by byte, then the command that turns files into
 * both. The writer tests compare against bytes and offsets worked out by hand, starting from the
 * small library OneTable gives. The command tests build their expected files with those same
 * writers, so a layout mistake shows only in the writer tests. Exit code 2 means bad arguments and
 * 1 an input that could not be used.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/asset_command.h"
#include "tools/resource_library_writer.h"
#include "tools/string_table_writer.h"
#include "support/temp_folder.h"

namespace resource_writer_test {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Append(Bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
}
// Fills a fixed-width field: text shorter than width is padded with zeros and longer text is cut,
// with no terminator added.
void AppendText(Bytes& b, const char* s, size_t width) {
  for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < std::char_traits<char>::length(s) ? s[i] : 0));
}

LibraryContents OneTable() {
  return LibraryContents{{LibraryType{FourCharCode("STRT"), 0, {LibraryResource{FourCharCode("AB01"), "hello", {7, 8, 9}}}}}};
}

TEST(ResourceLibraryWriter, CodesPutTheFirstCharacterLowest) {
  EXPECT_EQ(FourCharCode("IMAG"), 0x47414D49u);
  EXPECT_EQ(FourCharCode("BU01"), 0x31305542u);
}

// The expected bytes are laid out by hand from the file format.
TEST(ResourceLibraryWriter, WritesBothVersionsFieldByField) {
  for (int32_t version : {kLibraryVersion1_0, kLibraryVersion1_1}) {
    SCOPED_TRACE(version);
    const bool old = version == kLibraryVersion1_0;
    Bytes want;
    AppendText(want, "KVLB", 4);
    AppendText(want, "PC  ", 4);
    Append(want, {old ? 0 : 1, 0, 1, 0});  // version
    Append(want, {1, 0, 0, 0});             // one type
    Append(want, {36, 0, 0, 0});            // its block: head 4 + entry 32, or head 8 + entry 28
    AppendText(want, "STRT", 4);
    Append(want, {28, 0, 0, 0});  // block right after the directory
    if (old)
      Append(want, {1, 0, 0, 0});
    else
      Append(want, {1, 0, 0, 0, 0, 0, 0, 0});
    AppendText(want, "AB01", 4);
    AppendText(want, "hello", 16);
    // The data offset counts from the start of the file: 20 header bytes, 8 of directory and the
    // 36-byte block make 64. The 3 after it is the data size.
    Append(want, {64, 0, 0, 0, 3, 0, 0, 0});
    // Only the 1.0 entry ends in four more zero bytes: 4 + 16 + 4 + 4 + 4 = 32.
    if (old) Append(want, {0, 0, 0, 0});
    Append(want, {7, 8, 9});

    Bytes got;
    ASSERT_TRUE(BuildResourceLibrary(OneTable(), version, &got));
    EXPECT_EQ(got, want);
  }
}

TEST(ResourceLibraryWriter, LaterVersionsUseTheWideEntryForm) {
  Bytes got;
  ASSERT_TRUE(BuildResourceLibrary(OneTable(), 0x10002, &got));
  // Header, directory entry, block head, one wide entry, then the three data bytes.
  ASSERT_EQ(got.size(), 20u + 8 + 8 + 36 + 3);
  EXPECT_EQ(got[16], 8 + 36);
  // The entry starts at 36 and its offset field follows a 4-byte id and a 16-byte name. The data
  // begins where the entry ends, 36 + 36 = 72.
  EXPECT_EQ(got[36 + 20], 72);  // data offset
  for (size_t i = 36 + 28; i < 36 + 36; ++i) EXPECT_EQ(got[i], 0) << i;
}

TEST(ResourceLibraryWriter, RefusesWhatTheVersionCannotHold) {
  // Starts non-empty so that the check below proves a refusal clears the output.
  Bytes got = {1};
  LibraryContents longName = OneTable();
  // Sixteen characters fill the name field and leave no room for a closing zero.
  longName.types[0].resources[0].name = "sixteen-chars-xx";
  EXPECT_FALSE(BuildResourceLibrary(longName, kLibraryVersion1_1, &got));
  EXPECT_TRUE(got.empty());

  LibraryContents wideInfo = OneTable();
  // Needs 17 bits. The 1.0 block head has two bytes for info, the 1.1 head four.
  wideInfo.types[0].info = 0x10001;
  EXPECT_FALSE(BuildResourceLibrary(wideInfo, kLibraryVersion1_0, &got));
  EXPECT_TRUE(BuildResourceLibrary(wideInfo, kLibraryVersion1_1, &got));

  LibraryContents many = OneTable();
  // 32768 entries, one more than a signed 16-bit count can hold.
  many.types[0].resources.resize(0x8000);
  EXPECT_FALSE(BuildResourceLibrary(many, kLibraryVersion1_0, &got));
  EXPECT_FALSE(BuildResourceLibrary(OneTable(), 0xFFFF, &got));
}

TEST(StringTableWriter, PacksOffsetsAndStrings) {
  Bytes got;
  ASSERT_TRUE(BuildStringTable({"A", "BC", ""}, 3, 4, &got));
  // Offsets count from the start of the table: 4 head bytes and three 2-byte offsets put "A" at
  // 10, "BC" at 12 and the empty string, a lone zero, at 15.
  EXPECT_EQ(got, (Bytes{3, 0, 3, 4, 10, 0, 12, 0, 15, 0, 'A', 0, 'B', 'C', 0, 0}));
  ASSERT_TRUE(BuildStringTable({}, 0, 0, &got));
  EXPECT_EQ(got, (Bytes{0, 0, 0, 0}));

  // Strings end at their first zero, so one with a zero inside could not be read back whole.
  EXPECT_FALSE(BuildStringTable({std::string("a\0b", 3)}, 0, 0, &got));
  EXPECT_FALSE(BuildStringTable({std::string(65531, 'x')}, 0, 0, &got)) << "4 + 2 + 65531 + 1 bytes";
  EXPECT_TRUE(BuildStringTable({std::string(65528, 'x')}, 0, 0, &got));
  EXPECT_EQ(got.size(), 65535u);
}

TEST(AssetCommand, WritesALibraryOfFilesAndStringTables) {
  // The braces around each stream below close it, so the bytes are on disk before the command
  // reads them.
  TempFolder dir;
  { std::ofstream(dir / "blob.bin", std::ios::binary) << "xyz"; }
  { std::ofstream(dir / "labels.txt", std::ios::binary) << "A\r\nBC\n\nline\\nbreak\n"; }
  std::string message;
  const std::vector<std::string> args = {"library", dir / "out.cam", "--version", "1.0", "--indexed", "STRT",
                                         "PALT/BU01/blob=" + dir / "blob.bin",
                                         "--table", "3/labels=" + dir / "labels.txt"};
  ASSERT_EQ(RunAssetCommand(args, &message), 0) << message;

  Bytes table;
  // The carriage return is dropped, the empty line stays as an empty string, a written \n becomes
  // a real line break, and the final newline adds no string.
  ASSERT_TRUE(BuildStringTable({"A", "BC", "", "line\nbreak"}, 0, 0, &table));
  const LibraryContents want{{
      LibraryType{FourCharCode("PALT"), 0, {LibraryResource{FourCharCode("BU01"), "blob", {'x', 'y', 'z'}}}},
      LibraryType{FourCharCode("STRT"), 1, {LibraryResource{3, "labels", table}}},
  }};
  Bytes expected;
  ASSERT_TRUE(BuildResourceLibrary(want, kLibraryVersion1_0, &expected));
  EXPECT_EQ(ReadAll(dir / "out.cam"), expected);

  ASSERT_EQ(RunAssetCommand({"strings", dir / "t.strt", dir / "labels.txt", "--lang", "2"}, &message), 0);
  // The language is the table's third byte, so one changed byte gives the expected file.
  table[2] = 2;
  EXPECT_EQ(ReadAll(dir / "t.strt"), table);
}

TEST(AssetCommand, RejectsBadArgumentsWithUsageErrors) {
  TempFolder dir;
  const std::string out = dir / "out.cam";
  // Numbers are refused when they do not fit their field: 256 is too large for the language byte,
  // and a minor version of 65536 for the low 16 bits of the version.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"paint"},
      {"library"},
      {"library", out, "--version", "0.9"},
      {"library", out, "--version", "1"},
      {"library", out, "--version", "1.x"},
      {"library", out, "IMAGE/BU01/x=f"},
      {"library", out, "IMAG/BU01/x"},
      {"library", out, "IMAG/BU0/x=f"},
      {"library", out, "--indexed", "LONGER"},
      {"library", out, "IMAG/16777216/x=f"},  // an index as large as the first code
      {"library", out, "--table", "99999999999/t=f"},
      {"library", out, "--version", "1.65536"},
      {"strings", out},
      {"strings", out, "in.txt", "--lang", "256"},
      {"strings", out, "in.txt", "--lang", "abc"},
      {"strings", out, "in.txt", "--info", "-1"},
      {"strings", out, "in.txt", "--info", "1x"},
      {"strings", out, "in.txt", "--info"},
  };
  for (const auto& args : bad) {
    std::string message;
    // The first case has no arguments, and back() on an empty vector is undefined.
    EXPECT_EQ(RunAssetCommand(args, &message), 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(message.find("usage: kasset"), std::string::npos) << message;
  }
  std::string message;
  EXPECT_EQ(RunAssetCommand({"library", out, "IMAG/BU01/x=" + dir / "missing"}, &message), 1);
  // The failing cases above share this path, so this also shows that none of them left a file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A plain file beyond the limit is refused by its size, before anything is read.
TEST(AssetCommand, APlainFileBeyondTheLimitIsNotRead) {
  TempFolder dir;
  const std::string big = dir / "big.bin";
  // resize_file needs an existing file, so an empty one is made first.
  WriteWholeFile(big, "");
  std::filesystem::resize_file(big, kMaxInputBytes + 1);  // sparse: no disk space taken
  std::string message;
  EXPECT_EQ(RunAssetCommand({"library", dir / "out.cam", "DATA/AB01/x=" + big}, &message), 1);
  EXPECT_EQ(message, "cannot read " + big + ": larger than the limit of 67108864 bytes\n");
}

}  // namespace resource_writer_test
