// Sprites: the pool and its lists, the priority order and what moves mark dirty, the script
// words (and scripts that are wrong), the driver when sprites die under it, placement beside a
// parent, the debug texts, the hooks the engine's calls report to, and real blits on a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/military/battle_simulation.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/game_drawing.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"
#include "support/recording_blit.h"
#include "game_surfaces_teardown.h"

namespace sprite_animation_test {

// The cases here exercise the sprite pool, its script interpreter, its drawing and its dirty
// rectangle through the global lists and tables the game itself uses. The fixture gives a few rows
// of critters frames of its own, collects the debug texts and resets the pool. A case then writes
// a script into a Pool, installs it, births sprites at positions in it, steps them with AnimDriver
// and looks at the frame, the variables or the recorded draws. The script must be installed before
// the driver runs, and its words must neither move nor go away while sprites run them.
constexpr int kRow = 300;       // the type most cases use
constexpr int kFrames = 20;
constexpr int kOtherRow = 301;  // a second type, with other frame offsets
constexpr int kEmptyRow = 5;    // a type without frames

// The frames of a type: frame i is 4 + i % 3 wide and 3 high, filled with i + 1, at the offsets.
struct Frames {
  // These vectors own the bytes that the cels point to, so they must stay unchanged for as long as
  // a sprite can show the frames.
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<objcel> cels;
  void Make(int n, int xOff, int yOff) {
    pixels.assign(static_cast<size_t>(n), {});
    // The extra cel stays zeroed, and a width of 0 is what ends a list of frames.
    cels.assign(static_cast<size_t>(n) + 1, objcel{});  // the last is the end mark
    for (int i = 0; i < n; ++i) {
      objcel& c = cels[static_cast<size_t>(i)];
      c.xOff = static_cast<int16_t>(xOff);
      c.yOff = static_cast<int16_t>(yOff);
      // The widths repeat as 4, 5, 6, so going from frame 0 to frame 2 widens a sprite from 4 to 6
      // pixels; the dirty-rectangle cases count on that.
      c.w = static_cast<int16_t>(4 + i % 3);
      c.h = 3;
      pixels[static_cast<size_t>(i)].assign(static_cast<size_t>(c.w * c.h), static_cast<uint8_t>(i + 1));
      c.pixelData = pixels[static_cast<size_t>(i)].data();
    }
  }
};

// Scripts written word by word into one pool; positions are word indices into it.
struct Pool {
  std::vector<int16_t> words;
  int Here() const { return static_cast<int>(words.size()); }
  Pool& Frame(int n) {
    words.push_back(static_cast<int16_t>(n));
    return *this;
  }
  Pool& Op(int op, std::initializer_list<int> operands = {}, int tableLength = 0) {
    // The table length is stored inside the instruction word itself and not as an operand; 0 means
    // that none is recorded.
    words.push_back(ScriptInstruction(op, tableLength));
    for (int v : operands) words.push_back(static_cast<int16_t>(v));
    return *this;
  }
  Pool& Pos(int target) {
    // A position takes two words, the low one first. 100000 is 0x186A0, so it becomes 0x86A0 and
    // then 1, while -1 becomes two words of 0xFFFF.
    words.push_back(static_cast<int16_t>(target & 0xFFFF));
    words.push_back(static_cast<int16_t>(static_cast<uint32_t>(target) >> 16));
    return *this;
  }
  // A position to fill in later (returns where its two words are).
  int Hole() {
    // Two zero words hold the place until Fill writes the target, which lets a script jump forward
    // to a position not yet known.
    Pos(0);
    return Here() - 2;
  }
  void Fill(int hole, int target) {
    words[static_cast<size_t>(hole)] = static_cast<int16_t>(target & 0xFFFF);
    words[static_cast<size_t>(hole) + 1] = static_cast<int16_t>(static_cast<uint32_t>(target) >> 16);
  }
  // The pointer is good only until words grows again, so scripts are finished before any sprite is
  // born on them.
  const int16_t* At(int index) const { return words.data() + index; }
  // The address and the length are handed over as they stand now, so this too has to come after
  // the last word is written.
  void Install() const { SetScriptPool(words.data(), static_cast<int32_t>(words.size())); }
};

// Checks the live and free lists hold every node once, the live list in ascending priority.
void ExpectListsSound() {
  // An assertion that fails here ends just this function, so the callers ask HasFatalFailure
  // afterwards to stop their own loops.
  int live = 0;
  // The lowest 16-bit value lets the first sprite pass whatever its priority.
  int previous = -32768;
  const tagAnim* back = nullptr;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    ASSERT_TRUE(IsAnimLive(a));
    ASSERT_EQ(a->prevNode, back);
    ASSERT_LE(previous, a->priority);
    previous = a->priority;
    back = a;
    ++live;
  }
  // On an empty list back is still null, so the tail has to be null as well.
  ASSERT_EQ(liveTail, back);
  int free = 0;
  for (const tagAnim* a = freeList; a != nullptr; a = a->nextNode) {
    ASSERT_FALSE(IsAnimLive(a));
    ++free;
  }
  ASSERT_GE(free, 1);
  // Each node must be on one of the two lists; a smaller sum would mean that one was lost between
  // them.
  ASSERT_EQ(live + free, kAnimPoolSize);
}

// It stands at namespace scope so that the receiver lambda can reach it without a capture.
std::vector<std::string> debugTexts;

class SpriteAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows the cases use get frames of their own, no script, speed or flags.
    frames.Make(kFrames, -2, -3);
    // Tests change the script, speed and flags of these rows, so each test sets the whole row
    // again. The order is frames, script, speed, flags.
    critters[kRow] = CRITTER{frames.cels.data(), nullptr, 0, 0};
    other.Make(4, 5, -10);
    critters[kOtherRow] = CRITTER{other.cels.data(), nullptr, 0, 0};
    critters[kEmptyRow] = CRITTER{};
    debugTexts.clear();
    previousReceiver = SetDebugReceiver([](const char* text) { debugTexts.emplace_back(text); });
    InitAnimArray();
  }
  void TearDown() override {
    SetDebugReceiver(previousReceiver);
    // The pools are local to the tests and gone by now, so the engine must not keep a pointer into
    // one.
    SetScriptPool(nullptr, 0);
  }

  static int FrameNo(const tagAnim* a) { return static_cast<int>(a->objcel - a->celBase); }

  // Births a sprite of kRow running the pool from `start`, and returns the frame it shows after
  // each of `steps` steps.
  static std::vector<int> Run(const Pool& pool, int start, int steps, tagAnim** out = nullptr, int maneuver = 0) {
    // The pool is installed before the birth because a script that points outside the installed
    // pool is not run.
    pool.Install();
    tagAnim* a = BirthCritter(kRow, 0, 0, pool.At(start));
    std::vector<int> shown;
    if (a == nullptr) return shown;
    // The maneuver goes into variable 0 after the birth, which clears it, and before the first
    // step, where a script may read it.
    a->vars[0] = static_cast<int16_t>(maneuver);
    // The loop also ends when the sprite dies, so a script that kills its sprite gives a list
    // shorter than steps.
    for (int i = 0; i < steps && IsAnimLive(a); ++i) {
      AnimDriver(1);
      shown.push_back(FrameNo(a));
    }
    if (out != nullptr) *out = a;
    return shown;
  }

  // Every sprite of the live list, head first.
  static std::vector<tagAnim*> LiveList() {
    std::vector<tagAnim*> list;
    for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) list.push_back(a);
    return list;
  }

  static bool Covers(const RECT& r, const tagAnim* a) {
    // The area compared is where the sprite was last drawn, with right and bottom exclusive. A
    // sprite without a width has nothing to cover and passes.
    return a->screenW <= 0 || (r.left <= a->screenX && r.top <= a->screenY && r.right >= a->screenX + a->screenW &&
                               r.bottom >= a->screenY + a->screenH);
  }

  Frames frames;
  Frames other;
  DebugReceiver previousReceiver = nullptr;
};

TEST_F(SpriteAnimation, PoolKeepsOneNodeFreeAndTakesKilledNodesBack) {
  EXPECT_EQ(BirthCritter(-1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(BirthCritter(kNumCritters, 0, 0, nullptr), nullptr);
  std::vector<tagAnim*> born;
  for (int i = 0; i < kMaxLiveAnims; ++i) {
    tagAnim* a = BirthCritter(kRow, i, 0, nullptr);
    ASSERT_NE(a, nullptr) << i;
    born.push_back(a);
  }
  // Sorting brings equal pointers together, so unique finds any node that was handed out twice.
  std::sort(born.begin(), born.end());
  EXPECT_EQ(std::unique(born.begin(), born.end()), born.end());
  EXPECT_EQ(BirthCritter(kRow, 0, 0, nullptr), nullptr);
  ASSERT_NE(freeList, nullptr);
  // One node is held back even when the pool is full, which is why the birth above fails while the
  // free list is not empty.
  EXPECT_EQ(freeList->nextNode, nullptr);

  tagAnim* victim = born[40];
  KillCritter(victim);
  EXPECT_FALSE(IsAnimLive(victim));
  // A freed node goes ahead of the one held back and is the next to be used, after which the pool
  // is full again.
  EXPECT_EQ(BirthCritter(kRow, 0, 0, nullptr), victim);
  EXPECT_EQ(BirthCritter(kRow, 0, 0, nullptr), nullptr);

  // A reset kills them all, leaving where they were drawn to repaint, and chains the nodes in
  // index order.
  born[0]->screenX = -40;
  born[0]->screenY = 30;
  born[0]->screenW = born[0]->screenH = 5;
  born[1]->screenX = 200;
  born[1]->screenY = 100;
  born[1]->screenW = born[1]->screenH = 7;
  ClearDirtyRect();
  InitAnimArray();
  // The rectangle is the union of (-40, 30) to (-35, 35) and (200, 100) to (207, 107). The sprites
  // that were never drawn have no size and add nothing.
  EXPECT_EQ(dirtyRect.left, -40);
  EXPECT_EQ(dirtyRect.top, 30);
  EXPECT_EQ(dirtyRect.right, 207);
  EXPECT_EQ(dirtyRect.bottom, 107);
  EXPECT_EQ(liveHead, nullptr);
  EXPECT_EQ(liveTail, nullptr);
  ASSERT_EQ(freeList, &anims[0]);
  for (int i = 0; i < kAnimPoolSize; ++i) {
    EXPECT_EQ(anims[i].nextNode, i + 1 < kAnimPoolSize ? &anims[i + 1] : nullptr) << i;
    EXPECT_EQ(anims[i].prevNode, i > 0 ? &anims[i - 1] : nullptr) << i;
    EXPECT_FALSE(IsAnimLive(&anims[i]));
  }
}

TEST_F(SpriteAnimation, BirthTakesTheTypesFramesScriptAndFlags) {
  // The array is static because the row still points to it after the test has returned, until the
  // next SetUp writes the row anew.
  static const int16_t typeScript[] = {3};
  critters[kRow].script = typeScript;
  critters[kRow].baseSpeed = 4;
  critters[kRow].flags = 8;
  tagAnim* a = BirthCritter(kRow, -3, 7, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->flags, 8 | kAnimAlive);
  EXPECT_EQ(a->type, kRow);
  EXPECT_EQ(a->priority, 1);
  // World positions count 256ths of a pixel, so a birth at pixel -3 is stored as -768.
  EXPECT_EQ(a->worldX, -3 * 256);
  EXPECT_EQ(a->worldY, 7 * 256);
  EXPECT_EQ(a->objcel, frames.cels.data());
  EXPECT_EQ(a->celBase, frames.cels.data());
  // A delay of 1 runs out on the first step, so a new sprite begins its script at once, whatever
  // its refresh is.
  EXPECT_EQ(a->delay, 1);
  EXPECT_EQ(a->refresh, 4);
  EXPECT_EQ(a->script, typeScript);
  // Variable 3 begins as the sprite's own index; for an attached sprite the same variable names
  // the parent.
  EXPECT_EQ(a->vars[3], AnimIndex(a));
  EXPECT_EQ(a->vars[0] | a->vars[1] | a->vars[2] | a->xSpeed | a->ySpeed | a->moveDelay, 0);

  static const int16_t ownScript[] = {1};
  EXPECT_EQ(BirthCritter(kRow, 0, 0, ownScript)->script, ownScript);
}

TEST_F(SpriteAnimation, DrawOrderFollowsPriorityWithNewerSpritesUnderneath) {
  RecordingBlit blits;
  tagAnim* a = BirthCritter(kRow, 10, 0, nullptr);
  tagAnim* b = BirthCritter(kRow, 20, 0, nullptr);
  tagAnim* c = BirthCritter(kRow, 30, 0, nullptr);
  DrawAllSprites();
  ASSERT_EQ(blits.draws().size(), 3u);
  // A new sprite goes in ahead of those with the same priority. The x is the world position 30
  // plus the frame offset of -2.
  EXPECT_EQ(blits.draws()[0].x, 28);  // c first: drawn underneath
  EXPECT_EQ(blits.draws()[1].x, 18);
  EXPECT_EQ(blits.draws()[2].x, 8);
  EXPECT_EQ(blits.draws()[0].rowBytes, blits.draws()[0].w);
  EXPECT_EQ(blits.draws()[0].solid, 0);

  // Drawing up to a priority stops at the first sprite above it and hands that back.
  SetAnimPriority(a, 5);
  SetAnimPriority(b, 10);
  SetAnimPriority(c, 20);
  b->flags = static_cast<int16_t>(b->flags & ~kAnimAlive);  // held: neither driven nor drawn
  blits.Clear();
  // Sprites a and b are within the limit of 10, but b is held, so one draw is recorded and c, at
  // 20, is handed back to go on from.
  tagAnim* next = DrawSpritesToPriority(liveHead, 10);
  EXPECT_EQ(next, c);
  ASSERT_EQ(blits.draws().size(), 1u);
  EXPECT_EQ(blits.draws()[0].x, 8);
  EXPECT_EQ(DrawSpritesToPriority(next, 32767), nullptr);
  EXPECT_EQ(blits.draws().size(), 2u);
  EXPECT_EQ(DrawSpritesToPriority(nullptr, 32767), nullptr);
  KillCritter(a);
  EXPECT_EQ(DrawSpritesToPriority(a, 32767), nullptr);  // a freed node starts nothing
  EXPECT_EQ(blits.draws().size(), 2u);
}

struct FlowCase {
  const char* name;
  std::function<int(Pool&)> write;  // writes the script, returns where it starts
  // It is put into variable 0 before the first step.
  int maneuver;
  int steps;
  std::vector<int> shown;  // the frame after each step
};

TEST_F(SpriteAnimation, ScriptWordsStepFramesAsWritten) {
  const std::vector<FlowCase> cases = {
      {"random 0..0 then a loop on it falls through", [](Pool& p) {
         // A range of 0 to 0 can give nothing but 0. The loop tests its variable before counting
         // down, so it falls through at once to frame 7.
         p.Op(kOpRandom, {1, 0, 0});
         const int loop = p.Here();
         p.Op(kOpLoop, {1}).Pos(loop).Frame(7).Frame(8);
         return 0;
       }, 0, 2, {7, 8}},
      {"set 2, frame, loop back shows the frame three times", [](Pool& p) {
         p.Op(kOpSet, {1, 2});
         const int frame = p.Here();
         // The loop finds 2 and jumps back, finds 1 and jumps back, then finds 0 and goes on:
         // three showings of frame 5 in all.
         p.Frame(5).Op(kOpLoop, {1}).Pos(frame).Frame(9);
         return 0;
       }, 0, 4, {5, 5, 5, 9}},
      {"turn down from 2 wraps to 17 and stops at 10", [](Pool& p) {
         // Variable 2 holds the frame to stop at, and the operands of the turn are that variable,
         // the lowest frame and the highest.
         p.Op(kOpSet, {2, 10}).Frame(2);
         const int turn = p.Here();
         // The position is the turn instruction itself, so it moves one frame a step until frame
         // 10 is reached and then passes on to the next word.
         p.Op(kOpTurnDown, {2, 2, 17}).Pos(turn).Frame(1);
         return 0;
       }, 0, 10, {2, 17, 16, 15, 14, 13, 12, 11, 10, 1}},
      {"turn up from 16 wraps to 2 and stops at 3", [](Pool& p) {
         p.Op(kOpSet, {2, 3}).Frame(16);
         const int turn = p.Here();
         p.Op(kOpTurnUp, {2, 2, 17}).Pos(turn).Frame(1);
         return 0;
       }, 0, 5, {16, 17, 2, 3, 1}},
      {"delay by variable 0 never yields", [](Pool& p) {
         p.Op(kOpDelayByVar, {0}).Frame(6).Frame(7);
         return 0;
       }, 0, 2, {6, 7}},
      {"delay by variable 1 holds that many steps", [](Pool& p) {
         // The frame shows in its own step and the delay adds two more, which makes three steps of
         // 4 before 6.
         p.Op(kOpSet, {1, 2}).Frame(4).Op(kOpDelayByVar, {1}).Frame(6);
         return 0;
       }, 0, 4, {4, 4, 4, 6}},
      {"delay holds n steps", [](Pool& p) {
         p.Frame(3).Op(kOpDelay, {2}).Frame(5);
         return 0;
       }, 0, 4, {3, 3, 3, 5}},
      {"jump", [](Pool& p) {
         // The comma makes sure that the instruction word is written before the hole, and passes
         // on the index of the hole and not the Pool that Op returns.
         const int hole = (p.Op(kOpJump), p.Hole());
         p.Frame(1);
         p.Fill(hole, p.Here());
         p.Frame(2);
         return 0;
       }, 0, 1, {2}},
      {"opcodes 0, 11 and above do nothing", [](Pool& p) {
         p.Op(0).Op(11).Op(200).Frame(4);
         return 0;
       }, 0, 1, {4}},
      {"random with high = low - 1 gives low", [](Pool& p) {
         // The range 11 - 12 + 1 is 0, which cannot be divided by, so the variable must take the
         // low value 12. The turn from frame 14 down to 12 makes that value visible.
         p.Op(kOpRandom, {1, 12, 11}).Frame(14);  // then turns down to the frame variable 1 names
         const int turn = p.Here();
         p.Op(kOpTurnDown, {1, 0, 0}).Pos(turn).Frame(0);
         return 0;
       }, 0, 4, {14, 13, 12, 0}},
  };
  for (const FlowCase& c : cases) {
    // The reset removes the sprite of the case before, whose script pointed into a pool that no
    // longer exists.
    InitAnimArray();
    Pool pool;
    const int start = c.write(pool);
    EXPECT_EQ(Run(pool, start, c.steps, nullptr, c.maneuver), c.shown) << c.name;
  }
}

// With high below low - 1 the range is negative: taken unsigned it is larger than any draw, so
// the variable takes low plus the draw itself (a signed remainder would give 0 here).
TEST_F(SpriteAnimation, RandomTakesTheRemainderUnsigned) {
  Pool pool;
  // The range is -2 - 0 + 1 = -1, or 4294967295 when taken unsigned. The jump goes back to the
  // random word, so each step takes one draw.
  pool.Op(kOpRandom, {1, 0, -2}).Frame(1).Op(kOpJump).Pos(0);
  pool.Install();
  tagAnim* a = BirthCritter(kRow, 0, 0, pool.At(0));
  LocalSrand(9);
  std::vector<int> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(LocalRand());
  // Seeding again with the same number makes the sprite receive the very draws recorded above.
  LocalSrand(9);
  std::vector<int> taken;
  for (int i = 0; i < 5; ++i) {
    AnimDriver(1);
    taken.push_back(a->vars[1]);
  }
  EXPECT_EQ(taken, draws);
  EXPECT_GT(*std::max_element(taken.begin(), taken.end()), 1);
}

TEST_F(SpriteAnimation, SwitchTakesItsEntryAndEntryZeroForAnIndexOutsideTheTable) {
  const struct {
    int length;  // recorded in the instruction, 0 for none
    int index;
    int shown;
  } cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 3}, {3, 3, 1}, {3, 200, 1}, {3, -1, 1}, {0, 2, 3}, {0, -5, 1}};
  // With a recorded length of 3, the indices 3, 200 and -1 go to entry 0. Without a length an
  // index that is too high cannot be noticed, so there just the negative one does.
  for (const auto& c : cases) {
    InitAnimArray();
    Pool pool;
    pool.Op(kOpSwitch, {0}, c.length);
    const int table = pool.Here();
    // The table comes before its targets, so it is made of holes first. Each entry takes two
    // words, hence the 2 * i below.
    for (int i = 0; i < 3; ++i) pool.Hole();
    for (int i = 0; i < 3; ++i) {
      pool.Fill(table + 2 * i, pool.Here());
      pool.Frame(i + 1);
    }
    EXPECT_EQ(Run(pool, 0, 1, nullptr, c.index), std::vector<int>{c.shown}) << c.length << " " << c.index;
  }
}

TEST_F(SpriteAnimation, WrongScriptsAreSkippedWithoutHarm) {
  // SetUp makes the frames anew for every test, so this change does not reach the next one.
  frames.cels[6].pixelData = nullptr;  // frame 6 has no pixels
  const std::vector<FlowCase> cases = {
      {"variable index above 3", [](Pool& p) {
         // Variables run from 0 to 3. An instruction that names another must still pass over all
         // its operands, or they would be run as frames.
         p.Op(kOpSet, {4, 9}).Op(kOpRandom, {7, 0, 3}).Op(kOpLoop, {-1}).Pos(0).Frame(2);
         return 0;
       }, 0, 1, {2}},
      {"delay by variable 7", [](Pool& p) {
         p.Op(kOpDelayByVar, {7}).Frame(2);
         return 0;
       }, 0, 1, {2}},
      {"jump outside the pool", [](Pool& p) {
         p.Op(kOpJump).Pos(100000).Op(kOpJump).Pos(-1).Frame(2);
         return 0;
       }, 0, 1, {2}},
      {"turn towards a position outside the pool", [](Pool& p) {
         // The sprite is on frame 0 and its target is 9, so a turn that was obeyed would show
         // frame 1. Frame 2 in the first step proves that the instruction was skipped whole.
         p.Op(kOpSet, {2, 9}).Op(kOpTurnUp, {2, 0, 19}).Pos(5000).Frame(2);
         return 0;
       }, 0, 1, {2}},
      {"frame past the frames or without pixels shows 0", [](Pool& p) {
         // There are kFrames frames, numbered from 0, so kFrames is the first number past the end;
         // frame 6 is the one whose pixels were taken away above.
         p.Frame(3).Frame(500).Frame(4).Frame(kFrames).Frame(6).Frame(5);
         return 0;
       }, 0, 6, {3, 0, 4, 0, 0, 5}},
      {"operands past the pool end the script", [](Pool& p) {
         // The sprite outlives its script: it stays alive and keeps showing frame 3.
         p.Frame(3).Op(kOpJump);
         p.words.push_back(0);  // the position's high word is missing
         return 0;
       }, 0, 3, {3, 3, 3}},
  };
  for (const FlowCase& c : cases) {
    InitAnimArray();
    Pool pool;
    const int start = c.write(pool);
    tagAnim* a = nullptr;
    EXPECT_EQ(Run(pool, start, c.steps, &a), c.shown) << c.name;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(IsAnimLive(a)) << c.name;
    // Variable 2 is left out because the turn case sets it to 9 on purpose.
    EXPECT_EQ(a->vars[0] | a->vars[1], 0) << c.name << ": a skipped word wrote a variable";
  }

  // A script outside the pool is not run.
  InitAnimArray();
  Pool pool;
  pool.Frame(3);
  pool.Install();
  const int16_t elsewhere[] = {4};
  tagAnim* a = BirthCritter(kRow, 0, 0, elsewhere);
  AnimDriver(2);
  EXPECT_EQ(FrameNo(a), 0);
  // The driver drops the foreign script for good, so the later steps have nothing to look at.
  EXPECT_EQ(a->script, nullptr);
}

// Pools of random words, instruction words made likely and positions mostly inside the pool:
// sprites running them (attached to each other at random) never leave the pool or their frames,
// and every step ends.
TEST_F(SpriteAnimation, RandomWordsNeverLeadOutsideThePoolOrTheFrames) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    InitAnimArray();
    Pool pool;
    const int size = 8 + static_cast<int>(rng() % 120);
    while (pool.Here() < size) {
      const uint32_t r = rng();
      if (r % 3 == 0) {
        pool.Frame(static_cast<int>(rng() % 40));
      } else if (r % 3 == 1) {
        // The opcodes run from 0 to 12, which takes in the real ones and three that do nothing.
        pool.words.push_back(ScriptInstruction(static_cast<int>(rng() % 13), static_cast<int>(rng() % 4)));
      } else if (r % 2 == 0) {
        // The targets run from -2 to size + 1, so a few fall just outside the pool at either end.
        pool.Pos(static_cast<int>(rng() % static_cast<uint32_t>(size + 4)) - 2);
      } else {
        // Small values from -4 to 7 serve as operands: variable indices good and bad, and short
        // ranges.
        pool.words.push_back(static_cast<int16_t>(static_cast<int>(rng() % 12) - 4));
      }
    }
    pool.Install();
    std::vector<tagAnim*> born;
    for (int i = 0; i < 12; ++i) {
      // A start may fall in the middle of an instruction, so operands get run as if they were
      // words of their own.
      tagAnim* a = BirthCritter(kRow, i * 10, 0, pool.At(static_cast<int>(rng() % static_cast<uint32_t>(pool.Here()))));
      ASSERT_NE(a, nullptr);
      a->vars[0] = static_cast<int16_t>(static_cast<int>(rng() % 6) - 1);
      if (i > 0 && rng() % 3 == 0) {
        a->flags = static_cast<int16_t>(a->flags | kAnimAttached);
        // The parent is picked among the sprites born earlier, so the attachments begin without a
        // cycle. A script can still write variable 3 and name another parent.
        a->vars[3] = static_cast<int16_t>(AnimIndex(born[rng() % born.size()]));
      }
      SetAnimPriority(a, static_cast<int>(rng() % 5));
      born.push_back(a);
    }
    RecordingBlit blits;
    for (int step = 0; step < 60; ++step) {
      // The calls alternate between one step and two, so both ways of calling the driver are
      // covered.
      AnimDriver(1 + step % 2);
      DrawAllSprites();
      for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
        const int frame = FrameNo(a);
        ASSERT_TRUE(frame >= 0 && frame < kFrames) << "round " << round;
        ASSERT_TRUE(a->script == nullptr || (a->script >= pool.At(0) && a->script < pool.At(0) + pool.Here()))
            << "round " << round;
      }
    }
    ExpectListsSound();
    ASSERT_FALSE(HasFatalFailure()) << "round " << round;
  }
}

TEST_F(SpriteAnimation, AScriptThatNeverYieldsStopsAfterAThousandWordsAStep) {
  Pool pool;
  pool.Op(kOpSet, {1, 1500});
  const int loop = pool.Here();
  pool.Op(kOpLoop, {1}).Pos(loop).Frame(3);
  tagAnim* a = nullptr;
  pool.Install();
  a = BirthCritter(kRow, 0, 0, pool.At(0));
  AnimDriver(1);
  // The set uses one of the thousand words and the loop the other 999, so 1500 - 999 = 501 are
  // left and no frame has been reached.
  EXPECT_EQ(a->vars[1], 1500 - (kMaxScriptWordsPerStep - 1));
  EXPECT_EQ(FrameNo(a), 0);
  AnimDriver(1);  // 501 more loops, the fall-through and the frame
  EXPECT_EQ(a->vars[1], 0);
  EXPECT_EQ(FrameNo(a), 3);

  // A cycle without a yield: every step ends, the sprite stays and the others go on.
  InitAnimArray();
  Pool spin;
  // The jump is its own target, the shortest cycle that never shows a frame.
  const int hole = (spin.Op(kOpJump), spin.Hole());
  spin.Fill(hole, 0);
  const int counter = spin.Here();
  spin.Op(kOpSet, {1, 100});
  const int frame = spin.Here();
  spin.Frame(2).Op(kOpLoop, {1}).Pos(frame);
  spin.Install();
  tagAnim* stuck = BirthCritter(kRow, 0, 0, spin.At(0));
  tagAnim* after = BirthCritter(kRow, 0, 0, spin.At(counter));
  // The higher priority puts this sprite after the stuck one in the list, so it moves on only if
  // the driver gets past that one.
  SetAnimPriority(after, 5);
  for (int i = 0; i < 50; ++i) AnimDriver(1);
  EXPECT_TRUE(IsAnimLive(stuck));
  EXPECT_EQ(stuck->script, spin.At(0));
  // The first step sets 100 and shows the frame, and each of the other 49 takes one off.
  EXPECT_EQ(after->vars[1], 100 - 49);
  EXPECT_EQ(FrameNo(after), 2);
}

TEST_F(SpriteAnimation, AKilledSpriteTakesItsAttachedSpritesInTheSameStep) {
  Pool pool;
  const int unitScript = pool.Here();
  // The third step reaches the kill, so frame 3 must never be shown.
  pool.Frame(1).Frame(2).Op(kOpKill).Frame(3);
  const int flashScript = pool.Here();
  pool.Frame(3).Op(kOpJump).Pos(flashScript);
  const int countScript = pool.Here();
  // This script counts the steps its sprite was given: after n steps variable 1 holds 100 - (n -
  // 1).
  pool.Op(kOpSet, {1, 100});
  const int counted = pool.Here();
  pool.Frame(4).Op(kOpLoop, {1}).Pos(counted);
  pool.Install();

  RecordingBlit blits;
  auto attach = [](tagAnim* child, tagAnim* parent) {
    child->flags = static_cast<int16_t>(child->flags | kAnimAttached);
    child->vars[3] = static_cast<int16_t>(AnimIndex(parent));
  };
  tagAnim* unit = BirthCritter(kRow, 100, 100, pool.At(unitScript));
  tagAnim* early = BirthCritter(kRow, 0, 0, pool.At(flashScript));  // attached, drawn before it
  tagAnim* flash = BirthCritter(kRow, 0, 0, pool.At(flashScript));
  tagAnim* spark = BirthCritter(kRow, 0, 0, pool.At(flashScript));  // attached to the flash
  tagAnim* bystander = BirthCritter(kRow, 300, 300, pool.At(countScript));
  // With priority 5 this sprite stands before its parent in the list and has already been stepped
  // when the parent dies, so the kill has to reach back to it.
  SetAnimPriority(early, 5);
  SetAnimPriority(unit, 10);
  SetAnimPriority(flash, 11);
  SetAnimPriority(spark, 12);
  SetAnimPriority(bystander, 20);
  attach(early, unit);
  attach(flash, unit);
  attach(spark, flash);

  AnimDriver(2);  // frames 1 and 2
  DrawAllSprites();
  EXPECT_EQ(blits.draws().size(), 5u);
  EXPECT_EQ(bystander->vars[1], 99);
  ClearDirtyRect();
  // The nodes are copied because they are freed in the next step, and the check needs the places
  // where the sprites were last drawn.
  const tagAnim unitSeen = *unit;
  const tagAnim sparkSeen = *spark;
  AnimDriver(1);  // the unit kills itself
  for (const tagAnim* gone : {unit, early, flash, spark}) EXPECT_FALSE(IsAnimLive(gone)) << AnimIndex(gone);
  EXPECT_EQ(LiveList(), std::vector<tagAnim*>{bystander});
  EXPECT_EQ(bystander->vars[1], 98);  // still stepped after the sprites before it died
  EXPECT_TRUE(Covers(dirtyRect, &unitSeen));
  // The spark hangs on the flash and not on the unit, so its place is marked only if the kill
  // passes down through both.
  EXPECT_TRUE(Covers(dirtyRect, &sparkSeen));

  // Several steps in one call: the kill ends the unit's, the others get all of theirs.
  InitAnimArray();
  unit = BirthCritter(kRow, 0, 0, pool.At(unitScript));
  bystander = BirthCritter(kRow, 0, 0, pool.At(countScript));
  SetAnimPriority(bystander, 20);
  AnimDriver(5);
  EXPECT_FALSE(IsAnimLive(unit));
  // All five steps are counted, 100 - 4, although the unit died in the third.
  EXPECT_EQ(bystander->vars[1], 96);
}

TEST_F(SpriteAnimation, KillAndManeuverReportToTheCombatHooksFirst) {
  static const int16_t typeScript[] = {7};
  critters[kRow].script = typeScript;
  std::vector<std::string> seen;
  // The hook notes whether the sprite is still live, which shows that it runs before the node is
  // freed. For a null sprite it is called too and notes 0.
  combatViewHooks.killCritter = [&seen](tagAnim* a) { seen.push_back(std::string("kill live=") + (IsAnimLive(a) ? "1" : "0")); };
  combatViewHooks.startManeuver = [&seen](tagAnim* a, int m, int interrupt) {
    seen.push_back("maneuver " + std::to_string(m) + " old=" + std::to_string(a != nullptr ? a->vars[0] : -1));
  };
  tagAnim* a = BirthCritter(kRow, 0, 0, nullptr);
  a->vars[0] = 2;
  a->delay = 9;
  // The pointer is just a mark to compare against; the driver does not run in this test, so it is
  // never read through.
  a->script = typeScript + 1;
  StartManeuver(a, 1, 0);
  EXPECT_EQ(a->vars[0], 1);
  EXPECT_EQ(a->script, typeScript + 1);  // no interrupt: the script goes on where it was
  StartManeuver(a, 3, 1);
  EXPECT_EQ(a->vars[0], 3);
  EXPECT_EQ(a->script, typeScript);
  EXPECT_EQ(a->delay, 1);
  KillCritter(a);
  EXPECT_FALSE(IsAnimLive(a));
  KillCritter(nullptr);
  StartManeuver(nullptr, 1, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"maneuver 1 old=2", "maneuver 3 old=1", "kill live=1", "kill live=0",
                                            "maneuver 1 old=-1"}));
  EXPECT_EQ(debugTexts, std::vector<std::string>{});

  // Freeing what is not live changes nothing and says so.
  tagAnim* b = BirthCritter(kRow, 0, 0, nullptr);
  // One sprite is live and the pool is filled from the front, so the last node is certainly a free
  // one.
  KillCritter(&anims[kAnimPoolSize - 1]);
  tagAnim outside{};
  KillCritter(&outside);
  EXPECT_EQ(debugTexts, (std::vector<std::string>{"Freeing an invalid ANIM.", "Freeing an invalid ANIM."}));
  EXPECT_EQ(LiveList(), std::vector<tagAnim*>{b});
  // The hooks hold references to seen, which ends with this test, so they are put back to empty
  // ones.
  combatViewHooks = CombatViewHooks{};
}

TEST_F(SpriteAnimation, RandomBirthsKillsAndMovesKeepTheListSortedAndMarkWhatAMovePasses) {
  std::mt19937 rng(7);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  for (int op = 0; op < 10000; ++op) {
    std::vector<tagAnim*> before = LiveList();
    const int kind = pick(10);
    // Three in ten operations are births, two are kills and five are moves. An empty list leaves
    // nothing but a birth to do.
    if (kind < 3 || before.empty()) {
      tagAnim* a = BirthCritter(kRow, 0, 0, nullptr);
      if (a != nullptr) {  // somewhere on screen, as if drawn
        // The place is set by hand, since nothing is drawn in this test and a sprite without a
        // size would satisfy Covers wherever it stood.
        a->screenX = static_cast<int16_t>(pick(600));
        a->screenY = static_cast<int16_t>(pick(400));
        a->screenW = static_cast<int16_t>(1 + pick(30));
        a->screenH = static_cast<int16_t>(1 + pick(30));
      }
    } else if (kind < 5) {
      KillCritter(before[static_cast<size_t>(pick(static_cast<int>(before.size())))]);
    } else {
      tagAnim* moved = before[static_cast<size_t>(pick(static_cast<int>(before.size())))];
      // Just 40 priorities are in use, so equal ones come up often and their order is tested too.
      const int p = pick(40);
      ClearDirtyRect();
      SetAnimPriority(moved, p);
      ASSERT_EQ(moved->priority, p);
      const std::vector<tagAnim*> after = LiveList();
      // Every sprite whose order against the moved one changed lies inside the dirty rectangle,
      // and so does the moved one then.
      const auto place = [](const std::vector<tagAnim*>& list, const tagAnim* a) {
        return std::find(list.begin(), list.end(), a) - list.begin();
      };
      // A move that passes nobody changes nothing on the screen, so the moved sprite need be
      // marked only if some other sprite changed sides.
      bool passed = false;
      for (tagAnim* other : before) {
        if (other == moved) continue;
        const bool wasBefore = place(before, other) < place(before, moved);
        const bool isBefore = place(after, other) < place(after, moved);
        if (wasBefore != isBefore) {
          passed = true;
          ASSERT_TRUE(Covers(dirtyRect, other)) << "op " << op;
        }
      }
      if (passed) {
        ASSERT_TRUE(Covers(dirtyRect, moved)) << "op " << op;
      }
    }
    ExpectListsSound();
    // The check above returns only from its own function, so the loop is stopped here with the
    // number of the operation.
    if (HasFatalFailure()) FAIL() << "after op " << op;
  }
}

TEST_F(SpriteAnimation, ALoneSpriteKeepsTheNewPriorityForLaterComparisons) {
  tagAnim* lone = BirthCritter(kRow, 0, 0, nullptr);
  // A lone sprite has no neighbour to move past, but the number must be stored all the same: if it
  // stayed at 1, the newcomer at 40 would be sorted behind it.
  SetAnimPriority(lone, 50);
  EXPECT_EQ(lone->priority, 50);
  tagAnim* newer = BirthCritter(kRow, 0, 0, nullptr);
  SetAnimPriority(newer, 40);
  EXPECT_EQ(LiveList(), (std::vector<tagAnim*>{newer, lone}));
  SetAnimPriority(newer, 60);
  EXPECT_EQ(LiveList(), (std::vector<tagAnim*>{lone, newer}));
}

TEST_F(SpriteAnimation, PlacementFollowsTheWorldPositionOrTheParent) {
  static const int16_t typeScript[] = {2};
  critters[kOtherRow].script = typeScript;
  RecordingBlit blits;
  tagAnim* parent = BirthCritter(kRow, -3, 7, nullptr);
  DrawSprite(parent);
  EXPECT_EQ(parent->screenX, -5);  // frame offsets (-2, -3)
  EXPECT_EQ(parent->screenY, 4);
  EXPECT_EQ(parent->screenW, 4);
  EXPECT_EQ(parent->screenH, 3);
  parent->worldX = -1;  // a 256th left of 0 rounds down to pixel -1
  parent->worldY = 100 * 256 + 255;
  DrawSprite(parent);
  // World -1 is pixel -1, and the frame offset of -2 makes -3. Downwards, 100 * 256 + 255 is still
  // pixel 100, and -3 makes 97.
  EXPECT_EQ(parent->screenX, -3);
  EXPECT_EQ(parent->screenY, 97);

  // Attached: at the parent's anchor with its own offsets (5, -10), whatever its own position.
  tagAnim* child = BirthCritter(kOtherRow, 999, 999, nullptr);
  child->flags = static_cast<int16_t>(child->flags | kAnimAttached);
  child->vars[3] = static_cast<int16_t>(AnimIndex(parent));
  child->vars[0] = 1;
  child->script = nullptr;
  child->delay = 7;
  DrawSprite(child);
  // The parent's place on the screen has its own offset taken off again, -3 + 2, to get back to
  // its anchor at -1; the child's offset of 5 then puts it at 4.
  EXPECT_EQ(child->screenX, -3 + 2 + 5);
  EXPECT_EQ(child->screenY, 97 + 3 - 10);
  EXPECT_EQ(child->script, nullptr);  // same facing: the script is left alone
  // The parent turns: the attached sprite takes its facing and restarts its script.
  parent->vars[2] = 5;
  DrawSprite(child);
  EXPECT_EQ(child->vars[2], 5);
  // The maneuver in variable 0 survives the restart; only the facing is taken over from the
  // parent.
  EXPECT_EQ(child->vars[0], 1);
  EXPECT_EQ(child->script, typeScript);
  EXPECT_EQ(child->delay, 1);
  EXPECT_EQ(debugTexts, std::vector<std::string>{});

  // A bad parent: out of range, not live, without a frame. Drawn where it was last drawn.
  tagAnim* frameless = BirthCritter(kEmptyRow, 0, 0, nullptr);
  const int childIndex = AnimIndex(child);
  const int framelessIndex = AnimIndex(frameless);
  const int deadIndex = AnimIndex(parent);
  const struct {
    int parent;
    std::string text;
  } bad[] = {
      {200, "has bad parent 200, type#-1"},
      {-7, "has bad parent -7, type#-1"},
      {framelessIndex, "has bad parent " + std::to_string(framelessIndex) + ", type#5"},
      {deadIndex, "has bad parent " + std::to_string(deadIndex) + ", type#0"},
  };
  child->vars[3] = 200;  // let go first, or the parent's death would take it along
  KillCritter(parent);
  for (const auto& c : bad) {
    debugTexts.clear();
    blits.Clear();
    child->flags = static_cast<int16_t>(child->flags | kAnimAttached);
    child->vars[3] = static_cast<int16_t>(c.parent);
    if (c.parent == deadIndex) {
      ASSERT_FALSE(IsAnimLive(&anims[deadIndex]));
    }
    ASSERT_TRUE(IsAnimLive(child));
    DrawSprite(child);
    ASSERT_EQ(debugTexts.size(), 1u) << c.parent;
    EXPECT_EQ(debugTexts[0], "Sprite #" + std::to_string(childIndex) + ", type#301, " + c.text);
    ASSERT_EQ(blits.draws().size(), 1u);
    // This is the place worked out above, 4 and 90, and not the child's own world position of 999.
    EXPECT_EQ(blits.draws()[0].x, 4);
    EXPECT_EQ(blits.draws()[0].y, 90);
  }
}

TEST_F(SpriteAnimation, DrawSpriteSaysWhatItCannotDraw) {
  RecordingBlit blits;
  DrawSprite(nullptr);
  tagAnim* a = BirthCritter(kEmptyRow, 0, 0, nullptr);
  DrawSprite(a);
  EXPECT_EQ(debugTexts, (std::vector<std::string>{"Null sprite in DrawSprite",
                                                  "Null pointer in DrawSprite: sprite #" + std::to_string(AnimIndex(a)) +
                                                      ", type#5"}));
  // Each of the two calls leaves one text and no draw.
  EXPECT_TRUE(blits.draws().empty());
}

TEST_F(SpriteAnimation, FramesAndMotionMarkWhereTheSpriteWasAndGoes) {
  critters[kRow].baseSpeed = 3;
  tagAnim* a = BirthCritter(kRow, 50, 60, nullptr);
  {
    RecordingBlit blits;
    DrawSprite(a);  // (48, 57), 4 by 3
  }
  ClearDirtyRect();
  SetFrame(a, 2);  // 6 wide
  EXPECT_EQ(FrameNo(a), 2);
  // Setting a frame reloads the delay from the refresh the sprite got at birth, which is the speed
  // of its row, 3.
  EXPECT_EQ(a->delay, 3);
  EXPECT_EQ(dirtyRect.left, 48);
  EXPECT_EQ(dirtyRect.top, 57);
  // The rectangle joins the old frame, x from 48 to 52, with the new one, from 48 to 54.
  EXPECT_EQ(dirtyRect.right, 54);
  EXPECT_EQ(dirtyRect.bottom, 60);
  frames.cels[4].pixelData = nullptr;
  for (int n : {4, -1, kFrames, 30000}) {
    // Frame 2 is set first, so that arriving at frame 0 is a change and not what was already
    // shown.
    SetFrame(a, 2);
    SetFrame(a, n);
    EXPECT_EQ(FrameNo(a), 0) << n;
  }

  // Motion waits out moveDelay, then adds the speeds each step.
  a->xSpeed = 512;
  a->ySpeed = -256;
  a->moveDelay = 2;
  AnimDriver(2);
  // The two steps used up moveDelay without moving, so the next one is the first to add the
  // speeds.
  EXPECT_EQ(a->worldX, 50 * 256);
  ClearDirtyRect();
  AnimDriver(1);
  EXPECT_EQ(a->worldX, 52 * 256);
  EXPECT_EQ(a->worldY, 59 * 256);
  EXPECT_EQ(dirtyRect.left, 48);  // where it was drawn ...
  EXPECT_EQ(dirtyRect.top, 56);   // ... to where it now stands
  EXPECT_EQ(dirtyRect.right, 54);
  EXPECT_EQ(dirtyRect.bottom, 60);
  // A sprite without kAnimAlive is held.
  a->flags = static_cast<int16_t>(a->flags & ~kAnimAlive);
  AnimDriver(3);
  EXPECT_EQ(a->worldX, 52 * 256);
}

TEST_F(SpriteAnimation, DirtyRectangleGrowsFromEmptyToTheUnion) {
  ClearDirtyRect();
  AdjustDirtyRect(10, 20, 0, 5);  // nothing to repaint
  EXPECT_EQ(dirtyRect.right - dirtyRect.left, 0);
  AdjustDirtyRect(300, 200, 10, 5);
  // The first area replaces the empty rectangle. If it were joined to the zeros, left and top
  // would stay at 0.
  EXPECT_EQ(dirtyRect.left, 300);
  EXPECT_EQ(dirtyRect.top, 200);
  EXPECT_EQ(dirtyRect.right, 310);
  EXPECT_EQ(dirtyRect.bottom, 205);
  AdjustDirtyRect(-5, 210, 3, 20);
  AdjustDirtyRect(305, 190, 100, 2);
  // The three areas reach from -5 to 405 across and from 190 to 230 down, so every edge but the
  // right is taken from a different area than before.
  EXPECT_EQ(dirtyRect.left, -5);
  EXPECT_EQ(dirtyRect.top, 190);
  EXPECT_EQ(dirtyRect.right, 405);
  EXPECT_EQ(dirtyRect.bottom, 230);
  ClearDirtyRect();
  EXPECT_EQ(dirtyRect.left | dirtyRect.top | dirtyRect.right | dirtyRect.bottom, 0);
}

TEST_F(SpriteAnimation, CollisionFindsTheFirstHitTestableSpriteUnderThePoint) {
  RecordingBlit blits;
  tagAnim* low = BirthCritter(kRow, 12, 13, nullptr);   // (10, 10) to (14, 13)
  tagAnim* high = BirthCritter(kRow, 13, 13, nullptr);  // (11, 10) to (15, 13)
  SetAnimPriority(high, 9);
  // The search goes by the places where the sprites were last drawn, so they have to be drawn
  // first.
  DrawAllSprites();
  EXPECT_EQ(FindAnimCollide(12, 11), nullptr);  // neither is hit-testable yet
  high->flags = static_cast<int16_t>(high->flags | kAnimHitTest);
  EXPECT_EQ(FindAnimCollide(12, 11), high);
  low->flags = static_cast<int16_t>(low->flags | kAnimHitTest);
  // The search follows the list from its head, so where two sprites overlap it gives the one with
  // the lower priority, the one drawn underneath.
  EXPECT_EQ(FindAnimCollide(12, 11), low);
  EXPECT_EQ(FindAnimCollide(10, 10), low);
  // The right and bottom edges are exclusive: x = 14 is past the low sprite but still in the high
  // one, and x = 15 or y = 13 is in neither.
  EXPECT_EQ(FindAnimCollide(14, 12), high);
  EXPECT_EQ(FindAnimCollide(15, 12), nullptr);
  EXPECT_EQ(FindAnimCollide(12, 13), nullptr);
  low->flags = static_cast<int16_t>(low->flags & ~kAnimAlive);
  EXPECT_EQ(FindAnimCollide(12, 11), high);
}

TEST_F(SpriteAnimation, AThousandStepsDrawOnlyTheMachineLocalGenerator) {
  // Sprites that pick a frame 0..3 at random every step.
  Pool pool;
  // Each step draws a number from 0 to 3, shows the frame of that number through the table and
  // jumps back to draw again.
  pool.Op(kOpRandom, {1, 0, 3}).Op(kOpSwitch, {1}, 4);
  const int table = pool.Here();
  for (int i = 0; i < 4; ++i) pool.Hole();
  for (int i = 0; i < 4; ++i) {
    pool.Fill(table + 2 * i, pool.Here());
    pool.Frame(i).Op(kOpJump).Pos(0);
  }
  pool.Install();
  for (int i = 0; i < 20; ++i) BirthCritter(kRow, i, 0, pool.At(0));
  MySrand(77);
  CombatSRand(1234);
  LocalSrand(5);
  // The state of the other generators is noted after seeding, so that a single draw from them
  // during the steps would show.
  const uint32_t syncLo = MyRandLow();
  const uint32_t syncHi = MyRandHigh();
  std::vector<int> seen(kFrames, 0);
  for (int step = 0; step < 1000; ++step) {
    AnimDriver(1);
    for (const tagAnim* a : LiveList()) ++seen[static_cast<size_t>(FrameNo(a))];
  }
  EXPECT_EQ(MyRandLow(), syncLo);
  EXPECT_EQ(MyRandHigh(), syncHi);
  EXPECT_EQ(g_combatSeed, 1234);
  // The local state must have moved on; otherwise the checks above could pass because nothing was
  // drawn at all.
  EXPECT_NE(LocalRandState(), 5u);
  // Twenty sprites over 1000 steps give 20000 showings, spread over four frames.
  for (int f = 0; f < 4; ++f) EXPECT_GT(seen[static_cast<size_t>(f)], 4000) << f;  // about 5,000 each
  for (int f = 4; f < kFrames; ++f) EXPECT_EQ(seen[static_cast<size_t>(f)], 0) << f;
}

// DrawSprite through the real blit: transparent index 255 leaves the surface alone.
class SpriteBlitOnSurface : public GfxDisplayTest {
 protected:
  void TearDown() override {
    // The surfaces go before the display they were made for is taken down by the base fixture.
    DestroyGameSurfaces();
    GfxDisplayTest::TearDown();
  }
};

TEST_F(SpriteBlitOnSurface, FramePixelsLandAtThePlacedSpotAndIndex255StaysOut) {
  Start(8);
  SetOffscreenAllocation(8);
  ASSERT_EQ(BuildWinGSurface(1, 32, 32, nullptr), 1);
  SetActiveSurface(1);
  // Rows are filled one at a time through nextLine, since the distance from one row to the next
  // need not be 32 bytes.
  for (int y = 0; y < 32; ++y) std::memset(dib[1].pixels + y * dib[1].nextLine, 9, 32);
  uint8_t pixels[] = {7, 255, 7, 255, 7, 255};
  objcel cels[2] = {};
  // The fields are the two offsets, width, height, pixels and file offset. The second cel stays
  // zeroed and ends the list.
  cels[0] = objcel{-1, -2, 3, 2, pixels, 0};
  SetCritterFrames(kRow, cels);
  InitAnimArray();
  tagAnim* a = BirthCritter(kRow, 10, 20, nullptr);
  DrawAllSprites();
  auto at = [](int x, int y) { return dib[1].pixels[y * dib[1].nextLine + x]; };
  // The anchor (10, 20) plus the offsets (-1, -2) puts the top left pixel at (9, 18). The six
  // pixels alternate between 7 and 255, so every second spot keeps the 9 of the surface.
  EXPECT_EQ(at(9, 18), 7);
  EXPECT_EQ(at(10, 18), 9);
  EXPECT_EQ(at(11, 18), 7);
  EXPECT_EQ(at(9, 19), 9);
  EXPECT_EQ(at(10, 19), 7);
  EXPECT_EQ(at(11, 19), 9);
  // These two spots lie just outside the frame, to its left and its right, and must be untouched.
  EXPECT_EQ(at(8, 18), 9);
  EXPECT_EQ(at(12, 19), 9);
  EXPECT_EQ(a->screenX, 9);
}

}  // namespace sprite_animation_test
