// Long random runs over a computer seat's task forces: creating (and displacing), adding,
// joining a transport as cargo in transit, leaving (ships take their cargo along), disbanding,
// filling a force to the size it wants at its destination, filling the reserve, and saving and loading the game. After every step each unit is listed by
// the force its assignment names and nowhere else, except that cargo in transit is listed by its
// own force as well; no force holds or wants more than 16. A save after a load writes the same
// bytes as the save before it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/task_forces.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "support/production_fixture.h"
#include "support/section_file.h"
#include "support/temp_folder.h"
#include "support/unit_fixture.h"
#include "support/sanitizer_build.h"

namespace task_force_property_test {

constexpr int kSeat = 0;
constexpr int kSea = 4;

using Writer = std::function<int(plat::HANDLE)>;
const std::array<Writer, 7> kWriters = {
    WriteMap, WriteBuildings, WriteArmies, WriteTerritories, WriteAI, WriteRandomEvent, WriteScore,
};

class TaskForceProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    dvKestraneFileVersion = dvCurrentVersion;
    iFileVersionNumber = SAVE_FILE_VERSION;
    BuildEconomyWorld();
    InitContinents();
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    for (auto& row : taskForce) {
      for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
    }
    CleanUpJobs();
    // Ground units inland and at the coast, ships at sea, two of them loaded; identifiers from
    // 40000 on for a few, so the unsigned reading of the member slots is exercised.
    for (int i = 0; i < 24; ++i) {
      const int type = i % 3 == 0 ? INFANTRY1 : (i % 3 == 1 ? ARTILLERY1 : GENERAL);
      Keep(PlaceUnitRecord(i % 2 == 0 ? 1 : 3, kSeat, type, false, i < 4 ? 40000 + i : 0));
    }
    for (int s = 0; s < 4; ++s) {
      tagArmy* ship = PlaceUnitRecord(kSea, kSeat, SHIP_TRANSPORT);
      Keep(ship);
      if (s < 2) {
        for (int c = 0; c < 2; ++c) {
          tagArmy* rider = PlaceUnitRecord(kSea, kSeat, INFANTRY2);
          PutAboard(rider, ship);
          Keep(rider);
        }
      }
    }
  }
  void TearDown() override {
    for (auto& row : taskForce) {
      for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
    }
    CleanUpJobs();
  }

  void Keep(tagArmy* a) {
    ASSERT_NE(a, nullptr);
    ids.push_back(a->globalID);
  }

  // The unit behind a kept identifier; a load rebuilds the pool, so it is looked up every time.
  tagArmy* UnitAt(size_t i) const { return UnitById(ids[i % ids.size()]); }

  // A used force of the seat picked by r, or null when there is none.
  TASK_FORCE* UsedForce(uint32_t r, int goal = -1) {
    std::vector<TASK_FORCE*> used;
    for (TASK_FORCE& tf : taskForce[kSeat]) {
      if (tf.goal != NO_TF_GOAL && (goal < 0 || tf.goal == goal)) used.push_back(&tf);
    }
    return used.empty() ? nullptr : used[r % used.size()];
  }

  static int Occupied(TASK_FORCE* tf) {
    int n = 0;
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) n += TaskForceMember(tf, m) != nullptr ? 1 : 0;
    return n;
  }

  std::string Save() {
    std::string bytes;
    for (const Writer& w : kWriters) bytes += WriteSectionFile(folder / "section", w);
    return bytes;
  }
  bool Load(const std::string& bytes) {
    return ReadSectionFile(folder / "game", bytes, [](plat::HANDLE h) {
             return ReadMap(h) && ReadBuildings(h) && ReadArmies(h) && ReadTerritories(h) &&
                    ReadAI(h, 0) && ReadRandomEvent(h) && ReadScore(h);
           }) != 0;
  }

  // Empty when the seat's forces keep the rules; else what breaks them.
  std::string Broken() {
    for (int s = 0; s < TASK_FORCES_PER_SEAT; ++s) {
      TASK_FORCE* tf = &taskForce[kSeat][s];
      if (tf->goal == NO_TF_GOAL) {
        for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
          if (PACKED_GET(tf->armyID, m) != 0) return "a free slot lists a unit";
        }
        continue;
      }
      if (TaskForceSize(tf) > 16 || tf->data[0] < 1 || tf->data[0] > 16) {
        return "force " + std::to_string(s) + " outside 1..16";
      }
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      tagArmy* a = UnitAt(i);
      if (a == nullptr) return "unit " + std::to_string(ids[i]) + " lost";
      std::vector<std::pair<int, int>> listed;  // slot, member slot
      for (int s = 0; s < TASK_FORCES_PER_SEAT; ++s) {
        for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
          if (TaskForceMember(&taskForce[kSeat][s], m) == a) listed.push_back({s, m});
        }
      }
      const std::string who = "unit " + std::to_string(ids[i]) + ": ";
      const int named = a->aiAssignment - 1;
      const bool inTransit = (a->flags & ARMY_IN_TRANSIT) != 0;
      if (!inTransit) {
        if (named < 0 && !listed.empty()) return who + "listed without an assignment";
        if (named >= 0 && (listed.size() != 1 || listed[0].first != named)) {
          return who + "not listed once, by the force it names";
        }
        continue;
      }
      // Cargo in transit: on loan to the force it names, and listed at most once elsewhere, by
      // the force that loan came from.
      int loan = -1;
      for (auto [s, m] : listed) {
        if (s == named) loan = PACKED_GET(taskForce[kSeat][s].transit, m);
      }
      if (named < 0 || loan < 0) return who + "in transit but not listed by the force it names";
      for (auto [s, m] : listed) {
        if (s != named && s + 1 != loan) return who + "in transit and listed by a third force";
      }
      if (listed.size() > 2) return who + "listed more than twice";
    }
    return "";
  }

  std::vector<uint16_t> ids;
  TempFolder folder;
};

// The sanitizer build walks a third of the sequence: the same seed, so its steps are the first
// third of the optimised build's.
constexpr int kSteps = SanitizerOr(1000, 3000);

TEST_F(TaskForceProperty, RandomSequencesKeepEveryUnitInTheForceItNames) {
  std::mt19937 rng(20261217u);
  CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 1);
  const int goals[] = {LAND_ATTACK_TF, LAND_DEFEND_TF, TRANSPORT_UNITS_TF, TRANSPORT_UNITS_TF,
                       SEA_DEFEND_TF,  LAND_EXPAND_TF, SPECIAL_TF};
  int loads = 0;
  int loansSeen = 0;
  int wantedFull = 0;
  int filled = 0;
  for (int step = 0; step < kSteps; ++step) {
    const uint32_t op = rng() % 100;
    const uint32_t r1 = rng();
    const uint32_t r2 = rng();
    std::string what;
    if (op < 10) {
      what = "create";
      const int goal = goals[r1 % std::size(goals)];
      const int dst = 1 + static_cast<int>(r2 % static_cast<uint32_t>(world.numTerritories));
      const int priority = static_cast<int>(r2 % 200000) - 100;
      TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, &territory[dst], goal, priority);
      if (tf != nullptr) tf->data[0] = 1 + static_cast<int>(r1 % 16);
    } else if (op < 32) {
      what = "fill";
      // As the behaviours do: the wanted size from the strength at the destination (the enemy
      // now weak, now far ahead), then the force's job takes what it can get.
      TASK_FORCE* tf = UsedForce(r1);
      tagTer* dst = tf != nullptr ? ResolveTerritory(tf->dst) : nullptr;
      if (dst != nullptr) {
        dst->ai.eDefenseStr = static_cast<int32_t>(r2 % 4) * 400;
        tf->data[0] = ReinforceTaskForce(tf, dst);
        wantedFull += tf->data[0] == TASK_FORCE_MEMBERS ? 1 : 0;
        FillTaskForce(tf);
        filled += TaskForceSize(tf) > 1 ? 1 : 0;
      }
    } else if (op < 40) {
      what = "add";
      tagArmy* a = UnitAt(r1);
      TASK_FORCE* tf = UsedForce(r2);
      if (a != nullptr && tf != nullptr && (a->flags & ARMY_IN_TRANSIT) == 0) AddToTaskForce(tf, a);
    } else if (op < 55) {
      what = "transit";
      // As a unit that must cross the sea joins a transport force with room.
      tagArmy* a = UnitAt(r1);
      TASK_FORCE* tf = UsedForce(r2, TRANSPORT_UNITS_TF);
      if (a != nullptr && tf != nullptr && (a->flags & ARMY_IN_TRANSIT) == 0 && Occupied(tf) < 16 &&
          FindArmyInTF(tf, a) < 0) {
        a->flags = static_cast<int16_t>(a->flags | ARMY_IN_TRANSIT);
        AddToTaskForce(tf, a);
        ++loansSeen;
      }
    } else if (op < 72) {
      what = "remove";
      RemoveArmyFromTaskForce(UnitAt(r1));
    } else if (op < 84) {
      what = "disband";
      DisbandTaskForce(UsedForce(r1));
    } else if (op < 97) {
      what = "fill the reserve";
      FillReserve(kSeat);
    } else {
      what = "save and load";
      const std::string before = Save();
      ASSERT_TRUE(Load(before)) << "step " << step;
      EXPECT_EQ(Save(), before) << "step " << step << ": a save after the load differs";
      ++loads;
    }
    const std::string broken = Broken();
    ASSERT_EQ(broken, "") << "step " << step << " (" << what << ")";
  }
  // The run went through the cases it is about.
  EXPECT_GT(loads, 40 * kSteps / 3000);
  EXPECT_GT(loansSeen, 50 * kSteps / 3000);
  EXPECT_GT(wantedFull, 10 * kSteps / 3000);
  EXPECT_GT(filled, 10 * kSteps / 3000);
}

// A slot keeps the force a loaned unit came from; a unit that later takes the slot as an ordinary
// member must not inherit it, or a load would read that member as the loan. Here the member of a
// transport force (as a trooper joins one when it boards its ship) goes on loan to a second one.
TEST_F(TaskForceProperty, ALoanKeepsItsTransportAcrossALoadWhereItsOwnSlotOnceHeldALoan) {
  TASK_FORCE* first = CreateTaskForce(kSeat, -1, -1, &territory[5], TRANSPORT_UNITS_TF, 50);
  TASK_FORCE* second = CreateTaskForce(kSeat, -1, -1, &territory[5], TRANSPORT_UNITS_TF, 60);
  TASK_FORCE* home = CreateTaskForce(kSeat, -1, -1, &territory[3], LAND_DEFEND_TF, 70);
  ASSERT_TRUE(first != nullptr && second != nullptr && home != nullptr);
  const auto loan = [](TASK_FORCE* tf, tagArmy* a) {
    a->flags = static_cast<int16_t>(a->flags | ARMY_IN_TRANSIT);
    AddToTaskForce(tf, a);
  };
  tagArmy* earlier = UnitAt(4);
  AddToTaskForce(home, earlier);
  loan(first, earlier);
  RemoveArmyFromTaskForce(earlier);  // landed elsewhere: the slot is free again

  tagArmy* member = UnitAt(5);
  AddToTaskForce(first, member);
  ASSERT_EQ(FindArmyInTF(first, member), 0) << "the slot the loan used";
  loan(second, member);
  const int named = member->aiAssignment;
  ASSERT_EQ(&taskForce[kSeat][named - 1], second);

  const std::string before = Save();
  ASSERT_TRUE(Load(before));
  member = UnitAt(5);
  EXPECT_EQ(member->aiAssignment, named) << "still on loan to the second force";
  EXPECT_EQ(FindArmyInTF(second, member), 0);
  EXPECT_EQ(FindArmyInTF(first, member), 0);
  EXPECT_EQ(TaskForceSize(first), 1);
  EXPECT_EQ(Broken(), "");
  EXPECT_EQ(Save(), before);
}

}  // namespace task_force_property_test
