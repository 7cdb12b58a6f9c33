// Reads the seats of any bytes as a saved game, as the network setup does before it offers a
// saved game (the seat count and race mask) and as the master check does (the saved local
// human's race). Whatever the file holds: the count is 0..7 and matches the mask, whose bits name
// races 0..6 only; the master's race is a race, none, or -1; an existing file brings no message.
// Inputs take the two forms of saved_game_fuzz_common.h.
#include <bit>

#include "saved_game_fuzz_common.h"

using namespace saved_game_fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSavedGameFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareInput(data, size);

  uint8_t races = 0xA5;
  const int count = GetNumSavedPlayers("input.SAV", &races);
  Check(count >= 0 && count <= NUM_SEATS);
  if (count > 0) {
    Check(races < (1u << NUM_PLAYABLE_RACES));
    Check(std::popcount(static_cast<unsigned>(races)) <= count);
  }

  const int race = CheckGameMaster("input.SAV");
  Check(race == -1 || (race >= 0 && race < NUM_PLAYABLE_RACES) || race == RACE_NONE);
  // The file exists, so nothing is reported.
  Check(boxesShown == 0);
  return 0;
}
