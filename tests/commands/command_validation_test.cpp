// Peer input at the dispatchers: a capsule with a bad field, or from a peer that may not send
// it, changes nothing on any machine. The master refuses it to its sender and reflects nothing;
// a slave runs nothing and answers nothing. The saved game is the judge of "nothing changed".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "engine/state/building_record.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/temp_folder.h"

namespace command_validation_test {

constexpr int kNone = 0xFFFF;
constexpr int kPastLast = 7;  // beyond the six territories
constexpr int kUnowned = 5;   // nobody's land
constexpr int kSeat0Land = 1;
constexpr int kSeat1Land = 2;
constexpr int kSeat1Sea = 6;
constexpr uint16_t kGone = 299;  // an identifier no record holds

int HiLo(int hi, int lo) { return (hi << 8) | lo; }

_capsule Generic(int code, bool fromMaster, int p, int i = 0, int d1 = 0, int d2 = 0, int d3 = 0,
                 int d4 = 0) {
  _capsule cap{.capGameNum = kNetGameNumber,
               .capOrigin = static_cast<uint8_t>(fromMaster ? CAP_ORIGIN_MASTER : 0),
               .capDestination = CAP_DEST_ALL,
               .capType = static_cast<uint8_t>(code),
               .capLength = kCapsuleSize};
  WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(i),
                              static_cast<uint16_t>(d1), static_cast<uint16_t>(d2),
                              static_cast<uint16_t>(d3), static_cast<uint16_t>(d4)});
  return cap;
}

// A bad field of a command that seat 1 issues. Each names one fault; the rest of the capsule is
// one the rules would take. A fault that only a slave's sending makes (a pact it is no party
// to) is refused on the master alone: the same capsule from the master is the master's own.
struct BadField {
  const char* what;
  int code;
  int i, d1, d2, d3, d4;
  bool onlyFromASlave = false;
};

const std::vector<BadField>& BadFields() {
  static const std::vector<BadField> cases = {
      {"14 recipients 128", 14, 128, 0, 0, 0, 0},
      {"14 category 37", 14, 1, 37, 0, 0, 0},
      {"17 another seat's army", 17, kSeat0Infantry, 0, 0, 0, 0},
      {"17 unknown army", 17, kGone, 0, 0, 0, 0},
      {"17 army 0", 17, 0, 0, 0, 0, 0},
      {"17 field 4", 17, kSeat1Infantry, 4, 0, 0, 0},
      {"17 orders 27", 17, kSeat1Infantry, 0, 27, 0, 0},
      {"17 assignment 51", 17, kSeat1Infantry, 3, 51, 0, 0},
      {"19 another seat's army", 19, kSeat0Infantry, kSeat1Land, 0, 0, 0},
      {"19 to territory 0", 19, kSeat1Infantry, 0, 0, 0, 0},
      {"19 past the last territory", 19, kSeat1Infantry, kPastLast, 0, 0, 0},
      {"19 home past the last", 19, kSeat1Infantry, 3, kPastLast, 0, 0},
      {"20 unknown army", 20, kGone, 0, 0, 0, 0},
      {"21 building type 0", 21, HiLo(0, kSeat1Land), 0, 8, 0, 0},
      {"21 building type 48", 21, HiLo(48, kSeat1Land), 0, 8, 0, 0},
      {"21 another seat's land", 21, HiLo(FARMBLDG1, kSeat0Land), 0, 8, 0, 0},
      {"21 tile 36", 21, HiLo(FARMBLDG1, kSeat1Land), 0, 36, 0, 0},
      {"22 another seat's land", 22, kSeat0Land, 14, 0, 0, 0},
      {"22 tile 36", 22, kSeat1Land, 36, 0, 0, 0},
      {"23 unit type 0", 23, 0, kSeat1Land, 0, 0, 0},
      {"23 unit type 39", 23, 39, kSeat1Land, 0, 0, 0},
      {"23 another seat's land", 23, INFANTRY1, kSeat0Land, 0, 0, 0},
      {"24 queue 0", 24, 0, 0, kSeat1Land, 0, 0},
      {"24 queue 6", 24, 6, 0, kSeat1Land, 0, 0},
      {"25 another seat's building", 25, kSeat0Factory, 0, 0, 0, 0},
      {"25 negative fifth task", 25, kSeat1Factory, 0, 0, kNone, 0},
      {"25 fifth task past a slot's reach", 25, kSeat1Factory, 0, 0, 328, 0},
      {"26 unknown building", 26, kGone, 0, 0, 0, 0},
      {"26 port 112", 26, kSeat1Factory, 0, 112, 0, 0},
      {"27 port 0", 27, kSeat1Land, 0, 0, 0, 0},
      {"27 port 112", 27, kSeat1Land, 112, 0, 0, 0},
      {"27 another seat's land", 27, kSeat0Land, 3, 0, 0, 0},
      {"28 nobody's land", 28, kUnowned, 0, 0, 0, 0},
      {"30 another seat's building", 30, kSeat1Land, kSeat1Factory, kSeat0City, 0, 0},
      {"31 slot 5", 31, kSeat1Land, kSeat1Factory, kSeat1Housing, 5, 0},
      {"32 more people than the source has", 32, 801, kSeat1Land, kSeat1Sea, kNone, kNone},
      {"32 from another seat's land", 32, 10, kSeat0Land, kSeat1Land, kNone, kNone},
      {"32 tile 36", 32, 10, kSeat1Land, kSeat1Sea, 36, 0},
      {"33 another seat's building", 33, kSeat1Land, kSeat0Factory, 4, 0, 0},
      {"34 research 48", 34, 48, 0, 0, 0, 0},
      {"35 tax 6", 35, 6, 0, 0, 0, 0},
      {"36 local tax 2", 36, kSeat1Land, 2, 0, 0, 0},
      {"36 local tax -2", 36, kSeat1Land, 0xFFFE, 0, 0, 0},
      {"39 credits", 39, HiLo(kSeat1Land, kSeat1Sea), 0, 5, 0, 0},
      {"39 material 11", 39, HiLo(kSeat1Land, kSeat1Sea), 11, 5, 0, 0},
      {"39 from another seat's land", 39, HiLo(kSeat0Land, kSeat1Land), 1, 5, 0, 0},
      {"39 to territory 0", 39, HiLo(kSeat1Land, 0), 1, 5, 0, 0},
      {"40 seat 3", 40, 3, 0, 0, 0, 0},
      {"40 state 5", 40, 0, 5, 0, 0, 0},
      {"41 material 11", 41, 11, kSeat1Land, kSeat0Land, 5, 20},
      {"41 to nobody's land", 41, 1, kSeat1Land, kUnowned, 5, 20},
      {"41 price 256", 41, 1, kSeat1Land, kSeat0Land, 5, 256},
      {"42 material 11", 42, HiLo(kSeat1Land, kSeat0Land), 5, HiLo(11, 20), 0, 0},
      {"42 from another seat's land", 42, HiLo(kSeat0Land, kSeat1Land), 5, HiLo(1, 20), 0, 0},
      {"43 material 0", 43, 0, 5, kSeat1Land, 0, 0},
      {"44 row 25", 44, 25, kSeat1Land, 0, 0, 0},
      {"45 technology 0", 45, 0, 0, 0, 0, 0},
      {"45 technology 48", 45, 48, 0, 0, 0, 0},
      {"46 territory past the last", 46, kPastLast, 0, 0, 0, 0},
      {"48 territory 0", 48, 0, 0, 0, 0, 0},
      {"48 another seat's land", 48, kSeat0Land, 0, 0, 0, 0},
      {"49 race 7", 49, 7, 2, 0, 0, 0},
      {"49 skill 5", 49, 1, 5, 0, 0, 0},
      {"61 seat 3", 61, 3, 0, 0, 0, 0},
      {"62 in another seat's name", 62, 1, 0, 2, 0, 0},
      {"62 non-aggression and military", 62, 3, 1, 0, 0, 0},
      {"63 with itself", 63, 1, 1, 1, 0, 0},
      {"63 a pact seat 1 is no party to", 63, 1, 0, 2, 0, 0, true},
      {"65 a pact seat 1 is no party to", 65, 1, 2, 0, 0, 0, true},
      {"64 seat 3", 64, 1, 1, 3, 0, 0},
      {"65 pact type 0", 65, 0, 1, 0, 0, 0},
  };
  return cases;
}

// Seat 1's texts with a bad field, and filled to the last byte without a terminator.
struct BadText {
  const char* what;
  int code;
  int data;
};
const BadText kBadTexts[] = {
    {"15 recipients 128", 15, 128},
    {"18 another seat's army", 18, kSeat0Infantry},
    {"18 unknown army", 18, kGone},
};

_capsule Text(int code, bool fromMaster, int p, int data) {
  _capsule cap = Generic(code, fromMaster, p, data);
  std::memset(cap.capData + 4, 'A', sizeof cap.capData - 4);
  return cap;
}

class CommandValidation : public ::testing::Test {
 protected:
  void SetUp() override { BuildNetWorld(); }

  std::vector<uint8_t> Saved() { return SavedGameBytes(folder_.path()); }

  // The master takes cap from peer from. What it sent is in fake.
  void OnTheMaster(FakeTransport& fake, NetPeer from, const _capsule& cap) {
    JoinNetGame(0);
    playerRefs[1] = SeatPeer(1);
    playerRefs[2] = SeatPeer(2);
    fake.QueueCapsule(from, cap);
    RetrieveNetCapsule();
    EXPECT_EQ(fake.Remaining(), 0u);
  }

  // A slave playing seat 2 takes cap from peer from.
  void OnASlave(FakeTransport& fake, NetPeer from, const _capsule& cap) {
    fake.SetMasterPeer(kMasterPeer);
    JoinNetGame(2);
    fake.QueueCapsule(from, cap);
    RetrieveNetCapsule();
    EXPECT_EQ(fake.Remaining(), 0u);
  }

  // The master refused the capsule of code to its sender, and sent nothing else. A code that
  // the master runs without answering is refused in silence.
  static void ExpectRefusedTo(const FakeTransport& fake, NetPeer sender, int code) {
    const CommandRow* row = FindCommand(code);
    ASSERT_NE(row, nullptr);
    if (row->master == MasterKind::RunOnly || row->master == MasterKind::None) {
      EXPECT_TRUE(fake.sent().empty()) << ::testing::PrintToString(fake.SentCodes());
      return;
    }
    ASSERT_EQ(fake.sent().size(), 1u) << "codes sent: " << ::testing::PrintToString(fake.SentCodes());
    EXPECT_EQ(fake.sent()[0].dest, sender);
    const _capsule answer = fake.SentCapsule(0);
    const C_GENERIC g = ReadGeneric(answer);
    const int answeredCode = g.dItem;
    EXPECT_EQ(answer.capType, CMD_NAK);
    EXPECT_EQ(answeredCode, code);
  }

  // The master's verdict on a capsule from seat 1's peer: refused, not reflected, not run; then
  // the same capsule from the master reaches a slave, which runs nothing and sends nothing.
  void ExpectRefusedEverywhere(const _capsule& fromSlave, const char* what,
                               bool onlyFromASlave = false) {
    SCOPED_TRACE(what);
    const std::vector<uint8_t> before = Saved();
    {
      FakeTransport fake(true);
      OnTheMaster(fake, SeatPeer(1), fromSlave);
      ExpectRefusedTo(fake, SeatPeer(1), fromSlave.capType);
    }
    EXPECT_EQ(SaveDifference(Saved(), before), "") << "the master ran it";
    if (onlyFromASlave) return;
    {
      FakeTransport fake(false);
      _capsule fromMaster = fromSlave;
      fromMaster.capOrigin = CAP_ORIGIN_MASTER;
      OnASlave(fake, kMasterPeer, fromMaster);
      EXPECT_TRUE(fake.sent().empty());
    }
    MakeLocalSeat(0);
    EXPECT_EQ(SaveDifference(Saved(), before), "") << "the slave ran it";
  }

  TempFolder folder_;
};

TEST_F(CommandValidation, EachBadFieldIsRefusedOnTheMasterAndNotRunOnASlave) {
  for (const BadField& c : BadFields()) {
    ExpectRefusedEverywhere(Generic(c.code, false, 1, c.i, c.d1, c.d2, c.d3, c.d4), c.what,
                            c.onlyFromASlave);
  }
  for (const BadText& c : kBadTexts) ExpectRefusedEverywhere(Text(c.code, false, 1, c.data), c.what);
}

// The master's own commands that a slave may not send: their fields are checked on the slave
// as well, the identifier the master gave a creation included. Chat lines reach the slave's
// log only through a checked capsule.
TEST_F(CommandValidation, ASlaveChecksTheMastersOwnCommands) {
  static int chatLines;
  const ExecutorHooks kept = executorHooks;

  struct Case {
    const char* what;
    _capsule cap;
    int lines;    // chat lines the slave logs
    bool runs;    // the saved game changes
  };
  const Case cases[] = {
      {"16 special event", Generic(16, true, 0, HiLo(4, 10), 1, 2), 1, false},
      {"16 event 11", Generic(16, true, 0, HiLo(4, 11), 1, 2), 0, false},
      {"16 recipients 128", Generic(16, true, 0, HiLo(128, 1), 1, 2), 0, false},
      {"14 chat", Generic(14, true, 0, 4, 36, 1), 1, false},
      {"14 category 37", Generic(14, true, 0, 4, 37, 1), 0, false},
      {"73 unit", Generic(73, true, 1, INFANTRY1, kSeat1Land, kFirstFreshId), 0, true},
      {"73 unit type 39", Generic(73, true, 1, 39, kSeat1Land, kFirstFreshId), 0, false},
      {"73 territory past the last",
       Generic(73, true, 1, INFANTRY1, kPastLast, kFirstFreshId), 0, false},
      {"73 identifier 0", Generic(73, true, 1, INFANTRY1, kSeat1Land, 0), 0, false},
      {"73 a live unit's identifier",
       Generic(73, true, 1, INFANTRY1, kSeat1Land, kSeat0Infantry), 0, false},
      {"74 building", Generic(74, true, 0, FARMBLDG1, kSeat0Land, kFirstFreshId, kNone), 0, true},
      {"74 building type 48",
       Generic(74, true, 0, 48, kSeat0Land, kFirstFreshId, kNone), 0, false},
      {"74 tile 36", Generic(74, true, 0, FARMBLDG1, kSeat0Land, kFirstFreshId, 36), 0, false},
      {"74 identifier 0", Generic(74, true, 0, FARMBLDG1, kSeat0Land, 0, kNone), 0, false},
      {"74 a live building's identifier",
       Generic(74, true, 0, FARMBLDG1, kSeat0Land, kSeat1Factory, kNone), 0, false},
      {"21 construction", Generic(21, true, 1, HiLo(FARMBLDG1, kSeat1Land), kFirstFreshId, 8), 0,
       true},
      {"21 identifier 0", Generic(21, true, 1, HiLo(FARMBLDG1, kSeat1Land), 0, 8), 0, false},
      {"21 a live building's identifier",
       Generic(21, true, 1, HiLo(FARMBLDG1, kSeat1Land), kSeat0City, 8), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNetWorld();  // resets the hooks with the rest of the game
    executorHooks.logAIChat = [](int, int, int, intptr_t, int, int, int) { ++chatLines; };
    const std::vector<uint8_t> before = Saved();
    chatLines = 0;
    FakeTransport fake(false);
    OnASlave(fake, kMasterPeer, c.cap);
    EXPECT_TRUE(fake.sent().empty());
    EXPECT_EQ(chatLines, c.lines);
    MakeLocalSeat(0);
    EXPECT_EQ(SaveDifference(Saved(), before).empty(), !c.runs);
  }
  executorHooks = kept;
}

// Every code that names an issuing seat, with a seat past the game's seats.
TEST_F(CommandValidation, EveryCodeRefusesASeatOutsideTheGame) {
  const CommandRow* rows = CommandRows();
  int checked = 0;
  for (int r = 0; r < kCatalogueSize; ++r) {
    const CommandRow& row = rows[r];
    if ((row.words & (WORD_P | WORD_TEXT)) == 0) continue;
    for (const int seat : {3, 7, 0xFFFF}) {
      const std::string what = std::string(row.name) + " seat " + std::to_string(seat);
      SCOPED_TRACE(what);
      const std::vector<uint8_t> before = Saved();
      FakeTransport fake(false);
      OnASlave(fake, kMasterPeer, Generic(row.code, true, seat, 1, 1, 1, 0, 0));
      EXPECT_TRUE(fake.sent().empty());
      MakeLocalSeat(0);
      EXPECT_EQ(SaveDifference(Saved(), before), "");
    }
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

// The checks are not vacuous: well-formed capsules of the same commands, from the right peer,
// run on the master (accepted and reflected) and change the saved game.
TEST_F(CommandValidation, GoodCapsulesFromTheRightPeerRun) {
  struct Good {
    const char* what;
    _capsule cap;
  };
  const Good cases[] = {
      {"19 move", Generic(19, false, 1, kSeat1Infantry, 3, 0)},
      {"35 tax", Generic(35, false, 1, 4)},
      {"39 transfer", Generic(39, false, 1, HiLo(kSeat1Land, kSeat1Sea), 1, 5)},
      {"20 disband", Generic(20, false, 1, kSeat1Plane)},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNetWorld();
    const std::vector<uint8_t> before = Saved();
    FakeTransport fake(true);
    OnTheMaster(fake, SeatPeer(1), c.cap);
    const std::vector<int> codes = fake.SentCodes();
    ASSERT_EQ(codes.size(), 2u) << ::testing::PrintToString(codes);
    EXPECT_EQ(codes[0], CMD_ACK);
    EXPECT_EQ(fake.sent()[0].dest, SeatPeer(1));
    EXPECT_EQ(codes[1], c.cap.capType);
    EXPECT_EQ(fake.sent()[1].dest, kNoPeer);
    MakeLocalSeat(0);
    EXPECT_NE(SaveDifference(Saved(), before), "");
  }
}

TEST_F(CommandValidation, WrongSendersAreRefused) {
  const _capsule move = Generic(19, false, 1, kSeat1Infantry, 3, 0);
  const std::vector<uint8_t> before = Saved();

  struct MasterCase {
    const char* what;
    NetPeer from;
    _capsule cap;
  };
  const MasterCase onTheMaster[] = {
      {"seat 1's command from seat 2's peer", SeatPeer(2), move},
      {"seat 1's command from a stranger", kStrangerPeer, move},
      {"seat 1's command from no known peer", kNoPeer, move},
      {"a seat 1 command naming the master's seat", SeatPeer(1),
       Generic(19, false, 0, kSeat0Infantry, 2, 0)},
      {"the error notice", SeatPeer(1), Generic(2, false, 1, 0, 1)},
      {"the end of a hand-over", SeatPeer(1), Generic(3, false, 1)},
      {"a special event", SeatPeer(1), Generic(16, false, 1, HiLo(1, 2), 0, 0)},
      {"a barrier release", SeatPeer(1), Generic(52, false, 1, 1)},
      {"a forced end of turn", SeatPeer(1), Generic(55, false, 1)},
      {"a unit creation", SeatPeer(1), Generic(73, false, 1, INFANTRY1, kSeat1Land, 0)},
      {"a building creation", SeatPeer(1), Generic(74, false, 1, FARMBLDG1, kSeat1Land, 0, kNone)},
  };
  for (const MasterCase& c : onTheMaster) {
    SCOPED_TRACE(c.what);
    FakeTransport fake(true);
    OnTheMaster(fake, c.from, c.cap);
    // Refused to its sender, if anyone; never reflected.
    for (size_t i = 0; i < fake.sent().size(); ++i) {
      EXPECT_EQ(fake.SentCapsule(i).capType, CMD_NAK);
      EXPECT_EQ(fake.sent()[i].dest, c.from);
    }
    EXPECT_LE(fake.sent().size(), 1u);
    MakeLocalSeat(0);
    EXPECT_EQ(SaveDifference(Saved(), before), "");
  }

  // A slave takes commands from the master alone, even in its own seat's name.
  const NetPeer notTheMaster[] = {SeatPeer(1), SeatPeer(2), kStrangerPeer, kNoPeer};
  for (const NetPeer from : notTheMaster) {
    SCOPED_TRACE(from);
    FakeTransport fake(false);
    _capsule cap = move;
    cap.capOrigin = CAP_ORIGIN_MASTER;  // it says it comes from the master; its peer does not
    OnASlave(fake, from, cap);
    EXPECT_TRUE(fake.sent().empty());
    MakeLocalSeat(0);
    EXPECT_EQ(SaveDifference(Saved(), before), "");
  }
}

}  // namespace command_validation_test
