// The game events of the computer seats. On the game master an event logged for a computer seat
// goes to its persona's event hook. The hook's reactions send commands, and a command sent while
// the other machines run a rule phase (combat, logistics, the turn start) would run at different
// points on different machines; so outside the empire-control phase the events wait in a queue,
// played in order just before the master's computer turns.
#pragma once
#include <cstdint>

#include "engine/state/ai_records.h"

// Events that can wait between two empire-control phases. A full queue refuses the newest event
// (it is counted and reported to the debug sink): the reactions are the computer's feelings and
// talk, never a rule, so a lost one changes nothing other machines rely on.
inline constexpr int COMPUTER_EVENT_QUEUE_SIZE = 1024;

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
// Empties the queue and its refusal count (a new game, a loaded game).
void ClearComputerEventQueue();
// Events waiting, and events refused by a full queue since the last clear.
int QueuedComputerEventCount();
int DroppedComputerEventCount();
// Waiting event i in logging order (0 = oldest); a zeroed event for an index out of range.
QueuedComputerEvent QueuedComputerEventAt(int i);
