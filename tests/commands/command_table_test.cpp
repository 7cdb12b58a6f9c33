// The command table: its rows against the catalogue, the sender rule, and the field checks that
// stand between a peer's capsule and the executors.
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "commands/capsule.h"
#include "engine/economy/buildings.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"

namespace command_table_test {

// The seats' buildings and armies get distinct identifiers so that a capsule can name a real
// record of the wrong owner. SetUp creates the records under these same values; a number changed
// in only one place would turn an ownership case into an unknown-identifier case.
constexpr int kSeat0Building = 0x101;
constexpr int kSeat0Building2 = 0x102;
constexpr int kSeat1Building = 0x201;
constexpr int kFreeBuilding = 0x1FF;  // identifier left in a free record
constexpr int kSeat0Army = 0x301;
constexpr int kSeat1Army = 0x302;
constexpr int kFreeArmy = 0x3FF;

constexpr int kNotReal = 5;   // a placeholder territory
constexpr int kPastLast = 7;  // beyond numTerritories
constexpr int kUnowned = 4;
constexpr int kSeat1Land = 3;
// All sixteen bits set, which a word unpacked as signed reads as -1. The cases send it where a
// field is left open: tile and slot in 32, the building in 33, the tile in 74.
constexpr int kNone = 0xFFFF;

// Builds a capsule from raw words, without the row's packing, so a test can send values that
// PackCommand would cut or never produce. Arguments left out are sent as 0, and the casts keep the
// low 16 bits. Words that hold two values must be combined by the caller, for instance with HiLo.
_capsule Capsule(int code, int p, int i = 0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0) {
  // Value initialisation zeroes the header and the payload, so bytes that no argument sets are the
  // same on each run.
  _capsule cap{};
  cap.capType = static_cast<uint8_t>(code);
  C_GENERIC g{};
  g.dPlayerNum = static_cast<uint16_t>(p);
  g.dItem = static_cast<uint16_t>(i);
  g.dData1 = static_cast<uint16_t>(d1);
  g.dData2 = static_cast<uint16_t>(d2);
  g.dData3 = static_cast<uint16_t>(d3);
  g.dData4 = static_cast<uint16_t>(d4);
  WriteGeneric(cap, g);
  return cap;
}

// A text capsule whose payload is filled to the last byte, as a hostile peer might send it.
_capsule TextCapsule(int code, int p, int data) {
  // The payload starts with two words, seat and data, each written low byte first, and the text
  // follows from byte 4. Data is the recipient mask for 15 and the army identifier for 18.
  _capsule cap{};
  cap.capType = static_cast<uint8_t>(code);
  // Filling comes before the two words are written, since it covers their bytes too. It leaves no
  // zero in the text, so a terminator found after validation must have been put there by the
  // check.
  std::memset(cap.capData, 'A', sizeof cap.capData);
  cap.capData[0] = static_cast<uint8_t>(p);
  cap.capData[1] = 0;
  // Low byte, then high byte: kSeat1Army, 0x302, becomes 0x02 here and 0x03 in the next byte.
  cap.capData[2] = static_cast<uint8_t>(data & 0xFF);
  cap.capData[3] = static_cast<uint8_t>(data >> 8);
  return cap;
}

// Puts two values in one word: HiLo(47, 1) is 0x2F01, building type 47 in territory 1. Nothing is
// masked, so lo must stay within 0 to 255 or it spills into hi. Inside a test that has "using enum
// WordPacking" the enumerator HiLo hides this function.
int HiLo(int hi, int lo) { return (hi << 8) | lo; }

// Three seats on six land territories and a sea: seat 0 holds 1 and 2 (200 and 50 people) with
// two buildings and a unit in 1; seat 1 holds 3 with a building and a unit; 4 is nobody's; 5 is
// a placeholder. A free building and a free unit record still carry identifiers.
class CommandTableTest : public ::testing::Test {
 protected:
  // googletest runs this before the body of each TEST_F, so those tests start from the same world
  // whatever the one before did. The tests declared with plain TEST do not get it.
  void SetUp() override {
    FixtureWorldOptions options;
    options.landCount = 5;
    BuildFixtureWorld(options);
    // Seats 0 to 2 exist, which makes 3 the first seat number to be refused. Seat 2 is given no
    // land here and serves as the outsider in the pact cases.
    SeatPlayers(3);
    // The 200 people matter: the population cases for 32 move exactly 200 out of this territory
    // and then try 201.
    ReadyTerritory(1, 0, 200);
    ReadyTerritory(2, 0, 50);
    ReadyTerritory(kSeat1Land, 1, 100);
    // The placeholder lies inside the territory range, so only a check of this flag can refuse it.
    // kPastLast covers the range check separately.
    territory[kNotReal].flags |= TER_FLAG_NOT_REAL;
    // A fatal failure in SetUp keeps the test body from running. Without these assertions a
    // missing building or unit could let a refusal case pass for the wrong reason, because the
    // identifier would simply be unknown.
    ASSERT_NE(CreateBuilding(&territory[1], HOUSING, kSeat0Building, -1), nullptr);
    ASSERT_NE(CreateBuilding(&territory[1], FARMBLDG1, kSeat0Building2, -1), nullptr);
    ASSERT_NE(CreateBuilding(&territory[kSeat1Land], HOUSING, kSeat1Building, -1), nullptr);
    ASSERT_NE(CreateUnit(&territory[1], 0, INFANTRY1, kSeat0Army), nullptr);
    ASSERT_NE(CreateUnit(&territory[kSeat1Land], 1, INFANTRY1, kSeat1Army), nullptr);
    // Type 0 marks a free record. The first one gets the identifier, and this has to follow the
    // creations above so that none of them can take over the record afterwards. A lookup that
    // compares identifiers without looking at the type would then find it.
    for (tagBuilding& b : building) {
      if (b.type == 0) {
        b.globalID = kFreeBuilding;
        break;
      }
    }
    // The same trap for units: exactly one free record carries kFreeArmy, because the loop stops
    // at the first.
    for (tagArmy& a : armies) {
      if (a.type == 0) {
        a.globalID = kFreeArmy;
        break;
      }
    }
  }
};

// One capsule with the verdict expected for it. The label begins with the command code and is
// printed when the verdict differs.
struct FieldCase {
  const char* what;
  _capsule cap;
  bool accepted;
  // The seat of the slave that sent the capsule, or -1 when it is the master's own. It matters for
  // the pact commands 63 to 65, where a slave must be one of the two parties while the master need
  // not be.
  int slaveSeat = -1;
};

// Many limits are tested by a pair of cases on either side: tile 35 passes and 36 fails, unit type
// 38 passes and 39 fails, research 47 passes and 48 fails. A limit that moves needs both of its
// cases moved, or the pair no longer shows where the edge is.
TEST_F(CommandTableTest, EachBadFieldIsRefusedAndGoodCapsulesPass) {
  // The raw numbers follow each command's packing. For 32, 0x4000 | 200 is a count of 200 with a
  // flag in bit 14, which territory 1 can just supply; 201 is one too many. For 62 the pact type
  // is a set of bits: 3 is 1 | 2 and 17 is 16 | 1, both refused as combinations, and 32 lies above
  // the highest bit, 16. For 25 the fifth task is read as signed, so 0xFFFF is -1 and not a large
  // task number.
  const std::vector<FieldCase> cases = {
      {"3 seat", Capsule(3, 2), true},
      {"3 seat past numPlayers", Capsule(3, 3), false},
      {"13 seat", Capsule(13, 0), true},
      {"13 seat 7", Capsule(13, 7), false},
      {"14 chat", Capsule(14, 0, 127, 36, 5), true},
      {"14 mask 128", Capsule(14, 0, 128, 0), false},
      {"14 category 37", Capsule(14, 0, 1, 37), false},
      {"14 seat", Capsule(14, 3, 1, 0), false},
      {"16 event", Capsule(16, 1, HiLo(127, 10)), true},
      {"16 mask 128", Capsule(16, 1, HiLo(128, 0)), false},
      {"16 event 11", Capsule(16, 1, HiLo(1, 11)), false},
      {"17 orders", Capsule(17, 0, kSeat0Army, 0, 26), true},
      {"17 mission", Capsule(17, 0, kSeat0Army, 1, 26), true},
      {"17 retreat", Capsule(17, 0, kSeat0Army, 2, 1), true},
      {"17 assignment", Capsule(17, 0, kSeat0Army, 3, 50), true},
      {"17 orders 27", Capsule(17, 0, kSeat0Army, 0, 27), false},
      {"17 mission 27", Capsule(17, 0, kSeat0Army, 1, 27), false},
      {"17 assignment 51", Capsule(17, 0, kSeat0Army, 3, 51), false},
      {"17 field 4", Capsule(17, 0, kSeat0Army, 4, 0), false},
      {"17 another seat's army", Capsule(17, 0, kSeat1Army, 0, 0), false},
      {"17 free record", Capsule(17, 0, kFreeArmy, 0, 0), false},
      {"17 identifier 0", Capsule(17, 0, 0, 0, 0), false},
      {"19 move", Capsule(19, 0, kSeat0Army, 2, 0), true},
      {"19 move with home", Capsule(19, 0, kSeat0Army, kSeat1Land, 1), true},
      {"19 to 0", Capsule(19, 0, kSeat0Army, 0, 0), false},
      {"19 past the last territory", Capsule(19, 0, kSeat0Army, kPastLast, 0), false},
      {"19 to a placeholder", Capsule(19, 0, kSeat0Army, kNotReal, 0), false},
      {"19 home past the last", Capsule(19, 0, kSeat0Army, 2, kPastLast), false},
      {"19 another seat's army", Capsule(19, 1, kSeat0Army, 2, 0), false},
      {"20 disband", Capsule(20, 1, kSeat1Army), true},
      {"20 free record", Capsule(20, 0, kFreeArmy), false},
      {"21 construction", Capsule(21, 0, HiLo(47, 1), 0, 35), true},
      {"21 type 0", Capsule(21, 0, HiLo(0, 1), 0, 0), false},
      {"21 type 48", Capsule(21, 0, HiLo(48, 1), 0, 0), false},
      {"21 another seat's land", Capsule(21, 0, HiLo(1, kSeat1Land), 0, 0), false},
      {"21 tile 36", Capsule(21, 0, HiLo(1, 1), 0, 36), false},
      {"22 demolish", Capsule(22, 0, 1, 35), true},
      {"22 nobody's land", Capsule(22, 0, kUnowned, 0), false},
      {"22 tile 36", Capsule(22, 0, 1, 36), false},
      {"23 queue", Capsule(23, 0, 38, 1), true},
      {"23 unit type 0", Capsule(23, 0, 0, 1), false},
      {"23 unit type 39", Capsule(23, 0, 39, 1), false},
      {"23 another seat's land", Capsule(23, 0, 1, kSeat1Land), false},
      {"24 unqueue", Capsule(24, 0, 5, 0, 1), true},
      {"24 queue 0", Capsule(24, 0, 0, 0, 1), false},
      {"24 queue 6", Capsule(24, 0, 6, 0, 1), false},
      {"24 another seat's land", Capsule(24, 0, 1, 0, kSeat1Land), false},
      {"25 tasks", Capsule(25, 0, kSeat0Building, 0xFFFF, 0xFFFF, 327, 1), true},
      {"25 fifth task past a slot", Capsule(25, 0, kSeat0Building, 0, 0, 328, 0), false},
      {"25 negative fifth task", Capsule(25, 0, kSeat0Building, 0, 0, 0xFFFF, 0), false},
      {"25 another seat's building", Capsule(25, 0, kSeat1Building, 0, 0, 0, 0), false},
      {"25 free record", Capsule(25, 0, kFreeBuilding, 0, 0, 0, 0), false},
      {"26 port 111", Capsule(26, 0, kSeat0Building, 0, 111), true},
      {"26 port 0", Capsule(26, 0, kSeat0Building, 0, 0), true},
      {"26 port 112", Capsule(26, 0, kSeat0Building, 0, 112), false},
      {"26 another seat's building", Capsule(26, 1, kSeat0Building, 0, 0), false},
      {"27 port 1", Capsule(27, 0, 1, 1), true},
      {"27 port 111", Capsule(27, 0, 1, 111), true},
      {"27 port 0", Capsule(27, 0, 1, 0), false},
      {"27 port 112", Capsule(27, 0, 1, 112), false},
      {"27 another seat's land", Capsule(27, 0, kSeat1Land, 6), false},
      {"28 reset", Capsule(28, 0, 2), true},
      {"28 territory 0", Capsule(28, 0, 0), false},
      {"30 reassign", Capsule(30, 0, 1, kSeat0Building, kSeat0Building2), true},
      {"30 another seat's building", Capsule(30, 0, 1, kSeat0Building, kSeat1Building), false},
      {"30 another seat's land", Capsule(30, 0, kSeat1Land, kSeat0Building, kSeat0Building2),
       false},
      {"31 by task", Capsule(31, 0, 1, kSeat0Building, kSeat0Building2, 4, 4), true},
      {"31 first slot 5", Capsule(31, 0, 1, kSeat0Building, kSeat0Building2, 5, 0), false},
      {"31 second slot 5", Capsule(31, 0, 1, kSeat0Building, kSeat0Building2, 0, 5), false},
      {"31 free building", Capsule(31, 0, 1, kFreeBuilding, kSeat0Building2, 0, 0), false},
      {"32 all the people", Capsule(32, 0, 200, 1, 2, kNone, kNone), true},
      {"32 redistributing", Capsule(32, 0, 0x4000 | 200, 1, 2, kNone, kNone), true},
      {"32 from a worker's slot", Capsule(32, 0, 1, 1, 2, 35, 4), true},
      {"32 more than the source holds", Capsule(32, 0, 201, 1, 2, kNone, kNone), false},
      {"32 nobody", Capsule(32, 0, 0, 1, 2, kNone, kNone), false},
      {"32 to another seat", Capsule(32, 0, 1, 1, kSeat1Land, kNone, kNone), false},
      {"32 from another seat", Capsule(32, 1, 1, 1, kSeat1Land, kNone, kNone), false},
      {"32 tile 36", Capsule(32, 0, 1, 1, 2, 36, 0), false},
      {"32 slot 5", Capsule(32, 0, 1, 1, 2, 0, 5), false},
      {"33 no building", Capsule(33, 0, 1, kNone, 0xC0FF), true},
      {"33 a building", Capsule(33, 0, 1, kSeat0Building, 3), true},
      {"33 another seat's building", Capsule(33, 0, 1, kSeat1Building, 3), false},
      {"33 free building", Capsule(33, 0, 1, kFreeBuilding, 3), false},
      {"33 another seat's land", Capsule(33, 0, kSeat1Land, kNone, 3), false},
      {"34 research 47", Capsule(34, 0, 47), true},
      {"34 research 48", Capsule(34, 0, 48), false},
      {"35 tax 5", Capsule(35, 0, 5), true},
      {"35 tax 6", Capsule(35, 0, 6), false},
      {"36 local tax -1", Capsule(36, 0, 1, 0xFFFF), true},
      {"36 local tax 1", Capsule(36, 0, 1, 1), true},
      {"36 local tax 2", Capsule(36, 0, 1, 2), false},
      {"36 local tax -2", Capsule(36, 0, 1, 0xFFFE), false},
      {"36 another seat's land", Capsule(36, 0, kSeat1Land, 0), false},
      {"39 transfer", Capsule(39, 0, HiLo(1, kSeat1Land), 10, 0xFFFF), true},
      {"39 credits", Capsule(39, 0, HiLo(1, 2), 0, 1), false},
      {"39 material 11", Capsule(39, 0, HiLo(1, 2), 11, 1), false},
      {"39 from another seat's land", Capsule(39, 0, HiLo(kSeat1Land, 1), 1, 1), false},
      {"39 to a placeholder", Capsule(39, 0, HiLo(1, kNotReal), 1, 1), false},
      {"40 status", Capsule(40, 0, 2, 4), true},
      {"40 seat 3", Capsule(40, 0, 3, 0), false},
      {"40 status 5", Capsule(40, 0, 2, 5), false},
      {"41 offer", Capsule(41, 0, 10, 1, kSeat1Land, 5, 255), true},
      {"41 credits", Capsule(41, 0, 0, 1, kSeat1Land, 5, 1), false},
      {"41 to nobody's land", Capsule(41, 0, 1, 1, kUnowned, 5, 1), false},
      {"41 from another seat's land", Capsule(41, 0, 1, kSeat1Land, 1, 5, 1), false},
      {"42 sale", Capsule(42, 0, HiLo(1, kSeat1Land), 5, HiLo(10, 255)), true},
      {"42 material 11", Capsule(42, 0, HiLo(1, kSeat1Land), 5, HiLo(11, 1)), false},
      {"42 to nobody's land", Capsule(42, 0, HiLo(1, kUnowned), 5, HiLo(1, 1)), false},
      {"43 black resource", Capsule(43, 0, 1, 0xFFFF, 1), true},
      {"43 material 11", Capsule(43, 0, 11, 1, 1), false},
      {"43 to another seat's land", Capsule(43, 0, 1, 1, kSeat1Land), false},
      {"44 black unit", Capsule(44, 0, 24, 1), true},
      {"44 row 25", Capsule(44, 0, 25, 1), false},
      {"44 to nobody's land", Capsule(44, 0, 0, kUnowned), false},
      {"45 technology 1", Capsule(45, 0, 1), true},
      {"45 technology 47", Capsule(45, 0, 47), true},
      {"45 technology 0", Capsule(45, 0, 0), false},
      {"45 technology 48", Capsule(45, 0, 48), false},
      {"46 anyone's land", Capsule(46, 0, kUnowned), true},
      {"46 a placeholder", Capsule(46, 0, kNotReal), false},
      {"48 home", Capsule(48, 2, kUnowned), true},
      {"48 territory 0", Capsule(48, 2, 0), false},
      {"49 race", Capsule(49, 0, 6, 4), true},
      {"49 race 7", Capsule(49, 0, 7, 0), false},
      {"49 skill 5", Capsule(49, 0, 0, 5), false},
      {"56 seat", Capsule(56, 2, 1), true},
      {"56 seat 3", Capsule(56, 3, 1), false},
      {"61 claim", Capsule(61, 0, 2), true},
      {"61 seat 3", Capsule(61, 0, 3), false},
      {"62 offer", Capsule(62, 0, 16, 0, 1), true},
      {"62 non-aggression and military", Capsule(62, 0, 3, 0, 1), false},
      {"62 victory and non-aggression", Capsule(62, 0, 17, 0, 1), false},
      {"62 no pact", Capsule(62, 0, 0, 0, 1), false},
      {"62 bits past victory", Capsule(62, 0, 32, 0, 1), false},
      {"62 with itself", Capsule(62, 0, 2, 0, 0), false},
      {"62 seat 3", Capsule(62, 0, 2, 0, 3), false},
      {"62 in another seat's name", Capsule(62, 0, 2, 1, 2), false},
      {"63 master's own", Capsule(63, 0, 30, 1, 2), true},
      {"63 slave party to it", Capsule(63, 1, 1, 0, 1), true, 1},
      {"63 slave not party to it", Capsule(63, 2, 1, 0, 1), false, 2},
      {"63 with itself", Capsule(63, 0, 1, 2, 2), false},
      {"64 slave party to it", Capsule(64, 2, 8, 2, 0), true, 2},
      {"64 slave not party to it", Capsule(64, 2, 8, 0, 1), false, 2},
      {"65 slave not party to it", Capsule(65, 2, 8, 0, 1), false, 2},
      {"65 seat 3", Capsule(65, 0, 8, 0, 3), false},
      {"51 seat 3", Capsule(51, 3, 1, 0, 0), false},
      {"66 seat 3", Capsule(66, 3, 19, 0), false},
      {"68 state check", Capsule(68, 2, 1), true},
      {"68 seat 3", Capsule(68, 3, 1), false},
      {"73 create unit", Capsule(73, 1, 38, kUnowned), true},
      {"73 unit type 39", Capsule(73, 1, 39, 1), false},
      {"73 a placeholder", Capsule(73, 1, 1, kNotReal), false},
      {"74 create building", Capsule(74, 0, 47, 1, 0, kNone), true},
      {"74 at tile 35", Capsule(74, 0, 1, 1, 0, 35), true},
      {"74 tile 36", Capsule(74, 0, 1, 1, 0, 36), false},
      {"74 building type 48", Capsule(74, 0, 48, 1, 0, kNone), false},
      {"75 reseed", Capsule(75, 1, 0, 0x1234, 0x5678), true},
      {"75 seat 7", Capsule(75, 7, 0, 0x1234, 0x5678), false},
  };

  // The checks only read the world.
  std::vector<uint8_t> before(sizeof territory + sizeof building + sizeof armies);
  // Copies the three global arrays end to end into a buffer that must already have their combined
  // size. Both snapshots use this one layout, so they can be compared byte by byte.
  auto image = [&](std::vector<uint8_t>& out) {
    std::memcpy(out.data(), territory, sizeof territory);
    std::memcpy(out.data() + sizeof territory, building, sizeof building);
    std::memcpy(out.data() + sizeof territory + sizeof building, armies, sizeof armies);
  };
  // Taken after the world is set up and before the first check, so that any later difference comes
  // from ValidateCommand.
  image(before);

  for (const FieldCase& c : cases) {
    // The table is const, and ValidateCommand may rewrite the capsule it is given: it terminates
    // texts and adjusts the flags of 26. Each case therefore works on its own copy.
    _capsule cap = c.cap;
    CommandSender sender;
    sender.slaveSeat = c.slaveSeat;
    // EXPECT and not ASSERT, so one wrong verdict does not hide those after it.
    EXPECT_EQ(ValidateCommand(cap, sender), c.accepted) << c.what;
  }

  std::vector<uint8_t> after(before.size());
  image(after);
  // Compared once after all the cases: a mismatch shows that some check wrote to the world, but
  // not which one.
  EXPECT_EQ(before, after);
}

// Two properties in one pass: the verdict on the seat and target, and the zero that validation
// leaves at the end of the text even when it refuses the capsule.
TEST_F(CommandTableTest, TextsAreTerminatedAndTheirTargetsChecked) {
  struct TextCase {
    const char* what;
    // For 76 only the seat is under test, so its data is 0.
    int code, p, data;
    bool accepted;
  };
  const TextCase cases[] = {
      {"15 chat", 15, 0, 127, true},
      {"15 mask 128", 15, 0, 128, false},
      {"15 seat 3", 15, 3, 1, false},
      {"18 own army", 18, 0, kSeat0Army, true},
      {"18 another seat's army", 18, 0, kSeat1Army, false},
      {"18 free record", 18, 0, kFreeArmy, false},
      {"76 name", 76, 2, 0, true},
      {"76 seat 3", 76, 3, 0, false},
  };
  for (const TextCase& c : cases) {
    _capsule cap = TextCapsule(c.code, c.p, c.data);
    EXPECT_EQ(ValidateCommand(cap, CommandSender{}), c.accepted) << c.what;
    // Capsule offset 85, the text's last byte, whatever the verdict.
    EXPECT_EQ(EncodeCapsule(cap)[85], 0) << c.what;
    // The byte before the last must still be text. This shows that the check overwrites just the
    // final byte and does not cut the text earlier.
    EXPECT_EQ(EncodeCapsule(cap)[84], 'A') << c.what;
  }
}

// Starts from settings that pass and spoils one field at a time, so each refusal can be traced to
// that field.
TEST(CommandTable, GameStartSettingsThatIndexTablesAreChecked) {
  // Three seats, this machine the last; seat 1's race not chosen yet.
  C_GAMESTART good{};
  good.dNumPlayers = 3;
  // Seats count from 0, so with three seats 2 is the highest that passes; the case with 3 is the
  // first beyond the count.
  good.dPlayerNum = 2;
  good.dComputerSkill = 4;
  // The remainder keeps each race within 0 to 6, the values that pass.
  for (int i = 0; i < NUM_SEATS; ++i) good.dRace[i] = static_cast<int8_t>(i % 7);
  // Must follow the loop, which would overwrite it. RACE_NONE is the one value outside 0 to 6 that
  // the cases expect to pass; -2 and 7 are refused.
  good.dRace[1] = static_cast<int8_t>(RACE_NONE);

  struct StartCase {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(C_GAMESTART&);
    bool accepted;
  };
  // The bad race 7 sits in seat 6 although only three seats play, so the check has to cover
  // entries beyond dNumPlayers as well.
  const StartCase cases[] = {
      {"as sent", [](C_GAMESTART&) {}, true},
      {"seven seats", [](C_GAMESTART& g) { g.dNumPlayers = 7; }, true},
      {"no seats", [](C_GAMESTART& g) { g.dNumPlayers = 0; }, false},
      {"eight seats", [](C_GAMESTART& g) { g.dNumPlayers = 8; }, false},
      {"seat past the count", [](C_GAMESTART& g) { g.dPlayerNum = 3; }, false},
      {"skill 0", [](C_GAMESTART& g) { g.dComputerSkill = 0; }, true},
      {"skill 5", [](C_GAMESTART& g) { g.dComputerSkill = 5; }, false},
      {"skill -1", [](C_GAMESTART& g) { g.dComputerSkill = -1; }, false},
      {"race 7", [](C_GAMESTART& g) { g.dRace[6] = 7; }, false},
      {"race -2", [](C_GAMESTART& g) { g.dRace[0] = -2; }, false},
  };
  for (const StartCase& c : cases) {
    // A fresh copy for each case, so that one change does not carry over into the next.
    C_GAMESTART g = good;
    c.change(g);
    _capsule cap{};
    // The type has to match the payload: the row of 12 has the GameStart view, so the fields go in
    // through WriteGameStart and not WriteGeneric.
    cap.capType = 12;
    WriteGameStart(cap, g);
    EXPECT_EQ(ValidateCommand(cap, CommandSender{}), c.accepted) << c.what;
  }
}

// An accepted 26 comes out of ValidateCommand with its flags word merged: the switch and lock bits
// are taken from the sender and the rest from the building as it stands. A peer thus cannot clear
// or set the paid bit, for example, by sending a whole word of flags.
TEST_F(CommandTableTest, BuildingFlagsChangeOnlyTheSwitchAndTheSlotLocks) {
  const tagBuilding* b = FindLiveBuilding(kSeat0Building);
  ASSERT_NE(b, nullptr);
  const int kept = b->flags;
  // Without a set bit outside the changeable ones, the case that clears everything could not show
  // that such bits survive.
  ASSERT_NE(kept & BLDG_FLAG_PAID, 0);  // a created building is paid for
  // The mask 0x1F00 is bits 8 to 12, one lock for each of the slots 0 to 4. Slot 4 is therefore
  // 0x100 << 4, or 0x1000, the bit used in the last case.
  const int changeable = BLDG_FLAG_ON | 0x1F00;

  struct FlagsCase {
    const char* what;
    int sent;
    int expected;
  };
  // The expected word is (kept & ~changeable) | (sent & changeable). Sending 0 leaves just the
  // protected bits; sending 0xFFFF adds the switch and all five locks and nothing else.
  const FlagsCase cases[] = {
      {"every bit cleared", 0, kept & ~changeable},
      {"every bit set", 0xFFFF, (kept | changeable) & 0xFFFF},
      {"switched on, slot 4 locked", BLDG_FLAG_ON | 0x1000,
       (kept & ~changeable) | BLDG_FLAG_ON | 0x1000},
  };
  for (const FlagsCase& c : cases) {
    _capsule cap = Capsule(26, 0, kSeat0Building, c.sent, 6);
    ASSERT_TRUE(ValidateCommand(cap, CommandSender{})) << c.what;
    // Read after validation, because the merged flags are written back into the capsule. The port,
    // sent as 6, must come through unchanged.
    const C_GENERIC g = ReadGeneric(cap);
    const uint16_t flags = g.dData1;
    const uint16_t port = g.dData2;
    EXPECT_EQ(flags, static_cast<uint16_t>(c.expected)) << c.what;
    EXPECT_EQ(port, 6) << c.what;
  }
}

TEST_F(CommandTableTest, LiveLookupsPassOverFreeRecords) {
  // The plain lookups find the free records; the live ones do not.
  EXPECT_EQ(FindLiveBuilding(kFreeBuilding), nullptr);
  EXPECT_EQ(FindLiveArmy(kFreeArmy), nullptr);
  // Identifier 0 names no record, so a capsule whose identifier word was left at zero cannot reach
  // one.
  EXPECT_EQ(FindLiveBuilding(0), nullptr);
  EXPECT_EQ(FindLiveArmy(0), nullptr);
  // The two lookups that must succeed keep the test from passing with functions that return null
  // for everything.
  const tagBuilding* b = FindLiveBuilding(kSeat1Building);
  ASSERT_NE(b, nullptr);
  const uint16_t buildingId = b->globalID;
  EXPECT_EQ(buildingId, kSeat1Building);
  const tagArmy* a = FindLiveArmy(0x10000 | kSeat0Army);  // only the low 16 bits name it
  ASSERT_NE(a, nullptr);
  const uint16_t armyId = a->globalID;
  EXPECT_EQ(armyId, kSeat0Army);
}

// Looks at the table from both sides: codes without a row are refused at each entry point, and the
// codes that have one are complete and counted.
TEST(CommandTable, UnusedCodesHaveNoRowAndNoCheckPasses) {
  // Includes values on both sides of the byte range as well as gaps between the codes in use, so
  // the lookups must also check their bounds.
  const int unused[] = {-1, 0, 1, 4, 5, 6, 7, 8, 10, 11, 29, 37, 38, 47, 77, 255, 1000};
  for (int code : unused) {
    EXPECT_EQ(FindCommand(code), nullptr) << code;
    EXPECT_EQ(CommandHandler(code), nullptr) << code;
    _capsule cap = Capsule(code & 0xFF, 0);
    // A capsule holds its code in one byte. Masked with 0xFF, -1 becomes 255 and 1000 becomes 232,
    // so validating those would test a different code from the one named.
    if (code >= 0 && code <= 255) {
      EXPECT_FALSE(ValidateCommand(cap, CommandSender{})) << code;
    }
    // Both calls grant the sender everything it could claim, first to a master and then to a
    // slave, so the missing row alone has to cause the refusal.
    EXPECT_FALSE(AcceptSender(code, true, true, true)) << code;
    EXPECT_FALSE(AcceptSender(code, false, true, true)) << code;
  }
  int rows = 0;
  for (int code = 0; code < kCommandCodeLimit; ++code) {
    const CommandRow* row = FindCommand(code);
    if (row == nullptr) continue;
    ++rows;
    // The row found must carry the code that was asked for; a table indexed wrongly would
    // otherwise hand one command the checks and handler of another.
    EXPECT_EQ(row->code, code);
    EXPECT_NE(row->validate, nullptr) << code;
    EXPECT_NE(row->handler, nullptr) << code;
    EXPECT_EQ(CommandHandler(code), row->handler) << code;
  }
  // Catches a row that cannot be reached by its code, for instance because two rows share one: the
  // loop then counts fewer rows than the catalogue has.
  EXPECT_EQ(rows, kCatalogueSize);
}

TEST(CommandTable, RowsMatchTheCatalogue) {
  using enum WordPacking;
  // One packing for each word, in the order seat, item, d1 to d4. These decide what the bits mean
  // to the checks and executors, so they must match what is sent.
  struct PackingCase {
    int code;
    WordPacking p, i, d1, d2, d3, d4;
  };
  const PackingCase packings[] = {
      {16, Plain, HiLo, Plain, Plain, Plain, Plain},
      {21, Plain, HiLo, Plain, Plain, Plain, Plain},
      {25, Plain, Plain, HiLo, HiLo, Signed, Plain},
      {32, Plain, CountFlag14, Plain, Plain, Signed, Signed},
      {33, Plain, Plain, Plain, ByteFlags, Plain, Plain},
      {39, Plain, HiLo, Plain, Plain, Plain, Plain},
      {42, Plain, HiLo, Plain, HiLo, Plain, Plain},
  };
  for (const PackingCase& c : packings) {
    const CommandRow* row = FindCommand(c.code);
    // Fatal, because the row is dereferenced below.
    ASSERT_NE(row, nullptr) << c.code;
    const WordPacking expected[WORD_COUNT] = {c.p, c.i, c.d1, c.d2, c.d3, c.d4};
    for (int w = 0; w < WORD_COUNT; ++w)
      EXPECT_EQ(row->packing[w], expected[w]) << c.code << " word " << w;
  }

  // The handling a row prescribes for its command. The cases are a sample chosen for their
  // different combinations, not the whole catalogue.
  struct KindCase {
    int code;
    PayloadView view;
    // A set of bits naming the payload words the command uses, apart from idWord, which is an
    // index.
    uint8_t words;
    MasterKind master;
    Reflection reflection;
    SenderWait wait;
    // The index of the word that carries the identifier of a newly created object, or -1 when the
    // command has none. It differs between commands: d1 for construction, 21, and d2 for 73 and
    // 74.
    int idWord;
  };
  const KindCase kinds[] = {
      {2, PayloadView::Generic, WORD_D1, MasterKind::None, Reflection::PassOnWhenLocal,
       SenderWait::None, -1},
      {9, PayloadView::None, 0, MasterKind::RunOnly, Reflection::Never, SenderWait::None, -1},
      {12, PayloadView::GameStart, 0, MasterKind::RunOnly, Reflection::Never, SenderWait::None, -1},
      {15, PayloadView::Text, WORD_TEXT, MasterKind::Ack, Reflection::WhenAccepted,
       SenderWait::None, -1},
      {19, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2, MasterKind::AckIfNonZero,
       Reflection::WhenAccepted, SenderWait::Reflect, -1},
      {21, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2, MasterKind::AckIfNonZero,
       Reflection::WhenAccepted, SenderWait::Reflect, WI_D1},
      {23, PayloadView::Generic, WORD_P | WORD_I | WORD_D1, MasterKind::ResultWord,
       Reflection::WhenAccepted, SenderWait::Ack, -1},
      {41, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2 | WORD_D3 | WORD_D4,
       MasterKind::AckFirst, Reflection::WhenAccepted, SenderWait::Ack, -1},
      {42, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2, MasterKind::AckIfNonZero,
       Reflection::Always, SenderWait::Reflect, -1},
      {44, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2, MasterKind::AckIfNonZero,
       Reflection::WhenAccepted, SenderWait::Reflect, WI_D2},
      {58, PayloadView::AllData, 0, MasterKind::None, Reflection::PassOnWhenLocal, SenderWait::None,
       -1},
      {68, PayloadView::StateCheck, WORD_P | WORD_I, MasterKind::RunOnly, Reflection::WhenAccepted,
       SenderWait::None, -1},
      {73, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2, MasterKind::AckIfNonZero,
       Reflection::WhenAccepted, SenderWait::Reflect, WI_D2},
      {74, PayloadView::Generic, WORD_P | WORD_I | WORD_D1 | WORD_D2 | WORD_D3,
       MasterKind::AckIfNonZero, Reflection::WhenAccepted, SenderWait::Reflect, WI_D2},
      {75, PayloadView::Generic, WORD_P | WORD_D1 | WORD_D2, MasterKind::RunOnly,
       Reflection::WhenAccepted, SenderWait::None, -1},
  };
  for (const KindCase& c : kinds) {
    const CommandRow* row = FindCommand(c.code);
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_EQ(row->view, c.view) << c.code;
    EXPECT_EQ(row->words, c.words) << c.code;
    EXPECT_EQ(row->master, c.master) << c.code;
    EXPECT_EQ(row->reflection, c.reflection) << c.code;
    EXPECT_EQ(row->wait, c.wait) << c.code;
    EXPECT_EQ(row->idWord, c.idWord) << c.code;
  }

  // One code for each of three masterRun values, which the table above does not cover.
  EXPECT_EQ(FindCommand(16)->masterRun, MasterRun::Never);
  EXPECT_EQ(FindCommand(50)->masterRun, MasterRun::WhenReceived);
  EXPECT_EQ(FindCommand(19)->masterRun, MasterRun::Always);
}

// Each packing puts its values where the other machines read them, and reads back what it
// packed: the Send functions pack and the Net functions unpack through these alone.
TEST(CommandTable, WordPackingsPackAndReadBack) {
  using enum WordPacking;
  // The word and the values read back are listed separately because packing can lose information,
  // and the exact loss is part of what is fixed here.
  struct PackCase {
    WordPacking packing;
    WordValues values;
    uint16_t word;
    WordValues readBack;  // values outside the word's reach come back cut
  };
  // CountFlag14 keeps the count in bits 0 to 13 and the flag in bit 14: {5, 7} gives 0x4005 and
  // reads back as {5, 1}, since any non-zero flag becomes 1. A count of 0x4001 is cut to 1 and
  // does not set the flag. ByteFlags has a byte in the low half, the second value in bit 14 and
  // the third in bit 15, so {3, 1, 1} is 0xC003 and a byte of -1 returns as 255.
  const PackCase cases[] = {
      {Plain, 0xBEEF, 0xBEEF, 0xBEEF},
      {Plain, 0x1BEEF, 0xBEEF, 0xBEEF},
      {Signed, -2, 0xFFFE, -2},
      {Signed, 0x7FFF, 0x7FFF, 0x7FFF},
      {HiLo, {0x12, 0x34}, 0x1234, {0x12, 0x34}},
      {HiLo, {0x112, 0x1FF}, 0x12FF, {0x12, 0xFF}},
      {CountFlag14, {0x3FFF, 0}, 0x3FFF, {0x3FFF, 0}},
      {CountFlag14, {5, 7}, 0x4005, {5, 1}},
      {CountFlag14, {0x4001, 0}, 0x0001, {1, 0}},
      {ByteFlags, {-1, 0, 1}, 0x80FF, {255, 0, 1}},
      {ByteFlags, {3, 1, 1}, 0xC003, {3, 1, 1}},
      {ByteFlags, {0x1FF, 0, 0}, 0x00FF, {255, 0, 0}},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.word));
    EXPECT_EQ(PackWord(c.packing, c.values), c.word);
    // Unpacks the expected word and not the result of PackWord, so an error in packing cannot mask
    // or cause one in unpacking.
    const WordValues back = UnpackWord(c.packing, c.word);
    EXPECT_EQ(back.first, c.readBack.first);
    EXPECT_EQ(back.second, c.readBack.second);
    EXPECT_EQ(back.third, c.readBack.third);
  }
}

// A command packed by its row and read back from the capsule is the command that was packed.
TEST(CommandTable, CommandsReadBackAsTheirRowsPackThem) {
  // The two commands exercise different packings. The sale has pairs of bytes in its item and d2
  // words, and 300 in d1 needs more than one byte.
  const Command sale{CMD_SELL_MATERIALS, 2, {4, 9}, 300, {FOOD, 17}};
  // The item word becomes 250 | 0x4000, or 0x40FA, and the two values of -1 travel as 0xFFFF. They
  // come back as -1 only because the row marks d3 and d4 as signed.
  const Command people{CMD_MOVE_POPULATION, 1, {250, 1}, 3, 4, -1, -1};
  for (const Command& c : {sale, people}) {
    SCOPED_TRACE(c.code);
    _capsule cap{};
    // UnpackCommand gets nothing but the capsule, so the type must be set for it to find the row
    // that says how to read the words.
    cap.capType = static_cast<uint8_t>(c.code);
    WriteGeneric(cap, PackCommand(c));
    const Command back = UnpackCommand(cap);
    EXPECT_EQ(back.code, c.code);
    EXPECT_EQ(back.owner, c.owner);
    // Both lists must keep the same order, as the loop compares them by position; the owner is a
    // plain number and is compared above.
    const WordValues* sent[] = {&c.item, &c.d1, &c.d2, &c.d3, &c.d4};
    const WordValues* read[] = {&back.item, &back.d1, &back.d2, &back.d3, &back.d4};
    for (int w = 0; w < 5; ++w) {
      EXPECT_EQ(read[w]->first, sent[w]->first) << "word " << w;
      EXPECT_EQ(read[w]->second, sent[w]->second) << "word " << w;
    }
  }
  // The sale's item word carries both territories, high byte first.
  _capsule cap{};
  cap.capType = CMD_SELL_MATERIALS;
  WriteGeneric(cap, PackCommand(sale));
  // The round trip alone would also pass if packing and unpacking swapped the bytes in the same
  // way. Comparing the raw word, with 4 high and 9 low, fixes the order that other machines see.
  EXPECT_EQ(ReadGeneric(cap).dItem, 0x0409);
}

// The three flags given to AcceptSender after the code say whether this machine is the master,
// whether the capsule came from the master, and whether its sender plays the issuing seat.
TEST(CommandTable, SendersFollowTheSeatAndMasterRules) {
  // The end of a hand-over (3) is sent by the new master once it is the master.
  const std::set<int> masterOnly = {2, 3, 12, 16, 52, 55, 73, 74};
  for (int code = 0; code < kCommandCodeLimit; ++code) {
    const CommandRow* row = FindCommand(code);
    if (row == nullptr) continue;
    // Compared in both directions: a code missing from the set must not be master-only, so a new
    // command of that kind has to be added to the set.
    EXPECT_EQ(row->masterOnly, masterOnly.count(code) == 1) << code;
    // A slave takes whatever the master sends; the master never takes a capsule from a peer
    // that does not play the issuing seat, except a join request, whose sender has none yet.
    EXPECT_TRUE(AcceptSender(code, false, true, false)) << code;
    // The master's own capsules pass without playing the issuing seat, since it also issues
    // commands for others.
    EXPECT_TRUE(AcceptSender(code, true, true, false)) << code;
    EXPECT_EQ(AcceptSender(code, true, false, false), code == 9) << code;
    // Playing the seat is enough for an ordinary command, but does not entitle a peer to one
    // reserved for the master.
    EXPECT_EQ(AcceptSender(code, true, false, true), !row->masterOnly) << code;
    // A slave refuses every capsule another slave sends it, even one in that slave's own seat's
    // name, and a join request that did not come through the master.
    EXPECT_FALSE(AcceptSender(code, false, false, true)) << code;
    EXPECT_FALSE(AcceptSender(code, false, false, false)) << code;
  }
}

}  // namespace command_table_test
