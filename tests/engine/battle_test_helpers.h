// A battle set up by hand for the battle map and simulation tests: the record, generator and cell
// map of one territory's battle, without the combat phase around it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "support/battle_builder.h"

// Empties the pools and makes record 0 the battle of territory tNum, defended by its owner,
// with the generator at seed and the map built from its settlement.
inline BATTLE* StartTestBattle(int tNum, int32_t seed = 1, int isSettBattle = 1) {
  ClearBattlePools();
  ResetBattleCounters();
  isCombatReplay = 0;
  BATTLE* b = &g_aBattles[0];
  g_pBattle = b;
  tagTer* t = &territory[tNum];
  b->pTerr = t;
  b->idDef = t->owner;
  b->idInv = -1;
  b->isSettBattle = static_cast<uint8_t>(isSettBattle);
  TakeBattleSnapshot(b);
  CombatSRand(seed);
  InitSettMap(t);
  return b;
}

// Fills the battle StartTestBattle began as the combat phase does: the invaders, the buildings of
// territory tNum, the defenders, the buildings' militia and, for mineSeat >= 0, that seat's
// minefield; then the replay's seed and the fort map.
inline void EnlistTestBattle(int tNum, const std::vector<tagArmy*>& invaders,
                             const std::vector<tagArmy*>& defenders, int mineSeat) {
  for (tagArmy* a : invaders) AddWarrior(a);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (tagBuilding* b = BuildingAt(&territory[tNum], i)) AddBuilding(b);
  }
  for (tagArmy* a : defenders) AddWarrior(a);
  for (BLDG* b = g_pBattle->pHeadBldg; b != nullptr; b = b->pNext) AddMilitia(b);
  if (mineSeat >= 0) AddMines(mineSeat, &territory[tNum]);
  g_pBattle->randSeed = g_combatSeed;
  SetFortMap();
}

// Puts a warrior on a cell by hand (tests of moves and shots that need exact places).
inline void PutWarrior(WARRIOR* w, int x, int y) {
  SetVacant(w->xPos, w->yPos);
  w->xPos = w->xOldPos = w->xPosOrig = x;
  w->yPos = w->yOldPos = w->yPosOrig = y;
  SetOccupied(x, y);
}

// Leaves no battle behind for the tests that follow.
class BattleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_pBattle = nullptr;
    isCombatReplay = 0;
    g_battleRoundHook = nullptr;
  }
};
