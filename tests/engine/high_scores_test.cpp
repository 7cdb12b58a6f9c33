// The high-score table in "hiscore.dat".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/high_scores.h"
#include "engine/state/enums.h"
#include "support/temp_folder.h"

namespace high_scores_test {

// Fields of the packed record are compared through copies.
template <typename V>
V Val(V v) {
  // The test macros bind their arguments by reference, which a misaligned field of a packed record
  // does not allow; passing by value gives them an aligned copy.
  return v;
}

// The record starts as zeros and the copy stops one byte short of the name field, so even a name
// that is too long stays terminated. Race is narrowed to a signed byte.
tagHi Record(const char* name, uint32_t score, int race = 0, int victory = 0) {
  tagHi r{};
  std::strncpy(r.playerName, name, sizeof r.playerName - 1);
  r.race = static_cast<int8_t>(race);
  r.victory = victory;
  r.score = score;
  return r;
}

// The table as the file holds it, byte for byte.
std::string FileBytes(const tagHi* table) {
  // Starting from zeros matters for offset 33 of each record: nothing below writes it, so it stays
  // 0 between the race byte and victory.
  std::string bytes(HIGH_SCORE_TABLE_BYTES, '\0');
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) {
    char* p = bytes.data() + i * sizeof(tagHi);
    std::memcpy(p, table[i].playerName, HIGH_SCORE_NAME_SIZE);
    p[32] = static_cast<char>(table[i].race);
    const int32_t victory = table[i].victory;
    const uint32_t score = table[i].score;
    // Both numbers are laid down lowest byte first by shifting, whatever the host's byte order. A
    // score of 1234 (0x4D2) becomes D2 04 00 00 at offsets 38 to 41.
    for (int b = 0; b < 4; ++b) {
      p[34 + b] = static_cast<char>(static_cast<uint32_t>(victory) >> (8 * b));
      p[38 + b] = static_cast<char>(score >> (8 * b));
    }
  }
  return bytes;
}

// Each test runs in a folder of its own, as the game runs in its current folder.
class HighScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time folder_ goes.
  void TearDown() override { std::filesystem::current_path(old_); }

  std::string Path() const { return folder_ / HIGH_SCORE_FILE; }
  // The scores in the file, best first.
  std::vector<uint32_t> Scores() {
    // A table that cannot be had gives an empty vector, which a test can tell from ten zero
    // scores. The block belongs to the caller and is freed here.
    tagHi* t = GetHighScores();
    std::vector<uint32_t> out;
    if (t == nullptr) return out;
    for (int i = 0; i < NUM_HIGH_SCORES; ++i) out.push_back(Val(t[i].score));
    FreeMem(t);
    return out;
  }
  // Writes the scores in the order given, without sorting, and leaves the remaining records zero.
  // Names follow the position (p0, p1, ...), so a test can see which record moved. Takes at most
  // ten scores.
  void WriteTable(const std::vector<uint32_t>& scores) {
    tagHi table[NUM_HIGH_SCORES] = {};
    for (size_t i = 0; i < scores.size(); ++i) {
      table[i] = Record(("p" + std::to_string(i)).c_str(), scores[i], static_cast<int>(i % 7));
    }
    WriteWholeFile(Path(), FileBytes(table));
  }

  TempFolder folder_;
  std::filesystem::path old_;
};

TEST_F(HighScoreTest, AMissingFileIsMadeWithTenZeroRecords) {
  tagHi* t = GetHighScores();
  ASSERT_NE(t, nullptr);
  const MEM_ALLOC* slot = nullptr;
  for (const MEM_ALLOC& a : alloc) {
    if (a.ptr == t) slot = &a;
  }
  ASSERT_NE(slot, nullptr) << "the table is a registry block";
  EXPECT_STREQ(slot->bufName, "GetHighScores");
  // Ten records of 42 bytes.
  EXPECT_EQ(slot->size, 420);
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) {
    EXPECT_EQ(t[i].playerName[0], '\0');
    EXPECT_EQ(Val(t[i].score), 0u);
  }
  EXPECT_EQ(FreeMem(t), 1);
  EXPECT_EQ(ReadWholeFile(Path()), std::string(420, '\0'));
}

TEST_F(HighScoreTest, AShortFileScoresNothingAndIsDeleted) {
  WriteTable({900, 800, 700});
  std::string bytes = ReadWholeFile(Path());
  // One byte short of 420. The three scored records are still whole in the file, yet none of them
  // may be used.
  bytes.resize(419);
  WriteWholeFile(Path(), bytes);
  tagHi* t = GetHighScores();
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < NUM_HIGH_SCORES; ++i) EXPECT_EQ(Val(t[i].score), 0u) << i;
  FreeMem(t);
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(HighScoreTest, RecordsComeBackFieldByFieldAndBounded) {
  tagHi table[NUM_HIGH_SCORES] = {};
  table[0] = Record("Commander", 1234, MAUG, 1);
  std::string bytes = FileBytes(table);
  // A name that fills its 32 bytes and a race byte no race has.
  std::memset(bytes.data() + sizeof(tagHi), 'x', HIGH_SCORE_NAME_SIZE);
  // Offset 32 is the race byte, directly behind the unterminated name of record 1.
  bytes[sizeof(tagHi) + 32] = 99;
  WriteWholeFile(Path(), bytes);

  tagHi* t = GetHighScores();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t[0].playerName, "Commander");
  EXPECT_EQ(Val(t[0].race), MAUG);
  EXPECT_EQ(Val(t[0].victory), 1);
  EXPECT_EQ(Val(t[0].score), 1234u);
  EXPECT_EQ(std::strlen(t[1].playerName), 31u) << "the name ends within its field";
  // A race out of range must give an empty name, not an index into raceNames.
  EXPECT_STREQ(HighScoreRaceName(t[1]), "");
  EXPECT_STREQ(HighScoreRaceName(t[0]), raceNames[MAUG]);
  FreeMem(t);
}

TEST_F(HighScoreTest, InsertionKeepsTheOrderBestFirst) {
  const struct {
    uint32_t score;
    std::vector<uint32_t> after;
  } cases[] = {
      {950, {950, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
      {500, {900, 800, 700, 600, 500, 500, 400, 300, 200, 100}},
      {50, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50}},
  };
  for (const auto& c : cases) {
    // Nine scores leave the tenth record at zero, so each insertion pushes out only that zero and
    // 50 still finds a place. The file is rewritten for each case because the insertion changes
    // it.
    WriteTable({900, 800, 700, 600, 500, 400, 300, 200, 100});
    const tagHi added = Record("new", c.score, HUMAN, 1);
    EXPECT_EQ(InsertHighScore(&added), 1);
    EXPECT_EQ(Scores(), c.after) << c.score;
  }

  // An equal score goes behind the older record.
  WriteTable({900, 500, 100});
  // The 500 already there is p1 at index 1, so the new record lands at index 2 and the 100 moves
  // to index 3.
  const tagHi added = Record("new", 500, HUMAN, 1);
  ASSERT_EQ(InsertHighScore(&added), 1);
  tagHi* t = GetHighScores();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t[1].playerName, "p1");
  EXPECT_STREQ(t[2].playerName, "new");
  EXPECT_EQ(Val(t[2].race), HUMAN);
  EXPECT_EQ(Val(t[2].victory), 1);
  EXPECT_EQ(Val(t[3].score), 100u);
  FreeMem(t);
}

TEST_F(HighScoreTest, AScoreBelowAllTenChangesNothing) {
  WriteTable({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  const std::string before = ReadWholeFile(Path());
  // Equal to the tenth score, and a tie goes behind the older record, so this one would be
  // eleventh. That still counts as success: the call returns 1.
  const tagHi low = Record("low", 10);
  EXPECT_EQ(InsertHighScore(&low), 1);
  EXPECT_EQ(ReadWholeFile(Path()), before);
}

TEST_F(HighScoreTest, AFailedWriteKeepsTheOldTable) {
  WriteTable({300, 200, 100});
  const std::string before = ReadWholeFile(Path());
  // The temporary file cannot be made where a folder of its name stands.
  std::filesystem::create_directory(folder_ / "hiscore.tmp");
  // A score of 250 would rank second, so the insertion has to write and cannot succeed by leaving
  // the table alone.
  const tagHi added = Record("new", 250);
  EXPECT_EQ(InsertHighScore(&added), 0);
  EXPECT_EQ(ReadWholeFile(Path()), before);
  EXPECT_EQ(ClearHighScores(), 0);
  EXPECT_EQ(ReadWholeFile(Path()), before);
  EXPECT_EQ(numAllocs, 0) << "the table read for the insertion is given back";
}

TEST_F(HighScoreTest, NoTableWithoutAFile) {
  // Neither the file nor its temporary can be made: no table, no insertion.
  std::filesystem::create_directory(folder_ / "hiscore.tmp");
  // Reading a missing table also creates it through the temporary file, so here even the read
  // fails.
  EXPECT_EQ(GetHighScores(), nullptr);
  const tagHi added = Record("new", 250);
  EXPECT_EQ(InsertHighScore(&added), 0);
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(HighScoreTest, ATableThatCannotBeOpenedIsNotReplaced) {
  // A link that leads back to itself cannot be opened, whoever runs the game.
  std::filesystem::create_symlink(HIGH_SCORE_FILE, Path());
  EXPECT_EQ(GetHighScores(), nullptr);
  const tagHi added = Record("new", 250);
  EXPECT_EQ(InsertHighScore(&added), 0);
  // is_symlink looks at the link itself; exists would follow the loop and throw.
  EXPECT_TRUE(std::filesystem::is_symlink(Path())) << "the table is left for a later try";
  EXPECT_EQ(numAllocs, 0);
}

}  // namespace high_scores_test
