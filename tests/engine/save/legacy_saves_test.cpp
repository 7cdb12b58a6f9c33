// Saved games of every older layout load to the state their layout can carry: what the layout
// holds comes back as it was saved, what it lacks takes its default. Each case writes the fixture
// game in an older layout, then applies to the game in memory what that layout loses and writes
// it in the current layout; both files must load to the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/continents.h"
#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/game/race_abilities.h"
#include "saved_game_fixture.h"
#include "support/state_image.h"

namespace legacy_saves_test {
namespace {

// What a load leaves that the canonical image does not show.
struct LoadedGame {
  StateImage image;
  std::vector<int32_t> values;  // general-block values outside the image
  std::vector<int> researchQueue;
  std::vector<uint8_t> jobs;    // each seat's chain after its head, links cleared
  std::vector<std::string> events;
  std::vector<uint8_t> computerPlayers;
};

template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

LoadedGame TakeLoadedGame() {
  LoadedGame g;
  g.image = TakeCanonicalImage();
  g.values = {turnSeed,        sendTo,        autoTimer,        autoTimerClock,
              lastPlayerTimer, lastPlayerClock, numContinents, localHumanPlayer};
  for (const tagTech* n = ResolveTechNode(player[localHumanPlayer].headTech); n != nullptr;
       n = ResolveTechNode(n->nextTech)) {
    g.researchQueue.push_back(n->techNum);
  }
  for (int p = 0; p < NUM_SEATS; ++p) {
    int length = 0;
    for (const tagJob* j = &jobQueue[p]; j != nullptr && length <= JOB_POOL_SIZE;
         j = ResolveJob(j->nextJob), ++length) {
      tagJob copy = *j;
      copy.nextJob = JobRef{0};
      copy.prevJob = JobRef{0};
      Append(g.jobs, copy);
    }
    Append(g.jobs, length);
  }
  for (int i = 0; i < numEvents; ++i) {
    g.events.push_back(std::to_string(eventLog[i].type) + " " +
                       std::to_string(eventLog[i].exData[0]) + " " +
                       std::to_string(eventLog[i].exData[1]) + " " + GetEventText(i));
  }
  Append(g.computerPlayers, taskForce);
  Append(g.computerPlayers, atWarWith);
  Append(g.computerPlayers, feelingsTowards);
  Append(g.computerPlayers, stableFeelings);
  Append(g.computerPlayers, continent);
  return g;
}

struct LegacyCase {
  int family;
  int version;
};

void PrintTo(const LegacyCase& c, std::ostream* os) {
  *os << "family " << c.family << " version " << c.version;
}

// What the layout of c does not carry, applied to the game in memory: the state its load gives.
void ApplyWhatTheLayoutLoses(const LegacyCase& c) {
  const bool shortBlock = c.family <= 3;
  if (shortBlock) {
    fUseWorldSpecificResources = 1;
    CampaignGameNumber = 0;
    for (int8_t& s : chSkillLevel) s = 2;
    fOriginalPlayers = 0;
  }
  if (shortBlock || c.version < 3) {
    for (int32_t& t : shrineTurns) t = 0;
  }
  if (shortBlock || c.version < 9) {
    const int8_t none[FEATURES_PER_SCENARIO] = {};
    SetCampaignFlags(none);
    allowAlliances = 1;
  }
  if (c.version == 0) {
    for (int8_t& s : chSkillLevel) s = 2;
    fOriginalPlayers = static_cast<int8_t>(fOriginalPlayers | ((1 << numPlayers) - 1));
  }
  if (c.family == 3) {
    for (int p = 0; p < numPlayers; ++p) {
      if (player[p].controller > 0) fOriginalPlayers = static_cast<int8_t>(fOriginalPlayers | (1 << p));
    }
  }
  if (c.version < 7) {
    TechNodeRef head = player[localHumanPlayer].headTech;
    ClearTechQueue(&head);
    player[localHumanPlayer].headTech = head;
  }
  if (c.family == 0) {
    for (int p = 0; p < NUM_SEATS; ++p) ability[ABILITY_ROWS - 1][p] = startAbility[ABILITY_ROWS - 1][p];
  }
  if (c.family <= 1) CleanUpJobs();
  if (c.version != SAVE_FILE_VERSION) DoClearEventLog();
  if (c.family <= 1) {
    for (int n = 1; n <= LastTerritoryNumber(); ++n) {
      tagTer& t = territory[n];
      for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
        if (UnitList* q = GetQueuePointer(&t, uq)) q->Clear();
      }
      t.fCircularQueue = 0;
    }
    for (int n = 1; n <= LastTerritoryNumber(); ++n) {
      territory[n].port = static_cast<int16_t>(FindLegalShipSite(&territory[n]));
    }
  }
  if (c.family <= 2) {
    std::memset(taskForce, 0, sizeof taskForce);
    std::memset(randomEvent, 0, sizeof randomEvent);
  }
  if (c.version < 17) std::memset(ScoreArray, 0, sizeof ScoreArray);
}

class LegacySaves : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacySaves, LoadWhatTheLayoutHoldsAndDefaultTheRest) {
  const LegacyCase c = GetParam();
  TempFolder dir;
  BuildSavedGameFixture();  // plays with a front end of its own
  ScriptedFrontEnd fe;
  ASSERT_GT(curGlobalID, 5u);
  ASSERT_LT(curGlobalID, 0x8000u);

  // The older general blocks carry the identifier counter as the largest of eight signed words.
  LegacySaveOptions legacy{.family = c.family, .version = c.version};
  const uint16_t words[8] = {5, static_cast<uint16_t>(curGlobalID), 0x8001, 0, 17, 0, 0, 0};
  std::memcpy(legacy.playerNextID, words, sizeof words);
  LegacySaveLayout layout;
  std::vector<uint8_t> bytes = WriteLegacySave(legacy, &layout);
  // Where the block holds campaign marks or part of allowAlliances that a load must ignore,
  // the file says otherwise.
  for (size_t at = 164; at < 167 && at < layout.genDataSize && c.family == 4 && c.version < 9; ++at) {
    PatchValue(bytes, layout.genData + at, 0x7F, 1);
  }
  for (size_t at = 168; at < layout.genDataSize && c.version < 9; ++at) {
    PatchValue(bytes, layout.genData + at, 0, 1);
  }
  ASSERT_TRUE(WriteBytesFile(dir / "old.SAV", bytes));

  ApplyWhatTheLayoutLoses(c);
  ASSERT_TRUE(WriteLegacySaveFile(dir / "current.SAV", {}));

  ASSERT_EQ(LoadSavedGame(dir / "current.SAV"), 1) << ::testing::PrintToString(fe.messageTexts);
  const LoadedGame expected = TakeLoadedGame();
  ASSERT_EQ(LoadSavedGame(dir / "old.SAV"), 1) << ::testing::PrintToString(fe.messageTexts);
  const LoadedGame loaded = TakeLoadedGame();

  EXPECT_EQ(FirstDifference(expected.image, loaded.image), "");
  EXPECT_EQ(expected.values, loaded.values);
  EXPECT_EQ(expected.researchQueue, loaded.researchQueue);
  EXPECT_TRUE(expected.jobs == loaded.jobs) << "job lists differ";
  EXPECT_EQ(expected.events, loaded.events);
  EXPECT_TRUE(expected.computerPlayers == loaded.computerPlayers) << "computer-player tables differ";
  EXPECT_EQ(gameOver, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamilyAndVersionStep, LegacySaves,
    ::testing::Values(LegacyCase{0, 0}, LegacyCase{1, 6}, LegacyCase{2, 7}, LegacyCase{3, 17},
                      LegacyCase{4, 0}, LegacyCase{4, 2}, LegacyCase{4, 3}, LegacyCase{4, 6},
                      LegacyCase{4, 7}, LegacyCase{4, 8}, LegacyCase{4, 9}, LegacyCase{4, 16},
                      LegacyCase{4, 17}, LegacyCase{4, 33}, LegacyCase{4, 34}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) {
      return "Family" + std::to_string(info.param.family) + "Version" +
             std::to_string(info.param.version);
    });

// The fixture carries what the matrix relies on: the cases above would pass vacuously on an
// empty game.
TEST(LegacySaveFixture, HoldsEveryKindOfRecordTheLayoutsDifferIn) {
  BuildSavedGameFixture();  // plays with a front end of its own
  ScriptedFrontEnd fe;
  const LoadedGame g = TakeLoadedGame();
  EXPECT_EQ(g.researchQueue.size(), 3u);
  EXPECT_EQ(g.events.size(), 3u);
  EXPECT_EQ(JobsInUse(), 5);
  int queued = 0, taskForces = 0, events = 0, ports = 0;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      if (const UnitList* q = GetQueuePointer(&territory[n], uq)) queued += q->Length();
    }
    ports += FindLegalShipSite(&territory[n]) != territory[n].port ? 1 : 0;
  }
  for (const auto& seat : taskForce) {
    for (const TASK_FORCE& tf : seat) taskForces += tf.goal != 0 ? 1 : 0;
  }
  for (const RND_EVENT& e : randomEvent) events += e.type != 0 ? 1 : 0;
  EXPECT_GT(queued, 0);
  EXPECT_GT(events, 0);
  EXPECT_GT(ports, 0);  // the oldest layouts' ports are found again, so some must change
  EXPECT_GT(taskForces, 0);
}

// The fixtures' writer and the game's own agree on the current layout byte for byte, so what
// the older layouts share with it is written alike too.
TEST(LegacySaveWriter, WritesTheCurrentLayoutAsTheGameDoes) {
  TempFolder dir;
  BuildSavedGameFixture();  // plays with a front end of its own
  ScriptedFrontEnd fe;
  const std::string path = dir / "game.SAV";
  const plat::HANDLE h = plat::CreateFileA(path.c_str(), plat::GENERIC_WRITE, 0, nullptr,
                                           plat::CREATE_ALWAYS, 0, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  const int written = WriteAllSections(h);
  plat::CloseHandle(h);
  ASSERT_EQ(written, 1);
  LegacySaveLayout layout;
  const std::vector<uint8_t> ours = WriteLegacySave({}, &layout);
  const std::vector<uint8_t> game = ReadBytesFile(path);
  ASSERT_EQ(ours.size(), game.size());
  const auto first = std::mismatch(ours.begin(), ours.end(), game.begin());
  EXPECT_TRUE(first.first == ours.end())
      << "first difference at byte " << (first.first - ours.begin()) << " (sections: players "
      << layout.players << ", map " << layout.map << ", buildings " << layout.buildings
      << ", armies " << layout.armies << ", territories " << layout.territories << ", ai "
      << layout.ai << ")";
}

// The family-0 edge: the identifier counter is the largest word taken as signed, so 0x8001
// (negative) loses to 300; every seat's skill level is 2.
TEST(LegacySaves, FamilyZeroTakesTheLargestSignedWordAndSkillTwo) {
  TempFolder dir;
  BuildSavedGameFixture();  // plays with a front end of its own
  ScriptedFrontEnd fe;
  LegacySaveOptions legacy{.family = 0, .version = 0};
  const uint16_t words[8] = {5, 300, 0x8001, 0, 0, 0, 0, 0};
  std::memcpy(legacy.playerNextID, words, sizeof words);
  ASSERT_TRUE(WriteLegacySaveFile(dir / "old.SAV", legacy));
  ASSERT_EQ(LoadSavedGame(dir / "old.SAV"), 1) << ::testing::PrintToString(fe.messageTexts);
  EXPECT_EQ(curGlobalID, 300u);
  for (int p = 0; p < NUM_SEATS; ++p) EXPECT_EQ(int{chSkillLevel[p]}, 2) << "seat " << p;
}

}  // namespace


// The seat count and race mask of a saved game, for the network setup, and the race of its local
// seat, in every layout: the seats sit after a general block of the family's and version's size.
// A seat in play without a race counts for nothing.
TEST(SavedPlayers, AreCountedInEveryLayout) {
  TempFolder dir;
  BuildSavedGameFixture();  // plays with a front end of its own
  ScriptedFrontEnd fe;
  player[4].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  player[4].race = static_cast<int8_t>(RACE_NONE);
  // The saved local seat is one whose race is neither 0 nor its seat number.
  localHumanPlayer = 2;
  player[2].race = 5;
  const int masterRace = 5;
  int expectedCount = 0;
  uint8_t expectedRaces = 0;
  for (const PLAYER& p : player) {
    if (p.controller <= 0 || p.race < 0 || p.race >= NUM_PLAYABLE_RACES) continue;
    ++expectedCount;
    expectedRaces = static_cast<uint8_t>(expectedRaces | (1 << p.race));
  }
  ASSERT_GE(expectedCount, 2);
  for (const LegacyCase c : {LegacyCase{0, 0}, LegacyCase{1, 6}, LegacyCase{2, 7}, LegacyCase{3, 17},
                             LegacyCase{4, 2}, LegacyCase{4, 6}, LegacyCase{4, 8}, LegacyCase{4, 34}}) {
    const std::string path = dir / ("f" + std::to_string(c.family) + "v" + std::to_string(c.version));
    ASSERT_TRUE(WriteLegacySaveFile(path, {.family = c.family, .version = c.version}));
    uint8_t races = 0;
    EXPECT_EQ(GetNumSavedPlayers(path.c_str(), &races), expectedCount) << ::testing::PrintToString(c);
    EXPECT_EQ(int{races}, int{expectedRaces}) << ::testing::PrintToString(c);
    EXPECT_EQ(CheckGameMaster(path.c_str()), masterRace) << ::testing::PrintToString(c);
  }
  EXPECT_TRUE(fe.messages.empty());

  uint8_t races = 0;
  const std::string missing = dir / "missing.SAV";
  EXPECT_EQ(GetNumSavedPlayers(missing.c_str(), &races), -1);
  EXPECT_EQ(CheckGameMaster(missing.c_str()), -1);
  ASSERT_EQ(fe.messageTexts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fe.messages[i], "Load Game Error");
    EXPECT_EQ(fe.messageTexts[i], "Could not open file " + missing + ".");
  }
}

}  // namespace legacy_saves_test
