#include "engine/world/build_cancel.h"

#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "screens/screens_services.h"

namespace {

// CheckBuildWorld's answer for the screen's cancel item.
constexpr int kBuildWorldCancel = 5;

}  // namespace

int EarlyExit() {
  CheckMessages();
  if (CheckBuildWorld() == kBuildWorldCancel) gameOver = 1;
  return gameOver ? 1 : 0;
}
