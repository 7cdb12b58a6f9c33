#include "screens/event_log.h"

#include <cstring>

#include "engine/game/computer_player_hooks.h"
#include "engine/game/computer_seats.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "platform/state_reset.h"

// The store (entries and their text pool) is complete; logging, eviction and the films come with
// the event log itself: LogEvent and LogEventEx reach the event hook and route other seats' events
// to the computer players for now.

EVENT_LOG eventLog[EVENT_LOG_SIZE];
int32_t numEvents = 0;

namespace {

// Texts back to back in the order logged, each with its NUL; an entry's text reference is its
// offset here + 1. Bytes from eventTextUsed on are zero.
char eventBuffer[EVENT_BUFFER_SIZE];
int eventTextUsed = 0;

}  // namespace

void DoClearEventLog() {
  std::memset(eventLog, 0, sizeof eventLog);
  numEvents = 0;
  std::memset(eventBuffer, 0, sizeof eventBuffer);
  eventTextUsed = 0;
}

int SaveEventText(const char* text, int event, int len) {
  if (text == nullptr || len < 0) return -1;
  if (numEvents < 0 || numEvents >= EVENT_LOG_SIZE) return -1;
  // The caller's length is trusted only as far as its text goes.
  const int n = static_cast<int>(strnlen(text, static_cast<size_t>(len)));
  // The text and its NUL must leave at least one byte of the store free.
  if (eventTextUsed + n + 1 > EVENT_BUFFER_SIZE - 1) {
    DebugMessage("Not enough memory to log event.");
    return -1;
  }
  const int offset = eventTextUsed;
  std::memcpy(eventBuffer + offset, text, static_cast<size_t>(n));
  eventBuffer[offset + n] = 0;
  eventTextUsed += n + 1;
  const int index = numEvents;
  eventLog[index] = EVENT_LOG{};
  eventLog[index].type = event;
  eventLog[index].text = static_cast<uint32_t>(offset + 1);
  ++numEvents;
  return index;
}

const char* GetEventText(int index) {
  if (index < 0 || index >= numEvents || index >= EVENT_LOG_SIZE) return "";
  const uint32_t ref = eventLog[index].text;
  if (ref == 0 || ref > static_cast<uint32_t>(eventTextUsed)) return "";
  return eventBuffer + (ref - 1);
}

int EventTextBytesUsed() { return eventTextUsed; }

namespace {

// What both entry points share. The log belongs to the human at this machine; every other seat's
// event (a local seat that a computer plays included) goes to the computer players, which act on
// it on the master only.
int LogEventFor(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {
  if (gameHooks.logEvent) gameHooks.logEvent(player, event, a, b, c, d, culprit, other);
  if (!IsLocalHuman(player)) {
    if (computerPlayerHooks.routeEvent) {
      computerPlayerHooks.routeEvent(player, event, a, b, c, d, culprit, other);
    }
    return -1;
  }
  return -1;
}

}  // namespace

int LogEvent(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return LogEventFor(player, event, a, b, c, d, 0, 0);
}

void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {
  LogEventFor(player, event, a, b, c, d, culprit, other);
}

void TurnStartEventLog() {}

void EndGame() {}

KESTRANE_STATE_RESET(kResetRecords, [] {
  DoClearEventLog();
});
