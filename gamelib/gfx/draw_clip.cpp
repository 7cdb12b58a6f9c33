/*
 * Holds the current clip as four edges and cuts rectangles to it. Changes go through SetDClip,
 * including restores from the stack, and every push needs its pop.
 */
#include "gamelib/gfx/draw_clip.h"

#include <algorithm>

#include "gamelib/core/error_log.h"

int32_t _dcleft = 0;
int32_t _dctop = 0;
int32_t _dcright = 0;
int32_t _dcbottom = 0;
RECT GLDClipRect = {0, 0, 0, 0};

namespace {

RECT dcStack[kDClipStackDepth];
int32_t dcDepth = 0;

int32_t ClipIsOpen() { return _dcleft < _dcright && _dctop < _dcbottom; }

}  // namespace

int32_t SetDClip(const RECT* r) {
  if (r == nullptr) {
    _dcleft = _dctop = _dcright = _dcbottom = 0;
    return 0;
  }
  _dcleft = r->left;
  _dctop = r->top;
  _dcright = r->right;
  _dcbottom = r->bottom;
  GLDClipRect = *r;
  return ClipIsOpen();
}

// A rectangle wholly outside comes back inverted: 150 to 200 cut to 0 to 100 becomes 150 to 100,
// so callers must heed the result.
int32_t ClipToDClip(RECT* r) {
  r->top = std::max(r->top, _dctop);
  r->bottom = std::min(r->bottom, _dcbottom);
  r->left = std::max(r->left, _dcleft);
  r->right = std::min(r->right, _dcright);
  return r->left < r->right && r->top < r->bottom;
}

int32_t SetSubDClip(const RECT* r) {
  if (r == nullptr) return SetDClip(nullptr);
  // Works on a copy, so the caller's rectangle is unchanged.
  RECT cut = *r;
  ClipToDClip(&cut);
  return SetDClip(&cut);
}

void PushDClip() {
  if (dcDepth >= kDClipStackDepth) debugfail(__LINE__, "draw_clip");
  dcStack[dcDepth++] = RECT{_dcleft, _dctop, _dcright, _dcbottom};
}

void PopDClip() {
  if (dcDepth <= 0) debugfail(__LINE__, "draw_clip");
  SetDClip(&dcStack[--dcDepth]);
}

void ResetDClipStack() { dcDepth = 0; }
