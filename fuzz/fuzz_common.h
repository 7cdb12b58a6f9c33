// Shared by the fuzz targets: a failed property ends the run where the fuzzer sees it, a whole
// file is read back, and the sound targets start the mixer on the null output under a clock that
// moves only when told.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/clock.h"
#include "platform/sound.h"

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The whole of a file; empty when it cannot be opened.
inline std::vector<uint8_t> ReadFileBytes(const char* name) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

inline void StartNullSound() {
  plat::UseVirtualClock(true);
  plat::SetSoundOutput("null");
  InitKvLibProcessing(4, 1);
  const plat::WAVEFORMATEX preferred{plat::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  Check(InitGLSnd(1, &preferred) == 1);
}

// Gives the run a new folder of its own as the current folder, for targets whose files live in
// the current folder; the folder and all in it go at exit. prefix: the folder name's start.
inline void EnterOwnFolder(const char* prefix) {
  static std::string folder;
  folder = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    if (chdir("/") == 0) std::filesystem::remove_all(folder, ignored);
  });
}
