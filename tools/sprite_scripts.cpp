/*
 * Assembles the text form of sprite scripts into one pool of 16-bit words and checks the result by
 * static analysis. Assemble reads the source line by line, emits words, patches label positions
 * once every label is known, then calls CheckStructure, which walks the code reachable from the
 * scripts. CheckForRow is a separate, later step: it follows one script with ranges instead of
 * exact values, to see that each frame it may show fits a row of a given size. Both checks read
 * instructions through Decode, so the layout Assemble emits and the one Decode expects must change
 * together. CheckForRow uses decoded variable numbers as array indexes unchecked, so it needs a
 * pool that Assemble accepted.
 */
#include "tools/sprite_scripts.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <set>
#include <sstream>

namespace sprite_scripts {
namespace {

constexpr int kMinValue = -32768;
constexpr int kMaxValue = 32767;

// Accepts a string only if all of it is one number: "12x" fails because parsing stops before the
// end, and a value too large for int fails through ec. A leading plus is skipped by hand because
// from_chars does not take one.
bool ParseInt(const std::string& s, int* v) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, e, *v);
  return ec == std::errc() && end == e;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  // With no '#' in the line, find gives npos and substr keeps the whole line.
  std::istringstream in(line.substr(0, line.find('#')));
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

bool ValidName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  // A leading digit is refused because Assemble reads a word that starts with a digit as a frame
  // number.
  return !(s[0] >= '0' && s[0] <= '9');
}

// One decoded instruction.
struct Instr {
  int op = -1;       // -1: a frame word
  int frame = 0;     // for a frame word
  int length = 1;    // words taken
  int var = 0;
  int a = 0, b = 0;  // values (set: a; random: a..b; turn down: low a, wrap b; turn up: wrap a, high b; delay: a)
  std::vector<int32_t> targets;  // jump, loop, turns: one; switch: the table
};

// Decodes the instruction at p; false when it runs past the pool's end.
bool Decode(const std::vector<int16_t>& w, int32_t p, Instr* in) {
  const int32_t n = static_cast<int32_t>(w.size());
  if (p < 0 || p >= n) return false;
  const uint16_t word = static_cast<uint16_t>(w[static_cast<size_t>(p)]);
  *in = Instr{};
  // The top bit tells the two kinds of word apart: clear means a frame number from 0 to 32767, set
  // means an instruction with its opcode in the low byte.
  if ((word & 0x8000u) == 0) {
    in->frame = word;
    return true;
  }
  in->op = word & 0xff;
  auto val = [&](int32_t at) { return static_cast<int>(w[static_cast<size_t>(at)]); };
  // Joins two words into a position, low half first. The casts to uint16_t matter: a low half
  // above 32767 is stored as a negative int16_t, and its sign bits would otherwise overwrite the
  // high half. Position 70000 is held as 4464 and 1, and 4464 + 65536 gives it back.
  auto pos = [&](int32_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(w[static_cast<size_t>(at)])) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(w[static_cast<size_t>(at) + 1])) << 16));
  };
  // Has to pass before val or pos touches an operand, since neither checks its index.
  auto need = [&](int words) { return p + words <= n; };
  switch (in->op) {
    case kJump:
      in->length = 3;
      if (!need(3)) return false;
      in->targets.push_back(pos(p + 1));
      return true;
    case kSwitch: {
      // The table size sits in the seven bits between the opcode and the top bit, so it is at most
      // 127. Three labels give a length of 2 + 2 * 3 = 8 words: the instruction, the variable and
      // two words per position.
      const int len = (word >> 8) & 0x7f;
      in->length = 2 + 2 * len;
      if (!need(in->length)) return false;
      in->var = val(p + 1);
      for (int i = 0; i < len; ++i) in->targets.push_back(pos(p + 2 + 2 * i));
      return true;
    }
    case kLoop:
      in->length = 4;
      if (!need(4)) return false;
      in->var = val(p + 1);
      in->targets.push_back(pos(p + 2));
      return true;
    case kTurnDown:
    case kTurnUp:
      in->length = 6;
      if (!need(6)) return false;
      in->var = val(p + 1);
      in->a = val(p + 2);
      in->b = val(p + 3);
      in->targets.push_back(pos(p + 4));
      return true;
    case kSet:
      in->length = 3;
      if (!need(3)) return false;
      in->var = val(p + 1);
      in->a = val(p + 2);
      return true;
    case kRandom:
      in->length = 4;
      if (!need(4)) return false;
      in->var = val(p + 1);
      in->a = val(p + 2);
      in->b = val(p + 3);
      return true;
    case kDelay:
    case kDelayVar:
      in->length = 2;
      if (!need(2)) return false;
      in->var = val(p + 1);
      in->a = in->var;
      return true;
    default:  // kill, nop and the unused opcodes take no operands
      return true;
  }
}

// "label+offset" for messages.
std::string Where(const Pool& pool, int32_t p) {
  std::string best;
  int32_t bestAt = -1;
  for (const auto& [name, at] : pool.labels)
    if (at <= p && at > bestAt) {
      best = name;
      bestAt = at;
    }
  if (bestAt < 0) return "word " + std::to_string(p);
  return p == bestAt ? best : best + "+" + std::to_string(p - bestAt);
}

// Successors of an instruction that follow without a yield.
std::vector<int32_t> SilentSuccessors(const Instr& in, int32_t p) {
  const int32_t next = p + in.length;
  switch (in.op) {
    case -1:
    case kDelay:
    case kKill:
      return {};
    case kJump:
    case kSwitch:
      return in.targets;
    case kLoop:
      return {in.targets[0], next};
    case kTurnDown:
    case kTurnUp:
      // Only the arrival path is silent. The jump back to the target comes after a new frame has
      // been shown, so it is left out here but listed in AllSuccessors.
      return {next};
    case kDelayVar:
      return in.var >= 1 ? std::vector<int32_t>{} : std::vector<int32_t>{next};
    default:
      return {next};
  }
}

// Every successor (yielding or not).
std::vector<int32_t> AllSuccessors(const Instr& in, int32_t p) {
  const int32_t next = p + in.length;
  switch (in.op) {
    case kKill:
      return {};
    case kJump:
    case kSwitch:
      return in.targets;
    case kLoop:
    case kTurnDown:
    case kTurnUp:
      return {in.targets[0], next};
    default:
      return {next};
  }
}

// Walks every instruction reachable from the scripts: each decodes within the pool, every
// position lies inside it, and no cycle runs without a yield.
bool CheckStructure(const Pool& pool, std::string* error) {
  const int32_t n = static_cast<int32_t>(pool.words.size());
  std::map<int32_t, Instr> seen;
  std::deque<int32_t> work;
  for (const auto& [name, e] : pool.scripts) work.push_back(e.position);
  while (!work.empty()) {
    const int32_t p = work.front();
    work.pop_front();
    // Loops in a script lead back to positions already decoded; skipping them is what lets the
    // walk end.
    if (seen.count(p)) continue;
    Instr in;
    if (p < 0 || p >= n) {
      *error = "a position outside the pool (" + std::to_string(p) + ")";
      return false;
    }
    if (!Decode(pool.words, p, &in)) {
      *error = Where(pool, p) + ": an instruction runs past the end of the pool";
      return false;
    }
    seen[p] = in;
    // Fall-through counts as a successor, so a script whose last instruction is, say, a set is
    // caught here: its next position equals n.
    for (int32_t s : AllSuccessors(in, p)) {
      if (s < 0 || s >= n) {
        *error = Where(pool, p) + ": goes to a position outside the pool (" + std::to_string(s) +
                 "); a script must end with a jump or a kill";
        return false;
      }
      work.push_back(s);
    }
  }
  // A cycle of silent edges: depth-first search with colours.
  std::map<int32_t, int> colour;  // 0 new, 1 on the path, 2 done
  for (const auto& [start, unused] : seen) {
    if (colour[start] != 0) continue;
    std::vector<std::pair<int32_t, size_t>> stack{{start, 0}};
    colour[start] = 1;
    while (!stack.empty()) {
      // These references point into the stack's storage, so they are fetched afresh on each turn
      // and must not be used after a push or pop. That is why the colour is set before pop_back.
      auto& [p, i] = stack.back();
      const std::vector<int32_t> succ = SilentSuccessors(seen.at(p), p);
      if (i >= succ.size()) {
        colour[p] = 2;
        stack.pop_back();
        continue;
      }
      // Advances the index saved in the stack entry, so the search resumes with the following
      // successor when it returns to p.
      const int32_t s = succ[i++];
      // A successor still on the current path closes a cycle. Variable values are not considered,
      // so a loop instruction that targets itself is rejected even though its counter would run
      // out.
      if (colour[s] == 1) {
        *error = Where(pool, s) + ": a cycle that never shows a frame or waits (through " + Where(pool, p) + ")";
        return false;
      }
      if (colour[s] == 0) {
        colour[s] = 1;
        stack.push_back({s, 0});
      }
    }
  }
  return true;
}

// What may hold just before the instruction at one position: a range for each variable and one for
// the frame on show. CheckForRow keeps one per position, and the equality test tells it when a
// join has added nothing new.
struct State {
  Range vars[kNumVars];
  Range frame;
  bool operator==(const State& o) const {
    for (int i = 0; i < kNumVars; ++i)
      if (vars[i].lo != o.vars[i].lo || vars[i].hi != o.vars[i].hi) return false;
    return frame.lo == o.frame.lo && frame.hi == o.frame.hi;
  }
};

// The smallest single range covering both. Gaps get filled: 1..2 and 7..9 become 1..9, so the
// analysis may assume more values than can occur, but not fewer.
Range Hull(Range a, Range b) { return Range{std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

// Joins s into old; past a few visits a bound that keeps moving jumps to its limit.
Range Widen(Range old, Range joined, bool widen) {
  // A bound that did not move stays as it is. With old 0..3 and joined 0..4, widening gives
  // 0..32767.
  if (!widen) return joined;
  return Range{joined.lo < old.lo ? kMinValue : old.lo, joined.hi > old.hi ? kMaxValue : old.hi};
}

}  // namespace

// Labels may be used before they are defined, since positions are filled in only after the last
// line. On failure the pool is left partly built, so its content is meaningful only when this
// returns true.
bool Assemble(const std::string& source, const std::string& sourceName, Pool* pool, std::string* error) {
  *pool = Pool{};
  struct Fixup {
    size_t at;
    std::string label;
    size_t line;
  };
  std::vector<Fixup> fixups;
  std::istringstream in(source);
  std::string line;
  size_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    *error = sourceName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  auto emit = [&](int v) { pool->words.push_back(static_cast<int16_t>(v)); };
  // Reserves the two words of a position and records where they are. The line number is kept too,
  // so an undefined label can be reported at the line that used it.
  auto emitPos = [&](const std::string& label) {
    fixups.push_back(Fixup{pool->words.size(), label, lineNo});
    emit(0);
    emit(0);
  };
  auto defineLabel = [&](const std::string& name) {
    if (!ValidName(name)) return fail("a bad label name '" + name + "'");
    if (pool->labels.count(name)) return fail("label " + name + " defined twice");
    pool->labels[name] = static_cast<int32_t>(pool->words.size());
    return true;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const std::vector<std::string> t = Tokens(line);
    if (t.empty()) continue;
    if (t[0] == "script") {
      if (t.size() < 2) return fail("script needs a name");
      // A script name is also an ordinary label, so jumps can target it, it shares one namespace
      // with the other labels, and Where can name it in messages.
      if (!defineLabel(t[1])) return false;
      Entry e;
      e.position = pool->labels[t[1]];
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& r = t[i];
        const size_t eq = r.find('='), dots = r.find("..");
        int v = -1, lo = 0, hi = 0;
        // For "var1=0..3" eq is 4 and dots is 6, so the three pieces are "1", "0" and "3". Dots
        // placed before the equals sign end up in the variable number and make ParseInt fail.
        if (r.size() < 5 || r.compare(0, 3, "var") != 0 || eq == std::string::npos || dots == std::string::npos ||
            !ParseInt(r.substr(3, eq - 3), &v) || !ParseInt(r.substr(eq + 1, dots - eq - 1), &lo) ||
            !ParseInt(r.substr(dots + 2), &hi))
          return fail("a range reads varN=LO..HI, not '" + r + "'");
        if (v < 0 || v >= kNumVars) return fail("variable " + std::to_string(v) + " is outside 0..3");
        if (lo > hi || lo < kMinValue || hi > kMaxValue) return fail("a bad range '" + r + "'");
        e.vars[v] = Range{lo, hi};
      }
      pool->scripts[t[1]] = e;
      continue;
    }
    // Several instructions may share a line, so each branch must advance i past its own operands.
    // An instruction cannot continue on the next line.
    for (size_t i = 0; i < t.size();) {
      const std::string& w = t[i];
      // Must be checked before number or t[i + k] is used, as those index the tokens directly.
      auto operands = [&](size_t count) { return i + count < t.size(); };
      auto number = [&](size_t k, int lo, int hi, const char* what, int* out) {
        int v = 0;
        if (!ParseInt(t[i + k], &v)) return fail(std::string("a number for the ") + what + ", not '" + t[i + k] + "'");
        if (v < lo || v > hi)
          return fail(std::string("the ") + what + " " + std::to_string(v) + " is outside " + std::to_string(lo) +
                      ".." + std::to_string(hi));
        *out = v;
        return true;
      };
      int v = 0, a = 0, b = 0;
      if (w.back() == ':') {
        if (!defineLabel(w.substr(0, w.size() - 1))) return false;
        ++i;
      } else if (w[0] >= '0' && w[0] <= '9') {
        // The upper limit keeps the top bit clear; a larger value would decode as an instruction.
        if (!number(0, 0, kMaxValue, "frame", &v)) return false;
        emit(v);
        ++i;
      } else if (w == "nop" || w == "kill") {
        emit(InstructionWord(w == "nop" ? kNop : kKill));
        ++i;
      } else if (w == "jump") {
        if (!operands(1)) return fail("jump needs a label");
        emit(InstructionWord(kJump));
        emitPos(t[i + 1]);
        i += 2;
      } else if (w == "switch") {
        if (!operands(2)) return fail("switch needs a variable and at least one label");
        if (!number(1, 0, kNumVars - 1, "variable index", &v)) return false;
        // A switch takes every remaining word on its line as a label, so nothing else can follow
        // it there.
        const size_t len = t.size() - i - 2;
        if (len > kMaxSwitchTable) return fail("a switch table of more than 127 labels");
        emit(InstructionWord(kSwitch, static_cast<int>(len)));
        emit(v);
        for (size_t k = i + 2; k < t.size(); ++k) emitPos(t[k]);
        i = t.size();
      } else if (w == "loop") {
        if (!operands(2)) return fail("loop needs a variable and a label");
        if (!number(1, 0, kNumVars - 1, "variable index", &v)) return false;
        emit(InstructionWord(kLoop));
        emit(v);
        emitPos(t[i + 2]);
        i += 3;
      } else if (w == "turndown" || w == "turnup") {
        if (!operands(4)) return fail(w + " needs a variable, two frames and a label");
        if (!number(1, 0, kNumVars - 1, "variable index", &v) || !number(2, 0, kMaxValue, "frame", &a) ||
            !number(3, 0, kMaxValue, "frame", &b))
          return false;
        // CheckForRow treats these two as the ends of the range in which the frame wraps, so they
        // must be in order. Equal frames are allowed.
        if (a > b) return fail(w + ": its lower frame is above its upper one");
        emit(InstructionWord(w == "turndown" ? kTurnDown : kTurnUp));
        emit(v);
        emit(a);
        emit(b);
        emitPos(t[i + 4]);
        i += 5;
      } else if (w == "set") {
        if (!operands(2)) return fail("set needs a variable and a value");
        if (!number(1, 0, kNumVars - 1, "variable index", &v) || !number(2, kMinValue, kMaxValue, "value", &a))
          return false;
        emit(InstructionWord(kSet));
        emit(v);
        emit(a);
        i += 3;
      } else if (w == "random") {
        if (!operands(3)) return fail("random needs a variable, a low and a high value");
        if (!number(1, 0, kNumVars - 1, "variable index", &v) || !number(2, kMinValue, kMaxValue, "value", &a) ||
            !number(3, kMinValue, kMaxValue, "value", &b))
          return false;
        if (b < a) return fail("random: the high value is below the low one");
        emit(InstructionWord(kRandom));
        emit(v);
        emit(a);
        emit(b);
        i += 4;
      } else if (w == "delay") {
        if (!operands(1)) return fail("delay needs a step count");
        if (!number(1, 0, kMaxValue, "step count", &v)) return false;
        emit(InstructionWord(kDelay));
        emit(v);
        i += 2;
      } else if (w == "delayvar") {
        if (!operands(1)) return fail("delayvar needs a variable");
        if (!number(1, kMinValue, kNumVars - 1, "variable index", &v)) return false;
        emit(InstructionWord(kDelayVar));
        emit(v);
        i += 2;
      } else {
        return fail("an unknown word '" + w + "'");
      }
    }
  }
  // Positions are held as int32_t, so the size must fit before the casts below.
  if (pool->words.size() > 0x7fffffffu) return fail("the pool is too large");
  for (const Fixup& f : fixups) {
    const auto it = pool->labels.find(f.label);
    if (it == pool->labels.end()) {
      *error = sourceName + ":" + std::to_string(f.line) + ": an undefined label '" + f.label + "'";
      return false;
    }
    const auto p = static_cast<uint32_t>(it->second);
    // Low half first, the order in which Decode puts a position together again.
    pool->words[f.at] = static_cast<int16_t>(p & 0xffffu);
    pool->words[f.at + 1] = static_cast<int16_t>(p >> 16);
  }
  // A label defined after the last emitted word has a position equal to the pool's size. This also
  // catches a script line with no instruction after it.
  for (const auto& [name, at] : pool->labels)
    if (at >= static_cast<int32_t>(pool->words.size())) {
      *error = sourceName + ": label " + name + " is at the end of the pool, with nothing after it";
      return false;
    }
  std::string why;
  if (!CheckStructure(*pool, &why)) {
    *error = sourceName + ": " + why;
    return false;
  }
  return true;
}

// Runs the script on ranges until nothing changes. Each position holds the join of all states that
// reach it, and a position is queued again whenever its state grows. The result errs towards
// refusal: a joined or widened range may include values that no real run would produce.
bool CheckForRow(const Pool& pool, const std::string& name, int frames, std::string* error) {
  const auto it = pool.scripts.find(name);
  if (it == pool.scripts.end()) {
    *error = "no script named " + name;
    return false;
  }
  State start;
  for (int i = 0; i < kNumVars; ++i) start.vars[i] = it->second.vars[i];
  // The script may start while any frame of the row is on show. With zero frames the range is
  // still 0..0, so it is never empty.
  start.frame = Range{0, std::max(0, frames - 1)};
  std::map<int32_t, State> states;
  std::map<int32_t, int> visits;
  std::deque<int32_t> work;
  auto flow = [&](int32_t to, const State& s) {
    auto found = states.find(to);
    if (found == states.end()) {
      states[to] = s;
      work.push_back(to);
      return;
    }
    State joined = found->second;
    // The first arrival is not counted, so widening begins with the seventeenth later one. Without
    // it, a counter that falls by one on each pass could take tens of thousands of rounds to
    // settle.
    const bool widen = ++visits[to] > 16;
    for (int i = 0; i < kNumVars; ++i) joined.vars[i] = Widen(found->second.vars[i], Hull(found->second.vars[i], s.vars[i]), widen);
    joined.frame = Widen(found->second.frame, Hull(found->second.frame, s.frame), widen);
    // Queuing only on a real change is what ends the work: once widening is on, a bound can move
    // only once more, to its limit.
    if (!(joined == found->second)) {
      found->second = joined;
      work.push_back(to);
    }
  };
  auto fail = [&](int32_t p, const std::string& why) {
    *error = "script " + name + " at " + Where(pool, p) + ": " + why;
    return false;
  };
  auto shows = [&](int32_t p, Range r) {
    if (r.lo < 0 || r.hi >= frames)
      return fail(p, "may show frame " + std::to_string(r.lo < 0 ? r.lo : r.hi) + " of a row of " +
                         std::to_string(frames) + " frames");
    return true;
  };
  flow(it->second.position, start);
  while (!work.empty()) {
    const int32_t p = work.front();
    work.pop_front();
    // A copy, because flow may update the entry for this same position when an instruction leads
    // back to itself.
    const State s = states.at(p);
    Instr in;
    if (!Decode(pool.words, p, &in)) return fail(p, "runs past the end of the pool");
    const int32_t next = p + in.length;
    State t = s;
    switch (in.op) {
      case -1:
        if (!shows(p, Range{in.frame, in.frame})) return false;
        t.frame = Range{in.frame, in.frame};
        flow(next, t);
        break;
      case kJump:
        flow(in.targets[0], t);
        break;
      case kSwitch: {
        const Range r = s.vars[in.var];
        const int len = static_cast<int>(in.targets.size());
        // Once this passes, each k below is a valid table index. An empty table is always refused,
        // since no range can fit it.
        if (r.lo < 0 || r.hi >= len)
          return fail(p, "switch on variable " + std::to_string(in.var) + " may take " +
                             std::to_string(r.lo < 0 ? r.lo : r.hi) + ", outside its table of " + std::to_string(len));
        for (int k = r.lo; k <= r.hi; ++k) {
          State u = s;
          // Each branch knows exactly which value led to it. Passing on the whole range would make
          // later checks refuse scripts that are fine.
          u.vars[in.var] = Range{k, k};
          flow(in.targets[static_cast<size_t>(k)], u);
        }
        break;
      }
      case kLoop: {
        const Range r = s.vars[in.var];
        // Zero does not take the jump, so it is trimmed from whichever end it sits on. A range
        // 0..3 becomes 1..3 and reaches the target as 0..2, while 0..0 becomes 1..-1, which is
        // empty, so no jump is followed. A zero inside the range, as in -1..2, is not cut out.
        const int lo = r.lo == 0 ? 1 : r.lo, hi = r.hi == 0 ? -1 : r.hi;
        if (lo <= hi) {
          t.vars[in.var] = Range{std::max(kMinValue, lo - 1), hi - 1};
          flow(in.targets[0], t);
        }
        // Falling through happens only at zero, so the variable is known to be exactly 0
        // afterwards.
        if (r.lo <= 0 && r.hi >= 0) {
          State u = s;
          u.vars[in.var] = Range{0, 0};
          flow(next, u);
        }
        break;
      }
      case kTurnDown:
      case kTurnUp: {
        const bool down = in.op == kTurnDown;
        const int low = in.a, high = in.b;  // turn down: low, wrap; turn up: wrap, high
        const Range target = s.vars[in.var];
        // The frame moves only within low..high once inside it, so a target outside would never be
        // met.
        if (target.lo < low || target.hi > high)
          return fail(p, "turns towards variable " + std::to_string(in.var) + ", which may lie outside frames " +
                             std::to_string(low) + ".." + std::to_string(high));
        if (!shows(p, Range{low, high})) return false;
        // Not there yet: the frame steps by one, wrapping at the end of the range.
        Range f = s.frame;
        // Starts as an empty range, lowest bound above highest, so that Hull with a real range
        // gives back just that range.
        Range shown{kMaxValue, kMinValue};
        const int edge = down ? low : high, wrap = down ? high : low;
        // A frame at the edge wraps and the others move by one. Turning down with low 2, high 5
        // and frames 2..5, the edge gives 5 and the remaining 3..5 give 2..4, so shown becomes
        // 2..5.
        if (f.lo <= edge && edge <= f.hi) shown = Range{wrap, wrap};
        int a = f.lo, b = f.hi;
        if (a == edge) ++a;
        if (b == edge) --b;
        if (a <= b) shown = Hull(shown, down ? Range{a - 1, b - 1} : Range{a + 1, b + 1});
        if (shown.lo <= shown.hi) {
          if (!shows(p, shown)) return false;
          t.frame = shown;
          flow(in.targets[0], t);
        }
        // The other outcome is that the frame already matches the variable, so from here on it has
        // the variable's range. It is followed as possible in every case, without comparing the
        // two ranges, and shows no new frame.
        State u = s;
        u.frame = target;
        flow(next, u);
        break;
      }
      case kSet:
        t.vars[in.var] = Range{in.a, in.a};
        flow(next, t);
        break;
      case kRandom:
        t.vars[in.var] = Range{in.a, in.b};
        flow(next, t);
        break;
      // Nothing flows on from a kill, so this path ends. The script passes once the queue is empty
      // with no failure found.
      case kKill:
        break;
      default:
        flow(next, t);
        break;
    }
  }
  return true;
}

}  // namespace sprite_scripts
