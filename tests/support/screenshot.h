// Screenshots read back from PNG files, and what the tests under a virtual X server compare them
// with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace screenshot {

// An RGB picture, one 0xRRGGBB word a pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Reads a PNG file; false when it cannot.
bool ReadPng(const std::string& path, Image* out);

// Two colours within `tolerance` of each other in every channel.
bool Within(uint32_t a, uint32_t b, int tolerance);
// Two colours within 4 of each other in every channel.
bool Near(uint32_t a, uint32_t b);
// Pixels of the rectangle, cut to the picture, within `tolerance` of rgb in every channel.
int CountWithin(const Image& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance);

// A program is on the PATH.
bool Have(const char* tool);

}  // namespace screenshot
