/*
 * Computes a 640 by 480 test card in two forms: the DIB pixels to draw and the RGB expected back
 * from the screen. Both forms go through the same functions, CellIndex and Colour at 8 bits and
 * Card565 otherwise, so a change to the card moves both together. A depth other than 8 is taken as
 * 5-6-5.
 */
#include "tools/display_card.h"

#include <cstring>

namespace {

// 16 by 16 cells of 40 by 30 pixels; cell i has colour i.
int CellIndex(int x, int y) { return (x / 40) + 16 * (y / 30); }

uint16_t Card565(int x, int y) {
  // Multiplying before dividing lets the ramps reach full scale: x = 639 gives red 31, and y = 479
  // gives green 63.
  const uint32_t r = static_cast<uint32_t>(x * 31 / 639);
  const uint32_t g = static_cast<uint32_t>(y * 63 / 479);
  const uint32_t b = ((x / 32 + y / 32) & 1) ? 31u : static_cast<uint32_t>((x + y) % 32);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

plat::RGBQUAD Colour(int i) {
  const auto r = static_cast<uint8_t>((i % 16) * 17);
  const auto g = static_cast<uint8_t>((i / 16) * 17);
  const auto b = static_cast<uint8_t>(((i % 16 + i / 16) & 1) ? 255 : 40);
  return plat::RGBQUAD{b, g, r, 0};
}

}  // namespace

std::vector<uint8_t> DisplayCardPixels(int depth) {
  const int pitch = plat::DibRowBytes(640, depth);
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (depth == 8) {
        out[static_cast<size_t>(y) * pitch + x] = static_cast<uint8_t>(CellIndex(x, y));
      } else {
        const uint16_t p = Card565(x, y);
        std::memcpy(&out[static_cast<size_t>(y) * pitch + 2 * x], &p, 2);
      }
    }
  return out;
}

void DisplayCardColours(plat::RGBQUAD colours[256]) {
  for (int i = 0; i < 256; ++i) colours[i] = Colour(i);
}

uint32_t DisplayCardRGB(int x, int y, int depth) {
  if (depth == 8) {
    const plat::RGBQUAD c = Colour(CellIndex(x, y));
    return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
  }
  const uint16_t p = Card565(x, y);
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  // The top bits are repeated in the low ones so that full scale stays full: blue 31 becomes 248 |
  // 7 = 255.
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}
