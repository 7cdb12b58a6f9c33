// Resource bonuses of settlement tiles: their codes, texts and grounds, and adding or removing
// one (the settlement grids, random events and unit orders do).
#pragma once

struct tagTer;

// Bonus codes: 1 fertile plot, 2 energy deposit, 3 hardwood grove, 4 iron deposit, 6 endurium
// deposit; 0 none, 5 never used.
inline constexpr int NUM_BONUS_CODES = 7;
inline constexpr const char* SZ_RESOURCE_BONUS[5] = {
    "iron deposit", "endurium deposit", "energy deposit", "fertile plot", "hardwood grove",
};
// Bonus code of each text of SZ_RESOURCE_BONUS.
inline constexpr int whichBonus[5] = {4, 6, 2, 1, 3};
// Bonus code found on ground codes 0..4.
inline constexpr int bonuses[5] = {1, 2, 6, 3, 4};
// Ground code on which each bonus code lies.
inline constexpr int bonusToLand[NUM_BONUS_CODES] = {0, 0, 1, 3, 4, 0, 2};

// 1 when a tile got (or lost) a bonus of that code, else 0.
int AddBonus(tagTer* t, int type);
int RemoveBonus(tagTer* t, int type);
