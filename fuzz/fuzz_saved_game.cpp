// Loads any bytes as a saved game, as the load screen would. Whatever the file holds, the load
// either refuses it (with one message box) or installs a game that saves back to a fixed point:
// what it writes loads again, and from the second load on, load and save give the same bytes.
// (The file written right after the first load may still differ from the next one in the
// settlement snapshots: the turn reset of a load retakes them from the buildings, whose labour
// the same reset may then change.) Then every computer seat of the loaded game plays one turn on
// what the file held. Inputs take the two forms of saved_game_fuzz_common.h.
#include <cstdio>

#include "ai/computer_player.h"
#include "engine/save/saved_game_format.h"
#include "saved_game_fuzz_common.h"

namespace {

using namespace saved_game_fuzz;

// The sections of the game in memory, written through one open file (no new turn seed, as in a
// network game).
std::vector<uint8_t> WriteGame(const char* name) {
  const plat::HANDLE h =
      plat::CreateFileA(name, plat::GENERIC_WRITE, 0, nullptr, plat::CREATE_ALWAYS, 0, 0);
  Check(h != plat::INVALID_HANDLE_VALUE);
  const int ok = WriteAllSections(h);
  plat::CloseHandle(h);
  Check(ok == 1);
  return ReadFileBytes(name);
}

// One turn of every computer seat of the game in memory. The first time seats were played, says
// so once, so that a run shows the target gets this far.
void PlayComputerTurns() {
  int computers = 0;
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    player[p].turnFinished = 0;
    if (ComputerAIRow(player[p].controller) != nullptr) ++computers;
  }
  PlayComputerTurnPhase();
  static bool told = false;
  if (computers > 0 && !told) {
    told = true;
    std::fprintf(stderr, "fuzz_saved_game: %d computer seats played a turn after a load\n",
                 computers);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSavedGameFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareInput(data, size);
  if (DoLoadGameData("input.SAV", 1) != 1) {
    Check(boxesShown == 1);
    return 0;
  }
  Check(boxesShown == 0 && gameOver == 0);
  WriteGame("first.SAV");
  Check(DoLoadGameData("first.SAV", 1) == 1);
  const std::vector<uint8_t> second = WriteGame("second.SAV");
  Check(DoLoadGameData("second.SAV", 1) == 1);
  Check(WriteGame("third.SAV") == second);
  PlayComputerTurns();
  return 0;
}
