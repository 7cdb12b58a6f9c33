/*
 * Checks how units are taken from a fixed pool of records, linked into territory lists, filled in,
 * put aboard carriers and given back. The fixture builds a small world before a test starts, and
 * units made through it get identifiers counted from 1, so a list can be compared as a short row
 * of numbers. The helpers follow the stored links themselves, so a bad link shows as a wrong list
 * or count. Where a call must change nothing, a state image taken before it is compared with one
 * taken after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace units_test {

constexpr int kLand = 1;
constexpr int kLand2 = 2;
constexpr int kSea = 4;

tagTer* T(int n) { return &territory[n]; }

// Units of a list from head to tail, by identifier.
std::vector<int> Ids(ArmyList list) {
  std::vector<int> ids;
  // Creation links a new unit in at the head, so units made as 1, 2, 3 come out as 3, 2, 1.
  // Expected lists below are written in that order.
  for (const tagArmy* a = ListHead(list); a != nullptr; a = ResolveArmy(a->nextArmy)) {
    ids.push_back(a->globalID);
  }
  return ids;
}

// Counts what can be reached from the free head, not the records whose type is empty. A free
// record that has dropped out of the chain therefore shows as a count that is too small.
int FreeCount() {
  int n = 0;
  for (const tagArmy* a = freeArmies; a != nullptr; a = ResolveArmy(a->nextArmy)) ++n;
  return n;
}

// Boarding is stored at both ends: a carrier's slots refer to its passengers, and a passenger's
// slot 0 refers back to its carrier. The same helper reads either direction, and gives null for an
// empty slot.
tagArmy* CargoOf(const tagArmy* a, int slot) { return ResolveArmy(PACKED_GET(a->cargo, slot)); }

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(3);
    ReadyTerritory(kLand, 0, 1000);
    ReadyTerritory(kSea, 0, 0);
  }

  // The identifier is used up even when creation is refused, so after a refusal the next unit's
  // number is one higher than the count of units would suggest.
  tagArmy* Make(int t, int who, int type) {
    return CreateUnit(T(t), who, type, static_cast<int16_t>(++nextId_));
  }

  // GoogleTest constructs a new fixture object for each test, so numbering restarts at 1 and tests
  // can name units by literal identifiers.
  int nextId_ = 0;
};

// --- pool and lists ---------------------------------------------------------------------------

TEST_F(UnitsTest, AllocationTakesTheFreeHeadAndNeverTheLastRecord) {
  EXPECT_EQ(freeArmies, &armies[0]);
  EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE);
  // AllocArmy links the record into the given list but leaves its type to the caller, which is why
  // the types are set by hand further down.
  tagArmy* a = AllocArmy(DefendersOf(T(kLand)));
  tagArmy* b = AllocArmy(DefendersOf(T(kLand)));
  ASSERT_EQ(a, &armies[0]);
  ASSERT_EQ(b, &armies[1]);
  EXPECT_EQ(ListHead(DefendersOf(T(kLand))), b) << "newest at the head";
  EXPECT_EQ(ResolveArmy(b->nextArmy), a);
  EXPECT_TRUE(ByValue(b->prevArmy).IsNull());
  EXPECT_EQ(freeArmies, &armies[2]);
  EXPECT_TRUE(ByValue(freeArmies->prevArmy).IsNull());

  // Mark them used, as creation does, and run the pool down to its last record.
  a->type = b->type = INFANTRY1;
  // Starts at 2 for the records a and b. The loop ends at the first null, which comes while one
  // record is still on the free list, hence ARMY_POOL_SIZE - 1 handed out.
  int handed = 2;
  while (tagArmy* c = AllocArmy(InvadersOf(T(kLand2)))) {
    c->type = INFANTRY1;
    ++handed;
  }
  EXPECT_EQ(handed, ARMY_POOL_SIZE - 1);
  EXPECT_EQ(FreeCount(), 1);
  // Reports what may still be handed out, not the length of the free list: one record is left and
  // the answer is 0.
  EXPECT_EQ(ArmiesLeftToAllocate(), 0);
}

TEST_F(UnitsTest, DeletedRecordIsZeroedAndHeadsTheFreeList) {
  tagArmy* a = Make(kLand, 0, INFANTRY1);
  tagArmy* b = Make(kLand, 0, INFANTRY1);
  tagArmy* c = Make(kLand, 0, INFANTRY1);
  ASSERT_NE(c, nullptr);
  // The list is 3, 2, 1 and unit 2 goes from the middle, so both neighbours must be joined: 3
  // leads to 1, and 1's back link leads to 3.
  DeleteArmy(b, DefendersOf(T(kLand)));
  EXPECT_EQ(Ids(DefendersOf(T(kLand))), (std::vector<int>{3, 1}));
  EXPECT_EQ(ResolveArmy(a->prevArmy), c);
  EXPECT_EQ(freeArmies, b);
  tagArmy zero{};
  // Three records were taken, so the free head was record 3. The deleted record goes in front of
  // it and must link to it, with its back link and former contents cleared.
  zero.nextArmy = ArmyRefOf(&armies[3]);
  EXPECT_EQ(std::memcmp(b, &zero, sizeof zero), 0) << "all bytes but the free link are zero";
  EXPECT_EQ(IsArmyInList(b, DefendersOf(T(kLand))), 0);
  // The next unit reuses the record.
  EXPECT_EQ(Make(kLand, 0, INFANTRY1), b);
}

// Relinking within one list must be a complete no-op that still reports success. Between two lists
// it moves the links at both ends and sets the territory.
TEST_F(UnitsTest, ReLinkMovesBetweenListsButWithinOneListChangesNothing) {
  tagArmy* a = Make(kLand, 0, INFANTRY1);
  tagArmy* b = Make(kLand, 0, INFANTRY1);
  ASSERT_NE(b, nullptr);
  a->curTerritory = TerRefFromNumber(kLand2);  // as a move in progress might leave it
  const StateImage before = TakeStateImage();
  EXPECT_EQ(ReLinkArmy(a, T(kLand), DefendersOf(T(kLand)), DefendersOf(T(kLand))), 1);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  EXPECT_EQ(TerRefNumber(a->curTerritory), kLand2) << "not even the territory";

  EXPECT_EQ(ReLinkArmy(a, T(kLand2), DefendersOf(T(kLand)), InvadersOf(T(kLand2))), 1);
  EXPECT_EQ(Ids(DefendersOf(T(kLand))), (std::vector<int>{2}));
  EXPECT_EQ(Ids(InvadersOf(T(kLand2))), (std::vector<int>{1}));
  // Unit 2 was the head and led to unit 1. With unit 1 gone it is the only defender, so its
  // forward link must be cleared too.
  EXPECT_TRUE(ByValue(b->nextArmy).IsNull());
  EXPECT_EQ(TerRefNumber(a->curTerritory), kLand2);
  EXPECT_EQ(IsArmyInList(a, InvadersOf(T(kLand2))), 1);
  EXPECT_EQ(IsArmyInList(a, DefendersOf(T(kLand))), 0);
}

TEST_F(UnitsTest, BrokenFreeListIsRelinkedInArrayOrder) {
  ASSERT_NE(Make(kLand, 0, INFANTRY1), nullptr);  // record 0 in use
  struct Case {
    const char* name;
    tagArmy* head;
  };
  // Two bytes into record 5: the address lies within the pool, so a test of the range alone would
  // accept it. It has to be rejected for not falling on the start of a record.
  tagArmy* const inside = reinterpret_cast<tagArmy*>(reinterpret_cast<char*>(&armies[5]) + 2);
  const Case cases[] = {
      {"head in use", &armies[0]},
      {"head off a record boundary", inside},
      {"head outside the pool", armies + ARMY_POOL_SIZE},
      {"no head", nullptr},
  };
  for (const Case& c : cases) {
    freeArmies = c.head;
    ValidateArmyArray(0);
    // Record 0 holds a unit, so the rebuilt list starts at record 1 and has one record fewer than
    // the pool.
    EXPECT_EQ(freeArmies, &armies[1]) << c.name;
    EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE - 1) << c.name;
  }
  // A valid head stays, whatever else the list holds.
  freeArmies = &armies[7];
  ValidateArmyArray(0);
  EXPECT_EQ(freeArmies, &armies[7]);
}

TEST_F(UnitsTest, FixupAfterALoadLinksTheFreeTailAndZeroesIt) {
  // A loaded pool: units first, then free records that may carry stale bytes.
  for (int i = 0; i < 3; ++i) {
    armies[i].type = INFANTRY1;
    armies[i].globalID = static_cast<uint16_t>(i + 1);
  }
  // A stale byte in a free record, well past the three units, to show that the fixup clears the
  // records themselves and doesn't just link them.
  armies[9].temp = 77;
  freeArmies = nullptr;
  FixupArmyArray();
  // Record 3 is the first without a type after the units in records 0 to 2.
  EXPECT_EQ(freeArmies, &armies[3]);
  EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE - 3);
  EXPECT_EQ(ByValue(armies[9].temp), 0);
  EXPECT_TRUE(ByValue(armies[ARMY_POOL_SIZE - 1].nextArmy).IsNull());

  // A full pool has an empty free list, and nothing more is created.
  for (tagArmy& a : armies) a.type = INFANTRY1;
  FixupArmyArray();
  EXPECT_EQ(freeArmies, nullptr);
  EXPECT_EQ(AllocArmy(DefendersOf(T(kLand))), nullptr);
}

// --- creation ---------------------------------------------------------------------------------

TEST_F(UnitsTest, NewUnitIsFilledFromTheTablesAndNamedByRaceTypeAndIdentifier) {
  player[0].race = HUMAN;
  // 1025 is 1024 + 1, so its low 10 bits give the number 1, while the stored identifier stays
  // 1025.
  tagArmy* a = CreateUnit(T(kLand), 0, INFANTRY1, 1025);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a->name), "Human Laser Squad #1") << "the low 10 bits of 1025";
  EXPECT_EQ(ByValue(a->globalID), 1025);
  EXPECT_EQ(a->unitClass, UC_TROOPER);
  EXPECT_EQ(a->owner, 0);
  EXPECT_EQ(a->movesLeft, 3);
  EXPECT_EQ(a->orders, 0);
  EXPECT_EQ(a->retreat, 100);
  for (const TerRef r : {ByValue(a->startTerritory), ByValue(a->curTerritory),
                         ByValue(a->homeTerritory)}) {
    EXPECT_EQ(TerRefNumber(r), kLand);
  }
  EXPECT_EQ(Ids(DefendersOf(T(kLand))), (std::vector<int>{1025})) << "the owner's defenders";

  // Another seat's unit joins the invaders; a long name is cut to 24 characters.
  player[1].race = UVAMOSK;
  // The low 10 bits of 0xFFFF are 1023, so the full name would be "Uva Mosk Air Command #1023", 26
  // characters. Cutting it to 24 leaves "#10" at the end. The identifier field is unsigned and
  // reads back as 0xFFFF although the argument is signed.
  tagArmy* b = CreateUnit(T(kLand), 1, AIR_COMMAND, static_cast<int16_t>(0xFFFF));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(b->name), "Uva Mosk Air Command #10");
  EXPECT_EQ(Ids(InvadersOf(T(kLand))), (std::vector<int>{0xFFFF}));
}

// Leaves a pattern on the stack where the next call's locals will lie.
[[gnu::noinline]] void DirtyTheStack() {
  // The function must keep a stack frame of its own, so it may not be inlined. The empty asm
  // statement takes the buffer's address and claims to touch memory, which stops the compiler from
  // dropping the memset as a store nobody reads.
  char junk[8192];
  std::memset(junk, 'x', sizeof junk);
  asm volatile("" : : "r"(junk) : "memory");
}

TEST_F(UnitsTest, NameIsZeroPaddedWhateverTheMemoryHeld) {
  // The name is part of the record every machine saves and compares: the bytes after its end
  // must be zero, not whatever the stack held.
  player[0].race = HUMAN;
  for (const int type : {INFANTRY1, SCOUT, SHIP_TRANSPORT}) {
    // Has to come directly before the creation: another call in between could overwrite the
    // pattern.
    DirtyTheStack();
    const tagArmy* a = Make(type == SHIP_TRANSPORT ? kSea : kLand, 0, type);
    ASSERT_NE(a, nullptr) << unitStats[type].name;
    char name[ARMY_NAME_SIZE];
    std::memcpy(name, a->name, sizeof name);
    const size_t length = strnlen(name, sizeof name);
    // strnlen gives the full field size when there is no terminator, so this also proves that the
    // name ends inside its field.
    ASSERT_LT(length, sizeof name);
    for (size_t i = length; i < sizeof name; ++i) {
      EXPECT_EQ(name[i], 0) << unitStats[type].name << ", byte " << i;
    }
  }
}

TEST_F(UnitsTest, SupportClassesTakeCombatSupportOrders) {
  struct Case {
    int type;
    int territory;
    int orders;
  };
  // Ships are listed with the sea and the rest with land, because a ship on land is refused and a
  // ground unit at sea would need a transport.
  const Case cases[] = {
      {GENERAL, kLand, 26},        {MEDIC, kLand, 26},      {AIR_COMMAND, kLand, 26},
      {SEA_COMMAND, kSea, 26},     {SHIP_TRANSPORT, kSea, 26}, {INFANTRY1, kLand, 0},
      {SHIP_BATTLESHIP, kSea, 0},  {SCOUT, kLand, 0},
  };
  for (const Case& c : cases) {
    const tagArmy* a = Make(c.territory, 0, c.type);
    ASSERT_NE(a, nullptr) << unitStats[c.type].name;
    EXPECT_EQ(a->orders, c.orders) << unitStats[c.type].name;
  }
}

TEST_F(UnitsTest, CommandArgumentsOutsideTheirRangesCreateNothing) {
  // This record has a valid index, so it can be turned down only for its flag. It is set before
  // the state image is taken and so doesn't count as a change.
  territory[kLand2].flags |= TER_FLAG_NOT_REAL;
  struct Case {
    const char* name;
    tagTer* t;
    int who;
    int type;
  };
  const Case cases[] = {
      {"seat -1", T(kLand), -1, INFANTRY1},     {"seat 7", T(kLand), 7, INFANTRY1},
      {"type 0", T(kLand), 0, 0},               {"type 39", T(kLand), 0, 39},
      {"type -100", T(kLand), 0, -100},         {"territory 0", &territory[0], 0, INFANTRY1},
      {"no territory", nullptr, 0, INFANTRY1},  {"not real", T(kLand2), 0, INFANTRY1},
      {"outside the table", territory + NUM_TERRITORY_RECORDS, 0, INFANTRY1},
  };
  const StateImage before = TakeStateImage();
  for (const Case& c : cases) {
    EXPECT_EQ(CreateUnit(c.t, c.who, c.type, 5), nullptr) << c.name;
  }
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE);
}

TEST_F(UnitsTest, PoolOf560HoldsAt559UnitsAndRefusesCleanlyThen) {
  // The units are spread over three seats and so over both of the territory's lists; what runs out
  // is the pool they share.
  for (int i = 0; i < ARMY_POOL_SIZE - 1; ++i) {
    ASSERT_NE(Make(kLand, i % 3, INFANTRY1), nullptr) << i;
  }
  const StateImage full = TakeStateImage();
  EXPECT_EQ(Make(kLand, 0, INFANTRY1), nullptr);
  // A second refusal with another seat, territory and type, to show that the limit belongs to the
  // pool and not to one list.
  EXPECT_EQ(Make(kLand2, 1, PLANE1), nullptr);
  EXPECT_EQ(FirstDifference(full, TakeStateImage()), "");
  EXPECT_EQ(FreeCount(), 1);
}

TEST_F(UnitsTest, MissilesNeedABaseAndStopAtFourWhileTroopersDoNot) {
  EXPECT_EQ(RoomForUnit(T(kLand), MISSILEUNIT1), 0) << "no missile base";
  tagBuilding* base = PlaceBuildingRecord(kLand, MISSILEBLDG1, 14, 50);
  EXPECT_EQ(RoomForUnit(T(kLand), MISSILEUNIT1), 0) << "the base is not finished";
  base->laborToComplete = 0;
  // The remainder runs 0, 1, 2, 0, so the four missiles are of three types. They share one limit,
  // and a fifth is refused whichever type it is.
  for (int i = 0; i < 4; ++i) ASSERT_NE(Make(kLand, 0, MISSILEUNIT1 + i % 3), nullptr) << i;
  EXPECT_EQ(RoomForUnit(T(kLand), MISSILEUNIT2), 0);
  EXPECT_EQ(Make(kLand, 0, MISSILEUNIT3), nullptr) << "a fifth missile";
  for (int i = 0; i < 20; ++i) ASSERT_NE(Make(kLand, 0, INFANTRY1), nullptr);
  // The scenario editor places missiles without a base.
  worldGen = 1;
  EXPECT_EQ(RoomForUnit(T(kLand2), MISSILEUNIT1), 1);
  worldGen = 0;
}

TEST_F(UnitsTest, ShipsStayAtSeaAndGroundUnitsAtSeaBoardATransportOfTheirList) {
  EXPECT_EQ(Make(kLand, 0, SHIP_TRANSPORT), nullptr) << "no ship on land";
  EXPECT_EQ(Make(kSea, 0, INFANTRY1), nullptr) << "no transport";

  // Seat 1 holds the sea with a transport. Seat 2's soldier would join the invaders, where no
  // transport is: it is refused rather than left at sea outside any cargo.
  ReadyTerritory(kSea, 1, 0);
  tagArmy* owners = Make(kSea, 1, SHIP_TRANSPORT);
  ASSERT_NE(owners, nullptr);
  // RoomForUnit isn't told the seat and answers yes because of the defenders' transport. Creation
  // knows the seat and looks in the list the unit would join, so it can still refuse.
  EXPECT_EQ(RoomForUnit(T(kSea), INFANTRY1), 1);
  const StateImage before = TakeStateImage();
  EXPECT_EQ(Make(kSea, 2, INFANTRY1), nullptr);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  DeleteArmy(owners, DefendersOf(T(kSea)));

  tagArmy* foreign = Make(kSea, 0, SHIP_TRANSPORT);  // seat 0's ship among the invaders
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(Make(kSea, 1, INFANTRY1), nullptr) << "an invader's transport is no defender's";
  EXPECT_EQ(RoomForUnit(T(kSea), INFANTRY1), 0);

  ReadyTerritory(kSea, 0, 0);
  // Giving the sea to seat 0 doesn't move units between lists. The ship was created as an invader
  // and must be relinked by hand before seat 0's ground units can find it among the defenders.
  ASSERT_EQ(ReLinkArmy(foreign, T(kSea), InvadersOf(T(kSea)), DefendersOf(T(kSea))), 1);
  tagArmy* ship = foreign;
  std::vector<tagArmy*> aboard;
  for (int i = 0; i < 3; ++i) {
    // Artillery goes first to show that another ground class takes one slot just as infantry does.
    // Three units fill slots 0, 1 and 2 in order of creation.
    tagArmy* a = Make(kSea, 0, i == 0 ? ARTILLERY1 : INFANTRY1);
    ASSERT_NE(a, nullptr) << i;
    EXPECT_EQ(CargoOf(a, 0), ship) << i;
    EXPECT_EQ(CargoOf(ship, i), a) << i;
    EXPECT_TRUE(IsArmyInList(a, DefendersOf(T(kSea)))) << "cargo stays in its carrier's list";
    aboard.push_back(a);
  }
  EXPECT_EQ(Make(kSea, 0, INFANTRY1), nullptr) << "the transport is full";
  // Embarking a unit that is aboard changes nothing.
  EXPECT_EQ(Embark(aboard[1]), 1);
  EXPECT_EQ(CargoOf(ship, 1), aboard[1]);
  EXPECT_EQ(CargoOf(ship, 2), aboard[2]);
  // An amphibious unit and a plane stay outside any cargo.
  const tagArmy* aav = Make(kSea, 0, AAV);
  ASSERT_NE(aav, nullptr);
  EXPECT_EQ(CargoOf(aav, 0), nullptr);
}

// The seat's controller, the moving unit and the task force numbers are set to values that could
// mislead a search that looked at them. Boarding must go by list order alone.
TEST_F(UnitsTest, TransportSearchIgnoresComputerPlayerStateButTheTaskForceQueryKeepsToIt) {
  tagArmy* first = Make(kSea, 0, SHIP_TRANSPORT);
  tagArmy* second = Make(kSea, 0, SHIP_TRANSPORT);
  ASSERT_NE(second, nullptr);
  first->aiAssignment = 4;
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  movingArmy = second;  // a computer player's move in progress on this machine
  second->aiAssignment = 9;
  // The second ship was created last and heads the list, so it is found first. The query below
  // asks for task force 4 and passes over it, since it belongs to 9.
  EXPECT_EQ(FindTransport(ListHead(DefendersOf(T(kSea)))), second) << "the first with room";
  EXPECT_EQ(FindTaskForceTransport(ListHead(DefendersOf(T(kSea))), 4), first);
  EXPECT_EQ(FindTaskForceTransport(ListHead(DefendersOf(T(kSea))), 5), nullptr);

  // Boarding is the same on every machine: the task forces play no part in it.
  tagArmy* a = Make(kSea, 0, INFANTRY1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CargoOf(a, 0), second);
  EXPECT_EQ(FindArmyOnboard(second, a), 1);
  EXPECT_EQ(FindArmyOnboard(first, a), 0);
  movingArmy = nullptr;
}

// Seat 0's cruiser (identifier 10) and siege missile (identifier 1) created in a sea by the
// commands as one machine of a network game runs them: on the master the cruiser's creation
// sends the missile's; the others receive both, in either order.
void CreateCruiserPair(bool master, bool missileFirst) {
  BuildFixtureWorld();
  SeatPlayers(2);
  ReadyTerritory(kSea, 0, 0);
  InitArmyArray();
  // Seat 0 is the master, so this choice decides which side of the network the process plays. On
  // the master, one call below yields both units.
  localHumanPlayer = master ? 0 : 1;
  gameMaster = 0;
  if (master) {
    ASSERT_NE(CreateUnit(T(kSea), 0, SIEGE_CRUISER, 10), nullptr);
  } else if (missileFirst) {
    ASSERT_NE(CreateUnit(T(kSea), 0, SIEGE_MISSILE, 1), nullptr);
    ASSERT_NE(CreateUnit(T(kSea), 0, SIEGE_CRUISER, 10), nullptr);
  } else {
    ASSERT_NE(CreateUnit(T(kSea), 0, SIEGE_CRUISER, 10), nullptr);
    ASSERT_NE(CreateUnit(T(kSea), 0, SIEGE_MISSILE, 1), nullptr);
  }
  // The local seat and the identifier counter differ between machines by design. Both are set to
  // the same values here so that a comparison of images shows differences in the units alone.
  localHumanPlayer = 0;
  curGlobalID = 0;  // only the master hands out identifiers
}

// Identifiers of the cruiser's partner and the missile's partner.
std::pair<int, int> Partners() {
  const tagArmy* cruiser = FindArmyByGlobalID(10);
  const tagArmy* missile = FindArmyByGlobalID(1);
  // -1 means that a unit is missing or has the wrong type, and 0 that it exists but has no
  // partner. A correct pair gives 1 and 10.
  if (cruiser == nullptr || missile == nullptr || missile->type != SIEGE_MISSILE) return {-1, -1};
  const tagArmy* a = CargoOf(cruiser, 0);
  const tagArmy* b = CargoOf(missile, 0);
  return {a != nullptr ? a->globalID : 0, b != nullptr ? b->globalID : 0};
}

TEST_F(UnitsTest, CruiserAndItsMissileArePairedOnEveryMachineWhateverTheOrder) {
  CreateCruiserPair(true, false);
  const StateImage onMaster = TakeStateImage();
  EXPECT_EQ(Partners(), std::make_pair(1, 10));

  CreateCruiserPair(false, false);
  EXPECT_EQ(FirstDifference(onMaster, TakeStateImage()), "") << "a machine in the master's order";
  // With the missile first, the two units take their pool records in the opposite order, so the
  // images can't be expected to match. The links are compared by identifier instead.
  CreateCruiserPair(false, true);
  EXPECT_EQ(Partners(), std::make_pair(1, 10)) << "the missile's command first";
}

// Four missiles already fill the sea's limit, so the cruiser's own missile would be the fifth. The
// cruiser is still created, with an empty slot, which makes five units in the list.
TEST_F(UnitsTest, CruiserWithoutRoomForItsMissileStaysUnpaired) {
  worldGen = 1;  // missiles without a base, placed as the scenario editor does
  for (int i = 0; i < 4; ++i) ASSERT_NE(Make(kSea, 0, MISSILEUNIT1), nullptr);
  worldGen = 0;
  tagArmy* cruiser = Make(kSea, 0, SIEGE_CRUISER);
  ASSERT_NE(cruiser, nullptr);
  EXPECT_EQ(CargoOf(cruiser, 0), nullptr);
  EXPECT_EQ(Ids(DefendersOf(T(kSea))).size(), 5u);
}

// --- deletion and disbanding ------------------------------------------------------------------

TEST_F(UnitsTest, DeletingACarrierTakesItsCargoAndDeletingCargoFreesItsSlot) {
  tagArmy* ship = Make(kSea, 0, SHIP_TRANSPORT);
  for (int i = 0; i < 3; ++i) ASSERT_NE(Make(kSea, 0, INFANTRY1), nullptr);
  tagArmy* other = Make(kSea, 0, SHIP_BATTLESHIP);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Ids(DefendersOf(T(kSea))).size(), 5u);
  // Five units stand in the list: two ships and three soldiers aboard the first. One deletion
  // removes four of them and must return their records to the pool.
  DeleteUnit(ship);
  EXPECT_EQ(Ids(DefendersOf(T(kSea))), (std::vector<int>{ByValue(other->globalID)}));
  EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE - 1);

  // A siege cruiser and its missile: deleting the missile clears the cruiser's slot; deleting
  // the cruiser takes its missile along.
  tagArmy* cruiser = PlaceUnitRecord(kSea, 0, SIEGE_CRUISER);
  tagArmy* missile = PlaceUnitRecord(kSea, 0, SIEGE_MISSILE);
  PutAboard(missile, cruiser);
  DeleteUnit(missile);
  EXPECT_EQ(CargoOf(cruiser, 0), nullptr);
  EXPECT_EQ(UnitById(ByValue(cruiser->globalID)), cruiser);

  // The missile stands in another territory's list than its cruiser. Deleting the pair must
  // therefore unlink the missile where it stands, not where the cruiser is.
  tagArmy* second = PlaceUnitRecord(kLand, 0, SIEGE_MISSILE);  // launched to land
  PutAboard(second, cruiser);
  // The identifiers are kept because deletion zeroes the records, after which the pointers no
  // longer tell which units they were.
  const int cruiserId = cruiser->globalID;
  const int missileId = second->globalID;
  DeleteUnit(cruiser);
  EXPECT_EQ(UnitById(cruiserId), nullptr);
  EXPECT_EQ(UnitById(missileId), nullptr) << "in another territory, still the cruiser's";
  EXPECT_TRUE(Ids(DefendersOf(T(kLand))).empty());

  // A unit aboard leaves only its own slot: the others stay aboard.
  tagArmy* ship2 = Make(kSea, 0, SHIP_TRANSPORT);
  tagArmy* a = Make(kSea, 0, INFANTRY1);
  tagArmy* b = Make(kSea, 0, INFANTRY1);
  ASSERT_NE(b, nullptr);
  DeleteUnit(a);
  // Slots are not closed up: slot 0 is empty and the second soldier stays in slot 1. Code that
  // reads cargo can't stop at the first empty slot.
  EXPECT_EQ(CargoOf(ship2, 0), nullptr);
  EXPECT_EQ(CargoOf(ship2, 1), b);
  EXPECT_EQ(Debark(b), 1);
  EXPECT_EQ(CargoOf(ship2, 1), nullptr);
  EXPECT_EQ(CargoOf(b, 0), nullptr);

  // A free record is left alone.
  const StateImage before = TakeStateImage();
  DeleteUnit(&armies[ARMY_POOL_SIZE - 1]);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

TEST_F(UnitsTest, DisbandingGivesBackHalfThePriceAndAColonizersPeople) {
  // Housing for some hundreds of colonists on the land; the sea gets a platform in one case.
  PlaceBuildingRecord(kLand, HOUSING, 0);
  // The cases are built around this limit. It must exceed 100 so that the first colonizer's people
  // fit in full.
  const int room = MaxPop(T(kLand));
  ASSERT_GT(room, 100);
  struct Case {
    const char* what;
    int territory;
    int type;
    int population;
    bool platform;
    int expectedPopulation;
    int credits;  // back to the seat
    int wood;     // back to the territory
  };
  // A colonizer adds 100 people up to the housing limit: from room - 30 the sum would be room + 70
  // and is cut to room. A colony already at room + 50 is not cut down. The order matters at sea,
  // because the platform placed for one case stays for those after it.
  const Case cases[] = {
      {"colonizer on land", kLand, COLONIZER, 0, false, 100, 25, 5},
      {"no further than housing holds", kLand, COLONIZER, room - 30, false, room, 25, 5},
      {"a colony above its housing keeps its people", kLand, COLONIZER, room + 50, false,
       room + 50, 25, 5},
      {"at sea without a platform", kSea, SEA_COLONIZER, 0, false, 0, 50, 10},
      {"at sea with a platform", kSea, SEA_COLONIZER, 0, true, 0, 50, 10},
      {"a soldier brings no people", kLand, INFANTRY1, 300, false, 300, 17, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the pool for each case, so a complete free list at the end proves that the disbanded
    // unit gave its record back.
    InitArmyArray();
    if (c.platform) PlaceBuildingRecord(kSea, SEA_PLATFORM, 14, 40);
    T(c.territory)->population = static_cast<int16_t>(c.population);
    SetCredits(0, 1000);
    SetStock(c.territory, WOOD, 7);
    // At sea the record is placed directly, without going through creation; on land the unit is
    // made in the usual way.
    tagArmy* a = c.territory == kSea ? PlaceUnitRecord(kSea, 0, c.type) : Make(kLand, 0, c.type);
    ASSERT_NE(a, nullptr);
    _DisbandUnit(a);
    // The platform's capacity is known only once it has been built inside the loop, so that case
    // computes its expected number here and its table entry is not used.
    EXPECT_EQ(ByValue(T(c.territory)->population),
              c.platform ? std::min(100, MaxPop(T(kSea))) : c.expectedPopulation);
    EXPECT_EQ(Credits(0), 1000 + c.credits);
    EXPECT_EQ(Stock(c.territory, WOOD), 7 + c.wood);
    EXPECT_EQ(FreeCount(), ARMY_POOL_SIZE);
  }
}

TEST_F(UnitsTest, DisbandingWhatIsNoUnitChangesNothing) {
  tagArmy* a = Make(kLand, 0, INFANTRY1);
  ASSERT_NE(a, nullptr);
  tagArmy* const inside = reinterpret_cast<tagArmy*>(reinterpret_cast<char*>(a) + 4);
  const StateImage before = TakeStateImage();
  // In turn a free record, an address inside a real unit, the address just past the pool, and
  // null.
  for (tagArmy* bad : {&armies[ARMY_POOL_SIZE - 1], inside, armies + ARMY_POOL_SIZE,
                       static_cast<tagArmy*>(nullptr)}) {
    _DisbandUnit(bad);
  }
  // A unit whose territory's lists do not hold it (a damaged record) is not disbanded either.
  a->curTerritory = TerRefFromNumber(kLand2);
  _DisbandUnit(a);
  // The territory is put back before the comparison, so that the test's own change doesn't appear
  // as a difference.
  a->curTerritory = TerRefFromNumber(kLand);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

TEST_F(UnitsTest, MakingRoomDeletesTheFirstDefenderOfTheFullCategory) {
  PlaceBuildingRecord(kLand, MISSILEBLDG1, 14);
  std::vector<int> missiles;
  // Identifiers are kept rather than pointers, since a deleted record is zeroed and can be used
  // again.
  for (int i = 0; i < 4; ++i) missiles.push_back(ByValue(Make(kLand, 0, MISSILEUNIT1)->globalID));
  const int trooper = ByValue(Make(kLand, 0, INFANTRY1)->globalID);
  MakeRoomForUnit(T(kLand), INFANTRY1);  // there is room: nothing goes
  EXPECT_EQ(Ids(DefendersOf(T(kLand))).size(), 5u);
  MakeRoomForUnit(T(kLand), MISSILEUNIT2);
  EXPECT_EQ(UnitById(missiles[3]), nullptr) << "the newest missile heads the list";
  // The trooper was created last and heads the whole list, yet it stays: the search takes the
  // first unit of the category that is full, here the fourth missile.
  EXPECT_NE(UnitById(trooper), nullptr);
  EXPECT_EQ(RoomForUnit(T(kLand), MISSILEUNIT2), 1);
}

TEST_F(UnitsTest, DangerComesFromSinkingForShipsAndGroundAndDowningForFliers) {
  struct Case {
    int sink, down, type, danger;
  };
  // The submarine is the exception among the ships: a sinking chance of 25 is no danger to it. The
  // mixed case sets both chances, and the rows with one chance at zero show which of the two
  // counts for a type.
  const Case cases[] = {
      {25, 0, SHIP_BATTLESHIP, 1}, {25, 0, INFANTRY1, 1}, {25, 0, SUBMARINE, 0},
      {25, 0, PLANE1, 0},          {0, 50, PLANE1, 1},    {0, 50, SHIP_TRANSPORT, 0},
      {0, 0, AAV, 0},              {25, 25, AIR_COMMAND, 1},
  };
  for (const Case& c : cases) {
    SEA_MANIPULATION sm{};
    sm.chShipSinkPercent = static_cast<int8_t>(c.sink);
    sm.chPlaneDownPercent = static_cast<int8_t>(c.down);
    // The whole structure is replaced from a zeroed one, so no chance is left over from the case
    // before.
    T(kSea)->seaManipulation = sm;
    EXPECT_EQ(DangerForUnit(T(kSea), c.type), c.danger) << unitStats[c.type].name;
  }
}

TEST(UnitLevels, ExperienceLevelsChangeAbove99AndAbove400) {
  // The limits are uneven: 100 already gives level 1, but 400 is still level 1 and 401 is the
  // first value of level 2. A negative value counts as level 0.
  const std::pair<int, int> cases[] = {{0, 0},   {99, 0},  {100, 1}, {399, 1},
                                       {400, 1}, {401, 2}, {-5, 0},  {32767, 2}};
  for (const auto& [experience, level] : cases) {
    EXPECT_EQ(GetLevel(experience), level) << experience;
  }
}

TEST(UnitTables, EveryQueuedTypeHasLabourAndTheFreeTypesNoBuilding) {
  for (int type = 1; type < TOTAL_UNIT_TYPES; ++type) {
    // The test relies on the order of the type numbers: a type added between FORTUNIT1 and
    // MILITIA, or from SIEGE_MISSILE on, is expected to be one that isn't produced.
    const bool free = (type >= FORTUNIT1 && type <= MILITIA) || type == SEA_FORT_UNIT ||
                      type >= SIEGE_MISSILE;
    EXPECT_EQ(IsProducedUnitType(type), free ? 0 : 1) << unitStats[type].name;
    if (!free) {
      // A type that can be queued must need some labour; the types that aren't produced are
      // exempt.
      EXPECT_GT(unitStats[type].laborToBuild, 0) << unitStats[type].name;
    }
  }
  // The numbers just outside the table's real types, 0 and the total, must answer no as well.
  EXPECT_EQ(IsProducedUnitType(0), 0);
  EXPECT_EQ(IsProducedUnitType(TOTAL_UNIT_TYPES), 0);
}

}  // namespace units_test
