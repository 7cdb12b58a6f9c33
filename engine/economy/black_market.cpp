/*
 * Holds the price and mercenary tables of the black market and carries out deals against them.
 * Both executors follow one pattern: they test the request against the tables, the player's
 * credits and the ownership of the territory, and return 0 on the first test that fails. Only
 * after that do they write to the shared game state, which is the credits, the territory's stock,
 * the new unit and the player's mask of rows already bought. A completed deal ends by redrawing
 * the world map and returning 1.
 */
#include "engine/economy/black_market.h"

#include <cstdint>

#include "engine/game/global_ids.h"
#include "engine/game/random_events.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"

// Both price tables are indexed by material number, and entry 0, credits, is never traded. From
// index 1 on, the asking price is above the paying price, so buying and selling back loses
// credits: ten units of material 5 cost 150 and bring back 20. Keep that gap when changing a
// price, or a player could earn credits by repeating the round trip.
const int skirBuyPrice[TOTAL_MATERIALS] = {0, 1, 1, 1, 1, 2, 4, 6, 2, 5, 75};
const int skirSellPrice[TOTAL_MATERIALS] = {0, 2, 3, 3, 3, 15, 30, 75, 10, 20, 125};

// A row's position is its identity: it is the row argument of a purchase and the bit number in
// skirArmiesUsed. Reordering rows would therefore change what an already set bit stands for. The
// rows are not sorted by turn, as row 0 opens on turn 6 and row 1 on turn 4. Rows that differ only
// in their turn, such as the last INFANTRY4 ones, are separate offers, each of which a seat can
// buy once.
const SKIR_ARMY skirArmies[SKIR_ARMY_ROWS] = {
    {6, SCOUT, 250, 300},
    {4, INFANTRY1, 100, 50},
    {15, INFANTRY2, 400, 275},
    {30, INFANTRY3, 0, 500},
    {50, INFANTRY4, 375, 1000},
    {12, MEDIC, 0, 150},
    {9, ARTILLERY1, 200, 225},
    {23, ARTILLERY2, 350, 425},
    {40, ARTILLERY3, 125, 650},
    {85, ARTILLERY4, 0, 1000},
    {20, AAV, 50, 300},
    {12, SHIP_TRANSPORT, 0, 125},
    {24, SUBMARINE, 250, 700},
    {30, SHIP_BATTLESHIP, 0, 675},
    {60, SHIP_CARRIER, 0, 800},
    {75, SIEGE_CRUISER, 0, 1500},
    {100, SEA_COLONIZER, 0, 2000},
    {125, INFANTRY4, 400, 1500},
    {130, INFANTRY4, 400, 1500},
    {135, INFANTRY4, 400, 1500},
    {140, INFANTRY4, 400, 1500},
    {125, ARTILLERY4, 400, 1750},
    {130, ARTILLERY4, 400, 1750},
    {135, ARTILLERY4, 400, 1750},
    {140, ARTILLERY4, 400, 1750},
};

namespace {

// Guards both the table lookup and the shift by row: valid rows are 0 to 24, which also fit the
// bits of a 32-bit mask.
bool IsArmyRow(int row) { return row >= 0 && row < SKIR_ARMY_ROWS; }

// The territory when it is a real one that seat pNum owns, else null.
tagTer* OwnedTerritory(int pNum, int tNum) {
  // The range test must come before the array is indexed, since the number arrives unchecked from
  // the caller. Entry 0 is refused like a number past the end.
  if (tNum < 1 || tNum > LastTerritoryNumber()) return nullptr;
  tagTer* t = &territory[tNum];
  if (!IsRealTerritory(*t) || t->owner != pNum) return nullptr;
  return t;
}

// Returns 64 bits so that callers can add or subtract a whole deal and compare the result with the
// 32-bit limit without overflowing first.
int64_t Credits(const PLAYER& p) { return PACKED_GET(p.materials, CREDITS); }

// Applies a signed change and tests nothing, so the caller must already have made sure that the
// new balance is affordable and in range.
void AddCredits(PLAYER& p, int64_t delta) {
  PACKED_SET(p.materials, CREDITS, Credits(p) + delta);
}

}  // namespace

// No row in the table costs 0, as the cheapest is 50, so a result of 0 can only mean a row outside
// the table.
int SkirArmyPrice(int row) { return IsArmyRow(row) ? skirArmies[row].iCost : 0; }

// The sign of amount picks the price table and carries through the arithmetic, so one path serves
// both directions. Buying 10 units of material 1 gives a cost of 20; selling 10 gives a cost of
// -10, and subtracting that raises the credits by 10. An amount of 0 passes with nothing moved and
// still returns 1.
int SkirBlackResource(PLAYER* player, int material, int amount, int territoryNum) {
  if (player == nullptr || material < FOOD || material > ART_OBJECTS) return 0;
  tagTer* t = OwnedTerritory(player->pNum, territoryNum);
  if (t == nullptr) return 0;
  const int64_t stock = PACKED_GET(t->materials, material);
  // Widened before any arithmetic: the product with a price can exceed 32 bits, and the negation
  // below would overflow for the lowest int value.
  const int64_t units = amount;
  // A sale brings the dealers' paying price: a negative cost.
  const int64_t cost = units * (units >= 0 ? skirSellPrice[material] : skirBuyPrice[material]);
  // The test for a positive cost keeps sales out of the credit check. Without it, a player whose
  // balance is below the negative cost, say -100 credits against a cost of -10, could not sell.
  if (cost > 0 && cost > Credits(*player)) return 0;
  if (units < 0 && -units > stock) return 0;
  // Caps both balances at the largest 32-bit value. The first half matters for a purchase, which
  // raises the stock, and the second for a sale, which raises the credits.
  if (stock + units > INT32_MAX || Credits(*player) - cost > INT32_MAX) return 0;
  // From here on nothing can refuse the deal, so stock and credits change together or not at all.
  PACKED_SET(t->materials, material, stock + units);
  AddCredits(*player, -cost);
  RedrawWorldMap();
  return 1;
}

// Checks the offer first, then the territory, and creates the unit before taking payment. The
// experience, level and transit flag are then written over whatever CreateUnit set up.
int SkirBlackUnit(PLAYER* player, int row, int territoryNum, int globalID) {
  if (player == nullptr || !IsArmyRow(row)) return 0;
  const SKIR_ARMY& offer = skirArmies[row];
  // The opening turn itself counts, so row 0 can be bought from turn 6 on. No closing turn is
  // tested.
  if (gameTurn < offer.turnAvailable) return 0;
  // Each player carries one bit per row, so a purchase by one seat leaves the row open to the
  // others.
  if ((player->skirArmiesUsed & (int32_t{1} << row)) != 0) return 0;
  if (offer.iCost > Credits(*player)) return 0;
  tagTer* t = OwnedTerritory(player->pNum, territoryNum);
  if (t == nullptr) return 0;
  // Every machine runs the purchase, so the unit is created here rather than through the
  // master's creation command.
  const int id = globalID != 0 ? globalID : GetGlobalID();
  // The identifier is narrowed to 16 bits here, so a value passed in globalID has to fit that
  // range to be kept unchanged.
  tagArmy* unit = CreateUnit(t, player->pNum, offer.type, static_cast<int16_t>(id));
  // Creation can still fail after all the checks. Leaving before the credits and the mask are
  // touched means that the player pays nothing and the row stays on offer.
  if (unit == nullptr) return 0;
  AddCredits(*player, -offer.iCost);
  unit->experience = offer.experience;
  // The level is worked out from the same experience value, so the two fields agree from the
  // start. Change them together.
  unit->level = static_cast<int16_t>(GetLevel(offer.experience));
  // Set only once the unit exists, and it is this bit that makes a second purchase of the row
  // fail.
  player->skirArmiesUsed = player->skirArmiesUsed | (int32_t{1} << row);
  unit->flags = static_cast<int16_t>(unit->flags | ARMY_FLAG_IN_TRANSIT);
  // Both conditions are needed: a ground unit bought into a land territory and a unit of another
  // style are left as created.
  if (StyleOf(offer.type) == GROUND && IsSeaTerritory(*t)) Embark(unit);
  AddSkirLog(player->pNum, territoryNum, 3, offer.iCost);
  RedrawWorldMap();
  return 1;
}
