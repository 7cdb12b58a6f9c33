#include "commands/command_table.h"

#include <array>

#include "commands/capsule.h"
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
constexpr int kMaxQueue = 5;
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
constexpr int kPactBits = 0x1F;
constexpr int kPactNonAggression = 0x1;
constexpr int kPactMilitary = 0x2;
constexpr int kPactVictory = 0x10;

// The creations that make a unit (the unit-creation and mercenary commands); the rest make
// buildings.
constexpr int kCreateUnitCode = 73;
constexpr int kBlackUnitCode = 44;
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

constexpr bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
constexpr int Hi(uint16_t w) { return w >> 8; }
constexpr int Lo(uint16_t w) { return w & 0xFF; }
constexpr int AsSigned(uint16_t w) { return static_cast<int16_t>(w); }

// --- shared checks -------------------------------------------------------------------------------

int SeatCount() { return numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers); }

bool IsSeat(int seat) { return InRange(seat, 0, SeatCount() - 1); }

bool IsRealTerritoryNumber(int t) {
  return InRange(t, 1, LastTerritoryNumber()) && IsRealTerritory(territory[t]);
}

bool IsOwnedTerritory(int t, int seat) {
  return IsRealTerritoryNumber(t) && territory[t].owner == seat;
}

// A real territory that some seat of the game holds (the buyer of a sale or an offer).
bool IsSeatTerritory(int t) { return IsRealTerritoryNumber(t) && IsSeat(territory[t].owner); }

bool IsOwnedBuilding(int id, int seat) {
  const tagBuilding* b = FindLiveBuilding(id);
  if (b == nullptr) return false;
  const int t = b->tNum;
  return IsOwnedTerritory(t, seat);
}

bool IsOwnedArmy(int id, int seat) {
  const tagArmy* a = FindLiveArmy(id);
  if (a == nullptr) return false;
  const int owner = a->owner;
  return owner == seat;
}

bool IsPactType(int type) {
  if (!InRange(type, 1, kPactBits)) return false;
  // Non-aggression excludes a military pact, and a victory pact stands for military.
  return (type & kPactNonAggression) == 0 || (type & (kPactMilitary | kPactVictory)) == 0;
}

bool IsMaterial(int m) { return InRange(m, 1, kMaxMaterial); }

void TerminateText(_capsule& cap) { cap.capData[kTextEnd] = 0; }

// The identifier a creation carries names no record yet: two records with one identifier would
// make every lookup by it ambiguous, and 0 names nothing at all.
bool IsFreshId(const CommandRow& row, const _capsule& cap) {
  const C_GENERIC g = ReadGeneric(cap);
  const uint16_t words[WORD_COUNT] = {g.dPlayerNum, g.dItem, g.dData1, g.dData2, g.dData3, g.dData4};
  const uint16_t id = words[static_cast<std::size_t>(row.idWord)];
  if (id == 0) return false;
  const bool unit = row.code == kCreateUnitCode || row.code == kBlackUnitCode;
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
  const C_GAMESTART g = ReadGameStart(cap);
  const int seats = g.dNumPlayers;
  const int seat = g.dPlayerNum;
  if (!InRange(seats, 1, NUM_SEATS) || !InRange(seat, 0, seats - 1)) return false;
  if (!InRange(g.dComputerSkill, 0, kMaxSkill)) return false;
  for (const int8_t race : g.dRace) {
    if (!InRange(race, 0, kMaxRace) && !IsNoRace(race)) return false;
  }
  return true;
}

bool CheckStandardChat(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 0, kMaxRecipientMask) && InRange(g.dData1, 0, kMaxChatCategory);
}

bool CheckCustomChat(_capsule& cap, const CommandSender&) {
  const C_TEXTDATA t = ReadTextData(cap);
  return InRange(t.dData, 0, kMaxRecipientMask);
}

bool CheckSpecialEvent(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(Hi(g.dItem), 0, kMaxRecipientMask) && InRange(Lo(g.dItem), 0, kMaxSpecialEvent);
}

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
  return IsOwnedArmy(t.dData, t.dPlayerNum);
}

bool CheckMoveUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedArmy(g.dItem, g.dPlayerNum) && IsRealTerritoryNumber(g.dData1) &&
         (g.dData2 == 0 || IsRealTerritoryNumber(g.dData2));
}

bool CheckOwnArmy(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedArmy(g.dItem, g.dPlayerNum);
}

bool CheckStartConstruction(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(Hi(g.dItem), 1, kMaxBuildingType) && IsOwnedTerritory(Lo(g.dItem), g.dPlayerNum) &&
         InRange(g.dData2, 0, kLastTile);
}

bool CheckDemolish(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && InRange(g.dData1, 0, kLastTile);
}

bool CheckQueueUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxUnitType) && IsOwnedTerritory(g.dData1, g.dPlayerNum);
}

bool CheckUnQueueUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxQueue) && IsOwnedTerritory(g.dData2, g.dPlayerNum);
}

bool CheckBuildingTasks(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  // The first four counts travel as bytes, within a slot's reach; the fifth is signed and may
  // be anything a word holds, so it is held to what a slot can take.
  return IsOwnedBuilding(g.dItem, g.dPlayerNum) && InRange(AsSigned(g.dData3), 0, kMaxSlotWorkers);
}

bool CheckBuildingFlags(_capsule& cap, const CommandSender&) {
  C_GENERIC g = ReadGeneric(cap);
  if (!IsOwnedBuilding(g.dItem, g.dPlayerNum)) return false;
  if (!InRange(g.dData2, 0, MAX_TERRITORY_NUMBER)) return false;
  // The command switches the building and locks its slots; every other bit (paid, completed
  // once...) belongs to the rules, so it keeps the value the building has.
  const int kept = FindLiveBuilding(g.dItem)->flags;
  const int flags = (kept & ~kChangeableBuildingFlags) | (g.dData1 & kChangeableBuildingFlags);
  g.dData1 = static_cast<uint16_t>(flags);
  WriteGeneric(cap, g);
  return true;
}

bool CheckSetPort(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && InRange(g.dData1, 1, MAX_TERRITORY_NUMBER);
}

bool CheckOwnTerritoryInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum);
}

bool CheckReassignLabor(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && IsOwnedBuilding(g.dData1, g.dPlayerNum) &&
         IsOwnedBuilding(g.dData2, g.dPlayerNum);
}

bool CheckReassignLaborByTask(_capsule& cap, const CommandSender& sender) {
  const C_GENERIC g = ReadGeneric(cap);
  return CheckReassignLabor(cap, sender) && InRange(g.dData3, 0, kLastSlot) &&
         InRange(g.dData4, 0, kLastSlot);
}

bool CheckMovePopulation(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsOwnedTerritory(g.dData1, g.dPlayerNum) || !IsOwnedTerritory(g.dData2, g.dPlayerNum)) {
    return false;
  }
  const int num = g.dItem & 0x3FFF;
  const int people = territory[g.dData1].population;
  if (!InRange(num, 1, people)) return false;
  // Either both name a worker's tile and slot, or neither does (-1).
  const int tile = AsSigned(g.dData3);
  const int slot = AsSigned(g.dData4);
  if (tile == -1 || slot == -1) return true;
  return InRange(tile, 0, kLastTile) && InRange(slot, 0, kLastSlot);
}

bool CheckAutoAssignLabor(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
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
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(g.dItem, g.dPlayerNum) && InRange(AsSigned(g.dData1), -1, 1);
}

bool CheckTransfer(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(Hi(g.dItem), g.dPlayerNum) && IsRealTerritoryNumber(Lo(g.dItem)) &&
         IsMaterial(g.dData1);
}

bool CheckSetNegStatus(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsSeat(g.dItem) && InRange(g.dData1, 0, kMaxNegotiationState);
}

// The price of an offer travels in a whole word, but the sale that follows carries it in a
// byte: a price the sale cannot carry is no offer.
bool CheckOfferSale(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsMaterial(g.dItem) && IsOwnedTerritory(g.dData1, g.dPlayerNum) &&
         IsSeatTerritory(g.dData2) && g.dData4 <= kMaxSalePrice;
}

bool CheckSellMaterials(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsOwnedTerritory(Hi(g.dItem), g.dPlayerNum) && IsSeatTerritory(Lo(g.dItem)) &&
         IsMaterial(Hi(g.dData2));
}

bool CheckBlackResource(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsMaterial(g.dItem) && IsOwnedTerritory(g.dData2, g.dPlayerNum);
}

bool CheckBlackUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 0, kMaxBlackMarketRow) && IsOwnedTerritory(g.dData1, g.dPlayerNum);
}

bool CheckBlackTech(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxTechnology);
}

bool CheckAnyTerritoryInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsRealTerritoryNumber(g.dItem);
}

// A seat lands on land nobody holds (or its own, landing again): never on another seat's.
bool CheckSelectHome(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsRealTerritoryNumber(g.dItem)) return false;
  const int owner = territory[g.dItem].owner;
  return owner == -1 || owner == g.dPlayerNum;
}

bool CheckSelectRace(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 0, kMaxRace) && InRange(g.dData1, 0, kMaxSkill);
}

bool CheckSeatInItem(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsSeat(g.dItem);
}

// A pact type between two different seats.
bool IsPactBetweenSeats(const C_GENERIC& g) {
  return IsPactType(g.dItem) && IsSeat(g.dData1) && IsSeat(g.dData2) && g.dData1 != g.dData2;
}

// An offer names its proposer twice; a seat offers only in its own name.
bool CheckOfferPact(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return IsPactBetweenSeats(g) && g.dData1 == g.dPlayerNum;
}

// Making, breaking and betraying a pact: between two different seats, and a slave may only
// act for a pact its own seat is party to.
bool CheckPactChange(_capsule& cap, const CommandSender& sender) {
  const C_GENERIC g = ReadGeneric(cap);
  if (!IsPactBetweenSeats(g)) return false;
  if (sender.slaveSeat < 0) return true;
  return g.dPlayerNum == g.dData1 || g.dPlayerNum == g.dData2;
}

bool CheckCreateUnit(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxUnitType) && IsRealTerritoryNumber(g.dData1);
}

bool CheckCreateBuilding(_capsule& cap, const CommandSender&) {
  const C_GENERIC g = ReadGeneric(cap);
  return InRange(g.dItem, 1, kMaxBuildingType) && IsRealTerritoryNumber(g.dData1) &&
         (g.dData3 == kNoWord || InRange(g.dData3, 0, kLastTile));
}

// --- the table -----------------------------------------------------------------------------------

constexpr uint8_t kPI = WORD_P | WORD_I;
constexpr uint8_t kPI1 = kPI | WORD_D1;
constexpr uint8_t kPI12 = kPI1 | WORD_D2;
constexpr uint8_t kPI1234 = kPI12 | WORD_D3 | WORD_D4;

struct RowSpec {
  uint8_t code;
  const char* name;
  PayloadView view;
  uint8_t words;
  MasterKind master;
  Reflection reflection;
  SenderWait wait;
  CommandValidator validate;
};

constexpr CommandRow MakeRow(const RowSpec& s) {
  return CommandRow{s.code,
                    s.name,
                    s.view,
                    s.words,
                    {WordPacking::Plain, WordPacking::Plain, WordPacking::Plain, WordPacking::Plain,
                     WordPacking::Plain, WordPacking::Plain},
                    s.master,
                    s.reflection,
                    s.wait,
                    MasterRun::Always,
                    false,
                    false,
                    -1,
                    s.validate};
}

constexpr CommandRow Packed(CommandRow row, WordIndex word, WordPacking packing) {
  row.packing[word] = packing;
  return row;
}
constexpr CommandRow MasterOnly(CommandRow row) {
  row.masterOnly = true;
  return row;
}
constexpr CommandRow FromAnyPeer(CommandRow row) {
  row.fromAnyPeer = true;
  return row;
}
constexpr CommandRow FreshId(CommandRow row, WordIndex word) {
  row.idWord = static_cast<int8_t>(word);
  return row;
}
constexpr CommandRow RunsOnMaster(CommandRow row, MasterRun run) {
  row.masterRun = run;
  return row;
}

using enum PayloadView;
using enum WordPacking;
constexpr MasterKind A = MasterKind::Ack;
constexpr MasterKind AN = MasterKind::AckIfNonZero;
constexpr MasterKind A1 = MasterKind::AckFirst;
constexpr MasterKind R = MasterKind::RunOnly;
constexpr MasterKind NoRun = MasterKind::None;
constexpr Reflection Reflected = Reflection::WhenAccepted;
constexpr Reflection NotReflected = Reflection::Never;
constexpr Reflection PassOn = Reflection::PassOnWhenLocal;
constexpr SenderWait WaitReflect = SenderWait::Reflect;
constexpr SenderWait WaitAck = SenderWait::Ack;
constexpr SenderWait NoWait = SenderWait::None;

constexpr std::array<CommandRow, kCatalogueSize> kRows = {
    MasterOnly(MakeRow({2, "NetError", Generic, WORD_D1, NoRun, PassOn, NoWait, NothingMore})),
    MasterOnly(
        MakeRow({3, "NetMasterFinished", Generic, WORD_P, A, Reflected, NoWait, NothingMore})),
    FromAnyPeer(MakeRow({9, "NetPlayerEntry", None, 0, R, NotReflected, NoWait, NothingMore})),
    MasterOnly(
        MakeRow({12, "NetGameStart", GameStart, 0, R, NotReflected, NoWait, CheckGameStart})),
    MakeRow({13, "NetSurrender", Generic, WORD_P, R, Reflected, NoWait, NothingMore}),
    MakeRow({14, "NetStandardChat", Generic, kPI12, A, Reflected, NoWait, CheckStandardChat}),
    MakeRow({15, "NetCustomChat", Text, WORD_TEXT, A, Reflected, NoWait, CheckCustomChat}),
    RunsOnMaster(MasterOnly(Packed(MakeRow({16, "NetAISpecialEvent", Generic, kPI12, A, Reflected,
                                            NoWait, CheckSpecialEvent}),
                                   WI_I, HiLo)),
                 MasterRun::Never),
    MakeRow({17, "NetArmyStats", Generic, kPI12, A, Reflected, NoWait, CheckArmyStats}),
    MakeRow({18, "NetArmyName", Text, WORD_TEXT, A, Reflected, NoWait, CheckArmyName}),
    MakeRow({19, "NetMoveUnit", Generic, kPI12, AN, Reflected, WaitReflect, CheckMoveUnit}),
    MakeRow({20, "NetDisbandUnit", Generic, kPI, A, Reflected, WaitReflect, CheckOwnArmy}),
    FreshId(Packed(MakeRow({21, "NetStartConstruction", Generic, kPI12, AN, Reflected, WaitReflect,
                            CheckStartConstruction}),
                   WI_I, HiLo),
            WI_D1),
    MakeRow({22, "NetDemolishBuilding", Generic, kPI12, A, Reflected, WaitReflect, CheckDemolish}),
    MakeRow({23, "NetQueueUnit", Generic, kPI1, MasterKind::ResultWord, Reflected, WaitAck,
             CheckQueueUnit}),
    MakeRow({24, "NetUnQueueUnit", Generic, kPI12, AN, Reflected, WaitReflect, CheckUnQueueUnit}),
    Packed(Packed(Packed(MakeRow({25, "NetBuildingTasks", Generic, kPI1234, A, Reflected,
                                  WaitReflect, CheckBuildingTasks}),
                         WI_D1, HiLo),
                  WI_D2, HiLo),
           WI_D3, Signed),
    MakeRow(
        {26, "NetBuildingFlags", Generic, kPI12, A, Reflected, WaitReflect, CheckBuildingFlags}),
    MakeRow({27, "NetSetPort", Generic, kPI1, A, Reflected, WaitReflect, CheckSetPort}),
    MakeRow(
        {28, "NetResetLabor", Generic, kPI, A, Reflected, WaitReflect, CheckOwnTerritoryInItem}),
    MakeRow(
        {30, "NetReassignLabor", Generic, kPI12, AN, Reflected, WaitReflect, CheckReassignLabor}),
    MakeRow({31, "NetReassignLaborByTask", Generic, kPI1234, AN, Reflected, WaitReflect,
             CheckReassignLaborByTask}),
    Packed(Packed(Packed(MakeRow({32, "NetMovePopulation", Generic, kPI1234, AN, Reflected,
                                  WaitReflect, CheckMovePopulation}),
                         WI_I, CountFlag14),
                  WI_D3, Signed),
           WI_D4, Signed),
    Packed(MakeRow({33, "NetAutoAssignLabor", Generic, kPI12, A, Reflected, WaitReflect,
                    CheckAutoAssignLabor}),
           WI_D2, ByteFlags),
    MakeRow({34, "NetSetResearch", Generic, kPI, A, Reflected, WaitReflect, CheckSetResearch}),
    MakeRow({35, "NetSetTax", Generic, kPI, A, Reflected, WaitReflect, CheckSetTax}),
    Packed(
        MakeRow({36, "NetSetLocalTax", Generic, kPI1, A, Reflected, WaitReflect, CheckSetLocalTax}),
        WI_D1, Signed),
    Packed(MakeRow({39, "NetTransfer", Generic, kPI12, AN, Reflected, WaitReflect, CheckTransfer}),
           WI_I, HiLo),
    MakeRow({40, "NetSetNegStatus", Generic, kPI1, A, Reflected, NoWait, CheckSetNegStatus}),
    MakeRow({41, "NetOfferSale", Generic, kPI1234, A1, Reflected, WaitAck, CheckOfferSale}),
    Packed(Packed(MakeRow({42, "NetSellMaterials", Generic, kPI12, AN, Reflection::Always,
                           WaitReflect, CheckSellMaterials}),
                  WI_I, HiLo),
           WI_D2, HiLo),
    Packed(MakeRow({43, "NetBlackResource", Generic, kPI12, A, Reflected, WaitReflect,
                    CheckBlackResource}),
           WI_D1, Signed),
    FreshId(
        MakeRow({44, "NetBlackUnit", Generic, kPI12, AN, Reflected, WaitReflect, CheckBlackUnit}),
        WI_D2),
    MakeRow({45, "NetBlackTech", Generic, kPI, A, Reflected, WaitReflect, CheckBlackTech}),
    MakeRow({46, "NetBlackInfo", Generic, kPI, A, Reflected, WaitReflect, CheckAnyTerritoryInItem}),
    MakeRow({48, "NetSelectHome", Generic, kPI, A, Reflected, WaitReflect, CheckSelectHome}),
    MakeRow({49, "NetSelectRace", Generic, kPI1, A, Reflected, WaitReflect, CheckSelectRace}),
    RunsOnMaster(MakeRow({50, "NetTurnDone", Generic, kPI, A, Reflected, NoWait, NothingMore}),
                 MasterRun::WhenReceived),
    MakeRow({51, "NetWaitSync", Generic, kPI12, A, Reflected, NoWait, NothingMore}),
    MasterOnly(MakeRow({52, "NetSyncDone", Generic, kPI, A, Reflected, NoWait, NothingMore})),
    MakeRow({53, "NetNewMasterReady", Generic, WORD_P, A, Reflected, NoWait, NothingMore}),
    MakeRow({54, "NetAnswerNewMaster", Generic, WORD_P, A, Reflected, NoWait, NothingMore}),
    MasterOnly(
        MakeRow({55, "NetForceEndTurn", Generic, WORD_P, A, Reflected, NoWait, NothingMore})),
    MakeRow({56, "NetUnEndTurn", Generic, kPI, AN, Reflected, WaitReflect, NothingMore}),
    MakeRow({57, "NetStartSave", Generic, WORD_D1 | WORD_D2, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({58, "NetSaveBlock", AllData, 0, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({59, "NetEndSave", None, 0, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow(
        {60, "NetEndSaveBlock", Generic, WORD_D1 | WORD_D2, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({61, "NetClaimRace", Generic, kPI, R, Reflected, NoWait, CheckSeatInItem}),
    MakeRow({62, "NetOfferPact", Generic, kPI12, A1, Reflected, WaitAck, CheckOfferPact}),
    MakeRow({63, "NetMakePact", Generic, kPI12, AN, Reflected, WaitReflect, CheckPactChange}),
    MakeRow({64, "NetBreakPact", Generic, kPI12, AN, Reflected, WaitReflect, CheckPactChange}),
    MakeRow({65, "NetBackstab", Generic, kPI12, AN, Reflected, WaitReflect, CheckPactChange}),
    MakeRow({66, "NetCmdAck", Generic, kPI1, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({67, "NetCmdNak", Generic, kPI1, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({68, "NetSyncGame", StateCheck, kPI, R, Reflected, NoWait, NothingMore}),
    MakeRow({69, "NetStartState", Generic, WORD_I | WORD_D1 | WORD_D2, NoRun, PassOn, NoWait,
             NothingMore}),
    MakeRow({70, "NetStatePacket", AllData, 0, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow(
        {71, "NetEndStateBlock", Generic, WORD_D1 | WORD_D2, NoRun, PassOn, NoWait, NothingMore}),
    MakeRow({72, "NetEndState", None, 0, NoRun, PassOn, NoWait, NothingMore}),
    MasterOnly(FreshId(
        MakeRow({73, "NetCreateUnit", Generic, kPI12, AN, Reflected, WaitReflect, CheckCreateUnit}),
        WI_D2)),
    MasterOnly(FreshId(Packed(MakeRow({74, "NetCreateBldg", Generic, kPI1234 & ~WORD_D4, AN,
                                       Reflected, WaitReflect, CheckCreateBuilding}),
                              WI_D3, Signed),
                       WI_D2)),
    MakeRow(
        {75, "NetReseed", Generic, WORD_P | WORD_D1 | WORD_D2, R, Reflected, NoWait, NothingMore}),
    MakeRow({76, "NetMyName", Text, WORD_TEXT, A, Reflected, NoWait, NothingMore}),
};

constexpr bool RowsInCodeOrder() {
  for (std::size_t i = 1; i < kRows.size(); ++i) {
    if (kRows[i - 1].code >= kRows[i].code) return false;
  }
  return kRows.back().code < kCommandCodeLimit;
}
static_assert(RowsInCodeOrder());

// Row index by code, -1 for an unused code.
constexpr std::array<int8_t, kCommandCodeLimit> MakeIndex() {
  std::array<int8_t, kCommandCodeLimit> index{};
  for (auto& i : index) i = -1;
  for (std::size_t i = 0; i < kRows.size(); ++i) index[kRows[i].code] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, kCommandCodeLimit> kIndex = MakeIndex();

}  // namespace

const CommandRow* FindCommand(int code) {
  if (code < 0 || code >= kCommandCodeLimit) return nullptr;
  const int i = kIndex[static_cast<std::size_t>(code)];
  return i < 0 ? nullptr : &kRows[static_cast<std::size_t>(i)];
}

const CommandRow* CommandRows() { return kRows.data(); }

bool AcceptSender(int code, bool onMaster, bool fromMaster, bool senderSeatMatches) {
  const CommandRow* row = FindCommand(code);
  if (row == nullptr) return false;
  if (fromMaster) return true;
  // Another slave never speaks to a slave, not even in its own seat's name.
  if (!onMaster) return false;
  if (row->fromAnyPeer) return true;
  return senderSeatMatches && !row->masterOnly;
}

bool ValidateCommand(_capsule& cap, const CommandSender& sender) {
  const CommandRow* row = FindCommand(cap.capType);
  if (row == nullptr) return false;
  // A text is cut at its last byte whatever the verdict, so no copy of it runs past the capsule.
  if (row->view == PayloadView::Text) TerminateText(cap);
  // The issuing seat sits in the first word of every view that names one.
  if ((row->words & (WORD_P | WORD_TEXT)) != 0 && !IsSeat(ReadGeneric(cap).dPlayerNum))
    return false;
  if (row->idWord >= 0 && sender.idsFromMaster && !IsFreshId(*row, cap)) return false;
  return row->validate(cap, sender);
}

tagBuilding* FindLiveBuilding(int globalID) {
  const auto id = static_cast<uint16_t>(globalID & 0xFFFF);
  if (id == 0) return nullptr;
  for (tagBuilding& b : building) {
    if (b.type != 0 && b.globalID == id) return &b;
  }
  return nullptr;
}

tagArmy* FindLiveArmy(int globalID) {
  const auto id = static_cast<uint16_t>(globalID & 0xFFFF);
  if (id == 0) return nullptr;
  for (tagArmy& a : armies) {
    if (a.type != 0 && a.globalID == id) return &a;
  }
  return nullptr;
}
