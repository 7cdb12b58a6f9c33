// Random events and the black-market log.
#pragma once
#include <array>
#include <cstdint>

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

// One black-market deal of a seat, turned into a possible scandal at the next turn's start.
struct SKIR_LOG {
  int16_t whoDid;    // -1 free entry
  int16_t whereDid;  // territory number
  int16_t whatDid;   // kind of deal: 0 territory information, 2 technology, 3 mercenary
  int16_t amount;    // price paid
};
static_assert(sizeof(SKIR_LOG) == 8);

inline constexpr int SKIR_LOG_ENTRIES = 25;
inline constexpr int SKIR_DEAL_KINDS = 4;
inline constexpr int SCANDAL_LEVELS = 5;
// The ability row that scales a race's chance of being caught dealing.
inline constexpr int SCANDAL_ABILITY_ROW = 51;

// The deals of each seat since the last scandal step; not saved. Every entry starts free.
using SkirLogTable = std::array<std::array<SKIR_LOG, SKIR_LOG_ENTRIES>, NUM_SEATS>;
extern SkirLogTable skirLog;

struct EVENT_BACKLASH {
  int16_t chanceCaught;  // percent
  int16_t howBad;        // added to the dealer's scandal level
};
struct PENALTY {
  int16_t localPenalty;   // morale the dealt-in territory loses
  int16_t globalPenalty;  // morale each other territory of the dealer loses
  int16_t riotChance;     // percent
};
// By kind of deal, and by scandal level 0..4.
extern const EVENT_BACKLASH backlash[SKIR_DEAL_KINDS];
extern const PENALTY badEffect[SCANDAL_LEVELS];

// The turn step: the scandal step, a new event from turn 9 on when events are on and slot 0 is
// free, then every taken slot served by its type's handler, between two turn barriers.
void CreateRandomEvents();
// Empties the seven black-market logs.
void ClearSkirLog();
// Logs a deal of seat who in territory where; a deal of the same kind in the same territory is
// logged once. A full log drops the deal with a debug note.
void AddSkirLog(int who, int where, int what, int amount);
// Turns the logged deals into scandals and empties the logs.
void CreateScandals();
// Finished, paid, switched-on hospitals of t.
int cntHospitals(const tagTer* t);

// The handlers by event type; each serves one slot. 0 frees the slot.
using RandomEventHandler = void (*)(RND_EVENT* ev);
inline constexpr int RANDOM_EVENT_TYPES = 10;
extern const RandomEventHandler handlers[RANDOM_EVENT_TYPES];
void NoEvent(RND_EVENT* ev);
void Plague(RND_EVENT* ev);
void Earthquake(RND_EVENT* ev);
void CropPlague(RND_EVENT* ev);
void NoSatellite(RND_EVENT* ev);
void NoBonus(RND_EVENT* ev);
void Flood(RND_EVENT* ev);
void HappyCol(RND_EVENT* ev);
void NewBonus(RND_EVENT* ev);
void NativeJoin(RND_EVENT* ev);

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
