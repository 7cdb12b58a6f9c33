#include "ai/facilities.h"

int32_t reserve[TOTAL_MATERIALS] = {};

void ChooseBook(int p) {}

void RateEnemies(int p) {}
