#include "ai/trade.h"

void TradeResources(int p) {}
