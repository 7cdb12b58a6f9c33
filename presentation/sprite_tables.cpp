#include "presentation/sprite_tables.h"

#include "platform/state_reset.h"

CRITTER critters[kNumCritters] = {};

namespace {
// The flag list holds only its end mark until flag pictures exist.
objcel noFlags[1] = {};
}  // namespace

objcel* flags_cels = noFlags;

void SetCritterFrames(int row, objcel* frames) {
  if (row < 0 || row >= kNumCritters) return;
  critters[row].baseObjcel = frames;
}

int CritterFrameCount(int row) {
  if (row < 0 || row >= kNumCritters) return 0;
  const objcel* cels = critters[row].baseObjcel;
  if (cels == nullptr) return 0;
  int n = 0;
  while (cels[n].w != 0) ++n;
  return n;
}

const objcel* CritterFrame(int row, int frame) {
  if (frame < 0 || frame >= CritterFrameCount(row)) return nullptr;
  const objcel* cel = &critters[row].baseObjcel[frame];
  if (cel->pixelData == nullptr || cel->w <= 0 || cel->h <= 0) return nullptr;
  return cel;
}

void TranslateSprite(objcel* cel) {
  if (cel == nullptr || cel->pixelData == nullptr || cel->w <= 0 || cel->h <= 0) return;
  const int n = cel->w * cel->h;
  for (int i = 0; i < n; ++i) {
    uint8_t& b = cel->pixelData[i];
    if (b == 0) {
      b = 255;
    } else if (b == 255) {
      b = 192;
    }
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  for (CRITTER& c : critters) c = CRITTER{};
  noFlags[0] = objcel{};
  flags_cels = noFlags;
});
