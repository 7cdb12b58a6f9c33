/*
 * Fills buildingSortOrder and armySortOrder with pool indices ordered by the records' globalID.
 * Each sort rebuilds its order from scratch, so a change to the pools shows only after the next
 * call.
 */
#include "engine/game/sort_orders.h"

#include <algorithm>

#include "engine/state/globals.h"

// The arguments point to pool indices, not records; IDs 7 and 12 give -5, so the first goes ahead.
int CmpBuildings(const void* a, const void* b) {
  const int ia = *static_cast<const int*>(a);
  const int ib = *static_cast<const int*>(b);
  return static_cast<int>(building[ia].globalID) - static_cast<int>(building[ib].globalID);
}

int CmpArmies(const void* a, const void* b) {
  const int ia = *static_cast<const int*>(a);
  const int ib = *static_cast<const int*>(b);
  return static_cast<int>(armies[ia].globalID) - static_cast<int>(armies[ib].globalID);
}

namespace {
// Equal identifiers (free records) keep pool order, so the order is the same on every machine.
template <size_t N>
void SortByGlobalID(int (&order)[N], int (*cmp)(const void*, const void*)) {
  // Starting from 0, 1, 2... makes ties fall in pool order whatever the array held before.
  for (size_t i = 0; i < N; ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order, order + N, [cmp](int a, int b) { return cmp(&a, &b) < 0; });
}
}  // namespace

void SortBuildings() { SortByGlobalID(buildingSortOrder, CmpBuildings); }

void SortArmies() { SortByGlobalID(armySortOrder, CmpArmies); }

void SortArrays() {
  SortBuildings();
  SortArmies();
}
