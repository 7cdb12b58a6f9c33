// The main of every test program: GoogleTest, with the whole game state reset before each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/game_state_reset.h"
#include "support/temp_folder.h"

namespace {

// The folder of the running test, for the child program of a death test.
constexpr const char* kTestFolderVariable = "KESTRANE_TEST_FOLDER";

[[noreturn]] void StopWithoutAFolder(const char* what) {
  std::fprintf(stderr, "test folder: %s\n", what);
  std::abort();
}

// Games write files into the current folder as they end (the player profile, high scores), and
// a campaign game reads the profile back. Each test runs in an empty folder of its own, so that
// no test reads what another test, or another program running beside it, wrote. A test that
// cannot have its folder stops the program: running in the shared folder would hide exactly
// the faults the folders are there to show.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ResetGameState();
    started_ = std::filesystem::current_path();
    folder_ = std::make_unique<TempFolder>();
    std::error_code failed;
    if (folder_->path().empty()) StopWithoutAFolder("cannot create a temporary folder");
    std::filesystem::current_path(folder_->path(), failed);
    if (failed) StopWithoutAFolder("cannot enter the temporary folder");
    setenv(kTestFolderVariable, folder_->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::current_path(started_, ignored);
    unsetenv(kTestFolderVariable);
    folder_.reset();
  }

  std::filesystem::path started_;
  std::unique_ptr<TempFolder> folder_;
};

// The child program of a "threadsafe" death test starts in the folder the test program started
// in, GoogleTest gives it no test events, and it ends without running destructors. It works in
// its parent's folder and makes its temporary folders inside it, all of which the parent removes.
void EnterTheParentsFolder() {
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  const char* folder = std::getenv(kTestFolderVariable);
  if (folder == nullptr) StopWithoutAFolder("a death test's child has no folder");
  std::error_code failed;
  std::filesystem::current_path(folder, failed);
  if (failed) StopWithoutAFolder("a death test's child cannot enter its parent's folder");
  setenv("TMPDIR", folder, 1);
}

}  // namespace

int main(int argc, char** argv) {
  StartStateImage();  // before any test has touched the state
  ::testing::InitGoogleTest(&argc, argv);
  EnterTheParentsFolder();
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
