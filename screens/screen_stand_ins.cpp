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

KESTRANE_STATE_RESET(kResetState, [] {
  screenStandIns = StandInRecord{};
});
