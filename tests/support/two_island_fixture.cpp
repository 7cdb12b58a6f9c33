#include "support/two_island_fixture.h"

#include "ai/ai_services.h"
#include "ai/continents.h"
#include "engine/economy/buildings.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"

namespace {

constexpr int kStock = 400;      // of every material, in every peopled territory
constexpr int kCredits = 5000;   // each seat's treasury
constexpr int kNoContinent = 255;

}  // namespace

void BuildTwoIslandWorld() {
  InitArmyArray();
  ClearBuildingRecords();
  // The continents are left for SetContinents to number, as world creation does.
  FixtureTerritory land{.terrain = 1, .continent = kNoContinent};
  FixtureTerritory sea{.terrain = 0, .continent = kNoContinent};
  FixtureTerritory forest{.terrain = 2, .continent = kNoContinent};
  const auto owned = [](FixtureTerritory t, int owner, int population) {
    t.owner = owner;
    t.population = population;
    t.morale = 100;
    t.food = 4;
    t.energy = 2;
    t.wood = 2;
    t.iron = 2;
    return t;
  };
  FixtureWorldOptions options;
  options.territories = {land,
                         owned(land, kIslandComputer, 2000),
                         owned(land, kIslandComputer, 800),
                         sea,
                         land,
                         forest,
                         owned(land, kIslandHuman, 1000)};
  BuildFixtureWorld(options);
  SeatPlayers(2);
  player[kIslandComputer].controller = CONTROLLER_FIRST_COMPUTER;
  player[kIslandHuman].controller = CONTROLLER_LOCAL_HUMAN;
  localHumanPlayer = kIslandHuman;
  gameMaster = kIslandHuman;
  player[kIslandComputer].homeTerritory = kNearHome;
  player[kIslandHuman].homeTerritory = kFarHome;
  for (int t = 1; t <= world.numTerritories; ++t) {
    const tagTer& ter = territory[t];
    ReadyTerritory(t, ter.owner, ter.population, ter.morale);
    if (ter.population > 0) {
      for (int m = FOOD; m < TOTAL_MATERIALS; ++m) SetStock(t, m, kStock);
    }
    for (int p = 0; p < NUM_SEATS; ++p) territory[t].whoSees[p] = 1;
  }
  for (int p = 0; p < 2; ++p) SetCredits(p, kCredits);
  for (const int tech : {ROCKETRY, METALLURGY, ELECTRONIC_TECH}) technology[tech].whoKnows = 0x7F;

  // The computer seat's home makes Colonizers (the city's unit slot is staffed); its coast
  // launches ships into the strait.
  PlaceBuildingRecord(kNearHome, HOUSING, 0);
  SetWorkers(PlaceBuildingRecord(kNearHome, FACTORY1, 14), 4, 8);
  SetWorkers(PlaceBuildingRecord(kNearHome, GOVERNMENT, 16), 4, 4);
  PlaceBuildingRecord(kNearCoast, HOUSING, 0);
  SetWorkers(PlaceBuildingRecord(kNearCoast, PORTBLDG1, 14), 4, 4);
  territory[kNearCoast].port = kStrait;
  PlaceBuildingRecord(kFarHome, HOUSING, 0);
  FixupBuildingArray();

  // Continents are numbered while the planet is being made, before anybody's land stands in the way.
  const int8_t savedWorldGen = worldGen;
  worldGen = 1;
  numContinents = SetContinents();
  worldGen = savedWorldGen;
  InitContinents();
  InitAIData(kIslandComputer);
}
