// The game the saved-game fixtures are written from: ten turns of the golden game (a generated
// medium planet, four seats, buildings, units, queues, task forces, random events), with the
// values a saved game keeps that the turns leave at zero set by hand: a research queue for the
// local seat, scores, shrine turns, victory marks, skill levels, the campaign marks, seeds.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random_events.h"
#include "engine/game/victory.h"
#include "engine/military/units.h"
#include "engine/save/saved_game_format.h"
#include "engine/save/loading.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "screens/event_log.h"
#include "support/golden_game.h"
#include "support/legacy_save_writer.h"
#include "support/scripted_front_end.h"
#include "support/temp_folder.h"

inline void BuildSavedGameFixture() {
  PlayGoldenGame({.seed = 11, .turns = 10});
  gameOver = 0;
  turnSeed = 4321;
  sendTo = 5;
  autoTimer = 1;
  autoTimerClock = 90;
  lastPlayerTimer = 1;
  lastPlayerClock = 45;
  fOriginalPlayers = 0x05;
  const int8_t skills[NUM_SEATS] = {0, 1, 3, 4, 2, 1, 0};
  for (int p = 0; p < NUM_SEATS; ++p) {
    chSkillLevel[p] = skills[p];
    shrineTurns[p] = p + 1;
    completedVictoryConditions[p] = static_cast<int16_t>(p % 2);
    ScoreArray[p].iScore = 100u + 7u * static_cast<uint32_t>(p);
    ScoreArray[p].chNumDestroyedShrines = static_cast<int8_t>(p % 3);
    // The last ability row differs from the start table, which the oldest layout falls back on.
    ability[ABILITY_ROWS - 1][p] = static_cast<int16_t>(startAbility[ABILITY_ROWS - 1][p] + 1 + p);
  }
  const int8_t marks[FEATURES_PER_SCENARIO] = {1, 0, 1};
  SetCampaignFlags(marks);
  TechNodeRef head = player[localHumanPlayer].headTech;
  ClearTechQueue(&head);
  for (int tech = TOTAL_TECHNOLOGIES - 1, added = 0; tech >= 1 && added < 3; --tech) {
    if ((technology[tech].whoKnows & (1 << localHumanPlayer)) == 0) added += AddQueueTech(&head, tech);
  }
  player[localHumanPlayer].headTech = head;
  // Job lists of two lengths, and events: one text as long as the log and a file keep.
  for (int seat : {1, 2}) {
    tagJob* last = &jobQueue[seat];
    while (tagJob* next = ResolveJob(last->nextJob)) last = next;
    for (int k = 0; k < seat + 1; ++k) {
      tagJob* job = NewJob();
      ASSERT_NE(job, nullptr);
      job->jobType = CREATE_BLDG + k;
      job->minister = k;
      job->priority = 10 * seat + k;
      job->data[0] = 1000 + k;
      job->prevJob = JobRefOf(last);
      last->nextJob = JobRefOf(job);
      last = job;
    }
  }
  DoClearEventLog();
  const std::string texts[] = {"A quake shook the north.", std::string(1023, 'x'), ""};
  const int codes[] = {E_LATE_ARRIVING_RACE, E_UNIT_VETERAN, E_UNIT_DISBAND};
  for (int i = 0; i < 3; ++i) {
    const int at = SaveEventText(texts[i].c_str(), codes[i], static_cast<int>(texts[i].size()));
    ASSERT_EQ(at, i);
    eventLog[at].exData[0] = 7 + i;
    eventLog[at].exData[1] = -i;
  }
  // A unit list of several units (by turn ten the seats have trained only a colonizer).
  tagTer* home = &territory[player[localHumanPlayer].homeTerritory];
  for (int type : {INFANTRY1, ARTILLERY1, SCOUT}) {
    ASSERT_NE(CreateUnit(home, localHumanPlayer, type, static_cast<int16_t>(GetGlobalID())), nullptr);
  }
  // A task force of seat 1 with one of its units (the computer players form none by turn ten).
  TASK_FORCE& tf = taskForce[1][0];
  tf.goal = 1;
  tf.reason = 1;
  tf.enemy = -1;
  tf.owner = 1;
  tf.priority = 5;
  tf.dst = TerRefFromNumber(3);
  tf.data[0] = 2;
  for (tagArmy& a : armies) {
    if (a.type == 0 || a.owner != 1) continue;
    tf.armyID[0] = static_cast<int16_t>(a.globalID);
    tf.army[0] = ArmyRefOf(&a);
    a.aiAssignment = 1;
    break;
  }
  if (randomEvent[1].type == 0) {
    randomEvent[1].type = RND_HAPPY_COL;
    randomEvent[1].t = TerRefFromNumber(2);
    randomEvent[1].timer = 3;
  }
}

// Loads path as the load screen does; the front end answers every message box.
inline int LoadSavedGame(const std::string& path) { return DoLoadGameData(path.c_str(), 1); }
