/*
 * Works out how much each seat may know of each territory, turns sea buildings into dangers and
 * bonuses for the land and units around them, and hands out finds. The access rules are written
 * once, as templates over a source of sightings: CalcWhoSeesWhat passes a table read in advance,
 * TerAccessLevel passes live lookups. SeaManipulationEffects first has the seaManipulation blocks
 * rebuilt from zero, then reads them for floods and unit losses; the satellite block list in them
 * feeds back into visibility. FindArtifact tries FindTreasure first and falls back to a
 * technology. Moving a random draw shifts the later results of the generator.
 */
#include "engine/world/visibility.h"

#include <algorithm>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/research.h"
#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"

namespace {

constexpr int kSatelliteAbilityRow = 52;
constexpr int kWorldViewSatellite = 1;
constexpr int kWorldViewScouted = 2;
constexpr int kManipulationStep = 25;  // plane downing and ship sinking per building
constexpr int kFoodBonusStep = 40;
// One limit for the downing, sinking and food percentages: two weather buildings reach 25 + 25 =
// 50 for planes, while a second food bonus lifts 40 only to 50.
constexpr int kManipulationCap = 50;
constexpr int kFloodChance = 40;
constexpr int kFloodStrength = 25;
constexpr int kArtifactDraw = 6;
constexpr int kArtifactLevelReach = 2;

constexpr const char* kFloodWords[3] = {"minimal damage.", "severe damage!",
                                        "catastrophic amounts of damage!"};

int SeatBit(int seat) { return 1 << seat; }

// IsSeat is tested before player is indexed, so a localHumanPlayer that is no seat gives false.
bool IsLocalHuman(int seat) {
  return seat == localHumanPlayer && IsSeat(seat) &&
         player[seat].controller == CONTROLLER_LOCAL_HUMAN;
}


// NO_UNIT as the type matches a unit of who of whatever type.
bool ListHasUnitOf(const tagTer* t, bool invaders, int who, int type) {
  bool found = false;
  tagTer* ter = const_cast<tagTer*>(t);  // the lists are only read
  ForEachInList(invaders ? InvadersOf(ter) : DefendersOf(ter), [&](const tagArmy* a) {
    if (a->owner == who && (type == NO_UNIT || a->type == type)) found = true;
  });
  return found;
}

// What a viewer's look at a territory reads besides the territory's own fields: whether it
// holds a complete city centre, a spy of a seat among its invaders, an Air Command of a seat in
// either list. LiveSight looks each up when asked.
struct LiveSight {
  bool City(const tagTer* t) const { return FindCompletedBuilding(t, CLASS_CITY_CENTER, 0) >= 0; }
  bool Spy(const tagTer* t, int v) const { return ListHasUnitOf(t, true, v, NO_UNIT); }
  bool AirCommand(const tagTer* t, int v) const {
    return ListHasUnitOf(t, false, v, AIR_COMMAND) || ListHasUnitOf(t, true, v, AIR_COMMAND);
  }
};

// The same answers for every territory record, read once for a pass over the whole map that
// changes none of them (seats' bits by territory).
struct SightTable {
  bool city[NUM_TERRITORY_RECORDS] = {};
  // Bit v of a byte stands for seat v, so a seat number has to stay below 8.
  uint8_t spy[NUM_TERRITORY_RECORDS] = {};
  uint8_t airCommand[NUM_TERRITORY_RECORDS] = {};

  SightTable() {
    // Record 0 is not read and keeps its empty marks, though CalcWhoSeesWhat also asks about it.
    for (int n = 1; n < NUM_TERRITORY_RECORDS; ++n) {
      tagTer* t = &territory[n];
      city[n] = LiveSight{}.City(t);
      const auto note = [](uint8_t& bits, const tagArmy* a) {
        // An owner that is no seat has no bit here and must not reach the shift in SeatBit.
        if (IsSeat(a->owner)) bits = static_cast<uint8_t>(bits | SeatBit(a->owner));
      };
      ForEachInList(InvadersOf(t), [&](const tagArmy* a) {
        note(spy[n], a);
        if (a->type == AIR_COMMAND) note(airCommand[n], a);
      });
      ForEachInList(DefendersOf(t), [&](const tagArmy* a) {
        if (a->type == AIR_COMMAND) note(airCommand[n], a);
      });
    }
  }
  // The index comes from pointer arithmetic, so t must point into the territory array; a copy of a
  // record would give a wrong index.
  bool City(const tagTer* t) const { return city[t - territory]; }
  bool Spy(const tagTer* t, int v) const { return (spy[t - territory] & SeatBit(v)) != 0; }
  bool AirCommand(const tagTer* t, int v) const {
    return (airCommand[t - territory] & SeatBit(v)) != 0;
  }
};

// Level of one viewer v (who itself or an intelligence partner of who).
template <typename Sight>
int ViewerLevel(const tagTer* t, int who, int v, const Sight& sight) {
  int level = sight.City(t) ? ACCESS_CITY : ACCESS_NONE;
  if (t->owner == v || (debugVar2 && IsLocalHuman(v))) {
    // A partner's own land counts only as scouted for who. ACCESS_OWN needs v to be who itself.
    return std::max(level, v == who ? ACCESS_OWN : ACCESS_SCOUTED);
  }
  const SEA_MANIPULATION sm = t->seaManipulation;
  // The technology works only while bit 0 of randomEventFlags is clear and no hostile weather
  // building has put v on this territory's block list. The ability row and the satellite world
  // view below get past both conditions.
  const bool satellite = SeatKnowsTech(v, ORBITAL_SURVEILLANCE_SYSTEMS) &&
                         (randomEventFlags & 1) == 0 && (sm.chSatelliteBlockList & SeatBit(v)) == 0;
  if (satellite || SeatAbility(v, kSatelliteAbilityRow) != 0 ||
      (worldView == kWorldViewSatellite && IsLocalHuman(v))) {
    level = std::max(level, ACCESS_SATELLITE);
  }
  // Returning at once loses nothing, because scouted outranks the city and satellite levels
  // collected so far.
  if (sight.Spy(t, v) || (worldView == kWorldViewScouted && IsLocalHuman(v)) || worldGen) {
    return ACCESS_SCOUTED;
  }
  // One step away, owning the neighbour or having a unit among its invaders is enough. With
  // territories in a row t, n, m, an Air Command of v in m also scouts t, while an ordinary unit
  // there does not.
  const bool scouted = AnyNeighbour(t, [&](const tagTer* n) {
    if (n->owner == v || sight.Spy(n, v)) return true;
    // An Air Command sees two steps: anything adjacent to one of t's neighbours, t included.
    return AnyNeighbour(n, [&](const tagTer* m) { return sight.AirCommand(m, v); });
  });
  return scouted ? std::max(level, ACCESS_SCOUTED) : level;
}

// sharesIntelligence(v, who) answers HasPactType(v, who, ALLIANCE_INTELLIGENCE) for v != who.
template <typename Sight, typename SharesIntelligence>
int AccessLevelWith(const tagTer* t, int who, const Sight& sight,
                    SharesIntelligence sharesIntelligence) {
  if (!IsTerritoryRecord(t) || !IsSeat(who)) return ACCESS_NONE;
  int level = ViewerLevel(t, who, who, sight);
  // Partners are followed for one step only: what a partner learns from its own partners does not
  // reach who. Since v differs from who here, a partner adds at most ACCESS_SCOUTED.
  for (int v = 0; v < NUM_SEATS; ++v) {
    if (v != who && sharesIntelligence(v, who)) {
      level = std::max(level, ViewerLevel(t, who, v, sight));
    }
  }
  return level;
}

// Asks for the pacts at the moment of the call, where CalcWhoSeesWhat uses a matrix filled
// beforehand.
template <typename Sight>
int AccessLevel(const tagTer* t, int who, const Sight& sight) {
  return AccessLevelWith(t, who, sight, [](int v, int w) {
    return HasPactType(v, w, ALLIANCE_INTELLIGENCE) != 0;
  });
}

// The sum is formed as an int and capped before it is narrowed, so it cannot wrap: 40 + 25 gives
// 50.
int8_t AddCapped(int8_t value, int add) {
  return static_cast<int8_t>(std::min(kManipulationCap, value + add));
}

// Whether a unit in t of the seat or of a seat with any pact with it keeps the building's
// effect off t.
bool IsProtected(tagTer* t, int bType, int seat) {
  bool found = false;
  auto check = [&](const tagArmy* a) {
    if (a->owner != seat && !HasAPact(a->owner, seat)) return;
    const int style = StyleOf(a);
    // Flying units hold off a weather building; floating units and the AAV hold off a vortex
    // generator. Other amphibious units give no protection, although SeaManipulationEffects can
    // sink them.
    if (bType == SEA_WCS_BLDG ? style == FLYS : (style == FLOATS || a->type == AAV)) found = true;
  };
  ForEachInList(DefendersOf(t), check);
  ForEachInList(InvadersOf(t), check);
  return found;
}

// The material a shrine's random task yields, -1 for none.
int TreasureMaterial(int task) {
  switch (task) {
    case MINE_IRON: return IRON;
    case MINE_ENDURIUM: return ENDURIUM;
    case BUILD_ELEC: return ELECTRONICS;
    case CREATE_ART: return ART_OBJECTS;
    case GROW_FOOD: return FOOD;
    case MAKE_WOOD: return WOOD;
    case MAKE_ENERGY: return ENERGY;
    case BUILD_PODS: return ANTI_MATTER_PODS;
    case TRADE: return CREDITS;
    case BUILD_STEEL: return STEEL;
    case BUILD_TRIIDIUM: return TRIIDIUM;
    default: return -1;
  }
}

// The result is the bound of the random amount, not the amount itself. Food, wood, steel and
// triidium fall to the default of 200.
int TreasureBound(int material) {
  switch (material) {
    case CREDITS: return 1000;
    case ENERGY:
    case IRON: return 400;
    case ELECTRONICS:
    case ANTI_MATTER_PODS: return 100;
    case ART_OBJECTS: return 25;
    default: return 200;
  }
}

// Where a seat's found materials go: its home territory while it still holds it, else its
// first territory (a fallen home would hand the finds to its conqueror).
tagTer* TreasureStore(int seat) {
  const int home = player[seat].homeTerritory;
  const int last = LastTerritoryNumber();
  if (home >= 1 && home <= last && territory[home].owner == seat) return &territory[home];
  for (int t = 1; t <= last; ++t) {
    if (territory[t].owner == seat && IsRealTerritory(territory[t])) return &territory[t];
  }
  // Null means the seat holds no real territory, so callers must test the result before storing
  // anything.
  return nullptr;
}

}  // namespace

// --- visibility -------------------------------------------------------------------------------

void CalcWhoSeesWhat() {
  // Only what each seat sees is written here: the buildings and units looked at are read once.
  const SightTable sight;
  // Nor does the pass change a pact: who shares intelligence with whom is asked once.
  bool intelligence[NUM_SEATS][NUM_SEATS] = {};
  // Both orders of each pair are asked, since the matrix keeps the argument order of HasPactType:
  // the first index is the viewer, the second the seat that profits.
  for (int v = 0; v < NUM_SEATS; ++v) {
    for (int w = 0; w < NUM_SEATS; ++w) {
      if (v != w) intelligence[v][w] = HasPactType(v, w, ALLIANCE_INTELLIGENCE) != 0;
    }
  }
  const auto sharesIntelligence = [&intelligence](int v, int w) { return intelligence[v][w]; };
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    for (int seat = 0; seat < NUM_SEATS; ++seat) {
      PACKED_SET(territory[t].whoSees, seat,
                 AccessLevelWith(&territory[t], seat, sight, sharesIntelligence));
    }
  }
}

// Computes the level afresh instead of reading whoSees, so it reflects moves and pacts that
// changed after the last CalcWhoSeesWhat.
int TerAccessLevel(const tagTer* t, int who) { return AccessLevel(t, who, LiveSight{}); }

int IsSpyPresent(const tagTer* t, int who) {
  return IsTerritoryRecord(t) && ListHasUnitOf(t, true, who, NO_UNIT) ? 1 : 0;
}

int IsACPresent(const tagTer* t, int who) {
  if (!IsTerritoryRecord(t)) return 0;
  return ListHasUnitOf(t, false, who, AIR_COMMAND) || ListHasUnitOf(t, true, who, AIR_COMMAND);
}

int IsShrineVisible(const tagTer* t) {
  if (!IsTerritoryRecord(t) || FindBuilding(t, CLASS_SHRINE, 0) < 0) return 0;
  // Only the local human's detection bit counts, so the answer can differ between machines and
  // suits display, not shared game rules.
  const bool detected =
      IsSeat(localHumanPlayer) && (t->shrineDetected & SeatBit(localHumanPlayer)) != 0;
  return detected || worldGen || debugVar2 ? 1 : 0;
}

// --- sea manipulation -------------------------------------------------------------------------

void SeaManipulationFlagTerritories(int fUseRandom) {
  const int last = LastTerritoryNumber();
  // All blocks are cleared before the first building is applied. A building also marks its
  // neighbours, so clearing each territory on its own turn would wipe what a lower-numbered
  // neighbour had just added.
  for (int t = 1; t <= last; ++t) std::memset(&territory[t].seaManipulation, 0, sizeof(SEA_MANIPULATION));
  for (int t = 1; t <= last; ++t) {
    tagTer* ter = &territory[t];
    const int owner = ter->owner;
    if (!IsSeat(owner)) continue;
    for (int where = 0; where < SETTLEMENT_TILES; ++where) {
      const tagBuilding* b = BuildingAt(ter, where);
      // Only finished buildings that are switched on take part.
      if (b == nullptr || b->laborToComplete >= 1 || (b->flags & BLDG_FLAG_ON) == 0 ||
          b->buildingClass != CLASS_SEA_MANIPULATION) {
        continue;
      }
      const int type = b->type;
      DoFlagSeaManip(ter, type, owner, fUseRandom);
      // The building's own territory and each neighbour get the full effect, and several buildings
      // in one settlement add up.
      ForEachNeighbour(ter, [&](tagTer* n) { DoFlagSeaManip(n, type, owner, fUseRandom); });
    }
  }
}

void DoFlagSeaManip(tagTer* pTerr, int bType, int iPlayerNum, int fUseRandom) {
  KASSERT(bType == SEA_TVG_BLDG || bType == SEA_WCS_BLDG);
  if (!IsTerritoryRecord(pTerr) || !IsSeat(iPlayerNum)) return;
  const bool protectedHere = IsProtected(pTerr, bType, iPlayerNum);
  // The changes go on top of what earlier buildings left, in a copy that is written back at the
  // end.
  SEA_MANIPULATION sm = pTerr->seaManipulation;
  if (bType == SEA_WCS_BLDG) {
    // Protection holds off the downing chance and the source mark; the food bonus and the
    // satellite block below do not depend on it.
    if (!protectedHere) {
      sm.chPlaneDownPercent = AddCapped(sm.chPlaneDownPercent, kManipulationStep);
      sm.chManipulationSource = static_cast<uint8_t>(sm.chManipulationSource | SeatBit(iPlayerNum));
    }
    const int owner = pTerr->owner;
    const bool friendly = IsSeat(owner) && (owner == iPlayerNum || HasAPact(owner, iPlayerNum));
    if (!friendly) {
      // The draw stands last, so it is made only for land and only when fUseRandom is set. Testing
      // it earlier would use up extra random numbers. Each further hostile building draws again,
      // even if the flood mark is already set.
      if (fUseRandom && !IsSeaTerritory(*pTerr) && MyRandom(100) < kFloodChance) sm.fFloodHere = 1;
    } else {
      sm.chFoodBonusPercent = AddCapped(sm.chFoodBonusPercent, kFoodBonusStep);
      for (int q = 0; q < NUM_SEATS; ++q) {
        // Seats without a pact with the building's owner lose their satellite view here. The
        // territory's owner cannot be among them, as this branch requires it to be that seat or to
        // have a pact with it.
        if (q != iPlayerNum && !HasAPact(q, iPlayerNum)) {
          sm.chSatelliteBlockList = static_cast<uint8_t>(sm.chSatelliteBlockList | SeatBit(q));
        }
      }
    }
  } else if (IsSeaTerritory(*pTerr) && !protectedHere) {
    sm.chShipSinkPercent = AddCapped(sm.chShipSinkPercent, kManipulationStep);
    sm.chManipulationSource = static_cast<uint8_t>(sm.chManipulationSource | SeatBit(iPlayerNum));
  }
  pTerr->seaManipulation = sm;
}

void SeaManipulationEffects() {
  // Must come first: both the floods and the unit losses below read the marks it sets.
  SeaManipulationFlagTerritories(1);
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    tagTer* ter = &territory[t];
    const int owner = ter->owner;
    if (ter->seaManipulation.fFloodHere == 0 || !IsSeat(owner)) continue;
    const int s = DamageSettlement(ter, kFloodStrength);
    const uint8_t sources = ter->seaManipulation.chManipulationSource;
    for (int q = 0; q < NUM_SEATS; ++q) {
      if ((sources & SeatBit(q)) == 0) continue;
      // The damage s picks the wording in steps of three: 0 to 2 is minimal, 3 to 5 severe, 6 to 8
      // catastrophic. A larger s would read past kFloodWords.
      LogEvent(q, E_CAUSED_FLOOD, SeatRaceArg(owner), TerArg(ter), TextArg(kFloodWords[s / 3]),
               owner);
      LogEvent(owner, E_FLOOD, TerArg(ter), SeatRaceArg(q), TextArg(SZ_QUAKE_DAMAGE[s]), q);
    }
  }
  // One draw for each unit under threat, by ascending identifier; a unit that went down with
  // its carrier is passed over.
  int order[ARMY_POOL_SIZE];
  uint16_t ids[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  // The identifiers are saved before the first unit is lost, because a pool slot alone does not
  // tell whether it still holds the same unit.
  for (int i = 0; i < count; ++i) ids[i] = armies[order[i]].globalID;
  for (int i = 0; i < count; ++i) {
    tagArmy* a = &armies[order[i]];
    if (!UnitSnap{a, ids[i]}.Alive()) continue;
    const tagTer* ter = ResolveTerritory(a->curTerritory);
    if (ter == nullptr || !IsUnitType(a->type)) continue;
    const SEA_MANIPULATION sm = ter->seaManipulation;
    const int style = StyleOf(a);
    int chance = 0;
    // Submarines are exempt from sinking. A unit has one style, so at most one of these two
    // percentages applies.
    if ((style == FLOATS || style == AMPHIB) && a->type != SUBMARINE) chance = sm.chShipSinkPercent;
    if (style == FLYS) chance = sm.chPlaneDownPercent;
    // A zero chance makes no draw. With two vortex generators in reach the chance is 50, so draws
    // 0 to 49 sink the ship. The call deletes the unit, so it must not be used afterwards.
    if (chance != 0 && MyRandom(100) < chance) SeaManipulationEvents(a);
  }
}

void SeaManipulationEvents(tagArmy* army) {
  army = LiveUnit(army);
  if (army == nullptr) return;
  tagTer* t = ResolveTerritory(army->curTerritory);
  const int owner = army->owner;
  const char* word = StyleOf(army) == FLYS ? "downed" : "sunk";
  char name[ARMY_NAME_SIZE];
  std::memcpy(name, army->name, sizeof name);
  // The forced terminator ends the text even if the name fills its whole field.
  name[ARMY_NAME_SIZE - 1] = '\0';
  // Without a territory there are no sources, so the loop never passes a null t to TerArg; the
  // unit is deleted all the same.
  const uint8_t sources = t != nullptr ? t->seaManipulation.chManipulationSource : 0;
  for (int q = 0; q < NUM_SEATS; ++q) {
    if ((sources & SeatBit(q)) == 0) continue;
    // A seat's own building can be among the sources. It then gets one report instead of the pair
    // sent to source and owner.
    if (q == owner) {
      LogEvent(q, E_SUNK_OWN_SHIP, TerArg(t), TextArg(word), TextArg(name));
      continue;
    }
    const EVENT_LIST toSource = HasAPact(q, owner) ? E_SINK_SHIP_FRIEND : E_SINK_SHIP_FOE;
    LogEventEx(q, toSource, TerArg(t), TextArg(word), TextArg(name), SeatRaceArg(owner), owner, 0);
    LogEventEx(owner, E_SHIP_SUNK, TextArg(name), TextArg(word), TerArg(t), SeatRaceArg(q), q, 0);
  }
  DeleteUnit(army);
}

// --- discoveries ------------------------------------------------------------------------------

int FindTreasure(tagTer* t, int pNum) {
  if (!IsTerritoryRecord(t) || !IsSeat(pNum)) return 0;
  int material = -1;
  // The search ends at the first shrine whose task yields a material; a shrine with another task
  // is passed over and the next tile is tried.
  for (int where = 0; where < SETTLEMENT_TILES && material < 0; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b == nullptr || (b->type != HIDDEN_SHRINE && b->type != SEA_SHRINE)) continue;
    material = TreasureMaterial(ShrineRandomTaskValue(b, 1));
  }
  if (material < 0) return 0;
  const int amount = MyRandom(TreasureBound(material));
  if (material == CREDITS) {
    // Credits belong to the seat, not to a territory. The sum is taken in 64 bits, so it stops at
    // INT32_MAX instead of overflowing.
    const int64_t credits = int64_t{PACKED_GET(player[pNum].materials, CREDITS)} + amount;
    PACKED_SET(player[pNum].materials, CREDITS, std::min<int64_t>(credits, INT32_MAX));
  } else if (tagTer* store = TreasureStore(pNum); store != nullptr) {
    const int have = PACKED_GET(store->materials, material);
    // A stock 30 below the limit takes only 30 of a find of 50. The outer max keeps a stock that
    // is already above the limit from being cut down.
    PACKED_SET(store->materials, material,
               std::max(have, std::min(have + amount, MAX_MATERIAL_STOCK)));
  }
  LogEvent(pNum, E_TREASURE, TerArg(t), amount, TextArg(SZ_RESOURCE_NAMES[material]));
  t->flags &= ~TER_FLAG_TREASURE;
  return 1;
}

int FindArtifact(tagTer* t, int pNum) {
  if (!IsTerritoryRecord(t) || !IsSeat(pNum)) return 0;
  // Drawn before the treasure is tried, so this draw is used up even when a treasure is found.
  // Values run from 1 to 6.
  const int k = MyRandom(kArtifactDraw) + 1;
  if (FindTreasure(t, pNum)) return 1;
  // The k-th technology the seat does not know, and the level of the last one it knows before.
  int chosen = NO_TECH;
  int knownLevel = 0;
  int unknown = 0;
  // If the seat knows technologies 1, 2 and 4 and k is 2, the unknown ones met are 3 and 5: 5 is
  // chosen and knownLevel is the level of 4.
  for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
    if (SeatKnowsTech(pNum, tech)) {
      knownLevel = technology[tech].level;
      continue;
    }
    if (++unknown == k) {
      chosen = tech;
      break;
    }
  }
  // With fewer than k unknown technologies nothing is given, and the treasure flag stays set.
  if (chosen == NO_TECH) return 0;
  if (technology[chosen].level > knownLevel + kArtifactLevelReach) {
    // Too far ahead: back to the nearest one the seat could make sense of.
    const int found = chosen;
    chosen = NO_TECH;
    // With a known level of 3, a choice of level 6 exceeds 3 + 2, so the search runs down the
    // numbers to the first unknown technology of level 5 or less.
    for (int tech = found - 1; tech >= 1; --tech) {
      if (!SeatKnowsTech(pNum, tech) && technology[tech].level <= knownLevel + kArtifactLevelReach) {
        chosen = tech;
        break;
      }
    }
    if (chosen == NO_TECH) return 0;
  }
  TECH* tech = &technology[chosen];
  LogEvent(pNum, E_ARTIFACT, TerArg(t), TextArg(tech->name), chosen);
  DiscoverTech(pNum, tech);
  // Technology partners of the finder receive it as well; this loop does not go on to the
  // partners' own partners.
  for (int q = 0; q < NUM_SEATS; ++q) {
    if (q == pNum || !HasPactType(q, pNum, ALLIANCE_TECHNOLOGY)) continue;
    LogEvent(q, E_ALLIANCE_TECH, TextArg(tech->name), pNum);
    DiscoverTech(q, tech);
  }
  t->flags &= ~TER_FLAG_TREASURE;
  return 1;
}
