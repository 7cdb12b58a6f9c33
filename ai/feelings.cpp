#include "ai/feelings.h"

#include <algorithm>
#include <cstring>

#include "ai/ai_chat.h"
#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "commands/executor_hooks.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/computer_seats.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/world/map.h"

namespace {

constexpr int kFeelingMin = FEELING_MIN;
constexpr int kFeelingMax = FEELING_MAX;
constexpr int kAnyRace = 7;
constexpr int kWarFeeling = 10;  // at or above this a computer does not want war
constexpr int kPactMilitary = 2, kPactIntelligence = 4, kPactTechnology = 8, kPactVictory = 16;

// A seat this close to winning makes the others desperate.
constexpr int kDesperateShrineTurns = 5;

struct CampaignRow {
  int race, toward, feeling, fixed;
};
constexpr CampaignRow kNoRow{-1, -1, -1, -1};
constexpr int kCampaignGames = 43;
constexpr int kRowsPerGame = 3;

constexpr CampaignRow kHostileToAll{kAnyRace, kAnyRace, -20, 1};

// Each scenario's feeling overrides; unused rows are kNoRow.
constexpr CampaignRow campaignDelta[kCampaignGames][kRowsPerGame] = {
    /* 0 */ {kNoRow, kNoRow, kNoRow},
    /* 1 */ {{1, 0, -20, 1}, {2, 0, 0, 0}, {5, 0, -20, 1}},
    /* 2 */ {{1, 0, -20, 1}, {6, 1, -50, 0}, {4, 0, -50, 0}},
    /* 3 */ {{1, 0, -20, 1}, kNoRow, kNoRow},
    /* 4 */ {{1, 0, -50, 0}, {5, 0, -10, 1}, kNoRow},
    /* 5 */ {{1, 3, -20, 1}, {3, 0, 10, 1}, {5, 3, -20, 1}},
    /* 6 */ {kHostileToAll, kNoRow, kNoRow},
    /* 7 */ {{0, 2, 20, 0}, {2, 0, 20, 0}, {5, 1, 0, 0}},
    /* 8 */ {{0, 6, 20, 0}, {6, 0, 20, 0}, kNoRow},
    /* 9 */ {kNoRow, kNoRow, kNoRow},
    /* 10 */ {{3, 1, 0, 0}, {5, 1, 0, 0}, kNoRow},
    /* 11 */ {{3, 5, 10, 0}, {5, 3, 10, 0}, kNoRow},
    /* 12 */ {kHostileToAll, kNoRow, kNoRow},
    /* 13 */ {kNoRow, kNoRow, kNoRow},
    /* 14 */ {{0, 2, 20, 0}, kNoRow, kNoRow},
    /* 15 */ {kNoRow, kNoRow, kNoRow},
    /* 16 */ {{0, 2, -20, 1}, kNoRow, kNoRow},
    /* 17 */ {kNoRow, kNoRow, kNoRow},
    /* 18 */ {kHostileToAll, kNoRow, kNoRow},
    /* 19 */ {{1, 3, -20, 0}, kNoRow, kNoRow},
    /* 20 */ {{2, 3, 0, 0}, kNoRow, kNoRow},
    /* 21 */ {kNoRow, kNoRow, kNoRow},
    /* 22 */ {{1, 5, 20, 0}, {5, 1, 20, 0}, {6, 3, 10, 0}},
    /* 23 */ {{0, 3, -50, 0}, {5, 3, -50, 0}, kNoRow},
    /* 24 */ {kHostileToAll, kNoRow, kNoRow},
    /* 25 */ {kNoRow, kNoRow, kNoRow},
    /* 26 */ {{1, 4, -20, 0}, {6, 4, -20, 0}, kNoRow},
    /* 27 */ {{2, 4, -50, 0}, {5, 4, -50, 0}, kNoRow},
    /* 28 */ {kNoRow, kNoRow, kNoRow},
    /* 29 */ {kNoRow, kNoRow, kNoRow},
    /* 30 */ {kHostileToAll, kNoRow, kNoRow},
    /* 31 */ {kNoRow, kNoRow, kNoRow},
    /* 32 */ {{0, 5, -20, 1}, {0, 2, 20, 0}, {2, 0, 20, 0}},
    /* 33 */ {{0, 5, -20, 1}, kNoRow, kNoRow},
    /* 34 */ {kNoRow, kNoRow, kNoRow},
    /* 35 */ {kNoRow, kNoRow, kNoRow},
    /* 36 */ {kHostileToAll, kNoRow, kNoRow},
    /* 37 */ {kNoRow, kNoRow, kNoRow},
    /* 38 */ {{4, 6, -20, 1}, kNoRow, kNoRow},
    /* 39 */ {{2, 3, 20, 0}, {3, 2, 20, 1}, kNoRow},
    /* 40 */ {kNoRow, kNoRow, kNoRow},
    /* 41 */ {{2, 6, -50, 1}, {5, 6, -50, 1}, kNoRow},
    /* 42 */ {kHostileToAll, kNoRow, kNoRow},
};

int Clamp(int v) { return std::clamp(v, kFeelingMin, kFeelingMax); }

// The seat's race as a table index, or -1 when it has none.
int RaceOf(int p) {
  if (!IsSeat(p)) return -1;
  const int race = player[p].race;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? race : -1;
}

int Controller(int p) { return IsSeat(p) ? player[p].controller : 0; }
// In the world editor every seat but the local one is set up as a computer would be.
bool EditorComputer(int p) { return worldGen != 0 && IsSeat(p) && p != localHumanPlayer; }

// The current scenario's rows, or null outside a campaign or for a number off the table.
const CampaignRow* CampaignRows() {
  if (CampaignGameNumber <= 0 || CampaignGameNumber >= kCampaignGames) return nullptr;
  return campaignDelta[CampaignGameNumber];
}

bool RaceMatches(int rowRace, int race) { return rowRace == race || rowRace == kAnyRace; }

// The first row of the scenario for me's race toward other's race: an exact toward race is
// preferred to the any-race row.
const CampaignRow* MatchingCampaignRow(int me, int other) {
  const CampaignRow* rows = CampaignRows();
  const int race = RaceOf(me), toward = RaceOf(other);
  if (rows == nullptr || race < 0 || toward < 0) return nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    const int wanted = pass == 0 ? toward : kAnyRace;
    for (int i = 0; i < kRowsPerGame; ++i) {
      if (RaceMatches(rows[i].race, race) && rows[i].toward == wanted) return &rows[i];
    }
  }
  return nullptr;
}

// Race table entry, then the scenario or skill adjustment; the starting feeling of i toward j.
void SetStartingFeeling(int i, int j) {
  const int ri = RaceOf(i), rj = RaceOf(j);
  feelingsTowards[i][j] = ri >= 0 && rj >= 0 ? raceFeelings[ri][rj] : 0;
  feelingsTowards[i][j] =
      Clamp(CurrentCampaignGame() != 0 ? ApplyCampaignFeelings(i, j) : ApplySkillFeelings(i, j));
  stableFeelings[i][j] = feelingsTowards[i][j];
}

void Shift(int i, int j, int now, int stable) {
  // A fixed feeling stays put however the change reaches it.
  if (FixedFeelings(i, j)) return;
  feelingsTowards[i][j] = Clamp(feelingsTowards[i][j] + now);
  stableFeelings[i][j] = Clamp(stableFeelings[i][j] + stable);
}

bool HasSharingPact(int a, int b) {
  return HasPublicPactType(a, b, kPactIntelligence) || HasPublicPactType(a, b, kPactTechnology) ||
         HasPublicPactType(a, b, kPactMilitary);
}

// Part of d passed on through a public pact between a and b: three quarters (three eighths of
// the stable value) for a victory pact, half (a quarter) for a sharing pact.
void SpreadThroughPact(int a, int b, int from, int to, int d) {
  if (HasPublicPactType(a, b, kPactVictory)) {
    Shift(from, to, 3 * d / 4, 3 * d / 8);
  } else if (HasSharingPact(a, b)) {
    Shift(from, to, d / 2, d / 4);
  }
}


// Signed share of the strength difference a - b, 0 when neither side has any strength. Wide
// arithmetic: the strengths are sums of army ratings with no set bound.
int StrengthTerm(int a, int b, int scale) {
  const int64_t sa = playerStr[a], sb = playerStr[b];
  const int64_t sum = sa + sb;
  return sum == 0 ? 0 : static_cast<int>((sa - sb) * scale / sum);
}

const char* RaceName(int p) {
  const int r = RaceOf(p);
  return r >= 0 ? raceNames[r] : "";
}

// s is one step from winning, and ahead of p, by the game's victory rule.
bool ThreatensToWin(int p, int s) {
  if (!SeatInPlay(s) || s == p) return false;
  if (gameVictoryType == MANIFEST_DESTINY)
    return cities[s] > cities[p] && cities[s] >= curCitiesToWin - 1;
  if (gameVictoryType == ALTAR_STRIFE)
    return shrines[s] > shrines[p] && shrines[s] == numShrinesToWin &&
           numTurnsToWin - shrineTurns[s] < kDesperateShrineTurns;
  return false;
}

// A seat p has no victory pact with that is about to win.
bool IsDesperateLeader(int p, int s) {
  return !HasPactType(p, s, kPactVictory) && ThreatensToWin(p, s);
}

int FindDesperateLeader(int p) {
  for (int s = 0; s < NUM_SEATS; ++s)
    if (IsDesperateLeader(p, s)) return s;
  return -1;
}

}  // namespace

const int raceFeelings[7][7] = {
    {0, -10, 0, 0, 0, 0, 0},           {0, 0, 0, 0, 0, 0, 0},
    {-10, -10, 0, 0, 0, -10, -10},     {0, -20, 0, 0, 0, 0, 0},
    {0, -10, 0, 0, 0, 0, 0},           {0, -10, 0, -10, 0, 0, -10},
    {-10, -10, -10, -10, -10, -10, 0},
};

int ApplyCampaignFeelings(int me, int other) {
  const CampaignRow* row = MatchingCampaignRow(me, other);
  return row != nullptr ? row->feeling : feelingsTowards[me][other];
}

int ApplySkillFeelings(int me, int other) {
  const int f = feelingsTowards[me][other];
  const int s = chSkillLevel[me];
  const bool towardHuman = worldGen != 0 ? other == localHumanPlayer
                                         : Controller(other) < CONTROLLER_FIRST_COMPUTER;
  static constexpr int kStep[4] = {20, 10, 0, -10};
  if (s >= 4) return towardHuman ? -20 : 20;
  const int step = kStep[std::max(s, 0)];
  return towardHuman ? f + step : f - step;
}

int FixedFeelings(int me, int other) {
  if (chSkillLevel[me] == 4) return 1;
  if (CurrentCampaignGame() == 0) return 0;
  const CampaignRow* rows = CampaignRows();
  const int race = RaceOf(me), toward = RaceOf(other);
  if (rows == nullptr || race < 0 || toward < 0) return 0;
  for (int i = 0; i < kRowsPerGame; ++i) {
    if (RaceMatches(rows[i].race, race) && RaceMatches(rows[i].toward, toward) && rows[i].fixed)
      return 1;
  }
  return 0;
}

void AdjustAIFeelings(int me, int other, int d) {
  if (!IsSeat(me) || !IsSeat(other) || FixedFeelings(me, other)) return;
  Shift(me, other, d, d / 2);
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s == me || s == other || !SeatInPlay(s)) continue;
    SpreadThroughPact(other, s, me, s, d);
    SpreadThroughPact(s, me, s, other, d);
  }
}

void InitAIFeelings() {
  std::memset(feelingsTowards, 0, sizeof feelingsTowards);
  std::memset(stableFeelings, 0, sizeof stableFeelings);
  const int seats = std::clamp(static_cast<int>(numPlayers), 0, NUM_SEATS);
  for (int i = 0; i < seats; ++i) {
    if (!PlayedByComputer(i) && !EditorComputer(i)) continue;
    for (int j = 0; j < seats; ++j) SetStartingFeeling(i, j);
  }
}

void InitLateFeelings(int p) {
  if (!IsSeat(p)) return;
  const int seats = std::clamp(static_cast<int>(numPlayers), 0, NUM_SEATS);
  for (int j = 0; j < seats; ++j) {
    if (PlayedByComputer(p)) SetStartingFeeling(p, j);
    if (PlayedByComputer(j)) SetStartingFeeling(j, p);
  }
}

void ClearChangedAttitude() {
  std::memset(chatCount, 0, sizeof chatCount);
  const int seats = std::clamp(static_cast<int>(numPlayers), 0, NUM_SEATS);
  for (int i = 0; i < seats; ++i) {
    if (!PlayedByComputer(i)) continue;
    for (int j = 0; j < seats; ++j) {
      const int f = feelingsTowards[i][j], stable = stableFeelings[i][j];
      feelingsTowards[i][j] = f + (stable > f) - (stable < f);
    }
  }
}

int StartWarChance(int p, int e) {
  return (kWarFeeling - feelingsTowards[p][e]) * 75 / 60 + StrengthTerm(p, e, 25);
}

int EndWarChance(int p, int e) {
  return (50 - feelingsTowards[p][e]) * 50 / 40 + StrengthTerm(e, p, 50);
}

int StartWar(int p, int e) {
  if (!IsSeat(p) || !IsSeat(e) || e == p || AtWar(p, e)) return 0;
  if (chSkillLevel[p] == 4 && PlayedByComputer(e)) return 0;
  if (feelingsTowards[p][e] >= kWarFeeling) return 0;
  EndAllWars(p);
  BreakAllPacts(p, e);
  atWarWith[p] |= 1 << e;
  if ((LocalRand() & 1) == 0) LogAIChat(p, 1 << e, CHAT_SPECIAL_EVENT, AE_WAR, e, 0, 0);
  DebugMessageF("StartWar: The %s starts war with the %s", RaceName(p), RaceName(e));
  return 1;
}

int EndWar(int p, int e) {
  if (!IsSeat(p) || !IsSeat(e) || !AtWar(p, e)) return 0;
  atWarWith[p] &= ~(1 << e);
  LogAIChat(p, 1 << e, CHAT_SPECIAL_EVENT, AE_PEACE, 0, 0, 0);
  for (TASK_FORCE& tf : taskForce[p]) {
    if (tf.goal != 0 && tf.enemy == e) DisbandTaskForce(&tf);
  }
  DebugMessageF("EndWar: The %s ends war with the %s", RaceName(p), RaceName(e));
  return 1;
}

void EndAllWars(int p) {
  if (!IsSeat(p)) return;
  for (int e = 0; e < NUM_SEATS && atWarWith[p] != 0; ++e) EndWar(p, e);
}

void EndWarsWithDeadPlayers(int p) {
  if (!IsSeat(p)) return;
  for (int e = 0; e < NUM_SEATS && atWarWith[p] != 0; ++e) {
    if (!SeatInPlay(e)) EndWar(p, e);
  }
}

void AIFriends() {
  const int human = localHumanPlayer;
  if (!IsSeat(human)) return;
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (!PlayedByComputer(p)) continue;
    EndWar(p, human);
    feelingsTowards[p][human] = stableFeelings[p][human] = kFeelingMax;
  }
}

int CheckDesperateWars(int p) {
  if (!IsSeat(p)) return 0;
  const int s = FindDesperateLeader(p);
  if (s < 0) return 0;
  if (PlayerStanding(s) > PlayerStanding(p) && SwitchSides(p, s) != 0) return 0;
  // SwitchSides may have waited for an answer while other commands ran: the leader is looked at
  // again, as p may now be its partner or the race may be over.
  if (gameOver != 0 || !IsDesperateLeader(p, s)) return 0;
  for (int j = 0; j < NUM_SEATS; ++j) {
    if (j == s || !IsHumanController(Controller(j)) || HasPublicPactType(j, s, kPactVictory))
      continue;
    LogAIChat(p, 1 << j, CHAT_SPECIAL_EVENT, AE_MUST_ALLY, s, 0, 0);
    AdjustAIFeelings(p, j, 20);
  }
  AdjustAIFeelings(p, s, -20);
  StartWar(p, s);
  return 1;
}

void ConsiderEndWars(int p) {
  if (!IsSeat(p)) return;
  for (int e = 0; e < NUM_SEATS; ++e) {
    if (!AtWar(p, e) || feelingsTowards[p][e] <= kWarFeeling) continue;
    const int chance = EndWarChance(p, e);
    const int r = LocalRand() % 100;
    if (chance > r) EndWar(p, e);
  }
}

void ConsiderStartWars(int p) {
  if (!IsSeat(p)) return;
  int target = -1, best = -1;
  for (int e = 0; e < NUM_SEATS; ++e) {
    if (e == p || !SeatInPlay(e) || feelingsTowards[p][e] >= kWarFeeling) continue;
    const int chance = StartWarChance(p, e);
    if (chance > best) best = chance, target = e;
  }
  if (target < 0 || AtWar(p, target)) return;
  const int r = LocalRand() % 100;
  if (r < best) StartWar(p, target);
}
