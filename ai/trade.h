// Computer players' trade: one turn in eight they buy from the black market what they lack,
// sell to it (or now and then to another seat) what they hold beyond need, and they answer the
// sale offers other seats make to them. Every transfer goes through the command senders.
#pragma once

#include "ai/ai_services.h"
#include "engine/state/enums.h"

struct tagTer;

// The usable supply of the seat being handled, per material: the smaller of its stock and its
// stock plus the expected change. Filled by InitBuySell.
extern int ai_supply[TOTAL_MATERIALS];

// Fills ai_supply for seat p (zeros for a seat outside the table).
void InitBuySell(int p);
// How much short of want the supply of mat is; 0 when none.
int WantToBuy(int mat, int want);
// How much the supply of mat exceeds keep; 0 when it does not.
int WantToSell(int mat, int keep);
// Balances p's stocks of every material but credits: buys below 100 units, sells above 500.
void TradeResources(int p);
// Buys amount of mat from the black market, keeping 100 credits; 1 when a purchase was sent.
int GetResource(int p, int mat, int amount);
// Sells amount of mat to another seat (one time in eight) or the black market; 1 when sold.
int SellExtraResource(int p, int mat, int amount);
// Offers amount of mat to the best-liked seat in reach and waits for the answer; 1 when sold.
int SellToOpponent(int p, int mat, int amount);
// The price per unit p asks of buyer for mat when transport costs cost per unit; at least 1.
int OfferPrice(int p, int buyer, int mat, int cost);
// ComputerAnswerToSale, the executors' sale-offer answer: ai/ai_services.h.
