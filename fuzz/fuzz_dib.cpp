// Treats the input as a program bitmap resource: the checks must accept it only when its
// colour table and rows lie inside it, and a bitmap made from an accepted resource must be
// whole (its rows read back at its size) while a refused one makes nothing and leaves DIBits.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "platform/backend.h"
#include "platform/gdi.h"
#include "presentation/dialog_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = [] {
    plat::DisplayConfig config;
    config.depth = 16;
    config.windowed = true;
    config.virtualClock = true;
    return plat::OpenBackend("null", config);
  }();
  if (!opened) return 0;

  DIBResource parts;
  const int sound = ParseDIBResource(data, size, &parts);
  if (sound) {
    const plat::BITMAPINFOHEADER& h = parts.header;
    Check(h.biWidth > 0 && h.biWidth <= 4096 && h.biHeight != 0 && h.biHeight >= -4096 && h.biHeight <= 4096);
    Check(h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8);
    Check(parts.bits >= data + 40 && parts.bits <= data + size);
    Check(parts.bitsBytes <= static_cast<size_t>(data + size - parts.bits));
    const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    Check(parts.bitsBytes == static_cast<size_t>(plat::DibRowBytes(h.biWidth, h.biBitCount)) * static_cast<size_t>(rows));
  }

  const uint8_t* before = DIBits;
  plat::HDC dc = plat::GetDC(0);
  plat::HBITMAP bitmap = LoadDIBFromBytes(dc, data, size);
  Check((bitmap != nullptr) == (sound != 0));
  if (bitmap == nullptr) {
    Check(DIBits == before);
  } else {
    Check(DIBits == parts.bits);
    struct {
      plat::BITMAPINFOHEADER header;
      plat::RGBQUAD colors[256];
    } info = {};
    info.header.biSize = 40;
    Check(plat::GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS) != 0);
    Check(info.header.biWidth == parts.header.biWidth);
    const int rows = parts.header.biHeight < 0 ? -parts.header.biHeight : parts.header.biHeight;
    info.header.biBitCount = 32;
    info.header.biCompression = plat::BI_RGB;
    info.header.biHeight = -rows;
    std::vector<uint32_t> pixels(static_cast<size_t>(info.header.biWidth) * static_cast<size_t>(rows));
    Check(plat::GetDIBits(dc, bitmap, 0, static_cast<uint32_t>(rows), pixels.data(),
                          reinterpret_cast<plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS) == rows);
    plat::DeleteObject(bitmap);
  }
  plat::ReleaseDC(0, dc);
  return 0;
}
