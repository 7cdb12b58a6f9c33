#include "ai/ai_chat.h"

#include "ai/ai_services.h"

AI_CHAT aiChatBuf[AI_CHAT_SLOTS];
int32_t aiChatHead = 0;
int32_t aiChatTail = 0;
int32_t inPlayChat = 0;
int32_t chatCount[NUM_SEATS][NUM_SEATS];
int32_t whoLastWinner = -1;
int32_t nextContact = 6;

const FILM_LIST MESSAGE_RANGE[TOTAL_CHAT_CATEGORIES][CHAT_RACES] = {};
const FILM_LIST SK_MESSAGE_RANGE[SK_MESSAGE_LISTS] = {};
const FILM_LIST NA_MESSAGE_RANGE[NA_MESSAGE_LISTS] = {};
const uint16_t aiSpecialText[CHAT_RACES][TOTAL_AI_EVENTS][3] = {};
const ResponseTable insultResponseChance = {};
const ResponseTable threatResponseChance = {};
const ResponseTable bragResponseChance = {};
const ResponseTable complainResponseChance = {};
const ResponseTable praiseResponseChance = {};

namespace {
int NoDrag() { return 0; }
int NoVideo() { return 0; }
}  // namespace

ChatPlayHooks DefaultChatPlayHooks() { return {NoDrag, NoVideo}; }
ChatPlayHooks chatPlayHooks = {NoDrag, NoVideo};

const char* SpecialEventText(int) { return nullptr; }

void QueueAIChat(int, int, int, intptr_t, int, int, int) {}
void DoAIChats() {}
void PlayAIChat() {}
void ClearAIChat() {}
void ResetAIChats() {}
void SkirineenContact(int) {}

const char* PickMessageVideo(int, int, int) { return nullptr; }
int GetStandardVideo(int, int) { return 0; }
const char* const* GetMessageTable(int, int) { return nullptr; }
int GetMessageTableSize(int, int) { return 0; }

void _StandardChat(int, int, int, int) {}
void _CustomChat(int, int, const char*) {}
void _AISpecialEvent(int, int, int, int, int) {}

int PickResponse(int, int, const ResponseTable&) { return MSG_PRAISE; }
void AIEventHandler(int, int, int, int, int, int, int, int) {}
void DefaultChatHandlers(int, int, int, int) {}
void DefaultCustomHandlers(int, int, char*) {}
void CheckBrags(int, int) {}
void SendQuickChat(int) {}
