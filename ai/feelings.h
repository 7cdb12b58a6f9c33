// Computer players' feelings toward the other seats and their decisions on war and peace.
// Until the feelings are built these routines change nothing: no war starts or ends.
#pragma once

// Ends p's wars with seats that have left the game.
void EndWarsWithDeadPlayers(int p);
// Nonzero when p has gone to war against a seat about to win.
int CheckDesperateWars(int p);
// p may make peace with the seats it fights.
void ConsiderEndWars(int p);
// p may start a war with the seat it likes least.
void ConsiderStartWars(int p);
