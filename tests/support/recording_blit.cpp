/*
 * Diverts sprite blits to a static procedure, which finds the live recorder through one file-level
 * pointer; the destructor puts back the procedure that SetSpriteBlit handed over.
 */
#include "support/recording_blit.h"

#include "presentation/game_drawing.h"
#include "presentation/sprite_tables.h"

namespace {
RecordingBlit* current = nullptr;
}  // namespace

RecordingBlit::RecordingBlit(bool drawThrough) : drawThrough_(drawThrough) {
  current = this;
  previous_ = SetSpriteBlit(&RecordingBlit::Record);
}

RecordingBlit::~RecordingBlit() {
  SetSpriteBlit(previous_);
  current = nullptr;
}

int RecordingBlit::Record(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid) {
  if (current == nullptr) return 0;
  current->draws_.push_back(Draw{pixels, x, y, w, h, rowBytes, solid});
  return current->drawThrough_ ? ClipBlit(pixels, x, y, w, h, rowBytes, solid) : 1;
}

// Frames are matched by pixel address, not by content, and the lowest matching frame wins.
int RecordingBlit::FrameOf(const Draw& draw, int row) {
  const int n = CritterFrameCount(row);
  for (int f = 0; f < n; ++f) {
    if (critters[row].baseObjcel[f].pixelData == draw.pixels) return f;
  }
  return -1;
}
