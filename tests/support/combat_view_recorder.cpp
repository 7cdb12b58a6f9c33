/*
 * Stands in for the combat view and keeps a log of what the combat code asked it to show. While a
 * recorder lives, each hook it installs only appends its name to calls, in the order they happen;
 * the arguments are dropped. Destroying it puts the earlier hooks back.
 */
#include "support/combat_view_recorder.h"

#include <algorithm>

CombatViewRecorder::CombatViewRecorder() : previous_(combatViewHooks) {
  // The hooks hold this pointer, so they write to this very object; a copy of the recorder would
  // not receive the calls.
  auto note = [this](const char* name) { calls.emplace_back(name); };
  CombatViewHooks& h = combatViewHooks;
  h.setWarriorMotion = [note](WARRIOR*, int) { note("SetWarriorMotion"); };
  h.createShot = [note](WARRIOR*) { note("CreateShot"); };
  h.createHit = [note](WARRIOR*, WARRIOR*, int) { note("CreateHit"); };
  h.createBldgHit = [note](BLDG*, int) { note("CreateBldgHit"); };
  h.createMindBlastShot = [note](WARRIOR*) { note("CreateMindBlastShot"); };
  h.createMindBlastHit = [note](WARRIOR*, WARRIOR*) { note("CreateMindBlastHit"); };
  h.createMindControlShot = [note](WARRIOR*) { note("CreateMindControlShot"); };
  h.createMindControlHit = [note](WARRIOR*, WARRIOR*) { note("CreateMindControlHit"); };
  h.createJuggernautHit = [note](WARRIOR*) { note("CreateJuggernautHit"); };
  h.createJuggernautYell = [note](WARRIOR*) { note("CreateJuggernautYell"); };
  h.stopJuggernautYell = [note](WARRIOR*) { note("StopJuggernautYell"); };
  h.createMineBlast = [note](WARRIOR*) { note("CreateMineBlast"); };
  h.createBoom = [note](int, int, int) { note("CreateBoom"); };
  h.destroyAnim = [note](WARRIOR*, int) { note("DestroyAnim"); };
  h.killCritter = [note](tagAnim*) { note("KillCritter"); };
  h.startManeuver = [note](tagAnim*, int, int) { note("StartManeuver"); };
}

// Recorders that overlap must end in reverse order, or an older one's hooks come back.
CombatViewRecorder::~CombatViewRecorder() { combatViewHooks = previous_; }

int CombatViewRecorder::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}
