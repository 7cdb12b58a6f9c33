// Words shared by the screens that show a settlement's work: the task names, the material names
// as a stockpile shows them, the advisor's answers about drops and the unit queue, and the status
// line of a unit queue's row.
#pragma once

#include <cstddef>

#include "engine/state/enums.h"

struct COST;
struct UnitTaskStats;

// Task names by task-table row (0..27; 23 to 27 the unit queues' kinds).
inline constexpr int kFullTaskNameCount = 28;
extern const char* const kFullTaskNames[kFullTaskNameCount];

// Material names by RESOURCES index, credits to art.
extern const char* const kStockpileNames[TOTAL_MATERIALS];

// The advisor's answers to a drop off the targets and to a removal from a unit queue without a
// unit row selected, or on a row without a unit.
extern const char kDropTargetAdvice[];
extern const char kNoQueueRowAdvice[];
extern const char kNoQueueUnitAdvice[];

// The status of row `row` of a unit queue holding `count` entries, into text (`size` bytes):
// the first row still short of a material says how much of it has come ("12/40 Steel", against
// firstCost, the price of its unit type); otherwise the turns until the row is done at
// laborPerTurn ("1 turn", "3 turns"), "Finished: No Room" for a row whose work is all done, and
// "No labor!" when nobody works the queue. A row outside the queue gives "".
void UnitQueueStatus(char* text, size_t size, const UnitTaskStats* entries, int count, int row,
                     const COST& firstCost, int laborPerTurn);
