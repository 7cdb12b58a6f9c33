#include <gtest/gtest.h>

#include "engine/state/packed_arrays.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "screens/event_log.h"
#include "support/scripted_front_end.h"

namespace pacts_test {

constexpr int NA = ALLIANCE_NON_AGGRESSION;
constexpr int MIL = ALLIANCE_MILITARY;
constexpr int INTEL = ALLIANCE_INTELLIGENCE;
constexpr int TECH = ALLIANCE_TECHNOLOGY;
constexpr int VIC = ALLIANCE_VICTORY;

// Masks live in a packed record: read and written through copies.
int32_t Real(int p, int q) { return PACKED_GET(player[p].alliance, q); }
int32_t Public(int p, int q) { return PACKED_GET(player[p].pubAlliance, q); }
void SetReal(int p, int q, int32_t v) { PACKED_SET(player[p].alliance, q, v); }
void SetPublic(int p, int q, int32_t v) { PACKED_SET(player[p].pubAlliance, q, v); }
// A pact both seats hold and announce.
void Agree(int p, int q, int32_t mask) {
  SetReal(p, q, mask);
  SetReal(q, p, mask);
  SetPublic(p, q, mask);
  SetPublic(q, p, mask);
}
// All four masks between p and q, in the order real p->q, real q->p, public p->q, public q->p.
std::vector<int32_t> Masks(int p, int q) { return {Real(p, q), Real(q, p), Public(p, q), Public(q, p)}; }
std::vector<int32_t> All(int32_t m) { return {m, m, m, m}; }

std::string Text(intptr_t arg) { return arg ? reinterpret_cast<const char*>(arg) : "(null)"; }

// Four seats: the local human (ChCh't), two computers (Cyth, Human) and a remote human (Maug).
class Pacts : public ::testing::Test {
 protected:
  void SetUp() override {
    numPlayers = 4;
    const int8_t controllers[] = {CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER,
                                  CONTROLLER_FIRST_COMPUTER + 1, CONTROLLER_REMOTE_HUMAN};
    for (int p = 0; p < 4; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].controller = controllers[p];
      player[p].race = static_cast<int8_t>(p);
    }
  }
  ScriptedFrontEnd front;
};

struct QueryCase {
  int32_t mask;
  int pType;
  int held;
};
const QueryCase kQueryCases[] = {
    {0, NA, 0},
    {NA, NA, 1},
    {NA | TECH, TECH, 1},
    {MIL | TECH, MIL, 1},
    {MIL | TECH, MIL | INTEL, 0},
    {MIL, VIC, 0},
    {INTEL, NA, 0},
    // A victory pact stands for military, intelligence and technology, never non-aggression.
    {VIC, NA, 0},
    {VIC, MIL, 1},
    {VIC, MIL | TECH, 1},
    {VIC, MIL | INTEL | TECH | VIC, 1},
    {VIC, NA | MIL, 0},
    // Bits outside the five are never held.
    {ALL_PACT_BITS, 32, 0},
    {VIC, 32 | MIL, 0},
    {ALL_PACT_BITS, -1, 0},
};

TEST_F(Pacts, QueriesReadTheRealAndThePublicMask) {
  for (const QueryCase& c : kQueryCases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " type " << c.pType);
    SetReal(0, 1, c.mask);
    SetPublic(0, 1, 0);
    EXPECT_EQ(HasPactType(0, 1, c.pType), c.held);
    EXPECT_EQ(HasPublicPactType(0, 1, c.pType), 0);
    // The masks are one-sided: seat 1 toward seat 0 holds nothing.
    EXPECT_EQ(HasPactType(1, 0, c.pType), 0);

    SetReal(0, 1, 0);
    SetPublic(0, 1, c.mask);
    EXPECT_EQ(HasPublicPactType(0, 1, c.pType), c.held);
    EXPECT_EQ(HasPactType(0, 1, c.pType), 0);
  }
}

TEST_F(Pacts, QueriesRefuseSeatsOutsideTheGameAndSwitchedOffPacts) {
  Agree(0, 1, MIL);
  EXPECT_EQ(HasAPact(0, 1), 1);
  EXPECT_EQ(HasAPact(0, 2), 0);
  // Seat 4 exists in the table but not in this four-seat game; the others are not seats.
  for (int bad : {-1, 4, NUM_SEATS, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(HasPactType(bad, 1, MIL), 0);
    EXPECT_EQ(HasPactType(0, bad, MIL), 0);
    EXPECT_EQ(HasPublicPactType(bad, 0, MIL), 0);
    EXPECT_EQ(CanMakeAlliance(0, bad), 0);
  }
  for (int bad : {-1, NUM_SEATS, 1000}) {
    EXPECT_EQ(HasAPact(bad, 0), 0);
    EXPECT_EQ(HasAPact(0, bad), 0);
  }
  allowAlliances = 0;
  EXPECT_EQ(HasPactType(0, 1, MIL), 0);
  EXPECT_EQ(HasPublicPactType(0, 1, MIL), 0);
  EXPECT_EQ(HasAPact(0, 1), 0);
  EXPECT_EQ(MakePact(0, 2, TECH), 0);
  EXPECT_EQ(Masks(0, 2), All(0));
}

TEST_F(Pacts, MakingAPactEndsTheOneItExcludesAndTellsTheOtherComputers) {
  Agree(0, 1, MIL | TECH);
  ASSERT_EQ(MakePact(0, 1, NA), 1);
  EXPECT_EQ(Masks(0, 1), All(NA | TECH));
  // Only seat 2 is a computer outside the pact: first the end of the military pact, then the
  // new one.
  ASSERT_EQ(front.events.size(), 2u);
  const LoggedEvent& broke = front.events[0];
  EXPECT_EQ(broke.seat, 2);
  EXPECT_EQ(broke.event, E_BREAK_PACT);
  EXPECT_EQ(Text(broke.a), "ChCh't");
  EXPECT_EQ(Text(broke.b), "Military");
  EXPECT_EQ(Text(broke.c), "Cyth");
  const LoggedEvent& made = front.events[1];
  EXPECT_EQ(made.seat, 2);
  EXPECT_EQ(made.event, E_MAKE_PACT);
  EXPECT_EQ(Text(made.a), "ChCh't");
  EXPECT_EQ(Text(made.b), "Cyth");
  EXPECT_EQ(Text(made.c), "Non-aggression");
  EXPECT_EQ(made.x1, 0);
  EXPECT_EQ(made.x2, 1);

  // A victory pact implies military, so it ends non-aggression in turn.
  front.events.clear();
  ASSERT_EQ(MakePact(1, 0, VIC), 1);
  EXPECT_EQ(Masks(0, 1), All(VIC | TECH));
  ASSERT_EQ(front.events.size(), 2u);
  EXPECT_EQ(Text(front.events[0].b), "Non-aggression");
  EXPECT_EQ(Text(front.events[1].c), "Victory");
  EXPECT_EQ(front.events[1].x1, 1);
  EXPECT_EQ(front.events[1].x2, 0);
}

TEST_F(Pacts, BreakingRemovesTheTypeFromAllFourMasks) {
  Agree(2, 3, MIL | INTEL);
  ASSERT_EQ(BreakPact(2, 3, INTEL), 1);
  EXPECT_EQ(Masks(2, 3), All(MIL));
  // Seat 1 is the only other computer; the humans and the partners are not told.
  ASSERT_EQ(front.events.size(), 1u);
  EXPECT_EQ(front.events[0].seat, 1);
  EXPECT_EQ(front.events[0].event, E_BREAK_PACT);
  EXPECT_EQ(Text(front.events[0].a), "Human");
  EXPECT_EQ(Text(front.events[0].b), "Intelligence");
  EXPECT_EQ(Text(front.events[0].c), "Maug");
}

TEST_F(Pacts, ExecutorsRefuseBadCommands) {
  struct Case {
    int p1, p2, pType;
  };
  const Case cases[] = {
      {0, 0, MIL},  // with itself
      {0, 4, MIL},  // a seat outside this game
      {-1, 1, MIL}, {0, NUM_SEATS, MIL}, {1000, 0, TECH},
      {0, 1, 0},    // nothing to change
      {0, 1, 32},   // outside the five bits
      {0, 1, -1},
  };
  Agree(0, 1, TECH);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1 << " " << c.p2 << " " << c.pType);
    EXPECT_EQ(MakePact(c.p1, c.p2, c.pType), 0);
    EXPECT_EQ(BreakPact(c.p1, c.p2, c.pType), 0);
    EXPECT_EQ(Backstab(c.p1, c.p2, c.pType), 0);
    EXPECT_EQ(BackstabbedPact(c.p1, c.p2, c.pType), 0);
  }
  // Non-aggression excludes military and victory, so no pact may make both at once.
  EXPECT_EQ(MakePact(0, 1, NA | MIL), 0);
  EXPECT_EQ(MakePact(0, 1, NA | VIC | TECH), 0);
  EXPECT_EQ(Masks(0, 1), All(TECH));
  EXPECT_TRUE(front.events.empty());
}

TEST_F(Pacts, BackstabIsSecretUntilTheTurnsComparison) {
  Agree(0, 1, MIL | TECH);
  ASSERT_EQ(Backstab(0, 1, MIL), 1);
  EXPECT_EQ(Masks(0, 1), (std::vector<int32_t>{TECH, MIL | TECH, MIL | TECH, MIL | TECH}));
  // The victim and everyone else still see the pact; only the betrayer's real mask dropped it.
  EXPECT_EQ(HasPactType(1, 0, MIL), 1);
  EXPECT_EQ(HasPublicPactType(0, 1, MIL), 1);
  EXPECT_EQ(HasPactType(0, 1, MIL), 0);
  EXPECT_EQ(BackstabbedPact(0, 1, MIL), 1);
  EXPECT_EQ(BackstabbedPact(1, 0, MIL), 0);
  EXPECT_EQ(BackstabbedPact(0, 1, TECH), 0);
  EXPECT_TRUE(front.events.empty());
}

// Backstabs by the lower and by the higher seat of a pair: the victim is told either way.
TEST_F(Pacts, ComparisonTellsTheVictimAndBothSidesLoseTheBits) {
  struct Case {
    int betrayer, victim;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{3, 2}}) {
    SCOPED_TRACE(testing::Message() << c.betrayer << " betrays " << c.victim);
    for (int p = 0; p < 4; ++p) {
      for (int q = 0; q < 4; ++q) {
        if (p != q) Agree(p, q, 0);
      }
    }
    Agree(c.betrayer, c.victim, VIC | TECH);
    Agree(0, 3, INTEL);  // a pact the betrayal leaves alone
    front.events.clear();

    ASSERT_EQ(Backstab(c.betrayer, c.victim, VIC), 1);
    CheckForBackstabs();

    EXPECT_EQ(Masks(c.betrayer, c.victim), All(TECH));
    EXPECT_EQ(Masks(0, 3), All(INTEL));
    const LoggedEvent* told = nullptr;
    int computersTold = 0;
    for (const LoggedEvent& e : front.events) {
      EXPECT_EQ(e.x1, c.betrayer);
      EXPECT_EQ(e.x2, c.victim);
      EXPECT_EQ(Text(e.a), raceNames[c.betrayer]);
      if (e.event == E_BACKSTAB) {
        EXPECT_EQ(told, nullptr) << "the victim is told once";
        told = &e;
        EXPECT_EQ(e.seat, c.victim);
        EXPECT_EQ(Text(e.b), "Victory");
        EXPECT_EQ(e.c, VIC) << "the betrayed kinds ride in the third value for the reaction";
      } else {
        EXPECT_EQ(e.event, E_BREAK_PACT);
        EXPECT_NE(e.seat, c.betrayer);
        EXPECT_NE(e.seat, c.victim);
        EXPECT_TRUE(IsComputerController(player[e.seat].controller));
        EXPECT_EQ(Text(e.b), "Victory");
        EXPECT_EQ(Text(e.c), raceNames[c.victim]);
        ++computersTold;
      }
    }
    ASSERT_NE(told, nullptr);
    // The computers other than the two seats: seats 1 and 2 less whichever is involved.
    const int computersOutside = (c.betrayer != 1 && c.victim != 1) + (c.betrayer != 2 && c.victim != 2);
    EXPECT_EQ(computersTold, computersOutside);

    // Once reconciled, the next turn finds nothing.
    front.events.clear();
    CheckForBackstabs();
    EXPECT_TRUE(front.events.empty());
  }
}

TEST_F(Pacts, ComparisonMakesRealMasksAgreeAndAnnouncesThem) {
  // Masks that disagree without an announced betrayal (an announced pact the partner never
  // really held) shrink to their common part, silently on the partner's side.
  SetReal(1, 2, MIL | TECH);
  SetPublic(1, 2, MIL | TECH);
  SetReal(2, 1, MIL);
  SetPublic(2, 1, MIL);
  CheckForBackstabs();
  EXPECT_EQ(Masks(1, 2), All(MIL));
  EXPECT_TRUE(front.events.empty());
}

TEST_F(Pacts, SeatWithoutControllerLosesEveryPact) {
  Agree(0, 2, MIL);
  Agree(1, 2, TECH | INTEL);
  Agree(0, 1, NA);
  player[2].controller = CONTROLLER_EMPTY;
  CheckForBackstabs();
  EXPECT_EQ(Masks(0, 2), All(0));
  EXPECT_EQ(Masks(1, 2), All(0));
  EXPECT_EQ(Masks(0, 1), All(NA));
  // Losing a pact this way is no betrayal.
  EXPECT_TRUE(front.events.empty());
}

TEST_F(Pacts, AnnouncedVictoryPactBlocksNewAlliances) {
  EXPECT_EQ(CanMakeAlliance(0, 1), 1);
  SetPublic(1, 3, VIC);
  EXPECT_EQ(CanMakeAlliance(0, 1), 0);
  EXPECT_EQ(CanMakeAlliance(0, 2), 1);
  // Only the announced pact counts.
  SetPublic(1, 3, 0);
  SetReal(1, 3, VIC);
  EXPECT_EQ(CanMakeAlliance(0, 1), 1);
}

TEST(PactNames, IllegalCombinationsAndOutOfRange) {
  for (int mask = 0; mask < NUM_PACT_NAMES; ++mask) {
    const bool illegal = (mask & NA) && (mask & (MIL | VIC));
    EXPECT_EQ(std::string(PactName(mask)) == "ILLEGAL", illegal) << mask;
  }
  EXPECT_STREQ(PactName(30), "Victory, Technology, Intelligence, and Military");
  EXPECT_STREQ(PactName(13), "Technology, Intelligence, and Non-aggression");
  EXPECT_STREQ(PactName(32), "ILLEGAL");
  EXPECT_STREQ(PactName(-1), "ILLEGAL");
}

}  // namespace pacts_test
