// Research: the technology tree, the seats' research queues, investment and discovery.
//
// A research queue is a chain of tagTech nodes held in a fixed pool and named by TechNodeRef
// (pool index + 1). A reference that does not name a live node ends the chain; it is never
// followed. Queue operations take the head by pointer: callers copy a seat's `headTech` out of
// its packed record, operate on the copy and store it back.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// A queue holds each technology at most once, so at most TOTAL_TECHNOLOGIES - 1 nodes. The pool
// covers every seat's queue plus the working copies that exist at the same time: the technology
// tree screen's copy, a copy being built before it replaces its target, and a queue being read
// from a saved game.
inline constexpr int TECH_QUEUE_COPIES = 3;
inline constexpr int TECH_NODE_POOL_SIZE =
    (NUM_SEATS + TECH_QUEUE_COPIES) * (TOTAL_TECHNOLOGIES - 1);

// The ability row that lets a seat open a technology with only one known prerequisite.
inline constexpr int JUMP_RESEARCH_ABILITY_ROW = 55;

// --- queue ----------------------------------------------------------------------------------
// 1-based position of techNum in the queue, 0 when absent.
int FoundQueueTech(TechNodeRef headTech, int techNum);
// Appends techNum (1..47). 1 when added; 0 when already present, out of range or the node pool is
// full (the queue is then unchanged).
int AddQueueTech(TechNodeRef* headTech, int techNum);
// Unlinks and frees the node of tech (a row of `technology`). 1 when found, else 0.
int RemoveQueueTech(TechNodeRef* headTech, const TECH* tech);
// The first technology of the queue, -1 for an empty one.
int GetHeadTech(TechNodeRef headTech);
// Frees every node of the queue and empties it.
void ClearTechQueue(TechNodeRef* headTech);
// Replaces dst by a copy of src. 1 when done; 0 when the pool cannot hold the copy (dst is then
// unchanged).
int CopyTechQueue(TechNodeRef src, TechNodeRef* dst);
// Frees dst and hands src's nodes to it, leaving src empty.
void MoveTechQueue(TechNodeRef* src, TechNodeRef* dst);
// Removes every queued technology that IsAvailable rejects for who.
void FixQueue(int who, TechNodeRef* headTech);
// After the local human discovered tech: takes it out of his queue, drops what is no longer
// available, and makes the new head his project (or tells him the queue is empty).
void UpdateQueueTech(int tech);
// Empties every seat's queue and returns every node to the pool, working copies included. For a
// reset that clears the seat records wholesale.
void ReleaseAllTechQueues();
// Tech nodes in use (for pool checks).
int TechNodesInUse();
// The live node a reference names, or nullptr.
tagTech* ResolveTechNode(TechNodeRef r);

// --- rules ----------------------------------------------------------------------------------
// Seat mask of the seats with jump research.
int WhoHasJumpResearch();
// Whether techNum may stand in who's research queue given the queue headTech.
int IsAvailable(int who, TechNodeRef headTech, int techNum);
// A technology p can research now: the first open one, else Time Dilation when p may still
// research it, else 0. techInx is not used.
int NextAvailTech(const PLAYER* p, int techInx);
// Gives tech to seat who and opens what depends on it.
void DiscoverTech(int who, TECH* tech);
int GetTechCost(const PLAYER* p, const TECH* tech);
// Turns until p finishes technology which at its present rate: -1 when nothing is left to invest,
// 0 when p researches nothing per turn.
int GetResearchETA(const PLAYER* p, int which);
// The same for research of rate points a turn (a forecast that is not stored anywhere).
int ResearchETAAtRate(const PLAYER* p, int which, int rate);
// Invests a turn's research of p in its project and discovers it when paid for.
void BookKeepTech(PLAYER* p, int funding);
// Shares amount of material type over pNum's territories that have tiles and population.
void DistributeExcess(int pNum, int type, int amount);

// Makes choice the current research project of seat pNum (choices outside 0..47 are refused).
void _SetResearch(int pNum, int choice);

// Sets up the technologies for a new game; every seat's research queue starts empty.
void InitTech();
// Forgets what every seat knows of, may research or has invested in the technologies.
void ClearTechKnowledge();
// The time-dilation bonus of every turn from the second on.
void TimeDilation();
