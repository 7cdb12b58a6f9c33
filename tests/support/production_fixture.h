// Seats and territories made ready for the production, queue and unit rules on the fixture
// world: who plays, with which race and abilities, and each territory's owner, people, queues
// and energy. Stocks and credits are read and written through copies of the packed fields.
#pragma once

// Seats 0..count-1 play: seat 0 is the local human, the others remote humans; seat p plays race
// p, every race with the neutral abilities and the standard skill level. numPlayers = count.
void SeatPlayers(int count);
// Territory t belongs to seat owner (-1: nobody) with population and morale; it gets its five
// production queues and a full energy supply.
void ReadyTerritory(int t, int owner, int population, int morale = 100);

int Credits(int seat);
void SetCredits(int seat, int credits);
int Stock(int t, int material);
void SetStock(int t, int material, int amount);

// A small economy of three seats on six territories: seat 0's land with housing, a factory, a
// city, a missile base and a building site; seat 1's land with a factory; seat 0's coast with
// a shipyard; an unowned sea; unowned land on another continent; seat 1's sea. Every territory
// holds some of every material, every seat 3000 credits; all seats know rocketry, metallurgy,
// electronics and fusion cannons. The building pool's lists are rebuilt, so construction may
// follow.
void BuildEconomyWorld();
