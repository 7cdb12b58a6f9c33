// Labour: how a territory's workers (one per 100 colonists) are spread over its buildings, the
// executors that the worker commands run, and the colony assistant's task table.
//
// The executors take their arguments as a command delivers them (in a network game, from
// another machine): a null or out-of-range territory, a building that is not a live record of
// that territory, or a slot outside 0..4 is refused with the function's failure result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/state/building_record.h"
#include "engine/state/game_limits.h"

struct PLAYER;
struct tagTer;

// Tasks of a building's slots (tagBuilding::availableTasks). What each yields is production's.
enum BUILDING_TASKS : int8_t {
  NO_TASK = 0,
  DEFEND_ME = 1,
  CONSTRUCTION = 2,
  MINE_IRON = 3,
  MINE_ENDURIUM = 4,
  RESEARCH_TECH = 5,
  BUILD_ELEC = 6,
  CULTURE_PEOPLE = 7,
  CREATE_ART = 8,
  BUILD_STEEL = 9,
  BUILD_TRIIDIUM = 10,
  BUILD_UNITS = 11,
  GROW_FOOD = 12,
  MAKE_WOOD = 13,
  TRADE = 14,
  MAKE_ENERGY = 15,
  BUILD_PODS = 16,
  CLONE = 17,
  TRAIN_UNITS = 18,
  HEAL_MILITIA = 19,
  HOUSE_PEOPLE = 20,
  UPGRADE = 21,
  TOTAL_TASKS = 22,
};

// One row of the colony assistant's table.
struct TASK_INFO {
  tagBuilding* b;  // the last building seen with the task
  int bldgs;       // slots with the task
  int people;      // workers on them
  int onSlots;     // free places in switched-on buildings
  int offSlots;    // free places in buildings that are off
  int production;  // output of those slots
};

// Rows 0..21 by task; rows 23..27 are BUILD_UNITS split by queue (22 + queueType).
inline constexpr int ASSISTANT_ROWS = 28;
extern TASK_INFO assistantTable[ASSISTANT_ROWS];

// Ability row scaling the room of housing, by race.
inline constexpr int HOUSING_ABILITY_ROW = 24;

// --- counting -------------------------------------------------------------------------------

// Working ("happy") and idle ("sad") people of t, in workers.
void GetHappySadPeople(const tagTer* t, int* happy, int* sad);
// Workers on b's five slots; 0 for null. Inline: the labour searches ask it of every candidate.
inline int TotalLabor(const tagBuilding* b) {
  if (b == nullptr) return 0;
  int32_t labor[BUILDING_TASK_SLOTS];
  std::memcpy(labor, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, laborEachTask),
              sizeof labor);
  int total = 0;
  for (const int32_t workers : labor) total += workers;
  return total;
}
// Workers b takes at most: 4 while under construction, else its type's limit (housing scaled by
// the owner's race).
int MaxLabor(const tagBuilding* b);
// MaxLabor for a switched-on building, 0 for one that is off.
int VerifyMaxLabor(const tagBuilding* b);
// First slot holding a task, -1 if none.
int FirstTask(const tagBuilding* b);
// Workers on the HOUSE_PEOPLE slots of t's buildings.
int CountHousingLabor(const tagTer* t);
// Room of t's housing for people: their MaxLabor minus the workers on their other slots.
int CountHousingPool(const tagTer* t);
// 1 when no worker of b can be taken (every slot with workers is locked).
int SrcLocked(const tagBuilding* b);
// 1 when no worker can be added to b (every slot with a task is locked).
int DstLocked(const tagBuilding* b);

// --- tasks ----------------------------------------------------------------------------------

// Sets b's slots from its type, its state and the technologies p knows.
void GetBuildingTasks(const PLAYER* p, tagBuilding* b);
// The task of slot 1 of a Hidden or Sea Shrine (wantTask 1) or its efficiency in percent
// (wantTask 0), fixed per building by its territory and tile.
int ShrineRandomTaskValue(const tagBuilding* b, int wantTask);

// --- moving workers (1 when a worker moved, else 0) ------------------------------------------

int _ReassignLabor(tagTer* t, tagBuilding* b1, tagBuilding* b2);
// Moves one worker from slot task1 of b1 to slot task2 of b2 in t. 1 when a worker moved,
// 0 when the source slot is empty or b2 is full (and is not b1). Locks are not consulted.
int _ReassignLaborByTask(tagTer* t, tagBuilding* b1, int task1, tagBuilding* b2, int task2);
// Sends one worker of b's slot taskNum home to the first housing with room, through the
// command layer; the NoNet form moves it directly.
int MoveLaborToHousing(tagTer* t, tagBuilding* b, int taskNum);
int MoveLaborToHousingNoNet(tagTer* t, tagBuilding* b, int taskNum);
// Moves one housed worker to b's slot taskNum; a construction or upgrade slot only takes one
// while the work is not finished this turn.
int MoveHousingLabor(tagTer* t, tagBuilding* b, int taskNum);
// The same without the construction test, through the command layer (computer players).
int AIMoveHousingLabor(tagTer* t, tagBuilding* b, int taskNum);
// Whether a building of t holds a worker on its housing slot, the one a move from housing takes.
bool HasHousedWorkers(tagTer* t);
// Whether a move from housing into b takes its worker from b's own housing slot (b is housing
// and full), whatever t's other housing holds.
bool MovesWithinItsHousing(const tagBuilding* b);
// Every worker goes home: all slots are emptied, then housing takes in the working people.
void _ResetAllLabor(tagTer* t);
// Verifies t's labour, then moves up to numLabor housed workers (-1: all) into b's first task
// slot. maxUse and prioritize are not used.
void _AutoAssignLabor(tagTer* t, int numLabor, tagBuilding* b, int maxUse, int prioritize);
// Spreads totalLabor workers over b's slots.
void DistributeLabor(tagBuilding* b, int totalLabor);
// Sets b's five slot workers and the circular-queue switch of its territory. 0 (and nothing
// changed) for null b or a negative count.
int _SetBuildingTasks(tagBuilding* b, const int32_t* tasks, int cq);
// Replaces b's flags and port, then verifies its territory's labour.
void _SetBuildingFlags(tagBuilding* b, int flags, int port);
// Sets the sea territory where t's ships appear; 0 (nothing changed) outside 1..111.
int _SetPort(tagTer* t, int port);
// Brings t's workers in line with its working people and the buildings' limits.
void VerifyLaborUnits(tagTer* t);
void VerifyLaborUnitsToHousing(tagTer* t);

// Adds delta workers to b's best slot, or takes -delta from its best slots; 1 when done.
int AdjustBldgLabor(tagBuilding* b, int delta);
// The slot that should receive the next worker, or -1.
int BestAddTask(const tagBuilding* b);
// The slot that should give up the next worker, or -1.
int BestSubTask(const tagBuilding* b);

// --- construction ---------------------------------------------------------------------------

// 1 when labor1 and labor2 workers on b's construction or upgrade slot taskNum would finish
// the work in a different number of turns.
int IsBuildTaskDifferent(const tagBuilding* b, int taskNum, int labor1, int labor2);

// --- colony assistant -----------------------------------------------------------------------

void UpdateAssistantTable(tagTer* t);
// The value of one more worker of b on task (task > 22: BUILD_UNITS of queue task - 22).
int ProdValue(int task, tagTer* t, tagBuilding* b);
tagBuilding* GetWorstBldg(tagTer* t, int task);
tagBuilding* GetBestBldg(tagTer* t, int task, int fLockedTasksAllowed);
int MoveTaskToTask(tagTer* t, int src, int dst);
int MovePeopleTaskToTask(tagTer* t, int src, int dst, int numPeople);
int OptimizeTask(tagTer* t, int task);
