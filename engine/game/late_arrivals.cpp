/*
 * Brings a new race into a running campaign game, as one step of the turn. LateArrival asks the
 * campaign feature whether an entry is due next turn, picks a landing territory for it and gives
 * the race the seat at index numPlayers. The entry's row in the constant table then fills the
 * seat, its pact, the territory's stock and the troops. Both reasons to stay away are tested
 * before anything changes, so a skipped arrival leaves the game as it was. The seat count must
 * rise before the pact is made, and the territory must have its owner before the colonizers land.
 */
#include "engine/game/late_arrivals.h"

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/economy/labour.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"

namespace {

constexpr int kTaxLevel = 2;
constexpr int kNoOne = 127;  // sendTo: talks to no seat

// A landing zone that names a territory of this planet with tiles of its own.
bool ZoneOnPlanet(int zone) {
  // The range test comes first, so territory is indexed only with 1 to LastTerritoryNumber(). Zone
  // 0 never passes, which lets PickLandingSite use 0 for "nowhere".
  return zone >= 1 && zone <= LastTerritoryNumber() && IsRealTerritory(territory[zone]);
}

// The entry that arrives next turn: the last listed pair whose turn follows this one; -1 if none.
int ArrivingEntry() {
  // detail[0] holds the number of pairs; pair i has its entry at 1 + 2i and its turn at 2 + 2i.
  // With {2, 4, 10, 7, 15}, entry 4 is found while gameTurn is 9 and entry 7 while it is 14.
  const CAMPAIGN_FEATURE* f = CampaignFeature(LATE_ARRIVAL);
  if (f == nullptr) return -1;
  const int pairs = f->detail[0];
  int entry = -1;
  // The second condition stops the loop at the end of detail even when the stated number of pairs
  // is larger than the array can hold.
  for (int i = 0; i < pairs && 2 + 2 * i < CAMPAIGN_FEATURE_DETAILS; ++i) {
    if (f->detail[2 + 2 * i] - 1 == gameTurn) entry = f->detail[1 + 2 * i];
  }
  // The result indexes LateArrivalData, so a number outside the table counts as no arrival.
  return entry >= 0 && entry < LATE_ARRIVAL_ENTRIES ? entry : -1;
}

// Fills the new seat from the table row. It runs after numPlayers was raised and before
// ArrivalPact, whose pact would otherwise be wiped by the clearing of the masks below.
void SeatArrival(int p, const LATE_ARRIVAL_STRUCT& e, int landing) {
  PLAYER& seat = player[p];
  seat.race = static_cast<int8_t>(e.eRace);
  seat.controller = CONTROLLER_FIRST_COMPUTER;
  seat.pNum = static_cast<int8_t>(p);
  seat.sendTo = kNoOne;
  // Only the credits belong to the seat; LateArrival puts the other materials into the landing
  // territory.
  PACKED_SET(seat.materials, CREDITS, e.iStartingMaterials[CREDITS]);
  seat.curTechProject = 0;
  seat.taxRate = kTaxLevel;
  chSkillLevel[p] = static_cast<int8_t>(computerSkill);
  for (TECH& tech : technology) {
    if (tech.level <= e.iTechLevelResearched) DiscoverTech(p, &tech);
  }
  // The queue is cleared through a local copy of its head, so the result has to be stored back
  // into the seat.
  TechNodeRef head = seat.headTech;
  ClearTechQueue(&head);
  seat.headTech = head;
  for (int q = 0; q < NUM_SEATS; ++q) {
    PACKED_SET(seat.alliance, q, 0);
    PACKED_SET(seat.pubAlliance, q, 0);
  }
  for (int q = 0; q < numPlayers && q < NUM_SEATS; ++q) lastProposal[p][q] = 0;
  seat.homeTerritory = static_cast<int16_t>(landing);
}

// The pact the entry brings, with the first seat in play of the named race.
void ArrivalPact(int p, const STARTING_PACT& pact) {
  // At most one pact is made: the first matching seat in seat order gets it, and a second seat of
  // the same race gets none. When no played seat has the race, the newcomer simply arrives without
  // a pact.
  if (pact.eType == 0) return;
  for (int q = 0; q < numPlayers && q < NUM_SEATS; ++q) {
    if (q == p || player[q].race != pact.eRace || !IsPlayedSeat(player[q].controller)) continue;
    MakePact(q, p, pact.eType);
    return;
  }
}

}  // namespace

// clang-format off
const LATE_ARRIVAL_STRUCT LateArrivalData[LATE_ARRIVAL_ENTRIES] = {
    {CHCHT, {2, 37, 33, 5}, 1, {10000, 5000, 3000, 100, 500, 500, 0, 0, 20, 10, 10},
     {{COLONIZER, 2}, {ARTILLERY1, 4}, {AAV, 4}, {ARTILLERY3, 2}, {INFANTRY2, 3}, {INFANTRY3, 5},
      {SCOUT, 3}, {MEDIC, 1}, {GENERAL, 1}},
     {UVAMOSK, ALLIANCE_MILITARY}},
    {CHCHT, {1, 27, 31, 15}, 0, {700, 2000, 3000, 100, 300, 100, 0, 0, 10, 5, 10},
     {{AAV, 8}, {ARTILLERY2, 4}, {GENERAL, 2}, {MEDIC, 1}, {SCOUT, 4}, {INFANTRY3, 2},
      {INFANTRY1, 6}, {COLONIZER, 7}},
     {HUMAN, ALLIANCE_MILITARY}},
    {CYTH, {28, 1, 12, 26}, 2, {1000, 1000, 1500, 150, 200, 50, 10, 0, 10, 10, 0},
     {{COLONIZER, 8}, {ARTILLERY4, 1}, {ARTILLERY2, 4}, {MEDIC, 2}, {GENERAL, 4}, {INFANTRY3, 4},
      {SCOUT, 5}},
     {0, 0}},
    {UVAMOSK, {32, 49, 58, 17}, 1, {1000, 500, 1500, 100, 200, 50, 0, 0, 10, 10, 5},
     {{COLONIZER, 5}, {AAV, 10}, {GENERAL, 2}, {SCOUT, 5}},
     {0, 0}},
    {UVAMOSK, {29, 43, 26, 9}, 2, {5000, 5000, 1500, 100, 200, 50, 0, 0, 10, 0, 1},
     {{COLONIZER, 8}, {INFANTRY3, 5}, {INFANTRY2, 4}, {AAV, 8}, {GENERAL, 2}, {INFANTRY1, 8},
      {ARTILLERY2, 4}},
     {MAUG, ALLIANCE_MILITARY}},
    {TARTH, {3, 22, 59, 30}, 3, {7000, 7000, 3000, 100, 400, 100, 0, 0, 20, 5, 1},
     {{COLONIZER, 10}, {INFANTRY3, 10}, {INFANTRY2, 4}, {GENERAL, 4}, {SCOUT, 5},
      {ARTILLERY3, 10}, {AAV, 5}, {ARTILLERY2, 8}},
     {CYTH, ALLIANCE_MILITARY}},
    {CHCHT, {8, 25, 5, 3}, 2, {1000, 1000, 1500, 100, 200, 100, 0, 0, 10, 5, 4},
     {{SHIP_TRANSPORT, 4}, {COLONIZER, 5}, {INFANTRY3, 4}, {ARTILLERY3, 3}, {AAV, 5},
      {FLAK_SHIP, 1}, {SEA_COMMAND, 1}, {SUBMARINE, 2}, {DESTROYER, 2}},
     {HUMAN, ALLIANCE_MILITARY}},
    {CYTH, {17, 46, 60, 18}, 1, {1000, 1000, 1500, 100, 100, 100, 0, 0, 10, 5, 0},
     {{COLONIZER, 4}, {GENERAL, 2}, {INFANTRY1, 10}, {ARTILLERY3, 1}, {MEDIC, 2}},
     {0, 0}},
    {RELU, {40, 34, 50, 14}, 1, {1250, 1000, 1500, 100, 200, 100, 30, 0, 20, 5, 4},
     {{COLONIZER, 6}, {AAV, 4}, {GENERAL, 2}, {INFANTRY3, 2}, {ARTILLERY3, 6}, {ARTILLERY2, 4},
      {MEDIC, 2}, {SCOUT, 4}},
     {0, 0}},
    // ARTILLERY3 is listed twice here; both entries land.
    {TARTH, {31, 5, 39, 49}, 2, {1500, 1000, 1500, 100, 200, 100, 50, 0, 50, 30, 6},
     {{COLONIZER, 8}, {INFANTRY3, 10}, {INFANTRY4, 10}, {ARTILLERY2, 4}, {ARTILLERY3, 2},
      {GENERAL, 2}, {MEDIC, 2}, {ARTILLERY3, 2}, {SCOUT, 4}},
     {0, 0}},
};
// clang-format on

int PickLandingSite(int iIndex) {
  // Entry 0 lists zones 2, 37, 33 and 5. If 2 and 37 are owned and 33 is free, 33 is chosen. If
  // all four are owned, the answer is 2 again, so a landing on another seat's land is possible. If
  // 2 is not on the planet and the others are owned, the answer is 0.
  if (iIndex < 0 || iIndex >= LATE_ARRIVAL_ENTRIES) return 0;
  const int* zones = LateArrivalData[iIndex].iPossibleLandingZones;
  for (int i = 0; i < LANDING_ZONES; ++i) {
    if (ZoneOnPlanet(zones[i]) && !IsSeat(territory[zones[i]].owner)) return zones[i];
  }
  return ZoneOnPlanet(zones[0]) ? zones[0] : 0;
}

void LateArrival() {
  if (!IsFeatureOn(LATE_ARRIVAL)) return;
  const int entry = ArrivingEntry();
  if (entry < 0) return;
  const LATE_ARRIVAL_STRUCT& e = LateArrivalData[entry];
  const int landing = PickLandingSite(entry);
  // The zones are fixed numbers made for the campaign's own planets; on another planet, or with
  // every seat taken, the race stays away rather than ending the game.
  if (landing == 0) {
    DebugMessageF("Late arrival %d skipped: none of its landing zones is on this planet", entry);
    return;
  }
  if (numPlayers < 0 || numPlayers >= NUM_SEATS) {
    DebugMessageF("Late arrival %d skipped: every seat is taken", entry);
    return;
  }

  const int p = numPlayers;
  // The pact functions refuse a seat number that is not below numPlayers, so the count is raised
  // before ArrivalPact runs.
  numPlayers = p + 1;
  SeatArrival(p, e, landing);
  ArrivalPact(p, e.StartingPacts);
  InitAbilities();

  tagTer* t = &territory[landing];
  for (int m = 1; m < TOTAL_MATERIALS; ++m) PACKED_SET(t->materials, m, e.iStartingMaterials[m]);
  // Only unowned land changes hands. After a landing on an owned zone the owner stays and no
  // buildings are made.
  if (!IsSeat(t->owner)) {
    t->healing = 0;
    t->owner = static_cast<int8_t>(p);
    t->energySupply = 100;
    if (IsSeaTerritory(*t)) {
      SyncCreateBuilding(t, SEA_PLATFORM);
    } else {
      SyncCreateBuilding(t, HOUSING3);
      SyncCreateBuilding(t, GOVERNMENT);
    }
  }

  // Rows with fewer than ten kinds of troops leave the remaining slots zero, and those are skipped
  // here.
  for (const ARMY_COUNT& troop : e.StartingTroops) {
    if (troop.eType == NO_UNIT) continue;
    for (int i = 0; i < troop.iCount; ++i) {
      // Colonizers become people when the race owns the ground: {COLONIZER, 2} adds 200 to both
      // population counts and creates no unit. On land owned by another seat they arrive as
      // ordinary units instead.
      if (troop.eType == COLONIZER && t->owner == p) {
        t->population = static_cast<int16_t>(t->population + LATE_COLONIZER_PEOPLE);
        t->orgPopulation = static_cast<int16_t>(t->orgPopulation + LATE_COLONIZER_PEOPLE);
        continue;
      }
      tagArmy* unit = SyncCreateUnit(t, p, troop.eType);
      // A unit that could not be created is passed over, and the rest of the troops still land.
      if (unit != nullptr) unit->experience = LATE_TROOP_EXPERIENCE;
    }
  }

  // These steps come last, when the seat, the territory, its people and the troops are all in
  // place.
  InitAIData(p);
  InitLateFeelings(p);
  VerifyLaborUnits(t);
  RedrawBackWnd();
  LogEvent(localHumanPlayer, E_LATE_ARRIVING_RACE, reinterpret_cast<intptr_t>(raceNames[e.eRace]),
           reinterpret_cast<intptr_t>(t));
}
