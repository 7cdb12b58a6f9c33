// Movement: the move executor that the move command runs on every machine, and the search
// helpers of the computer players. The reachability search they stand on is in
// reachability.h.
#pragma once
#include "engine/military/reachability.h"

// Executor of the move command: moves the unit to dst within the move points of its type,
// measured from the territory where it began the turn. homeT, when given, is the territory it
// attacks from in a battle (else dst). 1 moved, 0 refused: an unknown or free unit, a
// destination or home territory that is not real, too far, no room, or the siege rule.
int _MoveUnit(tagArmy* army, tagTer* dst, tagTer* homeT);
// Text and title of the box that tells the local owner why a siege cruiser or its missile may
// not move.
inline constexpr const char* SZ_ARMIES =
    "A siege cruiser can either move or launch missiles but not both in a turn.";
inline constexpr const char* SZ_ADVICE = "Derev's Advice";

// Computer players: walks from s down the costs of the last search of who (started at the
// territory the walk heads for) and writes the territories it takes into pathTaken (pathSize
// entries, the list ended by null). Returns s's number when s was within movePts (and
// forceMove is 0), else the number of the last territory taken, or -1 when there was none.
int SearchPathBack(tagTer* s, tagTer* d, int who, int movePts, int forceMove, int type,
                   tagTer** pathTaken, int pathSize);
// The number of the territory of who that is cheapest to reach from `from` by air with 100
// move points (the lowest number on equal cost), or -1.
int FindClosestTerritory(int who, tagTer* from);
