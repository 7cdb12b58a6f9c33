#include "commands/network_services.h"
#include "platform/state_reset.h"

// Placeholders until the network session is built: no network is found, so every caller takes
// its single-machine path.

int32_t multiGameNumber = 0;

void NetInitDLLPtrs() {}

void InitNetDebugOutput() {}

int NetTest() { return 0; }

int NetInitialize(plat::HWND window, int type) { return 0; }

int NetMasterGame(const char* name) { return 0; }

void NetEnterGame(int index) {}

int NetEnterGameAt(const char* address) { return 0; }

void NetCloseGame() {}

int NetShutdown() { return 1; }


void SendSlaveInfo() {}

int LoadNetGame() { return 0; }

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
  inDropOut = 0;
  newMasterReady = 0;
  newMasterFinished = 0;
});
