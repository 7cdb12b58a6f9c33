// The command line: words split at any white space without quoting, at most the table's room;
// every switch of the table in any letter case; an unknown word (also a folder after
// "-musicdir") stops with its name reported; the switches that take a word accept being last;
// the sound-effect folder is cut to its buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/command_line.h"
#include "engine/game/game_setup.h"
#include "gamelib/core/error_log.h"
#include "presentation/presentation_services.h"

namespace command_line_test {

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

void RecordBox(const char* text) { Boxes().push_back(text); }

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    Boxes().clear();
    previous_ = SetErrorBoxProc(RecordBox);
    ResetCommandLineSwitches();
  }
  void TearDown() override {
    SetErrorBoxProc(previous_);
    // The library's debug switches are the process's, not a game's: put them back.
    glDebuggerActive = 0;
    glGameDebugFlags = 0;
  }

  // Splits `line` as the start-up does (words from entry 1 of a 20-entry table) and applies it.
  int Apply(std::string line) {
    text_ = std::move(line);
    char* argv[20] = {};
    const int words = BreakupCmdLine(text_.data(), &argv[1], 19);
    return ProcessCmdLine(words + 1, argv);
  }

  GLErrorBoxProc previous_ = nullptr;
  std::string text_;
};

TEST_F(CommandLine, SplitsAtEveryKindOfWhiteSpaceInPlaceAndStopsAtTheRoomGiven) {
  std::string text = "  -w\t-8\n\r-p \v\f-extt  ";
  char* argv[8] = {};
  ASSERT_EQ(BreakupCmdLine(text.data(), argv, 8), 4);
  EXPECT_STREQ(argv[0], "-w");
  EXPECT_STREQ(argv[1], "-8");
  EXPECT_STREQ(argv[2], "-p");
  EXPECT_STREQ(argv[3], "-extt");
  EXPECT_EQ(argv[0], text.data() + 2);  // in place

  std::string quoted = "\"a b\" c d";
  char* two[2] = {};
  ASSERT_EQ(BreakupCmdLine(quoted.data(), two, 2), 2);
  EXPECT_STREQ(two[0], "\"a");
  EXPECT_STREQ(two[1], "b\"");

  std::string empty = " \t ";
  EXPECT_EQ(BreakupCmdLine(empty.data(), two, 2), 0);
}

TEST_F(CommandLine, EverySwitchSetsItsValueInAnyLetterCase) {
  ASSERT_EQ(Apply("-P -W -8 -DeBuG -dd -NS -ms -NOSOUND -MusicDir -EXTT"), 1);
  EXPECT_EQ(allowPatternFill, 0);
  EXPECT_EQ(sgExclusive, 0);
  EXPECT_EQ(sgBitDepth, 8);
  EXPECT_EQ(glDebuggerActive, 1);
  EXPECT_EQ(sgDirectDraw, 1);
  EXPECT_EQ(forceSync, 0);
  EXPECT_EQ(chMSGameType, 1);
  EXPECT_EQ(sgDisableSound, 1);
  EXPECT_EQ(kavorSoundDebug, 1);
  EXPECT_EQ(glGameDebugFlags & 0x4, 0x4);
  EXPECT_TRUE(Boxes().empty());

  ResetCommandLineSwitches();
  EXPECT_EQ(allowPatternFill, 1);
  EXPECT_EQ(sgExclusive, 1);
  EXPECT_EQ(sgBitDepth, 16);
  EXPECT_EQ(forceSync, 1);
  EXPECT_EQ(sgDisableSound, 0);
  ASSERT_EQ(Apply("-8 -16"), 1);
  EXPECT_EQ(sgBitDepth, 16);
}

TEST_F(CommandLine, AnUnknownWordStopsAndIsReportedByName) {
  struct Case {
    const char* line;
    const char* reported;
  } cases[] = {
      {"-bogus", "Unknown parameter -bogus\n"},
      {"-w -bogus -p", "Unknown parameter -bogus\n"},
      {"-musicdir C:\\MUSIC", "Unknown parameter C:\\MUSIC\n"},
      {"w", "Unknown parameter w\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetCommandLineSwitches();
    Boxes().clear();
    EXPECT_EQ(Apply(c.line), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.reported);
  }
  // The words before the unknown one took effect, the ones after it did not.
  EXPECT_EQ(allowPatternFill, 1);
}

TEST_F(CommandLine, TheSwitchesThatTakeAWordTakeItOrAcceptBeingLast) {
  ASSERT_EQ(Apply("-sfxdir"), 1);
  EXPECT_STREQ(sgDirSFX, "");
  ASSERT_EQ(Apply("-kavdrive"), 1);
  EXPECT_EQ(kavorheimDebug, 1);
  EXPECT_EQ(kavorheimDrive, 0);

  ResetCommandLineSwitches();
  // The word taken is not read as a switch, even when it looks like one.
  ASSERT_EQ(Apply("-sfxdir -w -kavdrive Elephant -p"), 1);
  EXPECT_STREQ(sgDirSFX, "-w");
  EXPECT_EQ(sgExclusive, 1);
  EXPECT_EQ(kavorheimDrive, 'E');
  EXPECT_EQ(allowPatternFill, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandLine, ALongSoundFolderIsCutToItsBuffer) {
  const std::string folder(3000, 'f');
  ASSERT_EQ(Apply("-sfxdir " + folder + " -w"), 1);
  EXPECT_EQ(std::string(sgDirSFX), folder.substr(0, sizeof(sgDirSFX) - 1));
  EXPECT_EQ(sgExclusive, 0);
}

TEST_F(CommandLine, WordsBeyondTheNineteenthAreIgnored) {
  std::string line;
  for (int i = 0; i < 19; ++i) line += "-p ";
  EXPECT_EQ(Apply(line + "-bogus"), 1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Apply(line.substr(3) + "-bogus"), 0);
}

}  // namespace command_line_test
