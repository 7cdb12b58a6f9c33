// A small drawing target for the GDI tests: a top-down DIB section selected into a memory DC,
// 8-bit with a grey ramp for its colour table (index v shows grey v) or 16-bit 5-6-5, whose
// pixels the tests read back as text pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace gdi_canvas {

inline uint16_t To565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct Canvas {
  plat::HDC dc = nullptr;
  plat::HBITMAP bitmap = nullptr;
  plat::HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;
  int w = 0, h = 0, bpp = 0;

  Canvas(int width, int height, int bitsPerPixel) : w(width), h(height), bpp(bitsPerPixel) {
    std::vector<uint8_t> storage(sizeof(plat::BITMAPINFOHEADER) + 256 * sizeof(plat::RGBQUAD));
    auto* info = reinterpret_cast<plat::BITMAPINFO*>(storage.data());
    info->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), w, -h, 1,
                                             static_cast<uint16_t>(bpp), plat::BI_RGB, 0, 0, 0, 0, 0};
    if (bpp == 16) {
      info->bmiHeader.biCompression = plat::BI_BITFIELDS;
      const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(info->bmiColors, masks, sizeof masks);
    } else {
      for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        info->bmiColors[i] = plat::RGBQUAD{v, v, v, 0};
      }
    }
    void* pixels = nullptr;
    bitmap = plat::CreateDIBSection(nullptr, info, plat::DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint8_t*>(pixels);
    dc = plat::CreateCompatibleDC(nullptr);
    old = plat::SelectObject(dc, bitmap);
  }
  ~Canvas() {
    plat::SelectObject(dc, old);
    plat::DeleteDC(dc);
    plat::DeleteObject(bitmap);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Pitch() const { return plat::DibRowBytes(w, bpp); }
  uint32_t At(int x, int y) const {
    const uint8_t* row = bits + y * Pitch();
    if (bpp == 8) return row[x];
    uint16_t p;
    std::memcpy(&p, row + 2 * x, 2);
    return p;
  }
  void Set(int x, int y, uint32_t raw) {
    uint8_t* row = bits + y * Pitch();
    if (bpp == 8) {
      row[x] = static_cast<uint8_t>(raw);
    } else {
      const auto p = static_cast<uint16_t>(raw);
      std::memcpy(row + 2 * x, &p, 2);
    }
  }
  void Fill(uint32_t raw) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, raw);
  }
  // What the canvas stores for grey level v.
  uint32_t Grey(uint8_t v) const { return bpp == 8 ? v : To565(v, v, v); }

  // The pixels as rows of characters: each raw value its legend's character, '?' for others.
  std::vector<std::string> Picture(const std::map<uint32_t, char>& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) {
        const auto it = legend.find(At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The smallest rectangle holding every pixel of a value; empty (0, 0, 0, 0) when none.
  RECT Bounds(uint32_t raw) const {
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y) == raw) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    if (r.right == 0) r = RECT{0, 0, 0, 0};
    return r;
  }
  int Count(uint32_t raw) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == raw;
    return n;
  }
};

inline std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const auto& r : rows) s += r + "\n";
  return s;
}

}  // namespace gdi_canvas
