// Labour: the executors that the worker commands run.
#pragma once

struct tagTer;
struct tagBuilding;

// Moves one worker from slot task1 of b1 to slot task2 of b2 in t. 1 when a worker moved,
// 0 when the source slot is empty or b2 is full (and is not b1).
int _ReassignLaborByTask(tagTer* t, tagBuilding* b1, int task1, tagBuilding* b2, int task2);

// Working ("happy") and idle ("sad") people of t, in workers.
void GetHappySadPeople(const tagTer* t, int* happy, int* sad);
