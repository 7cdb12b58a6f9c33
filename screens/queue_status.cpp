/*
 * Holds the fixed wording for a settlement's work screens and builds the one-line status of a unit
 * queue row. The status is settled in order: a material missing for the front row, then no labor,
 * then the turns left. The tables are read by index, so an entry's place matters as much as its
 * text.
 */
#include "screens/queue_status.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/economy/building_tables.h"
#include "engine/economy/materials.h"
#include "engine/state/queue_record.h"

const char* const kFullTaskNames[kFullTaskNameCount] = {
    " ",
    "Unassigned",
    "Construction",
    "Mine Iron",
    "Mine Endurium",
    "Research",
    "Electronic Parts",
    "Culture",
    "Create Art",
    "Iron -> Steel",
    "End. -> Tri.",
    "Build Units",
    "Food",
    "Wood",
    "Trade",
    "Energy",
    "Anti-Matter Pods",
    "Clone",
    "Train Units",
    "Heal Militia",
    "House Populace",
    "Upgrade",
    "Unused!!",
    "Build Land Units",
    "Build Sea Units",
    "Build Air Units",
    "Build Missiles",
    "Build Special Units",
};

const char* const kStockpileNames[TOTAL_MATERIALS] = {
    "Credits", "Food",     "Energy",           "Wood",             "Iron", "Steel",
    "Endurium", "Triidium", "Electronic Parts", "Anti-Matter Pods", "Art",
};

const char kDropTargetAdvice[] =
    "You may only drag colonists to Task Buttons, the Labor Pool, the Housing Pool, and the Satellite "
    "Map. Try again.";
const char kNoQueueRowAdvice[] = "You must have a unit in the build queue selected before you can delete one.";
const char kNoQueueUnitAdvice[] = "You must select a unit before you may delete it.";

void UnitQueueStatus(char* text, size_t size, const UnitTaskStats* entries, int count, int row,
                     const COST& firstCost, int laborPerTurn) {
  if (size == 0) return;
  text[0] = 0;
  if (entries == nullptr || row < 0 || row >= count) return;
  // Only the front row is held up by materials, and credits are left out because the loop starts
  // at food.
  if (row == 0) {
    const UnitTaskStats& first = entries[0];
    for (int m = FOOD; m <= ART_OBJECTS; ++m) {
      // Iron is counted through CalcCollectedMetals, not from its own slot alone.
      const int have = m == IRON ? CalcCollectedMetals(first.iMaterials) : first.iMaterials[m];
      if (have < firstCost.materials[m]) {
        std::snprintf(text, size, "%d/%d %s", have, firstCost.materials[m], kStockpileNames[m]);
        return;
      }
    }
  }
  if (laborPerTurn <= 0) {
    std::snprintf(text, size, "No labor!");
    return;
  }
  int64_t remaining = 0;
  // A row waits for all the work ahead of it. Negative labor counts as 0, so it cannot shorten
  // another row's wait.
  for (int i = 0; i <= row; ++i) remaining += std::max<int>(0, entries[i].shTaskLaborToComplete);
  // Rounds up: 25 labor at 10 a turn gives 34 / 10 = 3 turns.
  const int64_t turns = (remaining + laborPerTurn - 1) / laborPerTurn;
  if (turns == 0) {
    std::snprintf(text, size, "Finished: No Room");
  } else {
    std::snprintf(text, size, "%d %s", static_cast<int>(turns), turns == 1 ? "turn" : "turns");
  }
}
