// The defence and war ministers: their turns and the helpers other departments call. Both act
// only by spawning jobs and creating task forces.
#pragma once

#include "engine/state/ai_records.h"
#include "engine/state/technology_list.h"

struct tagTer;

// The research each minister asks for, in order, each list ended by NO_TECH.
extern const TECHNOLOGY_LIST defenseTechPreference[];
extern const TECHNOLOGY_LIST warTechPreference[];

// The defence minister's turn: drops obsolete fort jobs, defends the ring's territories, orders
// sea manipulators and asks for its research.
void GetDefenseMinisterJobs(int p);
// The war minister's turn: credits, the reserve force, attack forces against the seats p is at
// war with, shrine forces in a shrine game, war buildings and its research.
void GetWarMinisterJobs(int p);

// The first technology of the NO_TECH-ended list that p does not know gets a learn job of the
// minister at that minister's priority; nothing when p knows them all.
void RequestTech(int p, MINISTERS minister, const TECHNOLOGY_LIST* list);

// How many forts p wants in t: 1, 2 or 3 by p's defence style (minimal, normal, paranoid), at
// least the forts t already holds, one more when the enemy's greatest possible strength in t
// exceeds p's own there. Reads t's analysis block. 0 for no territory or no seat.
int GetParanoid(int p, tagTer* t);

// Asks for land for the reason (WHY_GOAL): without a LAND_EXPAND_TF, one to the best land
// territory to settle; then, without a SEA_EXPAND_TF, one to the best sea-shelf territory. The
// forces take the priority (kept within 16 bits).
void RequestTerritory(int p, int priority, int reason);

// The fort type p should raise in t (BUILDINGS); 0 for a missing territory or seat.
int BestFort(int p, tagTer* t);
// 1 when t's forts against ground and sea outnumber its Anti Matter Defenses and the campaign
// has air units.
int NeedsFlak(tagTer* t);
// The sea manipulator type p should raise in t, or 0 (land, no Sea Platform, nothing new known).
int BestSeaManip(int p, tagTer* t);
// 1 when p knows a technology that gives a better fort than this type.
int IsObsoleteFort(int p, int type);

// The territory of eNum within reach of pNum's land (route level below 3) worth most to attack,
// land ones with isLand set, ocean ones otherwise; null if none.
tagTer* GetTarget(int pNum, int eNum, int isLand);
// 1 when p's land hunters can find hidden units (its infantry can spy, or it knows CLOAKING).
int CanHuntByLand(int p);
// 1 when p knows ZERO_FRICTION_HULLS or CLOAKING.
int CanHuntBySea(int p);
// Attack and hunting forces against every seat with a controller that p is at war with.
void CreateAttackForces(int p);
// In a shrine game: forces to hold, settle, take or search for the shrines near p.
void CreateShrineForces(int p);
// Defending and mine-laying forces, harbour cover and forts for the ring's territories.
void DefendTerritories(int p);
// Covers the harbour of t: settles a free sea beside it, or attacks the seat holding one.
void DefendHarbor(int p, tagTer* t);
// Sea manipulator jobs for the ring's sea territories with fewer than two.
void QueueSeaManip(int p);
// Removes the defence minister's building jobs for forts that p's technology made obsolete.
void DestroyObsoleteJobs(int p);
// Job places of t: the maxLabor of its buildings outside housing, summed. 0 for no territory.
// (Beside the job queue's CountJobs(int p), which counts a seat's jobs.)
int CountJobs(const tagTer* t);
// Factory and training-centre jobs for the ring's territories with people to spare.
void QueueWarBuildings(int p);
