#include "engine/military/end_of_turn.h"

namespace {
constexpr int kVeteranExperience = 100;
constexpr int kEliteExperience = 400;  // the elite level starts above this
}  // namespace

// Placeholder: these steps are not written yet; each leaves the game as it is.
int UnitSpying(const tagArmy* army) { return 0; }
void MarkPlaneRanges() {}
void ResetUnits(tagTer* t) {}
void FixOverstacking(tagTer* t) {}
void CheckDiscovery(tagTer* t, int who, int type) {}

int GetLevel(int experience) {
  if (experience < kVeteranExperience) return 0;
  return experience <= kEliteExperience ? 1 : 2;
}
