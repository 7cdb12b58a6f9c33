/*
 * Checks that a failed assertion appends its place to DEBUG.TXT in the current folder and then
 * ends the process with SIGABRT, even if the file cannot be opened or the shutdown routine fails
 * an assertion too. Each failure happens in a child process started by EXPECT_EXIT; the parent
 * survives and inspects the folder they share. The last tests cover the replaceable receiver of
 * debug messages and the text describing the system.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"

namespace assertion_test {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, so the comparison fails with a
// readable difference instead of an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each death test runs in a fresh folder; the child process switches into it before failing,
// so "DEBUG.TXT" lands there.
class AssertionDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrane_assert_XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // With an error code passed in, remove_all reports failure without throwing, so a failed
    // cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

// Changes the folder of the whole process, so it belongs inside the child's statement. If the
// change fails, exit code 3 is not the SIGABRT that the tests demand, so the test fails before
// anything is written elsewhere.
void EnterFolder(const fs::path& folder) {
  if (chdir(folder.c_str()) != 0) std::_Exit(3);
}

TEST_F(AssertionDeath, AppendsThePlaceToDebugTxtAndAborts) {
  {
    // Text from before the failure shows that the record is appended, not written over the file.
    // The record begins with a newline of its own, hence the blank line in the expected text.
    std::ofstream earlier(folder / "DEBUG.TXT", std::ios::binary);
    earlier << "earlier run\n";
  }
  EXPECT_EXIT(
      {
        EnterFolder(folder);
        _Assert("engine/world/roads.cpp", 417);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(ReadFile(folder / "DEBUG.TXT"),
            "earlier run\n\nAssertion failed: engine/world/roads.cpp, line 417\n");
}

// Holds the number of the line directly below, where the check stands. Nothing may be put between
// the two, and the check must stay on that one line.
constexpr unsigned kCheckLine = __LINE__ + 1;
void CheckIsFour(int value) { KASSERT(value == 4); }

TEST_F(AssertionDeath, MacroRecordsTheCallersSourceAndLine) {
  CheckIsFour(4);  // a passing check returns
  EXPECT_FALSE(fs::exists(folder / "DEBUG.TXT"));

  EXPECT_EXIT(
      {
        EnterFolder(folder);
        CheckIsFour(3);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // The place recorded is where KASSERT is written, inside CheckIsFour, not the line that called
  // it.
  EXPECT_EQ(ReadFile(folder / "DEBUG.TXT"), "\nAssertion failed: " + std::string(__FILE__) +
                                                ", line " + std::to_string(kCheckLine) + "\n");
}

TEST(Assertion, ConditionIsEvaluatedOnce) {
  int evaluations = 0;
  // One evaluation takes the counter from 0 to 1. A macro that repeated its argument would raise
  // it further, and one that dropped it would leave 0.
  KASSERT(++evaluations == 1);
  EXPECT_EQ(evaluations, 1);
}

TEST_F(AssertionDeath, UnwritableDebugTxtStillEndsTheProgram) {
  // A folder of that name cannot be opened for appending.
  fs::create_directory(folder / "DEBUG.TXT");
  EXPECT_EXIT(
      {
        EnterFolder(folder);
        _Assert("engine/game/score.cpp", 12);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_TRUE(fs::is_directory(folder / "DEBUG.TXT"));
}

void FailingShutdown() { _Assert("engine/game/startup.cpp", 99); }

TEST_F(AssertionDeath, CheckFailingDuringShutdownDoesNotStartASecondShutdown) {
  // The routine is set inside the child, so the test process and later tests keep their own
  // setting.
  EXPECT_EXIT(
      {
        EnterFolder(folder);
        SetAssertShutdown(&FailingShutdown);
        _Assert("engine/economy/production.cpp", 250);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // Both places are recorded once, in order; a recursive shutdown would have written the
  // second line over and over until the stack ran out.
  EXPECT_EQ(ReadFile(folder / "DEBUG.TXT"),
            "\nAssertion failed: engine/economy/production.cpp, line 250\n"
            "\nAssertion failed: engine/game/startup.cpp, line 99\n");
}

// --- debug aids --------------------------------------------------------------------------

std::vector<std::string> sinkTexts;
void CollectText(const char* text) { sinkTexts.emplace_back(text); }

TEST(DebugSink, DiscardsUnlessSomeoneListensAndFormatsForTheListener) {
  sinkTexts.clear();
  DebugMessage("nobody hears this");
  DebugMessageF("nor %s", "this");
  EXPECT_TRUE(sinkTexts.empty());

  // The call returns the receiver it replaces, which is put back below so that later messages do
  // not reach this list.
  const DebugReceiver previous = SetDebugReceiver(&CollectText);
  DebugMessage("plain text");
  DebugMessageF("Milliseconds: %ld", 42L);
  SetDebugReceiver(previous);
  EXPECT_EQ(sinkTexts, (std::vector<std::string>{"plain text", "Milliseconds: 42"}));
}

TEST(PlatformString, DescribesThisSystemFromTheKernel) {
  utsname info{};
  ASSERT_EQ(uname(&info), 0);
  const std::string text = GetPlatformString();

  EXPECT_EQ(osv.platformId, kPlatformPosix);
  EXPECT_EQ(osv.infoSize, sizeof osv);
  // The numbers are taken from osv itself, so this proves the layout and the names; the release
  // check further down ties major and minor to the kernel.
  const std::string expected = std::string(info.sysname) + " version " +
                               std::to_string(osv.majorVersion) + "." +
                               std::to_string(osv.minorVersion) + " build " +
                               std::to_string(osv.buildNumber) + "\n" + info.release + " " +
                               info.machine;
  EXPECT_EQ(text, expected);
  // The numbers come from the release text, which starts "major.minor.".
  const std::string release = info.release;
  // The match must be at position 0, and the closing dot matters: minor 1 gives "6.1.", which does
  // not match a release such as "6.10.3".
  EXPECT_EQ(release.rfind(std::to_string(osv.majorVersion) + "." +
                              std::to_string(osv.minorVersion) + ".",
                          0),
            0u)
      << release;
}

}  // namespace assertion_test
