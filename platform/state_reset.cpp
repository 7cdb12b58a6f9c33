/*
 * Keeps a sorted list of reset functions, which modules fill during start-up through
 * RegisterStateReset and ResetRegisteredState runs in order, counting each run.
 */
#include "platform/state_reset.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// Built by the registrations during start-up, whatever the order of the files' initialisation.
std::vector<StateReset>& Registry() {
  static std::vector<StateReset> registry;
  return registry;
}

void Sort(std::vector<StateReset>& resets) {
  // Names are compared by their text, not their pointers; entries equal in order and file stay in
  // the order they were registered.
  std::stable_sort(resets.begin(), resets.end(), [](const StateReset& a, const StateReset& b) {
    if (a.order != b.order) return a.order < b.order;
    return std::strcmp(a.file, b.file) < 0;
  });
}

}  // namespace

bool RegisterStateReset(const char* file, int order, void (*reset)()) {
  Registry().push_back({file, order, reset, 0});
  Sort(Registry());
  return true;
}

void ResetRegisteredState() {
  for (StateReset& r : Registry()) {
    r.reset();
    ++r.runs;
  }
}

std::vector<StateReset> RegisteredStateResets() { return Registry(); }

}  // namespace plat
