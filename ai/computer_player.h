// The computer player's binding to the game and its turn.
//
// Every seat whose controller names a row of `computerAI` is played by that row's persona; the
// only row is "Quorvel". The human turn phase runs each unfinished computer seat's turn on the
// game master only (RunComputerTurns); the turn acts on the world only through the command
// senders, so the other machines see its results as reflected commands. Its choices draw on the
// machine-local generator alone.
//
// InitAIData and ResetAllAIs, defined here, stay declared in ai/ai_services.h, where the engine
// reaches them.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// --- the persona rows --------------------------------------------------------------------------

// One row of the persona table: the handlers copied into a seat's ENEMY_AI block.
struct ENEMY_AI_STATIC {
  const char* name;
  AiPlayerHandler InitAI;
  AiPlayerHandler President;
  AiChatHandler GetChat;
  AiCustomHandler GetCustom;
  AiEventHandler GetEvent;
};

inline constexpr int COMPUTER_AI_ROWS = 1;
extern const ENEMY_AI_STATIC computerAI[COMPUTER_AI_ROWS];

// The persona row of a controller (row controller - 3), or null: humans, empty seats, the
// unassigned 127 and any controller past the table have none and are never played.
const ENEMY_AI_STATIC* ComputerAIRow(int controller);

// The handlers an ENEMY_AI block names. Each handler field holds the persona row (the same row
// in every field, as the saved-game reader binds it); each minister's pass fields hold rows of
// the pass table, 4 x department + pass, with DEFAULT_MINISTER_ROW for the empty default. A row
// outside its table names nothing (null).
inline constexpr uint32_t MINISTER_PASS_ROWS = TOTAL_MINISTERS * 4;
inline constexpr uint32_t DEFAULT_MINISTER_ROW = MINISTER_PASS_ROWS;
AiPlayerHandler ResolveInitAI(AiPlayerHandlerIndex index);
AiPlayerHandler ResolvePresident(AiPlayerHandlerIndex index);
AiChatHandler ResolveGetChat(AiChatHandlerIndex index);
AiCustomHandler ResolveGetCustom(AiCustomHandlerIndex index);
AiEventHandler ResolveGetEvent(AiEventHandlerIndex index);
MinisterPassHandler ResolveMinisterPass(MinisterPassHandlerIndex index);

// --- ministers ---------------------------------------------------------------------------------

// One entry of a priority set: a department and the priority its jobs get.
struct MY_MINISTERS {
  int32_t which;  // MINISTERS
  int32_t priority;
};
using MinisterSet = MY_MINISTERS[TOTAL_MINISTERS];

extern const MinisterSet myGuys;         // peace
extern const MinisterSet myWarGuys;      // at war
extern const MinisterSet cityWinGuys;    // holds enough land for the city victory
extern const MinisterSet shrineWinGuys;  // holds enough shrines for the shrine victory

enum PASSES { PASS1 = 0, PASS2 = 1, PASS3 = 2, PASS4 = 3, TOTAL_PASSES = 4 };

// A department's four pass handlers.
struct ROM_MINISTER {
  int32_t which;  // MINISTERS
  MinisterPassHandlerIndex pass[TOTAL_PASSES];
};
extern const ROM_MINISTER romMinisters[TOTAL_MINISTERS];
// The order in which the departments act.
extern const int32_t ministerOrder[TOTAL_MINISTERS];

void DefaultMinister(int player, MINISTER* minister);
void DefenseMinisterPass1(int player, MINISTER* minister);
void DefenseMinisterPass2(int player, MINISTER* minister);
void DefenseMinisterPass3(int player, MINISTER* minister);
void DefenseMinisterPass4(int player, MINISTER* minister);
void WarMinisterPass1(int player, MINISTER* minister);
void WarMinisterPass2(int player, MINISTER* minister);
void WarMinisterPass3(int player, MINISTER* minister);
void WarMinisterPass4(int player, MINISTER* minister);
void GovernmentMinisterPass1(int player, MINISTER* minister);
void GovernmentMinisterPass2(int player, MINISTER* minister);
void GovernmentMinisterPass3(int player, MINISTER* minister);
void GovernmentMinisterPass4(int player, MINISTER* minister);
void EconomicMinisterPass1(int player, MINISTER* minister);
void EconomicMinisterPass2(int player, MINISTER* minister);
void EconomicMinisterPass3(int player, MINISTER* minister);
void EconomicMinisterPass4(int player, MINISTER* minister);
void TechMinisterPass1(int player, MINISTER* minister);
void TechMinisterPass2(int player, MINISTER* minister);
void TechMinisterPass3(int player, MINISTER* minister);
void TechMinisterPass4(int player, MINISTER* minister);
void LaborMinisterPass1(int player, MINISTER* minister);
void LaborMinisterPass2(int player, MINISTER* minister);
void LaborMinisterPass3(int player, MINISTER* minister);
void LaborMinisterPass4(int player, MINISTER* minister);

// --- the territory ring --------------------------------------------------------------------------

// One node of the ring of a seat's territories. In memory only.
struct TER_LINK {
  tagTer* t;
  TER_LINK* next;
  int16_t flags;  // always 0
};
inline constexpr int TER_LINK_NODES = 112;

// The ring of the seat whose computer turn runs; rebuilt before every computer turn.
extern TER_LINK tLoop[TER_LINK_NODES];
extern int32_t lastPlayerLinked;
extern int32_t lastTurnLinked;
// How many territories the ring last linked holds: the length every walk of tLoop goes by.
extern int32_t tLoopLength;

// Links pl's territories, ascending by number, into a circle starting at ring[0], and returns
// (and keeps in tLoopLength) how many it linked. A seat without territory gets an empty ring
// (length 0, ring[0].t null).
int LinkMyTerritories(PLAYER* pl, TER_LINK* ring);
// The territories of a ring in walk order: at most `length` nodes from entry 0, ending early
// when the walk is back at entry 0 or meets a missing link. Nothing for length 0.
int RingTerritories(const TER_LINK* ring, int length, tagTer** out, int capacity);
// The territories of tLoop, walked by tLoopLength, that seat p still holds, in walk order; how
// many. out takes up to TER_LINK_NODES entries.
int OwnRingTerritories(int p, tagTer** out);

// --- per-seat tables -----------------------------------------------------------------------------

enum DEFENSE_STYLES { MINIMAL_DEFENSE = -1, NORMAL_DEFENSE = 0, PARANOID_DEFENSE = 1 };
extern int32_t defenseStyle[NUM_SEATS];
extern int32_t AIRandomness[NUM_SEATS];
extern int32_t enemyRate[NUM_SEATS];
extern int32_t enemyTarg[NUM_SEATS];

// 1 while a computer seat's turn routine runs.
extern int32_t inComputerAI;
// The seat whose computer turn runs.
extern int32_t activePlayer;

// Puts this module's tables, ring, flags and step hooks back as the program starts them, with
// every seat's jobs, task forces, wars and feelings cleared.
void ClearComputerPlayerState();

// --- set-up --------------------------------------------------------------------------------------

void QuorInit(int p);
void InitMinisters();
void InitDefenseMinisters();
void InitWarMinisters();
void InitGovernmentMinisters();
void InitEconomicMinisters();
void InitLaborMinisters();
void InitTechMinisters();
// For i = 0..5: clears minister i when clear is set, then gives it set[i]'s priority, id i and
// the pass handlers of the department set[i] names.
void SetupMinisters(int p, const MY_MINISTERS* set, int clear);
// Picks p's priority set for this turn: city victory, shrine victory, peace or war.
void SetMinisterPriorities(int p);
void MaybeChangePresidents(int p);

// --- the turn ------------------------------------------------------------------------------------

// The persona's turn: twenty steps in a fixed order, each reported to the step trace.
void Quor(int p);

// Switches on every building of p's territories that is off.
void ActivateAllBuildings(int p);
// Switches off p's finished, idle buildings that use energy and could take workers (hospitals
// stay on).
void ShutDownUselessBuildings(int p);
// The turn's starting tax: rate 2 with every local rate 0 for a race that sets local taxes,
// rate 5 for any other.
void ResetAITaxes(int p);
// The highest rate from 5 down to 2 that keeps every territory content.
void MaximizeAITaxes(int p);
// Sets p's rate; for a race that sets local taxes, adjusts each territory's local rate from a
// forecast of its morale and returns 0 when one of them stays below 100. The forecast leaves the
// game state as it found it.
int TrySetTaxes(int p, int rate);
// RazeTerritory on every territory of the ring.
void DestroyDestroyDestroy(int p, TER_LINK* ring);
// Clears out an empty territory of p that it cannot hold: its buildings but the shrine are
// demolished and its stocks sold off.
void RazeTerritory(int p, tagTer* t);
// 1 when t holds housing of p's race.
int MyHousing(const tagTer* t, int p);

// The routines of other modules that the turn calls, one hook each, set to those routines. Tests
// steer the turn through them; a null hook is skipped (and counts 0).
struct QuorStepHooks {
  void (*endWarsWithDeadPlayers)(int p);
  void (*cleanUpTaskForces)(int p);
  void (*empireLaborToHousing)(int p, TER_LINK* ring);
  void (*rateEnemies)(int p);
  void (*ministersClaimBuildings)(int p);
  int (*breakAIPacts)(int p);
  int (*checkDesperateWars)(int p);
  int (*proposeAIPacts)(int p);
  void (*analyzeWorld)(int p);
  void (*considerEndWars)(int p);
  void (*considerStartWars)(int p);
  void (*getLaborMinisterJobs)(int p);
  void (*getDefenseMinisterJobs)(int p);
  void (*getEconomicMinisterJobs)(int p);
  void (*getTechMinisterJobs)(int p);
  void (*getGovernmentMinisterJobs)(int p);
  void (*getWarMinisterJobs)(int p);
  void (*spawnMaintainanceJobs)(int p);
  void (*serviceAllJobs)(int p);
  void (*processTaskForces)(int p);
  void (*tradeResources)(int p);
  void (*checkBrags)(int p, int chance);
};
extern QuorStepHooks quorStepHooks;
// The hooks as the program links them.
QuorStepHooks DefaultQuorStepHooks();

// Names of the turn's twenty steps, in order, as the step trace reports them.
extern const char* const kQuorStepNames[20];

// --- running the computer turns ------------------------------------------------------------------

// On the game master: plays the turn of every unfinished computer seat in seat order (the
// waiting box, the ring, the world analysis, the persona's turn routine, the turn-done command).
// Returns 1 when a game was loaded during a turn (that turn sends no turn-done; the caller starts
// its phase again), else 0.
int RunComputerTurns();
// The computer seats' part of the human turn phase: RunComputerTurns, run again from the start
// while a game loaded during a turn interrupts it.
void PlayComputerTurnPhase();
