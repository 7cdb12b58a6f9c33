// The screens the main panel opens, until each is built: they record the call and answer what a
// test queued.
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "screens/event_log.h"
#include "screens/high_scores.h"
#include "screens/port_selection.h"
#include "screens/screens_services.h"

StandInRecord screenStandIns;

namespace {
// The event log opens these: its own screen at a turn's start, and at the end of a campaign
// scenario its victory or defeat screen.
[[maybe_unused]] const bool endGameScreensInstalled = [] {
  endGameScreenDefaults = EndGameScreens{RunScenarioVictoryDialog, RunScenarioDefeatDialog, ShowEventLog};
  endGameScreens = endGameScreenDefaults;
  return true;
}();
}  // namespace


int RunPactScreenDialog() { return screenStandIns.Call("RunPactScreenDialog"); }

int RunChatScreenDialog() { return screenStandIns.Call("RunChatScreenDialog"); }

int InitSkirneen() { return screenStandIns.Call("InitSkirneen", 1); }

int RunSkirneen() { return screenStandIns.Call("RunSkirneen"); }

namespace {
int TerNumber(const tagTer* t) { return t != nullptr ? t->tNum : 0; }
}  // namespace

int RunTrade(tagTer* from, tagTer* to, int material) {
  return screenStandIns.CallWith("RunTrade", {TerNumber(from), TerNumber(to), material}, 2);
}

// The launch site picker until it is built: opening records the call and shows nothing; a test
// sets portNum and portChanged as a pick would.
int16_t portNum = 0;
int portChanged = 0;

int InitSelectPort() { return screenStandIns.Call("InitSelectPort", 1); }
int CheckSelectPort() { return screenStandIns.Call("CheckSelectPort"); }
void CloseSelectPort() { screenStandIns.Call("CloseSelectPort"); }
void DrawSelectPort() {}
void InvalidateSelectPort() {}
void DisableSelectPort(bool) {}

KESTRANE_STATE_RESET(kResetState, [] {
  screenStandIns = StandInRecord{};
  portNum = 0;
  portChanged = 0;
});
