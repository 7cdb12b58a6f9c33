// The scenario defeat screen.
#include "screens/scenario_defeat.h"

#include <cstdint>

#include "gamelib/res/resource_library.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

namespace {

// Runs the scenario defeat screen as a modal dialog. One shared InterfaceScreen holds its state,
// and RunInterfaceScreen drives it through the init, draw, check and close functions until a
// button ends it.
constexpr uint32_t kDefeatTemplate = KVLibCode('D', '0', '2', '7');
// The screen's area on the 640 by 480 screen.
constexpr RECT kDefeatArea = {129, 166, 511, 314};

InterfaceScreen defeatScreen;

}  // namespace

int InitScenarioDefeat() { return defeatScreen.Open(DLG_SCENARIO_DEFEAT, kDefeatTemplate, &kDefeatArea); }

void CloseScenarioDefeat() { defeatScreen.Close(); }

int CheckScenarioDefeat() {
  if (!defeatScreen.IsOpen()) return 0;
  const int item = defeatScreen.Poll(DrawScenarioDefeat);
  // Any other polled item keeps the screen open: 4 gives 0 here, while 6 closes it and is
  // returned.
  if (item != kScenarioDefeatContinue && item != kScenarioDefeatClose && item != kScenarioDefeatStartMenu) return 0;
  CloseScenarioDefeat();
  return item;
}

void DrawScenarioDefeat() {
  if (defeatScreen.IsOpen()) defeatScreen.Draw();
}

void InvalidateScenarioDefeat() {
  if (defeatScreen.IsOpen()) InvalidateInterfaceRect(&kDefeatArea);
}

void DisableScenarioDefeat(bool flag) { defeatScreen.Disable(flag); }

int RunScenarioDefeatDialog() {
  // The last argument answers for a screen that cannot open, so callers see the same 6 as from
  // that button.
  return RunInterfaceScreen(InitScenarioDefeat, DrawScenarioDefeat, CheckScenarioDefeat, CloseScenarioDefeat,
                            kScenarioDefeatClose);
}

SMenu* ScenarioDefeatMenu() { return defeatScreen.menu(); }

// A state reset closes the screen too, so an open one does not carry over.
KESTRANE_STATE_RESET(kResetDevices - 1, [] { defeatScreen.Close(); });
