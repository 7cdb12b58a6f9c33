// The executors and answers that the player commands reach in the computer players and the
// screens: race and home selection, the black-market purchases, the answers to sale and pact
// offers, the computer players' reaction to a broken pact, their chat ring and the talking-head
// screen.
//
// The race and home selections run the race and landing screens' executors; the resource and
// mercenary purchases the black market's; the pact answers and reactions, the chat ring and the
// film lookup are the computer players'; a film plays on the head screen. Until the other screens
// exist, each of the rest runs a default that keeps the game going: a technology or territory
// purchase changes nothing, an offer is declined. The later work replaces an entry of executorHooks; tests
// install their own and put the defaults back with ResetExecutorHooks.
#pragma once
#include <cstdint>

struct PLAYER;
struct tagTer;

struct ExecutorHooks {
  // Seat pNum takes race: the race screen's executor SelectRace.
  void (*selectRace)(int pNum, int race);
  // Seat pNum lands in territory tNum: the landing screen's executor SelectHome.
  void (*selectHome)(int pNum, int tNum);
  // Black-market purchases for seat p. amount is negative for a sale to the dealers.
  int (*skirBlackResource)(PLAYER* p, int material, int amount, int territory);
  // The mercenary takes globalID (0: numbered here).
  int (*skirBlackUnit)(PLAYER* p, int row, int territory, int globalID);
  int (*skirBlackTech)(PLAYER* p, int tech);
  int (*skirBlackInfo)(PLAYER* p, int territory);
  // A human buyer's answer to a sale offer from the owner of from: 1 accepts.
  int (*sellToPlayer)(tagTer* from, tagTer* to, int material, int amount, int price);
  // A human's answer to a pact offer of mask from a seat of race: 1 accepts.
  int (*runPactOfferDialog)(int mask, int race);
  // A computer buyer's answer to a sale offer: 1 accepts.
  int (*sellToAI)(tagTer* src, tagTer* dst, int material, int amount, int price);
  // Computer seat ai's answer to offerer's pact offer of mask: 1 accepts.
  int (*askAIForPact)(int offerer, int ai, int mask);
  // Computer seat me learns that who broke pType with it (backStab: in secret).
  void (*respondToBrokenPact)(int me, int who, int pType, int backStab);
  // Queues a chat line from seat from to the seats of toMask. type -1 is a special event (d0 its
  // number), -2 a text (d0 points to it, valid only during the call: the ring keeps a copy),
  // otherwise a category (d0 the line within it).
  void (*logAIChat)(int from, int toMask, int type, intptr_t d0, int d1, int d2, int d3);
  // Plays talking-head film film on the head screen; overrideText (null: none) replaces its
  // subtitles. The screen waits for the film and the player: a game without a player to answer
  // it installs its own (the headless drivers record the films).
  int (*runHeadScreenDialog)(const char* film, const char* overrideText);
  // The film of race for a message category; index -1 picks one. Null when there is none.
  const char* (*pickVideo)(int race, int category, int index);
};

extern ExecutorHooks executorHooks;

// The defaults described above.
ExecutorHooks DefaultExecutorHooks();
// Puts the defaults back.
void ResetExecutorHooks();

// The calls the commands make, through executorHooks.
void ExecuteSelectRace(int pNum, int race);
void ExecuteSelectHome(int pNum, int tNum);
int _SkirBlackResource(PLAYER* p, int material, int amount, int territory);
int _SkirBlackUnit(PLAYER* p, int row, int territory, int globalID);
int _SkirBlackTech(PLAYER* p, int tech);
int _SkirBlackInfo(PLAYER* p, int territory);
int SellToPlayer(tagTer* from, tagTer* to, int material, int amount, int price);
int RunPactOfferDialog(int mask, int race);
int SellToAI(tagTer* src, tagTer* dst, int material, int amount, int price);
int AskAIForPact(int offerer, int ai, int mask);
void RespondToBrokenPact(int me, int who, int pType, int backStab);
void LogAIChat(int from, int toMask, int type, intptr_t d0, int d1, int d2, int d3);
int RunHeadScreenDialog(const char* film, const char* overrideText);
const char* PickVideo(int race, int category, int index);
