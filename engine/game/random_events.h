// Random events and the black-market log.
#pragma once
#include "engine/state/records.h"

// Event types of the slots; saved games store these numbers.
inline constexpr int RND_PLAGUE = 1;
inline constexpr int RND_QUAKE = 2;
inline constexpr int RND_CROP_PLAGUE = 3;
inline constexpr int RND_NO_SATELLITE = 4;
inline constexpr int RND_NO_BONUS = 5;
inline constexpr int RND_FLOOD = 6;
inline constexpr int RND_HAPPY_COL = 7;
inline constexpr int RND_NEW_BONUS = 8;
inline constexpr int RND_NATIVE_JOIN = 9;

// Damage words by damage level 0..6.
inline constexpr int DAMAGE_LEVELS = 7;
inline constexpr const char* SZ_QUAKE_DAMAGE[DAMAGE_LEVELS] = {
    "no",          "almost no",          "noticeable amounts of",   "sizable amounts of",
    "tremendous amounts of", "horrible amounts of", "catastrophic amounts of",
};

void CreateRandomEvents();
void ClearSkirLog();

// Puts type (1..9) into the first free slot with no territory and timer 0; 1, or 0 when every
// slot is taken or the type is unknown.
int StartEvent(int type);
// The same with a territory (null: none) and a timer.
int StartCustomEvent(int type, tagTer* t, int timer);
// Frees the slot.
void EndEvent(RND_EVENT* ev);
// Cuts a building of t that has just become unfinished to the workers it may keep, sending them
// home one at a time from the last slot down. Stops when no housing has room.
void CutToRepairCrew(tagTer* t, tagBuilding* b);
// Undoes building work of an owned territory: each building takes hits of 50 labour while a
// draw stays below iDamagePercent. Returns the damage level 0..6; an unowned territory gives 0
// and is left as it is.
int DamageSettlement(tagTer* pTerritory, int iDamagePercent);
