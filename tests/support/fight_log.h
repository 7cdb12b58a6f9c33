// The round digests of every battle record as the fights give them, kept while the log lives.
#pragma once

#include <map>
#include <vector>

#include "engine/military/battle_records.h"
#include "engine/military/battle_simulation.h"

// A record reused by a later battle keeps the later one's rounds.
class FightLog {
 public:
  FightLog() {
    g_battleRoundHook = [this](const BattleRoundDigest& d) {
      const int index = static_cast<int>(g_pBattle - g_aBattles);
      if (d.round == 1) byRecord[index].clear();
      byRecord[index].push_back(d);
    };
  }
  ~FightLog() { g_battleRoundHook = nullptr; }
  FightLog(const FightLog&) = delete;
  FightLog& operator=(const FightLog&) = delete;
  std::map<int, std::vector<BattleRoundDigest>> byRecord;
};
