// A whole scripted game played on to its end: the City Center race ties at the first chance,
// the target rises, and the seats then join in victory pacts and win together. Two runs of it
// must keep the same records turn by turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/pacts.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/game_script.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace {

constexpr int kSeats = 4;
constexpr int kPactTurn = 5;  // every seat joins seat 0 in a victory pact in that turn
constexpr int kLastTurn = 9;

struct VictoryGameRun {
  std::vector<StateImage> images;  // at the start of every turn from 2 on
  std::vector<RecordedEvent> events;
  int wonAtTurn = 0;  // the turn whose victory check decided the game
  std::vector<int> winners;  // of that check
};

VictoryGameRun PlayToVictory(uint32_t seed) {
  ResetGameState();
  VictoryGameRun run;
  ScriptedFrontEnd fe;
  EventRecorder log;
  GameScript script(seed);
  GeneratedGame game;
  game.seed = seed;
  game.seats = kSeats;
  game.turns = kLastTurn;
  game.rules = [] {
    gameVictoryType = MANIFEST_DESTINY;
    citiesToWin = 1;  // every landing's City Center reaches it: a tie at the second check
    allowAlliances = 1;
  };
  game.onTurn = [&] {
    if (gameTurn >= 2) run.images.push_back(TakeCanonicalImage());
    if (gameWon) {
      if (run.wonAtTurn == 0) {
        run.wonAtTurn = gameTurn - 1;
        for (int s = 0; s < NUM_SEATS; ++s) run.winners.push_back(winners[s]);
      }
      return;
    }
    script.PlayTurn();
    if (gameTurn == kPactTurn) {
      for (int s = 1; s < kSeats; ++s) MakePact(0, s, ALLIANCE_VICTORY);
    }
  };
  PlayGeneratedGame(game, fe);
  run.events = log.events;
  return run;
}

TEST(VictoryGame, PlayedTwiceToItsVictoryGivesTheSameRecords) {
  const VictoryGameRun first = PlayToVictory(21);
  const VictoryGameRun second = PlayToVictory(21);

  // What the game went through: a tie, then the alliance's win in the pact turn.
  const auto count = [&first](int code) {
    int n = 0;
    for (const RecordedEvent& e : first.events) n += e.event == code;
    return n;
  };
  EXPECT_EQ(count(E_TIE), 1);
  EXPECT_EQ(count(E_ALLIANCE_WON), 1);
  EXPECT_EQ(first.wonAtTurn, kPactTurn);
  EXPECT_EQ(first.winners, std::vector<int>({1, 1, 1, 1, 0, 0, 0}));

  ASSERT_EQ(first.images.size(), second.images.size());
  for (size_t n = 0; n < first.images.size(); ++n) {
    EXPECT_EQ(FirstDifference(first.images[n], second.images[n]), "") << "turn " << n + 2;
  }
  EXPECT_TRUE(first.events == second.events);
  EXPECT_EQ(first.wonAtTurn, second.wonAtTurn);
  EXPECT_EQ(first.winners, second.winners);
}

}  // namespace
