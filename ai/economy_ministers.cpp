#include "ai/economy_ministers.h"

#include <cstdint>
#include <cstring>

#include "engine/state/game_limits.h"
#include "engine/state/globals.h"

void GetLaborMinisterJobs(int p) {}

void GetEconomicMinisterJobs(int p) {}

void GetTechMinisterJobs(int p) {}

void GetGovernmentMinisterJobs(int p) {}

const TECHNOLOGY_LIST economicTechPreference[] = {NO_TECH};
const TECHNOLOGY_LIST laborTechPreference[] = {NO_TECH};
const TECHNOLOGY_LIST techTechPreference[] = {NO_TECH};

int CountJobs(const tagTer* t) { return 0; }
int NeedMoreSpace(tagTer* t) { return 0; }
void QueueHospitals(int p) {}
void ClonePeople(int p) {}
void QueueCultureCenters(int p) {}
void QueueHousing(int p) {}
void QueueEconBuildings(int p) {}
void QueueTechBuildings(int p) {}
void QueueCities(int p) {}

namespace {

bool IsTechnology(int tech) { return tech > NO_TECH && tech < TOTAL_TECHNOLOGIES; }

bool SeatKnows(int p, int tech) { return ((technology[tech].whoKnows >> p) & 1) != 0; }

bool OpenTo(int p, int tech) { return ((technology[tech].whoCanBuild >> p) & 1) != 0; }

// The technology tech stands for on p's way: the gateway technology p still lacks, if tech lies
// beyond it.
int Gateway(int p, int tech) {
  const int level = technology[tech].level;
  if (level > technology[CHAOS_COMPUTERS].level && !SeatKnows(p, CHAOS_COMPUTERS)) {
    return CHAOS_COMPUTERS;
  }
  if (level > technology[CORTEX_SCANNER].level && !SeatKnows(p, CORTEX_SCANNER)) {
    return CORTEX_SCANNER;
  }
  return tech;
}

// tech's first prerequisite that p does not know, or 0.
int FirstUnknownPrerequisite(int p, int tech) {
  int16_t req[4];
  std::memcpy(req, technology[tech].requires_, sizeof req);
  for (int16_t r : req) {
    if (IsTechnology(r) && !SeatKnows(p, r)) return r;
  }
  return NO_TECH;
}

}  // namespace

int GetFirstLegalTech(int p, TECHNOLOGY_LIST tech) {
  if (p < 0 || p >= NUM_SEATS) return NO_TECH;
  int t = tech;
  // Each step goes down to a prerequisite; the bound ends a walk in a table whose prerequisites
  // run in a circle.
  for (int step = 0; step < TOTAL_TECHNOLOGIES; ++step) {
    if (!IsTechnology(t)) return NO_TECH;
    t = Gateway(p, t);
    if (OpenTo(p, t)) return t;
    t = FirstUnknownPrerequisite(p, t);
  }
  return NO_TECH;
}
