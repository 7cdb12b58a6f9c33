#include "screens/message_box.h"

// Placeholders until the message box is built: no box opens, so every question is answered as
// if cancelled.

int UserMessage(const char* title, const char* text, int style, HELP_MENU* help, int art) {
  return 2;
}

int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art) {
  return 0;
}

void DrawMessage() {}

int CheckMessage() { return 0; }

void CloseMessage() {}

void InvalidateMessage() {}
