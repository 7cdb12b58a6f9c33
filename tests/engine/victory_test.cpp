// Victory, elimination and scores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "engine/economy/buildings.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/victory.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"

namespace victory_test {

// Shared by the building helpers and the one direct CreateUnit call, and not reset between tests,
// so a later test starts at whatever id the earlier ones left. No test should expect a particular
// id.
int16_t nextId = 1;

// The building made as GOVERNMENT is the one the tests later look up as CLASS_CITY_CENTER. A
// failed assertion here leaves only this helper; the calling test is marked failed but runs on.
void GiveCity(int t) { ASSERT_NE(CreateBuilding(&territory[t], GOVERNMENT, nextId++, -1), nullptr); }

// A finished shrine in t, known to its owner only.
void GiveShrine(int t) {
  ASSERT_NE(CreateBuilding(&territory[t], SHRINE, nextId++, -1), nullptr);
  const int owner = territory[t].owner;
  // One bit for each seat: owner 1 gives 1 << 1 = 2. The owner is read here, so Hold must come
  // before GiveShrine; a shrine placed on unowned land is known to nobody, and a negative owner is
  // never used as a shift count.
  territory[t].shrineDetected = owner >= 0 ? 1 << owner : 0;
}

// FindBuilding gives an index, and 0 is a valid one, so only a negative result means the class is
// absent.
bool HasClass(int t, int buildingClass) { return FindBuilding(&territory[t], buildingClass, 0) >= 0; }

// Call it after Start: the scenario puts its own goals over the ones a test has set, as scenario
// 14 does with its shrine and turn targets.
void PlayScenario(int number) {
  CampaignGameNumber = number;
  ASSERT_EQ(ApplyCampaignFeatures(1), 1);
}

// Seven land territories and a sea; `seats` seats play, seat 0 is the local human.
class VictoryTest : public ::testing::Test {
 protected:
  // The world is built before the seats are filled, and InitVictory runs last because it needs the
  // victory type. A test that changes citiesToWin afterwards calls InitVictory again. Some tests
  // call Start several times to get a fresh world for each case.
  void Start(int seats, int victoryType) {
    FixtureWorldOptions options;
    options.landCount = 7;
    BuildFixtureWorld(options);
    SeatPlayers(seats);
    localHumanPlayer = 0;
    gameVictoryType = static_cast<int8_t>(victoryType);
    InitVictory(1);
  }
  // Seat owner holds territories first..last, each with 100 people.
  void Hold(int owner, int first, int last) {
    for (int t = first; t <= last; ++t) ReadyTerritory(t, owner, 100);
  }
  // Two seats race for City Centers: seat 0 holds 1..seat0Last, seat 1 the rest up to
  // seat1Last, each with a City Center.
  void CityRace(int target, int seat0Last, int seat1Last) {
    // CityRace(3, 3, 7) gives seat 0 territories 1 to 3 and seat 1 territories 4 to 7, so three
    // City Centers stand against four. The land must be held before the cities are placed, and
    // seat1Last can be at most 7, the number of land territories.
    Start(2, MANIFEST_DESTINY);
    citiesToWin = target;
    InitVictory(1);
    Hold(0, 1, seat0Last);
    Hold(1, seat0Last + 1, seat1Last);
    for (int t = 1; t <= seat1Last; ++t) GiveCity(t);
  }
  // Two seats under Altar Strife: seat 0 holds 1..seat0Last, seat 1 the next two.
  void ShrineRace(int target, int turns, int seat0Last) {
    // Only land is handed out; each test places the shrines it needs. With seven land territories
    // and two of them for seat 1, seat0Last can be at most 5.
    Start(2, ALTAR_STRIFE);
    numShrinesToWin = target;
    numTurnsToWin = turns;
    Hold(0, 1, seat0Last);
    Hold(1, seat0Last + 1, seat0Last + 2);
  }
  // A new fixture object is made for each test, so the events start empty. Start does not clear
  // them itself; tests whose setup would disturb the counts clear them by hand.
  EventRecorder log_;
};

// Seat 0 has 3 cities and seat 1 has 4, with a target of 3. Seat 0 is looked at first, so its
// smaller count still completes, and both seats end up marked.
TEST_F(VictoryTest, CityCentersTieRaisesTheTarget) {
  CityRace(3, 3, 7);

  VictoryDeterminationPhase();
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 1);
  EXPECT_EQ(ByValue(completedVictoryConditions[1]), 1);
  EXPECT_EQ(numWinners, 0) << "a condition wins only at the second check";

  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 2);
  EXPECT_EQ(ByValue(winners[0]), 1);
  EXPECT_EQ(ByValue(winners[1]), 1);
  EXPECT_EQ(gameWon, 0) << "a tie goes on";
  // The new target of 5 is above the larger holding of 4, so the next check finds no seat that
  // reaches it.
  EXPECT_EQ(curCitiesToWin, 5);
  ASSERT_EQ(log_.Count(E_TIE), 1);
  const RecordedEvent tie = log_.Of(E_TIE)[0];
  EXPECT_EQ(tie.seat, 0);
  EXPECT_EQ(tie.a, std::string(raceNames[0]) + ", " + raceNames[1]);
  EXPECT_EQ(tie.b, "5");

  // Nobody reaches the new target: the marks go.
  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 0);
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 0);
  EXPECT_EQ(ByValue(completedVictoryConditions[1]), 0);
}

// The tie's setup turned round: seat 0 has 4 cities and seat 1 has 3. Both reach the target of 3,
// but seat 1 is compared with the higher count already found and stays unmarked, so there is one
// winner and no tie.
TEST_F(VictoryTest, ALowerCountAfterAHigherOneDoesNotComplete) {
  CityRace(3, 4, 7);
  VictoryDeterminationPhase();
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 1);
  EXPECT_EQ(ByValue(completedVictoryConditions[1]), 0) << "3 is below seat 0's 4";

  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 1);
  EXPECT_EQ(gameWon, 1);
  EXPECT_EQ(log_.Count(E_WE_WON, 0), 1);
}

TEST_F(VictoryTest, LocalPlayerHearsWhoWonTheCities) {
  CityRace(2, 1, 4);
  VictoryDeterminationPhase();
  VictoryDeterminationPhase();
  EXPECT_EQ(gameWon, 1);
  ASSERT_EQ(log_.Count(E_WE_LOSE_CITIES), 1);
  EXPECT_EQ(log_.Of(E_WE_LOSE_CITIES)[0].a, raceNames[1]);
  // The text carries the target of 2, not the three City Centers that seat 1 holds in territories
  // 2 to 4.
  EXPECT_EQ(log_.Of(E_WE_LOSE_CITIES)[0].b, "2");
  EXPECT_EQ(log_.Count(E_WE_WON), 0);
}

TEST_F(VictoryTest, AltarStrifeAnnouncesCompletesAndWinsOverThreeChecks) {
  ShrineRace(2, 3, 2);
  GiveShrine(1);
  GiveShrine(2);

  VictoryDeterminationPhase();
  EXPECT_EQ(shrineTurns[0], 1);
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 0);
  EXPECT_EQ(log_.Count(E_WE_ACHIEVE_SHRINES, 0), 1);

  VictoryDeterminationPhase();
  EXPECT_EQ(shrineTurns[0], 2);
  // With three turns to win, the condition completes when the count reaches 2, one short of the
  // target. The win itself takes one more check, so it falls on the third turn of holding.
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 1);
  EXPECT_EQ(numWinners, 0);
  EXPECT_EQ(gameWon, 0);

  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 1);
  EXPECT_EQ(gameWon, 1);
  EXPECT_EQ(log_.Count(E_WE_WON_SHRINES, 0), 1);

  // Once decided, the phase does nothing more.
  VictoryDeterminationPhase();
  // The number of winners belongs to a single check and is back at 0 after the next one, while
  // gameWon stays set. Whoever wants the winners' count must read it right after the deciding
  // check.
  EXPECT_EQ(numWinners, 0);
  EXPECT_EQ(gameWon, 1);
}

TEST_F(VictoryTest, ShrineCountsFromAFileStayInRange) {
  // A target of no turns at all (however far below zero a file puts it) completes at the first
  // check; a damaged count far below zero is counted on, never wrapped.
  const struct {
    // Taking one from INT32_MIN overflows a signed 32-bit value, so a comparison of the "target
    // minus one" kind has to be made in a wider type or in another form.
    int32_t turnsToWin;
    int32_t heldBefore;
    int16_t completedAfterOne;
  } cases[] = {
      {INT32_MIN, 0, 1},
      {-5, 0, 1},
      {3, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    ShrineRace(1, c.turnsToWin, 1);
    GiveShrine(1);
    // Set after ShrineRace, because Start runs InitVictory and rebuilds the world, and the value
    // must still be there when the check counts it on.
    shrineTurns[0] = c.heldBefore;
    VictoryDeterminationPhase();
    EXPECT_EQ(ByValue(completedVictoryConditions[0]), c.completedAfterOne) << c.turnsToWin;
    if (c.completedAfterOne != 0) {
      VictoryDeterminationPhase();
      EXPECT_EQ(ByValue(winners[0]), 1) << c.turnsToWin;
    } else {
      // INT32_MIN becomes INT32_MIN + 1: the count rises by one as usual and comes nowhere near
      // completing a target of 3.
      EXPECT_EQ(shrineTurns[0], c.heldBefore + 1);
    }
  }
}

// Seat 1 needs 4 turns. The first check announces the holding, the second reports 4 - 2 = 2 turns
// left, and the third brings the count to 3, which completes the condition without a message.
TEST_F(VictoryTest, AnotherSeatsHoldingIsCountedDownToTheLocalPlayer) {
  ShrineRace(1, 4, 1);
  GiveShrine(2);
  VictoryDeterminationPhase();
  ASSERT_EQ(log_.Count(E_OPP_ACHIEVE_SHRINES, 0), 1);
  EXPECT_EQ(log_.Of(E_OPP_ACHIEVE_SHRINES)[0].a, raceNames[1]);
  VictoryDeterminationPhase();
  ASSERT_EQ(log_.Count(E_OTHER_VICTORY_IMMINENT, 0), 1);
  EXPECT_EQ(log_.Of(E_OTHER_VICTORY_IMMINENT)[0].a, raceNames[1]);
  EXPECT_EQ(log_.Of(E_OTHER_VICTORY_IMMINENT)[0].b, "2 turns");
  VictoryDeterminationPhase();
  EXPECT_EQ(ByValue(completedVictoryConditions[1]), 1);
  EXPECT_EQ(log_.Count(E_OTHER_VICTORY_IMMINENT), 1) << "the completing turn says nothing";
}

// With 5 turns needed, the second check reports 2 held and 5 - 2 = 3 to go, the third 3 held and 2
// to go. The first check sends no such event, which is why there are two and not three.
TEST_F(VictoryTest, OwnHoldingNamesTurnsHeldAndStillNeeded) {
  ShrineRace(1, 5, 1);
  GiveShrine(1);
  VictoryDeterminationPhase();
  VictoryDeterminationPhase();
  VictoryDeterminationPhase();
  const auto imminent = log_.Of(E_SHRINE_VICTORY_IMMINENT, 0);
  ASSERT_EQ(imminent.size(), 2u);
  EXPECT_EQ(imminent[0].a, "2 turns");
  EXPECT_EQ(imminent[0].b, "3 turns");
  EXPECT_EQ(imminent[1].a, "3 turns");
  EXPECT_EQ(imminent[1].b, "2 turns");
  // A holding broken resets the count.
  territory[1].owner = OWNER_NONE;
  // Seat 0 has just lost its only territory. Without other land the check would eliminate it, and
  // the test would no longer show a broken holding resetting the count.
  Hold(0, 4, 4);
  VictoryDeterminationPhase();
  EXPECT_EQ(shrineTurns[0], 0);
}

TEST_F(VictoryTest, VictoryPactPartnersCountDetectedShrines) {
  Start(3, ALTAR_STRIFE);
  Hold(0, 1, 2);
  Hold(1, 3, 3);
  Hold(2, 4, 4);
  GiveShrine(1);
  GiveShrine(2);
  // Clears the bit GiveShrine set for the owner, which leaves a shrine that stands on the map but
  // counts for no seat.
  territory[2].shrineDetected = 0;  // its owner has not found it
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_VICTORY), 1);
  // Drops whatever making the pact recorded, so that the counts below concern CountCities alone.
  log_.events.clear();

  CountCities();
  EXPECT_EQ(shrines[0], 1);
  EXPECT_EQ(shrines[1], 1) << "the partner counts the owner's shrine";
  EXPECT_EQ(shrines[2], 0);
  EXPECT_EQ(totalShrinesOnWorld, 2) << "the undetected shrine stands all the same";
  // The first count widens the mask from seat 0's bit to all bits. That full mask keeps a second
  // count from announcing the shrine again; the undetected shrine keeps its 0 and is announced to
  // nobody.
  EXPECT_EQ(ByValue(territory[1].shrineDetected), 0xFF);
  EXPECT_EQ(ByValue(territory[2].shrineDetected), 0);
  ASSERT_EQ(log_.Count(E_FRIEND_SHRINE), 1);
  ASSERT_EQ(log_.Count(E_ENEMY_SHRINE), 1);
  const RecordedEvent friendly = log_.Of(E_FRIEND_SHRINE)[0];
  EXPECT_EQ(friendly.seat, 1);
  EXPECT_EQ(friendly.a, raceNames[0]);
  EXPECT_EQ(friendly.b, "T1");
  EXPECT_EQ(friendly.x1, 0);
  EXPECT_EQ(log_.Of(E_ENEMY_SHRINE)[0].seat, 2);

  // Known to all now: no second announcement.
  CountCities();
  EXPECT_EQ(log_.Count(E_FRIEND_SHRINE) + log_.Count(E_ENEMY_SHRINE), 2);
}

// Two shrines stand in the whole world and the target is 3, so no seat can reach it. Each of the
// three seats in play is told once, with the target as the text, and the game is not decided by
// it.
TEST_F(VictoryTest, TooFewShrinesLeftEndsTheRace) {
  Start(3, ALTAR_STRIFE);
  numShrinesToWin = 3;
  numTurnsToWin = 2;
  Hold(0, 1, 1);
  Hold(1, 2, 2);
  Hold(2, 3, 3);
  GiveShrine(1);
  GiveShrine(2);
  VictoryDeterminationPhase();
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(log_.Count(E_SHRINE_LOSS, s), 1) << s;
    EXPECT_EQ(log_.Of(E_SHRINE_LOSS, s)[0].a, "3");
  }
  EXPECT_EQ(log_.Count(E_SHRINE_LOSS), 3) << "empty seats hear nothing";
  EXPECT_EQ(gameWon, 0);
}

TEST_F(VictoryTest, ASeatWithUnitsButNoLandIsEliminated) {
  Start(3, CONQUEST);
  Hold(0, 1, 2);
  Hold(1, 3, 4);
  // The fixture has seven land territories, numbered from 1, so 8 is the sea. The next assertion
  // guards that assumption.
  const int sea = 8;
  ASSERT_TRUE(IsRealTerritory(territory[sea]));
  ASSERT_NE(CreateUnit(&territory[sea], 2, SHIP_TRANSPORT, nextId++), nullptr);
  VictoryDeterminationPhase();
  EXPECT_EQ(ByValue(player[2].controller), CONTROLLER_EMPTY);
  // Type 0 marks a free army record, whose owner field may still hold an old seat, so the owner
  // counts only for records in use.
  for (const tagArmy& a : armies) EXPECT_TRUE(a.type == 0 || a.owner != 2);
  ASSERT_EQ(log_.Count(E_OPP_CRUSHED, 0), 1);
  EXPECT_EQ(log_.Of(E_OPP_CRUSHED)[0].a, raceNames[2]);
  EXPECT_EQ(log_.Of(E_OPP_CRUSHED)[0].x1, 2);
  EXPECT_EQ(gameWon, 0) << "two seats are left";

  // Then seat 1 loses its land: seat 0 stands alone and wins.
  territory[3].owner = OWNER_NONE;
  territory[4].owner = OWNER_NONE;
  VictoryDeterminationPhase();
  // Being the last seat left wins in the same check that eliminates the other one; there is no
  // wait for a second check as with a completed condition.
  EXPECT_EQ(numWinners, 1);
  EXPECT_EQ(gameWon, 1);
  EXPECT_EQ(log_.Count(E_WE_WON, 0), 1);
}

TEST_F(VictoryTest, EliminationKeepsShrinesAndEmptiesTheLand) {
  Start(3, CONQUEST);
  Hold(0, 1, 1);
  Hold(1, 2, 3);
  GiveShrine(2);
  // Territory 2 now has both a shrine and a City Center, so the test can tell a selective removal
  // from one that empties the whole territory.
  GiveCity(2);
  GiveCity(3);
  KillOffPlayer(1);
  EXPECT_EQ(ByValue(player[1].controller), CONTROLLER_EMPTY);
  EXPECT_EQ(log_.Count(E_OPP_CRUSHED), 1);
  for (const int t : {2, 3}) {
    EXPECT_EQ(ByValue(territory[t].owner), OWNER_NONE) << t;
    EXPECT_EQ(ByValue(territory[t].population), 0) << t;
    EXPECT_FALSE(HasClass(t, CLASS_CITY_CENTER)) << t;
  }
  EXPECT_TRUE(HasClass(2, CLASS_SHRINE));
  // A seat nobody plays is left alone.
  log_.events.clear();
  // Seat 1 has already been emptied and seat 5 was never filled; both calls must return without
  // recording anything, so a second elimination of the same seat does no harm.
  KillOffPlayer(1);
  KillOffPlayer(5);
  EXPECT_TRUE(log_.events.empty());
}

TEST_F(VictoryTest, AnEliminatedSeatGivesBackItsJobsForcesAndWars) {
  Start(3, CONQUEST);
  Hold(0, 1, 1);
  Hold(1, 2, 2);
  Hold(2, 3, 3);
  // Two computer seats at war with each other, each with standing requests and a force.
  for (const int p : {1, 2}) {
    player[p].controller = CONTROLLER_FIRST_COMPUTER;
    // Three stockpile requests and one task force request for each seat, so both seats have
    // records to give back or to keep.
    for (const int m : {FOOD, WOOD, IRON}) ASSERT_NE(SpawnStockpileJob(p, ECONOMIC_MIN, 10, m, 0), nullptr);
    ASSERT_NE(SpawnTaskforceJob(p, WAR_MIN, 20, 0, 0), nullptr);
    TASK_FORCE tf{};
    tf.goal = LAND_ATTACK_TF;
    tf.owner = static_cast<int16_t>(p);
    // 3 - p names the other of seats 1 and 2. The war mask below uses the same trick: seat 1 gets
    // bit 2 (value 4) and seat 2 gets bit 1 (value 2).
    tf.enemy = static_cast<int16_t>(3 - p);
    taskForce[p][0] = tf;
    atWarWith[p] = 1 << (3 - p);
  }
  const int survivorJobs = CountJobs(2);
  // Shows that no other seat has records in the pool. Only then does a pool total equal to the
  // survivor's jobs prove that all of seat 1's were returned.
  ASSERT_EQ(JobsInUse(), CountJobs(1) + survivorJobs);

  // Seat 1 loses its only territory and leaves the game at the victory check.
  Hold(2, 2, 2);
  VictoryDeterminationPhase();
  ASSERT_EQ(ByValue(player[1].controller), CONTROLLER_EMPTY);
  EXPECT_EQ(CountJobs(1), 0);
  EXPECT_EQ(JobsInUse(), survivorJobs) << "the seat's records are back in the pool";
  for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
    EXPECT_EQ(ByValue(taskForce[1][slot].goal), NO_TF_GOAL) << slot;
  }
  EXPECT_EQ(ByValue(atWarWith[1]), 0);
  // The survivor's own records stay: it ends its war against the seat in its own turn.
  EXPECT_EQ(CountJobs(2), survivorJobs);
  EXPECT_EQ(ByValue(taskForce[2][0].goal), LAND_ATTACK_TF);
  EXPECT_EQ(ByValue(atWarWith[2]), 1 << 1);
}

TEST_F(VictoryTest, TheLastHumanOfANetworkGamePlaysOnAlone) {
  Start(3, CONQUEST);
  Hold(0, 1, 1);
  Hold(1, 2, 2);
  Hold(2, 3, 3);
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  netGameStarted = 1;
  netType = 1;
  localHumanPlayer = 0;
  gameMaster = 1;
  // Calls the clean-up itself, not the victory check, so only the effects on the network state are
  // seen. Seat 0 is then the one human left beside the computer in seat 2.
  KillPlayersStuff(1);
  EXPECT_EQ(netGameStarted, 0);
  EXPECT_EQ(netType, 0);
  EXPECT_EQ(gameMaster, 0);
  EXPECT_EQ(ByValue(player[2].turnFinished), 1) << "the computer's turn is ended";
  EXPECT_EQ(ByValue(player[0].turnFinished), 0);

  // With two humans left the network game goes on.
  Start(4, CONQUEST);
  for (int s = 0; s < 4; ++s) Hold(s, s + 1, s + 1);
  netGameStarted = 1;
  netType = 1;
  gameMaster = 1;
  KillPlayersStuff(3);
  EXPECT_EQ(netGameStarted, 1);
  EXPECT_EQ(gameMaster, 1);
}

// Seats 1 and 2 never make a pact with each other; a pact with seat 0 is enough for each of them.
TEST_F(VictoryTest, AllSeatsInVictoryPactsWithTheFirstWinTogether) {
  Start(3, CONQUEST);
  Hold(0, 1, 1);
  Hold(1, 2, 2);
  Hold(2, 3, 3);
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_VICTORY), 1);
  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 0) << "seat 2 is outside the pacts";
  ASSERT_EQ(MakePact(0, 2, ALLIANCE_VICTORY), 1);
  VictoryDeterminationPhase();
  // An alliance counts as one winner although three seats are marked. In a tie, by contrast,
  // numWinners is 2. Code that reads the result must use the marks to learn who won.
  EXPECT_EQ(numWinners, 1);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(ByValue(winners[s]), 1) << s;
  EXPECT_EQ(gameWon, 1);
  EXPECT_EQ(log_.Count(E_ALLIANCE_WON, 0), 1);
}

TEST_F(VictoryTest, TheAllianceWinAsksEachSeatsOwnPactWithTheFirst) {
  // The pact each seat holds toward the first seat decides; the two sides differ only while a
  // backstab is undiscovered.
  const struct {
    int backstabber;
    int victim;
    bool allWin;
  } cases[] = {
      {1, 0, false},  // seat 1 no longer holds its pact with the first seat
      {0, 1, true},   // seat 1 still holds its pact with the first seat
  };
  for (const auto& c : cases) {
    Start(2, CONQUEST);
    Hold(0, 1, 1);
    Hold(1, 2, 2);
    ASSERT_EQ(MakePact(0, 1, ALLIANCE_VICTORY), 1);
    // Breaks only the backstabber's side of the pact. The check asks seat 1 about seat 0, so a
    // backstab by seat 1 blocks the shared win, while one by seat 0 leaves it standing.
    ASSERT_EQ(Backstab(c.backstabber, c.victim, ALLIANCE_VICTORY), 1);
    VictoryDeterminationPhase();
    EXPECT_EQ(numWinners, c.allWin ? 1 : 0) << c.backstabber;
    EXPECT_EQ(gameWon, c.allWin ? 1 : 0) << c.backstabber;
  }
}

TEST_F(VictoryTest, AWinnersVictoryPartnerWinsWithIt) {
  Start(3, MANIFEST_DESTINY);
  citiesToWin = 1;
  // Start ran InitVictory before citiesToWin was set to 1, so it is run again for the new target.
  InitVictory(1);
  Hold(0, 1, 1);
  Hold(1, 2, 2);
  Hold(2, 3, 3);
  GiveCity(2);
  ASSERT_EQ(MakePact(1, 0, ALLIANCE_VICTORY), 1);
  VictoryDeterminationPhase();
  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 1);
  EXPECT_EQ(ByValue(winners[1]), 1);
  EXPECT_EQ(ByValue(winners[0]), 1) << "seat 1's partner";
  EXPECT_EQ(ByValue(winners[2]), 0);
  EXPECT_EQ(log_.Count(E_WE_WON, 0), 1);
}

TEST_F(VictoryTest, ScenarioFourteenCompletesAtTheFirstCheckAndEndsAtItsTimeLimit) {
  Start(2, ALTAR_STRIFE);
  player[1].controller = CONTROLLER_FIRST_COMPUTER;
  PlayScenario(14);
  ASSERT_EQ(numShrinesToWin, 3);
  ASSERT_EQ(numTurnsToWin, 0);
  Hold(0, 1, 3);
  Hold(1, 4, 7);
  for (int t = 1; t <= 3; ++t) GiveShrine(t);
  for (int t = 4; t <= 6; ++t) GiveShrine(t);
  gameTurn = 10;
  VictoryDeterminationPhase();
  // The scenario asks for zero turns of holding, so three shrines complete at once. Seat 1 holds
  // three as well, but it is a computer seat and stays unmarked.
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 1);
  EXPECT_EQ(ByValue(completedVictoryConditions[1]), 0) << "computers cannot win here";

  // Turn 40 comes before the win.
  InitVictory(1);
  gameTurn = 40;
  VictoryDeterminationPhase();
  EXPECT_EQ(log_.Count(E_HUMAN_TIME_LIMIT, 0), 1);
  EXPECT_EQ(ByValue(player[0].controller), CONTROLLER_EMPTY);
  EXPECT_EQ(ByValue(territory[1].owner), OWNER_NONE);
  // Seat 0 had its three shrines when this check began and would have completed again; the limit
  // took it out of the game first, so no mark is set.
  EXPECT_EQ(ByValue(completedVictoryConditions[0]), 0);
}

TEST_F(VictoryTest, TheTimeLimitFallsOnTheCampaignSeat) {
  // The time limit is the campaign seat's: in a network game the game master's, on every
  // machine alike.
  Start(2, CONQUEST);
  PlayScenario(35);
  netType = 1;
  gameMaster = 1;
  // The local seat and the game master differ on purpose. If the limit followed the local player,
  // seat 0 would be emptied here and machines in the same game would disagree.
  localHumanPlayer = 0;
  Hold(0, 1, 2);
  Hold(1, 3, 4);
  gameTurn = 45;
  VictoryDeterminationPhase();
  EXPECT_EQ(ByValue(player[1].controller), CONTROLLER_EMPTY);
  EXPECT_NE(ByValue(player[0].controller), CONTROLLER_EMPTY);
  EXPECT_EQ(log_.Count(E_TARTH_TIME_LIMIT, 1), 1);
}

TEST_F(VictoryTest, ChangedShrineGoalAnnouncedOnceThenWonByClearingThePlanet) {
  Start(2, ALTAR_STRIFE);
  PlayScenario(36);
  Hold(0, 1, 3);
  Hold(1, 4, 5);
  for (int t = 1; t <= 3; ++t) GiveShrine(t);
  GiveCity(4);
  // Six checks in a row, so that an announcement repeated at each check would show up in the
  // count, and a holding of three shrines would have time to win if it still could.
  for (int check = 0; check < 6; ++check) VictoryDeterminationPhase();
  EXPECT_EQ(log_.Count(E_TARTH_CHANGE_CONDITIONS, 0), 1);
  EXPECT_EQ(IsTarthSpecialActivated(), 1);
  EXPECT_EQ(gameWon, 0) << "the shrines no longer win";

  // Every shrine gone and no other seat with a City Center: the campaign seat wins alone.
  for (int t = 1; t <= 3; ++t) {
    const int where = FindBuilding(&territory[t], CLASS_SHRINE, 0);
    ASSERT_GE(where, 0);
    _DeleteBuilding(&territory[t], where);
  }
  // The shrines alone are not enough: seat 1's City Center has to go too before the changed goal
  // is met. The win then comes at the very next check.
  _DeleteBuilding(&territory[4], FindBuilding(&territory[4], CLASS_CITY_CENTER, 0));
  VictoryDeterminationPhase();
  EXPECT_EQ(numWinners, 1);
  EXPECT_EQ(ByValue(winners[0]), 1);
  EXPECT_EQ(ByValue(winners[1]), 0);
  EXPECT_EQ(gameWon, 1);
  EXPECT_EQ(log_.Count(E_WE_WON, 0), 1) << "the changed goal's win is not a shrine win";
}

// --- scores -----------------------------------------------------------------------------------

class ScoreTest : public VictoryTest {
 protected:
  // Brings both seats to a raw score of exactly 496: no known technology, no people, no stock but
  // 496 of material 1, and turn 0. The people that Hold brings are removed again, since they would
  // add to the score.
  void SetUp() override {
    Start(2, CONQUEST);
    for (TECH& tech : technology) tech.whoKnows = 0;
    Hold(0, 1, 1);
    Hold(1, 2, 2);
    for (const int t : {1, 2}) {
      territory[t].population = 0;
      for (int m = 0; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 0);
    }
    SetStock(1, 1, 496);
    SetStock(2, 1, 496);
    gameTurn = 0;
  }
  static uint32_t Score(int seat) { return ScoreArray[seat].iScore; }
};

// An even match of two seats gives 496 x 1.4 = 694.4, stored as 694. Best ability takes 0.8 of
// that, 555.52, which is cut to 555 and not rounded up; fast production takes half, 347.2. Skills
// 0 and 4 give 1.75 and 0.7 times the even value: 1215.2 and 486.08.
TEST_F(ScoreTest, FactorsOfSeatsSkillsAndOptions) {
  const struct {
    int skill0, skill1, ability, fast;
    uint32_t score0, score1;
  } cases[] = {
      {2, 2, STANDARD_ABILITY, 0, 694, 694},
      {2, 2, BEST_ABILITY, 0, 555, 555},
      {2, 2, STANDARD_ABILITY, 1, 347, 347},
      {0, 4, STANDARD_ABILITY, 0, 1215, 486},
      {9, 2, STANDARD_ABILITY, 0, 694, 694},  // a level no game offers counts as standard
  };
  for (const auto& c : cases) {
    chSkillLevel[0] = static_cast<int8_t>(c.skill0);
    chSkillLevel[1] = static_cast<int8_t>(c.skill1);
    abilityType = c.ability;
    fastProduction = c.fast;
    EXPECT_EQ(CalculatePlayersScores(), 1);
    EXPECT_EQ(Score(0), c.score0) << c.skill0 << " " << c.skill1 << " " << c.ability << c.fast;
    EXPECT_EQ(Score(1), c.score1) << c.skill0 << " " << c.skill1 << " " << c.ability << c.fast;
  }
}

TEST_F(ScoreTest, WhatRaisesAndLowersTheRawScore) {
  chSkillLevel[0] = 2;
  chSkillLevel[1] = 2;
  numPlayers = 1;  // factors 1 and 1: the score is the raw value
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), 496u);

  territory[1].population = 250;  // 20 + 2
  cities[0] = 1;
  shrines[0] = 2;  // 150
  technology[3].whoKnows = 1;
  // The level is read from the technology table, so the expected sum, 538 + 10 * level, follows
  // the data if the table changes.
  const int level = technology[3].level;
  gameTurn = 10;  // -30
  ScoreArray[0].chNumDestroyedShrines = 1;  // -100
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), static_cast<uint32_t>(496 + 22 + 150 + 10 * level - 30 - 100));

  // At 3 points a turn, 1000 turns cost 3000, far more than the rest adds up to. The score is
  // unsigned, so a negative raw value has to be stopped at 0 before it is stored.
  gameTurn = 1000;
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), 0u) << "a raw below zero scores nothing";

  // Back at turn 0 the raw value is well above zero again, so the 0 expected below can come only
  // from the cheating flag.
  gameTurn = 0;
  player[0].fHasCheated = 1;
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), 0u);
}

TEST_F(ScoreTest, VictoryBonusIsSharedAndNeedsACountedWinner) {
  chSkillLevel[0] = 2;
  chSkillLevel[1] = 2;
  numPlayers = 1;
  winners[0] = 1;
  // Two counted winners get 250 each from a bonus of 500. The bonus needs both the seat's own mark
  // and a count above zero, which also keeps the sharing from dividing by zero.
  numWinners = 2;
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), 496u + 250u);
  // Scenario 7's last seat: marked, but not counted until its goal is met.
  numWinners = 0;
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), 496u);
}

// Material 1 counts one point a unit, so seven full stocks of it alone make about 15 billion, over
// three times what a 32-bit score can hold. The sum needs a wider type and must be capped when
// stored.
TEST_F(ScoreTest, AHugeEmpireSaturatesInsteadOfWrapping) {
  chSkillLevel[0] = 4;
  chSkillLevel[1] = 0;
  for (int t = 1; t <= 7; ++t) {
    ReadyTerritory(t, 0, 0);
    for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, INT32_MAX);
  }
  CalculatePlayersScores();
  EXPECT_EQ(Score(0), UINT32_MAX);
}

TEST_F(ScoreTest, SeatCountsNoGameHasScoreNobody) {
  for (const int seats : {0, -3, 8}) {
    // The 77 is a marker: finding it unchanged shows that the score was neither computed nor set
    // to zero. A count of 8 lies beyond the seven seats, so looping over it would run past the
    // seat arrays.
    ScoreArray[0].iScore = 77;
    numPlayers = seats;
    EXPECT_EQ(CalculatePlayersScores(), 1);
    EXPECT_EQ(Score(0), 77u) << seats;
  }
}

}  // namespace victory_test
