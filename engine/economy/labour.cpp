#include "engine/economy/labour.h"

// Placeholder until the labour rules are written: no worker moves.

int _ReassignLaborByTask(tagTer* t, tagBuilding* b1, int task1, tagBuilding* b2, int task2) {
  return 0;
}

void GetHappySadPeople(const tagTer* t, int* happy, int* sad) {
  *happy = 0;
  *sad = 0;
}
