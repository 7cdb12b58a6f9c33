/*
 * Resolves a turn's combat territory by territory and writes the outcome back into the world.
 * Invaders bound by non-aggression pacts are sent back first; DoMultiCombat then decides whether
 * there is a battle and sets up a record in g_aBattles, and DoBattle runs the rounds and applies
 * the results to units, population, mines and buildings. These steps share g_pBattle, the side
 * counts and the battle generator, so their order affects the result. ReplayBattle rewinds a kept
 * record to its stored seed and runs the rounds again without applying results.
 */
#include "engine/military/combat_phase.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/pacts.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"

// Both the number of records in use and the next index into g_aBattles. InitBattle wraps it at
// MAX_BATTLES, so it can't serve as a count of the turn's battles once the pool has been filled.
uint32_t numBattles = 0;
uint32_t g_combatTurn = 0;
// Carries the sheltered population from the set-up in DoMultiCombat to ApplyBunker after the
// fight; 0 means that no active bunker took part.
int32_t bunkerPopulation = 0;
// Parallel to g_aBattles: 1 once the record's rounds have been fought. IsBattleHere ignores the
// other slots, whose contents may be left over or dropped.
uint8_t g_battleKept[MAX_BATTLES] = {};

namespace {

// The minefield seat of the battle being fought, -1 none (the reports name it).
int g_mineSeat = -1;

// Reads the live pacts. A seat of -1 has no pact with anyone, so an unowned territory or a missing
// minefield counts as hostile.
int MilitaryPact(int a, int b) {
  return IsSeat(a) && IsSeat(b) && HasPactType(a, b, ALLIANCE_MILITARY) != 0 ? 1 : 0;
}

bool IsCovert(const tagArmy* a) { return UnitSpying(a) != 0; }

// The units of a list by ascending global identifier (ties by pool index): a walk whose order
// changes the result never follows pool or list order, which a load or a resend may change.
std::vector<tagArmy*> UnitsById(ArmyList list) {
  std::vector<tagArmy*> units;
  ForEachInList(list, [&](tagArmy* a) { units.push_back(a); });
  std::sort(units.begin(), units.end(), [](const tagArmy* a, const tagArmy* b) {
    if (a->globalID != b->globalID) return a->globalID < b->globalID;
    return a < b;
  });
  return units;
}

// At sea, units that move on the ground are aboard transports and do not fight.
bool FightsHere(const tagTer* t, const tagArmy* a) {
  return !(IsSeaTerritory(*t) && StyleOf(a) == GROUND);
}

int ClampPopulation(int people) { return std::clamp(people, 0, 32767); }

// laborToComplete + add, held within the field.
int16_t AddRepairLabor(int16_t labor, int64_t add) {
  // The sum is taken in 64 bits and capped before narrowing: 32000 + 1000 is stored as 32767
  // instead of wrapping negative. A negative addition counts as 0.
  const int64_t sum = static_cast<int64_t>(labor) + std::max<int64_t>(add, 0);
  return static_cast<int16_t>(std::min<int64_t>(sum, 32767));
}

// Full construction labour of a building type for seat (no seat: priced for nobody).
int FullLabor(int seat, int type, int terrain) {
  COST cost{};
  GetBuildingCost(IsSeat(seat) ? &player[seat] : nullptr, type, terrain, &cost);
  return cost.labor;
}

// The building type a fort warrior stands for.
int FortBuildingType(int unitType) {
  if (unitType == SEA_FORT_UNIT) return SEA_FORT_BLDG;
  // This relies on the fort units and the fort buildings standing in the same order in their
  // enums; the sea fort lies outside that run and is handled above.
  return unitType + (int{FORTBLDG1} - int{FORTUNIT1});
}

bool IsFortWarrior(const WARRIOR* w) {
  return (w->type >= FORTUNIT1 && w->type <= FORTUNIT3) || w->type == SEA_FORT_UNIT;
}

// A building record still standing in t as the battle found it.
bool BuildingStands(const tagBuilding* b, const tagTer* t, int type) {
  // The pointer dates from the set-up, so type and territory are compared again before anything is
  // written through it. A record that no longer matches both is left alone.
  return b != nullptr && b->type == type && b->tNum == t->tNum;
}

const char* RaceNameOf(int seat) {
  const int race = BattleSeatRace(seat);
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}

// The next link is read after fn returns, so fn may clear pParent but must leave pNext intact. The
// pool size bounds the walk should the chain be damaged.
template <typename Fn>
void ForEachWarrior(Fn fn) {
  if (g_pBattle == nullptr) return;
  int n = 0;
  for (WARRIOR* w = g_pBattle->pHeadWarrior; w != nullptr && n < WARRIOR_POOL_SIZE;
       w = w->pNext, ++n) {
    fn(w);
  }
}

template <typename Fn>
void ForEachPiece(Fn fn) {
  if (g_pBattle == nullptr) return;
  int n = 0;
  for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr && n < BLDG_POOL_SIZE; b = b->pNext, ++n) {
    fn(b);
  }
}

// --- the bounce --------------------------------------------------------------------------------

// Invaders of different seats under a non-aggression pact do not fight: both seats are told
// once, and each of their invaders goes back to where it started the turn. The units are all
// collected (by identifier) before any of them moves.
void BounceArmies(tagTer* t) {
  std::vector<tagArmy*> movers;
  for (tagArmy* a : UnitsById(InvadersOf(t))) {
    if (!IsCovert(a) && !IsMissile(a)) movers.push_back(a);
  }
  // One bit per seat: seats 2 and 5 give 0x24. It limits each seat to one message and later
  // selects whose units go back.
  uint8_t told = 0;
  for (size_t i = 0; i < movers.size(); ++i) {
    for (size_t j = i + 1; j < movers.size(); ++j) {
      const int a = movers[i]->owner;
      const int b = movers[j]->owner;
      if (a == b || !IsSeat(a) || !IsSeat(b)) continue;
      if (HasPactType(a, b, ALLIANCE_NON_AGGRESSION) == 0) continue;
      for (const auto& [seat, other] : {std::pair{a, b}, std::pair{b, a}}) {
        // Only the first partner found is named. If the pair 0 and 1 comes up before 0 and 2, seat
        // 0 hears about seat 1 alone, yet all three seats' invaders leave.
        if ((told >> seat) & 1) continue;
        told = static_cast<uint8_t>(told | (1 << seat));
        LogEvent(seat, E_ARMIES_BOUNCE, SeatRaceArg(other), TerArg(t));
      }
    }
  }
  if (told == 0) return;
  std::vector<UnitSnap> going;
  for (tagArmy* a : movers) {
    if (!IsSeat(a->owner) || ((told >> a->owner) & 1) == 0) continue;
    going.push_back(UnitSnap{a, a->globalID});
  }
  for (const UnitSnap& u : going) {
    // Checked again right before each move, because moving an earlier unit could have affected
    // this one since it was collected.
    if (!u.Alive()) continue;
    tagArmy* a = u.a;
    a->dst = a->startTerritory;
    _MoveUnit(a, ResolveTerritory(a->startTerritory), nullptr);
  }
}

// --- results -----------------------------------------------------------------------------------

void Report(int seat, EVENT_LIST event, intptr_t a, intptr_t b, int culprit, int other) {
  LogEventEx(seat, event, a, b, 0, 0, culprit, other);
}

// The defender named in a winning invader's report: the defending seat, or without one the first
// non-covert, non-missile invader of a seat other than the main invader. (A losing invader's
// report names the defending seat alone: that search could name the loser itself.)
int NamedDefender(tagTer* t) {
  const int idDef = g_pBattle->idDef;
  if (IsSeat(idDef)) return idDef;
  for (const tagArmy* a : UnitsById(InvadersOf(t))) {
    if (!IsCovert(a) && !IsMissile(a) && a->owner != g_pBattle->idInv) return a->owner;
  }
  return -1;
}

void ReportBattle(tagTer* t) {
  const int idDef = g_pBattle->idDef;
  const int idInv = g_pBattle->idInv;
  const int tNum = t->tNum;
  const bool defendersLeft = g_numDefenders > 0;
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    if (((g_pBattle->participants >> p) & 1) == 0) continue;
    const std::string others = MakeParticipantString(p, 0);
    const intptr_t e = TextArg(others.c_str());
    const int defender = NamedDefender(t);
    // The first matching branch wins, so seats that had only missiles or only mines are sorted out
    // before the general reports. After those, g_numDefenders decides: with none left, the main
    // invader has won and other invaders lost to it, unless no attackers remain either, in which
    // case they are told of a win too.
    if (MissileInv(p)) {
      Report(p, E_INV_MISSILE, TerArg(t), 0, t->owner, tNum);
    } else if (MineDef(p)) {
      Report(p, E_DEF_MINE, SeatRaceArg(idInv), TerArg(t), idInv, tNum);
    } else if (g_mineSeat >= 0 && g_mineSeat != p) {
      Report(p, E_INV_MINE, TerArg(t), SeatRaceArg(g_mineSeat), g_mineSeat, tNum);
    } else if (p == idDef && defendersLeft) {
      Report(p, MissileAttack() ? E_DEF_MISSILE : E_DEFENDED_TER, TerArg(t), e, idInv, tNum);
    } else if (p == idDef) {
      Report(p, E_LOST_TER, SeatRaceArg(idInv), TerArg(t), idInv, tNum);
    } else if (!defendersLeft && (g_numAttackers == 0 || p == idInv)) {
      Report(p, E_WON_INVASION, e, TerArg(t), defender, tNum);
    } else if (!defendersLeft) {
      Report(p, E_LOST_INV2INV, e, TerArg(t), idDef, tNum);
    } else {
      Report(p, E_LOST_INVASION, TerArg(t), e, idDef, tNum);
    }
  }
}

// Militia: fallen ones cost people (the territory's healing saves part of the first ones);
// when the defenders lost, the survivors come home.
void ApplyMilitia(tagTer* t, const WARRIOR* w, int* healed) {
  const bool defendersLeft = g_numDefenders > 0;
  int people = t->population;
  if (!defendersLeft) {
    if (w->isAlive) people += 100;
  } else if (!w->isAlive) {
    if (*healed < t->healing) {
      ++*healed;
      // A healed loss still costs something. With 800 people, a draw of 37 saves 37 of the 100,
      // leaving 737. The draw comes from the battle generator, so the order in which fallen
      // militia are visited matters.
      const int saved = CombatRandom(100);
      people -= 100 - saved;
    } else {
      people -= 100;
    }
  }
  t->population = static_cast<int16_t>(ClampPopulation(people));
}

void ApplyFort(tagTer* t, const WARRIOR* w) {
  tagBuilding* b = WarriorFortBuilding(w);
  if (!w->isAlive || w->damage <= 0) return;
  const int type = FortBuildingType(w->type);
  if (!BuildingStands(b, t, type)) return;
  const int def = WarriorDefStr(w);
  if (def <= 0) return;
  const int64_t full = FullLabor(w->origOwner, type, t->baseTerrain);
  // Damage turns into a matching share of the full construction labour: 30 damage against a
  // strength of 120, at a full labour of 400, adds 100. The product is 64 bits wide so that it
  // can't overflow before the division.
  b->laborToComplete = AddRepairLabor(b->laborToComplete, int64_t{w->damage} * full / def);
}

// A unit's result; captures[to][from] counts the units mind control took.
void ApplyUnit(tagTer* t, WARRIOR* w, int captures[NUM_SEATS][NUM_SEATS]) {
  tagArmy* unit = WarriorUnit(w);
  if (unit == nullptr || unit->type == NO_UNIT) return;  // gone with its carrier
  const bool retreated = w->xPos == POS_OFF_MAP && w->yPos == POS_OFF_MAP;
  // A retreated unit is recognised by both coordinates being off the map and survives whatever
  // isAlive says. A unit that is berserk at the end is lost even though it is still alive.
  const bool survives = (w->isAlive && WarriorBerserk(w) == 0) || retreated;
  if (!survives) {
    DeleteUnit(unit);
    return;
  }
  unit->damage = w->damage;
  const bool hit = w->damage > w->origDmg;
  // Experience needs a second participant. A unit that retreated earns it only if this battle
  // added damage: arriving with 10 and leaving with 10 gives nothing.
  if (std::popcount(g_pBattle->participants) > 1 && (hit || !retreated)) GiveExperience(unit);
  if (w->owner == w->origOwner || !IsSeat(w->owner)) return;
  const int from = w->origOwner;
  const int to = w->owner;
  if (IsSeat(from)) ++captures[to][from];
  unit->owner = static_cast<int8_t>(to);
  if (!g_pBattle->isSettBattle) return;
  const int idDef = g_pBattle->idDef;
  // The garrison list has to match the new owner: a captured defender joins the invaders, and a
  // unit captured by the defending seat joins the defenders. A unit taken by one invader from
  // another stays in its list.
  if (from == idDef && IsArmyInList(unit, DefendersOf(t))) {
    ReLinkArmy(unit, t, DefendersOf(t), InvadersOf(t));
  } else if (to == idDef && IsArmyInList(unit, InvadersOf(t))) {
    ReLinkArmy(unit, t, InvadersOf(t), DefendersOf(t));
  }
}

void ReportMindControl(int captures[NUM_SEATS][NUM_SEATS]) {
  const int idDef = g_pBattle->idDef;
  for (int to = 0; to < NUM_SEATS; ++to) {
    int total = 0;
    for (int from = 0; from < NUM_SEATS; ++from) {
      const int n = captures[to][from];
      if (n == 0) continue;
      total += n;
      LogEvent(from, E_MIND_CTRL_LOST, SeatRaceArg(to), n, TextArg(n == 1 ? "unit is" : "units are"));
      // An invader gets one message per victim, the defending seat a single total after the loop.
      // Taking 2 units from seat 1 and 1 from seat 3 gives an invader two messages, but the
      // defender one message saying 3.
      if (to != idDef) LogEvent(to, E_MIND_CTRL_WON, n, TextArg(n == 1 ? "unit" : "units"));
    }
    if (to == idDef && total > 0) {
      LogEvent(to, E_MIND_CTRL_WON, total, TextArg(total == 1 ? "unit" : "units"));
    }
  }
}

void ApplyBuildings(tagTer* t) {
  const int idDef = g_pBattle->idDef;
  const bool lost = g_numDefenders == 0 && t->owner == idDef;
  ForEachPiece([&](BLDG* piece) {
    tagBuilding* b = static_cast<tagBuilding*>(piece->pParent);
    // The battle record is kept for replays, so it lets go of the live building once the local
    // copy of the pointer is taken.
    piece->pParent = nullptr;
    if (!BuildingStands(b, t, piece->type)) return;
    if (piece->type == GOVERNMENT && lost) {
      _DeleteBuilding(t, b->position);
      return;
    }
    const bool housing = buildingStats[piece->type].buildingClass == CLASS_HOUSING;
    const bool destroyed = piece->damage >= piece->maxDmg;
    // Undamaged pieces need no repair, and destroyed ones are passed over unless they are housing,
    // which stays and is charged for repair.
    if (piece->damage <= 0 || (destroyed && !housing)) return;
    const int toughness = buildingStats[piece->type].toughness;
    if (toughness > 0) {
      const int64_t full = FullLabor(idDef, piece->type, t->baseTerrain);
      // Capping at maxDmg keeps excess hits from raising the bill: with maxDmg and toughness both
      // 50 and a full labour of 200, 70 damage costs 200, not 280.
      const int64_t dmg = std::min(piece->damage, piece->maxDmg);
      b->laborToComplete = AddRepairLabor(b->laborToComplete, dmg * full / toughness);
    }
    b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_ON);
    _AutoAssignLabor(t, -1, b, 0, 0);
  });
}

void ApplyBunker(tagTer* t) {
  // With an active bunker at the start there are three outcomes: no defenders left empties the
  // territory, a bunker still found leaves the population as it is, and a lost bunker leaves 0. A
  // completed hospital softens that last case to a draw from 0 to orgPopulation - 1.
  if (bunkerPopulation == 0) return;
  if (g_numDefenders == 0) {
    t->population = 0;
  } else if (FindBuilding(t, CLASS_BUNKER, 0) < 0) {
    const bool hospital = FindCompletedBuilding(t, CLASS_HOSPITAL, 0) >= 0;
    t->population = static_cast<int16_t>(
        hospital ? ClampPopulation(CombatRandom(t->orgPopulation)) : 0);
  }
}

// Puts the current battle's warrior and building lists back to their start (the replay).
void RestoreBattleStart() {
  BATTLE* b = g_pBattle;
  for (int p = 0; p < NUM_SEATS; ++p) {
    b->isCommanderPresent[p] = 0;
    b->isSCPresent[p] = 0;
    b->isACPresent[p] = 0;
    b->isMedicPresent[p] = 0;
  }
  ForEachPiece([](BLDG* piece) {
    piece->damage = 0;
    if (piece->type == SEA_PLATFORM) {
      SetPlatform(piece->xPos, piece->yPos);
    } else {
      SetBuilding(piece->xPos, piece->yPos, BuildingSize(piece->type));
    }
  });
  ForEachWarrior([](WARRIOR* w) {
    if (IsFortWarrior(w)) {
      // The starting cell is used because RestoreWarrior has not run yet, so the current position
      // may still be the one from the end of the last run.
      SetBuilding(w->xPosOrig, w->yPosOrig, BuildingSize(FortBuildingType(w->type)));
    }
  });
  ForEachWarrior([](WARRIOR* w) { RestoreWarrior(w); });
}

}  // namespace

// --- the phase ---------------------------------------------------------------------------------

void CombatResolutionPhase() {
  isCombatReplay = 0;
  ResetCombat();
  g_combatTurn = static_cast<uint32_t>(gameTurn);
  // InitBattle carries this seed through its wipe of the record and starts the generator from it,
  // so the first battle in each slot makes its set-up draws from the same state.
  for (BATTLE& b : g_aBattles) b.randSeed = 1;
  for (int t = 1; t <= world.numTerritories && t < NUM_TERRITORY_RECORDS; ++t) {
    tagTer* ter = &territory[t];
    // Bouncing comes before the list is tested, since it can send away the last invader and leave
    // nothing to fight.
    BounceArmies(ter);
    if (ListHead(InvadersOf(ter)) != nullptr) DoCombat(ter);
  }
}

void ResetCombat() {
  numBattles = 0;
  std::fill(std::begin(g_battleKept), std::end(g_battleKept), uint8_t{0});
  ClearBattlePools();
  g_pBattle = nullptr;
  bunkerPopulation = 0;
  g_mineSeat = -1;
}

void DoCombat(tagTer* t) {
  // Saved here and not in DoMultiCombat, which has several early returns that would each have to
  // restore it.
  tagTer* const saved = activeSettlement;
  activeSettlement = t;
  DoMultiCombat(t);
  activeSettlement = saved;
}

void DoMultiCombat(tagTer* t) {
  const int owner = IsSeat(t->owner) ? t->owner : -1;
  const std::vector<tagArmy*> invaders = UnitsById(InvadersOf(t));
  // 1. Who invades: counted per seat; among the owner's enemies the last fighting unit's seat
  // leads, else the last missile's.
  int counted[NUM_SEATS] = {};
  int idInv = -1;
  int missileSeat = -1;
  bool airOnly = true;
  for (const tagArmy* a : invaders) {
    if (IsCovert(a) || a->owner == owner || !IsSeat(a->owner)) continue;
    ++counted[a->owner];
    // Allies of the owner are counted but can't lead the invasion; step 2 may still set them
    // against other invaders. As units come by ascending identifier, 12 of seat 3, 20 of seat 1
    // and a missile 31 of seat 4 make seat 1 the main invader.
    if (MilitaryPact(a->owner, owner)) continue;
    if (IsMissile(a)) {
      missileSeat = a->owner;
    } else {
      idInv = a->owner;
      if (ClassOf(a) != UC_BOMBER) airOnly = false;
    }
  }
  if (idInv < 0) idInv = missileSeat;
  if (idInv < 0) return;
  // 2. Whom it fights.
  bool opponent = false;
  const std::vector<tagArmy*> defenders = UnitsById(DefendersOf(t));
  // The first defender by identifier, so that every machine names the same one.
  if (!defenders.empty() && IsSeat(defenders.front()->owner) &&
      !MilitaryPact(defenders.front()->owner, idInv)) {
    opponent = true;
  } else if (t->population > 0 && owner >= 0 && !MilitaryPact(owner, idInv)) {
    opponent = true;
  } else {
    for (int i = 0; i < NUM_SEATS; ++i) {
      for (int j = i + 1; j < NUM_SEATS; ++j) {
        // The search doesn't stop at the first hostile pair, so the last one decides. If seats 1,
        // 3 and 5 are all hostile to each other, the pairs end with 3 and 5, and idInv becomes 3.
        if (counted[i] == 0 || counted[j] == 0 || MilitaryPact(i, j)) continue;
        idInv = i;
        opponent = true;
      }
    }
  }
  // 3. The minefield: only bits 0 to 6 name a seat.
  int mineSeat = -1;
  // Counting down makes the highest seat win: with bits 2 and 5 set the field belongs to seat 5.
  for (int p = NUM_SEATS - 1; p >= 0; --p) {
    if ((t->isMined >> p) & 1) {
      mineSeat = p;
      break;
    }
  }
  bool friendlyField = true;
  for (const tagArmy* a : invaders) {
    if (IsCovert(a)) continue;
    if (a->owner != mineSeat && !MilitaryPact(mineSeat, a->owner)) friendlyField = false;
  }
  // 4. Is there a battle?
  const bool minesFight = !airOnly && mineSeat >= 0 && !friendlyField;
  if (!opponent && missileSeat < 0 && !minesFight) return;
  // 5. Set-up, units by ascending identifier.
  SaveBuildingState(t);
  // Has to come before anything is added: it wipes the record, makes it current, seeds the
  // generator and lays the map.
  InitBattle(t, owner, idInv, 1);
  g_mineSeat = mineSeat;
  // Invaders, buildings, defenders, militia and mines are added in this fixed order. Set-up draws
  // from the generator, so rearranging the steps could change the fight.
  for (tagArmy* a : invaders) {
    if (FightsHere(t, a)) AddWarrior(a);
  }
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (tagBuilding* b = BuildingAt(t, i); b != nullptr) AddBuilding(b);
  }
  for (tagArmy* a : defenders) {
    if (FightsHere(t, a)) AddWarrior(a);
  }
  if (IsSeaTerritory(*t)) {
    bunkerPopulation = 0;
  } else if (FindActiveBuilding(t, CLASS_BUNKER, 0) < 0) {
    bunkerPopulation = 0;
    ForEachPiece([](BLDG* piece) { AddMilitia(piece); });
  } else {
    // An active bunker shelters the people, so no militia is raised and the head count is kept for
    // ApplyBunker.
    bunkerPopulation = t->population;
  }
  if (mineSeat >= 0) AddMines(mineSeat, t);
  // 6. The replay starts from the generator as it stands after the set-up draws.
  g_pBattle->randSeed = g_combatSeed;
  SetFortMap();
  DoBattle();
}

BATTLE* InitBattle(tagTer* pTerr, int idDef, int idInv, int isSettBattle) {
  const uint32_t index = numBattles % MAX_BATTLES;
  numBattles = index + 1;
  BATTLE* b = &g_aBattles[index];
  // The slot may still hold an older battle after a wrap, so its flag is cleared before the record
  // is overwritten.
  g_battleKept[index] = 0;
  const int32_t seed = b->randSeed;
  *b = BATTLE{};
  b->randSeed = seed;
  b->pTerr = pTerr;
  b->idDef = static_cast<int16_t>(idDef);
  b->idInv = static_cast<int16_t>(idInv);
  b->isSettBattle = static_cast<uint8_t>(isSettBattle != 0);
  g_pBattle = b;
  ResetBattleCounters();
  TakeBattleSnapshot(b);
  CombatSRand(b->randSeed);
  if (isSettBattle) {
    InitSettMap(pTerr);
  } else {
    InitMap();
    if (pTerr != nullptr && IsSeaTerritory(*pTerr)) {
      // The map runs from -9 to 26 both ways, 36 by 36 cells, hence the offset of 9 in cell
      // arrays.
      for (int x = -9; x <= 26; ++x) {
        for (int y = -9; y <= 26; ++y) SetTerrType(x, y, TERRAIN_WATER);
      }
    }
  }
  return b;
}

// Feeding each result's identifier back as minID walks the list in ascending order until null:
// among 9, 4 and 7, a minID of 4 returns 7. The comparison is strict, so of two units with the
// same identifier only one is returned.
tagArmy* GetNextArmy(tagArmy* pHead, int minID) {
  tagArmy* best = nullptr;
  int n = 0;
  for (tagArmy* a = pHead; a != nullptr && n < ARMY_POOL_SIZE; a = ResolveArmy(a->nextArmy), ++n) {
    if (static_cast<int>(a->globalID) <= minID) continue;
    if (best == nullptr || a->globalID < best->globalID) best = a;
  }
  return best;
}

void SaveBuildingState(tagTer* pTerr) {
  if (pTerr == nullptr) return;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE tile = pTerr->settlement[i];
    const tagBuilding* b = BuildingAt(pTerr, i);
    if (b == nullptr) {
      // The shift copies the sign bit of a negative value; the mask brings the mark back to 0..15.
      // A mark of 4 on tile 7 looks for its building at tile 12, while a mark of 6 on tile 15
      // would point to 39, off the grid, and clears the type.
      const int mark = (tile.groundType >> 12) & 0xF;
      const bool platformSite = (tile.groundType & TILE_PLATFORM_FREE) != 0;
      int anchor = -1;
      if (mark == 4 && !platformSite) anchor = i + 5;
      if (mark == 6) anchor = i + 24;
      // A mark whose anchor would lie off the grid names nothing. A tile that names no
      // building loses its type only; its builder stays as the turn's snapshot left it.
      const tagBuilding* owner =
          anchor >= 0 && anchor < SETTLEMENT_TILES ? BuildingAt(pTerr, anchor) : nullptr;
      tile.prevBldgType = owner != nullptr ? owner->type : 0;
      if (owner != nullptr) tile.prevWhoBuilt = owner->whoBuilt;
    } else if (BuildingSize(b->type) == 1) {
      tile.prevBldgType = b->type;
      tile.prevWhoBuilt = b->whoBuilt;
    }
    pTerr->settlement[i] = tile;
  }
}

void DoBattle() {
  BATTLE* battle = g_pBattle;
  if (battle == nullptr) return;
  tagTer* t = battle->pTerr;
  // Worked out from the pointer because InitBattle has already moved numBattles past this record.
  const uint32_t index = static_cast<uint32_t>(battle - g_aBattles);
  if (IsFightingDone()) {
    // Nothing to fight: the record is dropped.
    numBattles = numBattles > 0 ? numBattles - 1 : 0;
    if (t->population <= 0) return;
    const int owner = t->owner;
    if (IsSeat(owner)) {
      LogEventEx(owner, E_UNDEFENDED_LOSS, SeatRaceArg(battle->idInv), TerArg(t), 0, 0,
                 battle->idInv, t->tNum);
      // Adds the owner to the participants so that ReportBattle sends its report there too.
      battle->participants = static_cast<uint8_t>(battle->participants | (1 << owner));
    }
  } else {
    while (FightRound()) {
    }
    g_battleKept[index] = 1;
    if (gameHooks.battleFought && isCombatReplay == 0) gameHooks.battleFought(battle->participants);
  }
  // Reports go out before any result is applied: they look through the invader list, which
  // ApplyUnit shortens and relinks below.
  ReportBattle(t);
  // Warriors, in battle order.
  int captures[NUM_SEATS][NUM_SEATS] = {};
  int healed = 0;
  bool mineSurvives = false;
  ForEachWarrior([&](WARRIOR* w) {
    // Marking the missile dead makes ApplyUnit delete its unit further down.
    if (IsMissile(w)) w->isAlive = 0;  // spent
    if (IsFortWarrior(w)) {
      ApplyFort(t, w);
    } else if (w->type == MILITIA) {
      ApplyMilitia(t, w, &healed);
    } else if (IsMine(w)) {
      if (w->isAlive) mineSurvives = true;
    } else {
      ApplyUnit(t, w, captures);
    }
    w->pParent = nullptr;
  });
  // One live mine keeps the whole field; otherwise all its bits are cleared.
  if (!mineSurvives) t->isMined = 0;
  // Comes after the warrior loop, so it overrides any population that ApplyMilitia worked out for
  // a territory whose defenders are gone.
  if (g_numDefenders == 0 && battle->isSettBattle && t->owner == battle->idDef) t->population = 0;
  ReportMindControl(captures);
  ApplyBuildings(t);
  ApplyBunker(t);
  if (numBattles > MAX_BATTLES - 1) numBattles = 0;
}

namespace {

// 1 when seat p has warriors in the current battle and every one of them is such a piece.
template <typename Pred>
int AllWarriorsOfSeat(int p, Pred isSuch) {
  bool any = false;
  bool all = true;
  ForEachWarrior([&](const WARRIOR* w) {
    // Seats are matched by original owner, so mind control doesn't change the answer. A seat
    // without warriors gives 0, not 1.
    if (w->origOwner != p) return;
    any = true;
    if (!isSuch(w)) all = false;
  });
  return any && all ? 1 : 0;
}

}  // namespace

int MineDef(int p) {
  return AllWarriorsOfSeat(p, [](const WARRIOR* w) { return IsMine(w) != 0; });
}

int MissileInv(int p) {
  return AllWarriorsOfSeat(p, [](const WARRIOR* w) { return IsMissile(w) != 0; });
}

int MissileAttack() {
  if (g_pBattle == nullptr) return 0;
  bool all = true;
  ForEachWarrior([&](const WARRIOR* w) {
    // The cast turns an idDef of -1 into 255, so that it can be compared with the unsigned owner
    // byte.
    if (w->origOwner != static_cast<uint8_t>(g_pBattle->idDef) && !IsMissile(w)) all = false;
  });
  return all ? 1 : 0;
}

std::string MakeParticipantString(int iWho, int fFriendly) {
  if (g_pBattle == nullptr) return {};
  std::vector<const char*> names;
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (p == iWho || ((g_pBattle->participants >> p) & 1) == 0) continue;
    const bool ally = BattleMilitaryPact(iWho, p) != 0;
    if (ally == (fFriendly != 0)) names.push_back(RaceNameOf(p));
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with "and", the earlier ones with commas, so three names read "A, B
    // and C".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text.substr(0, 200);
}

// --- replay ------------------------------------------------------------------------------------

void ResetBattle(BATTLE* pBattle) {
  if (pBattle == nullptr) return;
  g_pBattle = pBattle;
  ResetBattleCounters();
  // This seed was stored after the set-up draws, so units are restored from the record and not
  // added anew. The snapshot is not retaken either, which keeps later changes in the world out of
  // the replay.
  CombatSRand(pBattle->randSeed);
  if (pBattle->isSettBattle) {
    // The map comes from the record (its roads), whoever calls the rewind.
    const int32_t wasReplay = isCombatReplay;
    isCombatReplay = 1;
    InitSettMap(pBattle->pTerr);
    isCombatReplay = wasReplay;
  } else {
    InitMap();
    if (pBattle->snap.baseTerrain == TERRAIN_SEA) {
      for (int x = -9; x <= 26; ++x) {
        for (int y = -9; y <= 26; ++y) SetTerrType(x, y, TERRAIN_WATER);
      }
    }
  }
  // Runs after the map has been laid afresh, because it puts the buildings and forts back onto it.
  RestoreBattleStart();
  SetFortMap();
}

uint32_t ReplayBattle(BATTLE* pBattle) {
  if (pBattle == nullptr) return 0;
  const int32_t wasReplay = isCombatReplay;
  isCombatReplay = 1;
  ResetBattle(pBattle);
  uint32_t rounds = 0;
  // The round counter ends every battle by round 751; the bound only guards a broken record.
  while (rounds < 2 * LAST_BATTLE_ROUND) {
    // Counted before the round is fought, so the final round, which returns 0, is included in the
    // result.
    ++rounds;
    if (!FightRound()) break;
  }
  isCombatReplay = wasReplay;
  return rounds;
}

BATTLE* IsBattleHere(int terrNum, int playerNum) {
  if (terrNum < 1 || terrNum > world.numTerritories || terrNum >= NUM_TERRITORY_RECORDS) {
    return nullptr;
  }
  if (!IsSeat(playerNum)) return nullptr;
  // Looks at each slot and not just the first numBattles, as that counter starts over after a
  // wrap. The lowest matching slot is returned.
  for (int i = 0; i < MAX_BATTLES; ++i) {
    BATTLE* b = &g_aBattles[i];
    if (!g_battleKept[i] || b->pTerr == nullptr || b->pTerr->tNum != terrNum) continue;
    if (b->idDef == playerNum || b->idInv == playerNum || ((b->participants >> playerNum) & 1)) {
      return b;
    }
  }
  return nullptr;
}

int GetBldgStatus(const S_TILE* sTile) {
  if (sTile == nullptr || g_pBattle == nullptr) return -2;
  const int x = sTile->x;
  const int y = sTile->y;
  const int type = sTile->prevBldgType;
  if (x < 0 || x >= SETTLEMENT_SIDE || y < 0 || y >= SETTLEMENT_SIDE) return -2;
  if (type <= NO_BUILDING || type >= TOTAL_BUILDINGS) return -2;
  const int size = BuildingSize(type);
  // Finds the centre cell, at three cells to a tile. For x = 2, size 1 gives 7 and size 2 gives 4,
  // while size 5 keeps its own column and gives 7.
  const int cx = size == 5 ? 3 * x + 1 : 3 * (x - (size - 1)) + 1;
  const int cy = 3 * y + 1;
  int status = -2;
  ForEachPiece([&](const BLDG* b) {
    if (status != -2 || b->xPos != cx || b->yPos != cy) return;
    // A standing piece has the lowest bit set on top of its constType, a destroyed one shows
    // constType alone. Forts are warriors, not pieces, so they are looked up below by starting
    // cell and give 1 or 0.
    status = b->damage < b->maxDmg ? (b->constType | 1) : b->constType;
  });
  if (status != -2) return status;
  ForEachWarrior([&](const WARRIOR* w) {
    if (status != -2 || !IsFort(w) || w->xPosOrig != cx || w->yPosOrig != cy) return;
    status = w->isAlive ? 1 : 0;
  });
  return status;
}

void CombatDebug(const char* text) {
  if (text == nullptr) return;
  // Appends and closes on each call, with separate files for fight and replay so the two can be
  // compared. If the file can't be opened the text is dropped.
  std::FILE* f = std::fopen(isCombatReplay ? "REPLAY.TXT" : "COMBAT.TXT", "a");
  if (f == nullptr) return;
  std::fputs(text, f);
  std::fclose(f);
}
