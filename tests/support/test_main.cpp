// The main of every test program: GoogleTest, with the whole game state reset before each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/game_state_reset.h"
#include "support/temp_folder.h"

namespace {

// Games write files into the current folder as they end (the player profile, high scores), and
// a campaign game reads the profile back. Each test runs in an empty folder of its own, so that
// no test reads what another test, or another program running beside it, wrote.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ResetGameState();
    started_ = std::filesystem::current_path();
    folder_ = std::make_unique<TempFolder>();
    if (!folder_->path().empty()) std::filesystem::current_path(folder_->path());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::current_path(started_, ignored);
    folder_.reset();
  }

  std::filesystem::path started_;
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace

int main(int argc, char** argv) {
  StartStateImage();  // before any test has touched the state
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
