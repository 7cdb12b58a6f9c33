/*
 * Checks how names in the game's style, with drive letters, backslashes and mixed letter case,
 * become host paths, and how names are matched and ordered. The fixture builds a small tree in a
 * temporary folder and sets it as the game-data folder before each of its tests, so the expected
 * paths are built from data_. The length tests place names just under, at and far beyond the host
 * limit and read the last error after a refusal. The tests at the end use no fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "support/temp_folder.h"

namespace {

// A game-data folder holding KESTRANE/ART/Human/C0N.bmp, and the same folder as the current
// folder's parent for relative names.
class PlatformPathTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a tree that
    // was not made.
    ASSERT_FALSE(folder_.path().empty());
    data_ = folder_ / "gamedata";
    std::filesystem::create_directories(data_ + "/KESTRANE/ART/Human");
    WriteWholeFile(data_ + "/KESTRANE/ART/Human/C0N.bmp", "x");
    plat::SetGameDataFolder(data_);
  }
  // The setting outlives the fixture object, so it must not keep pointing into this test's
  // temporary folder.
  void TearDown() override { plat::SetGameDataFolder("./gamedata"); }

  TempFolder folder_;
  std::string data_;
};

TEST_F(PlatformPathTranslation, DrivesAndRootsMapIntoTheGameDataFolder) {
  // Components found on disk take the disk's spelling and the others keep their own:
  // "\Kestrane\new.txt" gives KESTRANE from the disk and new.txt as written. The drive letter
  // makes no difference, and "d:kestrane" without a backslash also starts at the root.
  const struct {
    const char* name;
    std::string host;
  } cases[] = {
      {"D:\\KESTRANE\\ART\\HUMAN\\c0n.BMP", data_ + "/KESTRANE/ART/Human/C0N.bmp"},
      {"d:kestrane\\art", data_ + "/KESTRANE/ART"},
      {"\\Kestrane\\new.txt", data_ + "/KESTRANE/new.txt"},
      {"E:\\", data_},
      {"C:\\..\\..\\etc\\passwd", data_ + "/etc/passwd"},  // never above the folder
      {"D:\\KESTRANE\\ART\\..\\ART\\.\\HUMAN", data_ + "/KESTRANE/ART/Human"},
      {"D:\\KESTRANE.\\ART. ", data_ + "/KESTRANE/ART"},  // trailing dots and blanks dropped
      {"D:\\missing\\Deeper\\File.TXT", data_ + "/missing/Deeper/File.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::TranslatePath(c.name), c.host) << c.name;
}

TEST_F(PlatformPathTranslation, HostPathsResolveLetterCaseToo) {
  EXPECT_EQ(plat::TranslatePath(data_ + "/kestrane/art/human/c0n.bmp"),
            data_ + "/KESTRANE/ART/Human/C0N.bmp");
  // Backslashes count as separators in a host path too; NEW.SAV is not on disk and keeps its
  // capitals.
  EXPECT_EQ(plat::TranslatePath(data_ + "\\KESTRANE\\NEW.SAV"), data_ + "/KESTRANE/NEW.SAV");
  EXPECT_EQ(plat::TranslatePath(""), "");
}

TEST_F(PlatformPathTranslation, ExactSpellingWinsThenTheFirstInNameOrder) {
  const std::string dir = data_ + "/KESTRANE";
  WriteWholeFile(dir + "/save.SAV", "1");
  WriteWholeFile(dir + "/SAVE.sav", "2");
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\SAVE.sav"), dir + "/SAVE.sav");
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\save.SAV"), dir + "/save.SAV");
  // Neither file is spelled Save.Sav, so name order decides: 'S' (0x53) sorts before 's' (0x73),
  // which puts SAVE.sav first.
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\Save.Sav"), dir + "/SAVE.sav");
}

double MillisecondsToTranslate(const std::string& name, std::string* out) {
  const auto start = std::chrono::steady_clock::now();
  *out = plat::TranslatePath(name);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A name of 40 KB: refused with the Windows code for a name too long, at once, and so by every
// file call.
TEST_F(PlatformPathTranslation, ANameBeyondTheHostLimitIsRefusedAtOnce) {
  // Each round adds 14 characters, so the loop stops at 40967, just past 40 KB.
  std::string name = "D:\\";
  while (name.size() < 40 * 1024) name += "sub\\..\\deeper\\";
  // Cleared first, so that the code read below must come from the translation.
  plat::SetLastError(plat::ERROR_SUCCESS);
  std::string out = "unchanged";
  EXPECT_LT(MillisecondsToTranslate(name, &out), 50.0);
  EXPECT_TRUE(out.empty()) << "a host path of " << out.size() << " bytes";
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILENAME_EXCED_RANGE);

  EXPECT_EQ(plat::CreateFileA(name.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                              plat::CREATE_ALWAYS, 0, plat::INVALID_HANDLE_VALUE),
            plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILENAME_EXCED_RANGE);
  EXPECT_FALSE(plat::CreateDirectoryA(name.c_str(), nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILENAME_EXCED_RANGE);
  plat::WIN32_FIND_DATAA found;
  // A refused search returns a null handle here, whereas CreateFileA returns INVALID_HANDLE_VALUE.
  EXPECT_EQ(plat::FindFirstFileA((name + "\\*.*").c_str(), &found), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILENAME_EXCED_RANGE);
}

// The longest name the host takes, made of as many components and steps back as fit: the work
// grows with the name's length only, and the result is exact.
TEST_F(PlatformPathTranslation, TheLongestAcceptedNameTranslatesQuickly) {
  std::string name = "D:";
  const std::string tail = "\\KESTRANE\\ART";
  int depth = 0;
  // A level costs five characters, two for "\m" and three for its "\..", and the tail takes 13.
  // With a limit of 100 the loop would stop at depth 16, a name of 15 + 5 * 16 = 95 characters.
  while (name.size() + 2 + 3 * (depth + 1) + tail.size() < plat::kHostPathLimit) {
    name += "\\m";
    ++depth;
  }
  // One step back for each level returns to the root, so only the tail remains in the result.
  for (int i = 0; i < depth; ++i) name += "\\..";
  name += tail;
  ASSERT_LT(name.size(), plat::kHostPathLimit);
  ASSERT_GT(name.size(), plat::kHostPathLimit - 8);
  std::string out;
  EXPECT_LT(MillisecondsToTranslate(name, &out), 20.0) << depth << " levels";
  EXPECT_EQ(out, data_ + "/KESTRANE/ART");
}

TEST_F(PlatformPathTranslation, TheLimitHoldsForTheNameAndForItsHostPath) {
  const std::string atLimit(plat::kHostPathLimit, 'n');
  const std::string belowLimit(plat::kHostPathLimit - 1, 'n');
  EXPECT_EQ(plat::TranslatePath(atLimit).size(), 0u);
  // A relative name without a drive comes back unchanged. Comparing inside EXPECT_TRUE keeps the
  // long strings out of a failure message.
  EXPECT_TRUE(plat::TranslatePath(belowLimit) == belowLimit);
  // Short as a game name, too long once the game-data folder is put in front of it.
  const std::string drive = "D:\\" + std::string(plat::kHostPathLimit - data_.size() - 1, 'n');
  // The folder, one slash and the n's add up to exactly the limit, which is already too long.
  EXPECT_EQ(plat::TranslatePath(drive).size(), 0u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILENAME_EXCED_RANGE);
  // One n fewer fits; substr skips the three characters of "D:\" and leaves out the last n.
  EXPECT_TRUE(plat::TranslatePath(drive.substr(0, drive.size() - 1)) ==
              data_ + "/" + drive.substr(3, drive.size() - 4));
}

TEST(PlatformPathSettings, ProgramFolderOverride) {
  const std::string own = plat::GetProgramFolder();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(std::filesystem::exists(own + "/test_platform"));
  plat::SetProgramFolder("/tmp/elsewhere/");
  EXPECT_EQ(plat::GetProgramFolder(), "/tmp/elsewhere");
  // An empty name ends the override and brings back the folder found at first.
  plat::SetProgramFolder("");
  EXPECT_EQ(plat::GetProgramFolder(), own);
}

TEST(PlatformPathNames, InvalidCharacters) {
  EXPECT_FALSE(plat::HasInvalidNameCharacters("C:\\saves\\game 1.SAV"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("saves\\*.SAV"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("a?b"));
  // A colon is accepted after a leading drive letter, as in "C:\saves", but not further inside a
  // name.
  EXPECT_TRUE(plat::HasInvalidNameCharacters("dir\\x:y"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("a|b"));
}

TEST(PlatformPathNames, WildcardsAndOrder) {
  // "*.*" and "README.*" also match a name without a dot, while "*." matches only such names. A
  // '?' between letters must stand for one character.
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"GAME.SAV", "*.sav", true},  {"GAME.SAVX", "*.SAV", false}, {"README", "*.*", true},
      {"README", "*", true},        {"a.b.c", "*.c", true},        {"README", "README.*", true},
      {"README", "*.", true},       {"x.txt", "*.", false},        {"abc", "a?c", true},
      {"ac", "a?c", false},         {"ABC", "abc", true},          {"", "*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
  EXPECT_TRUE(plat::NameOrderLess("apple", "Banana"));
  EXPECT_TRUE(plat::NameOrderLess("B", "b"));  // same letters: by bytes
  EXPECT_FALSE(plat::NameOrderLess("b", "B"));
  // Letters are compared without case first, and a name that is the start of another sorts before
  // it.
  EXPECT_TRUE(plat::NameOrderLess("ab", "ABC"));
}

}  // namespace
