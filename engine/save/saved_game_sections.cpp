// The saved game's sections in file order, for the save, the load and the state check.
#include "engine/save/saved_game_format.h"

// The && chain stops at the first section that fails, so the later ones are not attempted and 0
// means an incomplete file. The call order is the file layout: a section moved here must move in
// ReadAllSections too.
int WriteAllSections(plat::HANDLE hSaveFile) {
  return PutHeader(hSaveFile) && PutGenData(hSaveFile) && PutWorld(hSaveFile) &&
                 WritePlayers(hSaveFile) && WriteAbilities(hSaveFile) && WriteTech(hSaveFile) &&
                 WriteJobs(hSaveFile) && WriteEvents(hSaveFile) && WriteMap(hSaveFile) &&
                 WriteBuildings(hSaveFile) && WriteArmies(hSaveFile) &&
                 WriteTerritories(hSaveFile) && WriteAI(hSaveFile) &&
                 WriteRandomEvent(hSaveFile) && WriteScore(hSaveFile)
             ? 1
             : 0;
}

// Starts at GetGenData although the writer starts with PutHeader, so the handle must already stand
// past the header. On 0 the sections before the failure have already been read.
int ReadAllSections(plat::HANDLE hSaveFile, int resetNet) {
  return GetGenData(hSaveFile, resetNet) && GetWorld(hSaveFile) && ReadPlayers(hSaveFile) &&
                 ReadAbilities(hSaveFile) && ReadTech(hSaveFile) && ReadJobs(hSaveFile) &&
                 ReadEvents(hSaveFile) && ReadMap(hSaveFile) && ReadBuildings(hSaveFile) &&
                 ReadArmies(hSaveFile) && ReadTerritories(hSaveFile) &&
                 ReadAI(hSaveFile, resetNet) && ReadRandomEvent(hSaveFile) &&
                 ReadScore(hSaveFile)
             ? 1
             : 0;
}
