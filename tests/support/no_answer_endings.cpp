/*
 * Makes a received chat line end a wait: EndOnChat stores the ending and the seat, and the hook
 * BringPending ignores its own arguments and uses those.
 */
#include "support/no_answer_endings.h"

#include <cstdint>

#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "platform/messages.h"

namespace {

// Not owned: the ending given to EndOnChat must live as long as the hook may run.
const NoAnswerEnding* pending = nullptr;
int pendingOther = 0;

void BringPending(int, int, int, intptr_t, int, int, int) {
  if (pending != nullptr) pending->bring(pendingOther);
}

}  // namespace

const NoAnswerEnding kNoAnswerEndings[4] = {
    {"the other seat loses its controller",
     [](int other) { player[other].controller = CONTROLLER_EMPTY; }},
    {"the game ends", [](int) { gameOver = 1; }},
    {"the network game ends", [](int) { netGameStarted = 0; }},
    {"the player quits", [](int) { plat::PostQuitMessage(0); }},
};

void EndOnChat(const NoAnswerEnding& ending, int other) {
  pending = &ending;
  pendingOther = other;
  executorHooks.logAIChat = BringPending;
}
