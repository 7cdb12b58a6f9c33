// Seats and territories made ready for the production, queue and unit rules on the fixture
// world: who plays, with which race and abilities, and each territory's owner, people, queues
// and energy. Stocks and credits are read and written through copies of the packed fields.
#pragma once
#include <functional>

struct tagTer;

// The helpers live in a namespace of their own so that argument-dependent lookup from a test
// file's namespace does not find them beside that file's helpers of the same names (a unity
// batch puts both in one translation unit); the using-directive below keeps plain calls working,
// and such directives are not followed by argument-dependent lookup.
namespace production_fixture {

// Packed record fields are compared through a copy, never bound to a reference.
template <typename V>
V ByValue(V v) {
  return v;
}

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

// What an argument of a scripted economy command stands for, so that a script can choose it
// sensibly; a fuzz input ignores it and gives any word.
enum class EconomyArg { kTerritory, kSeat, kKind, kAmount, kType, kId };
inline constexpr int kEconomySteps = 8;
// One step of a scripted economy. step (taken modulo kEconomySteps) is _QueueUnit,
// _UnQueueUnit, _TransferMaterials, _SellMaterials, _StartConstruction, CreateUnit, both
// production passes of every owned territory, or the buildings' collection. arg gives each
// argument in turn as a command capsule carries it: a 16-bit word, a territory by its number
// (a number outside the table names no territory).
void RunEconomyStep(int step, const std::function<int(EconomyArg)>& arg);

}  // namespace production_fixture

using namespace production_fixture;
