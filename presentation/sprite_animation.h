// Sprites: everything that moves in the settlement and combat views. A sprite is a node of a
// fixed pool of 150 that shows a frame of a sprite type (a row of `critters`), runs that type's
// animation script, moves in 24.8 fixed point and is drawn in the order of the live list, which
// is kept in ascending priority so that isometric overlap comes out right. What a sprite left or
// entered on screen is gathered in `dirtyRect` so that only that area is repainted.
//
// Scripts are arrays of 16-bit words inside one script pool:
//   - bit 15 clear: a frame number; the sprite shows that frame and yields (the step ends).
//   - bit 15 set: an instruction, opcode in the low 8 bits. Operands follow as 16-bit words
//     (variable indices 0..3 and values) and positions as two words, low word first, forming a
//     32-bit word index into the pool. A switch carries the length of its table in bits 8..14
//     (1..127; 0 when unknown, in which case only a negative index is out of the table).
//   See the ScriptOp values below for each instruction's operands.
// The pool is the generated one (`spriteScriptPool`) unless SetScriptPool names another; a
// script given to BirthCritter must point inside the current pool (a sprite whose script lies
// outside it does not run its script).
//
// Scripts are not trusted at run time: an instruction with a variable index outside 0..3, a
// position outside the pool or operands past its end is skipped; a switch index outside its
// table takes entry 0; a frame past the type's frames shows frame 0; a sprite that runs 1,000
// words without yielding stops for that step and carries on from there at its next step;
// `random` with high = low - 1 gives low; an attached sprite whose parent index is out of range,
// not live or without a frame is drawn where it was last drawn.
#pragma once
#include <cstdint>

#include "platform/win_types.h"         // RECT
#include "presentation/dialog_drawing.h"  // objcel

// One sprite.
struct tagAnim {
  int16_t flags;     // kAnimAlive, kAnimHitTest, kAnimAttached; the type's flags are copied at birth
  int16_t type;      // row of `critters`
  int16_t priority;  // draw order key, lower drawn first
  int32_t worldX;    // position in 24.8 fixed point (pixels times 256)
  int32_t worldY;
  int16_t screenX;   // where the current frame was last drawn
  int16_t screenY;
  int16_t screenW;
  int16_t screenH;
  ::objcel* objcel;   // current frame (null: the type has no frames)
  ::objcel* celBase;  // frame 0 of the type's frames
  int16_t delay;      // steps left before the script runs again
  int16_t refresh;    // frame delay: the type's baseSpeed
  int16_t xSpeed;     // motion per step, 24.8 fixed point
  int16_t ySpeed;
  int16_t xAccum;     // kept zero
  int16_t yAccum;
  int16_t moveDelay;  // steps left before motion resumes
  // 0 the maneuver, 1 free (counts, random delays), 2 the facing, 3 the parent's pool index
  // (the sprite's own index when unattached).
  int16_t vars[4];
  const int16_t* script;  // next script word; null: no script
  tagAnim* nextNode;
  tagAnim* prevNode;
};

inline constexpr int kAnimPoolSize = 150;
// One node always stays in the free list.
inline constexpr int kMaxLiveAnims = kAnimPoolSize - 1;

inline constexpr int16_t kAnimAlive = 4;      // driven and drawn
inline constexpr int16_t kAnimHitTest = 8;    // found by FindAnimCollide
inline constexpr int16_t kAnimAttached = 16;  // placed relative to the sprite of variable 3

// Instructions (the opcode, the low 8 bits of a word with bit 15 set), with their operands.
enum ScriptOp : int {
  kOpNothing = 0,      // none (as are 11 and above)
  kOpJump = 1,         // position: continue there
  kOpSwitch = 2,       // var, table of positions: continue at entry vars[var]
  kOpLoop = 3,         // var, position: when vars[var] != 0, decrease it and continue there
  kOpTurnDown = 4,     // var, low, wrap, position: step the frame down towards vars[var]
  kOpTurnUp = 5,       // var, wrap, high, position: step the frame up towards vars[var]
  kOpSet = 6,          // var, value
  kOpRandom = 7,       // var, low, high: vars[var] = low + LocalRand() mod (high - low + 1)
  kOpKill = 8,         // the sprite and everything attached to it die
  kOpDelay = 9,        // n: delay = n and yield
  kOpDelayByVar = 10,  // var: var >= 1: delay = vars[var] and yield; var <= 0: nothing
};
// The instruction word of op; a switch gives its table length (1..127) in `tableLength`.
constexpr int16_t ScriptInstruction(int op, int tableLength = 0) {
  return static_cast<int16_t>(0x8000 | (tableLength & 0x7F) << 8 | (op & 0xFF));
}
// A running script executes at most this many words in one step.
inline constexpr int kMaxScriptWordsPerStep = 1000;

extern tagAnim anims[kAnimPoolSize];
extern tagAnim* liveHead;  // lowest priority
extern tagAnim* liveTail;
extern tagAnim* freeList;
// Union of every rectangle a sprite left or entered since it was last cleared (play-surface
// pixels; empty across when left equals right, downward when top equals bottom).
extern RECT dirtyRect;

// Kills every live sprite (their rectangles go into dirtyRect, as with any kill), clears the
// pool and chains all nodes into the free list in index order.
void InitAnimArray();
// A new sprite of type (0..433) at pixel (x, y), at priority 1 before every sprite of priority 1
// or more, running `script` (null: the type's script) from the next step. Null when the type is
// out of range or kMaxLiveAnims sprites live.
tagAnim* BirthCritter(int type, int x, int y, const int16_t* script);
// Reports to combatViewHooks.killCritter (when set), then kills the sprite and, recursively,
// every sprite attached to it. Null and sprites that are not live change nothing.
void KillCritter(tagAnim* anim);
// Moves the sprite within the live list to stay in ascending priority.
void SetAnimPriority(tagAnim* anim, int priority);
// Reports to combatViewHooks.startManeuver (when set), then sets variable 0; a non-zero
// interrupt restarts the type's script on the next step.
void StartManeuver(tagAnim* anim, int maneuver, int interrupt);
// Shows frame n (frame 0 when n has no pixels or lies past the type's frames), restarting the
// frame delay; the old and new rectangles go into dirtyRect.
void SetFrame(tagAnim* anim, int n);
// Advances every live sprite with kAnimAlive by `steps` steps, in list order.
void AnimDriver(int steps);
// Places the sprite and blits its frame transparent through the sprite blit (ClipBlit).
void DrawSprite(tagAnim* anim);
// Draws, from start along the live list, every sprite of priority p or less; returns the first
// sprite not drawn (null at the end of the list, or for a null start).
tagAnim* DrawSpritesToPriority(tagAnim* start, int p);
void DrawAllSprites();
void AdjustDirtyRect(int x, int y, int w, int h);
void ClearDirtyRect();
// The first live sprite in list order with kAnimAlive and kAnimHitTest whose last drawn
// rectangle holds (x, y), else null.
tagAnim* FindAnimCollide(int x, int y);

// The pool index of a node of `anims`, else -1.
int AnimIndex(const tagAnim* anim);
// The node is in the live list.
bool IsAnimLive(const tagAnim* anim);

// The script pool positions index into: `words` words from base. A null base (or words below 1)
// returns to the generated pool.
void SetScriptPool(const int16_t* base, int32_t words);
const int16_t* ScriptPoolBase();
int32_t ScriptPoolWords();

// What DrawSprite blits with (the arguments of ClipBlit: pixels, x, y, w, h, row step, solid).
// Tests record the sprites' draws through it. Null restores ClipBlit; returns the previous one.
using SpriteBlitProc = int (*)(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid);
SpriteBlitProc SetSpriteBlit(SpriteBlitProc blit);
