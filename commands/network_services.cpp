#include "commands/network_services.h"
#include "platform/state_reset.h"

// Placeholders until the network session is built: each session function gives the answer its
// row of networkSessionAnswers holds and records what it was asked. The rows start as "no network
// found", so every caller takes its single-machine path.

int32_t multiGameNumber = 0;
NetworkSessionAnswers networkSessionAnswers;

namespace {

void Run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

void NetInitDLLPtrs() {}

void InitNetDebugOutput() {}

int NetTest() {
  ++networkSessionAnswers.asked.tests;
  return networkSessionAnswers.services;
}

int NetInitialize(plat::HWND window, int type) {
  ++networkSessionAnswers.asked.initializations;
  networkSessionAnswers.asked.initializedType = type;
  return networkSessionAnswers.initialize;
}

int NetMasterGame(const char* name) {
  networkSessionAnswers.asked.hostedName = name != nullptr ? name : "";
  return networkSessionAnswers.masterGame;
}

void NetEnterGame(int index) {
  networkSessionAnswers.asked.enteredGame = index;
  Run(networkSessionAnswers.onEnterGame);
}

int NetEnterGameAt(const char* address) {
  networkSessionAnswers.asked.address = address != nullptr ? address : "";
  return networkSessionAnswers.enterGameAt;
}

void NetCloseGame() { ++networkSessionAnswers.asked.closes; }

int NetShutdown() {
  ++networkSessionAnswers.asked.shutdowns;
  return 1;
}


void SendSlaveInfo() { ++networkSessionAnswers.asked.slaveInfos; }

int LoadNetGame() {
  ++networkSessionAnswers.asked.loads;
  Run(networkSessionAnswers.onLoadNetGame);
  return networkSessionAnswers.loadNetGame;
}

void CleanUpNetSave() {}

void MakeSinglePlayerGame() {}

void DisconnectPlayer(int who, int surrender) {}

int SynchronizeGame() { return 1; }

int CalculateGameCRC(tagGameCRCList* list) { return 0; }

int inDropOut = 0;
int newMasterReady = 0;
int newMasterFinished = 0;

void ClearMasterHandOver() {
  inDropOut = 0;
  newMasterReady = 0;
  newMasterFinished = 0;
}

KESTRANE_STATE_RESET(kResetState, [] {
  multiGameNumber = 0;
  networkSessionAnswers = NetworkSessionAnswers{};
  inDropOut = 0;
  newMasterReady = 0;
  newMasterFinished = 0;
});
