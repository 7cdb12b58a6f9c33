// Computer players' material jobs and the placing of their workers. A computer seat produces
// what it lacks by moving workers: at the start of its turn every worker goes home, then the
// jobs pull them out one at a time into the building yielding most of what each job needs.
#pragma once

#include <cstdint>

#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/state/ai_records.h"
#include "engine/state/enums.h"
#include "engine/state/queue_record.h"

struct TER_LINK;
struct tagTer;
struct tagBuilding;
struct tagJob;

// --- tables ----------------------------------------------------------------------------------

// The building task that produces each material.
extern const BUILDING_TASKS material2task[TOTAL_MATERIALS];
// The minister that asks for each material.
extern const MINISTERS material2minister[TOTAL_MATERIALS];
// The technology a material needs first; 0 when none is needed.
extern const int material2tech[TOTAL_MATERIALS];
// The building type to create for each task; 0 for tasks that no building is raised for.
extern const int task2bldg[TOTAL_TASKS];
// The tasks ForceUsefulLabor fills, in order.
inline constexpr int NUM_BACKUP_TASKS = 19;
extern const BUILDING_TASKS backup_tasks[NUM_BACKUP_TASKS];

// Tag of a building already tried during one labour search; local, never sent.
inline constexpr int AI_BLDG_TRIED_TAG = 0x2000;

// --- a seat's statistics within its turn --------------------------------------------------------

// While one is alive (each computer turn holds one), the material services keep each
// territory's part of a seat's statistics, the seat's sum and its labour candidates from one
// command to the next: within a computer turn every change to the records they read is a command
// (CommandRevision), or works named territories alone and is counted there (TerritoryWorkRevision).
// Outside, they work everything out afresh each time. Each kept answer equals a fresh one;
// seatStatisticsCheck shows it.
// The suppliers' route levels and the forecast outputs of working buildings are kept alongside
// (RouteLevelsKept, BuildingOutputsKept, by command revision); their checks run with this one
// and count here.
class KeepSeatStatistics {
 public:
  KeepSeatStatistics();
  ~KeepSeatStatistics();
  KeepSeatStatistics(const KeepSeatStatistics&) = delete;
  KeepSeatStatistics& operator=(const KeepSeatStatistics&) = delete;

 private:
  RouteLevelsKept routes_;
  BuildingOutputsKept outputs_;
};
// A number for the KeepSeatStatistics alive now (the outermost), never the same for two; 0 while
// none is. Answers kept elsewhere under the same rules name the one they were worked out in.
uint64_t KeptStatisticsScope();
// With check on, every kept answer is also worked out afresh and compared: kept counts the
// answers taken from the store, differed those that did not equal the fresh one.
struct SeatStatisticsCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern SeatStatisticsCheck seatStatisticsCheck;

// --- materials -------------------------------------------------------------------------------

// GetPlayerStats, kept as above while KeepSeatStatistics is alive.
int SeatStatistics(PLAYER_STATS* stats, int p);
// What CalcTerritoryProduction adds for t to empty statistics, kept the same way.
PLAYER_STATS TerritoryStatistics(tagTer* t);
// FindTransportPath, kept the same way while the seat's military pacts stand.
int KeptTransportPath(const tagTer* s, const tagTer* d, int pNum);

// FindConstructionSite(t, type), kept the same way while no command has run (a sea shrine's
// corner is always looked for afresh).
int KeptConstructionSite(const tagTer* t, int type);

// Stock plus expected change of material m for seat p; 0 out of range.
int MaterialOnHand(int p, int m);
// (2 x triidium + endurium + steel) x 5 + iron, each stock plus expected change.
int MetalValue(int p);

// The GET_MATERIAL service: one worker toward the demanded amount, or a building or technology
// requested when none can be placed. Iron demands go to ServiceMetalsJob.
void ServiceGetMaterialJob(int p, tagJob* job);
// An iron demand measured against the metal value: the best metal p can make gets a worker.
void ServiceMetalsJob(int p, tagJob* job);
// The STOCKPILE service: one worker more on the material whenever one can be placed.
void ServiceStockpileJob(int p, tagJob* job);
// One worker on the best metal p can make; blocks the job when none accepts one.
void StockpileMetals(int p, tagJob* job);

// --- labour placement ------------------------------------------------------------------------

// Sends every worker of the ring's territories back to housing.
void EmpireLaborToHousing(int p, TER_LINK* ring);
// Places up to maxLabor workers on task in p's buildings (only in t when given) until their
// extra production reaches requiredAmount; importBudget credits may bring people in, 25 per
// 100. Returns the production gained (0 = nothing placed).
int AssignTaskLabor(int pNum, tagTer* t, int task, int requiredAmount, int maxLabor,
                    int importBudget);
// AssignTaskLabor bringing no one in, then, when that gained nothing (0 or less), again with
// importBudget. Returns the first search's gain when positive, else the second's.
int AssignTaskLaborOrImport(int pNum, tagTer* t, int task, int requiredAmount, int maxLabor,
                            int importBudget);
// The switched-on, untried, not full building of pNum (in tTarget when given) offering task
// that yields most with one worker (lowest identifier on ties); it is tagged as tried. A
// producer with units queued counts only when canUpgrade is set, and then as worth 0. nullptr if
// none.
tagBuilding* FindBestProducer(int pNum, int task, tagTer* tTarget, int canUpgrade);
// Moves workers into b's task slot until its extra production reaches required or *maxLabor
// runs out, bringing people in while *importBudget allows. Returns the extra production.
int FillCriticalBuildingWithLabor(tagBuilding* b, int task, int required, int* maxLabor,
                                  int* importBudget);
// Clears the tried tag on every building record.
void ClearAIBldgTags();
// 1 when t has an idle worker in its housing, or 100 people could be brought in for one.
int FindLabor(int p, tagTer* t);
// The first territory of the ring able to give 100 people to dst: more than 300 people, no
// plague, an idle worker in housing; only while dst holds fewer than 400 or the seat has 401
// credits. nullptr if none.
tagTer* FindSpareLabor(int pNum, tagTer* dst, TER_LINK* ring);
// Puts one of t's housed workers on a producer of queue qType; 1 when one moved.
int BuildUnitsLabor(int p, tagTer* t, UNIFIED_QUEUE qType);
// One search of BuildUnitsLabor, allowing upgrading buildings when canUpgrade is set. The
// producers it tries stay tagged until the caller clears them.
int GetBuildUnitsLabor(int p, tagTer* t, UNIFIED_QUEUE qType, int canUpgrade);

// --- facilities nothing calls ----------------------------------------------------------------

// Workers on the housing slots of the ring's housing-class buildings.
int CountHousingLabor(int p, TER_LINK* ring);
// Fills every territory of the ring with as many workers on the backup tasks as will fit.
void ForceUsefulLabor(int p);
