// Computer players' pacts: offering, answering, breaking, and reacting to other seats' pacts.
// Every decision compares a chance in percent with a draw of the local generator.
#pragma once

#include "ai/ai_services.h"
#include "commands/command_layer.h"

// Pact kinds (ALLIANCE_TYPE bits).
inline constexpr int PACT_NONAGGRESSION = 1;
inline constexpr int PACT_MILITARY = 2;
inline constexpr int PACT_INTELLIGENCE = 4;
inline constexpr int PACT_TECHNOLOGY = 8;
inline constexpr int PACT_VICTORY = 16;

// 1 when me wants the pact kinds mask with who; isActive is 1 when me proposes, 0 when it answers.
int ConsiderMakePact(int me, int who, int mask, int isActive);
// 1 when me breaks the pact kinds mask with who.
int ConsiderBreakPact(int me, int who, int mask);
// The mask actually offered: no victory pact beside an announced one, a victory pact brings the
// three pacts it stands for, and non-aggression gives way to military.
int ResolveConflicts(int me, int other, int mask);
// Offers pacts to other and waits for the answer; 1 when a pact was made. The wait serves the
// window and received commands, and ends as "no answer" without a network game, when other
// loses its controller, when the game ends or on quit.
int ProposePactTo(int me, int other);
// Waits while me's offer to other is open (negStatus[me] is PROPOSE_NEG), serving the window and
// taking received commands one at a time; the status it ended with, NO_NEG when no answer can
// come: without a network game, when other loses its controller, when the game ends or on quit.
NEG_STATUS WaitForAnswer(int me, int other);
// 1 when p made a pact (offers to every friendly seat at peace).
int ProposeAIPacts(int p);
// 1 when p broke a pact with a seat it dislikes.
int BreakAIPacts(int p);
// Breaks every pact p really holds with e, openly or as a backstab.
void BreakAllPacts(int p, int e);
// ComputerAnswerToPact (the executors' pact-offer answer) and ComputerPactBroken:
// ai/ai_services.h.
// me's reactions to a pact made or ended between a and b.
void RespondToNewPact(int me, int a, int b);
void RespondToEndPact(int me, int a, int b);
// me tries to leave its victory partner for a victory pact with leader; 1 when it has one.
int SwitchSides(int me, int leader);
