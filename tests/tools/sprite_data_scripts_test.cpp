// The script assembler and checker, and the sprite tool's refusals of bad recipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/sprite_data.h"
#include "tools/sprite_scripts.h"

namespace sprite_data_scripts_test {

using sprite_scripts::Assemble;
using sprite_scripts::CheckForRow;
using sprite_scripts::Pool;

// An empty result means the source assembled; anything else is the assembler's own message. The
// pool is thrown away, so this serves tests that ask only whether a script is accepted and why
// not.
std::string AssembleError(const std::string& source) {
  Pool pool;
  std::string error;
  if (Assemble(source, "t", &pool, &error)) return "";
  return error;
}

// Joins two neighbouring words into one position, low word first. Each word goes through uint16_t
// before widening, because a negative int16_t would otherwise spread its sign over the high half.
// For 70003 the words are 4467 and 1, and 4467 + 65536 gives the position back. The word after
// `at` must exist.
int32_t PositionAt(const Pool& pool, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(pool.words[at])) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(pool.words[at + 1])) << 16));
}

TEST(SpriteScripts, AssemblesFramesInstructionsAndPositions) {
  Pool pool;
  std::string error;
  ASSERT_TRUE(Assemble("script s var0=0..2\n"
                       "  switch 0 a b c\n"
                       "a: 5 6\n"
                       "b: random 1 0 3\n"
                       "c: loop 1 a\n"
                       "  kill\n",
                       "t", &pool, &error))
      << error;
  // The indices below follow from the sizes: the switch takes its own word, a variable and three
  // two-word positions, so words 0 to 7, which puts label a at 8. Frames 5 and 6 take one word
  // each, random takes words 10 to 13, loop 14 to 17 with its target in the last two, and kill is
  // word 18.
  const std::vector<int16_t>& w = pool.words;
  // The switch word keeps its table length (3) in bits 8-14.
  EXPECT_EQ(static_cast<uint16_t>(w[0]), 0x8000u | (3u << 8) | 2u);
  EXPECT_EQ(w[1], 0);  // its variable
  EXPECT_EQ(PositionAt(pool, 2), pool.labels.at("a"));
  EXPECT_EQ(PositionAt(pool, 4), pool.labels.at("b"));
  EXPECT_EQ(PositionAt(pool, 6), pool.labels.at("c"));
  EXPECT_EQ(pool.labels.at("a"), 8);
  EXPECT_EQ(w[8], 5);
  EXPECT_EQ(w[9], 6);
  EXPECT_EQ(static_cast<uint16_t>(w[10]), 0x8007u);  // random 1 0 3
  EXPECT_EQ(w[11], 1);
  EXPECT_EQ(w[13], 3);
  EXPECT_EQ(static_cast<uint16_t>(w[14]), 0x8003u);  // loop 1 a
  EXPECT_EQ(PositionAt(pool, 16), 8);
  EXPECT_EQ(static_cast<uint16_t>(w[18]), 0x8008u);  // kill
  // The highest frame the script shows is 6, so seven frames is the shortest row that can pass.
  EXPECT_TRUE(CheckForRow(pool, "s", 7, &error)) << error;
}

TEST(SpriteScripts, PositionsBeyondSixteenBitsKeepTheirHighWord) {
  std::string source = "script s\n  jump far\n";
  // The jump takes words 0 to 2 and each nop one word, so the filler runs from 3 to 70002 and far
  // lands on 70003. That is more than 65535, so a position cut down to 16 bits would come back as
  // 4467.
  for (int i = 0; i < 70000; ++i) source += "nop\n";
  source += "far: 1\n  jump s\n";
  Pool pool;
  std::string error;
  ASSERT_TRUE(Assemble(source, "t", &pool, &error)) << error;
  EXPECT_EQ(pool.labels.at("far"), 70003);
  EXPECT_EQ(PositionAt(pool, 1), 70003);
  EXPECT_EQ(pool.words[2], 1) << "the high word follows the low one";
}

TEST(SpriteScripts, RefusesScriptsThatWouldMisbehaveAtRunTime) {
  // Each source breaks one rule and is otherwise complete, so that the message can only come from
  // that rule. The script of bare frames runs off the end, the label end has no word to land on,
  // and the cycles without a frame or a certain wait would spin. A frame number must stay below
  // 32768 because the top bit of a word marks an instruction.
  const struct {
    const char* source;
    const char* why;
  } cases[] = {
      {"script s\n  set 4 1\n  0\n  jump s\n", "variable index 4 is outside"},
      {"script s\n  random 1 3 2\n  0\n  jump s\n", "high value is below"},
      {"script s\n  delayvar 4\n  0\n  jump s\n", "variable index 4"},
      {"script s\n  0\n  jump nowhere\n", "undefined label 'nowhere'"},
      {"script s\n  0 1 2\n", "outside the pool"},
      {"script s\n  0\n  jump end\nend:\n", "end of the pool"},
      {"script s\n  jump s\n", "never shows a frame"},
      {"script s\n  set 1 3\nback: loop 1 back\n  0\n  jump s\n", "never shows a frame"},
      {"script s\n  delayvar 0\n  jump s\n", "never shows a frame"},
      {"script s\n  0\n  frob 1\n", "unknown word 'frob'"},
      {"script s\n  0\n  jump s\na: 1\na: 2\n", "defined twice"},
      {"script s\n  40000\n  jump s\n", "outside 0..32767"},
  };
  for (const auto& c : cases) {
    const std::string error = AssembleError(c.source);
    // A source that is wrongly accepted gives an empty string, which contains none of the reasons,
    // so it fails here as well.
    EXPECT_NE(error.find(c.why), std::string::npos) << c.source << "\ngave: " << error;
  }
}

TEST(SpriteScripts, AcceptsCyclesThatYield) {
  // A cycle counts as yielding when it shows a frame or waits. The waits here are a fixed delay
  // and one taken from variable 1; the same cycle on variable 0 is among the refusals above. In
  // the last script the turndown comes back to s, and the frame after it is what makes the cycle
  // yield.
  for (const char* ok : {"script s\n  0\n  jump s\n", "script s\n  delay 5\n  jump s\n",
                         "script s\n  delayvar 1\n  jump s\n",
                         "script s var0=0..7\n  turndown 0 0 7 s\n  0\n  jump s\n"}) {
    EXPECT_EQ(AssembleError(ok), "") << ok;
  }
}

TEST(SpriteScripts, RowChecksCatchFramesPastTheArrayAndSwitchesPastTheirTable) {
  Pool pool;
  std::string error;
  // All these scripts share one pool and one set of labels, which is why any and pick can switch
  // to w0 and w1 inside walk. Only walk declares a range for variable 2; the others depend on what
  // the checker can work out from their own instructions.
  ASSERT_TRUE(Assemble("script walk var2=0..1\n"
                       "  switch 2 w0 w1\n"
                       "w0: 0 1\n"
                       "  jump walk\n"
                       "w1: 2 3\n"
                       "  jump walk\n"
                       "script any\n"
                       "  switch 2 w0 w1\n"
                       "script pick\n"
                       "  random 1 0 2\n"
                       "  switch 1 w0 w1\n"
                       "script counted\n"
                       "  random 1 0 2\n"
                       "again: 0\n"
                       "  loop 1 again\n"
                       "  switch 1 x0 x1\n"
                       "x0: 1\n"
                       "  jump x0\n"
                       "x1: 2\n"
                       "  jump x1\n"
                       "script turret\n"
                       "  2\n"
                       "turn: delay 3\n"
                       "  random 1 2 5\n"
                       "step: turndown 1 2 5 step\n"
                       "  jump turn\n"
                       "script cold\n"
                       "  delay 2\n"
                       "  random 1 2 5\n"
                       "cstep: turndown 1 2 5 cstep\n"
                       "  jump cold\n",
                       "t", &pool, &error))
      << error;
  // With variable 2 held to 0..1 both branches can be reached, and together they show frames 0 to
  // 3. Four frames are therefore just enough, and three fail on frame 3.
  EXPECT_TRUE(CheckForRow(pool, "walk", 4, &error)) << error;
  EXPECT_FALSE(CheckForRow(pool, "walk", 3, &error));
  EXPECT_NE(error.find("may show frame 3 of a row of 3 frames"), std::string::npos) << error;
  // A variable the game may fill with anything cannot index a table.
  EXPECT_FALSE(CheckForRow(pool, "any", 4, &error));
  EXPECT_NE(error.find("outside its table of 2"), std::string::npos) << error;
  // random 1 0 2 includes its upper bound, so the variable may be 2 while the table has only
  // entries 0 and 1.
  EXPECT_FALSE(CheckForRow(pool, "pick", 4, &error));
  EXPECT_NE(error.find("may take 2"), std::string::npos) << error;
  // After the loop has counted it down, the variable holds 0: the switch is safe.
  EXPECT_TRUE(CheckForRow(pool, "counted", 4, &error)) << error;
  // The script shows frame 2 before it turns, so the turn starts inside its range 2..5 and stays
  // there. The highest frame is 5: a row of six passes and a row of five does not.
  EXPECT_TRUE(CheckForRow(pool, "turret", 6, &error)) << error;
  EXPECT_FALSE(CheckForRow(pool, "turret", 5, &error));
  // Turning from frame 0 (a newborn sprite's) below the turn's range would show frame 1, 0, -1...
  EXPECT_FALSE(CheckForRow(pool, "cold", 6, &error));
  EXPECT_NE(error.find("may show frame"), std::string::npos) << error;
  // A name with no script in the pool is a failure too, not a check with nothing to do.
  EXPECT_FALSE(CheckForRow(pool, "missing", 6, &error));
}

// --- the tool over a folder of recipes ------------------------------------------------------

// Draws a 4 by 4 block of the colour given by parameter c (default 150).
bool BlockPainter(const sprite_art::RowSpec& spec, int, sprite_art::Frame* out, std::string*) {
  // The last two arguments are the anchor inside the block. The built frame stores them negated,
  // as xOff -2 and yOff -3, which the placement test relies on, as it does on the 16 bytes a block
  // takes.
  out->Reset(4, 4, 2, 3);
  out->FillRect(0, 0, 4, 4, static_cast<uint8_t>(spec.Int("c", 150)));
  return true;
}
// Reports success with a frame of no size, so the refusal has to come from the tool and not from
// the painter.
bool EmptyPainter(const sprite_art::RowSpec&, int, sprite_art::Frame* out, std::string*) {
  out->Reset(0, 0, 0, 0);
  return true;
}

// Builds a data set from one recipe file, and returns an empty string on success or the tool's
// message. The recipes go into a.txt, the name the messages quote. With no script text, no
// scripts.txt is written at all.
std::string BuildError(const std::string& recipes, const std::string& scripts = "") {
  TempFolder folder;
  WriteWholeFile(folder / "a.txt", recipes);
  if (!scripts.empty()) WriteWholeFile(folder / "scripts.txt", scripts);
  sprite_data::DataSet set;
  std::string error;
  const sprite_data::PainterMap painters = {{"block", BlockPainter}, {"empty", EmptyPainter}};
  if (sprite_data::BuildDataSet(folder.path(), painters, &set, &error)) return "";
  return error;
}

TEST(SpriteDataTool, RefusesRecipesItCannotDrawOrPlace) {
  // Every case gets this script, which shows frames 0 and 1. That is why the one-frame row that
  // names it is refused, while the cases that give "-" are not affected by it.
  const std::string loop = "script loop\n  0 1\n  jump loop\n";
  const struct {
    const char* recipes;
    const char* why;
  } cases[] = {
      {"22 farm nosuch 2 0,0 1 -\n", "no painter named 'nosuch'"},
      {"22 farm block 2 0,0 1 - c=9\n", "colour 9 is not one sprites may use"},
      {"22 farm block 2 0,0 1 - c=255\n", "colour 255"},
      {"22 farm empty 2 0,0 1 -\n", "cannot be stored"},
      {"22 farm block 2 0,0 1 -\n22 barn block 1 0,0 1 -\n", "row 22 is given twice"},
      {"28-33 sea block 1 0,0 1 -\n", "race set spans seven rows"},
      {"430-436 x block 1 0,0 1 -\n", "within 0..433"},
      {"22 farm block 1 0,0 1 loop\n", "may show frame 1 of a row of 1 frames"},
      {"22 farm block 2 0,0 1 nosuch\n", "no script named nosuch"},
      {"flags f block 7 0,0 0 -\nflags g block 7 0,0 0 -\n", "list flags is given twice"},
      {"22 farm block 2 0 1 -\n", "ANCHOR reads X,Y"},
  };
  for (const auto& c : cases) {
    const std::string error = BuildError(c.recipes, loop);
    EXPECT_NE(error.find(c.why), std::string::npos) << c.recipes << "gave: " << error;
    if (std::string(c.recipes).find('\n') == std::string(c.recipes).size() - 1) {
      EXPECT_NE(error.find("a.txt:1:"), std::string::npos) << "the line at fault is named: " << error;
    }
  }
}

TEST(SpriteDataTool, PlacesRowsListsAndScriptsWhereTheTablesSay) {
  TempFolder folder;
  WriteWholeFile(folder / "b.txt", "# a comment\n\n105-111 citiz block 2 2,3 4 loop flags=8 c=150\nflags f block 7 0,0 0 -\n");
  WriteWholeFile(folder / "a.txt", "22 farm block 3 0,0 1 -\n");
  // The script other comes first so that loop does not start at 0: one frame word and a three-word
  // jump put loop at word 4.
  WriteWholeFile(folder / "scripts.txt", "script other\n  0\n  jump other\nscript loop\n  0 1\n  jump loop\n");
  sprite_data::DataSet set;
  std::string error;
  const sprite_data::PainterMap painters = {{"block", BlockPainter}};
  ASSERT_TRUE(sprite_data::BuildDataSet(folder.path(), painters, &set, &error)) << error;
  EXPECT_EQ(set.rows[106].name, "citiz_cy");
  EXPECT_EQ(set.rows[111].name, "citiz_uv");
  EXPECT_EQ(set.rows[106].flags, 8);
  EXPECT_EQ(set.rows[106].baseSpeed, 4);
  EXPECT_EQ(set.rows[106].scriptPosition, 4) << "the second script starts after the first's four words";
  // A recipe with "-" in place of a script gets position -1, which cannot be mistaken for a script
  // at the start of the pool.
  EXPECT_EQ(set.rows[22].scriptPosition, -1);
  EXPECT_FALSE(set.rows[23].present);
  // Frames are laid out by row whatever the order of the files: row 22 first, then 105...
  ASSERT_EQ(set.rows[22].frames.size(), 3u);
  EXPECT_EQ(set.rows[22].frames[0].offset, 0);
  EXPECT_EQ(set.rows[105].frames[0].offset, 3 * 16);
  EXPECT_EQ(set.rows[105].frames[0].xOff, -2);
  EXPECT_EQ(set.rows[105].frames[0].yOff, -3);
  // ... and the lists last.
  EXPECT_EQ(set.lists.at("flags").size(), 7u);
  // Three frames of row 22 and two for each of the seven citiz rows come before the lists, so the
  // list starts at 17 * 16 = 272. Its own seven frames bring the file to 24 * 16 = 384 bytes.
  EXPECT_EQ(set.lists.at("flags")[0].offset, (3 + 14) * 16);
  EXPECT_EQ(set.file.size(), static_cast<size_t>((3 + 14 + 7) * 16));
  // A list no recipe gives still has an entry, only an empty one; at() would throw if the key were
  // absent. BuildDataSet itself accepts such gaps.
  EXPECT_TRUE(set.lists.at("eventic2").empty());

  // The generated text is compared literally, spacing included. A row with a script points into
  // the pool at its position, followed by its speed and flags, and an absent row still takes its
  // place in the table with null pointers so that later rows keep their index.
  const std::string source = sprite_data::GeneratedSource(set);
  EXPECT_NE(source.find("{cels_105, spriteScriptPool + 4, 4, 8},  // 105 citiz_ch"), std::string::npos);
  EXPECT_NE(source.find("{nullptr, nullptr, 0, 0},  // 23 "), std::string::npos);
  EXPECT_NE(source.find("objcel* flags_cels = list_flags;"), std::string::npos);
  EXPECT_NE(source.find("const CRITTER crittersAsBuilt[kNumCritters] = {"), std::string::npos);
}

}  // namespace sprite_data_scripts_test
