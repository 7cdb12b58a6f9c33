// The main of every test program: GoogleTest, with the whole game state reset before each test.
#include <gtest/gtest.h>

#include "support/game_state_reset.h"

namespace {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetGameState(); }
};

}  // namespace

int main(int argc, char** argv) {
  StartStateImage();  // before any test has touched the state
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
