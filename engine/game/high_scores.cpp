/*
 * Keeps the score table on disk as a block of fixed-size records. Reading decodes the file into a
 * block from the allocation registry, which the caller must free. An insertion reads the table,
 * shifts the lower records down and writes all ten back. Clearing and inserting share one writer,
 * so both replace the file in the same way.
 */
#include "engine/game/high_scores.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/game/allocation_registry.h"
#include "engine/save/record_codec.h"
#include "engine/state/enums.h"
#include "engine/state/none_values.h"

namespace {

constexpr const char* kTemporaryFile = "hiscore.tmp";

// The file's bytes are not relied on: the last name byte is forced to zero and a race outside the
// playable ones becomes RACE_NONE, so later string reads and table lookups stay in range.
tagHi DecodeRecord(const uint8_t* p) {
  tagHi rec{};
  std::memcpy(rec.playerName, p, HIGH_SCORE_NAME_SIZE);
  rec.playerName[HIGH_SCORE_NAME_SIZE - 1] = '\0';
  const int race = static_cast<int8_t>(p[offsetof(tagHi, race)]);
  rec.race = race >= 0 && race < NUM_PLAYABLE_RACES ? static_cast<int8_t>(race)
                                                    : static_cast<int8_t>(RACE_NONE);
  rec.victory = static_cast<int32_t>(save::LoadLE(p + offsetof(tagHi, victory), 4));
  rec.score = save::LoadLE(p + offsetof(tagHi, score), 4);
  return rec;
}

// Clearing the record first gives the pad byte a fixed zero value.
void EncodeRecord(const tagHi& rec, uint8_t* p) {
  std::memset(p, 0, sizeof(tagHi));
  std::memcpy(p, rec.playerName, HIGH_SCORE_NAME_SIZE);
  p[HIGH_SCORE_NAME_SIZE - 1] = 0;
  p[offsetof(tagHi, race)] = static_cast<uint8_t>(rec.race);
  save::StoreLE(p + offsetof(tagHi, victory), static_cast<uint32_t>(rec.victory), 4);
  save::StoreLE(p + offsetof(tagHi, score), rec.score, 4);
}

// Writes the ten records beside the table and renames them over it: the old table stays whole
// until the new one is complete.
int WriteTable(const tagHi* table) {
  uint8_t bytes[HIGH_SCORE_TABLE_BYTES];
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) EncodeRecord(table[i], bytes + i * sizeof(tagHi));
  std::FILE* f = std::fopen(kTemporaryFile, "wb");
  if (f == nullptr) return 0;
  const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  // Closing flushes buffered bytes, so a failure here counts as a failed write and the rename is
  // not tried.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(kTemporaryFile, HIGH_SCORE_FILE) != 0) {
    std::remove(kTemporaryFile);
    return 0;
  }
  return 1;
}

}  // namespace

int ClearHighScores() {
  const tagHi empty[NUM_HIGH_SCORES] = {};
  return WriteTable(empty);
}

tagHi* GetHighScores() {
  std::FILE* f = std::fopen(HIGH_SCORE_FILE, "rb");
  if (f == nullptr) {
    // Only a missing table is started anew; one that is there but cannot be read keeps its
    // records for a later try.
    if (errno != ENOENT || !ClearHighScores()) return nullptr;
    f = std::fopen(HIGH_SCORE_FILE, "rb");
    if (f == nullptr) return nullptr;
  }
  // Zero-filled, so a short read still decodes to defined values.
  uint8_t bytes[HIGH_SCORE_TABLE_BYTES] = {};
  const size_t got = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  auto* table = static_cast<tagHi*>(AllocMem("GetHighScores", HIGH_SCORE_TABLE_BYTES));
  if (table == nullptr) return nullptr;
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) table[i] = DecodeRecord(bytes + i * sizeof(tagHi));
  if (got < sizeof bytes) {
    // A damaged table: nothing of it ranks, and the next insertion starts it anew.
    for (int i = 0; i < NUM_HIGH_SCORES; ++i) table[i].score = 0;
    std::remove(HIGH_SCORE_FILE);
  }
  return table;
}

int InsertHighScore(const tagHi* rec) {
  if (rec == nullptr) return 0;
  tagHi* table = GetHighScores();
  if (table == nullptr) return 0;
  // Equal scores keep the earlier record in front: inserting 70 into 90, 70, 70, 50 gives position
  // 3. A zero score never enters a table of zeros, since every record passes the test.
  int pos = 0;
  while (pos < NUM_HIGH_SCORES && table[pos].score >= rec->score) ++pos;
  int result = 1;
  if (pos < NUM_HIGH_SCORES) {
    // Runs from the bottom up so that each record is copied before it is overwritten; the tenth
    // drops out.
    for (int i = NUM_HIGH_SCORES - 1; i > pos; --i) table[i] = table[i - 1];
    tagHi added = *rec;
    added.playerName[HIGH_SCORE_NAME_SIZE - 1] = '\0';
    table[pos] = added;
    result = WriteTable(table);
  }
  FreeMem(table);
  return result;
}

const char* HighScoreRaceName(const tagHi& rec) {
  // RACE_NONE must not index raceNames.
  const int race = rec.race;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}
