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

// --- applying a scenario ---------------------------------------------------------------------

// Sets the victory rules and the feature bits of the scenario being played (none for 0) and,
// with fNewGame, clears the goals it keeps marks for. 0 for a scenario number outside the
// table (a damaged saved game or launch file): nothing is changed; else 1.
int ApplyCampaignFeatures(int fNewGame);

// --- the features' marks ---------------------------------------------------------------------

// Clears the satisfied marks of every scenario, as the program starts.
void ClearCampaignMarks();
// 1 for the goals that must be met before the campaign seat's victory counts.
int IsFeatureMutable(int f);
// The satisfied mark of feature f in the scenario being played; a feature that is off has no
// mark: reading gives 0, setting and clearing do nothing.
void SetFeatureSatisfied(int f);
void ClearFeatureSatisfied(int f);
int IsFeatureSatisfied(int f);
// 1 when race is in the race list of feature f (features 1, 3, 4, 11). A race outside 0..6
// (255 for a seat nobody plays) is in no list.
int IsRaceInFeature(int f, int race);

// The saved game keeps the low byte of each of the scenario's three marks. For the holding
// features (2, 13) the mark is the turn the holding began; it comes back as the latest turn
// not after gameTurn with that low byte, which is exact for holdings shorter than 256 turns.
void GetCampaignFlags(int8_t flags[FEATURES_PER_SCENARIO]);
void SetCampaignFlags(const int8_t flags[FEATURES_PER_SCENARIO]);

// --- goals and restrictions ------------------------------------------------------------------

// 1 unless the pact goal is on, lists race and is not met yet.
int HasPactBeenMade(int race);
// 0 while a goal that must be met before victory (features 1 and 11) is not met; else 1.
int AreFeaturesSatisfied();
// 1 when the resource goal is off or the campaign seat's stocks reach every listed amount.
// A query: reads the seat's statistics and leaves the game as it found it.
int AreResourcesObtained();
// 0 when the research ban is on, lists race and names tech; 0 for a value that is not a
// technology; else 1.
int CanResearchTech(int race, int tech);
// With the research ban on, every seat below numPlayers whose current project is banned to its
// race drops it. Run after a load.
void FixBrokenResearch();
// Holding goals (f 2 or 13, else 0): 1 when the feature is off, or when the campaign seat holds
// the territories now and has held them for the required turns. A query: the mark moves only
// in UpdateHeldTerritories.
int HaveTerritories(int f);
// The victory phase's update of the holding marks, once per check before any goal is read:
// a holding that broke clears the mark, a holding that began is stamped with gameTurn.
void UpdateHeldTerritories();
// 1 when the time limit is on and its turn has come.
int IsTimeLimitExceeded();
// With aircraft banned: 1 for the air buildings and air unit types.
int IsAirBuildingExcluded(int type);
int IsAirUnitExcluded(int type);
// The changed shrine goal: on once the first shrine victory was completed; over once no other
// seat owns a City Center and no shrine is left on the planet.
int IsTarthSpecialActivated();
int IsTarthSpecialGameOver();
// 1 when a goal that wins the campaign seat the scenario on its own is met.
int IsCampaignSpecialSatisfied();
