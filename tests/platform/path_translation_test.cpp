#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/path_translation.h"
#include "support/temp_folder.h"

namespace {

// A game-data folder holding KESTRANE/ART/Human/C0N.bmp, and the same folder as the current
// folder's parent for relative names.
class PlatformPathTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    data_ = folder_ / "gamedata";
    std::filesystem::create_directories(data_ + "/KESTRANE/ART/Human");
    WriteWholeFile(data_ + "/KESTRANE/ART/Human/C0N.bmp", "x");
    plat::SetGameDataFolder(data_);
  }
  void TearDown() override { plat::SetGameDataFolder("./gamedata"); }

  TempFolder folder_;
  std::string data_;
};

TEST_F(PlatformPathTranslation, DrivesAndRootsMapIntoTheGameDataFolder) {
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
  EXPECT_EQ(plat::TranslatePath(data_ + "\\KESTRANE\\NEW.SAV"), data_ + "/KESTRANE/NEW.SAV");
  EXPECT_EQ(plat::TranslatePath(""), "");
}

TEST_F(PlatformPathTranslation, ExactSpellingWinsThenTheFirstInNameOrder) {
  const std::string dir = data_ + "/KESTRANE";
  WriteWholeFile(dir + "/save.SAV", "1");
  WriteWholeFile(dir + "/SAVE.sav", "2");
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\SAVE.sav"), dir + "/SAVE.sav");
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\save.SAV"), dir + "/save.SAV");
  EXPECT_EQ(plat::TranslatePath("D:\\KESTRANE\\Save.Sav"), dir + "/SAVE.sav");
}

TEST(PlatformPathSettings, ProgramFolderOverride) {
  const std::string own = plat::GetProgramFolder();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(std::filesystem::exists(own + "/test_platform"));
  plat::SetProgramFolder("/tmp/elsewhere/");
  EXPECT_EQ(plat::GetProgramFolder(), "/tmp/elsewhere");
  plat::SetProgramFolder("");
  EXPECT_EQ(plat::GetProgramFolder(), own);
}

TEST(PlatformPathNames, InvalidCharacters) {
  EXPECT_FALSE(plat::HasInvalidNameCharacters("C:\\saves\\game 1.SAV"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("saves\\*.SAV"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("a?b"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("dir\\x:y"));
  EXPECT_TRUE(plat::HasInvalidNameCharacters("a|b"));
}

TEST(PlatformPathNames, WildcardsAndOrder) {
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
  EXPECT_TRUE(plat::NameOrderLess("ab", "ABC"));
}

}  // namespace
