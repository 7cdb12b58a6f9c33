#include "ai/computer_events.h"

#include <vector>

#include "ai/computer_player.h"
#include "commands/command_layer.h"
#include "engine/game/computer_player_hooks.h"
#include "engine/game/computer_seats.h"
#include "engine/state/globals.h"

int32_t inEmpireControlPhase = 0;
AiEventHandler computerEventSink = nullptr;

namespace {

// The waiting events from `first` on, in the order logged. A turn's rules log at most a few
// hundred of them for the computer seats, but the queue grows rather than lose one.
std::vector<QueuedComputerEvent> eventQueue;
size_t first = 0;

int Waiting() { return static_cast<int>(eventQueue.size() - first); }

// The event log hands computer seats' events here.
[[maybe_unused]] const bool routeInstalled = (computerPlayerHooks.routeEvent = RouteComputerEvent, true);

void Deliver(const QueuedComputerEvent& e) {
  // The seat may have changed hands since the event was logged (a drop-out, a hand-over).
  if (!PlayedByComputer(e.player)) return;
  AiEventHandler handler = computerEventSink;
  if (handler == nullptr) {
    const ENEMY_AI_STATIC* row = ComputerAIRow(player[e.player].controller);
    if (row != nullptr) handler = row->GetEvent;
  }
  if (handler != nullptr) handler(e.player, e.event, e.a, e.b, e.c, e.d, e.culprit, e.other);
}

}  // namespace

void RouteComputerEvent(int playerNum, int event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                        int culprit, int other) {
  if (!IsGameMaster() || !PlayedByComputer(playerNum)) return;
  // The hook takes its values as int: a pointer-sized value reaches it cut to 32 bits, queued or
  // not, and the hook reads none of them as a pointer.
  const QueuedComputerEvent e{playerNum,
                              event,
                              static_cast<int32_t>(a),
                              static_cast<int32_t>(b),
                              static_cast<int32_t>(c),
                              static_cast<int32_t>(d),
                              culprit,
                              other};
  if (inEmpireControlPhase) {
    Deliver(e);
    return;
  }
  // Storage already handed out is reused once everything before it was played.
  if (first != 0 && first == eventQueue.size()) {
    eventQueue.clear();
    first = 0;
  }
  eventQueue.push_back(e);
}

void HandleQueuedComputerEvents() {
  // Only the events waiting now: one that a reaction queues (outside the phase) waits for the
  // next call, so reactions that answer each other cannot keep this loop going. A reaction may
  // add to the queue while it is played, so each event is copied out before it is delivered.
  for (int n = Waiting(); n > 0 && Waiting() > 0; --n) {
    const QueuedComputerEvent e = eventQueue[first];
    ++first;
    Deliver(e);
  }
  if (first == eventQueue.size()) {
    eventQueue.clear();
    first = 0;
  }
}

void ClearComputerEventQueue() {
  eventQueue.clear();
  first = 0;
}

int QueuedComputerEventCount() { return Waiting(); }

QueuedComputerEvent QueuedComputerEventAt(int i) {
  if (i < 0 || i >= Waiting()) return QueuedComputerEvent{};
  return eventQueue[first + static_cast<size_t>(i)];
}
