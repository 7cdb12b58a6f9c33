#include "engine/game/turn_barriers.h"

#include <cstdio>

#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "platform/state_reset.h"

int playersSynched = 0;
int randSyncNeeded = 0;
int32_t randSyncValue = 0;
uint32_t startTime = 0;

namespace {

constexpr uint32_t kDelayBoxAfterMs = 750;
constexpr int kBarrierReached = 51;
constexpr int kBarrierReleased = 52;

// The "Re-synching Machines" box is ours only while this is set; other boxes are left alone.
bool delayBoxOpen = false;

bool IsMaster() { return localHumanPlayer == gameMaster; }

// Arrivals the master dispatched before it entered the barrier (one per slave at most).
bool masterInBarrier = false;
int32_t earlyValues[NUM_SEATS] = {};
int earlyCount = 0;

// Polls the re-synching box; the player may leave the game from it. Returns when the wait
// should go on (also after the player left: gameOver then ends the wait).
void BarrierExitCheck() {
  TestDisplayDelayBox();
  if (!delayBoxOpen || curDialog != DLG_MESSAGE) return;
  if (CheckMessage() != 4) return;
  const int answer = RunExitSaveDialog();
  if (answer == 2) return;                       // cancel: keep waiting
  if (answer == 1 && !SaveGame(nullptr, 1, 0)) return;  // a failed save keeps waiting
  DisconnectPlayer(localHumanPlayer, 0);
  gameOver = 1;
  player[localHumanPlayer].controller = 0;
  CloseMessage();
  delayBoxOpen = false;
}

void MasterBarrier() {
  dontProcessMessages |= 1;
  randSyncValue = MyRand("WaitSync");
  randSyncNeeded = 0;
  // A slave that arrived first is compared now, against the value of this barrier.
  for (int i = 0; i < earlyCount; ++i) {
    if (earlyValues[i] != randSyncValue) randSyncNeeded = 1;
  }
  earlyCount = 0;
  masterInBarrier = true;
  while (netType != 0 && playersSynched < numLoggedPlayers - 1 && gameOver == 0) {
    CheckMessages();
    BarrierExitCheck();
  }
  dontProcessMessages &= ~1;
  masterInBarrier = false;
  playersSynched = 0;
  if (randSyncNeeded) SendReseed(MyRand("Reseed"));
  Broadcast(localHumanPlayer, kBarrierReleased, gameTurn, 0, 0, 0, 0);
}

}  // namespace

void NoteBarrierArrival(int32_t value) {
  if (value != randSyncValue) randSyncNeeded = 1;
  if (!masterInBarrier && earlyCount < NUM_SEATS) earlyValues[earlyCount++] = value;
}

void ClearBarrierArrivals() {
  earlyCount = 0;
  masterInBarrier = false;
}

uint32_t InitDelayCount() {
  startTime = plat::GetTickCount();
  return startTime;
}

void TestDisplayDelayBox() {
  if (curDialog == DLG_MESSAGE) return;
  if (plat::GetTickCount() - startTime <= kDelayBoxAfterMs) return;
  InitMessage(1, "Re-synching Machines",
              "All players are now being synchronized.  This may take some time.  Please wait...",
              0, 0);
  DrawMessage();
  delayBoxOpen = curDialog == DLG_MESSAGE;
}

void EndDelayDialog() {
  if (curDialog == DLG_MESSAGE) CloseMessage();
  delayBoxOpen = false;
}

void TestRndSync(const char* where) {
  const int value = MyRand("TestWaitSync");
  const int32_t check = MyRandom(65535, "TestWaitSync");
  char text[128];
  std::snprintf(text, sizeof text, "Random Number sync at %s = %d %d", where, value,
                static_cast<int>(check));
  DebugMessage(text);
}

void WaitSync(const char* where) {
  char text[160];
  std::snprintf(text, sizeof text, "WaitSync in %s", where);
  DebugMessage(text);
  if (netType == 0) return;

  if (!IsMaster()) {
    for (;;) {
      playersSynched = 0;
      const int master = gameMaster;
      const uint32_t v = static_cast<uint32_t>(MyRand("WaitSync"));
      Broadcast(localHumanPlayer, kBarrierReached, gameTurn, static_cast<int>(v & 0xFFFF),
                static_cast<int>((v >> 16) & 0xFFFF), 0, 0);
      dontProcessMessages |= 1;
      bool again = false;
      for (;;) {
        if (netType == 0 || playersSynched != 0 || gameOver != 0) {
          dontProcessMessages &= ~1;
          playersSynched = 0;
          return;
        }
        if (gameMaster != master) {  // hand-over: report to the new master, or become it
          again = true;
          break;
        }
        CheckMessages();
        BarrierExitCheck();
      }
      if (again && IsMaster()) break;
    }
  }
  MasterBarrier();
}

void SyncBeginTurn(int turn) {
  InitDelayCount();
  WaitSync("SyncBeginTurn1");
  if (!skipGameSetup) {
    for (auto& seat : player) seat.turnFinished = 0;
  }
  if (autoTimer) StartAutoTimer(autoTimerClock);
  WaitSync("SyncBeginTurn2");
  EndDelayDialog();
}

void GeneralWaitSync(const char* where) {
  InitDelayCount();
  WaitSync(where);
  EndDelayDialog();
}

KESTRANE_STATE_RESET(kResetState, [] {
  playersSynched = 0;
  randSyncNeeded = 0;
  randSyncValue = 0;
  startTime = 0;
});
