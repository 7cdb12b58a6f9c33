// The match-making launch file (".\test.ini"): the game is set up from its sections when a
// match-making service started the program. Every value goes through ReadProfileStr; booleans are
// true exactly for "true", words match exactly (letter case included), numbers are decimal.
#pragma once

#include <cstdint>

#include "engine/state/enums.h"

struct SAVE_HEADER;
struct SAVE_GEN_DATA;
struct WORLD;

// The text a missing key reads as.
inline constexpr char kProfileMissing[] = "<empty>";

// Reads one value into buf (size bytes with the terminator; a longer value arrives cut and counts
// as read). Returns 0 when the key, its section or the file is missing: buf then holds
// kProfileMissing, as far as it fits.
int ReadProfileStr(const char* section, const char* key, char* buf, uint32_t size,
                   const char* file);
// Reads a decimal int (an optional sign and digits, at most 19 characters). Returns 0 when the key
// is missing or its value is no number that fits an int; *value is then unchanged.
int ReadProfileNum(const char* section, const char* key, int* value, const char* file);

// Each parser reads its keys in order and stops at the first one that is missing or invalid,
// returning 0; the values read before it stay filled in. 1 when every key was read and valid.

// Section "Meta": file type and version into header; for a saved game or a map file also the
// game name into name (nameSize bytes), for a new game name becomes the empty text.
int ParseProfileHeader(const char* file, SAVE_HEADER* header, char* name, int nameSize);
// Section "Scenario Options": the rules into gen, which is cleared first. The computer skill is
// stored as the key's value plus 2, held to 0..4 (the highest level the key accepts gives 4, as
// does the one below it); 2 when the key was not reached or was invalid.
int ParseProfileGenData(const char* file, SAVE_GEN_DATA* gen);
// Section "World": the planet size class into type; for a custom planet also its size, type and
// terrain mix into world, whose six percentages must add up to 100.
int ParseProfileWorld(const char* file, WORLD* world, WORLD_TYPES* type);
// Section "Startup": the role (1 for "master", else 0), the saved game to load and the master's
// address.
int ParseProfileStartupFields(const char* file, int* role, char* saveFile, int saveFileSize,
                              char* address, int addressSize);
