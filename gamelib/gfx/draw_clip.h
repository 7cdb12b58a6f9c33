// The draw clip: every drawing operation of the library cuts its work to these four edges (left
// and top inclusive, right and bottom exclusive). Screens narrow it around their drawing and put
// it back from a 20-deep stack.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"

extern int32_t _dcleft;
extern int32_t _dctop;
extern int32_t _dcright;
extern int32_t _dcbottom;
// The rectangle last set; a null clip leaves it as it was.
extern RECT GLDClipRect;

constexpr int32_t kDClipStackDepth = 20;

// Sets the clip to r; null closes it (all edges 0). 1 when the new clip is not empty.
int32_t SetDClip(const RECT* r);
// Cuts r to the clip in place; 1 when something is left.
int32_t ClipToDClip(RECT* r);
// Sets the clip to r cut to the current clip; an empty cut is still set and gives 0.
int32_t SetSubDClip(const RECT* r);
// Saving a 21st clip, or restoring with none saved, is a fatal consistency check.
void PushDClip();
void PopDClip();
// Drops every saved clip (the blitter's shutdown).
void ResetDClipStack();
