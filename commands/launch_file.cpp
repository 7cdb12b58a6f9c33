#include "commands/launch_file.h"

// Placeholders until the launch-file reader is built: no section is read.

int ParseProfileHeader(const char* file, SAVE_HEADER* header, char* name, int nameSize) {
  return 0;
}

int ParseProfileGenData(const char* file, SAVE_GEN_DATA* gen) { return 0; }

int ParseProfileWorld(const char* file, WORLD* world, WORLD_TYPES* type) { return 0; }

int ParseProfileStartupFields(const char* file, int* role, char* saveFile, int saveFileSize,
                              char* address, int addressSize) {
  return 0;
}
