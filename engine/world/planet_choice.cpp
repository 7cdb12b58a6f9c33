/*
 * Fills the shared world record with a new planet, from the standard tables plus random draws or
 * from a planet description held to limits, and steers the setup screens around it. GetPlanetType
 * drives the rest: it takes its choice from the launch file or the size dialog, writes world, then
 * runs the memory check. That check reads world.w and world.h, so it must follow the write. When a
 * launched game fails or is turned down, chMSGameType is cleared so that the next pass asks
 * through the dialog.
 */
#include "engine/world/planet_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/network_services.h"
#include "engine/game/game_setup_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "platform/system_queries.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "platform/state_reset.h"

int32_t optionWorldSize = WT_MEDIUM;
int32_t machineMegabytesOverride = 0;

namespace {

constexpr const char* kLaunchFile = ".\\test.ini";
constexpr int kPlanetSizeAccepted = 12;

// Shifts of the terrain mix by planet type, applied one terrain at a time.
constexpr int8_t kMixShift[NUM_STANDARD_PLANET_TYPES][6] = {
    {10, -2, -2, -2, -2, -2},   // type 0: more ocean
    {-5, -7, 10, 5, -1, -2},    // type 1: forest and swamp
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},
    {-10, 2, 2, 2, 2, 2},       // type 4: more land
    {0, 0, 0, 0, 0, 0},
};

int ClampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

void SetStandardPlanet(int size) {
  size = ClampInt(size, WT_SMALL, WT_HUGE);
  world.w = static_cast<int8_t>(worldSize[size]);
  world.h = static_cast<int8_t>(worldSize[size]);
  // Type and colour are one number: the value drawn here also picks the row of kMixShift.
  const int type = LocalRand() % NUM_STANDARD_PLANET_TYPES;
  world.color = static_cast<int8_t>(type);
  int row = size;
  // Drawn for every size, though only a huge planet uses it, with one chance in five.
  const int alternative = LocalRand() % 5;
  if (alternative == 0 && size == WT_HUGE) row = HUGE_ALTERNATIVE_MIX;
  int8_t mix[6];
  std::memcpy(mix, defPercentTerrain[row], sizeof mix);
  // Follows the mix row and not the size: 12, 14, 16 and 18 tiles for the standard rows, 20 for
  // the mostly ocean one.
  world.terSize = static_cast<int8_t>(MIN_TERRITORY_TILES + 2 * row);
  bool shifts = false;
  for (int i = 0; i < 6; ++i) shifts = shifts || kMixShift[type][i] != 0;
  // A type whose row is all zero draws nothing more, so the number of draws depends on the type.
  if (shifts) {
    for (int i = 0; i < 6; ++i) {
      // Each terrain takes its shift two times in three. A small type 1 planet that takes all of
      // them goes from 25, 27, 13 to 20, 20, 23 in the first three. Single shifts may be skipped,
      // so the sum can leave 100, but no table entry falls below 0.
      if (LocalRand() % 3 != 0) mix[i] = static_cast<int8_t>(mix[i] + kMixShift[type][i]);
    }
  }
  std::memcpy(world.percentTerrain, mix, sizeof mix);
}

void SetCustomPlanet(const WORLD& planet) {
  world.color = static_cast<int8_t>(ClampInt(planet.color, 0, NUM_PLANET_TYPES - 1));
  // The width alone sets both sides; planet.h is not read.
  const int side = ClampInt(planet.w, MIN_WORLD_SIDE, MAX_WORLD_SIZE);
  world.w = static_cast<int8_t>(side);
  world.h = static_cast<int8_t>(side);
  int8_t mix[6];
  std::memcpy(mix, planet.percentTerrain, sizeof mix);
  mix[0] = static_cast<int8_t>(ClampInt(mix[0], 0, MAX_CUSTOM_SEA_PERCENT));
  for (int i = 1; i < 6; ++i) mix[i] = static_cast<int8_t>(ClampInt(mix[i], 0, 100));
  std::memcpy(world.percentTerrain, mix, sizeof mix);
  world.terSize =
      static_cast<int8_t>(ClampInt(planet.terSize, MIN_TERRITORY_TILES, MAX_TERRITORY_TILES));
}

int MachineMegabytes() {
  if (machineMegabytesOverride > 0) return machineMegabytesOverride;
  const unsigned long long bytes = plat::InstalledMemoryBytes();
  // Zero bytes is passed on as 0, before the plus 1 below could turn it into a plausible size.
  if (bytes == 0) return 0;
  // Shifting rounds down, so a machine reporting slightly under 16 megabytes gives 15, and the
  // plus 1 restores 16.
  const unsigned long long megabytes = (bytes >> 20) + 1;
  return static_cast<int>(std::min<unsigned long long>(megabytes, 0x7FFFFFFF));
}

int TestMemoryForWorldMap(int megabytes) {
  // Of the standard sizes only 35 by 35 (1225 tiles) and 40 by 40 (1600) pass the limit; 25 by 25
  // is 625. A memory size of 0 counts as too little.
  if (megabytes >= LARGE_WORLD_MEGABYTES || world.w * world.h <= LARGE_WORLD_TILES) return 1;
  char text[256];
  std::snprintf(text, sizeof text,
                "This machine has %d megabytes of memory.  You will probably have problems "
                "playing with this large a world map. \n\nWould you like to go back to select "
                "a game with a smaller world?",
                megabytes);
  // The question offers to go back, so answer 1 means the planet is refused.
  return UserMessage("Possible memory shortage", text, 0, nullptr, 0) == 1 ? 0 : 1;
}

int TestMemoryForWorldMap() { return TestMemoryForWorldMap(MachineMegabytes()); }

int GetPlanetType() {
  InstallSetupPalette();
  const bool launched = chMSGameType != 0;
  if (launched) {
    WORLD planet{};
    WORLD_TYPES type = WT_SMALL;
    if (!ParseProfileWorld(kLaunchFile, &planet, &type) || type < WT_SMALL || type > WT_CUSTOM) {
      chMSGameType = 0;
      return DLG_TYPE;
    }
    if (type == WT_CUSTOM) {
      SetCustomPlanet(planet);
      if (TestMemoryForWorldMap()) return DLG_MASTER_WAIT;
      chMSGameType = 0;
      return DLG_TYPE;
    }
    // From here a launched standard size shares the path of the dialog's choice.
    optionWorldSize = type;
  } else if (SetupRunPlanetSizeDialog() != kPlanetSizeAccepted) {
    return DLG_RULES;
  }
  // Only the dialog path can be custom here, as a launched custom planet has already returned.
  if (optionWorldSize == WT_CUSTOM) return DLG_CUSTOM_PLANET;
  SetStandardPlanet(optionWorldSize);
  if (!TestMemoryForWorldMap()) {
    if (!launched) return DLG_PLANET;
    chMSGameType = 0;
    return DLG_TYPE;
  }
  return netType ? DLG_MASTER_WAIT : DLG_SELECT_RACE;
}

KESTRANE_STATE_RESET(kResetState, [] {
  optionWorldSize = WT_MEDIUM;
  machineMegabytesOverride = 0;
});
