// The event slots and the damage that quakes and floods do to a settlement.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "screens/event_log.h"
#include "engine/state/globals.h"
#include "engine/world/bonuses.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/generator_state.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"

namespace random_events_test {

// Slots fill from index 0 upwards. StartEvent and StartCustomEvent return 1 when a slot was taken
// and 0 when nothing was stored, either for want of room or because the type is not a known one.
TEST(EventSlots, EventsTakeTheFirstFreeSlotUntilAllAreTaken) {
  BuildFixtureWorld();
  ASSERT_EQ(StartEvent(RND_QUAKE), 1);
  ASSERT_EQ(StartCustomEvent(RND_CROP_PLAGUE, &territory[3], 2), 1);
  EXPECT_EQ(randomEvent[0].type, RND_QUAKE);
  EXPECT_TRUE(ByValue(randomEvent[0].t).IsNull());
  EXPECT_EQ(randomEvent[0].timer, 0);
  EXPECT_EQ(randomEvent[1].type, RND_CROP_PLAGUE);
  EXPECT_EQ(TerRefNumber(randomEvent[1].t), 3);
  EXPECT_EQ(randomEvent[1].timer, 2);

  // Dirties the payload first, so that the comparison below proves EndEvent clears the data as
  // well as type, territory and timer.
  randomEvent[0].data[2] = 9;
  EndEvent(&randomEvent[0]);
  const RND_EVENT zero{};
  EXPECT_EQ(std::memcmp(&randomEvent[0], &zero, sizeof zero), 0) << "the whole slot";
  ASSERT_EQ(StartEvent(RND_FLOOD), 1);
  EXPECT_EQ(randomEvent[0].type, RND_FLOOD) << "the freed slot is taken again";

  // Slots 0 and 1 already hold the flood and the crop plague, so filling starts at 2. With the
  // last slot gone both ways of starting an event must report 0.
  for (int i = 2; i < RANDOM_EVENT_SLOTS; ++i) ASSERT_EQ(StartEvent(RND_PLAGUE), 1) << i;
  EXPECT_EQ(StartEvent(RND_PLAGUE), 0);
  EXPECT_EQ(StartCustomEvent(RND_CROP_PLAGUE, &territory[1], 2), 0);

  // With slot 7 free there is room again, so the refusals below can come only from the type. Slot
  // 7 must also stay empty, as a rejected event may not leave a partial record.
  EndEvent(&randomEvent[7]);
  for (const int type : {0, -1, 10, 255}) EXPECT_EQ(StartEvent(type), 0) << type;
  EXPECT_EQ(randomEvent[7].type, 0);
}

// A building type other than housing that costs 100 labour and takes eight workers.
int HundredLabourType() {
  // Returns the first type that fits, or 0 when none does. The search starts at 1 so that 0 can
  // stand for "not found"; the fixture's SetUp asserts on it.
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    const BUILD_STATS& s = buildingStats[type];
    if (s.laborToBuild == 100 && s.buildingClass != CLASS_HOUSING && s.maxLabor >= 8) {
      return type;
    }
  }
  return 0;
}

// Seeds the generator so that its next draws of 100 fall below (true) or at or above (false)
// percent, in the order given.
void SeedHits(const std::vector<bool>& hits, int percent) {
  // The search ends only on a match, so the pattern must be possible: draws run from 0 to 99, and
  // asking for a miss at 100 percent or a hit at 0 percent would never return.
  for (uint32_t seed = 1;; ++seed) {
    MySrand(seed);
    bool match = true;
    // Once one draw differs the remaining draws are skipped, which does no harm because the next
    // round seeds afresh.
    for (const bool hit : hits) match = match && ((MyRandom(100) < percent) == hit);
    if (match) {
      // The trial draws have moved the generator, so it is seeded again for the code under test to
      // see the same sequence from its start.
      MySrand(seed);
      return;
    }
  }
}

class DamageSettlementTest : public ::testing::Test {
 protected:
  // Territory 1 belongs to seat 0 and has 1500 people but no buildings; each test places its own.
  // A failed assertion here makes GoogleTest skip the test body, so the tests can rely on type_
  // being a real building type.
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(2);
    ReadyTerritory(1, 0, 1500);
    type_ = HundredLabourType();
    ASSERT_NE(type_, 0);
  }
  int type_ = 0;
};

TEST_F(DamageSettlementTest, NoBuildingsNoDamage) {
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(DamageSettlement(&territory[1], 100), 0);
  EXPECT_TRUE(before == SaveGenerator()) << "nothing to roll for";
}

TEST_F(DamageSettlementTest, OneHitOnAFinishedHundredLabourBuildingIsLevelThree) {
  tagBuilding* b = PlaceBuildingRecord(1, type_, 0);
  SetWorkers(b, 1, 8);
  // The first draw hits and the next misses, so exactly one hit of 50 labour lands.
  SeedHits({true, false}, 50);
  EXPECT_EQ(DamageSettlement(&territory[1], 50), 3) << "50 of 100: 50 / 20 + 1";
  EXPECT_EQ(ByValue(b->laborToComplete), 50);
  // Without housing to take them, its workers stay where they are; nothing hangs.
  EXPECT_EQ(WorkersOf(b).task[0], CONSTRUCTION);
}

TEST_F(DamageSettlementTest, HitsStopAtTheFullLabourAndCountAgainstAllTheWork) {
  PlaceBuildingRecord(1, type_, 0);
  tagBuilding* half = PlaceBuildingRecord(1, type_, 2, 50);  // half built: 50 of work in it
  // At 100 percent each draw hits. Damage is weighed against the work already done, 100 + 50 =
  // 150, and not against the 200 both buildings cost: 150 * 100 / 150 = 100, and 100 / 20 + 1 = 6.
  // Against 200 it would be 75 and level 4.
  EXPECT_EQ(DamageSettlement(&territory[1], 100), 6) << "all 150 undone";
  EXPECT_EQ(ByValue(half->laborToComplete), 100);
}

TEST_F(DamageSettlementTest, AFinishedBuildingHitKeepsFourWorkersAndSendsTheRestHome) {
  tagBuilding* b = PlaceBuildingRecord(1, type_, 0);
  tagBuilding* home = PlaceBuildingRecord(1, HOUSING, 14);
  // Eight workers spread over three tasks, so the four who stay have to be counted across tasks
  // and not within one.
  SetWorkers(b, 1, 4);
  SetWorkers(b, 2, 3);
  SetWorkers(b, 3, 1);
  const int house = GetTask(home, HOUSE_PEOPLE);
  ASSERT_GE(house, 0);
  const int room = MaxLabor(home);
  ASSERT_GE(room, 4);
  // If fewer than four moved in, the final count would fall short of room; more could not fit.
  SetWorkers(home, house, room - 4);  // room for exactly the four to go
  // b is hit once, the housing not at all.
  SeedHits({true, false, false}, 50);
  const int level = DamageSettlement(&territory[1], 50);
  // The undamaged housing counts in the total as well, so the same 50 labour weighs less than it
  // does when the building stands alone. The divisions are done in integers, in this order.
  EXPECT_EQ(level, 50 * 100 / (100 + buildingStats[HOUSING].laborToBuild) / 20 + 1);
  EXPECT_EQ(TotalLabor(b), 4);
  EXPECT_EQ(WorkersOf(home).labor[house], room);
}

TEST_F(DamageSettlementTest, AnUnownedTerritoryIsLeftAsItIs) {
  // The territory has a building and people and lacks nothing but an owner, so it is the missing
  // owner that prevents the damage. A null territory likewise yields level 0.
  PlaceBuildingRecord(2, type_, 0);
  territory[2].population = 300;
  const StateImage before = TakeStateImage();
  EXPECT_EQ(DamageSettlement(&territory[2], 100), 0);
  EXPECT_EQ(DamageSettlement(nullptr, 100), 0);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// The first seed from which the draws the predicate makes come out as it wants; the generator
// is left seeded with it.
void SeedWhere(const std::function<bool()>& draws) {
  // The predicate must make the same draws, with the same limits and in the same order, as the
  // code under test, including those whose value does not matter. The bound turns an impossible
  // wish into a test failure instead of an endless loop.
  for (uint32_t seed = 1; seed < 1000000; ++seed) {
    MySrand(seed);
    if (draws()) {
      MySrand(seed);
      return;
    }
  }
  // FAIL can be used only in a function returning void, which is one reason the seed is left in
  // the generator and not returned.
  FAIL() << "no seed gives those draws";
}

// Three land territories (1-2-3 in a row) and a sea, seats 0 and 1 seated.
class RandomEventsTest : public ::testing::Test {
 protected:
  // Runs before each test, so the slots, log and territories changed by one test do not reach the
  // next. Events are switched on here, and the tests choose the turn themselves.
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(2);
    eventsOn = 1;
  }
  // Plague slot for territory t with that timer in slot i.
  static void PutPlague(int i, int t, int timer) {
    // Writes the slot directly instead of going through StartEvent, so a test can pick the slot,
    // give a timer in mid-course or name no territory by passing 0.
    RND_EVENT& ev = randomEvent[i];
    ev.type = RND_PLAGUE;
    ev.t = TerRefFromNumber(t);
    ev.timer = timer;
  }
  // Collects the events logged during a test. Count with a seat covers that seat's events, and
  // without one it covers those of all seats.
  EventRecorder log_;
};

TEST_F(RandomEventsTest, ANewEventIsDrawnOnlyFromTurnNineWithEventsOnAndSlotZeroFree) {
  // A seed whose new event is a plague, which waits in its slot until turn 26.
  const auto plagueSeed = [] {
    // The first draw may come out as it likes but has to be made, because the type is taken from
    // the second. That one gives 0 to 8, and 1 is added since type 0 marks a free slot.
    SeedWhere([] {
      MyRandom(100);
      return MyRandom(9) + 1 == RND_PLAGUE;
    });
  };
  const struct {
    int turn;
    int eventsOn;
    bool slotZeroTaken;
    bool starts;
  } cases[] = {
      {8, 1, false, false}, {9, 1, false, true}, {25, 1, false, true},
      {9, 0, false, false}, {9, 1, true, false},
  };
  for (const auto& c : cases) {
    // Empties the slots left by the previous case, since a plague still in slot 0 would itself
    // prevent a new event.
    std::memset(randomEvent, 0, sizeof randomEvent);
    gameTurn = c.turn;
    eventsOn = c.eventsOn;
    if (c.slotZeroTaken) PutPlague(0, 1, 0);  // waiting: draws nothing
    plagueSeed();
    const GeneratorState before = SaveGenerator();
    CreateRandomEvents();
    // The exact count also shows that the new plague has not yet picked a territory, which would
    // take a further draw.
    const int draws = DrawsBetween(before, SaveGenerator());
    EXPECT_EQ(draws, c.starts ? 2 : 0) << c.turn << " " << c.eventsOn;
    EXPECT_EQ(ByValue(randomEvent[0].type), c.starts || c.slotZeroTaken ? RND_PLAGUE : 0) << c.turn;
    EXPECT_EQ(ByValue(randomEvent[1].type), 0) << "one event at most, in slot 0";
  }
}

TEST_F(RandomEventsTest, SlotsFromADamagedSavedGameAreFreedOrPickTheirOwnTerritory) {
  gameTurn = 3;  // no new event
  ReadyTerritory(1, 0, 400);
  ReadyTerritory(2, 0, 400);
  SetStock(1, FOOD, 301);
  SetStock(2, FOOD, 100);
  // New events are drawn from types 1 to 9, so 10 is the first value past the end; -1 and 1000 lie
  // further out. Such a slot is emptied whatever its timer says.
  for (const int type : {10, -1, 1000}) {
    randomEvent[3].type = type;
    randomEvent[3].timer = 7;
    CreateRandomEvents();
    EXPECT_EQ(ByValue(randomEvent[3].type), 0) << type;
  }
  // A crop plague naming territories that are not on this planet strikes a random one.
  for (const int named : {world.numTerritories + 1, 111, 5000, 0}) {
    // The stocks are set anew for each name because the round before has already halved territory
    // 1's food.
    SetStock(1, FOOD, 301);
    SetStock(2, FOOD, 100);
    SeedWhere([] { return MyRandom(world.numTerritories) + 1 == 1; });
    RND_EVENT& ev = randomEvent[5];
    ev.type = RND_CROP_PLAGUE;
    // The reference is built from the raw number so that values beyond the planet reach the
    // handler unchanged. 0 names no territory, which for a crop plague also means a random one.
    ev.t = TerRef{static_cast<uint32_t>(named)};
    CreateRandomEvents();
    // The loss is rounded down: 301 / 2 = 150, which leaves 151. Territory 2 keeps its food, so
    // only the drawn territory was struck.
    EXPECT_EQ(Stock(1, FOOD), 151) << named;
    EXPECT_EQ(Stock(2, FOOD), 100) << named;
    EXPECT_EQ(ByValue(ev.type), 0);
  }
  // A running plague that names no territory ends without striking.
  PutPlague(0, 0, 4);
  const GeneratorState before = SaveGenerator();
  CreateRandomEvents();
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
}

TEST_F(RandomEventsTest, APlagueKillsAQuarterEachTurnUntilItsTimerEnds) {
  gameTurn = 40;
  ReadyTerritory(1, 0, 200);
  ReadyTerritory(2, 1, 300);  // another seat's: never infected from 1
  PutPlague(0, 1, 4);
  // A quarter is rounded down before it is taken: 200 - 50 = 150, 150 - 37 = 113, 113 - 28 = 85.
  const int expected[] = {150, 113, 85};
  for (const int population : expected) {
    // The timer is counted down before anyone dies, so a plague put in with 4 kills on three
    // calls, with 3, 2 and 1 turns left, and ends on the fourth.
    Plague(&randomEvent[0]);
    EXPECT_EQ(ByValue(territory[1].population), population);
    EXPECT_NE(territory[1].flags & TER_FLAG_PLAGUE, 0);
  }
  EXPECT_EQ(log_.Count(E_PLAGUE, 0), 3);
  EXPECT_EQ(log_.Of(E_PLAGUE, 0)[0].b, "50");
  EXPECT_EQ(log_.Of(E_PLAGUE, 0)[0].c, "3") << "turns left";
  EXPECT_EQ(log_.Of(E_PLAGUE, 0)[0].x1, 1) << "the territory";
  Plague(&randomEvent[0]);  // the timer runs out: nobody dies
  EXPECT_EQ(ByValue(territory[1].population), 85);
  EXPECT_EQ(territory[1].flags & TER_FLAG_PLAGUE, 0);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  EXPECT_EQ(log_.Count(E_PLAGUE_DONE, 0), 1);
  EXPECT_EQ(territory[2].flags & TER_FLAG_PLAGUE, 0);
}

TEST_F(RandomEventsTest, AFinishedHospitalOrASmallColonyEndsThePlague) {
  gameTurn = 40;
  ReadyTerritory(1, 0, 200);
  PutPlague(0, 1, 6);
  tagBuilding* hospital = PlaceBuildingRecord(1, HOSPITAL, 0);
  // The hospital counts because it is paid for, switched on and has no labour left to complete.
  // The plague then ends before it kills, so the population stays at 200.
  hospital->flags = static_cast<int16_t>(BLDG_FLAG_PAID | BLDG_FLAG_ON);
  ASSERT_EQ(cntHospitals(&territory[1]), 1);
  Plague(&randomEvent[0]);
  EXPECT_EQ(ByValue(territory[1].population), 200);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);

  // Making the hospital unfinished takes the cure away, so in this second half it must be the
  // small population of 49 that ends the plague.
  hospital->laborToComplete = 10;  // unfinished: no cure
  EXPECT_EQ(cntHospitals(&territory[1]), 0);
  ReadyTerritory(1, 0, 49);
  PutPlague(0, 1, 6);
  Plague(&randomEvent[0]);
  EXPECT_EQ(ByValue(territory[1].population), 49);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
}

TEST_F(RandomEventsTest, ANewPlagueWaitsForTurnTwentySixThenStrikesARandomColony) {
  ReadyTerritory(1, 0, 200);
  StartEvent(RND_PLAGUE);
  // One turn too early the slot must stay exactly as it was: timer 0 is what marks the plague as
  // new, so it must not be counted down while it waits.
  gameTurn = 25;
  const GeneratorState before = SaveGenerator();
  Plague(&randomEvent[0]);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
  EXPECT_EQ(ByValue(randomEvent[0].type), RND_PLAGUE);
  EXPECT_EQ(ByValue(randomEvent[0].timer), 0);
  EXPECT_EQ(ByValue(territory[1].population), 200);

  gameTurn = 26;
  // Only the draw for the territory is fixed. The length of the plague is drawn after it and left
  // open, hence the range of 4 to 8 below instead of one value.
  SeedWhere([] { return MyRandom(world.numTerritories) + 1 == 1; });
  Plague(&randomEvent[0]);
  EXPECT_EQ(TerRefNumber(ByValue(randomEvent[0].t)), 1);
  EXPECT_GE(ByValue(randomEvent[0].timer), 4);
  EXPECT_LE(ByValue(randomEvent[0].timer), 8);
  // The first strike falls in the same call that picks the territory: 200 - 200 / 4 = 150.
  EXPECT_EQ(ByValue(territory[1].population), 150);

  // A new plague that draws an unowned, a sea or a small territory ends at once.
  for (const int target : {2, 4}) {
    StartEvent(RND_PLAGUE);
    // The running plague still holds slot 0, so each new one lands in slot 1, which is free again
    // after each round.
    RND_EVENT& ev = randomEvent[1];
    SeedWhere([target] { return MyRandom(world.numTerritories) + 1 == target; });
    Plague(&ev);
    EXPECT_EQ(ByValue(ev.type), 0) << target;
  }
}

TEST_F(RandomEventsTest, ACarriedPlagueKeepsTheSourceTimerPlusOneAndDoesNotSpreadThatTurn) {
  gameTurn = 40;
  ReadyTerritory(1, 0, 200);
  ReadyTerritory(2, 0, 100);
  ReadyTerritory(3, 0, 100);
  PutPlague(0, 1, 6);
  // A draw of at most 75 lets the plague spread; this is the first draw a running plague makes.
  SeedWhere([] { return MyRandom(100) <= 75; });
  Plague(&randomEvent[0]);
  EXPECT_EQ(ByValue(randomEvent[0].timer), 5);
  const RND_EVENT& carried = randomEvent[1];
  ASSERT_EQ(ByValue(carried.type), RND_PLAGUE);
  EXPECT_EQ(TerRefNumber(ByValue(carried.t)), 2) << "the first neighbour that qualifies";
  // The source has just gone from 6 to 5. The carried plague gets 5 + 1 = 6 with its sign turned,
  // and the minus sign marks it as newly carried.
  EXPECT_EQ(ByValue(carried.timer), -6);
  EXPECT_NE(territory[2].flags & TER_FLAG_PLAGUE, 0);
  ASSERT_EQ(log_.Count(E_PLAGUE_MORE, 0), 1);
  EXPECT_EQ(log_.Of(E_PLAGUE_MORE, 0)[0].a, "T1");
  EXPECT_EQ(log_.Of(E_PLAGUE_MORE, 0)[0].b, "T2");

  const GeneratorState before = SaveGenerator();
  Plague(&randomEvent[1]);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0) << "no spreading draw";
  // The sign is turned back to 6 and one turn is taken off, leaving 5, the same as the source had
  // after spreading. The strike itself happens as usual: 100 - 25 = 75.
  EXPECT_EQ(ByValue(randomEvent[1].timer), 5);
  EXPECT_EQ(ByValue(territory[2].population), 75);
  EXPECT_EQ(ByValue(randomEvent[2].type), 0);

  // Territory 2 is named by a plague slot, so the next spread from 1 passes it by: 3 is not
  // 1's neighbour, and nothing else qualifies.
  SeedWhere([] { return MyRandom(100) <= 75; });
  Plague(&randomEvent[0]);
  EXPECT_EQ(ByValue(randomEvent[2].type), 0);
}

TEST_F(RandomEventsTest, APlagueThatFindsEverySlotTakenSpreadsNowhere) {
  gameTurn = 40;
  ReadyTerritory(1, 0, 200);
  ReadyTerritory(2, 0, 100);
  PutPlague(0, 1, 6);
  // The type alone makes a slot count as taken; territory and timer stay zero.
  for (int i = 1; i < RANDOM_EVENT_SLOTS; ++i) randomEvent[i].type = RND_QUAKE;
  SeedWhere([] { return MyRandom(100) <= 75; });
  Plague(&randomEvent[0]);
  EXPECT_EQ(territory[2].flags & TER_FLAG_PLAGUE, 0) << "no slot, no plague there";
  EXPECT_EQ(log_.Count(E_PLAGUE_MORE), 0);
  for (int i = 1; i < RANDOM_EVENT_SLOTS; ++i) EXPECT_EQ(ByValue(randomEvent[i].type), RND_QUAKE);

  // Territory 2 was not marked by the failed attempt, so it still qualifies and is infected now.
  // Slot 13 is the only free one, which shows that the search goes past the taken ones.
  randomEvent[13].type = 0;  // room again: the next spread takes it
  SeedWhere([] { return MyRandom(100) <= 75; });
  Plague(&randomEvent[0]);
  EXPECT_EQ(TerRefNumber(ByValue(randomEvent[13].t)), 2);
  EXPECT_NE(territory[2].flags & TER_FLAG_PLAGUE, 0);
  EXPECT_EQ(log_.Count(E_PLAGUE_MORE, 0), 1);
}

// Timers come from saved games as any 32-bit value.
TEST_F(RandomEventsTest, TimersAtTheEndsOfTheirRangeAreServedLikeOthers) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  gameTurn = 40;
  ReadyTerritory(1, -1, 200);  // nobody's: nobody is told how many turns are left
  // The minimum has no positive counterpart in 32 bits, so turning its sign must stop at the
  // maximum. One turn is then taken off, which gives kMax - 1.
  PutPlague(0, 1, kMin);        // carried in: strikes with the largest timer there is
  Plague(&randomEvent[0]);
  EXPECT_EQ(ByValue(territory[1].population), 150);
  EXPECT_EQ(ByValue(randomEvent[0].timer), kMax - 1);

  const struct {
    int32_t timer;
    bool outage;
  } cases[] = {{kMin, false}, {-1, false}, {1, false}, {kMax, true}};
  // The outage bit is set beforehand, as for an outage already running. Timers that are negative
  // or reach 0 when counted down end it and clear the bit; kMax goes on with one turn less. Timer
  // 0 is left out because it marks a new outage, tested separately below.
  for (const auto& c : cases) {
    randomEventFlags = 1;
    RND_EVENT& ev = randomEvent[1];
    ev.type = RND_NO_SATELLITE;
    ev.timer = c.timer;
    NoSatellite(&ev);
    EXPECT_EQ(randomEventFlags & 1, c.outage ? 1 : 0) << c.timer;
    EXPECT_EQ(ByValue(ev.type), c.outage ? RND_NO_SATELLITE : 0) << c.timer;
    if (c.outage) {
      EXPECT_EQ(ByValue(ev.timer), c.timer - 1);
    }
  }
}

TEST_F(RandomEventsTest, ASatelliteOutageLastsOneTurnAndASecondOneIsDropped) {
  gameTurn = 3;
  StartEvent(RND_NO_SATELLITE);
  StartEvent(RND_NO_SATELLITE);
  // Slot 0 is served first and sets the bit; slot 1 then finds an outage running and is dropped
  // without a report. That is why the log holds one entry per seat and not two.
  CreateRandomEvents();
  EXPECT_EQ(randomEventFlags & 1, 1);
  EXPECT_EQ(ByValue(randomEvent[0].type), RND_NO_SATELLITE);
  EXPECT_EQ(ByValue(randomEvent[0].timer), 1);
  EXPECT_EQ(ByValue(randomEvent[1].type), 0) << "dropped";
  EXPECT_EQ(log_.Count(E_NO_SATELLITE), NUM_SEATS);

  // The timer goes from 1 to 0, which clears the bit and frees the slot. The end of an outage is
  // not reported, so the count stays the same.
  CreateRandomEvents();
  EXPECT_EQ(randomEventFlags & 1, 0) << "over after one turn";
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  EXPECT_EQ(log_.Count(E_NO_SATELLITE), NUM_SEATS);

  // An outage from elsewhere is running: a new one is dropped and leaves the bit set.
  randomEventFlags = 1;
  StartEvent(RND_NO_SATELLITE);
  NoSatellite(&randomEvent[0]);
  EXPECT_EQ(randomEventFlags & 1, 1);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  EXPECT_EQ(log_.Count(E_NO_SATELLITE), NUM_SEATS);
}

// Territory 3 is the only one that borders the sea (4).
TEST_F(RandomEventsTest, AFloodStrikesItsOwnTerritoryOrTheFirstCoastUpwardsFromItsDraw) {
  ReadyTerritory(1, 0, 300);
  ReadyTerritory(3, 0, 300);
  const struct {
    int named;  // 0: none
    int start;  // the drawn territory
    int struck;
  } cases[] = {{0, 1, 3}, {0, 3, 3}, {1, 3, 1}, {2, 1, 0}};
  // Without a name the search goes upwards from the draw: from 1 it passes 1 and 2 and stops at 3.
  // A named territory is struck even without a coast, as case three shows for 1. Territory 2 has
  // no owner, so nothing is reported, yet the slot is freed.
  for (const auto& c : cases) {
    log_.events.clear();
    std::memset(randomEvent, 0, sizeof randomEvent);
    ASSERT_EQ(StartCustomEvent(RND_FLOOD, c.named ? &territory[c.named] : nullptr, 0), 1);
    SeedWhere([&c] { return MyRandom(world.numTerritories) + 1 == c.start; });
    const GeneratorState before = SaveGenerator();
    Flood(&randomEvent[0]);
    EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 1) << "the start is drawn in every case";
    EXPECT_EQ(ByValue(randomEvent[0].type), 0) << c.named << " " << c.start;
    const std::vector<RecordedEvent> floods = log_.Of(E_RND_FLOOD, 0);
    ASSERT_EQ(floods.size(), c.struck != 0 ? 1u : 0u) << c.named << " " << c.start;
    if (c.struck != 0) {
      EXPECT_EQ(floods[0].a, "T" + std::to_string(c.struck));
      EXPECT_EQ(floods[0].b, "no") << "nothing built there to damage";
    }
  }

  // A planet without a coast: the flood waits in its slot for the next turn.
  FixtureWorldOptions inland;
  // Two land territories and no sea, so no start can lead to a coast.
  inland.territories = {{.owner = 0, .population = 300}, {.owner = 0, .population = 300}};
  BuildFixtureWorld(inland);
  std::memset(randomEvent, 0, sizeof randomEvent);
  StartEvent(RND_FLOOD);
  Flood(&randomEvent[0]);
  EXPECT_EQ(ByValue(randomEvent[0].type), RND_FLOOD);
  EXPECT_EQ(log_.Count(E_RND_FLOOD), 0);
}

TEST_F(RandomEventsTest, AnEarthquakeDamagesAPeopledTerritoryAndNamesTheDamage) {
  ReadyTerritory(1, 0, 300);
  PlaceBuildingRecord(1, HundredLabourType(), 0);
  StartCustomEvent(RND_QUAKE, &territory[1], 0);
  // The draws are judged against 40 percent, the chance expected for a quake. The level, 50 * 100
  // / 100 / 20 + 1 = 3, is also the index of the damage text checked below.
  SeedHits({true, false}, 40);  // one hit of 50 on 100 labour: level 3
  Earthquake(&randomEvent[0]);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  ASSERT_EQ(log_.Count(E_QUAKE, 0), 1);
  EXPECT_EQ(log_.Of(E_QUAKE, 0)[0].a, "T1");
  EXPECT_EQ(log_.Of(E_QUAKE, 0)[0].b, SZ_QUAKE_DAMAGE[3]);

  // Nobody lives in territory 2: the slot is freed without a draw or a report.
  StartCustomEvent(RND_QUAKE, &territory[2], 0);
  const GeneratorState before = SaveGenerator();
  Earthquake(&randomEvent[0]);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
  EXPECT_EQ(log_.Count(E_QUAKE), 1);
}

int TilesWithBonus(int t, int code) {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const S_TILE& tile : territory[t].settlement) n += tile.bonus == code;
  return n;
}

TEST_F(RandomEventsTest, BonusesComeAndGoByTheDrawnEntryOfTheBonusList) {
  ReadyTerritory(1, 0, 300);
  const struct {
    int type;
    int k;         // the entry drawn
    int change;    // of the tiles with that bonus
  } cases[] = {
      {RND_NEW_BONUS, 2, +1},  // an energy deposit on the first plain tile without a bonus
      {RND_NEW_BONUS, 2, +1},
      {RND_NO_BONUS, 2, -1},
      {RND_NEW_BONUS, 3, 0},  // a fertile plot needs ground this settlement lacks
      {RND_NO_BONUS, 0, 0},   // no iron deposit to lose
  };
  // The cases share one settlement and build on each other: the two deposits placed first ensure
  // that the third case has one to lose.
  for (const auto& c : cases) {
    log_.events.clear();
    // One drawn index serves two tables: whichBonus gives the code stored in the tile, and
    // SZ_RESOURCE_BONUS the name used in the report.
    const int code = whichBonus[c.k];
    const int before = TilesWithBonus(1, code);
    StartCustomEvent(c.type, &territory[1], 0);
    SeedWhere([&c] { return MyRandom(5) == c.k; });
    // Goes through the handler table by type, so the test also covers that each of the two types
    // is tied to its own handler.
    handlers[c.type](&randomEvent[0]);
    EXPECT_EQ(ByValue(randomEvent[0].type), 0);
    EXPECT_EQ(TilesWithBonus(1, code) - before, c.change) << c.type << " " << c.k;
    const int event = c.type == RND_NEW_BONUS ? E_NEW_BONUS : E_BONUS_GONE;
    // An event without effect is not reported, though its slot is freed all the same.
    ASSERT_EQ(log_.Count(event, 0), c.change != 0 ? 1 : 0) << c.type << " " << c.k;
    if (c.change != 0) {
      EXPECT_EQ(log_.Of(event, 0)[0].a, SZ_RESOURCE_BONUS[c.k]);
      EXPECT_EQ(log_.Of(event, 0)[0].b, "T1");
    }
  }
  // Where nobody lives nothing is found or lost, and nothing is drawn for it.
  StartCustomEvent(RND_NEW_BONUS, &territory[2], 0);
  const GeneratorState before = SaveGenerator();
  NewBonus(&randomEvent[0]);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
  EXPECT_EQ(TilesWithBonus(2, whichBonus[2]), 0);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);
}

TEST_F(RandomEventsTest, TerritoryEventsStrikeTheirTerritoryAndFreeTheSlot) {
  ReadyTerritory(1, 0, 1200, 95);
  SetStock(1, FOOD, 101);
  SetCredits(0, 1000);
  gameVictoryType = ALTAR_STRIFE;
  PlaceBuildingRecord(1, HOUSING3, 0)->flags = BLDG_FLAG_PAID;
  ASSERT_GT(MaxPop(&territory[1]), 1200);

  StartCustomEvent(RND_CROP_PLAGUE, &territory[1], 0);
  CropPlague(&randomEvent[0]);
  // Half of 101 rounded down is 50, the amount reported; 51 remain.
  EXPECT_EQ(Stock(1, FOOD), 51);
  EXPECT_NE(territory[1].flags & TER_FLAG_CROP_PLAGUE, 0);
  EXPECT_EQ(log_.Of(E_CROP_PLAGUE, 0).at(0).b, "50");

  StartCustomEvent(RND_HAPPY_COL, &territory[1], 0);
  HappyCol(&randomEvent[0]);
  EXPECT_EQ(Credits(0), 1000 + 120) << "a tenth of 1200";
  EXPECT_EQ(ByValue(territory[1].morale), 100);

  // The free room has to be measured before the natives arrive. The lowest draw, 1, brings 100
  // people, or fewer if the housing cannot hold them.
  const int room = MaxPop(&territory[1]) - 1200;
  StartCustomEvent(RND_NATIVE_JOIN, &territory[1], 0);
  SeedWhere([] { return MyRandom(10) + 1 == 1; });
  NativeJoin(&randomEvent[0]);
  EXPECT_EQ(ByValue(territory[1].population), 1200 + std::min(100, room));
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);

  // Under other victories natives never join; a colony below 90 morale pays nothing.
  gameVictoryType = CONQUEST;
  const int population = territory[1].population;
  StartCustomEvent(RND_NATIVE_JOIN, &territory[1], 0);
  NativeJoin(&randomEvent[0]);
  EXPECT_EQ(ByValue(territory[1].population), population);
  // One point below the limit. The credits stay at 1120, the 1000 at the start plus the 120 paid
  // earlier.
  territory[1].morale = 89;
  StartCustomEvent(RND_HAPPY_COL, &territory[1], 0);
  HappyCol(&randomEvent[0]);
  EXPECT_EQ(Credits(0), 1120);
  EXPECT_EQ(ByValue(randomEvent[0].type), 0);

  // A small colony's happiness pays at least 50.
  ReadyTerritory(2, 0, 100, 90);
  StartCustomEvent(RND_HAPPY_COL, &territory[2], 0);
  HappyCol(&randomEvent[0]);
  // A tenth of 100 would be 10, so the minimum of 50 applies: 1120 + 50 = 1170. Morale of exactly
  // 90 is enough.
  EXPECT_EQ(Credits(0), 1170);
}

// Black-market deals of seat 0 (ChCh't, scandal ability 100) in territory 1.
class ScandalTest : public RandomEventsTest {
 protected:
  // Territory 1, where the deals take place, belongs to seat 1, while 2 and 3 are the dealer's
  // own. Their morale of 5 and 70 lets a test see both a loss cut off at zero and one taken in
  // full.
  void SetUp() override {
    RandomEventsTest::SetUp();
    ReadyTerritory(1, 1, 400, 60);
    ReadyTerritory(2, 0, 300, 5);
    ReadyTerritory(3, 0, 300, 70);
  }
};

TEST_F(ScandalTest, ThePriceOfADealRaisesItsChanceOfBeingCaught) {
  // Technology (kind 2, 40 % at ability 100); 400 credits add 20.
  const struct {
    int amount;
    int draw;
    bool caught;
  } cases[] = {{0, 39, true}, {0, 40, false}, {400, 59, true}, {400, 60, false}};
  // A deal is caught when the draw is below its chance, so each pair of cases sits on either side
  // of the limit: 39 and 40 for a chance of 40, then 59 and 60 for 40 + 400 / 20 = 60.
  for (const auto& c : cases) {
    // A caught deal lowers morale, so it is put back before each case for the comparison with 60
    // to hold.
    territory[1].morale = 60;
    AddSkirLog(0, 1, 2, c.amount);
    SeedWhere([&c] { return MyRandom(100) == c.draw; });
    const int before = log_.Count(E_SKIRINEEN_PLOT, 0);
    CreateScandals();
    EXPECT_EQ(log_.Count(E_SKIRINEEN_PLOT, 0) - before, c.caught ? 1 : 0) << c.amount << " " << c.draw;
    EXPECT_EQ(ByValue(territory[1].morale) < 60, c.caught);
    EXPECT_EQ(skirLog[0][0].whoDid, -1) << "the log is emptied";
  }
}

TEST_F(ScandalTest, MoraleLossesStopAtZeroInTheTerritoryAndTheDealersOthers) {
  player[0].scandalLevel = 3;  // with a mercenary deal: level 4, losses 80 here, 50 elsewhere
  territory[1].morale = 30;
  AddSkirLog(0, 1, 3, 100);
  // The draws come in the order catch, morale loss, riot. The middle value does not matter here,
  // but leaving it out would make the riot test read the wrong draw.
  SeedWhere([] {
    if (MyRandom(100) >= 55) return false;  // caught (50 + 5)
    MyRandom(80);
    return MyRandom(100) >= 50;             // no riot
  });
  CreateScandals();
  EXPECT_EQ(ByValue(territory[1].morale), 0);
  EXPECT_EQ(ByValue(territory[2].morale), 0) << "5 less at least 50, not below 0";
  // A loss of at least 50 takes morale 70 to 20 or less.
  EXPECT_LE(ByValue(territory[3].morale), 20);
  EXPECT_GE(ByValue(territory[3].morale), 0);
  EXPECT_EQ(log_.Count(E_RIOT), 0);
}

TEST_F(ScandalTest, ARiotIsLoggedToTheOwnerAndPlayedOut) {
  AddSkirLog(0, 1, 3, 0);
  player[0].scandalLevel = 2;  // level 4: riot chance 50
  SeedWhere([] {
    if (MyRandom(100) >= 50) return false;
    MyRandom(80);
    if (MyRandom(100) >= 50) return false;
    // For 400 people the deaths come from a draw of 403 values divided by four, which gives 0 to
    // 100. Draws 400 to 402 give the highest number, 100, leaving 300 alive.
    return MyRandom(403) / 4 == 100;
  });
  CreateScandals();
  ASSERT_EQ(log_.Count(E_RIOT, 1), 1);
  EXPECT_EQ(log_.Of(E_RIOT, 1)[0].b, "100");
  EXPECT_EQ(ByValue(territory[1].population), 300);
}

TEST_F(ScandalTest, DealsOutsideThePlanetAreNeverCaught) {
  // At 5000 credits the price alone would add 250 to the chance, so on a real territory the deal
  // would be caught for certain. That nothing is even drawn shows the territory is checked first.
  for (const int where : {0, world.numTerritories + 1, 200}) AddSkirLog(0, where, 3, 5000);
  const GeneratorState before = SaveGenerator();
  CreateScandals();
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 0);
  EXPECT_EQ(log_.Count(E_SKIRINEEN_PLOT), 0);
}

// Kept outside the test because the receiver is a plain function pointer, which cannot carry
// captured state.
std::vector<std::string> debugTexts;
void CollectDebug(const char* text) { debugTexts.emplace_back(text); }

TEST_F(ScandalTest, TheLogKeepsOneDealPerTerritoryAndKindAndDropsDealsWhenFull) {
  AddSkirLog(4, 2, 2, 100);
  AddSkirLog(4, 2, 2, 900);
  AddSkirLog(4, 2, 3, 100);
  EXPECT_EQ(skirLog[4][0].amount, 100) << "the first deal stands";
  EXPECT_EQ(skirLog[4][1].whatDid, 3);
  EXPECT_EQ(skirLog[4][2].whoDid, -1);
  for (const int bad : {-1, 7}) AddSkirLog(bad, 1, 0, 0);  // no such seat: nothing, no crash
  // A kind beyond the known ones is ignored too, so the third entry stays free.
  AddSkirLog(4, 1, 1 + SKIR_DEAL_KINDS, 0);
  EXPECT_EQ(skirLog[4][2].whoDid, -1);

  debugTexts.clear();
  const DebugReceiver previous = SetDebugReceiver(&CollectDebug);
  // Two entries are already used, so the last two deals of this loop find no room, which gives the
  // two debug texts. The last entry is filled by the deal at 10 + SKIR_LOG_ENTRIES - 3.
  for (int where = 10; where < 10 + SKIR_LOG_ENTRIES; ++where) AddSkirLog(4, where, 0, 0);
  // Restored before the checks, because a failed ASSERT leaves the test at once and would keep the
  // collector installed.
  SetDebugReceiver(previous);
  EXPECT_EQ(skirLog[4][SKIR_LOG_ENTRIES - 1].whereDid, 10 + SKIR_LOG_ENTRIES - 3);
  ASSERT_EQ(debugTexts.size(), 2u);
  EXPECT_EQ(debugTexts[0], "Not enough room to Log skirineen event.");

  ClearSkirLog();
  for (const auto& log : skirLog) {
    for (const SKIR_LOG& e : log) EXPECT_EQ(e.whoDid, -1);
  }
}

}  // namespace random_events_test
