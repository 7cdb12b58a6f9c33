// Reads any bytes "KS2.PRF" may hold: a damaged, short, long or foreign profile. A profile is
// applied only when it is whole and of this version; whatever it holds, every setting it leaves
// is in its range and the name ends within its field. Writing the settings back and reading them
// again is a fixed point, and the bytes that belong to no setting go back as they came.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "fuzz_common.h"

namespace {

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

void CheckSettings() {
  Check(std::memchr(playerName, 0, sizeof playerName) != nullptr);
  Check(In(world.w, 20, 40) && In(world.h, 20, 40));
  Check(In(world.color, 0, 6));
  for (int i = 0; i < 6; ++i) Check(In(world.percentTerrain[i], 0, 100));
  Check(In(numPlayers, 2, NUM_SEATS));
  Check(In(citiesToWin, 2, 10));
  Check(In(computerSkill, 0, 4));
  for (int8_t level : chSkillLevel) Check(In(level, 0, 4));
  Check(In(numShrinesToWin, 1, 5));
  Check(In(numTurnsToWin, 3, 8));
  Check(In(gameVictoryType, 0, 2));
  Check(In(fEventLogFilter, 0, 2));
  Check(In(abilityType, 0, 2));
  Check(In(musicVolume, 0, 127) && In(sfxVolume, 0, 127));
  Check(In(screenLayout, 0, 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The profile lives in the current folder.
  EnterOwnFolder("kestrane-fuzz-profile");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RestoreStartValues();
  RestoreProfileStartValues();
  std::FILE* f = std::fopen(PROFILE_FILE_NAME, "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  const int loaded = LoadProfile();
  const bool whole = size >= PROFILE_FILE_SIZE && (data[0] | data[1] << 8) == 34;
  Check(loaded == (whole ? 1 : 0));
  CheckSettings();

  Check(SaveProfile() == 1);
  const std::vector<uint8_t> first = ReadFileBytes(PROFILE_FILE_NAME);
  Check(first.size() == PROFILE_FILE_SIZE);
  if (whole) {
    // flags, pScores and the reserved bytes pass through.
    Check(std::memcmp(first.data() + 50, data + 50, 24) == 0);
    Check(std::memcmp(first.data() + 117, data + 117, PROFILE_PAD_SIZE) == 0);
  }
  Check(LoadProfile() == 1);
  CheckSettings();
  Check(SaveProfile() == 1);
  Check(ReadFileBytes(PROFILE_FILE_NAME) == first);
  return 0;
}
