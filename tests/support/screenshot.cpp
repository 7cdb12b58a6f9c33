/*
 * Decodes PNG files through libpng's simplified interface into packed colour words, and compares
 * such words channel by channel.
 */
#include "support/screenshot.h"

#include <png.h>

#include <cstdlib>

namespace screenshot {

bool ReadPng(const std::string& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(static_cast<size_t>(out->width) * out->height);
  // The bytes come as red, green, blue: 255, 128, 0 becomes 0xFF8000.
  for (size_t i = 0; i < out->rgb.size(); ++i)
    out->rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  return true;
}

// The tolerance itself still passes: 0x102030 and 0x142030 differ by 4 in red, so 4 accepts them
// and 3 does not.
bool Within(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

bool Near(uint32_t a, uint32_t b) { return Within(a, b, 4); }

// Right and bottom are exclusive: left 2 and right 5 test columns 2, 3 and 4.
int CountWithin(const Image& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance) {
  int n = 0;
  for (int y = top; y < bottom && y < shot.height; ++y)
    for (int x = left; x < right && x < shot.width; ++x) n += Within(shot.At(x, y), rgb, tolerance) ? 1 : 0;
  return n;
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace screenshot
