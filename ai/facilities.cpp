#include "ai/facilities.h"

#include <cstring>

int32_t reserve[TOTAL_MATERIALS] = {};
int32_t reservePercent[RESERVE_PERCENT_ENTRIES] = {20, 20, 20, 20, 20, 20, 20};
int32_t scriptLabor = 0;
int32_t numCompleteBuildings[TOTAL_BUILDINGS] = {};
int32_t numConstructingBuildings[TOTAL_BUILDINGS] = {};
int32_t numTaskForces[TASK_FORCE_GOAL_COUNTS] = {};
AI_SCRIPT buildThingScript = {2, PORTBLDG1, GOVERNMENT_MIN, 1};
const BOOK_PAGE myBook[BOOK_PAGES] = {};
int32_t bookPage[NUM_SEATS] = {};
const int32_t NavalTechs[7] = {};
int32_t visAIPlayer = 0;
int32_t portBuildTerr[MAX_TERRITORY_NUMBER + 1] = {};

void ClearFacilitiesState() {}

int CanMinisterAfford(PLAYER*, MINISTER*, tagTer*, COST*, int) { return 0; }
void MinisterPayForItem(MINISTER*, COST*) {}
void AddMinisterMaterials(int, int*, int*) {}
void RequestResourcesForBuilding(int, MINISTER*, int) {}
void RequestResourcesForUnit(int, MINISTER*, int) {}
void CleanUpMinisterRequests(int) {}
int CountCurrentPowerUsage(int, MINISTER*, TER_LINK*) { return 0; }
int UpgradePower(int, MINISTER*, TER_LINK*) { return 0; }
int PowerUnderConstruction(int) { return 0; }
tagBuilding* MostProductiveBuilding(int, int, MINISTER*, TER_LINK*) { return nullptr; }
int GetPotentialTask(int, int) { return -1; }
void CallMinisters(int, PASSES) {}
void CountMinisterBuildings(int, int, int[MAX_CONTINENTS + 1][NUM_BUILDING_CLASSES]) {}
void CountEmpireBuildings(int, int[NUM_BUILDING_CLASSES]) {}
int CountTaskProduction(int, int) { return 0; }
int AchieveProductionResult(int, int, int, int, TER_LINK*) { return 0; }

AI_SCRIPT* PickPriorityScript(int) { return nullptr; }
tagTer* FindNeedForCulture(int, TER_LINK*) { return nullptr; }
int PortUnderConstruct(int) { return 0; }
void PopulateAllTerritories(TER_LINK*) {}
int ScriptStartBuildings(int, AI_SCRIPT*, int) { return 0; }
int AIStartBuilding(int, int, COST*, int) { return 0; }
int AIStartUnit(int, int, COST*) { return 0; }
int AddLaborToBuildings(int, int, int) { return 0; }
int ReserveScriptItemResources(int, COST*) { return 0; }
void PresidentPayForItem(int, COST*) {}
void CountPlayerBuildings(int) {}
void CountTaskForces(int) {}
tagBuilding* FindCompletedBuildingClassInEmpire(int, TER_LINK*, tagTer**) { return nullptr; }
int ScriptNeedBuilding(int, int, int) { return 0; }
tagTer* FindBestConstructionSiteNoCost(int, int, int, TER_LINK*, int*) { return nullptr; }

void ChooseBook(int) {}
void RunBook(int) {}
tagBuilding* FindBuildingInEmpire(int, TER_LINK*, tagTer**) { return nullptr; }
tagBuilding* FindCompletedBuildingInEmpire(int, TER_LINK*, tagTer**) { return nullptr; }

void CheckEmergencies(int) {}
void CheckCriticalResource(int, const PLAYER_STATS&, RESOURCES, BUILDING_TASKS, BUILDINGS,
                           MINISTERS, int) {}
void CheckMorale(int) {}
void CheckPopLimits(int) {}
int MaxOutLabor(tagBuilding*, int) { return 0; }
void TurnOffBuildings(tagTer*, int) {}
int CountPotentialProduction(int, tagTer*, int) { return 0; }
int CountPotentialEmpireProduction(int, int) { return 0; }
tagBuilding* FindUpgradeBuilding(tagTer*, int) { return nullptr; }
tagBuilding* FindUpgradeBuildingInEmpire(int, int) { return nullptr; }
int IsCriticalBldgJob(int, tagJob*) { return 0; }

void SelfPreservation(int) {}
int FindBestConstructionSite(int, int, TER_LINK*, tagTer**, int*) { return 0; }
int FillWithConstructionWorkers(tagTer*, tagBuilding*) { return 0; }
int ShareContinent(int, int) { return 0; }
int CheckExpansion(int) { return 0; }
const int32_t* CheckNavalNeed(int) { return nullptr; }
tagTer* FindBunkerSite(int) { return nullptr; }
std::vector<std::string> DumpJobs(int) { return {}; }

int QuorEnemy(int) { return -1; }
void RateEnemies(int) {}
void RateEnemy(int, int) {}
int FindPath(const tagTer*, int) { return 3; }

std::vector<std::string> ShowAIStats() { return {}; }
int ShowNextAI() { return -1; }
void ShowMinisterStats() {}
