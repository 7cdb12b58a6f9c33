// Puts the input into a resource library as a 'TILE', an 'IMAG' and a 'TILG' (the first bytes
// choose how it is split), loads each through its translator and draws the image into a small
// port, then draws the tiles on 16-bit ports of both formats with their palettes collapsed in
// place and mirrors them, and walks them again: nothing a loaded resource holds may lead a
// lookup or a draw outside it, before or after drawing has rewritten it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/tile_groups.h"
#include "gamelib/gfx/tiles.h"

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A version 1.1 library: types TILE (ids 1 and 2), IMAG (id 1) and TILG (id 1).
std::vector<uint8_t> Library(const std::vector<std::vector<uint8_t>>& parts) {
  const uint32_t types[3] = {TILE_TYPE_CODE, IMAG_TYPE_CODE, TILG_TYPE_CODE};
  const uint32_t counts[3] = {2, 1, 1};
  std::vector<uint8_t> b;
  Put32(b, KVLibCode('K', 'V', 'L', 'B'));
  Put32(b, KVLibCode('P', 'C', ' ', ' '));
  Put32(b, 0x10001);
  Put32(b, 3);
  const uint32_t blocks = 3 * 8 + 4 * 28;
  Put32(b, blocks);
  uint32_t at = 20 + 3 * 8;
  for (int t = 0; t < 3; ++t) {
    Put32(b, types[t]);
    Put32(b, at);
    at += 8 + 28 * counts[t];
  }
  uint32_t data = 20 + 3 * 8 + blocks;
  size_t part = 0;
  for (int t = 0; t < 3; ++t) {
    Put32(b, counts[t]);
    Put32(b, 0);
    for (uint32_t e = 0; e < counts[t]; ++e, ++part) {
      Put32(b, e + 1);
      for (int k = 0; k < 16; ++k) b.push_back(k == 0 ? static_cast<uint8_t>('a' + part) : 0);
      Put32(b, data);
      Put32(b, static_cast<uint32_t>(parts[part].size()));
      data += static_cast<uint32_t>(parts[part].size());
    }
  }
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Every way drawing rewrites a tile in place (pixel formats, palette 0 collapsed, mirroring),
// each followed by walks over what was rewritten.
void RewriteAndWalk(MPHandle h, Offport* wide) {
  auto* tile = static_cast<TileHdr*>(LockMPHandle(h, 1));
  if (tile == nullptr) return;
  for (int32_t format : {PIXFORMAT_565, PIXFORMAT_555}) {
    wide->pixFormat = format;
    ActivateOffport(wide);
    SetDClip(&wide->clipRect);
    const int32_t previous = InitKVBlitter(16 << 16 | TileDepth(tile));
    TileDrawEx(tile, 16, 12, 0, 0);
    TileDrawEx(tile, 2, 3, 5, 0);
    InitKVBlitter(previous);
  }
  FlipTileHoriz(tile, 1);
  MirrorTile(tile);
  for (int32_t i = 0; i < TilePaletteCount(tile) && i < 4; ++i) DeallocMPHandle(GetTILEPaletteHandle(tile, i));
  int32_t value = 0;
  for (int32_t y = 0; y < TileHeight(tile) && y < 8; ++y)
    for (int32_t x = 0; x < TileWidth(tile) && x < 8; ++x) GetTilePixelValue(tile, x, y, &value);
  LockMPHandle(h, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  // Four pieces: two tiles, the image and the group, cut where the first bytes say.
  size_t cuts[3] = {4 + data[0] * size / 1024, 4 + data[1] * size / 512, 4 + data[2] * size / 300};
  std::vector<std::vector<uint8_t>> parts;
  size_t from = 4;
  for (size_t c : cuts) {
    const size_t to = std::min(std::max(c, from), size);
    parts.emplace_back(data + from, data + to);
    from = to;
  }
  parts.emplace_back(data + from, data + size);

  static char path[64];
  if (path[0] == 0) std::snprintf(path, sizeof(path), "/tmp/fuzz_image_set_%d.cam", static_cast<int>(getpid()));
  const std::vector<uint8_t> lib = Library(parts);
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(lib.data(), 1, lib.size(), f);
    std::fclose(f);
  }
  InitKvLibProcessing(4, 1);
  MPHandle h = AddKvLibDesciptor(path);
  SetOffscreenAllocation(8);
  Offport* port = AllocateOffport2(32, 24, 8);
  Offport* wide = AllocateOffport2(32, 24, 16);
  if (h != nullptr && port != nullptr && wide != nullptr) {
    InitKVBlitter(0x80008);
    ActivateOffport(port);
    SetDClip(&port->clipRect);
    MPHandle single = KvLibMemHandle(GetKvLibDataHandleEx(h, TILE_TYPE_CODE, 1, 0, 0));
    MPHandle group = KvLibMemHandle(GetKvLibDataHandleEx(h, TILG_TYPE_CODE, 1, 0, 0));
    if (TileGroupHeader* g = static_cast<TileGroupHeader*>(LockMPHandle(group, 1))) {
      const int32_t n = g->count;
      LockMPHandle(group, 0);
      for (int32_t i = 0; i < n && i < 8; ++i) LoadTILGTile2(group, i);
      GetTILGPalettePtr(group);
    }
    MPHandle imgH = KvLibMemHandle(GetKvLibDataHandleEx(h, IMAG_TYPE_CODE, 1, 0, 0));
    if (auto* img = static_cast<ImageDef*>(LockMPHandle(imgH, 1))) {
      for (int32_t s = 0; s < ImgSetCount(img) && s < 4; ++s) {
        const uint32_t type = ImgGetSetTypeIndexed(img, s);
        for (int32_t dir = 0; dir < 2; ++dir) {
          ImgDraw(img, type, dir, 0, 16, 12, -1);
          ImgDraw(img, type, dir, 1, 3, 5, 0);
          RECT r;
          ImgGetRect(img, type, dir, 0, &r);
          ImgGetSetInfo(img, type);
        }
      }
      LockMPHandle(imgH, 0);
    }
    RewriteAndWalk(single, wide);
    for (int32_t i = 0; i < 8; ++i) {
      TileGroupHeader* g = static_cast<TileGroupHeader*>(LockMPHandle(group, 1));
      MPHandle t = g != nullptr && i < g->count ? TileGroupEntries(g)[i].handle : nullptr;
      LockMPHandle(group, 0);
      if (t != nullptr) RewriteAndWalk(t, wide);
    }
    ActivateOffport(nullptr);
  }
  DisposeOffport2(wide);
  DisposeOffport2(port);
  ShutdownKvLibProcessing();
  ShutDownKVBlitter();
  return 0;
}
