/*
 * Runs the random events of a turn and the scandals that follow Skirineen deals.
 * CreateRandomEvents first judges the logged deals, then may start one new event, then passes each
 * occupied slot of randomEvent to the handler its type indexes. A handler either frees its slot
 * with EndEvent or leaves it occupied, its timer holding the progress until the next run. The
 * chances are drawn from the synchronised generator, so the number and order of MyRandom calls
 * must stay the same on every machine of a network game.
 */
#include "engine/game/random_events.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/game/debug_aids.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/globals.h"
#include "engine/world/bonuses.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "screens/event_log.h"
#include "platform/state_reset.h"

namespace {

constexpr int kHitLabor = 50;
constexpr int kDamagedWorkers = 4;  // what a building under repair still takes

constexpr int kFirstEventTurn = 9;
constexpr int kFirstPlagueTurn = 26;
constexpr int kQuakeDamage = 40;
constexpr int kFloodDamage = 25;
constexpr int kPlagueSurvivors = 50;  // a colony this small is spared
constexpr int kHospitalFlags = BLDG_FLAG_PAID | BLDG_FLAG_ON;
constexpr int kSatelliteOutage = 0x1;  // bit of randomEventFlags

bool IsEventType(int type) { return type >= RND_PLAGUE && type <= RND_NATIVE_JOIN; }

intptr_t Arg(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Territories 1..numTerritories that exist on this planet.
bool IsPlanetTerritory(int number) {
  return number >= 1 && number <= LastTerritoryNumber() && IsRealTerritory(territory[number]);
}

// The slot's territory; a reference that names no territory of the planet (a damaged saved
// game can hold one) counts as none.
tagTer* SlotTerritory(const RND_EVENT& ev) {
  const TerRef ref = ev.t;
  const int number = TerRefNumber(ref);
  return IsPlanetTerritory(number) ? &territory[number] : nullptr;
}

// The result can be sea or unowned land, so each handler tests what it needs.
tagTer* RandomTerritory() {
  const int number = MyRandom(world.numTerritories) + 1;
  return number < NUM_TERRITORY_RECORDS ? &territory[number] : nullptr;
}

// Draws only when the slot names no territory.
tagTer* SlotOrRandomTerritory(const RND_EVENT& ev) {
  tagTer* t = SlotTerritory(ev);
  return t != nullptr ? t : RandomTerritory();
}

// Events go to the territory's owner; nobody hears of what befalls an unowned one.
int Owner(const tagTer* t) { return IsSeat(t->owner) ? t->owner : -1; }

void Report(const tagTer* t, EVENT_LIST event, intptr_t a, intptr_t b = 0, intptr_t c = 0) {
  const int owner = Owner(t);
  if (owner >= 0) LogEvent(owner, event, a, b, c);
}

void SetFlag(tagTer* t, int32_t flag, bool on) {
  const int32_t flags = t->flags;
  t->flags = on ? (flags | flag) : (flags & ~flag);
}

// morale lowered by loss, never below 0 (the field is a signed byte).
void LowerMorale(tagTer* t, int loss) {
  const int morale = t->morale;
  t->morale = static_cast<int8_t>(std::max(0, morale - loss));
}

// Asks the slots as well as the flag's owner would: a plague passed to a territory with a hospital
// has a slot but no TER_FLAG_PLAGUE.
bool PlagueNamesTerritory(const tagTer* t) {
  const TerRef ref = TerRefOf(t);
  for (const RND_EVENT& ev : randomEvent) {
    const TerRef named = ev.t;
    if (ev.type == RND_PLAGUE && named == ref) return true;
  }
  return false;
}

// The plague of t reaches its first neighbour that has not got one already.
void SpreadPlague(tagTer* t, int timer) {
  // Draws are 0..99, so the plague tries to spread 76 times in 100.
  if (MyRandom(100) > 75) return;
  const int from = TerRefNumber(TerRefOf(t));
  for (int u = 1; u <= LastTerritoryNumber(); ++u) {
    if (u == from || !IsConnected(*t, u)) continue;
    tagTer* n = &territory[u];
    if (PlagueNamesTerritory(n) || !IsRealTerritory(*n) || (n->flags & TER_FLAG_PLAGUE) != 0 ||
        n->owner != t->owner || n->population <= kPlagueSurvivors) {
      continue;
    }
    // With every slot taken the plague goes no further: a flag without a slot would never clear.
    if (StartCustomEvent(RND_PLAGUE, n, -(timer + 1)) == 0) return;
    // With a hospital the neighbour gets the slot but neither flag nor report; Plague ends it when
    // the slot is served.
    if (cntHospitals(n) == 0) {
      SetFlag(n, TER_FLAG_PLAGUE, true);
      Report(n, E_PLAGUE_MORE, Arg(t), Arg(n));
    }
    return;
  }
}

// The flood's target without a territory of its own: the first territory from a random start
// upwards that borders the sea, or null.
tagTer* CoastalFrom(int start) {
  const int n = LastTerritoryNumber();
  for (int i = 0; i < n - 1; ++i) {
    // Wraps within 1..n: with n = 10 and start = 9 the search visits 9, 10, 1, 2 and so on.
    const int u = (start - 1 + i) % n + 1;
    if (TerritoryTouchesTerrain(&territory[u], TERRAIN_SEA)) return &territory[u];
  }
  return nullptr;
}

void Bonus(RND_EVENT* ev, bool found) {
  tagTer* t = SlotOrRandomTerritory(*ev);
  if (t != nullptr && t->population > 0) {
    // One index picks both the bonus and its name, so whichBonus and SZ_RESOURCE_BONUS must keep
    // the same order.
    const int k = MyRandom(5);
    const int done = found ? AddBonus(t, whichBonus[k]) : RemoveBonus(t, whichBonus[k]);
    if (done) Report(t, found ? E_NEW_BONUS : E_BONUS_GONE, Arg(SZ_RESOURCE_BONUS[k]), Arg(t));
  }
  EndEvent(ev);
}

}  // namespace

// Seat 0 is a real seat, so a free entry is marked by whoDid -1 and the table cannot simply start
// as zeros.
constinit SkirLogTable skirLog = [] {
  SkirLogTable table{};
  for (auto& log : table) log.fill(SKIR_LOG{-1, 0, 0, 0});
  return table;
}();

// CreateScandals picks a backlash row by the kind of deal and a badEffect row by the resulting
// scandal level.
const EVENT_BACKLASH backlash[SKIR_DEAL_KINDS] = {{15, 1}, {30, 1}, {40, 2}, {50, 2}};
const PENALTY badEffect[SCANDAL_LEVELS] = {
    {0, 0, 0}, {20, 0, 5}, {30, 10, 10}, {50, 25, 20}, {80, 50, 50},
};

// Indexed by event type, so the order must follow the RND_ values; the dispatch loop skips type 0,
// a free slot.
const RandomEventHandler handlers[RANDOM_EVENT_TYPES] = {
    NoEvent, Plague, Earthquake, CropPlague, NoSatellite, NoBonus, Flood, HappyCol, NewBonus,
    NativeJoin,
};

// Sends workers to housing, last task slot first, until at most kDamagedWorkers remain. It gives
// up as soon as a move fails or leaves the total no lower, since the inner loop would otherwise
// never end.
void CutToRepairCrew(tagTer* t, tagBuilding* b) {
  for (int slot = BUILDING_TASK_SLOTS - 1; slot >= 0; --slot) {
    while (TotalLabor(b) > kDamagedWorkers && PACKED_GET(b->laborEachTask, slot) > 0) {
      const int before = TotalLabor(b);
      // A building that houses people itself may take its own worker back: that is no move.
      if (!MoveLaborToHousingNoNet(t, b, slot) || TotalLabor(b) >= before) return;
    }
  }
}

void CreateRandomEvents() {
  WaitSync("CreateRandomEvents1");
  CreateScandals();
  // Only slot 0 is tested: an event still running there holds back new ones, while events in other
  // slots do not.
  if (gameTurn >= kFirstEventTurn && eventsOn != 0 && randomEvent[0].type == 0) {
    // Draws are 0..99, so this test always passes, but the draw still advances the synchronised
    // sequence and cannot be dropped on one machine alone.
    if (MyRandom(100) < 100) {
      const int type = MyRandom(9) + 1;
      StartEvent(type);
    }
  }
  // Slots started by other rules (carried plagues, poisoned crops) are served whether or not
  // new events are drawn. A type no handler knows (a damaged saved game) frees its slot.
  for (RND_EVENT& ev : randomEvent) {
    const int type = ev.type;
    if (type == 0) continue;
    if (type < 0 || type >= RANDOM_EVENT_TYPES) {
      EndEvent(&ev);
      continue;
    }
    handlers[type](&ev);
  }
  WaitSync("CreateRandomEvents2");
}

void NoEvent(RND_EVENT* ev) { EndEvent(ev); }

// The timer tells the stage: 0 is a plague not yet placed, below 0 one just handed on by
// SpreadPlague, above 0 one that is running. Only a plague that was already running may spread, so
// it cannot race through several territories in a single pass over the slots.
void Plague(RND_EVENT* ev) {
  bool spreads = true;
  tagTer* t = SlotTerritory(*ev);
  // SpreadPlague stores -(timer + 1): a source at 4 hands on -5, which becomes 5 here and 4 after
  // the countdown, so both plagues run in step.
  if (ev->timer < 0) {
    // A saved game may hold any timer; the most negative one has no positive counterpart.
    ev->timer = static_cast<int32_t>(
        std::min<int64_t>(-static_cast<int64_t>(ev->timer), std::numeric_limits<int32_t>::max()));
    spreads = false;
  } else if (ev->timer == 0) {
    // A plague waiting in slot 0 also keeps CreateRandomEvents from drawing new events until that
    // turn.
    if (gameTurn < kFirstPlagueTurn) return;  // waits in its slot
    t = RandomTerritory();
    // An unsuitable pick ends the event; there is no second try.
    if (t == nullptr || Owner(t) < 0 || IsSeaTerritory(*t) || t->population <= kPlagueSurvivors ||
        cntHospitals(t) > 0) {
      EndEvent(ev);
      return;
    }
    ev->t = TerRefOf(t);
    // Gives 5..9, and the countdown below already takes one off this turn: a draw of 5 strikes at
    // 4, 3, 2 and 1, then ends at 0.
    ev->timer = MyRandom(5) + 5;
    spreads = false;
  }
  if (t == nullptr) {  // a running plague that names no territory has nowhere to strike
    EndEvent(ev);
    return;
  }
  ev->timer = ev->timer - 1;
  const int timer = ev->timer;
  if (t->population < kPlagueSurvivors || timer == 0 || cntHospitals(t) > 0) {
    SetFlag(t, TER_FLAG_PLAGUE, false);
    Report(t, E_PLAGUE_DONE, Arg(t));
    EndEvent(ev);
    return;
  }
  // Rounds down: 50 people lose 12, and the remaining 38 are few enough to end the plague next
  // time.
  const int deaths = t->population / 4;
  t->population = static_cast<int16_t>(t->population - deaths);
  SetFlag(t, TER_FLAG_PLAGUE, true);
  VerifyLaborUnits(t);
  if (Owner(t) >= 0) {
    LogEventEx(t->owner, E_PLAGUE, Arg(t), deaths, timer, 0, TerRefNumber(TerRefOf(t)), 0);
  }
  if (spreads) SpreadPlague(t, timer);
}

void Earthquake(RND_EVENT* ev) {
  tagTer* t = SlotOrRandomTerritory(*ev);
  if (t != nullptr && t->population > 0) {
    // The level indexes the damage texts; level 0, nothing hit, is reported too.
    const int level = DamageSettlement(t, kQuakeDamage);
    Report(t, E_QUAKE, Arg(t), Arg(SZ_QUAKE_DAMAGE[level]));
  }
  EndEvent(ev);
}

void Flood(RND_EVENT* ev) {
  // Drawn even when the slot names a territory, so the sequence advances the same way for both
  // kinds of flood.
  const int start = MyRandom(world.numTerritories) + 1;
  tagTer* t = SlotTerritory(*ev);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  if (t == nullptr) t = CoastalFrom(std::clamp(start, 1, std::max(1, LastTerritoryNumber())));
  if (t == nullptr) return;  // no coast on the planet now: the flood waits
  if (t->population > 0) {
    const int level = DamageSettlement(t, kFloodDamage);
    Report(t, E_RND_FLOOD, Arg(t), Arg(SZ_QUAKE_DAMAGE[level]));
  }
  EndEvent(ev);
}

void CropPlague(RND_EVENT* ev) {
  tagTer* t = SlotOrRandomTerritory(*ev);
  if (t != nullptr && Owner(t) >= 0 && !IsSeaTerritory(*t)) {
    const int food = PACKED_GET(t->materials, FOOD);
    if (food > 0) {
      // Rounds down: 7 food loses 3, while 1 food loses nothing yet is still reported and flagged.
      const int loss = food / 2;
      PACKED_SET(t->materials, FOOD, food - loss);
      Report(t, E_CROP_PLAGUE, Arg(t), loss);
      SetFlag(t, TER_FLAG_CROP_PLAGUE, true);
      VerifyLaborUnits(t);
    }
  }
  EndEvent(ev);
}

void NoSatellite(RND_EVENT* ev) {
  if (ev->timer == 0) {
    // The newcomer frees its own slot but leaves the bit set, because the outage already running
    // will clear it.
    if ((randomEventFlags & kSatelliteOutage) != 0) {  // one outage at a time
      EndEvent(ev);
      return;
    }
    // This run lowers 2 to 1 and sets the bit; the next finds 1 and restores the satellites.
    ev->timer = 2;
  }
  // A timer below 0 (only a damaged saved game holds one) ends the outage like a spent one.
  if (ev->timer > 1) {
    ev->timer = ev->timer - 1;
    randomEventFlags = randomEventFlags | kSatelliteOutage;
    CalcWhoSeesWhat();
    for (int seat = 0; seat < NUM_SEATS; ++seat) LogEvent(seat, E_NO_SATELLITE);
    return;
  }
  randomEventFlags = randomEventFlags & ~kSatelliteOutage;
  CalcWhoSeesWhat();
  EndEvent(ev);
}

void NewBonus(RND_EVENT* ev) { Bonus(ev, true); }
void NoBonus(RND_EVENT* ev) { Bonus(ev, false); }

void HappyCol(RND_EVENT* ev) {
  tagTer* t = SlotOrRandomTerritory(*ev);
  if (t != nullptr && Owner(t) >= 0 && t->population > 0 && t->morale >= 90) {
    // A tenth of the population, but at least 50: 300 people give 50 credits, 1200 give 120.
    const int credits = std::max(50, t->population / 10);
    PLAYER& owner = player[t->owner];
    PACKED_SET(owner.materials, CREDITS, PACKED_GET(owner.materials, CREDITS) + credits);
    t->morale = 100;
    VerifyLaborUnits(t);
    Report(t, E_HAPPY_COL, Arg(t), credits);
  }
  EndEvent(ev);
}

void NativeJoin(RND_EVENT* ev) {
  // Under other victory types the slot is freed without a draw.
  if (gameVictoryType == ALTAR_STRIFE) {
    tagTer* t = SlotOrRandomTerritory(*ev);
    if (t != nullptr && t->population > 0) {
      const int limit = MaxPop(t);
      const int morale = t->morale;
      if (limit > t->population && morale > 80) {
        const int n = MyRandom(10) + 1;
        // Capped by the room left: n = 4 at morale 90 offers 360 people, but with room for 250
        // only 250 join.
        const int newcomers = std::min(n * morale, limit - t->population);
        t->population = static_cast<int16_t>(t->population + newcomers);
        VerifyLaborUnits(t);
        Report(t, E_NATIVE_JOIN, newcomers, Arg(t));
      }
    }
  }
  EndEvent(ev);
}

// Counts hospitals that are finished and have both the paid and the on flag. One damaged by
// DamageSettlement has work left again, so it stops protecting against plague until repaired.
int cntHospitals(const tagTer* t) {
  int n = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && b->type == HOSPITAL && (b->flags & kHospitalFlags) == kHospitalFlags &&
        b->laborToComplete == 0) {
      ++n;
    }
  }
  return n;
}

void ClearSkirLog() {
  for (auto& log : skirLog) log.fill(SKIR_LOG{-1, 0, 0, 0});
}

// Logs one entry per seat, place and kind of deal; a repeat before the log is cleared is dropped,
// its amount included. An invalid seat or kind is ignored, and a full row loses the deal with only
// a debug message.
void AddSkirLog(int who, int where, int what, int amount) {
  if (!IsSeat(who) || what < 0 || what >= SKIR_DEAL_KINDS) return;
  for (SKIR_LOG& e : skirLog[who]) {
    if (e.whoDid != -1 && e.whereDid == where && e.whatDid == what) return;
  }
  for (SKIR_LOG& e : skirLog[who]) {
    if (e.whoDid != -1) continue;
    e = SKIR_LOG{static_cast<int16_t>(who), static_cast<int16_t>(where),
                 static_cast<int16_t>(what), static_cast<int16_t>(std::clamp(amount, 0, 32767))};
    return;
  }
  DebugMessage("Not enough room to Log skirineen event.");
}

// Judges every logged deal once, then empties the log. The plot is reported to the seat that made
// the deal, but a riot to the owner of the territory, who may be someone else.
void CreateScandals() {
  for (int p = 0; p < NUM_SEATS; ++p) {
    for (const SKIR_LOG& e : skirLog[p]) {
      if (e.whoDid == -1) continue;
      const int kind = std::clamp<int>(e.whatDid, 0, SKIR_DEAL_KINDS - 1);
      // Multiplies before dividing to keep precision: chanceCaught 30 with ability 150 and amount
      // 200 gives 45 + 10 = 55, caught on draws 0..54.
      const int chance = backlash[kind].chanceCaught *
                             SeatAbility(p, SCANDAL_ABILITY_ROW) / 100 +
                         e.amount / 20;
      const int where = e.whereDid;
      if (where < 1 || where > LastTerritoryNumber()) continue;
      if (chance <= MyRandom(100)) continue;
      tagTer* t = &territory[where];
      // The level is worked out for this deal alone; scandalLevel is not written here, so deals in
      // the same log do not add up through it.
      const int level = std::clamp(player[p].scandalLevel + backlash[kind].howBad, 0,
                                   SCANDAL_LEVELS - 1);
      const PENALTY& penalty = badEffect[level];
      // A penalty of 20 costs 20..39 morale; a penalty of 0 costs nothing and makes no draw.
      const int lossDraw = MyRandom(penalty.localPenalty);
      LowerMorale(t, lossDraw + penalty.localPenalty);
      LogEvent(p, E_SKIRINEEN_PLOT, Arg(t));
      if (MyRandom(100) < penalty.riotChance) {
        // Adding 3 keeps the modulus above 0 in an empty territory; 100 people give 0..25 rioters.
        const int rioters = MyRandom(t->population + 3) / 4;
        Report(t, E_RIOT, Arg(t), rioters);
        DoRiot(t, rioters);
      }
      if (penalty.globalPenalty != 0) {
        for (int u = 1; u <= LastTerritoryNumber(); ++u) {
          tagTer* other = &territory[u];
          if (u == where || other->owner != p) continue;
          const int draw = MyRandom(penalty.globalPenalty);
          LowerMorale(other, draw + penalty.globalPenalty);
          VerifyLaborUnits(other);
        }
      }
      VerifyLaborUnits(t);
    }
  }
  ClearSkirLog();
}

int StartEvent(int type) { return StartCustomEvent(type, nullptr, 0); }

// Takes the first free slot; returns 0 when none is free or the type is no event. The handler
// gives the timer its meaning.
int StartCustomEvent(int type, tagTer* t, int timer) {
  if (!IsEventType(type)) return 0;
  for (RND_EVENT& ev : randomEvent) {
    if (ev.type != 0) continue;
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    ev.t = TerRefOf(t);
    ev.timer = timer;
    return 1;
  }
  return 0;
}

// Zeroing sets the type to 0, which is what marks the slot free.
void EndEvent(RND_EVENT* ev) {
  if (ev != nullptr) std::memset(ev, 0, sizeof *ev);
}

// Hits the buildings of an owned territory at random and returns a damage level from 0 to
// DAMAGE_LEVELS - 1; an unowned one is left untouched and gives 0.
int DamageSettlement(tagTer* pTerritory, int iDamagePercent) {
  PLAYER* owner = OwnerOf(pTerritory);
  if (!IsTerritoryRecord(pTerritory) || owner == nullptr) return 0;
  int64_t totalWork = 0;
  int64_t damage = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(pTerritory, where);
    if (b == nullptr) continue;
    COST cost;
    GetBuildingCost(owner, b->type, pTerritory->baseTerrain, &cost);
    const int full = cost.labor;
    // Counts the work done before any hit, the base for the damage share below.
    totalWork += std::max(0, full - b->laborToComplete);
    while (b->laborToComplete < full) {
      // Hits repeat until one misses: at 40 percent a finished building is hit with chance 40 in
      // 100, and twice or more, if its cost allows, with 16 in 100.
      if (MyRandom(100) >= iDamagePercent) break;
      const bool wasFinished = b->laborToComplete == 0;
      const int before = b->laborToComplete;
      b->laborToComplete = static_cast<int16_t>(std::min(before + kHitLabor, full));
      damage += b->laborToComplete - before;
      // Only the hit that breaks a finished building cuts its crew and refreshes its tasks; later
      // hits just add work.
      if (wasFinished) {
        CutToRepairCrew(pTerritory, b);
        GetBuildingTasks(owner, b);
      }
    }
  }
  int level = 0;
  if (damage > 0 && totalWork > 0) {
    // One level for each started 20 percent: 60 lost of 200 is 30 percent, 30 / 20 + 1 = 2.
    level = static_cast<int>(std::min<int64_t>(damage * 100 / totalWork / 20 + 1, DAMAGE_LEVELS - 1));
  }
  VerifyLaborUnits(pTerritory);
  return level;
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  ClearSkirLog();
});
