/*
 * Exercises a computer seat from binding its persona to running whole turns, checking results
 * mostly through global game state. Each fixture rebuilds the analysis world in SetUp, then
 * replaces hooks with small recorders that append to file-level vectors or counters, so tests can
 * compare what happened and in which order. InitAIData must bind a seat before its ministers or
 * turn can be examined, and LinkMyTerritories must link a ring before a test walks or edits it.
 * Tests of random decisions seed the local generator, read ahead the draws they expect, then seed
 * it again before the call under test.
 */
#include "ai/computer_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "commands/executor_hooks.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "support/analysis_fixture.h"
#include "support/game_state_reset.h"
#include "support/labour_fixture.h"
#include "support/state_image.h"

namespace computer_player_test {

// A packed field's value, so that the test macros bind no reference to it.
int V(int value) { return value; }

constexpr int kSeat = kAnalysisSeat;  // computer seat owning territories 1 and 2
// Row of the ability table that holds the local tax ability; the column is a race, not a seat.
constexpr int kLocalTaxAbilityRow = 27;

// Filled by CollectDebug once a test installs it as the debug receiver; SetUp empties it between
// tests.
std::vector<std::string> debugLines;
void CollectDebug(const char* text) { debugLines.emplace_back(text); }

std::vector<std::string> events;  // what the steered steps saw, in order

// Base fixture for the whole file. TearDown has to restore the ratings, because UseFixtureRatings
// changes them outside the world that SetUp builds.
class ComputerPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAnalysisWorld();
    UseFixtureRatings();
    debugLines.clear();
    events.clear();
  }
  void TearDown() override { RestoreAnalysisRatings(); }

  // Writes through the seat's race, so any other seat of the same race gains or loses the ability
  // too.
  static void SetLocalTaxAbility(int seat, int value) {
    ability[kLocalTaxAbilityRow][player[seat].race] = static_cast<int16_t>(value);
  }
};

// Copies the whole AI block out of the player record first, then reads each priority by value, in
// slot order rather than department order.
std::vector<int> MinisterPriorities(int p) {
  const ENEMY_AI ai = player[p].ai;
  std::vector<int> out;
  for (const MINISTER& m : ai.minister) out.push_back(V(m.priority));
  return out;
}

// The pointer carries no length, so the set passed in must hold at least TOTAL_MINISTERS entries.
std::vector<int> SetPriorities(const MY_MINISTERS* set) {
  std::vector<int> out;
  for (int i = 0; i < TOTAL_MINISTERS; ++i) out.push_back(set[i].priority);
  return out;
}

// Walks by the global tLoopLength, which LinkMyTerritories overwrites whichever ring it is given.
// The result is therefore meaningful only for the ring linked most recently.
std::vector<int> RingNumbers(const TER_LINK* ring) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingTerritories(ring, tLoopLength, list, TER_LINK_NODES);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(V(list[i]->tNum));
  return out;
}

// How many machine-local draws lead from one generator state to another (-1: none up to 16).
int DrawsBetween(uint32_t from, uint32_t to) {
  // Steps the generator's recurrence forward, with unsigned arithmetic wrapping at 32 bits, and
  // compares before each step. Equal states give 0; from state 1, one step gives 1103515245 +
  // 12345 = 1103527590, so that pair gives 1.
  for (int n = 0; n <= 16; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

// --- the binding ---------------------------------------------------------------------------------

TEST_F(ComputerPlayer, InitAIDataBindsOnlyControllersWithAPersonaRow) {
  SetDebugReceiver(CollectDebug);
  // Only controller 3 has a persona row. The neighbours 2 and 4 check both edges of that range,
  // and -1 checks that the signed byte for an unclaimed seat is not taken for a row.
  const struct {
    int controller;
    bool bound;
  } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {126, false},
               {127, false}, {-1 /* 255, unclaimed */, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    debugLines.clear();
    // A non-zero pattern makes both kinds of mistake visible: a write to a seat that should stay
    // unbound, and old bytes surviving in a seat that is bound.
    std::memset(&player[2], 0xA5, sizeof(PLAYER));
    player[2].controller = static_cast<int8_t>(c.controller);
    defenseStyle[2] = 7;
    AIRandomness[2] = 7;
    PLAYER before;
    // Taken after the controller is set, so the comparison below covers only what InitAIData
    // itself changes.
    std::memcpy(&before, &player[2], sizeof before);

    InitAIData(2);

    // An unbound seat must keep every byte of its record and its defence style, and must print
    // nothing.
    if (!c.bound) {
      EXPECT_EQ(std::memcmp(&before, &player[2], sizeof before), 0);
      EXPECT_TRUE(debugLines.empty());
      EXPECT_EQ(defenseStyle[2], 7);
      continue;
    }
    const ENEMY_AI ai = player[2].ai;
    EXPECT_EQ(V(ai.name), 0);
    // The block stores table indices rather than function pointers, so each one goes through its
    // resolver before it is compared.
    EXPECT_EQ(ResolveInitAI(ai.InitAI), &QuorInit);
    EXPECT_EQ(ResolvePresident(ai.President), &Quor);
    EXPECT_EQ(ResolveGetChat(ai.GetChat), &DefaultChatHandlers);
    EXPECT_EQ(ResolveGetCustom(ai.GetCustom), &DefaultCustomHandlers);
    EXPECT_EQ(ResolveGetEvent(ai.GetEvent), &AIEventHandler);
    EXPECT_EQ(MinisterPriorities(2), (std::vector<int>{20, 10, 0, 30, 40, 50}));
    // Checking the first and last pass of each department shows that a slot's handlers come from
    // the right department and that its passes are not shifted.
    const MinisterPassHandler firstPasses[TOTAL_MINISTERS] = {
        DefenseMinisterPass1,  WarMinisterPass1,  GovernmentMinisterPass1,
        EconomicMinisterPass1, TechMinisterPass1, LaborMinisterPass1};
    const MinisterPassHandler lastPasses[TOTAL_MINISTERS] = {
        DefenseMinisterPass4,  WarMinisterPass4,  GovernmentMinisterPass4,
        EconomicMinisterPass4, TechMinisterPass4, LaborMinisterPass4};
    for (int i = 0; i < TOTAL_MINISTERS; ++i) {
      const MINISTER m = ai.minister[i];
      EXPECT_EQ(V(m.id), i);
      EXPECT_EQ(ResolveMinisterPass(m.ai1), firstPasses[i]);
      EXPECT_EQ(ResolveMinisterPass(m.ai4), lastPasses[i]);
      // Whatever the block held before is cleared.
      EXPECT_EQ(V(m.myStuff[0]), 0);
      EXPECT_EQ(V(m.vars[7]), 0);
    }
    EXPECT_EQ(defenseStyle[2], NORMAL_DEFENSE);
    EXPECT_EQ(AIRandomness[2], 40);
    // The text combines the persona's name with the seat number, and exactly one line is expected
    // for each binding.
    EXPECT_EQ(debugLines, (std::vector<std::string>{"Quorvel in control of player 2"}));
  }
}

TEST_F(ComputerPlayer, HandlerRowsOutsideTheirTablesNameNothing) {
  EXPECT_EQ(ResolvePresident(AiPlayerHandlerIndex{1}), nullptr);
  // The same repeated byte that the binding test fills records with: an index read from such a
  // block must resolve to null, not to an address beyond the table.
  EXPECT_EQ(ResolveInitAI(AiPlayerHandlerIndex{0xA5A5A5A5u}), nullptr);
  EXPECT_EQ(ResolveGetEvent(AiEventHandlerIndex{COMPUTER_AI_ROWS}), nullptr);
  // The default row is the last valid minister index, so this line and the next pin both sides of
  // the bound.
  EXPECT_EQ(ResolveMinisterPass(MinisterPassHandlerIndex{DEFAULT_MINISTER_ROW}), &DefaultMinister);
  EXPECT_EQ(ResolveMinisterPass(MinisterPassHandlerIndex{DEFAULT_MINISTER_ROW + 1}), nullptr);
  EXPECT_EQ(ComputerAIRow(2), nullptr);
  ASSERT_NE(ComputerAIRow(3), nullptr);
  EXPECT_STREQ(ComputerAIRow(3)->name, "Quorvel");
  EXPECT_EQ(ComputerAIRow(4), nullptr);
  EXPECT_EQ(ComputerAIRow(CONTROLLER_UNASSIGNED), nullptr);
}

TEST_F(ComputerPlayer, ResetAllAIsClearsTheTablesAndSetsUpOnlyPersonaSeats) {
  // Seats 1 to 3 cover the ways a seat can lack a persona: a human, an unassigned seat and a
  // controller number without a row.
  player[1].controller = CONTROLLER_LOCAL_HUMAN;
  player[2].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  player[3].controller = 4;
  std::memset(taskForce, 0x11, sizeof taskForce);
  for (int p = 0; p < NUM_SEATS; ++p) {
    // Gives each seat a non-zero war mask naming the next seat, wrapping at the end, so seat 0
    // gets 1 << 1 = 2. A seat that the reset skipped would keep its bit.
    atWarWith[p] = 1 << ((p + 1) % NUM_SEATS);
    AIRandomness[p] = 3;
    defenseStyle[p] = PARANOID_DEFENSE;
    for (int q = 0; q < NUM_SEATS; ++q) {
      feelingsTowards[p][q] = stableFeelings[p][q] = 9;
      lastProposal[p][q] = 30;  // offers remembered from a later turn than the game loaded
    }
  }
  PLAYER untouched[3];
  // Copies the three consecutive records of seats 1 to 3 in one go; they are compared after the
  // reset to show that seats without a persona are not written.
  std::memcpy(untouched, &player[1], sizeof untouched);

  ResetAllAIs();

  EXPECT_EQ(V(taskForce[6][49].goal), 0);
  EXPECT_EQ(V(taskForce[0][0].armyID[3]), 0);
  for (int p = 0; p < NUM_SEATS; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(atWarWith[p], 0);
    EXPECT_EQ(feelingsTowards[p][(p + 3) % NUM_SEATS], 0);
    EXPECT_EQ(stableFeelings[p][p], 0);
    EXPECT_EQ(lastProposal[p][(p + 1) % NUM_SEATS], 0);
    EXPECT_EQ(defenseStyle[p], 0);
    // The persona seat must end at 40 rather than 0, so the tables have to be cleared before the
    // seat is set up; the reverse order would wipe its value.
    EXPECT_EQ(AIRandomness[p], p == kSeat ? 40 : 0);
  }
  EXPECT_EQ(MinisterPriorities(kSeat), SetPriorities(myGuys));
  EXPECT_EQ(std::memcmp(untouched, &player[1], sizeof untouched), 0);
}

TEST_F(ComputerPlayer, SetupMinistersTakesPassesFromTheNamedDepartmentAndClearsOnRequest) {
  InitAIData(kSeat);
  ENEMY_AI ai = player[kSeat].ai;
  // A marker in a minister's working data: the set-up with a last argument of 0 must keep it, and
  // the later one with 1 must clear it.
  ai.minister[4].myStuff[2] = 77;
  player[kSeat].ai = ai;
  // Entries naming the departments in reverse order.
  MY_MINISTERS reversed[TOTAL_MINISTERS];
  // Slot i names department 5 - i and takes priority 3 * i. Slot 0 thus gets the labour passes
  // with priority 0, and slot 5 the defence passes with priority 15.
  for (int i = 0; i < TOTAL_MINISTERS; ++i) reversed[i] = {TOTAL_MINISTERS - 1 - i, i * 3};

  SetupMinisters(kSeat, reversed, 0);
  ai = player[kSeat].ai;
  EXPECT_EQ(MinisterPriorities(kSeat), (std::vector<int>{0, 3, 6, 9, 12, 15}));
  // The id is the slot's own number, not the department named in the entry, which is 5 for this
  // slot.
  EXPECT_EQ(V(ai.minister[0].id), 0);
  EXPECT_EQ(ResolveMinisterPass(ai.minister[0].ai2), &LaborMinisterPass2);
  EXPECT_EQ(ResolveMinisterPass(ai.minister[5].ai3), &DefenseMinisterPass3);
  EXPECT_EQ(V(ai.minister[4].myStuff[2]), 77);

  SetupMinisters(kSeat, myWarGuys, 1);
  ai = player[kSeat].ai;
  EXPECT_EQ(MinisterPriorities(kSeat), SetPriorities(myWarGuys));
  EXPECT_EQ(V(ai.minister[4].myStuff[2]), 0);
  EXPECT_EQ(ResolveMinisterPass(ai.minister[4].ai1), &TechMinisterPass1);
}

TEST_F(ComputerPlayer, SetMinisterPrioritiesPicksTheFirstMatchingSet) {
  // The chosen set depends on the victory type first, then on reaching that type's target, and
  // only then on war. The first row is at war and still expects cityWinGuys, while the last two
  // meet the other type's target and gain nothing from it.
  const struct {
    const char* name;
    int victory, owned, citiesNeeded, held, shrinesNeeded, war;
    const MY_MINISTERS* expected;
  } cases[] = {
      // Owned territories count, not cities: five territories and no city still qualify.
      {"land for the city victory", MANIFEST_DESTINY, 5, 5, 0, 3, 1 << 1, cityWinGuys},
      {"land short of it, at war", MANIFEST_DESTINY, 4, 5, 3, 3, 1 << 1, myWarGuys},
      {"shrines for the shrine victory", ALTAR_STRIFE, 5, 5, 3, 3, 1 << 1, shrineWinGuys},
      {"shrines short of it, at peace", ALTAR_STRIFE, 5, 5, 2, 3, 0, myGuys},
      {"enough land in a shrine game", ALTAR_STRIFE, 9, 5, 0, 3, 0, myGuys},
      {"enough shrines in a city game", MANIFEST_DESTINY, 0, 5, 9, 3, 1 << 2, myWarGuys},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns to the peacetime set before each case, so that priorities chosen by the previous
    // case cannot satisfy this one.
    SetupMinisters(kSeat, myGuys, 1);
    gameVictoryType = static_cast<int8_t>(c.victory);
    territories[kSeat] = c.owned;
    curCitiesToWin = c.citiesNeeded;
    shrines[kSeat] = c.held;
    numShrinesToWin = c.shrinesNeeded;
    atWarWith[kSeat] = c.war;
    SetMinisterPriorities(kSeat);
    EXPECT_EQ(MinisterPriorities(kSeat), SetPriorities(c.expected));
  }
}

// --- the ring ------------------------------------------------------------------------------------

TEST_F(ComputerPlayer, RingsAscendLinkASingleTerritoryToItselfAndLeaveNoneEmpty) {
  // An arbitrary turn number, there to show that linking records the turn in lastTurnLinked.
  gameTurn = 12;
  TER_LINK ring[TER_LINK_NODES];
  LinkMyTerritories(&player[kSeat], ring);
  EXPECT_EQ(RingNumbers(ring), (std::vector<int>{1, 2}));
  // Entry 1 is the last one used, so its link closes the ring at entry 0, where a walk ends.
  EXPECT_EQ(ring[1].next, &ring[0]);
  EXPECT_EQ(ring[0].flags, 0);
  EXPECT_EQ(lastPlayerLinked, kSeat);
  EXPECT_EQ(lastTurnLinked, 12);

  LinkMyTerritories(&player[kAnalysisEnemy], ring);
  EXPECT_EQ(RingNumbers(ring), (std::vector<int>{3}));
  EXPECT_EQ(ring[0].next, &ring[0]);

  // Seat 3 owns nothing: the previous seat's territory must not stay in the ring.
  LinkMyTerritories(&player[3], ring);
  EXPECT_TRUE(RingNumbers(ring).empty());
  EXPECT_EQ(ring[0].t, nullptr);
  EXPECT_EQ(lastPlayerLinked, 3);

  // A ring whose links never come back ends its walk at the ring's length.
  LinkMyTerritories(&player[kSeat], ring);
  // The walk takes entry 0, then entry 1, and would then stay on entry 1 for good; the length of 2
  // stops it.
  ring[1].next = &ring[1];
  tagTer* list[TER_LINK_NODES];
  EXPECT_EQ(RingTerritories(ring, tLoopLength, list, TER_LINK_NODES), 2);
}

TEST_F(ComputerPlayer, TheRingKeepsItsLengthAndEveryWalkGoesByIt) {
  TER_LINK ring[TER_LINK_NODES];
  // The length is both returned and left in tLoopLength, even when the ring is a local one.
  EXPECT_EQ(LinkMyTerritories(&player[kSeat], ring), 2);
  EXPECT_EQ(tLoopLength, 2);

  // The length bounds every walk, whatever the links say; a walk also ends back at entry 0.
  tagTer* list[TER_LINK_NODES];
  // The expected count is the smallest of the length, the caller's capacity and the entries met
  // before returning to entry 0. With the self-loop, length 5 visits entries 0, 1, 1, 1, 1, and a
  // capacity of 3 cuts that to 0, 1, 1.
  const struct {
    const char* name;
    int length;
    int capacity;
    bool selfLoopAtOne;
    int expected;
  } cases[] = {
      {"whole ring", 2, TER_LINK_NODES, false, 2},
      {"length 0 walks nothing though entry 0 holds a territory", 0, TER_LINK_NODES, false, 0},
      {"shorter length", 1, TER_LINK_NODES, false, 1},
      {"a longer length stops back at entry 0", 50, TER_LINK_NODES, false, 2},
      {"a cycle missing entry 0 stops at the length", 5, TER_LINK_NODES, true, 5},
      {"the caller's room bounds it too", 5, 3, true, 3},
      {"negative length", -1, TER_LINK_NODES, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Linking again for each case undoes the self-loop an earlier case may have made.
    LinkMyTerritories(&player[kSeat], ring);
    if (c.selfLoopAtOne) ring[1].next = &ring[1];
    EXPECT_EQ(RingTerritories(ring, c.length, list, c.capacity), c.expected);
  }

  // A seat without territory links a ring of length 0 and writes no other seat's land into it.
  EXPECT_EQ(LinkMyTerritories(&player[3], ring), 0);
  EXPECT_EQ(tLoopLength, 0);
  EXPECT_EQ(RingTerritories(ring, tLoopLength, list, TER_LINK_NODES), 0);
}

TEST_F(ComputerPlayer, ASeatOwningEveryTerritoryLinksThemAllInOrder) {
  // Territories are numbered from 1 while ring entries start at 0, so entry i must hold territory
  // i + 1. Each record also needs its own tNum here, because RingNumbers reports that field and
  // not the array index.
  world.numTerritories = MAX_TERRITORY_NUMBER;
  for (int t = 1; t <= MAX_TERRITORY_NUMBER; ++t) {
    territory[t].owner = static_cast<int8_t>(kSeat);
    territory[t].tNum = static_cast<decltype(territory[t].tNum)>(t);
  }
  EXPECT_EQ(LinkMyTerritories(&player[kSeat], tLoop), MAX_TERRITORY_NUMBER);
  const std::vector<int> numbers = RingNumbers(tLoop);
  ASSERT_EQ(static_cast<int>(numbers.size()), MAX_TERRITORY_NUMBER);
  for (int i = 0; i < MAX_TERRITORY_NUMBER; ++i) EXPECT_EQ(numbers[i], i + 1);
  EXPECT_EQ(tLoop[MAX_TERRITORY_NUMBER - 1].next, &tLoop[0]);
}

// The seat's own steps walk its ring, not one that was linked for another purpose or seat.
TEST_F(ComputerPlayer, RingWalkersRelinkARingLinkedElsewhere) {
  SetLocalTaxAbility(kSeat, 1);
  territory[1].localTax = 1;
  territory[2].localTax = -1;
  LinkMyTerritories(&player[3], tLoop);  // tLoop holds nothing
  TER_LINK other[TER_LINK_NODES];
  // Now lastPlayerLinked and tLoopLength describe this seat, yet tLoop is still the empty ring of
  // seat 3. Trusting the seat number alone would make ResetAITaxes walk the wrong ring and leave
  // both local rates set.
  LinkMyTerritories(&player[kSeat], other);  // the seat's ring, but not in tLoop
  ResetAITaxes(kSeat);
  EXPECT_EQ(V(territory[1].localTax), 0);
  EXPECT_EQ(V(territory[2].localTax), 0);
}

// --- buildings -------------------------------------------------------------------------------------

TEST_F(ComputerPlayer, ActivateAllBuildingsSwitchesOnOnlyTheSeatsBuildings) {
  tagBuilding* mine = PlaceBuildingRecord(1, FACTORY2, 7);
  tagBuilding* mineToo = PlaceBuildingRecord(2, HOUSING, 0);
  tagBuilding* theirs = PlaceBuildingRecord(3, FACTORY2, 7);
  for (tagBuilding* b : {mine, mineToo, theirs}) {
    // Clears only the on bit, so the other flags keep the values that the fixture gave them.
    b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_ON);
  }
  ActivateAllBuildings(kSeat);
  EXPECT_NE(V(mine->flags) & BLDG_FLAG_ON, 0);
  EXPECT_NE(V(mineToo->flags) & BLDG_FLAG_ON, 0);
  EXPECT_EQ(V(theirs->flags) & BLDG_FLAG_ON, 0);
  // Switching a building on must not cost it its paid flag.
  EXPECT_NE(V(mine->flags) & BLDG_FLAG_PAID, 0);
}

// Each building that stays on fails a condition that the idle factory meets: it has a worker, is
// unfinished, is of an exempt type, or stands in another seat's territory.
TEST_F(ComputerPlayer, ShutDownUselessBuildingsSwitchesOffOnlyIdleFinishedEnergyUsers) {
  tagBuilding* idle = PlaceBuildingRecord(1, FACTORY2, 0);               // off
  tagBuilding* working = PlaceBuildingRecord(1, FACTORY2, 1);            // has a worker
  tagBuilding* building = PlaceBuildingRecord(1, FACTORY2, 2, 40);       // unfinished
  tagBuilding* hospital = PlaceBuildingRecord(1, HOSPITAL, 3);           // hospitals stay
  tagBuilding* housing = PlaceBuildingRecord(1, HOUSING, 4);             // no energy upkeep
  tagBuilding* foreign = PlaceBuildingRecord(3, FACTORY2, 0);            // another seat's
  SetWorkers(working, 1, 1);
  ShutDownUselessBuildings(kSeat);
  EXPECT_EQ(V(idle->flags) & BLDG_FLAG_ON, 0);
  for (tagBuilding* b : {working, building, hospital, housing, foreign}) {
    SCOPED_TRACE(V(b->type));
    EXPECT_NE(V(b->flags) & BLDG_FLAG_ON, 0);
  }
}

// --- taxes ---------------------------------------------------------------------------------------

TEST_F(ComputerPlayer, WithoutTheLocalTaxAbilityATurnEndsAtRateFiveWithLocalRatesUntouched) {
  SetLocalTaxAbility(kSeat, 0);
  // Non-zero rates of both signs, so that any reset or adjustment during the turn would show. The
  // global rate likewise starts at 1, so the final 5 must come from the turn itself.
  territory[1].localTax = 1;
  territory[2].localTax = -1;
  player[kSeat].taxRate = 1;
  LinkMyTerritories(&player[kSeat], tLoop);
  Quor(kSeat);
  EXPECT_EQ(V(player[kSeat].taxRate), 5);
  EXPECT_EQ(V(territory[1].localTax), 1);
  EXPECT_EQ(V(territory[2].localTax), -1);
}

TEST_F(ComputerPlayer, ResetAITaxesStartsALocalTaxRaceAtRateTwoWithItsLocalRatesCleared) {
  SetLocalTaxAbility(kSeat, 1);
  territory[1].localTax = 1;
  territory[2].localTax = -1;
  territory[3].localTax = 1;  // not the seat's
  LinkMyTerritories(&player[kSeat], tLoop);
  ResetAITaxes(kSeat);
  EXPECT_EQ(V(player[kSeat].taxRate), 2);
  EXPECT_EQ(V(territory[1].localTax), 0);
  EXPECT_EQ(V(territory[2].localTax), 0);
  EXPECT_EQ(V(territory[3].localTax), 1);
}

// TrySetTaxes sets the given global rate, then moves each territory's local rate by at most one
// level. It returns 1 if the territories end up content and 0 if one stays discontented even after
// relief.
TEST_F(ComputerPlayer, TrySetTaxesMovesLocalRatesByForecastMorale) {
  SetLocalTaxAbility(kSeat, 1);
  // At rate 4 a content territory rises by one to an effective 5; at rate 5 the same territory has
  // no level left. With morale 40 the local rate drops to -1 and the result is still 0, whether
  // the global rate is 5 or 2.
  const struct {
    const char* name;
    int rate, morale, expectedLocal, expectedOk;
  } cases[] = {
      {"content at rate 4 takes one level more", 4, 127, 1, 1},
      // There is no level above 5 to try.
      {"content at rate 5 stays", 5, 127, 0, 1},
      {"discontent is relieved but stays below 100", 5, 40, -1, 0},
      {"discontent at rate 2", 2, 40, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    territory[1].localTax = 0;
    territory[1].morale = static_cast<int8_t>(c.morale);
    // Must come before the ring is cut below, since linking again would bring territory 2 back and
    // let its morale affect the result.
    LinkMyTerritories(&player[kSeat], tLoop);
    // Only territory 1 in the ring, so that its case alone decides the result.
    tLoop[0].next = &tLoop[0];
    EXPECT_EQ(TrySetTaxes(kSeat, c.rate), c.expectedOk);
    EXPECT_EQ(V(player[kSeat].taxRate), c.rate);
    EXPECT_EQ(V(territory[1].localTax), c.expectedLocal);
  }
}

TEST_F(ComputerPlayer, TheTaxForecastLeavesNoTrace) {
  SetLocalTaxAbility(kSeat, 1);
  // Workers in a culture building and a farm give the forecast something to write.
  tagBuilding* culture = PlaceBuildingRecord(1, CULTURE1, 0);
  tagBuilding* farm = PlaceBuildingRecord(1, FARMBLDG1, 2);
  SetWorkers(culture, 1, 2);
  SetWorkers(farm, 1, 3);
  territory[1].morale = 127;
  territory[2].morale = 127;
  player[kSeat].taxRate = 5;
  LinkMyTerritories(&player[kSeat], tLoop);

  // The fixture shows a leak: the forecast alone changes the territory.
  const tagTer original = territory[1];
  ProcessTerritoryBuildings(&territory[1], 0, 1);
  // Proves that the forecast does write to the territory in this set-up. Without that, the
  // comparisons below would pass even if TrySetTaxes never restored anything.
  ASSERT_NE(std::memcmp(&original, &territory[1], sizeof original), 0);
  // The trial forecast has to be undone before the state image is taken, or the baseline would
  // already contain its changes.
  std::memcpy(&territory[1], &original, sizeof original);

  // At rate 5 with content territories no command changes anything, so the state must be
  // exactly as it was.
  const StateImage before = TakeCanonicalImage();
  const tagTer first = territory[1];
  const tagTer second = territory[2];
  // A result of 1 confirms that both territories count as content, the condition under which no
  // local rate moves.
  EXPECT_EQ(TrySetTaxes(kSeat, 5), 1);
  EXPECT_EQ(FirstDifference(before, TakeCanonicalImage()), "");
  EXPECT_EQ(std::memcmp(&first, &territory[1], sizeof first), 0);
  EXPECT_EQ(std::memcmp(&second, &territory[2], sizeof second), 0);
}

// --- razing --------------------------------------------------------------------------------------

struct Sale {
  int material, amount, territory;
  bool operator==(const Sale&) const = default;
};
std::vector<Sale> sales;
// Reports success without touching the stock, so a test can still read what the territory held at
// the moment of sale.
int RecordSale(PLAYER* p, int material, int amount, int t) {
  sales.push_back({material, amount, t});
  return 1;
}

class Razing : public ComputerPlayer {
 protected:
  void SetUp() override {
    ComputerPlayer::SetUp();
    sales.clear();
    executorHooks.skirBlackResource = RecordSale;
    // With none of the seat's people in territory 2, nothing there prevents razing; tests add
    // people or housing when they need an obstacle.
    SetPeople(2, kSeat, 0, 100);
    ASSERT_NE(CreateBuilding(&territory[2], FACTORY2, 1, 7), nullptr);
    ASSERT_NE(CreateBuilding(&territory[2], SHRINE, 2, 14), nullptr);
    PACKED_SET(territory[2].materials, CREDITS, 1000);
    PACKED_SET(territory[2].materials, FOOD, 50);
    PACKED_SET(territory[2].materials, 3, 7);
  }
  // Razing compares these two values. An enemy at 100 against a defence of 10 razes outright,
  // while 10 against 10 does not count as stronger and leaves the matter to a draw.
  static void Strengths(int enemy, int defence) {
    territory[2].ai.eMaxTotalStr = enemy;
    territory[2].ai.fDefenseStr = defence;
  }
  // Looks only at the factory in slot 7; the shrine in slot 14 is meant to survive and says
  // nothing about razing.
  static bool Razed() { return BuildingAt(&territory[2], 7) == nullptr; }
};

TEST_F(Razing, AStrongerEnemyGetsNothingButTheShrine) {
  Strengths(100, 10);
  // Compared at the end to show that a stronger enemy settles the matter without using a random
  // draw.
  const uint32_t local = LocalRandState();
  RazeTerritory(kSeat, &territory[2]);
  EXPECT_TRUE(Razed());
  EXPECT_NE(BuildingAt(&territory[2], 14), nullptr);
  // The stocks are sold after the demolition, refunds included; credits are kept. The recording
  // dealer leaves the stocks in place, so each sale must match what the territory holds.
  std::vector<Sale> expected;
  for (int m = 1; m <= 10; ++m) {
    const int stock = PACKED_GET(territory[2].materials, m);
    // A sale is a negative amount and empty stocks produce no call. The 7 units of material 3 must
    // appear as {3, -7, 2}, in ascending order of material.
    if (stock != 0) expected.push_back({m, -stock, 2});
  }
  EXPECT_EQ(sales, expected);
  EXPECT_EQ(PACKED_GET(territory[2].materials, FOOD), 50);
  EXPECT_EQ(PACKED_GET(territory[2].materials, 3), 7);
  EXPECT_EQ(LocalRandState(), local);
}

TEST_F(Razing, OwnHousingOrPeopleKeepTheTerritoryUntouched) {
  Strengths(100, 10);
  SetPeople(2, kSeat, 5, 100);
  RazeTerritory(kSeat, &territory[2]);
  EXPECT_FALSE(Razed());

  // Removes the people again so that the housing alone has to hold the territory in the next step.
  SetPeople(2, kSeat, 0, 100);
  tagBuilding* housing = CreateBuilding(&territory[2], HOUSING, 3, 20);
  ASSERT_NE(housing, nullptr);
  // What matters is the builder's race, not who owns the territory; changing this one field
  // further down is enough to let the razing go ahead.
  housing->whoBuilt = player[kSeat].race;
  RazeTerritory(kSeat, &territory[2]);
  EXPECT_FALSE(Razed());
  EXPECT_TRUE(sales.empty());

  // Housing another race built does not hold the territory.
  housing->whoBuilt = static_cast<int8_t>(player[kSeat].race + 1);
  RazeTerritory(kSeat, &territory[2]);
  EXPECT_TRUE(Razed());
}

TEST_F(Razing, AWeakerEnemyLeavesItToOneLocalDraw) {
  bool seen[2] = {false, false};
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    // Razing destroys the buildings, so each seed needs a fresh world. SetUp also empties the
    // sales list and installs the recording dealer again.
    ResetGameState();
    SetUp();
    Strengths(10, 10);
    LocalSrand(seed);
    // Reads ahead the draw that RazeTerritory will make: an even number razes, an odd one spares.
    // Seeding again below makes the real call see the same number.
    const bool expectRazed = (LocalRand() & 1) == 0;
    LocalSrand(seed);
    // The local draw must not advance this second generator, so both halves of its state are
    // compared after the call.
    const uint32_t sync[2] = {MyRandLow(), MyRandHigh()};
    RazeTerritory(kSeat, &territory[2]);
    EXPECT_EQ(Razed(), expectRazed);
    EXPECT_EQ(sales.empty(), !expectRazed);
    EXPECT_EQ(DrawsBetween(seed, LocalRandState()), 1);
    EXPECT_EQ(MyRandLow(), sync[0]);
    EXPECT_EQ(MyRandHigh(), sync[1]);
    seen[expectRazed ? 1 : 0] = true;
  }
  // The seeds have to produce both outcomes; otherwise one branch of the decision would go
  // untested without notice.
  EXPECT_TRUE(seen[0] && seen[1]);
}

// --- the turn ------------------------------------------------------------------------------------

int desperate = 0;
int pactsBroken = 0;
int pactsProposed = 0;
int proposals = 0;
int analyses = 0;
int trades = 0;
void CountAnalysis(int p) { ++analyses; }
int Desperate(int p) { return desperate; }
int BreakPacts(int p) { return pactsBroken; }
int ProposePacts(int p) {
  ++proposals;
  return pactsProposed;
}
void CountTrade(int p) { ++trades; }

class QuorTurn : public ComputerPlayer {
 protected:
  void SetUp() override {
    ComputerPlayer::SetUp();
    desperate = pactsBroken = pactsProposed = proposals = analyses = trades = 0;
    quorStepHooks.checkDesperateWars = Desperate;
    quorStepHooks.breakAIPacts = BreakPacts;
    quorStepHooks.proposeAIPacts = ProposePacts;
    quorStepHooks.analyzeWorld = CountAnalysis;
    quorStepHooks.tradeResources = CountTrade;
    // The war decisions and the brags draw too; these tests count only the pact and trade draws.
    quorStepHooks.considerEndWars = [](int) {};
    quorStepHooks.considerStartWars = [](int) {};
    quorStepHooks.checkBrags = [](int, int) {};
    // Other code may trace through the same hook, so only names starting with the five characters
    // "Quor." are kept.
    gameHooks.trace = [](const char* step) {
      if (std::strncmp(step, "Quor.", 5) == 0) events.emplace_back(step);
    };
  }
};

TEST_F(QuorTurn, RunsItsTwentyStepsInOrderEvenForASeatWithoutTerritory) {
  const std::vector<std::string> expected(std::begin(kQuorStepNames), std::end(kQuorStepNames));
  Quor(kSeat);
  EXPECT_EQ(events, expected);

  events.clear();
  // Seat 3 needs a controller with a persona row before InitAIData will bind it. It owns no
  // territory, so its turn runs on an empty ring.
  player[3].controller = CONTROLLER_FIRST_COMPUTER;
  InitAIData(3);
  Quor(3);
  EXPECT_EQ(events, expected);
  EXPECT_EQ(V(player[3].taxRate), 5);
}

TEST_F(QuorTurn, DrawsForPactsOnlyWithoutADesperateWarAndForTradeOnce) {
  const struct {
    const char* name;
    int desperate, broken, proposed;
  } cases[] = {
      {"desperate war: pacts proposed without a draw", 1, 0, 0},
      {"desperate war, a pact made: the world is analysed again", 1, 0, 1},
      {"no desperate war: one draw decides", 0, 0, 0},
      {"a pact broken: the world is analysed again", 0, 1, 0},
  };
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      desperate = c.desperate;
      pactsBroken = c.broken;
      pactsProposed = c.proposed;
      proposals = analyses = trades = 0;
      LocalSrand(seed);
      const int first = LocalRand();
      const int second = LocalRand();
      // A desperate war proposes pacts without drawing; otherwise the first draw must be a
      // multiple of 8.
      const bool propose = c.desperate != 0 || (first & 7) == 0;
      // The trade draw comes after the pact draw, if there was one. It is therefore the first
      // number in a desperate war and the second otherwise, which also gives the expected one or
      // two draws.
      const bool trade = ((c.desperate != 0 ? first : second) & 7) == 0;
      const int expectedDraws = c.desperate != 0 ? 1 : 2;
      MyRandSetState(0x1234u, 0x5678u);
      LocalSrand(seed);

      Quor(kSeat);

      EXPECT_EQ(proposals, propose ? 1 : 0);
      // The world is analysed again if a pact was broken, or if pacts were proposed and one was
      // made. It happens at most once per turn, and a proposal that yields nothing does not cause
      // it.
      EXPECT_EQ(analyses, (c.broken != 0 || (propose && c.proposed != 0)) ? 1 : 0);
      EXPECT_EQ(trades, trade ? 1 : 0);
      EXPECT_EQ(DrawsBetween(seed, LocalRandState()), expectedDraws);
      EXPECT_EQ(MyRandLow(), 0x1234u);
      EXPECT_EQ(MyRandHigh(), 0x5678u);
    }
  }
}

// --- running the computer turns ------------------------------------------------------------------

void NoteTurn(int p) {
  events.push_back("turn " + std::to_string(p) + (inComputerAI ? " in" : " out") +
                   (curDialog == DLG_MESSAGE ? " box" : ""));
}
void NoteAnalysis(int p) { events.push_back("analyse " + std::to_string(p)); }
int loadsLeft = 0;
// Stands in for a game being loaded in the middle of a seat's turn: it raises newGameLoaded as
// many times as loadsLeft allows, then lets turns finish normally.
void LoadDuringTurn(int p) {
  NoteTurn(p);
  if (loadsLeft > 0) {
    --loadsLeft;
    newGameLoaded = 1;
  }
}

class ComputerTurns : public ComputerPlayer {
 protected:
  void SetUp() override {
    ComputerPlayer::SetUp();
    loadsLeft = 0;
    // Seat 1 is the local human and the master; 0 and 4 play by the persona; 2 is unassigned,
    // 3 names no persona row, 5 has finished already.
    numPlayers = 6;
    // This machine counts as the master because the two seat numbers are equal; a test makes it a
    // slave by changing gameMaster alone.
    gameMaster = localHumanPlayer = kAnalysisEnemy;
    player[2].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
    player[3].controller = 4;
    player[4].controller = CONTROLLER_FIRST_COMPUTER;
    player[5].controller = CONTROLLER_FIRST_COMPUTER;
    player[5].turnFinished = 1;
    // Runs over every seat, but only those whose controller has a persona row are bound.
    for (int p = 0; p < NUM_SEATS; ++p) InitAIData(p);
    quorStepHooks.endWarsWithDeadPlayers = NoteTurn;
    quorStepHooks.analyzeWorld = NoteAnalysis;
    gameHooks.checkMessage = [] { return 0; };  // lets the waiting box open
  }
};

TEST_F(ComputerTurns, TheMasterPlaysUnfinishedPersonaSeatsInOrder) {
  MyRandSetState(0x42u, 0x43u);
  EXPECT_EQ(RunComputerTurns(), 0);
  // Each seat's world is analysed before its turn starts. Seat 5 has a persona as well, but it has
  // already finished and so leaves no event.
  EXPECT_EQ(events, (std::vector<std::string>{"analyse 0", "turn 0 in box", "analyse 4",
                                              "turn 4 in box"}));
  for (int p : {0, 4, 5}) EXPECT_EQ(V(player[p].turnFinished), 1) << p;
  for (int p : {1, 2, 3}) EXPECT_EQ(V(player[p].turnFinished), 0) << p;
  // The flag and the box seen during the turns must both be gone once the run is over.
  EXPECT_EQ(inComputerAI, 0);
  EXPECT_NE(curDialog, DLG_MESSAGE);
  EXPECT_EQ(lastPlayerLinked, 4);
  EXPECT_EQ(MyRandLow(), 0x42u);
  EXPECT_EQ(MyRandHigh(), 0x43u);

  // Finished seats are not played again.
  events.clear();
  EXPECT_EQ(RunComputerTurns(), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(ComputerTurns, ASlavePlaysNoComputerSeat) {
  // The local human stays in seat 1, so the master is now someone else and the seats with a
  // persona are left for that machine to play.
  gameMaster = 0;
  EXPECT_EQ(RunComputerTurns(), 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(V(player[0].turnFinished), 0);
}

TEST_F(ComputerTurns, AGameLoadedDuringATurnStartsThePhaseAgain) {
  quorStepHooks.endWarsWithDeadPlayers = LoadDuringTurn;
  loadsLeft = 1;
  // A result of 1 tells the caller that a load cut the run short. Seat 4 is not reached, because
  // the seats still to play belong to the game that was replaced.
  EXPECT_EQ(RunComputerTurns(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"analyse 0", "turn 0 in box"}));
  // The loaded game's seat 0 is not ended by the turn played in the game before it.
  EXPECT_EQ(V(player[0].turnFinished), 0);
  EXPECT_EQ(V(player[4].turnFinished), 0);
  EXPECT_EQ(inComputerAI, 0);
  EXPECT_NE(curDialog, DLG_MESSAGE);

  // The phase runs the computer turns until no load interrupts them, then the human's part.
  events.clear();
  loadsLeft = 2;  // two runs in a row are interrupted
  gameHooks.empireControlPhase = [] { events.emplace_back("human"); };
  EmpireControlPhase();
  // Two interrupted runs each leave seat 0 unfinished, so it starts again both times. The third
  // run plays seats 0 and 4 to the end, and only then does the human's part follow, once.
  EXPECT_EQ(events, (std::vector<std::string>{"analyse 0", "turn 0 in box", "analyse 0",
                                              "turn 0 in box", "analyse 0", "turn 0 in box",
                                              "analyse 4", "turn 4 in box", "human"}));
  for (int p : {0, 4}) EXPECT_EQ(V(player[p].turnFinished), 1) << p;
  // The load mark must be cleared by the end of the phase, or the next check of it would report a
  // load that has already been handled.
  EXPECT_EQ(newGameLoaded, 0);
}

TEST_F(ComputerTurns, APhaseWhoseDriverScriptsTheComputerSeatsRunsNoComputerTurn) {
  // Only the computer turns are skipped: the human's part still runs, and seat 0 stays unfinished
  // for the driver to deal with.
  gameHooks.computerSeatsScripted = true;
  gameHooks.empireControlPhase = [] { events.emplace_back("human"); };
  EmpireControlPhase();
  EXPECT_EQ(events, (std::vector<std::string>{"human"}));
  EXPECT_EQ(V(player[0].turnFinished), 0);
}

}  // namespace computer_player_test
