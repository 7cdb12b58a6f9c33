// Filled rectangles, frames, colour effects over rectangles and one-pixel lines, drawn into the
// active port inside the draw clip. Rectangles are left, top inclusive and right, bottom
// exclusive. A colour with bit 31 set is an RGB colour 0x80RRGGBB turned into the port's pixel
// value; otherwise it is a pixel value.
#pragma once

#include <cstdint>

void DRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color);
// The one-pixel frame inside the rectangle.
void DFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color);
// By the port's depth and the effect: 0 fills with value1 (8 and 16 bits); on 16 bits 1 darkens
// by level value1 (0-7), 2 lightens by level value1 (0-7), 3 blends toward the pixel value2
// through percentage table value1 (0-8, 10 % to 90 %). Anything else, or a level or table out of
// range, draws nothing.
void DEffectRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value1, uint32_t value2,
                 int32_t effect);
// Both end points included.
void DLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// The same line, each run drawn with DEffectRect.
void DEffectLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value1, uint32_t value2, int32_t effect);
