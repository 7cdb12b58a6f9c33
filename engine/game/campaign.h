// Campaign scenarios: the table of their victory conditions and special features, and the
// queries the other rules read it through.
#pragma once
#include <cstdint>

// Feature identifiers (CAMPAIGN_SPECIFIC_FEATURES); bit f of fCampaignFeaturesFlags is feature f.
enum CAMPAIGN_SPECIFIC_FEATURES : int32_t {
  NO_CAMPAIGN_FEATURE = 0,
  ESTABLISH_GOOD_PACT = 1,
  OBTAIN_TERRITORY = 2,
  LOSE_IF_PLAYER_ELIMINATED = 3,
  CANT_RESEARCH_TECH = 4,
  COMPUTER_CANT_WIN = 5,
  LATE_ARRIVAL = 6,
  NO_AIR_UNITS = 7,
  OBTAIN_RESOURCES = 8,
  TIME_LIMIT = 9,
  COLONISTS_CANT_REPRODUCE = 10,
  MUST_ELIMINATE_RACE = 11,
  TARTH_SPECIAL_ALTAR_STRIFE = 12,
  HOLD_OCEAN_TERRITORIES = 13,
};

inline constexpr int CAMPAIGN_FEATURE_DETAILS = 15;
inline constexpr int FEATURES_PER_SCENARIO = 3;
inline constexpr int CAMPAIGN_SCENARIOS = 42;  // rows 1..42; row 0 stands for no campaign

struct CAMPAIGN_FEATURE {
  int32_t attribute;  // feature identifier, 0 = none
  int32_t detail[CAMPAIGN_FEATURE_DETAILS];
  int32_t fSatisfied;  // the goal is met; for 2 and 13 the turn the holding began
};
static_assert(sizeof(CAMPAIGN_FEATURE) == 68);

struct CAMPAIGN_VICTORY {
  int32_t type;           // VICTORY_CONDITIONS
  int32_t iNumBuildings;  // City Centers or shrines needed
  int32_t iNumTurns;      // turns the shrines must be held
};
static_assert(sizeof(CAMPAIGN_VICTORY) == 12);

struct SCENARIO_LIST {
  CAMPAIGN_VICTORY victory;
  CAMPAIGN_FEATURE feature[FEATURES_PER_SCENARIO];
};
static_assert(sizeof(SCENARIO_LIST) == 216);

// Row 0 is no campaign. The satisfied marks change while a scenario is played.
extern SCENARIO_LIST CampaignFeatures[CAMPAIGN_SCENARIOS + 1];

// The scenario being played: CampaignGameNumber, or 0 (no campaign) for a number outside the
// table, which only a damaged saved game can bring.
int CurrentCampaignGame();
// Nonzero when feature f is on in the scenario being played; always 0 without a campaign.
int IsFeatureOn(int f);
// The position 0..2 of feature f in the scenario being played. f must be on. -1 when the
// scenario's row does not list it (the feature bits came from a saved game that disagrees).
int CampaignFeatureIndex(int f);
// The row of feature f in the scenario being played, or null when it is off or not listed.
const CAMPAIGN_FEATURE* CampaignFeature(int f);
// The seat that campaign rules naming "the local human" mean: the local human without a
// network game, the game master's seat in one, so every machine of a game agrees.
int CampaignSeat();
