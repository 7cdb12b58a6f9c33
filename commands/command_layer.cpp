#include "commands/command_layer.h"

#include <cstdio>
#include <cstring>

#include "commands/command_table.h"
#include "engine/game/debug_aids.h"
#include "engine/economy/buildings.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"

int cmdAckState = CMD_ACK_NONE;
_capsule lastAckCap{};
_capsule lastCmdCap{};
int dontRetrieveCapsules = 0;
int inDispatchMessage = 0;
NEG_STATUS negStatus[7] = {};
NetPeer playerRefs[7] = {};

namespace {

NetHandler FindNetHandler(int code) {
  if (NetHandler h = TurnCommandHandler(code)) return h;
  if (NetHandler h = WorldCommandHandler(code)) return h;
  return PlayerCommandHandler(code);
}

_capsule GenericCapsule(int owner, int order, int item, int data1, int data2, int data3,
                        int data4) {
  _capsule cap{};
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(order);
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(owner), static_cast<uint16_t>(item),
                              static_cast<uint16_t>(data1), static_cast<uint16_t>(data2),
                              static_cast<uint16_t>(data3), static_cast<uint16_t>(data4)});
  return cap;
}

}  // namespace

void ResetCommandLayer() {
  cmdAckState = CMD_ACK_NONE;
  lastAckCap = _capsule{};
  lastCmdCap = _capsule{};
  dontRetrieveCapsules = 0;
  inDispatchMessage = 0;
  for (auto& s : negStatus) s = NO_NEG;
  for (auto& r : playerRefs) r = kNoPeer;
}

bool NetworkGameStarted() { return netGameStarted != 0; }

bool IsGameMaster() { return localHumanPlayer == gameMaster; }

// Provisional: runs the command here as the master does, without the network path.
int MasterDispatchNetMessage(_capsule* cap, int isLocal) {
  if (cap == nullptr) return 0;
  const NetHandler run = FindNetHandler(cap->capType);
  const int result = run != nullptr ? run(cap) : isLocal;
  cmdAckState = result != 0 ? CMD_ACK_ACCEPTED : CMD_ACK_REFUSED;
  lastCmdCap = *cap;
  return result != 0 ? 1 : 0;
}

int SlaveDispatchNetMessage(_capsule* cap) {
  if (cap == nullptr) return 0;
  const NetHandler run = FindNetHandler(cap->capType);
  const int result = run != nullptr ? run(cap) : 0;
  lastCmdCap = *cap;
  return result;
}

int DispatchNetMessage(_capsule* cap) {
  if (NetworkGameStarted() && !IsGameMaster()) return SlaveDispatchNetMessage(cap);
  return MasterDispatchNetMessage(cap, 0);
}

int Broadcast(int owner, int order, int item, int data1, int data2, int data3, int data4) {
  _capsule cap = GenericCapsule(owner, order, item, data1, data2, data3, data4);
  if (!NetworkGameStarted() || IsGameMaster()) return MasterDispatchNetMessage(&cap, 1);
  return 0;  // a slave sends the capsule to the master: network path
}

int BroadcastDirect(NetPeer peer, int owner, int order, int item, int data1, int data2, int data3,
                    int data4) {
  return 0;
}

int BroadcastText(int from, int capType, int data, const char* text) { return 0; }

int BroadcastBlock(const uint8_t* data, int packetType, int dest) { return 0; }

int BroadcastBlockDirect(NetPeer peer, const uint8_t* data, int packetType, int dest) {
  return 0;
}

int SpecialBroadcast(int owner, int order, int item, int data1, int data2, int data3, int data4) {
  return 0;
}

int SendCapsule(const char* name, const _capsule* cap, NetPeer dest) { return 0; }

void EmptySendQueue() {}

int RetrieveNetCapsule() { return 0; }

void SendCmdAck(_capsule* cap, int resultWord) { cmdAckState = CMD_ACK_ACCEPTED; }

void SendCmdNak(_capsule* cap, int resultWord) { cmdAckState = CMD_ACK_REFUSED; }

int NetCmdAck(_capsule* cap) {
  cmdAckState = CMD_ACK_ACCEPTED;
  if (cap != nullptr) lastAckCap = *cap;
  return 1;
}

int NetCmdNak(_capsule* cap) {
  cmdAckState = CMD_ACK_REFUSED;
  if (cap != nullptr) lastAckCap = *cap;
  return 1;
}

void PumpWaitRound() {}

int WaitCmdAck(int cmd) {
  const int state = cmdAckState;
  cmdAckState = CMD_ACK_NONE;
  return state;
}

int WaitCmdReflect(int cmd, int who) { return cmdAckState == CMD_ACK_ACCEPTED ? 1 : 0; }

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

tagArmy* SyncCreateUnit(tagTer* t, int owner, int type) {
  if (NetworkGameStarted()) return nullptr;  // network path: barrier, master creates, ack
  return CreateUnit(t, owner, type, static_cast<int16_t>(GetGlobalID()));
}

tagBuilding* SyncCreateBuilding(tagTer* t, int type) {
  if (NetworkGameStarted()) return nullptr;
  return CreateBuilding(t, type, static_cast<int16_t>(GetGlobalID()), -1);
}

int SyncDisbandUnit(tagArmy* army) {
  if (NetworkGameStarted()) return 0;
  _DisbandUnit(army);
  return 1;
}
