#include "screens/event_log.h"

#include <cstring>

#include "engine/game/headless_hooks.h"

// Apart from clearing, the operations below are placeholders until the event log is built:
// nothing is logged.

EVENT_LOG eventLog[EVENT_LOG_SIZE];
int32_t numEvents = 0;

void DoClearEventLog() {
  std::memset(eventLog, 0, sizeof eventLog);
  numEvents = 0;
}

int LogEvent(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  if (gameHooks.logEvent) gameHooks.logEvent(player, event, a, b, c, d, 0, 0);
  return -1;
}

void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {
  if (gameHooks.logEvent) gameHooks.logEvent(player, event, a, b, c, d, culprit, other);
}

int SaveEventText(const char* text, int event, int len) { return -1; }

void TurnStartEventLog() {}

void EndGame() {}
