// Update (dirty) rectangle lists: the screen areas that drawing has touched since the last
// present. Drawing code adds areas in its own coordinates; the presenter walks a page in
// screen coordinates and empties it. A page keeps itself short by merging rectangles that
// overlap a lot and trimming those that overlap a little; a full page collapses into one
// rectangle covering the whole area.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"

inline constexpr int kURPageCount = 2;
inline constexpr int kURPageSize = 20;

// Stored rectangles, in screen coordinates and clipped to _URMax.
extern RECT _URList[kURPageCount][kURPageSize];
extern int32_t _URCount[kURPageCount];
// The screen area that update rectangles are clipped to.
extern RECT _URMax;
// The callers' origin: caller point (x, y) is screen point (x - originX + max.left, y - originY + max.top).
extern int32_t _UROriginX;
extern int32_t _UROriginY;
// _URMax in the callers' coordinates.
extern RECT _URMaxO;

void URSetMax(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Call after URSetMax: it derives _URMaxO from the current maximum.
void URSetOrigin(int32_t originX, int32_t originY);
// r in the callers' coordinates; null adds the whole area.
void URAdd(const RECT* r, int page);
void URClear(int page);
int URCount(int page);
// Copies rectangle num of the page (screen coordinates) into r; r is left alone when num is
// not a stored rectangle.
void URGetRect(int num, int page, RECT* r);
// Makes rectangle num the draw clip, widened to whole groups of four pixels and cut to the area;
// a rectangle that does not touch the area, or no rectangle, closes the clip. The result of
// SetDClip.
int32_t URClipRect(int num, int page);
// Moves every rectangle of the page; those that leave the area are dropped, the rest clipped.
// Returns how many are left.
int URScroll(int page, int32_t dx, int32_t dy);
