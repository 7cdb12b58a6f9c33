// Every test runs in an empty folder of its own, removed when the test ends; the child program
// of a death test shares its parent's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(TestFolder, EachTestStartsInAnEmptyTemporaryFolder) {
  const fs::path here = fs::canonical(fs::current_path());
  EXPECT_TRUE(fs::is_empty(here));
  EXPECT_EQ(here.parent_path(), fs::canonical(fs::temp_directory_path()));
  EXPECT_NE(here, fs::canonical(KESTRANE_BINARY_DIR "/tests"));
}

// The child is this program started again for the one test; what it writes must land in the
// folder its parent removes, not in a folder of its own that nobody removes.
TEST(TestFolder, ADeathTestChildWorksInItsParentsFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WriteWholeFile("from-the-child", "x");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadWholeFile("from-the-child"), "x");
}

// A child ends without destructors, so a temporary folder it makes is never removed by itself.
TEST(TestFolder, ADeathTestChildMakesItsTemporaryFoldersInsideItsParentsFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TempFolder made;
        WriteWholeFile("where", made.path());
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  const fs::path made = ReadWholeFile("where");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(fs::canonical(made.parent_path()), fs::canonical(fs::current_path()));
}

}  // namespace
