// The command layer as the rest of the game calls it. Every change of the world that must
// happen alike on every machine goes through a Send function: without a network game it runs
// the engine's executor at once on this machine; in a network game the command goes through the
// master, which runs it and reflects it to every other machine.
//
// The Sync variants are for per-turn rules that run on every machine in step: the master makes
// the change (with a fresh identifier) and the others mirror it.
#pragma once
#include <cstdint>

#include "commands/global_ids.h"

struct _capsule;
struct tagTer;
struct tagBuilding;
struct tagArmy;

// Command codes that this interface sends or handles.
inline constexpr int CMD_SURRENDER = 13;
inline constexpr int CMD_START_CONSTRUCTION = 21;
inline constexpr int CMD_DEMOLISH_BUILDING = 22;
inline constexpr int CMD_REASSIGN_LABOR_BY_TASK = 31;
inline constexpr int CMD_SET_RESEARCH = 34;
inline constexpr int CMD_TURN_DONE = 50;
inline constexpr int CMD_BARRIER_REACHED = 51;
inline constexpr int CMD_BARRIER_RELEASED = 52;
inline constexpr int CMD_CREATE_UNIT = 73;
inline constexpr int CMD_CREATE_BUILDING = 74;
inline constexpr int CMD_RESEED = 75;

// Builds a generic command (issuing seat, code, item, four data words cut to 16 bits) and
// delivers it: dispatched at once without a network game and on the master, sent to the master
// from a slave. Returns 1 when the command was run and accepted here, 0 otherwise.
int Broadcast(int owner, int order, int item, int data1, int data2, int data3, int data4);
// Arrival at a turn barrier (code 51); counts the arrival and compares the reported random
// value on the master only.
void NetWaitSync(_capsule* cap);
// Release of a turn barrier (code 52); lets a slave go on.
void NetSyncDone(_capsule* cap);
// Sends are complete when they return; nothing is queued.
void EmptySendQueue();

// Seeds the synchronised game generator and the machine-local generator with newSeed, on every
// machine of a network game.
void SendReseed(int32_t newSeed);
// Marks seat who finished for this turn (once per turn) and tells every machine.
void SendTurnDone(int who);
// Marks every computer seat finished for this turn.
void EndComputerTurns();
// Surrenders seat who on every machine.
void SendSurrender(int who);
// Makes choice seat pNum's research project; 1 when it was done.
int SendSetResearch(int pNum, int choice);
// Starts a building at settlement tile where of t; the new building or null.
tagBuilding* SendStartConstruction(tagTer* t, int type, int where);
// Demolishes the building anchored at where in t; 1 when the command was carried out.
int SendDemolishBuilding(tagTer* t, int where, int upgrade);
// Creates a finished building (master or scenario editor); where -1 lets the rule find a site.
tagBuilding* SendCreateBldg(tagTer* t, int type, int16_t where);
// Creates a unit of type for seat who in t; the new unit or null.
tagArmy* SendCreateUnit(tagTer* t, int who, int type);
// Moves one worker from slot taskNum1 of b1 to slot taskNum2 of b2; 1 when it moved.
int SendReassignLaborByTask(tagTer* t, tagBuilding* b1, int taskNum1, tagBuilding* b2,
                            int taskNum2);

// Creates a unit identically on every machine; the unit or null.
tagArmy* SyncCreateUnit(tagTer* t, int owner, int type);
// Creates a finished building on a site the rule chooses, identically on every machine.
tagBuilding* SyncCreateBuilding(tagTer* t, int type);
// Disbands a unit identically on every machine; 1 when it was done here.
int SyncDisbandUnit(tagArmy* army);
