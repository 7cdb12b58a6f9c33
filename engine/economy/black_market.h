// The black market of the dealers who take no seat: their material prices, the mercenary rows
// they sell once to each seat, and the executors of the resource and mercenary purchases. The
// executors run for peers' commands, so every argument is checked before anything changes.
#pragma once
#include <cstdint>

#include "engine/state/enums.h"

struct PLAYER;

// Per unit, by material: what the dealers pay for it, and what they ask for it.
extern const int skirBuyPrice[TOTAL_MATERIALS];
extern const int skirSellPrice[TOTAL_MATERIALS];

struct SKIR_ARMY {
  int turnAvailable;  // first turn the row is offered
  int type;           // UNIT_TYPES
  int16_t experience;
  int iCost;          // credits
};

inline constexpr int SKIR_ARMY_ROWS = 25;
extern const SKIR_ARMY skirArmies[SKIR_ARMY_ROWS];

// The row's price; 0 for a row outside the table.
int SkirArmyPrice(int row);

// A deal of amount units of material (FOOD..ART_OBJECTS) in territory: a purchase for amount >= 0, a
// sale to the dealers for a negative amount. Refused (0, nothing changes) for another material,
// a territory the player does not own, a purchase the credits do not cover or a sale above the
// stock; 1 when carried out.
int SkirBlackResource(PLAYER* player, int material, int amount, int territory);

// Buys mercenary row for the player, placed in territory. Refused (0, nothing created) for a row
// outside the table, one not offered yet or already bought by the player, a price above the
// credits, or a territory the player does not own; 1 when the unit was created and paid for.
// The unit takes globalID: in a network game the identifier the master wrote into the command,
// so that every machine creates the same unit; 0 numbers it here (a game without network).
int SkirBlackUnit(PLAYER* player, int row, int territory, int globalID);
