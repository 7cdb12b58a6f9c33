// The command catalogue as data: one constant row for every command code in use, read by the
// dispatchers, the Send functions, the tests and the fuzzer. A row tells which Net function runs
// the command, how the payload is packed (the Send functions pack through it and the Net
// functions read back through it), how the master answers, whether the capsule is reflected,
// what the sender waits for, who may send it, and which check its fields must pass before
// anything looks a record up or runs an executor. Adding a command is a name below, a row, and
// its Send and Net functions.
//
// The checks read only state that is the same on every machine (seats, territories, pools,
// `numPlayers`), never which seats are local or computer-played, so the master and every slave
// reach the same verdict on the same capsule.
#pragma once
#include <cstdint>

struct _capsule;
struct C_GENERIC;
struct tagBuilding;
struct tagArmy;

// --- command codes -----------------------------------------------------------------------------
//
// The name of every code in use; each has its row below (command_table.cpp), which says
// everything else about it.

inline constexpr int CMD_NET_ERROR = 2;
inline constexpr int CMD_NEW_MASTER_FINISHED = 3;
inline constexpr int CMD_PLAYER_ENTRY = 9;
inline constexpr int CMD_GAME_START = 12;
inline constexpr int CMD_SURRENDER = 13;
inline constexpr int CMD_STANDARD_CHAT = 14;
inline constexpr int CMD_CUSTOM_CHAT = 15;
inline constexpr int CMD_AI_SPECIAL_EVENT = 16;
inline constexpr int CMD_ARMY_STATS = 17;
inline constexpr int CMD_ARMY_NAME = 18;
inline constexpr int CMD_MOVE_UNIT = 19;
inline constexpr int CMD_DISBAND_UNIT = 20;
inline constexpr int CMD_START_CONSTRUCTION = 21;
inline constexpr int CMD_DEMOLISH_BUILDING = 22;
inline constexpr int CMD_QUEUE_UNIT = 23;
inline constexpr int CMD_UNQUEUE_UNIT = 24;
inline constexpr int CMD_BUILDING_TASKS = 25;
inline constexpr int CMD_BUILDING_FLAGS = 26;
inline constexpr int CMD_SET_PORT = 27;
inline constexpr int CMD_RESET_LABOR = 28;
inline constexpr int CMD_REASSIGN_LABOR = 30;
inline constexpr int CMD_REASSIGN_LABOR_BY_TASK = 31;
inline constexpr int CMD_MOVE_POPULATION = 32;
inline constexpr int CMD_AUTO_ASSIGN_LABOR = 33;
inline constexpr int CMD_SET_RESEARCH = 34;
inline constexpr int CMD_SET_TAX = 35;
inline constexpr int CMD_SET_LOCAL_TAX = 36;
inline constexpr int CMD_TRANSFER = 39;
inline constexpr int CMD_SET_NEG_STATUS = 40;
inline constexpr int CMD_OFFER_SALE = 41;
inline constexpr int CMD_SELL_MATERIALS = 42;
inline constexpr int CMD_BLACK_RESOURCE = 43;
inline constexpr int CMD_BLACK_UNIT = 44;
inline constexpr int CMD_BLACK_TECH = 45;
inline constexpr int CMD_BLACK_INFO = 46;
inline constexpr int CMD_SELECT_HOME = 48;
inline constexpr int CMD_SELECT_RACE = 49;
inline constexpr int CMD_TURN_DONE = 50;
inline constexpr int CMD_BARRIER_REACHED = 51;
inline constexpr int CMD_BARRIER_RELEASED = 52;
inline constexpr int CMD_NEW_MASTER_READY = 53;
inline constexpr int CMD_ANSWER_NEW_MASTER = 54;
inline constexpr int CMD_FORCE_END_TURN = 55;
inline constexpr int CMD_UN_END_TURN = 56;
inline constexpr int CMD_START_SAVE = 57;
inline constexpr int CMD_SAVE_BLOCK = 58;
inline constexpr int CMD_END_SAVE = 59;
inline constexpr int CMD_END_SAVE_BLOCK = 60;
inline constexpr int CMD_CLAIM_RACE = 61;
inline constexpr int CMD_OFFER_PACT = 62;
inline constexpr int CMD_MAKE_PACT = 63;
inline constexpr int CMD_BREAK_PACT = 64;
inline constexpr int CMD_BACKSTAB = 65;
inline constexpr int CMD_ACK = 66;
inline constexpr int CMD_NAK = 67;
inline constexpr int CMD_SYNC_GAME = 68;
inline constexpr int CMD_START_STATE = 69;
inline constexpr int CMD_STATE_PACKET = 70;
inline constexpr int CMD_END_STATE_BLOCK = 71;
inline constexpr int CMD_END_STATE = 72;
inline constexpr int CMD_CREATE_UNIT = 73;
inline constexpr int CMD_CREATE_BUILDING = 74;
inline constexpr int CMD_RESEED = 75;
inline constexpr int CMD_MY_NAME = 76;

// How the master answers a command.
enum class MasterKind : uint8_t {
  None,          // nothing runs on the master (a capsule it built itself is still passed on)
  Ack,           // run, then acknowledge whatever the executor returns
  AckIfNonZero,  // run; acknowledge a non-zero result, refuse 0
  AckFirst,      // acknowledge, then run (offers that open screens or ask a computer player)
  RunOnly,       // run; the Net function answers by itself or nothing answers (the capsule
                 // counts as accepted)
  ResultWord,    // run; refuse when the executor's word has a bit of 0xF001 set, else
                 // acknowledge; the answer carries the word in D1
};

// A result word with any of these bits set is a refusal; a capsule refused by its checks is
// answered with kRefusedResultWord.
inline constexpr int kResultRefusedBits = 0xF001;
inline constexpr int kRefusedResultWord = 0xFFFF;
// A sale's price travels in one byte of its word.
inline constexpr int kMaxSalePrice = 255;

// Whether the master runs the Net function of a capsule it dispatches.
enum class MasterRun : uint8_t {
  Always,
  WhenReceived,  // only a capsule from a slave; the master's own was run when it was sent
  Never,         // answered and reflected, but only the slaves run it
};

// When the master sends the capsule on to every other machine.
enum class Reflection : uint8_t {
  Never,
  WhenAccepted,     // after an acknowledgement
  Always,           // after an acknowledgement or a refusal alike
  PassOnWhenLocal,  // no master entry: only a capsule the master built itself is passed on
};

// What the sending function waits for before it returns.
enum class SenderWait : uint8_t { None, Reflect, Ack };

// The view of `capData` a code uses.
enum class PayloadView : uint8_t { None, Generic, Text, AllData, GameStart, StateCheck };

// Bits of CommandRow::words: the C_GENERIC words (or C_TEXTDATA parts) a code fills.
enum PayloadWord : uint8_t {
  WORD_P = 0x01,
  WORD_I = 0x02,
  WORD_D1 = 0x04,
  WORD_D2 = 0x08,
  WORD_D3 = 0x10,
  WORD_D4 = 0x20,
  WORD_TEXT = 0x40,  // C_TEXTDATA: P, dData and the text
};

// How one 16-bit payload word holds its value(s).
enum class WordPacking : uint8_t {
  Plain,        // one unsigned value
  Signed,       // one signed 16-bit value
  HiLo,         // x in the high byte, y in the low byte
  CountFlag14,  // a count in bits 0-13, a switch in bit 14
  ByteFlags,    // a count in the low byte (255: all), switches in bits 14 and 15
};

// Index of a word in CommandRow::packing.
enum WordIndex : uint8_t { WI_P = 0, WI_I, WI_D1, WI_D2, WI_D3, WI_D4, WORD_COUNT };

// Who sent the capsule being checked, as the dispatcher knows it.
struct CommandSender {
  // The seat of the slave that sent it to the master; -1 for a capsule this machine built or
  // one that came from the master.
  int slaveSeat = -1;
  // The capsule came from the master, so the fresh identifier of a creation is already in it
  // (a slave's dispatch). The master checks a creation before it writes the identifier.
  bool idsFromMaster = false;
};

// The Net function of a command: runs the capsule here; non-zero when it succeeded.
using NetHandler = int (*)(_capsule* cap);

// The check of a code's fields beyond the issuing seat, which ValidateCommand checks first for
// every code that names one. It may bring the capsule into its safe form before it answers (a
// text's terminating NUL, the building flags that a command may change); true when every field
// may reach the Net function.
using CommandValidator = bool (*)(_capsule& cap, const CommandSender& sender);

// One command code. A row names only what differs from the common case: a generic capsule,
// acknowledged and reflected by the master, that its sender does not wait for and that any seat
// may send for itself.
struct CommandRow {
  uint8_t code;
  const char* name;            // the Net function's name, for diagnostics
  NetHandler handler;          // the Net function the dispatchers run
  PayloadView view = PayloadView::Generic;
  uint8_t words = 0;           // PayloadWord bits
  WordPacking packing[WORD_COUNT] = {};  // unnamed words are Plain
  MasterKind master = MasterKind::Ack;
  Reflection reflection = Reflection::WhenAccepted;
  SenderWait wait = SenderWait::None;
  MasterRun masterRun = MasterRun::Always;
  bool masterOnly = false;  // only the master may issue it: refused when a slave sends it
  // The join request: its sender has no seat yet, so any peer may send it.
  bool fromAnyPeer = false;
  int8_t idWord = -1;  // the word the master fills with a fresh identifier before running
  CommandValidator validate = nullptr;
};

inline constexpr int kCommandCodeLimit = 77;  // codes 0..76
inline constexpr int kCatalogueSize = 64;

// The row of code; null for a code that is not in use (0, 1, 4-8, 10, 11, 29, 37, 38, 47, 77+).
const CommandRow* FindCommand(int code);
// Every row, in code order.
const CommandRow* CommandRows();

// The Net function of code; null for a code that is not in use.
NetHandler CommandHandler(int code);
// The identifier a creation's capsule carries in its row's identifier word; 0 for a code that
// creates nothing.
uint16_t CreatedId(const _capsule& cap);

// The values a Send function gives one payload word, before packing: a Plain or Signed word
// takes one value; HiLo takes {high byte, low byte}; CountFlag14 {count, switch}; ByteFlags
// {count, switch of bit 14, switch of bit 15}. A switch is on when it is not 0.
struct WordValues {
  int first = 0;
  int second = 0;
  int third = 0;
  // Not explicit: a plain word is written as its value.
  constexpr WordValues(int value = 0) : first(value) {}
  constexpr WordValues(int a, int b, int c = 0) : first(a), second(b), third(c) {}
};
// The 16 bits that carry values in a word packed as packing, and the values read back from them
// (a Signed word reads as -32768..32767, a switch as 0 or 1).
uint16_t PackWord(WordPacking packing, const WordValues& values);
WordValues UnpackWord(WordPacking packing, uint16_t word);

// A generic command as a Send function gives it: the code, the issuing seat and the values of
// the item and the four data words, packed as the code's row says (a code without a row packs
// every word plainly).
struct Command {
  int code;
  int owner;
  WordValues item{};
  WordValues d1{};
  WordValues d2{};
  WordValues d3{};
  WordValues d4{};
};
C_GENERIC PackCommand(const Command& command);
// The command a generic capsule carries, read back as its row packs it.
Command UnpackCommand(const _capsule& cap);

// Whether a received capsule may run here, by its sender alone. On the master (onMaster): only
// from the peer that plays the issuing seat (senderSeatMatches), and never a master-only code;
// what it built itself (fromMaster) always. The join request comes from a peer without a seat,
// so the master takes it from any peer (whether it still takes players is the session's
// business). On a slave: only what the master sent, whatever seat the capsule names. Unused
// codes are refused.
bool AcceptSender(int code, bool onMaster, bool fromMaster, bool senderSeatMatches);

// The issuing seat (0..numPlayers-1) of every code that names one, then the code's own field
// check; false for an unused code. A creation that the master has numbered (idsFromMaster)
// must carry an identifier that is not 0 and that no live record of its kind holds.
bool ValidateCommand(_capsule& cap, const CommandSender& sender);

// Buildings and units by identifier, live records only: a free record (type 0) or identifier 0
// never matches, so a capsule cannot name a record that does not exist. Null when none.
tagBuilding* FindLiveBuilding(int globalID);
tagArmy* FindLiveArmy(int globalID);
