// Pool orders by ascending global identifier: per-turn rules walk these so that every machine
// acts on the units and buildings in the same order.
#pragma once

int CmpBuildings(const void* a, const void* b);
int CmpArmies(const void* a, const void* b);
void SortBuildings();
void SortArmies();
void SortArrays();
