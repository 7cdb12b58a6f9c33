// The high-score table: ten records, best first, in "hiscore.dat" in the current folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int NUM_HIGH_SCORES = 10;
inline constexpr int HIGH_SCORE_NAME_SIZE = 32;
inline constexpr const char* HIGH_SCORE_FILE = "hiscore.dat";

#pragma pack(push, 2)

// One record as the file holds it; read and written field by field.
struct tagHi {
  char playerName[HIGH_SCORE_NAME_SIZE];  // zero-terminated
  int8_t race;                            // RACES; 255 when the file named none we know
  uint8_t pad33;
  int32_t victory;  // 1 when the player was among the winners
  uint32_t score;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<tagHi> && std::is_trivially_copyable_v<tagHi>);
static_assert(sizeof(tagHi) == 42);
static_assert(offsetof(tagHi, race) == 32);
static_assert(offsetof(tagHi, victory) == 34);
static_assert(offsetof(tagHi, score) == 38);

inline constexpr int HIGH_SCORE_TABLE_BYTES = NUM_HIGH_SCORES * static_cast<int>(sizeof(tagHi));

// A new table of ten records read from the file, from the allocation registry (FreeMem it), or
// null when there is no file and none can be made. A missing file is first made empty; a file
// shorter than ten records gives ten zero scores and is deleted. Names always end within their
// 32 bytes and a race byte outside the races reads as none.
tagHi* GetHighScores();
// Writes ten zeroed records; 1, or 0 when the file could not be written (the old one stays).
int ClearHighScores();
// Puts rec into the table behind every record with an equal or higher score; a score below all
// ten changes nothing. The table is written to a temporary file and renamed over the old one,
// so a failed write keeps the old table. 0 when the table cannot be read or written, else 1.
int InsertHighScore(const tagHi* rec);
// The race name of a record; empty for none.
const char* HighScoreRaceName(const tagHi& rec);
