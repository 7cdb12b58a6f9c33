// battle_trace: fights one combat phase on a generated planet and replays every battle it kept,
// printing the fight's and the replay's digest after each round. It stops with status 1 at the
// first round where they differ, so a replay that parts from its fight is found at once. Each
// replay runs as the combat view shows it (without a screen): the warriors' sprites are born and
// every sprite callback works on them, the sprites stepping between the rounds.
//
//   battle_trace [-s seed] [-z size 0..3] [-p players 2..7] [-q]
//
// The planet is generated from the seed, dealt out to the seats in turn and peopled; every land
// territory gets buildings (a city center, forts, housing, some power plants, bunkers,
// hospitals and shrines), some a minefield, and a garrison; then half of each garrison marches
// into the first neighbouring land of another seat. -q prints only the summary, which also
// counts the attacking planes that reached their retreat damage and were not shot down: those
// that flew home from beside their retreat cell, and those that stayed (still over the
// settlement when their battle ended, or sent home by the round limit).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "presentation/combat_view.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_animation.h"

namespace {

struct Options {
  uint32_t seed = 1;
  int size = WT_MEDIUM;
  int players = 4;
  bool quiet = false;
};

void Usage() {
  std::fprintf(stderr, "usage: battle_trace [-s seed] [-z size 0..%d] [-p players 2..%d] [-q]\n",
               NUM_STANDARD_SIZES - 1, NUM_SEATS);
}

bool ParseNumber(const char* text, int64_t lo, int64_t hi, int64_t* out) {
  const std::string_view s(text);
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (a == "-q") {
      o->quiet = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    int64_t v = 0;
    if (a == "-s" && ParseNumber(argv[i + 1], 0, UINT32_MAX, &v)) {
      o->seed = static_cast<uint32_t>(v);
    } else if (a == "-z" && ParseNumber(argv[i + 1], 0, NUM_STANDARD_SIZES - 1, &v)) {
      o->size = static_cast<int>(v);
    } else if (a == "-p" && ParseNumber(argv[i + 1], 2, NUM_SEATS, &v)) {
      o->players = static_cast<int>(v);
    } else {
      return false;
    }
    ++i;
  }
  return true;
}

void GeneratePlanet(const Options& o) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  LocalSrand(o.seed);
  SetStandardPlanet(o.size);
  numPlayers = o.players;
  gameOver = 0;
  worldGen = 0;
  MySrand(o.seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
  GenWorld();
  FreeWorldView();
}

// The land and seas dealt out to the seats in turn, each land territory peopled.
std::vector<int> DealPlanet(int seats) {
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p);
    player[p].controller = p < seats ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY;
    chSkillLevel[p] = static_cast<int8_t>(p % 5);
  }
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  InitArmyArray();
  InitBuildingArray();
  std::vector<int> land;
  int seas = 0;
  for (int t = 1; t <= world.numTerritories; ++t) {
    tagTer& ter = territory[t];
    ter.owner = OWNER_NONE;
    if (!IsRealTerritory(ter)) continue;
    if (IsSeaTerritory(ter)) {
      ter.owner = static_cast<int8_t>(seas++ % seats);
      continue;
    }
    ter.owner = static_cast<int8_t>(land.size() % static_cast<size_t>(seats));
    ter.population = 1000;
    ter.orgPopulation = 1000;
    land.push_back(t);
  }
  return land;
}

tagArmy* Make(int t, int type) {
  return CreateUnit(&territory[t], territory[t].owner, type, static_cast<int16_t>(GetGlobalID()));
}

void Build(int t, int type) {
  CreateBuilding(&territory[t], type, static_cast<int16_t>(GetGlobalID()), -1);
}

void ArmPlanet(const std::vector<int>& land) {
  static constexpr int kTroops[] = {INFANTRY1, INFANTRY2, ARTILLERY1, PLANE1,  GENERAL,
                                    MEDIC,     INFANTRY3, ARTILLERY2, AAV,     MISSILEUNIT1};
  for (size_t i = 0; i < land.size(); ++i) {
    const int t = land[i];
    Build(t, GOVERNMENT);
    Build(t, HOUSING);
    if (i % 2 == 0) Build(t, FORTBLDG1);
    if (i % 3 == 0) Build(t, POWER1);
    if (i % 3 == 1) Build(t, FORTBLDG4);
    if (i % 4 == 0) Build(t, HOSPITAL);
    if (i % 5 == 0) Build(t, BUNKER);
    if (i % 7 == 0) Build(t, SHRINE);
    if (i % 6 == 0) territory[t].isMined |= 1 << territory[t].owner;
    for (size_t n = 0; n < 8; ++n) {
      tagArmy* a = Make(t, kTroops[(i + n) % std::size(kTroops)]);
      if (a == nullptr) continue;  // no room for that kind here
      a->orders = static_cast<int8_t>((i + n) % 7 == 3 ? 4 : 0);
      a->retreat = static_cast<int8_t>(n % 3 == 0 ? 50 : 100);
    }
  }
}

// Half of every land territory's garrison, by ascending identifier, marches into the first
// neighbouring land of another seat. The number of units that moved.
int MarchArmiesIn(const std::vector<int>& land) {
  int moved = 0;
  for (const int t : land) {
    tagTer* from = &territory[t];
    int target = 0;
    for (int u = 1; u <= world.numTerritories && target == 0; ++u) {
      const tagTer& ter = territory[u];
      if (IsConnected(*from, u) && IsRealTerritory(ter) && !IsSeaTerritory(ter) &&
          ter.owner != from->owner) {
        target = u;
      }
    }
    if (target == 0) continue;
    std::vector<tagArmy*> garrison;
    for (tagArmy* a = ListHead(DefendersOf(from)); a != nullptr; a = ResolveArmy(a->nextArmy)) {
      garrison.push_back(a);
    }
    std::sort(garrison.begin(), garrison.end(),
              [](const tagArmy* a, const tagArmy* b) { return a->globalID < b->globalID; });
    for (size_t k = 0; k < garrison.size(); k += 2) {
      moved += _MoveUnit(garrison[k], &territory[target], nullptr);
    }
  }
  return moved;
}

// Replays a battle as the combat view does, without drawing: its sprites born, one round every
// kCombatPlaybackSpeed sprite steps; the sprites go at the end.
void ReplayInView(BATTLE* b) {
  activeBattle = b;
  isCombatReplay = 1;
  ResetBattle(b);
  InitAnimArray();
  BirthCombatSprites();
  // The round counter ends every battle by round 751; the bound only guards a broken record.
  for (int rounds = 0; rounds < 2 * LAST_BATTLE_ROUND && IsBattleDone() == 0; ++rounds) {
    for (int tick = 0; tick < kCombatPlaybackSpeed; ++tick) AnimDriver(1);
    FightRound();
  }
  InitAnimArray();
  for (WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) w->pAnim = nullptr;
  isCombatReplay = 0;
  activeBattle = nullptr;
}

void Print(const char* who, int index, const BattleRoundDigest& d) {
  std::printf("battle %2d round %3u %s %016llx seed %08x warriors %zu\n", index, d.round, who,
              static_cast<unsigned long long>(d.hash), static_cast<uint32_t>(d.seed),
              d.warriors.size());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    Usage();
    return 2;
  }
  GeneratePlanet(o);
  const std::vector<int> land = DealPlanet(o.players);
  ArmPlanet(land);
  const int moved = MarchArmiesIn(land);

  std::map<int, std::vector<BattleRoundDigest>> fights;
  // Attacking planes past their retreat damage, by battle and warrior: whether the plane stood
  // beside the cell it leaves by when last seen over the settlement.
  std::map<std::pair<int, const WARRIOR*>, bool> turningBack;
  g_battleRoundHook = [&](const BattleRoundDigest& d) {
    const int index = static_cast<int>(g_pBattle - g_aBattles);
    if (d.round == 1) fights[index].clear();
    fights[index].push_back(d);
    for (const WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
      int x = 0;
      int y = 0;
      if (w->isAlive == 0 || IsAirUnit(w) == 0 || IsAttacker(w) == 0 || w->retreatTerr == -1 ||
          w->damage < w->maxDmg || w->owner != w->origOwner || GetRetreatTarget(w, &x, &y) == 0) {
        continue;
      }
      turningBack[{index, w}] = DistSq(w, x, y) < 3;
    }
  };
  CombatResolutionPhase();

  int battles = 0;
  uint64_t rounds = 0;
  int planesHome = 0;   // left from beside their retreat cell
  int planesStayed = 0;  // still over the settlement, or gone some other way (round limit)
  for (const auto& [key, beside] : turningBack) {
    const WARRIOR* w = key.second;
    if (w->isAlive == 0 && w->xPos != POS_OFF_MAP) continue;  // shot down
    if (w->xPos == POS_OFF_MAP && beside) {
      ++planesHome;
    } else {
      ++planesStayed;
    }
  }
  for (int i = 0; i < MAX_BATTLES; ++i) {
    if (!g_battleKept[i]) continue;
    ++battles;
    const std::vector<BattleRoundDigest>& fight = fights[i];
    size_t r = 0;
    bool differs = false;
    g_battleRoundHook = [&](const BattleRoundDigest& d) {
      if (differs) return;
      const BattleRoundDigest* f = r < fight.size() ? &fight[r] : nullptr;
      if (!o.quiet || f == nullptr || !(*f == d)) {
        if (f != nullptr) Print("fight ", i, *f);
        Print("replay", i, d);
      }
      if (f == nullptr || !(*f == d)) differs = true;
      ++r;
    };
    ReplayInView(&g_aBattles[i]);
    g_battleRoundHook = nullptr;
    if (!differs && r != fight.size()) {
      std::printf("battle %2d: the replay ended after %zu rounds, the fight after %zu\n", i, r,
                  fight.size());
      differs = true;
    }
    if (differs) {
      std::printf("battle %d in territory %d: the replay parts from the fight\n", i,
                  g_aBattles[i].pTerr != nullptr ? g_aBattles[i].pTerr->tNum : 0);
      return 1;
    }
    rounds += fight.size();
  }
  std::printf("seed %u: %d units moved in, %d battles kept, %llu rounds, attacking planes at "
              "their retreat damage: %d flew home, %d stayed; every replay equal\n",
              o.seed, moved, battles, static_cast<unsigned long long>(rounds), planesHome,
              planesStayed);
  return 0;
}
