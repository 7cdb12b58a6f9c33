// The economic, government, labour and technology ministers: their turns and the helpers other
// departments call. Each acts only by spawning jobs (ai/job_queue.h), asking for research and
// land through the war ministers' helpers, and, for a Cloning Center no longer needed, through
// the command senders.
#pragma once

#include "engine/state/technology_list.h"

struct tagTer;

// The research each civil minister asks for, in order, each list ended by NO_TECH. The
// government minister has none.
extern const TECHNOLOGY_LIST economicTechPreference[];
extern const TECHNOLOGY_LIST laborTechPreference[];
extern const TECHNOLOGY_LIST techTechPreference[];

// The labour minister's turn: hospitals, cloning, culture, housing, food and art stockpiles and
// its research.
void GetLaborMinisterJobs(int p);
// The economic minister's turn: energy demand, stockpiles, production buildings by terrain and
// its research.
void GetEconomicMinisterJobs(int p);
// The technology minister's turn: the current research, universities or tech labs, the
// electronics stockpile and its research.
void GetTechMinisterJobs(int p);
// The government minister's turn: City Centers (QueueCities).
void GetGovernmentMinisterJobs(int p);

// The technology p should research now to get on toward tech, or 0 when there is none (tech
// out of range, p no seat, or no unknown prerequisite on the way is open to p). Beyond the level
// of Chaos Computers p is first sent to Chaos Computers, and beyond that of Cortex Scanner to
// Cortex Scanner, while p does not know them.
int GetFirstLegalTech(int p, TECHNOLOGY_LIST tech);

// 1 in turn 1, when t has no people, or when they reach half of TerMaxPop(t); 0 for null.
int NeedMoreSpace(tagTer* t);

// Hospital jobs for the ring's populated land without one (urgent where plague is).
void QueueHospitals(int p);
// Population jobs where housing has room, and a Cloning Center demolished where the land limit
// is reached.
void ClonePeople(int p);
// Morale jobs for every territory of the ring and culture buildings where too few stand.
void QueueCultureCenters(int p);
// Housing jobs where the people fill half the housing and the land holds more; land asked for
// when every territory of the ring is crowded.
void QueueHousing(int p);
// Production buildings, by terrain, for the ring's territories with room for more.
void QueueEconBuildings(int p);
// A University, else a Tech Lab, for the ring's territories with room for more.
void QueueTechBuildings(int p);
// City Center jobs for the ring's territories that warrant one, and an urgent one for the best
// territory while p has none (always in a manifest-destiny game).
void QueueCities(int p);
