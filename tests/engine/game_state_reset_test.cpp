#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "platform/messages.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace {

// --- state images -----------------------------------------------------------------------------

struct SectionCase {
  const char* what;
  std::function<void()> setup;   // before the first image
  std::function<void()> change;  // between the two images
  std::string difference;        // what FirstDifference reports
};

UnitTaskStats QueueEntry(int type) {
  UnitTaskStats e{};
  e.chType = static_cast<int8_t>(type);
  e.shTaskLaborToComplete = 10;
  return e;
}

// Each section of the image sees a change to what it holds, and names it.
TEST(StateImage, EachSectionNamesAChangeToItsRecords) {
  const auto offset = [](size_t at) { return ", byte " + std::to_string(at); };
  const SectionCase cases[] = {
      {"a seat's race", {}, [] { player[3].race = 2; },
       "seats, record 3" + offset(offsetof(PLAYER, race))},
      {"a territory's population", {}, [] { territory[12].population = 400; },
       "territories, record 12" + offset(offsetof(tagTer, population))},
      {"the planet's colour", {}, [] { world.color = 4; },
       "world" + offset(offsetof(WORLD, color))},
      {"a map tile's roads", {}, [] { worldMap[2][3].roads = 1; },
       "world tiles, record " + std::to_string(2 * MAX_WORLD_SIZE + 3) +
           offset(offsetof(TILE, roads))},
      {"a building put up", {}, [] { building[40].type = 1; }, "buildings, 0 bytes against 290 bytes"},
      {"a unit raised", {}, [] { armies[7].type = 1; },
       "units, 0 bytes against " + std::to_string(sizeof(tagArmy)) + " bytes"},
      {"a discovery", {}, [] { technology[5].whoKnows = 1; },
       "technologies, record 5" + offset(offsetof(FILE_TECH, whoKnows))},
      {"research queued behind the head",
       [] {
         TechNodeRef head = player[2].headTech;
         AddQueueTech(&head, 5);
         player[2].headTech = head;
       },
       [] {
         TechNodeRef head = player[2].headTech;
         AddQueueTech(&head, 6);
       },
       "research queues" + offset(2 * sizeof(int32_t) + sizeof(int32_t))},
      {"production queued", [] { CreateTerritoryQueues(&territory[1]); },
       [] {
         const UnitTaskStats e = QueueEntry(3);
         GetQueuePointer(&territory[1], LAND_QUEUE)->EnQueue(&e);
       },
       "production queues" + offset(NUM_PRODUCTION_QUEUES * sizeof(int32_t))},
      {"a random event", {}, [] { randomEvent[4].type = 2; },
       "random events, record 4" + offset(offsetof(RND_EVENT, type))},
      {"a rule option", {}, [] { fUseWorldSpecificResources = 0; },
       "rule variables" + offset(12 * sizeof(int32_t))},
      {"a synchronised draw", {}, [] { MyRand(); }, "generators" + offset(0)},
      {"a local draw", {}, [] { LocalRand(); }, "generators" + offset(2 * sizeof(uint32_t))},
      {"an identifier handed out", {}, [] { GetGlobalID(); }, "next global identifier" + offset(0)},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    if (c.setup) c.setup();
    const StateImage before = TakeStateImage();
    c.change();
    const StateImage after = TakeStateImage();
    EXPECT_EQ(FirstDifference(before, after), c.difference);
    EXPECT_NE(before.hash, after.hash);
  }
}

// A load or a state transfer packs the pools differently on each machine: the image follows the
// global identifiers, not the pool slots.
TEST(StateImage, RecordsInUseGoByGlobalIdentifierNotPoolSlot) {
  const auto put = [](int slot, uint16_t id, int8_t type) {
    tagBuilding b{};
    b.globalID = id;
    b.type = type;
    building[slot] = b;
    tagArmy a{};
    a.globalID = id;
    a.type = type;
    armies[slot] = a;
  };
  put(10, 7, 1);
  put(20, 3, 2);
  const StateImage first = TakeStateImage();
  ResetGameState();
  put(50, 3, 2);
  put(5, 7, 1);
  const StateImage second = TakeStateImage();
  EXPECT_EQ(FirstDifference(first, second), "");
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.bytes, second.bytes);
}

// --- the reset ------------------------------------------------------------------------------

// A game with settings away from the defaults, queues, research and registry blocks in use.
void PlayAnUnusualGame() {
  ScriptedFrontEnd fe;
  fe.QueueGameOptions(1, [] {
    fUseWorldSpecificResources = 0;
    eventsOn = 1;
    computerSkill = 4;
  });
  PlayGeneratedGame({.seed = 31, .seats = 5, .size = WT_SMALL, .turns = 3}, fe);
  TechNodeRef head = player[0].headTech;
  AddQueueTech(&head, 2);
  AddQueueTech(&head, 3);
  player[0].headTech = head;
  const UnitTaskStats e = QueueEntry(4);
  if (UnitList* q = GetQueuePointer(&territory[1], SEA_QUEUE)) q->EnQueue(&e);
  AllocMem("Left over", 64);
  plat::PostQuitMessage(0);
  gameHooks.trace = [](const char*) {};
}

TEST(GameStateReset, AfterAWholeGameEverythingIsBackAtTheProgramStart) {
  PlayAnUnusualGame();
  ASSERT_NE(FirstDifference(TakeStateImage(), StartStateImage()), "");
  ASSERT_GT(UnitListsInUse(), 0);
  ASSERT_GT(UnitEntriesInUse(), 0);
  ASSERT_GT(TechNodesInUse(), 0);
  ASSERT_GT(numAllocs, 0);

  ResetGameState();
  EXPECT_EQ(FirstDifference(TakeStateImage(), StartStateImage()), "");
  EXPECT_EQ(UnitListsInUse(), 0);
  EXPECT_EQ(UnitEntriesInUse(), 0);
  EXPECT_EQ(TechNodesInUse(), 0);
  EXPECT_EQ(numAllocs, 0);
  EXPECT_FALSE(gameHooks.trace);
  EXPECT_EQ(CheckMessages(), 0);  // the quit left behind is gone
  EXPECT_EQ(sessionDone, 0);
}

// What one test leaves behind never reaches the next: a game after a reset is the game a fresh
// program plays.
TEST(GameStateReset, AGameAfterAResetRepeatsAGameFromTheStart) {
  const GeneratedGame game{.seed = 8, .seats = 3, .size = WT_SMALL, .turns = 3};
  ScriptedFrontEnd first;
  PlayGeneratedGame(game, first);
  const StateImage clean = TakeStateImage();

  PlayAnUnusualGame();
  ResetGameState();
  ScriptedFrontEnd second;
  PlayGeneratedGame(game, second);
  EXPECT_EQ(FirstDifference(clean, TakeStateImage()), "");
}

}  // namespace
