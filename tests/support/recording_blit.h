// Records the sprites' blits: while a RecordingBlit lives, DrawSprite's blits are kept (and, when
// asked, still drawn through ClipBlit), so a test can see which frame went where and in what
// order without a display.
#pragma once
#include <cstdint>
#include <vector>

#include "presentation/sprite_animation.h"

class RecordingBlit {
 public:
  struct Draw {
    const uint8_t* pixels;
    int x;
    int y;
    int w;
    int h;
    int rowBytes;
    int solid;
  };

  // Installs itself as the sprite blit (one recorder at a time); drawThrough also draws each
  // blit with ClipBlit.
  explicit RecordingBlit(bool drawThrough = false);
  ~RecordingBlit();
  RecordingBlit(const RecordingBlit&) = delete;
  RecordingBlit& operator=(const RecordingBlit&) = delete;

  const std::vector<Draw>& draws() const { return draws_; }
  void Clear() { draws_.clear(); }

  // The frame of sprite type `row` whose pixels a draw showed, else -1.
  static int FrameOf(const Draw& draw, int row);

 private:
  static int Record(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid);

  std::vector<Draw> draws_;
  bool drawThrough_;
  SpriteBlitProc previous_;
};
