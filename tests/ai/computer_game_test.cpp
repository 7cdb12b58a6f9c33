// Computer players in whole games: their turns run on the master before the human's, draw only
// on the machine-local generator, change the game only through commands that a slave fed the
// master's stream repeats, and survive long games on several planets with the pools intact.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/job_queue.h"
#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/net_intake.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "support/computer_game.h"
#include "support/fake_transport.h"
#include "support/generator_state.h"
#include "support/net_world_fixture.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace computer_game_test {

constexpr int kComputers = 3;
// The race ability row of races that set a tax rate per territory.
constexpr int kLocalTaxAbilityRow = 27;

// One empire phase's computer turns as the seats and generators saw them.
struct ComputerPhase {
  int turn;
  GeneratorState syncBefore, syncAfter;
  uint32_t localBefore, localAfter;
  bool humanFinished;         // seat 0, after the computer turns
  int computersFinished = 0;  // computer seats whose turn the runner ended
};

TEST(ComputerGame, ComputerTurnsComeFirstAndDrawOnlyOnTheLocalGenerator) {
  TempFolder folder;
  std::vector<ComputerPhase> phases;
  ComputerGameOptions options;
  options.turns = 8;
  options.runner = [&phases, run = PlayComputerTurnPhase] {
    ComputerPhase phase{gameTurn, SaveGenerator(), {}, LocalRandState(), 0, false};
    run();
    phase.syncAfter = SaveGenerator();
    phase.localAfter = LocalRandState();
    phase.humanFinished = player[0].turnFinished != 0;
    for (int p = 1; p <= kComputers; ++p) phase.computersFinished += player[p].turnFinished != 0;
    phases.push_back(phase);
  };
  const ComputerGameRun run = PlayComputerGame(options, folder.path());
  ASSERT_TRUE(ComputersSeated(run, kComputers));
  ASSERT_EQ(phases.size(), static_cast<size_t>(options.turns));
  for (const ComputerPhase& phase : phases) {
    SCOPED_TRACE("turn " + std::to_string(phase.turn));
    EXPECT_TRUE(phase.syncAfter == phase.syncBefore) << "the synchronised generator moved";
    EXPECT_NE(phase.localAfter, phase.localBefore) << "no computer player drew a local value";
    EXPECT_FALSE(phase.humanFinished);
    EXPECT_EQ(phase.computersFinished, kComputers);
  }
}

// The war masks as each seat's last turn set its ministers' priorities (after the steps that
// come before it: the dead seats' wars ended, the task forces cleaned up).
int32_t warsWhenPrioritiesWereSet[NUM_SEATS];
void NoteWarsThenCleanUp(int p) {
  DefaultQuorStepHooks().cleanUpTaskForces(p);
  warsWhenPrioritiesWereSet[p] = atWarWith[p];
}

TEST(ComputerGame, ComputerPlayersChangeTheGameAsTheirTurnsSay) {
  TempFolder folder;
  ComputerGameOptions options;
  options.turns = 6;
  const ComputerGameRun idle = PlayComputerGame(options, folder.path());
  for (int32_t& w : warsWhenPrioritiesWereSet) w = -1;
  options.runner = [] {
    quorStepHooks.cleanUpTaskForces = NoteWarsThenCleanUp;  // the game's reset put it back
    PlayComputerTurnPhase();
  };
  const ComputerGameRun played = PlayComputerGame(options, folder.path());
  quorStepHooks = DefaultQuorStepHooks();
  ASSERT_TRUE(ComputersSeated(played, kComputers));
  EXPECT_NE(SaveDifference(idle.saved, played.saved), "");

  // A computer fights at most one seat, a seat somebody plays, never itself. Short of any
  // victory, the ministers hold the peace-time priorities when the seat was at peace as its
  // last turn set them, else the war-time ones (the turn's war decisions come later, so the war
  // mask at the end may differ); a race without the local-tax ability ends every turn at tax
  // rate 5.
  const int peace[TOTAL_MINISTERS] = {20, 10, 0, 30, 40, 50};
  const int war[TOTAL_MINISTERS] = {40, 50, 0, 30, 20, 10};
  int fixedRateSeats = 0;
  for (int p = 1; p <= kComputers; ++p) {
    SCOPED_TRACE("seat " + std::to_string(p));
    const int wars = atWarWith[p];
    EXPECT_EQ(wars & (wars - 1), 0) << "more than one war";
    EXPECT_EQ((wars >> p) & 1, 0) << "at war with itself";
    for (int e = 0; e < NUM_SEATS; ++e) {
      if ((wars >> e) & 1) {
        EXPECT_NE(played.controllers[e], 0) << "at war with empty seat " << e;
      }
    }
    const int32_t atPriorities = warsWhenPrioritiesWereSet[p];
    ASSERT_GE(atPriorities, 0) << "the seat's turn never ran";
    const int* expected = atPriorities == 0 ? peace : war;
    for (int m = 0; m < TOTAL_MINISTERS; ++m) {
      const int priority = player[p].ai.minister[m].priority;
      EXPECT_EQ(priority, expected[m])
          << "minister " << m << (atPriorities != 0 ? " at war" : " at peace");
    }
    const int rate = player[p].taxRate;
    if (SeatAbility(p, kLocalTaxAbilityRow) == 0) {
      ++fixedRateSeats;
      EXPECT_EQ(rate, 5);
    } else {
      EXPECT_GE(rate, 2);
      EXPECT_LE(rate, 5);
    }
  }
  // The game's races give the rate check at least one seat to look at.
  EXPECT_GT(fixedRateSeats, 0);
}

// A game saved while the computer players hold jobs, and while the world analysis' statistics
// fill the continent table, reads back to the same saved bytes and plays on from what was read
// with the pools whole.
TEST(ComputerGame, AGameSavedMidwayReadsBackToTheSameBytesAndPlaysOn) {
  TempFolder folder;
  TempFolder midway;
  constexpr int kSaveTurn = 8;
  ComputerGameOptions options;
  options.turns = 16;
  options.runner = PlayComputerTurnPhase;
  std::vector<uint8_t> written, rewritten;
  bool read = false;
  int jobs = 0;
  std::string fault;
  options.afterComputers = [&] {
    if (gameTurn == kSaveTurn) {
      // Jobs that finish within their turn are gone by now: the seats' recurring jobs are
      // spawned again so that the saved game holds some.
      for (int p = 1; p <= kComputers; ++p) {
        SpawnMaintainanceJobs(p);
        jobs += CountJobs(p);
      }
      written = SavedGameBytes(midway.path());
      read = SaveAndReload(midway.path());
      rewritten = SavedGameBytes(midway.path());
    }
    const char* f = gameTurn >= kSaveTurn ? PoolFault() : nullptr;
    if (f != nullptr && fault.empty()) fault = "turn " + std::to_string(gameTurn) + ": " + f;
  };
  const ComputerGameRun run = PlayComputerGame(options, folder.path());
  ASSERT_TRUE(ComputersSeated(run, kComputers));
  ASSERT_GT(jobs, 0) << "no computer player held a job when the game was saved";
  ASSERT_TRUE(read);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(SaveDifference(rewritten, written), "");
  EXPECT_EQ(run.turnsPlayed, options.turns);
  EXPECT_EQ(fault, "");
}

// --- a computer turn on the master beside a slave ------------------------------------------------

// Seat 1 of the network world (territory 2 with housing, a factory and units) is a computer seat
// on every machine; the master plays seat 0, the slave seat 2.
constexpr int kComputerSeat = 1;
constexpr int kSlaveSeat = 2;

void SeatTheComputer() {
  player[kComputerSeat].controller = CONTROLLER_FIRST_COMPUTER;
  InitAIData(kComputerSeat);
}

// A computer seat read back from a saved game has the block its creation gave it: the reader
// binds the persona and the ministers' passes (which a file does not hold) as the creation does.
TEST(ComputerSeatSave, AComputerSeatReadsBackWithTheBlockItsCreationGaveIt) {
  TempFolder folder;
  BuildNetWorld();
  SeatTheComputer();
  const ENEMY_AI created = player[kComputerSeat].ai;
  ASSERT_TRUE(SaveAndReload(folder.path()));
  const ENEMY_AI read = player[kComputerSeat].ai;
  EXPECT_EQ(std::memcmp(&created, &read, sizeof created), 0);
  EXPECT_EQ(ResolvePresident(read.President), &Quor);
  EXPECT_EQ(ResolveMinisterPass(read.minister[LABOR_MIN].ai3), &LaborMinisterPass3);
}

// The seats' controllers as machine 0 has them, the computer seat kept: images of two machines
// then compare.
StateImage ImageAsSeatZero() {
  MakeLocalSeat(0);
  player[kComputerSeat].controller = CONTROLLER_FIRST_COMPUTER;
  return TakeCanonicalImage();
}

// What only the master's computer player keeps and the canonical image still holds: the
// machine-local generator, the seat's own rows of the analysis marks that saved territories
// carry (spies and shrines it has seen) and the ministers it gives buildings. Its computer-player block is left out of every image;
// the tables of sections 7 and 13 (jobs, task forces, feelings, continents) are not in it.
void ClearComputerKnowledge(StateImage& image, int seat) {
  for (const StateImage::Section& s : image.sections) {
    uint8_t* base = image.bytes.data() + s.offset;
    if (s.name == "generators") {
      // The machine-local generator, after the synchronised one's two words.
      std::memset(base + 2 * sizeof(uint32_t), 0, sizeof(uint32_t));
    } else if (s.name == "buildings") {
      for (size_t r = 0; r < s.size / s.recordSize; ++r) {
        base[r * s.recordSize + offsetof(tagBuilding, minister)] = 0;
      }
    } else if (s.name == "units") {
      // Task-force membership is the master's own bookkeeping.
      for (size_t r = 0; r < s.size / s.recordSize; ++r) {
        std::memset(base + r * s.recordSize + offsetof(tagArmy, aiAssignment), 0, sizeof(int16_t));
      }
    } else if (s.name == "territories") {
      for (size_t r = 0; r < s.size / s.recordSize; ++r) {
        uint8_t* t = base + r * s.recordSize;
        constexpr size_t kRow = sizeof(int32_t) * NUM_SEATS;
        std::memset(t + offsetof(tagTer, spiesPresent) + static_cast<size_t>(seat) * kRow, 0, kRow);
        std::memset(t + offsetof(tagTer, shrinePresent) + static_cast<size_t>(seat) * sizeof(int32_t),
                    0, sizeof(int32_t));
      }
    }
  }
}

struct MasterTurn {
  std::vector<FakeTransport::SentMessage> stream;
  StateImage start, end;
  GeneratorState syncBefore, syncAfter;
};

MasterTurn ComputerTurnOnTheMaster() {
  BuildNetWorld();
  FakeTransport fake(true);
  JoinNetGame(0);
  playerRefs[1] = SeatPeer(1);
  playerRefs[2] = SeatPeer(2);
  SeatTheComputer();
  MasterTurn turn;
  turn.start = ImageAsSeatZero();
  JoinNetGame(0);
  player[kComputerSeat].controller = CONTROLLER_FIRST_COMPUTER;
  turn.syncBefore = SaveGenerator();
  PlayComputerTurnPhase();
  turn.syncAfter = SaveGenerator();
  turn.stream = fake.sent();
  turn.end = ImageAsSeatZero();
  return turn;
}

TEST(ComputerTurnLockStep, ASlaveFedTheMastersCommandsReachesTheMastersWorld) {
  const MasterTurn master = ComputerTurnOnTheMaster();
  EXPECT_TRUE(master.syncAfter == master.syncBefore);
  ASSERT_NE(FirstDifference(master.start, master.end), "") << "the computer turn changed nothing";
  const int finished = player[kComputerSeat].turnFinished;
  EXPECT_EQ(finished, 1);
  // Every message the computer turn sent is a command for all machines, and there is more than
  // the turn's end among them.
  ASSERT_GE(master.stream.size(), 2u);
  for (const FakeTransport::SentMessage& m : master.stream) {
    _capsule cap{};
    ASSERT_TRUE(DecodeCapsule(m.bytes, &cap));
    EXPECT_EQ(m.dest, kNoPeer) << "code " << static_cast<int>(cap.capType);
  }

  BuildNetWorld();
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(kSlaveSeat);
  SeatTheComputer();
  // A slave never plays a computer turn itself.
  const StateImage before = ImageAsSeatZero();
  JoinNetGame(kSlaveSeat);
  player[kComputerSeat].controller = CONTROLLER_FIRST_COMPUTER;
  PlayComputerTurnPhase();
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_EQ(FirstDifference(ImageAsSeatZero(), before), "");
  JoinNetGame(kSlaveSeat);
  player[kComputerSeat].controller = CONTROLLER_FIRST_COMPUTER;

  fake.QueueSentTo(kMasterPeer, SeatPeer(kSlaveSeat), master.stream);
  while (fake.Remaining() > 0) EXPECT_EQ(RetrieveNetCapsule(), 1);
  EXPECT_TRUE(fake.sent().empty()) << "the slave answered the master";
  const int slaveFinished = player[kComputerSeat].turnFinished;
  EXPECT_EQ(slaveFinished, 1);

  StateImage slaveEnd = ImageAsSeatZero();
  StateImage masterEnd = master.end;
  ClearComputerKnowledge(slaveEnd, kComputerSeat);
  ClearComputerKnowledge(masterEnd, kComputerSeat);
  EXPECT_EQ(FirstDifference(slaveEnd, masterEnd), "");
}

// --- long games ----------------------------------------------------------------------------------

// Several planets of every standard size, three times the golden game's length: after every
// empire phase's computer turns the pools hold (units in their lists, free lists whole,
// references in range), and the saved game is written.
struct LongGame {
  uint32_t seed;
  int size;
  int computers;
  bool throughTurnPhase;  // the game's turn phase plays the computers, not the front end
};

class ComputerGameSeeds : public testing::TestWithParam<LongGame> {};

TEST_P(ComputerGameSeeds, LongGamesKeepThePoolsWhole) {
  TempFolder folder;
  ComputerGameOptions options;
  options.seed = GetParam().seed;
  options.size = GetParam().size;
  options.computers = GetParam().computers;
  options.turns = 60;
  options.humanFightsOn = true;
  if (GetParam().throughTurnPhase) {
    options.throughTurnPhase = true;
  } else {
    options.runner = PlayComputerTurnPhase;
  }
  std::string fault;
  options.afterComputers = [&fault] {
    const char* f = PoolFault();
    if (f != nullptr && fault.empty()) fault = "turn " + std::to_string(gameTurn) + ": " + f;
  };
  const ComputerGameRun run = PlayComputerGame(options, folder.path());
  ASSERT_TRUE(ComputersSeated(run, options.computers));
  EXPECT_EQ(run.turnsPlayed, options.turns);
  EXPECT_EQ(fault, "");
  EXPECT_FALSE(run.saved.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Planets, ComputerGameSeeds,
    testing::Values(LongGame{1, WT_SMALL, 2, false}, LongGame{2, WT_SMALL, 3, true},
                    LongGame{5, WT_MEDIUM, 3, false}, LongGame{9, WT_MEDIUM, 4, true},
                    LongGame{13, WT_LARGE, 5, false}, LongGame{21, WT_LARGE, 6, true},
                    LongGame{34, WT_HUGE, 6, false}, LongGame{55, WT_HUGE, 6, true}));

}  // namespace computer_game_test
