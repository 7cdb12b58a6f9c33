// Reads and extends the high-score table over any bytes "hiscore.dat" may hold: a damaged or
// foreign file. Every record read ends its name within the field and names a race or none, and
// after an insertion the file holds exactly ten records (or, when nothing ranked, what it held).
// The first bytes of the input give the record inserted; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/game/allocation_registry.h"
#include "engine/game/high_scores.h"
#include "engine/state/enums.h"
#include "engine/state/none_values.h"
#include "fuzz_common.h"

namespace {

long FileSize(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void CheckTable(const tagHi* t) {
  Check(t != nullptr);
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) {
    Check(std::memchr(t[i].playerName, 0, HIGH_SCORE_NAME_SIZE) != nullptr);
    const int race = t[i].race;
    Check((race >= 0 && race < NUM_PLAYABLE_RACES) || static_cast<uint8_t>(race) == RACE_NONE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The table lives in the current folder.
  EnterOwnFolder("kestrane-fuzz-hiscore");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tagHi added{};
  const size_t head = sizeof(tagHi) < size ? sizeof(tagHi) : size;
  std::memcpy(&added, data, head);
  std::FILE* f = std::fopen(HIGH_SCORE_FILE, "wb");
  if (f == nullptr) return 0;
  if (size > head) std::fwrite(data + head, 1, size - head, f);
  std::fclose(f);

  tagHi* table = GetHighScores();
  CheckTable(table);
  FreeMem(table);

  const int inserted = InsertHighScore(&added);
  Check(inserted == 1);
  table = GetHighScores();
  CheckTable(table);
  FreeMem(table);
  Check(FileSize(HIGH_SCORE_FILE) == HIGH_SCORE_TABLE_BYTES || size - head > HIGH_SCORE_TABLE_BYTES);
  return 0;
}
