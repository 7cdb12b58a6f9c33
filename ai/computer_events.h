// The game events of the computer seats. On the game master an event logged for a computer seat
// goes to its persona's event hook. The hook's reactions send commands, and a command sent while
// the other machines run a rule phase (combat, logistics, the turn start) would run at different
// points on different machines; so outside the empire-control phase the events wait in a queue,
// played in order just before the master's computer turns.
#pragma once
#include <cstdint>

#include "engine/state/ai_records.h"

// One waiting event: the hook's arguments.
struct QueuedComputerEvent {
  int32_t player;
  int32_t event;
  int32_t a, b, c, d;
  int32_t culprit;
  int32_t other;
};

// 1 while the empire-control phase runs (set and cleared by the phase itself).
extern int32_t inEmpireControlPhase;

// Where the events go instead of the personas' event hooks, when set (tests watch the routing
// through it).
extern AiEventHandler computerEventSink;

// Step 1 of logging an event for seat player, when player is not the local human: on the master,
// a computer seat's event is handed to its persona's event hook, during the empire-control phase
// at once, otherwise through the queue. Nothing on other machines or for other seats.
void RouteComputerEvent(int player, int event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                        int culprit, int other);
// Plays the waiting events to their seats' hooks in the order they were logged and empties the
// queue. An event whose seat is no longer a computer seat is dropped.
void HandleQueuedComputerEvents();
// Empties the queue (a new game, a loaded game).
void ClearComputerEventQueue();
// Events waiting. The queue grows as far as a turn's rules need: no event is refused.
int QueuedComputerEventCount();
// Waiting event i in logging order (0 = oldest); a zeroed event for an index out of range.
QueuedComputerEvent QueuedComputerEventAt(int i);
