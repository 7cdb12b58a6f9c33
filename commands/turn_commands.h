// The turn barrier's capsules and the commands that end a turn, take the end back or reseed the
// synchronised random generators.
#pragma once
#include <cstdint>

struct _capsule;

// Seeds the synchronised game generator and the machine-local generator with newSeed, on every
// machine of a network game.
void SendReseed(int32_t newSeed);
// Marks seat who finished for this turn (once per turn) and tells every machine.
void SendTurnDone(int who);
// Marks every computer seat finished for this turn.
void EndComputerTurns();
// Takes back seat pNum's end of the turn; 1 when it was taken back (refused once every seat in
// play has finished).
int SendUnEndTurn(int pNum);
// Clears seat pNum's finished flag when turnNum is the current turn; redraws who is done.
void _UnEndTurn(int pNum, int turnNum);
// Ends the turn of every seat (the master only).
void SendForceEndTurn();

// Arrival at a turn barrier (51): counts the arrival and compares the reported random value, on
// the master only.
int NetWaitSync(_capsule* cap);
// Release of a turn barrier (52): lets a slave go on.
int NetSyncDone(_capsule* cap);
int NetReseed(_capsule* cap);
int NetTurnDone(_capsule* cap);
int NetUnEndTurn(_capsule* cap);
int NetForceEndTurn(_capsule* cap);
