/*
 * Keeps the finished flag of each seat, the barrier count and the random seeds in step across
 * machines. A Send function either changes the state directly or issues a capsule, and the
 * matching Net function applies that capsule where it arrives. The turn number travels with a
 * turn's end and with its withdrawal, so a late capsule cannot alter a later turn.
 */
#include "commands/turn_commands.h"

#include "commands/command_layer.h"
#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "presentation/presentation_services.h"


namespace {

// The low half comes first: lo 0x5678 and hi 0x1234 give 0x12345678. Shifting as unsigned keeps a
// high half of 0x8000 or more from overflowing a signed int.
int32_t JoinHalves(uint16_t lo, uint16_t hi) {
  return static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

void Reseed(uint32_t seed) {
  MySrand(seed);
  LocalSrand(seed);
}

void MarkFinished(int seat) {
  if (!player[seat].turnFinished) player[seat].turnFinished = 1;
  CheckLastPlayerClock();
  DrawWhosDone();
}

void FinishEverySeat() {
  for (PLAYER& seat : player) seat.turnFinished = 1;
}

// A seat in play that has not ended the turn yet: while one is left, an end may be taken back.
bool SomeSeatStillPlaying() {
  // The cap keeps the loop inside the player array whatever numPlayers holds.
  const int seats = numPlayers < NUM_SEATS ? numPlayers : NUM_SEATS;
  for (int p = 0; p < seats; ++p) {
    if (IsPlayedSeat(player[p].controller) && !player[p].turnFinished) return true;
  }
  return false;
}

}  // namespace

int NetWaitSync(_capsule* cap) {
  if (cap == nullptr) return 0;
  if (!IsGameMaster()) return 1;  // slaves ignore the reflected arrivals
  const C_GENERIC words = ReadGeneric(*cap);
  ++playersSynched;
  NoteBarrierArrival(JoinHalves(words.dData1, words.dData2));
  return 1;
}

int NetSyncDone(_capsule* cap) {
  if (cap == nullptr) return 0;
  // The count is set rather than raised, so a repeated release leaves a slave at the same value.
  if (!IsGameMaster()) playersSynched = 1;
  return 1;
}

int NetReseed(_capsule* cap) {
  if (cap == nullptr) return 0;
  const C_GENERIC words = ReadGeneric(*cap);
  const auto seed = static_cast<uint32_t>(JoinHalves(words.dData1, words.dData2));
  Reseed(seed);
  DebugMessageF("Reseeded with seed %lX", static_cast<unsigned long>(seed));
  return 1;
}

int NetTurnDone(_capsule* cap) {
  if (cap == nullptr) return 0;
  const C_GENERIC words = ReadGeneric(*cap);
  if (words.dItem != gameTurn) return 1;  // another turn's end changes nothing
  MarkFinished(words.dPlayerNum);
  return 1;
}

int NetUnEndTurn(_capsule* cap) {
  if (cap == nullptr) return 0;
  // The master decides; a slave may already have marked its own seat finished (before the master
  // ordered it), so it runs what the master accepted without deciding again.
  if (IsGameMaster() && !SomeSeatStillPlaying()) {
    return NetCommandError("Every seat has ended the turn in NetUnEndTurn", cap);
  }
  const C_GENERIC words = ReadGeneric(*cap);
  _UnEndTurn(words.dPlayerNum, words.dItem);
  return 1;
}

int NetForceEndTurn(_capsule* cap) {
  if (cap == nullptr) return 0;
  FinishEverySeat();
  return 1;
}

// A seat out of range, a seat still playing or another turn's number changes no flag, but the
// clock check and the redraw run all the same.
void _UnEndTurn(int pNum, int turnNum) {
  if (pNum >= 0 && pNum < NUM_SEATS && player[pNum].turnFinished && turnNum == gameTurn) {
    player[pNum].turnFinished = 0;
  }
  CheckLastPlayerClock();
  DrawWhosDone();
}

int SendUnEndTurn(int pNum) {
  const Command command{CMD_UN_END_TURN, pNum, gameTurn};
  return RunOrIssue(command, [&] { _UnEndTurn(pNum, gameTurn); });
}

void SendForceEndTurn() {
  const Command command{CMD_FORCE_END_TURN, localHumanPlayer};
  if (CommandRunsHere(command)) {
    FinishEverySeat();
    return;
  }
  if (!IsGameMaster()) return;  // the master alone ends everybody's turn
  IssueCommand(command);
}

void SendReseed(int32_t newSeed) {
  const auto seed = static_cast<uint32_t>(newSeed);
  // The seed is cut into two 16-bit words, low half first, which is the order NetReseed joins them
  // in.
  const Command command{CMD_RESEED, localHumanPlayer, 0, static_cast<int>(seed & 0xFFFF),
                        static_cast<int>(seed >> 16)};
  if (CommandRunsHere(command)) {
    Reseed(seed);
    return;
  }
  IssueCommand(command);
}

void SendTurnDone(int who) {
  if (who < 0 || who >= NUM_SEATS) return;
  // A finished seat sends nothing, so EndComputerTurns can run again in the same turn without
  // repeating its capsules.
  if (player[who].turnFinished) return;
  IssueCommand({CMD_TURN_DONE, who, gameTurn});
  // The flag is set whatever IssueCommand returned, so a slave can count its own seat as finished
  // before the master's order comes back.
  player[who].turnFinished = 1;
  CheckLastPlayerClock();
  DrawWhosDone();
}

void EndComputerTurns() {
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (IsComputerController(player[p].controller)) SendTurnDone(p);
  }
}
