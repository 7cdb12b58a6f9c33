// The human turn phase at the map: the loop that pumps messages while the players give their
// orders (the game master running the computer seats' turns in it), the human's end-turn action
// and its waiting box, the two turn clocks, the per-seat turn lights, the standing orders of the
// local human's armies and the timing of the map view's animations.
//
// EmpireControlPhase, the seat counts, StartAutoTimer, CheckLastPlayerClock and DrawWhosDone are
// declared in presentation/presentation_services.h, where the engine and the commands find them.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/state/game_limits.h"
#include "presentation/presentation_services.h"

// --- turn clocks --------------------------------------------------------------------------------
// A clock is running (the turn clock or the last-player clock).
extern int32_t clocksRunning;
// Milliseconds of the system clock when the running clock started. The turn barriers keep their
// own start time: a barrier's wait does not move the clock.
extern uint32_t turnClockStart;
// The seconds the clock last showed.
extern int32_t displayTime;
// The seconds the end-turn button shows (0: none).
extern int32_t drawTime;

// --- animation timing ---------------------------------------------------------------------------
extern int32_t doScreenAnims;  // 1: the map view's animations run
extern uint32_t lastTime;      // milliseconds of the last animation step; 0 before the first
// The milliseconds of one animation step, and the most steps one tick catches up.
inline constexpr uint32_t kAnimationStepMs = 66;
inline constexpr int kMaxAnimationSteps = 8;

// Set while the event log screen is open; the phase waits for it to close.
extern int32_t inEventLog;

// Seats below numPlayers played by a computer.
int CountComputerPlayers();

// The human's end-turn action (the main panel's end-turn button): only on the world map or in
// the settlement view. Ends the local seat's turn; while other seats still play, a box offers to
// continue the turn and waits until every live seat has finished, the game ends, or its button
// takes the end back.
void EndTurn();

// One tick of the running clock: shows the seconds left; when they run out, ends every live
// seat's unfinished turn.
void UpdateAutoTurns();
// The seconds the end-turn button shows: kept in drawTime, and the button redrawn.
void DrawTimeLeft(int seconds);

// The standing orders: each army of the local human's seat that has a destination it has not
// reached moves one stage towards it, in the armies' sorted order; any army standing in its
// destination loses it.
void MoveArmiesToDst();

// One timed step of the map view's animations: as many 66 ms steps as passed since the last one,
// at most 8, counted and given to the settlement or combat view (UpdateSettlementAnims,
// presentation/settlement_view.h) when that view is up.
void UpdateScreenAnimations();
// The flat world map has no animations: its steps are only counted (the timing's tests read them).
void UpdateWorldAnims(int steps);
extern int32_t settlementAnimSteps;  // steps given to the settlement view so far
extern int32_t worldAnimSteps;       // and to the world map

// The main panel's turn light of a seat: lit (1) when the seat has finished the turn
// (presentation/main_panel.cpp).
void PlayerToggleLight(int on, int seat);

// What the phase opens at the start of a turn: the turn-start event log unless a test installs
// another opener.
struct TurnPhaseHooks {
  std::function<void()> turnStartEventLog;
};
extern TurnPhaseHooks turnPhaseHooks;
