// Turn barriers: in a network game every machine passes these points together and checks that
// the synchronised generators still agree. Without a network game they return at once.
#pragma once
#include <cstdint>

extern int playersSynched;     // master: slaves arrived at this barrier; slave: 1 once released
extern int randSyncNeeded;     // a slave reported a different random value
extern int32_t randSyncValue;  // the master's own value at this barrier
extern uint32_t startTime;     // when the current wait began

// On the master, an arrival's random value: compared with randSyncValue, and, while the master
// is not in the barrier yet, kept to be compared with the value it draws when it enters.
void NoteBarrierArrival(int32_t value);
// Forgets the kept values (a new game).
void ClearBarrierArrivals();

void WaitSync(const char* where);
void SyncBeginTurn(int turn);
void GeneralWaitSync(const char* where);
uint32_t InitDelayCount();
void TestDisplayDelayBox();
void EndDelayDialog();
void TestRndSync(const char* where);
