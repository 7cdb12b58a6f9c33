/*
 * Puts lambdas into the game's hooks that answer from queues and record what the game asked or
 * showed. Because they hold this object's address, it must stay in place for as long as the hooks
 * are in use. Queued answers are used up front first, and each empty queue has a fixed default.
 * The turn phase runs the test's callbacks first, then sends the end of turn for the remaining
 * seats.
 */
#include "support/scripted_front_end.h"

#include <utility>

#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "support/fixture_world.h"

namespace {
// The front end that records the films (the hook is a plain function).
ScriptedFrontEnd* filmRecorder = nullptr;

int RecordFilm(const char* film, const char* text) {
  if (filmRecorder != nullptr) {
    filmRecorder->films.push_back({film != nullptr ? film : "", text != nullptr ? text : ""});
  }
  return 1;
}
}  // namespace

ScriptedFrontEnd::ScriptedFrontEnd() {
  filmRecorder = this;
  executorHooks.runHeadScreenDialog = RecordFilm;
  gameHooks.computerSeatsScripted = true;
  gameHooks.getGameOptions = [this]() {
    // The entry is copied out and popped before its action runs, so the action may queue further
    // options without disturbing this answer.
    if (options_.empty()) return 0;
    auto [answer, action] = options_.front();
    options_.pop_front();
    if (action) action();
    return answer;
  };
  gameHooks.userMessage = [this](const char* title, const char* text, int style, int art) {
    messages.emplace_back(title ? title : "");
    messageTexts.emplace_back(text ? text : "");
    messagePictures.push_back(art);
    if (answers_.empty()) return 1;
    const int a = answers_.front();
    answers_.pop_front();
    // A box of style 4 uses up an answer yet returns 1: with 2 and 1 queued, it returns 1, drops
    // the 2, and the next box gets the 1.
    return style == 4 ? 1 : a;
  };
  gameHooks.checkMessage = [this]() {
    // Polled boxes draw on the same queue as userMessage, so answers must be queued in the order
    // both kinds appear.
    if (answers_.empty()) return 3;
    const int a = answers_.front();
    answers_.pop_front();
    return a;
  };
  gameHooks.logEvent = [this](int seat, int event, intptr_t a, intptr_t b, intptr_t c,
                              intptr_t d, intptr_t x1, intptr_t x2) {
    events.push_back(LoggedEvent{seat, event, a, b, c, d, x1, x2});
  };
  gameHooks.trace = [this](const char* step) { trace.emplace_back(step); };
  gameHooks.saveGameDialog = [this](const char* offered, int* isMap) -> const char* {
    offeredSaveNames.emplace_back(offered != nullptr ? offered : "");
    if (isMap != nullptr) *isMap = 0;
    if (saveNames_.empty()) return nullptr;
    // The name is kept in a member because the caller gets a bare pointer into it, which the next
    // showing may invalidate.
    chosenSaveName_ = saveNames_.front();
    saveNames_.pop_front();
    return chosenSaveName_.empty() ? nullptr : chosenSaveName_.c_str();
  };
  gameHooks.selectRaces = []() {
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
      if (IsNoRace(player[p].race)) player[p].race = static_cast<int8_t>(p);
    }
  };
  gameHooks.selectHomeTerritories = [this]() {
    map_ok = 1;
    if (landSeats) {
      landSeats();
      return;
    }
    // Each seat takes the first habitable territory (land, not wasteland) nobody has taken, in
    // territory order.
    const auto habitable = [](const tagTer& t) {
      return IsRealTerritory(t) && t.baseTerrain != TERRAIN_SEA && t.baseTerrain != TERRAIN_WASTELAND;
    };
    // next moves past each taken territory, so no two seats share one. With sea, land, wasteland,
    // land as 1 to 4, seat 0 gets 2, seat 1 gets 4 and seat 2 gets -1.
    int next = 1;
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
      while (next <= world.numTerritories && !habitable(territory[next])) {
        ++next;
      }
      player[p].homeTerritory = static_cast<int16_t>(next <= world.numTerritories ? next : -1);
      ++next;
    }
  };
  // The null presentation: every live seat ends its turn while the window messages are pumped.
  gameHooks.empireControlPhase = [this]() {
    ++turnsPlayed;
    if (onTurn) onTurn();
    if (computerTurns && !gameOver) computerTurns();
    // Seats whose turn a computer player has ended already are not ended twice.
    const bool computers = computerTurns || !gameHooks.computerSeatsScripted;
    // Pumping messages may end the game, so gameOver is tested again before each seat.
    for (int p = 0; p < numPlayers && p < NUM_SEATS && !gameOver; ++p) {
      CheckMessages();
      if (!IsPlayedSeat(player[p].controller)) continue;
      if (computers && player[p].turnFinished) continue;
      SendTurnDone(p);
    }
    CheckMessages();
    skipGameSetup = 0;
  };
}

ScriptedFrontEnd::~ScriptedFrontEnd() {
  gameHooks = GameHooks{};
  // The film hook is restored only while this object is still the recorder; a front end built
  // later keeps its own.
  if (filmRecorder == this) {
    filmRecorder = nullptr;
    executorHooks.runHeadScreenDialog = DefaultExecutorHooks().runHeadScreenDialog;
  }
}

void ScriptedFrontEnd::QueueSaveName(std::string path) { saveNames_.push_back(std::move(path)); }

void ScriptedFrontEnd::UseFixtureWorld() {
  gameHooks.generateWorld = [] { BuildFixtureWorld(); };
  landSeats = LandSeatsInFixtureWorld;
}

void ScriptedFrontEnd::QueueGameOptions(int answer, std::function<void()> action) {
  options_.emplace_back(answer, std::move(action));
}

void ScriptedFrontEnd::QueueMessageAnswer(int answer) { answers_.push_back(answer); }
