#include "ai/ai_chat.h"

#include "ai/ai_services.h"

void ClearAIChat() {}

void ResetAIChats() {}

void SkirineenContact(int force) {}

void DefaultChatHandlers(int ai, int from, int category, int index) {}

void DefaultCustomHandlers(int ai, int from, char* text) {}

void AIEventHandler(int me, int event, int a, int b, int c, int d, int culprit, int other) {}

void CheckBrags(int p, int chance) {}
