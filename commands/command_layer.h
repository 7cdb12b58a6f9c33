// The command layer: every change of the world that must happen alike on every machine goes
// through a Send function. Without a network game it runs the engine's executor at once on this
// machine (or builds a capsule and dispatches it here at once); on the master the capsule is
// dispatched here and reflected to every other machine; on a slave it goes to the master, which
// runs it, answers and reflects it, and the slave runs it when the reflection arrives.
//
// This header holds the machinery: building and delivering capsules, the two dispatchers, the
// answers and the waits. The Send and Net functions of the commands live in turn_commands.h,
// world_commands.h and player_commands.h, which this header brings in.
#pragma once
#include <cstdint>
#include <type_traits>

#include "commands/capsule.h"
#include "commands/command_table.h"
#include "engine/game/global_ids.h"
#include "commands/net_intake.h"
#include "commands/transport.h"

struct tagTer;
struct tagBuilding;
struct tagArmy;

// --- module state ---------------------------------------------------------------------------------

// The answer to the last command: 0 none, 1 refused, 2 accepted.
inline constexpr int CMD_ACK_NONE = 0;
inline constexpr int CMD_ACK_REFUSED = 1;
inline constexpr int CMD_ACK_ACCEPTED = 2;
extern int cmdAckState;
// The last acknowledgement or refusal received.
extern _capsule lastAckCap;
// The last capsule a dispatcher handled, whatever its code.
extern _capsule lastCmdCap;
// Set while a received capsule is dispatched.
extern int inDispatchMessage;

// Negotiation state of each seat for sale and pact offers.
enum NEG_STATUS : int32_t {
  NO_NEG = 0,
  BUSY_NEG = 1,
  PROPOSE_NEG = 2,
  ACCEPT_NEG = 3,
  REJECT_NEG = 4,
};
extern NEG_STATUS negStatus[7];
// The transport's peer of each remote human seat (kNoPeer: none), filled when a machine joins.
extern NetPeer playerRefs[7];

// Clears the module state (answers, last capsules, flags, negotiation, peers).
void ResetCommandLayer();

// A network game has started (commands go through the master).
bool NetworkGameStarted();
// This machine is the master (also true in a game without network).
bool IsGameMaster();

// --- building and sending ------------------------------------------------------------------------

// Builds a generic capsule (issuing seat, code, item, four data words cut to 16 bits) and
// delivers it: dispatched at once here without a network game and on the master, sent to the
// master from a slave. The local dispatch's result (1 run and accepted, 0 not) or, on a slave,
// whether the capsule was sent.
int Broadcast(int owner, int order, int item, int data1, int data2, int data3, int data4);
// As Broadcast, in a network game only, sent to one peer and never dispatched here.
int BroadcastDirect(NetPeer peer, int owner, int order, int item, int data1, int data2, int data3,
                    int data4);
// As Broadcast with the text view: at most 59 characters of text, always NUL-terminated.
int BroadcastText(int from, int capType, int data, const char* text);
// The 64 bytes at data in the all-data view, from this seat; in a network game only.
int BroadcastBlock(const uint8_t* data, int packetType, int dest);
int BroadcastBlockDirect(NetPeer peer, const uint8_t* data, int packetType, int dest);
// As Broadcast in a network game, without the branch for a game without network.
int SpecialBroadcast(int owner, int order, int item, int data1, int data2, int data3, int data4);
// Hands the capsule's 90 bytes to the transport for dest (kNoPeer: the master from a slave, every
// other machine from the master); 1 when it was accepted, 0 when not. name labels diagnostics.
int SendCapsule(const char* name, const _capsule* cap, NetPeer dest);
// Sends are complete when they return; nothing is queued.
void EmptySendQueue();

// --- listening -----------------------------------------------------------------------------------

// Told of every command this machine issues through a Send function, before it runs here or goes
// out: the capsule as built here (a command that runs its executor at once without a network game
// is told as the generic capsule it would have been). Null, as the program starts: nobody
// listens. Tests install one to see what a seat ordered.
using CommandListener = void (*)(const _capsule& cap);
extern CommandListener commandListener;
// Told of every answer this machine records for a command built here (answer CMD_ACK_ACCEPTED or
// CMD_ACK_REFUSED), with the command's capsule. Null, as the program starts: nobody listens.
using CommandAnswerListener = void (*)(const _capsule& cap, int answer);
extern CommandAnswerListener commandAnswerListener;
// Tells the listener of a generic command, packed as its row says.
void NoteCommand(const Command& command);

// --- issuing a command ---------------------------------------------------------------------------
//
// The one path of a Send function's generic command: RunOrIssue(command, executor). Without a
// network game CommandRunsHere tells the listener (as the capsule it would have been) and says
// so; the executor then runs at once with no capsule. A command that has no executor to run here
// calls IssueCommand alone.

// True, after telling the listener, when no network game has started; false in one.
bool CommandRunsHere(const Command& command);
// Packs the command as its row says and broadcasts it (the listener is told there), then waits
// as the row says: for the sender's own reflection in a started network game (1 when the master
// accepted it and it ran here), for the master's answer (1 accepted, 0 refused, in any game), or
// not at all (the broadcast's result). Without a network game a reflection wait is over at once:
// the result is the local dispatch's.
int IssueCommand(const Command& command);
// Without a network game, runs here() at once (after telling the listener) and gives its result
// (1 when it returns nothing); in a network game issues the command and gives IssueCommand's.
template <typename RunHere>
int RunOrIssue(const Command& command, RunHere here) {
  if (!CommandRunsHere(command)) return IssueCommand(command);
  if constexpr (std::is_void_v<std::invoke_result_t<RunHere>>) {
    here();
    return 1;
  } else {
    return here();
  }
}

// Moves on with every command this machine runs or passes on, wherever it came from (a Send
// function's executor run at once: as it starts; either dispatcher: as it starts and once it has
// run), so that a reader may keep what it worked out from the records between commands for as
// long as the count stands; a command run at once whose executor changes only the territories it
// names counts in those territories instead (NoteTerritoryWork). Never moves back.
uint64_t CommandRevision();

// --- receiving and dispatching ---------------------------------------------------------------------

// A slave in a started game uses the slave dispatcher, every other machine the master's.
//
// The master takes a received capsule only from the peer in playerRefs of the seat it names (the
// join request from any peer, the game start on a joining machine from the session's master),
// never a master-only code from a slave; a slave takes only the master's capsules. Then the
// command's fields are checked (ValidateCommand) before anything runs: an invalid command runs
// nothing, is refused where its kind has an answer and is never reflected.
int DispatchNetMessage(_capsule* cap);
// Runs a command as the master; isLocal when the capsule was built on this machine.
int MasterDispatchNetMessage(_capsule* cap, int isLocal);
// Runs a capsule that the master sent or reflected.
int SlaveDispatchNetMessage(_capsule* cap);

// --- answers and waits --------------------------------------------------------------------------

// Accept (66) or refuse (67) a command: to its sender when it came from another machine in a
// started game, else recorded in cmdAckState, with the answer kept in lastAckCap as if it had
// been received. The answer's D1 carries resultWord.
void SendCmdAck(_capsule* cap, int resultWord = 0);
void SendCmdNak(_capsule* cap, int resultWord = 0);
int NetCmdAck(_capsule* cap);
int NetCmdNak(_capsule* cap);
// One round of a wait: one window message with the wait flags set, then one capsule.
void PumpWaitRound();
// The answer (1 refused, 2 accepted) to command cmd; waits for it on a slave in a started game.
// A slave keeps the answers it receives per answered code, so a wait entered from a command
// dispatched inside another wait leaves the outer wait's answer alone; the answer taken is
// copied to lastAckCap. A wait whose network game or game ends meanwhile gives up with a refusal.
int WaitCmdAck(int cmd);
// 1 when command cmd was accepted and, on a slave, one more capsule of code cmd from seat who
// has been run since the wait began (another seat's, or another code's, does not count).
int WaitCmdReflect(int cmd, int who);
// The capsule of command cmd from seat who that the last reflection wait saw run (on a slave the
// last one of that code and seat the slave dispatcher ran; on the master, or without a started
// game, lastCmdCap): where a Send function reads the identifier the master wrote, even when
// other waits ran inside its own.
_capsule ReflectedCapsule(int cmd, int who);
// The Net function of a command whose executor takes the issuing seat and the item word and
// cannot fail: runs it and succeeds.
int RunForSeatAndItem(_capsule* cap, void (*executor)(int seat, int item));
// Hands text and the capsule's first words to the debug sink; returns 0 (the command failed).
int NetCommandError(const char* text, const _capsule* cap);

// --- synchronised variants for the per-turn rules ------------------------------------------------

// Creates a unit identically on every machine; the unit or null.
tagArmy* SyncCreateUnit(tagTer* t, int owner, int type);
// Creates a finished building on a site the rule chooses, identically on every machine.
tagBuilding* SyncCreateBuilding(tagTer* t, int type);
// Disbands a unit identically on every machine; 1 when it was done here.
int SyncDisbandUnit(tagArmy* army);

#include "commands/player_commands.h"
#include "commands/turn_commands.h"
#include "commands/world_commands.h"
