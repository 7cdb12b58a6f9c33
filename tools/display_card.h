// The test card that display_check shows, and the colour each of its pixels should have on the
// screen, so that a screenshot can be checked against it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi.h"

// The card's pixels for a 640 by 480 DIB of `depth` bits (8, or 16 in 5-6-5), top-down, with
// rows of DibRowBytes; at 8 bits also its 256 colours.
std::vector<uint8_t> DisplayCardPixels(int depth);
void DisplayCardColours(plat::RGBQUAD colours[256]);
// The 0xRRGGBB the screen shows at card pixel (x, y).
uint32_t DisplayCardRGB(int x, int y, int depth);
