// The sprite animation scripts: assembling assets/sprites/scripts.txt into one pool of 16-bit
// words, and checking each script against the rows that run it.
//
// Source text ('#' starts a comment; words are separated by blanks):
//   script NAME [varN=LO..HI]...   starts a script rows may name; the ranges say what the game
//                                  puts in those variables before the script runs (the maneuver,
//                                  the facing); a variable not named may hold anything
//   NAME:                          a label (other statements may follow on the same line)
//   N                              a frame number 0..32767: show it and yield
//   nop | kill
//   jump L | loop V L | set V VALUE | random V LO HI | delay N | delayvar V
//   switch V L1 L2 ...             the table takes the rest of the line (1 to 127 labels)
//   turndown V LOW WRAP L | turnup V WRAP HIGH L
//
// Words: a frame word has bit 15 clear; an instruction has bit 15 set and its opcode in the low
// 8 bits (a switch keeps its table length in bits 8-14); operands follow as 16-bit words and
// positions as two words (low word first), word indices into the pool.
//
// The assembler refuses: an unknown word, a variable index outside 0..3 (delayvar: above 3),
// a value outside 16 bits, a random whose high is below its low, a label defined twice or never,
// a position at or past the pool's end, and a cycle of instructions that never yields (which
// would hang the driver). The per-row check refuses a frame at or past the row's frame count
// and a switch whose variable may hold a value outside its table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sprite_scripts {

enum Opcode : int {
  kNop = 0,
  kJump = 1,
  kSwitch = 2,
  kLoop = 3,
  kTurnDown = 4,
  kTurnUp = 5,
  kSet = 6,
  kRandom = 7,
  kKill = 8,
  kDelay = 9,
  kDelayVar = 10,
};

inline constexpr int kNumVars = 4;
inline constexpr int kMaxSwitchTable = 127;

// What the game may hold in a variable when a script starts.
struct Range {
  int lo = -32768;
  int hi = 32767;
};

struct Entry {
  int32_t position = 0;
  Range vars[kNumVars];
};

struct Pool {
  std::vector<int16_t> words;
  std::map<std::string, int32_t> labels;  // every label, scripts included
  std::map<std::string, Entry> scripts;   // the scripts rows may name
};

// Assembles source (named `sourceName` in messages); false with "NAME:LINE: why" in *error.
bool Assemble(const std::string& source, const std::string& sourceName, Pool* pool, std::string* error);

// Checks script `name` for a row of `frames` frames: every frame it may show is below frames,
// every switch index it may take lies in the switch's table. False with the reason in *error.
bool CheckForRow(const Pool& pool, const std::string& name, int frames, std::string* error);

// The instruction word of an opcode (a switch with its table length).
constexpr int16_t InstructionWord(int opcode, int switchLength = 0) {
  return static_cast<int16_t>(static_cast<uint16_t>(0x8000u | (static_cast<unsigned>(switchLength) << 8) |
                                                    static_cast<unsigned>(opcode)));
}

}  // namespace sprite_scripts
