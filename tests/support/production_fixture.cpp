/*
 * Sets up a small economy in the global state and runs single economy commands on it.
 * BuildEconomyWorld lays out the land, seats the players, readies each territory and then places
 * the buildings. RunEconomyStep turns a step number and a source of arguments into one engine
 * call, so a test or a fuzzer can drive the same commands.
 */
#include "support/production_fixture.h"

#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/military/units.h"
#include "engine/state/packed_arrays.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"

namespace production_fixture {

// Seats from count upwards are emptied, so a second call with a smaller count leaves no player
// behind. Each seat's race is its own number.
void SeatPlayers(int count) {
  numPlayers = count;
  for (int p = 0; p < NUM_SEATS; ++p) {
    PLAYER& seat = player[p];
    seat.pNum = static_cast<int8_t>(p);
    seat.race = static_cast<int8_t>(p);
    seat.controller = p >= count ? CONTROLLER_EMPTY
                                 : (p == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN);
    chSkillLevel[p] = 2;
  }
  abilityType = NO_ABILITY;
  InitAbilities();
}

void ReadyTerritory(int t, int owner, int population, int morale) {
  tagTer& ter = territory[t];
  ter.owner = static_cast<int8_t>(owner);
  ter.population = static_cast<int16_t>(population);
  ter.morale = static_cast<int8_t>(morale);
  ter.energySupply = 100;
  CreateTerritoryQueues(&ter);
}

int Credits(int seat) { return PACKED_GET(player[seat].materials, CREDITS); }
void SetCredits(int seat, int credits) { PACKED_SET(player[seat].materials, CREDITS, credits); }
int Stock(int t, int material) { return PACKED_GET(territory[t].materials, material); }
void SetStock(int t, int material, int amount) {
  PACKED_SET(territory[t].materials, material, amount);
}

void BuildEconomyWorld() {
  FixtureWorldOptions options;
  // The first entry becomes territory 1, so the port set below belongs to the third entry.
  options.territories = {
      {.terrain = 1, .owner = 0, .population = 2000, .morale = 100, .food = 20, .iron = 30},
      {.terrain = 2, .owner = 1, .population = 800, .morale = 60, .wood = 40},
      {.terrain = 1, .owner = 0, .population = 1200, .morale = 80, .energy = 25},
      {.terrain = 0},
      {.terrain = 4, .continent = 1, .endurium = 15},
      {.terrain = 0, .owner = 1},
  };
  BuildFixtureWorld(options);
  SeatPlayers(3);
  for (int t = 1; t <= world.numTerritories; ++t) {
    // Owner, population and morale are passed back as they stand; the call is made for the energy
    // supply and the queues.
    ReadyTerritory(t, territory[t].owner, territory[t].population, territory[t].morale);
    // Amounts depend on both territory and material, so a mix-up shows: material 2 holds 42 in
    // territory 1 and 122 in territory 3. Material 0 is left alone.
    for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 40 * t + m);
  }
  for (int p = 0; p < 3; ++p) SetCredits(p, 3000);
  for (const int tech : {ROCKETRY, METALLURGY, ELECTRONIC_TECH, FUSION_CANNON}) {
    technology[tech].whoKnows = 0x7F;
  }
  territory[3].port = 4;
  PlaceBuildingRecord(1, HOUSING, 0);
  SetWorkers(PlaceBuildingRecord(1, FACTORY1, 14), 4, 8);
  SetWorkers(PlaceBuildingRecord(1, GOVERNMENT, 16), 4, 4);
  SetWorkers(PlaceBuildingRecord(1, MISSILEBLDG1, 20), 4, 4);
  SetWorkers(PlaceBuildingRecord(1, CULTURE1, 22, 120), 0, 3);
  PlaceBuildingRecord(2, HOUSING, 0);
  SetWorkers(PlaceBuildingRecord(2, FACTORY1, 14), 1, 4);
  PlaceBuildingRecord(3, HOUSING, 0);
  SetWorkers(PlaceBuildingRecord(3, PORTBLDG1, 14), 4, 8);
  // Runs after the last record is placed, so that the building lists take in all of them.
  FixupBuildingArray();
}

void RunEconomyStep(int step, const std::function<int(EconomyArg)>& arg) {
  // Arguments are read one statement at a time, in the order the command lists them.
  const auto word = [&arg](EconomyArg kind) { return static_cast<int16_t>(arg(kind)); };
  // Narrowed to 16 bits like the other arguments. Read as unsigned, a negative number turns large
  // (-1 is 65535), so one comparison guards both ends and a number past the table gives a null
  // territory.
  const auto ter = [&word]() -> tagTer* {
    const uint16_t n = static_cast<uint16_t>(word(EconomyArg::kTerritory));
    return n < NUM_TERRITORY_RECORDS ? &territory[n] : nullptr;
  };
  // The double remainder brings any step into 0 to kEconomySteps - 1, negative ones too: -1
  // becomes kEconomySteps - 1.
  switch (((step % kEconomySteps) + kEconomySteps) % kEconomySteps) {
    case 0: {
      tagTer* t = ter();
      const int p = word(EconomyArg::kSeat);
      // At most one argument is read inside a call, since C++ leaves open the order in which a
      // call's arguments are evaluated. Two reads there could swap values between compilers.
      _QueueUnit(t, p, word(EconomyArg::kType));
      break;
    }
    case 1: {
      tagTer* t = ter();
      const int p = word(EconomyArg::kSeat);
      const int uq = word(EconomyArg::kKind);
      _UnQueueUnit(t, p, uq, word(EconomyArg::kAmount));
      break;
    }
    case 2: {
      tagTer* s = ter();
      tagTer* d = ter();
      int32_t amounts[TOTAL_MATERIALS];
      // Reads one amount for each material, entry 0 included, so this step always takes
      // TOTAL_MATERIALS + 2 arguments.
      for (int32_t& a : amounts) a = word(EconomyArg::kAmount);
      _TransferMaterials(s, d, amounts);
      break;
    }
    case 3: {
      tagTer* s = ter();
      tagTer* d = ter();
      const int type = word(EconomyArg::kKind);
      const int amount = word(EconomyArg::kAmount);
      _SellMaterials(s, d, type, amount, word(EconomyArg::kAmount));
      break;
    }
    case 4: {
      tagTer* t = ter();
      const int type = word(EconomyArg::kType);
      const int where = word(EconomyArg::kType);
      _StartConstruction(t, type, where, word(EconomyArg::kId));
      break;
    }
    case 5: {
      tagTer* t = ter();
      const int who = word(EconomyArg::kSeat);
      const int type = word(EconomyArg::kType);
      CreateUnit(t, who, type, word(EconomyArg::kId));
      break;
    }
    // This step and the default read no arguments, so they leave the source where it was.
    case 6:
      ProcessBuildings(1, 1);
      ProcessBuildings(2, 1);
      break;
    default:
      BuildingsCollectMaterials();
      break;
  }
}

}  // namespace production_fixture
