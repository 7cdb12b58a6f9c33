#include "ai/war_ministers.h"

void GetDefenseMinisterJobs(int p) {}

void GetWarMinisterJobs(int p) {}
