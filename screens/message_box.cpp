#include "screens/message_box.h"

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"

// Placeholders until the message box is built: no box opens, so every question is answered as
// if cancelled.

int UserMessage(const char* title, const char* text, int style, HELP_MENU* help, int art) {
  if (gameHooks.userMessage) return gameHooks.userMessage(title, text, style, art);
  return 2;
}

namespace {
DIALOG_TYPE dialogBeforeBox = DLG_NONE;
bool boxOpen = false;
}  // namespace

// A headless driver answers polled boxes, so the box counts as the current screen for it.
int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art) {
  if (!gameHooks.checkMessage) return 0;
  if (!boxOpen) dialogBeforeBox = curDialog;
  boxOpen = true;
  curDialog = DLG_MESSAGE;
  return 1;
}

void DrawMessage() {}

int CheckMessage() {
  if (boxOpen && gameHooks.checkMessage) return gameHooks.checkMessage();
  return 0;
}

void CloseMessage() {
  if (!boxOpen) return;
  boxOpen = false;
  curDialog = dialogBeforeBox;
}

void InvalidateMessage() {}

KESTRANE_STATE_RESET(kResetDevices + 2, [] {
  CloseMessage();
});
