// The scroll bar (item type 9): two arrow buttons, a track and a thumb over an integer value in a
// range; vertical or horizontal (style 0x40), drawn plainly or from 'IMAG' art, in slider form
// (style 0x20000000) with the track filled up to the thumb. It follows a linked list box and
// scrolls it.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

int32_t SetSMenuScrollbarInfo(SMenu* menu, SMenuItem* item, const SMScrollBarInfo* info);
int32_t GetSMenuScrollbarInfo(SMenu* menu, SMenuItem* item, SMScrollBarInfo* info);
// Non-zero when the part's rectangle (port coordinates) is not empty.
int32_t GetSMenuScrollbarPartRect(SMenu* menu, SMenuItem* item, int32_t partCode, RECT* r);
// (0, 0, thumb width, thumb height).
void GetSMenuScrollbarThumbSize(SMenu* menu, SMenuItem* item, RECT* r);
int32_t GetSMenuScrollbarPart(SMenu* menu, SMenuItem* item, int32_t x, int32_t y);
// The slop area: the track widened by 20 pixels at both ends along the bar.
int32_t IsXYInSBRect(SMenu* menu, SMenuItem* item, int32_t x, int32_t y);
int32_t SetSBThumbRectToXY(SMenu* menu, SMenuItem* item, int32_t x, int32_t y);
void SBValueToThumbRect(SMenu* menu, SMenuItem* item, int32_t invalidate);
int32_t SBThumbRectToValue(SMenu* menu, SMenuItem* item);
void TrackSBThumb(SMenu* menu, SMenuItem* item, int32_t x, int32_t y);
int32_t DefaultScrollBarEventProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t SendSMenuScrollbarHitMessage(SMenuItem* item, int32_t partCode, int32_t button);
// A press, or a held press (button bit 0x20), on the bar.
void SMenuScrollbarHit(SMenu* menu, SMenuItem* item, const SMPressInfo* press);
void SMenuScrollbarRelease(SMenu* menu, SMenuItem* item, int32_t partCode);
void SMenuScrollbarTrack(SMenu* menu, SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                         int32_t yOffset);
int32_t DefaultSMenuDrawScrollBar(SMenu* menu, SMenuItem* item);
// dir 0 up, 1 left, 2 down, 3 right.
void DrawSMenuPlainArrow(SMenu* menu, SMenuItem* item, int32_t dir, int32_t state, const RECT* r);
int32_t DefaultSMenuScrollbarUpdateLink(SMenuItem* item, int32_t init);
