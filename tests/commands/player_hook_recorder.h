// Executor hooks for the player-command tests that note every call with its arguments, and
// capsule builders for those tests.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/executor_hooks.h"
#include "engine/state/player_record.h"
#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "support/fixture_world.h"

namespace player_hooks {

// --- what the hooks were asked ------------------------------------------------------------------

inline std::vector<std::string> calls;
inline int hookAnswer = 0;  // what the offer hooks answer

template <typename... Args>
inline void Note(const char* format, Args... args) {
  char line[160];
  std::snprintf(line, sizeof line, format, args...);
  calls.emplace_back(line);
}

// Hooks that note every call with its arguments; the offer hooks answer hookAnswer.
inline ExecutorHooks RecordingHooks() {
  ExecutorHooks h = DefaultExecutorHooks();
  h.selectRace = [](int p, int race) { Note("SelectRace(%d,%d)", p, race); };
  h.selectHome = [](int p, int t) { Note("SelectHome(%d,%d)", p, t); };
  h.skirBlackResource = [](PLAYER* p, int m, int amount, int t) {
    Note("BlackResource(%d,%d,%d,%d)", p->pNum, m, amount, t);
    return 1;
  };
  h.skirBlackUnit = [](PLAYER* p, int row, int t, int) {
    Note("BlackUnit(%d,%d,%d)", p->pNum, row, t);
    return 1;
  };
  h.skirBlackTech = [](PLAYER* p, int tech) {
    Note("BlackTech(%d,%d)", p->pNum, tech);
    return 1;
  };
  h.skirBlackInfo = [](PLAYER* p, int t) {
    Note("BlackInfo(%d,%d)", p->pNum, t);
    return 1;
  };
  h.sellToPlayer = [](tagTer* from, tagTer* to, int m, int amount, int price) {
    Note("SellToPlayer(%d,%d,%d,%d,%d)", from->tNum, to->tNum, m, amount, price);
    return hookAnswer;
  };
  h.sellToAI = [](tagTer* from, tagTer* to, int m, int amount, int price) {
    Note("SellToAI(%d,%d,%d,%d,%d)", from->tNum, to->tNum, m, amount, price);
    return hookAnswer;
  };
  h.runPactOfferDialog = [](int mask, int race) {
    Note("RunPactOfferDialog(%d,%d)", mask, race);
    return hookAnswer;
  };
  h.askAIForPact = [](int offerer, int ai, int mask) {
    Note("AskAIForPact(%d,%d,%d)", offerer, ai, mask);
    return hookAnswer;
  };
  h.respondToBrokenPact = [](int me, int who, int type, int backStab) {
    Note("RespondToBrokenPact(%d,%d,%d,%d)", me, who, type, backStab);
  };
  h.logAIChat = [](int from, int to, int type, intptr_t d0, int d1, int d2, int d3) {
    if (type == -2) {
      Note("LogAIChat(%d,%d,%d,\"%s\",%d,%d,%d)", from, to, type,
           reinterpret_cast<const char*>(d0), d1, d2, d3);
    } else {
      Note("LogAIChat(%d,%d,%d,%d,%d,%d,%d)", from, to, type, static_cast<int>(d0), d1, d2, d3);
    }
  };
  h.runHeadScreenDialog = [](const char* film, const char* text) {
    Note("RunHeadScreenDialog(%s,%s)", film != nullptr ? film : "null",
         text != nullptr ? text : "null");
    return 0;
  };
  h.pickVideo = [](int race, int category, int index) {
    Note("PickVideo(%d,%d,%d)", race, category, index);
    return "FILM";
  };
  return h;
}

inline _capsule Generic(int code, int p, int item, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0) {
  _capsule cap{};
  cap.capType = static_cast<uint8_t>(code);
  cap.capDestination = CAP_DEST_ALL;
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(item),
                              static_cast<uint16_t>(d1), static_cast<uint16_t>(d2),
                              static_cast<uint16_t>(d3), static_cast<uint16_t>(d4)});
  return cap;
}

// A text capsule whose 60 text bytes are exactly text (no terminating NUL of its own when text
// fills them).
inline _capsule Text(int code, int p, int data, const std::string& text) {
  _capsule cap{};
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(data), 0, 0, 0, 0});
  std::memcpy(cap.capData + 4, text.data(), std::min<std::size_t>(text.size(), 60));
  return cap;
}

// Three seats on a fixture planet: seat 0 plays here (and is the master), seat 1 is a human at
// another machine, seat 2 a computer; seat p owns territory p + 1 and has race p + 2. Pacts are
// allowed; the recording hooks are installed and nothing has been noted.
inline void SetUpThreeSeats() {
  calls.clear();
  hookAnswer = 0;
  executorHooks = RecordingHooks();
  numPlayers = 3;
  BuildFixtureWorld({.landCount = 4});
  for (int p = 0; p < 3; ++p) {
    territory[p + 1].owner = static_cast<int8_t>(p);
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p + 2);
  }
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  player[1].controller = CONTROLLER_REMOTE_HUMAN;
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  localHumanPlayer = 0;
  gameMaster = 0;
  allowAlliances = 1;
}

}  // namespace player_hooks
