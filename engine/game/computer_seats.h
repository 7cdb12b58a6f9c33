// Computer seats without screens: which seats a computer plays, and the race and landing site a
// computer seat takes by the same rules the race and landing screens apply to it, so that a game
// of computer seats can be set up with no interface at all.
#pragma once

// 1 for a seat that a computer player plays: controller 3 or more, but not the unassigned 127.
// The local seat counts too: in a game of seven computer seats no seat is free for a human, and
// the local seat is then played like any other computer seat.
int PlayedByComputer(int seat);
// 1 when seat is the local seat and a human plays it (the local seat with a computer's controller
// is no human, whatever localHumanPlayer says).
int IsLocalHuman(int seat);

// A race no seat 0..numPlayers-1 holds yet and, while a network saved game loads, one of its
// races (loadMultiRaces): the search starts at a local draw for the local human, at a
// synchronised draw for every other chooser, and steps on from there through the seven races.
// -1 when none of them can be taken.
int AutoSelectRace(int chooser);
// Landing value of each base terrain: sea, plains, forest, swamp, mountains, wasteland.
extern const int terrainScore[6];
// The best landing site for whichPlayer by the computer's scoring, or -1. Unless allowAdjacent,
// no territory next to another seat's land is taken; an unowned territory only when
// neutralAllowed.
int AutoSelectHomeTerritory(int whichPlayer, int neutralAllowed, int allowAdjacent);
// Lands seat on AutoSelectHomeTerritory's choice (home territory and owner set), retrying with
// adjacency allowed when nothing else is left; *adjacent keeps that permission for the seats that
// land after it. The territory, or -1 when there is none at all (the seat then keeps no home).
int AutoLandSeat(int seat, int* adjacent);
