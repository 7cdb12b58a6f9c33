// The pool sections of the saved game (map, buildings, units, territories with their queues,
// computer players, random events, score): their byte images, their round trip, the older
// families' layouts and the checks that refuse a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/world_analysis.h"
#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/save/record_codec.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "support/analysis_fixture.h"
#include "support/headless_game.h"
#include "support/production_fixture.h"
#include "support/section_file.h"
#include "support/temp_folder.h"
#include "support/unit_fixture.h"

namespace {

enum Section { MAP, BUILDINGS, ARMIES, TERRITORIES, AI, RANDOM_EVENTS, SCORE, NUM_SECTIONS };

using Writer = std::function<int(plat::HANDLE)>;
const std::array<Writer, NUM_SECTIONS> kWriters = {
    WriteMap, WriteBuildings, WriteArmies, WriteTerritories, WriteAI, WriteRandomEvent, WriteScore,
};

uint32_t U32At(const std::string& bytes, size_t at) {
  return save::LoadLE(reinterpret_cast<const uint8_t*>(bytes.data()) + at, 4);
}
void PutU32(std::string& bytes, size_t at, uint32_t v) {
  save::StoreLE(reinterpret_cast<uint8_t*>(bytes.data()) + at, v, 4);
}

// Offset of the first byte where a and b differ (the shorter one's size when one is a prefix of
// the other), -1 when they are equal; keeps failure messages short.
long FirstDifference(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// The seven pool sections of a saved game, each kept apart so that a test can patch or rebuild
// one of them before reading them all back.
class PoolImages : public ::testing::Test {
 public:
  // Writes every section into its own image.
  void WriteAll() {
    for (int s = 0; s < NUM_SECTIONS; ++s) image[s] = WriteOne(kWriters[s]);
  }

  std::string WriteOne(const Writer& writer) { return WriteSectionFile(folder / "section", writer); }

  // Reads the images back in file order; true when every reader accepted its section.
  bool ReadAll(int resetNet = 0) {
    std::string bytes;
    for (const std::string& s : image) bytes += s;
    return ReadSectionFile(folder / "pools", bytes, [resetNet](plat::HANDLE h) {
             return ReadMap(h) && ReadBuildings(h) && ReadArmies(h) && ReadTerritories(h) &&
                    ReadAI(h, resetNet) && ReadRandomEvent(h) && ReadScore(h);
           }) != 0;
  }

  TempFolder folder;
  std::array<std::string, NUM_SECTIONS> image;
};

// A small economy with units, queues, a task force, a random event and a score.
class PoolSections : public PoolImages {
 public:
  void SetUp() override {
    dvKestraneFileVersion = dvCurrentVersion;
    iFileVersionNumber = SAVE_FILE_VERSION;
    BuildEconomyWorld();
    InitContinents();  // as every landed game has them; a load rebuilds them
    // Units: two in territory 1 (the second's next is the first), an invader in 2, a transport
    // at sea in 4 carrying an infantry.
    first = PlaceUnitRecord(1, 0, INFANTRY1, false, 300);
    second = PlaceUnitRecord(1, 0, ARTILLERY1, false, 301);
    PlaceUnitRecord(2, 0, INFANTRY2, true, 302);
    tagArmy* ship = PlaceUnitRecord(4, 1, SHIP_TRANSPORT, false, 303);
    tagArmy* rider = PlaceUnitRecord(4, 1, INFANTRY1, false, 304);
    PutAboard(rider, ship);
    UnitTaskStats entry{};
    entry.chType = INFANTRY2;
    entry.shTaskLaborToComplete = 40;
    GetQueuePointer(&territory[1], LAND_QUEUE)->EnQueue(&entry);
    entry.chType = PLANE1;
    GetQueuePointer(&territory[1], AIR_QUEUE)->EnQueue(&entry);
    TASK_FORCE& tf = UsedForce(0, 3, 2);
    tf.dst = TerRefFromNumber(2);
    AddMember(tf, 0, first);
    randomEvent[0].type = 1;
    randomEvent[0].t = TerRefFromNumber(3);
    randomEvent[0].timer = 3;
    for (int i = 0; i < 4; ++i) PACKED_SET(randomEvent[0].data, i, 10 + i);
    ScoreArray[2].iScore = 777;
    ScoreArray[2].chNumDestroyedShrines = 2;
  }

  // A task force of seat p in the given slot with a goal, no enemy, wanting one member.
  static TASK_FORCE& UsedForce(int p, int slot, int goal) {
    TASK_FORCE& tf = taskForce[p][slot];
    tf.goal = goal;
    tf.owner = static_cast<int16_t>(p);
    tf.enemy = -1;
    PACKED_SET(tf.data, 0, 1);
    return tf;
  }
  static void AddMember(TASK_FORCE& tf, int m, tagArmy* a) {
    PACKED_SET(tf.armyID, m, static_cast<int16_t>(a->globalID));
    PACKED_SET(tf.army, m, ArmyRefOf(a));
  }

  // Offset of the record of the unit with identifier gid in the armies image.
  size_t ArmyRecordAt(uint16_t gid) const {
    const std::string& s = image[ARMIES];
    for (size_t at = 4; at + sizeof(tagArmy) <= s.size(); at += sizeof(tagArmy)) {
      if ((U32At(s, at) & 0xFFFF) == gid) return at;
    }
    ADD_FAILURE() << "no unit " << gid;
    return 0;
  }

  tagArmy* first = nullptr;
  tagArmy* second = nullptr;
};

TEST_F(PoolSections, ReferencesAreStoredAsIdentifiersNumbersAndPositions) {
  // A territory's tile at column 3, row 7.
  worldMap[7][3].tNum = 1;
  PACKED_SET(territory[1].tileList, 0, TileRefAt(3, 7));
  WriteAll();

  EXPECT_EQ(U32At(image[TERRITORIES], 128), 458755u);
  // Defenders of territory 1: the head is the unit placed last there.
  EXPECT_EQ(U32At(image[TERRITORIES], 118), 301u);
  // The unit without cargo stores zeros; the one whose next unit is 300 stores 300.
  const size_t lone = ArmyRecordAt(300);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(U32At(image[ARMIES], lone + 72 + 4 * s), 0u);
  EXPECT_EQ(U32At(image[ARMIES], ArmyRecordAt(301) + 84), 300u);
  EXPECT_EQ(U32At(image[ARMIES], lone + 88), 301u);  // its previous unit
  EXPECT_EQ(U32At(image[ARMIES], ArmyRecordAt(304) + 72), 303u);
  EXPECT_EQ(U32At(image[ARMIES], lone + 60), 1u);  // curTerritory as its number
  // The building on settlement tile 14 of territory 1 by identifier.
  const tagBuilding* factory = ResolveBuilding(territory[1].settlement[14].building);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(U32At(image[TERRITORIES], 320 + 52 * 14 + 20), factory->globalID);
  // The task force's destination is a territory number.
  EXPECT_EQ(U32At(image[AI], sizeof(TASK_FORCE) * 3 + 16), 2u);

  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(PACKED_GET(territory[1].tileList, 0), TileRefAt(3, 7));
}

TEST_F(PoolSections, ReadingBackRestoresTheGameAndWritingAgainGivesTheSameBytes) {
  WriteAll();
  const auto before = image;
  ASSERT_TRUE(ReadAll());

  // Pools come back compacted: links are checked by identifier.
  EXPECT_EQ(WhereIsUnit(300), 1);
  EXPECT_EQ(WhereIsUnit(302), -2);
  EXPECT_EQ(WhereIsUnit(304), 4);
  EXPECT_EQ(CargoSlot(UnitById(304), 0), UnitById(303));
  EXPECT_EQ(CargoSlot(UnitById(303), 0), UnitById(304));
  const tagBuilding* factory = ResolveBuilding(territory[1].settlement[14].building);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->type, FACTORY1);
  EXPECT_EQ(factory->tNum, 1);
  UnitList* land = GetQueuePointer(&territory[1], LAND_QUEUE);
  ASSERT_NE(land, nullptr);
  ASSERT_EQ(land->Length(), 1);
  ASSERT_EQ(land->ResetIterance(), 1);
  EXPECT_EQ(land->Type(), INFANTRY2);
  EXPECT_EQ(land->Labor(), 40);
  EXPECT_EQ(GetQueuePointer(&territory[1], AIR_QUEUE)->Length(), 1);
  EXPECT_EQ(GetQueuePointer(&territory[2], LAND_QUEUE)->Length(), 0);
  // The task force finds its member again, and the member its task force.
  EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[0][3].army, 0)), UnitById(300));
  EXPECT_EQ(UnitById(300)->aiAssignment, 4);
  EXPECT_EQ(UnitById(301)->aiAssignment, 0);
  EXPECT_EQ(TerRefNumber(taskForce[0][3].dst), 2);
  EXPECT_EQ(randomEvent[0].type, 1);
  EXPECT_EQ(TerRefNumber(randomEvent[0].t), 3);
  EXPECT_EQ(ScoreArray[2].iScore, 777u);

  WriteAll();
  for (int s = 0; s < NUM_SECTIONS; ++s) {
    EXPECT_EQ(FirstDifference(image[s], before[s]), -1) << "section " << s;
  }
}

TEST_F(PoolSections, WritingDropsDeadTaskForceMembersAndKeepsEditorEnergyInTheFile) {
  // A member that has since been renumbered no longer belongs to the task force.
  PACKED_SET(taskForce[0][3].armyID, 1, 301);
  PACKED_SET(taskForce[0][3].army, 1, ArmyRefOf(first));
  worldGen = 1;
  territory[1].energySupply = 40;
  WriteAll();
  EXPECT_EQ(PACKED_GET(taskForce[0][3].armyID, 1), 0);
  EXPECT_EQ(PACKED_GET(taskForce[0][3].armyID, 0), 300);
  EXPECT_EQ(territory[1].energySupply, 40);
  EXPECT_EQ(static_cast<uint8_t>(image[TERRITORIES][53]), 100);
}

// Section 13 is the task forces seat by seat, then atWarWith, feelingsTowards, stableFeelings
// and the continents, each in index order; members are kept by identifier only.
TEST_F(PoolSections, ComputerPlayerSectionLayoutAndRoundTrip) {
  constexpr size_t kTaskForces = 68600, kWar = 28, kFeelings = 196, kContinents = 13376;
  TASK_FORCE& later = taskForce[5][49];
  later.goal = 3;
  later.owner = 5;
  later.enemy = 2;
  later.reason = 1;
  later.dst = TerRefFromNumber(world.numTerritories);
  PACKED_SET(later.data, 0, 4);
  PACKED_SET(later.transit, 15, 50);
  for (int i = 0; i < NUM_SEATS; ++i) {
    atWarWith[i] = 1 << ((i + 1) % NUM_SEATS);
    for (int j = 0; j < NUM_SEATS; ++j) {
      feelingsTowards[i][j] = 10 * i + j - 30;
      stableFeelings[i][j] = 20 - (10 * i + j);
    }
  }
  WriteAll();
  const std::string& f = image[AI];
  ASSERT_EQ(f.size(), kTaskForces + kWar + 2 * kFeelings + kContinents);
  const size_t slot3 = sizeof(TASK_FORCE) * 3;
  const size_t last = sizeof(TASK_FORCE) * (5 * 50 + 49);
  EXPECT_EQ(U32At(f, slot3 + 36) & 0xFFFF, 300u);       // the member's identifier
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {         // and no unit reference
    EXPECT_EQ(U32At(f, slot3 + 68 + 4 * m), 0u) << m;
  }
  EXPECT_EQ(U32At(f, last), 3u);
  EXPECT_EQ(U32At(f, last + 16), static_cast<uint32_t>(world.numTerritories));
  EXPECT_EQ(U32At(f, last + 132 + 4 * 15), 50u);
  EXPECT_EQ(U32At(f, kTaskForces + 4 * 5), 0x40u);
  EXPECT_EQ(static_cast<int32_t>(U32At(f, kTaskForces + kWar + 4 * (2 * 7 + 5))), -5);
  EXPECT_EQ(static_cast<int32_t>(U32At(f, kTaskForces + kWar + kFeelings + 4 * (6 * 7 + 1))),
            -41);
  EXPECT_EQ(U32At(f, kTaskForces + kWar + 2 * kFeelings) & 0xFFFF,
            static_cast<uint32_t>(static_cast<uint16_t>(continent[0].cNum)));

  const std::string before = f;
  std::memset(feelingsTowards, 0, sizeof feelingsTowards);
  std::memset(stableFeelings, 0, sizeof stableFeelings);
  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(feelingsTowards[2][5], -5);
  EXPECT_EQ(stableFeelings[6][1], -41);
  EXPECT_EQ(atWarWith[5], 0x40);
  EXPECT_EQ(TerRefNumber(taskForce[5][49].dst), world.numTerritories);
  WriteAll();
  EXPECT_EQ(FirstDifference(image[AI], before), -1);
}

// Unit identifiers are unsigned 16-bit numbers kept in signed slots: a unit from 32768 on is a
// member like any other. A unit of another seat, or one that an earlier slot already holds, is
// no member after a load.
TEST_F(PoolSections, TaskForceMembersAreFoundByUnsignedIdentifier) {
  tagArmy* high = PlaceUnitRecord(1, 0, INFANTRY1, false, 40000);
  tagArmy* top = PlaceUnitRecord(1, 0, INFANTRY1, false, 65535);
  TASK_FORCE& tf = taskForce[0][3];
  PACKED_SET(tf.armyID, 1, high->globalID);
  PACKED_SET(tf.army, 1, ArmyRefOf(high));
  TASK_FORCE& other = taskForce[0][7];
  other.goal = 2;
  PACKED_SET(other.data, 0, 1);
  PACKED_SET(other.armyID, 0, top->globalID);
  PACKED_SET(other.army, 0, ArmyRefOf(top));
  WriteAll();
  EXPECT_EQ(static_cast<uint16_t>(PACKED_GET(tf.armyID, 1)), 40000);
  EXPECT_EQ(U32At(image[AI], sizeof(TASK_FORCE) * 3 + 36) >> 16, 40000u);
  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[0][3].army, 1)), UnitById(40000));
  EXPECT_EQ(UnitById(40000)->aiAssignment, 4);
  EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[0][7].army, 0)), UnitById(65535));
  EXPECT_EQ(UnitById(65535)->aiAssignment, 8);
  // A second write keeps both members.
  const std::string before = image[AI];
  WriteAll();
  EXPECT_EQ(FirstDifference(image[AI], before), -1);

  // The file names unit 40000 twice, and seat 1's transport 303 in a task force of seat 0.
  std::string& f = image[AI];
  const size_t seven = sizeof(TASK_FORCE) * 7;
  save::StoreLE(reinterpret_cast<uint8_t*>(f.data()) + seven + 38, 40000, 2);
  save::StoreLE(reinterpret_cast<uint8_t*>(f.data()) + seven + 40, 303, 2);
  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[0][3].army, 1)), UnitById(40000));
  EXPECT_EQ(UnitById(40000)->aiAssignment, 4);
  EXPECT_EQ(PACKED_GET(taskForce[0][7].army, 1), NO_ARMY_REF);
  EXPECT_EQ(PACKED_GET(taskForce[0][7].army, 2), NO_ARMY_REF);
  EXPECT_EQ(UnitById(303)->aiAssignment, 0);
  // Writing drops the slots that hold no unit.
  WriteAll();
  EXPECT_EQ(U32At(image[AI], seven + 36), 65535u);
  EXPECT_EQ(U32At(image[AI], seven + 40) & 0xFFFF, 0u);
}

// A transport force of seat 2 in slot 5, spelled out byte by byte: goal 9, reason 2, no enemy,
// owner 2, rNum -1, priority 32767, destination territory 3, data {4, 7, -5, 0}, members 321 and
// 40000 (the second carried for slot 7, so transit 8), the 64 bytes of unit references zero.
std::string HandMadeTransportForce() {
  std::string r(sizeof(TASK_FORCE), '\0');
  auto put = [&r](size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) r[at++] = static_cast<char>(b);
  };
  put(0, {0x09, 0x00, 0x00, 0x00});                           // goal
  put(4, {0x02, 0x00, 0x00, 0x00});                           // reason
  put(8, {0xFF, 0xFF, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});   // enemy, owner, rNum, priority
  put(16, {0x03, 0x00, 0x00, 0x00});                          // dst
  put(20, {0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,    // data
           0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
  put(36, {0x41, 0x01, 0x40, 0x9C});                          // armyID 321, 40000
  put(132 + 4, {0x08, 0x00, 0x00, 0x00});                     // transit[1]
  return r;
}

TEST_F(PoolSections, AHandMadeTaskForceRecordReadsAndWritesBackUnchanged) {
  constexpr size_t kSeat2Slot5 = 20580;
  ASSERT_EQ(kSeat2Slot5, sizeof(TASK_FORCE) * (50 * 2 + 5));
  tagArmy* ship = PlaceUnitRecord(4, 2, SHIP_TRANSPORT, false, 321);
  tagArmy* cargo = PlaceUnitRecord(4, 2, INFANTRY1, false, 40000);
  PutAboard(cargo, ship);
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_FLAG_IN_TRANSIT);
  // The cargo's own force, which lists it as well.
  TASK_FORCE& own = taskForce[2][7];
  own.goal = 3;
  own.owner = 2;
  own.enemy = 4;
  PACKED_SET(own.data, 0, 2);
  PACKED_SET(own.armyID, 0, 40000);
  PACKED_SET(own.army, 0, ArmyRefOf(cargo));
  WriteAll();
  const std::string record = HandMadeTransportForce();
  image[AI].replace(kSeat2Slot5, record.size(), record);
  const std::string file = image[AI];

  ASSERT_TRUE(ReadAll());
  const TASK_FORCE& tf = taskForce[2][5];
  EXPECT_EQ(tf.goal, 9);
  EXPECT_EQ(tf.reason, 2);
  EXPECT_EQ(tf.enemy, -1);
  EXPECT_EQ(tf.owner, 2);
  EXPECT_EQ(tf.rNum, -1);
  EXPECT_EQ(tf.priority, 32767);
  EXPECT_EQ(TerRefNumber(tf.dst), 3);
  const std::array<int32_t, 4> data = {PACKED_GET(tf.data, 0), PACKED_GET(tf.data, 1),
                                       PACKED_GET(tf.data, 2), PACKED_GET(tf.data, 3)};
  EXPECT_EQ(data, (std::array<int32_t, 4>{4, 7, -5, 0}));
  EXPECT_EQ(ResolveArmy(PACKED_GET(tf.army, 0)), UnitById(321));
  EXPECT_EQ(ResolveArmy(PACKED_GET(tf.army, 1)), UnitById(40000));
  EXPECT_EQ(PACKED_GET(tf.transit, 1), 8);
  EXPECT_EQ(UnitById(321)->aiAssignment, 6);
  // The cargo stays listed in its own force and names the transport force.
  EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[2][7].army, 0)), UnitById(40000));
  EXPECT_EQ(UnitById(40000)->aiAssignment, 6);

  WriteAll();
  EXPECT_EQ(FirstDifference(image[AI], file), -1);
  EXPECT_EQ(image[AI].substr(kSeat2Slot5, record.size()), record);
}

// Cargo in transit is listed by its own force and by the transport force carrying it; after a
// load it keeps both listings and names the transport force (the slot with a non-zero transit
// entry), whether that force comes before or after its own in the row. A unit not in transit is
// listed once whatever the transit entries say.
TEST_F(PoolSections, CargoInTransitKeepsBothListingsAndNamesItsTransportForce) {
  struct Case {
    const char* name;
    int ownSlot, transportSlot;
    bool inTransit;
    int16_t assignment;       // expected after the load
    bool listedByOwn, listedByTransport;
  };
  const Case cases[] = {
      {"transport force later in the row", 3, 9, true, 10, true, true},
      {"transport force earlier in the row", 12, 9, true, 10, true, true},
      {"not in transit: the first listing only", 12, 9, false, 10, false, true},
      {"not in transit, own force first", 3, 9, false, 4, true, false},
  };
  PutAboard(PlaceUnitRecord(4, 1, INFANTRY1, false, 501),
            PlaceUnitRecord(4, 1, SHIP_TRANSPORT, false, 500));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(taskForce[1], 0, sizeof taskForce[1]);
    // A load rebuilds the unit pool: the units are looked up again each time.
    tagArmy* ship = UnitById(500);
    tagArmy* cargo = UnitById(501);
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(cargo, nullptr);
    cargo->flags = static_cast<int16_t>(c.inTransit ? cargo->flags | ARMY_FLAG_IN_TRANSIT
                                                    : cargo->flags & ~ARMY_FLAG_IN_TRANSIT);
    AddMember(UsedForce(1, c.ownSlot, 3), 0, cargo);
    TASK_FORCE& carrier = UsedForce(1, c.transportSlot, 9);
    AddMember(carrier, 0, ship);
    AddMember(carrier, 2, cargo);
    PACKED_SET(carrier.transit, 2, c.ownSlot + 1);
    WriteAll();
    const std::string file = image[AI];
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(UnitById(501)->aiAssignment, c.assignment);
    EXPECT_EQ(UnitById(500)->aiAssignment, c.transportSlot + 1);
    EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[1][c.ownSlot].army, 0)) == UnitById(501),
              c.listedByOwn);
    EXPECT_EQ(ResolveArmy(PACKED_GET(taskForce[1][c.transportSlot].army, 2)) == UnitById(501),
              c.listedByTransport);
    // Forces in transit save, load and save to the same bytes.
    if (c.inTransit) {
      WriteAll();
      EXPECT_EQ(FirstDifference(image[AI], file), -1);
    }
  }
}

// A used record is refused when a value could not have come from a game: the row tells the
// owner, the goal table, the seats and the territories bound the rest. Free records are read as
// they stand.
TEST_F(PoolSections, TaskForceRecordsOutOfRangeMakeTheFileCorrupt) {
  struct Case {
    const char* name;
    size_t offset, width;
    int64_t value;
    bool accepted;
  };
  const int64_t lastTerritory = world.numTerritories;
  const Case cases[] = {
      {"last goal", 0, 4, 20, true},
      {"goal past the table", 0, 4, 21, false},
      {"negative goal", 0, 4, -1, false},
      {"owner of another row", 10, 2, 3, false},
      {"owner outside the seats", 10, 2, 7, false},
      {"no enemy", 8, 2, -1, true},
      {"last seat as enemy", 8, 2, 6, true},
      {"enemy below -1", 8, 2, -2, false},
      {"enemy past the seats", 8, 2, 7, false},
      {"last territory", 16, 4, lastTerritory, true},
      {"territory past the planet", 16, 4, lastTerritory + 1, false},
      {"one member wanted", 20, 4, 1, true},
      {"sixteen members wanted", 20, 4, 16, true},
      {"no member wanted", 20, 4, 0, false},
      {"seventeen members wanted", 20, 4, 17, false},
      {"last slot in transit", 132 + 4 * 15, 4, 50, true},
      {"transit past the row", 132 + 4 * 15, 4, 51, false},
      {"negative transit", 132, 4, -1, false},
  };
  TASK_FORCE& tf = UsedForce(2, 5, 5);
  tf.dst = TerRefFromNumber(1);
  PACKED_SET(tf.data, 0, 3);
  WriteAll();
  const std::string good = image[AI];
  const size_t record = sizeof(TASK_FORCE) * (50 * 2 + 5);
  for (const Case& c : cases) {
    image[AI] = good;
    save::StoreLE(reinterpret_cast<uint8_t*>(image[AI].data()) + record + c.offset,
                  static_cast<uint32_t>(c.value), static_cast<int>(c.width));
    EXPECT_EQ(ReadAll(), c.accepted) << c.name;
  }
  // A free record is not checked for its owner or wanted size.
  image[AI] = good;
  const size_t freeRecord = sizeof(TASK_FORCE) * (50 * 2 + 6);
  PutU32(image[AI], freeRecord + 20, 99);
  save::StoreLE(reinterpret_cast<uint8_t*>(image[AI].data()) + freeRecord + 10, 5, 2);
  EXPECT_TRUE(ReadAll());
}

// The war states name seats only, and both feeling tables hold feelings (-50..50): a value
// outside refuses the file, at every place of the tables.
TEST_F(PoolSections, ComputerPlayerTablesOutOfRangeAreRefused) {
  constexpr size_t kWarAt = 68600, kFeelingsAt = kWarAt + 28, kStableAt = kFeelingsAt + 196;
  WriteAll();
  const std::string good = image[AI];
  struct Case {
    const char* name;
    size_t offset;
    int32_t value;
    bool accepted;
  };
  const Case cases[] = {
      {"war on seat 6", kWarAt, 0x40, true},
      {"war on every seat", kWarAt + 4 * 6, 0x7F, true},
      {"war bit 7", kWarAt, 0x80, false},
      {"war sign bit", kWarAt + 4 * 3, INT32_MIN, false},
      {"feeling 50", kFeelingsAt + 4 * 8, 50, true},
      {"feeling -50", kFeelingsAt + 4 * 48, -50, true},
      {"feeling 51", kFeelingsAt + 4 * 8, 51, false},
      {"feeling -51", kFeelingsAt, -51, false},
      {"feeling 2^31-1", kFeelingsAt + 4 * 48, INT32_MAX, false},
      {"stable feeling 50", kStableAt + 4 * 20, 50, true},
      {"stable feeling 51", kStableAt + 4 * 20, 51, false},
      {"stable feeling -2^31", kStableAt + 4 * 48, INT32_MIN, false},
  };
  for (const Case& c : cases) {
    image[AI] = good;
    PutU32(image[AI], c.offset, static_cast<uint32_t>(c.value));
    EXPECT_EQ(ReadAll(), c.accepted) << c.name;
  }
}

// Jobs and buildings come from the file with whatever numbers it holds; listing and servicing
// the jobs and spawning the seat's maintenance jobs look nothing up outside its table.
TEST_F(PoolSections, LoadedJobsWithWildDataAreListedAndServicedSafely) {
  tagBuilding* b = ResolveBuilding(territory[1].settlement[14].building);
  ASSERT_NE(b, nullptr);
  b->minister = 99;
  WriteAll();
  ASSERT_TRUE(ReadAll());
  CleanUpJobs();
  const int wild[] = {-5, 1 << 30, 4000, -1, 36, 255, 9999, -100000, 47, 12};
  for (int kind = CREATE_BLDG; kind < TOTAL_JOB_TYPES; ++kind) {
    tagJob probe{};
    probe.jobType = kind;
    probe.minister = kind % TOTAL_MINISTERS;
    for (int i = 0; i < 10; ++i) probe.data[i] = wild[(i + kind) % 10];
    tagJob* job = NewJob();
    ASSERT_NE(job, nullptr);
    *job = probe;
    AddJobA(0, job);
  }
  int listed = 0;
  for (const std::string& line : AIJobLines(0)) listed += line.rfind("Job Type: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(listed, TOTAL_JOB_TYPES - CREATE_BLDG);
  ServiceAllJobs(0);
  SpawnMaintainanceJobs(territory[1].owner);
  bool found = false;
  for (const tagJob* j = ResolveJob(jobQueue[territory[1].owner].nextJob); j != nullptr;
       j = ResolveJob(j->nextJob)) {
    if (j->jobType == BUILD_BLDG && j->data[0] == 1 && j->data[1] == 14) {
      found = true;
      EXPECT_EQ(j->minister, LABOR_MIN);
    }
  }
  EXPECT_TRUE(found);
  CleanUpJobs();
}

// Each case damages the game before it is written, or the written bytes, in one way that a
// reader must refuse.
struct DamageCase {
  const char* name;
  std::function<void()> beforeWriting;
  std::function<void(PoolSections&)> afterWriting;
};

class DamagedPools : public PoolSections, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPools, AreRefused) {
  if (GetParam().beforeWriting) GetParam().beforeWriting();
  WriteAll();
  if (GetParam().afterWriting) GetParam().afterWriting(*this);
  EXPECT_FALSE(ReadAll());
}

tagArmy* Unit(int gid) { return UnitById(gid); }

const DamageCase kDamage[] = {
    // Counts beyond the pools and tables.
    {"1201Buildings", nullptr, [](PoolSections& f) { PutU32(f.image[BUILDINGS], 0, 1201); }},
    {"561Armies", nullptr, [](PoolSections& f) { PutU32(f.image[ARMIES], 0, 561); }},
    {"49Tiles", [] { territory[2].numTiles = 49; }, nullptr},
    {"128QueueEntries", nullptr,
     [](PoolSections& f) { f.image[TERRITORIES][TERRITORY_SAVED_SIZE] = static_cast<char>(128); }},
    {"MapWiderThan40", nullptr, [](PoolSections&) { world.w = 41; }},
    {"ShortSection", nullptr, [](PoolSections& f) { f.image[SCORE].resize(41); }},
    // Map tiles.
    {"TileOutsideTheMap", [] { PACKED_SET(territory[2].tileList, 0, TileRefAt(world.w, 0)); },
     nullptr},
    {"TileOfAnotherTerritory", [] { PACKED_SET(territory[2].tileList, 0, TileRefAt(0, 0)); },
     nullptr},
    {"TileTerritoryBeyondThePlanet", [] { worldMap[10][10].tNum = 9; }, nullptr},
    {"TilePicture", [] { worldMap[10][10].terrainTile = 7; }, nullptr},
    {"TilePosition", [] { worldMap[10][10].x = 11; }, nullptr},
    // Buildings.
    {"BuildingType", [] { building[1].type = TOTAL_BUILDINGS; }, nullptr},
    {"BuildingClass", [] { building[1].buildingClass = 21; }, nullptr},
    {"BuildingTerritory", [] { building[1].tNum = 7; }, nullptr},
    {"BuildingTileBeyondTheSettlement", [] { building[1].position = 36; }, nullptr},
    {"BuildingAnchoredElsewhere", [] { building[2].position = 15; }, nullptr},
    {"BuildingBuilder", [] { building[1].whoBuilt = 7; }, nullptr},
    // Workers that the turn's labour sums would overflow on, or fewer than none.
    {"BuildingWorkersBeyondAnyPopulation",
     [] { PACKED_SET(building[1].laborEachTask, 0, int32_t{0x40000000}); }, nullptr},
    {"BuildingNegativeWorkers", [] { PACKED_SET(building[1].laborEachTask, 4, -1); }, nullptr},
    {"BuildingNotOnItsTile", [] { territory[1].settlement[0].building = NO_BUILDING_REF; },
     nullptr},
    {"BuildingIdentifierZero", nullptr,
     [](PoolSections& f) { f.image[BUILDINGS][4] = f.image[BUILDINGS][5] = 0; }},
    {"RepeatedBuildingIdentifier", [] { building[2].globalID = building[1].globalID; }, nullptr},
    // Units.
    {"UnitType", [] { Unit(300)->type = TOTAL_UNIT_TYPES; }, nullptr},
    {"UnitOwner", [] { Unit(300)->owner = 7; }, nullptr},
    {"UnitOrders", [] { Unit(300)->orders = 27; }, nullptr},
    {"UnitMission", [] { Unit(300)->mission = 27; }, nullptr},
    {"UnitDamage", [] { Unit(300)->damage = 100; }, nullptr},
    {"UnitHomeBeyondThePlanet", [] { Unit(300)->homeTerritory = TerRefFromNumber(7); }, nullptr},
    {"UnitNameWithoutEnd", [] { std::memset(Unit(300)->name, 'x', ARMY_NAME_SIZE); }, nullptr},
    {"RepeatedUnitIdentifier", [] { Unit(302)->globalID = 300; }, nullptr},
    // Unit lists.
    {"ListCycle", [] { Unit(300)->nextArmy = ArmyRefOf(Unit(301)); }, nullptr},
    {"UnitInAnotherTerritorysList", [] { Unit(300)->curTerritory = TerRefFromNumber(2); },
     nullptr},
    {"UnitInNoList", [] { territory[2].invaders = NO_ARMY_REF; }, nullptr},
    {"UnitsInBothListsOfTheirTerritory", [] { territory[1].invaders = territory[1].defenders; },
     nullptr},
    {"WrongPreviousUnit", [] { Unit(301)->prevArmy = ArmyRefOf(Unit(300)); }, nullptr},
    {"RiderAtSeaWithoutItsShip", [] { PACKED_SET(Unit(304)->cargo, 0, NO_ARMY_REF); }, nullptr},
    // Territories.
    {"TerritoryNumber", [] { territory[2].tNum = 3; }, nullptr},
    {"TerritoryOwner", [] { territory[2].owner = 7; }, nullptr},
    {"TerritoryTerrain", [] { territory[2].baseTerrain = 6; }, nullptr},
    {"TerritoryContinent", [] { territory[2].continent = 32; }, nullptr},
    {"SettlementTile", [] { territory[2].settlementTile = 36; }, nullptr},
    {"BaseTile", [] { territory[2].milBaseTile = 40; }, nullptr},
    {"MinedBySeat7", [] { territory[2].isMined = 1 << 7; }, nullptr},
    {"OldBuildingType", [] { territory[2].settlement[5].origBldgType = TOTAL_BUILDINGS; },
     nullptr},
    {"TerritoryNameWithoutEnd", [] { std::memset(territory[2].name, 'x', TERRITORY_NAME_SIZE); },
     nullptr},
    {"HugeArtStock", [] { PACKED_SET(territory[2].materials, ART_OBJECTS, 0x7FFFFFFF); }, nullptr},
    {"QueuedUnitType", nullptr,
     [](PoolSections& f) { f.image[TERRITORIES][TERRITORY_SAVED_SIZE + 1] = 39; }},
    // Computer players, random events.
    {"TaskForceGoal", [] { taskForce[0][3].goal = 21; }, nullptr},
    {"TaskForceEnemy", [] { taskForce[0][3].enemy = 7; }, nullptr},
    {"TaskForceTransit", [] { PACKED_SET(taskForce[0][3].transit, 2, 51); }, nullptr},
    {"TaskForceDestinationPastThePlanet", nullptr,
     [](PoolSections& f) {
       PutU32(f.image[AI], sizeof(TASK_FORCE) * 3 + 16, world.numTerritories + 1u);
     }},
    {"EmptyTaskForceDestinationPastThePlanet", nullptr,
     [](PoolSections& f) { PutU32(f.image[AI], sizeof(TASK_FORCE) * 9 + 16, 0xFFFFFFFFu); }},
    {"RandomEventType", [] { randomEvent[1].type = 10; }, nullptr},
    {"RandomEventTerritory", [] { randomEvent[1].t = TerRefFromNumber(7); }, nullptr},
};

INSTANTIATE_TEST_SUITE_P(EachCheck, DamagedPools, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// The identifier of the building linked after the one with identifier gid, 0 for none.
uint32_t NextBuildingId(uint16_t gid) {
  for (const tagBuilding& b : building) {
    if (b.type == NO_BUILDING || b.globalID != gid) continue;
    const tagBuilding* next = ResolveBuilding(b.nextBuilding);
    return next != nullptr ? next->globalID : 0u;
  }
  return 0;
}

TEST_F(PoolSections, OldestFamiliesHoldLongerBuildingsShorterTerritoriesAndNoQueues) {
  territory[3].port = 0;
  feelingsTowards[1][2] = 45;
  const uint16_t factoryId = ResolveBuilding(territory[1].settlement[14].building)->globalID;
  const uint32_t nextId = NextBuildingId(factoryId);
  ASSERT_NE(nextId, 0u);
  WriteAll();
  // Buildings: 20 more bytes (dropped) before the two links.
  const std::string& now = image[BUILDINGS];
  std::string old = now.substr(0, 4);
  for (size_t at = 4; at < now.size(); at += sizeof(tagBuilding)) {
    old += now.substr(at, 282) + std::string(20, '\x5A') + now.substr(at + 282, 8);
  }
  image[BUILDINGS] = old;
  // Territories: everything before the queue references, and no queues.
  std::string territories;
  size_t at = 0;
  for (int t = 1; t <= world.numTerritories; ++t) {
    territories += image[TERRITORIES].substr(at, TERRITORY_OLD_SAVED_SIZE);
    at += TERRITORY_SAVED_SIZE;
    for (int q = 0; q < NUM_PRODUCTION_QUEUES; ++q) {
      at += 1 + sizeof(UnitTaskStats) * static_cast<uint8_t>(image[TERRITORIES][at]);
    }
  }
  ASSERT_EQ(at, image[TERRITORIES].size());
  image[TERRITORIES] = territories;
  // Computer players: an older task-force block of 3136 bytes in place of today's.
  image[AI] = std::string(3136, '\x7F') + image[AI].substr(sizeof taskForce);
  // No random events before family 3.
  image[RANDOM_EVENTS].clear();

  dvKestraneFileVersion = PRERELEASE_S;
  iFileVersionNumber = 16;  // and no score before version 17
  std::memset(randomEvent, 0, sizeof randomEvent);
  std::memset(feelingsTowards, 0, sizeof feelingsTowards);
  ASSERT_TRUE(ReadAll());

  const tagBuilding* factory = ResolveBuilding(territory[1].settlement[14].building);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->type, FACTORY1);
  EXPECT_EQ(NextBuildingId(factoryId), nextId);
  EXPECT_EQ(WhereIsUnit(300), 1);
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    ASSERT_NE(GetQueuePointer(&territory[1], uq), nullptr);
    EXPECT_EQ(GetQueuePointer(&territory[1], uq)->Length(), 0);
  }
  EXPECT_EQ(territory[1].fCircularQueue, 0);
  EXPECT_EQ(territory[3].port, 4);  // found again: the sea next door
  EXPECT_EQ(taskForce[0][3].goal, 0);
  EXPECT_EQ(UnitById(300)->aiAssignment, 0);
  EXPECT_EQ(feelingsTowards[1][2], 45);
  EXPECT_EQ(randomEvent[0].type, 0);
  EXPECT_EQ(ScoreArray[2].iScore, 0u);
}

TEST_F(PoolSections, ALocalLoadLeavesOneHumanAndClearsTheOpeningBooks) {
  // Seats 0 (local) and 1 (remote) are human, seat 2 too; the file was saved by seat 1.
  inBook[2] = 1;
  WriteAll();
  localHumanPlayer = 1;
  ASSERT_TRUE(ReadAll(/*resetNet=*/1));
  EXPECT_EQ(player[1].controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_EQ(human, &player[1]);
  EXPECT_EQ(gameMaster, 1);
  EXPECT_EQ(player[0].controller, CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(player[2].controller, CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(inBook[2], 0);

  // A network install keeps every controller.
  player[0].controller = CONTROLLER_REMOTE_HUMAN;
  inBook[0] = 1;
  ASSERT_TRUE(ReadAll(/*resetNet=*/0));
  EXPECT_EQ(player[0].controller, CONTROLLER_REMOTE_HUMAN);
  EXPECT_EQ(inBook[0], 0);

  // In the scenario editor every human seat stays at this machine.
  worldGen = 1;
  ASSERT_TRUE(ReadAll(/*resetNet=*/1));
  EXPECT_EQ(player[0].controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_EQ(player[2].controller, CONTROLLER_FIRST_COMPUTER);  // a computer seat already
}

// A local human removed from the game before the save (its seat emptied) is not brought back by
// the load: its seat stays empty, though the machine is still the game's master.
TEST_F(PoolSections, ALocalLoadLeavesARemovedLocalSeatEmpty) {
  player[1].controller = CONTROLLER_EMPTY;
  WriteAll();
  localHumanPlayer = 1;
  ASSERT_TRUE(ReadAll(/*resetNet=*/1));
  EXPECT_EQ(player[1].controller, CONTROLLER_EMPTY);
  EXPECT_EQ(human, &player[1]);
  EXPECT_EQ(gameMaster, 1);
  EXPECT_EQ(player[0].controller, CONTROLLER_FIRST_COMPUTER);
}

// A game played for ten turns by scripted seats on a generated planet: its pools load back, and
// writing them again gives the same bytes.
TEST_F(PoolImages, APlayedGameLoadsBackAndWritesTheSameBytes) {
  PlayScriptedGame(21, 4, 10);
  int units = 0;
  for (const tagArmy& a : armies) units += a.type != NO_UNIT;
  ASSERT_GT(units, 0);

  dvKestraneFileVersion = dvCurrentVersion;
  iFileVersionNumber = SAVE_FILE_VERSION;
  WriteAll();
  const auto before = image;
  ASSERT_TRUE(ReadAll());
  WriteAll();
  for (int s = 0; s < NUM_SECTIONS; ++s) {
    EXPECT_EQ(FirstDifference(image[s], before[s]), -1) << "section " << s;
  }
}

// The analysis fills the continent records with a seat's counts, presences and strengths each
// turn, on the game master only. The file holds the table as a load rebuilds it: a master's save
// reads back and writes the same bytes, and saving leaves the master's live table as it was.
TEST_F(PoolImages, TheContinentTableIsSavedAsALoadRebuildsIt) {
  BuildAnalysisWorld();
  InitContinents();
  UseFixtureRatings();
  PlaceAnalysisUnit(1, kAnalysisSeat, INFANTRY1);
  PlaceAnalysisUnit(3, kAnalysisEnemy, INFANTRY1);
  PlaceAnalysisUnit(5, kAnalysisAlly, INFANTRY1);
  AnalyzeWorld(kAnalysisSeat);
  RestoreAnalysisRatings();
  const std::vector<AI_CONTINENT> analysed(std::begin(continent), std::end(continent));
  std::vector<int32_t> sets;
  for (const tagTer& t : territory) {
    sets.push_back(t.adjacentContinents);
    sets.push_back(t.adjacentLandContinents);
  }
  // The analysis has left its marks on the home continent, else the test shows nothing.
  const int homeFriendly = analysed[0].fTer;
  const int homeEnemy = analysed[0].eTer;
  const int32_t homePresence = PACKED_GET(analysed[0].presence, kAnalysisSeat);
  ASSERT_NE(homeFriendly + homeEnemy + homePresence, 0);

  dvKestraneFileVersion = dvCurrentVersion;
  iFileVersionNumber = SAVE_FILE_VERSION;
  WriteAll();
  EXPECT_EQ(std::memcmp(analysed.data(), continent, sizeof continent), 0);
  std::vector<int32_t> setsAfter;
  for (const tagTer& t : territory) {
    setsAfter.push_back(t.adjacentContinents);
    setsAfter.push_back(t.adjacentLandContinents);
  }
  EXPECT_EQ(setsAfter, sets);

  const auto master = image;
  ASSERT_TRUE(ReadAll());
  const int loadedFriendly = continent[0].fTer;
  const int32_t loadedLinks = continent[0].adjacentContinents;
  EXPECT_EQ(loadedFriendly, 0);
  EXPECT_EQ(loadedLinks, analysed[0].adjacentContinents);
  WriteAll();
  for (int s = 0; s < NUM_SECTIONS; ++s) {
    EXPECT_EQ(FirstDifference(image[s], master[s]), -1) << "section " << s;
  }
}

TEST(GlobalIdentifiers, SkipIdentifiersInUseBelowTheCounter) {
  BuildEconomyWorld();
  PlaceUnitRecord(1, 0, INFANTRY1, false, 301);
  building[1].globalID = 302;  // a building of the fixture
  curGlobalID = 300;
  EXPECT_EQ(GetGlobalID(), 303);
  EXPECT_EQ(curGlobalID, 303u);
  // Identifier 0 is never handed out.
  curGlobalID = 0xFFFF;
  EXPECT_EQ(GetGlobalID(), 1);
}

}  // namespace
