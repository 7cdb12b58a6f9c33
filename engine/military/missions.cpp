/*
 * Carries out the units' missions in two passes and decides which missions and orders a unit may
 * take. ProcessUnitOrders visits the units by ascending global identifier and hands each to
 * RunPass1 or RunPass2, whose handlers change the unit, its territory and the seats' records
 * directly. The covert missions against an enemy territory go through WasSpyCaught first, which
 * deletes a caught unit, so a handler must leave the unit alone after a nonzero result. The draws
 * come from the shared generator, so adding, dropping or reordering a draw changes all that
 * follows it.
 */
#include "engine/military/missions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/research.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/game/scenario_status.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/movement.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/bonuses.h"
#include "screens/event_log.h"

// Indexed by mission number, so the order must stay that of the MISSION_ constants. The transfers
// come last, in race order, because RunPass1 and IsLegalMission get the race by subtracting
// MISSION_TRANSFER_FIRST. A name left out would leave a null pointer at the end, not a compile
// error.
const char* const armyMissions[NUM_MISSIONS] = {
    "No Mission",          "Spy",
    "Subvert",             "Poison Land",
    "Steal Technology",    "Steal Resources",
    "Mechanical Sabotage", "Shaman Dance",
    "Build Settlement",    "Build Platform",
    "Patrol",              "Repair",
    "Uncloak",             "Suppress Population",
    "Train",               "Silent Running",
    "Hunt",                "Underwater Search",
    "Mine Territory",      "Disarm Mines",
    "Transfer to ChCht",   "Transfer to Cyth",
    "Transfer to Humans",  "Transfer to Maug",
    "Transfer to Relu",    "Transfer to Tarth",
    "Transfer to Uva Mosk",
};

// Indexed by order number; the positions must stay those of the ORDERS_ constants.
const char* const armyOrders[NUM_ORDERS] = {
    "Attack Units Only",      "Berserk",
    "Juggernaut",             "Attack All",
    "Avoid Mines",            "Attack Buildings",
    "Attack Farms",           "Attack Mines",
    "Attack Power Plants",    "Attack Factories",
    "Attack Research Centers", "Attack Culture Centers",
    "Attack Sea Ports",       "Attack Airports",
    "Attack City Centers",    "Attack Missile Bases",
    "Attack Shrines",         "Attack Fuel Depots",
    "Attack Cloning Centers", "Attack Hospitals",
    "Attack Training Centers", "Attack Ocean Controls",
    "Attack Housing",         "Attack Forts",
    "Attack Bunkers",         "Attack Sea Platforms",
    "Combat Support",
};

const char* const armyLevels[NUM_ARMY_LEVELS] = {"Green", "Veteran", "Elite"};

namespace {

// Ability rows read here.
constexpr int kBerserkRow = 33;
constexpr int kJuggernautRow = 34;
constexpr int kSubvertRow = 47;
constexpr int kSpyRiskRow = 48;      // of the spy's race
constexpr int kSpiedRiskRow = 49;    // of the spied territory owner's race
// A percent chance in StealTechnology; IsLegalMission doesn't ask for it, so a race with 0 here
// may still take the mission.
constexpr int kStealTechRow = 50;
constexpr int kTroopsSpyRow = 54;
constexpr int kPoisonRow = 56;
// Read in two ways: any nonzero value makes the mission legal, and the value itself is the percent
// chance that a dance succeeds.
constexpr int kShamanRow = 57;
constexpr int kSabotageRow = 58;
constexpr int kStealResourcesRow = 59;

// From this many points on CanTrainBy refuses training and RunPass1 clears a Train mission already
// set. It lies just under the elite level, which starts above 400.
constexpr int kMaxTrainableExperience = 399;
constexpr int kMaxExperienceGain = 500;   // no more experience from missions from here on
constexpr int kPatrolRisk = 10;
constexpr int kSabotageLabour = 50;
constexpr int kPoisonTurns = 2;
constexpr int kTechSearchSpan = TOTAL_TECHNOLOGIES;  // indices 0..47, 0 being no technology

// How hard each covert mission is to keep hidden.
constexpr int kSpyDifficulty = 1;
constexpr int kSubvertDifficulty = 2;
constexpr int kStealTechDifficulty = 2;
constexpr int kHardDifficulty = 4;  // poison, steal resources, sabotage, disarm mines

// Orders a ship may not take.
bool IsLandTargetOrder(int order) {
  switch (order) {
    case ORDERS_ATTACK_MINES:
    case ORDERS_ATTACK_FACTORIES:
    case ORDERS_ATTACK_CULTURE:
    case ORDERS_ATTACK_SEA_PORTS:
    case ORDERS_ATTACK_AIRPORTS:
    case ORDERS_ATTACK_CITY_CENTERS:
    case ORDERS_ATTACK_CLONING:
    case ORDERS_ATTACK_HOSPITALS:
    case ORDERS_ATTACK_TRAINING:
    case ORDERS_ATTACK_BUNKERS:
      return true;
    default:
      // Farms, power plants, research centers, forts, shrines and fuel depots end here, so a ship
      // may be ordered against them.
      return false;
  }
}

// Any difference from the type's full allowance counts, so a unit must still have exactly its full
// points to repair, train or suppress.
bool Moved(const tagArmy* a) { return a->movesLeft != unitStats[a->type].movePts; }

int OwnerAbility(const tagArmy* a, int row) { return RaceAbility(SeatRace(a->owner), row); }

// Owned by a seat other than the unit's owner.
bool IsEnemyTerritory(const tagArmy* a, const tagTer* t) {
  // Unowned land is not enemy land, so covert missions do nothing there; this also lets the
  // handlers use t->owner as a seat index. An ally's territory does count as enemy.
  return IsSeat(t->owner) && t->owner != a->owner;
}

tagTer* TerritoryOf(const tagArmy* a) { return ResolveTerritory(a->curTerritory); }

bool IsTrainingCenter(const tagBuilding* b) {
  return b->type == MILITARY_CENTER && (b->flags & BLDG_FLAG_PAID) != 0 &&
         (b->flags & BLDG_FLAG_ON) != 0 && b->laborToComplete == 0;
}

bool IsFinished(const tagBuilding* b) { return b->laborToComplete <= 0; }

// Training centers of t, counted up to most.
int TrainingCenters(const tagTer* t, int most) {
  // The limit lets CanTrain stop at the first center found, while CntTrainCtr passes the number of
  // tiles and so gets the full count.
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES && n < most; ++i) {
    // Most tiles hold nothing; only a reference is worth resolving.
    if (t->settlement[i].building.IsNull()) continue;
    const tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && IsTrainingCenter(b)) ++n;
  }
  return n;
}

// --- pass 1 ---------------------------------------------------------------------------------

// A captured siege missile leaves its cruiser: the cruiser, still the victim's, gets a new one at
// the end of the turn.
void UnpairSiegeMissile(tagArmy* missile) {
  tagArmy* cruiser = ResolveArmy(PACKED_GET(missile->cargo, 0));
  // Missile and cruiser name each other in cargo slot 0. The cruiser's side is cleared only while
  // it still names this missile, so that a link to another one is not lost.
  if (cruiser != nullptr && PACKED_GET(cruiser->cargo, 0) == ArmyRefOf(missile)) {
    PACKED_SET(cruiser->cargo, 0, NO_ARMY_REF);
  }
  PACKED_SET(missile->cargo, 0, NO_ARMY_REF);
}

void SabotageUnit(tagArmy* a, tagTer* t, tagArmy* target) {
  // The victim is the territory's owner. A missile is captured whole and changes sides; any other
  // target is destroyed.
  const int victim = t->owner;
  if (ClassOf(target) == UC_MISSILE) {
    for (const auto& [seat, event] : {std::pair{victim, E_MISSILE_SABOTAGE},
                                      std::pair{static_cast<int>(a->owner), E_MISSILE_BOMBARDED}}) {
      LogEventEx(seat, event, TerArg(t), SeatRaceArg(victim), 0, 0, a->owner, t->tNum);
    }
    if (target->type == SIEGE_MISSILE) UnpairSiegeMissile(target);
    target->owner = a->owner;
    // The target came from GetLowestIDUnit, which looks only among the defenders, so that is the
    // list it leaves. Its new owner is a foreigner here, hence the invaders' list.
    ReLinkArmy(target, t, DefendersOf(t), InvadersOf(t));
    return;
  }
  LogEvent(a->owner, E_UNIT_SABOTAGE, UnitNameArg(a), UnitNameArg(target), TerArg(t));
  LogEvent(victim, E_ENEMY_SABOTAGE, TerArg(t), UnitNameArg(target));
  DeleteUnit(target);
}

// The building needs labour again: 50 more, and 50 again on each lucky draw, up to what building
// it anew would take.
void SabotageBuilding(tagArmy* a, tagTer* t, tagBuilding* b) {
  const char* name = buildingStats[b->type].name;
  LogEvent(a->owner, E_UNIT_SABOTAGE, UnitNameArg(a), TextArg(name), TerArg(t));
  LogEvent(t->owner, E_ENEMY_SABOTAGE, TerArg(t), TextArg(name));
  COST cost{};
  GetBuildingCost(&player[t->owner], b->type, t->baseTerrain, &cost);
  // Limited to what the 16-bit laborToComplete can hold, and never negative.
  const int full = std::clamp<int>(cost.labor, 0, INT16_MAX);
  const bool wasFinished = b->laborToComplete == 0;
  int labor = b->laborToComplete;
  // With a full cost of 120, a finished building goes to 50, on a draw below 25 to 100, and on
  // another to 120, where the loop ends without drawing again. With a full cost of 0 the labour
  // stays 0 and the building stays finished.
  do {
    labor = std::min(labor + kSabotageLabour, full);
  } while (labor < full && MyRandom(100) < 25);
  b->laborToComplete = static_cast<int16_t>(labor);
  // Unfinished again, it keeps a repair crew and works at nothing but its rebuilding, as a
  // building damaged by a quake does.
  if (wasFinished && labor != 0) {
    CutToRepairCrew(t, b);
    GetBuildingTasks(&player[t->owner], b);
    VerifyLaborUnits(t);
  }
}

void Sabotage(tagArmy* a, tagTer* t) {
  // Units come first: a building is hit only when no defender is of a class GetLowestIDUnit
  // accepts. With neither, nothing happens and the mission stays set.
  if (tagArmy* target = GetLowestIDUnit(t)) {
    SabotageUnit(a, t, target);
  } else if (tagBuilding* b = GetLowestIDBuilding(t)) {
    SabotageBuilding(a, t, b);
  }
}

// Three draws decide in turn: being caught, a 20 percent chance of losing the unit, then the
// disarming itself at 20 percent plus 10 per level. An uncaught unit of level 0 thus succeeds in
// 0.8 * 0.2 = 16 percent of tries, one of level 2 in 32 percent. Without enemy mines it returns
// before any draw.
void DisarmMines(tagArmy* a, tagTer* t) {
  if (!IsEnemyTerritory(a, t) || t->isMined == 0) return;
  if (WasSpyCaught(t, a, kHardDifficulty)) return;
  if (MyRandom(100) < 20) {
    LogEvent(a->owner, E_DISARM_MINE_FAILURE, UnitNameArg(a), TerArg(t));
    DeleteUnit(a);
    return;
  }
  if (MyRandom(100) >= UnitLevel(a) * 10 + 20) return;
  t->isMined = 0;
  LogEvent(a->owner, E_DISARM_MINE_SUCCESS, UnitNameArg(a), TerArg(t));
  LogEvent(t->owner, E_OPPONENT_DISARMED_MINES, SeatRaceArg(a->owner), TerArg(t));
}

void GiveUnit(tagArmy* a, int receiver) {
  const int giver = a->owner;
  LogEventEx(giver, E_UNIT_TRANSFERED, SeatRaceArg(receiver), UnitNameArg(a), 0, 0, giver, 0);
  LogEventEx(receiver, E_UNIT_GIVEN_TO_ME, SeatRaceArg(giver), UnitNameArg(a), 0, 0, giver, 0);
  a->owner = static_cast<int8_t>(receiver);
  // Cleared so that the unit doesn't go on with its old owner's mission; cargo whose turn comes
  // later in the same pass then does nothing.
  a->mission = MISSION_NONE;
}

// The units a transfer takes along: a transport's cargo, and a siege cruiser's missile while it
// is still with the cruiser. A missile already launched stays its owner's and leaves the cruiser,
// which gets a new one at the end of the turn.
void GiveCargo(tagArmy* ship, tagTer* t, int receiver) {
  if (ship->type == SHIP_TRANSPORT) {
    for (int slot = 0; slot < 3; ++slot) {
      tagArmy* c = LiveUnit(ResolveArmy(PACKED_GET(ship->cargo, slot)));
      // A slot naming the transport itself is passed over, since Transfer gives the ship away
      // separately.
      if (c != nullptr && c != ship) GiveUnit(c, receiver);
    }
  } else if (ship->type == SIEGE_CRUISER) {
    tagArmy* missile = LiveUnit(ResolveArmy(PACKED_GET(ship->cargo, 0)));
    if (missile == nullptr || missile->type != SIEGE_MISSILE) return;
    if (missile->curTerritory == TerRefOf(t)) {
      GiveUnit(missile, receiver);
    } else {
      UnpairSiegeMissile(missile);
    }
  }
}

void Transfer(tagArmy* a, tagTer* t, int race) {
  int receiver = -1;
  for (int p = 0; p < NUM_SEATS && receiver < 0; ++p) {
    // The lowest-numbered played seat of that race receives the unit.
    if (IsPlayedSeat(player[p].controller) && player[p].race == race) receiver = p;
  }
  if (receiver < 0) return;
  // The unit must stand in the receiver's own territory, and a ground unit must not be aboard ship
  // at sea. A refusal leaves the mission set, so the transfer is tried again each time pass 1
  // runs.
  if (t->owner != receiver || (StyleOf(a) == GROUND && IsSeaTerritory(*t))) {
    LogEvent(a->owner, E_UNIT_CANT_TRANSFER, UnitNameArg(a), SeatRaceArg(receiver));
    return;
  }
  GiveCargo(a, t, receiver);
  GiveUnit(a, receiver);
  // The cargo keeps its list until the end of the turn, which moves it to its new owner's side.
  ArmyList from{};
  // The unit may be in either list, so its present one is looked up first. It ends among the
  // defenders because the check above made sure the receiver owns the territory.
  if (ListOfUnit(a, &from)) ReLinkArmy(a, t, from, DefendersOf(t));
}

void RunPass1(tagArmy* a, tagTer* t) {
  switch (a->mission) {
    case MISSION_SABOTAGE:
      if (IsEnemyTerritory(a, t) && !WasSpyCaught(t, a, kHardDifficulty)) Sabotage(a, t);
      break;
    case MISSION_REPAIR:
      if (a->damage != 0) {
        a->damage = 0;
        LogEvent(a->owner, E_UNIT_REPAIRED, UnitNameArg(a), TerArg(t));
      }
      a->mission = MISSION_NONE;
      break;
    case MISSION_UNCLOAK:
      UncloakAllSpys(a->owner, t);
      break;
    case MISSION_TRAIN:
      // Only ends a training that has reached its limit; no experience is added here.
      if (a->experience >= kMaxTrainableExperience) a->mission = MISSION_NONE;
      break;
    case MISSION_HUNT:
      // The hunt goes on until a foreign unit that is not covert stands in the territory, and then
      // frees the submarine for new instructions.
      if (HuntForTargets(a->owner, t)) a->mission = MISSION_NONE;
      break;
    case MISSION_UNDERWATER_SEARCH:
      SearchForSubs(a->owner, t);
      break;
    case MISSION_DISARM_MINES:
      DisarmMines(a, t);
      break;
    default:
      if (a->mission >= MISSION_TRANSFER_FIRST && a->mission <= MISSION_TRANSFER_LAST) {
        Transfer(a, t, a->mission - MISSION_TRANSFER_FIRST);
      }
      break;
  }
}

// --- pass 2 ---------------------------------------------------------------------------------

void Spy(tagArmy* a, tagTer* t) {
  LogEventEx(a->owner, E_UNIT_SPYING, UnitNameArg(a), TerArg(t), 0, 0, t->owner, 0);
  GiveExperience(a);
}

void Subvert(tagArmy* a, tagTer* t) {
  LogEvent(a->owner, E_UNIT_SUBVERTING, UnitNameArg(a), TerArg(t));
  LogEventEx(t->owner, E_ENEMY_SUBVERTING, TerArg(t), SeatRaceArg(a->owner), 0, 0, a->owner,
             t->tNum);
  // Morale stops at 0: 50 becomes 30, but 15 becomes 0.
  t->morale = static_cast<int8_t>(std::max(t->morale - 20, 0));
  GiveExperience(a);
}

void PoisonLand(tagArmy* a, tagTer* t) {
  LogEvent(a->owner, E_UNIT_POISONING, UnitNameArg(a), TerArg(t));
  LogEvent(t->owner, E_ENEMY_POISONING, TerArg(t), SeatRaceArg(a->owner));
  StartCustomEvent(RND_CROP_PLAGUE, t, kPoisonTurns);
  GiveExperience(a);
}

void StealTechnology(tagArmy* a, tagTer* t) {
  const int victim = t->owner;
  // StealTech makes a second draw only when this one succeeds. Experience is given in every case,
  // as the unit got in without being caught.
  if (MyRandom(100) < OwnerAbility(a, kStealTechRow)) {
    const int tech = StealTech(a->owner, victim);
    // 0 means that the victim knows nothing the thief lacks.
    if (tech != 0) {
      DiscoverTech(a->owner, &technology[tech]);
      LogEvent(a->owner, E_UNIT_STOLE_TECH, UnitNameArg(a), TextArg(technology[tech].name),
               SeatRaceArg(victim), TerArg(t));
    } else {
      LogEvent(a->owner, E_UNIT_SAWTECH, UnitNameArg(a), SeatRaceArg(victim), TerArg(t));
    }
  }
  GiveExperience(a);
}

void StealResources(tagArmy* a, tagTer* t) {
  const int closest = FindClosestTerritory(a->owner, t);
  // The loot needs a territory of the thief to go to. Without one nothing is taken and no
  // experience is earned, though the risk of being caught has already been run.
  if (closest < 1 || closest > LastTerritoryNumber()) return;
  tagTer* dst = &territory[closest];
  int material = 0;
  int32_t amount = 0;
  for (int m = 1; m < TOTAL_MATERIALS; ++m) {
    const int32_t stock = PACKED_GET(t->materials, m);
    if (stock > amount) {
      material = m;
      amount = static_cast<int32_t>(static_cast<int64_t>(stock) * 3 / 4);
    }
  }
  // Three quarters is rounded down, so a stock of 1 gives 0 and there is nothing to take.
  if (material == 0 || amount <= 0) return;
  PACKED_SET(t->materials, material, PACKED_GET(t->materials, material) - amount);
  const int32_t held = PACKED_GET(dst->materials, material);
  // The victim loses the full amount, but the receiver fills up only to the maximum and the rest
  // is lost. A stock already at or above the maximum is left as it is.
  if (held < MAX_MATERIAL_STOCK) {
    PACKED_SET(dst->materials, material,
               static_cast<int32_t>(std::min<int64_t>(int64_t{held} + amount, MAX_MATERIAL_STOCK)));
  }
  LogEvent(a->owner, E_UNIT_ROBBING, UnitNameArg(a), amount, TextArg(SZ_MATERIALS[material]),
           TerArg(t));
  LogEvent(t->owner, E_ENEMY_ROBBED, amount, TextArg(SZ_MATERIALS[material]), TerArg(t));
  GiveExperience(a);
}

void ShamanDance(tagArmy* a, tagTer* t) {
  if (MyRandom(100) >= OwnerAbility(a, kShamanRow)) return;
  // The same index picks the bonus and its name, so whichBonus and SZ_RESOURCE_BONUS must keep the
  // same order.
  const int k = MyRandom(static_cast<int32_t>(std::size(whichBonus)));
  if (AddBonus(t, whichBonus[k])) {
    LogEvent(a->owner, E_UNIT_SHAMAN, UnitNameArg(a), TextArg(SZ_RESOURCE_BONUS[k]), TerArg(t));
  }
}

// Build Settlement on land, Build Platform on a sea shelf. Where the settlement stands already the
// colonists join it; a settlement that cannot be placed leaves the unit as it is.
void Settle(tagArmy* a, tagTer* t, bool platform) {
  const int owner = a->owner;
  // The conditional spans the whole test: a platform needs a sea territory with a shelf, a
  // settlement needs at least one building site.
  if (platform ? !IsSeaTerritory(*t) || t->isSeaShelf == 0 : NumBuildingSites(t) == 0) return;
  if (t->owner != owner && !IsNoOwner(t->owner)) return;
  // Unowned land is claimed before the building is tried, and nothing below gives it back if the
  // building can't be placed.
  if (IsNoOwner(t->owner)) SetNewTerritoryOwner(t, owner);
  const bool settled = platform ? FindBuilding(t, CLASS_SEA_PLATFORM, 0) >= 0
                                : FindCompletedBuilding(t, CLASS_HOUSING, 0) >= 0;
  if (settled) {
    LogEvent(owner, E_UNIT_RECOLONIZE, UnitNameArg(a), TerArg(t));
    _DisbandUnit(a);
    return;
  }
  CheckDiscovery(t, owner, platform ? SUBMARINE : COLONIZER);
  if (SyncCreateBuilding(t, platform ? SEA_PLATFORM : HOUSING) == nullptr) return;
  LogEvent(owner, E_UNIT_COLONIZED, UnitNameArg(a), TerArg(t));
  // The colonists found the settlement; people already there stay.
  t->population = std::max<int16_t>(t->population, 100);
  // Comes last because the event above still needs the unit's name.
  DeleteUnit(a);
}

void RunPass2(tagArmy* a, tagTer* t) {
  // Tested before WasSpyCaught in each case, so a covert unit outside enemy territory makes no
  // draw and runs no risk. The shaman, settling and mining cases don't use it and so also work on
  // own land.
  const bool enemy = IsEnemyTerritory(a, t);
  switch (a->mission) {
    case MISSION_SPY:
      if (enemy && !WasSpyCaught(t, a, kSpyDifficulty)) Spy(a, t);
      break;
    case MISSION_SUBVERT:
      if (enemy && !WasSpyCaught(t, a, kSubvertDifficulty)) Subvert(a, t);
      break;
    case MISSION_POISON_LAND:
      if (enemy && !WasSpyCaught(t, a, kHardDifficulty)) PoisonLand(a, t);
      break;
    case MISSION_STEAL_TECH:
      if (enemy && !WasSpyCaught(t, a, kStealTechDifficulty)) StealTechnology(a, t);
      break;
    case MISSION_STEAL_RESOURCES:
      if (enemy && !WasSpyCaught(t, a, kHardDifficulty)) StealResources(a, t);
      break;
    case MISSION_SHAMAN_DANCE:
      ShamanDance(a, t);
      break;
    case MISSION_BUILD_SETTLEMENT:
      Settle(a, t, false);
      break;
    case MISSION_BUILD_PLATFORM:
      Settle(a, t, true);
      break;
    case MISSION_MINE_TERRITORY:
      // Checked again when carried out, since the unit's place may no longer allow it. The unit is
      // used up by the mines.
      if (CanLayMines(a)) {
        LayMines(a->owner, t);
        DeleteUnit(a);
      }
      break;
    default:
      break;
  }
}

// A technology of the 47 that pick accepts, searched from a random start and wrapping; 0 when
// none.
template <typename Pick>
int SearchTech(Pick pick) {
  // One draw is made even when nothing fits. The choice is not even: if only 5 and 6 are accepted,
  // 6 is found only from start 6, while the other 47 starts, wrapping past 47 and skipping 0, all
  // reach 5.
  const int start = MyRandom(kTechSearchSpan);
  for (int i = 0; i < kTechSearchSpan; ++i) {
    const int tech = (start + i) % kTechSearchSpan;
    if (tech != NO_TECH && pick(tech)) return tech;
  }
  return 0;
}

}  // namespace

int SeatKnowsTech(int seat, int tech) {
  if (!IsSeat(seat) || tech <= NO_TECH || tech >= TOTAL_TECHNOLOGIES) return 0;
  // One bit per seat: a whoKnows of 5 means seats 0 and 2 know it.
  return (technology[tech].whoKnows >> seat) & 1;
}

// --- legality -----------------------------------------------------------------------------------

int CanSpyByType(int pNum, int unitType) {
  if (!IsUnitType(unitType)) return 0;
  if (unitType == SCOUT || unitType == PLANE3) return 1;
  const int unitClass = unitStats[unitType].unitClass;
  const bool troops = unitClass == UC_TROOPER || unitClass == UC_MEDIC;
  if (troops && RaceAbility(SeatRace(pNum), kTroopsSpyRow) != 0) return 1;
  // A transport can spy only through this technology, while troops and medics may also do so
  // through their race's ability above.
  if (SeatKnowsTech(pNum, ADVANCED_CLOAKING)) return troops || unitType == SHIP_TRANSPORT;
  return 0;
}

int CanSpy(const tagArmy* army) { return CanSpyByType(army->owner, army->type); }

int CntTrainCtr(const tagTer* t) { return TrainingCenters(t, SETTLEMENT_TILES); }

namespace {

// The place rules shared by CanTrain and CanTrainWith; hasCenter only says how a center is found,
// by scanning the tiles or by reading a ready map, so both must agree for the same buildings.
template <typename HasCenter>
int CanTrainBy(const tagArmy* army, HasCenter hasCenter) {
  const int unitClass = ClassOf(army);
  if (unitClass == UC_MISSILE || unitClass == UC_FORT) return 0;
  if (army->experience >= kMaxTrainableExperience) return 0;
  const tagTer* t = TerritoryOf(army);
  if (t == nullptr) return 0;
  // On own land the answer is final: the neighbours are searched only for a ship that is at sea or
  // in another's territory.
  if (!IsSeaTerritory(*t) && t->owner == army->owner) return hasCenter(t);
  if (StyleOf(army) != FLOATS) return 0;
  // A ship trains from an own land territory on its coast.
  for (int w = 0; w < 7; ++w) {
    for (uint32_t bits = static_cast<uint16_t>(PACKED_GET(t->connections, w)); bits != 0;
         bits &= bits - 1) {
      // Each word holds 16 territories, so bit 5 of word 2 is territory 37. The cast to uint16_t
      // above keeps a negative word from spreading its sign into bits 16 and up, which would name
      // territories of later words.
      const int n = w * 16 + std::countr_zero(bits);
      // The seven words have room for 112 numbers, which may be more than there are records.
      if (n >= NUM_TERRITORY_RECORDS) continue;
      const tagTer& land = territory[n];
      if (land.owner == army->owner && IsRealTerritory(land) && !IsSeaTerritory(land) &&
          hasCenter(&land)) {
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int CanTrain(const tagArmy* army) {
  return CanTrainBy(army, [](const tagTer* t) { return TrainingCenters(t, 1) > 0; });
}

void MapTrainingCenters(TrainingCenterMap* map) {
  // A building counts only on its own tile of a record holding the territory number it names:
  // the record of that number when it holds its own number, or one of the few records that do
  // not (unused ones among them). So the centers are found from the pool, which is much shorter
  // than every settlement grid.
  int strays[NUM_TERRITORY_RECORDS];
  int strayCount = 0;
  for (int n = 1; n < NUM_TERRITORY_RECORDS; ++n) {
    if (territory[n].tNum != n) strays[strayCount++] = n;
  }
  std::fill(std::begin(map->has), std::end(map->has), false);
  const auto standsIn = [](const tagBuilding& b, int n) {
    // The tile must lead back to this very building, so a pool entry that no longer stands on its
    // tile is not counted.
    return territory[n].tNum == b.tNum && BuildingAt(&territory[n], b.position) == &b;
  };
  for (const tagBuilding& b : building) {
    if (!IsTrainingCenter(&b)) continue;
    const int n = b.tNum;
    if (n >= 1 && n < NUM_TERRITORY_RECORDS && standsIn(b, n)) map->has[n] = true;
    for (int i = 0; i < strayCount; ++i) {
      if (standsIn(b, strays[i])) map->has[strays[i]] = true;
    }
  }
}

int CanTrainWith(const tagArmy* army, const TrainingCenterMap& map) {
  // The map goes by the record's place in the array, not by tNum, which can differ. It is a
  // snapshot and holds only until a building changes.
  return CanTrainBy(army, [&map](const tagTer* t) { return map.has[t - territory]; });
}

int CanBuildPlatform(const tagArmy* army) {
  const tagTer* t = TerritoryOf(army);
  return army->type == SEA_COLONIZER && t != nullptr && t->isSeaShelf != 0;
}

int CanLayMines(const tagArmy* army) {
  const tagTer* t = TerritoryOf(army);
  if (t == nullptr || !SeatKnowsTech(army->owner, PROXIMITY_DETECTORS)) return 0;
  return IsSeaTerritory(*t) ? army->type == SHIP_TRANSPORT : army->type == COLONIZER;
}

// race is used for the ability rows and the transfer check, while CanSpy and the technology checks
// go by the unit's owner; the caller must pass the race of that owner for the answers to fit
// together.
int IsLegalMission(const tagArmy* army, int mission, int race) {
  if (mission < 0 || mission >= NUM_MISSIONS || !IsUnitType(army->type)) return 0;
  if (ClassOf(army) == UC_MISSILE) return mission == MISSION_NONE;
  const auto ability = [race](int row) { return RaceAbility(race, row) != 0; };
  const int type = army->type;
  if (mission >= MISSION_TRANSFER_FIRST) {
    // A unit is never given to its own race, and only to a race someone plays.
    const int target = mission - MISSION_TRANSFER_FIRST;
    if (target == race) return 0;
    for (const PLAYER& p : player) {
      if (IsPlayedSeat(p.controller) && p.race == target) return 1;
    }
    return 0;
  }
  switch (mission) {
    case MISSION_SPY:
      return CanSpy(army);
    case MISSION_SUBVERT:
      return type == SCOUT && ability(kSubvertRow);
    case MISSION_POISON_LAND:
      return type == SCOUT && ability(kPoisonRow);
    case MISSION_STEAL_RESOURCES:
      return type == SCOUT && ability(kStealResourcesRow);
    case MISSION_SABOTAGE:
      return type == SCOUT && ability(kSabotageRow);
    case MISSION_SHAMAN_DANCE:
      return type == GENERAL && ability(kShamanRow);
    case MISSION_REPAIR:
      return army->damage != 0 && !Moved(army);
    case MISSION_STEAL_TECH:
      return type == SCOUT || type == SUBMARINE;
    case MISSION_DISARM_MINES:
      return type == SCOUT;
    case MISSION_BUILD_SETTLEMENT:
      return type == COLONIZER;
    case MISSION_SUPPRESS:
      return !Moved(army);
    case MISSION_PATROL: {
      const int unitClass = ClassOf(army);
      return unitClass == UC_TROOPER || unitClass == UC_GENERAL || unitClass == UC_SPY ||
             unitClass == UC_MEDIC;
    }
    case MISSION_BUILD_PLATFORM:
      return CanBuildPlatform(army);
    case MISSION_TRAIN:
      return !Moved(army) && CanTrain(army);
    case MISSION_SILENT_RUNNING:
    case MISSION_HUNT:
      return type == SUBMARINE;
    case MISSION_UNDERWATER_SEARCH:
      return type == DESTROYER;
    case MISSION_MINE_TERRITORY:
      return CanLayMines(army);
    case MISSION_UNCLOAK:
      return (type == GENERAL || type == AIR_COMMAND || type == SEA_COMMAND) &&
             SeatKnowsTech(army->owner, UNCLOAKING);
    // Left for MISSION_NONE, which any unit may take.
    default:
      return 1;
  }
}

int IsLegalOrders(const tagArmy* army, int order, int race) {
  if (order < 0 || order >= NUM_ORDERS || !IsUnitType(army->type)) return 0;
  const int unitClass = ClassOf(army);
  const int style = StyleOf(army);
  if (order == ORDERS_BERSERK) return unitClass == UC_TROOPER && RaceAbility(race, kBerserkRow) != 0;
  if (order == ORDERS_JUGGERNAUT) {
    return unitClass == UC_TROOPER && RaceAbility(race, kJuggernautRow) != 0;
  }
  // Refused to every unit, although both orders have a name in armyOrders.
  if (order == ORDERS_ATTACK_HOUSING || order == ORDERS_ATTACK_SEA_PLATFORMS) return 0;
  if (unitClass == UC_MISSILE) {
    if (order == ORDERS_COMBAT_SUPPORT) return 0;
    // Without targeting computers a missile may be aimed only at forts.
    if (order != ORDERS_ATTACK_FORTS && !SeatKnowsTech(army->owner, TARGETTING_COMPUTERS)) return 0;
  }
  if (order == ORDERS_AVOID_MINES && style == FLYS) return 0;
  if (order == ORDERS_ATTACK_OCEAN_CONTROLS && style != FLOATS && style != AMPHIB) return 0;
  if (style == FLOATS && IsLandTargetOrder(order)) return 0;
  return 1;
}

// --- execution ----------------------------------------------------------------------------------

void ProcessUnitOrders(int pass) {
  if (pass != 1 && pass != 2) return;
  int order[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  // The identifiers are noted before any mission runs, because one unit's mission can delete
  // another still waiting in the list. The check below then passes over a pool slot that no longer
  // holds the unit noted for it.
  uint16_t sortedId[ARMY_POOL_SIZE];
  for (int i = 0; i < count; ++i) sortedId[i] = armies[order[i]].globalID;
  for (int i = 0; i < count; ++i) {
    tagArmy* a = &armies[order[i]];
    if (!UnitSnap{a, sortedId[i]}.Alive()) continue;
    tagTer* t = TerritoryOf(a);
    if (t == nullptr) continue;
    if (pass == 1) {
      RunPass1(a, t);
    } else {
      RunPass2(a, t);
    }
  }
}

// Race values of 10 and 5 with two defenders on patrol give 10 + 5 + 2 * 10 = 35. Patrols among
// the invaders don't count.
int SpyCaughtChance(const tagArmy* a, const tagTer* t) {
  int chance = OwnerAbility(a, kSpyRiskRow) + RaceAbility(SeatRace(t->owner), kSpiedRiskRow);
  ForEachInList(DefendersOf(const_cast<tagTer*>(t)), [&chance](const tagArmy* d) {
    if (d->mission == MISSION_PATROL) chance += kPatrolRisk;
  });
  return chance;
}

int WasSpyCaught(tagTer* t, tagArmy* a, int missionDifficulty) {
  const int risk = SpyCaughtChance(a, t) * missionDifficulty;
  // Each level of experience halves the risk.
  if ((risk >> UnitLevel(a)) <= MyRandom(100)) return 0;
  const int victim = t->owner;
  const int unitClass = ClassOf(a);
  // Only chooses the wording for the owner; a person and a machine are both deleted.
  const bool person = unitClass == UC_TROOPER || unitClass == UC_SPY || unitClass == UC_GENERAL ||
                      unitClass == UC_MEDIC;
  LogEventEx(a->owner, person ? E_CAUGHT_SPYING : E_CAUGHT_SPY_MACHINE, SeatRaceArg(victim),
             UnitNameArg(a), TerArg(t), 0, victim, 0);
  LogEventEx(victim, E_CAUGHT_SPY, SeatRaceArg(a->owner), TerArg(t), 0, 0, a->owner, 0);
  DeleteUnit(a);
  return 1;
}

void GiveExperience(tagArmy* a) {
  if (a->experience >= kMaxExperienceGain) return;
  // A gain is 30 to 99 points, so a unit at 499 can still reach 598 before the limit stops it. One
  // gain never jumps from green to elite, as 99 + 99 is only 198.
  const int gain = 30 + MyRandom(70);
  a->experience = static_cast<int16_t>(a->experience + gain);
  const int level = GetLevel(a->experience);
  if (level == a->level) return;
  a->level = static_cast<int16_t>(level);
  if (level == 1) LogEvent(a->owner, E_UNIT_VETERAN, UnitNameArg(a));
  if (level == 2) LogEvent(a->owner, E_UNIT_ELITE, UnitNameArg(a));
}

int StealTech(int thief, int victim) {
  return SearchTech([&](int tech) {
    return SeatKnowsTech(victim, tech) && !SeatKnowsTech(thief, tech);
  });
}

// Picks by a random draw, so calling it moves the generator on even when the seat knows nothing.
int AnyKnownTech(int pNum) {
  return SearchTech([pNum](int tech) { return SeatKnowsTech(pNum, tech) != 0; });
}

int HuntForTargets(int who, const tagTer* t) {
  tagTer* ter = const_cast<tagTer*>(t);
  int found = 0;
  for (const ArmyList list : {InvadersOf(ter), DefendersOf(ter)}) {
    ForEachInList(list, [&](const tagArmy* u) {
      // Covert units stay unseen by the hunter. Any other owner counts, an ally too.
      if (u->owner != who && !UnitSpying(u)) found = 1;
    });
  }
  return found;
}

void SearchForSubs(int who, tagTer* t) {
  for (const ArmyList list : {InvadersOf(t), DefendersOf(t)}) {
    ForEachInList(list, [who](tagArmy* u) {
      // The draw comes last, so it is made only for foreign units running silent.
      if (u->owner != who && u->mission == MISSION_SILENT_RUNNING && MyRandom(100) < 50) {
        u->mission = MISSION_NONE;
      }
    });
  }
}

// Each foreign covert unit loses its mission on half the draws. As this happens in pass 1, a spy
// uncovered here has no mission left for pass 2 to carry out.
void UncloakAllSpys(int who, tagTer* t) {
  for (const ArmyList list : {InvadersOf(t), DefendersOf(t)}) {
    ForEachInList(list, [who](tagArmy* u) {
      if (u->owner == who || !UnitSpying(u)) return;
      // A submarine's cover holds; it draws all the same.
      if (MyRandom(2) == 0 && u->type != SUBMARINE) u->mission = MISSION_NONE;
    });
  }
}

void LayMines(int who, tagTer* t) {
  // The owner's bit replaces the old value, so new mines take the place of another seat's: seat 3
  // leaves 8.
  if (IsSeat(who)) t->isMined = 1 << who;
}

// Choosing by identifier makes the result independent of the order in which the list is linked.
// Only defenders of the classes below qualify; with none of them the result is null.
tagArmy* GetLowestIDUnit(tagTer* t) {
  tagArmy* best = nullptr;
  ForEachInList(DefendersOf(t), [&best](tagArmy* u) {
    switch (ClassOf(u)) {
      case UC_ARTILLERY:
      case UC_BOMBER:
      case UC_MISSILE:
      case UC_AAV:
      case UC_ACOM:
        if (best == nullptr || u->globalID < best->globalID) best = u;
        break;
      default:
        break;
    }
  });
  return best;
}

tagBuilding* GetLowestIDBuilding(tagTer* t) {
  tagBuilding* best = nullptr;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    tagBuilding* b = BuildingAt(t, i);
    // A building still under construction is no target, so one already sabotaged is passed over
    // until it is rebuilt.
    if (b == nullptr || !IsFinished(b)) continue;
    switch (b->buildingClass) {
      case CLASS_MINE:
      case CLASS_POWER:
      case CLASS_FACTORY:
      case CLASS_MISSILE:
        if (best == nullptr || b->globalID < best->globalID) best = b;
        break;
      default:
        break;
    }
  }
  return best;
}
