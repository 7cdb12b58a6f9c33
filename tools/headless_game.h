// Headless games played by computer seats alone (or beside an idle human), for the autogame
// program, the tests and the computer-turn benchmark: the game is set up and played through the
// game's own session and turn loops on the null presentation, with the interactive steps
// answered here. After every turn the computer players' records are checked, one row per seat is
// kept, and the turn is timed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/state/game_limits.h"
#include "engine/world/planet_choice.h"

struct HeadlessOptions {
  int computers = 4;          // computer seats, 1..7
  int size = WT_MEDIUM;       // standard planet size (WORLD_TYPES)
  int turns = 150;            // turns played, unless the game is won first
  uint32_t gameSeed = 1;      // the synchronised generator (MySrand)
  uint32_t computerSeed = 1;  // the machine-local generator (LocalSrand)
  int victoryType = 0;        // VICTORY_CONDITIONS
  // The local seat is a human who ends every turn at once and refuses every box and offer;
  // otherwise it only watches (or, with seven computers, is one of them).
  bool idleHuman = false;
  // Every chat the computers queued is played before the turn phase drops the ring.
  bool drainChats = false;
  // Random events happen (as the game's option of that name); off, none does.
  bool events = false;
  std::string csvPath;         // one row per seat and turn; empty: none written
  std::string savePath;        // the saved game as turn saveTurn begins; empty: none written
  int saveTurn = 0;            // 0: the last turn
  // Called after each turn's checks with the turn just played; tests look at the game there.
  std::function<void(int turn)> afterTurn;
  // Called as each turn begins (before the saved game of saveTurn is written), with that turn.
  std::function<void(int turn)> atTurnStart;
};

// One seat's figures after a turn.
struct SeatRow {
  int turn = 0;
  int seat = 0;
  int controller = 0;
  int territories = 0;
  int population = 0;
  int technologies = 0;
  int score = 0;
  int wars = 0;
  int forces = 0;
  int jobs = 0;
  int refused = 0;  // commands of the seat refused during the turn
  // Written after the columns above, so that rows of games played before they came can still be
  // compared column by column.
  int credits = 0;   // the seat's stock of credits
  int research = 0;  // research points the seat made in the last turn's production
  int units = 0;     // units the seat owns
  int battles = 0;   // battles the seat had a piece in since its last row
};

struct TurnTiming {
  int turn = 0;
  double totalMs = 0;     // the whole turn, every phase (processor time of the game thread)
  double computerMs = 0;  // of which the computer seats' turns
};

struct TimingSummary {
  double meanMs = 0;
  double medianMs = 0;
  double maxMs = 0;
  double computerShare = 0;  // 0..1 of the total time spent in computer turns
};

struct HeadlessResult {
  int turnsPlayed = 0;
  bool won = false;                 // the game ended on a victory
  bool passCapHit = false;          // a job pass ran into its service cap
  int localSeat = -1;               // localHumanPlayer in the game played
  int chatsPlayed = 0;              // chat lines played by the drain (drainChats)
  int filmsShown = 0;               // talking-head films the game asked to show
  std::vector<std::string> broken;  // every broken invariant, "turn T seat S: what"
  std::vector<SeatRow> rows;        // per turn, per played seat
  std::vector<TurnTiming> timings;
  std::vector<uint8_t> saved;       // the saved game written as saveTurn began, if any
};

// Plays one game to the end. Resets the game state first; leaves the records as the last turn
// left them.
HeadlessResult PlayHeadlessGame(const HeadlessOptions& options);
// Plays on the game in memory (a loaded one) from the turn it stands at, with the same answers
// and checks as PlayHeadlessGame, until options.turns has been played or the game ends. The
// seeds and the set-up options are not used.
HeadlessResult ContinueHeadlessGame(const HeadlessOptions& options);

// Runs a fresh session with the hooks installed: no game over, identifiers from the start, the
// synchronised generator seeded with gameSeed and the machine-local one with computerSeed.
void RunHeadlessSession(uint32_t gameSeed, uint32_t computerSeed);

// The computer players' invariants over every computer seat now: task forces sound, feelings in
// range, at most one war bit per pair, jobs bounded; and no seat that has left the game holds
// jobs, task forces or wars. One line per fault, empty when sound.
std::vector<std::string> CheckComputerInvariants();

// The figures of every played seat now (refused counts come from the game's own counting).
std::vector<SeatRow> CollectSeatRows(int turn);

std::string CsvHeader();
std::string CsvLine(const SeatRow& row);

TimingSummary SummariseTimings(const std::vector<TurnTiming>& timings);
std::string TimingText(const TimingSummary& summary);

// The seat the local machine plays for a game of these options: the seat after the computers
// while one is free, else seat 0 (a computer).
int HeadlessLocalSeat(const HeadlessOptions& options);

// Reads the program's arguments into options; false with the reason in error when one is wrong.
bool ParseHeadlessArgs(int argc, const char* const* argv, HeadlessOptions* options,
                       std::string* error);
const char* HeadlessUsage();

// The saved game of the game now, written through a file in folder (which must exist); empty on
// failure.
std::vector<uint8_t> HeadlessSavedGame(const std::string& folder);
// Loads a saved game as the game installs one it is sent (every seat keeps its controller), on
// the machine that saved it (the file's local seat is this machine's); false when it cannot be
// read.
bool LoadHeadlessSavedGame(const std::string& path);

