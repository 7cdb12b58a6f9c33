#include "commands/command_layer.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "commands/command_table.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/turn_barriers.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "platform/state_reset.h"
#include "presentation/presentation_services.h"

int cmdAckState = CMD_ACK_NONE;
_capsule lastAckCap{};
_capsule lastCmdCap{};
int dontRetrieveCapsules = 0;
int inDispatchMessage = 0;
NEG_STATUS negStatus[7] = {};
NetPeer playerRefs[7] = {};
CommandListener commandListener = nullptr;
CommandAnswerListener commandAnswerListener = nullptr;

namespace {

uint64_t commandRevision = 0;

// The codes whose executors change the records of the territories they name alone (and the
// treasury of their owner) and count that change there themselves (NoteTerritoryWork): a Send
// function running one here leaves the revision as it was.
bool ChangesOnlyItsTerritories(int code) {
  switch (code) {
    case CMD_BUILDING_FLAGS:
    case CMD_RESET_LABOR:
    case CMD_REASSIGN_LABOR:
    case CMD_REASSIGN_LABOR_BY_TASK:
    case CMD_MOVE_POPULATION:
    case CMD_SET_LOCAL_TAX:
      return true;
    default:
      return false;
  }
}

// A dispatched command's run: the revision moves on as it starts and again once it has run.
class CommandRun {
 public:
  CommandRun() { ++commandRevision; }
  ~CommandRun() { ++commandRevision; }
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;
};

// Answers received on a slave, kept per answered code: a wait entered from a command that another
// wait dispatched must not take the outer wait's answer.
struct ReceivedAnswer {
  int state = CMD_ACK_NONE;
  _capsule cap{};
};
ReceivedAnswer answers[kCommandCodeLimit];
// Capsules from the master run by the slave dispatcher, per code and issuing seat: a reflection
// wait ends when one more of its own has been run, whatever else ran meanwhile.
uint32_t slaveRuns[kCommandCodeLimit][NUM_SEATS] = {};
// The last of those capsules, per code and seat: what a reflection wait saw run.
_capsule slaveRunCaps[kCommandCodeLimit][NUM_SEATS] = {};

bool IsCode(int code) { return code >= 0 && code < kCommandCodeLimit; }

int RecordAnswer(_capsule* cap, int state) {
  cmdAckState = state;
  if (cap == nullptr) return 1;
  lastAckCap = *cap;
  const int code = ReadGeneric(*cap).dItem;
  if (IsCode(code)) answers[code] = ReceivedAnswer{state, *cap};
  return 1;
}

uint16_t Word(int value) { return static_cast<uint16_t>(value & 0xFFFF); }

// The header of a capsule built here: in a network game it names the game and this machine.
_capsule NewCapsule(int order, bool network) {
  _capsule cap{};
  if (network) {
    cap.capGameNum = static_cast<uint8_t>(multiGameNumber & 0xFF);
    if (IsGameMaster()) {
      cap.capOrigin = CAP_ORIGIN_MASTER;
    } else if (localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS) {
      const int16_t connect = player[localHumanPlayer].connectID;
      cap.capOrigin = static_cast<uint8_t>(connect & 0xFF);
    }
  }
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(order);
  cap.capLength = kCapsuleSize;
  return cap;
}

_capsule GenericCapsule(bool network, int owner, int order, int item, int data1, int data2,
                        int data3, int data4) {
  _capsule cap = NewCapsule(order, network);
  WriteGeneric(cap, C_GENERIC{Word(owner), Word(item), Word(data1), Word(data2), Word(data3),
                              Word(data4)});
  return cap;
}

bool IsComputerSeat(int seat) {
  return seat >= 0 && seat < NUM_SEATS && IsComputerController(player[seat].controller);
}

// A computer player's command must not overtake capsules that have already arrived: they are
// dispatched first. False when the game ended meanwhile (the command is then not sent).
bool DrainBeforeComputerCommand(int owner) {
  if (!IsComputerSeat(owner)) return true;
  while (IsNetQueueEmpty() == 0) {
    if (gameOver != 0) return false;
    CheckMessages();
    // Inside a wait only the wait takes capsules; nothing more can be drained from here.
    if (dontRetrieveCapsules != 0) break;
    RetrieveNetCapsule();
  }
  return true;
}

// A command that the game's end kept from going out counts as refused, so no wait reports the
// previous command's answer as its own.
int NotSent() {
  cmdAckState = CMD_ACK_REFUSED;
  return 0;
}

// Delivers a capsule built here in a network game: a slave sends it to the master, the master
// runs it as its own.
int Deliver(_capsule& cap) {
  if (IsGameMaster()) return MasterDispatchNetMessage(&cap, 1);
  return SendCapsule("Broadcast", &cap, kNoPeer);
}

// The seat a capsule names in its first payload word (every view that names one keeps it there).
int IssuingSeat(const _capsule& cap) { return ReadGeneric(cap).dPlayerNum; }

void WriteWord(_capsule& cap, int wordIndex, uint16_t value) {
  const auto at = static_cast<std::size_t>(wordIndex) * 2;
  cap.capData[at] = static_cast<uint8_t>(value & 0xFF);
  cap.capData[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Reflections of commands that the master issues while it runs a creation (a record that brings
// a second one with it) are held back and sent after the creation that issued them: the master
// allocated the outer record first, and every slave must make them in that order. Each dispatch
// level remembers where its own reflection belongs in the held list.
std::vector<_capsule> heldReflections;
int creationDepth = 0;  // creations being run by the master dispatcher

struct DispatchLevel {
  std::size_t marker;  // held reflections from here on were made inside this dispatch
  bool held;           // this dispatch's own reflection waits for the creation around it
  bool creation;

  DispatchLevel(bool isLocal, bool isCreation)
      : marker(heldReflections.size()), held(isLocal && creationDepth > 0), creation(isCreation) {
    if (creation) ++creationDepth;
  }
  ~DispatchLevel() {
    if (creation) --creationDepth;
    if (held) return;
    // Sent itself (or not reflected at all): what it issued goes out now, in order.
    if (std::uncaught_exceptions() == 0) {
      for (std::size_t i = marker; i < heldReflections.size(); ++i) {
        SendCapsule("Reflect", &heldReflections[i], kNoPeer);
      }
    }
    heldReflections.resize(marker);
  }
  DispatchLevel(const DispatchLevel&) = delete;
  DispatchLevel& operator=(const DispatchLevel&) = delete;
};

// The master sends an accepted capsule on to every other machine, identifier and all.
void Reflect(const _capsule& cap, const DispatchLevel& level) {
  if (!NetworkGameStarted()) return;
  _capsule copy = cap;
  copy.capDestination = CAP_DEST_ALL;
  if (level.held) {
    heldReflections.insert(heldReflections.begin() + static_cast<std::ptrdiff_t>(level.marker),
                           copy);
    return;
  }
  SendCapsule("Reflect", &copy, kNoPeer);
}

bool MasterAnswers(MasterKind kind) {
  return kind == MasterKind::Ack || kind == MasterKind::AckIfNonZero ||
         kind == MasterKind::AckFirst || kind == MasterKind::ResultWord;
}

// The answer (66 or 67) to cap: sent back to the machine that sent it, or, for a command built
// here, recorded in cmdAckState and lastAckCap.
void Answer(_capsule* cap, int code, int resultWord) {
  if (cap == nullptr) return;
  const bool network = NetworkGameStarted();
  _capsule answer = GenericCapsule(network, localHumanPlayer, code, cap->capType, resultWord, 0, 0, 0);
  // A received capsule carries its sender's handle, whatever origin byte it claims.
  if (network && (cap->capNetOrigin != kNoPeer || cap->capOrigin < CAP_ORIGIN_MASTER)) {
    // A capsule without a known sender has nobody to answer: kNoPeer would reach every machine.
    if (cap->capNetOrigin != kNoPeer) SendCapsule("Answer", &answer, cap->capNetOrigin);
    return;
  }
  cmdAckState = code == CMD_ACK ? CMD_ACK_ACCEPTED : CMD_ACK_REFUSED;
  lastAckCap = answer;
  if (commandAnswerListener != nullptr) commandAnswerListener(*cap, cmdAckState);
}

// A wait ends without its answer only when the network game or the whole game has ended.
bool WaitAbandoned() { return !NetworkGameStarted() || gameOver != 0; }

// Restores the pump's flags however the round ends (a dispatched command may throw in tests).
struct PumpFlags {
  int savedProcess;
  PumpFlags() : savedProcess(dontProcessMessages) {
    dontProcessMessages = 1;
    dontRetrieveCapsules = 1;
  }
  ~PumpFlags() {
    dontRetrieveCapsules = 0;
    dontProcessMessages = savedProcess;
  }
  PumpFlags(const PumpFlags&) = delete;
  PumpFlags& operator=(const PumpFlags&) = delete;
};

struct DispatchFlag {
  int saved;
  DispatchFlag() : saved(inDispatchMessage) { inDispatchMessage = 1; }
  ~DispatchFlag() { inDispatchMessage = saved; }
  DispatchFlag(const DispatchFlag&) = delete;
  DispatchFlag& operator=(const DispatchFlag&) = delete;
};

}  // namespace

void ResetCommandLayer() {
  cmdAckState = CMD_ACK_NONE;
  lastAckCap = _capsule{};
  lastCmdCap = _capsule{};
  dontRetrieveCapsules = 0;
  inDispatchMessage = 0;
  for (auto& s : negStatus) s = NO_NEG;
  for (auto& r : playerRefs) r = kNoPeer;
  heldReflections.clear();
  creationDepth = 0;
  ClearBarrierArrivals();
  for (auto& a : answers) a = ReceivedAnswer{};
  std::memset(slaveRuns, 0, sizeof slaveRuns);
  for (auto& row : slaveRunCaps) {
    for (auto& c : row) c = _capsule{};
  }
}

KESTRANE_STATE_RESET(kResetState, [] { ResetCommandLayer(); });

bool NetworkGameStarted() { return netGameStarted != 0; }

bool IsGameMaster() { return localHumanPlayer == gameMaster; }

// --- building and sending ------------------------------------------------------------------------

uint64_t CommandRevision() { return commandRevision; }


void NoteCommand(const Command& command) {
  if (!ChangesOnlyItsTerritories(command.code)) ++commandRevision;
  if (commandListener == nullptr) return;
  _capsule cap = NewCapsule(command.code, false);
  WriteGeneric(cap, PackCommand(command));
  commandListener(cap);
}

bool CommandRunsHere(const Command& command) {
  if (NetworkGameStarted()) return false;
  NoteCommand(command);
  return true;
}

int IssueCommand(const Command& command) {
  const C_GENERIC g = PackCommand(command);
  const int sent = Broadcast(command.owner, command.code, g.dItem, g.dData1, g.dData2, g.dData3,
                             g.dData4);
  const CommandRow* row = FindCommand(command.code);
  const SenderWait wait = row != nullptr ? row->wait : SenderWait::None;
  switch (wait) {
    case SenderWait::None:
      return sent;
    case SenderWait::Ack:
      return WaitCmdAck(command.code) == CMD_ACK_ACCEPTED ? 1 : 0;
    case SenderWait::Reflect:
      if (!NetworkGameStarted()) return sent;
      return WaitCmdReflect(command.code, command.owner);
  }
  return sent;
}

int Broadcast(int owner, int order, int item, int data1, int data2, int data3, int data4) {
  if (!NetworkGameStarted()) {
    _capsule cap = GenericCapsule(false, owner, order, item, data1, data2, data3, data4);
    if (commandListener != nullptr) commandListener(cap);
    return MasterDispatchNetMessage(&cap, 1);
  }
  return SpecialBroadcast(owner, order, item, data1, data2, data3, data4);
}

int SpecialBroadcast(int owner, int order, int item, int data1, int data2, int data3, int data4) {
  if (!DrainBeforeComputerCommand(owner)) return NotSent();
  _capsule cap = GenericCapsule(true, owner, order, item, data1, data2, data3, data4);
  if (commandListener != nullptr) commandListener(cap);
  return Deliver(cap);
}

int BroadcastDirect(NetPeer peer, int owner, int order, int item, int data1, int data2, int data3,
                    int data4) {
  if (!NetworkGameStarted()) return 0;
  if (!DrainBeforeComputerCommand(owner)) return NotSent();
  const _capsule cap = GenericCapsule(true, owner, order, item, data1, data2, data3, data4);
  return SendCapsule("BroadcastDirect", &cap, peer);
}

int BroadcastText(int from, int capType, int data, const char* text) {
  if (dontProcessMessages != 0) DebugMessage("Text message being sent while dont process flag set.");
  const bool network = NetworkGameStarted();
  if (network && !DrainBeforeComputerCommand(from)) return NotSent();
  _capsule cap = NewCapsule(capType, network);
  C_TEXTDATA view{};
  view.dPlayerNum = Word(from);
  view.dData = Word(data);
  CopyCapsuleText(view, text);
  WriteTextData(cap, view);
  if (commandListener != nullptr) commandListener(cap);
  if (!network) return MasterDispatchNetMessage(&cap, 1);
  return Deliver(cap);
}

namespace {

_capsule BlockCapsule(const uint8_t* data, int packetType) {
  _capsule cap = NewCapsule(packetType, true);
  C_ALLDATA view{};
  view.dPlayerNum = Word(localHumanPlayer);
  if (data != nullptr) std::memcpy(view.buf, data, sizeof view.buf);
  WriteAllData(cap, view);
  return cap;
}

}  // namespace

int BroadcastBlock(const uint8_t* data, int packetType, int /*dest*/) {
  if (!NetworkGameStarted()) return 0;
  _capsule cap = BlockCapsule(data, packetType);
  return Deliver(cap);
}

int BroadcastBlockDirect(NetPeer peer, const uint8_t* data, int packetType, int /*dest*/) {
  if (!NetworkGameStarted()) return 0;
  const _capsule cap = BlockCapsule(data, packetType);
  return SendCapsule("BroadcastBlockDirect", &cap, peer);
}

int SendCapsule(const char* /*name*/, const _capsule* cap, NetPeer dest) {
  return NetSendCapsule(cap, dest) == 0 ? 1 : 0;
}

void EmptySendQueue() {}

// --- receiving and dispatching ---------------------------------------------------------------------

int RetrieveNetCapsule() {
  if (dontRetrieveCapsules != 0) return 0;
  std::optional<_capsule> cap = NetReceiveCapsule();
  if (!cap) return 0;
  DispatchFlag flag;
  DispatchNetMessage(&*cap);
  return 1;
}

int DispatchNetMessage(_capsule* cap) {
  if (NetworkGameStarted() && !IsGameMaster()) return SlaveDispatchNetMessage(cap);
  return MasterDispatchNetMessage(cap, 0);
}

int MasterDispatchNetMessage(_capsule* cap, int isLocal) {
  if (cap == nullptr) return 0;
  const CommandRun running;
  const int code = cap->capType;
  const CommandRow* row = FindCommand(code);
  const DispatchLevel level(isLocal != 0, row != nullptr && row->idWord >= 0);
  if (isLocal == 0) {
    // Only the peer that plays the issuing seat may speak for it; a machine that has not joined
    // yet takes the game start from the session's master.
    const int seat = IssuingSeat(*cap);
    const NetPeer master = NetMasterPeer();
    const bool fromMaster = master != kNoPeer && cap->capNetOrigin == master;
    const bool seatMatches =
        seat < NUM_SEATS && playerRefs[seat] != kNoPeer && playerRefs[seat] == cap->capNetOrigin;
    if (!AcceptSender(code, true, fromMaster, seatMatches)) return 0;
  }
  if (row == nullptr) {
    // A code without a row runs nothing: the master's own is passed on, a received one dropped.
    lastCmdCap = *cap;
    if (isLocal == 0) return 0;
    Reflect(*cap, level);
    return 1;
  }

  const CommandSender sender{isLocal != 0 ? -1 : IssuingSeat(*cap)};
  if (!ValidateCommand(*cap, sender)) {
    lastCmdCap = *cap;
    // A command answered by its result word gets a word that says "refused" (all bits set).
    const int word = row->master == MasterKind::ResultWord ? kRefusedResultWord : 0;
    if (MasterAnswers(row->master)) SendCmdNak(cap, word);
    return 0;
  }

  if (row->master == MasterKind::None) {
    lastCmdCap = *cap;
    if (isLocal == 0) return 0;
    Reflect(*cap, level);
    return 1;
  }

  uint16_t freshId = 0;
  if (row->idWord >= 0) {
    freshId = Word(static_cast<int>(GetGlobalID()));
    WriteWord(*cap, row->idWord, freshId);
  }

  const bool runHere = row->masterRun == MasterRun::Always ||
                       (row->masterRun == MasterRun::WhenReceived && isLocal == 0);
  const NetHandler handler = row->handler;
  auto run = [&]() -> int {
    if (!runHere) return 1;
    return handler != nullptr ? handler(cap) : 0;
  };

  bool accepted = true;
  switch (row->master) {
    case MasterKind::Ack:
      run();
      SendCmdAck(cap);
      break;
    case MasterKind::AckIfNonZero:
      accepted = run() != 0;
      if (accepted) {
        SendCmdAck(cap);
      } else {
        SendCmdNak(cap);
      }
      break;
    case MasterKind::AckFirst:
      SendCmdAck(cap);
      run();
      break;
    case MasterKind::RunOnly:
      run();
      break;
    case MasterKind::ResultWord: {
      const uint16_t word = Word(run());
      accepted = (word & kResultRefusedBits) == 0;
      if (accepted) {
        SendCmdAck(cap, word);
      } else {
        SendCmdNak(cap, word);
      }
      break;
    }
    case MasterKind::None:
      break;
  }
  lastCmdCap = *cap;
  // A refused creation is never reflected, so no slave counts its identifier: take it back while
  // it is still the last one handed out (a nested creation that kept its own stays counted).
  if (!accepted && row->idWord >= 0 && Word(static_cast<int>(curGlobalID)) == freshId) {
    --curGlobalID;
  }

  switch (row->reflection) {
    case Reflection::Never:
      break;
    case Reflection::WhenAccepted:
      if (accepted) Reflect(*cap, level);
      break;
    case Reflection::Always:
      Reflect(*cap, level);
      break;
    case Reflection::PassOnWhenLocal:
      if (isLocal != 0) Reflect(*cap, level);
      break;
  }
  return accepted ? 1 : 0;
}

int SlaveDispatchNetMessage(_capsule* cap) {
  if (cap == nullptr) return 0;
  const CommandRun running;
  const int code = cap->capType;
  const NetPeer master = NetMasterPeer();
  const bool fromMaster = master != kNoPeer && cap->capNetOrigin == master;
  // A slave takes commands from the master alone, whatever seat they name.
  if (!AcceptSender(code, false, fromMaster, false)) return 0;

  int result = 0;
  const NetHandler handler = CommandHandler(code);
  const bool sessionCode = code == CMD_PLAYER_ENTRY || code == CMD_GAME_START;
  if (!sessionCode && (IssuingSeat(*cap) >= NUM_SEATS || code >= kCommandCodeLimit)) {
    result = 0;
  } else if (ValidateCommand(*cap, CommandSender{-1, true}) && handler != nullptr) {
    result = handler(cap);
  }
  lastCmdCap = *cap;
  const int seat = IssuingSeat(*cap);
  if (IsCode(code) && seat < NUM_SEATS) {
    ++slaveRuns[code][seat];
    slaveRunCaps[code][seat] = *cap;
  }
  return result;
}

// --- answers and waits --------------------------------------------------------------------------

void SendCmdAck(_capsule* cap, int resultWord) { Answer(cap, CMD_ACK, resultWord); }

void SendCmdNak(_capsule* cap, int resultWord) { Answer(cap, CMD_NAK, resultWord); }

int NetCmdAck(_capsule* cap) { return RecordAnswer(cap, CMD_ACK_ACCEPTED); }

int NetCmdNak(_capsule* cap) { return RecordAnswer(cap, CMD_ACK_REFUSED); }

void PumpWaitRound() {
  {
    PumpFlags flags;
    CheckMessages();
  }
  RetrieveNetCapsule();
}

int WaitCmdAck(int cmd) {
  if (NetworkGameStarted() && !IsGameMaster() && IsCode(cmd)) {
    while (answers[cmd].state == CMD_ACK_NONE) {
      if (WaitAbandoned()) {
        cmdAckState = CMD_ACK_NONE;
        return CMD_ACK_REFUSED;
      }
      PumpWaitRound();
    }
    // The answer is taken: it becomes the last one, as if it had just arrived.
    const ReceivedAnswer answer = answers[cmd];
    answers[cmd] = ReceivedAnswer{};
    lastAckCap = answer.cap;
    cmdAckState = CMD_ACK_NONE;
    return answer.state;
  }
  const int state = cmdAckState;
  cmdAckState = CMD_ACK_NONE;
  return state;
}

int WaitCmdReflect(int cmd, int who) {
  if (!NetworkGameStarted() || IsGameMaster()) return cmdAckState == CMD_ACK_ACCEPTED ? 1 : 0;
  if (!IsCode(cmd) || who < 0 || who >= NUM_SEATS) return 0;
  const uint32_t runsBefore = slaveRuns[cmd][who];
  if (WaitCmdAck(cmd) != CMD_ACK_ACCEPTED) return 0;
  while (slaveRuns[cmd][who] == runsBefore) {
    if (WaitAbandoned()) return 0;
    PumpWaitRound();
  }
  return 1;
}

_capsule ReflectedCapsule(int cmd, int who) {
  if (!NetworkGameStarted() || IsGameMaster()) return lastCmdCap;
  if (!IsCode(cmd) || who < 0 || who >= NUM_SEATS) return _capsule{};
  return slaveRunCaps[cmd][who];
}

int RunForSeatAndItem(_capsule* cap, void (*executor)(int seat, int item)) {
  const C_GENERIC g = ReadGeneric(*cap);
  executor(g.dPlayerNum, g.dItem);
  return 1;
}

int NetCommandError(const char* text, const _capsule* cap) {
  char message[256];
  if (cap == nullptr) {
    std::snprintf(message, sizeof message, "%s", text != nullptr ? text : "");
  } else {
    const C_GENERIC g = ReadGeneric(*cap);
    std::snprintf(message, sizeof message, "%s\nPlayer: %d Item: %d Data1: %d Data2: %d",
                  text != nullptr ? text : "", g.dPlayerNum, g.dItem, g.dData1, g.dData2);
  }
  DebugMessage(message);
  return 0;
}

// --- synchronised variants -------------------------------------------------------------------------
//
// The master makes the change through the ordinary command (run here and reflected), then passes
// on an answer naming the new record; a slave sends nothing and finds the record the reflection
// made by the identifier in that answer.

namespace {

void AnnounceSyncResult(int code, bool done, int globalID) {
  Broadcast(localHumanPlayer, done ? CMD_ACK : CMD_NAK, code, done ? globalID : 0, 0, 0, 0);
}

}  // namespace

tagArmy* SyncCreateUnit(tagTer* t, int owner, int type) {
  if (!NetworkGameStarted()) return CreateUnit(t, owner, type, static_cast<int16_t>(GetGlobalID()));
  WaitSync("SyncCreateUnit");
  if (IsGameMaster()) {
    tagArmy* army = SendCreateUnit(t, owner, type);
    AnnounceSyncResult(CMD_CREATE_UNIT, army != nullptr, army != nullptr ? army->globalID : 0);
    return army;
  }
  if (WaitCmdAck(CMD_CREATE_UNIT) != CMD_ACK_ACCEPTED) return nullptr;
  return FindLiveArmy(ReadGeneric(lastAckCap).dData1);
}

tagBuilding* SyncCreateBuilding(tagTer* t, int type) {
  if (!NetworkGameStarted()) return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), -1);
  WaitSync("SyncCreateBuilding");
  if (IsGameMaster()) {
    tagBuilding* b = SendCreateBldg(t, type, -1);
    AnnounceSyncResult(CMD_CREATE_BUILDING, b != nullptr, b != nullptr ? b->globalID : 0);
    return b;
  }
  if (WaitCmdAck(CMD_CREATE_BUILDING) != CMD_ACK_ACCEPTED) return nullptr;
  return FindLiveBuilding(ReadGeneric(lastAckCap).dData1);
}

int SyncDisbandUnit(tagArmy* army) {
  if (!NetworkGameStarted()) {
    _DisbandUnit(army);
    return 1;
  }
  WaitSync("SyncDisbandUnit");
  if (IsGameMaster()) {
    // The disband command itself: run here and reflected; its result does not matter.
    if (army != nullptr) Broadcast(army->owner, CMD_DISBAND_UNIT, army->globalID, 0, 0, 0, 0);
    AnnounceSyncResult(CMD_DISBAND_UNIT, true, 0);
    return 1;
  }
  return WaitCmdAck(CMD_DISBAND_UNIT) == CMD_ACK_ACCEPTED ? 1 : 0;
}
