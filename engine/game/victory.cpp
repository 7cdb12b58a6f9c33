#include "engine/game/victory.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/scenario_status.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "platform/state_reset.h"

int32_t cities[NUM_SEATS];
int32_t territories[NUM_SEATS];
int32_t shrines[NUM_SEATS];
int32_t totalShrinesOnWorld = 0;
int32_t curCitiesToWin = 0;
int32_t shrineTurns[NUM_SEATS];
int16_t completedVictoryConditions[NUM_SEATS];
int16_t winners[NUM_SEATS];
int32_t numWinners = 0;
int32_t gameWon = 0;

namespace {

// Seven race names and their separators fit with room to spare.
char winnersText[256];

struct Ratio {
  int32_t num;
  int32_t den;
};

// Score factors by the number of seats (1..7) and by skill level (0..4).
constexpr Ratio iRoots[NUM_SEATS] = {{1, 1}, {14, 10}, {17, 10}, {2, 1}, {22, 10}, {24, 10}, {26, 10}};
constexpr int kSkillLevels = 5;
constexpr int kStandardSkill = 2;
constexpr Ratio iSkills[kSkillLevels] = {{3, 5}, {4, 5}, {1, 1}, {13, 10}, {3, 2}};

constexpr int kVictoryBonus = 500;
constexpr int kPointsPerCityOrShrine = 50;
constexpr int kPointsPerPopulatedTerritory = 20;
constexpr int kPeoplePerPoint = 100;
constexpr int kPointsPerTechLevel = 10;
constexpr int kPointsLostPerTurn = 3;
constexpr int kPointsLostPerDestroyedShrine = 100;

// Scenarios whose rules the victory phase names.
constexpr int kScenarioConquerOneTerritory = 7;
constexpr int kScenarioIronGoal = 13;
constexpr int kScenarioHumanTimeLimit = 14;
constexpr int kScenarioCreditsGoal = 15;
constexpr int kScenarioReluGoals = 27;
constexpr int kScenarioTarthTimeLimit = 35;
constexpr int kScenarioShrineTerritories = 42;

bool HasController(int seat) { return IsSeat(seat) && player[seat].controller != CONTROLLER_EMPTY; }

// A computer seat in the sense of the "computers can't win" goal: controller 3 or more.
bool IsComputerSeat(int seat) { return static_cast<uint8_t>(player[seat].controller) >= 3; }

void AppendWinner(int seat) {
  const char* name = reinterpret_cast<const char*>(SeatRaceArg(seat));
  const size_t used = std::strlen(winnersText);
  std::snprintf(winnersText + used, sizeof winnersText - used, "%s%s", used > 0 ? ", " : "", name);
}

// "1 turn" or "n turns".
void TurnsText(char* out, size_t size, int64_t n) {
  if (n == 1) {
    std::snprintf(out, size, "1 turn");
  } else {
    std::snprintf(out, size, "%lld turns", static_cast<long long>(n));
  }
}

// The shrine goal is met by s this turn and still has turns to run: the local player hears how
// it stands.
void AnnounceShrineHolding(int s) {
  const int local = localHumanPlayer;
  const int held = shrineTurns[s];
  if (held == 1) {
    if (s == local) {
      LogEvent(local, E_WE_ACHIEVE_SHRINES);
    } else {
      LogEvent(local, E_OPP_ACHIEVE_SHRINES, SeatRaceArg(s));
    }
    return;
  }
  if (held >= numTurnsToWin) return;
  char heldText[24];
  char leftText[24];
  TurnsText(heldText, sizeof heldText, held);
  // The target and the count come from files: worked out wide, so no value wraps.
  TurnsText(leftText, sizeof leftText, int64_t{numTurnsToWin} - held);
  if (s == local) {
    LogEvent(local, E_SHRINE_VICTORY_IMMINENT, TextArg(heldText), TextArg(leftText));
  } else {
    LogEvent(local, E_OTHER_VICTORY_IMMINENT, SeatRaceArg(s), TextArg(leftText));
  }
}

// The goals a scenario puts before the completion of s; the campaign seat's own goals only
// hold him back.
bool CompletionHeldBack(int s) {
  if (s == CampaignSeat() && !AreFeaturesSatisfied()) return true;
  return CurrentCampaignGame() == kScenarioShrineTerritories && !HaveTerritories(OBTAIN_TERRITORY);
}

// The resource goal is not met: the local player is reminded of it. The reminder ends the
// game for whoever hears it, so an observer (a local seat nobody plays) is not told.
void RemindResourceGoal() {
  if (!HasController(localHumanPlayer)) return;
  const int scenario = CurrentCampaignGame();
  if (scenario == kScenarioIronGoal || scenario == kScenarioCreditsGoal) {
    const CAMPAIGN_FEATURE* f = CampaignFeature(OBTAIN_RESOURCES);
    if (f == nullptr) return;
    const int material = f->detail[1];
    const int amount = f->detail[2];
    const char* name = material >= 0 && material < TOTAL_MATERIALS ? SZ_RESOURCE_NAMES[material] : "";
    LogEvent(localHumanPlayer, E_HUMAN_OBTAIN_RESOURCE, amount, TextArg(name));
  } else if (scenario == kScenarioReluGoals) {
    LogEvent(localHumanPlayer, E_RELU_OBTAIN_RESOURCE);
  }
}

// Units of seat, deleted in ascending identifier order so every machine frees the same records
// in the same order.
void DeleteSeatUnits(int seat) {
  int order[ARMY_POOL_SIZE];
  const int n = UsedUnitsByGlobalID(order);
  for (int k = 0; k < n; ++k) {
    if (armies[order[k]].owner != seat) continue;
    tagArmy* a = LiveUnit(&armies[order[k]]);
    // A transport deleted before may have taken this one with it.
    if (a != nullptr && a->owner == seat) DeleteUnit(a);
  }
}

int SkillFactor(int seat) {
  int level = chSkillLevel[seat];
  if (level < 0 || level >= kSkillLevels) level = kStandardSkill;
  return iSkills[level].num * 1000 / iSkills[level].den;
}

int64_t RawScore(int p) {
  int64_t raw = 0;
  // A winner that did not count (numWinners 0) earns no bonus.
  if (winners[p] != 0 && numWinners > 0) raw = kVictoryBonus / numWinners;
  raw += int64_t{kPointsPerCityOrShrine} * (int64_t{shrines[p]} + cities[p]);
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    const tagTer& t = territory[n];
    if (!IsRealTerritory(t) || t.owner != p) continue;
    const int population = t.population;
    if (population > 0) raw += kPointsPerPopulatedTerritory + population / kPeoplePerPoint;
    for (int m = CREDITS + 1; m < TOTAL_MATERIALS; ++m) raw += PACKED_GET(t.materials, m);
  }
  for (int tech = 1; tech < TECHNOLOGY_COUNT; ++tech) {
    if ((technology[tech].whoKnows >> p) & 1) raw += int64_t{kPointsPerTechLevel} * technology[tech].level;
  }
  raw -= int64_t{kPointsLostPerTurn} * gameTurn;
  raw -= int64_t{kPointsLostPerDestroyedShrine} * ScoreArray[p].chNumDestroyedShrines;
  return raw < 0 ? 0 : raw;
}

}  // namespace

const char* WinnersText() { return winnersText; }

void ClearVictoryState() {
  std::memset(cities, 0, sizeof cities);
  std::memset(territories, 0, sizeof territories);
  std::memset(shrines, 0, sizeof shrines);
  totalShrinesOnWorld = 0;
  curCitiesToWin = 0;
  std::memset(shrineTurns, 0, sizeof shrineTurns);
  std::memset(completedVictoryConditions, 0, sizeof completedVictoryConditions);
  std::memset(winners, 0, sizeof winners);
  numWinners = 0;
  gameWon = 0;
  winnersText[0] = '\0';
}

void InitVictory(int fNewGame) {
  gameWon = 0;
  numWinners = 0;
  std::memset(winners, 0, sizeof winners);
  winnersText[0] = '\0';
  curCitiesToWin = citiesToWin;
  if (fNewGame) {
    std::memset(completedVictoryConditions, 0, sizeof completedVictoryConditions);
    std::memset(shrineTurns, 0, sizeof shrineTurns);
  }
}

void CountCities() {
  std::memset(cities, 0, sizeof cities);
  std::memset(territories, 0, sizeof territories);
  std::memset(shrines, 0, sizeof shrines);
  totalShrinesOnWorld = 0;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t)) continue;
    const int owner = t->owner;
    const bool owned = IsSeat(owner);
    if (owned) {
      ++territories[owner];
      if (FindCompletedBuilding(t, CLASS_CITY_CENTER, 0) >= 0) ++cities[owner];
    }
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const tagBuilding* b = BuildingAt(t, i);
      if (b == nullptr || b->buildingClass != CLASS_SHRINE) continue;
      ++totalShrinesOnWorld;
      if (b->laborToComplete != 0 || !owned || ((t->shrineDetected >> owner) & 1) == 0) continue;
      for (int s = 0; s < NUM_SEATS; ++s) {
        if (s == owner || !HasController(s)) continue;
        const bool partner = HasPactType(s, owner, ALLIANCE_VICTORY) != 0;
        if (partner) ++shrines[s];
        if (gameVictoryType == ALTAR_STRIFE && ((t->shrineDetected >> s) & 1) == 0) {
          LogEventEx(s, partner ? E_FRIEND_SHRINE : E_ENEMY_SHRINE, SeatRaceArg(owner), TerArg(t),
                     0, 0, owner, 0);
        }
      }
      ++shrines[owner];
      t->shrineDetected = 0xFF;
    }
  }
}

void VictoryDeterminationPhase() {
  numWinners = 0;
  std::memset(winners, 0, sizeof winners);
  winnersText[0] = '\0';
  // Only the synchronised decision counts here: gameOver is this machine's own.
  if (gameWon != 0 || numPlayers < 2) return;

  CountCities();
  UpdateHeldTerritories();

  // Elimination.
  const int campaignSeat = CampaignSeat();
  int alive = 0;
  int lastAlive = -1;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (!HasController(s) || territories[s] == 0) {
      KillOffPlayer(s);
    } else if (s == campaignSeat && IsTimeLimitExceeded()) {
      switch (CurrentCampaignGame()) {
        case kScenarioHumanTimeLimit: LogEvent(s, E_HUMAN_TIME_LIMIT); break;
        case kScenarioReluGoals: LogEvent(s, E_RELU_TIME_LIMIT); break;
        case kScenarioTarthTimeLimit: LogEvent(s, E_TARTH_TIME_LIMIT); break;
        default: break;
      }
      KillPlayersStuff(s);
    } else {
      ++alive;
      lastAlive = s;
    }
  }

  // The condition must hold at two checks in a row (and the shrines for numTurnsToWin turns).
  int best = 0;
  const bool computersCantWin = IsFeatureOn(COMPUTER_CANT_WIN) != 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    const bool mayWin = HasController(s) && !(computersCantWin && IsComputerSeat(s));
    bool meets = false;
    if (gameVictoryType == MANIFEST_DESTINY) {
      meets = cities[s] >= curCitiesToWin && cities[s] >= best;
    } else if (gameVictoryType == ALTAR_STRIFE) {
      meets = shrines[s] >= numShrinesToWin;
    }
    if (!mayWin || !meets) {
      shrineTurns[s] = 0;
      completedVictoryConditions[s] = 0;
      continue;
    }
    if (completedVictoryConditions[s] != 0) {
      AppendWinner(s);
      ++numWinners;
      winners[s] = 1;
    } else {
      const bool altar = gameVictoryType == ALTAR_STRIFE;
      if (altar && shrineTurns[s] < numTurnsToWin) ++shrineTurns[s];
      if (!altar || shrineTurns[s] >= int64_t{numTurnsToWin} - 1) {
        if (IsFeatureOn(TARTH_SPECIAL_ALTAR_STRIFE)) {
          // The first completion changes the goal; after that only the changed goal wins.
          if (!IsFeatureSatisfied(TARTH_SPECIAL_ALTAR_STRIFE)) {
            SetFeatureSatisfied(TARTH_SPECIAL_ALTAR_STRIFE);
            LogEvent(localHumanPlayer, E_TARTH_CHANGE_CONDITIONS);
            return;
          }
        } else if (!CompletionHeldBack(s)) {
          completedVictoryConditions[s] = 1;
        }
      } else {
        AnnounceShrineHolding(s);
      }
    }
    best = cities[s];
  }

  if (gameVictoryType == ALTAR_STRIFE && totalShrinesOnWorld < numShrinesToWin &&
      !IsTarthSpecialActivated()) {
    for (int s = 0; s < NUM_SEATS; ++s) {
      if (HasController(s)) LogEvent(s, E_SHRINE_LOSS, numShrinesToWin);
    }
    return;
  }

  // Alliances.
  bool allianceWin = false;
  if (alive >= 2 && allowAlliances) {
    int first = -1;
    for (int s = 0; s < NUM_SEATS && first < 0; ++s) {
      if (HasController(s)) first = s;
    }
    // Each seat's own pact toward the first counts: a seat that has just backstabbed it is out.
    bool allAllied = first >= 0;
    for (int s = first + 1; s < NUM_SEATS && allAllied; ++s) {
      if (HasController(s) && !HasPactType(s, first, ALLIANCE_VICTORY)) allAllied = false;
    }
    if (allAllied) {
      allianceWin = true;
      numWinners = 1;
      for (int s = 0; s < NUM_SEATS; ++s) {
        if (HasController(s)) winners[s] = 1;
      }
    }
    if (!allAllied || (gameVictoryType == MANIFEST_DESTINY && numWinners == 1)) {
      int16_t found[NUM_SEATS];
      std::memcpy(found, winners, sizeof found);
      for (int w = 0; w < NUM_SEATS; ++w) {
        if (found[w] == 0) continue;
        for (int s = 0; s < NUM_SEATS; ++s) {
          if (s != w && HasController(s) && HasPactType(w, s, ALLIANCE_VICTORY)) winners[s] = 1;
        }
      }
    }
  }

  if (alive == 1 && !IsTarthSpecialActivated()) {
    winners[lastAlive] = 1;
    // Until its territory goal is met, scenario 7's last seat wins nothing that counts.
    if (!(CurrentCampaignGame() == kScenarioConquerOneTerritory &&
          !HaveTerritories(OBTAIN_TERRITORY))) {
      numWinners = 1;
    }
  } else if (IsSeat(campaignSeat) && IsCampaignSpecialSatisfied()) {
    std::memset(winners, 0, sizeof winners);
    winners[campaignSeat] = 1;
    numWinners = 1;
  }

  bool anyWinner = false;
  for (int s = 0; s < NUM_SEATS; ++s) anyWinner = anyWinner || winners[s] != 0;
  if (!anyWinner) return;
  if (!AreResourcesObtained()) {
    RemindResourceGoal();
    return;
  }
  // Winners that no held condition named (alliance partners, the last seat standing, a
  // campaign goal) are named in seat order.
  if (winnersText[0] == '\0') {
    for (int s = 0; s < NUM_SEATS; ++s) {
      if (winners[s] != 0) AppendWinner(s);
    }
  }

  const int local = localHumanPlayer;
  const bool localHasController = HasController(local);
  // A local seat nobody plays (an observer) is told of no ending: it neither wins nor loses.
  const bool localWon = localHasController && winners[local] != 0;
  if (numWinners == 1 || gameVictoryType == ALTAR_STRIFE) {
    gameWon = 1;
    if (!localWon && localHasController) {
      if (gameVictoryType == ALTAR_STRIFE) {
        LogEvent(local, E_WE_LOSE_SHRINES, TextArg(winnersText));
      } else {
        LogEvent(local, E_WE_LOSE_CITIES, TextArg(winnersText), curCitiesToWin);
      }
    } else if (localWon && allianceWin) {
      LogEvent(local, E_ALLIANCE_WON);
    } else if (localWon) {
      const bool shrineWin = gameVictoryType == ALTAR_STRIFE && !IsTarthSpecialGameOver();
      LogEvent(local, shrineWin ? E_WE_WON_SHRINES : E_WE_WON);
    }
  } else if (numWinners > 1) {
    curCitiesToWin = best + 1;
    if (localHasController) LogEvent(local, E_TIE, TextArg(winnersText), curCitiesToWin);
  }
}

void KillOffPlayer(int seat) {
  if (!HasController(seat)) return;
  const int local = localHumanPlayer;
  const int race = player[seat].race;
  // The two campaign defeats end the game for the local seat: an observer is spared them.
  const bool localPlays = HasController(local);
  if (IsFeatureOn(LOSE_IF_PLAYER_ELIMINATED) && IsRaceInFeature(LOSE_IF_PLAYER_ELIMINATED, race)) {
    if (localPlays) LogEvent(local, E_CHCHT_ELIMINATED_MAUG);
  } else if (!HasPactBeenMade(race)) {
    if (localPlays) LogEvent(local, E_FAILED_ESTABLISH_PACT, SeatRaceArg(seat));
  } else if (seat != local) {
    LogEventEx(local, E_OPP_CRUSHED, SeatRaceArg(seat), 0, 0, 0, seat, 0);
  } else {
    LogEvent(local, E_WE_LOSE_MILITARY);
  }
  KillPlayersStuff(seat);
}

void RemoveSeatFromPlanet(int seat, int fKeepShrines) {
  if (!IsSeat(seat)) return;
  DeleteSeatUnits(seat);
  PLAYER* p = &player[seat];
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || t->owner != seat) continue;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const tagBuilding* b = BuildingAt(t, i);
      if (b == nullptr || (fKeepShrines && b->buildingClass == CLASS_SHRINE)) continue;
      _DemolishBuilding(p, t, i, 0);
    }
    SetNewTerritoryOwner(t, OWNER_NONE);
  }
}

void KillPlayersStuff(int seat) {
  if (!HasController(seat)) return;
  PLAYER* p = &player[seat];
  if (IsFeatureOn(MUST_ELIMINATE_RACE) && IsRaceInFeature(MUST_ELIMINATE_RACE, p->race)) {
    SetFeatureSatisfied(MUST_ELIMINATE_RACE);
  }
  RemoveSeatFromPlanet(seat, 1);
  ForgetSeat(seat);
  if (netGameStarted && IsHumanController(p->controller)) DisconnectPlayer(seat, 0);
  p->controller = CONTROLLER_EMPTY;

  // The last human left in a network game plays on alone.
  if (netGameStarted && seat != localHumanPlayer && gameWon == 0) {
    if (HumanSeatCount() == 1) {
      netGameStarted = 0;
      netType = 0;
      gameMaster = localHumanPlayer;
      EndComputerTurns();
    }
  }
  RedrawBackWnd();
}

int HumanSeatCount() {
  int humans = 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (IsHumanController(player[s].controller)) ++humans;
  }
  return humans;
}

int CalculatePlayersScores() {
  const int seats = numPlayers;
  // A seat count that no game has (a damaged file) scores nobody.
  if (seats < 1 || seats > NUM_SEATS) return 1;
  Ratio base = iRoots[seats - 1];
  if (abilityType == BEST_ABILITY) {
    base.num *= 4;
    base.den *= 5;
  }
  if (fastProduction) base.den *= 2;
  int64_t skillSum = 0;
  for (int s = 0; s < seats; ++s) skillSum += SkillFactor(s);
  const int64_t average = skillSum / seats;
  for (int p = 0; p < seats; ++p) {
    const int64_t num = int64_t{base.num} * average;
    const int64_t den = int64_t{base.den} * SkillFactor(p);
    // Stocks alone can pass 32 bits: the score is worked out wide and held at the top.
    const int64_t score = RawScore(p) * num / den;
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    uint32_t result = score > int64_t{top} ? top : static_cast<uint32_t>(score);
    if (player[p].fHasCheated != 0) result = 0;
    ScoreArray[p].iScore = result;
  }
  return 1;
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  ClearVictoryState();
});
