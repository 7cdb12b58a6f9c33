#include "ai/trade.h"

#include <algorithm>
#include <cstdint>

#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/feelings.h"
#include "ai/material_jobs.h"
#include "commands/command_layer.h"
#include "commands/player_commands.h"
#include "commands/world_commands.h"
#include "engine/economy/black_market.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

int ai_supply[TOTAL_MATERIALS];

namespace {

constexpr int kKeepCredits = 100;    // a purchase never spends the last of these
constexpr int kBuyBelow = 100;       // stocks topped up to this
constexpr int kSellAbove = 500;      // stocks above this are sold
constexpr int kTradeMorale = 80;     // the least morale a territory sells from
constexpr int kOfferShare = 7;       // one time in eight a surplus is offered to a seat first
constexpr int kFeelingStep = 4;      // a sale's effect on feelings
constexpr int kLeastFeeling = -10;   // seats liked less than this get no offer and are refused
constexpr int kMostTransport = 100;  // dearer transport than this and no offer is made
constexpr int kAcceptBase = 50;      // the answer's lean toward a wanted or surplus material
// Races with this ability trade only from territories with a culture building.
constexpr int kCultureAbilityRow = 27;
// A black-market deal carries its amount in a signed word, a sale between seats in a word.
constexpr int kMostDealUnits = 0x7FFF;
constexpr int kMostSaleUnits = 0xFFFF;

bool IsTradedMaterial(int m) { return m >= FOOD && m <= ART_OBJECTS; }

int Clamp(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int Stock(const tagTer* t, int m) { return PACKED_GET(t->materials, m); }
int Credits(int p) { return PACKED_GET(player[p].materials, CREDITS); }

// p's territories, by the ring of the running computer turn, linked afresh when it is not p's.
// Territories that changed hands since it was linked are left out.
int RingOf(int p, tagTer** out) {
  if (lastPlayerLinked != p || lastTurnLinked != gameTurn) LinkMyTerritories(&player[p], tLoop);
  return OwnRingTerritories(p, out);
}

// A territory p trades from: any, unless p's race needs a culture building there.
bool FitToTrade(int p, const tagTer* t) {
  return PACKED_GET(t->ai.nBuildings, CLASS_CULTURE) != 0 ||
         SeatAbility(p, kCultureAbilityRow) == 0;
}

// The buyer's territory for a sale from src: owned by a played seat other than p that p is not
// at war with, holding finished housing; the best liked, then the cheapest to reach, the later
// one winning ties. Null when no seat is liked or reachable enough.
tagTer* FindBuyer(int p, const tagTer* src) {
  tagTer* best = nullptr;
  int bestFeeling = kLeastFeeling;
  int bestCost = kMostTransport;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    const int owner = t->owner;
    if (owner == p || !SeatInPlay(owner) || AtWar(p, owner)) continue;
    if (FindCompletedBuilding(t, CLASS_HOUSING, 0) < 0) continue;
    const int feeling = feelingsTowards[p][owner];
    const int cost = CalcTransferOverhead(src, t);
    if (feeling >= bestFeeling && cost <= bestCost) {
      best = t;
      bestFeeling = feeling;
      bestCost = cost;
    }
  }
  return best;
}

}  // namespace

void InitBuySell(int p) {
  std::fill(std::begin(ai_supply), std::end(ai_supply), 0);
  if (!IsSeat(p)) return;
  PLAYER_STATS stats{};
  SeatStatistics(&stats, p);
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    const int64_t stock = stats.materials[m];
    ai_supply[m] = Clamp(std::min(stock, stock + stats.newMaterials[m]));
  }
}

int WantToBuy(int mat, int want) {
  if (mat < 0 || mat >= TOTAL_MATERIALS) return 0;
  return Clamp(std::max<int64_t>(int64_t{want} - ai_supply[mat], 0));
}

int WantToSell(int mat, int keep) {
  if (mat < 0 || mat >= TOTAL_MATERIALS) return 0;
  return Clamp(std::max<int64_t>(int64_t{ai_supply[mat]} - keep, 0));
}

void TradeResources(int p) {
  if (!IsSeat(p)) return;
  for (int m = FOOD; m <= ART_OBJECTS; ++m) {
    InitBuySell(p);
    GetResource(p, m, WantToBuy(m, kBuyBelow));
    SellExtraResource(p, m, WantToSell(m, kSellAbove));
  }
}

int GetResource(int p, int mat, int amount) {
  if (!IsSeat(p) || !IsTradedMaterial(mat) || amount <= 0) return 0;
  amount = std::min(amount, (ai_supply[CREDITS] - kKeepCredits) / skirSellPrice[mat]);
  if (amount <= 0) return 0;
  tagTer* ring[TER_LINK_NODES];
  const int n = RingOf(p, ring);
  tagTer* dst = nullptr;
  for (int i = 0; i < n; ++i) {
    if (!FitToTrade(p, ring[i])) continue;
    if (dst == nullptr || ring[i]->morale >= dst->morale) dst = ring[i];
  }
  if (dst == nullptr) return 0;
  return SendBlackResource(&player[p], mat, std::min(amount, kMostDealUnits), dst->tNum) != 0;
}

int SellExtraResource(int p, int mat, int amount) {
  if (!IsSeat(p) || !IsTradedMaterial(mat) || amount <= 0) return 0;
  if ((LocalRand() & kOfferShare) == 0 && SellToOpponent(p, mat, amount) != 0) return 1;
  tagTer* ring[TER_LINK_NODES];
  const int n = RingOf(p, ring);
  tagTer* src = nullptr;
  for (int i = 0; i < n; ++i) {
    if (!FitToTrade(p, ring[i]) || ring[i]->morale < kTradeMorale) continue;
    if (src == nullptr || Stock(ring[i], mat) > Stock(src, mat)) src = ring[i];
  }
  if (src == nullptr) return 0;
  amount = std::min({amount, Stock(src, mat), kMostDealUnits});
  if (amount <= 0) return 0;
  return SendBlackResource(&player[p], mat, -amount, src->tNum) != 0;
}

int OfferPrice(int p, int buyer, int mat, int cost) {
  if (!IsSeat(p) || !IsSeat(buyer) || !IsTradedMaterial(mat)) return 1;
  const int sell = skirSellPrice[mat];
  const int margin = sell - skirBuyPrice[mat];
  const int64_t price =
      int64_t{sell} - cost - (int64_t{feelingsTowards[p][buyer]} + 10) * margin / 60;
  return Clamp(std::max<int64_t>(price, 1));
}

int SellToOpponent(int p, int mat, int amount) {
  if (!IsSeat(p) || !IsTradedMaterial(mat) || amount <= 0) return 0;
  // A seat already in a negotiation (this may run inside the wait of its own offer) makes no
  // second offer: the answer to the first would be taken for this one.
  if (negStatus[p] != NO_NEG) return 0;
  tagTer* ring[TER_LINK_NODES];
  const int n = RingOf(p, ring);
  tagTer* src = nullptr;
  for (int i = 0; i < n; ++i) {
    if (src == nullptr || Stock(ring[i], mat) >= Stock(src, mat)) src = ring[i];
  }
  if (src == nullptr) return 0;
  amount = std::min({amount, Stock(src, mat), kMostSaleUnits});
  if (amount <= 0) return 0;

  tagTer* dst = FindBuyer(p, src);
  if (dst == nullptr) return 0;
  const int buyer = dst->owner;
  const int cost = CalcTransferOverhead(src, dst);
  const int price = OfferPrice(p, buyer, mat, cost);
  if (int64_t{Credits(buyer)} < (int64_t{cost} + price) * amount) return 0;

  SendSetNegStatus(p, PROPOSE_NEG);
  SendOfferSale(src, dst, mat, amount, price);
  const NEG_STATUS answer = WaitForAnswer(p, buyer);

  // The answer may have run other seats' trade code, and commands received meanwhile may have
  // moved land and stocks: the supply is p's again and the sale is checked afresh.
  InitBuySell(p);
  int sold = 0;
  if (answer == ACCEPT_NEG) {
    const int left = std::min(amount, Stock(src, mat));
    if (gameOver == 0 && SeatInPlay(buyer) && src->owner == p && dst->owner == buyer &&
        left > 0) {
      sold = SendSellMaterials(src, dst, mat, left, price) != 0;
      InitBuySell(p);
    }
    AdjustAIFeelings(p, buyer, kFeelingStep);
  } else if (answer != BUSY_NEG) {
    AdjustAIFeelings(p, buyer, -kFeelingStep);
  }
  SendSetNegStatus(p, NO_NEG);
  return sold;
}

int ComputerAnswerToSale(tagTer* src, tagTer* dst, int mat, int amount, int price) {
  if (src == nullptr || dst == nullptr || !IsTradedMaterial(mat) || amount < 0 || price < 0) {
    return 0;
  }
  const int buyer = dst->owner;
  const int seller = src->owner;
  if (!IsSeat(buyer) || !IsSeat(seller) || buyer == seller) return 0;
  if (!IsComputerController(player[buyer].controller)) return 0;
  const int64_t cost = CalcTransferOverhead(src, dst);
  const int64_t unit = cost + price;
  InitBuySell(buyer);
  if (int64_t{ai_supply[CREDITS]} - unit * amount <= kKeepCredits) return 0;

  const int feeling = feelingsTowards[buyer][seller];
  int64_t chance = 0;
  if (feeling >= kLeastFeeling && !AtWar(buyer, seller)) {
    if (WantToBuy(mat, kBuyBelow) != 0) {
      chance = kAcceptBase;
    } else if (WantToSell(mat, kSellAbove) != 0) {
      chance = -kAcceptBase;
    }
    chance += (feeling * 50 + 500) / 60;
    chance += (skirSellPrice[mat] - unit) * 10;
  }
  const int accepted = LocalRand() % 100 < chance && unit < skirSellPrice[mat];
  if (accepted) {
    AdjustAIFeelings(buyer, seller, kFeelingStep);
  } else {
    AdjustAIFeelings(buyer, seller, (LocalRand() & 1) != 0 ? -kFeelingStep : kFeelingStep);
  }
  return accepted;
}
