// A row of territories for the behaviours of the attack and special-purpose task forces:
//
//   1 own land - 2 unowned land - 3 enemy land - 4 enemy land - 5 unowned sea - 6 enemy sea
//     - 7 land of a third seat
//
// with a pass from 2 straight to 4, so that both neighbours of 3 are reached without crossing
// enemy land.
//
// Seat kForceSeat owns the forces, kForceEnemy is its enemy (and at war with it), kForceOther
// is a third seat without pacts. Every seat sees every territory; shrine status is known
// ("none") everywhere; the analysis strengths are zero until a test sets them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/state/ai_records.h"

struct tagArmy;
struct tagTer;

inline constexpr int kForceOther = 0;
inline constexpr int kForceSeat = 1;
inline constexpr int kForceEnemy = 2;

class TaskForceWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static tagTer* T(int n);
  // A unit of type for the forces' seat (or owner) standing in territory t.
  static tagArmy* Unit(int type, int t, int owner = kForceSeat, int gid = 0);
  // A force of the seat in slot, written directly (no job spawned).
  static TASK_FORCE& Force(int slot, int goal, int dst, int enemy = kForceEnemy,
                           int priority = 10);
  // Seats a and b hold the pact both ways.
  static void Pact(int a, int b, int32_t mask);
  // Race of seat p, with the race abilities in force.
  static void Race(int p, int race);
};

// The saved part of every territory, every unit and building record, and the synchronised
// generator: what a search must leave as it found it.
struct WorldImage {
  std::vector<unsigned char> bytes;
  uint32_t syncLo = 0;
  uint32_t syncHi = 0;
  static WorldImage Take();
  bool operator==(const WorldImage&) const = default;
};
