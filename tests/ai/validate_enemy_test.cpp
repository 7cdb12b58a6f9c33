// A task force's enemy stays while its owner fights that seat; otherwise the persona picks one.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/ai_services.h"
#include "ai/facilities.h"
#include "ai/settle_forces.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"

namespace {

constexpr int kOwner = 1;

class ValidateEnemyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    numPlayers = 4;
    // Seat 3 stays empty, so a war bit set against it still names an enemy that cannot be kept.
    const int controllers[] = {CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER,
                               CONTROLLER_FIRST_COMPUTER, CONTROLLER_EMPTY};
    for (int p = 0; p < 4; ++p) {
      player[p].race = static_cast<int8_t>(p);
      player[p].controller = static_cast<int8_t>(controllers[p]);
    }
    // The persona's pick is the human, whom the owner dislikes most.
    feelingsTowards[kOwner][0] = -30;
    // Seat 2 must be liked better than seat 0: a result of 2 then means the old enemy was kept,
    // and 0 a fresh pick.
    feelingsTowards[kOwner][2] = 0;
  }
};

TEST_F(ValidateEnemyTest, KeepsAWarEnemyAndElsePicksOne) {
  const struct {
    const char* what;
    // wars is a bit mask with one bit per seat: 1 << 2 is war with seat 2 alone, while -1 sets
    // every bit, so enemy 9 fails for its range, not for peace.
    int enemy, wars;
    int expected;
  } cases[] = {
      {"at war with the enemy", 2, 1 << 2, 2},
      {"at war with someone else", 2, 1 << 0, 0},
      {"at peace", 2, 0, 0},
      {"the enemy's seat is empty", 3, 1 << 3, 0},
      {"no enemy yet", -1, 1 << 2, 0},
      {"an enemy past the seats", 9, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    atWarWith[kOwner] = c.wars;
    TASK_FORCE tf{};
    tf.owner = kOwner;
    tf.enemy = static_cast<int16_t>(c.enemy);
    // Reseeding gives each case the same random state, whatever earlier cases drew.
    LocalSrand(5);
    EXPECT_EQ(ValidateEnemy(&tf), c.expected);
    // The choice must be stored in the force as well as returned.
    const int kept = tf.enemy;
    EXPECT_EQ(kept, c.expected);
  }
  EXPECT_EQ(ValidateEnemy(nullptr), -1);
}

}  // namespace
