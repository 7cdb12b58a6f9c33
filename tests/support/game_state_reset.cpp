#include "support/game_state_reset.h"

#include "platform/state_reset.h"
#include "support/state_image.h"

void ResetGameState() { plat::ResetRegisteredState(); }

const StateImage& StartStateImage() {
  static const StateImage image = TakeStateImage();
  return image;
}
