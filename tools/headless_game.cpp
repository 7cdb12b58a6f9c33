#include "tools/headless_game.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "ai/computer_events.h"
#include "ai/computer_player.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/game/global_ids.h"
#include "engine/game/computer_seats.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/game/victory.h"
#include "engine/save/loading.h"
#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace {

// Turns are timed in the processor time of the playing thread, so that other programs sharing
// the machine do not count.
struct Clock {
  using time_point = double;  // milliseconds
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
  }
};

double MsSince(Clock::time_point start) { return Clock::now() - start; }

// The game being played, for the hooks and the command layer's answer listener.
struct Play {
  const HeadlessOptions* options = nullptr;
  HeadlessResult* result = nullptr;
  int seats = 0;      // numPlayers
  int localSeat = 0;  // localHumanPlayer
  int refused[NUM_SEATS] = {};
  int battles[NUM_SEATS] = {};
  int32_t capHitsAtStart = 0;
  int32_t poolRefusalsAtStart = 0;
  Clock::time_point turnStart{};
  Clock::time_point computerStart{};
  double computerMs = 0;
  bool turnTimed = false;
  bool quitting = false;
  std::ofstream csv;
};
Play* play = nullptr;

void CountAnswer(const _capsule& cap, int answer) {
  if (play == nullptr || answer != CMD_ACK_REFUSED) return;
  // Every view of the capsule's data starts with the issuing seat.
  const int seat = cap.capData[0] | (cap.capData[1] << 8);
  if (seat >= 0 && seat < NUM_SEATS) ++play->refused[seat];
}

void SetUpSeats() {
  const HeadlessOptions& o = *play->options;
  numPlayers = play->seats;
  SetStandardPlanet(o.size);
  gameVictoryType = static_cast<int8_t>(o.victoryType);
  eventsOn = o.events ? 1 : 0;
  localHumanPlayer = play->localSeat;
  gameMaster = play->localSeat;
}

// After the game's own set-up of the seats: every seat but an idle human is a computer's, and a
// watching local seat past the played ones keeps controller 0 and takes a race for the log's
// films.
void SelectRaces() {
  const HeadlessOptions& o = *play->options;
  for (int p = 0; p < play->seats && p < NUM_SEATS; ++p) {
    if (!(o.idleHuman && p == play->localSeat)) player[p].controller = CONTROLLER_FIRST_COMPUTER;
  }
  // Each seat in turn, so that every later chooser sees the races taken before it.
  for (int p = 0; p < play->seats && p < NUM_SEATS; ++p) {
    if (IsNoRace(player[p].race)) player[p].race = static_cast<int8_t>(AutoSelectRace(p));
  }
  if (play->localSeat >= play->seats && play->localSeat < NUM_SEATS) {
    PLAYER& local = player[play->localSeat];
    local.controller = CONTROLLER_EMPTY;
    local.pNum = static_cast<int8_t>(play->localSeat);
    local.race = static_cast<int8_t>(AutoSelectRace(play->localSeat));
  }
}

void SelectHomeTerritories() {
  map_ok = 1;
  // A seat that finds no land at all, even next to another seat, keeps no home and leaves the
  // game at its first victory check.
  int adjacent = 0;
  for (int p = 0; p < play->seats && p < NUM_SEATS; ++p) AutoLandSeat(p, &adjacent);
  // The game places computers only on the empty seats after the first; these seats were made
  // computers here, so they are set up here, once they have landed.
  for (int p = 0; p < play->seats && p < NUM_SEATS; ++p) {
    if (ComputerAIRow(player[p].controller) != nullptr) InitAIData(p);
  }
}

void CheckTurn(int turn) {
  HeadlessResult& r = *play->result;
  for (std::string& fault : CheckComputerInvariants()) {
    r.broken.push_back("turn " + std::to_string(turn) + " " + fault);
  }
  if (jobPassCapHits != play->capHitsAtStart) {
    r.passCapHit = true;
    r.broken.push_back("turn " + std::to_string(turn) + ": a job pass hit its service cap");
    play->capHitsAtStart = jobPassCapHits;
  }
  if (jobPoolRefusals != play->poolRefusalsAtStart) {
    r.broken.push_back("turn " + std::to_string(turn) + ": " +
                       std::to_string(jobPoolRefusals - play->poolRefusalsAtStart) +
                       " jobs refused by the full job pool");
    play->poolRefusalsAtStart = jobPoolRefusals;
  }
  std::vector<SeatRow> rows = CollectSeatRows(turn);
  for (SeatRow& row : rows) {
    row.refused = play->refused[row.seat];
    row.battles = play->battles[row.seat];
    if (play->csv.is_open()) play->csv << CsvLine(row) << '\n';
    r.rows.push_back(row);
  }
  std::fill(std::begin(play->refused), std::end(play->refused), 0);
  std::fill(std::begin(play->battles), std::end(play->battles), 0);
}

void CountBattle(int participants) {
  if (play == nullptr) return;
  for (int p = 0; p < NUM_SEATS; ++p) play->battles[p] += (participants >> p) & 1;
}

// Plays the queued chats one by one until the ring is empty. Answers may queue more lines, so the
// rounds are bounded; a round that plays nothing (a line still playing) ends the drain.
void DrainChats() {
  for (int round = 0; round < 4 * AI_CHAT_SLOTS && aiChatHead != aiChatTail; ++round) {
    const int32_t head = aiChatHead;
    PlayAIChat();
    if (aiChatHead == head) break;
    ++play->result->chatsPlayed;
  }
}

void EmpirePhase() {
  const double computerMs = MsSince(play->computerStart);
  play->computerMs = computerMs;
  const HeadlessOptions& o = *play->options;
  HeadlessResult& r = *play->result;
  const int turn = gameTurn;
  if (gameOver) return;
  ++r.turnsPlayed;
  CheckTurn(turn);
  if (o.afterTurn) o.afterTurn(turn);
  if (o.drainChats) DrainChats();
  if (gameWon != 0) r.won = true;
  if (turn >= o.turns || gameWon != 0) {
    play->quitting = true;
    plat::PostQuitMessage(0);
  }
  // The idle human ends its turn at once; every seat played is ended by now.
  for (int p = 0; p < numPlayers && p < NUM_SEATS && !gameOver; ++p) {
    CheckMessages();
    if (!IsPlayedSeat(player[p].controller) || player[p].turnFinished != 0) continue;
    if (!(o.idleHuman && p == play->localSeat)) {
      r.broken.push_back("turn " + std::to_string(turn) + " seat " + std::to_string(p) +
                         ": computer turn not ended");
    }
    SendTurnDone(p);
  }
  CheckMessages();
}

// The game between two turns, as turn saveTurn begins.
void SaveAtTurnStart() {
  const HeadlessOptions& o = *play->options;
  const int saveTurn = o.saveTurn > 0 ? o.saveTurn : o.turns;
  if (gameTurn != saveTurn || o.savePath.empty()) return;
  // A player saves in the turn phase, when the computer players have heard every event the rules
  // logged for them: a saved game keeps no waiting events, so none may wait here either.
  HandleQueuedComputerEvents();
  // As the game saves: the synchronised generator starts the sequence the file names.
  StartSavedRandomSequence();
  if (WriteReplacing(o.savePath.c_str(), nullptr,
                     [](plat::HANDLE h) { return WriteAllSections(h) == 1; })) {
    std::ifstream in(o.savePath, std::ios::binary);
    play->result->saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
}

void Trace(const char* step) {
  if (std::strcmp(step, "TurnStart") == 0) {
    if (play->options->atTurnStart) play->options->atTurnStart(gameTurn);
    SaveAtTurnStart();
    play->turnStart = Clock::now();
    play->turnTimed = true;
  } else if (std::strcmp(step, "EmpireControlPhase") == 0) {
    play->computerStart = Clock::now();
  } else if (std::strcmp(step, "TurnEnd") == 0 && play->turnTimed && !play->quitting) {
    TurnTiming t;
    t.turn = gameTurn - 1;
    t.totalMs = MsSince(play->turnStart);
    t.computerMs = play->computerMs;
    play->result->timings.push_back(t);
    play->turnTimed = false;
  }
}

// No one watches a headless game: a film is counted and closes at once, as a click would close it.
int RecordFilm(const char* film, const char*) {
  if (play != nullptr && film != nullptr) ++play->result->filmsShown;
  return 1;
}

void InstallHooks() {
  gameHooks = GameHooks{};
  executorHooks.runHeadScreenDialog = RecordFilm;
  gameHooks.computerSeatsScripted = false;
  int asked = 0;
  gameHooks.getGameOptions = [asked]() mutable {
    if (asked++ != 0) return 0;
    SetUpSeats();
    return 1;
  };
  gameHooks.selectRaces = SelectRaces;
  gameHooks.selectHomeTerritories = SelectHomeTerritories;
  // Every question is refused: Cancel where there is one.
  gameHooks.userMessage = [](const char*, const char*, int style, int) { return style == 4 ? 1 : 2; };
  gameHooks.checkMessage = [] { return 4; };
  gameHooks.empireControlPhase = EmpirePhase;
  gameHooks.trace = Trace;
  gameHooks.battleFought = CountBattle;
}

int CountBits(int32_t v) {
  int n = 0;
  for (uint32_t u = static_cast<uint32_t>(v); u != 0; u &= u - 1) ++n;
  return n;
}

}  // namespace

int HeadlessLocalSeat(const HeadlessOptions& options) {
  if (options.idleHuman) return 0;
  return options.computers < NUM_SEATS ? options.computers : 0;
}

void RunHeadlessSession(uint32_t gameSeed, uint32_t computerSeed) {
  sessionDone = 0;
  gameOver = 0;
  // Identifiers run on from one game to the next within a program; start where a fresh one does.
  curGlobalID = 0;
  MySrand(gameSeed);
  LocalSrand(computerSeed);
  RunSession();
}

namespace {

// Plays a game with the hooks of a headless one installed: play runs it and returns when the
// game is over.
HeadlessResult PlayWithHooks(const HeadlessOptions& options, int seats, int localSeat,
                             const std::function<void(Play&)>& play_) {
  HeadlessResult result;
  Play p;
  p.options = &options;
  p.result = &result;
  p.seats = seats;
  p.localSeat = localSeat;
  p.capHitsAtStart = jobPassCapHits;
  p.poolRefusalsAtStart = jobPoolRefusals;
  result.localSeat = p.localSeat;
  if (!options.csvPath.empty()) {
    p.csv.open(options.csvPath, std::ios::trunc);
    if (p.csv.is_open()) p.csv << CsvHeader() << '\n';
  }
  play = &p;
  InstallHooks();
  commandAnswerListener = CountAnswer;

  play_(p);

  commandAnswerListener = nullptr;
  gameHooks = GameHooks{};
  executorHooks.runHeadScreenDialog = DefaultExecutorHooks().runHeadScreenDialog;
  play = nullptr;
  return result;
}

}  // namespace

HeadlessResult PlayHeadlessGame(const HeadlessOptions& options) {
  const int seats = std::clamp(options.computers + (options.idleHuman ? 1 : 0), 1, NUM_SEATS);
  return PlayWithHooks(options, seats, HeadlessLocalSeat(options), [&options](Play&) {
    RunHeadlessSession(options.gameSeed, options.computerSeed);
  });
}

HeadlessResult ContinueHeadlessGame(const HeadlessOptions& options) {
  return PlayWithHooks(options, numPlayers, localHumanPlayer, [](Play& p) {
    gameOver = 0;
    // The turn loop of a session, ended where the session would quit.
    while (!gameOver && !p.quitting) PlayTurn();
    // The quit the last turn posted is not wanted by whatever runs next.
    plat::MSG msg{};
    while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
    }
  });
}

std::vector<std::string> CheckComputerInvariants() {
  std::vector<std::string> faults;
  const auto fault = [&faults](int seat, const std::string& what) {
    faults.push_back("seat " + std::to_string(seat) + ": " + what);
  };
  for (int p = 0; p < NUM_SEATS; ++p) {
    // A seat that has left the game (or never joined it) keeps nothing of a computer player's.
    if (player[p].controller != CONTROLLER_EMPTY) continue;
    if (CountJobs(p) != 0) fault(p, "left the game holding " + std::to_string(CountJobs(p)) + " jobs");
    for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
      if (taskForce[p][slot].goal == NO_TF_GOAL) continue;
      fault(p, "left the game holding task force " + std::to_string(slot));
      break;
    }
    if (atWarWith[p] != 0) fault(p, "left the game at war with mask " + std::to_string(atWarWith[p]));
  }
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    if (ComputerAIRow(player[p].controller) == nullptr) continue;

    // Feelings stay within -50..50, the stable ones too.
    for (int q = 0; q < NUM_SEATS; ++q) {
      const int f = feelingsTowards[p][q];
      const int s = stableFeelings[p][q];
      if (f < -50 || f > 50) fault(p, "feeling toward " + std::to_string(q) + " is " + std::to_string(f));
      if (s < -50 || s > 50) {
        fault(p, "stable feeling toward " + std::to_string(q) + " is " + std::to_string(s));
      }
    }
    // A computer fights one seat at a time, never itself.
    const int32_t wars = atWarWith[p];
    if (CountBits(wars) > 1) fault(p, "at war with mask " + std::to_string(wars));
    if (((wars >> p) & 1) != 0) fault(p, "at war with itself");
    if ((wars & ~((1 << NUM_SEATS) - 1)) != 0) fault(p, "war bit past the seats");

    // Task forces: owned by their seat, a known goal, and no unit listed by two forces.
    std::vector<int> listed;
    for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
      const TASK_FORCE tf = taskForce[p][slot];
      if (tf.goal == NO_TF_GOAL) continue;
      if (tf.goal < 0 || tf.goal >= TOTAL_TF_GOALS) {
        fault(p, "task force " + std::to_string(slot) + " has goal " + std::to_string(tf.goal));
      }
      if (tf.owner != p) {
        fault(p, "task force " + std::to_string(slot) + " names owner " + std::to_string(tf.owner));
      }
      for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
        const int id = static_cast<uint16_t>(tf.armyID[m]);
        if (id == 0) continue;
        const tagArmy* a = FindArmyByGlobalID(id);
        if (a == nullptr || a->owner != p) continue;  // gone since the force last looked
        const int flags = a->flags;
        if ((flags & ARMY_IN_TRANSIT) != 0) continue;  // listed by its transport's force too
        listed.push_back(id);
      }
    }
    std::sort(listed.begin(), listed.end());
    const auto twice = std::adjacent_find(listed.begin(), listed.end());
    if (twice != listed.end()) fault(p, "unit " + std::to_string(*twice) + " in two task forces");

    // Jobs: the list is well linked and no longer than one seat can need (the pool's per-seat
    // share, with the territories and buildings the seat holds).
    int jobs = 0;
    const tagJob* head = &jobQueue[p];
    const tagJob* prev = head;
    bool linked = true;
    for (const tagJob* j = ResolveJob(head->nextJob); j != nullptr && j != head;
         j = ResolveJob(j->nextJob)) {
      if (ResolveJob(j->prevJob) != prev) linked = false;
      prev = j;
      if (++jobs > JOB_POOL_SIZE) {
        linked = false;
        break;
      }
    }
    if (!linked) fault(p, "job list broken");
    int owned = 0;
    for (int t = 1; t <= world.numTerritories; ++t) owned += territory[t].owner == p ? 1 : 0;
    const int bound = owned * (TOTAL_UNIT_TYPES - 1 + 3) + 2 * BUILDING_POOL_SIZE / NUM_SEATS +
                      TASK_FORCES_PER_SEAT + (TOTAL_TECHNOLOGIES - 1) + 2 * TOTAL_MATERIALS +
                      JOB_MINISTER_ALLOWANCE;
    if (jobs > bound) fault(p, std::to_string(jobs) + " jobs, more than " + std::to_string(bound));
  }
  return faults;
}

std::vector<SeatRow> CollectSeatRows(int turn) {
  std::vector<SeatRow> rows;
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    SeatRow row;
    row.turn = turn;
    row.seat = p;
    row.controller = static_cast<uint8_t>(player[p].controller);
    for (int t = 1; t <= world.numTerritories; ++t) {
      if (territory[t].owner != p || !IsRealTerritory(territory[t])) continue;
      ++row.territories;
      row.population += territory[t].population;
    }
    for (int i = 1; i < TECHNOLOGY_COUNT; ++i) {
      row.technologies += ((technology[i].whoKnows >> p) & 1) != 0 ? 1 : 0;
    }
    const uint32_t score = ScoreArray[p].iScore;  // a packed field: read by value
    row.score = static_cast<int>(std::min<uint32_t>(score, 0x7fffffffu));
    row.wars = CountBits(atWarWith[p]);
    for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
      row.forces += taskForce[p][slot].goal != NO_TF_GOAL ? 1 : 0;
    }
    row.jobs = CountJobs(p);
    row.credits = PACKED_GET(player[p].materials, CREDITS);
    row.research = player[p].techBonus;
    for (const tagArmy& a : armies) {
      if (a.type != NO_UNIT && a.owner == p) ++row.units;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string CsvHeader() {
  return "turn,seat,controller,territories,population,technologies,score,wars,forces,jobs,refused,"
         "credits,research,units,battles";
}

std::string CsvLine(const SeatRow& r) {
  char line[240];
  std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", r.turn, r.seat,
                r.controller, r.territories, r.population, r.technologies, r.score, r.wars,
                r.forces, r.jobs, r.refused, r.credits, r.research, r.units, r.battles);
  return line;
}

TimingSummary SummariseTimings(const std::vector<TurnTiming>& timings) {
  TimingSummary s;
  if (timings.empty()) return s;
  std::vector<double> totals;
  double total = 0;
  double computer = 0;
  for (const TurnTiming& t : timings) {
    totals.push_back(t.totalMs);
    total += t.totalMs;
    computer += t.computerMs;
  }
  std::sort(totals.begin(), totals.end());
  const size_t n = totals.size();
  s.meanMs = total / static_cast<double>(n);
  s.medianMs = n % 2 == 1 ? totals[n / 2] : (totals[n / 2 - 1] + totals[n / 2]) / 2;
  s.maxMs = totals.back();
  s.computerShare = total > 0 ? computer / total : 0;
  return s;
}

std::string TimingText(const TimingSummary& s) {
  char text[200];
  std::snprintf(text, sizeof text,
                "per turn (processor time): mean %.2f ms, median %.2f ms, maximum %.2f ms; "
                "computer turns %.1f%%",
                s.meanMs, s.medianMs, s.maxMs, 100.0 * s.computerShare);
  return text;
}

namespace {

// A whole decimal number within lo..hi.
bool ReadNumber(const char* text, long lo, long hi, long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A word of the list, or its index given as a number.
bool ReadChoice(const char* text, const char* const* words, int count, int* out) {
  for (int i = 0; i < count; ++i) {
    if (text != nullptr && std::strcmp(text, words[i]) == 0) {
      *out = i;
      return true;
    }
  }
  long v = 0;
  if (!ReadNumber(text, 0, count - 1, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

constexpr const char* kSizeWords[] = {"small", "medium", "large", "huge"};
constexpr const char* kVictoryWords[] = {"cities", "conquest", "shrines"};

}  // namespace

bool ParseHeadlessArgs(int argc, const char* const* argv, HeadlessOptions* options,
                       std::string* error) {
  HeadlessOptions o = *options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    const auto number = [&](long lo, long hi, auto set) {
      if (!ReadNumber(value, lo, hi, &n)) {
        *error = arg + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      set(n);
      ++i;
      return true;
    };
    bool ok = true;
    if (arg == "--idle-human") {
      o.idleHuman = true;
    } else if (arg == "--drain-chats") {
      o.drainChats = true;
    } else if (arg == "--events") {
      o.events = true;
    } else if (arg == "--computers") {
      ok = number(1, NUM_SEATS, [&](long v) { o.computers = static_cast<int>(v); });
    } else if (arg == "--turns") {
      ok = number(1, 100000, [&](long v) { o.turns = static_cast<int>(v); });
    } else if (arg == "--seed") {
      ok = number(0, 0xffffffffL, [&](long v) { o.gameSeed = static_cast<uint32_t>(v); });
    } else if (arg == "--computer-seed") {
      ok = number(0, 0xffffffffL, [&](long v) { o.computerSeed = static_cast<uint32_t>(v); });
    } else if (arg == "--save-turn") {
      ok = number(1, 100000, [&](long v) { o.saveTurn = static_cast<int>(v); });
    } else if (arg == "--size" || arg == "--victory") {
      const bool size = arg == "--size";
      int choice = 0;
      ok = size ? ReadChoice(value, kSizeWords, NUM_STANDARD_SIZES, &choice)
                : ReadChoice(value, kVictoryWords, 3, &choice);
      if (!ok) {
        *error = size ? "--size takes small, medium, large or huge"
                      : "--victory takes cities, conquest or shrines";
      } else {
        (size ? o.size : o.victoryType) = choice;
        ++i;
      }
    } else if (arg == "--csv" || arg == "--save") {
      if (value == nullptr || *value == '\0') {
        *error = arg + " takes a path";
        ok = false;
      } else {
        (arg == "--csv" ? o.csvPath : o.savePath) = value;
        ++i;
      }
    } else {
      *error = "unknown argument " + arg;
      ok = false;
    }
    if (!ok) return false;
  }
  if (o.idleHuman && o.computers > NUM_SEATS - 1) {
    *error = "with --idle-human at most " + std::to_string(NUM_SEATS - 1) + " computers";
    return false;
  }
  *options = o;
  return true;
}

const char* HeadlessUsage() {
  return "usage: autogame [--computers 1-7] [--size small|medium|large|huge] [--turns N]\n"
         "                [--seed N] [--computer-seed N] [--victory cities|conquest|shrines]\n"
         "                [--idle-human] [--drain-chats] [--events] [--csv PATH]\n"
         "                [--save PATH] [--save-turn N]\n";
}

namespace {

// The local seat a saved game names, or -1 when its general block cannot be read.
int SavedLocalSeat(const std::string& path) {
  const plat::HANDLE h = plat::CreateFileA(path.c_str(), plat::GENERIC_READ, 0, nullptr,
                                           plat::OPEN_EXISTING, 0, 0);
  if (h == plat::INVALID_HANDLE_VALUE) return -1;
  SAVE_GEN_DATA g{};
  const bool read = GetHeader(h) == HEADER_SUCCESS &&
                    ReadGenData(h, &g, iFileVersionNumber, dvKestraneFileVersion) == 1;
  plat::CloseHandle(h);
  return read && g.localHumanPlayer >= 0 && g.localHumanPlayer < NUM_SEATS ? g.localHumanPlayer
                                                                           : -1;
}

}  // namespace

std::vector<uint8_t> HeadlessSavedGame(const std::string& folder) {
  const std::string path = folder + "/headless.SAV";
  if (!WriteReplacing(path.c_str(), nullptr, [](plat::HANDLE h) { return WriteAllSections(h) == 1; })) {
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LoadHeadlessSavedGame(const std::string& path) {
  // As the game installs a game it is sent: every seat keeps its controller, so a computer at
  // the local seat stays one. The machine playing it on is the one that saved it: the file's
  // local seat is this machine's, and its game master.
  // What the load sets up for the local seat (its roads) is set up for that one.
  const int local = SavedLocalSeat(path);
  if (local < 0) return false;
  localHumanPlayer = local;
  gameMaster = local;
  human = &player[local];
  return DoLoadGameData(path.c_str(), 0) == 1;
}
