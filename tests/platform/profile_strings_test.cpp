#include "platform/profile_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/error_codes.h"
#include "support/temp_folder.h"

namespace {

using plat::GetPrivateProfileStringA;

// Names, comments, quotes, duplicates and line endings as hand-written launch files have them.
constexpr char kFixture[] =
    "orphan=before any section\n"
    "[Meta]\n"
    "File Type=saved_game\n"
    "  Version  =   12   \n"
    "Name=\"  Quoted Name  \"\n"
    "Single='x'\n"
    "Unbalanced=\"abc\n"
    "Inline=a ; not a comment\n"
    "; Commented=yes\n"
    "   ;Indented=yes\n"
    "Flag\n"
    "Empty=\n"
    "Equals=a=b\n"
    "version=second copy\n"
    "[ Scenario Options ]\r\n"
    "Players=4\r\n"
    "Tabs=\tinner  value\t\r\n"
    "[META]\n"
    "File Type=from the second section\n"
    "Late=only here\n";

class ProfileStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    WriteWholeFile(folder_ / "launch.ini", kFixture);
  }
  std::string File() const { return folder_ / "launch.ini"; }
  std::string Read(const char* section, const char* key, uint32_t size = 256,
                   const char* def = "DEF") {
    std::string buf(size, '#');
    const uint32_t n = GetPrivateProfileStringA(section, key, def, buf.data(), size, File().c_str());
    EXPECT_EQ(n, std::strlen(buf.c_str())) << section << "/" << key;
    return buf.c_str();
  }

  TempFolder folder_;
};

TEST_F(ProfileStrings, FindsValuesAsTheFileWritesThem) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Meta", "File Type", "saved_game"},
      {"meta", "FILE TYPE", "saved_game"},             // names ignore letter case
      {"Meta", "Version", "12"},                       // blanks around key and value go
      {"Meta", "Name", "  Quoted Name  "},             // a quoted value keeps its inner blanks
      {"Meta", "Single", "x"},
      {"Meta", "Unbalanced", "\"abc"},                 // quotes go only in pairs
      {"Meta", "Inline", "a ; not a comment"},
      {"Meta", "Commented", "DEF"},
      {"Meta", "Indented", "DEF"},
      {"Meta", ";Indented", "DEF"},
      {"Meta", "Flag", ""},                            // a line without '='
      {"Meta", "Empty", ""},
      {"Meta", "Equals", "a=b"},
      {"Scenario Options", "Players", "4"},            // blanks inside brackets, CR LF endings
      {"Scenario Options", "Tabs", "inner  value"},
      {"Meta", "Late", "DEF"},                         // the first section of a name is the one read
      {"Meta", "orphan", "DEF"},
      {"", "orphan", "DEF"},                           // lines before any section belong to none
      {"Startup", "Role", "DEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(ProfileStrings, DefaultsAndLastError) {
  char buf[32];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("Meta", "Version", "d", buf, sizeof buf, File().c_str()), 2u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_SUCCESS);

  // Missing key, missing section, missing file: the default without its trailing blanks.
  struct Missing {
    const char* section;
    const char* key;
    std::string file;
  };
  const Missing missing[] = {{"Meta", "Nope", File()},
                             {"Nope", "Version", File()},
                             {"Meta", "Version", folder_ / "absent.ini"}};
  for (const Missing& m : missing) {
    EXPECT_EQ(GetPrivateProfileStringA(m.section, m.key, " dflt  ", buf, sizeof buf,
                                       m.file.c_str()),
              5u);
    EXPECT_STREQ(buf, " dflt");
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(GetPrivateProfileStringA("Nope", "Version", nullptr, buf, sizeof buf, File().c_str()),
            0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetPrivateProfileStringA("Meta", "Version", "d", buf, sizeof buf, nullptr), 1u);
  EXPECT_STREQ(buf, "d");
}

TEST_F(ProfileStrings, CutsToTheBuffer) {
  EXPECT_EQ(Read("Meta", "File Type", 5), "save");  // size - 1 characters and a zero
  EXPECT_EQ(Read("Meta", "File Type", 11), "saved_game");
  EXPECT_EQ(Read("Meta", "File Type", 1), "");
  EXPECT_EQ(Read("Meta", "Missing", 3, "default"), "de");

  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(GetPrivateProfileStringA("Meta", "Version", "d", buf, 0, File().c_str()), 0u);
  EXPECT_EQ(buf[0], '#');  // no room, nothing written
  EXPECT_EQ(GetPrivateProfileStringA("Meta", "Version", "d", nullptr, 4, File().c_str()), 0u);
}

TEST_F(ProfileStrings, FileNamesTranslateLikeOtherFiles) {
  // Backslashes and another letter case still find "launch.ini".
  const std::string name = folder_.path() + "\\LAUNCH.INI";
  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("Meta", "Version", "d", buf, sizeof buf, name.c_str()), 2u);
  EXPECT_STREQ(buf, "12");
}

TEST_F(ProfileStrings, ListsKeysAndSections) {
  auto list = [&](const char* section, uint32_t size, uint32_t* n) {
    std::string buf(size, '#');
    *n = GetPrivateProfileStringA(section, nullptr, "d", buf.data(), size, File().c_str());
    return buf;
  };
  uint32_t n = 0;
  std::string got = list(nullptr, 64, &n);
  EXPECT_EQ(std::string(got.data(), n + 1), std::string("Meta\0Scenario Options\0\0", 23));
  EXPECT_EQ(n, 22u);

  got = list("scenario options", 64, &n);
  EXPECT_EQ(std::string(got.data(), n + 1), std::string("Players\0Tabs\0\0", 14));

  // Too small: the last name is cut and two zeros end the list.
  got = list(nullptr, 9, &n);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(got, std::string("Meta\0Sc\0\0", 9));
  got = list(nullptr, 6, &n);  // the first name fills the buffer to its last byte
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(got, std::string("Meta\0\0", 6));

  got = list("Absent", 8, &n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(got[0], '\0');
}

}  // namespace
