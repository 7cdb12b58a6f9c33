#include "screens/event_log.h"

#include <cstring>

// Apart from clearing, the operations below are placeholders until the event log is built:
// nothing is logged.

EVENT_LOG eventLog[EVENT_LOG_SIZE];
int32_t numEvents = 0;

void DoClearEventLog() {
  std::memset(eventLog, 0, sizeof eventLog);
  numEvents = 0;
}

int LogEvent(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return -1;
}

void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {}

int SaveEventText(const char* text, int event, int len) { return -1; }

void TurnStartEventLog() {}

void EndGame() {}
