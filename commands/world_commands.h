// The commands that change units, buildings, labour, research, taxes and materials.
//
// Each Send function runs its executor at once without a network game. In a network game it
// hands a capsule to the command layer and waits as its command needs: for its own reflection
// (the command ran here too), for the master's answer alone, or not at all. Each Net function
// runs a capsule that the dispatcher has already checked (sender and fields); it still finds
// its records by identifier among live records only and fails, leaving the world as it was,
// when one is missing.
#pragma once
#include <cstdint>

struct _capsule;
struct tagTer;
struct tagBuilding;
struct tagArmy;
struct PLAYER;

// --- units -------------------------------------------------------------------------------------

// Tells every machine the unit's orders, mission, retreat and assignment (one capsule each) and,
// when sendName is non-zero, its name. Always capsules, dispatched here at once without a
// network game.
void SendArmyStats(tagArmy* army, int sendName);
// Tells every machine the unit's new orders, mission and retreat, with its assignment as it
// stands (the same four capsules). The record is not written here: the command's executor
// writes it on every machine, this one included.
void SendArmyStats(tagArmy* army, int orders, int mission, int retreat);
// Moves the unit to t, attacking from homeT (null: from t); 1 when it moved.
int SendMoveUnit(tagArmy* a, tagTer* t, tagTer* homeT);
// Disbands the unit; 1 when the command was carried out here.
int SendDisbandUnit(tagArmy* army);
// Queues a unit of unitType in t for p: the queueing word (0 queued, -1 or the affordability
// code when refused; in a network game the master's word).
int SendQueueUnit(tagTer* t, PLAYER* p, int unitType);
// Takes entry which out of t's queue uqThis for p; 1 when taken.
int SendUnQueueUnit(tagTer* t, PLAYER* p, int uqThis, int which);
// Creates a unit of type for seat who in t; the new unit or null. In a network game only the
// master creates (a slave gets null and sends nothing).
tagArmy* SendCreateUnit(tagTer* t, int who, int type);

// --- buildings ---------------------------------------------------------------------------------

// Starts a building at settlement tile where of t; the new building or null.
tagBuilding* SendStartConstruction(tagTer* t, int type, int where);
// Demolishes the building anchored at where in t; 1 when the command was carried out.
int SendDemolishBuilding(tagTer* t, int where, int upgrade);
// Creates a finished building (master or scenario editor); where -1 lets the rule find a site.
// In a network game only the master creates (a slave gets null and sends nothing).
tagBuilding* SendCreateBldg(tagTer* t, int type, int16_t where);
// Sets b's five slot workers (the first four travel as bytes, the fifth as a signed 16-bit
// value) and t's circular-queue switch; 1 when done.
int SendBuildingTasks(tagTer* t, tagBuilding* b, const int32_t* tasks, int circularQueue);
// Tells every machine b's switched-on bit and slot locks (its flags) and port; 1 when done.
int SendBuildingFlags(tagTer* t, tagBuilding* b);
// The same with the flags value to give b (a screen's edited copy; b's own flags are not written
// first): every machine takes the value when the command is carried out.
int SendBuildingFlags(tagTer* t, tagBuilding* b, int flags);
// Sets the sea territory where t's ships appear; 1 when done.
int SendSetPort(tagTer* t, int port);

// --- labour and people -------------------------------------------------------------------------

// Sends every worker of t home; 1 when done.
int SendResetAllLabor(tagTer* t);
// Moves one worker from b1 to b2 in t; 1 when it moved.
int SendReassignLabor(tagTer* t, tagBuilding* b1, tagBuilding* b2);
// Moves one worker from slot taskNum1 of b1 to slot taskNum2 of b2; 1 when it moved.
int SendReassignLaborByTask(tagTer* t, tagBuilding* b1, int taskNum1, tagBuilding* b2,
                            int taskNum2);
// Moves num colonists (at most 16383) from s to d, out of slot shTask of the building on tile
// shBuilding of s (both -1: out of housing); 1 when they moved.
int SendMovePopulation(tagTer* s, tagTer* d, int num, int redistribute, int16_t shBuilding,
                       int16_t shTask);
// Puts up to numLabor housed workers (-1: all) of t into b (null: none); 1 when done.
int SendAutoAssignLabor(tagTer* t, int numLabor, tagBuilding* b, int maxUse, int prioritize);

// --- research and taxes ------------------------------------------------------------------------

// Makes choice seat pNum's research project; 1 when it was done.
int SendSetResearch(int pNum, int choice);
// Sets seat who's tax level; 1 when done.
int SendSetTaxRate(int who, int newRate);
// Sets the local tax (-1..1) of territory where, held by seat who; 1 when done.
int SendSetLocalTaxRate(int who, int where, int newRate);

// --- materials ---------------------------------------------------------------------------------

// Moves transAmount[1..10] from s to d, one material at a time in a network game (credits,
// transAmount[0], are never moved); 1 when every material went, 0 at the first refusal.
int SendTransferMaterials(tagTer* s, tagTer* d, const int32_t* transAmount);
// s's owner sells amount of material type to d's owner at price a unit. A price outside 0..255
// does not fit the command and is refused here: nothing is sent and the result is 0.
int SendSellMaterials(tagTer* s, tagTer* d, int type, int amount, int price);

// --- Net functions -----------------------------------------------------------------------------

int NetArmyStats(_capsule* cap);
int NetArmyName(_capsule* cap);
int NetMoveUnit(_capsule* cap);
int NetDisbandUnit(_capsule* cap);
int NetStartConstruction(_capsule* cap);
int NetDemolishBuilding(_capsule* cap);
// Returns the queueing word itself (0 queued, else the refusal), which the master answers with.
int NetQueueUnit(_capsule* cap);
int NetUnQueueUnit(_capsule* cap);
int NetBuildingTasks(_capsule* cap);
int NetBuildingFlags(_capsule* cap);
int NetSetPort(_capsule* cap);
int NetResetLabor(_capsule* cap);
int NetReassignLabor(_capsule* cap);
int NetReassignLaborByTask(_capsule* cap);
int NetMovePopulation(_capsule* cap);
int NetAutoAssignLabor(_capsule* cap);
int NetSetResearch(_capsule* cap);
int NetSetTax(_capsule* cap);
int NetSetLocalTax(_capsule* cap);
int NetTransfer(_capsule* cap);
int NetSellMaterials(_capsule* cap);
int NetCreateUnit(_capsule* cap);
int NetCreateBldg(_capsule* cap);
