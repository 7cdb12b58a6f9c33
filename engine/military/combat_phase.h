// The combat phase of the turn: armies under a non-aggression pact turn back, every territory
// with hostile invaders fights its battle, and the results reach units, buildings, people and
// minefields. Each battle is kept with its start state and generator seed until the next phase,
// so that the combat view can replay it round by round.
//
// The phase runs on every machine in territory order, takes units by ascending global
// identifier and draws only from the battle generator (and, through GiveExperience, the
// synchronised one). A replay changes nothing outside the battle records.
#pragma once
#include <cstdint>
#include <string>

#include "engine/military/battle_records.h"
#include "engine/state/records.h"

// --- the turn's battles ------------------------------------------------------------------------
extern uint32_t numBattles;      // next record to take; wraps to 0 after the 32nd battle
extern uint32_t g_combatTurn;    // game turn of the last combat phase
extern int32_t bunkerPopulation; // people sheltered in an active bunker in this battle, else 0
// Records holding a battle that was fought this phase (a dropped or half-overwritten record
// does not count): the replay's index stays right when numBattles has wrapped.
extern uint8_t g_battleKept[MAX_BATTLES];

void CombatResolutionPhase();
// Empties the battle records and both piece pools.
void ResetCombat();
// Fights the battle of territory t (if any) with the view's settlement pointed at t.
void DoCombat(tagTer* t);
// Decides whether t has a battle and who fights, sets it up and fights it.
void DoMultiCombat(tagTer* t);
// Takes the next battle record and prepares it and the cell map for t. isSettBattle 0 gives a
// map without settlement (all water at sea).
BATTLE* InitBattle(tagTer* pTerr, int idDef, int idInv, int isSettBattle);
// The unit of the list starting at pHead with the smallest global identifier above minID (-1:
// the smallest), or null.
tagArmy* GetNextArmy(tagArmy* pHead, int minID);
// Notes, for the view, which building stood on each settlement tile before the battles.
void SaveBuildingState(tagTer* pTerr);
// Fights the set-up battle to its end and applies the result.
void DoBattle();
// 1 when seat p has warriors in the current battle and all are mines.
int MineDef(int p);
// 1 when seat p has warriors in the current battle and all are missiles.
int MissileInv(int p);
// 1 when every warrior not of the defender is a missile.
int MissileAttack();
// The race names of the current battle's participants other than iWho that are (fFriendly 1)
// or are not (0) its military allies: "A", "A and B", "A, B and C" (at most 200 characters);
// empty when there are none.
std::string MakeParticipantString(int iWho, int fFriendly);

// --- replay, for the combat view ---------------------------------------------------------------
// Rewinds a recorded battle to its start; FightRound and IsBattleDone then replay it. The view
// sets isCombatReplay first.
void ResetBattle(BATTLE* pBattle);
// The first kept battle in territory terrNum in which playerNum defended, invaded or took
// part; null when there is none or an argument is out of range.
BATTLE* IsBattleHere(int terrNum, int playerNum);
// Picture state of the building of a settlement tile in the current battle: its piece's
// constType with bit 0 set while standing; for a fort 1 standing, 0 fallen; -2 nothing there.
int GetBldgStatus(const S_TILE* sTile);
// Replays a recorded battle to its end as the view does (isCombatReplay set meanwhile); the
// number of rounds.
uint32_t ReplayBattle(BATTLE* pBattle);

// Appends text to "COMBAT.TXT" ("REPLAY.TXT" during a replay).
void CombatDebug(const char* text);
