#include "commands/player_commands.h"

#include <cstdio>
#include <cstring>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "commands/network_services.h"
#include "engine/game/computer_seats.h"
#include "engine/game/pacts.h"
#include "engine/game/scenario_status.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

namespace {

constexpr uint32_t kSurrenderPauseMs = 1000;

// The sale that follows an accepted offer carries the price in one byte and the amount in a
// word; a black-market deal carries its amount as a signed word.
constexpr int kMaxSaleAmount = 0xFFFF;
constexpr int kMinDealAmount = -0x8000;
constexpr int kMaxDealAmount = 0x7FFF;
// Chat types of LogAIChat.
constexpr int kChatSpecialEvent = -1;
constexpr int kChatText = -2;
// The picture and film category of a broken pact.
constexpr int kBrokenPactArt = 20;
constexpr int kBrokenPactCategory = 20;

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

bool IsComputerSeat(int p) { return IsSeatNumber(p) && IsComputerController(player[p].controller); }


// A seat's race name, empty while it has none.
const char* RaceNameOf(int p) {
  const int race = player[p].race;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}

// Whether this machine answers an offer addressed to buyer: the buyer's own machine for a human,
// the master for a computer seat.
bool AnswersFor(int buyer) {
  if (IsComputerSeat(buyer)) return IsGameMaster();
  return buyer == localHumanPlayer;
}

// Asks for buyer's answer to seller's offer, and tells every machine: the buyer is busy while
// it decides, the seller learns the answer, then the buyer is free again. A buyer already
// negotiating makes the seller busy at once.
template <typename Ask>
void Negotiate(int seller, int buyer, Ask ask) {
  if (negStatus[buyer] != NO_NEG) {
    SendSetNegStatus(seller, BUSY_NEG);
    return;
  }
  SendSetNegStatus(buyer, PROPOSE_NEG);
  const int answer = ask();
  SendSetNegStatus(seller, answer > 0 ? ACCEPT_NEG : REJECT_NEG);
  SendSetNegStatus(buyer, NO_NEG);
}

// An offer that is not put to the buyer (it could not be sent, or the master refused it) gets
// no answer, so the refusal itself ends a proposer's wait for one. The proposer sets its seat
// back to NO_NEG on every machine when it is done.
void EndUnansweredOffer(int seller) {
  if (negStatus[seller] == PROPOSE_NEG) negStatus[seller] = REJECT_NEG;
}

// 1 when the master accepted the offer for asking.
int OfferOutcome(int seller, int accepted) {
  if (accepted != 0) return 1;
  EndUnansweredOffer(seller);
  return 0;
}

// Whether a received chat goes into this machine's ring: not the line of this machine's human
// (its ring has it already), nor a computer's on the master, where the computer players queued
// it. A local seat that a computer plays is a computer's like any other.
bool LogsChatFrom(int from) {
  if (IsLocalHuman(from)) return false;
  return !(IsGameMaster() && IsComputerSeat(from));
}

}  // namespace

int NetSessionStandIn(_capsule*) { return 0; }

// --- surrender and the hand-over messages ---------------------------------------------------------

void SendSurrender(int who) {
  const Command command{CMD_SURRENDER, who};
  if (!CommandRunsHere(command)) {
    // The sender pauses a second so that the capsule leaves before the local game is torn down.
    IssueCommand(command);
    plat::SleepMs(kSurrenderPauseMs);
  }
  _Surrender(who);
}

int SendNewMasterFinished() { return IssueCommand({CMD_NEW_MASTER_FINISHED, localHumanPlayer}); }

int SendNewMasterReady() { return IssueCommand({CMD_NEW_MASTER_READY, localHumanPlayer}); }

int SendAnswerNewMaster() { return IssueCommand({CMD_ANSWER_NEW_MASTER, localHumanPlayer}); }

int NetError(_capsule* cap) {
  // Only the master can lose a session; it never tells itself.
  if (!NetworkGameStarted() || IsGameMaster()) return 0;
  const C_GENERIC g = ReadGeneric(*cap);
  char text[64];
  std::snprintf(text, sizeof text, "Session #%d disconnected.", g.dData1);
  UserMessage("Player Disconnected", text, MB_STYLE_OK_ONLY, nullptr, 0);
  SendSurrender(gameMaster);
  return 1;
}

int NetMasterFinished(_capsule*) {
  newMasterFinished = 1;
  return 1;
}

int NetNewMasterReady(_capsule*) {
  newMasterReady = 1;
  return 1;
}

int NetAnswerNewMaster(_capsule*) {
  if (IsGameMaster()) ++numLoggedPlayers;
  return 1;
}

int NetSurrender(_capsule* cap) {
  if (NetworkGameStarted()) _Surrender(ReadGeneric(*cap).dPlayerNum);
  return 1;
}

// --- chat ---------------------------------------------------------------------------------------

int SendStandardChat(int from, int sendTo, int type, int which) {
  if (!NetworkGameStarted()) return 0;
  return IssueCommand({CMD_STANDARD_CHAT, from, sendTo, type, which});
}

int SendCustomChat(int from, int toWhom, const char* message) {
  if (!NetworkGameStarted()) return 0;
  return BroadcastText(from, CMD_CUSTOM_CHAT, toWhom, message);
}

int SendAISpecialEvent(int pNum, int toWho, int whichEvent, int data1, int data2) {
  return IssueCommand({CMD_AI_SPECIAL_EVENT, pNum, {toWho, whichEvent}, data1, data2});
}

int NetStandardChat(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  if (LogsChatFrom(g.dPlayerNum)) {
    LogAIChat(g.dPlayerNum, g.dItem, g.dData1, g.dData2, 0, 0, 0);
  }
  return 1;
}

int NetCustomChat(_capsule* cap) {
  // The reader ends the text at the capsule's last byte, whatever the sender wrote.
  const C_TEXTDATA t = ReadTextData(*cap);
  if (LogsChatFrom(t.dPlayerNum)) {
    LogAIChat(t.dPlayerNum, t.dData, kChatText, reinterpret_cast<intptr_t>(t.text), 0, 0, 0);
  }
  return 1;
}

int NetAISpecialEvent(_capsule* cap) {
  // The computer players queued the event on the master, which plays them all.
  if (!NetworkGameStarted() || IsGameMaster()) return 1;
  const Command c = UnpackCommand(*cap);
  LogAIChat(c.owner, c.item.first, kChatSpecialEvent, c.item.second, c.d1.first, c.d2.first, 0);
  return 1;
}

// --- negotiation ----------------------------------------------------------------------------------

int SendSetNegStatus(int pNum, int saleState) {
  if (!IsSeatNumber(pNum)) return 0;
  negStatus[pNum] = static_cast<NEG_STATUS>(saleState);
  return IssueCommand({CMD_SET_NEG_STATUS, localHumanPlayer, pNum, saleState});
}

int NetSetNegStatus(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  // The issuing machine set it before it sent the capsule.
  if (g.dPlayerNum != localHumanPlayer) negStatus[g.dItem] = static_cast<NEG_STATUS>(g.dData1);
  return 1;
}

int SendOfferSale(tagTer* src, tagTer* dst, int type, int amount, int price) {
  if (src == nullptr || dst == nullptr) return 0;
  const int seller = src->owner;
  const int buyer = dst->owner;
  if (!IsSeatNumber(seller)) return 0;
  // Nobody holds the buyer's land, or the sale could not carry this offer: nothing is sent.
  if (!IsSeatNumber(buyer) || price < 0 || price > kMaxSalePrice || amount < 0 ||
      amount > kMaxSaleAmount) {
    EndUnansweredOffer(seller);
    return 0;
  }
  if (negStatus[buyer] != NO_NEG) {
    SendSetNegStatus(seller, BUSY_NEG);
    return 0;
  }
  return OfferOutcome(
      seller, IssueCommand({CMD_OFFER_SALE, seller, type, src->tNum, dst->tNum, amount, price}));
}

int NetOfferSale(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  tagTer* src = &territory[g.dData1];
  tagTer* dst = &territory[g.dData2];
  const int seller = src->owner;
  const int buyer = dst->owner;
  if (!AnswersFor(buyer)) return 1;
  const int type = g.dItem;
  const int amount = g.dData3;
  const int price = g.dData4;
  if (price > kMaxSalePrice) {
    // Only a forged offer carries such a price: the sale would go through at another one.
    SendSetNegStatus(seller, REJECT_NEG);
    return 1;
  }
  const bool computer = IsComputerSeat(buyer);
  Negotiate(seller, buyer, [&] {
    return computer ? SellToAI(src, dst, type, amount, price)
                    : SellToPlayer(src, dst, type, amount, price);
  });
  return 1;
}

int SendOfferPact(int srcPlayer, int dstPlayer, int type) {
  if (!IsSeatNumber(srcPlayer)) return 0;
  if (!IsSeatNumber(dstPlayer)) {
    EndUnansweredOffer(srcPlayer);
    return 0;
  }
  if (negStatus[dstPlayer] != NO_NEG) {
    SendSetNegStatus(srcPlayer, BUSY_NEG);
    return 0;
  }
  return OfferOutcome(srcPlayer,
                      IssueCommand({CMD_OFFER_PACT, srcPlayer, type, srcPlayer, dstPlayer}));
}

int NetOfferPact(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  const int type = g.dItem;
  const int seller = g.dData1;
  const int buyer = g.dData2;
  if (!AnswersFor(buyer)) return 1;
  const bool computer = IsComputerSeat(buyer);
  Negotiate(seller, buyer, [&] {
    return computer ? AskAIForPact(seller, buyer, type)
                    : RunPactOfferDialog(type, player[seller].race);
  });
  return 1;
}

// --- pacts ------------------------------------------------------------------------------------------

int SendMakePact(int player1, int player2, int pType) {
  return IssueCommand({CMD_MAKE_PACT, localHumanPlayer, pType, player1, player2});
}

int SendBreakPact(int player1, int player2, int pType) {
  return IssueCommand({CMD_BREAK_PACT, localHumanPlayer, pType, player1, player2});
}

int SendBackstab(int player1, int player2, int pType) {
  return IssueCommand({CMD_BACKSTAB, localHumanPlayer, pType, player1, player2});
}

int NetMakePact(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  if (MakePact(g.dData1, g.dData2, g.dItem) == 0) {
    return NetCommandError("Error in NetMakePact.", cap);
  }
  return 1;
}

int NetBreakPact(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  const int breaker = g.dData1;
  const int victim = g.dData2;
  const int pType = g.dItem;
  if (BreakPact(breaker, victim, pType) == 0) {
    return NetCommandError("Error in NetBreakPact.", cap);
  }
  if (IsComputerSeat(victim) && IsGameMaster()) {
    RespondToBrokenPact(victim, breaker, pType, 0);
  } else if (victim == localHumanPlayer) {
    char text[160];
    std::snprintf(text, sizeof text, "The %s have broken their %s pact with you",
                  RaceNameOf(breaker), PactName(pType));
    UserMessage("Pact Broken", text, MB_STYLE_OK_ONLY, nullptr, kBrokenPactArt);
    RunHeadScreenDialog(PickVideo(player[breaker].race, kBrokenPactCategory, -1), nullptr);
  }
  return 1;
}

int NetBackstab(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  if (Backstab(g.dData1, g.dData2, g.dItem) == 0) {
    return NetCommandError("Error in NetBreakPact.", cap);
  }
  return 1;
}

// --- the black market -----------------------------------------------------------------------------

int SendBlackResource(PLAYER* p, int type, int amount, int destTerr) {
  if (p == nullptr || amount < kMinDealAmount || amount > kMaxDealAmount) return 0;
  const Command command{CMD_BLACK_RESOURCE, p->pNum, type, amount, destTerr};
  return RunOrIssue(command, [&] { return _SkirBlackResource(p, type, amount, destTerr); });
}

int SendBlackUnit(PLAYER* p, int which, int destTerr) {
  if (p == nullptr) return 0;
  // The master writes the mercenary's identifier into D2.
  const Command command{CMD_BLACK_UNIT, p->pNum, which, destTerr};
  return RunOrIssue(command, [&] { return _SkirBlackUnit(p, which, destTerr, 0); });
}

int SendBlackTech(PLAYER* p, int type) {
  if (p == nullptr) return 0;
  const Command command{CMD_BLACK_TECH, p->pNum, type};
  return RunOrIssue(command, [&] { return _SkirBlackTech(p, type); });
}

int SendBlackInfo(PLAYER* p, int terr) {
  if (p == nullptr) return 0;
  const Command command{CMD_BLACK_INFO, p->pNum, terr};
  return RunOrIssue(command, [&] { return _SkirBlackInfo(p, terr); });
}

int NetBlackResource(_capsule* cap) {
  const Command c = UnpackCommand(*cap);
  return _SkirBlackResource(&player[c.owner], c.item.first, c.d1.first, c.d2.first);
}

int NetBlackUnit(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  // The master wrote the mercenary's identifier into D2; every machine creates it with that one.
  if (_SkirBlackUnit(&player[g.dPlayerNum], g.dItem, g.dData1, g.dData2) == 0) return 0;
  KeepCounterUpTo(g.dData2);
  return 1;
}

int NetBlackTech(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  return _SkirBlackTech(&player[g.dPlayerNum], g.dItem);
}

int NetBlackInfo(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  return _SkirBlackInfo(&player[g.dPlayerNum], g.dItem);
}

// --- game set-up ------------------------------------------------------------------------------------

int SendSelectHome(int pNum, int tNum) {
  const Command command{CMD_SELECT_HOME, pNum, tNum};
  return RunOrIssue(command, [&] { ExecuteSelectHome(pNum, tNum); });
}

int SendSelectRace(int pNum, int race) {
  const Command command{CMD_SELECT_RACE, pNum, race, IsSeatNumber(pNum) ? chSkillLevel[pNum] : 0};
  if (CommandRunsHere(command)) {
    ExecuteSelectRace(pNum, race);
    return 1;
  }
  if (!IsSeatNumber(pNum)) return 0;
  return IssueCommand(command);
}

int SendMyName(int who, const char* name) {
  if (!NetworkGameStarted()) return 0;
  return BroadcastText(who, CMD_MY_NAME, 0, name);
}

int NetSelectHome(_capsule* cap) { return RunForSeatAndItem(cap, ExecuteSelectHome); }

int NetSelectRace(_capsule* cap) {
  const C_GENERIC g = ReadGeneric(*cap);
  // The skill level travels with the race and changes only where the race may: while that seat
  // is choosing its race.
  if (RaceChoiceOpen(g.dPlayerNum, g.dItem)) chSkillLevel[g.dPlayerNum] = static_cast<int8_t>(g.dData1);
  ExecuteSelectRace(g.dPlayerNum, g.dItem);
  return 1;
}

int NetMyName(_capsule* cap) {
  const C_TEXTDATA t = ReadTextData(*cap);
  char* name = player[t.dPlayerNum].szPlayerName;
  const std::size_t length = strnlen(t.text, PLAYER_NAME_SIZE - 1);
  std::memcpy(name, t.text, length);
  std::memset(name + length, 0, PLAYER_NAME_SIZE - length);
  return 1;
}
