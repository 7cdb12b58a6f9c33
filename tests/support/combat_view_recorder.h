// Records the combat view's calls while it lives (by name, in call order); the hooks installed
// before come back when it goes.
#pragma once
#include <string>
#include <vector>

#include "presentation/combat_view_hooks.h"

class CombatViewRecorder {
 public:
  CombatViewRecorder();
  ~CombatViewRecorder();
  CombatViewRecorder(const CombatViewRecorder&) = delete;
  CombatViewRecorder& operator=(const CombatViewRecorder&) = delete;

  int Count(const std::string& name) const;
  std::vector<std::string> calls;

 private:
  CombatViewHooks previous_;
};
