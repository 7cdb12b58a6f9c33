#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "support/game_state_reset.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"
#include "support/fake_transport.h"

namespace world_commands_test {

// The economy fixture (seat 0 holds territories 1 and 3, seat 1 territory 2) with a unit of
// each seat: seat 0's in territory 1, seat 1's in territory 2.
constexpr int kHome = 1;    // seat 0: housing 0, factory 14, city 16, missile base 20, site 22
constexpr int kOther = 2;   // seat 1: housing 0, factory 14
constexpr int kCoast = 3;   // seat 0: housing 0, port 14; its ships appear in 4
constexpr int kSeaOfSeat1 = 6;

void BuildWorld() {
  ResetGameState();
  BuildEconomyWorld();
  PlaceUnitRecord(kHome, 0, INFANTRY1, false, 0x0500);
  PlaceUnitRecord(kOther, 1, INFANTRY1, false, 0x0501);
  curGlobalID = 0x0600;
}

tagTer* T(int n) { return &territory[n]; }

tagBuilding* BuildingOn(int t, int tile) {
  for (tagBuilding& b : building) {
    if (b.type != 0 && b.tNum == t && b.position == tile) return &b;
  }
  return nullptr;
}

tagArmy* UnitOf(int seat) { return UnitById(0x0500 + seat); }

int Gid(const tagBuilding* b) { return b->globalID; }

_capsule GenericCapsule(int code, const C_GENERIC& words) {
  _capsule cap{};
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, words);
  return cap;
}

C_GENERIC Words(int p, int i, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0) {
  return C_GENERIC{static_cast<uint16_t>(p),  static_cast<uint16_t>(i),
                   static_cast<uint16_t>(d1), static_cast<uint16_t>(d2),
                   static_cast<uint16_t>(d3), static_cast<uint16_t>(d4)};
}

// --- network games -------------------------------------------------------------------------------

constexpr NetPeer kMasterPeer = 0x100;
constexpr NetPeer PeerOf(int seat) { return 0x200 + static_cast<NetPeer>(seat); }
constexpr int kMasterSeat = 2;  // the master plays seat 2, which no case acts for

// A started game of three seats whose master plays seat kMasterSeat; this machine plays `seat`.
// The seats' controllers stay as the fixture has them (humans), so that the worlds of two
// machines compare equal; nothing here reads them.
void JoinGame(int seat, int master = kMasterSeat) {
  netType = 8;
  netGameStarted = 1;
  gameMaster = master;
  localHumanPlayer = seat;
  human = &player[seat];
  numLoggedPlayers = 3;
  if (seat == master) {
    for (int p = 0; p < 3; ++p) playerRefs[p] = p == master ? kNoPeer : PeerOf(p);
  }
}

// One command: its Send call, the executor call it stands for, and the words that carry it.
struct WorldCase {
  const char* name;
  int code;
  std::function<void()> setup;     // the world the command finds, after BuildWorld
  std::function<int()> send;       // the Send call; its result, a record as 1 / 0
  std::function<int()> execute;    // the executor with the arguments the command means
  std::function<C_GENERIC()> words;  // the payload, identifiers the master writes left 0
  int idWord = -1;                 // the word the master fills with a fresh identifier
};

int Found(const void* record) { return record != nullptr ? 1 : 0; }

std::vector<WorldCase> WorldCases() {
  const auto none = [] {};
  std::vector<WorldCase> cases = {
      {"move unit", 19, none, [] { return SendMoveUnit(UnitOf(0), T(kOther), nullptr); },
       [] { return _MoveUnit(UnitOf(0), T(kOther), nullptr); },
       [] { return Words(0, 0x0500, kOther, 0); }},
      {"disband unit", 20, none, [] { return SendDisbandUnit(UnitOf(1)); },
       [] {
         _DisbandUnit(UnitOf(1));
         return 1;
       },
       [] { return Words(1, 0x0501); }},
      {"start construction", 21, none,
       [] { return Found(SendStartConstruction(T(kHome), HOUSING, 2)); },
       [] { return Found(_StartConstruction(T(kHome), HOUSING, 2, GetGlobalID())); },
       [] { return Words(0, (HOUSING << 8) | kHome, 0, 2); }, WI_D1},
      {"demolish building", 22, none, [] { return SendDemolishBuilding(T(kHome), 14, 0); },
       [] {
         _DemolishBuilding(&player[0], T(kHome), 14, 0);
         return 1;
       },
       [] { return Words(0, kHome, 14, 0); }},
      {"queue unit", 23, none, [] { return SendQueueUnit(T(kHome), &player[0], INFANTRY1); },
       [] { return _QueueUnit(T(kHome), 0, INFANTRY1); },
       [] { return Words(0, INFANTRY1, kHome); }},
      {"unqueue unit", 24, [] { ASSERT_EQ(_QueueUnit(T(kHome), 0, INFANTRY1), 0); },
       [] { return SendUnQueueUnit(T(kHome), &player[0], 1, 0); },
       [] { return _UnQueueUnit(T(kHome), 0, 1, 0); },
       [] { return Words(0, 1, 0, kHome); }},
      // The fifth count does not fit a byte: it travels as a whole word.
      {"building tasks", 25, none,
       [] {
         const int32_t tasks[5] = {3, 0, 2, 1, 300};
         return SendBuildingTasks(T(kHome), BuildingOn(kHome, 14), tasks, 1);
       },
       [] {
         const int32_t tasks[5] = {3, 0, 2, 1, 300};
         return _SetBuildingTasks(BuildingOn(kHome, 14), tasks, 1);
       },
       [] { return Words(0, Gid(BuildingOn(kHome, 14)), 0x0003, 0x0102, 300, 1); }},
      {"building flags", 26,
       [] {
         tagBuilding* b = BuildingOn(kHome, 14);
         b->flags = static_cast<int16_t>((b->flags & ~BLDG_FLAG_ON) | (BLDG_FLAG_TASK_LOCK0 << 2));
       },
       [] { return SendBuildingFlags(T(kHome), BuildingOn(kHome, 14)); },
       [] {
         tagBuilding* b = BuildingOn(kHome, 14);
         _SetBuildingFlags(b, b->flags, b->port);
         return 1;
       },
       [] {
         const tagBuilding* b = BuildingOn(kHome, 14);
         return Words(0, Gid(b), b->flags, b->port);
       }},
      {"set port", 27, none, [] { return SendSetPort(T(kCoast), kSeaOfSeat1); },
       [] { return _SetPort(T(kCoast), kSeaOfSeat1); },
       [] { return Words(0, kCoast, kSeaOfSeat1); }},
      {"reset labour", 28, none, [] { return SendResetAllLabor(T(kHome)); },
       [] {
         _ResetAllLabor(T(kHome));
         return 1;
       },
       [] { return Words(0, kHome); }},
      {"reassign labour", 30, none,
       [] { return SendReassignLabor(T(kHome), BuildingOn(kHome, 14), BuildingOn(kHome, 16)); },
       [] { return _ReassignLabor(T(kHome), BuildingOn(kHome, 14), BuildingOn(kHome, 16)); },
       [] {
         return Words(0, kHome, Gid(BuildingOn(kHome, 14)), Gid(BuildingOn(kHome, 16)));
       }},
      {"reassign labour by task", 31, none,
       [] {
         return SendReassignLaborByTask(T(kHome), BuildingOn(kHome, 14), 4,
                                        BuildingOn(kHome, 16), 3);
       },
       [] {
         return _ReassignLaborByTask(T(kHome), BuildingOn(kHome, 14), 4, BuildingOn(kHome, 16),
                                     3);
       },
       [] {
         return Words(0, kHome, Gid(BuildingOn(kHome, 14)), Gid(BuildingOn(kHome, 16)), 4, 3);
       }},
      // Out of housing (no tile, no slot), redistributing: bit 14 of the count.
      {"move population", 32, [] { T(kCoast)->population = 100; },
       [] { return SendMovePopulation(T(kHome), T(kCoast), 100, 1, -1, -1); },
       [] { return _MovePopulation(T(kHome), T(kCoast), 100, 1, -1, -1); },
       [] { return Words(0, 100 | 0x4000, kHome, kCoast, 0xFFFF, 0xFFFF); }},
      // Every housed worker (-1 travels as the byte 255), maxUse in bit 14.
      {"auto-assign labour", 33, [] { _ResetAllLabor(T(kHome)); },
       [] { return SendAutoAssignLabor(T(kHome), -1, BuildingOn(kHome, 14), 1, 0); },
       [] {
         _AutoAssignLabor(T(kHome), -1, BuildingOn(kHome, 14), 1, 0);
         return 1;
       },
       [] { return Words(0, kHome, Gid(BuildingOn(kHome, 14)), 0x4000 | 255); }},
      {"set research", 34, none, [] { return SendSetResearch(1, 7); },
       [] {
         _SetResearch(1, 7);
         return 1;
       },
       [] { return Words(1, 7); }},
      {"set tax", 35, none, [] { return SendSetTaxRate(1, 4); },
       [] {
         _SetTaxRate(1, 4);
         return 1;
       },
       [] { return Words(1, 4); }},
      {"set local tax", 36, none, [] { return SendSetLocalTaxRate(0, kCoast, -1); },
       [] {
         _SetLocalTaxRate(0, kCoast, -1);
         return 1;
       },
       [] { return Words(0, kCoast, 0xFFFF); }},
      // Material type in the high byte of D2, the price (200) in the low byte.
      {"sell materials", 42, none,
       [] { return SendSellMaterials(T(kHome), T(kOther), IRON, 10, 200); },
       [] { return _SellMaterials(T(kHome), T(kOther), IRON, 10, 200); },
       [] { return Words(0, (kHome << 8) | kOther, 10, (IRON << 8) | 200); }},
      {"create unit", 73, none, [] { return Found(SendCreateUnit(T(kCoast), 0, INFANTRY2)); },
       [] { return Found(CreateUnit(T(kCoast), 0, INFANTRY2, GetGlobalID())); },
       [] { return Words(0, INFANTRY2, kCoast, 0); }, WI_D2},
      {"create building", 74, none, [] { return Found(SendCreateBldg(T(kCoast), HOUSING, -1)); },
       [] { return Found(CreateBuilding(T(kCoast), HOUSING, GetGlobalID(), -1)); },
       [] { return Words(0, HOUSING, kCoast, 0, 0xFFFF); }, WI_D2},
  };
  return cases;
}

// The world after the case's executor ran, and its result.
struct Outcome {
  int result;
  StateImage image;
};

Outcome ByExecutor(const WorldCase& c) {
  BuildWorld();
  c.setup();
  const int result = c.execute();
  return {result, TakeStateImage()};
}

// The same run on the master's machine, whose local seat is not the one acting: the acting
// seat's events are not logged there, so no film for them draws the local generator.
Outcome ByExecutorOnTheMaster(const WorldCase& c) {
  BuildWorld();
  c.setup();
  localHumanPlayer = kMasterSeat;
  const int result = c.execute();
  return {result, TakeStateImage()};
}

// The capsule as the master runs it: the payload with a fresh identifier where the code takes one.
_capsule MasterCapsule(const WorldCase& c) {
  C_GENERIC g = c.words();
  if (c.idWord == WI_D1) g.dData1 = GetGlobalID();
  if (c.idWord == WI_D2) g.dData2 = GetGlobalID();
  return GenericCapsule(c.code, g);
}

class WorldCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildWorld(); }
};

TEST_F(WorldCommandsTest, WithoutANetworkGameEverySendRunsItsExecutorAtOnce) {
  for (const WorldCase& c : WorldCases()) {
    SCOPED_TRACE(c.name);
    const Outcome expected = ByExecutor(c);
    // Each case is one the executor carries out (queueing says so with 0).
    EXPECT_EQ(expected.result != 0, c.code != 23);
    BuildWorld();
    c.setup();
    const StateImage before = TakeStateImage();
    EXPECT_EQ(c.send(), expected.result);
    const StateImage after = TakeStateImage();
    EXPECT_EQ(FirstDifference(after, expected.image), "");
    EXPECT_NE(FirstDifference(after, before), "") << "the command changed nothing";
  }
}

TEST_F(WorldCommandsTest, NetFunctionsDecodeTheWordsIntoTheExecutorsArguments) {
  for (const WorldCase& c : WorldCases()) {
    SCOPED_TRACE(c.name);
    const Outcome expected = ByExecutor(c);
    BuildWorld();
    c.setup();
    _capsule cap = MasterCapsule(c);
    const NetHandler run = CommandHandler(c.code);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(ValidateCommand(cap, CommandSender{}));
    EXPECT_EQ(run(&cap), c.code == 23 ? expected.result : (expected.result != 0 ? 1 : 0));
    EXPECT_EQ(FirstDifference(TakeStateImage(), expected.image), "");
  }
}

TEST_F(WorldCommandsTest, ArmyStatsSetOneFieldEachAndNamesAreCut) {
  struct StatsCase {
    int field;
    int value;
    int orders, mission, retreat, assignment;  // the unit afterwards
  };
  const StatsCase cases[] = {
      {0, 12, 12, 0, 100, 0},
      {1, 26, 0, 26, 100, 0},
      {2, 40, 0, 0, 40, 0},
      {3, 50, 0, 0, 100, 50},
  };
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.field);
    BuildWorld();
    tagArmy* a = UnitOf(0);
    a->orders = 0;
    a->mission = 0;
    a->aiAssignment = 0;
    _capsule cap = GenericCapsule(17, Words(0, 0x0500, c.field, c.value));
    ASSERT_TRUE(ValidateCommand(cap, CommandSender{}));
    EXPECT_EQ(NetArmyStats(&cap), 1);
    const int orders = a->orders, mission = a->mission, retreat = a->retreat;
    const int assignment = a->aiAssignment;
    EXPECT_EQ(orders, c.orders);
    EXPECT_EQ(mission, c.mission);
    EXPECT_EQ(retreat, c.retreat);
    EXPECT_EQ(assignment, c.assignment);
  }

  BuildWorld();
  _capsule cap{};
  cap.capType = 18;
  C_TEXTDATA text{};
  text.dPlayerNum = 0;
  text.dData = 0x0500;
  CopyCapsuleText(text, "Rangers of the Far Northern Coast");
  WriteTextData(cap, text);
  EXPECT_EQ(NetArmyName(&cap), 1);
  char name[ARMY_NAME_SIZE + 1] = {};
  std::memcpy(name, UnitOf(0)->name, ARMY_NAME_SIZE);
  EXPECT_STREQ(name, "Rangers of the Far North");  // 24 characters, the rest zero
}

// A capsule may carry the identifier of a record that is free (its type 0) but still holds that
// number: the command fails and nothing changes.
TEST_F(WorldCommandsTest, NetFunctionsFindOnlyLiveRecords) {
  constexpr int kStale = 0x0777;
  const auto staleUnit = [] {
    for (tagArmy& a : armies) {
      if (a.type == 0) {
        a.globalID = kStale;
        return;
      }
    }
  };
  const auto staleBuilding = [] {
    for (tagBuilding& b : building) {
      if (b.type == 0) {
        b.globalID = kStale;
        b.tNum = kHome;
        return;
      }
    }
  };
  const int factory = Gid(BuildingOn(kHome, 14));
  struct StaleCase {
    const char* name;
    int code;
    C_GENERIC words;
    bool unit;
  };
  const StaleCase cases[] = {
      {"army stats", 17, Words(0, kStale, 0, 5), true},
      {"move", 19, Words(0, kStale, kOther), true},
      {"disband", 20, Words(0, kStale), true},
      {"tasks", 25, Words(0, kStale, 1, 1, 1, 0), false},
      {"flags", 26, Words(0, kStale, 0, 0), false},
      {"reassign from", 30, Words(0, kHome, kStale, factory), false},
      {"reassign to", 30, Words(0, kHome, factory, kStale), false},
      {"reassign by task", 31, Words(0, kHome, kStale, factory, 0, 4), false},
      {"auto-assign", 33, Words(0, kHome, kStale, 255), false},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildWorld();
    if (c.unit) staleUnit(); else staleBuilding();
    const StateImage before = TakeStateImage();
    _capsule cap = GenericCapsule(c.code, c.words);
    EXPECT_FALSE(ValidateCommand(cap, CommandSender{}));
    EXPECT_EQ(CommandHandler(c.code)(&cap), 0);
    EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
  }
}

// Values that the command's words cannot carry are refused before anything happens, rather than
// arriving cut to the word's width on the other machines.
TEST_F(WorldCommandsTest, SendsRefuseValuesTheirWordsCannotCarry) {
  struct WidthCase {
    const char* name;
    std::function<int()> send;
  };
  const int32_t tooBigTask[5] = {256, 0, 0, 0, 0};
  const int32_t negativeTask[5] = {0, 0, 0, 0, -1};
  int32_t tooMuch[TOTAL_MATERIALS] = {};
  tooMuch[IRON] = 0x10000 + 5;
  const WidthCase cases[] = {
      {"price 256", [] { return SendSellMaterials(T(kHome), T(kOther), IRON, 10, 256); }},
      {"negative price", [] { return SendSellMaterials(T(kHome), T(kOther), IRON, 10, -1); }},
      {"sale of 65536", [] { return SendSellMaterials(T(kHome), T(kOther), IRON, 65536, 5); }},
      {"transfer of 65541", [&] { return SendTransferMaterials(T(kHome), T(kCoast), tooMuch); }},
      {"task of 256", [&] {
         return SendBuildingTasks(T(kHome), BuildingOn(kHome, 14), tooBigTask, 0);
       }},
      {"negative task", [&] {
         return SendBuildingTasks(T(kHome), BuildingOn(kHome, 14), negativeTask, 0);
       }},
      {"16384 colonists", [] {
         return SendMovePopulation(T(kHome), T(kCoast), 0x4000, 0, -1, -1);
       }},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildWorld();
    const StateImage before = TakeStateImage();
    EXPECT_EQ(c.send(), 0);
    EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
    // A slave sends nothing (a capsule sent would also leave its Send waiting).
    JoinGame(0);
    FakeTransport slave(false);
    slave.SetMasterPeer(kMasterPeer);
    EXPECT_EQ(c.send(), 0);
    EXPECT_TRUE(slave.sent().empty());
  }
}

TEST_F(WorldCommandsTest, TransfersMoveEachMaterialTheyName) {
  int32_t amounts[TOTAL_MATERIALS] = {};
  amounts[FOOD] = 5;
  amounts[IRON] = 7;
  const int homeFood = Stock(kHome, FOOD), coastIron = Stock(kCoast, IRON);
  EXPECT_EQ(SendTransferMaterials(T(kHome), T(kCoast), amounts), 1);
  EXPECT_EQ(Stock(kHome, FOOD), homeFood - 5);
  EXPECT_EQ(Stock(kCoast, IRON), coastIron + 7);

  // One capsule moves one material: the word names it and carries its amount.
  BuildWorld();
  _capsule cap = GenericCapsule(39, Words(0, (kHome << 8) | kCoast, IRON, 7));
  ASSERT_TRUE(ValidateCommand(cap, CommandSender{}));
  EXPECT_EQ(NetTransfer(&cap), 1);
  EXPECT_EQ(Stock(kCoast, IRON), coastIron + 7);
  EXPECT_EQ(Stock(kHome, FOOD), homeFood);
  // What the owner cannot pay for fails and moves nothing.
  SetCredits(0, 0);
  const StateImage before = TakeStateImage();
  EXPECT_EQ(NetTransfer(&cap), 0);
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
}

TEST_F(WorldCommandsTest, TaxExecutorsTakeOnlyTheirRangesAndOwnTerritories) {
  struct TaxCase {
    const char* name;
    std::function<void()> run;
    int rate1;       // seat 1's tax level afterwards (2 before)
    int localCoast;  // territory 3's local tax afterwards (0 before)
  };
  const TaxCase cases[] = {
      {"level 0", [] { _SetTaxRate(1, 0); }, 0, 0},
      {"level 5", [] { _SetTaxRate(1, 5); }, 5, 0},
      {"level 6", [] { _SetTaxRate(1, 6); }, 2, 0},
      {"level -1", [] { _SetTaxRate(1, -1); }, 2, 0},
      {"no seat", [] { _SetTaxRate(7, 1); }, 2, 0},
      {"local -1", [] { _SetLocalTaxRate(0, kCoast, -1); }, 2, -1},
      {"local +1", [] { _SetLocalTaxRate(0, kCoast, 1); }, 2, 1},
      {"local 2", [] { _SetLocalTaxRate(0, kCoast, 2); }, 2, 0},
      {"another seat's", [] { _SetLocalTaxRate(1, kCoast, 1); }, 2, 0},
      {"no territory", [] { _SetLocalTaxRate(0, 0, 1); }, 2, 0},
  };
  for (const TaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildWorld();
    player[1].taxRate = 2;
    c.run();
    const int rate = player[1].taxRate, local = territory[kCoast].localTax;
    EXPECT_EQ(rate, c.rate1);
    EXPECT_EQ(local, c.localCoast);
  }
}

// A machine that runs a creation the master numbered keeps its counter level with the master's.
TEST_F(WorldCommandsTest, CreationsKeepTheCounterUpToTheIdentifiersTheyRun) {
  struct CounterCase {
    const char* name;
    uint32_t counter;
    int id;
    uint32_t after;
  };
  const CounterCase cases[] = {
      {"ahead", 0x0600, 0x0700, 0x0700},
      {"behind", 0x0600, 0x05FF, 0x0600},
      {"ahead across the wrap", 0x1FFF0, 0x0005, 0x20005},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int code : {21, 73, 74}) {
      SCOPED_TRACE(code);
      BuildWorld();
      curGlobalID = c.counter;
      _capsule cap = GenericCapsule(code, code == 21   ? Words(0, (HOUSING << 8) | kHome, c.id, 2)
                                          : code == 73 ? Words(0, INFANTRY2, kCoast, c.id)
                                                       : Words(0, HOUSING, kCoast, c.id, 0xFFFF));
      EXPECT_EQ(CommandHandler(code)(&cap), 1);
      EXPECT_EQ(curGlobalID, c.after);
    }
  }
}


bool SameWords(const C_GENERIC& a, const C_GENERIC& b) {
  return a.dPlayerNum == b.dPlayerNum && a.dItem == b.dItem && a.dData1 == b.dData1 &&
         a.dData2 == b.dData2 && a.dData3 == b.dData3 && a.dData4 == b.dData4;
}

std::string Describe(const C_GENERIC& g) {
  char text[96];
  std::snprintf(text, sizeof text, "P=%u I=%04X D1=%04X D2=%04X D3=%04X D4=%04X", g.dPlayerNum,
                g.dItem, g.dData1, g.dData2, g.dData3, g.dData4);
  return text;
}

// A slave's Send writes the command's words and goes to the master; after the master's refusal it
// returns 0 (23: the master's word) and nothing ran here.
TEST_F(WorldCommandsTest, ASlaveSendsTheWordsAndARefusedCommandRunsNothing) {
  for (const WorldCase& c : WorldCases()) {
    SCOPED_TRACE(c.name);
    BuildWorld();
    c.setup();
    const C_GENERIC expected = c.words();
    JoinGame(expected.dPlayerNum);
    const StateImage before = TakeStateImage();
    FakeTransport fake(false);
    fake.SetMasterPeer(kMasterPeer);
    if (FindCommand(c.code)->masterOnly) {
      // Only the master creates: a slave asks nobody and gets nothing.
      EXPECT_EQ(c.send(), 0);
      EXPECT_TRUE(fake.sent().empty());
      EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
      continue;
    }
    fake.AwaitSend();
    fake.Refuse(kMasterPeer, kMasterSeat, c.code, c.code == 23 ? 0x1000 : 0);
    const int result = c.send();
    EXPECT_EQ(result, c.code == 23 ? 0x1000 : 0);
    ASSERT_EQ(fake.sent().size(), 1u);
    const _capsule sent = fake.SentCapsule(0);
    EXPECT_EQ(sent.capType, c.code);
    EXPECT_EQ(sent.capDestination, CAP_DEST_ALL);
    EXPECT_EQ(fake.sent()[0].dest, kNoPeer);
    EXPECT_TRUE(SameWords(ReadGeneric(sent), expected))
        << Describe(ReadGeneric(sent)) << " vs " << Describe(expected);
    EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
  }
}

// The master runs a slave's capsule as the executor would, answers the slave with 66 naming the
// code (23: with the word) and sends the capsule, identifier written, on to every machine. A
// slave that gets the same reflection back runs it alike and its Send returns the result.
TEST_F(WorldCommandsTest, TheMasterRunsASlavesCommandAndTheSlaveRunsTheReflection) {
  for (const WorldCase& c : WorldCases()) {
    SCOPED_TRACE(c.name);
    const Outcome expected = ByExecutor(c);
    const Outcome onTheMaster = ByExecutorOnTheMaster(c);

    BuildWorld();
    c.setup();
    const int seat = c.words().dPlayerNum;
    JoinGame(kMasterSeat);
    FakeTransport master(true);
    _capsule cap = GenericCapsule(c.code, c.words());
    cap.capNetOrigin = PeerOf(seat);
    _capsule reflection{};
    const bool masterOnly = FindCommand(c.code)->masterOnly;
    if (masterOnly) {
      // Only the master creates: a slave's creation is refused and runs nowhere.
      const StateImage before = TakeStateImage();
      MasterDispatchNetMessage(&cap, 0);
      EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
      for (const int code : master.SentCodes()) EXPECT_NE(code, c.code);
      // The master's own creation: run here, identifier written, passed on to every machine.
      BuildWorld();
      c.setup();
      JoinGame(seat, seat);
      FakeTransport own(true);
      EXPECT_EQ(c.send(), expected.result);
      EXPECT_EQ(FirstDifference(TakeStateImage(), expected.image), "");
      ASSERT_EQ(own.sent().size(), 1u);
      reflection = own.SentCapsule(0);
      EXPECT_EQ(own.sent()[0].dest, kNoPeer);
      C_GENERIC written = c.words();
      written.dData2 = 0x0601;
      EXPECT_TRUE(SameWords(ReadGeneric(reflection), written))
          << Describe(ReadGeneric(reflection)) << " vs " << Describe(written);
    } else {
      MasterDispatchNetMessage(&cap, 0);
      EXPECT_EQ(FirstDifference(TakeStateImage(), onTheMaster.image), "");
      ASSERT_EQ(master.sent().size(), 2u);
      const _capsule answer = master.SentCapsule(0);
      EXPECT_EQ(answer.capType, CMD_ACK);
      EXPECT_EQ(master.sent()[0].dest, PeerOf(seat));
      EXPECT_EQ(ReadGeneric(answer).dItem, c.code);
      EXPECT_EQ(ReadGeneric(answer).dData1, 0);  // for queueing, the word: queued
      reflection = master.SentCapsule(1);
      EXPECT_EQ(master.sent()[1].dest, kNoPeer);
      EXPECT_EQ(reflection.capType, c.code);
      C_GENERIC written = c.words();
      if (c.idWord == WI_D1) written.dData1 = ReadGeneric(reflection).dData1;
      EXPECT_TRUE(SameWords(ReadGeneric(reflection), written));
      if (c.idWord == WI_D1) {
        const int id = written.dData1;
        EXPECT_EQ(id, 0x0601);
      }
    }

    // The slave that sent it: the answer, then the reflection the master sent. A creation
    // reaches a slave as the master's reflection alone.
    BuildWorld();
    c.setup();
    JoinGame(seat);
    FakeTransport slave(false);
    slave.SetMasterPeer(kMasterPeer);
    if (masterOnly) {
      reflection.capNetOrigin = kMasterPeer;
      EXPECT_EQ(SlaveDispatchNetMessage(&reflection), 1);
      EXPECT_EQ(FirstDifference(TakeStateImage(), expected.image), "");
      continue;
    }
    slave.AwaitSend();
    slave.Acknowledge(kMasterPeer, kMasterSeat, c.code);
    slave.Reflect(kMasterPeer, reflection);
    const int result = c.send();
    EXPECT_EQ(result, c.code == 23 ? 0 : expected.result);
    EXPECT_EQ(FirstDifference(TakeStateImage(), expected.image), "");
    EXPECT_EQ(slave.Remaining(), 0u);
  }
}

TEST_F(WorldCommandsTest, TheMasterRefusesAnUnknownUnitAndTheSlavesMoveReturnsZero) {
  // The master: the unit's record is free, so the move is refused and passed on to nobody.
  JoinGame(kMasterSeat);
  FakeTransport master(true);
  tagArmy* unit = UnitOf(0);
  DeleteUnit(unit);
  const StateImage before = TakeStateImage();
  _capsule cap = GenericCapsule(19, Words(0, 0x0500, kOther));
  cap.capNetOrigin = PeerOf(0);
  MasterDispatchNetMessage(&cap, 0);
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
  ASSERT_EQ(master.sent().size(), 1u);
  EXPECT_EQ(master.SentCapsule(0).capType, CMD_NAK);
  EXPECT_EQ(master.sent()[0].dest, PeerOf(0));

  // The slave that asked: 0, and its unit stays where it was.
  BuildWorld();
  JoinGame(0);
  FakeTransport slave(false);
  slave.SetMasterPeer(kMasterPeer);
  slave.AwaitSend();
  slave.Refuse(kMasterPeer, kMasterSeat, 19);
  EXPECT_EQ(SendMoveUnit(UnitOf(0), T(kOther), nullptr), 0);
  EXPECT_EQ(WhereIsUnit(0x0500), kHome);
}

// Every machine attempts a sale the master took, even one that moves nothing because the buyer
// cannot pay. A sale whose fields fail the check is refused and goes no further: every other
// machine would refuse it as well.
TEST_F(WorldCommandsTest, EveryMachineAttemptsAnAcceptedSale) {
  JoinGame(kMasterSeat);
  FakeTransport master(true);
  SetCredits(1, 0);
  const StateImage before = TakeStateImage();
  _capsule cap = GenericCapsule(42, Words(0, (kHome << 8) | kOther, 10, (IRON << 8) | 20));
  cap.capNetOrigin = PeerOf(0);
  MasterDispatchNetMessage(&cap, 0);
  EXPECT_EQ(master.SentCodes(), (std::vector<int>{CMD_ACK, 42}));
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");

  // The buyer's territory is nobody's.
  _capsule bad = GenericCapsule(42, Words(0, (kHome << 8) | 5, 10, (IRON << 8) | 20));
  bad.capNetOrigin = PeerOf(0);
  MasterDispatchNetMessage(&bad, 0);
  EXPECT_EQ(master.SentCodes(), (std::vector<int>{CMD_ACK, 42, CMD_NAK}));
  EXPECT_EQ(FirstDifference(TakeStateImage(), before), "");
}

TEST_F(WorldCommandsTest, ATransferSendsEachMaterialAndStopsAtTheFirstRefusal) {
  JoinGame(0);
  FakeTransport slave(false);
  slave.SetMasterPeer(kMasterPeer);
  for (int m = FOOD; m <= WOOD; ++m) {
    slave.AwaitSend();
    if (m < WOOD) {
      slave.Acknowledge(kMasterPeer, kMasterSeat, 39);
      slave.ReflectSent(kMasterPeer);
    } else {
      slave.Refuse(kMasterPeer, kMasterSeat, 39);
    }
  }
  int32_t amounts[TOTAL_MATERIALS] = {};
  for (int m = CREDITS; m < TOTAL_MATERIALS; ++m) amounts[m] = m + 1;
  const int food = Stock(kCoast, FOOD), wood = Stock(kCoast, WOOD);
  EXPECT_EQ(SendTransferMaterials(T(kHome), T(kCoast), amounts), 0);
  ASSERT_EQ(slave.sent().size(), 3u) << "credits or a material after the refusal were sent";
  for (int i = 0; i < 3; ++i) {
    const C_GENERIC g = ReadGeneric(slave.SentCapsule(i));
    EXPECT_EQ(g.dItem, (kHome << 8) | kCoast);
    EXPECT_EQ(g.dData1, FOOD + i);
    EXPECT_EQ(g.dData2, FOOD + i + 1);
  }
  EXPECT_EQ(Stock(kCoast, FOOD), food + FOOD + 1);
  EXPECT_EQ(Stock(kCoast, WOOD), wood);
}

TEST_F(WorldCommandsTest, QueueingAnswersWithTheMastersWord) {
  // A slave: a refusal returns the word of the answer; an acceptance returns it once the
  // reflection has queued the unit here.
  JoinGame(0);
  {
    FakeTransport slave(false);
    slave.SetMasterPeer(kMasterPeer);
    slave.AwaitSend();
    slave.Refuse(kMasterPeer, kMasterSeat, 23, AFFORD_NO_TECH);
    EXPECT_EQ(SendQueueUnit(T(kHome), &player[0], INFANTRY1), AFFORD_NO_TECH);
    slave.AwaitSend();
    slave.Refuse(kMasterPeer, kMasterSeat, 23, 0xFFFF);
    EXPECT_EQ(SendQueueUnit(T(kHome), &player[0], INFANTRY1), -1);
  }
  const StateImage refused = TakeStateImage();
  {
    FakeTransport slave(false);
    slave.SetMasterPeer(kMasterPeer);
    slave.AwaitSend();
    slave.Acknowledge(kMasterPeer, kMasterSeat, 23, 0);
    slave.ReflectSent(kMasterPeer);
    EXPECT_EQ(SendQueueUnit(T(kHome), &player[0], INFANTRY1), 0);
    EXPECT_EQ(slave.Remaining(), 0u);
  }
  EXPECT_NE(FirstDifference(TakeStateImage(), refused), "") << "the reflection queued nothing";

  // The master queues at once and passes only a queued entry on.
  BuildWorld();
  JoinGame(kMasterSeat);
  FakeTransport master(true);
  EXPECT_EQ(SendQueueUnit(T(kHome), &player[0], INFANTRY1), 0);
  ASSERT_EQ(master.sent().size(), 1u);
  const _capsule passed = master.SentCapsule(0);
  EXPECT_EQ(passed.capOrigin, CAP_ORIGIN_MASTER);
  EXPECT_TRUE(SameWords(ReadGeneric(passed), Words(0, INFANTRY1, kHome)));
  EXPECT_EQ(SendQueueUnit(T(kHome), &player[0], 99), -1);
  EXPECT_EQ(master.sent().size(), 1u) << "a refused entry was passed on";
}

TEST_F(WorldCommandsTest, CreationReturnsTheRecordOfTheReflectedIdentifier) {
  // The master hands out the identifier and reflects it.
  JoinGame(kMasterSeat);
  {
    FakeTransport master(true);
    tagArmy* a = SendCreateUnit(T(kCoast), 0, INFANTRY2);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(master.sent().size(), 1u);
    const int id = a->globalID;
    EXPECT_EQ(ReadGeneric(master.SentCapsule(0)).dData2, id);
  }
  // A slave creates nothing itself; the unit comes with the master's reflection.
  BuildWorld();
  JoinGame(0);
  FakeTransport slave(false);
  slave.SetMasterPeer(kMasterPeer);
  EXPECT_EQ(SendCreateUnit(T(kCoast), 0, INFANTRY2), nullptr);
  EXPECT_EQ(SendCreateBldg(T(kCoast), HOUSING, -1), nullptr);
  EXPECT_TRUE(slave.sent().empty());
}

TEST_F(WorldCommandsTest, ArmyStatsGoOutAsFourFieldsAndTheName) {
  JoinGame(0);
  FakeTransport slave(false);
  slave.SetMasterPeer(kMasterPeer);
  tagArmy* a = UnitOf(0);
  a->orders = 3;
  a->mission = 26;
  a->retreat = 40;
  a->aiAssignment = 300;
  SendArmyStats(a, 0);
  SendArmyStats(a, 1);
  EXPECT_EQ(slave.SentCodes(), (std::vector<int>{17, 17, 17, 17, 17, 17, 17, 17, 18}));
  const int values[] = {3, 26, 40, 300};
  for (int field = 0; field < 4; ++field) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(SameWords(ReadGeneric(slave.SentCapsule(4 + field)),
                          Words(0, 0x0500, field, values[field])));
  }
  const C_TEXTDATA name = ReadTextData(slave.SentCapsule(8));
  EXPECT_EQ(name.dPlayerNum, 0);
  EXPECT_EQ(name.dData, 0x0500);
  char expected[ARMY_NAME_SIZE + 1] = {};
  std::memcpy(expected, a->name, ARMY_NAME_SIZE);
  EXPECT_STREQ(name.text, expected);
}

// The form with values sends them, the unit's assignment as it stands, and writes nothing
// itself: on a slave the record waits for the reflection; alone, the executor writes it.
TEST_F(WorldCommandsTest, ArmyStatsWithValuesSendTheValuesAndLeaveTheRecordToTheCommand) {
  tagArmy* a = UnitOf(0);
  a->orders = 3;
  a->mission = 10;
  a->retreat = 100;
  a->aiAssignment = 12;
  {
    JoinGame(0);
    FakeTransport slave(false);
    slave.SetMasterPeer(kMasterPeer);
    SendArmyStats(a, 5, 13, 25);
    EXPECT_EQ(slave.SentCodes(), (std::vector<int>{17, 17, 17, 17}));
    const int values[] = {5, 13, 25, 12};
    for (int field = 0; field < 4; ++field) {
      SCOPED_TRACE(field);
      EXPECT_TRUE(SameWords(ReadGeneric(slave.SentCapsule(field)), Words(0, 0x0500, field, values[field])));
    }
    const int orders = a->orders, mission = a->mission, retreat = a->retreat;
    EXPECT_EQ(orders, 3);
    EXPECT_EQ(mission, 10);
    EXPECT_EQ(retreat, 100);
  }
  BuildWorld();
  a = UnitOf(0);
  a->aiAssignment = 12;
  SendArmyStats(a, 5, 13, 25);
  const int orders = a->orders, mission = a->mission, retreat = a->retreat, assignment = a->aiAssignment;
  EXPECT_EQ(orders, 5);
  EXPECT_EQ(mission, 13);
  EXPECT_EQ(retreat, 25);
  EXPECT_EQ(assignment, 12);
  // A value the command does not carry is refused on the way: the record keeps its own.
  SendArmyStats(a, 40, 13, 25);
  const int kept = a->orders;
  EXPECT_EQ(kept, 5);
}

}  // namespace world_commands_test
