// Plays a computer seat's turn in part, in the order its turn would reach those steps: the
// territory ring, the world analysis, workers home, the per-turn jobs, one service pass over
// the jobs and the task forces. The persona's other steps (ministers, wars, pacts, trade) are
// left out, so a test sees what the jobs and forces alone make of a planet.
#pragma once
#include <functional>
#include <string>
#include <vector>

// One partial turn of seat p now, outside the turn loop; the names of the steps run, in order.
std::vector<std::string> PlayPartialTurn(int p);

// Runs whole turns of the engine (PlayTurn) on the world as it stands: in each turn's empire
// phase seat plays its partial turn, then every played seat ends its turn and the engine runs the
// rest of the turn (orders, logistics, combat, missions, end of turn).
class PartialTurnDriver {
 public:
  explicit PartialTurnDriver(int seat);
  ~PartialTurnDriver();
  PartialTurnDriver(const PartialTurnDriver&) = delete;
  PartialTurnDriver& operator=(const PartialTurnDriver&) = delete;

  // Plays up to n turns with the driver in the turn hook (gameHooks.empireControlPhase, the
  // computer seats scripted), put back as they were afterwards; stops early when the game ends or
  // until() (checked after each turn) holds. The number of turns played.
  int PlayTurns(int n, const std::function<bool()>& until = {});
  // Called after the seat's partial turn, before the seats end their turns.
  std::function<void()> afterSeatTurn;
  // The steps of every partial turn played, in order.
  std::vector<std::string> steps;

 private:
  int seat_;
};
