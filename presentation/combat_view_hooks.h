// Observers of the combat view's sprite effects: each of the engine's callbacks (and the sprite
// kills and maneuvers) reports here first, then does its work, so that tests and tools see what
// a replay shows whether or not a view is open. An empty hook is skipped.
#pragma once
#include <functional>

struct WARRIOR;
struct BLDG;
struct tagAnim;

struct CombatViewHooks {
  std::function<void(WARRIOR* w, int speed)> setWarriorMotion;
  std::function<void(WARRIOR* w)> createShot;
  std::function<void(WARRIOR* target, WARRIOR* shooter, int critter)> createHit;
  std::function<void(BLDG* b, int shooterType)> createBldgHit;
  std::function<void(WARRIOR* w)> createMindBlastShot;
  std::function<void(WARRIOR* target, WARRIOR* shooter)> createMindBlastHit;
  std::function<void(WARRIOR* w)> createMindControlShot;
  std::function<void(WARRIOR* target, WARRIOR* shooter)> createMindControlHit;
  std::function<void(WARRIOR* w)> createJuggernautHit;
  std::function<void(WARRIOR* w)> createJuggernautYell;
  std::function<void(WARRIOR* w)> stopJuggernautYell;
  std::function<void(WARRIOR* w)> createMineBlast;
  std::function<void(int x, int y, int size)> createBoom;
  std::function<void(WARRIOR* w, int isMindBlast)> destroyAnim;
  std::function<void(tagAnim* anim)> killCritter;
  std::function<void(tagAnim* anim, int maneuver, int interrupt)> startManeuver;
};

extern CombatViewHooks combatViewHooks;
