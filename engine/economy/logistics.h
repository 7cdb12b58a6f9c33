// The logistics phase: the economic half of a turn. Taxes, production, needs, food, energy,
// army upkeep, metal conversion, collection, growth, morale, research and unrest, then the
// buildings' clean-up. Also the population-move executor, the population limits and the
// per-seat statistics and forecast that the screens and computer players read.
//
// The phase runs on every machine and draws only from the synchronised generator; its walks go
// by territory number, settlement tile order and ascending global identifier. The statistics
// (GetPlayerStats, CalcTerritoryProduction) are queries: they leave every record as they found
// it.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// --- tables ---------------------------------------------------------------------------------

inline constexpr int TAX_LEVELS = 6;
inline constexpr int BASE_TERRAINS = 6;
inline constexpr int MAX_PEOPLE_STARVED = 7;

// Percent of the tax base by tax level.
inline constexpr int taxRates[TAX_LEVELS] = {0, 40, 75, 100, 125, 150};
// Morale change by tax level.
inline constexpr int taxMorale[TAX_LEVELS] = {10, 5, 0, -5, -10, -15};
// Growth percent by base terrain (0 sea).
inline constexpr int growthBase[BASE_TERRAINS] = {3, 12, 10, 7, 7, 1};
// Colonists before overcrowding, by base terrain.
inline constexpr int overcrowdingBase[BASE_TERRAINS] = {1000, 2000, 1500, 1000, 1000, 500};
// Morale change by turns of hunger (peopleStarved 0..7).
inline constexpr int starveMorale[MAX_PEOPLE_STARVED + 1] = {0, -1, -1, -3, -5, -10, -15, -20};

// Bits of PLAYER::eventFlags.
inline constexpr int8_t EVENT_FLAG_UNPAID = 0x1;    // the army's upkeep went unpaid last turn
inline constexpr int8_t EVENT_FLAG_HUNGRY = 0x2;    // a unit went hungry this turn
inline constexpr int8_t EVENT_FLAG_DISBAND = 0x4;   // a unit is to be disbanded now

// The morale modifiers of the territory last evaluated, for the screens.
enum MORALE_MODIFIERS {
  MM_BASE = 0,
  MM_OVERCROWDING = 1,
  MM_STARVATION = 2,
  MM_PATROLS = 3,
  MM_CLONING = 4,
  MM_TAXES = 5,
  MM_SUPPRESSION = 6,
  MM_CULTURE = 7,
  MM_ART = 8,
  MM_HOSPITALS = 9,
  MM_TOTAL = 10,
  MORALE_MODIFIER_COUNT = 11,
};
extern int mMods[MORALE_MODIFIER_COUNT];

// A seat's statistics and forecast, filled by GetPlayerStats. In memory only.
struct PLAYER_STATS {
  int numTerritories;
  int population;
  int taxes;           // per turn
  int trade;           // per turn
  int researchAmount;  // research points per turn
  int researchProject; // TECHNOLOGY_LIST
  int techBonus;
  int researchETA;     // turns
  int materials[TOTAL_MATERIALS];     // present stocks; [0] the treasury
  int newMaterials[TOTAL_MATERIALS];  // forecast change per turn
};

// --- the phase ------------------------------------------------------------------------------

// The seventeen steps, in order; the step hook (when set) is told each step's number first.
void LogisticsPhase();
extern void (*logisticsStepHook)(int step);

// --- taxes ----------------------------------------------------------------------------------

// Integer square root; for a negative i the negative root of -i.
int root(int i);
// The owner's tax level plus t's local tax, held to 0..5.
int TaxRate(const PLAYER* p, const tagTer* t);
// Credits t pays p per turn; 0 unless p owns t.
int CalcTaxes(const PLAYER* p, const tagTer* t);
void CollectTaxes();
// Executor: seat who's tax level becomes newRate (0..5); anything else changes nothing.
void _SetTaxRate(int who, int newRate);
// Executor: the local tax (-1..1) of territory where, when seat who owns it; else nothing.
void _SetLocalTaxRate(int who, int where, int newRate);

// --- food and energy ------------------------------------------------------------------------

// Food t's colonists eat per turn (0 for an unowned territory).
int CalcFoodUpkeep(const tagTer* t);
// Energy t's complete, switched-on buildings use per turn.
int CalcEnergyUpkeep(const tagTer* t);
// need[FOOD] and need[ENERGY] of every territory from their upkeep.
void CalcNeeds();
// Colonists eat, then every unit eats one food, by ascending global identifier.
void ConsumeFood();
// Buildings use energy; a shortfall lowers energySupply, to 50 at the least.
void ConsumeEnergy();

// --- army upkeep ----------------------------------------------------------------------------

// base to a non-negative power; 0 for a negative power.
int64_t RaiseToPower(int64_t base, int power);
// Credits pNum's army costs per turn.
int CalcUpkeep(int pNum);
// Every seat pays its army; an army unpaid or hungry two turns running loses a unit.
void PayUpkeep();
// Disbands pNum's costliest unit (least experienced on equal cost, lowest identifier on a tie).
void EnforceUpkeep(int pNum);

// --- population -----------------------------------------------------------------------------

// Colonists t's ground can hold: 2000 on a sea platform, else 139 per hundred tiles of
// buildable ground, in whole hundreds. 0 for anything but a territory record.
int TerMaxPop(const tagTer* t);
// Colonists t's complete, paid housing holds (scaled by the owner's race), at most TerMaxPop.
int MaxPop(const tagTer* t);
// The population t would have after one turn's growth.
int NextPopulation(const tagTer* t);
// Grows every owned, populated territory; outside the logistics phase nothing is written.
void GrowPopulation(int logisticsPhase);

// --- morale ---------------------------------------------------------------------------------

// Fills mMods for t and returns its new morale.
int CalcTerritoryMorale(const tagTer* t);
// Computes the morale of every owned territory; in the logistics phase it is stored.
void CalcMorale(int logisticsPhase);
// Morale the defenders suppressing t's population add.
int UnitsOppressing(const tagTer* t);
// Morale t's patrols and mines cost.
int UnitsPatroling(const tagTer* t);

// --- unrest ---------------------------------------------------------------------------------

// Defection, riots and warnings in an owned, populated territory.
void CheckRevolts(tagTer* t);
// died colonists perish and buildings may break.
void DoRiot(tagTer* t, int died);
// The nearest territory of another seat that s's owner reaches; null if none.
tagTer* FindEnemyTerritory(tagTer* s);

// --- buildings ------------------------------------------------------------------------------

// Building tasks refreshed, labour verified, stocks held to 10000.
void CleanUpBuildings();
// The tasks of every building of every owned territory, by territory number and tile order.
void UpdateBuildingTasks();
// need[] of t: what its switched-on, unpaid buildings still lack of their price.
void CalcBuildingNeeds(tagTer* t);

// --- population moves -----------------------------------------------------------------------

// Executor: num colonists move from s to d, both of one seat, which pays (num + 3) / 4 credits.
// With a building (shBuilding a tile of s, shTask its slot) the worker leaves that slot; without
// one (either is -1) d must have housing. 1 when done; 0 (nothing changed) for num <= 0, a
// territory that is not real, different or missing owners, too few credits, people or room, or
// a building slot without a worker. redistribute does not change the outcome.
int _MovePopulation(tagTer* s, tagTer* d, int num, int redistribute, int shBuilding, int shTask);

// --- statistics -----------------------------------------------------------------------------

// Fills stats for seat who and returns its research ETA. Leaves every record as found.
int GetPlayerStats(PLAYER_STATS* stats, int who);
// GetPlayerStats with the part of each territory the seat owns (what CalcTerritoryProduction
// adds for it to zeroed statistics) given by part: a reader that keeps those parts sums them
// here. The sum equals GetPlayerStats whenever each part equals a fresh one.
using TerritoryStatsPart = const PLAYER_STATS& (*)(tagTer* t);
// A seat's records in the unit pool and its army upkeep, from one walk over the pool.
struct SeatUnits {
  int records = 0;  // every record the seat owns, whatever its type byte says
  int upkeep = 0;

  bool operator==(const SeatUnits&) const = default;
};
// The figures the statistics take for seat who (none for a number that is no seat).
SeatUnits SeatUnitsOf(int who);
// seatUnits, when given, answers SeatUnitsOf for the seat, as a reader that keeps them may.
using SeatUnitsPart = SeatUnits (*)(int who);
int GetPlayerStatsFromParts(PLAYER_STATS* stats, int who, TerritoryStatsPart part,
                            SeatUnitsPart seatUnits = nullptr);
// The same from the sum of those parts, made by a reader that keeps it: parts holds, added field
// by field to zeroed statistics, the territories' counts, people, taxes, trade, research and
// both material lines of every real territory the seat owns.
int GetPlayerStatsFromPartsSum(PLAYER_STATS* stats, int who, const PLAYER_STATS& parts,
                               SeatUnitsPart seatUnits);

// Counts of the changes made to territories by the executors of the commands that touch nothing
// else of the records (a worker moved between a territory's buildings, all its workers sent
// home, a building switched, its local tax, people moved between two territories for the
// owner's credits), per territory and in all. Those commands leave CommandRevision where
// it stood, so a reader that keeps a territory's part of the statistics asks both.
uint32_t TerritoryWorkRevision(const tagTer* t);
uint64_t AllTerritoryWork();
void NoteTerritoryWork(const tagTer* t);
// A change that moves only workers between the slots of t's buildings (no switch, no building,
// no people): it counts in TerritoryWorkRevision and AllTerritoryWork but leaves
// TerritoryUpkeepRevision, which moves with every other change counted there.
void NoteTerritoryLabourWork(const tagTer* t);
uint32_t TerritoryUpkeepRevision(const tagTer* t);
// Adds t's share to stats. Leaves every record as found.
void CalcTerritoryProduction(tagTer* t, PLAYER_STATS* stats);
// What t's share takes from its records apart from the workers in its buildings' slots: its
// taxes, food and energy upkeep and what its unpaid buildings still lack.
struct TerritoryUpkeep {
  bool valid = false;
  bool lackExact = false;  // no need line reached its limit: the lacks add alone
  int taxes = 0;
  int food = 0;
  int energy = 0;
  int64_t lack[TOTAL_MATERIALS] = {};
  uint64_t forecast = 0;  // the forecast kept with it (ForecastTerritoryBuildingsKeeping)
};
// CalcTerritoryProduction, taking the upkeep from *upkeep when it is valid (worked out for t
// with no change since but workers moved, see TerritoryUpkeepRevision), else working it out
// and filling *upkeep. Adds what CalcTerritoryProduction adds.
void CalcTerritoryProductionKeeping(tagTer* t, PLAYER_STATS* stats, TerritoryUpkeep* upkeep);
