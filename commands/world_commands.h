// The commands that change units, buildings, labour, research, taxes and materials.
#pragma once
#include <cstdint>

struct _capsule;
struct tagTer;
struct tagBuilding;
struct tagArmy;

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

// The Net function of a code this file handles; null for any other code.
using WorldNetHandler = int (*)(_capsule* cap);
WorldNetHandler WorldCommandHandler(int code);
