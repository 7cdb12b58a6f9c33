#include "ai/computer_events.h"

#include "ai/computer_player.h"
#include "commands/command_layer.h"
#include "engine/game/computer_seats.h"
#include "engine/game/debug_aids.h"
#include "engine/state/globals.h"

int32_t inEmpireControlPhase = 0;
AiEventHandler computerEventSink = nullptr;

namespace {

// A ring of waiting events: `waiting` of them from `first` on.
QueuedComputerEvent eventQueue[COMPUTER_EVENT_QUEUE_SIZE];
int first = 0;
int waiting = 0;
int refused = 0;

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
  if (waiting == COMPUTER_EVENT_QUEUE_SIZE) {
    ++refused;
    DebugMessageF("Computer event %d for player %d dropped: the event queue is full.", event,
                  playerNum);
    return;
  }
  eventQueue[(first + waiting) % COMPUTER_EVENT_QUEUE_SIZE] = e;
  ++waiting;
}

void HandleQueuedComputerEvents() {
  // Only the events waiting now: one that a reaction queues (outside the phase) waits for the
  // next call, so reactions that answer each other cannot keep this loop going.
  for (int n = waiting; n > 0 && waiting > 0; --n) {
    const QueuedComputerEvent e = eventQueue[first];
    eventQueue[first] = QueuedComputerEvent{};
    first = (first + 1) % COMPUTER_EVENT_QUEUE_SIZE;
    --waiting;
    Deliver(e);
  }
}

void ClearComputerEventQueue() {
  for (QueuedComputerEvent& e : eventQueue) e = QueuedComputerEvent{};
  first = 0;
  waiting = 0;
  refused = 0;
}

int QueuedComputerEventCount() { return waiting; }

int DroppedComputerEventCount() { return refused; }

QueuedComputerEvent QueuedComputerEventAt(int i) {
  if (i < 0 || i >= waiting) return QueuedComputerEvent{};
  return eventQueue[(first + i) % COMPUTER_EVENT_QUEUE_SIZE];
}
