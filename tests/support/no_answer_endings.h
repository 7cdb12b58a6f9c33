// The ways a wait for another seat's answer must end without one, each brought about by a
// command received during the wait: the other seat loses its controller, the game ends, the
// network game ends, or the player quits. For the tests of the computer players' offers.
#pragma once

struct NoAnswerEnding {
  const char* name;
  void (*bring)(int other);  // makes the ending come true; other is the seat being asked
};

extern const NoAnswerEnding kNoAnswerEndings[4];

// Installs executorHooks.logAIChat so that every chat line received from now on brings ending
// about for seat other. ResetExecutorHooks takes it away.
void EndOnChat(const NoAnswerEnding& ending, int other);
