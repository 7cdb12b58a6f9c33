/*
 * Edits rectangles in place through the caller's pointer and tests points against them, keeping no
 * state. EmptyGLRect supplies the emptiness rule that the union, clip and subtract functions all
 * consult.
 */
#include "gamelib/gfx/rectangles.h"

#include <algorithm>
#include <utility>

void AddGLRect(const RECT* r1, RECT* r2) {
  // An empty r2 is replaced outright, so a zeroed rectangle can start a running union without
  // dragging the result to 0, 0.
  if (EmptyGLRect(r2)) {
    *r2 = *r1;
    return;
  }
  // r1 is taken in even when it is empty: callers rely on the plain min/max.
  r2->left = std::min(r2->left, r1->left);
  r2->top = std::min(r2->top, r1->top);
  r2->right = std::max(r2->right, r1->right);
  r2->bottom = std::max(r2->bottom, r1->bottom);
}

void OffsetGLRect(RECT* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

int EmptyGLRect(const RECT* r) { return (r->left >= r->right || r->top >= r->bottom) ? 1 : 0; }

RECT* NormalizeGLRect(RECT* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
  return r;
}

int ClipGLRect(RECT* pSrc, const RECT* pClip) {
  // Rectangles that do not meet end with crossed edges and a result of 0: {0, 0, 10, 10} clipped
  // to {20, 0, 30, 10} becomes {20, 0, 10, 10}.
  pSrc->left = std::max(pSrc->left, pClip->left);
  pSrc->top = std::max(pSrc->top, pClip->top);
  pSrc->right = std::min(pSrc->right, pClip->right);
  pSrc->bottom = std::min(pSrc->bottom, pClip->bottom);
  return EmptyGLRect(pSrc) ? 0 : 1;
}

int SubtractGLRect(const RECT* r1, RECT* r2) {
  if (r1->top < r2->bottom && r1->left < r2->right) {
    if (r1->right > r2->left) r2->left = r1->right;
    if (r1->left < r2->right) r2->right = r1->left;
    if (r1->bottom > r2->top) r2->top = r1->bottom;
    if (r1->top < r2->bottom) r2->bottom = r1->top;
  }
  return EmptyGLRect(r2);
}

int PtInGLRect(const RECT* r, int32_t x, int32_t y) {
  return (x >= r->left && x < r->right && y >= r->top && y < r->bottom) ? 1 : 0;
}

int PtOnGLRect(const RECT* r, int32_t x, int32_t y) {
  return (x >= r->left && x <= r->right && y >= r->top && y <= r->bottom) ? 1 : 0;
}
