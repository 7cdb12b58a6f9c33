#include "ai/facilities.h"

void ChooseBook(int p) {}

void RateEnemies(int p) {}
