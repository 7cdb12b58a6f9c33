// Shared by the tile, image-set, cursor and picture tests: the null display at a chosen format,
// ports in plain memory, a started library manager with libraries written by the asset tool's
// writers, and tiles built by those writers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/resource_library.h"
#include "gfx_display_fixture.h"
#include "tools/art_writers.h"
#include "tools/resource_library_writer.h"

using Bytes = std::vector<uint8_t>;

// A resource name: the prefix and the number.
inline std::string ResName(const char* prefix, uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%s%u", prefix, n);
  return buf;
}


class ArtTest : public GfxDisplayTest {
 protected:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
  }
  void TearDown() override {
    for (Offport* p : ports_) DisposeOffport2(p);
    ShutdownKvLibProcessing();
    GfxDisplayTest::TearDown();
  }

  // The display at the depth, new ports in plain memory.
  void StartInMemory(int depth, bool rgb555 = false) {
    Start(depth, rgb555);
    SetOffscreenAllocation(8);
  }

  // The display at the depth, and a cleared port of plain memory made active with its clip.
  Offport* StartWithPort(int depth, bool rgb555 = false, int w = 64, int h = 48) {
    StartInMemory(depth == 8 ? 8 : 16, rgb555);
    Offport* port = AllocateOffport2(w, h, depth);
    EXPECT_NE(port, nullptr);
    if (port == nullptr) return nullptr;
    ports_.push_back(port);
    std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * h);
    ActivateOffport(port);
    SetDClip(&port->clipRect);
    InitKVBlitter(port->depth << 16 | port->depth);
    return port;
  }

  static uint32_t Pixel(const Offport* port, int x, int y) {
    const uint8_t* p = port->base + static_cast<size_t>(y) * port->rowBytes + static_cast<size_t>(x) * (port->depth / 8);
    if (port->depth == 8) return *p;
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }

  MPHandle OpenLibrary(const LibraryContents& contents) {
    const std::string path = folder_ / (ResName("art", static_cast<uint32_t>(libraries_++)) + ".cam");
    EXPECT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    MPHandle lib = AddKvLibDesciptor(path.c_str());
    EXPECT_NE(lib, nullptr);
    return lib;
  }

  TempFolder folder_;
  std::vector<Offport*> ports_;
  int libraries_ = 0;
};

// An 8-bit tile of w x h whose pixel (x, y) is first + y * w + x (mod 256), or `fill` throughout.
inline Bytes IndexTile(int w, int h, int16_t type, int first = 1, std::vector<std::vector<PaletteColor>> palettes = {},
                       int16_t xo = 0, int16_t yo = 0) {
  TileImage image;
  image.width = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i) image.pixels.push_back(static_cast<uint16_t>((first + i) % 256));
  TileSpec spec;
  spec.type = type;
  spec.xorigin = xo;
  spec.yorigin = yo;
  spec.palettes = std::move(palettes);
  Bytes out;
  EXPECT_TRUE(BuildTile(image, spec, &out));
  return out;
}

// 256 distinct colours: entry i = (i, 255 - i, i / 2).
inline std::vector<PaletteColor> RampPalette(int count = 256) {
  std::vector<PaletteColor> p;
  for (int i = 0; i < count; ++i)
    p.push_back(PaletteColor{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0});
  return p;
}

// A cursor library: 'IMAG' 1 holding one set of the type with one list animated every 100 ms,
// frame f being 'TILE' 200 + f made of tiles[f].
inline LibraryContents CursorLibraryOf(uint32_t setType, const std::vector<Bytes>& tiles) {
  ImageFrameListSpec fl;
  fl.parts = 1;
  fl.frames = static_cast<uint16_t>(tiles.size());
  LibraryType tileType{TILE_TYPE_CODE, 0, {}};
  for (size_t f = 0; f < tiles.size(); ++f) {
    const auto id = static_cast<uint32_t>(200 + f);
    fl.frameList.push_back(ImageFrameSpec{0, 0, id});
    tileType.resources.push_back({id, ResName("c", static_cast<uint32_t>(f)), tiles[f]});
  }
  ImageSetSpec set;
  set.setType = setType;
  set.animBaseRate = 100;
  set.lists.push_back(fl);
  ImageSpec spec;
  spec.sets.push_back(set);
  Bytes image;
  EXPECT_TRUE(BuildImage(spec, 2, &image));
  return LibraryContents{{{IMAG_TYPE_CODE, 0, {{1, "cursor", image}}}, tileType}};
}

inline TileHdr* AsTile(Bytes& b) { return reinterpret_cast<TileHdr*>(b.data()); }
