/*
 * Runs orders about armies, buildings, labour, research, taxes and materials on the machines of a
 * game. A typical Send function checks its arguments, packs records as numbers, and either calls
 * the matching underscore function at once or issues a capsule. The Net functions look those
 * numbers up in this machine's own tables and call the same underscore functions, so both halves
 * must agree on which word holds what. Creations also carry the identifier chosen by the master,
 * so that a new record has one number on all machines. Queueing a unit has its own path because
 * its caller needs the master's result word.
 */
#include "commands/world_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"

namespace {

// --- packing -----------------------------------------------------------------------------------

// The army fields of the army-stats command, in the order they are sent.
constexpr int kStatsOrders = 0;
constexpr int kStatsMission = 1;
constexpr int kStatsRetreat = 2;
constexpr int kStatsAssignment = 3;

// A queueing word with any of these bits set is a refusal.
constexpr int kQueueRefusedWord = -1;

constexpr int kMaxPeople = 0x3FFF;  // moved colonists travel as a 14-bit count
constexpr int kAllLabor = 255;      // the count byte of auto-assignment meaning "all" (-1)
// Fills the building word when no building is meant. NetAutoAssignLabor tests for it before any
// lookup, so it must stay distinct from real identifiers.
constexpr uint16_t kNoBuilding = 0xFFFF;
constexpr int kByteMax = 255;
constexpr int kWordMax = 0xFFFF;
constexpr int kSignedWordMax = 0x7FFF;
constexpr int kTaskBytes = 4;  // tasks 0-3 travel as bytes, task 4 as a signed word

constexpr int Lo(uint16_t w) { return w & 0xFF; }
// Restores the sign of a value that travelled as an unsigned word: 0xFFFF becomes -1, while 0x7FFF
// stays 32767.
constexpr int AsSigned(uint16_t w) { return static_cast<int16_t>(w); }

// --- records -----------------------------------------------------------------------------------

int TerNum(const tagTer* t) { return t == nullptr ? 0 : t->tNum; }
// No territory gives -1 and not 0, because 0 is a valid seat index.
int TerOwner(const tagTer* t) { return t == nullptr ? -1 : t->owner; }

// Turns a record pointer into its index in player. Null or a pointer outside the array gives -1,
// which SendQueueUnit and SendUnQueueUnit refuse before packing an order.
int SeatOf(const PLAYER* p) {
  if (p == nullptr || p < player || p >= player + NUM_SEATS) return -1;
  return static_cast<int>(p - player);
}

// The inverse of SeatOf: -1, the owner of no territory, comes out as null instead of indexing
// before the array.
PLAYER* SeatRecord(int seat) { return seat >= 0 && seat < NUM_SEATS ? &player[seat] : nullptr; }

// A real territory by number; null for anything else.
tagTer* TerritoryNamed(int n) {
  // The range tests must come before territory[n] is read, since n may come straight from a
  // capsule. Number 0 fails the first test, which leaves it free to mean no territory in a packed
  // order.
  if (n < 1 || n > LastTerritoryNumber() || !IsRealTerritory(territory[n])) return nullptr;
  return &territory[n];
}

std::string NameOf(const tagTer* t) {
  char name[TERRITORY_NAME_SIZE] = {};
  // The last byte is left out of the copy and stays zero, so the text ends even when the record's
  // name fills its whole field.
  std::memcpy(name, t->name, sizeof name - 1);
  return name;
}

const char* BuildingName(const tagBuilding* b) {
  const int type = b->type;
  // Type 0 and types past the table give a placeholder, so that building a failure text cannot
  // read outside buildingStats.
  return type > 0 && type < TOTAL_BUILDINGS ? buildingStats[type].name : "?";
}

// Hands a formatted failure text to the debug sink; 0, the command failed.
template <typename... Args>
int FailWith(const _capsule* cap, const char* format, Args... args) {
  char text[192];
  // Longer texts are cut to 191 characters and the terminator. The arguments must match the
  // format's conversions, which is why callers pass c_str() and not a std::string.
  std::snprintf(text, sizeof text, format, args...);
  return NetCommandError(text, cap);
}

// --- sending -----------------------------------------------------------------------------------

// Issues a creation and gives the identifier the master wrote into its row's identifier word, as
// the accepted capsule ran here; 0 when it was refused. Read from the capsule of this code and
// seat, not from whatever ran last, since other commands may have run inside the wait.
int IssueCreation(const Command& order) {
  if (IssueCommand(order) == 0) return 0;
  return CreatedId(ReflectedCapsule(order.code, order.owner));
}

// The master queues on its own machine first and passes the command on only when it was queued.
int MasterQueueUnit(tagTer* t, int seat, int unitType) {
  const Command command{CMD_QUEUE_UNIT, seat, unitType, TerNum(t)};
  NoteCommand(command);
  const int word = _QueueUnit(t, seat, unitType);
  // A refusal leaves here with its word intact, so the caller can still read the bits that were
  // set. The value -1 has all bits set and therefore counts as a refusal too.
  if ((word & kResultRefusedBits) != 0) return word;
  _capsule cap{};
  cap.capGameNum = static_cast<uint8_t>(multiGameNumber);
  cap.capOrigin = CAP_ORIGIN_MASTER;
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = CMD_QUEUE_UNIT;
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, PackCommand(command));
  // From the master, kNoPeer addresses the other machines; this one has already queued the unit
  // above.
  SendCapsule("SendQueueUnit", &cap, kNoPeer);
  return word;
}

// A slave asks the master, whose word is the answer; an accepted entry is queued here when the
// master's reflection of it has been run. The wait takes one capsule a round and tests after
// each, so the reflection cannot pass unseen among other capsules.
int SlaveQueueUnit(tagTer* t, int seat, int unitType) {
  Broadcast(seat, CMD_QUEUE_UNIT, unitType, TerNum(t), 0, 0, 0);
  WaitCmdReflect(CMD_QUEUE_UNIT, seat);
  // The last answer may belong to some other command, so both its type and the command code in
  // dItem are tested. Without a match the result is -1, a refusal, instead of a word that was
  // meant for something else.
  const bool answered = (lastAckCap.capType == CMD_ACK || lastAckCap.capType == CMD_NAK) &&
                        ReadGeneric(lastAckCap).dItem == CMD_QUEUE_UNIT;
  return answered ? AsSigned(ReadGeneric(lastAckCap).dData1) : kQueueRefusedWord;
}

}  // namespace

// --- units -------------------------------------------------------------------------------------

void SendArmyStats(tagArmy* army, int sendName) {
  if (army == nullptr || army->type == 0) return;
  const int owner = army->owner;
  const int gid = army->globalID;
  // Owner, identifier and name are copied before the stats go out, because those commands may run
  // here at once and the name must be sent as it was when the caller asked.
  char name[ARMY_NAME_SIZE] = {};
  std::memcpy(name, army->name, sizeof name - 1);
  SendArmyStats(army, army->orders, army->mission, army->retreat);
  if (sendName != 0) BroadcastText(owner, CMD_ARMY_NAME, gid, name);
}

void SendArmyStats(tagArmy* army, int orders, int mission, int retreat) {
  if (army == nullptr || army->type == 0) return;
  const int owner = army->owner;
  const int gid = army->globalID;
  // The assignment is read before the first capsule runs: each one may be carried out here at
  // once, and the fields must go out as they were asked for, not as the first ones left them.
  const int values[] = {orders, mission, retreat, army->aiAssignment};
  // One command goes out for each field, with the field number in the first data word and the
  // value in the second. The field number is also the index into values, so the array must keep
  // the order of the kStats constants.
  for (int field = kStatsOrders; field <= kStatsAssignment; ++field) {
    IssueCommand({CMD_ARMY_STATS, owner, gid, field, values[field]});
  }
}

int SendMoveUnit(tagArmy* a, tagTer* t, tagTer* homeT) {
  if (a == nullptr || t == nullptr) return 0;
  // A null homeT is packed as territory 0, which NetMoveUnit turns back into null.
  const Command order{CMD_MOVE_UNIT, a->owner, a->globalID, TerNum(t), TerNum(homeT)};
  return RunOrIssue(order, [&] { return _MoveUnit(a, t, homeT); });
}

int SendDisbandUnit(tagArmy* army) {
  if (army == nullptr) return 0;
  const Command order{CMD_DISBAND_UNIT, army->owner, army->globalID};
  return RunOrIssue(order, [&] { _DisbandUnit(army); });
}

int SendQueueUnit(tagTer* t, PLAYER* p, int unitType) {
  const int seat = SeatOf(p);
  // Bad arguments give -1 here and not 0: a word of 0 has no refusal bit set and would read as a
  // queued unit.
  if (t == nullptr || seat < 0) return kQueueRefusedWord;
  if (CommandRunsHere({CMD_QUEUE_UNIT, seat, unitType, TerNum(t)})) {
    return _QueueUnit(t, seat, unitType);
  }
  if (IsGameMaster()) return MasterQueueUnit(t, seat, unitType);
  return SlaveQueueUnit(t, seat, unitType);
}

int SendUnQueueUnit(tagTer* t, PLAYER* p, int uqThis, int which) {
  const int seat = SeatOf(p);
  if (t == nullptr || seat < 0) return 0;
  const Command order{CMD_UNQUEUE_UNIT, seat, uqThis, which, TerNum(t)};
  return RunOrIssue(order, [&] { return _UnQueueUnit(t, seat, uqThis, which); });
}

tagArmy* SendCreateUnit(tagTer* t, int who, int type) {
  if (t == nullptr) return nullptr;
  const Command order{CMD_CREATE_UNIT, who, type, TerNum(t)};
  if (CommandRunsHere(order)) {
    // When the command runs here, this machine draws the identifier itself. In the issued case
    // below, the identifier comes from the capsule that the master numbered.
    return CreateUnit(t, who, type, static_cast<int16_t>(GetGlobalID()));
  }
  // Only the master creates numbered records; it would drop a slave's request unanswered.
  if (!IsGameMaster()) return nullptr;
  // The unit was created by NetCreateUnit while the command ran, so the pointer the caller gets is
  // found through the identifier and not returned by the creation itself.
  return FindLiveArmy(IssueCreation(order));
}

// --- buildings ---------------------------------------------------------------------------------

tagBuilding* SendStartConstruction(tagTer* t, int type, int where) {
  if (t == nullptr) return nullptr;
  // Type and territory share the item word. The 0 holds the place of the identifier, which
  // NetStartConstruction reads from the first data word, and where follows it.
  const Command order{CMD_START_CONSTRUCTION, TerOwner(t), {type, TerNum(t)}, 0, where};
  if (CommandRunsHere(order)) {
    return _StartConstruction(t, type, where, static_cast<int16_t>(GetGlobalID()));
  }
  // There is no master test here, unlike in SendCreateUnit and SendCreateBldg: a slave may ask for
  // a construction, and it learns the new identifier from the reflected capsule.
  return FindLiveBuilding(IssueCreation(order));
}

int SendDemolishBuilding(tagTer* t, int where, int upgrade) {
  if (t == nullptr) return 0;
  const Command order{CMD_DEMOLISH_BUILDING, TerOwner(t), TerNum(t), where, upgrade};
  return RunOrIssue(order, [&] {
    // An unowned territory (the scenario editor) has no seat to refund.
    _DemolishBuilding(SeatRecord(TerOwner(t)), t, where, upgrade);
    return 1;
  });
}

tagBuilding* SendCreateBldg(tagTer* t, int type, int16_t where) {
  if (t == nullptr) return nullptr;
  // The order is issued under localHumanPlayer and not under the territory's owner. IssueCreation
  // looks for the reflected capsule by this same seat, so the two have to match. The 0 is the
  // identifier's place, the second data word in this command.
  const Command order{CMD_CREATE_BUILDING, localHumanPlayer, type, TerNum(t), 0, where};
  if (CommandRunsHere(order)) {
    return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), where);
  }
  if (!IsGameMaster()) return nullptr;  // as SendCreateUnit
  return FindLiveBuilding(IssueCreation(order));
}

int SendBuildingTasks(tagTer* t, tagBuilding* b, const int32_t* tasks, int circularQueue) {
  if (t == nullptr || b == nullptr || tasks == nullptr) return 0;
  // Counts that the command cannot carry are refused rather than sent cut to their width.
  for (int i = 0; i < BUILDING_TASK_SLOTS; ++i) {
    // Slots 0 to 3 take at most 255 and slot 4 at most 32767, so a count of 256 is refused in slot
    // 3 but passes in slot 4. All slots are tested before the order is made, so a refusal leaves
    // the building as it was.
    const int most = i < kTaskBytes ? kByteMax : kSignedWordMax;
    if (tasks[i] < 0 || tasks[i] > most) return 0;
  }
  // Tasks 0 to 3 travel in pairs with the higher slot first, and task 4 follows alone. Counts 1,
  // 2, 3, 4 and 5 are packed as {2, 1}, {4, 3} and 5; NetBuildingTasks reads each pair in reverse
  // to get the original order back.
  const Command order{CMD_BUILDING_TASKS, TerOwner(t), b->globalID, {tasks[1], tasks[0]},
                      {tasks[3], tasks[2]}, tasks[4], circularQueue};
  return RunOrIssue(order, [&] { return _SetBuildingTasks(b, tasks, circularQueue); });
}

int SendBuildingFlags(tagTer* t, tagBuilding* b) {
  if (t == nullptr || b == nullptr) return 0;
  return SendBuildingFlags(t, b, b->flags);
}

int SendBuildingFlags(tagTer* t, tagBuilding* b, int flags) {
  if (t == nullptr || b == nullptr) return 0;
  // _SetBuildingFlags writes flags and port together, so the building's present port is sent along
  // to keep it unchanged.
  const int port = b->port;
  const Command order{CMD_BUILDING_FLAGS, TerOwner(t), b->globalID, flags, port};
  return RunOrIssue(order, [&] { _SetBuildingFlags(b, flags, port); });
}

int SendSetPort(tagTer* t, int port) {
  if (t == nullptr) return 0;
  const Command order{CMD_SET_PORT, TerOwner(t), TerNum(t), port};
  return RunOrIssue(order, [&] { return _SetPort(t, port); });
}

// --- labour and people -------------------------------------------------------------------------

int SendResetAllLabor(tagTer* t) {
  if (t == nullptr) return 0;
  const Command order{CMD_RESET_LABOR, TerOwner(t), TerNum(t)};
  return RunOrIssue(order, [&] { _ResetAllLabor(t); });
}

int SendReassignLabor(tagTer* t, tagBuilding* b1, tagBuilding* b2) {
  if (t == nullptr || b1 == nullptr || b2 == nullptr) return 0;
  // The territory's owner is sent as the seat, and RunReassign compares it with the owner on the
  // receiving side before moving labour.
  const Command order{CMD_REASSIGN_LABOR, TerOwner(t), TerNum(t), b1->globalID, b2->globalID};
  return RunOrIssue(order, [&] { return _ReassignLabor(t, b1, b2); });
}

int SendReassignLaborByTask(tagTer* t, tagBuilding* b1, int taskNum1, tagBuilding* b2,
                            int taskNum2) {
  if (t == nullptr || b1 == nullptr || b2 == nullptr) return 0;
  const Command order{CMD_REASSIGN_LABOR_BY_TASK, TerOwner(t), TerNum(t), b1->globalID,
                    b2->globalID, taskNum1,                   taskNum2};
  return RunOrIssue(order, [&] { return _ReassignLaborByTask(t, b1, taskNum1, b2, taskNum2); });
}

int SendMovePopulation(tagTer* s, tagTer* d, int num, int redistribute, int16_t shBuilding,
                       int16_t shTask) {
  if (s == nullptr || d == nullptr) return 0;
  // The count travels in 14 bits: a larger one is refused rather than sent cut.
  if (num < 1 || num > kMaxPeople) return 0;
  // The head count and redistribute share the item word, which is why the count stops at 16383.
  // The limit is tested before the choice between running and issuing, so a game on one machine
  // refuses 16384 just as a network game does.
  const Command order{CMD_MOVE_POPULATION, TerOwner(s), {num, redistribute}, TerNum(s), TerNum(d),
                      shBuilding, shTask};
  return RunOrIssue(order,
                    [&] { return _MovePopulation(s, d, num, redistribute, shBuilding, shTask); });
}

int SendAutoAssignLabor(tagTer* t, int numLabor, tagBuilding* b, int maxUse, int prioritize) {
  if (t == nullptr) return 0;
  const int id = b == nullptr ? kNoBuilding : b->globalID;
  // Three values share the last word. A numLabor of -1, meaning all, becomes the byte 255 there
  // and is turned back by NetAutoAssignLabor; when the command runs here, -1 is passed on as it
  // is.
  const Command order{CMD_AUTO_ASSIGN_LABOR, TerOwner(t), TerNum(t), id,
                      {numLabor, maxUse, prioritize}};
  return RunOrIssue(order, [&] { _AutoAssignLabor(t, numLabor, b, maxUse, prioritize); });
}

// --- research and taxes ------------------------------------------------------------------------

int SendSetResearch(int pNum, int choice) {
  const Command order{CMD_SET_RESEARCH, pNum, choice};
  return RunOrIssue(order, [&] { _SetResearch(pNum, choice); });
}

int SendSetTaxRate(int who, int newRate) {
  const Command order{CMD_SET_TAX, who, newRate};
  return RunOrIssue(order, [&] { _SetTaxRate(who, newRate); });
}

int SendSetLocalTaxRate(int who, int where, int newRate) {
  const Command order{CMD_SET_LOCAL_TAX, who, where, newRate};
  return RunOrIssue(order, [&] { _SetLocalTaxRate(who, where, newRate); });
}

// --- materials ---------------------------------------------------------------------------------

int SendTransferMaterials(tagTer* s, tagTer* d, const int32_t* transAmount) {
  if (s == nullptr || d == nullptr || transAmount == nullptr) return 0;
  // The caller's amounts are copied into an array whose credits slot stays 0, so a credits amount
  // passed in by mistake moves nothing. The whole range check ends before the first material is
  // sent.
  int32_t amounts[TOTAL_MATERIALS] = {};  // credits stay where they are
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    // An amount travels in 16 bits: a larger one is refused rather than sent cut.
    if (transAmount[m] < 0 || transAmount[m] > kWordMax) return 0;
    amounts[m] = transAmount[m];
  }
  const WordValues route{TerNum(s), TerNum(d)};
  // Without a network game every material moves in one step; the listener still hears of one
  // command a material, as a network game sends them.
  if (!NetworkGameStarted()) {
    for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
      // The result is ignored: the call is made for the listener's sake, and the move itself
      // happens once, below the loop.
      CommandRunsHere({CMD_TRANSFER, TerOwner(s), route, m, amounts[m]});
    }
    // Only -1 means failure here; any other result, 0 included, counts as success.
    return _TransferMaterials(s, d, amounts) != -1 ? 1 : 0;
  }
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    // Materials with an amount of 0 are issued as well. The first refusal ends the loop, and the
    // materials before it have already been ordered, so a result of 0 does not mean that nothing
    // moved.
    if (IssueCommand({CMD_TRANSFER, TerOwner(s), route, m, amounts[m]}) == 0) return 0;
  }
  return 1;
}

int SendSellMaterials(tagTer* s, tagTer* d, int type, int amount, int price) {
  if (s == nullptr || d == nullptr) return 0;
  // The price travels in a byte and the amount in a word: anything wider is refused, not cut.
  if (price < 0 || price > kMaxSalePrice || amount < 0 || amount > kWordMax) return 0;
  // The two territories share the item word, the amount has a word to itself, and type and price
  // share the next. NetSellMaterials picks them out in that layout.
  const Command order{CMD_SELL_MATERIALS, TerOwner(s), {TerNum(s), TerNum(d)}, amount,
                      {type, price}};
  return RunOrIssue(order, [&] { return _SellMaterials(s, d, type, amount, price); });
}

// --- Net functions -----------------------------------------------------------------------------

int NetArmyStats(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  // The identifier is looked up afresh because a record pointer means nothing on another machine,
  // and the army may have gone since the command was sent.
  tagArmy* a = FindLiveArmy(g.dItem);
  if (a == nullptr) return NetCommandError("Null Army in Net Army Stats.", cap);
  switch (g.dData1) {
    // The low byte is read as signed, so a word of 0xFFFF gives 255 from Lo and is stored as -1.
    // The assignment below keeps all 16 bits.
    case kStatsOrders: a->orders = static_cast<int8_t>(Lo(g.dData2)); break;
    case kStatsMission: a->mission = static_cast<int8_t>(Lo(g.dData2)); break;
    case kStatsRetreat: a->retreat = static_cast<int8_t>(Lo(g.dData2)); break;
    case kStatsAssignment: a->aiAssignment = static_cast<int16_t>(g.dData2); break;
    default: return NetCommandError("Bad field in Net Army Stats.", cap);
  }
  return 1;
}

int NetArmyName(_capsule* cap) {
  const C_TEXTDATA text = ReadTextData(*cap);
  tagArmy* a = FindLiveArmy(text.dData);
  if (a == nullptr) return NetCommandError("Null Army in Net Army Name.", cap);
  // At most 24 characters; the rest of the record's name is zero on every machine.
  char name[ARMY_NAME_SIZE] = {};
  // strnlen stops at the end of the text or one byte short of the field, so the copy in name stays
  // terminated whatever the capsule holds.
  std::memcpy(name, text.text, strnlen(text.text, sizeof name - 1));
  std::memcpy(a->name, name, sizeof name);
  return 1;
}

int NetMoveUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagArmy* a = FindLiveArmy(g.dItem);
  if (a == nullptr) return NetCommandError("NULL army in NetMoveUnit", cap);
  tagTer* t = TerritoryNamed(g.dData1);
  // Home 0 means that none was given and is accepted. Any other number that names no real
  // territory is an error, tested below, so a bad home is not mistaken for no home.
  tagTer* homeT = g.dData2 == 0 ? nullptr : TerritoryNamed(g.dData2);
  if (t == nullptr || (g.dData2 != 0 && homeT == nullptr)) {
    return NetCommandError("NULL territory in NetMoveUnit", cap);
  }
  if (_MoveUnit(a, t, homeT) == 0) {
    return FailWith(cap, "Failed Move Unit ID #:%4X going to %s", g.dItem, NameOf(t).c_str());
  }
  return 1;
}

int NetDisbandUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagArmy* a = FindLiveArmy(g.dItem);
  if (a == nullptr) return NetCommandError("NULL army in NetDisbandUnit", cap);
  _DisbandUnit(a);
  return 1;
}

// Returns the queueing word itself and not the 1 or 0 of the other Net functions here. A missing
// territory therefore gives -1, since NetCommandError's 0 would look like an accepted word.
int NetQueueUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dData1);
  if (t == nullptr) {
    NetCommandError("NULL territory in NetQueueUnit", cap);
    return kQueueRefusedWord;
  }
  return _QueueUnit(t, g.dPlayerNum, g.dItem);
}

int NetUnQueueUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  // The territory sits in the second data word here, after the two queue values, whereas
  // NetQueueUnit finds it in the first.
  tagTer* t = TerritoryNamed(g.dData2);
  if (t == nullptr) return NetCommandError("NULL territory in NetUnQueueUnit", cap);
  if (_UnQueueUnit(t, g.dPlayerNum, g.dItem, g.dData1) == 0) {
    return NetCommandError("Failed NetUnQueueUnit", cap);
  }
  return 1;
}

int NetBuildingTasks(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  tagBuilding* b = FindLiveBuilding(c.item.first);
  if (b == nullptr) return NetCommandError("Null Building in NetBuildingTasks", cap);
  const int32_t tasks[BUILDING_TASK_SLOTS] = {c.d1.second, c.d1.first, c.d2.second, c.d2.first,
                                              c.d3.first};
  // The last value is read as a signed byte: 0 and 1 arrive unchanged, and 0xFF arrives as -1.
  _SetBuildingTasks(b, tasks, static_cast<int8_t>(c.d4.first));
  return 1;
}

int NetBuildingFlags(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagBuilding* b = FindLiveBuilding(g.dItem);
  if (b == nullptr) return NetCommandError("Null Building in NetBuildingFlags", cap);
  // Both words are widened with their sign, so a port of -1, sent as 0xFFFF, does not arrive as
  // 65535.
  _SetBuildingFlags(b, AsSigned(g.dData1), AsSigned(g.dData2));
  return 1;
}

int NetSetPort(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dItem);
  if (t == nullptr) return NetCommandError("NULL territory in NetSetPort", cap);
  _SetPort(t, g.dData1);
  return 1;
}

int NetResetLabor(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dItem);
  if (t == nullptr) return NetCommandError("NULL territory in NetResetLabor", cap);
  _ResetAllLabor(t);
  return 1;
}

namespace {

// Reassignment by building (30) and by slot (31): the same records, checks and failure.
int RunReassign(_capsule* cap, bool byTask) {
  // The third and fourth data words hold the two task slots and are read only when byTask is set;
  // a reassignment by building does not fill them.
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dItem);
  tagBuilding* b1 = FindLiveBuilding(g.dData1);
  tagBuilding* b2 = FindLiveBuilding(g.dData2);
  if (t == nullptr || b1 == nullptr || b2 == nullptr) {
    return NetCommandError(
        byTask ? "NULL building in NetReassignLaborByTask" : "NULL building in NetReassignLabor",
        cap);
  }
  // Guards against a territory that changed hands while the command was on its way: the seat that
  // was packed no longer matches, and no labour is moved for it.
  if (t->owner != g.dPlayerNum) {
    return NetCommandError(
        byTask ? "Owner mismatch in NetReassignLaborByTask" : "Owner mismatch in NetReassignLabor",
        cap);
  }
  const int moved = byTask ? _ReassignLaborByTask(t, b1, g.dData3, b2, g.dData4)
                           : _ReassignLabor(t, b1, b2);
  // Moving nobody is reported as a failure and returns 0, though the texts themselves say it can
  // be harmless.
  if (moved == 0) {
    return FailWith(cap,
                    byTask ? "Failed NetReassignLaborByTask between %s and %s in %s -- could be ok"
                           : "Failed NetReassign Labor between %s and %s in %s -- Probably no big "
                             "deal",
                    BuildingName(b1), BuildingName(b2), NameOf(t).c_str());
  }
  return 1;
}

}  // namespace

int NetReassignLabor(_capsule* cap) { return RunReassign(cap, false); }

int NetReassignLaborByTask(_capsule* cap) { return RunReassign(cap, true); }

int NetMovePopulation(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  tagTer* s = TerritoryNamed(c.d1.first);
  tagTer* d = TerritoryNamed(c.d2.first);
  // The tests run from left to right, so _MovePopulation is reached only when both territories
  // were found. A missing territory and a refused move end in the same error.
  if (s == nullptr || d == nullptr ||
      _MovePopulation(s, d, c.item.first, c.item.second, static_cast<int16_t>(c.d3.first),
                      static_cast<int16_t>(c.d4.first)) == 0) {
    return NetCommandError("Error in Net Move Population!", cap);
  }
  return 1;
}

int NetAutoAssignLabor(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  tagTer* t = TerritoryNamed(c.item.first);
  if (t == nullptr) return NetCommandError("NULL territory in NetAutoAssignLabor", cap);
  tagBuilding* b = nullptr;
  // A building that was named but is no longer live is an error. It must not fall through as null,
  // because null asks for an assignment without any particular building.
  if (c.d1.first != kNoBuilding) {
    b = FindLiveBuilding(c.d1.first);
    if (b == nullptr) return NetCommandError("NULL building in NetAutoAssignLabor", cap);
  }
  const int count = c.d2.first;
  _AutoAssignLabor(t, count == kAllLabor ? -1 : count, b, c.d2.second, c.d2.third);
  return 1;
}

// This command and the tax rate carry just a seat and one item, so both hand their underscore
// function to a shared helper instead of unpacking the capsule here.
int NetSetResearch(_capsule* cap) { return RunForSeatAndItem(cap, _SetResearch); }

int NetSetTax(_capsule* cap) { return RunForSeatAndItem(cap, _SetTaxRate); }

int NetSetLocalTax(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  // The territory number is passed on as a plain number and not looked up, since _SetLocalTaxRate
  // takes it in that form.
  _SetLocalTaxRate(c.owner, c.item.first, c.d1.first);
  return 1;
}

int NetTransfer(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  tagTer* s = TerritoryNamed(c.item.first);
  tagTer* d = TerritoryNamed(c.item.second);
  const int material = c.d1.first;
  if (s == nullptr || d == nullptr || material < FOOD || material >= TOTAL_MATERIALS) {
    return NetCommandError("Error in Net Transfer Materials.", cap);
  }
  // Each capsule carries one material, so the array is zero except in that slot. With material
  // FOOD and amount 500, amounts[FOOD] is 500 and the other materials stay where they are.
  int32_t amounts[TOTAL_MATERIALS] = {};
  amounts[material] = c.d2.first;
  if (_TransferMaterials(s, d, amounts) == -1) {
    return NetCommandError("Error in Net Transfer Materials.", cap);
  }
  return 1;
}

int NetSellMaterials(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  tagTer* s = TerritoryNamed(c.item.first);
  tagTer* d = TerritoryNamed(c.item.second);
  if (s == nullptr || d == nullptr) return NetCommandError("Error in Net Transfer Materials.", cap);
  // A sale the buyer cannot pay for moves nothing; the command itself still went through.
  _SellMaterials(s, d, c.d2.first, c.d1.first, c.d2.second);
  return 1;
}

int NetStartConstruction(_capsule* cap) {
  // The capsule is read in two ways: UnpackCommand splits the item word into type and territory,
  // while the raw words give the identifier and the position.
  const C_GENERIC g = ReadGeneric(*cap);
  const Command c = UnpackCommand(*cap);
  tagTer* t = TerritoryNamed(c.item.second);
  if (t == nullptr) return NetCommandError("NULL territory in NetStartConstruction", cap);
  const tagBuilding* b =
      _StartConstruction(t, c.item.first, g.dData2, static_cast<int16_t>(g.dData1));
  if (b == nullptr) return NetCommandError("Failed Create Building in NetStartConstruction", cap);
  const uint16_t actual = b->globalID;
  // The record has to carry the number that the master sent, because later commands name the
  // building by it. A difference is reported with both numbers in hexadecimal.
  if (actual != g.dData1) {
    return FailWith(cap, "Id's didn't match for %s in NetStartConstruction, ID=%X, actual ID=%X",
                    NameOf(t).c_str(), g.dData1, actual);
  }
  // Reached only when the building stands under the sent identifier; a failed or mismatched
  // construction returns earlier and leaves the counter alone.
  KeepCounterUpTo(g.dData1);
  return 1;
}

int NetDemolishBuilding(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dItem);
  if (t == nullptr) return NetCommandError("NULL territory in NetDemolishBuilding", cap);
  // The seat is taken from the owner on this machine and not from the capsule. An unowned
  // territory gives a null record, as in SendDemolishBuilding.
  _DemolishBuilding(SeatRecord(t->owner), t, g.dData1, g.dData2);
  return 1;
}

int NetCreateUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dData1);
  if (t == nullptr) return NetCommandError("NULL territory in NetCreateUnit", cap);
  // The sent identifier is used as it stands and no new one is drawn, so that this machine gives
  // the unit the same number as the others.
  if (CreateUnit(t, g.dPlayerNum, g.dItem, static_cast<int16_t>(g.dData2)) == nullptr) {
    return NetCommandError("Failed Create Unit in NetCreateUnit", cap);
  }
  KeepCounterUpTo(g.dData2);
  return 1;
}

int NetCreateBldg(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* t = TerritoryNamed(g.dData1);
  if (t == nullptr) return NetCommandError("NULL territory in NetCreateBldg", cap);
  // The second data word is the identifier and the third the position, the reverse of the argument
  // order for a reader coming from SendCreateBldg's signature. Both are narrowed to signed 16-bit
  // values for the call.
  if (CreateBuilding(t, g.dItem, static_cast<int16_t>(g.dData2),
                     static_cast<int16_t>(g.dData3)) == nullptr) {
    return NetCommandError("Failed Create Building in NetCreateBldg", cap);
  }
  // The counter gets the word in its unsigned form, and only after the building exists.
  KeepCounterUpTo(g.dData2);
  return 1;
}
