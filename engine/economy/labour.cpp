/*
 * Shares out a territory's workers among the task slots of its buildings and keeps their number
 * within what population and morale allow. A slot pairs a task with a worker count, and a flag bit
 * can lock it. Moves take a worker from one slot and add it to another, with the housing slots as
 * the reserve that the other tasks draw on. VerifyLaborUnits recounts the people and clips or
 * houses workers to fit, so it has to follow changes to flags or population. The colony assistant
 * at the end ranks buildings by output and sends its moves as commands, using the shared
 * assistantTable.
 */
#include "engine/economy/labour.h"

#include <algorithm>
#include <cstring>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/assertion.h"
#include "engine/state/globals.h"

// Indexed by task number; unit building is split by queue instead, at TOTAL_TASKS plus the
// building's queue type. The contents describe the territory of the last UpdateAssistantTable
// call, so refresh the table before reading it for another one.
TASK_INFO assistantTable[ASSISTANT_ROWS];

namespace {

constexpr int SLOTS = BUILDING_TASK_SLOTS;
constexpr int MAX_WORKERS_UNDER_CONSTRUCTION = 4;
// Above this value GetWorstBldg finds nothing worth taking a worker from.
constexpr int WORST_VALUE_LIMIT = 10000;
// Scores that keep a slot from being chosen before ordinary work.
constexpr int SPECIAL_ADD_SCORE = 999;
// Lies below a worker count of 0, so BestSubTask can still name a slot when the open slots are all
// empty.
constexpr int NO_SUB_SCORE = -1000;

// --- record access: packed fields are copied out and back by value ---------------------------

struct Slots {
  int32_t labor[SLOTS];
  int8_t task[SLOTS];
};

// The result is a snapshot. A SetSlotLabor made between ReadSlots and WriteSlots is overwritten by
// the older copy, so finish with one before using the other. Locks live in b->flags and are not
// part of the copy, which is why Unlock may be called in between.
Slots ReadSlots(const tagBuilding* b) {
  Slots s;
  std::memcpy(s.labor, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, laborEachTask),
              sizeof s.labor);
  std::memcpy(s.task, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, availableTasks),
              sizeof s.task);
  return s;
}

void WriteSlots(tagBuilding* b, const Slots& s) {
  std::memcpy(reinterpret_cast<char*>(b) + offsetof(tagBuilding, laborEachTask), s.labor,
              sizeof s.labor);
  std::memcpy(reinterpret_cast<char*>(b) + offsetof(tagBuilding, availableTasks), s.task,
              sizeof s.task);
}

int32_t SlotLabor(const tagBuilding* b, int slot) { return ReadSlots(b).labor[slot]; }
int SlotTask(const tagBuilding* b, int slot) { return ReadSlots(b).task[slot]; }

void SetSlotLabor(tagBuilding* b, int slot, int32_t labor) {
  Slots s = ReadSlots(b);
  s.labor[slot] = labor;
  WriteSlots(b, s);
}

// The lock bits lie side by side from BLDG_FLAG_TASK_LOCK0 upward: slot 2 uses that bit shifted
// left by 2.
int16_t LockBit(int slot) { return static_cast<int16_t>(BLDG_FLAG_TASK_LOCK0 << slot); }
bool IsLocked(const tagBuilding* b, int slot) { return (b->flags & LockBit(slot)) != 0; }
void Unlock(tagBuilding* b, int slot) { b->flags = static_cast<int16_t>(b->flags & ~LockBit(slot)); }
bool IsOn(const tagBuilding* b) { return (b->flags & BLDG_FLAG_ON) != 0; }
bool IsSlot(int slot) { return slot >= 0 && slot < SLOTS; }
bool IsHousing(const tagBuilding* b) { return b->buildingClass == CLASS_HOUSING; }
bool IsLive(const tagBuilding* b) { return b != nullptr && IsBuildingType(b->type); }

// The territory a building stands in, or null for a number outside the table.
tagTer* TerritoryOf(const tagBuilding* b) {
  return ResolveTerritory(TerRefFromNumber(b->tNum));
}

// b is a live building standing in t (what a command's arguments must name).
bool BelongsTo(const tagBuilding* b, const tagTer* t) {
  // A matching territory number is not enough: the tile at b->position must also lead back to this
  // same record, which rules out a record that the map no longer refers to.
  return IsLive(b) && IsTerritoryRecord(t) && b->tNum == t->tNum &&
         BuildingAt(t, b->position) == b;
}

// Calls f(b) for every building of t in tile order.
template <typename F>
void ForEachBuilding(tagTer* t, F f) {
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    tagBuilding* b = BuildingAt(t, k);
    if (b != nullptr) f(b);
  }
}

// The first building of t, tile order, for which f is true; null when none is.
template <typename F>
tagBuilding* FirstBuilding(tagTer* t, F f) {
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    tagBuilding* b = BuildingAt(t, k);
    if (b != nullptr && f(b)) return b;
  }
  return nullptr;
}

// Tests for "at least" because a building can hold more than its limit until VerifyLaborUnits
// clips it. It uses MaxLabor, so being switched off does not make a building full.
bool IsFull(const tagBuilding* b) { return TotalLabor(b) >= MaxLabor(b); }

bool KnowsTech(const PLAYER* p, int tech) {
  // The range check also keeps the shift below within the seat bits.
  if (p == nullptr || p->pNum < 0 || p->pNum >= NUM_SEATS) return false;
  return (technology[tech].whoKnows & (1 << p->pNum)) != 0;
}

// The technology a task needs, or 0.
int TechForTask(int task) {
  switch (task) {
    case MINE_ENDURIUM: return ENDURIUM_TECH;
    case BUILD_ELEC: return ELECTRONIC_TECH;
    case BUILD_STEEL: return METALLURGY;
    case BUILD_TRIIDIUM: return TRIIDIUM_TECH;
    case BUILD_PODS: return ANTI_MATTER_CONTAINMENT;
    default: return 0;
  }
}

// The queue of units b's type feeds has entries.
bool QueueHasEntries(const tagBuilding* b) {
  const UnitList* queue = BuildingQueue(b);
  return queue != nullptr && queue->Length() > 0;
}

// Tasks fed by the local land and the people themselves: verification serves them first.
bool IsFirstServedTask(int task) {
  return task == MAKE_ENERGY || task == CULTURE_PEOPLE || task == GROW_FOOD;
}

// The task a row of the assistant's table stands for, and the queue it is restricted to.
int RowTask(int task) { return task > TOTAL_TASKS ? BUILD_UNITS : task; }
bool MatchesRow(const tagBuilding* b, int task) {
  if (task <= TOTAL_TASKS) return true;
  // Row TOTAL_TASKS + 2, for example, accepts only buildings whose queue type is 2, although
  // RowTask turns it into plain BUILD_UNITS.
  const int queue = buildingStats[b->type].queueType;
  return queue == task - int{TOTAL_TASKS};
}

// Clips slot to at most free and limit (never below 0), clearing its lock when it loses workers;
// free and limit go down by what it keeps.
void ClipSlot(tagBuilding* b, Slots& s, int slot, int& free, int& limit) {
  // With 5 workers in the slot, 3 free and room for 4, the slot keeps 3 and loses its lock; free
  // drops to 0 and limit to 1. Callers pass the same free from building to building, so whoever is
  // clipped first is served first.
  const int32_t before = s.labor[slot];
  const int32_t kept = std::max(0, std::min({before, free, limit}));
  if (kept < before) Unlock(b, slot);
  s.labor[slot] = kept;
  free -= kept;
  limit -= kept;
}

// Any kind other than SEA_SHRINE uses the land tables. Task and efficiency are read at the same
// index, so the paired tables must stay in the same order and length.
int ShrineTask(int kind, int k, bool efficiency) {
  static constexpr int8_t seaTasks[6] = {BUILD_ELEC, CREATE_ART, GROW_FOOD,
                                         MAKE_ENERGY, BUILD_PODS, TRADE};
  static constexpr int seaEfficiency[6] = {5, 50, 100, 100, 5, 50};
  static constexpr int8_t landTasks[9] = {MINE_IRON, MINE_ENDURIUM, BUILD_ELEC,
                                          CREATE_ART, GROW_FOOD, MAKE_WOOD,
                                          MAKE_ENERGY, BUILD_PODS, TRADE};
  static constexpr int landEfficiency[9] = {100, 100, 5, 50, 100, 100, 100, 5, 50};
  if (kind == SEA_SHRINE) {
    const int i = ((k % 6) + 6) % 6;
    return efficiency ? seaEfficiency[i] : seaTasks[i];
  }
  // The added 9 keeps the index valid for a negative k: -1 gives 8. A k of 10 gives 1, which is
  // MINE_ENDURIUM at 100.
  const int i = ((k % 9) + 9) % 9;
  return efficiency ? landEfficiency[i] : landTasks[i];
}

}  // namespace

// --- counting ---------------------------------------------------------------------------------

void GetHappySadPeople(const tagTer* t, int* happy, int* sad) {
  *happy = 0;
  *sad = 0;
  // A hundred people make one worker. Population 1000 at morale 55 is rounded to 60 and counts as
  // 60 + 40 / 4 = 70 percent, so 7 work and 3 do not. Population 50 still yields one worker and no
  // sad people.
  if (t == nullptr || t->population <= 0) return;
  const int population = t->population;
  // Morale above 100 would make more workers than people, so it counts as 100. Morale below 0
  // (a plot can push it there) stays as it is: fewer people work, down to the one who always does.
  const int morale = std::min<int>(t->morale, 100);
  // Rounded up to a multiple of 10, also below 0 (-15 gives -10).
  const int m = morale >= 0 ? (morale + 9) / 10 * 10 : -(-morale / 10 * 10);
  *happy = std::max(1, population * (m + (100 - m) / 4) / 10000);
  *sad = std::max(0, population / 100 - *happy);
}

int MaxLabor(const tagBuilding* b) {
  if (!IsLive(b)) return 0;
  // A building site takes the same small crew whatever its type, so the type's own limit applies
  // only once laborToComplete has reached 0.
  if (b->laborToComplete != 0) return MAX_WORKERS_UNDER_CONSTRUCTION;
  int max = buildingStats[b->type].maxLabor;
  if (buildingStats[b->type].buildingClass == CLASS_HOUSING) {
    const PLAYER* owner = OwnerOf(TerritoryOf(b));
    if (owner != nullptr && owner->race >= 0 && owner->race < NUM_PLAYABLE_RACES) {
      // The ability is a percentage: a base of 10 with 150 gives 15, with fractions dropped.
      // Housing without an owner of a playable race keeps the base value.
      max = max * ability[HOUSING_ABILITY_ROW][owner->race] / 100;
    }
  }
  return max;
}

// A switched-off building has no room here, which is how VerifyLaborUnits empties it. Callers that
// only ask about physical room use MaxLabor.
int VerifyMaxLabor(const tagBuilding* b) {
  if (b != nullptr && !IsOn(b)) return 0;
  return MaxLabor(b);
}

int FirstTask(const tagBuilding* b) {
  if (b == nullptr) return -1;
  const Slots s = ReadSlots(b);
  for (int i = 0; i < SLOTS; ++i) {
    if (s.task[i] != NO_TASK) return i;
  }
  return -1;
}

int CountHousingLabor(const tagTer* t) {
  int total = 0;
  // The const_cast is there because ForEachBuilding hands out writable records; nothing is changed
  // here.
  ForEachBuilding(const_cast<tagTer*>(t), [&](tagBuilding* b) {
    const Slots s = ReadSlots(b);
    for (int i = 0; i < SLOTS; ++i) {
      if (s.task[i] == HOUSE_PEOPLE) total += s.labor[i];
    }
  });
  return total;
}

int CountHousingPool(const tagTer* t) {
  int pool = 0;
  ForEachBuilding(const_cast<tagTer*>(t), [&](tagBuilding* b) {
    if (!IsHousing(b)) return;
    const int house = GetTask(b, HOUSE_PEOPLE);
    if (house < 0) return;
    // Tenants count as room, since they could be sent elsewhere; only workers on the building's
    // other slots reduce it. Capacity 10 with 3 upgrading and 5 housed gives 10 - (8 - 5) = 7.
    pool += MaxLabor(b) - (TotalLabor(b) - SlotLabor(b, house));
  });
  return pool;
}

// 1 when no worker can be taken: the workers are all in locked slots, or there are none. Null
// counts as locked.
int SrcLocked(const tagBuilding* b) {
  if (b == nullptr) return 1;
  const Slots s = ReadSlots(b);
  for (int i = 0; i < SLOTS; ++i) {
    if (s.labor[i] > 0 && !IsLocked(b, i)) return 0;
  }
  return 1;
}

// Unlike SrcLocked, this looks for an unlocked slot with a task, whether or not anyone works
// there.
int DstLocked(const tagBuilding* b) {
  if (b == nullptr) return 1;
  const Slots s = ReadSlots(b);
  for (int i = 0; i < SLOTS; ++i) {
    if (s.task[i] != NO_TASK && !IsLocked(b, i)) return 0;
  }
  return 1;
}

// --- tasks ------------------------------------------------------------------------------------

int ShrineRandomTaskValue(const tagBuilding* b, int wantTask) {
  if (b == nullptr) return 0;
  // Nothing is drawn at random: the choice follows from the shrine's place, so repeated calls
  // agree. A land shrine in territory 20 at position 5 has index 25 % 9 = 7, which gives
  // BUILD_PODS with efficiency 5. A wantTask of 0 asks for the efficiency.
  return ShrineTask(b->type, b->tNum + b->position, wantTask == 0);
}

// Rewrites the tasks to suit the building's state and its owner's technology, and gathers in moved
// the workers whose slot lost its task. A null p knows no technology, so tasks that need one are
// dropped.
void GetBuildingTasks(const PLAYER* p, tagBuilding* b) {
  if (!IsLive(b)) return;
  Slots s = ReadSlots(b);
  if (b->laborToComplete != 0) {
    // During construction the whole crew belongs on slot 0. The total must be taken before the
    // other slots are cleared and written back.
    s.labor[0] = TotalLabor(b);
    s.task[0] = CONSTRUCTION;
    for (int i = 1; i < SLOTS; ++i) {
      s.task[i] = NO_TASK;
      s.labor[i] = 0;
      Unlock(b, i);
    }
    WriteSlots(b, s);
    return;
  }
  int moved = 0;
  if (CanUpgradeBuilding(b)) {
    // A CONSTRUCTION task still in slot 0 means the building has just been finished, so its
    // builders are released for ordinary work. Workers already on an UPGRADE stay, as do builders
    // in a locked slot.
    if (s.task[0] == CONSTRUCTION && !IsLocked(b, 0)) {
      moved += s.labor[0];
      s.labor[0] = 0;
    }
    s.task[0] = UPGRADE;
  } else {
    s.task[0] = NO_TASK;
    moved += s.labor[0];
    s.labor[0] = 0;
    Unlock(b, 0);
  }
  const BUILD_STATS& stats = buildingStats[b->type];
  for (int i = 1; i < SLOTS; ++i) {
    int task = stats.tasks[i];
    if (i == 1 && (b->type == HIDDEN_SHRINE || b->type == SEA_SHRINE)) {
      task = ShrineRandomTaskValue(b, 1);
    }
    const int tech = TechForTask(task);
    if (tech != 0 && !KnowsTech(p, tech)) task = NO_TASK;
    s.task[i] = static_cast<int8_t>(task);
    if (task == NO_TASK) {
      moved += s.labor[i];
      s.labor[i] = 0;
    }
  }
  // The slots must be written first, because TotalLabor reads the record. DistributeLabor expects
  // the building's whole crew, not just the displaced part: three released builders with nobody
  // else at work give 3 + 0.
  WriteSlots(b, s);
  if (moved != 0) DistributeLabor(b, moved + TotalLabor(b));
}

// --- moving workers ---------------------------------------------------------------------------

int _ReassignLaborByTask(tagTer* t, tagBuilding* b1, int task1, tagBuilding* b2, int task2) {
  if (!BelongsTo(b1, t) || !BelongsTo(b2, t) || !IsSlot(task1) || !IsSlot(task2)) return 0;
  if (SlotLabor(b1, task1) <= 0) return 0;
  // A move within one building leaves its total unchanged, so it is allowed even when the building
  // is full.
  if (b2 != b1 && IsFull(b2)) return 0;
  NoteTerritoryLabourWork(t);
  SetSlotLabor(b1, task1, SlotLabor(b1, task1) - 1);
  // Read again after the first write, so that a move between two slots of one building, or back
  // into the same slot, keeps the count right.
  SetSlotLabor(b2, task2, SlotLabor(b2, task2) + 1);
  return 1;
}

// Moves one worker between buildings and leaves the choice of slots to BestSubTask and
// BestAddTask, unlike _ReassignLaborByTask, which is told both slots. Locked slots are therefore
// respected here.
int _ReassignLabor(tagTer* t, tagBuilding* b1, tagBuilding* b2) {
  if (!BelongsTo(b1, t) || !BelongsTo(b2, t)) return 0;
  if (SrcLocked(b1) || DstLocked(b2) || IsFull(b2)) return 0;
  if (BestSubTask(b1) < 0 || BestAddTask(b2) < 0) return 0;
  NoteTerritoryWork(t);
  // BestSubTask may name an empty slot; AdjustBldgLabor then refuses before anything has moved.
  if (!AdjustBldgLabor(b1, -1)) return 0;
  if (!AdjustBldgLabor(b2, 1)) {
    AdjustBldgLabor(b1, 1);  // cannot happen after the checks above; keep the count whole
    return 0;
  }
  return 1;
}

namespace {

// The first building of t, tile order, with room and a HOUSE_PEOPLE slot, and that slot.
tagBuilding* HousingWithRoom(tagTer* t, int* slot) {
  // Looks for the HOUSE_PEOPLE slot, not the building class, and writes slot only when it returns
  // a building.
  return FirstBuilding(t, [&](tagBuilding* b) {
    if (IsFull(b)) return false;
    const int house = GetTask(b, HOUSE_PEOPLE);
    if (house < 0) return false;
    *slot = house;
    return true;
  });
}

// The first building of t, tile order, with housed workers, and its HOUSE_PEOPLE slot.
tagBuilding* HousingWithWorkers(tagTer* t, int* slot) {
  return FirstBuilding(t, [&](tagBuilding* b) {
    const int house = GetTask(b, HOUSE_PEOPLE);
    if (house < 0 || SlotLabor(b, house) <= 0) return false;
    *slot = house;
    return true;
  });
}

// The two ways MoveHousingLabor and AIMoveHousingLabor move a worker.
using MoveFn = int (*)(tagTer*, tagBuilding*, int, tagBuilding*, int);

// Picks the worker's source and leaves the actual move to the function passed in, so the direct
// and the command version share the same rules.
int MoveFromHousing(tagTer* t, tagBuilding* b, int taskNum, bool checkWork, MoveFn move) {
  if (!BelongsTo(b, t) || !IsSlot(taskNum)) return 0;
  // Full housing cannot take anyone in, but its own tenants can change slot without altering its
  // total.
  if (IsHousing(b) && IsFull(b)) {
    const int house = GetTask(b, HOUSE_PEOPLE);
    if (house < 0) return 0;
    return move(t, b, house, b, taskNum);
  }
  if (IsFull(b)) return 0;
  if (checkWork) {
    const int task = SlotTask(b, taskNum);
    // A ProdValue below 1 means the present crew already completes the work with this turn's
    // output, so another worker would be wasted.
    if ((task == CONSTRUCTION || task == UPGRADE) && ProdValue(task, t, b) < 1) return 0;
  }
  int house = -1;
  tagBuilding* home = HousingWithWorkers(t, &house);
  if (home == nullptr) return 0;
  return move(t, home, house, b, taskNum);
}

}  // namespace

int MoveLaborToHousing(tagTer* t, tagBuilding* b, int taskNum) {
  if (!BelongsTo(b, t) || !IsSlot(taskNum) || SlotLabor(b, taskNum) <= 0) return 0;
  int house = -1;
  tagBuilding* home = HousingWithRoom(t, &house);
  if (home == nullptr) return 0;
  return SendReassignLaborByTask(t, b, taskNum, home, house);
}

// Chooses the same home as MoveLaborToHousing but changes the records directly instead of sending
// a command. DistributeLabor needs this because it goes on working with the updated counts.
int MoveLaborToHousingNoNet(tagTer* t, tagBuilding* b, int taskNum) {
  if (!BelongsTo(b, t) || !IsSlot(taskNum) || SlotLabor(b, taskNum) <= 0) return 0;
  int house = -1;
  tagBuilding* home = HousingWithRoom(t, &house);
  if (home == nullptr) return 0;
  return _ReassignLaborByTask(t, b, taskNum, home, house);
}

int MoveHousingLabor(tagTer* t, tagBuilding* b, int taskNum) {
  return MoveFromHousing(t, b, taskNum, true, _ReassignLaborByTask);
}

int AIMoveHousingLabor(tagTer* t, tagBuilding* b, int taskNum) {
  return MoveFromHousing(t, b, taskNum, false, SendReassignLaborByTask);
}

bool HasHousedWorkers(tagTer* t) {
  int house = -1;
  return IsTerritoryRecord(t) && HousingWithWorkers(t, &house) != nullptr;
}

// The case in which MoveFromHousing takes the worker from b itself, not from another home.
bool MovesWithinItsHousing(const tagBuilding* b) { return IsLive(b) && IsHousing(b) && IsFull(b); }

void _ResetAllLabor(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  NoteTerritoryWork(t);
  // The buildings are all emptied before any housing is filled; otherwise workers left in later
  // buildings would be counted on top of the newly housed ones.
  ForEachBuilding(t, [](tagBuilding* b) {
    Slots s = ReadSlots(b);
    for (int i = 0; i < SLOTS; ++i) s.labor[i] = 0;
    WriteSlots(b, s);
  });
  int happy = 0;
  int sad = 0;
  GetHappySadPeople(t, &happy, &sad);
  ForEachBuilding(t, [&](tagBuilding* b) {
    if (!IsHousing(b) || happy <= 0) return;
    const int house = GetTask(b, HOUSE_PEOPLE);
    if (house < 0) return;
    // Housing fills in tile order: 12 workers and two homes with room for 10 become 10 and 2.
    // Workers without a home are left unassigned.
    const int take = std::min(happy, MaxLabor(b));
    SetSlotLabor(b, house, take);
    happy -= take;
  });
}

void _AutoAssignLabor(tagTer* t, int numLabor, tagBuilding* b, int maxUse, int prioritize) {
  if (!IsTerritoryRecord(t)) return;
  // Verified first so that the housed count below matches the present population. This happens
  // even when b turns out to be null or foreign.
  VerifyLaborUnits(t);
  if (b == nullptr || !BelongsTo(b, t)) return;
  const int housed = CountHousingLabor(t);
  // -1 asks for everyone housed. With 6 housed and room for 4 in b, this makes 4 attempts;
  // MoveHousingLabor may still refuse some of them.
  int n = (numLabor == -1 || numLabor > housed) ? housed : numLabor;
  n = std::min(n, MaxLabor(b));
  if (b->buildingClass > CLASS_HOUSING) n = 0;
  int slot = -1;
  const Slots s = ReadSlots(b);
  for (int i = 0; i < SLOTS && slot < 0; ++i) {
    // Automatic assignment never adds to a slot the player locked.
    if (s.task[i] != NO_TASK && s.task[i] != UPGRADE && !IsLocked(b, i)) slot = i;
  }
  if (slot < 0) return;
  for (int i = 0; i < n; ++i) MoveHousingLabor(t, b, slot);
}

// Spreads totalLabor, the building's entire crew, evenly over the slots that are open to automatic
// work. The other slots keep their workers, and those are deducted from the total first.
void DistributeLabor(tagBuilding* b, int totalLabor) {
  if (!IsLive(b)) return;
  Slots s = ReadSlots(b);
  if (b->laborToComplete != 0) {
    for (int i = 0; i < SLOTS; ++i) {
      s.labor[i] = 0;
      Unlock(b, i);
    }
    s.labor[0] = totalLabor;
    WriteSlots(b, s);
    return;
  }
  const bool queued = QueueHasEntries(b);
  bool eligible[SLOTS];
  int count = 0;
  int amount = totalLabor;
  for (int i = 0; i < SLOTS; ++i) {
    // The last slot takes part only while the building's unit queue has entries.
    eligible[i] = s.task[i] != NO_TASK && !IsLocked(b, i) && s.task[i] != UPGRADE &&
                  (i < 4 || queued);
    if (eligible[i]) {
      ++count;
    } else {
      amount -= s.labor[i];
    }
  }
  // The slots left alone may already hold more than totalLabor; the open ones then get 0, not a
  // negative share.
  amount = std::max(0, amount);
  if (count == 0) {
    tagTer* t = TerritoryOf(b);
    for (int i = 0; i < amount; ++i) {
      // MoveLaborToHousingNoNet takes its worker out of a slot, so each one is placed on slot 0
      // for a moment first.
      SetSlotLabor(b, 0, SlotLabor(b, 0) + 1);
      // The first worker that finds no home stays on slot 0; the rest are left for the next
      // verification to house.
      if (!MoveLaborToHousingNoNet(t, b, 0)) break;
    }
    return;
  }
  bool first = true;
  for (int i = 0; i < SLOTS; ++i) {
    if (!eligible[i]) continue;
    // The first open slot takes the remainder. A crew of 11 with 1 in a locked slot leaves 10 for
    // three open slots: 4, 3 and 3.
    s.labor[i] = amount / count + (first ? amount % count : 0);
    first = false;
  }
  WriteSlots(b, s);
}

int _SetBuildingTasks(tagBuilding* b, const int32_t* tasks, int cq) {
  if (!IsLive(b) || tasks == nullptr) return 0;
  // The values are all checked before the first is stored, so a refused call leaves the record
  // unchanged.
  for (int i = 0; i < SLOTS; ++i) {
    if (tasks[i] < 0) return 0;
  }
  Slots s = ReadSlots(b);
  for (int i = 0; i < SLOTS; ++i) s.labor[i] = tasks[i];
  WriteSlots(b, s);
  tagTer* t = TerritoryOf(b);
  if (t != nullptr) t->fCircularQueue = static_cast<int8_t>(cq);
  return 1;
}

void _SetBuildingFlags(tagBuilding* b, int flags, int port) {
  if (!IsLive(b)) return;
  tagTer* t = TerritoryOf(b);
  NoteTerritoryWork(t);
  // Replaces the whole flag word, including the switch and the slot locks. The check at the end
  // then withdraws the workers of a building that was switched off.
  b->flags = static_cast<int16_t>(flags);
  b->port = static_cast<int16_t>(port);
  if (t != nullptr) VerifyLaborUnits(t);
}

int _SetPort(tagTer* t, int port) {
  if (!IsTerritoryRecord(t) || port < 1 || port > MAX_TERRITORY_NUMBER) return 0;
  t->port = static_cast<int16_t>(port);
  return 1;
}

// Treats the stored counts as wishes and the working population as a budget, free, that the passes
// below use up in turn. Whatever a pass takes is gone for the later ones, so reordering them
// changes who loses workers in a shortage.
void VerifyLaborUnits(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  if (t->population == 0) t->morale = 100;
  int free = 0;
  int sad = 0;
  GetHappySadPeople(t, &free, &sad);
  // The passes below move workers only, so t's buildings stay where they are: listed once.
  tagBuilding* listed[SETTLEMENT_TILES];
  int count = 0;
  ForEachBuilding(t, [&](tagBuilding* b) { listed[count++] = b; });
  const auto forEach = [&](auto f) {
    for (int k = 0; k < count; ++k) f(listed[k]);
  };

  // Energy, culture and food first: without them the colony fails.
  forEach([&](tagBuilding* b) {
    // This limit is 0 for a switched-off building, so its slots are emptied and unlocked and its
    // workers go back into the budget.
    int limit = VerifyMaxLabor(b);
    Slots s = ReadSlots(b);
    for (int i = 0; i < SLOTS; ++i) {
      if (IsFirstServedTask(s.task[i])) ClipSlot(b, s, i, free, limit);
    }
    WriteSlots(b, s);
  });

  // Other buildings keep their work before their construction or upgrade (slot 0).
  static constexpr int order[SLOTS] = {1, 2, 3, 4, 0};
  static constexpr int housingOrder[SLOTS] = {0, 1, 2, 3, 4};
  auto clipOthers = [&](tagBuilding* b, int limit, const int (&slotOrder)[SLOTS]) {
    Slots s = ReadSlots(b);
    for (int i : slotOrder) {
      if (IsFirstServedTask(s.task[i])) {
        // These workers were charged to free in the first pass, so here they only use up room in
        // the building.
        limit -= s.labor[i];
      } else {
        ClipSlot(b, s, i, free, limit);
      }
    }
    WriteSlots(b, s);
  };
  forEach([&](tagBuilding* b) {
    if (!IsHousing(b)) clipOthers(b, VerifyMaxLabor(b), order);
  });
  // Housing keeps the workers of its upgrade (slot 0) before its tenants.
  forEach([&](tagBuilding* b) {
    // Uses MaxLabor where the pass above uses VerifyMaxLabor, so housing is not emptied for being
    // switched off.
    if (IsHousing(b)) clipOthers(b, MaxLabor(b), housingOrder);
  });

  // Housing takes in everyone not working elsewhere, as far as its room goes. A pass that
  // houses nobody ends the filling: the rest stay idle (no housing yet, or all of it full).
  while (free > 0) {
    int housed = 0;
    forEach([&](tagBuilding* b) {
      if (!IsHousing(b) || free <= 0) return;
      int slot = GetTask(b, HOUSE_PEOPLE);
      if (slot < 0) slot = FirstTask(b);
      if (slot < 0) return;  // a housing record without tasks offers no room
      // The lower bound of 0 matters when the building already holds more than its limit, as
      // switched-off housing with tenants does; a negative take would create workers in free.
      const int take = std::max(0, std::min(free, VerifyMaxLabor(b) - TotalLabor(b)));
      SetSlotLabor(b, slot, SlotLabor(b, slot) + take);
      free -= take;
      housed += take;
    });
    if (housed == 0) break;
  }
}

void VerifyLaborUnitsToHousing(tagTer* t) { VerifyLaborUnits(t); }

// Picks the unlocked slot with the fewest workers; on a tie the lower slot wins. Counts of 3, 1
// and 2 in slots 1 to 3 give slot 2. Upgrades, housing and unit building without a queue score
// 999, so they are normally chosen only when no ordinary task is open.
int BestAddTask(const tagBuilding* b) {
  if (!IsLive(b)) return -1;
  const Slots s = ReadSlots(b);
  const bool queued = QueueHasEntries(b);
  int best = -1;
  int bestScore = 0;
  for (int i = 0; i < SLOTS; ++i) {
    const int task = s.task[i];
    if (task == NO_TASK || IsLocked(b, i)) continue;
    int score = s.labor[i];
    if (task == UPGRADE || task == CONSTRUCTION || task == HOUSE_PEOPLE ||
        (task == BUILD_UNITS && !queued)) {
      score = SPECIAL_ADD_SCORE;
    }
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

int BestSubTask(const tagBuilding* b) {
  if (!IsLive(b)) return -1;
  const Slots s = ReadSlots(b);
  const bool queued = QueueHasEntries(b);
  int best = -1;
  int bestScore = NO_SUB_SCORE;
  for (int i = 0; i < SLOTS; ++i) {
    const int task = s.task[i];
    if (task == NO_TASK || IsLocked(b, i)) continue;
    const int labor = s.labor[i];
    const bool build = task == CONSTRUCTION || task == UPGRADE;
    const bool special = task == HOUSE_PEOPLE || (task == BUILD_UNITS && queued) || build;
    if (labor > 0) {
      if (task == HOUSE_PEOPLE || (task == BUILD_UNITS && queued)) return i;
      // A builder is given up at once when the work would take the same number of turns without
      // him.
      if (build && !IsBuildTaskDifferent(b, i, labor, labor - 1)) return i;
    }
    // Failing such an early pick, the slot with the most workers gives one up. Builders whose loss
    // would cause a delay score 0, behind any ordinary slot that has workers.
    const int score = special ? 0 : labor;
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

// Added workers all go to one slot, and room is for the caller to check, as _ReassignLabor does
// with IsFull. A removal may span several slots.
int AdjustBldgLabor(tagBuilding* b, int delta) {
  if (!IsLive(b)) return 0;
  if (delta >= 1) {
    const int slot = BestAddTask(b);
    if (slot < 0) return 0;
    const bool hadNone = TotalLabor(b) == 0;
    SetSlotLabor(b, slot, SlotLabor(b, slot) + delta);
    // The first worker switches on a building that needs energy; while it stayed off,
    // VerifyLaborUnits would withdraw him again.
    if (hadNone && buildingStats[b->type].energyUpkeep != 0) {
      b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_ON);
    }
    return 1;
  }
  int toTake = -delta;
  while (toTake > 0) {
    // Asked again each round because the counts have changed. Taking 3 from ordinary slots holding
    // 2 and 1 empties the larger first, then the other.
    const int slot = BestSubTask(b);
    if (slot < 0) return 0;
    const int take = std::min(SlotLabor(b, slot), toTake);
    // A chosen slot without workers would be chosen again forever.
    if (take <= 0) return 0;
    SetSlotLabor(b, slot, SlotLabor(b, slot) - take);
    toTake -= take;
  }
  return 1;
}

// --- construction -----------------------------------------------------------------------------

int IsBuildTaskDifferent(const tagBuilding* b, int taskNum, int labor1, int labor2) {
  KASSERT(IsLive(b) && IsSlot(taskNum));
  const int task = SlotTask(b, taskNum);
  KASSERT(task == CONSTRUCTION || task == UPGRADE);
  tagTer* t = TerritoryOf(b);
  const int remaining =
      task == CONSTRUCTION ? b->laborToComplete : UpgradeCost(b) - b->laborTowardsUpgrade;
  auto turns = [&](int labor) {
    const int made = PartialProduction(OwnerOf(t), t, b->position, taskNum, labor);
    if (made <= 0) return 0;
    // Rounded up: 10 remaining at 3 a turn takes 4 turns and at 4 a turn takes 3, so the answer is
    // 1; at 5 or 6 a turn both take 2 and it is 0. No output counts as 0 turns, which differs from
    // any real duration.
    return (remaining + made - 1) / made;
  };
  return turns(labor1) != turns(labor2) ? 1 : 0;
}

// --- colony assistant -------------------------------------------------------------------------

void UpdateAssistantTable(tagTer* t) {
  std::memset(assistantTable, 0, sizeof assistantTable);
  if (!IsTerritoryRecord(t)) return;
  PLAYER* owner = OwnerOf(t);
  ForEachBuilding(t, [&](tagBuilding* b) {
    int out[SLOTS] = {0, 0, 0, 0, 0};
    BuildingProduction(owner, t, b->position, out, 0);
    // Room belongs to the building, not to a slot, so it is added to the row of each of its tasks.
    // Three free places with two tasks show as 3 in both rows, and the rows must not be summed.
    const int free = MaxLabor(b) - TotalLabor(b);
    const Slots s = ReadSlots(b);
    for (int i = 0; i < SLOTS; ++i) {
      const int task = s.task[i];
      if (task <= NO_TASK || task >= TOTAL_TASKS) continue;
      const int queue = buildingStats[b->type].queueType;
      const int row = task == BUILD_UNITS ? int{TOTAL_TASKS} + queue : task;
      if (row < 0 || row >= ASSISTANT_ROWS) continue;
      TASK_INFO& info = assistantTable[row];
      // Later buildings overwrite this, so the row ends up with the last one in tile order.
      info.b = b;
      info.bldgs += 1;
      info.people += s.labor[i];
      (IsOn(b) ? info.onSlots : info.offSlots) += free;
      info.production += out[i];
    }
  });
}

// The meaning depends on the task: for construction and upgrades it is the work left after this
// turn with the present crew, for other tasks the output of a single worker. The building must
// have a slot for the task.
int ProdValue(int task, tagTer* t, tagBuilding* b) {
  const int slot = GetTask(b, RowTask(task));
  KASSERT(slot >= 0);
  PLAYER* owner = OwnerOf(t);
  switch (RowTask(task)) {
    case CONSTRUCTION:
      return b->laborToComplete -
             PartialProduction(owner, t, b->position, slot, SlotLabor(b, slot));
    case UPGRADE:
      return UpgradeCost(b) - b->laborTowardsUpgrade -
             PartialProduction(owner, t, b->position, slot, SlotLabor(b, slot));
    default:
      return PartialProduction(owner, t, b->position, slot, 1);
  }
}

tagBuilding* GetWorstBldg(tagTer* t, int task) {
  if (!IsTerritoryRecord(t) || task <= NO_TASK || task >= ASSISTANT_ROWS) return nullptr;
  tagBuilding* worst = nullptr;
  int worstValue = WORST_VALUE_LIMIT;
  ForEachBuilding(t, [&](tagBuilding* b) {
    const int slot = GetTask(b, RowTask(task));
    if (slot < 0 || !MatchesRow(b, task) || SlotLabor(b, slot) <= 0) return;
    const int value = ProdValue(task, t, b);
    // A strict comparison, so the first building in tile order wins a tie. Values from
    // WORST_VALUE_LIMIT upward are never picked.
    if (value < worstValue) {
      worst = b;
      worstValue = value;
    }
  });
  return worst;
}

tagBuilding* GetBestBldg(tagTer* t, int task, int fLockedTasksAllowed) {
  if (!IsTerritoryRecord(t) || task <= NO_TASK || task >= ASSISTANT_ROWS) return nullptr;
  tagBuilding* best = nullptr;
  int bestValue = 0;
  ForEachBuilding(t, [&](tagBuilding* b) {
    const int slot = GetTask(b, RowTask(task));
    // A switched-off or full building could not use another worker.
    if (slot < 0 || !MatchesRow(b, task) || !IsOn(b) || IsFull(b)) return;
    if (!fLockedTasksAllowed && IsLocked(b, slot)) return;
    const int value = ProdValue(task, t, b);
    // Starting from 0 rules out buildings where a worker would yield nothing.
    if (value > bestValue) {
      best = b;
      bestValue = value;
    }
  });
  return best;
}

// Takes one worker from the building of src where he is worth least and offers him to the building
// of dst where he is worth most. Locked destination slots are allowed, and both ends are chosen
// before the command is sent.
int MoveTaskToTask(tagTer* t, int src, int dst) {
  tagBuilding* from = GetWorstBldg(t, src);
  tagBuilding* to = GetBestBldg(t, dst, 1);
  if (from == nullptr || to == nullptr) return 0;
  return SendReassignLaborByTask(t, from, GetTask(from, RowTask(src)), to,
                                 GetTask(to, RowTask(dst)));
}

// Each worker travels in two steps, first into housing and then on to dst, so a round needs a
// housing place as well. Only completed journeys are counted, and the first failure ends the loop.
int MovePeopleTaskToTask(tagTer* t, int src, int dst, int numPeople) {
  int moved = 0;
  for (int i = 0; i < numPeople; ++i) {
    if (!MoveTaskToTask(t, src, HOUSE_PEOPLE)) break;
    if (!MoveTaskToTask(t, HOUSE_PEOPLE, dst)) {
      // When no building of src takes the worker back either, it stays housed.
      MoveTaskToTask(t, HOUSE_PEOPLE, src);
      break;
    }
    ++moved;
  }
  UpdateAssistantTable(t);
  return moved;
}

int OptimizeTask(tagTer* t, int task) {
  UpdateAssistantTable(t);
  if (task <= NO_TASK || task >= ASSISTANT_ROWS) return 0;
  // With the same task as source and destination, workers move from its least productive building
  // to its most productive one with room. The number of rounds is read from the table before the
  // moves change it.
  return MovePeopleTaskToTask(t, task, task, assistantTable[task].people);
}
