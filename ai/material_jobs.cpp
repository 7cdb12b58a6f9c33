#include "ai/material_jobs.h"

#include "ai/job_queue.h"
#include "engine/state/building_types.h"
#include "engine/state/technology_list.h"

const BUILDING_TASKS material2task[TOTAL_MATERIALS] = {
    TRADE,      GROW_FOOD,      MAKE_ENERGY,    MAKE_WOOD, MINE_IRON,  BUILD_STEEL,
    MINE_ENDURIUM, BUILD_TRIIDIUM, BUILD_ELEC, BUILD_PODS, CREATE_ART,
};
const MINISTERS material2minister[TOTAL_MATERIALS] = {
    WAR_MIN, LABOR_MIN,    ECONOMIC_MIN, ECONOMIC_MIN, ECONOMIC_MIN, WAR_MIN,
    ECONOMIC_MIN, WAR_MIN, TECH_MIN,     ECONOMIC_MIN, LABOR_MIN,
};
const int material2tech[TOTAL_MATERIALS] = {
    NO_TECH, NO_TECH, NO_TECH, NO_TECH, NO_TECH, METALLURGY, ENDURIUM_TECH, TRIIDIUM_TECH,
    ELECTRONIC_TECH, ANTI_MATTER_CONTAINMENT, NO_TECH,
};
const int task2bldg[TOTAL_TASKS] = {
    NO_BUILDING,      // NO_TASK
    FORTBLDG1,        // DEFEND_ME: Laser Defense
    NO_BUILDING,      // CONSTRUCTION
    MINEBLDG1,        // MINE_IRON: Surface Mine
    MINEBLDG1,        // MINE_ENDURIUM
    RESEARCH1,        // RESEARCH_TECH: University
    RESEARCH1,        // BUILD_ELEC
    CULTURE1,         // CULTURE_PEOPLE: Cultural Center
    CULTURE3,         // CREATE_ART: Art Complex
    FACTORY1,         // BUILD_STEEL
    FACTORY1,         // BUILD_TRIIDIUM
    NO_BUILDING,      // BUILD_UNITS
    FARMBLDG1,        // GROW_FOOD
    FARMBLDG1,        // MAKE_WOOD
    FACTORY1,         // TRADE
    POWER1,           // MAKE_ENERGY: Nuclear Plant
    POWER1,           // BUILD_PODS
    CLONING_CENTER,   // CLONE
    MILITARY_CENTER,  // TRAIN_UNITS
    HOSPITAL,         // HEAL_MILITIA
    HOUSING,          // HOUSE_PEOPLE
    NO_BUILDING,      // UPGRADE
};
const BUILDING_TASKS backup_tasks[NUM_BACKUP_TASKS] = {
    CULTURE_PEOPLE, TRADE,      MINE_IRON,  MINE_ENDURIUM, RESEARCH_TECH, BUILD_ELEC,   CREATE_ART,
    BUILD_STEEL,    BUILD_TRIIDIUM, BUILD_UNITS, GROW_FOOD, MAKE_WOOD,   MAKE_ENERGY,  BUILD_PODS,
    CLONE,          HEAL_MILITIA, TRAIN_UNITS, UPGRADE,   CONSTRUCTION,
};

int MaterialOnHand(int, int) { return 0; }
int MetalValue(int) { return 0; }
void ServiceGetMaterialJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMetalsJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceStockpileJob(int p, tagJob* job) { BlockJob(p, job); }
void StockpileMetals(int p, tagJob* job) { BlockJob(p, job); }
void EmpireLaborToHousing(int, TER_LINK*) {}
int AssignTaskLabor(int, tagTer*, int, int, int, int) { return 0; }
tagBuilding* FindBestProducer(int, int, tagTer*, int) { return nullptr; }
int FillCriticalBuildingWithLabor(tagBuilding*, int, int, int*, int*) { return 0; }
void ClearAIBldgTags() {}
int FindLabor(int, tagTer*) { return 0; }
tagTer* FindSpareLabor(int, tagTer*, TER_LINK*) { return nullptr; }
int BuildUnitsLabor(int, tagTer*, UNIFIED_QUEUE) { return 0; }
int GetBuildUnitsLabor(int, tagTer*, UNIFIED_QUEUE, int) { return 0; }
int CountHousingLabor(int, TER_LINK*) { return 0; }
void ForceUsefulLabor(int) {}
