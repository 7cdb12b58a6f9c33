#include "presentation/presentation_services.h"

#include "presentation/combat_view_hooks.h"
#include "presentation/sound_call_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "platform/windows.h"

// The operations below are placeholders until the presentation is built: nothing is shown or
// heard. The combat replay's sprite effects go to their hooks when a test or tool installed them.

tagTer* activeSettlement = nullptr;
int32_t isCombatReplay = 0;
int32_t updateAnims = 0;
int32_t allowPatternFill = 0;
int32_t dontProcessMessages = 0;

CombatViewHooks combatViewHooks;
SoundCallHooks soundCallHooks;

namespace {

// Calls a sprite-effect hook when one is installed.
template <typename Hook, typename... Args>
void Forward(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

}  // namespace

int GetConstructionType(tagBuilding* b) { return 0; }

// Tiles by diagonal from the back, left to right on screen within one: the inverse of the order
// 0; 6, 1; 12, 7, 2; ... 34, 29; 35.
const int tilePriority[36] = {0,  2,  5,  9,  14, 20, 1,  4,  8,  13, 19, 25,
                              3,  7,  12, 18, 24, 29, 6,  11, 17, 23, 28, 32,
                              10, 16, 22, 27, 31, 34, 15, 21, 26, 30, 33, 35};

void SetWarriorMotion(WARRIOR* w, int speed) {
  Forward(combatViewHooks.setWarriorMotion, w, speed);
}

void CreateShot(WARRIOR* w) {
  Forward(combatViewHooks.createShot, w);
}

void CreateHit(WARRIOR* target, WARRIOR* shooter, int critter) {
  Forward(combatViewHooks.createHit, target, shooter, critter);
}

void CreateBldgHit(BLDG* b, int shooterType) {
  Forward(combatViewHooks.createBldgHit, b, shooterType);
}

void CreateMindBlastShot(WARRIOR* w) {
  Forward(combatViewHooks.createMindBlastShot, w);
}

void CreateMindBlastHit(WARRIOR* target, WARRIOR* shooter) {
  Forward(combatViewHooks.createMindBlastHit, target, shooter);
}

void CreateMindControlShot(WARRIOR* w) {
  Forward(combatViewHooks.createMindControlShot, w);
}

void CreateMindControlHit(WARRIOR* target, WARRIOR* shooter) {
  Forward(combatViewHooks.createMindControlHit, target, shooter);
}

void CreateJuggernautHit(WARRIOR* w) {
  Forward(combatViewHooks.createJuggernautHit, w);
}

void CreateJuggernautYell(WARRIOR* w) {
  Forward(combatViewHooks.createJuggernautYell, w);
}

void StopJuggernautYell(WARRIOR* w) {
  Forward(combatViewHooks.stopJuggernautYell, w);
}

void CreateMineBlast(WARRIOR* w) {
  Forward(combatViewHooks.createMineBlast, w);
}

void CreateBoom(int x, int y, int size) {
  Forward(combatViewHooks.createBoom, x, y, size);
}

void DestroyAnim(WARRIOR* w, int isMindBlast) {
  Forward(combatViewHooks.destroyAnim, w, isMindBlast);
}


KESTRANE_STATE_RESET(kResetHooks, [] {
  combatViewHooks = CombatViewHooks{};
  soundCallHooks = SoundCallHooks{};
  activeSettlement = nullptr;
  isCombatReplay = 0;
  updateAnims = 0;
  allowPatternFill = 0;
  dontProcessMessages = 0;
});
