/*
 * Keeps the campaign scenarios' victory conditions and special features in one table and answers
 * the rules' questions from it. ApplyCampaignFeatures copies the chosen row's victory condition
 * into the game's globals and turns its features into bits of fCampaignFeaturesFlags. The queries
 * test a feature's bit first and then read its details from the row, mostly through
 * CampaignFeature. The table is also live state: each feature carries the mark fSatisfied, which
 * play changes and the Get/SetCampaignFlags pair packs into bytes and restores.
 * UpdateHeldTerritories has to run before the holding goals are judged, because HaveTerritories
 * reads the marks without moving them.
 */
#include "engine/game/campaign.h"

#include <algorithm>
#include <span>

#include "engine/economy/logistics.h"
#include "engine/game/assertion.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"

namespace {

// A feature row from its identifier and details; unnamed details stay 0.
template <typename... D>
constexpr CAMPAIGN_FEATURE F(int attribute, D... details) {
  // The longest row, territories for scenario 42, fills all 15 details: 1 turn, a count of 13 and
  // 13 territory numbers. One more would stop the build here.
  static_assert(sizeof...(D) <= CAMPAIGN_FEATURE_DETAILS);
  CAMPAIGN_FEATURE f{attribute, {static_cast<int32_t>(details)...}, 0};
  return f;
}

// Fills the unused feature slots of a row. Its attribute 0 is what makes the loops over a row pass
// over it.
constexpr CAMPAIGN_FEATURE kNone = F(NO_CAMPAIGN_FEATURE);

// buildings and turns count only for the types ApplyCampaignFeatures reads them for:
// MANIFEST_DESTINY takes the buildings, ALTAR_STRIFE both, CONQUEST neither.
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

// Every index into CampaignFeatures taken from this result is in bounds, since a number outside
// 0..42 falls back to row 0, which lists no features.
int CurrentCampaignGame() {
  const int n = CampaignGameNumber;
  return n >= 0 && n <= CAMPAIGN_SCENARIOS ? n : 0;
}

int IsFeatureOn(int f) {
  // The range test keeps the shift below within bits 1..13, and row 0 answers 0 even if bits of an
  // earlier scenario are still set.
  if (CurrentCampaignGame() == 0 || f <= NO_CAMPAIGN_FEATURE || f > HOLD_OCEAN_TERRITORIES) return 0;
  return (static_cast<uint32_t>(fCampaignFeaturesFlags) >> f) & 1u;
}

int CampaignFeatureIndex(int f) {
  // Asking for a feature that is off ends the program, so CampaignFeature tests IsFeatureOn before
  // it calls this.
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

// --- applying a scenario ---------------------------------------------------------------------

int ApplyCampaignFeatures(int fNewGame) {
  // Read directly instead of through CurrentCampaignGame, which would turn a number outside the
  // table into 0 and hide the failure from the caller.
  const int n = CampaignGameNumber;
  if (n < 0 || n > CAMPAIGN_SCENARIOS) return 0;
  if (n == 0) {
    // Without a campaign only the bits are cleared; the victory type and its numbers stay as they
    // were set elsewhere.
    fCampaignFeaturesFlags = 0;
    return 1;
  }
  SCENARIO_LIST& s = CampaignFeatures[n];
  const CAMPAIGN_VICTORY v = s.victory;
  gameVictoryType = static_cast<int8_t>(v.type);
  if (v.type == MANIFEST_DESTINY) {
    citiesToWin = v.iNumBuildings;
  } else if (v.type == ALTAR_STRIFE) {
    numShrinesToWin = v.iNumBuildings;
    numTurnsToWin = v.iNumTurns;
  }
  // Scenario 14 lists features 9, 5 and 6, which gives 512 + 32 + 64 = 608.
  uint32_t bits = 0;
  for (CAMPAIGN_FEATURE& f : s.feature) {
    const int a = f.attribute;
    if (a <= NO_CAMPAIGN_FEATURE || a > HOLD_OCEAN_TERRITORIES) continue;
    bits |= 1u << a;
    const bool kept = a == ESTABLISH_GOOD_PACT || a == OBTAIN_TERRITORY ||
                      a == MUST_ELIMINATE_RACE || a == TARTH_SPECIAL_ALTAR_STRIFE ||
                      a == HOLD_OCEAN_TERRITORIES;
    // Marks live in the table and outlast a game, so a new game must clear those of an earlier
    // one. With fNewGame 0 they are left alone.
    if (fNewGame && kept) f.fSatisfied = 0;
  }
  fCampaignFeaturesFlags = static_cast<int32_t>(bits);
  return 1;
}

// --- the features' marks ---------------------------------------------------------------------

namespace {

// Casting const away is allowed because CampaignFeatures itself is not const. Null is passed on,
// so callers must test for it.
CAMPAIGN_FEATURE* MutableFeature(int f) { return const_cast<CAMPAIGN_FEATURE*>(CampaignFeature(f)); }

bool IsHoldingFeature(int a) { return a == OBTAIN_TERRITORY || a == HOLD_OCEAN_TERRITORIES; }

// The races a feature lists: the count comes first; the ban names its technology after them.
std::span<const int32_t> RaceList(const CAMPAIGN_FEATURE& f) {
  const int a = f.attribute;
  if (a != ESTABLISH_GOOD_PACT && a != LOSE_IF_PLAYER_ELIMINATED && a != CANT_RESEARCH_TECH &&
      a != MUST_ELIMINATE_RACE) {
    return {};
  }
  // One detail holds the count, and a ban needs one more for the technology, leaving room for 14
  // races or 13. The clamp keeps the span, and the technology read just after it, inside detail.
  const int room = CAMPAIGN_FEATURE_DETAILS - (a == CANT_RESEARCH_TECH ? 2 : 1);
  const int n = std::clamp<int>(f.detail[0], 0, room);
  return std::span<const int32_t>(f.detail + 1, static_cast<size_t>(n));
}

}  // namespace

void ClearCampaignMarks() {
  for (SCENARIO_LIST& s : CampaignFeatures) {
    for (CAMPAIGN_FEATURE& f : s.feature) f.fSatisfied = 0;
  }
}

int IsFeatureMutable(int f) { return f == ESTABLISH_GOOD_PACT || f == MUST_ELIMINATE_RACE; }

void SetFeatureSatisfied(int f) {
  if (CAMPAIGN_FEATURE* c = MutableFeature(f)) c->fSatisfied = 1;
}

void ClearFeatureSatisfied(int f) {
  if (CAMPAIGN_FEATURE* c = MutableFeature(f)) c->fSatisfied = 0;
}

int IsFeatureSatisfied(int f) {
  const CAMPAIGN_FEATURE* c = CampaignFeature(f);
  return c != nullptr ? c->fSatisfied : 0;
}

int IsRaceInFeature(int f, int race) {
  const CAMPAIGN_FEATURE* c = CampaignFeature(f);
  // Stops a race number such as 255 before the list is searched.
  if (c == nullptr || race < 0 || race >= NUM_PLAYABLE_RACES) return 0;
  for (const int32_t r : RaceList(*c)) {
    if (r == race) return 1;
  }
  return 0;
}

void GetCampaignFlags(int8_t flags[FEATURES_PER_SCENARIO]) {
  const SCENARIO_LIST& s = CampaignFeatures[CurrentCampaignGame()];
  for (int i = 0; i < FEATURES_PER_SCENARIO; ++i) {
    // Only the low byte survives: a holding that began on turn 300 is stored as 44.
    flags[i] = static_cast<int8_t>(static_cast<uint32_t>(s.feature[i].fSatisfied) & 0xFFu);
  }
}

// gameTurn must already hold the loaded game's turn, because the holding marks are worked out
// backwards from it.
void SetCampaignFlags(const int8_t flags[FEATURES_PER_SCENARIO]) {
  const int n = CurrentCampaignGame();
  if (n == 0) return;
  for (int i = 0; i < FEATURES_PER_SCENARIO; ++i) {
    CAMPAIGN_FEATURE& f = CampaignFeatures[n].feature[i];
    // Going through uint8_t keeps bytes above 127 from coming back negative.
    const int low = static_cast<uint8_t>(flags[i]);
    if (!IsHoldingFeature(f.attribute) || low == 0) {
      f.fSatisfied = low;
      continue;
    }
    // The latest turn up to gameTurn whose low byte is low; none before turn 1.
    const int64_t turn = gameTurn;
    // The second modulo brings a negative difference into 0..255. On turn 300 with low byte 250,
    // back is 50 and the holding began on turn 250. On turn 10 with low byte 40, back is 226,
    // which lands before turn 1 and gives 0.
    const int64_t back = ((turn - low) % 256 + 256) % 256;
    const int64_t since = turn - back;
    f.fSatisfied = since >= 1 ? static_cast<int32_t>(since) : 0;
  }
}

// --- goals and restrictions ------------------------------------------------------------------

int HasPactBeenMade(int race) {
  if (!IsFeatureOn(ESTABLISH_GOOD_PACT)) return 1;
  // The goal has a single mark for its whole list: in scenario 10 setting it counts as the pact
  // with both TARTH and MAUG. A race that is not listed needs no pact.
  return IsRaceInFeature(ESTABLISH_GOOD_PACT, race) && !IsFeatureSatisfied(ESTABLISH_GOOD_PACT)
             ? 0
             : 1;
}

int AreFeaturesSatisfied() {
  for (const CAMPAIGN_FEATURE& f : CampaignFeatures[CurrentCampaignGame()].feature) {
    const int a = f.attribute;
    // Empty slots drop out here because IsFeatureOn(0) is 0. Only the pact and elimination goals
    // can hold victory back; other features in the row are ignored.
    if (IsFeatureOn(a) && IsFeatureMutable(a) && f.fSatisfied == 0) return 0;
  }
  return 1;
}

int AreResourcesObtained() {
  const CAMPAIGN_FEATURE* c = CampaignFeature(OBTAIN_RESOURCES);
  if (c == nullptr) return 1;
  const int seat = CampaignSeat();
  // With no valid seat the goal counts as not reached.
  if (!IsSeat(seat)) return 0;
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, seat);
  // Fifteen details hold the count and at most 7 pairs. In scenario 27 the count is 3, with STEEL
  // and 3000 in details 1 and 2, ENDURIUM and 1000 in 3 and 4, and TRIIDIUM and 250 in 5 and 6. A
  // single shortfall fails the whole goal.
  const int n = std::clamp<int>(c->detail[0], 0, (CAMPAIGN_FEATURE_DETAILS - 1) / 2);
  for (int i = 0; i < n; ++i) {
    const int material = c->detail[1 + 2 * i];
    const int amount = c->detail[2 + 2 * i];
    if (material < 0 || material >= TOTAL_MATERIALS) return 0;
    if (stats.materials[material] < amount) return 0;
  }
  return 1;
}

int CanResearchTech(int race, int tech) {
  if (tech < 0 || tech >= TOTAL_TECHNOLOGIES) return 0;
  const CAMPAIGN_FEATURE* c = CampaignFeature(CANT_RESEARCH_TECH);
  if (c == nullptr || !IsRaceInFeature(CANT_RESEARCH_TECH, race)) return 1;
  const std::span<const int32_t> races = RaceList(*c);
  // The technology follows the last race: scenario 15 holds 1, HUMAN, 2, so the list has one race
  // and detail[2] names technology 2.
  return c->detail[1 + races.size()] == tech ? 0 : 1;
}

void FixBrokenResearch() {
  if (!IsFeatureOn(CANT_RESEARCH_TECH)) return;
  const int seats = std::clamp<int>(numPlayers, 0, NUM_SEATS);
  for (int p = 0; p < seats; ++p) {
    const int race = static_cast<uint8_t>(player[p].race);
    // CanResearchTech also gives 0 for a project number outside the technology range, so such a
    // value is reset to 0 here too.
    if (CanResearchTech(race, player[p].curTechProject) == 0) player[p].curTechProject = 0;
  }
}

namespace {

// How many of the territories a holding goal names the campaign seat owns now, and how many
// it needs.
struct Holding {
  int held = 0;
  int needed = 0;
  // Turns that must pass after the one in which the holding began.
  int turns = 0;
};

// The two goals lay out their details differently after the turns. Scenario 16 reads 5 turns, 3
// territories, then their numbers 18, 17 and 37; scenario 41 reads 10 turns and any 10 sea
// territories.
Holding CountHolding(const CAMPAIGN_FEATURE& f) {
  Holding h;
  const int seat = CampaignSeat();
  const auto owns = [seat](int number) {
    // Tested before territory is indexed, as the table's numbers are fixed while the last
    // territory number comes from the map.
    if (number < 1 || number > LastTerritoryNumber()) return false;
    const tagTer& t = territory[number];
    return IsRealTerritory(t) && IsSeat(seat) && t.owner == seat;
  };
  h.turns = f.detail[0];
  if (f.attribute == OBTAIN_TERRITORY) {
    const int n = std::clamp<int>(f.detail[1], 0, CAMPAIGN_FEATURE_DETAILS - 2);
    h.needed = n;
    for (int i = 0; i < n; ++i) {
      if (owns(f.detail[2 + i])) ++h.held;
    }
  } else {
    h.needed = f.detail[1];
    for (int number = 1; number <= LastTerritoryNumber(); ++number) {
      if (IsSeaTerritory(territory[number]) && owns(number)) ++h.held;
    }
  }
  return h;
}

}  // namespace

int HaveTerritories(int f) {
  if (!IsHoldingFeature(f)) return 0;
  const CAMPAIGN_FEATURE* c = CampaignFeature(f);
  // A feature that is off counts as held, so a caller looking for a win must ask IsFeatureOn
  // first, as IsCampaignSpecialSatisfied does.
  if (c == nullptr) return 1;
  const Holding h = CountHolding(*c);
  // Ownership is counted afresh, so a territory lost since the last update fails the goal at once,
  // even with its mark still set.
  if (h.held < h.needed) return 0;
  // A holding the update has not stamped yet began this turn.
  const int64_t since = c->fSatisfied != 0 ? c->fSatisfied : gameTurn;
  // With 15 turns needed, as in scenario 2, a holding stamped on turn 10 is complete from turn 25.
  return static_cast<int64_t>(gameTurn) - since >= h.turns ? 1 : 0;
}

void UpdateHeldTerritories() {
  for (const int f : {OBTAIN_TERRITORY, HOLD_OCEAN_TERRITORIES}) {
    CAMPAIGN_FEATURE* c = MutableFeature(f);
    if (c == nullptr) continue;
    const Holding h = CountHolding(*c);
    if (h.held < h.needed) {
      // Losing even one needed territory restarts the count of turns from nothing.
      c->fSatisfied = 0;
    } else if (c->fSatisfied == 0) {
      // Stamped only while the mark is 0; stamping on every check would move the start along with
      // gameTurn and the required turns would never pass.
      c->fSatisfied = gameTurn;
    }
  }
}

int IsTimeLimitExceeded() {
  const CAMPAIGN_FEATURE* c = CampaignFeature(TIME_LIMIT);
  // The limit's own turn already counts as exceeded: scenario 14, with limit 40, runs out when
  // gameTurn reaches 40.
  return c != nullptr && c->detail[0] <= gameTurn ? 1 : 0;
}

int IsAirBuildingExcluded(int type) {
  if (!IsFeatureOn(NO_AIR_UNITS)) return 0;
  switch (type) {
    case AIRPORT1:
    case AIRPORT2:
    case FORTBLDG4:
    case MISSILEBLDG1:
    case MISSILEBLDG2:
      return 1;
    default:
      return 0;
  }
}

int IsAirUnitExcluded(int type) {
  if (!IsFeatureOn(NO_AIR_UNITS)) return 0;
  switch (type) {
    case PLANE1:
    case PLANE2:
    case PLANE3:
    case MISSILEUNIT1:
    case MISSILEUNIT2:
    case MISSILEUNIT3:
    case FORTUNIT4:
    case AIR_COMMAND:
    case FLAK_SHIP:
    case SIEGE_CRUISER:
    case SIEGE_MISSILE:
      return 1;
    default:
      return 0;
  }
}

int IsTarthSpecialActivated() {
  return IsFeatureOn(TARTH_SPECIAL_ALTAR_STRIFE) && IsFeatureSatisfied(TARTH_SPECIAL_ALTAR_STRIFE)
             ? 1
             : 0;
}

int IsTarthSpecialGameOver() {
  if (!IsTarthSpecialActivated()) return 0;
  const int seat = CampaignSeat();
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    const tagTer& t = territory[number];
    if (!IsRealTerritory(t)) continue;
    // A shrine anywhere keeps the game going, whoever owns the territory, the campaign seat
    // included.
    if (FindBuilding(&t, CLASS_SHRINE, 0) >= 0) return 0;
    // Only finished City Centers count, so a rival with one still under construction does not hold
    // the end back.
    if (IsSeat(t.owner) && t.owner != seat && FindCompletedBuilding(&t, CLASS_CITY_CENTER, 0) >= 0) {
      return 0;
    }
  }
  return 1;
}

int IsCampaignSpecialSatisfied() {
  const int n = CurrentCampaignGame();
  // Scenarios 13 and 15 also have a resource goal, but only in 27 does reaching it win outright.
  // The IsFeatureOn test matters because AreResourcesObtained gives 1 for a goal that is off.
  if (n == 27 && IsFeatureOn(OBTAIN_RESOURCES) && AreResourcesObtained()) return 1;
  if (IsFeatureOn(HOLD_OCEAN_TERRITORIES) && HaveTerritories(HOLD_OCEAN_TERRITORIES)) return 1;
  // Scenario 7 pairs its territory with a pact goal, and there holding the territory does not win
  // by itself.
  if (n != 7 && IsFeatureOn(OBTAIN_TERRITORY) && HaveTerritories(OBTAIN_TERRITORY)) return 1;
  return IsTarthSpecialGameOver();
}

// The marks are the only part of the table that this code changes, so clearing them restores its
// starting state.
KESTRANE_STATE_RESET(kResetRecords, [] {
  ClearCampaignMarks();
});
