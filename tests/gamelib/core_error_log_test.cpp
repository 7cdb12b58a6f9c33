/*
 * Drives the error log and compares the text left in err.log, for different bits of GLErrLogLevel,
 * through its move to err.bak, an unusable folder, concurrent writers and fatal exits. The fixture
 * makes one temporary folder both the program folder and the current folder, so relative names and
 * the log meet there. The mask, the external output, the program folder and the current folder
 * belong to the whole process, so they are reset after each fixture test. The last tests also
 * check the error texts and the exit code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "platform/path_translation.h"
#include "support/temp_folder.h"

namespace {

// The log goes to a temporary program folder, which is also the current folder, with the mask
// the game uses in a window.
// Whether line is the log's first line: "Error log started, " and a date d/m/yyyy and a time
// h:m:s, each field but the year of one or two digits, then the line end.
bool IsStartLine(const std::string& line) {
  const std::string prefix = "Error log started, ";
  if (line.rfind(prefix, 0) != 0) return false;
  const struct {
    size_t fewest, most;
    const char* after;
  } fields[] = {{1, 2, "/"}, {1, 2, "/"}, {4, 4, ", "}, {1, 2, ":"}, {1, 2, ":"}, {1, 2, "\r\n"}};
  size_t pos = prefix.size();
  for (const auto& f : fields) {
    size_t digits = 0;
    // Digits are taken greedily, so a day of three digits counts 3, exceeds its limit of 2 and is
    // refused here rather than at the separator. The bound also keeps pos within the string, which
    // compare below requires.
    while (pos + digits < line.size() &&
           std::isdigit(static_cast<unsigned char>(line[pos + digits]))) {
      ++digits;
    }
    if (digits < f.fewest || digits > f.most) return false;
    pos += digits;
    if (line.compare(pos, std::strlen(f.after), f.after) != 0) return false;
    pos += std::strlen(f.after);
  }
  // Nothing may follow the line end, so a log holding a second line is refused too.
  return pos == line.size();
}

class CoreErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Saved before chdir, because TearDown needs it to leave the temporary folder before folder_
    // is destroyed.
    previousCwd_ = cwd;
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    plat::SetProgramFolder(folder_.path());
    GLErrLogLevel = GL_LOG_DEFAULT_DEBUG;
  }
  void TearDown() override {
    GLErrLogLevel = 0;
    SetExternalErrLog(nullptr);
    plat::SetProgramFolder("");
    ASSERT_EQ(chdir(previousCwd_.c_str()), 0);
  }
  std::string Log() const { return ReadWholeFile(folder_ / "err.log"); }

  TempFolder folder_;
  std::string previousCwd_;
};

TEST_F(CoreErrorLog, FailedOpenAppendsTheDocumentedLineAndSuccessNothing) {
  EXPECT_EQ(POpen("nofile", 0), -1);
  // The code of a missing file, 2, comes back with the two top bits set.
  EXPECT_EQ(GetLastGLError(), 0xC0000002u);
  EXPECT_EQ(Log(), "Error opening, nofile (File not found)\r\n");

  WriteWholeFile(folder_ / "present", "x");
  const int32_t fd = POpen("present", 0);
  ASSERT_GE(fd, 0);
  PClose(fd);
  EXPECT_EQ(Log(), "Error opening, nofile (File not found)\r\n");

  // With the default mask the successful open and close left no trace; this bit adds both. The
  // close line carries the handle number instead of the name, hence to_string below.
  GLErrLogLevel |= GL_LOG_FILE_OPENS;
  const int32_t again = POpen("present", 0);
  ASSERT_GE(again, 0);
  PClose(again);
  EXPECT_EQ(Log(), "Error opening, nofile (File not found)\r\nOpened, present\r\nClosed, " +
                       std::to_string(again) + "\r\n");
}

TEST_F(CoreErrorLog, NamesWithPercentSignsAreLoggedUnchanged) {
  // The name contains format directives and must reach the log as data. Used as a format, its %s
  // would ask for an argument that was not passed.
  EXPECT_EQ(POpen("100%s%d.sav", 0), -1);
  ErrorMsg("%s", "50% done");
  EXPECT_EQ(Log(), "Error opening, 100%s%d.sav (File not found)\r\n50% done");
}

TEST_F(CoreErrorLog, LogInitialisationMovesThePreviousLogToBak) {
  // This older backup must be replaced, not added to: err.bak ends up holding the previous run
  // alone.
  WriteWholeFile(folder_ / "err.bak", "older run\r\n");
  WriteErrLog("previous run %d\r\n", 1);
  ClearErrLog();
  EXPECT_EQ(ReadWholeFile(folder_ / "err.bak"), "previous run 1\r\n");
  const std::string log = Log();
  EXPECT_TRUE(IsStartLine(log)) << log;
}

TEST_F(CoreErrorLog, NothingIsWrittenWhileTheLogIsOff) {
  // The second mask asks for file errors but lacks GL_LOG_ON, and without that bit nothing is
  // written or rotated.
  for (uint32_t mask : {0u, static_cast<uint32_t>(GL_LOG_FILE_ERRORS)}) {
    GLErrLogLevel = mask;
    EXPECT_EQ(POpen("nofile", 0), -1);
    WriteErrLog("line\r\n");
    ClearErrLog();
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "err.log"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "err.bak"));
}

TEST_F(CoreErrorLog, UnwritableLogSwitchesLoggingOff) {
  plat::SetProgramFolder(folder_ / "no-such-folder");
  WriteErrLog("lost\r\n");
  // The failed write clears GL_LOG_ON itself, so the bit has to be set again after the folder is
  // corrected. The lost line is not kept for later.
  EXPECT_EQ(GLErrLogLevel & GL_LOG_ON, 0u);
  plat::SetProgramFolder(folder_.path());
  GLErrLogLevel |= GL_LOG_ON;
  WriteErrLog("kept\r\n");
  EXPECT_EQ(Log(), "kept\r\n");
}

// Every file under the folder, by its path below it.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    // Cutting off folder.size() characters leaves the leading slash, which is why the expected
    // names begin with one. The sort makes up for the unspecified order of directory iteration.
    if (!e.is_directory()) files.push_back(e.path().string().substr(folder.size()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A program folder deeper than 260 characters keeps its log; one too deep for the host stops
// the log. Neither writes to a shortened name.
TEST_F(CoreErrorLog, LongProgramFoldersLogWholeOrNotAtAll) {
  const std::string step = "/" + std::string(120, 'd');
  // Three steps of 121 characters add 363 to the temporary folder's own path.
  const std::string deep = folder_.path() + step + step + step;
  ASSERT_GT(deep.size(), 300u);
  std::filesystem::create_directories(deep);
  plat::SetProgramFolder(deep);
  WriteErrLog("deep\r\n");
  ClearErrLog();
  WriteErrLog("deeper\r\n");
  EXPECT_EQ(ReadWholeFile(deep + "/err.bak"), "deep\r\n");
  // The new log opens with the start line, so the text is searched for instead of compared whole.
  EXPECT_TRUE(ReadWholeFile(deep + "/err.log").find("deeper\r\n") != std::string::npos);
  const std::string below = step + step + step;
  EXPECT_EQ(FilesUnder(folder_.path()), (std::vector<std::string>{below + "/err.bak", below + "/err.log"}));

  // Removing the first step takes the deep chain and its logs along. Whatever the last listing
  // finds would then have been written under a shortened name.
  std::filesystem::remove_all(folder_.path() + step);
  std::string tooDeep = folder_.path();
  while (tooDeep.size() < plat::kHostPathLimit) tooDeep += step;
  plat::SetProgramFolder(tooDeep);
  WriteErrLog("lost\r\n");
  EXPECT_EQ(GLErrLogLevel & GL_LOG_ON, 0u);
  EXPECT_EQ(FilesUnder(folder_.path()), std::vector<std::string>{});
}

TEST_F(CoreErrorLog, ClearErrLogLineRemovesTheLastLine) {
  WriteErrLog("first\r\n");
  WriteErrLog("second\r\n");
  ClearErrLogLine();
  EXPECT_EQ(Log(), "first\r\n");
  ClearErrLogLine();
  EXPECT_EQ(Log(), "");
}

TEST_F(CoreErrorLog, ExternalOutputReceivesLinesOnlyWithItsBit) {
  // A static can be used in the lambda without a capture. It outlives the test, so it is emptied
  // first in case the test is repeated in one process.
  static std::vector<std::string> seen;
  seen.clear();
  SetExternalErrLog([](const char* line) { seen.emplace_back(line); });
  WriteErrLog("quiet\r\n");
  GLErrLogLevel |= GL_LOG_EXTERNAL;
  WriteErrLog("loud %d\r\n", 2);
  EXPECT_EQ(seen, std::vector<std::string>{"loud 2\r\n"});
  EXPECT_EQ(Log(), "quiet\r\nloud 2\r\n");
}

TEST_F(CoreErrorLog, LinesFromManyThreadsArriveWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) WriteErrLog("thread %d line %d payload-payload\r\n", t, i);
    });
  }
  for (std::thread& th : threads) th.join();

  const std::string log = Log();
  // Threads may interleave in any order, but the lines of one thread must read 0, 1, 2 and so on.
  // Together with the final count of 8 * 200 = 1600, this rules out lost and repeated lines.
  std::vector<int> nextLine(kThreads, 0);
  size_t pos = 0;
  int count = 0;
  while (pos < log.size()) {
    const size_t end = log.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string text = log.substr(pos, end - pos);
    // A whole line reads back as the very text one thread wrote.
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d", &t, &i), 2) << text;
    ASSERT_TRUE(t >= 0 && t < kThreads) << text;
    char written[64];
    // sscanf stops after the second number and would miss a damaged tail, so the line is rebuilt
    // from t and i and compared in full.
    std::snprintf(written, sizeof written, "thread %d line %d payload-payload", t, i);
    ASSERT_EQ(text, written);
    EXPECT_EQ(i, nextLine[t]++);  // each thread's lines in its own order
    pos = end + 2;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

TEST(CoreErrorTexts, KnownAndUnknownCodes) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0xC0000002u, "File not found"}, {2, "File not found"},   {6, "Invalid handle"},
      {0, "No Error"},                 {0xC0000000u, "No Error"}, {14, "Out of memory"},
      {GL_ERR_UNEXPECTED_EOF | 0xC0000000u, "Unexpected EOF"},   {32, "Sharing violation"},
      {82, "Can'nt create file"},      {183, "File exists"},      {112, "Disk full"},
      {9999, "Unknown error 9999"},
  };
  // A code gives the same text with or without the two top bits: 2 and 0xC0000002 both mean a
  // missing file. An unknown code is shown in decimal.
  for (const auto& c : cases) EXPECT_STREQ(GetGLErrorStr(c.code), c.text) << c.code;
}

TEST(CoreErrorTexts, LastErrorCarriesTheTopBits) {
  SetGLError(5);
  EXPECT_EQ(GetLastGLError(), 0xC0000005u);
  SetGLError(GL_ERR_UNEXPECTED_EOF);
  EXPECT_EQ(GetLastGLError(), 0xE000000Au);
  EXPECT_STREQ(GetGLErrorStr(GetLastGLError()), "Unexpected EOF");
}

using CoreFatalDeathTest = CoreErrorLog;

// GoogleTest runs suites whose names end in DeathTest first, so these tests fork before the thread
// test above has started any threads; the alias gives the fixture such a name.
TEST_F(CoreFatalDeathTest, FatalEndsWithExitCodeOneAndIsLoggedTwice) {
  EXPECT_EXIT(fatal("Too many translators:%c%c%c%c", 'W', 'A', 'V', 'E'),
              ::testing::ExitedWithCode(1), "Too many translators:WAVE");
  // EXPECT_EXIT runs fatal in a child process, whose log file remains on disk for the parent to
  // read. The message has no line end, so the two copies run together.
  EXPECT_EQ(Log(), "Too many translators:WAVEToo many translators:WAVE");
}

TEST_F(CoreFatalDeathTest, FatalWithoutItsBitLogsOnceAndShowsTheTextAsItStands) {
  GLErrLogLevel = GL_LOG_ON | GL_LOG_FILE_ERRORS;
  // The message is formatted once. A second pass would treat the %d that came from the argument as
  // a directive and change the text.
  EXPECT_EXIT(fatal("%s", "100%d sure"), ::testing::ExitedWithCode(1), "100%d sure");
  EXPECT_EQ(Log(), "100%d sure");
}

TEST_F(CoreFatalDeathTest, DebugCheckNamesLineAndModule) {
  EXPECT_EXIT(debugfail(123, "bread"), ::testing::ExitedWithCode(1),
              "debug_chk, line 123, file bread");
}

}  // namespace
