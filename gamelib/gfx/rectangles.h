// Plain rectangle arithmetic. Rectangles are left, top, right, bottom; right and bottom are
// exclusive, so a rectangle is empty when left >= right or top >= bottom.
#pragma once

#include <cstdint>

#include "platform/win_types.h"  // RECT

// Widens r2 to take in r1; an empty r2 simply becomes r1.
void AddGLRect(const RECT* r1, RECT* r2);
void OffsetGLRect(RECT* r, int32_t dx, int32_t dy);
int EmptyGLRect(const RECT* r);
// Swaps reversed edges so that left <= right and top <= bottom.
RECT* NormalizeGLRect(RECT* r);
// Cuts pSrc down to its intersection with pClip; 1 when something is left.
int ClipGLRect(RECT* pSrc, const RECT* pClip);
// Pulls the edges of r2 away from r1; 1 when r2 is left empty.
int SubtractGLRect(const RECT* r1, RECT* r2);
// Right and bottom edges excluded.
int PtInGLRect(const RECT* r, int32_t x, int32_t y);
// All four edges included.
int PtOnGLRect(const RECT* r, int32_t x, int32_t y);
