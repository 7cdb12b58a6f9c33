// Global identifiers: the 16-bit numbers by which buildings and units are named across machines,
// in capsules and in saved games. Only the master (or a machine without a network game) hands
// them out.
#pragma once
#include <cstdint>

struct tagBuilding;
struct tagArmy;

// The counter behind the identifiers: the last value handed out, saved with the game.
extern uint32_t curGlobalID;

// The next identifier: the counter is incremented first and its low 16 bits are the result.
// 0 and identifiers still held by a live building or unit are passed over (a loaded counter can
// lie below live identifiers), so a new record never shares a number with a live one.
uint16_t GetGlobalID();

// A machine that runs a creation with an identifier the master handed out keeps its counter
// level with the master's, so that saved games agree and a machine that takes over as master
// goes on from there. "Ahead" is taken modulo 2^16, as the identifiers are.
void KeepCounterUpTo(uint16_t id);

// The first building record (pool index order, free records included) whose identifier equals
// the low 16 bits of buildID; null, after a debug note, when there is none.
tagBuilding* FindBuildingByGlobalID(int buildID);
// The same over the unit records.
tagArmy* FindArmyByGlobalID(int armyID);
