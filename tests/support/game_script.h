// A seeded player for every seat of a game, for whole-game tests and the turn benchmark: each
// turn it chooses research, starts buildings, queues units, moves units and sends colonizers to
// settle, moves colonists and ships materials, through the commands a player's screens send (or
// their executors where no command exists yet).
//
// It draws only from its own generator, never from the game's, and chooses records by global
// identifier and territories by number, so a game whose pools were compacted is played alike.
// Units stay out of territories another seat holds or stands in, unless the script is told to
// invade; told to research, it also builds universities and puts workers to research there.
//
// Header only: the benchmarks link the game without the test support library.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "commands/command_layer.h"
#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

class GameScript {
 public:
  explicit GameScript(uint32_t seed) : gen_(seed) {}

  // From now on the script leaves the computer seats (and their units) to the computer players.
  void LeaveComputersAlone() { humansOnly_ = true; }

  // Fighting units also march into the land of other seats, and battles are fought there.
  void Invade() { invades_ = true; }
  // Colonies build universities and staff their research.
  void Research() { researches_ = true; }

  // One turn of orders for every seat in play, seat by seat, then the units by identifier.
  void PlayTurn() {
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
      if (!Plays(p)) continue;
      ChooseResearch(p);
      StartBuilding(p);
      AssignWorkers(p);
      QueueUnit(p);
      MoveColonists(p);
      ShipMaterials(p);
    }
    OrderUnits();
  }

 private:
  bool Plays(int p) const {
    const int8_t c = player[p].controller;
    return IsPlayedSeat(c) && (!humansOnly_ || IsHumanController(c));
  }

  int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <typename T>
  T PickFrom(const std::vector<T>& v) {
    return v[static_cast<size_t>(Pick(static_cast<int>(v.size())))];
  }

  static std::vector<int> TerritoriesOf(int p) {
    std::vector<int> out;
    for (int t = 1; t <= LastTerritoryNumber(); ++t) {
      if (territory[t].owner == p && IsRealTerritory(territory[t])) out.push_back(t);
    }
    return out;
  }

  static std::vector<int> Neighbours(int t) {
    std::vector<int> out;
    for (int u = 1; u <= LastTerritoryNumber(); ++u) {
      if (u != t && IsConnected(territory[t], u) && IsRealTerritory(territory[u])) out.push_back(u);
    }
    return out;
  }

  static bool HasUnitsOfAnother(int t, int p) {
    for (const bool invaders : {false, true}) {
      const tagArmy* a = ListHead(ArmyList{&territory[t], invaders});
      for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
        if (a->owner != p) return true;
        a = ResolveArmy(a->nextArmy);
      }
    }
    return false;
  }

  // Where a unit of seat p may go while no battle is fought.
  static bool OpenTo(int t, int p) {
    const int owner = territory[t].owner;
    return (!IsSeat(owner) || owner == p) && !HasUnitsOfAnother(t, p);
  }

  void ChooseResearch(int p) {
    if (player[p].curTechProject != 0 || !Chance(80)) return;
    std::vector<int> open;
    for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
      if ((technology[tech].whoCanBuild >> p) & 1) open.push_back(tech);
    }
    if (!open.empty()) SendSetResearch(p, PickFrom(open));
  }

  // A colony builds what it lacks first: a farm, room for its people, a factory; then anything
  // of the list, and another farm when it goes hungry.
  void StartBuilding(int p) {
    static constexpr int kTypes[] = {HOUSING,   FARMBLDG1, MINEBLDG1, POWER1,   FACTORY1,
                                     RESEARCH1, HOSPITAL,  CULTURE1,  HOUSING2, PORTBLDG1};
    const std::vector<int> mine = TerritoriesOf(p);
    if (mine.empty() || !Chance(60)) return;
    tagTer* t = &territory[PickFrom(mine)];
    if (t->population <= 0) return;
    int type = kTypes[Pick(static_cast<int>(std::size(kTypes)))];
    if (FindBuilding(t, CLASS_FARM, 0) < 0) {
      type = FARMBLDG1;
    } else if (t->population + 100 >= MaxPop(t)) {
      type = HOUSING;
    } else if (FindBuilding(t, CLASS_FACTORY, 0) < 0) {
      type = FACTORY1;
    } else if (PACKED_GET(t->materials, FOOD) < 60 && Chance(50)) {
      type = FARMBLDG1;
    } else if (researches_ && FindBuilding(t, CLASS_RESEARCH, 0) < 0 && Chance(40)) {
      type = RESEARCH1;
    }
    const int where = FindConstructionSite(t, type);
    if (where >= 0) SendStartConstruction(t, type, where);
  }

  // Housed colonists go to work in one building of each of p's colonies: hunger sends them to a
  // farm, else they finish a building under way or pick one; a factory's hands go to its unit
  // line, so that queued units are built, and a researching seat's to a university's research.
  void AssignWorkers(int p) {
    for (const int number : TerritoriesOf(p)) {
      if (!Chance(70)) continue;
      tagTer* t = &territory[number];
      std::vector<tagBuilding*> sites, underWay, farms;
      for (int where = 0; where < SETTLEMENT_TILES; ++where) {
        tagBuilding* b = BuildingAt(t, where);
        if (b == nullptr || b->buildingClass == CLASS_HOUSING) continue;
        sites.push_back(b);
        if (b->laborToComplete > 0) underWay.push_back(b);
        if (b->buildingClass == CLASS_FARM && b->laborToComplete == 0) farms.push_back(b);
      }
      if (sites.empty()) continue;
      tagBuilding* b = PickFrom(sites);
      if (!farms.empty() && PACKED_GET(t->materials, FOOD) < 60 + t->population / 20) {
        b = PickFrom(farms);
      } else if (!underWay.empty() && Chance(60)) {
        b = PickFrom(underWay);
      }
      const int workers = 1 + Pick(4);
      // A factory's hands go to its unit line; a researching seat's scholars to research.
      int taskSlot = -1;
      for (int slot = 0; slot < BUILDING_TASK_SLOTS && taskSlot < 0; ++slot) {
        const int task = PACKED_GET(b->availableTasks, slot);
        if (task == BUILD_UNITS || (researches_ && task == RESEARCH_TECH)) taskSlot = slot;
      }
      if (taskSlot < 0 || b->laborToComplete > 0) {
        _AutoAssignLabor(t, workers, b, 0, 0);
        continue;
      }
      for (int i = 0; i < workers; ++i) MoveHousingLabor(t, b, taskSlot);
    }
  }

  void QueueUnit(int p) {
    static constexpr int kTypes[] = {COLONIZER, COLONIZER, INFANTRY1, SCOUT, MEDIC, ARTILLERY1};
    const std::vector<int> mine = TerritoriesOf(p);
    if (mine.empty() || !Chance(50)) return;
    tagTer* t = &territory[PickFrom(mine)];
    _QueueUnit(t, p, kTypes[Pick(static_cast<int>(std::size(kTypes)))]);
  }

  void MoveColonists(int p) {
    const std::vector<int> mine = TerritoriesOf(p);
    if (mine.size() < 2 || !Chance(40)) return;
    const int s = PickFrom(mine);
    const int d = PickFrom(mine);
    const int num = 10 + Pick(60);
    if (s != d && territory[s].population > num + 100) {
      _MovePopulation(&territory[s], &territory[d], num, 0, -1, -1);
    }
  }

  void ShipMaterials(int p) {
    const std::vector<int> mine = TerritoriesOf(p);
    if (mine.size() < 2 || !Chance(40)) return;
    const int s = PickFrom(mine);
    const int d = PickFrom(mine);
    const int material = 1 + Pick(TOTAL_MATERIALS - 1);
    const int stock = PACKED_GET(territory[s].materials, material);
    if (s == d || stock <= 0) return;
    int32_t amounts[TOTAL_MATERIALS] = {};
    amounts[material] = 1 + Pick(std::min(stock, 200));
    _TransferMaterials(&territory[s], &territory[d], amounts);
  }

  // Every unit of a seat in play, by identifier: colonizers settle where they may, and about
  // half of the units move to a neighbour open to them.
  void OrderUnits() {
    int order[ARMY_POOL_SIZE];
    const int count = UsedUnitsByGlobalID(order);
    std::vector<uint16_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(armies[order[i]].globalID);
    for (const uint16_t gid : ids) {
      tagArmy* a = FindArmyByGlobalID(gid);  // an earlier order may have ended it
      if (a == nullptr || a->type == NO_UNIT) continue;
      const int p = a->owner;
      if (!IsSeat(p) || p >= numPlayers || !Plays(p)) continue;
      const int race = player[p].race;
      if ((a->type == COLONIZER || a->type == SEA_COLONIZER) &&
          IsLegalMission(a, MISSION_BUILD_SETTLEMENT, race)) {
        a->mission = MISSION_BUILD_SETTLEMENT;
        continue;
      }
      if (!Chance(50)) continue;
      const int here = TerRefNumber(a->curTerritory);
      std::vector<int> open;
      std::vector<int> foreign;
      for (const int u : Neighbours(here)) {
        if (OpenTo(u, p)) {
          open.push_back(u);
        } else if (invades_ && a->type != SCOUT && IsSeat(territory[u].owner) &&
                   territory[u].owner != p) {
          foreign.push_back(u);
        }
      }
      // An invading seat sends its fighting units at a neighbour's land three times in five.
      if (!foreign.empty() && Chance(60)) open = foreign;
      if (open.empty()) continue;
      _MoveUnit(a, &territory[PickFrom(open)],
                nullptr);
    }
  }

  std::mt19937 gen_;
  bool humansOnly_ = false;
  bool invades_ = false;
  bool researches_ = false;
};
