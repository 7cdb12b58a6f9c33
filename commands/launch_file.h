// The match-making launch file (".\test.ini"): the game is set up from its sections when a
// match-making service started the program.
#pragma once

#include "engine/state/enums.h"

struct SAVE_HEADER;
struct SAVE_GEN_DATA;
struct WORLD;

// Section "Meta": file type and version into header, the game name into name (nameSize bytes).
// Each parser returns 1 when all its values were present and valid, else 0.
int ParseProfileHeader(const char* file, SAVE_HEADER* header, char* name, int nameSize);
// Section "Scenario Options": the rules into gen.
int ParseProfileGenData(const char* file, SAVE_GEN_DATA* gen);
// Section "World": the planet into world and its size class into type.
int ParseProfileWorld(const char* file, WORLD* world, WORLD_TYPES* type);
// Section "Startup": the role (1 master), the saved game to load and the master's address.
int ParseProfileStartupFields(const char* file, int* role, char* saveFile, int saveFileSize,
                              char* address, int addressSize);
