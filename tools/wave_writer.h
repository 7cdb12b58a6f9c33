// Builds 'WAVE' resources: RIFF WAVE files of PCM sound synthesised from a recipe.
//
// Sound lists are text, one sound per line: "ID NAME KIND HZ MS RATE BITS CHANNELS" with KIND
// "tone" (a sine at HZ with 5 ms ramps at both ends) or "click" (a sine at HZ dying away over
// MS). Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resource_library_writer.h"

struct WaveRecipe {
  std::string kind;  // "tone" or "click"
  uint32_t hz = 440;
  uint32_t ms = 100;
  uint32_t rate = 22050;
  uint32_t bits = 16;
  uint32_t channels = 1;
};

// False with the reason for a recipe outside what the mixer plays.
bool SynthesizeWave(const WaveRecipe& recipe, std::vector<uint8_t>* out, std::string* why);
// A RIFF WAVE file of PCM samples as given.
std::vector<uint8_t> BuildWaveFile(uint32_t rate, uint32_t bits, uint32_t channels, const std::vector<uint8_t>& samples);

struct WaveListEntry {
  uint32_t id = 0;
  std::string name;
  WaveRecipe recipe;
};
bool ReadWaveList(const std::string& path, std::vector<WaveListEntry>* sounds, std::string* why);

// Synthesises every sound of a list into contents as type 'WAVE'; false with a message.
bool AddListedWaves(const std::string& listPath, LibraryContents* contents, std::string* message);
