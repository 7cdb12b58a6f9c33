#include "ai/trade.h"

int ai_supply[TOTAL_MATERIALS];

void InitBuySell(int) {}
int WantToBuy(int, int) { return 0; }
int WantToSell(int, int) { return 0; }
void TradeResources(int) {}
int GetResource(int, int, int) { return 0; }
int SellExtraResource(int, int, int) { return 0; }
int SellToOpponent(int, int, int) { return 0; }
int OfferPrice(int, int, int, int) { return 0; }
int ComputerAnswerToSale(tagTer*, tagTer*, int, int, int) { return 0; }
