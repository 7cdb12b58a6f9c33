/*
 * Sends what the player commands need from the screens and the computer players through one global
 * table of function pointers, executorHooks. Each wrapper hands its arguments on unchanged and
 * returns the entry's answer, so replacing an entry redirects its callers without touching them.
 * The wrappers call their entry without a null check, so a replacement table must fill each entry
 * it may be asked for.
 */
#include "commands/executor_hooks.h"

#include "ai/ai_services.h"
#include "engine/economy/black_market.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "screens/screens_services.h"

namespace {

int NoPurchase2(PLAYER*, int) { return 0; }
// Negotiate turns an answer of 0 into REJECT_NEG, so the seller's wait for an answer still ends.
int DeclineSale(tagTer*, tagTer*, int, int, int) { return 0; }
int DeclinePactDialog(int, int) { return 0; }

// Filled by position, so the order must follow the members of ExecutorHooks. The compiler misses a
// swap between entries of the same signature, such as sellToPlayer and sellToAI.
constexpr ExecutorHooks kDefaultHooks{
    SelectRace,  SelectHome,        SkirBlackResource, SkirBlackUnit, NoPurchase2,
    NoPurchase2, DeclineSale,       DeclinePactDialog,        ComputerAnswerToSale,
    ComputerAnswerToPact, ComputerPactBroken, QueueAIChat, RunHeadScreen, PickMessageVideo};

}  // namespace

// Constant-initialised, so the defaults are in place before any other start-up code runs.
ExecutorHooks executorHooks = kDefaultHooks;

ExecutorHooks DefaultExecutorHooks() { return kDefaultHooks; }

void ResetExecutorHooks() { executorHooks = DefaultExecutorHooks(); }

void ExecuteSelectRace(int pNum, int race) { executorHooks.selectRace(pNum, race); }

void ExecuteSelectHome(int pNum, int tNum) { executorHooks.selectHome(pNum, tNum); }

int _SkirBlackResource(PLAYER* p, int material, int amount, int territory) {
  return executorHooks.skirBlackResource(p, material, amount, territory);
}

int _SkirBlackUnit(PLAYER* p, int row, int territory, int globalID) {
  return executorHooks.skirBlackUnit(p, row, territory, globalID);
}

int _SkirBlackTech(PLAYER* p, int tech) { return executorHooks.skirBlackTech(p, tech); }

int _SkirBlackInfo(PLAYER* p, int territory) { return executorHooks.skirBlackInfo(p, territory); }

int SellToPlayer(tagTer* from, tagTer* to, int material, int amount, int price) {
  return executorHooks.sellToPlayer(from, to, material, amount, price);
}

int RunPactOfferDialog(int mask, int race) { return executorHooks.runPactOfferDialog(mask, race); }

int SellToAI(tagTer* src, tagTer* dst, int material, int amount, int price) {
  return executorHooks.sellToAI(src, dst, material, amount, price);
}

int AskAIForPact(int offerer, int ai, int mask) {
  return executorHooks.askAIForPact(offerer, ai, mask);
}

void RespondToBrokenPact(int me, int who, int pType, int backStab) {
  executorHooks.respondToBrokenPact(me, who, pType, backStab);
}

void LogAIChat(int from, int toMask, int type, intptr_t d0, int d1, int d2, int d3) {
  executorHooks.logAIChat(from, toMask, type, d0, d1, d2, d3);
}

// NetBreakPact passes PickVideo's result straight in, so an entry must cope with a null film.
int RunHeadScreenDialog(const char* film, const char* overrideText) {
  return executorHooks.runHeadScreenDialog(film, overrideText);
}

const char* PickVideo(int race, int category, int index) {
  return executorHooks.pickVideo(race, category, index);
}

// A state reset also drops replaced entries; they have to be installed again afterwards.
KESTRANE_STATE_RESET(kResetState, [] {
  ResetExecutorHooks();
});
