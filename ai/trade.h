// Computer players' trade: buying what they lack and selling what they have over. Until it is
// built nothing is traded.
#pragma once

void TradeResources(int p);
