/*
 * Binds computer seats to the persona table and plays their turns on the game master.
 * PlayComputerTurnPhase loops over RunComputerTurns, which replays the waiting events, then for
 * each unfinished computer seat links its territories into tLoop, runs the world analysis and
 * calls the persona's President, here Quor. Quor walks a fixed list of steps, some coded here
 * (priorities, taxes, razing, building switches) and the rest reached through quorStepHooks. The
 * steps share the ring and its length, which RingOf relinks when they belong to another seat or
 * turn. Set-up runs the other way: ResetAllAIs clears the seats' memories first, then InitAIData
 * fills each seat's block and calls its InitAI.
 */
#include "ai/computer_player.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/computer_events.h"
#include "ai/economy_ministers.h"
#include "ai/facilities.h"
#include "ai/feelings.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "ai/task_forces.h"
#include "ai/trade.h"
#include "ai/war_ministers.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "commands/player_commands.h"
#include "commands/turn_commands.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/save/saving.h"
#include "engine/state/computer_persona.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "platform/state_reset.h"

// --- handler tables ------------------------------------------------------------------------------

namespace {

// Rows 4 x department + pass, then the empty default.
constexpr MinisterPassHandler kPassHandlers[DEFAULT_MINISTER_ROW + 1] = {
    DefenseMinisterPass1,    DefenseMinisterPass2,    DefenseMinisterPass3,
    DefenseMinisterPass4,    WarMinisterPass1,        WarMinisterPass2,
    WarMinisterPass3,        WarMinisterPass4,        GovernmentMinisterPass1,
    GovernmentMinisterPass2, GovernmentMinisterPass3, GovernmentMinisterPass4,
    EconomicMinisterPass1,   EconomicMinisterPass2,   EconomicMinisterPass3,
    EconomicMinisterPass4,   TechMinisterPass1,       TechMinisterPass2,
    TechMinisterPass3,       TechMinisterPass4,       LaborMinisterPass1,
    LaborMinisterPass2,      LaborMinisterPass3,      LaborMinisterPass4,
    DefaultMinister,
};

// Department 3, pass 2 gives row 3 * 4 + 2 = 14, which is EconomicMinisterPass3 in kPassHandlers.
// Nothing is range-checked here, so both arguments must already be valid, and the row order of
// kPassHandlers must follow the department numbers.
constexpr MinisterPassHandlerIndex PassRow(int department, int pass) {
  return MinisterPassHandlerIndex{static_cast<uint32_t>(department * 4 + pass)};
}

constexpr ROM_MINISTER RomRow(int which) {
  return ROM_MINISTER{which, {PassRow(which, PASS1), PassRow(which, PASS2), PassRow(which, PASS3),
                              PassRow(which, PASS4)}};
}

}  // namespace

namespace {

// The handler that field of the persona row names; null for a row past the table.
template <auto Field>
auto PersonaHandler(uint32_t row) -> std::remove_reference_t<decltype(computerAI[0].*Field)> {
  // The row is unsigned, so a negative number converted to it becomes huge and fails this same
  // single test.
  return row < COMPUTER_AI_ROWS ? computerAI[row].*Field : nullptr;
}

}  // namespace

AiPlayerHandler ResolveInitAI(AiPlayerHandlerIndex index) {
  return PersonaHandler<&ENEMY_AI_STATIC::InitAI>(index.value);
}
AiPlayerHandler ResolvePresident(AiPlayerHandlerIndex index) {
  return PersonaHandler<&ENEMY_AI_STATIC::President>(index.value);
}
AiChatHandler ResolveGetChat(AiChatHandlerIndex index) {
  return PersonaHandler<&ENEMY_AI_STATIC::GetChat>(index.value);
}
AiCustomHandler ResolveGetCustom(AiCustomHandlerIndex index) {
  return PersonaHandler<&ENEMY_AI_STATIC::GetCustom>(index.value);
}
AiEventHandler ResolveGetEvent(AiEventHandlerIndex index) {
  return PersonaHandler<&ENEMY_AI_STATIC::GetEvent>(index.value);
}
MinisterPassHandler ResolveMinisterPass(MinisterPassHandlerIndex index) {
  // The bound is inclusive because the table has one entry more than the ministers' passes: row 24
  // is the empty default, row 25 is the first that resolves to null.
  return index.value <= DEFAULT_MINISTER_ROW ? kPassHandlers[index.value] : nullptr;
}

// --- tables --------------------------------------------------------------------------------------

const ENEMY_AI_STATIC computerAI[COMPUTER_AI_ROWS] = {
    {"Quorvel", QuorInit, Quor, DefaultChatHandlers, DefaultCustomHandlers, AIEventHandler},
};

const ENEMY_AI_STATIC* ComputerAIRow(int controller) {
  // The subtraction is signed, so controllers below the first computer one give a negative row and
  // are turned away by the test below, along with those past the table.
  const int row = controller - CONTROLLER_FIRST_COMPUTER;
  if (row < 0 || row >= COMPUTER_AI_ROWS) return nullptr;
  return &computerAI[row];
}

const MinisterSet myGuys = {{DEFENSE_MIN, 20},   {WAR_MIN, 10},  {GOVERNMENT_MIN, 0},
                            {ECONOMIC_MIN, 30},  {TECH_MIN, 40}, {LABOR_MIN, 50}};
const MinisterSet myWarGuys = {{DEFENSE_MIN, 40},  {WAR_MIN, 50},  {GOVERNMENT_MIN, 0},
                               {ECONOMIC_MIN, 30}, {TECH_MIN, 20}, {LABOR_MIN, 10}};
const MinisterSet cityWinGuys = {{DEFENSE_MIN, 20},  {WAR_MIN, 10}, {GOVERNMENT_MIN, 50},
                                 {ECONOMIC_MIN, 40}, {TECH_MIN, 0}, {LABOR_MIN, 30}};
const MinisterSet shrineWinGuys = {{DEFENSE_MIN, 50},  {WAR_MIN, 40},  {GOVERNMENT_MIN, 0},
                                   {ECONOMIC_MIN, 20}, {TECH_MIN, 10}, {LABOR_MIN, 30}};

// SetupMinisters indexes this table by department number, so the rows must stand in that order.
const ROM_MINISTER romMinisters[TOTAL_MINISTERS] = {
    RomRow(DEFENSE_MIN),  RomRow(WAR_MIN),  RomRow(GOVERNMENT_MIN),
    RomRow(ECONOMIC_MIN), RomRow(TECH_MIN), RomRow(LABOR_MIN),
};

const int32_t ministerOrder[TOTAL_MINISTERS] = {DEFENSE_MIN, LABOR_MIN,    WAR_MIN,
                                                TECH_MIN,    ECONOMIC_MIN, GOVERNMENT_MIN};

TER_LINK tLoop[TER_LINK_NODES];
// Seat and turn of the last link form the key RingOf tests. No valid seat is -1, so the first
// request always links.
int32_t lastPlayerLinked = -1;
int32_t lastTurnLinked = -1;
int32_t tLoopLength = 0;

namespace {
// The ring LinkMyTerritories filled last, so that a ring linked elsewhere is not taken for tLoop.
const TER_LINK* lastRingLinked = nullptr;
}  // namespace

int32_t defenseStyle[NUM_SEATS];
int32_t AIRandomness[NUM_SEATS];
int32_t enemyRate[NUM_SEATS];
int32_t enemyTarg[NUM_SEATS];
int32_t inComputerAI = 0;
int32_t activePlayer = 0;

// The departments' passes serve facilities that nothing runs; they do nothing.
void DefaultMinister(int player, MINISTER* minister) {}
void DefenseMinisterPass1(int player, MINISTER* minister) {}
void DefenseMinisterPass2(int player, MINISTER* minister) {}
void DefenseMinisterPass3(int player, MINISTER* minister) {}
void DefenseMinisterPass4(int player, MINISTER* minister) {}
void WarMinisterPass1(int player, MINISTER* minister) {}
void WarMinisterPass2(int player, MINISTER* minister) {}
void WarMinisterPass3(int player, MINISTER* minister) {}
void WarMinisterPass4(int player, MINISTER* minister) {}
void GovernmentMinisterPass1(int player, MINISTER* minister) {}
void GovernmentMinisterPass2(int player, MINISTER* minister) {}
void GovernmentMinisterPass3(int player, MINISTER* minister) {}
void GovernmentMinisterPass4(int player, MINISTER* minister) {}
void EconomicMinisterPass1(int player, MINISTER* minister) {}
void EconomicMinisterPass2(int player, MINISTER* minister) {}
void EconomicMinisterPass3(int player, MINISTER* minister) {}
void EconomicMinisterPass4(int player, MINISTER* minister) {}
void TechMinisterPass1(int player, MINISTER* minister) {}
void TechMinisterPass2(int player, MINISTER* minister) {}
void TechMinisterPass3(int player, MINISTER* minister) {}
void TechMinisterPass4(int player, MINISTER* minister) {}
void LaborMinisterPass1(int player, MINISTER* minister) {}
void LaborMinisterPass2(int player, MINISTER* minister) {}
void LaborMinisterPass3(int player, MINISTER* minister) {}
void LaborMinisterPass4(int player, MINISTER* minister) {}

// --- the ring ------------------------------------------------------------------------------------

int LinkMyTerritories(PLAYER* pl, TER_LINK* ring) {
  // Builds the ring in one pass: each owned territory takes the next node and is hooked to the one
  // before, and the last node is closed onto the first at the end. The seat, turn, length and ring
  // address are recorded for whichever ring is passed in, not only for tLoop.
  if (pl == nullptr || ring == nullptr) return 0;
  const int pNum = pl->pNum;
  lastPlayerLinked = pNum;
  lastTurnLinked = gameTurn;
  // Territory numbers start at 1 and node indexes at 0, so numbers 1 to 112 fit the 112 nodes even
  // if one seat owns them all.
  const int last = std::min(LastTerritoryNumber(), TER_LINK_NODES);
  int n = 0;
  for (int t = 1; t <= last && n < TER_LINK_NODES; ++t) {
    if (territory[t].owner != pNum) continue;
    ring[n] = TER_LINK{&territory[t], nullptr, 0};
    if (n > 0) ring[n - 1].next = &ring[n];
    ++n;
  }
  tLoopLength = n;
  lastRingLinked = ring;
  if (n == 0) {
    // No territory: an empty ring, so that not even a walk that ignores the length finds a
    // stale member of another seat.
    ring[0] = TER_LINK{nullptr, nullptr, 0};
    return 0;
  }
  // Closes the circle. With a single territory the node points at itself, and a walk ends after
  // one step.
  ring[n - 1].next = &ring[0];
  return n;
}

int RingTerritories(const TER_LINK* ring, int length, tagTer** out, int capacity) {
  if (ring == nullptr || out == nullptr) return 0;
  // The smallest of the three bounds wins, so neither a stale length nor a small output array can
  // be overrun; a zero or negative bound yields nothing.
  const int limit = std::min({length, capacity, TER_LINK_NODES});
  int n = 0;
  const TER_LINK* node = ring;
  while (n < limit && node != nullptr && node->t != nullptr) {
    out[n++] = node->t;
    node = node->next;
    // A circle shorter than the given length stops here instead of listing its first territories a
    // second time.
    if (node == ring) break;
  }
  return n;
}

int OwnRingTerritories(int p, tagTer** out) {
  // Ownership is tested again because the ring is a picture from when it was linked, and
  // territories may have changed hands since. The walk goes into a local array first, so out
  // receives only the entries that pass, without gaps.
  if (out == nullptr) return 0;
  tagTer* ring[TER_LINK_NODES];
  const int n = RingTerritories(tLoop, tLoopLength, ring, TER_LINK_NODES);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (ring[i] != nullptr && ring[i]->owner == p) out[count++] = ring[i];
  }
  return count;
}

namespace {

// The territories of the linked ring, walked by its kept length.
std::vector<tagTer*> Ring(const TER_LINK* ring) {
  // Sized for the largest ring and then cut to what the walk returned. Callers loop over this
  // copy, so relinking the ring inside their loop body does not disturb them.
  std::vector<tagTer*> list(TER_LINK_NODES);
  list.resize(RingTerritories(ring, tLoopLength, list.data(), TER_LINK_NODES));
  return list;
}

// p's ring, linked afresh unless the current one is p's for this turn.
TER_LINK* RingOf(int p) {
  // A ring already linked for this seat and turn is handed out as it is, so territories won or
  // lost later in the same turn do not show in it.
  if (lastPlayerLinked != p || lastTurnLinked != gameTurn || lastRingLinked != tLoop) {
    LinkMyTerritories(&player[p], tLoop);
  }
  return tLoop;
}

bool ValidSeat(int p) { return p >= 0 && p < NUM_SEATS; }

// The anchored buildings of the territories that p owns, by territory number and tile.
template <typename Visit>
void ForEachOwnedBuilding(int p, Visit visit) {
  // Goes through the territory table rather than the ring, so the owner is the current one at each
  // step.
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (t->owner != p) continue;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      tagBuilding* b = BuildingAt(t, i);
      if (b != nullptr && b->type != 0) visit(t, b);
    }
  }
}

// Races with this ability set a local tax in each territory.
constexpr int LOCAL_TAX_ABILITY_ROW = 27;
constexpr int HIGHEST_TAX_RATE = TAX_LEVELS - 1;
constexpr int CONTENT_MORALE = 100;

bool SetsLocalTaxes(int p) { return SeatAbility(p, LOCAL_TAX_ABILITY_ROW) != 0; }

// What a forecast of ProcessTerritoryBuildings writes into the territory, put back when the
// forecast is done: a computer player's forecast runs on the master alone.
class TerritoryForecast {
 public:
  // Takes the values that the destructor puts back. The object must be created before the forecast
  // runs and outlive every reading taken from it.
  explicit TerritoryForecast(tagTer* t) : t_(t) {
    std::memcpy(produced_, t->produced, sizeof produced_);
    trade_ = t->trade;
    culture_ = t->culture;
    research_ = t->research;
  }
  ~TerritoryForecast() {
    std::memcpy(t_->produced, produced_, sizeof produced_);
    t_->trade = trade_;
    t_->culture = culture_;
    t_->research = research_;
  }
  // A copy would write the same saved values back a second time, possibly over changes made in
  // between, so copying is ruled out.
  TerritoryForecast(const TerritoryForecast&) = delete;
  TerritoryForecast& operator=(const TerritoryForecast&) = delete;

 private:
  tagTer* t_;
  int32_t produced_[TOTAL_MATERIALS];
  int16_t trade_;
  int16_t culture_;
  int16_t research_;
};

int MoraleTotal(const tagTer* t) {
  // The morale calculation leaves its result in the shared mMods table, which the next call for
  // another territory overwrites. The total is therefore read straight after the call.
  CalcTerritoryMorale(t);
  return mMods[MM_TOTAL];
}

// Ends every seat's jobs and task forces, and clears the wars, feelings and per-seat styles the
// computer players keep from turn to turn.
void ClearSeatMemories() {
  CleanUpJobs();
  std::memset(taskForce, 0, sizeof taskForce);
  ForgetStrangeCargo();
  std::memset(atWarWith, 0, sizeof atWarWith);
  std::memset(feelingsTowards, 0, sizeof feelingsTowards);
  std::memset(stableFeelings, 0, sizeof stableFeelings);
  // Not saved: a loaded game starts with no offers remembered.
  std::memset(lastProposal, 0, sizeof lastProposal);
  std::memset(AIRandomness, 0, sizeof AIRandomness);
  // Zero is NORMAL_DEFENSE, so every seat falls back to the normal style until its persona's
  // InitAI chooses one.
  std::memset(defenseStyle, 0, sizeof defenseStyle);
  ClearComputerEventQueue();
}

}  // namespace

void ForgetSeat(int p) {
  if (!ValidSeat(p)) return;
  RemoveAllJobs(p);
  // The seat's units are gone with it, so no member is left to let go of.
  for (TASK_FORCE& tf : taskForce[p]) tf = TASK_FORCE{};
  // Clears p's own entry only; what other seats hold about p in atWarWith, and all feelings, are
  // left as they are by this routine.
  atWarWith[p] = 0;
}

void ClearComputerPlayerState() {
  ClearSeatMemories();
  quorStepHooks = DefaultQuorStepHooks();
  std::memset(tLoop, 0, sizeof tLoop);
  // The link keys are reset together with the nodes. If they survived, RingOf could take the
  // zeroed ring for a current one and report no territories.
  lastPlayerLinked = -1;
  lastTurnLinked = -1;
  tLoopLength = 0;
  lastRingLinked = nullptr;
  std::memset(enemyRate, 0, sizeof enemyRate);
  std::memset(enemyTarg, 0, sizeof enemyTarg);
  inComputerAI = 0;
  activePlayer = 0;
  ClearAIChatState();
  inEmpireControlPhase = 0;
  computerEventSink = nullptr;
  ClearFacilitiesState();
}

// --- set-up --------------------------------------------------------------------------------------

void InitAIData(int p) {
  // Fills a local copy of the seat's block, with every minister zeroed and pointed at the empty
  // default passes, and stores it in one go. Does nothing for a seat whose controller has no
  // persona row.
  if (!ValidSeat(p)) return;
  const int controller = player[p].controller;
  const ENEMY_AI_STATIC* row = ComputerAIRow(controller);
  if (row == nullptr) return;
  const uint32_t persona = static_cast<uint32_t>(controller - CONTROLLER_FIRST_COMPUTER);
  ENEMY_AI ai = player[p].ai;
  BindPersonaRow(ai, persona);
  const MinisterPassHandlerIndex none{DEFAULT_MINISTER_ROW};
  for (int i = 0; i < TOTAL_MINISTERS; ++i) {
    MINISTER m{};
    m.id = static_cast<int8_t>(i);
    m.ai1 = m.ai2 = m.ai3 = m.ai4 = none;
    ai.minister[i] = m;
  }
  // Must come before InitAI: QuorInit reaches SetupMinisters, which reads the block from the seat
  // and writes it back. Storing this copy afterwards would wipe the priorities and pass handlers
  // just set.
  player[p].ai = ai;
  if (row->InitAI != nullptr) row->InitAI(p);
}

void QuorInit(int p) {
  if (!ValidSeat(p)) return;
  DebugMessageF("Quorvel in control of player %d", p);
  defenseStyle[p] = NORMAL_DEFENSE;
  AIRandomness[p] = 40;
  // Clear is 0, so the ministers keep what InitAIData gave them apart from priority, id and pass
  // handlers. The peace set is only a start, since each turn picks its set anew.
  SetupMinisters(p, myGuys, 0);
  ChooseBook(p);
}

void InitDefenseMinisters() {}
void InitWarMinisters() {}
void InitGovernmentMinisters() {}
void InitEconomicMinisters() {}
void InitLaborMinisters() {}
void InitTechMinisters() {}

void InitMinisters() {
  InitDefenseMinisters();
  InitWarMinisters();
  InitGovernmentMinisters();
  InitEconomicMinisters();
  InitLaborMinisters();
  InitTechMinisters();
}

void ResetAllAIs() {
  // Clearing comes first because InitAIData leads to QuorInit, which sets defenseStyle and
  // AIRandomness; done in the other order, the randomness of 40 would be lost.
  ClearSeatMemories();
  for (int p = 0; p < NUM_SEATS; ++p) {
    // Controllers above the table pass this test too, such as the unassigned 127, but InitAIData
    // finds no row for them and returns.
    if (player[p].controller >= CONTROLLER_FIRST_COMPUTER) InitAIData(p);
  }
  InitMinisters();
}

void SetupMinisters(int p, const MY_MINISTERS* set, int clear) {
  // The entry's position decides which minister is written, and its department decides the
  // handlers. Entry 1 of myWarGuys, for example, gives minister 1 priority 50 and the four war
  // passes.
  if (!ValidSeat(p) || set == nullptr) return;
  ENEMY_AI ai = player[p].ai;
  for (int i = 0; i < TOTAL_MINISTERS; ++i) {
    MINISTER m = clear ? MINISTER{} : ai.minister[i];
    // Stored in 8 bits, so a priority in a set must stay within -128 to 127.
    m.priority = static_cast<int8_t>(set[i].priority);
    m.id = static_cast<int8_t>(i);
    const int which = set[i].which;
    // An entry that names no department still sets priority and id, but leaves the pass handlers
    // as they were in m.
    if (which >= 0 && which < TOTAL_MINISTERS) {
      const ROM_MINISTER& rom = romMinisters[which];
      m.ai1 = rom.pass[PASS1];
      m.ai2 = rom.pass[PASS2];
      m.ai3 = rom.pass[PASS3];
      m.ai4 = rom.pass[PASS4];
    }
    ai.minister[i] = m;
  }
  player[p].ai = ai;
}

void SetMinisterPriorities(int p) {
  if (!ValidSeat(p)) return;
  // War is the fallback and the tests run in order of precedence: a seat with enough land for the
  // city victory gets that set even while at war, and the peace set is reached only when neither
  // victory applies.
  const MY_MINISTERS* set = myWarGuys;
  if (territories[p] >= curCitiesToWin && gameVictoryType == MANIFEST_DESTINY) {
    set = cityWinGuys;
  } else if (shrines[p] >= numShrinesToWin && gameVictoryType == ALTAR_STRIFE) {
    set = shrineWinGuys;
  } else if (atWarWith[p] == 0) {
    set = myGuys;
  }
  SetupMinisters(p, set, 0);
}

void MaybeChangePresidents(int p) {}

// --- buildings, taxes, razing --------------------------------------------------------------------

void ActivateAllBuildings(int p) {
  ForEachOwnedBuilding(p, [](tagTer* t, tagBuilding* b) {
    // Buildings already on are passed over, so a command goes out only for a real change. Quor
    // calls this early in the turn and ShutDownUselessBuildings near its end, so buildings are on
    // while jobs are handed out.
    if ((b->flags & BLDG_FLAG_ON) != 0) return;
    b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_ON);
    SendBuildingFlags(t, b);
  });
}

void ShutDownUselessBuildings(int p) {
  ForEachOwnedBuilding(p, [](tagTer* t, tagBuilding* b) {
    if ((b->flags & BLDG_FLAG_ON) == 0 || b->type == HOSPITAL) return;
    // A building that can take no workers has none by nature, so having no labour does not make it
    // idle and it stays on.
    if (TotalLabor(b) != 0 || MaxLabor(b) == 0) return;
    // The type is checked before it indexes buildingStats. Without an energy upkeep there is
    // nothing to save by switching off.
    if (b->type < 0 || b->type >= TOTAL_BUILDINGS || buildingStats[b->type].energyUpkeep == 0) return;
    // Labour still owed means the building is under construction, and it is left alone.
    if (b->laborToComplete != 0) return;
    b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_ON);
    SendBuildingFlags(t, b);
  });
}

void ResetAITaxes(int p) {
  if (!ValidSeat(p)) return;
  if (!SetsLocalTaxes(p)) {
    SendSetTaxRate(p, HIGHEST_TAX_RATE);
    return;
  }
  // Rate 2 is also the lowest rate MaximizeAITaxes tries. The local rates are set to 0 so that
  // none from the previous turn carries over.
  SendSetTaxRate(p, 2);
  for (tagTer* t : Ring(RingOf(p))) SendSetLocalTaxRate(p, t->tNum, 0);
}

int TrySetTaxes(int p, int rate) {
  // Without local taxes the rate is sent and 1 returned with no look at morale. Otherwise each
  // territory is forecast, its local rate moved down or up by that forecast, and its morale
  // measured again.
  if (!ValidSeat(p)) return 0;
  SendSetTaxRate(p, rate);
  if (!SetsLocalTaxes(p)) return 1;
  int ok = 1;
  for (tagTer* t : Ring(RingOf(p))) {
    // Created anew for each territory, so the real values are back before the next one is looked
    // at. Both morale readings below fall within its lifetime and see the forecast output.
    const TerritoryForecast forecast(t);
    ProcessTerritoryBuildings(t, 0, 1);
    const int m = MoraleTotal(t);
    const int globalRate = player[p].taxRate;
    // Below 100 the territory gets local rate -1. Otherwise it gets 1 if it would stay content one
    // level up: were the next level's taxMorale -10, a morale of 112 would give 102 and be raised,
    // while 105 would give 95 and be left.
    if (m < CONTENT_MORALE) {
      SendSetLocalTaxRate(p, t->tNum, -1);
    } else if (globalRate >= 0 && globalRate < HIGHEST_TAX_RATE &&
               taxMorale[globalRate + 1] + m >= CONTENT_MORALE) {
      // At the highest rate there is no level above to try.
      SendSetLocalTaxRate(p, t->tNum, 1);
    }
    // Calculated again rather than reusing m, because the local rate may just have been changed.
    if (MoraleTotal(t) < CONTENT_MORALE) ok = 0;
  }
  return ok;
}

void MaximizeAITaxes(int p) {
  // Each try leaves its rate in force, so stopping at the first success keeps the highest one that
  // worked. Rate 2 stays even when it fails. A race without local taxes always succeeds at 5 and
  // never goes lower.
  if (TrySetTaxes(p, 5)) return;
  if (TrySetTaxes(p, 4)) return;
  if (TrySetTaxes(p, 3)) return;
  TrySetTaxes(p, 2);
}

int MyHousing(const tagTer* t, int p) {
  if (t == nullptr || !ValidSeat(p)) return 0;
  // A housing building records the race of the seat that built it.
  const int race = player[p].race;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && b->type != 0 && b->buildingClass == CLASS_HOUSING && b->whoBuilt == race) {
      return 1;
    }
  }
  return 0;
}

void RazeTerritory(int p, tagTer* t) {
  if (t == nullptr || !ValidSeat(p)) return;
  // Only a territory with no population and no housing of p's own race is considered.
  if (MyHousing(t, p) || t->population != 0) return;
  const int32_t enemyStrength = t->ai.eMaxTotalStr;
  const int32_t defence = t->ai.fDefenseStr;
  // With an enemy strength of 30 against a defence of 50, one draw in two spares the territory.
  // With 60 against 50 the first test fails, no draw is made and the razing goes ahead.
  if (enemyStrength <= defence && (LocalRand() & 1) != 0) return;
  // The tiles are listed before anything is demolished, so the scan does not run over a settlement
  // that is changing under it.
  std::vector<int> sites;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && b->type != 0 && b->buildingClass != CLASS_SHRINE) sites.push_back(i);
  }
  for (int where : sites) {
    // Looked up again because an earlier demolition in this loop may have emptied the tile.
    if (BuildingAt(t, where) != nullptr) SendDemolishBuilding(t, where, 0);
  }
  // One sale carries a 16-bit amount: a larger stock leaves in several sales. A stock below
  // zero is a debt, not goods: selling "minus" it would buy it back.
  constexpr int32_t kLargestSale = 0x7FFF;
  for (int m = 1; m <= 10; ++m) {
    int32_t left = PACKED_GET(t->materials, m);
    // A stock of 70000 leaves as 32767, 32767 and 4466.
    while (left > 0) {
      const int32_t piece = std::min(left, kLargestSale);
      // The amount is negative because goods leave the territory. A return of 0 gives up on this
      // material and moves on to the next.
      if (SendBlackResource(&player[p], m, -piece, t->tNum) == 0) break;
      left -= piece;
    }
  }
}

void DestroyDestroyDestroy(int p, TER_LINK* ring) {
  // The walk uses tLoopLength, so the ring passed in must be the one linked last, as Quor ensures
  // by taking it from RingOf.
  for (tagTer* t : Ring(ring)) RazeTerritory(p, t);
}

// --- the turn ------------------------------------------------------------------------------------

QuorStepHooks DefaultQuorStepHooks() {
  // The values are matched to the fields by position, and many fields share one signature, so two
  // swapped entries would compile without complaint. Keep this list in the order of the struct.
  return QuorStepHooks{
      EndWarsWithDeadPlayers,    CleanUpTaskForces,      EmpireLaborToHousing,
      RateEnemies,               MinistersClaimBuildings, BreakAIPacts,
      CheckDesperateWars,        ProposeAIPacts,          AnalyzeWorld,
      ConsiderEndWars,           ConsiderStartWars,       GetLaborMinisterJobs,
      GetDefenseMinisterJobs,    GetEconomicMinisterJobs, GetTechMinisterJobs,
      GetGovernmentMinisterJobs, GetWarMinisterJobs,      SpawnMaintainanceJobs,
      ServiceAllJobs,            ProcessTaskForces,       TradeResources,
      CheckBrags,
  };
}

QuorStepHooks quorStepHooks = DefaultQuorStepHooks();

// Quor takes these by a running counter, so a step added, removed or moved there needs the same
// change here. One name may cover several hooks: Quor.ConsiderWars stands for both ending and
// starting wars.
const char* const kQuorStepNames[20] = {
    "Quor.EndWarsWithDeadPlayers", "Quor.CleanUpTaskForces",    "Quor.SetMinisterPriorities",
    "Quor.EmpireLaborToHousing",   "Quor.ActivateAllBuildings", "Quor.ResetAITaxes",
    "Quor.RateEnemies",            "Quor.DestroyDestroyDestroy", "Quor.MinistersClaimBuildings",
    "Quor.BreakAIPacts",           "Quor.ProposeAIPacts",       "Quor.AnalyzeWorld",
    "Quor.ConsiderWars",           "Quor.MinisterJobs",         "Quor.ServiceJobs",
    "Quor.ProcessTaskForces",      "Quor.TradeResources",       "Quor.ShutDownUselessBuildings",
    "Quor.MaximizeAITaxes",        "Quor.CheckBrags",
};

namespace {

template <typename Fn, typename... Args>
void Run(Fn fn, Args... args) {
  if (fn != nullptr) fn(args...);
}

template <typename Fn, typename... Args>
int Ask(Fn fn, Args... args) {
  return fn != nullptr ? fn(args...) : 0;
}

}  // namespace

void Quor(int p) {
  // Steps build on one another: pacts are settled before wars are considered, jobs are gathered
  // before they are serviced, and idle buildings and taxes are dealt with once the jobs have run.
  if (!ValidSeat(p)) return;
  const KeepSeatStatistics keepStatistics;
  const QuorStepHooks& h = quorStepHooks;
  TER_LINK* ring = RingOf(p);
  int step = 0;

  NoteStep(kQuorStepNames[step++]);
  Run(h.endWarsWithDeadPlayers, p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.cleanUpTaskForces, p);
  NoteStep(kQuorStepNames[step++]);
  SetMinisterPriorities(p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.empireLaborToHousing, p, ring);
  NoteStep(kQuorStepNames[step++]);
  ActivateAllBuildings(p);
  NoteStep(kQuorStepNames[step++]);
  ResetAITaxes(p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.rateEnemies, p);
  NoteStep(kQuorStepNames[step++]);
  DestroyDestroyDestroy(p, ring);
  NoteStep(kQuorStepNames[step++]);
  Run(h.ministersClaimBuildings, p);

  NoteStep(kQuorStepNames[step++]);
  // Collects whether any pact was broken or made, which decides below if the analysis is repeated.
  int changed = Ask(h.breakAIPacts, p);
  NoteStep(kQuorStepNames[step++]);
  // The desperate-war check runs every turn; the one-in-eight draw is made only without it.
  if (Ask(h.checkDesperateWars, p) != 0) {
    changed |= Ask(h.proposeAIPacts, p);
  } else if ((LocalRand() & 7) == 0) {
    changed |= Ask(h.proposeAIPacts, p);
  }
  NoteStep(kQuorStepNames[step++]);
  // RunComputerTurns has already analysed the world for this seat, so a second run is needed only
  // when the pacts have changed since.
  if (changed != 0) Run(h.analyzeWorld, p);

  NoteStep(kQuorStepNames[step++]);
  Run(h.considerEndWars, p);
  Run(h.considerStartWars, p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.getLaborMinisterJobs, p);
  Run(h.getDefenseMinisterJobs, p);
  Run(h.getEconomicMinisterJobs, p);
  Run(h.getTechMinisterJobs, p);
  Run(h.getGovernmentMinisterJobs, p);
  Run(h.getWarMinisterJobs, p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.spawnMaintainanceJobs, p);
  Run(h.serviceAllJobs, p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.processTaskForces, p);
  NoteStep(kQuorStepNames[step++]);
  // Trade is tried on average in one turn out of eight. The draw is made even when the hook is
  // null.
  if ((LocalRand() & 7) == 0) Run(h.tradeResources, p);
  NoteStep(kQuorStepNames[step++]);
  ShutDownUselessBuildings(p);
  NoteStep(kQuorStepNames[step++]);
  // Comes after the shutdown so that the morale forecasts see the buildings as the turn leaves
  // them.
  MaximizeAITaxes(p);
  NoteStep(kQuorStepNames[step++]);
  Run(h.checkBrags, p, 50);
}

// --- running the computer turns ------------------------------------------------------------------

namespace {

// The computer turns belong to the empire-control phase, whoever runs them: the events they
// cause go to the computer players at once.
class InEmpireControlPhase {
 public:
  // The former value is kept and put back, so using this inside a phase that is already running
  // does not end that phase early.
  InEmpireControlPhase() : was_(inEmpireControlPhase) { inEmpireControlPhase = 1; }
  ~InEmpireControlPhase() { inEmpireControlPhase = was_; }
  InEmpireControlPhase(const InEmpireControlPhase&) = delete;
  InEmpireControlPhase& operator=(const InEmpireControlPhase&) = delete;

 private:
  int32_t was_;
};

}  // namespace

int RunComputerTurns() {
  if (!IsGameMaster()) return 0;
  // Must be set before the queue is played: events caused by the replayed reactions, and by the
  // turns after them, are then handed over at once instead of waiting in the queue.
  const InEmpireControlPhase phase;
  // The events the rule phases logged for the computer seats, in the order logged.
  HandleQueuedComputerEvents();
  for (int s = 0; s < numPlayers && s < NUM_SEATS; ++s) {
    const ENEMY_AI_STATIC* row = ComputerAIRow(player[s].controller);
    // Seats already finished are skipped, so a repeated run does not play them twice.
    if (row == nullptr || player[s].turnFinished != 0) continue;
    activePlayer = s;
    const int boxOpen = InitMessage(MB_TYPE_NO_BUTTONS, "Please wait...",
                                    "Your silicon-based opponents are considering their strategies.",
                                    nullptr, 2);
    if (boxOpen) DrawMessage();
    RedrawBackWnd();
    // Linked without asking RingOf, since a game loaded in between may have the same seat and turn
    // number, and the old ring would then pass for current.
    LinkMyTerritories(&player[s], tLoop);
    Run(quorStepHooks.analyzeWorld, s);
    MaybeChangePresidents(s);
    inComputerAI = 1;
    Run(row->President, s);
    inComputerAI = 0;
    // A game loaded during the turn is not the game this turn was played in: its seat s is not
    // ended, and its computer turns start afresh.
    const bool loaded = newGameLoaded != 0;
    if (!loaded) SendTurnDone(s);
    // The box is closed before the early return as well, so a load does not leave it on the
    // screen.
    if (boxOpen) CloseMessage();
    if (loaded) return 1;
  }
  return 0;
}

void PlayComputerTurnPhase() {
  do {
    // Cleared before every run, so that only a load during that run counts. On a machine that is
    // not the master the call returns 0 and the loop ends after one pass.
    newGameLoaded = 0;
  } while (RunComputerTurns() != 0);
}

KESTRANE_STATE_RESET(kResetState, [] {
  ClearComputerPlayerState();
});
