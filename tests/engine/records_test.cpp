// Game-state records: start values, references into the pools, "none" byte values and the
// byte images of references. The record layouts themselves are checked at compile time.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/state/globals.h"

namespace {

// The start values, copied before any test can change the globals.
struct StartValues {
  WORLD world;
  // The name travels with the value so that a mismatch prints which variable it is; 64 bits hold
  // the different integer types in one list.
  std::vector<std::pair<std::string, int64_t>> variables;
  DIALOG_TYPE curDialog;
  bool humanIsLocalSeat;
};

// Runs while the program's static objects are being set up, before main and so before the first
// test. Globals with constant initialisers already hold their values at that point.
StartValues TakeStartValues() {
  StartValues s{};
  s.world = world;
  // The order matters: the list is compared as a whole with the expected one in
  // RuleAndGameVariables, so a new variable goes into the same place in both.
  s.variables = {
      {"gameTurn", gameTurn},
      {"numPlayers", numPlayers},
      {"citiesToWin", citiesToWin},
      {"numShrinesToWin", numShrinesToWin},
      {"numTurnsToWin", numTurnsToWin},
      {"gameVictoryType", gameVictoryType},
      {"allowAlliances", allowAlliances},
      {"eventsOn", eventsOn},
      {"fastProduction", fastProduction},
      {"computerSkill", computerSkill},
      {"abilityType", abilityType},
      {"fUseWorldSpecificResources", fUseWorldSpecificResources},
      {"randomEventFlags", randomEventFlags},
      {"autoTimer", autoTimer},
      {"autoTimerClock", autoTimerClock},
      {"lastPlayerTimer", lastPlayerTimer},
      {"lastPlayerClock", lastPlayerClock},
      {"CampaignGameNumber", CampaignGameNumber},
      {"fCampaignFeaturesFlags", fCampaignFeaturesFlags},
      {"fOriginalPlayers", fOriginalPlayers},
      {"localHumanPlayer", localHumanPlayer},
      {"gameMaster", gameMaster},
      {"netType", netType},
      {"netGameStarted", netGameStarted},
      {"numLoggedPlayers", numLoggedPlayers},
      {"gameOver", gameOver},
      {"sessionDone", sessionDone},
      {"skipGameSetup", skipGameSetup},
      {"worldGen", worldGen},
      {"inGame", inGame},
  };
  s.curDialog = curDialog;
  // Compared here and stored as a bool, because both the pointer and localHumanPlayer may have
  // changed by the time a test looks.
  s.humanIsLocalSeat = human == &player[localHumanPlayer];
  return s;
}

const StartValues kStart = TakeStartValues();

TEST(GameStateStart, WorldBeforeAnySetup) {
  const WORLD w = kStart.world;
  // Packed 32-bit fields are read into locals before gtest binds references to them.
  const int32_t seed1 = w.randSeed1;
  const int32_t seed2 = w.randSeed2;
  EXPECT_EQ(seed1, 0x12345678);
  EXPECT_EQ(seed2, 0x12345678);
  EXPECT_EQ(w.numTerritories, 0);
  EXPECT_EQ(w.w, 25);
  EXPECT_EQ(w.h, 25);
  EXPECT_EQ(w.color, 0);
  const int8_t mix[6] = {30, 25, 15, 10, 20, 0};
  // Summed from the record and not from the expected mix: 30 + 25 + 15 + 10 + 20 + 0 makes 100, as
  // percentages have to.
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(w.percentTerrain[i], mix[i]) << "terrain " << i;
    sum += w.percentTerrain[i];
  }
  EXPECT_EQ(sum, 100);
  EXPECT_EQ(w.terSize, 12);
}

TEST(GameStateStart, RuleAndGameVariables) {
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"gameTurn", 0},        {"numPlayers", 3},
      {"citiesToWin", 5},     {"numShrinesToWin", 2},
      {"numTurnsToWin", 3},   {"gameVictoryType", MANIFEST_DESTINY},
      {"allowAlliances", 1},  {"eventsOn", 0},
      {"fastProduction", 0},  {"computerSkill", 2},
      {"abilityType", STANDARD_ABILITY},
      {"fUseWorldSpecificResources", 1},
      {"randomEventFlags", 0}, {"autoTimer", 0},
      {"autoTimerClock", 30}, {"lastPlayerTimer", 0},
      {"lastPlayerClock", 60}, {"CampaignGameNumber", 0},
      {"fCampaignFeaturesFlags", 0},
      {"fOriginalPlayers", 0}, {"localHumanPlayer", 0},
      {"gameMaster", 0},      {"netType", 0},
      {"netGameStarted", 0},  {"numLoggedPlayers", 0},
      {"gameOver", 0},        {"sessionDone", 0},
      {"skipGameSetup", 0},   {"worldGen", 0},
      {"inGame", 0},
  };
  // Compares names and values pairwise in order, so a variable missing from one list fails as
  // well.
  EXPECT_EQ(kStart.variables, expected);
  EXPECT_EQ(kStart.curDialog, DLG_NONE);
  EXPECT_TRUE(kStart.humanIsLocalSeat);
}

// The technology table's constant columns: prerequisites point backwards to lower levels, costs
// follow the level, and every tree item is distinct.
TEST(GameStateStart, TechnologyTableIsConsistent) {
  // Indexed by level, 0 to 8. Levels 7 and 8 cost the same, so a cost does not always tell the
  // level.
  const int costByLevel[9] = {0, 50, 100, 250, 500, 1000, 2000, 5000, 5000};
  std::set<int32_t> dialogIDs;
  for (int i = 0; i < TECHNOLOGY_COUNT; ++i) {
    const TECH& t = technology[i];
    SCOPED_TRACE(i);
    ASSERT_NE(t.name, nullptr);
    EXPECT_STREQ(t.techDescript, "Huh?");
    // ASSERT and not EXPECT, because the level is used as an index into costByLevel right after.
    ASSERT_GE(t.level, 0);
    ASSERT_LE(t.level, 8);
    EXPECT_EQ(t.cost, costByLevel[t.level]);
    EXPECT_TRUE(t.alignment == 1 || t.alignment == -1);
    // insert reports false in second when the number is already in the set, which catches an item
    // used by two technologies.
    EXPECT_TRUE(dialogIDs.insert(t.dialogID).second) << "dialogID " << t.dialogID;
    int prerequisites = 0;
    for (int16_t r : t.requires_) {
      // 0 marks an empty slot. It is also the row of "Nothing", which therefore can never be a
      // prerequisite.
      if (r == 0) continue;
      ++prerequisites;
      // Both bounds are asserted before r indexes the table. With r < i a prerequisite always
      // stands in an earlier row, so the tree has no cycles.
      ASSERT_GT(r, 0);
      ASSERT_LT(r, i);
      EXPECT_LT(technology[r].level, t.level);
    }
    // Level 1, "Nothing" and Time Dilation have none; every other technology has some.
    const bool needsNone = t.level <= 1 || i == TIME_DILATION;
    // Comparing the two conditions checks both directions: a technology that should have
    // prerequisites but lacks them fails, and so does one that has them and should not.
    EXPECT_EQ(prerequisites == 0, needsNone);
  }
  // Ties a few constants to their rows, so a row inserted or moved in the table without its
  // constant is noticed.
  EXPECT_STREQ(technology[ELECTRONIC_TECH].name, "Electronics");
  EXPECT_STREQ(technology[ELECTROSTATIC_GENERATORS].name, "Mesotronic Generators");
  EXPECT_EQ(technology[TRANSPORTERS].requires_[2], UNCLOAKING);
}

TEST(References, PoolRoundTrip) {
  struct Case {
    int index;
  };
  // Both ends of the army pool and two indices between them.
  for (const Case c : {Case{0}, Case{1}, Case{299}, Case{ARMY_POOL_SIZE - 1}}) {
    SCOPED_TRACE(c.index);
    const ArmyRef r = RefFromIndex<tagArmy>(c.index);
    // Index 0 is a real record, so its reference must differ from the null reference.
    EXPECT_FALSE(r.IsNull());
    EXPECT_EQ(RefIndex(r), c.index);
    EXPECT_EQ(ResolveArmy(r), &armies[c.index]);
    EXPECT_EQ(ArmyRefOf(&armies[c.index]), r);

    const BuildingRef b = RefFromIndex<tagBuilding>(c.index);
    EXPECT_EQ(ResolveBuilding(b), &building[c.index]);
    EXPECT_EQ(BuildingRefOf(&building[c.index]), b);
  }
  // The loop stops at the army pool's last index; the building pool's own end is checked here.
  EXPECT_EQ(ResolveBuilding(RefFromIndex<tagBuilding>(BUILDING_POOL_SIZE - 1)),
            &building[BUILDING_POOL_SIZE - 1]);
}

TEST(References, NullAndOutOfRangeResolveToNothing) {
  EXPECT_TRUE(NO_ARMY_REF.IsNull());
  // -1 is no valid index, which keeps "no record" apart from the first record at 0.
  EXPECT_EQ(RefIndex(NO_ARMY_REF), -1);
  EXPECT_EQ(ResolveArmy(NO_ARMY_REF), nullptr);
  EXPECT_EQ(ResolveBuilding(NO_BUILDING_REF), nullptr);
  EXPECT_EQ(ResolveTile(TileRef{0}), nullptr);
  EXPECT_EQ(ResolveTerritory(NO_TER_REF), nullptr);

  // One past the end is the first index that must fail; the largest 32-bit value below stands for
  // a damaged reference.
  EXPECT_EQ(ResolveArmy(RefFromIndex<tagArmy>(ARMY_POOL_SIZE)), nullptr);
  EXPECT_EQ(ResolveArmy(ArmyRef{0xFFFFFFFFu}), nullptr);
  EXPECT_EQ(ResolveBuilding(RefFromIndex<tagBuilding>(BUILDING_POOL_SIZE)), nullptr);
  // Tile values run from 1 to the number of tiles, so this is the first one beyond the map.
  EXPECT_EQ(ResolveTile(TileRef{MAX_WORLD_SIZE * MAX_WORLD_SIZE + 1}), nullptr);
  EXPECT_EQ(ResolveTerritory(TerRef{NUM_TERRITORY_RECORDS}), nullptr);

  // Pointers that are not records of the pool have no reference.
  EXPECT_TRUE(ArmyRefOf(nullptr).IsNull());
  tagArmy outside{};
  EXPECT_TRUE(ArmyRefOf(&outside).IsNull());
  // Lies within the pool's memory but two bytes into record 3. A range check alone would accept
  // it, so the conversion must also check that the pointer sits at the start of a record.
  const auto* inside =
      reinterpret_cast<const tagArmy*>(reinterpret_cast<const char*>(&armies[3]) + 2);
  EXPECT_TRUE(ArmyRefOf(inside).IsNull());
  // The end pointer is a legal address to form, yet no record stands there.
  EXPECT_TRUE(ArmyRefOf(&armies[0] + ARMY_POOL_SIZE).IsNull());
}

// Pools owned by other modules (jobs, task forces, queue objects) use the same helpers.
TEST(References, OwnerDefinedPool) {
  // The pool is passed along with the reference, so its size comes from the array: index 3 is the
  // last that resolves, 4 the first that does not.
  tagJob jobs[4] = {};
  EXPECT_EQ(ResolveRef(RefFromIndex<tagJob>(3), jobs), &jobs[3]);
  EXPECT_EQ(ResolveRef(RefFromIndex<tagJob>(4), jobs), nullptr);
  EXPECT_EQ(ResolveRef(JobRef{0}, jobs), nullptr);
  EXPECT_EQ(RefIndex(RefOf(&jobs[2], jobs)), 2);

  TASK_FORCE forces[NUM_SEATS][TASK_FORCES_PER_SEAT] = {};
  // The helpers take one flat pool, so the table of seats and forces is viewed as a single row.
  // Force 49 of seat 6 becomes index 6 * 50 + 49 = 349, the last one.
  const std::span<TASK_FORCE> all(&forces[0][0], NUM_SEATS * TASK_FORCES_PER_SEAT);
  const TaskForceRef last = RefOf(&forces[6][49], all);
  EXPECT_EQ(RefIndex(last), NUM_SEATS * TASK_FORCES_PER_SEAT - 1);
  EXPECT_EQ(ResolveRef(last, all), &forces[6][49]);
}

TEST(References, TilesAndTerritories) {
  // Column 3, row 7 of the 40-wide map.
  const TileRef tile = TileRefAt(3, 7);
  const uint32_t tileValue = tile.value;
  // 7 * 40 + 3 + 1 = 284. The added 1 keeps the value 0 free for the null reference. The call
  // takes column then row, while worldMap is indexed by row first.
  EXPECT_EQ(tileValue, 7u * 40 + 3 + 1);
  EXPECT_EQ(TileRefColumn(tile), 3);
  EXPECT_EQ(TileRefRow(tile), 7);
  EXPECT_EQ(ResolveTile(tile), &worldMap[7][3]);
  EXPECT_EQ(TileRefOf(&worldMap[7][3]), tile);
  EXPECT_EQ(ResolveTile(TileRefAt(39, 39)), &worldMap[39][39]);

  // Unlike tiles, a territory's reference holds its number without adding 1, since number 0 is not
  // in use.
  EXPECT_EQ(ResolveTerritory(TerRefFromNumber(1)), &territory[1]);
  EXPECT_EQ(ResolveTerritory(TerRefFromNumber(MAX_TERRITORY_NUMBER)),
            &territory[MAX_TERRITORY_NUMBER]);
  EXPECT_EQ(TerRefNumber(TerRefOf(&territory[42])), 42);
  // Record 0 is never a territory: it cannot be referenced.
  EXPECT_TRUE(TerRefOf(&territory[0]).IsNull());
  EXPECT_TRUE(TerRefFromNumber(0).IsNull());
  EXPECT_TRUE(TerRefFromNumber(-1).IsNull());
}

// References travel in the byte images as plain little-endian numbers at the field's offset.
TEST(References, ImageHoldsLittleEndianNumbers) {
  // Copies four raw bytes from the record, whatever the alignment of the field.
  auto bytesAt = [](const void* record, size_t offset) {
    const auto* p = static_cast<const uint8_t*>(record) + offset;
    return std::vector<uint8_t>(p, p + 4);
  };
  // The four bytes of 0x01020304 all differ, so any other byte order would be noticed.
  const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01};

  PLAYER p{};
  p.headTech = TechNodeRef{0x01020304};
  EXPECT_EQ(bytesAt(&p, 58), expected);

  tagArmy a{};
  a.cargo[2] = ArmyRef{0x01020304};
  // Three references into the record: with 4 bytes each, cargo[2] at 80 puts the start of the
  // cargo list at 72.
  EXPECT_EQ(bytesAt(&a, 80), expected);

  RND_EVENT e{};
  e.t = TerRef{0x01020304};
  EXPECT_EQ(bytesAt(&e, 4), expected);

  tagTer t{};
  t.supplier = TerRef{0x01020304};
  t.settlement[35].building = BuildingRef{0x01020304};
  EXPECT_EQ(bytesAt(&t, 2774), expected);
  // The settlement starts at 320, a tile takes 52 bytes and its building reference stands 20 into
  // it: 320 + 1820 + 20 = 2160 for tile 35.
  EXPECT_EQ(bytesAt(&t, 320 + 52 * 35 + 20), expected);
}

TEST(NoneValues, SignedBytesHoldingFF) {
  struct Case {
    int8_t stored;
    bool none;
  };
  // 0xFF in a signed byte is -1, so the first two cases are the same value written in two ways.
  // The extremes 127 and -128 must not be taken for it.
  const Case cases[] = {
      {static_cast<int8_t>(0xFF), true}, {-1, true},  {0, false},
      {0x7F, false},                     {-128, false}, {6, false},
  };
  for (const Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stored));
    EXPECT_EQ(IsNoOwner(c.stored), c.none);
    EXPECT_EQ(IsNoRace(c.stored), c.none);
    EXPECT_EQ(IsNoContinent(c.stored), c.none);
    EXPECT_EQ(IsNoSettlementTile(c.stored), c.none);
    EXPECT_EQ(IsUnclaimedSeat(c.stored), c.none);
  }

  // A territory left to nobody, read back from a record's byte.
  tagTer t{};
  t.owner = OWNER_NONE;
  uint8_t image[sizeof(tagTer)];
  std::memcpy(image, &t, sizeof t);
  // Looks at the raw byte at offset 32, unsigned, and so compares with OWNER_NONE_BYTE rather than
  // the signed OWNER_NONE.
  EXPECT_EQ(image[32], OWNER_NONE_BYTE);
  EXPECT_TRUE(IsNoOwner(t.owner));

  EXPECT_TRUE(IsNoHomeTerritory(-1));
  // Home territories are 16 bits wide, so here "none" is 0xFFFF, again -1 once signed. 0 does not
  // count as none, although territory record 0 is never a territory.
  EXPECT_TRUE(IsNoHomeTerritory(static_cast<int16_t>(0xFFFF)));
  EXPECT_FALSE(IsNoHomeTerritory(111));
  EXPECT_FALSE(IsNoHomeTerritory(0));
}

TEST(NoneValues, SeatControllers) {
  struct Case {
    int8_t controller;
    bool played, human, computer;
  };
  // 1 and 2 are human, 3 and upwards computer. The marker for an unassigned seat is a large
  // positive number, so a plain "3 or more" test would wrongly count it as a computer player.
  const Case cases[] = {
      {0, false, false, false},
      {1, true, true, false},
      {2, true, true, false},
      {3, true, false, true},
      {9, true, false, true},
      {static_cast<int8_t>(CONTROLLER_UNASSIGNED), false, false, false},
      {static_cast<int8_t>(CONTROLLER_UNCLAIMED), false, false, false},
  };
  for (const Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.controller));
    EXPECT_EQ(IsPlayedSeat(c.controller), c.played);
    EXPECT_EQ(IsHumanController(c.controller), c.human);
    EXPECT_EQ(IsComputerController(c.controller), c.computer);
  }
  EXPECT_TRUE(IsUnassignedSeat(127));
  EXPECT_FALSE(IsUnassignedSeat(-1));
}

TEST(NoneValues, SettlementGroundKinds) {
  // Water is told by 0xFF in the low byte; with 05 there, as in 0x0105 below, the ground is not
  // water.
  EXPECT_TRUE(IsWaterGround(0x00FF));
  EXPECT_TRUE(IsWaterGround(static_cast<int16_t>(0x40FF)));  // building-part bits set
  EXPECT_FALSE(IsWaterGround(0x0105));
  EXPECT_EQ(GroundKind(static_cast<int16_t>(0x6305)), GROUND_UNBUILDABLE);
}

}  // namespace
