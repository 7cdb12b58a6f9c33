#include "presentation/sprite_tables.h"

#include "platform/state_reset.h"

// The tables themselves (critters, the frame arrays and lists, the script pool) are written by
// the sprite data tool into the build tree and compiled with these functions.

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

namespace {
void Unload(objcel* cels) {
  for (; cels != nullptr && cels->w != 0; ++cels) cels->pixelData = nullptr;
}
}  // namespace

// The tables' state lives in the generated file: every row and list back as written, unloaded.
KESTRANE_STATE_RESET(kResetState, [] {
  for (int r = 0; r < kNumCritters; ++r) {
    critters[r] = crittersAsBuilt[r];
    Unload(critters[r].baseObjcel);
  }
  for (objcel* list : spriteListsAsBuilt) Unload(list);
  flags_cels = spriteListsAsBuilt[0];
  eventic2_cels = spriteListsAsBuilt[1];
  racePicLarge_cels = spriteListsAsBuilt[2];
  racePicSmall_cels = spriteListsAsBuilt[3];
});
