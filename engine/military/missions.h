// Missions and battle orders: the two lists, which unit may take which, and the missions the turn
// carries out in its two passes.
//
// The legality queries are pure: the screens and the computer players ask them freely. The
// passes run on every machine, draw only from the synchronised generator and walk the units by
// ascending global identifier.
#pragma once
#include <cstdint>

#include "engine/state/game_limits.h"

struct tagArmy;
struct tagBuilding;
struct tagTer;

// tagArmy::mission.
enum ARMY_MISSIONS : int8_t {
  MISSION_NONE = 0,
  MISSION_SPY = 1,
  MISSION_SUBVERT = 2,
  MISSION_POISON_LAND = 3,
  MISSION_STEAL_TECH = 4,
  MISSION_STEAL_RESOURCES = 5,
  MISSION_SABOTAGE = 6,
  MISSION_SHAMAN_DANCE = 7,
  MISSION_BUILD_SETTLEMENT = 8,
  MISSION_BUILD_PLATFORM = 9,
  MISSION_PATROL = 10,
  MISSION_REPAIR = 11,
  MISSION_UNCLOAK = 12,
  MISSION_SUPPRESS = 13,
  MISSION_TRAIN = 14,
  MISSION_SILENT_RUNNING = 15,
  MISSION_HUNT = 16,
  MISSION_UNDERWATER_SEARCH = 17,
  MISSION_MINE_TERRITORY = 18,
  MISSION_DISARM_MINES = 19,
  MISSION_TRANSFER_FIRST = 20,  // transfer to race 0; race r is MISSION_TRANSFER_FIRST + r
  MISSION_TRANSFER_LAST = 26,
  NUM_MISSIONS = 27,
};

// tagArmy::orders.
enum ARMY_ORDERS : int8_t {
  ORDERS_ATTACK_UNITS = 0,
  ORDERS_BERSERK = 1,
  ORDERS_JUGGERNAUT = 2,
  ORDERS_ATTACK_ALL = 3,
  ORDERS_AVOID_MINES = 4,
  ORDERS_ATTACK_BUILDINGS = 5,
  ORDERS_ATTACK_FARMS = 6,
  ORDERS_ATTACK_MINES = 7,
  ORDERS_ATTACK_POWER = 8,
  ORDERS_ATTACK_FACTORIES = 9,
  ORDERS_ATTACK_RESEARCH = 10,
  ORDERS_ATTACK_CULTURE = 11,
  ORDERS_ATTACK_SEA_PORTS = 12,
  ORDERS_ATTACK_AIRPORTS = 13,
  ORDERS_ATTACK_CITY_CENTERS = 14,
  ORDERS_ATTACK_MISSILE_BASES = 15,
  ORDERS_ATTACK_SHRINES = 16,
  ORDERS_ATTACK_FUEL_DEPOTS = 17,
  ORDERS_ATTACK_CLONING = 18,
  ORDERS_ATTACK_HOSPITALS = 19,
  ORDERS_ATTACK_TRAINING = 20,
  ORDERS_ATTACK_OCEAN_CONTROLS = 21,
  ORDERS_ATTACK_HOUSING = 22,
  ORDERS_ATTACK_FORTS = 23,
  ORDERS_ATTACK_BUNKERS = 24,
  ORDERS_ATTACK_SEA_PLATFORMS = 25,
  ORDERS_COMBAT_SUPPORT = 26,
  NUM_ORDERS = 27,
};

// Display names, indexed by the values above.
extern const char* const armyMissions[NUM_MISSIONS];
extern const char* const armyOrders[NUM_ORDERS];
// Names of the experience levels (GetLevel): green, veteran, elite.
inline constexpr int NUM_ARMY_LEVELS = 3;
extern const char* const armyLevels[NUM_ARMY_LEVELS];

// 1 when seat knows tech (0 for anything that is not a seat or a technology).
int SeatKnowsTech(int seat, int tech);

// --- legality ---------------------------------------------------------------------------------
// A value outside the lists (a mission or order byte as a command brought it) is never legal.

// 1 when seat pNum's units of unitType may spy.
int CanSpyByType(int pNum, int unitType);
int CanSpy(const tagArmy* army);
// Anchors of t holding a finished, paid, switched-on military training center.
int CntTrainCtr(const tagTer* t);
int CanTrain(const tagArmy* army);
// Which territories hold a training center, looked up once for a walk over many units while no
// building changes.
struct TrainingCenterMap {
  bool has[NUM_TERRITORY_RECORDS];
};
void MapTrainingCenters(TrainingCenterMap* map);
// CanTrain with the centers taken from map.
int CanTrainWith(const tagArmy* army, const TrainingCenterMap& map);
int CanBuildPlatform(const tagArmy* army);
int CanLayMines(const tagArmy* army);
// race picks the ability column; callers pass the owner's race.
int IsLegalMission(const tagArmy* army, int mission, int race);
int IsLegalOrders(const tagArmy* army, int order, int race);

// --- execution --------------------------------------------------------------------------------

// Carries out the missions of pass 1 (before the logistics phase) or pass 2 (after combat) for
// every unit, by ascending global identifier. A unit deleted during the pass, and a record
// reused by another unit, is passed over.
void ProcessUnitOrders(int pass);

// Helpers of the passes, public for the computer players and the tests.
// Chance in percent (before difficulty and level) that the covert unit a is caught in t.
int SpyCaughtChance(const tagArmy* a, const tagTer* t);
// Rolls whether a is caught on a mission of difficulty d in t; a caught unit is reported and
// deleted. 1 when caught.
int WasSpyCaught(tagTer* t, tagArmy* a, int missionDifficulty);
void GiveExperience(tagArmy* a);
// A technology victim knows and thief does not, searched from a random start; 0 when none.
int StealTech(int thief, int victim);
// A random technology pNum knows, searched like StealTech; 0 when none.
int AnyKnownTech(int pNum);
// 1 when t holds a unit of another seat than who that is not on a covert mission.
int HuntForTargets(int who, const tagTer* t);
// Other seats' submarines running silent in t lose their cover half of the time.
void SearchForSubs(int who, tagTer* t);
// Other seats' covert units in t lose their mission half of the time (submarines keep it).
void UncloakAllSpys(int who, tagTer* t);
// t holds who's minefield alone.
void LayMines(int who, tagTer* t);
// The defender of t with the lowest identifier among artillery, bombers, missiles, AAVs and air
// commands; null when none.
tagArmy* GetLowestIDUnit(tagTer* t);
// The finished mine, power plant, factory or missile base of t with the lowest identifier; null
// when none.
tagBuilding* GetLowestIDBuilding(tagTer* t);
