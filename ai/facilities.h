// Computer-player facilities beside the ministers and jobs: minister accounting of materials and
// power, the build scripts, the opening book, the emergency checks for food, energy, credits,
// morale and housing, fort building, the enemy picker and the minister statistics listing.
//
// The turn reaches only ChooseBook (from QuorInit) and RateEnemies (step 7); QuorEnemy is asked
// by the chat's enemy check. Everything here acts on the world only through the command senders
// and draws only on the machine-local generator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/records.h"

struct tagJob;

// --- data ----------------------------------------------------------------------------------------

// The material reserve of the minister accounting; nothing in play writes it, so it stays 0.
extern int32_t reserve[TOTAL_MATERIALS];
// Reserve shares shown and edited by the statistics dialog only (each 20).
inline constexpr int RESERVE_PERCENT_ENTRIES = 7;
extern int32_t reservePercent[RESERVE_PERCENT_ENTRIES];
// Workers the script facilities have placed.
extern int32_t scriptLabor;
// Counts by building type (CountPlayerBuildings) and task-force goal (CountTaskForces).
inline constexpr int TASK_FORCE_GOAL_COUNTS = 21;
extern int32_t numCompleteBuildings[TOTAL_BUILDINGS];
extern int32_t numConstructingBuildings[TOTAL_BUILDINGS];
extern int32_t numTaskForces[TASK_FORCE_GOAL_COUNTS];

// One item of a build script.
struct AI_SCRIPT {
  int8_t category;  // 2 = building
  int8_t type;      // BUILDINGS
  int8_t minister;  // MINISTERS
  int8_t num;       // how many
};
static_assert(sizeof(AI_SCRIPT) == 4);
// The single script item PickPriorityScript hands out, reset to {2, Shipyard, government, 1}.
extern AI_SCRIPT buildThingScript;

// Page actions of the opening book.
enum BOOK_ACTIONS : int8_t {
  BOOK_BUILD = 0,          // buildType, data[0] minister, data[1] reason
  BOOK_PLACE_WORKERS = 1,  // buildType, data[0] count, data[1] task
  BOOK_QUEUE_UNIT = 3,     // buildType names the producer, data[0] unit type, data[1] count
  BOOK_REQUEST_TER = 4,    // data[0] minister, data[1] reason
  BOOK_TASK_FORCE = 5,     // data[0] goal, data[1] reason, data[2] priority
  BOOK_RESEARCH = 6,       // data[0] technology
  BOOK_TAX_RATE = 7,       // data[0] rate
  BOOK_BLACK_MATERIAL = 8, // data[0] 1 buy / 0 sell, data[1] material, data[2] amount / 10
  BOOK_BLACK_UNIT = 9,     // data[0] mercenary row
  BOOK_END_TURN = 10,      // the rest of the book waits for the next turn
};

// One page of the opening book.
struct BOOK_PAGE {
  int8_t action;     // BOOK_ACTIONS
  int8_t buildType;  // BUILDINGS
  int8_t data[10];
};
static_assert(sizeof(BOOK_PAGE) == 12);
inline constexpr int BOOK_PAGES = 14;
extern const BOOK_PAGE myBook[BOOK_PAGES];
// The page of myBook each seat reads next (an index, so a bad value cannot point outside it).
extern int32_t bookPage[NUM_SEATS];

// Technologies a computer player wants for a navy, 0-terminated.
extern const int32_t NavalTechs[7];

// The computer seat the statistics listing shows.
extern int32_t visAIPlayer;

// Puts every table of this module back as the program starts it.
void ClearFacilitiesState();

// --- minister accounting -------------------------------------------------------------------------

// 0x1000 when c needs a technology p lacks; else 1 << i for the first material the minister's
// stuff plus the reserve cannot pay; else 0 when availablePower covers power, 2048 when not.
int CanMinisterAfford(PLAYER* p, MINISTER* m, tagTer* t, COST* c, int power);
// Pays c from m's stuff, the part beyond it from the reserve; both floored at 0.
void MinisterPayForItem(MINISTER* m, COST* c);
// Sums myStuff and myNeeds over p's six ministers into stuff[12] and needs[12].
void AddMinisterMaterials(int p, int* stuff, int* needs);
// Adds a building's (unit's) material cost to m's needs; a building's energy upkeep joins the
// power need when upkeepPower equals it.
void RequestResourcesForBuilding(int p, MINISTER* m, int type);
void RequestResourcesForUnit(int p, MINISTER* m, int type);
// Cuts each minister's stuff down to its needs.
void CleanUpMinisterRequests(int p);
// Energy upkeep of m's buildings on the ring, plus the upgrade step of those being upgraded.
int CountCurrentPowerUsage(int p, MINISTER* m, TER_LINK* ring);
// The largest upkeep step to the next type among m's buildings whose upgrade slot has room.
int UpgradePower(int p, MINISTER* m, TER_LINK* ring);
// Energy upkeep p's switched-on buildings under construction will add once finished.
int PowerUnderConstruction(int p);
// The ring's switched-on, not full building (of m when given) offering task, not marked in
// temp, whose next worker adds the most; null when none.
tagBuilding* MostProductiveBuilding(int p, int task, MINISTER* m, TER_LINK* ring);
// Slot index 0..4 of task in the type's tasks, or -1.
int GetPotentialTask(int type, int task);
// Runs pass `pass` of each of p's ministers in ministerOrder.
void CallMinisters(int p, PASSES pass);
// Buildings of one minister by continent and class; ports count on every continent their
// territory touches (the ocean neighbours go to portBuildTerr).
void CountMinisterBuildings(int p, int minister, int counts[MAX_CONTINENTS + 1][NUM_BUILDING_CLASSES]);
// p's buildings by class.
void CountEmpireBuildings(int p, int counts[NUM_BUILDING_CLASSES]);
// Ocean territories next to the ports CountMinisterBuildings last counted, 0-terminated.
extern int32_t portBuildTerr[MAX_TERRITORY_NUMBER + 1];
// Output of task over p's finished, switched-on buildings.
int CountTaskProduction(int p, int task);
// Moves workers into MostProductiveBuilding until task's output reaches target; 1 when it does.
int AchieveProductionResult(int p, int task, int target, int budget, TER_LINK* ring);

// --- build scripts -------------------------------------------------------------------------------

// The script item p should build first (farm, museum, shipyard), or null.
AI_SCRIPT* PickPriorityScript(int p);
// For a race with the culture ability: the first ring territory below morale 100 without a
// finished culture building; else null.
tagTer* FindNeedForCulture(int p, TER_LINK* ring);
// 1 when a Shipyard of p's government minister is under construction.
int PortUnderConstruct(int p);
// Spreads people from the ring's most populous territory into thinly peopled housing.
void PopulateAllTerritories(TER_LINK* ring);
// Starts count buildings of the item on the best sites; returns how many were started.
int ScriptStartBuildings(int p, AI_SCRIPT* item, int count);
// Starts a building of type for minister on the best site, paid from the reserve; 1 on success.
int AIStartBuilding(int p, int type, COST* cost, int minister);
// Queues a unit in a finished producer of its class, paid from the reserve; 1 on success.
int AIStartUnit(int p, int type, COST* cost);
// Puts count workers on the buildings of type; returns how many were placed.
int AddLaborToBuildings(int p, int type, int count);
// 1 when the reserve covers cost.
int ReserveScriptItemResources(int p, COST* cost);
// Pays cost from the reserve, floored at 0.
void PresidentPayForItem(int p, COST* cost);
// Fills numCompleteBuildings and numConstructingBuildings for p.
void CountPlayerBuildings(int p);
// Fills numTaskForces for p.
void CountTaskForces(int p);
// The first finished building of class cls on the ring, its territory in *t; null when none.
tagBuilding* FindCompletedBuildingClassInEmpire(int cls, TER_LINK* ring, tagTer** t);
// The script's test whether p wants a building: 0 only for a culture building (types 21..23)
// of a race without the culture ability.
int ScriptNeedBuilding(int p, int cls, int type);
// The ring territory with housing where FindBestTile scores highest above -10000 (for a port,
// only on continent's coast; continent < 0 for any); *tile gets the tile. Null when none.
tagTer* FindBestConstructionSiteNoCost(int p, int type, int continent, TER_LINK* ring, int* tile);

// --- the opening book ----------------------------------------------------------------------------

// Opens p's opening book in turn 0, closes it otherwise.
void ChooseBook(int p);
// Plays p's book pages up to the next end-of-turn page; a failed page closes the book.
void RunBook(int p);
// The first building of type (finished, for the second) on the ring, in ring order, its
// territory in *t; null when none.
tagBuilding* FindBuildingInEmpire(int type, TER_LINK* ring, tagTer** t);
tagBuilding* FindCompletedBuildingInEmpire(int type, TER_LINK* ring, tagTer** t);

// --- emergency checks ----------------------------------------------------------------------------

// Credits, food, morale, energy and housing limits, in that order.
void CheckEmergencies(int p);
// When stock plus change falls below threshold and the free places cannot make it up: staff,
// upgrade or start a building of type; then place workers on task for the gap.
void CheckCriticalResource(int p, const PLAYER_STATS& stats, RESOURCES res, BUILDING_TASKS task,
                           BUILDINGS type, MINISTERS owner, int threshold);
// Culture for every ring territory below morale 100.
void CheckMorale(int p);
// More housing for every ring territory at its housing limit.
void CheckPopLimits(int p);
// Moves housing workers into b's task slot until b is full; returns how many moved.
int MaxOutLabor(tagBuilding* b, int task);
// Switches off every building of class cls in t.
void TurnOffBuildings(tagTer* t, int cls);
// The output the free places of task would add, in t / over p's territories.
int CountPotentialProduction(int p, tagTer* t, int task);
int CountPotentialEmpireProduction(int p, int task);
// The first building of class cls that can be upgraded, in t / on p's territories.
tagBuilding* FindUpgradeBuilding(tagTer* t, int cls);
tagBuilding* FindUpgradeBuildingInEmpire(int p, int cls);
// 1 for a building job whose farm, power plant or culture building answers a shortfall.
int IsCriticalBldgJob(int p, tagJob* job);

// --- others --------------------------------------------------------------------------------------

// Orders forts for p's most valuable territories, up to a limit set by defenseStyle.
void SelfPreservation(int p);
// The affordable, legal site of type with the best tile score over the ring: 0 none, 1 too
// poor, 2 site found, 3 good site; the site in *t and *tile.
int FindBestConstructionSite(int p, int type, TER_LINK* ring, tagTer** t, int* tile);
// Moves housing workers onto the construction slot of a building that needs more than 10
// labour, up to min(4, (labour + 24) / 25); returns how many moved.
int FillWithConstructionWorkers(tagTer* t, tagBuilding* b);
// 1 when some continent has presence 5 or more for both seats.
int ShareContinent(int a, int b);
// 1 when a region of p has a neutral border.
int CheckExpansion(int p);
// NavalTechs, or null when p already has sea transport where it needs it.
const int32_t* CheckNavalNeed(int p);
// The populated ring territory without a Bunker where p's strength most exceeds the enemy's.
tagTer* FindBunkerSite(int p);

// --- enemies -------------------------------------------------------------------------------------

// Picks an enemy seat for p from the ratings and feelings, starting at a local random seat;
// -1 when none qualifies.
int QuorEnemy(int p);
// Fills enemyRate and enemyTarg for p (RateEnemy for every seat).
void RateEnemies(int p);
// enemyRate[e] and enemyTarg[e] from e's territories as p can reach them.
void RateEnemy(int p, int e);
// The route level from t to p: the lowest transport-path level to any of p's territories, 3
// when p has none.
int FindPath(const tagTer* t, int p);

// --- minister statistics -------------------------------------------------------------------------

// The listing of visAIPlayer: ministers' stuff, needs, power and next building, wars, reserve,
// reserve shares and feelings.
std::vector<std::string> ShowAIStats();
// Moves visAIPlayer to the next computer seat (wrapping); -1 when there is none.
int ShowNextAI();
