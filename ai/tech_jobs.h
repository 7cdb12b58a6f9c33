// Computer players' technology and territory jobs: research, morale, population and plague.
// The service routines (ServiceLearnTechJob, ServiceMaintainMoraleJob, ServicePopulationJob,
// ServiceHealPlagueJob) and the spawns are declared with the job queue.
#pragma once

// 1 when pNum's current research project completes with this turn's research; 0 without one.
int FinishTechNextTurn(int pNum);
