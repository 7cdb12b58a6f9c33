/*
 * Stages small worlds, runs the combat phase on them and checks what is left: the battle records,
 * the fate of units, people and buildings, and the events each seat receives. A test places its
 * pieces first, then runs CombatResolutionPhase (or DoCombat for one territory), and only
 * afterwards reads the results. Rounds are watched through the global g_battleRoundHook, so code
 * that sets it has to put it back. The warriors and buildings of a kept BATTLE stay readable after
 * the fight although their units may be gone, and the replay tests fight those records again and
 * compare round digests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/missions.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "support/battle_builder.h"
#include "support/combat_view_recorder.h"
#include "support/event_recorder.h"
#include "support/fight_log.h"
#include "support/game_state_reset.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace combat_phase_test {

// The default battle world: seat 1's land, seat 0's settlement of 1000 people, nobody's land.
constexpr int kAttackersHome = 1;
// Territories are numbered from 1 in the order of the list given to BuildBattleWorld, so another
// list gives this number another meaning: in the test of two invaders meeting, territory 2 is the
// empty land between them.
constexpr int kSettlement = 2;
constexpr int kWild = 3;

int Population(int t) { return territory[t].population; }
// Adding the flags gives the number of kept records as long as each flag is 0 or 1. This is not
// the same as numBattles, which returns to 0 once the last record has been used.
int KeptBattles() {
  int n = 0;
  for (const uint8_t kept : g_battleKept) n += kept;
  return n;
}

// The round digests of a replay of record index.
std::vector<BattleRoundDigest> ReplayDigests(int index) {
  // The index must name a record that holds a battle; nothing here checks it.
  std::vector<BattleRoundDigest> rounds;
  // The hook already in place is set aside and not called, so a replay adds nothing to another
  // listener's rounds. It must come back before the return, because the temporary hook refers to
  // the local vector.
  auto previous = g_battleRoundHook;
  g_battleRoundHook = [&](const BattleRoundDigest& d) { rounds.push_back(d); };
  ReplayBattle(&g_aBattles[index]);
  g_battleRoundHook = previous;
  return rounds;
}

// The first round where two runs part, or -1 when they agree throughout.
int FirstDifferentRound(const std::vector<BattleRoundDigest>& a,
                        const std::vector<BattleRoundDigest>& b) {
  // Only the rounds both runs have can be compared. The result is a position in the vectors
  // counted from 0, not a digest's round number.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (!(a[i] == b[i])) return static_cast<int>(i);
  }
  // One run being a prefix of the other still counts as a difference: with 5 and 7 rounds and the
  // first 5 equal, the answer is 5. Two empty runs agree and give -1, so callers first make sure
  // that there were rounds at all.
  return a.size() == b.size() ? -1 : static_cast<int>(n);
}

// Gives each test the default world. A test that needs another map builds it over this one, and
// the plain TEST cases build their own from the start.
class CombatPhaseTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildBattleWorld(); }
};

// --- which battles take place ----------------------------------------------------------------

TEST(CombatBounce, SeatsUnderNonAggressionGoHomeAndAreToldOnce) {
  // Seat 0's land, nobody's land between, seat 1's land; seat 2 has a unit in the middle too.
  BuildBattleWorld({{.terrain = 1, .owner = 0, .population = 100},
                    {.terrain = 1},
                    {.terrain = 1, .owner = 1, .population = 100}},
                   3);
  // The pact has to stand before the phase runs, since it is all that turns this meeting into a
  // bounce; the same map without it gives a battle further down.
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_NON_AGGRESSION), 1);
  // The territory in .from is where a bounced unit is expected again, so units 20 and 22 belong
  // back in 1, and units 21 and 23 in 3.
  PlaceInvader(2, {.type = INFANTRY1, .owner = 0, .gid = 20, .from = 1});
  PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 21, .from = 3});
  PlaceInvader(2, {.type = INFANTRY1, .owner = 0, .gid = 22, .from = 1});
  PlaceInvader(2, {.type = INFANTRY2, .owner = 1, .gid = 23, .from = 3});
  EventRecorder events;
  CombatResolutionPhase();
  // Each seat has two units here but gets one report. The total of 2 also shows that no third seat
  // was told.
  EXPECT_EQ(events.Count(E_ARMIES_BOUNCE, 0), 1);
  EXPECT_EQ(events.Count(E_ARMIES_BOUNCE, 1), 1);
  EXPECT_EQ(events.Count(E_ARMIES_BOUNCE), 2);
  EXPECT_EQ(WhereIsUnit(20), 1);
  EXPECT_EQ(WhereIsUnit(22), 1);
  EXPECT_EQ(WhereIsUnit(21), 3);
  EXPECT_EQ(WhereIsUnit(23), 3);
  EXPECT_EQ(KeptBattles(), 0);
}

// The two values lie on either side of the valid seats, one below and one above, so both ends of
// the range check are covered.
TEST(CombatBounce, AnInvaderOfNoSeatNeitherGoesHomeNorStopsTheOthers) {
  // An owner byte that names no seat (a damaged record) among armies that bounce.
  for (const int stray : {-1, 100}) {
    SCOPED_TRACE(stray);
    // The world is rebuilt for each value because the bounce of the pass before has already moved
    // the units.
    BuildBattleWorld({{.terrain = 1, .owner = 0, .population = 100},
                      {.terrain = 1},
                      {.terrain = 1, .owner = 1, .population = 100}},
                     3);
    ASSERT_EQ(MakePact(0, 1, ALLIANCE_NON_AGGRESSION), 1);
    PlaceInvader(2, {.type = INFANTRY1, .owner = stray, .gid = 19, .from = 1});
    PlaceInvader(2, {.type = INFANTRY1, .owner = 0, .gid = 20, .from = 1});
    PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 21, .from = 3});
    EventRecorder events;
    CombatResolutionPhase();
    // Still one report for each of the two real seats: the stray unit adds none and keeps neither
    // army from leaving.
    EXPECT_EQ(events.Count(E_ARMIES_BOUNCE), 2);
    EXPECT_EQ(WhereIsUnit(20), 1);
    EXPECT_EQ(WhereIsUnit(21), 3);
    // A negative place means that the unit is still among the invaders of that territory, here 2;
    // a positive one means that it stands among the defenders.
    EXPECT_EQ(WhereIsUnit(19), -2);
    EXPECT_EQ(KeptBattles(), 0);
  }
}

// The control for the bounce tests: the opposing armies meet on the same land with no pact between
// them.
TEST(CombatBounce, WithoutAPactTheArmiesFight) {
  BuildBattleWorld({{.terrain = 1, .owner = 0, .population = 100},
                    {.terrain = 1},
                    {.terrain = 1, .owner = 1, .population = 100}},
                   3);
  PlaceInvader(2, {.type = INFANTRY1, .owner = 0, .gid = 20, .from = 1});
  PlaceInvader(2, {.type = INFANTRY1, .owner = 1, .gid = 21, .from = 3});
  EventRecorder events;
  CombatResolutionPhase();
  EXPECT_EQ(events.Count(E_ARMIES_BOUNCE), 0);
  EXPECT_EQ(KeptBattles(), 1);
  // One record answers for both seats, so the lookup has to work from either side of the battle.
  EXPECT_NE(IsBattleHere(2, 0), nullptr);
  EXPECT_NE(IsBattleHere(2, 1), nullptr);
}

// One row of the table below: what is sent over the empty land, whether mines lie there, and
// whether a battle record should come of it.
struct NoOneHomeCase {
  const char* name;
  int type;
  bool mined;
  bool battle;
};

TEST_F(CombatPhaseTest, OnlyGroundInvadersSetOffAnEmptyTerritorysMines) {
  const NoOneHomeCase cases[] = {
      {"planes, no mines", PLANE1, false, false},
      {"planes over mines", PLANE1, true, false},
      {"infantry over mines", INFANTRY1, true, true},
  };
  for (const NoOneHomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new world and cleared combat state, so a unit or battle from the row
    // before cannot decide its result.
    BuildBattleWorld();
    ResetCombat();
    if (c.mined) PlaceMinefield(kWild, 0);
    PlaceInvader(kWild, {.type = c.type, .owner = 1, .gid = 30, .from = kSettlement});
    PlaceInvader(kWild, {.type = c.type, .owner = 1, .gid = 31, .from = kSettlement});
    EventRecorder events;
    CombatResolutionPhase();
    EXPECT_EQ(IsBattleHere(kWild, 1) != nullptr, c.battle);
    // With nothing to fight, the planes stay over the land as invaders, which the negative place
    // shows, and no seat hears about it.
    if (!c.battle) {
      EXPECT_TRUE(events.events.empty());
      EXPECT_EQ(WhereIsUnit(30), -kWild);
      EXPECT_EQ(WhereIsUnit(31), -kWild);
    }
  }
}

// People alone are no defence. One trooper costs the settlement all its 1000 people in zero
// rounds, the loser gets the single report, and no record is left to replay. The trooper itself is
// still listed as an invader afterwards.
TEST_F(CombatPhaseTest, AnUndefendedSettlementIsLostWithoutARound) {
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = 30});
  EventRecorder events;
  CombatResolutionPhase();
  const std::vector<RecordedEvent> loss = events.Of(E_UNDEFENDED_LOSS, 0);
  ASSERT_EQ(loss.size(), 1u);
  EXPECT_EQ(loss[0].x1, 1);  // the invader
  EXPECT_EQ(loss[0].x2, kSettlement);
  EXPECT_EQ(g_currRound, 0u);
  EXPECT_EQ(numBattles, 0u);  // the record is dropped
  EXPECT_EQ(IsBattleHere(kSettlement, 1), nullptr);
  EXPECT_EQ(Population(kSettlement), 0);
  EXPECT_EQ(WhereIsUnit(30), -kSettlement);
}

// --- results ---------------------------------------------------------------------------------

TEST_F(CombatPhaseTest, ALostSettlementHasNoPeopleAndNoCityCenter) {
  // The housing is there as the control: it has to survive, so that the missing city center can be
  // put down to the loss of the settlement and not to everything being cleared.
  PlaceBattleBuilding(kSettlement, GOVERNMENT, 27);
  PlaceBattleBuilding(kSettlement, HOUSING, 14);
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = 40});
  // Eight stronger troopers against one weak defender make the loss a practical certainty; the
  // assertion after the phase confirms it before the consequences are checked.
  for (int gid = 41; gid <= 48; ++gid) {
    PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = 1, .gid = gid});
  }
  EventRecorder events;
  CombatResolutionPhase();
  ASSERT_EQ(UnitById(40), nullptr) << "the defender should have fallen";
  EXPECT_EQ(Population(kSettlement), 0);
  // FindBuilding answers with a tile index, so 0 is a valid find and a negative number means that
  // there is none.
  EXPECT_LT(FindBuilding(&territory[kSettlement], CLASS_CITY_CENTER, 0), 0);
  EXPECT_GE(FindBuilding(&territory[kSettlement], CLASS_HOUSING, 0), 0);
  EXPECT_EQ(events.Count(E_LOST_TER, 0), 1);
  EXPECT_EQ(events.Count(E_WON_INVASION, 1), 1);
  EXPECT_NE(IsBattleHere(kSettlement, 0), nullptr);
}

// The default world is replaced by one with three seats, because the berserk units belong to seat
// 2.
TEST_F(CombatPhaseTest, ASurvivingBerserkerIsDeletedAndItsComradeIsNot) {
  BuildBattleWorld({{.terrain = 1, .owner = 1, .population = 500},
                    {.terrain = 1, .owner = 0, .population = 1000},
                    {.terrain = 1}},
                   3);
  // The number is used both as a race, in RaceAbility, and as the owner of the units, so the test
  // relies on seat 2 playing race 2.
  constexpr int kBerserkRace = 2;
  // The ability type is chosen before the table is filled, and the assertion then confirms the one
  // ability the whole test depends on.
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  ASSERT_NE(RaceAbility(kBerserkRace, 33), 0) << "race 2 should fight berserk";
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = 50});
  PlaceInvader(kSettlement,
               {.type = INFANTRY3, .owner = kBerserkRace, .gid = 51, .orders = ORDERS_BERSERK});
  for (int gid = 52; gid <= 57; ++gid) {
    PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = kBerserkRace, .gid = gid});
  }
  CombatResolutionPhase();
  const BATTLE* b = IsBattleHere(kSettlement, kBerserkRace);
  ASSERT_NE(b, nullptr);
  const WARRIOR* berserker = nullptr;
  // The piece is found by its orders because its link to the unit has been cleared by now. Only
  // one unit was given these orders, so the match is unique.
  for (const WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->orders == ORDERS_BERSERK) berserker = w;
  }
  ASSERT_NE(berserker, nullptr);
  // Being alive in the record is what makes the missing unit meaningful: a berserker that had
  // fallen would be deleted anyway.
  ASSERT_EQ(berserker->isAlive, 1) << "the berserker should have come through";
  EXPECT_EQ(UnitById(51), nullptr);
  int comrades = 0;
  // Some of the six may fall in the fight, so the test asks only that at least one is left, which
  // shows that the deletion does not take the whole army.
  for (int gid = 52; gid <= 57; ++gid) comrades += UnitById(gid) != nullptr ? 1 : 0;
  EXPECT_GT(comrades, 0);
  for (const WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) {
    EXPECT_EQ(w->pParent, nullptr) << "every piece lets go of its unit once it is settled";
  }
}

// --- the turn's records ----------------------------------------------------------------------

// A fresh small battle in the settlement: one weak defender against three troopers.
void StageSmallBattle(int round) {
  tagTer* t = &territory[kSettlement];
  // The head is fetched again after each deletion. Stepping on from the deleted unit would read a
  // link in a record that is no longer in use.
  for (tagArmy* a = ListHead(DefendersOf(t)); a != nullptr; a = ListHead(DefendersOf(t))) {
    DeleteUnit(a);
  }
  for (tagArmy* a = ListHead(InvadersOf(t)); a != nullptr; a = ListHead(InvadersOf(t))) {
    DeleteUnit(a);
  }
  // A lost battle leaves the settlement with no people, so the population is set back to 1000
  // before each fight.
  t->population = 1000;
  // Four identifiers are set aside for each round: round 0 uses 100 to 103, round 1 uses 104 to
  // 107, and round 32 uses 228 to 231, so no two battles share one.
  const int base = 100 + 4 * round;
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = base});
  for (int i = 1; i <= 3; ++i) {
    PlaceInvader(kSettlement, {.type = INFANTRY2, .owner = 1, .gid = base + i});
  }
}

TEST_F(CombatPhaseTest, ThirtyTwoBattlesStayReplayableAndTheThirtyThirdOverwritesTheFirst) {
  // Clearing the combat state makes the first battle land in record 0, which the index arithmetic
  // below depends on.
  ResetCombat();
  for (BATTLE& b : g_aBattles) b.randSeed = 1;
  FightLog fights;
  std::vector<std::vector<BattleRoundDigest>> byBattle;
  for (int i = 0; i < 33; ++i) {
    StageSmallBattle(i);
    DoCombat(&territory[kSettlement]);
    // The rounds are copied straight after the fight because records are reused: battle 32 goes to
    // 32 % 32 = 0, the place battle 0 had.
    byBattle.push_back(fights.byRecord[i % MAX_BATTLES]);
    ASSERT_FALSE(byBattle.back().empty()) << "battle " << i << " should have been fought";
    if (i == 31) {
      // After the 32nd battle the next free index has wrapped from 32 to 0, while all 32 records
      // are still kept. Every one of them was fought in this settlement, and the lookup returns
      // the first.
      EXPECT_EQ(numBattles, 0u);
      EXPECT_EQ(KeptBattles(), 32);
      EXPECT_EQ(IsBattleHere(kSettlement, 1), &g_aBattles[0]);
    }
  }
  // The 33rd battle moves the index on to 1 but adds no kept record, since it took over one that
  // was already in use.
  EXPECT_EQ(numBattles, 1u);
  EXPECT_EQ(KeptBattles(), 32);
  // Record 0 now holds the 33rd battle; the others their own.
  EXPECT_EQ(FirstDifferentRound(ReplayDigests(0), byBattle[32]), -1);
  // Starts at 1 because the first battle's own rounds can no longer be replayed.
  for (int i = 1; i < MAX_BATTLES; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FirstDifferentRound(ReplayDigests(i), byBattle[static_cast<size_t>(i)]), -1);
  }
}

TEST_F(CombatPhaseTest, BattleLookupsRefuseWhatIsOutOfRange) {
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = 40});
  PlaceInvader(kSettlement, {.type = INFANTRY2, .owner = 1, .gid = 41});
  CombatResolutionPhase();
  // A real battle has to exist first; otherwise a null answer below could simply mean that nothing
  // was fought.
  ASSERT_NE(IsBattleHere(kSettlement, 0), nullptr);
  // Territory 0 is refused because numbering starts at 1. The bounds above it are tried at the end
  // of the map and at the end of the record array, and the seats below 0, at NUM_SEATS and far
  // beyond it.
  const struct {
    int terr, seat;
  } bad[] = {{0, 0}, {-1, 0}, {world.numTerritories + 1, 0}, {NUM_TERRITORY_RECORDS, 0},
             {kSettlement, -1}, {kSettlement, NUM_SEATS}, {kSettlement, 255}};
  for (const auto& c : bad) EXPECT_EQ(IsBattleHere(c.terr, c.seat), nullptr) << c.terr << "," << c.seat;
  EXPECT_EQ(IsBattleHere(kSettlement, 2), nullptr);  // took no part
  EXPECT_EQ(GetBldgStatus(nullptr), -2);
  // The changes are made to a copy, so the settlement's own tile stays as it was. Each check
  // leaves one value out of range: first the type, then the column.
  S_TILE odd = territory[kSettlement].settlement[0];
  odd.prevBldgType = 99;
  EXPECT_EQ(GetBldgStatus(&odd), -2);
  odd.prevBldgType = HOUSING;
  // The grid is six tiles wide, with columns 0 to 5, so 6 is the first one past the edge. The type
  // was set back to a real one just before, so only the column can be the reason for the refusal.
  odd.x = 6;
  EXPECT_EQ(GetBldgStatus(&odd), -2);
  odd.x = -1;
  EXPECT_EQ(GetBldgStatus(&odd), -2);
}

TEST_F(CombatPhaseTest, BuildingStatesFollowTheMarksWithinTheGrid) {
  tagTer* t = &territory[kSettlement];
  PlaceBattleBuilding(kSettlement, GOVERNMENT, 13);  // covers 13, 14, 7, 8
  PlaceBattleBuilding(kSettlement, HOSPITAL, 20);
  // Marks a saved game may hold with their anchors past the grid's end.
  S_TILE stray = t->settlement[33];
  // The low byte holds the ground and is kept, while the mark sits in the upper bits. 0x4000 is
  // mark 4, whose anchor lies five tiles on; from tile 33 that would be 38, past the end.
  stray.groundType = static_cast<int16_t>((stray.groundType & 0xFF) | 0x4000);
  t->settlement[33] = stray;
  stray = t->settlement[32];  // an anchor 24 tiles on would be tile 56
  stray.groundType = static_cast<int16_t>((stray.groundType & 0xFF) | 0x6000);
  t->settlement[32] = stray;
  S_TILE kept = t->settlement[13];
  // Recognisable values are written to the anchor tile beforehand, so the checks can tell a value
  // left alone from one that was set or cleared.
  kept.prevBldgType = 5;
  kept.prevWhoBuilt = 3;
  t->settlement[13] = kept;
  // A tile that names no building loses only its type: the builder is the turn's snapshot.
  S_TILE bare = t->settlement[7];
  bare.prevBldgType = HOSPITAL;
  bare.prevWhoBuilt = 4;
  t->settlement[7] = bare;
  // All the marks and old values have to be in place by now, because this one call works through
  // the tiles and sets or clears their previous building type.
  SaveBuildingState(t);
  const auto type = [&](int i) { return int{t->settlement[i].prevBldgType}; };
  EXPECT_EQ(type(8), GOVERNMENT);  // top-right tile: mark 4, anchor five tiles on
  EXPECT_EQ(type(20), HOSPITAL);   // a one-tile building
  EXPECT_EQ(type(13), 5);          // the anchor of a larger one keeps what it had
  EXPECT_EQ(int{t->settlement[13].prevWhoBuilt}, 3);
  EXPECT_EQ(type(7), 0);
  EXPECT_EQ(int{t->settlement[7].prevWhoBuilt}, 4);
  // Anchors 38 and 56 name no tile, so both stray marks come out as no building.
  EXPECT_EQ(type(33), 0);
  EXPECT_EQ(type(32), 0);
}

TEST_F(CombatPhaseTest, ParticipantListsNameTheOthersByAlliance) {
  // Four seats are needed so that one side can have both an ally and more than one foe. Seats 1
  // and 2 are allied, and seat 3 stands alone among the invaders.
  BuildBattleWorld({{.terrain = 1, .owner = 1, .population = 500},
                    {.terrain = 1, .owner = 0, .population = 1000},
                    {.terrain = 1}},
                   4);
  ASSERT_EQ(MakePact(1, 2, ALLIANCE_MILITARY), 1);
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = 60});
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = 61});
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 2, .gid = 62});
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 3, .gid = 63});
  CombatResolutionPhase();
  ASSERT_NE(IsBattleHere(kSettlement, 0), nullptr);
  // The strings are made for the current battle, so the global has to point at the record before
  // they are asked for.
  g_pBattle = IsBattleHere(kSettlement, 0);
  const std::string r0 = raceNames[0], r1 = raceNames[1], r2 = raceNames[2], r3 = raceNames[3];
  // The second argument selects foes with 0 and allies with 1. Three names use a comma and a final
  // "and", two use only "and", and nobody gives an empty string.
  EXPECT_EQ(MakeParticipantString(0, 0), r1 + ", " + r2 + " and " + r3);
  EXPECT_EQ(MakeParticipantString(0, 1), "");
  // Seat 1 sees its fellow invader, seat 3, as a foe because no pact binds them, and seat 2
  // appears only in its list of allies. A seat never appears in its own lists.
  EXPECT_EQ(MakeParticipantString(1, 0), r0 + " and " + r3);
  EXPECT_EQ(MakeParticipantString(1, 1), r2);
}

// --- sheltered people ------------------------------------------------------------------------

struct ShelterOutcome {
  // What is left once the phase is over. The militia count takes in the fallen as well as the
  // living, since it says who fought and not who survived.
  int population;
  bool bunkerStands;
  uint32_t defendersLeft;
  int militia;
};

// The attack also decides the garrison. One trooper meets four INFANTRY4, so the settlement holds;
// eight troopers meet a single INFANTRY1, so it falls; the cannons meet two forts, so the bunker
// can go while the defence stands.
enum class Attack { kOneTrooper, kEightTroopers, kCannonsOnTheBunker };

constexpr int kNoHospital = -1;
constexpr int kFinished = 0;
constexpr int kUnfinished = 50;

// Seat 0's 1000 people (800 at the turn's start) may shelter in the bunker by the western
// front; a factory holds five workers; hospitalLabor -1 builds no hospital, else one with that
// much labour still to do.
ShelterOutcome Shelter(bool bunker, int hospitalLabor, Attack attack) {
  BuildBattleWorld();
  // The starting figure differs from the 1000 people present now, so a result can show which of
  // the two a rule is based on.
  territory[kSettlement].orgPopulation = 800;
  if (bunker) PlaceBattleBuilding(kSettlement, BUNKER, 6);
  if (hospitalLabor >= 0) PlaceBattleBuilding(kSettlement, HOSPITAL, 30, 0, hospitalLabor);
  PlaceBattleBuilding(kSettlement, FACTORY1, 16, 5);
  // Both sides draw their identifiers from this one counter, so they stay distinct however many
  // units each attack places.
  int gid = 300;
  if (attack == Attack::kEightTroopers) {
    PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = gid++});
  } else if (attack == Attack::kCannonsOnTheBunker) {
    // Out of the cannons' way, out-ranging them.
    PlaceBattleBuilding(kSettlement, FORTBLDG3, 35);
    PlaceBattleBuilding(kSettlement, FORTBLDG3, 33);
  } else {
    // Reached only for the single trooper, the attack that the settlement is meant to beat off
    // easily.
    for (int i = 0; i < 4; ++i) PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = gid++});
  }
  switch (attack) {
    case Attack::kOneTrooper:
      PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = gid++});
      break;
    case Attack::kEightTroopers:
      for (int i = 0; i < 8; ++i) PlaceInvader(kSettlement, {.type = INFANTRY4, .owner = 1, .gid = gid++});
      break;
    case Attack::kCannonsOnTheBunker:
      for (int i = 0; i < 3; ++i) {
        // The retreat value is a percentage of the unit's defence, as 25 is a quarter for the
        // planes further down. At 1 the cannons give up at about the first damage, which helps to
        // leave the defenders standing.
        PlaceInvader(kSettlement, {.type = ARTILLERY4, .owner = 1, .gid = gid++,
                                   .orders = ORDERS_ATTACK_BUNKERS, .retreat = 1});
      }
      break;
  }
  CombatResolutionPhase();
  // The number of defenders is a global of the battle last fought, so it has to be read before
  // another one is staged.
  ShelterOutcome out{Population(kSettlement),
                     FindBuilding(&territory[kSettlement], CLASS_BUNKER, 0) >= 0, g_numDefenders, 0};
  // If no record was kept, the militia count simply stays 0.
  if (const BATTLE* b = IsBattleHere(kSettlement, 0); b != nullptr) {
    for (const WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) {
      out.militia += w->type == MILITIA ? 1 : 0;
    }
  }
  return out;
}

TEST(CombatShelter, PeopleInTheBunkerLiveOrDieWithItAndTheDefenders) {
  // Held, bunker standing: everyone lives and nobody fought as militia.
  ShelterOutcome o = Shelter(true, kNoHospital, Attack::kOneTrooper);
  // These assertions check that the battle took the course the case is about. Without them a
  // population could match for the wrong reason.
  ASSERT_GT(o.defendersLeft, 0u);
  ASSERT_TRUE(o.bunkerStands);
  EXPECT_EQ(o.population, 1000);
  EXPECT_EQ(o.militia, 0);
  // Without a bunker the factory's workers fight.
  o = Shelter(false, kNoHospital, Attack::kOneTrooper);
  // One militia piece for each of the factory's five workers. With the bunker the same workers
  // took shelter, and the count was 0.
  EXPECT_EQ(o.militia, 5);
  // Lost, bunker standing: nobody is left.
  o = Shelter(true, kFinished, Attack::kEightTroopers);
  // The hospital is finished in this case and still saves nobody, because the settlement itself
  // was lost.
  ASSERT_EQ(o.defendersLeft, 0u);
  ASSERT_TRUE(o.bunkerStands);
  EXPECT_EQ(o.population, 0);
  // Held, bunker destroyed: a finished hospital saves a random part of the turn's starting
  // people; one still being built saves nobody.
  o = Shelter(true, kFinished, Attack::kCannonsOnTheBunker);
  ASSERT_GT(o.defendersLeft, 0u);
  ASSERT_FALSE(o.bunkerStands);
  EXPECT_GE(o.population, 0);
  // The bound is the 800 people of the turn's start and not the 1000 present during the battle, so
  // a share taken from the wrong figure could show here.
  EXPECT_LT(o.population, 800);
  const int withHospital = o.population;
  o = Shelter(true, kUnfinished, Attack::kCannonsOnTheBunker);
  ASSERT_GT(o.defendersLeft, 0u);
  ASSERT_FALSE(o.bunkerStands);
  // The attack and the garrison are the same as before; only the 50 labour still owed on the
  // hospital separates the two outcomes.
  EXPECT_EQ(o.population, 0);
  // The same battle gives the same survivors.
  EXPECT_EQ(Shelter(true, kFinished, Attack::kCannonsOnTheBunker).population, withHospital);
}

// --- replay ----------------------------------------------------------------------------------

constexpr int kHomeSea = 3;
constexpr int kCounter = 5;  // seat 1's land beyond the seas

// A turn of three battles. Seat 1 storms seat 0's fortified settlement (forts, flak, a power
// plant, a shrine, a hospital, housing and a factory with workers, roads, a minefield, squads
// that retreat, warheads, a plane, troopers that avoid mines or go for the power plant or the
// shrine); seat 0 strikes at seat 1's other land and its fort; seat 1's warships attack seat 0's
// battleship at sea.
void BuildFixtureTurn() {
  BuildBattleWorld({{.terrain = 1, .owner = 1, .population = 600},
                    {.terrain = 1, .owner = 0, .population = 1500},
                    {.terrain = 0, .owner = 0},
                    {.terrain = 0, .owner = 1},
                    {.terrain = 1, .owner = 1, .population = 400}},
                   2);
  tagTer* t = &territory[kSettlement];
  static constexpr int8_t kRoads[] = {0, 1, 2, 4, 8, 0x14, 0x1F, 0x0A};
  // The eight road patterns repeat along the tiles, so tile 8 has the same as tile 0. Varied roads
  // matter because they are all overwritten after the fight, and a replay that read the live map
  // could then part from the original.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE tile = t->settlement[i];
    tile.roads = kRoads[i % 8];
    t->settlement[i] = tile;
  }
  PlaceBattleBuilding(kSettlement, GOVERNMENT, 27);
  PlaceBattleBuilding(kSettlement, FORTBLDG1, 8);
  PlaceBattleBuilding(kSettlement, FORTBLDG4, 11);
  // The argument after the tile is the number of workers; the Shelter helper also passes a further
  // one, the labour still to be done.
  PlaceBattleBuilding(kSettlement, POWER1, 15, 2);
  PlaceBattleBuilding(kSettlement, SHRINE, 30);
  PlaceBattleBuilding(kSettlement, HOSPITAL, 3, 1);
  PlaceBattleBuilding(kSettlement, HOUSING, 20, 3);
  PlaceBattleBuilding(kSettlement, FACTORY1, 34, 2);
  PlaceMinefield(kSettlement, 0);
  t->healing = 2;
  int gid = 200;
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = gid++, .retreat = 50});
  PlaceDefender(kSettlement, {.type = INFANTRY2, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = ARTILLERY1, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = GENERAL, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = MEDIC, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = AAV, .owner = 0, .gid = gid++, .damage = 4});
  // Identifiers start again at 210, clear of the defenders' 200 to 205. The ten invaders take 210
  // to 219, and the other two battles use 230 to 233 and 240 to 243.
  gid = 210;
  for (int i = 0; i < 4; ++i) {
    // Over the four passes the retreat values run 30, 100, 30, 100 and the experience 0, 150, 300,
    // 450, so the squads differ in when they leave and in how practised they are. Only the last
    // one avoids mines.
    PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = 1, .gid = gid++,
                               .orders = i == 3 ? ORDERS_AVOID_MINES : ORDERS_ATTACK_UNITS,
                               .retreat = i % 2 == 0 ? 30 : 100, .experience = 150 * i});
  }
  PlaceInvader(kSettlement, {.type = ARTILLERY2, .owner = 1, .gid = gid++, .orders = ORDERS_ATTACK_POWER});
  PlaceInvader(kSettlement, {.type = INFANTRY2, .owner = 1, .gid = gid++, .orders = ORDERS_ATTACK_SHRINES});
  PlaceInvader(kSettlement, {.type = PLANE1, .owner = 1, .gid = gid++});
  PlaceInvader(kSettlement, {.type = MISSILEUNIT1, .owner = 1, .gid = gid++, .orders = ORDERS_ATTACK_FORTS});
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = gid++, .retreat = 50});
  PlaceInvader(kSettlement, {.type = GENERAL, .owner = 1, .gid = gid++});
  // Seat 0 strikes elsewhere (seat 1's home stays free for its squads to fall back to).
  PlaceBattleBuilding(kCounter, FORTBLDG2, 14);
  PlaceBattleBuilding(kCounter, HOUSING, 20, 2);
  PlaceDefender(kCounter, {.type = INFANTRY1, .owner = 1, .gid = 230});
  for (int g = 231; g <= 233; ++g) {
    // Units 231 and 232 are infantry and 233 is artillery. All three set out from the settlement
    // that is under attack in the same turn.
    PlaceInvader(kCounter, {.type = g == 233 ? ARTILLERY1 : INFANTRY2, .owner = 0, .gid = g,
                            .from = kSettlement});
  }
  // At sea.
  PlaceDefender(kHomeSea, {.type = SHIP_BATTLESHIP, .owner = 0, .gid = 240});
  PlaceInvader(kHomeSea, {.type = DESTROYER, .owner = 1, .gid = 241, .from = 4});
  PlaceInvader(kHomeSea, {.type = DESTROYER, .owner = 1, .gid = 242, .from = 4});
  PlaceInvader(kHomeSea, {.type = SUBMARINE, .owner = 1, .gid = 243, .from = 4});
}

// Everything the snapshot stands in for, and the battles' own ground, changed after the fight.
void ChangeTheWorldAfterTheFight() {
  // The two seats that fought end up as allies, with a broken pact in between, so a replay that
  // asked the current pacts would find no enemies.
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_MILITARY), 1);
  ASSERT_EQ(BreakPact(0, 1, ALLIANCE_MILITARY), 1);
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_MILITARY), 1);
  for (const int tech : {POWER_CELLS, PSI_HELMET, TARGETTING_COMPUTERS, ADVANCED_STRUCTURES}) {
    technology[tech].whoKnows = 0x7F;
  }
  chSkillLevel[0] = 4;
  chSkillLevel[1] = 0;
  player[0].race = 5;
  player[1].race = 6;
  territory[kSettlement].owner = 1;
  territory[kCounter].owner = 0;
  territory[kHomeSea].baseTerrain = 1;
  for (const int tn : {kAttackersHome, kSettlement, kHomeSea, kCounter}) {
    tagTer* t = &territory[tn];
    // Deleting every unit leaves a replay only what the battle record itself holds about them.
    for (tagArmy* a = ListHead(DefendersOf(t)); a != nullptr; a = ListHead(DefendersOf(t))) DeleteUnit(a);
    for (tagArmy* a = ListHead(InvadersOf(t)); a != nullptr; a = ListHead(InvadersOf(t))) DeleteUnit(a);
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      // The check is needed because a tile may be bare from the start, or its building may already
      // have gone when an earlier tile was handled.
      if (BuildingAt(t, i) != nullptr) _DeleteBuilding(t, i);
      S_TILE tile = t->settlement[i];
      tile.roads = static_cast<int8_t>(0x1F - (i % 3));
      // Only the ground in the low byte is replaced, and the upper byte with the building marks is
      // kept. Tile 5, for example, gets ground (5 + 2) % 6 = 1.
      tile.groundType = static_cast<int16_t>((tile.groundType & 0xFF00) | ((i + 2) % 6));
      t->settlement[i] = tile;
    }
  }
  // The territory becomes sea again before the platform goes up, and its tiles are set to water,
  // because the loop above has written other kinds of ground into them.
  territory[kHomeSea].baseTerrain = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE tile = territory[kHomeSea].settlement[i];
    tile.groundType = GROUND_WATER;
    territory[kHomeSea].settlement[i] = tile;
  }
  // Puts a building on the battleground that was not there during the fight, so a replay that read
  // the live buildings would come across it.
  ASSERT_NE(PlaceBattleBuilding(kHomeSea, SEA_PLATFORM, 30), nullptr);
}

TEST(CombatReplay, EveryBattleReplaysRoundForRoundWhateverChangedSince) {
  BuildFixtureTurn();
  FightLog fights;
  CombatViewRecorder view;
  CombatResolutionPhase();
  // The recorder is in place during the phase to show that nothing is drawn while the turn is
  // resolved. The message reads the first call only on failure, when the list is not empty.
  EXPECT_TRUE(view.calls.empty()) << "the phase showed " << view.calls.front();
  ASSERT_EQ(KeptBattles(), 3);
  // Seat 0 takes part in all three battles, as defender of the settlement and the sea and as
  // invader of the counter-strike, so one seat is enough to find them all.
  for (const int tn : {kSettlement, kHomeSea, kCounter}) {
    ASSERT_NE(IsBattleHere(tn, 0), nullptr) << "no battle in territory " << tn;
  }
  // The settlement's battle has the pieces this test is about.
  const BATTLE* storm = IsBattleHere(kSettlement, 1);
  int retreated = 0;
  for (const WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) {
    retreated += w->xPos == POS_OFF_MAP ? 1 : 0;
  }
  int destroyed = 0;
  for (const BLDG* b = storm->pHeadBldg; b != nullptr; b = b->pNext) {
    destroyed += b->damage >= b->maxDmg ? 1 : 0;
  }
  // Without a retreat and a destroyed building in the storm, the comparison of rounds below would
  // pass without having tested either.
  EXPECT_GT(retreated, 0);
  EXPECT_GT(destroyed, 0);

  ChangeTheWorldAfterTheFight();
  // The picture is taken after the world was changed, so any difference found later comes from the
  // replays and not from those changes.
  const StateImage before = TakeStateImage();
  for (int i = 0; i < MAX_BATTLES; ++i) {
    if (!g_battleKept[i]) continue;
    SCOPED_TRACE(i);
    const std::vector<BattleRoundDigest> replay = ReplayDigests(i);
    ASSERT_FALSE(replay.empty());
    EXPECT_EQ(FirstDifferentRound(fights.byRecord[i], replay), -1);
    // Twice in a row as well: a replay leaves its record ready for the next one.
    EXPECT_EQ(FirstDifferentRound(replay, ReplayDigests(i)), -1);
  }
  const StateImage after = TakeStateImage();
  // A replay has to put back whatever it borrows from the live state; otherwise watching an old
  // battle would alter the game.
  EXPECT_EQ(before.hash, after.hash) << FirstDifference(before, after);
  // The same recorder was empty after the phase, so these shots, hits and explosions all come from
  // the replays.
  EXPECT_GT(view.Count("CreateShot"), 0);
  EXPECT_GT(view.Count("CreateHit"), 0);
  EXPECT_GT(view.Count("DestroyAnim"), 0);
  EXPECT_GT(view.Count("CreateBoom"), 0);
}

TEST(CombatReplay, TheSameTurnTwiceFightsTheSameBattles) {
  std::map<int, std::vector<BattleRoundDigest>> first;
  for (int run = 0; run < 2; ++run) {
    // Everything is reset before each run, so the second cannot start from random or combat state
    // left behind by the first.
    ResetGameState();
    BuildFixtureTurn();
    FightLog fights;
    CombatResolutionPhase();
    if (run == 0) {
      first = fights.byRecord;
      continue;
    }
    // The sizes are compared first because the loop only visits battles of the first run and would
    // miss an extra one in the second.
    ASSERT_EQ(fights.byRecord.size(), first.size());
    for (const auto& [index, rounds] : first) {
      SCOPED_TRACE(index);
      EXPECT_EQ(FirstDifferentRound(rounds, fights.byRecord[index]), -1);
    }
  }
  // The storm of the settlement, pinned: a change of any rule it touches shows here.
  const int storm = static_cast<int>(IsBattleHere(kSettlement, 1) - g_aBattles);
  const BattleRoundDigest& last = first[storm].back();
  // Room for "0x", sixteen digits and the closing zero, 19 characters in all. On failure the
  // message shows the hash that was reached and the round it belongs to.
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(last.hash));
  EXPECT_EQ(last.hash, 0x1B52A6A6270780EAull) << hex << " after round " << last.round;
}

TEST_F(CombatPhaseTest, PlanesAtTheirRetreatDamageFlyOutByTheirRetreatCellInFightAndReplay) {
  // Planes that turn back at a quarter of their defence, against flak and anti-air guns.
  PlaceBattleBuilding(kSettlement, FORTBLDG4, 15);
  PlaceDefender(kSettlement, {.type = AAV, .owner = 0, .gid = 1});
  PlaceDefender(kSettlement, {.type = AAV, .owner = 0, .gid = 2});
  PlaceDefender(kSettlement, {.type = INFANTRY2, .owner = 0, .gid = 3});
  for (int gid = 10; gid < 16; ++gid) {
    // The even identifiers 10, 12 and 14 are PLANE1 and the odd ones PLANE2, which makes the six
    // planes counted below.
    PlaceInvader(kSettlement, {.type = gid % 2 == 0 ? PLANE1 : PLANE2, .owner = 1, .gid = gid,
                               .retreat = 25});
  }
  PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = 1, .gid = 20});
  // Each round: every living plane past its retreat damage, and whether it stands beside the
  // cell it would leave by.
  struct Seen {
    // The last round in which the plane was seen past its retreat damage and still alive.
    uint32_t round = 0;
    bool besideItsRetreatCell = false;
  };
  std::map<const WARRIOR*, Seen> turningBack;
  std::map<const WARRIOR*, int> unitOf;
  std::vector<BattleRoundDigest> fight;
  // The hook writes to local variables of this test, so it has to be cleared before they go out of
  // scope.
  g_battleRoundHook = [&](const BattleRoundDigest& d) {
    fight.push_back(d);
    for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
      if (IsAirUnit(w) == 0) continue;
      // The unit behind a warrior is noted in round 1, because that link is cleared once the
      // battle is settled.
      if (const tagArmy* a = WarriorUnit(w); a != nullptr && d.round == 1) unitOf[w] = a->globalID;
      int x = 0;
      int y = 0;
      // For a warrior, maxDmg is the damage at which it turns back and not the damage that kills
      // it; isAlive tells that. A plane without a retreat target is passed over too, since x and y
      // would mean nothing.
      if (w->isAlive == 0 || w->damage < w->maxDmg || GetRetreatTarget(w, &x, &y) == 0) continue;
      // Each round overwrites the entry, so what remains is the plane's last position before it
      // left or fell. A squared distance below 3 means the cell itself or one of its eight
      // neighbours, as a diagonal step gives 1 + 1 = 2.
      turningBack[w] = {d.round, DistSq(w, x, y) < 3};
    }
  };
  CombatResolutionPhase();
  g_battleRoundHook = nullptr;
  const BATTLE* battle = IsBattleHere(kSettlement, 1);
  ASSERT_NE(battle, nullptr);
  ASSERT_FALSE(fight.empty());
  ASSERT_EQ(unitOf.size(), 6u);
  int wentHome = 0;
  for (const auto& [w, seen] : turningBack) {
    SCOPED_TRACE(unitOf[w]);
    // Past its retreat damage a plane either falls on its way or leaves from beside its
    // retreat cell, long before the battle's round limit sends every attacker home.
    if (w->isAlive != 0) ADD_FAILURE() << "still over the settlement after round " << seen.round;
    // A plane that was shot down on its way never leaves the map, so the checks about where and
    // when it left do not apply to it.
    if (w->xPos != POS_OFF_MAP) continue;
    EXPECT_TRUE(seen.besideItsRetreatCell) << "left from elsewhere after round " << seen.round;
    EXPECT_LT(seen.round, 700u);
    // The sign only tells whether the unit is listed as invader or defender, and either list of
    // its home territory will do.
    EXPECT_EQ(std::abs(WhereIsUnit(unitOf[w])), kAttackersHome);
    ++wentHome;
  }
  // Guards the loop above, which would pass without checking anything if every plane had fallen.
  EXPECT_GT(wentHome, 0);
  // The replay flies the same way round for round.
  EXPECT_EQ(FirstDifferentRound(fight, ReplayDigests(static_cast<int>(battle - g_aBattles))), -1);
}

// --- what the fixture turn's battles leave behind ----------------------------------------------

// The unit identifier each warrior of the turn stood for, read while its battle is fought.
std::map<const WARRIOR*, int> FightFixtureTurnNotingUnits() {
  BuildFixtureTurn();
  std::map<const WARRIOR*, int> unitOf;
  g_battleRoundHook = [&](const BattleRoundDigest& d) {
    // Each of the three battles has its own round 1, so the one map collects the warriors of all
    // of them. Later rounds would add nothing but could miss units already lost.
    if (d.round != 1) return;
    for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
      // Pieces with no unit behind them are left out, since there would be nothing to look up
      // after the phase.
      if (const tagArmy* a = WarriorUnit(w); a != nullptr) unitOf[w] = a->globalID;
    }
  };
  CombatResolutionPhase();
  g_battleRoundHook = nullptr;
  return unitOf;
}

TEST(CombatResults, EachUnitEndsAsItsWarriorDid) {
  const std::map<const WARRIOR*, int> unitOf = FightFixtureTurnNotingUnits();
  ASSERT_FALSE(unitOf.empty());
  int survived = 0, retreated = 0, lost = 0;
  for (const auto& [w, gid] : unitOf) {
    SCOPED_TRACE(gid);
    const tagArmy* unit = UnitById(gid);
    // A unit that got away has both coordinates off the map. This is asked before isAlive, because
    // a warrior that left is no longer counted as alive in the battle although its unit lives on.
    const bool wentHome = w->xPos == POS_OFF_MAP && w->yPos == POS_OFF_MAP;
    // A missile is used up whatever became of it, so its type is enough to expect that the unit is
    // gone.
    if (IsMissile(w) || (!wentHome && w->isAlive == 0)) {
      EXPECT_EQ(unit, nullptr) << "a spent, fallen or stranded unit is deleted";
      ++lost;
      continue;
    }
    ASSERT_NE(unit, nullptr);
    const int16_t damage = unit->damage;
    // The damage a warrior ended with is carried back to its unit, for those who stayed and those
    // who fled alike.
    EXPECT_EQ(damage, w->damage);
    if (wentHome) {
      EXPECT_EQ(std::abs(WhereIsUnit(gid)), int{w->retreatTerr}) << "it stays where it fled";
      ++retreated;
    } else {
      ++survived;
    }
  }
  // Each of the three endings has to occur at least once, or part of the loop above would have
  // checked nothing.
  EXPECT_GT(survived, 0);
  EXPECT_GT(retreated, 0);
  EXPECT_GT(lost, 0);
}

TEST(CombatResults, DamagedFortsAndBuildingsOweRepairLabourPricedByTheirOwnType) {
  BuildBattleWorld();
  tagTer* t = &territory[kSettlement];
  PlaceBattleBuilding(kSettlement, HOUSING, 14, 2);
  PlaceBattleBuilding(kSettlement, FACTORY1, 16);
  PlaceBattleBuilding(kSettlement, FACTORY2, 33);
  PlaceBattleBuilding(kSettlement, FORTBLDG2, 20);
  PlaceBattleBuilding(kSettlement, FORTBLDG4, 23);
  // Two strong defenders against one weak trooper keep the settlement in its owner's hands, so the
  // buildings are settled as held and the planted damage is nearly all there is.
  PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = 400});
  PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = 401});
  PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = 402});
  // After the first round: every fort takes 3, the housing more than it can take, the first
  // factory 5 and the second all it can take.
  g_battleRoundHook = [](const BattleRoundDigest& d) {
    if (d.round != 1) return;
    for (WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
      if (IsFort(w)) DamageWarrior(w, 3);
    }
    for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) {
      // Deliberately 7 more than the housing can take, to show that the repair bill stops at its
      // full toughness instead of growing with the excess.
      if (b->type == HOUSING) DamageBldg(b, b->maxDmg + 7, nullptr);
      if (b->type == FACTORY1) DamageBldg(b, 5, nullptr);
      if (b->type == FACTORY2) DamageBldg(b, b->maxDmg, nullptr);
    }
  };
  CombatResolutionPhase();
  g_battleRoundHook = nullptr;
  ASSERT_NE(IsBattleHere(kSettlement, 0), nullptr);
  ASSERT_GT(g_numDefenders, 0u);
  // The price depends on the owner and the terrain as well as the type. It is widened to 64 bits
  // so that the products below cannot overflow.
  const auto labour = [&](int type) {
    COST cost{};
    GetBuildingCost(&player[0], type, t->baseTerrain, &cost);
    return int64_t{cost.labor};
  };
  const auto owed = [&](int where) { return int64_t{BuildingAt(t, where)->laborToComplete}; };
  // Housing is repaired for what it could take, an ordinary building for what it took; both
  // are switched on again.
  const int16_t housingFlags = BuildingAt(t, 14)->flags;
  EXPECT_EQ(owed(14), labour(HOUSING)) << "its whole toughness' worth";
  EXPECT_NE(housingFlags & BLDG_FLAG_ON, 0);
  // The multiplication comes first because the division drops its remainder: 5 divided by any
  // toughness above 5 would be 0 and leave nothing owed.
  EXPECT_EQ(owed(16), 5 * labour(FACTORY1) / buildingStats[FACTORY1].toughness);
  EXPECT_EQ(BuildingAt(t, 33), nullptr) << "a destroyed building is gone, not repaired";
  // A fort's repair is the share of its defence lost, of its own building's labour.
  int forts = 0;
  // The global still points at the battle just fought, which is the right one only because this
  // turn has a single battle.
  for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (!IsFort(w)) continue;
    ASSERT_EQ(w->isAlive, 1);
    // The bill below is worked out for exactly 3 points, so the forts must have taken no other hit
    // in the battle.
    ASSERT_EQ(w->damage, 3);
    // Fort units and fort buildings run in the same order, so one fixed offset leads from a unit
    // to its building: FORTUNIT2 becomes FORTBLDG2.
    const int building = w->type + (int{FORTBLDG1} - int{FORTUNIT1});
    const int where = w->type == FORTUNIT2 ? 20 : 23;
    ASSERT_EQ(int{BuildingAt(t, where)->type}, building);
    // If the two prices were equal, a bill made with the unit's type in place of the building's
    // would go unnoticed.
    ASSERT_NE(labour(building), labour(w->type)) << "the fixture should tell the two prices apart";
    EXPECT_EQ(owed(where), 3 * labour(building) / WarriorDefStr(w)) << "fort unit " << w->type;
    ++forts;
  }
  EXPECT_EQ(forts, 2);
}

TEST(CombatReplay, TheViewReadsEachTilesBuildingFromTheReplayedBattle) {
  BuildFixtureTurn();
  CombatResolutionPhase();
  BATTLE* storm = IsBattleHere(kSettlement, 1);
  ASSERT_NE(storm, nullptr);
  const tagTer& t = territory[kSettlement];
  const auto status = [&](int tile) {
    const S_TILE s = t.settlement[tile];
    return GetBldgStatus(&s);
  };
  // The flag is set before the battle is reset and stays on until the last round, so every step
  // runs as a replay and not as a live fight.
  isCombatReplay = 1;
  ResetBattle(storm);
  EXPECT_EQ(status(3), 1);    // the finished hospital, standing
  EXPECT_EQ(status(8), 1);    // a fort, standing
  EXPECT_EQ(status(22), 1);   // the city center's top-right tile
  EXPECT_EQ(status(0), -2);   // nothing there
  // FightRound does all the work and returns false once the battle is over, so the loop needs no
  // body.
  while (FightRound()) {
  }
  // The flag is global and would otherwise carry over into whatever runs next.
  isCombatReplay = 0;
  // After the replay each standing piece still shows bit 0 and each fallen one does not.
  for (int tile = 0; tile < SETTLEMENT_TILES; ++tile) {
    const S_TILE s = t.settlement[tile];
    if (s.prevBldgType == 0) continue;
    const int size = BuildingSize(s.prevBldgType);
    // A settlement tile is three battle cells wide, and its middle is one cell in. A building is
    // named on its right-hand tile, so a larger one is moved left to its anchor: for the city
    // center's tile 22, column 4 and row 3, that gives x = 3 * (4 - 1) + 1 = 10 and y = 10. Size 5
    // is not moved.
    const int x = size == 5 ? 3 * s.x + 1 : 3 * (s.x - (size - 1)) + 1;
    const int y = 3 * s.y + 1;
    for (const BLDG* b = storm->pHeadBldg; b != nullptr; b = b->pNext) {
      // A tile with no building piece at these cells is passed over without a check.
      if (b->xPos == x && b->yPos == y) {
        // Only bit 0 is compared, because the status may carry other bits as well.
        EXPECT_EQ(status(tile) & 1, b->damage < b->maxDmg ? 1 : 0) << "tile " << tile;
      }
    }
  }
}

TEST_F(CombatPhaseTest, MissilesAndMinefieldsAreReportedAsSuch) {
  // Warheads against a settlement that keeps its defender.
  PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = 70});
  PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = 71});
  PlaceInvader(kSettlement, {.type = MISSILEUNIT1, .owner = 1, .gid = 72});
  {
    // The inner block ends this recorder before the second one starts, so the events of the two
    // battles are counted apart.
    EventRecorder events;
    CombatResolutionPhase();
    ASSERT_GT(g_numDefenders, 0u);
    EXPECT_EQ(events.Count(E_INV_MISSILE, 1), 1);
    EXPECT_EQ(events.Count(E_DEF_MISSILE, 0), 1);
    // The missile report takes the place of the usual one about a defended territory, so the
    // defender is not told twice.
    EXPECT_EQ(events.Count(E_DEFENDED_TER, 0), 0);
    EXPECT_EQ(UnitById(72), nullptr) << "a warhead is spent";
  }
  // Troopers walking into nobody's minefield.
  BuildBattleWorld();
  PlaceMinefield(kWild, 0);
  PlaceInvader(kWild, {.type = INFANTRY1, .owner = 1, .gid = 80, .from = kSettlement});
  EventRecorder events;
  CombatResolutionPhase();
  ASSERT_NE(IsBattleHere(kWild, 0), nullptr);
  EXPECT_EQ(events.Count(E_DEF_MINE, 0), 1);
  EXPECT_EQ(events.Count(E_INV_MINE, 1), 1);
}

TEST_F(CombatPhaseTest, FallenMilitiaNeverLeaveFewerThanNoPeople) {
  // The population is kept small on purpose: each fallen militia piece stands for 100 people, so a
  // single loss would already use them all up.
  territory[kSettlement].population = 100;
  PlaceBattleBuilding(kSettlement, FACTORY1, 13, 8);  // eight workers by the western front
  for (int gid = 90; gid < 94; ++gid) PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = gid});
  for (int gid = 94; gid < 100; ++gid) PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = 1, .gid = gid});
  CombatResolutionPhase();
  const BATTLE* b = IsBattleHere(kSettlement, 0);
  ASSERT_NE(b, nullptr);
  int fallen = 0;
  for (const WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) {
    fallen += w->type == MILITIA && !w->isAlive ? 1 : 0;
  }
  ASSERT_GT(g_numDefenders, 0u) << "the settlement should have held";
  // One fallen piece would bring 100 people to exactly 0 even without a lower limit. With two the
  // plain sum would be 100 - 200 = -100, so only then does the expected 0 prove the limit.
  ASSERT_GE(fallen, 2) << "at least 200 people's worth of militia should have fallen";
  EXPECT_EQ(Population(kSettlement), 0);
}

TEST(CombatResults, MindControlledUnitsChangeOwnerAndListAndAreReported) {
  // Seat 2's generals bend minds; seat 0's general and seat 1's troopers storm seat 2's land.
  BuildBattleWorld({{.terrain = 1, .owner = 1, .population = 500},
                    {.terrain = 1, .owner = 2, .population = 1000},
                    {.terrain = 1, .owner = 0, .population = 500}},
                   3);
  // The table is indexed by ability first and race second. Seat 0's race gets the same value, so
  // its general has the power too, yet the outcome below is that only the defender's side wins
  // minds.
  ability[32][player[2].race] = 9;
  ability[32][player[0].race] = 9;
  int gid = 500;
  for (int i = 0; i < 3; ++i) {
    PlaceDefender(kSettlement, {.type = GENERAL, .owner = 2, .gid = gid++});
  }
  PlaceInvader(kSettlement, {.type = GENERAL, .owner = 0, .gid = gid++, .from = 3});
  for (int i = 0; i < 3; ++i) {
    PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = gid++, .from = 1});
  }
  std::map<const WARRIOR*, int> unitOf;
  g_battleRoundHook = [&](const BattleRoundDigest& d) {
    // Who stood behind which warrior is noted at the start, while the links to the units still
    // exist.
    if (d.round != 1) return;
    for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
      if (const tagArmy* a = WarriorUnit(w); a != nullptr) unitOf[w] = a->globalID;
    }
  };
  EventRecorder events;
  CombatResolutionPhase();
  g_battleRoundHook = nullptr;
  int taken[NUM_SEATS] = {};
  int total = 0;
  for (const auto& [w, id] : unitOf) {
    // A unit was taken over if its owner differs from the one it came with. The fallen are
    // skipped, because they leave no unit to hand over.
    if (w->isAlive == 0 || w->owner == w->origOwner) continue;
    SCOPED_TRACE(id);
    ASSERT_EQ(int{w->owner}, 2) << "only the defender's generals should have won minds here";
    const tagArmy* unit = UnitById(id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(int{unit->owner}, 2);
    // The positive place shows that the unit moved from the list of invaders to that of defenders,
    // besides changing its owner.
    EXPECT_EQ(WhereIsUnit(id), kSettlement) << "it now defends the land it stormed";
    // Counted under the seat that lost the unit, because each loser is told its own number.
    ++taken[w->origOwner];
    ++total;
  }
  // At least two are needed for the plural in the winner's report to be right.
  ASSERT_GE(total, 2);
  for (int seat : {0, 1}) {
    const std::vector<RecordedEvent> lost = events.Of(E_MIND_CTRL_LOST, seat);
    // A seat that lost nobody must hear nothing, not a report about 0 units.
    if (taken[seat] == 0) {
      EXPECT_TRUE(lost.empty());
      continue;
    }
    ASSERT_EQ(lost.size(), 1u) << "seat " << seat;
    EXPECT_EQ(lost[0].a, raceNames[2]);
    EXPECT_EQ(lost[0].b, std::to_string(taken[seat]));
    // The wording follows the count: 1 gives "unit is", while 2 or more give "units are".
    EXPECT_EQ(lost[0].c, taken[seat] == 1 ? "unit is" : "units are");
  }
  // The winner gets one report with the sum over both victims: one unit from seat 0 and two from
  // seat 1 would read "3".
  const std::vector<RecordedEvent> won = events.Of(E_MIND_CTRL_WON, 2);
  ASSERT_EQ(won.size(), 1u);
  EXPECT_EQ(won[0].a, std::to_string(total));
  EXPECT_EQ(won[0].b, "units");
  EXPECT_EQ(events.Count(E_MIND_CTRL_WON), 1);
}

TEST(CombatReports, EachSideIsToldWhoWonWithTheOtherSideAndTheTerritory) {
  // The fixture's territories are named by their number, so this one is "T2" in the reports.
  const std::string t2 = "T" + std::to_string(kSettlement);
  {
    SCOPED_TRACE("a settlement holds");
    ResetGameState();
    BuildBattleWorld();
    for (int gid = 40; gid < 44; ++gid) {
      PlaceDefender(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = gid});
    }
    PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = 44});
    EventRecorder events;
    CombatResolutionPhase();
    ASSERT_GT(g_numDefenders, 0u);
    const std::vector<RecordedEvent> held = events.Of(E_DEFENDED_TER, 0);
    ASSERT_EQ(held.size(), 1u);
    // In this report the territory comes first and the foe second, while x1 and x2 carry the foe's
    // seat and the territory's number.
    EXPECT_EQ(held[0].a, t2);
    EXPECT_EQ(held[0].b, raceNames[1]);
    EXPECT_EQ(held[0].x1, 1);
    EXPECT_EQ(held[0].x2, kSettlement);
    const std::vector<RecordedEvent> beaten = events.Of(E_LOST_INVASION, 1);
    ASSERT_EQ(beaten.size(), 1u);
    EXPECT_EQ(beaten[0].a, t2);
    EXPECT_EQ(beaten[0].b, raceNames[0]);
    EXPECT_EQ(beaten[0].x1, 0);
    // The opposite outcomes must not be reported beside the right ones.
    EXPECT_EQ(events.Count(E_WON_INVASION) + events.Count(E_LOST_TER), 0);
  }
  {
    SCOPED_TRACE("two invaders meet on nobody's empty land");
    ResetGameState();
    // In this world territory 2 belongs to nobody and has no people, so both armies come as
    // invaders and neither can be reported as defending it.
    BuildBattleWorld({{.terrain = 1, .owner = 0, .population = 100},
                      {.terrain = 1},
                      {.terrain = 1, .owner = 1, .population = 100}},
                     2);
    for (int gid = 50; gid < 54; ++gid) {
      PlaceInvader(kSettlement, {.type = INFANTRY4, .owner = 0, .gid = gid, .from = 1});
    }
    PlaceInvader(kSettlement, {.type = INFANTRY1, .owner = 1, .gid = 54, .from = 3});
    EventRecorder events;
    CombatResolutionPhase();
    const BATTLE* b = IsBattleHere(kSettlement, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->idInv, 0) << "the side left standing is the main invader";
    const std::vector<RecordedEvent> won = events.Of(E_WON_INVASION, 0);
    ASSERT_EQ(won.size(), 1u);
    // The texts are the other way round from the report of a held settlement: here the foe comes
    // first and the territory second.
    EXPECT_EQ(won[0].a, raceNames[1]);
    EXPECT_EQ(won[0].b, t2);
    EXPECT_EQ(won[0].x1, 1) << "without a defender the other invader is named";
    const std::vector<RecordedEvent> lost = events.Of(E_LOST_INV2INV, 1);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].a, raceNames[0]);
    EXPECT_EQ(lost[0].x1, -1) << "the land has no defender, and the loser is not its own foe";
    // Nobody owned the land, so it can be neither lost nor defended.
    EXPECT_EQ(events.Count(E_LOST_TER) + events.Count(E_DEFENDED_TER), 0);
  }
}

}  // namespace combat_phase_test
