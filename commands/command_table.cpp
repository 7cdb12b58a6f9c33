/*
 * Keeps the rulebook of the command capsules: one constant row a code, naming its Net function,
 * the packing of its words, how the master runs, answers and reflects it, what the sender waits
 * for, and the check of its fields. PackCommand and UnpackCommand use the row to turn a Command
 * into 16-bit words and back. For a received capsule, AcceptSender judges who may send the code
 * and ValidateCommand judges the contents. The checks read the live seat, territory, building and
 * army records, so a verdict holds only for the world as it stands at that moment. ValidateCommand
 * may also alter the capsule, ending a text or merging building flags, so it must run before the
 * capsule is used.
 */
#include "commands/command_table.h"

#include <array>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/player_commands.h"
#include "commands/turn_commands.h"
#include "commands/world_commands.h"
#include "engine/state/globals.h"

namespace {

// --- limits of the fields ------------------------------------------------------------------------

constexpr int kMaxRecipientMask = 127;  // one bit per seat
constexpr int kMaxChatCategory = 36;
constexpr int kMaxSpecialEvent = 10;
constexpr int kMaxMaterial = 10;  // materials 1..10; 0 is credits
constexpr int kMaxUnitType = 38;
constexpr int kMaxBuildingType = 47;
constexpr int kLastTile = SETTLEMENT_TILES - 1;
constexpr int kLastSlot = BUILDING_TASK_SLOTS - 1;
// A task slot holds one worker for every 100 colonists of a 16-bit population; a saved game
// with more in a slot is refused when it is read.
constexpr int kMaxSlotWorkers = INT16_MAX / 100;
// Queue places are counted from 1, so a valid place is 1 to 5 and 0 is refused (CheckUnQueueUnit).
constexpr int kMaxQueue = 5;
// The same bound as kMaxTechnology, but CheckSetResearch accepts 0 as well, while CheckBlackTech
// starts at 1.
constexpr int kMaxResearch = TECHNOLOGY_COUNT - 1;
constexpr int kMaxTechnology = TECHNOLOGY_COUNT - 1;
constexpr int kMaxTaxRate = 5;
constexpr int kMaxRace = 6;
constexpr int kMaxSkill = 4;
constexpr int kMaxNegotiationState = 4;
constexpr int kMaxOrders = 26;
constexpr int kMaxMission = 26;
constexpr int kMaxAssignment = 50;
constexpr int kMaxBlackMarketRow = 24;
// Five flag bits, so a pact word lies between 1 and 31 before its combination of bits is looked
// at.
constexpr int kPactBits = 0x1F;
constexpr int kPactNonAggression = 0x1;
constexpr int kPactMilitary = 0x2;
constexpr int kPactVictory = 0x10;

constexpr uint16_t kNoWord = 0xFFFF;  // "none" in a word that otherwise names a tile or record
constexpr int kTextEnd = 63;          // the text's last byte in capData (capsule offset 85)

// The flag bits a building-flags command may change: switched on and the five slot locks.
constexpr int kChangeableBuildingFlags =
    BLDG_FLAG_ON | (((1 << BUILDING_TASK_SLOTS) - 1) * BLDG_FLAG_TASK_LOCK0);

// The army fields of the army-stats command.
enum ArmyStatsField {
  STATS_ORDERS = 0,
  STATS_MISSION = 1,
  STATS_RETREAT = 2,
  STATS_ASSIGNMENT = 3
};

// Both ends are included. When hi is below lo nothing passes, which several checks rely on for an
// empty set, such as no seats or no people.
constexpr bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
constexpr int Hi(uint16_t w) { return w >> 8; }
constexpr int Lo(uint16_t w) { return w & 0xFF; }
// Reads the word as two's complement: 0xFFFF gives -1 and 0x7FFF gives 32767.
constexpr int AsSigned(uint16_t w) { return static_cast<int16_t>(w); }

// --- shared checks -------------------------------------------------------------------------------

int SeatCount() { return numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers); }

// SeatCount is held between 0 and NUM_SEATS, so a seat that passes is a seat of this game and
// below NUM_SEATS even if numPlayers is out of range. With no players the range is 0 to -1 and
// every seat is refused.
bool IsSeat(int seat) { return InRange(seat, 0, SeatCount() - 1); }

// The range is tested first, so territory[] is read only for numbers from 1 to
// LastTerritoryNumber(). Number 0 always fails; a command that uses 0 for "none" has to allow it
// itself, as CheckMoveUnit does.
bool IsRealTerritoryNumber(int t) {
  return InRange(t, 1, LastTerritoryNumber()) && IsRealTerritory(territory[t]);
}

// The callers pass a seat taken from an unsigned word, so it is never negative and cannot match
// the owner -1 of land nobody holds.
bool IsOwnedTerritory(int t, int seat) {
  return IsRealTerritoryNumber(t) && territory[t].owner == seat;
}

// A real territory that some seat of the game holds (the buyer of a sale or an offer).
bool IsSeatTerritory(int t) { return IsRealTerritoryNumber(t) && IsSeat(territory[t].owner); }

// A building belongs to whoever owns the territory it stands on: the identifier leads to the
// record, its tNum to the territory, and that territory's owner is compared. When the territory
// changes hands, the right to command the building goes with it.
bool IsOwnedBuilding(int id, int seat) {
  const tagBuilding* b = FindLiveBuilding(id);
  if (b == nullptr) return false;
  const int t = b->tNum;
  return IsOwnedTerritory(t, seat);
}

// An army carries its own owner, so unlike a building it stays under its seat's command on any
// territory.
bool IsOwnedArmy(int id, int seat) {
  const tagArmy* a = FindLiveArmy(id);
  if (a == nullptr) return false;
  const int owner = a->owner;
  return owner == seat;
}

// Works on the bits together: 0x2 and 0x12 pass, while 0x3 and 0x11 fail because non-aggression is
// joined to a military or victory pact. 0 fails as no pact at all, and 0x20 or more lies outside
// the five bits.
bool IsPactType(int type) {
  if (!InRange(type, 1, kPactBits)) return false;
  // Non-aggression excludes a military pact, and a victory pact stands for military.
  return (type & kPactNonAggression) == 0 || (type & (kPactMilitary | kPactVictory)) == 0;
}

// Credits (0) are refused, so a command checked with this can only move or trade a real material.
bool IsMaterial(int m) { return InRange(m, 1, kMaxMaterial); }

// Overwrites the last byte whatever it held. A shorter text keeps its own earlier end; one that
// fills the whole view loses its last character.
void TerminateText(_capsule& cap) { cap.capData[kTextEnd] = 0; }

// The identifier a creation carries names no record yet: two records with one identifier would
// make every lookup by it ambiguous, and 0 names nothing at all.
bool IsFreshId(const CommandRow& row, const _capsule& cap) {
  // CreatedId takes the word named by the row's idWord. ValidateCommand calls this only for rows
  // that have one.
  const uint16_t id = CreatedId(cap);
  if (id == 0) return false;
  // Units and buildings are looked up in separate arrays, so a new building may carry a number
  // that a unit already has. A new code that creates units must be added here, or its identifier
  // would be compared with the buildings.
  const bool unit = row.code == CMD_CREATE_UNIT || row.code == CMD_BLACK_UNIT;
  return unit ? FindLiveArmy(id) == nullptr : FindLiveBuilding(id) == nullptr;
}

// --- the checks of the codes ---------------------------------------------------------------------
//
// Each reads the words its code uses; a word that the code does not use is not looked at. The
// issuing seat (P) is checked before any of them runs (ValidateCommand).

// For codes that carry nothing beyond the issuing seat that a rule indexes by, or whose payload
// their own stream checks (saved game and state transfers).
bool NothingMore(_capsule&, const CommandSender&) { return true; }

// The settings the joining machine takes as its own: the seat count and its seat, the skill that
// every seat's skill becomes, and each seat's race (chosen or not yet), all of which index tables.
bool CheckGameStart(_capsule& cap, const CommandSender&) {
  // Judged by the seat count inside the capsule and not by numPlayers, because these settings are
  // about to replace the ones this machine has.
  const C_GAMESTART g = ReadGameStart(cap);
  const int seats = g.dNumPlayers;
  const int seat = g.dPlayerNum;
  // The seat count is tested first, as it is the upper bound for the seat: with 3 seats only seats
  // 0 to 2 pass.
  if (!InRange(seats, 1, NUM_SEATS) || !InRange(seat, 0, seats - 1)) return false;
  if (!InRange(g.dComputerSkill, 0, kMaxSkill)) return false;
  // Every entry is looked at, also those of seats beyond the announced count, so one bad entry
  // refuses the whole capsule.
  for (const int8_t race : g.dRace) {
    if (!InRange(race, 0, kMaxRace) && !IsNoRace(race)) return false;
  }
  return true;
}

bool CheckStandardChat(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The recipient mask has one bit for each of seven seats, so 127 addresses them all. A mask of 0
  // passes too and names nobody.
  return InRange(g.dItem, 0, kMaxRecipientMask) && InRange(g.dData1, 0, kMaxChatCategory);
}

bool CheckCustomChat(_capsule& cap, const CommandSender&) {
  const C_TEXTDATA t = ReadTextData(cap);
  // Only the recipient mask is judged here; ValidateCommand has already ended the text before this
  // check runs.
  return InRange(t.dData, 0, kMaxRecipientMask);
}

bool CheckSpecialEvent(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // The item word holds two bytes, the mask high and the event low: 0x0503 unpacks to mask 5 and
  // event 3.
  return InRange(c.item.first, 0, kMaxRecipientMask) && InRange(c.item.second, 0, kMaxSpecialEvent);
}

// One code serves four fields of an army: D1 chooses the field and D2 is its new value, so the
// range for D2 depends on D1. An unknown field is refused; a new one needs its enumerator and its
// case here.
bool CheckArmyStats(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsOwnedArmy(g.dItem, g.dPlayerNum)) return false;
  switch (g.dData1) {
    case STATS_ORDERS: return InRange(g.dData2, 0, kMaxOrders);
    case STATS_MISSION: return InRange(g.dData2, 0, kMaxMission);
    case STATS_RETREAT: return true;  // stored as a byte, a switch
    case STATS_ASSIGNMENT: return InRange(g.dData2, 0, kMaxAssignment);
    default: return false;
  }
}

bool CheckArmyName(_capsule& cap, const CommandSender&) {
  const C_TEXTDATA t = ReadTextData(cap);
  // In the text view the data word that chat uses as a recipient mask carries the army's
  // identifier.
  return IsOwnedArmy(t.dData, t.dPlayerNum);
}

bool CheckMoveUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The army must be the seat's own, but D1 may be any real territory, whoever holds it. In D2, 0
  // means no territory and is let through before the lookup that would refuse it.
  return IsOwnedArmy(g.dItem, g.dPlayerNum) && IsRealTerritoryNumber(g.dData1) &&
         (g.dData2 == 0 || IsRealTerritoryNumber(g.dData2));
}

bool CheckOwnArmy(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedArmy(g.dItem, g.dPlayerNum);
}

bool CheckStartConstruction(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // The type travels in the item's high byte and the territory in its low byte: 0x0C07 is type 12
  // on territory 7. The tile is in D2. D1 is not looked at here, since it is the word for the new
  // building's identifier (idWord), which IsFreshId checks.
  return InRange(c.item.first, 1, kMaxBuildingType) && IsOwnedTerritory(c.item.second, c.owner) &&
         InRange(c.d2.first, 0, kLastTile);
}

bool CheckDemolish(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // Ownership and the tile's range are all that is tested; an empty tile of the seat's own
  // territory passes.
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && InRange(g.dData1, 0, kLastTile);
}

bool CheckQueueUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxUnitType) && IsOwnedTerritory(g.dData1, g.dPlayerNum);
}

bool CheckUnQueueUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The territory sits in D2 here, not in D1 as for CheckQueueUnit, and the item is a place in the
  // queue instead of a unit type.
  return InRange(g.dItem, 1, kMaxQueue) && IsOwnedTerritory(g.dData2, g.dPlayerNum);
}

// The five counts are spread over three words: two bytes each in D1 and D2, and the fifth alone in
// D3. A byte reaches 255, below kMaxSlotWorkers (327), so only the fifth needs a test.
bool CheckBuildingTasks(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // The first four counts travel as bytes, within a slot's reach; the fifth is signed and may
  // be anything a word holds, so it is held to what a slot can take.
  return IsOwnedBuilding(c.item.first, c.owner) && InRange(c.d3.first, 0, kMaxSlotWorkers);
}

bool CheckBuildingFlags(_capsule& cap, const CommandSender&) {
  C_GENERIC g = ReadGeneric(cap);
  // Must come first: a building found here is what allows the second lookup below to be used
  // without a null test.
  if (!IsOwnedBuilding(g.dItem, g.dPlayerNum)) return false;
  if (!InRange(g.dData2, 0, MAX_TERRITORY_NUMBER)) return false;
  // The command switches the building and locks its slots; every other bit (paid, completed
  // once...) belongs to the rules, so it keeps the value the building has.
  const int kept = FindLiveBuilding(g.dItem)->flags;
  // Takes the switch and lock bits from the command and the rest from the building. If the
  // building is on and carries a paid bit, a command with a zero word clears the on bit and keeps
  // the paid one; a command that sets the paid bit on an unpaid building has no effect on it.
  const int flags = (kept & ~kChangeableBuildingFlags) | (g.dData1 & kChangeableBuildingFlags);
  g.dData1 = static_cast<uint16_t>(flags);
  // g is a copy, so the merged flags reach the handler only by being written back into the
  // capsule. Checking the same capsule again gives the same word as long as the building's flags
  // have not changed.
  WriteGeneric(cap, g);
  return true;
}

bool CheckSetPort(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // D1 is held only to the span of territory numbers, with no test that a real territory has that
  // number; 0 is refused.
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && InRange(g.dData1, 1, MAX_TERRITORY_NUMBER);
}

bool CheckOwnTerritoryInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum);
}

bool CheckReassignLabor(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // Both buildings must belong to the issuing seat, so labour cannot be taken from or given to
  // another seat's building.
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && IsOwnedBuilding(g.dData1, g.dPlayerNum) &&
         IsOwnedBuilding(g.dData2, g.dPlayerNum);
}

bool CheckReassignLaborByTask(_capsule& cap, const CommandSender& sender) {
  const C_GENERIC g = ReadGeneric(cap);
  // D3 and D4 are read as unsigned words, so a slot of -1 arrives as 65535 and is refused; this
  // command has no "no slot" value.
  return CheckReassignLabor(cap, sender) && InRange(g.dData3, 0, kLastSlot) &&
         InRange(g.dData4, 0, kLastSlot);
}

bool CheckMovePopulation(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  const int from = c.d1.first;
  // Has to precede the population lookup, because from is used as an index into territory[] just
  // below. Both ends must belong to the issuing seat.
  if (!IsOwnedTerritory(from, c.owner) || !IsOwnedTerritory(c.d2.first, c.owner)) return false;
  const int num = c.item.first;
  const int people = territory[from].population;
  // At least one and at most everybody living there may move. An empty territory makes the range 1
  // to 0, so nothing can leave it. The count has 14 bits (CountFlag14), which limits one command
  // to 16383 people.
  if (!InRange(num, 1, people)) return false;
  // Either both name a worker's tile and slot, or neither does (-1).
  const int tile = c.d3.first;
  // The row packs D3 and D4 as Signed, so a -1 sent as 0xFFFF comes back as -1. With Plain it
  // would arrive as 65535 and fail the tile range.
  const int slot = c.d4.first;
  if (tile == -1 || slot == -1) return true;
  return InRange(tile, 0, kLastTile) && InRange(slot, 0, kLastSlot);
}

bool CheckAutoAssignLabor(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // 0xFFFF in D1 means no particular building and must be allowed by name, since no building is
  // looked up for it. A sender's -1 becomes this word when packed.
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) &&
         (g.dData1 == kNoWord || IsOwnedBuilding(g.dData1, g.dPlayerNum));
}

bool CheckSetResearch(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 0, kMaxResearch);
}

bool CheckSetTax(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 0, kMaxTaxRate);
}

bool CheckSetLocalTax(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // D1 is unpacked as Signed, so 0xFFFF is read as -1 and passes. Reading the raw word here would
  // refuse every lowered rate as 65535.
  return IsOwnedTerritory(c.item.first, c.owner) && InRange(c.d1.first, -1, 1);
}

bool CheckTransfer(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // Only the source has to be the seat's own; the destination may be any real territory, whoever
  // owns it. Both share the item word, a byte each, source first.
  return IsOwnedTerritory(c.item.first, c.owner) && IsRealTerritoryNumber(c.item.second) &&
         IsMaterial(c.d1.first);
}

bool CheckSetNegStatus(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The item names the seat whose state is set, which may differ from the issuing seat.
  return IsSeat(g.dItem) && InRange(g.dData1, 0, kMaxNegotiationState);
}

// The price of an offer travels in a whole word, but the sale that follows carries it in a
// byte: a price the sale cannot carry is no offer.
bool CheckOfferSale(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // D1 is the seller's territory and must belong to the issuing seat. D2 is the buyer's and must
  // be held by a seat of the game, so land nobody holds cannot be offered anything.
  return IsMaterial(g.dItem) && IsOwnedTerritory(g.dData1, g.dPlayerNum) &&
         IsSeatTerritory(g.dData2) && g.dData4 <= kMaxSalePrice;
}

bool CheckSellMaterials(_capsule& cap, const CommandSender&) {
  const Command c = UnpackCommand(cap);
  // Territories of seller and buyer share the item word, and the material is the high byte of D2.
  // D1 and the low byte of D2 are not judged here.
  return IsOwnedTerritory(c.item.first, c.owner) && IsSeatTerritory(c.item.second) &&
         IsMaterial(c.d2.first);
}

bool CheckBlackResource(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The territory is in D2, while CheckBlackUnit has it in D1. The signed word D1 is not judged
  // here.
  return IsMaterial(g.dItem) && IsOwnedTerritory(g.dData2, g.dPlayerNum);
}

bool CheckBlackUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The item is a row number counted from 0, not a unit type, so kMaxUnitType does not apply. D2
  // is left alone because it is the word for the new unit's identifier.
  return InRange(g.dItem, 0, kMaxBlackMarketRow) && IsOwnedTerritory(g.dData1, g.dPlayerNum);
}

bool CheckBlackTech(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxTechnology);
}

bool CheckAnyTerritoryInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // Asks for no owner, as the command may name another seat's territory or one that nobody holds.
  return IsRealTerritoryNumber(g.dItem);
}

// A seat lands on land nobody holds (or its own, landing again): never on another seat's.
bool CheckSelectHome(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsRealTerritoryNumber(g.dItem)) return false;
  const int owner = territory[g.dItem].owner;
  // The owner is compared as a signed number: -1 is free land, and equality with the issuing seat
  // lets a repeated choice through.
  return owner == -1 || owner == g.dPlayerNum;
}

bool CheckSelectRace(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // Both values must be real choices; there is no exception for a race not yet chosen, as there is
  // in CheckGameStart.
  return InRange(g.dItem, 0, kMaxRace) && InRange(g.dData1, 0, kMaxSkill);
}

bool CheckSeatInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsSeat(g.dItem);
}

// A pact type between two different seats.
bool IsPactBetweenSeats(const C_GENERIC& g) {
  // The type is in the item and the two parties are in D1 and D2. Their order does not matter to
  // this test, only that they differ.
  return IsPactType(g.dItem) && IsSeat(g.dData1) && IsSeat(g.dData2) && g.dData1 != g.dData2;
}

// An offer names its proposer twice; a seat offers only in its own name.
bool CheckOfferPact(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // D1 repeats the proposer. Without this comparison seat 2 could send an offer that reads as
  // coming from seat 1.
  return IsPactBetweenSeats(g) && g.dData1 == g.dPlayerNum;
}

// Making, breaking and betraying a pact: between two different seats, and a slave may only
// act for a pact its own seat is party to.
bool CheckPactChange(_capsule& cap, const CommandSender& sender) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsPactBetweenSeats(g)) return false;
  // A negative slaveSeat means the command did not come from a slave, so any two seats may be
  // named. From a slave, seat 2 may not touch a pact between seats 0 and 1, but seat 1 may.
  if (sender.slaveSeat < 0) return true;
  return g.dPlayerNum == g.dData1 || g.dPlayerNum == g.dData2;
}

bool CheckCreateUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The territory need not belong to the unit's seat, unlike in CheckQueueUnit. Rows with
  // masterOnly keep slaves from sending this code at all (AcceptSender).
  return InRange(g.dItem, 1, kMaxUnitType) && IsRealTerritoryNumber(g.dData1);
}

bool CheckCreateBuilding(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // 0xFFFF in D3 names no tile and leaves the site open; any other value must be a tile of the
  // settlement. The raw word is compared, so Signed packing plays no part here.
  return InRange(g.dItem, 1, kMaxBuildingType) && IsRealTerritoryNumber(g.dData1) &&
         (g.dData3 == kNoWord || InRange(g.dData3, 0, kLastTile));
}

// --- the table -----------------------------------------------------------------------------------
//
// One row a code, in code order. A field left out has the common value (CommandRow).

// The words a code fills, from the issuing seat on.
constexpr uint8_t kSeatOnly = WORD_P;
// Each mask below adds one word to the one before it, so kUpToData2 stands for P, I, D1 and D2.
// ValidateCommand checks the issuing seat only for rows whose mask has WORD_P or WORD_TEXT.
constexpr uint8_t kSeatAndItem = WORD_P | WORD_I;
constexpr uint8_t kUpToData1 = kSeatAndItem | WORD_D1;
constexpr uint8_t kUpToData2 = kUpToData1 | WORD_D2;
constexpr uint8_t kUpToData3 = kUpToData2 | WORD_D3;
constexpr uint8_t kUpToData4 = kUpToData3 | WORD_D4;
constexpr uint8_t kData1And2 = WORD_D1 | WORD_D2;

using enum WordPacking;

// Stream and hand-over capsules that run nothing on the master: its own are passed on.
constexpr CommandRow PassedOn(uint8_t code, const char* name, NetHandler handler,
                              PayloadView view, uint8_t words) {
  // These rows get NothingMore as their check, so whatever reads their payload has to check it
  // there.
  return {.code = code, .name = name, .handler = handler, .view = view, .words = words,
          .master = MasterKind::None, .reflection = Reflection::PassOnWhenLocal,
          .validate = NothingMore};
}

// C++ wants the named fields of a row in the order CommandRow declares them. A packing list starts
// at the issuing seat, so its second entry is the item and its third D1: {Plain, HiLo} splits the
// item alone. The packing here must agree with what the check and the Net function read. A new row
// goes at its code's place, and kCatalogueSize has to match the number of rows.
constexpr std::array<CommandRow, kCatalogueSize> kRows = {{
    {.code = CMD_NET_ERROR, .name = "NetError", .handler = NetError, .words = WORD_D1,
     .master = MasterKind::None, .reflection = Reflection::PassOnWhenLocal, .masterOnly = true,
     .validate = NothingMore},
    {.code = CMD_NEW_MASTER_FINISHED, .name = "NetMasterFinished", .handler = NetMasterFinished,
     .words = kSeatOnly, .masterOnly = true, .validate = NothingMore},
    {.code = CMD_PLAYER_ENTRY, .name = "NetPlayerEntry", .handler = NetSessionStandIn,
     .view = PayloadView::None, .master = MasterKind::RunOnly, .reflection = Reflection::Never,
     .fromAnyPeer = true, .validate = NothingMore},
    {.code = CMD_GAME_START, .name = "NetGameStart", .handler = NetSessionStandIn,
     .view = PayloadView::GameStart, .master = MasterKind::RunOnly,
     .reflection = Reflection::Never, .masterOnly = true, .validate = CheckGameStart},
    {.code = CMD_SURRENDER, .name = "NetSurrender", .handler = NetSurrender, .words = kSeatOnly,
     .master = MasterKind::RunOnly, .validate = NothingMore},
    {.code = CMD_STANDARD_CHAT, .name = "NetStandardChat", .handler = NetStandardChat,
     .words = kUpToData2, .validate = CheckStandardChat},
    {.code = CMD_CUSTOM_CHAT, .name = "NetCustomChat", .handler = NetCustomChat,
     .view = PayloadView::Text, .words = WORD_TEXT, .validate = CheckCustomChat},
    {.code = CMD_AI_SPECIAL_EVENT, .name = "NetAISpecialEvent", .handler = NetAISpecialEvent,
     .words = kUpToData2, .packing = {Plain, HiLo}, .masterRun = MasterRun::Never,
     .masterOnly = true, .validate = CheckSpecialEvent},
    {.code = CMD_ARMY_STATS, .name = "NetArmyStats", .handler = NetArmyStats,
     .words = kUpToData2, .validate = CheckArmyStats},
    {.code = CMD_ARMY_NAME, .name = "NetArmyName", .handler = NetArmyName,
     .view = PayloadView::Text, .words = WORD_TEXT, .validate = CheckArmyName},
    {.code = CMD_MOVE_UNIT, .name = "NetMoveUnit", .handler = NetMoveUnit, .words = kUpToData2,
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect, .validate = CheckMoveUnit},
    {.code = CMD_DISBAND_UNIT, .name = "NetDisbandUnit", .handler = NetDisbandUnit,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckOwnArmy},
    {.code = CMD_START_CONSTRUCTION, .name = "NetStartConstruction",
     .handler = NetStartConstruction, .words = kUpToData2, .packing = {Plain, HiLo},
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect, .idWord = WI_D1,
     .validate = CheckStartConstruction},
    {.code = CMD_DEMOLISH_BUILDING, .name = "NetDemolishBuilding", .handler = NetDemolishBuilding,
     .words = kUpToData2, .wait = SenderWait::Reflect, .validate = CheckDemolish},
    {.code = CMD_QUEUE_UNIT, .name = "NetQueueUnit", .handler = NetQueueUnit,
     .words = kUpToData1, .master = MasterKind::ResultWord, .wait = SenderWait::Ack,
     .validate = CheckQueueUnit},
    {.code = CMD_UNQUEUE_UNIT, .name = "NetUnQueueUnit", .handler = NetUnQueueUnit,
     .words = kUpToData2, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = CheckUnQueueUnit},
    {.code = CMD_BUILDING_TASKS, .name = "NetBuildingTasks", .handler = NetBuildingTasks,
     .words = kUpToData4, .packing = {Plain, Plain, HiLo, HiLo, Signed},
     .wait = SenderWait::Reflect, .validate = CheckBuildingTasks},
    {.code = CMD_BUILDING_FLAGS, .name = "NetBuildingFlags", .handler = NetBuildingFlags,
     .words = kUpToData2, .wait = SenderWait::Reflect, .validate = CheckBuildingFlags},
    {.code = CMD_SET_PORT, .name = "NetSetPort", .handler = NetSetPort, .words = kUpToData1,
     .wait = SenderWait::Reflect, .validate = CheckSetPort},
    {.code = CMD_RESET_LABOR, .name = "NetResetLabor", .handler = NetResetLabor,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckOwnTerritoryInItem},
    {.code = CMD_REASSIGN_LABOR, .name = "NetReassignLabor", .handler = NetReassignLabor,
     .words = kUpToData2, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = CheckReassignLabor},
    {.code = CMD_REASSIGN_LABOR_BY_TASK, .name = "NetReassignLaborByTask",
     .handler = NetReassignLaborByTask, .words = kUpToData4, .master = MasterKind::AckIfNonZero,
     .wait = SenderWait::Reflect, .validate = CheckReassignLaborByTask},
    {.code = CMD_MOVE_POPULATION, .name = "NetMovePopulation", .handler = NetMovePopulation,
     .words = kUpToData4, .packing = {Plain, CountFlag14, Plain, Plain, Signed, Signed},
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = CheckMovePopulation},
    {.code = CMD_AUTO_ASSIGN_LABOR, .name = "NetAutoAssignLabor", .handler = NetAutoAssignLabor,
     .words = kUpToData2, .packing = {Plain, Plain, Plain, ByteFlags},
     .wait = SenderWait::Reflect, .validate = CheckAutoAssignLabor},
    {.code = CMD_SET_RESEARCH, .name = "NetSetResearch", .handler = NetSetResearch,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckSetResearch},
    {.code = CMD_SET_TAX, .name = "NetSetTax", .handler = NetSetTax, .words = kSeatAndItem,
     .wait = SenderWait::Reflect, .validate = CheckSetTax},
    {.code = CMD_SET_LOCAL_TAX, .name = "NetSetLocalTax", .handler = NetSetLocalTax,
     .words = kUpToData1, .packing = {Plain, Plain, Signed}, .wait = SenderWait::Reflect,
     .validate = CheckSetLocalTax},
    {.code = CMD_TRANSFER, .name = "NetTransfer", .handler = NetTransfer, .words = kUpToData2,
     .packing = {Plain, HiLo}, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = CheckTransfer},
    {.code = CMD_SET_NEG_STATUS, .name = "NetSetNegStatus", .handler = NetSetNegStatus,
     .words = kUpToData1, .validate = CheckSetNegStatus},
    {.code = CMD_OFFER_SALE, .name = "NetOfferSale", .handler = NetOfferSale,
     .words = kUpToData4, .master = MasterKind::AckFirst, .wait = SenderWait::Ack,
     .validate = CheckOfferSale},
    {.code = CMD_SELL_MATERIALS, .name = "NetSellMaterials", .handler = NetSellMaterials,
     .words = kUpToData2, .packing = {Plain, HiLo, Plain, HiLo},
     .master = MasterKind::AckIfNonZero, .reflection = Reflection::Always,
     .wait = SenderWait::Reflect, .validate = CheckSellMaterials},
    {.code = CMD_BLACK_RESOURCE, .name = "NetBlackResource", .handler = NetBlackResource,
     .words = kUpToData2, .packing = {Plain, Plain, Signed}, .wait = SenderWait::Reflect,
     .validate = CheckBlackResource},
    {.code = CMD_BLACK_UNIT, .name = "NetBlackUnit", .handler = NetBlackUnit,
     .words = kUpToData2, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .idWord = WI_D2, .validate = CheckBlackUnit},
    {.code = CMD_BLACK_TECH, .name = "NetBlackTech", .handler = NetBlackTech,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckBlackTech},
    {.code = CMD_BLACK_INFO, .name = "NetBlackInfo", .handler = NetBlackInfo,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckAnyTerritoryInItem},
    {.code = CMD_SELECT_HOME, .name = "NetSelectHome", .handler = NetSelectHome,
     .words = kSeatAndItem, .wait = SenderWait::Reflect, .validate = CheckSelectHome},
    {.code = CMD_SELECT_RACE, .name = "NetSelectRace", .handler = NetSelectRace,
     .words = kUpToData1, .wait = SenderWait::Reflect, .validate = CheckSelectRace},
    {.code = CMD_TURN_DONE, .name = "NetTurnDone", .handler = NetTurnDone,
     .words = kSeatAndItem, .masterRun = MasterRun::WhenReceived, .validate = NothingMore},
    {.code = CMD_BARRIER_REACHED, .name = "NetWaitSync", .handler = NetWaitSync,
     .words = kUpToData2, .validate = NothingMore},
    {.code = CMD_BARRIER_RELEASED, .name = "NetSyncDone", .handler = NetSyncDone,
     .words = kSeatAndItem, .masterOnly = true, .validate = NothingMore},
    {.code = CMD_NEW_MASTER_READY, .name = "NetNewMasterReady", .handler = NetNewMasterReady,
     .words = kSeatOnly, .validate = NothingMore},
    {.code = CMD_ANSWER_NEW_MASTER, .name = "NetAnswerNewMaster", .handler = NetAnswerNewMaster,
     .words = kSeatOnly, .validate = NothingMore},
    {.code = CMD_FORCE_END_TURN, .name = "NetForceEndTurn", .handler = NetForceEndTurn,
     .words = kSeatOnly, .masterOnly = true, .validate = NothingMore},
    {.code = CMD_UN_END_TURN, .name = "NetUnEndTurn", .handler = NetUnEndTurn,
     .words = kSeatAndItem, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = NothingMore},
    PassedOn(CMD_START_SAVE, "NetStartSave", NetSessionStandIn, PayloadView::Generic, kData1And2),
    PassedOn(CMD_SAVE_BLOCK, "NetSaveBlock", NetSessionStandIn, PayloadView::AllData, 0),
    PassedOn(CMD_END_SAVE, "NetEndSave", NetSessionStandIn, PayloadView::None, 0),
    PassedOn(CMD_END_SAVE_BLOCK, "NetEndSaveBlock", NetSessionStandIn, PayloadView::Generic,
             kData1And2),
    {.code = CMD_CLAIM_RACE, .name = "NetClaimRace", .handler = NetSessionStandIn,
     .words = kSeatAndItem, .master = MasterKind::RunOnly, .validate = CheckSeatInItem},
    {.code = CMD_OFFER_PACT, .name = "NetOfferPact", .handler = NetOfferPact,
     .words = kUpToData2, .master = MasterKind::AckFirst, .wait = SenderWait::Ack,
     .validate = CheckOfferPact},
    {.code = CMD_MAKE_PACT, .name = "NetMakePact", .handler = NetMakePact, .words = kUpToData2,
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect, .validate = CheckPactChange},
    {.code = CMD_BREAK_PACT, .name = "NetBreakPact", .handler = NetBreakPact,
     .words = kUpToData2, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .validate = CheckPactChange},
    {.code = CMD_BACKSTAB, .name = "NetBackstab", .handler = NetBackstab, .words = kUpToData2,
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect, .validate = CheckPactChange},
    PassedOn(CMD_ACK, "NetCmdAck", NetCmdAck, PayloadView::Generic, kUpToData1),
    PassedOn(CMD_NAK, "NetCmdNak", NetCmdNak, PayloadView::Generic, kUpToData1),
    {.code = CMD_SYNC_GAME, .name = "NetSyncGame", .handler = NetSessionStandIn,
     .view = PayloadView::StateCheck, .words = kSeatAndItem, .master = MasterKind::RunOnly,
     .validate = NothingMore},
    PassedOn(CMD_START_STATE, "NetStartState", NetSessionStandIn, PayloadView::Generic,
             WORD_I | kData1And2),
    PassedOn(CMD_STATE_PACKET, "NetStatePacket", NetSessionStandIn, PayloadView::AllData, 0),
    PassedOn(CMD_END_STATE_BLOCK, "NetEndStateBlock", NetSessionStandIn, PayloadView::Generic,
             kData1And2),
    PassedOn(CMD_END_STATE, "NetEndState", NetSessionStandIn, PayloadView::None, 0),
    {.code = CMD_CREATE_UNIT, .name = "NetCreateUnit", .handler = NetCreateUnit,
     .words = kUpToData2, .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect,
     .masterOnly = true, .idWord = WI_D2, .validate = CheckCreateUnit},
    {.code = CMD_CREATE_BUILDING, .name = "NetCreateBldg", .handler = NetCreateBldg,
     .words = kUpToData3, .packing = {Plain, Plain, Plain, Plain, Signed},
     .master = MasterKind::AckIfNonZero, .wait = SenderWait::Reflect, .masterOnly = true,
     .idWord = WI_D2, .validate = CheckCreateBuilding},
    {.code = CMD_RESEED, .name = "NetReseed", .handler = NetReseed,
     .words = WORD_P | kData1And2, .master = MasterKind::RunOnly, .validate = NothingMore},
    {.code = CMD_MY_NAME, .name = "NetMyName", .handler = NetMyName, .view = PayloadView::Text,
     .words = WORD_TEXT, .validate = NothingMore},
}};

constexpr bool RowsInCodeOrder() {
  for (std::size_t i = 1; i < kRows.size(); ++i) {
    // Demanding a strict rise also rules out two rows with one code, of which the index could keep
    // only the later.
    if (kRows[i - 1].code >= kRows[i].code) return false;
  }
  // With the rows in rising order the last code is the largest, so this one test proves that every
  // code fits the index array.
  return kRows.back().code < kCommandCodeLimit;
}
static_assert(RowsInCodeOrder());

// Every row says how its code's fields are checked. (Whether a Net function is named cannot be
// asked at compile time of a function defined elsewhere; the table's tests ask it.)
constexpr bool RowsChecked() {
  for (const CommandRow& row : kRows) {
    if (row.validate == nullptr) return false;
  }
  return true;
}
// ValidateCommand calls the row's check without testing it for null, and this is what makes that
// possible.
static_assert(RowsChecked());

// Row index by code, -1 for an unused code.
constexpr std::array<int8_t, kCommandCodeLimit> MakeIndex() {
  std::array<int8_t, kCommandCodeLimit> index{};
  for (auto& i : index) i = -1;
  // An index is kept in a signed byte, so the table may grow to 128 rows. Row 128, counted from 0,
  // would wrap to a negative number and look like an unused code.
  for (std::size_t i = 0; i < kRows.size(); ++i) index[kRows[i].code] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, kCommandCodeLimit> kIndex = MakeIndex();

}  // namespace

// The code may come straight from a received capsule, so any value is allowed: one outside the
// table or without a row gives null. The row is a constant that lasts as long as the program, so
// callers may keep the pointer.
const CommandRow* FindCommand(int code) {
  if (code < 0 || code >= kCommandCodeLimit) return nullptr;
  const int i = kIndex[static_cast<std::size_t>(code)];
  return i < 0 ? nullptr : &kRows[static_cast<std::size_t>(i)];
}

// Nothing marks the end of the rows; a caller walking them must stop after kCatalogueSize.
const CommandRow* CommandRows() { return kRows.data(); }

uint16_t CreatedId(const _capsule& cap) {
  const CommandRow* row = FindCommand(cap.capType);
  // 0 stands for "no identifier": an unknown code, a code that creates nothing, or a word not
  // filled in yet all give it.
  if (row == nullptr || row->idWord < 0) return 0;
  const C_GENERIC g = ReadGeneric(cap);
  // The words must stand in WordIndex order, because idWord is used as the index. For
  // CMD_BLACK_UNIT, with idWord WI_D2, the result is dData2.
  const uint16_t words[WORD_COUNT] = {g.dPlayerNum, g.dItem, g.dData1, g.dData2, g.dData3, g.dData4};
  return words[static_cast<std::size_t>(row->idWord)];
}

NetHandler CommandHandler(int code) {
  const CommandRow* row = FindCommand(code);
  return row != nullptr ? row->handler : nullptr;
}

namespace {

constexpr int kCountMask14 = 0x3FFF;
constexpr int kBit14 = 0x4000;
constexpr int kBit15 = 0x8000;

// A code without a row has its words treated as Plain, so packing and unpacking still work on it
// and refusing it is left to the dispatch checks.
WordPacking PackingOf(const CommandRow* row, WordIndex word) {
  return row != nullptr ? row->packing[word] : WordPacking::Plain;
}

}  // namespace

// Values are cut to the bits they have and never refused, so a sender must keep them in range: 300
// in a HiLo byte becomes 44. The range checks run on the unpacked value and cannot see what was
// lost.
uint16_t PackWord(WordPacking packing, const WordValues& v) {
  int word = 0;
  switch (packing) {
    case WordPacking::Plain:
    // Plain and Signed pack alike, -1 becoming 0xFFFF in both; they differ only when UnpackWord
    // reads the word again.
    case WordPacking::Signed: word = v.first; break;
    case WordPacking::HiLo: word = ((v.first & 0xFF) << 8) | (v.second & 0xFF); break;
    case WordPacking::CountFlag14:
      // The count takes the low 14 bits and the flag bit 14: 100 with the flag set gives 0x4064.
      // Bit 15 stays clear.
      word = (v.first & kCountMask14) | (v.second != 0 ? kBit14 : 0);
      break;
    case WordPacking::ByteFlags:
      // A byte and two flags: 7 with both flags set gives 0xC007. Bits 8 to 13 stay clear.
      word = (v.first & 0xFF) | (v.second != 0 ? kBit14 : 0) | (v.third != 0 ? kBit15 : 0);
      break;
  }
  return static_cast<uint16_t>(word & 0xFFFF);
}

// The reverse of PackWord for values that fitted. A flag comes back as exactly 0 or 1, whatever
// nonzero number was packed.
WordValues UnpackWord(WordPacking packing, uint16_t word) {
  const auto on = [word](int bit) { return (word & bit) != 0 ? 1 : 0; };
  switch (packing) {
    case WordPacking::Plain: break;
    case WordPacking::Signed: return AsSigned(word);
    // Both bytes come back as 0 to 255, so a negative number does not survive this packing: -1
    // returns as 255.
    case WordPacking::HiLo: return {Hi(word), Lo(word)};
    case WordPacking::CountFlag14: return {word & kCountMask14, on(kBit14)};
    case WordPacking::ByteFlags: return {Lo(word), on(kBit14), on(kBit15)};
  }
  // Plain ends here and gives 0 to 65535. A word that may carry -1 needs Signed in its row, or has
  // to be compared with kNoWord.
  return word;
}

// Reads the words through the generic view and splits each as the row of the capsule's own code
// says. The issuing seat is taken as it is, whatever the row's packing list has in its first
// place.
Command UnpackCommand(const _capsule& cap) {
  const CommandRow* row = FindCommand(cap.capType);
  const C_GENERIC g = ReadGeneric(cap);
  const auto unpack = [row](WordIndex word, uint16_t w) {
    return UnpackWord(PackingOf(row, word), w);
  };
  // Command is filled by position, so the values must follow the order of its fields: code, owner,
  // item, then D1 to D4.
  return Command{cap.capType,           g.dPlayerNum,           unpack(WI_I, g.dItem),
                 unpack(WI_D1, g.dData1), unpack(WI_D2, g.dData2), unpack(WI_D3, g.dData3),
                 unpack(WI_D4, g.dData4)};
}

// Checks nothing; an owner or value that is too large is cut to its bits. An owner of -1 becomes
// 65535, which ValidateCommand later refuses as no seat.
C_GENERIC PackCommand(const Command& c) {
  const CommandRow* row = FindCommand(c.code);
  const auto pack = [row](WordIndex word, const WordValues& v) {
    return PackWord(PackingOf(row, word), v);
  };
  return C_GENERIC{static_cast<uint16_t>(c.owner & 0xFFFF), pack(WI_I, c.item), pack(WI_D1, c.d1),
                   pack(WI_D2, c.d2), pack(WI_D3, c.d3), pack(WI_D4, c.d4)};
}

// Decides only who may send a code; the contents are left to ValidateCommand. The order of the
// tests is the rule: each one below takes for granted that those above it did not decide.
bool AcceptSender(int code, bool onMaster, bool fromMaster, bool senderSeatMatches) {
  const CommandRow* row = FindCommand(code);
  if (row == nullptr) return false;
  // Comes before the masterOnly test, so the master's own capsules pass with every known code.
  if (fromMaster) return true;
  // Another slave never speaks to a slave, not even in its own seat's name.
  if (!onMaster) return false;
  // Has to come before the seat test: a machine asking to join has no seat yet that could match
  // its peer.
  if (row->fromAnyPeer) return true;
  // A slave must speak for its own seat and may not use a master's code. CMD_CREATE_UNIT from a
  // slave is refused even when the seat matches.
  return senderSeatMatches && !row->masterOnly;
}

// The order matters: the row, the end of the text, the issuing seat, the new identifier, and the
// code's own check last. That check may therefore take P as a seat of the game wherever the row's
// mask names it.
bool ValidateCommand(_capsule& cap, const CommandSender& sender) {
  const CommandRow* row = FindCommand(cap.capType);
  if (row == nullptr) return false;
  // A text is cut at its last byte whatever the verdict, so no copy of it runs past the capsule.
  if (row->view == PayloadView::Text) TerminateText(cap);
  // The issuing seat sits in the first word of every view that names one.
  if ((row->words & (WORD_P | WORD_TEXT)) != 0 && !IsSeat(ReadGeneric(cap).dPlayerNum))
    return false;
  // Tested only when the identifier was given by the master. Otherwise the word may still be
  // empty, and IsFreshId would refuse every creation for its 0.
  if (row->idWord >= 0 && sender.idsFromMaster && !IsFreshId(*row, cap)) return false;
  return row->validate(cap, sender);
}

// Compares 16 bits, as identifiers travel in one capsule word: 65541 finds the same building as 5.
// The result points into the building array, so it names this building only until the slot is used
// again.
tagBuilding* FindLiveBuilding(int globalID) {
  const auto id = static_cast<uint16_t>(globalID & 0xFFFF);
  if (id == 0) return nullptr;
  for (tagBuilding& b : building) {
    // Type 0 marks a free slot. Its old globalID may still be there, so without this test a
    // building that is gone could be found again.
    if (b.type != 0 && b.globalID == id) return &b;
  }
  return nullptr;
}

// Follows the same rules as FindLiveBuilding: 0 finds nothing, the number is cut to 16 bits, and
// null means no such army. Both walk their whole array when nothing matches, so a caller needing
// the record more than once should keep the pointer.
tagArmy* FindLiveArmy(int globalID) {
  const auto id = static_cast<uint16_t>(globalID & 0xFFFF);
  if (id == 0) return nullptr;
  for (tagArmy& a : armies) {
    if (a.type != 0 && a.globalID == id) return &a;
  }
  return nullptr;
}
