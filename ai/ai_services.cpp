#include "ai/ai_services.h"

#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"

// The operations below the queries are placeholders until the computer players are built: the
// computer seats do nothing and keep no state.

TASK_FORCE taskForce[NUM_SEATS][TASK_FORCES_PER_SEAT];
int32_t atWarWith[NUM_SEATS];
int32_t feelingsTowards[NUM_SEATS][NUM_SEATS];
int32_t stableFeelings[NUM_SEATS][NUM_SEATS];
AI_CONTINENT continent[MAX_CONTINENTS];
int32_t inBook[NUM_SEATS];
int32_t lastProposal[NUM_SEATS][NUM_SEATS];
int32_t chosenAITeam = 0;
tagArmy* movingArmy = nullptr;

int AtWar(int p, int q) {
  return IsSeat(p) && IsSeat(q) && ((atWarWith[p] >> q) & 1) != 0 ? 1 : 0;
}

int SeatInPlay(int p) { return IsSeat(p) && IsPlayedSeat(player[p].controller) ? 1 : 0; }

int NumBuildingSites(tagTer* t) {
  if (t == nullptr) return 0;
  int sites = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const uint8_t ground = GroundKind(t->settlement[i].groundType);
    if (ground != GROUND_WATER && ground != GROUND_UNBUILDABLE) ++sites;
  }
  return sites;
}

int TerritoriesAreAdjacent(tagTer* t1, tagTer* t2) {
  if (t1 == nullptr || t2 == nullptr) return 0;
  return IsConnected(*t1, t2->tNum) ? 1 : 0;
}

void ShowAITaskForces() {}

void ShowMinisterStats(const char* title) {}

void ShowAIJobs() {}

// InitAIFeelings, InitLateFeelings and ClearChangedAttitude live in ai/feelings.cpp;
// ClearAIChat, ResetAIChats and SkirineenContact in ai/ai_chat.cpp;
// SetContinents, InitContinents and ResetSpecialAIFields live in ai/continents.cpp; InitAIData
// and ResetAllAIs in ai/computer_player.cpp.

TerritoryFlagsKept::TerritoryFlagsKept(int32_t mask) : mask_(mask) {
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) flags_[n] = territory[n].flags & mask_;
}

TerritoryFlagsKept::~TerritoryFlagsKept() {
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    territory[n].flags = (territory[n].flags & ~mask_) | flags_[n];
  }
}

KESTRANE_STATE_RESET(kResetState + 1, [] {
  std::memset(continent, 0, sizeof continent);
  std::memset(inBook, 0, sizeof inBook);
  std::memset(lastProposal, 0, sizeof lastProposal);
  chosenAITeam = 0;
  movingArmy = nullptr;
});
