// The computer players as the layers below them use them: their set-up at the start and load of
// a game, the per-turn upkeep of their feelings and chat, their bookkeeping around units and task
// forces, their answers to the executors' offers, a few world queries, and the tables that the
// engine clears, saves and loads for them. The engine and the command layer reach the computer
// players through this header only (or through engine/game/computer_player_hooks.h).
#pragma once
#include <cstdint>

#include "ai/job_pool.h"
#include "engine/state/ai_records.h"
#include "engine/state/building_record.h"
#include "engine/state/game_limits.h"
#include "engine/state/packed_arrays.h"

struct tagTer;
struct tagBuilding;
struct tagArmy;

// --- tables saved or reset by the engine --------------------------------------------------------
extern TASK_FORCE taskForce[NUM_SEATS][TASK_FORCES_PER_SEAT];
extern int32_t atWarWith[NUM_SEATS];
extern int32_t feelingsTowards[NUM_SEATS][NUM_SEATS];
extern int32_t stableFeelings[NUM_SEATS][NUM_SEATS];
extern AI_CONTINENT continent[MAX_CONTINENTS];
// Number of continents that SetContinents found.
extern int32_t numContinents;
extern int32_t inBook[NUM_SEATS];                         // opening-book flags, cleared on load
extern int32_t lastProposal[NUM_SEATS][NUM_SEATS];        // turn of seat i's last offer to seat j
extern int32_t chosenAITeam;
// The unit a computer player is moving; boarding takes the first transport with room, any force.
extern tagArmy* movingArmy;

// --- set-up ------------------------------------------------------------------------------------
// Fills a computer seat's block (controller 3 or more) and runs its persona's set-up.
void InitAIData(int p);
// Frees every job, clears the task forces, war states and feelings, sets up every computer seat.
void ResetAllAIs();
// Sets every computer seat's feelings toward all seats; the stable feelings equal them.
void InitAIFeelings();
// Sets the feelings between late-arriving seat p and every other seat, both ways.
void InitLateFeelings(int p);
// For a seat that has left the game: its jobs go back to the pool, its task forces are emptied
// and its own wars end (the seats at war with it end theirs in their own turns).
void ForgetSeat(int p);

// --- per turn ----------------------------------------------------------------------------------
// Clears the chat counters and moves each computer seat's feelings one step toward the stable
// ones; runs on every machine.
void ClearChangedAttitude();
// Empties the chat ring.
void ClearAIChat();
// Resets the chat state for a new game.
void ResetAIChats();
// Plans the black-market race's next contact; with force set, from the current turn.
void SkirineenContact(int force);

// --- task forces -------------------------------------------------------------------------------
// Takes the unit (and, for a sea transport, its cargo) out of its task force; afterwards it has
// no assignment and no in-transit flag.
void RemoveArmyFromTaskForce(tagArmy* army);
// Clears the member slots whose unit no longer holds the recorded identifier or owner.
void RemoveDeadTaskForceMembers(TASK_FORCE* tf);
// Drops the disbands that boarding units left waiting: the units they name belong to a game that
// is over (a new game begins or one is loaded).
void ForgetStrangeCargo();

// --- answers installed in the executor hooks ---------------------------------------------------
// The answer of the computer that owns dst to a sale offer from src's owner: 1 accepts (sellToAI).
int ComputerAnswerToSale(tagTer* src, tagTer* dst, int mat, int amount, int price);
// Computer seat ai's answer to offerer's offer of mask: 1 accepts (askAIForPact).
int ComputerAnswerToPact(int offerer, int ai, int mask);
// Computer seat me learns that who broke pType with it (backStab: in secret).
void ComputerPactBroken(int me, int who, int pType, int backStab);
// Queues a chat line (logAIChat). A full ring, or values that name no seat, category, event,
// territory, building type or material, drop the line: nothing stored, nothing sent. A line that
// is this machine's own is also sent to the other machines.
void QueueAIChat(int from, int toMask, int type, intptr_t d0, int d1, int d2, int d3);
// The film of race (0-6, 7 dealers, 8 narrator) for a category; index -1 picks one, any other is
// taken modulo the list's length. Null when there is no such list (pickVideo).
const char* PickMessageVideo(int race, int category, int index);

// --- debug displays ----------------------------------------------------------------------------
void ShowAITaskForces();
void ShowMinisterStats(const char* title);
void ShowAIJobs();

// --- seats -------------------------------------------------------------------------------------
// 1 when p and q are seats and p is at war with q.
int AtWar(int p, int q);
// 1 for a seat somebody plays (neither empty nor left unassigned or unclaimed).
int SeatInPlay(int p);

// --- buildings -----------------------------------------------------------------------------
// The first of b's five task slots that offers task, or -1. Inline: the labour searches ask it of
// every building they pass.
inline int GetTask(const tagBuilding* b, int task) {
  if (b == nullptr) return -1;
  for (int i = 0; i < BUILDING_TASK_SLOTS; ++i) {
    if (PACKED_GET(b->availableTasks, i) == task) return i;
  }
  return -1;
}

// --- world queries -----------------------------------------------------------------------------
// Settlement tiles of t that can carry a building (neither water nor worthless ground).
int NumBuildingSites(tagTer* t);
// 1 when t2 is a neighbour of t1; 0 when either is null.
int TerritoriesAreAdjacent(tagTer* t1, tagTer* t2);
// Numbers the connected areas of land and of sea into every territory's continent; their count.
int SetContinents();
// Rebuilds the continent records from the territories.
void InitContinents();
// Shrine knowledge of every seat back to unknown (none on open sea and wasteland), spy counters
// cleared.
void ResetSpecialAIFields();
// Scores every continent for a home landing; the best one (the lowest on ties).
int GetContinentLandingStats();
// Neighbours of t that are land.
int NumAdjacentLand(tagTer* t);

// The reach searches mark the territories they pass with flags that are saved with the game. A
// computer player's look-ahead runs on one machine only, so while one of these lives the bits of
// mask are put back as they were when it ends.
class TerritoryFlagsKept {
 public:
  explicit TerritoryFlagsKept(int32_t mask = -1);
  ~TerritoryFlagsKept();
  TerritoryFlagsKept(const TerritoryFlagsKept&) = delete;
  TerritoryFlagsKept& operator=(const TerritoryFlagsKept&) = delete;

 private:
  int32_t mask_;
  int32_t flags_[NUM_TERRITORY_RECORDS];
};
