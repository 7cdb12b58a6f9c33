// The command listener hears every command a Send function issues, in a game without network
// (where most commands run their executor at once, with no capsule) and on a network game's
// master alike, and hears it with the same words in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <functional>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"

namespace {

// What the listener heard of one command: its code and its payload, without the header, which
// names the network game and the sending machine.
struct Heard {
  int code;
  uint8_t data[sizeof(_capsule{}.capData)];
  bool operator==(const Heard& other) const {
    return code == other.code && std::memcmp(data, other.data, sizeof data) == 0;
  }
};

std::vector<Heard>* heardNow = nullptr;

void Listen(const _capsule& cap) {
  Heard h{cap.capType, {}};
  std::memcpy(h.data, cap.capData, sizeof h.data);
  heardNow->push_back(h);
}

struct SendCase {
  const char* name;
  int code;  // the command the Send function issues first
  int seat;  // the seat it issues it for
  std::function<void()> send;
  bool networkOnly = false;  // without a network game it sends nothing and runs nothing
};

tagTer* T(int n) { return &territory[n]; }
// The building on tile of territory t: territory 1 has housing on tile 0, a factory on 14.
tagBuilding* B(int t, int tile) {
  for (tagBuilding& b : building) {
    if (b.type != 0 && b.tNum == t && b.position == tile) return &b;
  }
  return nullptr;
}
tagArmy* A(uint16_t id) { return FindLiveArmy(id); }

std::vector<SendCase> Cases() {
  static const int32_t tasks[BUILDING_TASK_SLOTS] = {};
  static const int32_t food[TOTAL_MATERIALS] = {0, 1};
  return {
      {"reseed", CMD_RESEED, 0, [] { SendReseed(0x12345678); }},
      {"turn done", CMD_TURN_DONE, 1, [] { SendTurnDone(1); }},
      {"un-end turn", CMD_UN_END_TURN, 1, [] { SendUnEndTurn(1); }},
      {"force end turn", CMD_FORCE_END_TURN, 0, [] { SendForceEndTurn(); }},
      {"army stats", CMD_ARMY_STATS, 0, [] { SendArmyStats(A(kSeat0Infantry), 1); }},
      {"move unit", CMD_MOVE_UNIT, 0, [] { SendMoveUnit(A(kSeat0Infantry), T(3), nullptr); }},
      {"disband unit", CMD_DISBAND_UNIT, 0, [] { SendDisbandUnit(A(kSeat0Infantry)); }},
      {"queue unit", CMD_QUEUE_UNIT, 0, [] { SendQueueUnit(T(1), &player[0], INFANTRY1); }},
      {"unqueue unit", CMD_UNQUEUE_UNIT, 0, [] { SendUnQueueUnit(T(1), &player[0], 1, 0); }},
      {"create unit", CMD_CREATE_UNIT, 0, [] { SendCreateUnit(T(1), 0, INFANTRY1); }},
      {"start construction", CMD_START_CONSTRUCTION, 0,
       [] { SendStartConstruction(T(1), HOUSING, 2); }},
      {"demolish", CMD_DEMOLISH_BUILDING, 0, [] { SendDemolishBuilding(T(1), 14, 0); }},
      {"create building", CMD_CREATE_BUILDING, 0, [] { SendCreateBldg(T(1), HOUSING, -1); }},
      {"building tasks", CMD_BUILDING_TASKS, 0,
       [] { SendBuildingTasks(T(1), B(1, 14), tasks, 1); }},
      {"building flags", CMD_BUILDING_FLAGS, 0,
       [] { SendBuildingFlags(T(1), B(1, 14)); }},
      {"set port", CMD_SET_PORT, 0, [] { SendSetPort(T(3), 4); }},
      {"reset labour", CMD_RESET_LABOR, 0, [] { SendResetAllLabor(T(1)); }},
      {"reassign labour", CMD_REASSIGN_LABOR, 0,
       [] { SendReassignLabor(T(1), B(1, 0), B(1, 14)); }},
      {"reassign by slot", CMD_REASSIGN_LABOR_BY_TASK, 0,
       [] { SendReassignLaborByTask(T(1), B(1, 0), 0, B(1, 14), 1); }},
      {"move population", CMD_MOVE_POPULATION, 0,
       [] { SendMovePopulation(T(1), T(3), 1, 1, -1, -1); }},
      {"auto-assign labour", CMD_AUTO_ASSIGN_LABOR, 0,
       [] { SendAutoAssignLabor(T(1), -1, B(1, 14), 1, 0); }},
      {"research", CMD_SET_RESEARCH, 0, [] { SendSetResearch(0, 1); }},
      {"tax", CMD_SET_TAX, 0, [] { SendSetTaxRate(0, 2); }},
      {"local tax", CMD_SET_LOCAL_TAX, 0, [] { SendSetLocalTaxRate(0, 1, -1); }},
      {"transfer", CMD_TRANSFER, 0, [] { SendTransferMaterials(T(1), T(3), food); }},
      {"sell", CMD_SELL_MATERIALS, 0, [] { SendSellMaterials(T(1), T(2), FOOD, 1, 5); }},
      {"surrender", CMD_SURRENDER, 2, [] { SendSurrender(2); }},
      {"new master finished", CMD_NEW_MASTER_FINISHED, 0, [] { SendNewMasterFinished(); }},
      {"new master ready", CMD_NEW_MASTER_READY, 0, [] { SendNewMasterReady(); }},
      {"answer new master", CMD_ANSWER_NEW_MASTER, 0, [] { SendAnswerNewMaster(); }},
      {"standard chat", CMD_STANDARD_CHAT, 0, [] { SendStandardChat(0, 2, 1, 0); }, true},
      {"custom chat", CMD_CUSTOM_CHAT, 0, [] { SendCustomChat(0, 2, "hello"); }, true},
      {"my name", CMD_MY_NAME, 0, [] { SendMyName(0, "Ada"); }, true},
      {"special event", CMD_AI_SPECIAL_EVENT, 0, [] { SendAISpecialEvent(0, 2, 3, 4, 5); }},
      {"negotiation state", CMD_SET_NEG_STATUS, 0, [] { SendSetNegStatus(1, BUSY_NEG); }},
      {"offer sale", CMD_OFFER_SALE, 0, [] { SendOfferSale(T(1), T(2), FOOD, 1, 5); }},
      {"offer pact", CMD_OFFER_PACT, 0, [] { SendOfferPact(0, 1, 1); }},
      {"make pact", CMD_MAKE_PACT, 0, [] { SendMakePact(0, 1, 1); }},
      {"break pact", CMD_BREAK_PACT, 0, [] { SendBreakPact(0, 1, 1); }},
      {"backstab", CMD_BACKSTAB, 0, [] { SendBackstab(0, 1, 1); }},
      {"black-market resource", CMD_BLACK_RESOURCE, 0,
       [] { SendBlackResource(&player[0], FOOD, -3, 1); }},
      {"black-market unit", CMD_BLACK_UNIT, 0, [] { SendBlackUnit(&player[0], 2, 1); }},
      {"black-market technology", CMD_BLACK_TECH, 0, [] { SendBlackTech(&player[0], 4); }},
      {"black-market information", CMD_BLACK_INFO, 0, [] { SendBlackInfo(&player[0], 2); }},
      {"select home", CMD_SELECT_HOME, 2, [] { SendSelectHome(2, 5); }},
      {"select race", CMD_SELECT_RACE, 2, [] { SendSelectRace(2, 3); }},
  };
}

class CommandListenerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    commandListener = nullptr;
    heardNow = nullptr;
    ResetExecutorHooks();
    plat::UseVirtualClock(false);
  }

  // What the listener hears while c's Send function runs in the fixture world, in a game
  // without network or (network) on the master of a started one.
  static std::vector<Heard> HearSend(const SendCase& c, bool network) {
    BuildNetWorld();
    plat::UseVirtualClock(true);  // a surrender's pause passes at once
    FakeTransport fake(true);
    if (network) {
      JoinNetGame(0);
      playerRefs[1] = SeatPeer(1);
      playerRefs[2] = SeatPeer(2);
    }
    std::vector<Heard> heard;
    heardNow = &heard;
    commandListener = Listen;
    c.send();
    commandListener = nullptr;
    heardNow = nullptr;
    return heard;
  }
};

TEST_F(CommandListenerTest, HearsEverySendWithAndWithoutNetwork) {
  for (const SendCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Heard> networked = HearSend(c, true);
    if (networked.empty()) {
      ADD_FAILURE() << "nothing heard in a network game";
      continue;
    }
    EXPECT_EQ(networked.front().code, c.code);
    _capsule first{};
    std::memcpy(first.capData, networked.front().data, sizeof first.capData);
    EXPECT_EQ(ReadGeneric(first).dPlayerNum, c.seat);

    const std::vector<Heard> alone = HearSend(c, false);
    if (c.networkOnly) {
      EXPECT_TRUE(alone.empty());
      continue;
    }
    if (alone.empty()) {
      ADD_FAILURE() << "nothing heard without network";
      continue;
    }
    // The same command, word for word, whether it ran at once or travelled as a capsule.
    EXPECT_TRUE(alone.front() == networked.front()) << "code " << alone.front().code;
  }
}

// Every code that a Send function issues has its case above: a new command without a Send case
// would be a command the listener is not shown to hear.
TEST_F(CommandListenerTest, EverySentCodeHasACase) {
  std::vector<int> covered;
  for (const SendCase& c : Cases()) covered.push_back(c.code);
  // Codes only the machinery sends (barriers, answers, the session and state streams) or that a
  // text Send function issues after another (the army's name after its stats).
  const int machinery[] = {CMD_NET_ERROR,   CMD_PLAYER_ENTRY,   CMD_GAME_START,  CMD_ARMY_NAME,
                           CMD_BARRIER_REACHED, CMD_BARRIER_RELEASED, CMD_START_SAVE,
                           CMD_SAVE_BLOCK,  CMD_END_SAVE,       CMD_END_SAVE_BLOCK,
                           CMD_CLAIM_RACE,  CMD_ACK,            CMD_NAK,         CMD_SYNC_GAME,
                           CMD_START_STATE, CMD_STATE_PACKET,   CMD_END_STATE_BLOCK,
                           CMD_END_STATE};
  covered.insert(covered.end(), std::begin(machinery), std::end(machinery));
  for (int code = 0; code < kCommandCodeLimit; ++code) {
    if (FindCommand(code) == nullptr) continue;
    EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
  }
}

}  // namespace
