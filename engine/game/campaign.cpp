#include "engine/game/campaign.h"

#include "engine/game/assertion.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"

namespace {

// A feature row from its identifier and details; unnamed details stay 0.
template <typename... D>
constexpr CAMPAIGN_FEATURE F(int attribute, D... details) {
  static_assert(sizeof...(D) <= CAMPAIGN_FEATURE_DETAILS);
  CAMPAIGN_FEATURE f{attribute, {static_cast<int32_t>(details)...}, 0};
  return f;
}

constexpr CAMPAIGN_FEATURE kNone = F(NO_CAMPAIGN_FEATURE);

constexpr SCENARIO_LIST S(int type, int buildings, int turns, CAMPAIGN_FEATURE a = kNone,
                          CAMPAIGN_FEATURE b = kNone, CAMPAIGN_FEATURE c = kNone) {
  return SCENARIO_LIST{{type, buildings, turns}, {a, b, c}};
}

// Every technology banned to every race in the scenarios that forbid the last one.
constexpr CAMPAIGN_FEATURE kNoLastTechForAll = F(CANT_RESEARCH_TECH, 7, 0, 1, 2, 3, 4, 5, 6, 47);

}  // namespace

// Details, by feature: 1, 3, 11 count and races; 2 turns, count and territories; 4 count, races
// and technology; 6 count and (entry, arrival turn) pairs; 8 count and (material, amount)
// pairs; 9 the turn; 13 turns and count.
SCENARIO_LIST CampaignFeatures[CAMPAIGN_SCENARIOS + 1] = {
    S(MANIFEST_DESTINY, 0, 0),
    /* 1 */ S(CONQUEST, 0, 0, F(ESTABLISH_GOOD_PACT, 1, HUMAN)),
    /* 2 */ S(CONQUEST, 0, 0, F(OBTAIN_TERRITORY, 15, 1, 20)),
    /* 3 */ S(CONQUEST, 0, 0),
    /* 4 */ S(ALTAR_STRIFE, 1, 30),
    /* 5 */ S(CONQUEST, 0, 0, F(LOSE_IF_PLAYER_ELIMINATED, 1, MAUG)),
    /* 6 */ S(CONQUEST, 0, 0, kNoLastTechForAll),
    /* 7 */ S(CONQUEST, 0, 0, F(OBTAIN_TERRITORY, 1, 1, 57), F(ESTABLISH_GOOD_PACT, 1, TARTH)),
    /* 8 */ S(CONQUEST, 0, 0, F(LATE_ARRIVAL, 1, 0, 20)),
    /* 9 */ S(CONQUEST, 0, 0, F(NO_AIR_UNITS)),
    /* 10 */ S(CONQUEST, 0, 0, F(ESTABLISH_GOOD_PACT, 2, TARTH, MAUG)),
    /* 11 */ S(ALTAR_STRIFE, 2, 5, F(COMPUTER_CANT_WIN)),
    /* 12 */ S(ALTAR_STRIFE, 3, 8, kNoLastTechForAll),
    /* 13 */ S(CONQUEST, 0, 0, F(OBTAIN_RESOURCES, 1, IRON, 5000)),
    /* 14 */ S(ALTAR_STRIFE, 3, 0, F(TIME_LIMIT, 40), F(COMPUTER_CANT_WIN), F(LATE_ARRIVAL, 1, 1, 25)),
    /* 15 */ S(MANIFEST_DESTINY, 5, 0, F(CANT_RESEARCH_TECH, 1, HUMAN, 2),
               F(OBTAIN_RESOURCES, 1, CREDITS, 10000)),
    /* 16 */ S(CONQUEST, 0, 0, F(OBTAIN_TERRITORY, 5, 3, 18, 17, 37)),
    /* 17 */ S(CONQUEST, 0, 0, F(ESTABLISH_GOOD_PACT, 1, TARTH), F(LATE_ARRIVAL, 1, 2, 35)),
    /* 18 */ S(ALTAR_STRIFE, 3, 5, kNoLastTechForAll),
    /* 19 */ S(ALTAR_STRIFE, 1, 12, F(COMPUTER_CANT_WIN), F(COLONISTS_CANT_REPRODUCE)),
    /* 20 */ S(ALTAR_STRIFE, 5, 8, F(LATE_ARRIVAL, 1, 3, 15)),
    /* 21 */ S(MANIFEST_DESTINY, 5, 0, F(ESTABLISH_GOOD_PACT, 1, RELU), F(NO_AIR_UNITS)),
    /* 22 */ S(CONQUEST, 0, 0, F(LATE_ARRIVAL, 2, 4, 20, 5, 30)),
    /* 23 */ S(ALTAR_STRIFE, 1, 15),
    /* 24 */ S(ALTAR_STRIFE, 3, 5, F(MUST_ELIMINATE_RACE, 1, CHCHT), kNoLastTechForAll),
    /* 25 */ S(MANIFEST_DESTINY, 5, 0),
    /* 26 */ S(MANIFEST_DESTINY, 5, 0, F(ESTABLISH_GOOD_PACT, 1, MAUG), F(NO_AIR_UNITS)),
    /* 27 */ S(CONQUEST, 0, 0, F(TIME_LIMIT, 60),
               F(OBTAIN_RESOURCES, 3, STEEL, 3000, ENDURIUM, 1000, TRIIDIUM, 250)),
    /* 28 */ S(ALTAR_STRIFE, 3, 15),
    /* 29 */ S(CONQUEST, 0, 0),
    /* 30 */ S(ALTAR_STRIFE, 3, 5, kNoLastTechForAll),
    /* 31 */ S(CONQUEST, 0, 0),
    /* 32 */ S(ALTAR_STRIFE, 3, 5, F(LATE_ARRIVAL, 1, 6, 20)),
    /* 33 */ S(ALTAR_STRIFE, 1, 10, F(COMPUTER_CANT_WIN)),
    /* 34 */ S(CONQUEST, 0, 0, F(ESTABLISH_GOOD_PACT, 2, HUMAN, MAUG)),
    /* 35 */ S(CONQUEST, 0, 0, F(TIME_LIMIT, 45)),
    /* 36 */ S(ALTAR_STRIFE, 3, 5, F(TARTH_SPECIAL_ALTAR_STRIFE), kNoLastTechForAll),
    /* 37 */ S(ALTAR_STRIFE, 5, 8),
    /* 38 */ S(CONQUEST, 0, 0),
    /* 39 */ S(MANIFEST_DESTINY, 5, 0, F(ESTABLISH_GOOD_PACT, 1, RELU), F(NO_AIR_UNITS)),
    /* 40 */ S(ALTAR_STRIFE, 5, 8, F(LATE_ARRIVAL, 3, 7, 10, 8, 20, 9, 30)),
    /* 41 */ S(CONQUEST, 0, 0, F(HOLD_OCEAN_TERRITORIES, 10, 10)),
    /* 42 */ S(ALTAR_STRIFE, 2, 10,
               F(OBTAIN_TERRITORY, 1, 13, 2, 3, 43, 29, 35, 13, 33, 31, 11, 19, 26, 7, 14)),
};

int CurrentCampaignGame() {
  const int n = CampaignGameNumber;
  return n >= 0 && n <= CAMPAIGN_SCENARIOS ? n : 0;
}

int IsFeatureOn(int f) {
  if (CurrentCampaignGame() == 0 || f <= NO_CAMPAIGN_FEATURE || f > HOLD_OCEAN_TERRITORIES) return 0;
  return (static_cast<uint32_t>(fCampaignFeaturesFlags) >> f) & 1u;
}

int CampaignFeatureIndex(int f) {
  KASSERT(IsFeatureOn(f));
  const SCENARIO_LIST& s = CampaignFeatures[CurrentCampaignGame()];
  for (int i = 0; i < FEATURES_PER_SCENARIO; ++i) {
    if (s.feature[i].attribute == f) return i;
  }
  return -1;
}

const CAMPAIGN_FEATURE* CampaignFeature(int f) {
  if (!IsFeatureOn(f)) return nullptr;
  const int i = CampaignFeatureIndex(f);
  return i < 0 ? nullptr : &CampaignFeatures[CurrentCampaignGame()].feature[i];
}

int CampaignSeat() { return netType != 0 ? gameMaster : localHumanPlayer; }
