#include "engine/save/replacing_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

// Writes `bytes` in two calls, as the section writers do.
std::function<bool(plat::HANDLE)> Writes(const std::string& bytes) {
  return [bytes](plat::HANDLE h) {
    const size_t half = bytes.size() / 2;
    uint32_t n = 0;
    return plat::WriteFile(h, bytes.data(), static_cast<uint32_t>(half), &n, nullptr) &&
           plat::WriteFile(h, bytes.data() + half, static_cast<uint32_t>(bytes.size() - half), &n,
                           nullptr);
  };
}

class ReplacingWrite : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetWriteFailureAfterForTesting(-1); }
  std::string Path(const std::string& name) const { return folder_ / name; }
  bool Has(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // Everything in the folder, so a stray temporary shows.
  size_t FileCount() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_.path())) n += e.is_regular_file();
    return n;
  }

  TempFolder folder_;
};

TEST_F(ReplacingWrite, ReplacesAShorterFileWholeAndKeepsNoTemporary) {
  WriteWholeFile(Path("Mine.SAV"), "an old game that was longer");
  ASSERT_TRUE(WriteReplacing(Path("Mine.SAV").c_str(), nullptr, Writes("new game")));
  EXPECT_EQ(ReadWholeFile(Path("Mine.SAV")), "new game");
  EXPECT_EQ(FileCount(), 1u);

  ASSERT_TRUE(WriteReplacing(Path("Fresh.SAV").c_str(), nullptr, Writes("first")));
  EXPECT_EQ(ReadWholeFile(Path("Fresh.SAV")), "first");
  EXPECT_EQ(FileCount(), 2u);
}

TEST_F(ReplacingWrite, TheOldFileBecomesTheBackupAndAnEarlierBackupGoes) {
  WriteWholeFile(Path("Mine.SAV"), "old");
  WriteWholeFile(Path("Backup!.SAV"), "older");
  ASSERT_TRUE(WriteReplacing(Path("Mine.SAV").c_str(), Path("Backup!.SAV").c_str(), Writes("new")));
  EXPECT_EQ(ReadWholeFile(Path("Mine.SAV")), "new");
  EXPECT_EQ(ReadWholeFile(Path("Backup!.SAV")), "old");
  EXPECT_EQ(FileCount(), 2u);

  // With no file to back up, the earlier backup is still dropped.
  ASSERT_TRUE(WriteReplacing(Path("Other.SAV").c_str(), Path("Backup!.SAV").c_str(), Writes("o")));
  EXPECT_FALSE(Has("Backup!.SAV"));
  EXPECT_EQ(ReadWholeFile(Path("Other.SAV")), "o");
  EXPECT_EQ(FileCount(), 2u);
}

// A write that fails part-way (the disk seam), a writer that gives up and a backup that cannot
// be replaced all leave both files as they were and no temporary.
TEST_F(ReplacingWrite, AFailureLeavesTargetAndBackupAsTheyWere) {
  struct Case {
    const char* what;
    int64_t failAfter;
    bool writerSucceeds;
    const char* heldOpen;  // a file open without delete sharing, so it cannot be moved
  };
  const Case cases[] = {
      {"disk full mid-file", 3, true, nullptr},
      {"disk full at once", 0, true, nullptr},
      {"writer fails", -1, false, nullptr},
      {"earlier backup cannot be dropped", -1, true, "sub/Backup!.SAV"},
      // The earlier backup has been put aside by then and must come back.
      {"target cannot become the backup", -1, true, "sub/Mine.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Path("sub"));
    std::filesystem::create_directory(Path("sub"));
    WriteWholeFile(Path("sub/Mine.SAV"), "old");
    WriteWholeFile(Path("sub/Backup!.SAV"), "older");
    plat::HANDLE blocker = plat::INVALID_HANDLE_VALUE;
    if (c.heldOpen != nullptr) {
      blocker = plat::CreateFileA(Path(c.heldOpen).c_str(), plat::GENERIC_READ,
                                  plat::FILE_SHARE_READ, nullptr, plat::OPEN_EXISTING, 0,
                                  plat::INVALID_HANDLE_VALUE);
      ASSERT_NE(blocker, plat::INVALID_HANDLE_VALUE);
    }
    plat::SetWriteFailureAfterForTesting(c.failAfter);
    auto write = c.writerSucceeds ? Writes("the new game")
                                  : std::function<bool(plat::HANDLE)>([](plat::HANDLE) { return false; });
    EXPECT_FALSE(WriteReplacing(Path("sub/Mine.SAV").c_str(), Path("sub/Backup!.SAV").c_str(), write));
    plat::SetWriteFailureAfterForTesting(-1);
    if (blocker != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(blocker);
    EXPECT_EQ(ReadWholeFile(Path("sub/Mine.SAV")), "old");
    EXPECT_EQ(ReadWholeFile(Path("sub/Backup!.SAV")), "older");
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Path("sub"))) n += e.is_regular_file();
    EXPECT_EQ(n, 2u);
  }
}

}  // namespace
