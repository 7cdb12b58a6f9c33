/*
 * Pins the number sequences of the two generators, since a change in either would alter what a
 * given seed produces. MyRand and MyRandom advance one shared state set by MySrand, while
 * LocalRand has its own, set by LocalSrand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/game/random.h"

namespace {

TEST(SynchronisedGenerator, DocumentedSequences) {
  MySrand(1);
  std::vector<int> rand;
  for (int i = 0; i < 5; ++i) rand.push_back(MyRand());
  EXPECT_EQ(rand, (std::vector<int>{346, 130, 10982, 1090, 11656}));

  MySrand(1);
  std::vector<int> random;
  for (int i = 0; i < 5; ++i) random.push_back(MyRandom(100));
  // The second value is 78, not 130 % 100 = 30, so MyRandom is not simply MyRand reduced by the
  // modulus.
  EXPECT_EQ(random, (std::vector<int>{46, 78, 40, 96, 74}));

  // Both operations share one state: interleaving them changes both sequences.
  MySrand(1);
  std::vector<int> mixed;
  mixed.push_back(MyRand());
  mixed.push_back(MyRandom(100));
  mixed.push_back(MyRand());
  mixed.push_back(MyRandom(100));
  mixed.push_back(MyRandom(1000));
  EXPECT_EQ(mixed, (std::vector<int>{346, 49, 27322, 7, 268}));
}

TEST(SynchronisedGenerator, ModuloZeroDrawsNothing) {
  MySrand(77);
  // Moves the state off the bare seed before it is recorded.
  MyRand();
  const uint32_t lo = MyRandLow();
  const uint32_t hi = MyRandHigh();
  EXPECT_EQ(MyRandom(0), 0);
  EXPECT_EQ(MyRandLow(), lo);
  EXPECT_EQ(MyRandHigh(), hi);
}

TEST(SynchronisedGenerator, ResultsStayInRange) {
  MySrand(12345);
  for (int i = 0; i < 10000; ++i) {
    const int r = MyRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 0x7FFF);
    const int m = MyRandom(7);
    ASSERT_GE(m, 0);
    ASSERT_LT(m, 7);
  }
}

TEST(LocalGenerator, DocumentedSequenceAndIndependence) {
  LocalSrand(1);
  MySrand(1);
  std::vector<int> local;
  for (int i = 0; i < 5; ++i) local.push_back(LocalRand());
  EXPECT_EQ(local, (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
  // The local generator never moves the synchronised one.
  EXPECT_EQ(MyRandLow(), 1u);
  // Seed 1 gives low 1 and high 0, unchanged after five local draws.
  EXPECT_EQ(MyRandHigh(), 0u);
}

}  // namespace
