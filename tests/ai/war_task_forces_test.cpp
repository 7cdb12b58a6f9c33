// The check that keeps a computer seat's attack forces in line with its war.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai/ai_services.h"
#include "ai/task_forces.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "support/task_force_world.h"

namespace war_task_forces_test {

class VerifyWarForces : public TaskForceWorld {
 protected:
  void SetUp() override {
    TaskForceWorld::SetUp();
    numPlayers = 4;
    player[kForceOther].controller = CONTROLLER_LOCAL_HUMAN;
    player[kForceSeat].controller = CONTROLLER_FIRST_COMPUTER;
    player[kForceEnemy].controller = CONTROLLER_FIRST_COMPUTER + 1;
    player[3].controller = CONTROLLER_EMPTY;
  }

  // (goal, enemy) of every force of the seat, slot by slot.
  static std::vector<std::pair<int, int>> ForceList() {
    std::vector<std::pair<int, int>> out;
    for (const TASK_FORCE& tf : taskForce[kForceSeat]) {
      if (tf.goal != NO_TF_GOAL) out.emplace_back(tf.goal, tf.enemy);
    }
    return out;
  }
};

using Forces = std::vector<std::pair<int, int>>;

TEST_F(VerifyWarForces, AnEnemyWithoutAnAttackForceGetsOne) {
  Force(1, LAND_DEFEND_TF, 1, -1);
  VerifyWarTaskForces(kForceSeat);
  EXPECT_EQ(ForceList(), (Forces{{LAND_DEFEND_TF, -1}, {LAND_ATTACK_TF, kForceEnemy}}));
  const TASK_FORCE& made = taskForce[kForceSeat][2];
  EXPECT_EQ(made.priority, 100);
  EXPECT_EQ(made.rNum, -1);
  EXPECT_EQ(made.dst.value, 0u);
  EXPECT_EQ(atWarWith[kForceSeat], 1 << kForceEnemy);
  // Any kind of attack force counts: a second check adds nothing.
  VerifyWarTaskForces(kForceSeat);
  EXPECT_EQ(ForceList().size(), 2u);
}

TEST_F(VerifyWarForces, AnyAttackForceAgainstTheEnemyIsEnough) {
  Force(3, SEA_HUNT_TF, 6);
  VerifyWarTaskForces(kForceSeat);
  EXPECT_EQ(ForceList(), (Forces{{SEA_HUNT_TF, kForceEnemy}}));
}

TEST_F(VerifyWarForces, AWarWithASeatNobodyPlaysEnds) {
  // The war bit points at the empty seat 3; the force aimed at it goes with the war.
  atWarWith[kForceSeat] = 1 << 3;
  Force(1, LAND_ATTACK_TF, 3, 3);
  VerifyWarTaskForces(kForceSeat);
  EXPECT_EQ(atWarWith[kForceSeat], 0);
  EXPECT_EQ(ForceList(), Forces{});
}

TEST_F(VerifyWarForces, AtPeaceEveryAttackForceIsDisbanded) {
  atWarWith[kForceSeat] = 0;
  Force(1, LAND_ATTACK_TF, 3);
  Force(2, AIR_ATTACK_TF, 4, kForceOther);
  Force(3, LAND_DEFEND_TF, 1, -1);
  Force(4, AMPHIB_ATTACK_TF, 6);
  VerifyWarTaskForces(kForceSeat);
  EXPECT_EQ(ForceList(), (Forces{{LAND_DEFEND_TF, -1}}));
}

}  // namespace war_task_forces_test
