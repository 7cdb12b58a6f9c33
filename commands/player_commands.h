// The commands between seats and machines: surrender, chat, negotiation, pacts, the black market,
// the choice of race and home, names and the master hand-over messages.
//
// Each Send function returns 1 when the command was accepted and has run here (or, for those
// that do not wait, when it was handed on), 0 when it was refused or could not be sent.
#pragma once
#include <cstdint>

struct _capsule;
struct PLAYER;
struct tagTer;

// --- surrender and the hand-over messages ---------------------------------------------------------

// Surrenders seat who on every machine.
void SendSurrender(int who);
// The new master has collected every answer (3).
int SendNewMasterFinished();
// The new master announces itself (53).
int SendNewMasterReady();
// A remaining machine answers the new master (54).
int SendAnswerNewMaster();

// --- chat ---------------------------------------------------------------------------------------
// These travel only in a started network game: LogAIChat has already queued the line here.

int SendStandardChat(int from, int sendTo, int type, int which);
// At most 59 characters of message travel.
int SendCustomChat(int from, int toWhom, const char* message);
// A computer player's special event (0..10) for the seats of toWho; always a capsule, logged only
// by the slaves.
int SendAISpecialEvent(int pNum, int toWho, int whichEvent, int data1, int data2);

// --- negotiation and pacts -------------------------------------------------------------------------

// Sets seat pNum's negotiation state here at once and on every other machine.
int SendSetNegStatus(int pNum, int saleState);
// Offers amount of material type from src to dst's owner at price (0..255: the sale that follows
// carries the price in a byte). Sent only while the buyer is free; otherwise the seller becomes
// BUSY_NEG. 1 when the offer was accepted for asking; the answer arrives in negStatus.
int SendOfferSale(tagTer* src, tagTer* dst, int type, int amount, int price);
// The same for a pact of type between srcPlayer and dstPlayer.
int SendOfferPact(int srcPlayer, int dstPlayer, int type);
int SendMakePact(int player1, int player2, int pType);
int SendBreakPact(int player1, int player2, int pType);
int SendBackstab(int player1, int player2, int pType);

// --- the black market -----------------------------------------------------------------------------

int SendBlackResource(PLAYER* p, int type, int amount, int destTerr);
int SendBlackUnit(PLAYER* p, int which, int destTerr);
int SendBlackTech(PLAYER* p, int type);
int SendBlackInfo(PLAYER* p, int terr);

// --- game set-up ------------------------------------------------------------------------------------

int SendSelectHome(int pNum, int tNum);
// Carries the seat's skill level along with its race.
int SendSelectRace(int pNum, int race);
// Seat who's name on every machine (at most 31 characters are kept); only in a started game.
int SendMyName(int who, const char* name);

// --- Net functions ----------------------------------------------------------------------------------

int NetError(_capsule* cap);
int NetMasterFinished(_capsule* cap);
int NetSurrender(_capsule* cap);
int NetStandardChat(_capsule* cap);
int NetCustomChat(_capsule* cap);
int NetAISpecialEvent(_capsule* cap);
int NetSetNegStatus(_capsule* cap);
int NetOfferSale(_capsule* cap);
int NetBlackResource(_capsule* cap);
int NetBlackUnit(_capsule* cap);
int NetBlackTech(_capsule* cap);
int NetBlackInfo(_capsule* cap);
int NetSelectHome(_capsule* cap);
int NetSelectRace(_capsule* cap);
int NetNewMasterReady(_capsule* cap);
int NetAnswerNewMaster(_capsule* cap);
int NetOfferPact(_capsule* cap);
int NetMakePact(_capsule* cap);
int NetBreakPact(_capsule* cap);
int NetBackstab(_capsule* cap);
int NetMyName(_capsule* cap);

// The join, game start, saved-game and state streams, state check and seat claim (9, 12, 57-61,
// 68-72) run this stand-in, which does nothing, until the session work arrives.
int NetSessionStandIn(_capsule* cap);
