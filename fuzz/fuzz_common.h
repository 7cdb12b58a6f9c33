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

// A resource library of version 1.1 holding the input `copies` times under one type, as ids 1,
// 2, ... (every entry names the same bytes).
inline std::vector<uint8_t> OneTypeLibrary(uint32_t type, const uint8_t* data, size_t size, uint32_t copies) {
  std::vector<uint8_t> b;
  const auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(KVLIB_LIB_ID);
  put32(KVLIB_FORMAT_ID);
  put32(KVLIB_VERSION_1_1);
  put32(1);
  put32(8 + 28 * copies);
  put32(type);
  put32(28);
  put32(copies);
  put32(0);
  const uint32_t at = 28 + 8 + 28 * copies;
  for (uint32_t id = 1; id <= copies; ++id) {
    put32(id);
    for (int i = 0; i < 16; ++i) b.push_back(0);
    put32(at);
    put32(static_cast<uint32_t>(size));
  }
  b.insert(b.end(), data, data + size);
  return b;
}

// A file name of this run's own in the temporary folder: the target's name, the process, then
// `suffix`.
inline std::string RunFilePath(const char* target, const char* suffix) {
  return "/tmp/" + std::string(target) + "_" + std::to_string(getpid()) + suffix;
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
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
