/*
 * Runs the sprites of the settlement and combat views on a fixed node pool, where a node is linked
 * into either the free list or the priority-ordered live list. BirthCritter takes a node from the
 * free list, AnimDriver steps the live ones through StepAnim (script first, then motion), and the
 * draw functions place and blit them. Frame changes, moves, reordering and kills feed dirtyRect
 * from the place recorded at the last draw, so a draw must follow a step before that record is
 * current again. Kills can happen inside a running script, which is why Unlink and the driver
 * share driverNext.
 */
#include "presentation/sprite_animation.h"

#include <array>
#include <cstdint>

#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "platform/state_reset.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/game_drawing.h"
#include "presentation/sprite_tables.h"

tagAnim anims[kAnimPoolSize] = {};
tagAnim* liveHead = nullptr;
tagAnim* liveTail = nullptr;
tagAnim* freeList = nullptr;
RECT dirtyRect = {};

namespace {

// Which nodes are in the live list (the flags cannot tell: a view may clear kAnimAlive to hold
// a sprite).
std::array<bool, kAnimPoolSize> liveMark = {};
// The sprite the driver goes on with after the current one; a kill moves it past the sprite it
// unlinks.
tagAnim* driverNext = nullptr;
// The pool named by SetScriptPool; null: the generated one.
const int16_t* poolBase = nullptr;
int32_t poolWords = 0;
SpriteBlitProc spriteBlit = ClipBlit;

// Wipes the nodes without adding anything to dirtyRect, so a caller that wants live sprites
// repainted away must kill them first, as InitAnimArray does.
void ChainFreeList() {
  for (int i = 0; i < kAnimPoolSize; ++i) {
    anims[i] = tagAnim{};
    anims[i].nextNode = i + 1 < kAnimPoolSize ? &anims[i + 1] : nullptr;
    anims[i].prevNode = i > 0 ? &anims[i - 1] : nullptr;
  }
  liveMark.fill(false);
  freeList = &anims[0];
  liveHead = liveTail = nullptr;
  driverNext = nullptr;
}

// A sprite that has not been drawn yet has width 0, and AdjustDirtyRect ignores it.
void AddScreenRect(const tagAnim* a) { AdjustDirtyRect(a->screenX, a->screenY, a->screenW, a->screenH); }

// The rectangle the sprite's frame takes at its world position.
void AddWorldRect(const tagAnim* a) {
  if (a->objcel == nullptr) return;
  // The shift drops the fraction: worldX 2688 is 10.5 pixels and gives 10, and a frame offset of
  // -4 then puts the left edge at 6.
  AdjustDirtyRect((a->worldX >> 8) + a->objcel->xOff, (a->worldY >> 8) + a->objcel->yOff, a->objcel->w, a->objcel->h);
}

// Expects a node that is in the live list. It leaves liveMark alone, because SetAnimPriority
// unlinks a sprite only to link it again elsewhere.
void Unlink(tagAnim* a) {
  // Without this the driver would follow a killed node into the free list and leave the rest of
  // the live sprites unstepped.
  if (driverNext == a) driverNext = a->nextNode;
  if (a->prevNode != nullptr) {
    a->prevNode->nextNode = a->nextNode;
  } else {
    liveHead = a->nextNode;
  }
  if (a->nextNode != nullptr) {
    a->nextNode->prevNode = a->prevNode;
  } else {
    liveTail = a->prevNode;
  }
  a->nextNode = a->prevNode = nullptr;
}

// Links a before `before` (null: after the tail).
void InsertBefore(tagAnim* a, tagAnim* before) {
  if (before == nullptr) {
    a->prevNode = liveTail;
    a->nextNode = nullptr;
    if (liveTail != nullptr) {
      liveTail->nextNode = a;
    } else {
      liveHead = a;
    }
    liveTail = a;
    return;
  }
  a->nextNode = before;
  a->prevNode = before->prevNode;
  if (before->prevNode != nullptr) {
    before->prevNode->nextNode = a;
  } else {
    liveHead = a;
  }
  before->prevNode = a;
}

// Frees one live node: its rectangle goes into dirtyRect and it returns, zeroed, to the free list.
void FreeNode(tagAnim* a) {
  // The rectangle has to be taken before the node is zeroed, and the unlinking needs the old links
  // too.
  AddScreenRect(a);
  Unlink(a);
  liveMark[static_cast<size_t>(a - anims)] = false;
  *a = tagAnim{};
  a->nextNode = freeList;
  if (freeList != nullptr) freeList->prevNode = a;
  // The freed node goes to the head, so the next birth reuses it at once. A pointer kept after a
  // kill may then name a different live sprite, which IsAnimLive cannot tell apart.
  freeList = a;
}

// Kills a live sprite and everything attached to it, however deep.
void KillTree(tagAnim* root) {
  // Works through a stack of indices instead of recursing. With 8 attached to 5 and 9 attached to
  // 8, killing 5 finds 8, and killing 8 finds 9. Sprites attached to each other in a ring also
  // end, since a freed one is no longer in the live list that is scanned.
  std::array<int16_t, kAnimPoolSize> pending;
  size_t count = 0;
  pending[count++] = static_cast<int16_t>(root - anims);
  while (count > 0) {
    const int index = pending[--count];
    if (!liveMark[static_cast<size_t>(index)]) continue;
    FreeNode(&anims[index]);
    for (tagAnim* c = liveHead; c != nullptr; c = c->nextNode) {
      if ((c->flags & kAnimAttached) != 0 && c->vars[3] == index && count < pending.size())
        pending[count++] = static_cast<int16_t>(c - anims);
    }
  }
}

// An interrupt goes back to the type's own script, even if the sprite was born with another one.
// Delay 1 counts down to 0 in the next step, so the script runs in that step. Without an interrupt
// the new maneuver shows only when the script next reads variable 0.
void Maneuver(tagAnim* a, int maneuver, int interrupt) {
  a->vars[0] = static_cast<int16_t>(maneuver);
  if (interrupt != 0) {
    a->script = critters[a->type].script;
    a->delay = 1;
  }
}

// The frame number of the sprite's current frame (0 without one).
int CurrentFrame(const tagAnim* a) {
  if (a->objcel == nullptr || a->celBase == nullptr) return 0;
  return static_cast<int>(a->objcel - a->celBase);
}

const int16_t* Pool() { return poolBase != nullptr ? poolBase : spriteScriptPool; }
int32_t PoolWords() { return poolBase != nullptr ? poolWords : spriteScriptPoolWords; }

// Runs the sprite's script from its position until a word yields, the script ends or the step's
// word budget is spent. Returns false when the sprite killed itself.
bool RunScript(tagAnim* a) {
  const int16_t* base = Pool();
  const int64_t words = PoolWords();
  // The byte distance is taken on integers because the script pointer may not belong to the pool's
  // array. Six bytes past the base is word 3; an odd or negative distance is not a word of this
  // pool.
  const int64_t start = static_cast<int64_t>(reinterpret_cast<uintptr_t>(a->script) - reinterpret_cast<uintptr_t>(base));
  if (start < 0 || start % 2 != 0 || start / 2 >= words) {
    // With no script the sprite keeps its frame and still moves; an interrupting maneuver can give
    // it a script again.
    a->script = nullptr;
    return true;
  }
  int64_t pos = start / 2;
  const auto has = [&](int n) { return pos + n <= words; };  // n words from pos lie in the pool
  const auto word = [&](int k) { return base[pos + k]; };
  const auto var = [&](int k) { return static_cast<int>(base[pos + k]); };
  const auto validVar = [](int v) { return v >= 0 && v <= 3; };
  // The position whose two words (low first) start at pos + k; -1 when it lies outside the pool.
  const auto position = [&](int k) -> int64_t {
    // The casts to uint16_t keep a low word with its top bit set from spreading its sign into the
    // high half. Words 0x0005 and 0x0001 give 0x10005, position 65541.
    const uint32_t p = static_cast<uint16_t>(base[pos + k]) | static_cast<uint32_t>(static_cast<uint16_t>(base[pos + k + 1])) << 16;
    const int64_t target = static_cast<int32_t>(p);
    return target >= 0 && target < words ? target : -1;
  };
  bool yielded = false;
  // A jump also uses up one turn, so a script that jumps in a circle without yielding still leaves
  // the loop.
  for (int executed = 0; executed < kMaxScriptWordsPerStep && !yielded; ++executed) {
    if (pos >= words) {
      a->script = nullptr;
      return true;
    }
    const uint16_t w = static_cast<uint16_t>(word(0));
    if ((w & 0x8000) == 0) {
      // SetFrame also sets delay to the sprite's refresh, which is what makes a frame word last
      // for that many steps.
      SetFrame(a, w);
      ++pos;
      yielded = true;
      continue;
    }
    // Each case either moves pos on (skipping a bad instruction with its operands) or ends the
    // script when the operands run past the pool.
    int size = 1;
    // A break inside a case falls to the addition of size below. When operands run past the pool,
    // that addition carries pos to or beyond its end, and the next turn ends the script.
    switch (w & 0xFF) {
      case kOpJump: {
        size = 3;
        if (!has(size)) break;
        const int64_t target = position(1);
        if (target >= 0) {
          pos = target;
          continue;
        }
        break;
      }
      // The word 0x8302 is a switch with a table of 3, 8 words in all. Variable value 2 reads its
      // position from words 6 and 7; value 5 is outside the table and reads entry 0 from words 2
      // and 3.
      case kOpSwitch: {
        const int length = (w >> 8) & 0x7F;
        size = 2 + 2 * length;
        if (!has(2)) break;
        const int v = var(1);
        if (!validVar(v)) break;
        int entry = a->vars[v];
        if (entry < 0 || (length > 0 && entry >= length)) entry = 0;
        if (!has(4 + 2 * entry)) break;
        const int64_t target = position(2 + 2 * entry);
        if (target >= 0) {
          pos = target;
          continue;
        }
        break;
      }
      // A count of 2 jumps back twice, so a body placed before the loop runs three times. The
      // variable is left at 0 and must be set again before the next use.
      case kOpLoop: {
        size = 4;
        if (!has(size)) break;
        const int v = var(1);
        const int64_t target = position(2);
        if (!validVar(v) || target < 0) break;
        if (a->vars[v] != 0) {
          --a->vars[v];
          pos = target;
          continue;
        }
        break;
      }
      // Moves one frame per yield until the wanted frame shows, then falls through without
      // yielding. Turning down with low 0 and wrap 7 from frame 1 towards 6 shows 0, 7, 6.
      case kOpTurnDown:
      case kOpTurnUp: {
        size = 6;
        if (!has(size)) break;
        const int v = var(1);
        const int64_t target = position(4);
        if (!validVar(v) || target < 0) break;
        const int f = CurrentFrame(a);
        if (f == a->vars[v]) break;
        if ((w & 0xFF) == kOpTurnDown) {
          SetFrame(a, f == var(2) ? var(3) : f - 1);  // low, wrap
        } else {
          SetFrame(a, f == var(3) ? var(2) : f + 1);  // high, wrap
        }
        pos = target;
        yielded = true;
        continue;
      }
      case kOpSet: {
        size = 3;
        if (!has(size)) break;
        const int v = var(1);
        if (validVar(v)) a->vars[v] = word(2);
        break;
      }
      case kOpRandom: {
        size = 4;
        if (!has(size)) break;
        const int v = var(1);
        if (!validVar(v)) break;
        const int low = var(2);
        // Low 10 and high 14 give a range of 5, and a draw of 12 leaves 2, so the variable becomes
        // 12. The draw is made unsigned so that the remainder cannot be negative, and a range of 0
        // is caught before the division.
        const int range = var(3) - low + 1;
        const uint32_t draw = static_cast<uint32_t>(LocalRand());
        a->vars[v] = static_cast<int16_t>(range == 0 ? low : low + static_cast<int>(draw % static_cast<uint32_t>(range)));
        break;
      }
      case kOpKill:
        KillTree(a);
        // The node now belongs to the free list, so nothing more may be written to it, not even
        // the script position.
        return false;
      case kOpDelay:
        size = 2;
        if (!has(size)) break;
        a->delay = word(1);
        yielded = true;
        break;
      case kOpDelayByVar: {
        size = 2;
        if (!has(size)) break;
        const int v = var(1);
        // Variable 0 holds the maneuver and is not taken as a delay; the instruction is then
        // skipped without yielding.
        if (v >= 1 && v <= 3) {
          a->delay = a->vars[v];
          yielded = true;
        }
        break;
      }
      default:
        break;
    }
    pos += size;
  }
  if (!yielded) a->delay = 0;  // out of words for this step: the script goes on at the next
  a->script = pos < words ? base + pos : nullptr;
  return true;
}

// One step of a live sprite; false when it died.
bool StepAnim(tagAnim* a) {
  if (a->script != nullptr) {
    // A delay of 3 runs the script on the third step from now; 0 and 1 both run it on the next.
    a->delay = static_cast<int16_t>(a->delay > 0 ? a->delay - 1 : 0);
    if (a->delay <= 0 && !RunScript(a)) return false;
  }
  // The step that counts moveDelay down to 0 does not move yet: a value of 2 holds the sprite for
  // two steps and it moves on the third.
  if (a->moveDelay > 0) {
    --a->moveDelay;
  } else if (a->xSpeed != 0 || a->ySpeed != 0) {
    // The old place comes from the last draw, the new one from the world position, so both get
    // repainted.
    AddScreenRect(a);
    a->worldX += a->xSpeed;
    a->worldY += a->ySpeed;
    AddWorldRect(a);
  }
  return true;
}

}  // namespace

// Compares addresses as integers, so any pointer may be asked about. Null and pointers outside the
// pool fail the range test, and one into the middle of a node fails the remainder test.
int AnimIndex(const tagAnim* anim) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(anim);
  const uintptr_t first = reinterpret_cast<uintptr_t>(&anims[0]);
  if (p < first || p >= first + sizeof(anims) || (p - first) % sizeof(tagAnim) != 0) return -1;
  return static_cast<int>((p - first) / sizeof(tagAnim));
}

bool IsAnimLive(const tagAnim* anim) {
  const int index = AnimIndex(anim);
  return index >= 0 && liveMark[static_cast<size_t>(index)];
}

void InitAnimArray() {
  // Each sprite killed here leaves its rectangle in dirtyRect, as any kill does.
  while (liveHead != nullptr) KillTree(liveHead);
  // The kills leave the free list in order of death; chaining it anew makes births hand out nodes
  // from index 0 again.
  ChainFreeList();
}

tagAnim* BirthCritter(int type, int x, int y, const int16_t* script) {
  if (type < 0 || type >= kNumCritters) return nullptr;
  if (freeList == nullptr && liveHead == nullptr) ChainFreeList();  // a pool never set up
  // The last free node is never handed out. So freeList is not null after the pool is set up,
  // which the test above relies on, and the new head below can be written without a check.
  if (freeList == nullptr || freeList->nextNode == nullptr) return nullptr;
  tagAnim* a = freeList;
  freeList = a->nextNode;
  freeList->prevNode = nullptr;
  const int index = static_cast<int>(a - anims);
  const CRITTER& row = critters[type];
  *a = tagAnim{};
  a->flags = static_cast<int16_t>(row.flags | kAnimAlive);
  a->type = static_cast<int16_t>(type);
  a->priority = 1;
  // Shifts as unsigned so that a negative pixel position is well defined: -3 becomes -768.
  a->worldX = static_cast<int32_t>(static_cast<uint32_t>(x) << 8);
  a->worldY = static_cast<int32_t>(static_cast<uint32_t>(y) << 8);
  a->objcel = a->celBase = row.baseObjcel;
  a->delay = 1;
  a->refresh = row.baseSpeed;
  a->script = script != nullptr ? script : row.script;
  // Until a caller names a parent, the sprite points at itself.
  a->vars[3] = static_cast<int16_t>(index);
  tagAnim* before = liveHead;
  while (before != nullptr && before->priority < a->priority) before = before->nextNode;
  // The new sprite goes in front of those with equal priority, so it is drawn before them and lies
  // beneath.
  InsertBefore(a, before);
  liveMark[static_cast<size_t>(index)] = true;
  return a;
}

void KillCritter(tagAnim* anim) {
  // The hook is called before the checks, so it also receives null and sprites that are no longer
  // live.
  if (combatViewHooks.killCritter) combatViewHooks.killCritter(anim);
  if (anim == nullptr) return;
  if (!IsAnimLive(anim)) {
    DebugMessage("Freeing an invalid ANIM.");
    return;
  }
  KillTree(anim);
}

// Sprites of equal priority keep an order that depends on the direction: one lowered to p lands
// after those already at p, one raised to p lands before them. The sprites it passes go into
// dirtyRect, since their overlap with it changes.
void SetAnimPriority(tagAnim* anim, int priority) {
  if (!IsAnimLive(anim)) return;
  const int16_t p = static_cast<int16_t>(priority);
  const int16_t old = anim->priority;
  if (p == old) return;
  // Even where the sprite keeps its place (alone, or already in order) it takes the new key,
  // so that later births and moves compare against it.
  anim->priority = p;
  if (liveHead == liveTail) return;
  if (p < old) {
    tagAnim* at = anim->prevNode;
    if (at == nullptr || at->priority <= p) return;
    Unlink(anim);
    AddScreenRect(at);
    while (at->prevNode != nullptr && at->prevNode->priority > p) {
      at = at->prevNode;
      AddScreenRect(at);
    }
    InsertBefore(anim, at);
  } else {
    tagAnim* at = anim->nextNode;
    if (at == nullptr || at->priority >= p) return;
    Unlink(anim);
    // Raising 1 to 3 in a list of 1, 2, 4 passes 2 and stops at 4, which it is linked before. The
    // walk halts at the tail without passing it, so the test after the loop decides between before
    // and after the tail.
    while (p > at->priority && at != liveTail) {
      AddScreenRect(at);
      at = at->nextNode;
    }
    if (p > at->priority) {
      AddScreenRect(at);
      InsertBefore(anim, nullptr);
    } else {
      InsertBefore(anim, at);
    }
  }
  AddScreenRect(anim);
}

void StartManeuver(tagAnim* anim, int maneuver, int interrupt) {
  if (combatViewHooks.startManeuver) combatViewHooks.startManeuver(anim, maneuver, interrupt);
  if (!IsAnimLive(anim)) return;
  Maneuver(anim, maneuver, interrupt);
}

void SetFrame(tagAnim* anim, int n) {
  if (anim == nullptr) return;
  // Must come before the frame changes, while the screen fields still describe what is on screen.
  AddScreenRect(anim);
  anim->delay = anim->refresh;
  objcel* base = anim->celBase;
  if (base == nullptr) return;
  const objcel* previous = anim->objcel;
  objcel* shown = base;
  // The frame list carries no count, only an end mark of width 0, so it is walked from the start
  // rather than indexed directly.
  if (n > 0) {
    int i = 0;
    while (i < n && base[i].w != 0) ++i;  // stops at the end mark
    if (i == n && base[i].w != 0 && base[i].pixelData != nullptr) shown = &base[i];
  }
  anim->objcel = shown;
  // An attached sprite is placed by its parent, so its world position says nothing about where it
  // shows. Drawn at x 50 with offset 10, a new frame with offset 12 will stand at 52. A parent of
  // -1 makes it count as unattached.
  if ((anim->flags & kAnimAttached) != 0 && anim->vars[3] != -1) {
    if (anim->screenW <= 0) return;  // not drawn yet: its place is not known
    // Beside its parent: where it was drawn, moved by the change of frame offsets.
    const int x = anim->screenX - (previous != nullptr ? previous->xOff : 0) + shown->xOff;
    const int y = anim->screenY - (previous != nullptr ? previous->yOff : 0) + shown->yOff;
    AdjustDirtyRect(x, y, shown->w, shown->h);
  } else {
    AddWorldRect(anim);
  }
}

// Runs all the steps of one sprite before going on to the next. The successor is held in
// driverNext rather than a local, because a script may kill the current sprite and its neighbours.
void AnimDriver(int steps) {
  tagAnim* a = liveHead;
  while (a != nullptr) {
    driverNext = a->nextNode;
    if ((a->flags & kAnimAlive) != 0) {
      for (int s = 0; s < steps; ++s) {
        // The sprite is dead and its node is free, so its remaining steps must not run.
        if (!StepAnim(a)) break;
      }
    }
    a = driverNext;
  }
  driverNext = nullptr;
}

void DrawSprite(tagAnim* anim) {
  if (anim == nullptr) {
    DebugMessage("Null sprite in DrawSprite");
    return;
  }
  const int index = AnimIndex(anim);
  const objcel* cel = anim->objcel;
  if (cel == nullptr) {
    DebugMessageF("Null pointer in DrawSprite: sprite #%d, type#%d", index, anim->type);
    return;
  }
  if ((anim->flags & kAnimAttached) != 0 && anim->vars[3] != -1) {
    const int p = anim->vars[3];
    tagAnim* parent = p >= 0 && p < kAnimPoolSize && liveMark[static_cast<size_t>(p)] ? &anims[p] : nullptr;
    if (parent == nullptr || parent->objcel == nullptr) {
      // Drawn where it was last drawn.
      const int parentType = p >= 0 && p < kAnimPoolSize ? anims[p].type : -1;
      DebugMessageF("Sprite #%d, type#%d, has bad parent %d, type#%d", index, anim->type, p, parentType);
    } else {
      // Removing the parent's frame offset gives the parent's origin: drawn at 100 with offset -20
      // it is 120, and a child offset of 5 puts the child at 125. The parent's screen place is
      // current only if it was drawn earlier in this pass, so it should come first in the live
      // list.
      anim->screenX = static_cast<int16_t>(parent->screenX - parent->objcel->xOff + cel->xOff);
      anim->screenY = static_cast<int16_t>(parent->screenY - parent->objcel->yOff + cel->yOff);
      // A parent that has turned passes its facing on and restarts the child's script. The frame
      // blitted in this call is still the old one.
      if (parent->vars[2] != anim->vars[2]) {
        anim->vars[2] = parent->vars[2];
        Maneuver(anim, anim->vars[0], 1);
      }
    }
  } else {
    anim->screenX = static_cast<int16_t>((anim->worldX >> 8) + cel->xOff);
    anim->screenY = static_cast<int16_t>((anim->worldY >> 8) + cel->yOff);
  }
  // The size is recorded even for a frame without pixels, so hit tests and dirty rectangles still
  // work from it.
  anim->screenW = cel->w;
  anim->screenH = cel->h;
  if (cel->pixelData != nullptr) spriteBlit(cel->pixelData, anim->screenX, anim->screenY, cel->w, cel->h, cel->w, 0);
}

tagAnim* DrawSpritesToPriority(tagAnim* start, int p) {
  if (!IsAnimLive(start)) return nullptr;
  tagAnim* a = start;
  // The ascending order lets the walk stop at the first higher priority. Passing the returned
  // sprite back with a larger p goes on from there, so other drawing can go between the bands.
  while (a != nullptr && a->priority <= p) {
    if ((a->flags & kAnimAlive) != 0) DrawSprite(a);
    a = a->nextNode;
  }
  return a;
}

void DrawAllSprites() {
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    if ((a->flags & kAnimAlive) != 0) DrawSprite(a);
  }
}

// Each axis is tested for emptiness on its own. From empty, (10, 5, 20, 8) gives 10 to 30 across
// and 5 to 13 down; adding (25, 0, 10, 6) widens it to 10 to 35 and 0 to 13.
void AdjustDirtyRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;  // nothing to repaint
  if (dirtyRect.left == dirtyRect.right) {
    dirtyRect.left = x;
    dirtyRect.right = x + w;
  } else {
    if (x < dirtyRect.left) dirtyRect.left = x;
    if (x + w > dirtyRect.right) dirtyRect.right = x + w;
  }
  if (dirtyRect.top == dirtyRect.bottom) {
    dirtyRect.top = y;
    dirtyRect.bottom = y + h;
  } else {
    if (y < dirtyRect.top) dirtyRect.top = y;
    if (y + h > dirtyRect.bottom) dirtyRect.bottom = y + h;
  }
}

void ClearDirtyRect() { dirtyRect = RECT{}; }

// Where sprites overlap, the one with the lowest place in the list wins, which is the one drawn
// first. The right and bottom edges are exclusive, and a sprite not yet drawn has no size and is
// not found.
tagAnim* FindAnimCollide(int x, int y) {
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    if ((a->flags & (kAnimAlive | kAnimHitTest)) != (kAnimAlive | kAnimHitTest)) continue;
    if (x >= a->screenX && x < a->screenX + a->screenW && y >= a->screenY && y < a->screenY + a->screenH) return a;
  }
  return nullptr;
}

// Sprites already running a script keep their pointer into the old pool and lose the script when
// it is next due, so the pool should be chosen before they are born.
void SetScriptPool(const int16_t* base, int32_t words) {
  if (base == nullptr || words < 1) {
    poolBase = nullptr;
    poolWords = 0;
  } else {
    poolBase = base;
    poolWords = words;
  }
}

const int16_t* ScriptPoolBase() { return Pool(); }
int32_t ScriptPoolWords() { return PoolWords(); }

SpriteBlitProc SetSpriteBlit(SpriteBlitProc blit) {
  const SpriteBlitProc previous = spriteBlit;
  spriteBlit = blit != nullptr ? blit : ClipBlit;
  return previous;
}

// Leaves both lists empty, and the next BirthCritter then chains the pool.
KESTRANE_STATE_RESET(kResetViews, [] {
  for (tagAnim& a : anims) a = tagAnim{};
  liveMark.fill(false);
  liveHead = liveTail = freeList = nullptr;
  driverNext = nullptr;
  dirtyRect = RECT{};
  poolBase = nullptr;
  poolWords = 0;
  spriteBlit = ClipBlit;
});
