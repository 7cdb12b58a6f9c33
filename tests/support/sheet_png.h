// Contact sheets of the sprite data set written as PNG files for looking at the pictures: the
// colours of the game's fixed palette (transparent shown as slate, anything else as the dark
// gutter), and pictures written as RGB or as indexed in those colours. Needs zlib.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/world/world_generation.h"

namespace sheet_png {

inline uint32_t SheetRgb(int index) {
  if (index >= FIXED_PALETTE_LOW_FIRST && index < FIXED_PALETTE_LOW_FIRST + FIXED_PALETTE_LOW_SIZE) {
    const auto& q = fixedPalLow[static_cast<size_t>(index - FIXED_PALETTE_LOW_FIRST)];
    return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
  }
  if (index >= FIXED_PALETTE_FIRST && index < FIXED_PALETTE_FIRST + FIXED_PALETTE_SIZE) {
    const auto& q = fixedPal[static_cast<size_t>(index - FIXED_PALETTE_FIRST)];
    return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
  }
  return index == 0 ? 0x5A6E82u : 0x202020u;  // transparent shows as slate, the gutters dark
}

inline void PutChunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<uint8_t>(n >> s));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png->insert(png->end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<uint8_t>(crc >> s));
}

// A PNG of colour type 2 (RGB) or 3 (indexed, with the palette given) from its filtered rows
// (each row led by filter byte 0), compressed at the level.
inline bool WritePngFile(const std::string& path, int w, int h, uint8_t colourType, const std::vector<uint8_t>& plte,
                         const std::vector<uint8_t>& raw, int level) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
  PutChunk(&png, "IHDR", ihdr);
  if (!plte.empty()) PutChunk(&png, "PLTE", plte);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) return false;
  packed.resize(size);
  PutChunk(&png, "IDAT", packed);
  PutChunk(&png, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return out.good();
}

// An RGB picture (0xRRGGBB a pixel) written as a PNG.
inline bool WriteRgbPng(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      raw.insert(raw.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  }
  return WritePngFile(path, w, h, 2, {}, raw, 1);
}

// An indexed picture written as a paletted PNG in the sheet colours.
inline bool WriteIndexedPng(const std::string& path, int w, int h, const std::vector<uint8_t>& px) {
  std::vector<uint8_t> plte;
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = SheetRgb(i);
    plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  }
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), px.begin() + static_cast<ptrdiff_t>(y) * w, px.begin() + static_cast<ptrdiff_t>(y + 1) * w);
  }
  return WritePngFile(path, w, h, 3, plte, raw, 9);
}

}  // namespace sheet_png
