// The dealers' material deals and mercenary sales, as run for a buyer's command: what they cost,
// what they change, and every deal a peer could send that must change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/game/global_ids.h"
#include "commands/player_commands.h"
#include "engine/economy/black_market.h"
#include "engine/game/random_events.h"
#include "engine/military/end_of_turn.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/fake_transport.h"
#include "support/fixture_world.h"
#include "support/net_world_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace black_market_test {

constexpr int kBuyer = 0;
constexpr int kHome = 1;   // the buyer's
constexpr int kOther = 2;  // seat 1's
constexpr int kSea = 4;    // the buyer's coastal sea

// Materials sit in packed arrays, so these four helpers read and write them by value through the
// macros. Credits belong to the seat, while the other materials lie in a territory, so a deal
// moves numbers in two records.
int32_t Credits(int p) { return PACKED_GET(player[p].materials, CREDITS); }
void SetCredits(int p, int32_t c) { PACKED_SET(player[p].materials, CREDITS, c); }
int32_t Stock(int t, int m) { return PACKED_GET(territory[t].materials, m); }
void SetStock(int t, int m, int32_t s) { PACKED_SET(territory[t].materials, m, s); }

// A bit mask with one bit for each mercenary row: buying row r sets 1 << r, so row 1 alone gives
// 2.
int32_t Bought(int p) { return player[p].skirArmiesUsed; }

// Counts records in use. A type of 0 marks a free record, so its owner field must not count even
// when it happens to equal p.
int UnitsOf(int p) {
  int n = 0;
  for (const tagArmy& a : armies) n += (a.type != 0 && a.owner == p) ? 1 : 0;
  return n;
}

class BlackMarketTest : public ::testing::Test {
 protected:
  // The list fills the territories from number 1 up: 1 belongs to seat 0, 2 to seat 1, 3 is
  // unowned land and 4 is seat 0's sea. The log is cleared because a later test reads whoDid as -1
  // to show that nothing was logged.
  void SetUp() override {
    FixtureWorldOptions options;
    options.territories = {{.terrain = 1, .owner = 0}, {.terrain = 1, .owner = 1},
                           {.terrain = 1},             {.terrain = 0, .owner = 0}};
    BuildFixtureWorld(options);
    numPlayers = 2;
    for (int p = 0; p < 2; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].skirArmiesUsed = 0;
      player[p].homeTerritory = static_cast<int16_t>(p + 1);
    }
    ClearSkirLog();
    gameTurn = 1;
  }
};

TEST(BlackMarketPrices, DealersAskMoreThanTheyPayForEveryMaterial) {
  EXPECT_EQ(skirBuyPrice[CREDITS], 0);
  EXPECT_EQ(skirSellPrice[CREDITS], 0);
  // The gap between the two prices means that buying a material and selling it back at once loses
  // credits. Credits themselves have no price, which is why the loop starts at FOOD.
  for (int m = FOOD; m <= ART_OBJECTS; ++m) {
    EXPECT_GT(skirSellPrice[m], skirBuyPrice[m]) << m;
    EXPECT_GT(skirBuyPrice[m], 0) << m;
  }
  // The triidium price is the basis of the 7500 credits used for 100 units in the tests below.
  EXPECT_EQ(skirSellPrice[TRIIDIUM], 75);
  EXPECT_EQ(skirBuyPrice[ART_OBJECTS], 75);
}

TEST(BlackMarketPrices, MercenaryRowsAndTheirPrices) {
  const struct {
    int row, turn, type, experience, price;
  } rows[] = {{0, 6, SCOUT, 250, 300},          {1, 4, INFANTRY1, 100, 50},
              {9, 85, ARTILLERY4, 0, 1000},     {16, 100, SEA_COLONIZER, 0, 2000},
              {17, 125, INFANTRY4, 400, 1500},  {20, 140, INFANTRY4, 400, 1500},
              {21, 125, ARTILLERY4, 400, 1750}, {24, 140, ARTILLERY4, 400, 1750}};
  for (const auto& r : rows) {
    EXPECT_EQ(skirArmies[r.row].turnAvailable, r.turn) << r.row;
    EXPECT_EQ(skirArmies[r.row].type, r.type) << r.row;
    EXPECT_EQ(skirArmies[r.row].experience, r.experience) << r.row;
    EXPECT_EQ(SkirArmyPrice(r.row), r.price) << r.row;
  }
  // A row from outside the table must yield 0 instead of indexing skirArmies. The cases are one
  // before the table, one past it, and one so far out that a read there would miss the array
  // altogether.
  for (const int row : {-1, SKIR_ARMY_ROWS, 1 << 20}) EXPECT_EQ(SkirArmyPrice(row), 0) << row;
}

TEST_F(BlackMarketTest, APurchaseCostsTheAskingPriceAndASaleBringsThePayingPrice) {
  // 100 triidium at 75 cost exactly 7500, so the purchase leaves 0 and shows that a balance equal
  // to the price is enough.
  SetCredits(kBuyer, 7500);
  SetStock(kHome, TRIIDIUM, 3);
  ASSERT_EQ(SkirBlackResource(&player[kBuyer], TRIIDIUM, 100, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), 0);
  EXPECT_EQ(Stock(kHome, TRIIDIUM), 103);

  // A negative amount is a sale. Wood is bought from the seat at 1 credit, so 37 units bring 37,
  // and the stock may fall to exactly 0.
  SetStock(kHome, WOOD, 37);
  ASSERT_EQ(SkirBlackResource(&player[kBuyer], WOOD, -37, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), 37);
  EXPECT_EQ(Stock(kHome, WOOD), 0);

  ASSERT_EQ(SkirBlackResource(&player[kBuyer], ART_OBJECTS, 0, kHome), 1)
      << "nothing bought, nothing paid";
  EXPECT_EQ(Credits(kBuyer), 37);

  // A seat in debt may still sell.
  SetCredits(kBuyer, -100);
  // One art object brings 75, so -100 becomes -25. The seat is still in debt afterwards, and the
  // food purchase that follows is refused.
  SetStock(kHome, ART_OBJECTS, 1);
  ASSERT_EQ(SkirBlackResource(&player[kBuyer], ART_OBJECTS, -1, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), -25);
  EXPECT_EQ(SkirBlackResource(&player[kBuyer], FOOD, 1, kHome), 0) << "but not buy";
}

TEST_F(BlackMarketTest, ResourceDealsAPeerCouldSendThatChangeNothing) {
  // One credit less than 100 triidium cost, so that case fails on the price alone.
  SetCredits(kBuyer, 7499);
  SetStock(kHome, IRON, 120);
  SetStock(kOther, IRON, 500);
  // The two extreme amounts test the arithmetic. INT32_MAX times a price of 2 or more does not fit
  // 32 bits, and INT32_MIN has no positive counterpart in 32 bits, so neither the cost nor the
  // stock check may be worked out in plain int32_t.
  const struct {
    const char* what;
    int material, amount, territory;
  } cases[] = {
      {"credits are no material", CREDITS, 10, kHome},
      {"past the last material", ART_OBJECTS + 1, 1, kHome},
      {"negative material", -1, 1, kHome},
      {"a rival's territory", IRON, -10, kOther},
      {"nobody's territory", IRON, 1, 3},
      {"territory 0", IRON, 1, 0},
      {"past the last territory", IRON, 1, MAX_TERRITORY_NUMBER + 5},
      {"negative territory", IRON, 1, -1},
      {"100 triidium cost 7500", TRIIDIUM, 100, kHome},
      {"a sale above the stock", IRON, -121, kHome},
      {"the largest wire amount", IRON, 32767, kHome},
      {"an amount no credits cover", IRON, INT32_MAX, kHome},
      {"a sale no stock covers", IRON, INT32_MIN, kHome},
  };
  // The cases share one world without a reset, which works because each refusal must leave credits
  // and stocks as they were. The rival's stock is checked too, since one case tries to sell from
  // it.
  for (const auto& c : cases) {
    EXPECT_EQ(SkirBlackResource(&player[kBuyer], c.material, c.amount, c.territory), 0) << c.what;
    EXPECT_EQ(Credits(kBuyer), 7499) << c.what;
    EXPECT_EQ(Stock(kHome, IRON), 120) << c.what;
    EXPECT_EQ(Stock(kOther, IRON), 500) << c.what;
    EXPECT_EQ(Stock(kHome, TRIIDIUM), 0) << c.what;
  }
  EXPECT_EQ(SkirBlackResource(nullptr, IRON, 1, kHome), 0);
  // The whole stock can go, at the paying price.
  ASSERT_EQ(SkirBlackResource(&player[kBuyer], IRON, -120, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), 7499 + 120);
}

TEST_F(BlackMarketTest, AMercenaryIsPaidTrainedMarkedAndLoggedAndSoldOnce) {
  // Turn 4 is the first turn on which row 1 is offered, so this also tests the lower bound of the
  // turn check.
  gameTurn = 4;
  SetCredits(kBuyer, 1000);
  ASSERT_EQ(SkirBlackUnit(&player[kBuyer], 1, kHome, 0), 1);
  EXPECT_EQ(Credits(kBuyer), 950);
  EXPECT_EQ(Bought(kBuyer), 1 << 1);
  ASSERT_EQ(UnitsOf(kBuyer), 1);
  for (const tagArmy& a : armies) {
    if (a.type == 0 || a.owner != kBuyer) continue;
    EXPECT_EQ(a.type, INFANTRY1);
    EXPECT_EQ(a.experience, 100);
    // The unit's level must agree with its experience, so the expected value comes from the same
    // GetLevel rule and not from a fixed number.
    EXPECT_EQ(a.level, GetLevel(100));
    EXPECT_NE(a.flags & 0x2, 0);
    EXPECT_EQ(WhereIsUnit(a.globalID), kHome);
  }
  EXPECT_EQ(skirLog[kBuyer][0].whoDid, kBuyer);
  EXPECT_EQ(skirLog[kBuyer][0].whereDid, kHome);
  EXPECT_EQ(skirLog[kBuyer][0].whatDid, 3);
  // The log entry keeps the price paid, 50, matching the fall from 1000 to 950 credits.
  EXPECT_EQ(skirLog[kBuyer][0].amount, 50);

  EXPECT_EQ(SkirBlackUnit(&player[kBuyer], 1, kHome, 0), 0) << "row 1 is sold once to this seat";
  EXPECT_EQ(Credits(kBuyer), 950);
  EXPECT_EQ(UnitsOf(kBuyer), 1);

  // Another seat still gets row 1, here under the identifier a network game's master handed
  // out: the counter is the command's business, not the dealers'.
  SetCredits(1, 50);
  // The last argument of SkirBlackUnit is an identifier chosen by the caller. With 777 given, the
  // unit must carry 777 and curGlobalID must stay where it was.
  const uint32_t counter = curGlobalID;
  EXPECT_EQ(SkirBlackUnit(&player[1], 1, kOther, 777), 1);
  EXPECT_EQ(Credits(1), 0);
  EXPECT_EQ(curGlobalID, counter);
  const tagArmy* numbered = FindLiveArmy(777);
  ASSERT_NE(numbered, nullptr);
  const int owner = numbered->owner;
  EXPECT_EQ(owner, 1);
}

TEST_F(BlackMarketTest, MercenaryPurchasesAPeerCouldSendCreateNothing) {
  SetCredits(kBuyer, 1000);
  // Bit 5 marks row 5 as bought before the test starts. The check on Bought then expects exactly
  // this mask, so a refusal may neither add a bit nor clear this one.
  player[kBuyer].skirArmiesUsed = 1 << 5;
  gameTurn = 12;
  const struct {
    const char* what;
    int row, territory;
  } cases[] = {
      {"row before the table", -1, kHome},
      {"row past the table", SKIR_ARMY_ROWS, kHome},
      {"row of a huge number", 1 << 20, kHome},
      {"not offered before turn 15", 2, kHome},
      {"bought already", 5, kHome},
      {"1500 credits needed", 15, kHome},
      {"a rival's territory", 1, kOther},
      {"nobody's territory", 1, 3},
      {"territory 0", 1, 0},
      {"past the last territory", 1, MAX_TERRITORY_NUMBER + 1},
  };
  // Four things are checked for each refusal: payment, bought rows, units and, after the loop, the
  // log. A purchase that failed halfway would show in at least one of them.
  for (const auto& c : cases) {
    EXPECT_EQ(SkirBlackUnit(&player[kBuyer], c.row, c.territory, 0), 0) << c.what;
    EXPECT_EQ(Credits(kBuyer), 1000) << c.what;
    EXPECT_EQ(Bought(kBuyer), 1 << 5) << c.what;
    EXPECT_EQ(UnitsOf(kBuyer), 0) << c.what;
  }
  EXPECT_EQ(skirLog[kBuyer][0].whoDid, -1);
  EXPECT_EQ(SkirBlackUnit(nullptr, 1, kHome, 0), 0);

  // Exactly the price is enough.
  gameTurn = 75;
  SetCredits(kBuyer, 1500);
  EXPECT_EQ(SkirBlackUnit(&player[kBuyer], 15, kSea, 0), 1);
  EXPECT_EQ(Credits(kBuyer), 0);
}

TEST_F(BlackMarketTest, AGroundMercenaryBoughtAtSeaGoesAboard) {
  gameTurn = 12;
  SetCredits(kBuyer, 1000);
  // The transport must be in the sea territory before the purchase, since the bought infantry is
  // expected in its cargo slot 0.
  tagArmy* ship = PlaceUnitRecord(kSea, kBuyer, SHIP_TRANSPORT);
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(SkirBlackUnit(&player[kBuyer], 1, kSea, 0), 1);
  tagArmy* aboard = CargoSlot(ship, 0);
  ASSERT_NE(aboard, nullptr);
  EXPECT_EQ(aboard->type, INFANTRY1);
}

TEST_F(BlackMarketTest, TheCommandsReachTheDealers) {
  gameTurn = 4;
  SetCredits(kBuyer, 250);
  // 100 food at 2 credits take 200 of the 250, leaving the 50 that row 1 costs in the next
  // command.
  ASSERT_EQ(SendBlackResource(&player[kBuyer], FOOD, 100, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), 50);
  EXPECT_EQ(Stock(kHome, FOOD), 100);
  ASSERT_EQ(SendBlackUnit(&player[kBuyer], 1, kHome), 1);
  EXPECT_EQ(Credits(kBuyer), 0);
  // Both commands hand the refusal back as 0. The territory holds 100 food, so selling 101 fails;
  // row 0 starts on turn 6 and costs 300, while the turn is 4 and the credits are 0.
  EXPECT_EQ(SendBlackResource(&player[kBuyer], FOOD, -101, kHome), 0);
  EXPECT_EQ(SendBlackUnit(&player[kBuyer], 0, kHome), 0);
}

// --- a purchase in a network game ----------------------------------------------------------------

// A mercenary bought on the master (its own seat) or sent by seat 1's machine: the master's
// commands, fed to seat 2's machine, leave that machine with the master's world, the buyer's
// payment, bought row and trained unit included.
struct NetPurchase {
  const char* what;
  int buyer;
  int territory;
  bool fromSlave;
};

constexpr int kNetRow = 1;  // infantry, from turn 4, experience 100, 50 credits
// Enough for one purchase at 50 but not for two. The 30 left over differ from 0, so a payment that
// was skipped or made twice would show.
constexpr int32_t kNetCredits = 80;

// Run once for the master and again for the slave, so both machines start from the same world
// although they share one set of globals.
void SetUpNetPurchase() {
  BuildNetWorld();
  gameTurn = 4;
  for (int p = 0; p < 3; ++p) {
    SetCredits(p, kNetCredits);
    player[p].skirArmiesUsed = 0;
  }
}

// Both worlds are imaged from seat 0's point of view, so the difference between the local seats
// does not count as a difference between the worlds. It changes the local seat, so call it after
// the work that depends on that seat.
StateImage ImageAsSeatZero() {
  MakeLocalSeat(0);
  return TakeCanonicalImage();
}

// The highest identifier is taken as the newest unit, which holds as long as identifiers do not
// wrap during the test. Returns null when the seat has no unit.
const tagArmy* NewestUnitOf(int p) {
  const tagArmy* found = nullptr;
  for (const tagArmy& a : armies) {
    if (a.type != 0 && a.owner == p && (found == nullptr || a.globalID > found->globalID)) {
      found = &a;
    }
  }
  return found;
}

// The globals play both machines in turn: first the master makes the purchase and its sent
// messages are kept, then the world is rebuilt as seat 2's and those messages are fed to it. The
// two final images must match.
TEST(BlackMarketNetwork, ASlaveFedTheMastersCommandsReachesTheMastersPurchase) {
  const NetPurchase cases[] = {
      {"bought on the master", 0, 1, false},
      {"sent by seat 1's machine", 1, 2, true},
  };
  for (const NetPurchase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FakeTransport::SentMessage> stream;
    StateImage masterEnd;
    uint32_t masterCounter = 0;
    {
      // The block ends the master's transport before the slave's is created. What is needed later,
      // the stream, the counter and the image, is copied out first.
      SetUpNetPurchase();
      FakeTransport fake(true);
      JoinNetGame(0);
      playerRefs[1] = SeatPeer(1);
      playerRefs[2] = SeatPeer(2);
      if (c.fromSlave) {
        // The slave's request arrives as message 44 with buyer, row and territory in its first
        // three fields. One RetrieveNetCapsule call must take and run it.
        fake.QueueGeneric(SeatPeer(1), false, 44,
                          C_GENERIC{static_cast<uint16_t>(c.buyer), kNetRow,
                                    static_cast<uint16_t>(c.territory), 0, 0, 0});
        ASSERT_EQ(RetrieveNetCapsule(), 1);
      } else {
        ASSERT_EQ(SendBlackUnit(&player[c.buyer], kNetRow, c.territory), 1);
      }
      stream = fake.sent();
      masterCounter = curGlobalID;
      // Taken last, because making seat 0 the local one alters the machine's own view.
      masterEnd = ImageAsSeatZero();
    }
    EXPECT_EQ(Credits(c.buyer), kNetCredits - 50);
    EXPECT_EQ(Bought(c.buyer), 1 << kNetRow);

    SetUpNetPurchase();
    FakeTransport fake(false);
    fake.SetMasterPeer(kMasterPeer);
    JoinNetGame(2);
    fake.QueueSentTo(kMasterPeer, SeatPeer(2), stream);
    while (fake.Remaining() > 0) RetrieveNetCapsule();
    // A slave that sent something while applying the master's commands could set off a second
    // purchase or an endless exchange.
    EXPECT_TRUE(fake.sent().empty()) << "the slave answered the master";

    EXPECT_EQ(Credits(c.buyer), kNetCredits - 50);
    EXPECT_EQ(Bought(c.buyer), 1 << kNetRow);
    const tagArmy* unit = NewestUnitOf(c.buyer);
    ASSERT_NE(unit, nullptr);
    const int type = unit->type;
    const int experience = unit->experience;
    const int level = unit->level;
    const int flags = unit->flags;
    const uint16_t id = unit->globalID;
    EXPECT_EQ(type, INFANTRY1);
    // The slave must give the unit the identifier the master handed out. A number of its own would
    // let later commands name different units on the two machines.
    EXPECT_EQ(id, kFirstFreshId);
    EXPECT_EQ(experience, 100);
    EXPECT_EQ(level, GetLevel(100));
    EXPECT_NE(flags & ARMY_FLAG_IN_TRANSIT, 0);
    EXPECT_EQ(curGlobalID, masterCounter);
    EXPECT_EQ(FirstDifference(ImageAsSeatZero(), masterEnd), "");
  }
}

// A purchase the master refuses (the buyer cannot pay) hands out no identifier and is passed on
// to no machine, so the slaves' counters stay level with the master's.
TEST(BlackMarketNetwork, ARefusedPurchaseIsNeitherNumberedNorPassedOn) {
  SetUpNetPurchase();
  // One credit below the price of 50, so the purchase fails on payment alone.
  SetCredits(0, 49);
  FakeTransport fake(true);
  JoinNetGame(0);
  playerRefs[1] = SeatPeer(1);
  playerRefs[2] = SeatPeer(2);
  const uint32_t counter = curGlobalID;
  EXPECT_EQ(SendBlackUnit(&player[0], kNetRow, 1), 0);
  EXPECT_EQ(curGlobalID, counter);
  EXPECT_EQ(Credits(0), 49);
  EXPECT_EQ(Bought(0), 0);
  // Code 44 is the purchase message used in the test above. Other traffic is allowed here.
  for (const int code : fake.SentCodes()) EXPECT_NE(code, 44) << "the refusal was reflected";
}

}  // namespace black_market_test
