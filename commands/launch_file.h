// The match-making launch file (".\test.ini"): the game is set up from its sections when a
// match-making service started the program. Every value goes through ReadProfileStr; booleans are
// true exactly for "true", words match exactly (letter case included), numbers are decimal.
#pragma once

#include <cstdint>

#include "commands/network_services.h"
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
// is missing or its value is no number that fits an int, longer texts included; *value is then
// unchanged.
int ReadProfileNum(const char* section, const char* key, int* value, const char* file);

// The parsers of the launch file's sections, which the start-up reads: commands/network_services.h.
