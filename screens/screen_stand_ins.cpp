// The screens the main panel opens, until each is built: they record the call and answer what a
// test queued.
#include "platform/state_reset.h"
#include "screens/screens_services.h"

StandInRecord screenStandIns;

namespace {
// The load screen's "back to the start menu".
constexpr int kLoadBack = 52;
}  // namespace

int RunLoadGameDialog() { return screenStandIns.Call("RunLoadGameDialog", kLoadBack); }

int RunGameFuncDialog() { return screenStandIns.Call("RunGameFuncDialog"); }

int RunGameOptionsDialog() { return screenStandIns.Call("RunGameOptionsDialog"); }

void ShowEventLog() { screenStandIns.Call("ShowEventLog"); }

void InitTechTree() { screenStandIns.Call("InitTechTree"); }

int InitTaxes() { return screenStandIns.Call("InitTaxes", 1); }

void DrawTaxes() { screenStandIns.Call("DrawTaxes"); }

void ColonyAssistant() { screenStandIns.Call("ColonyAssistant"); }

int RunPactScreenDialog() { return screenStandIns.Call("RunPactScreenDialog"); }

int RunChatScreenDialog() { return screenStandIns.Call("RunChatScreenDialog"); }

int InitSkirneen() { return screenStandIns.Call("InitSkirneen", 1); }

int RunSkirneen() { return screenStandIns.Call("RunSkirneen"); }

KESTRANE_STATE_RESET(kResetState, [] { screenStandIns = StandInRecord{}; });
