#include "ai/ai_chat.h"

#include <cstdio>
#include <cstring>

#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/feelings.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/player_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/game/computer_seats.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "screens/event_log.h"

AI_CHAT aiChatBuf[AI_CHAT_SLOTS];
int32_t aiChatHead = 0;
int32_t aiChatTail = 0;
int32_t inPlayChat = 0;
int32_t chatCount[NUM_SEATS][NUM_SEATS];
int32_t whoLastWinner = -1;
int32_t nextContact = 6;

// Every feeling band gives the same weights.
const ResponseTable insultResponseChance = {
    {100, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 0, 0, 0, 0}};
const ResponseTable threatResponseChance = {
    {0, 100, 0, 0, 0}, {0, 100, 0, 0, 0}, {0, 100, 0, 0, 0}};
const ResponseTable bragResponseChance = {
    {50, 0, 0, 0, 50}, {50, 0, 0, 0, 50}, {50, 0, 0, 0, 50}};
const ResponseTable complainResponseChance = {
    {50, 0, 0, 0, 50}, {50, 0, 0, 0, 50}, {50, 0, 0, 0, 50}};
const ResponseTable praiseResponseChance = {
    {0, 0, 80, 0, 20}, {0, 0, 80, 0, 20}, {0, 0, 80, 0, 20}};

namespace {

int NoDrag() { return 0; }
int NoVideoPlaying() { return 0; }

constexpr ChatPlayHooks kDefaultChatPlayHooks{NoDrag, NoVideoPlaying};

constexpr int kAllSeatsMask = (1 << NUM_SEATS) - 1;
constexpr int kFirstQuickChat = MSG_INSULT;
constexpr int kLastQuickChat = MSG_PRAISE;
// How far a computer seat's feeling moves when it answers with insult, threat, brag, complaint
// and praise.
constexpr int kAnswerFeeling[5] = {-4, -10, 0, 4, 4};
constexpr int kHostileActFeeling = -20;
constexpr int kFriendlyActFeeling = 4;
// Intelligence level from which a seat sees the buildings of a territory.
constexpr int kBragSight = 3;

// The race of a seat as an index into the film and text tables; -1 when it has none.
int SeatRace(int p) {
  if (!IsSeat(p)) return -1;
  const int race = player[p].race;
  return race >= 0 && race < CHAT_RACES ? race : -1;
}

bool IsHumanSeat(int p) { return IsSeat(p) && IsHumanController(player[p].controller); }

// The local seat is shown the films unless a computer plays it.
bool WatchesFilms(int s) { return s == localHumanPlayer && !PlayedByComputer(s); }

bool IsTerritoryNumber(int t) { return t >= 1 && t <= LastTerritoryNumber(); }
bool IsMaterial(int m) { return m >= FOOD && m < TOTAL_MATERIALS; }

// The values an event's text names, as they are checked when the event is queued.
bool SpecialEventValuesValid(int event, int a, int b) {
  switch (event) {
    case AE_WAR:
    case AE_ALLY:
    case AE_MUST_ALLY:
    case AE_BREAK_ALLY: return SeatRace(a) >= 0;
    case AE_PEACE: return true;
    case AE_WANT_RESOURCE: return IsMaterial(a);
    case AE_SUCCESS_DEFEND:
    case AE_LOST_TER:
    case AE_ATTACK_YOU:
    case AE_TAKE_SHRINE: return IsTerritoryNumber(a);
    case AE_SPY_ON_YOU: return IsBuildingType(a) && IsTerritoryNumber(b);
    default: return false;
  }
}

// Whether a chat names a seat with a race as its sender, seats only as recipients, and a
// category, or a special event whose values name what its text needs. Chats from the other
// machines come through here too, so nothing below trusts them further.
bool ChatValuesValid(int from, int toMask, int type, intptr_t d0, int d1, int d2) {
  if (SeatRace(from) < 0 || (toMask & ~kAllSeatsMask) != 0) return false;
  if (type == CHAT_TEXT) return true;
  if (type == CHAT_SPECIAL_EVENT) {
    return d0 >= 0 && d0 < TOTAL_AI_EVENTS && SpecialEventValuesValid(static_cast<int>(d0), d1, d2);
  }
  return type >= 0 && type < TOTAL_CHAT_CATEGORIES;
}

// The film list of race (seven races, the dealers, the narrator) for category; null for none.
const FILM_LIST* FilmList(int race, int category) {
  if (race >= 0 && race < CHAT_RACES) {
    if (category < 0 || category >= TOTAL_CHAT_CATEGORIES) return nullptr;
    return &MESSAGE_RANGE[category][race];
  }
  if (race == SKIRINEEN_FILMS) {
    return category >= 0 && category < SK_MESSAGE_LISTS ? &SK_MESSAGE_RANGE[category] : nullptr;
  }
  if (race == NARRATOR_FILMS) {
    return category >= 0 && category < NA_MESSAGE_LISTS ? &NA_MESSAGE_RANGE[category] : nullptr;
  }
  return nullptr;
}

int Advance(int slot) { return (slot + 1) % AI_CHAT_SLOTS; }

// The answer category ai draws for a quick chat of category; -1 for any other category.
const ResponseTable* ResponseTableOf(int category) {
  switch (category) {
    case MSG_INSULT: return &insultResponseChance;
    case MSG_THREAT: return &threatResponseChance;
    case MSG_BRAG: return &bragResponseChance;
    case MSG_COMPLAIN: return &complainResponseChance;
    case MSG_PRAISE: return &praiseResponseChance;
    default: return nullptr;
  }
}

// me sends culprit a line of category with a film drawn for it.
void SendLine(int me, int culprit, int category) {
  LogAIChat(me, 1 << culprit, category, GetStandardVideo(me, category), 0, 0, 0);
}

// me sends to seat one of two categories, a fair draw between them, with chance 1/2.
void MaybeSendOneOf(int me, int culprit, int first, int second) {
  if (LocalRand() % 2 != 0) return;
  const int category = LocalRand() % 2 == 0 ? first : second;
  SendLine(me, culprit, category);
}

// The reaction to a hostile act of culprit: a war, a call for allies, or a warning.
void ReactToHostileAct(int me, int event, int culprit, int other) {
  AdjustAIFeelings(me, culprit, kHostileActFeeling);
  bool goToWar = false;
  if (!AtWar(me, culprit)) goToWar = atWarWith[me] == 0 || (LocalRand() & 7) == 0;
  if (goToWar) {
    if (!StartWar(me, culprit)) {
      SendLine(me, culprit, MSG_INSULT);
      return;
    }
    for (int s = 0; s < NUM_SEATS; ++s) {
      if (s == culprit || !IsHumanSeat(s) || AtWar(me, s)) continue;
      if (HasPublicPactType(s, culprit, ALLIANCE_VICTORY)) continue;
      LogAIChat(me, 1 << s, CHAT_SPECIAL_EVENT, AE_ALLY, culprit, 0, 0);
    }
    return;
  }
  if (event == E_DEFENDED_TER && IsTerritoryNumber(other)) {
    LogAIChat(me, 1 << culprit, CHAT_SPECIAL_EVENT, AE_SUCCESS_DEFEND, other, 0, 0);
  } else if (event == E_LOST_TER && IsTerritoryNumber(other)) {
    LogAIChat(me, 1 << culprit, CHAT_SPECIAL_EVENT, AE_LOST_TER, other, 0, 0);
  } else {
    SendLine(me, culprit, MSG_THREAT);
  }
}

// One argument of a special text.
struct TextArgument {
  const char* text;  // null: the number
  int number;
};

// The conversions each event's text takes, in order: s a text, d a number.
const char* ArgumentKinds(int event) {
  switch (event) {
    case AE_WAR:
    case AE_SPY_ON_YOU: return "ss";
    case AE_WANT_RESOURCE: return "sd";
    case AE_PEACE:
    case AE_ALLY:
    case AE_MUST_ALLY:
    case AE_SUCCESS_DEFEND:
    case AE_LOST_TER:
    case AE_ATTACK_YOU:
    case AE_BREAK_ALLY:
    case AE_TAKE_SHRINE: return "s";
    default: return nullptr;
  }
}

// Writes format with its %s and %d filled from args into out (at most size - 1 characters, always
// terminated). The format must fit the arguments (SpecialTextFits).
void FillText(const char* format, const TextArgument* args, char* out, int size) {
  int used = 0;
  int next = 0;
  auto put = [&](const char* s) {
    while (*s != '\0' && used < size - 1) out[used++] = *s++;
  };
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      if (used < size - 1) out[used++] = *f;
      continue;
    }
    ++f;
    if (*f == '%') {
      if (used < size - 1) out[used++] = '%';
    } else if (*f == 's') {
      put(args[next++].text);
    } else if (*f == 'd') {
      char number[16];
      std::snprintf(number, sizeof number, "%d", args[next++].number);
      put(number);
    }
  }
  out[used] = '\0';
}

void TerritoryName(int t, char (&name)[TERRITORY_NAME_SIZE + 1]) {
  std::memcpy(name, territory[t].name, TERRITORY_NAME_SIZE);
  name[TERRITORY_NAME_SIZE] = '\0';
}

// Hands a line to computer seat s's chat hook.
void HandToPersona(int s, int from, int category, int index) {
  const AiChatHandlerIndex handler = player[s].ai.GetChat;
  if (AiChatHandler chat = ResolveGetChat(handler)) chat(s, from, category, index);
}

void HandTextToPersona(int s, int from, const char* text) {
  char copy[MAX_SPECIAL_TEXT + 1];
  std::snprintf(copy, sizeof copy, "%s", text);
  const AiCustomHandlerIndex handler = player[s].ai.GetCustom;
  if (AiCustomHandler custom = ResolveGetCustom(handler)) custom(s, from, copy);
}

}  // namespace

ChatPlayHooks chatPlayHooks = kDefaultChatPlayHooks;

ChatPlayHooks DefaultChatPlayHooks() { return kDefaultChatPlayHooks; }

void ClearAIChatState() {
  std::memset(aiChatBuf, 0, sizeof aiChatBuf);
  aiChatHead = 0;
  aiChatTail = 0;
  inPlayChat = 0;
  std::memset(chatCount, 0, sizeof chatCount);
  whoLastWinner = -1;
  nextContact = 6;
  chatPlayHooks = kDefaultChatPlayHooks;
}

int SpecialTextFits(int event, const char* format) {
  const char* kinds = ArgumentKinds(event);
  if (kinds == nullptr || format == nullptr) return 0;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == '%') continue;
    if (*kinds == '\0' || *f != *kinds) return 0;
    ++kinds;
  }
  return *kinds == '\0' ? 1 : 0;
}

// --- the ring --------------------------------------------------------------------------------------

void QueueAIChat(int from, int toMask, int type, intptr_t d0, int d1, int d2, int d3) {
  if (Advance(aiChatTail) == aiChatHead) return;
  if (!ChatValuesValid(from, toMask, type, d0, d1, d2)) return;

  AI_CHAT& entry = aiChatBuf[aiChatTail];
  entry = AI_CHAT{};
  entry.from = from;
  entry.sendTo = toMask;
  entry.type = type;
  entry.data[1] = d1;
  entry.data[2] = d2;
  entry.data[3] = d3;
  if (type == CHAT_TEXT) {
    const char* text = reinterpret_cast<const char*>(d0);
    if (text != nullptr) {
      const size_t n = strnlen(text, MAX_CHAT_TEXT);
      std::memcpy(entry.text, text, n);
      entry.text[n] = '\0';
      entry.data[0] = 1;  // a text is held
    }
  } else {
    entry.data[0] = static_cast<int32_t>(d0);
  }
  // The slot is taken before anything is sent: sending may serve received commands, whose chats
  // go to the slots after it.
  const AI_CHAT queued = entry;
  aiChatTail = Advance(aiChatTail);

  const bool own = IsLocalHuman(from) || (IsGameMaster() && PlayedByComputer(from));
  if (!own) return;
  if (type == CHAT_SPECIAL_EVENT) {
    SendAISpecialEvent(from, toMask, queued.data[0], d1, d2);
  } else if (type == CHAT_TEXT) {
    if (queued.data[0] != 0) SendCustomChat(from, toMask, queued.text);
  } else {
    SendStandardChat(from, toMask, type, queued.data[0]);
  }
}

void DoAIChats() {}

void PlayAIChat() {
  if (inPlayChat != 0 || chatPlayHooks.dragInProgress() || chatPlayHooks.videoPlaying()) return;
  if (aiChatHead == aiChatTail) return;
  inPlayChat = 1;
  // The entry leaves the ring before it plays: the answers it draws are queued meanwhile, and a
  // ring cleared while it plays stays empty.
  const AI_CHAT entry = aiChatBuf[aiChatHead];
  aiChatBuf[aiChatHead] = AI_CHAT{};
  aiChatHead = Advance(aiChatHead);
  if (entry.type == CHAT_TEXT) {
    if (entry.data[0] != 0) _CustomChat(entry.from, entry.sendTo, entry.text);
  } else if (entry.type == CHAT_SPECIAL_EVENT) {
    _AISpecialEvent(entry.from, entry.sendTo, entry.data[0], entry.data[1], entry.data[2]);
  } else {
    _StandardChat(entry.from, entry.sendTo, entry.type, entry.data[0]);
  }
  inPlayChat = 0;
}

int DrainAIChats() {
  // Each sender is answered once a turn, so answers die out; the bound only guards the loop.
  constexpr int kMostLines = 8 * AI_CHAT_SLOTS;
  int played = 0;
  while (played < kMostLines && aiChatHead != aiChatTail) {
    const int head = aiChatHead;
    PlayAIChat();
    if (aiChatHead == head) break;
    ++played;
  }
  return played;
}

void ClearAIChat() {
  std::memset(aiChatBuf, 0, sizeof aiChatBuf);
  aiChatHead = 0;
  aiChatTail = 0;
}

void ResetAIChats() { SkirineenContact(1); }

void SkirineenContact(int force) {
  if (force == 0 && gameTurn < nextContact) return;
  const int later = gameTurn - 2 + LocalRand() % 5;
  nextContact = gameTurn + (later > 20 ? later : 20);
}

// --- films -----------------------------------------------------------------------------------------

const char* PickMessageVideo(int race, int category, int index) {
  const FILM_LIST* list = FilmList(race, category);
  if (list == nullptr || list->count <= 0) return nullptr;
  int i = index == -1 ? LocalRand() % list->count : index % list->count;
  if (i < 0) i += list->count;
  return list->names[i];
}

int GetStandardVideo(int p, int category) {
  const FILM_LIST* list = FilmList(SeatRace(p), category);
  if (list == nullptr || list->count <= 0) return 0;
  return LocalRand() % list->count;
}

const char* const* GetMessageTable(int race, int category) {
  const FILM_LIST* list = FilmList(race, category);
  return list != nullptr ? list->names : nullptr;
}

int GetMessageTableSize(int race, int category) {
  const FILM_LIST* list = FilmList(race, category);
  return list != nullptr ? list->count : 0;
}

// --- playing one entry -------------------------------------------------------------------------------

void _StandardChat(int from, int toMask, int category, int index) {
  const int race = SeatRace(from);
  if (race < 0) return;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s == from || ((toMask >> s) & 1) == 0) continue;
    if (WatchesFilms(s)) {
      RunHeadScreenDialog(PickVideo(race, category, index), nullptr);
    } else if (IsGameMaster() && PlayedByComputer(s)) {
      HandToPersona(s, from, category, index);
    }
  }
}

void _CustomChat(int from, int toMask, const char* text) {
  const int race = SeatRace(from);
  if (race < 0 || text == nullptr) return;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s == from || ((toMask >> s) & 1) == 0) continue;
    if (WatchesFilms(s)) {
      RunHeadScreenDialog(PickVideo(race, MSG_CUSTOM, -1), text);
    } else if (IsGameMaster() && PlayedByComputer(s)) {
      HandTextToPersona(s, from, text);
    }
  }
}

void _AISpecialEvent(int from, int toMask, int event, int a, int b) {
  const int race = SeatRace(from);
  if (race < 0 || event < 0 || event >= TOTAL_AI_EVENTS) return;
  const char* format = SpecialEventText(aiSpecialText[race][event][LocalRand() % 3]);
  if (!SpecialEventValuesValid(event, a, b) || !SpecialTextFits(event, format)) return;

  char territoryName[TERRITORY_NAME_SIZE + 1] = "";
  TextArgument args[2] = {};
  switch (event) {
    case AE_WAR:
      args[0].text = raceNames[race];
      args[1].text = raceNames[SeatRace(a)];
      break;
    case AE_PEACE: args[0].text = raceNames[race]; break;
    case AE_MUST_ALLY:
      // The same leader is named only once in a row.
      if (a == whoLastWinner) return;
      whoLastWinner = a;
      args[0].text = raceNames[SeatRace(a)];
      break;
    case AE_ALLY:
    case AE_BREAK_ALLY: args[0].text = raceNames[SeatRace(a)]; break;
    case AE_WANT_RESOURCE:
      args[0].text = SZ_RESOURCE_NAMES[a];
      args[1].number = b;
      break;
    case AE_SPY_ON_YOU:
      TerritoryName(b, territoryName);
      args[0].text = buildingStats[a].name;
      args[1].text = territoryName;
      break;
    default:  // the events that name a territory
      TerritoryName(a, territoryName);
      args[0].text = territoryName;
      break;
  }
  char text[MAX_SPECIAL_TEXT + 1];
  FillText(format, args, text, sizeof text);
  _CustomChat(from, toMask, text);
}

// --- the persona's hooks -----------------------------------------------------------------------------

int PickResponse(int ai, int from, const ResponseTable& table) {
  int r = LocalRand() % 100;
  const int feeling = IsSeat(ai) && IsSeat(from) ? feelingsTowards[ai][from] : 0;
  const int band = feeling < -10 ? 0 : (feeling <= 10 ? 1 : 2);
  for (int i = 0; i < 4; ++i) {
    r -= table[band][i];
    if (r < 1) return kFirstQuickChat + i;
  }
  return kLastQuickChat;
}

void AIEventHandler(int me, int event, int a, int b, int c, int d, int culprit, int other) {
  if (!IsSeat(me) || event < 0 || event > 150) return;
  const bool hasCulprit = IsSeat(culprit) && culprit != me;
  switch (event) {
    case E_CAUGHT_SPYING:
    case E_CAUGHT_SPY_MACHINE:
    case E_SUBVERTER_CAUGHT:
    case E_LOST_INVASION:
    case E_INV_MINE:
    case E_OPP_BLD_CITY:
    case E_ENEMY_SHRINE:
    case E_DISARM_MINE_FAILURE:
      if (hasCulprit) MaybeSendOneOf(me, culprit, MSG_COMPLAIN, MSG_INSULT);
      return;
    case E_UNIT_STOLE_TECH:
    case E_UNIT_SUBVERTING:
    case E_UNIT_POISONING:
    case E_UNIT_ROBBING:
    case E_UNIT_SABOTAGE:
    case E_MISSILE_BOMBARDED:
    case E_WON_INVASION:
    case E_INV_MISSILE:
    case E_CAUSED_FLOOD:
    case E_SINK_SHIP_FOE:
    case E_DISARM_MINE_SUCCESS:
      if (hasCulprit) MaybeSendOneOf(me, culprit, MSG_BRAG, MSG_INSULT);
      return;
    case E_UNIT_GIVEN_TO_ME:
    case E_ALLIANCE_TECH:
    case E_FRD_BLD_CITY:
    case E_FRIEND_SHRINE:
      if (hasCulprit && LocalRand() % 2 == 0) {
        AdjustAIFeelings(me, culprit, kFriendlyActFeeling);
        SendLine(me, culprit, MSG_PRAISE);
      }
      return;
    case E_BACKSTAB:
      // The betrayed pact kinds travel in the event's third value.
      if (hasCulprit) RespondToBrokenPact(me, culprit, c, 1);
      return;
    case E_MAKE_PACT:
      if (IsSeat(culprit) && IsSeat(other) && LocalRand() % 2 == 0) {
        RespondToNewPact(me, culprit, other);
        RespondToNewPact(me, other, culprit);
      }
      return;
    case E_BREAK_PACT:
      if (IsSeat(culprit) && IsSeat(other) && LocalRand() % 2 == 0) {
        RespondToEndPact(me, culprit, other);
        RespondToEndPact(me, other, culprit);
      }
      return;
    case E_CAUGHT_SPY:
    case E_CAUGHT_SUBVERSION:
    case E_DEFENDED_TER:
    case E_LOST_TER:
    case E_LOST_INV2INV:
    case E_DEF_MISSILE:
    case E_DEF_MINE:
    case E_OTHER_KILL_SHRINE:
    case E_FLOOD:
    case E_SHIP_SUNK:
      if (hasCulprit) ReactToHostileAct(me, event, culprit, other);
      return;
    default: return;
  }
}

void DefaultChatHandlers(int ai, int from, int category, int index) {
  if (gameOver != 0 || !IsSeat(ai) || !IsSeat(from)) return;
  chatCount[ai][from] += 1;
  if (chatCount[ai][from] > 1) return;
  const ResponseTable* table = ResponseTableOf(category);
  if (table == nullptr) return;
  const int answer = PickResponse(ai, from, *table);
  AdjustAIFeelings(ai, from, kAnswerFeeling[answer - kFirstQuickChat]);
  SendLine(ai, from, answer);
}

void DefaultCustomHandlers(int ai, int from, char* text) {}

void CheckBrags(int p, int chance) {
  if (!IsSeat(p) || chance <= 0) return;
  if (LocalRand() % 100 >= chance) return;
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    const int owner = territory[t].owner;
    if (owner == p || !IsHumanSeat(owner)) continue;
    if (PACKED_GET(territory[t].whoSees, p) < kBragSight) continue;
    if (HasPactType(owner, p, ALLIANCE_INTELLIGENCE)) continue;
    if (LocalRand() % chance != 0) continue;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      const BuildingRef ref = territory[t].settlement[k].building;
      const tagBuilding* b = ResolveBuilding(ref);
      if (b == nullptr || (LocalRand() & 7) != 0) continue;
      LogAIChat(p, 1 << owner, CHAT_SPECIAL_EVENT, AE_SPY_ON_YOU, b->type, t, 0);
      return;
    }
  }
}

void SendQuickChat(int category) {
  if (category < kFirstQuickChat || category > kLastQuickChat || !IsSeat(localHumanPlayer)) return;
  const int mask = static_cast<uint8_t>(player[localHumanPlayer].sendTo) & kAllSeatsMask;
  LogAIChat(localHumanPlayer, mask, category, -1, 0, 0, 0);
}
