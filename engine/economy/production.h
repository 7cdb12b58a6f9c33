// Production: what the buildings of a territory yield from their workers, and what the yield
// does once a turn: stocks, credits, research, culture, art, colonists, training, healing,
// finished construction and upgrades, and new units from the production queues.
//
// The same pass serves the logistics phase, which applies it to the game, and the forecast of
// the statistics, which writes only the territory's produced, trade, culture and research.
#pragma once
#include <cstdint>

#include "engine/economy/building_tables.h"

struct PLAYER;
struct tagTer;
struct tagBuilding;

// Percent of a building's full output that w workers give in a building taking m workers at
// most: laborTable[min(m, 10)][min(w, 10)].
extern const int laborTable[11][11];

// Output of each of the five slots of the building anchored at tile which of t, for seat p:
// with potential the full output its type could give, else that of its present workers. tasks
// is left untouched when the tile has no building.
void BuildingProduction(PLAYER* p, tagTer* t, int which, int* tasks, int potential);
// Output of slot taskNum of the building anchored at tile which of t if it had labor workers;
// 0 without a building or for one that is switched off.
int PartialProduction(PLAYER* p, tagTer* t, int which, int taskNum, int labor);
// Output of a terrain task over the size by size square anchored at settlement tile sTile.
int CalcTileProduction(const tagTer* t, int sTile, int taskType, int efficiency, int size);
// Unit labour per turn of t's buildings feeding queue (1..5). t must be owned.
int TotalUnitLabor(tagTer* t, int queue);
// Output per turn of the first slot holding task (1..21) of each of t's buildings. t must be
// owned.
int TotalTaskLabor(tagTer* t, int task);
// The price of a unit type: labour, materials and the technology it needs. Zero for no type.
void GetUnitCost(const PLAYER* p, int type, COST* cost);

// One pass over t's switched-on, paid buildings. whichTasks 1: every task but steel and
// triidium; 2: only those. With logisticsPhase the output is applied to the game, else it is a
// forecast into t's produced, trade, culture and research.
void ProcessTerritoryBuildings(tagTer* t, int logisticsPhase, int whichTasks);
// The forecasts of both passes (ProcessTerritoryBuildings(t, 0, 1), then (t, 0, 2)) from one
// walk over the buildings: a forecast changes nothing either pass reads.
void ForecastTerritoryBuildings(tagTer* t);
// ForecastTerritoryBuildings, keeping its working buildings, their outputs and the sums for t
// under a new *token. With again, for a t whose *token still stands and in which nothing but
// the workers in its buildings' slots changed since (same owner, working buildings, switches and
// tasks), only the outputs that changed are summed anew, by their difference.
void ForecastTerritoryBuildingsKeeping(tagTer* t, uint64_t* token, bool again);
// While one lives, a forecast keeps each working building's output: a building asked again
// with the same switches and workers, for the same owner and territory, gives the kept output
// while the revision the opener gave stands (it must move on whenever anything else the output
// reads may have changed). Scopes nest; the outermost one's revision counts.
class BuildingOutputsKept {
 public:
  explicit BuildingOutputsKept(uint64_t (*revision)());
  ~BuildingOutputsKept();
  BuildingOutputsKept(const BuildingOutputsKept&) = delete;
  BuildingOutputsKept& operator=(const BuildingOutputsKept&) = delete;
};
// kept counts the outputs taken from the store; with check on, each is also worked out afresh
// and differed counts those that did not match.
struct BuildingOutputsCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern BuildingOutputsCheck buildingOutputsCheck;

// ProcessTerritoryBuildings of every owned territory.
void ProcessBuildings(int whichPhase, int logisticsPhase);
// Spends availLabor on the head of t's queue (1..5): finished units are created, a circular
// queue queues them again.
void ProduceUnits(tagTer* t, int queue, int availLabor);
// Units of t on the Train mission (and those of the owner's neighbouring seas) gain exp.
void TrainUnits(tagTer* t, int exp);
// The tile a 2 by 2 farm, mine or power plant keeps when it upgrades into a 1 by 1 type.
int GetBestUpgradeTile(const tagTer* t, const tagBuilding* b);
// Every unpaid, switched-on building of an owned territory collects toward its price, in
// ascending global identifier.
void BuildingsCollectMaterials();
