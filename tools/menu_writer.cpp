/*
 * Turns a line-based menu description into two blocks of bytes: a template of 32-bit words and the
 * table of strings those words refer to by index. Each source line is split into tokens, and one
 * Compiler, kept for the whole source, appends that line's words and strings to a shared
 * CompiledMenu, so string indices run on from line to line. A fault in a line stops the work and
 * empties the result. The command compiles the source and builds both blocks before it writes
 * either file.
 */
#include "tools/menu_writer.h"

#include <charconv>
#include <cstring>
#include <map>

#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/string_table_writer.h"

namespace {

constexpr int32_t kHeader = 1000;

struct Token {
  enum Kind { kWord, kString, kQuotedId } kind = kWord;
  std::string text;
};

// Splits a line into words, double-quoted strings and single-quoted ids; '#' outside quotes
// starts a comment.
bool Tokenise(std::string_view line, std::vector<Token>* out, std::string* why) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // Counting '\r' as a blank lets sources with CRLF line ends through: the caller cuts lines at
    // '\n' alone.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested just at the start of a token, so a '#' inside a word stays in it: HB#1 is one word.
    if (c == '#') break;
    if (c == '"') {
      Token t{Token::kString, {}};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          const char e = line[i++];
          if (e == 'n') t.text.push_back('\n');
          else if (e == 'r') t.text.push_back('\r');
          else if (e == 't') t.text.push_back('\t');
          else if (e == '\\' || e == '"') t.text.push_back(e);
          else {
            *why = std::string("unknown escape \\") + e;
            return false;
          }
          continue;
        }
        t.text.push_back(d);
      }
      if (!closed) {
        *why = "a string without its closing quote";
        return false;
      }
      out->push_back(std::move(t));
      continue;
    }
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      // With the opening quote at i = 0, 'HB10' closes at end = 5, and 5 - 0 - 1 gives the four
      // characters.
      if (end == std::string_view::npos || end - i - 1 != 4) {
        *why = "a quoted id is four characters between single quotes";
        return false;
      }
      out->push_back(Token{Token::kQuotedId, std::string(line.substr(i + 1, 4))});
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    out->push_back(Token{Token::kWord, std::string(line.substr(i, end - i))});
    i = end;
  }
  return true;
}

// Takes decimal or 0x hexadecimal with an optional minus sign, and wants the whole text used up.
// *v is written only on success.
bool ParseInteger(const std::string& s, int32_t* v) {
  std::string_view t = s;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  int base = 10;
  // A size above 2 means something must follow the prefix: a bare 0x is parsed as decimal, stops
  // at the x and fails.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  uint64_t u = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), u, base);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // Two ranges share the 32 bits: down to -2147483648 with a sign, up to 4294967295 without one.
  // 0xFFFFFFFF therefore passes and becomes the same word as -1.
  if (negative ? u > 0x80000000ull : u > 0xFFFFFFFFull) return false;
  *v = negative ? static_cast<int32_t>(-static_cast<int64_t>(u)) : static_cast<int32_t>(static_cast<uint32_t>(u));
  return true;
}

const std::map<std::string, int32_t>& RecordTypes() {
  static const std::map<std::string, int32_t> m = {
      {"menu", kHeader}, {"button", 0}, {"checkbox", 1}, {"radio", 2}, {"picture", 3},
      {"popup", 4},      {"textbox", 5}, {"listbox", 6}, {"scrollbar", 9}};
  return m;
}

const std::map<std::string, int32_t>& HeaderCodes() {
  static const std::map<std::string, int32_t> m = {{"rect", 2},     {"info", 3},  {"frame", 10},  {"palette", 11},
                                                   {"defaultart", 12}, {"font", 18}, {"press", 39}, {"release", 40}};
  return m;
}

const std::map<std::string, int32_t>& ItemCodes() {
  static const std::map<std::string, int32_t> m = {
      {"rect", 2},          {"flags", 3},       {"subtype", 4},     {"key", 5},          {"id", 6},
      {"text", 7},          {"choice", 8},      {"style", 10},      {"palette", 11},     {"art", 12},
      {"part", 13},         {"delay", 14},      {"animate", 15},    {"user", 17},        {"font", 18},
      {"value", 19},        {"options", 20},    {"fore", 21},       {"back", 22},        {"entry", 23},
      {"entrywidth", 27},   {"entryheight", 28}, {"iconwidth", 29}, {"iconheight", 30},  {"low", 31},
      {"high", 32},         {"help", 33},       {"forecolors", 34}, {"backcolors", 35},  {"textcolors", 36},
      {"textbackcolors", 37}, {"mask", 38},     {"press", 39},      {"release", 40},     {"textrect", 42}};
  return m;
}

const std::map<std::string, int32_t>& EntryCodes() {
  static const std::map<std::string, int32_t> m = {{"text", 7}, {"icon", 12}, {"set", 13}, {"dir", 25},
                                                    {"frame", 26}, {"user", 17}, {"end", 24}};
  return m;
}

// Arguments of an item code; -1 for a colour list; -2 for a code refused here.
int32_t ArgumentCount(int32_t code) {
  switch (code) {
    case 2:
    case 42: return 4;
    case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 15:
    case 17: case 18: case 19: case 20: case 21: case 22: case 27: case 28: case 29: case 30: case 31:
    case 32: case 33: case 38: case 39: case 40:
      return 1;
    case 34: case 35: case 36: case 37: return -1;
    default: return -2;
  }
}

bool IsTextCode(int32_t code) { return code == 7 || code == 8 || code == 33; }
bool IsEntryArgumentCode(int32_t code) {
  return code == 7 || code == 12 || code == 13 || code == 25 || code == 26 || code == 17;
}

class Compiler {
 public:
  explicit Compiler(CompiledMenu* out) : out_(out) {}

  // Appends one record: its type, each code with its arguments, then -1. `button id 1` becomes 0,
  // 6, 1, -1. On failure the words already appended stay in *out_, and CompileMenuSource throws
  // them away.
  bool Line(const std::vector<Token>& tokens, std::string* why) {
    tokens_ = &tokens;
    at_ = 0;
    int32_t type = 0;
    if (!Code(RecordTypes(), &type, why, "record type")) return false;
    // Compares the value, not the spelling, so 0xFFFFFFFF is refused too.
    if (type == -1) return Fail(why, "-1 cannot be a record type: it ends the template");
    out_->words.push_back(type);
    const auto& names = type == kHeader ? HeaderCodes() : ItemCodes();
    while (at_ < tokens.size()) {
      int32_t code = 0;
      if (!Code(names, &code, why, "code")) return false;
      if (code == 1 || code == 9) return Fail(why, "code " + std::to_string(code) + " takes an address, which a resource cannot hold");
      // A list entry has codes of its own and an open length, so Entry() reads up to the end code
      // instead of a fixed count.
      if (code == 23) {
        out_->words.push_back(code);
        if (!Entry(why)) return false;
        continue;
      }
      const int32_t args = ArgumentCount(code);
      if (args == -2) return Fail(why, "code " + std::to_string(code) + " is not part of the format");
      out_->words.push_back(code);
      // The count goes into the template ahead of the colours: `forecolors 2 5 7` gives 34, 2, 5,
      // 7.
      if (args == -1) {
        int32_t n = 0;
        if (!Number(&n, why)) return false;
        if (n < 0 || n > 3) return Fail(why, "a colour list holds 0 to 3 colours");
        out_->words.push_back(n);
        for (int32_t k = 0; k < n; ++k)
          if (!Argument(false, why)) return false;
        continue;
      }
      for (int32_t k = 0; k < args; ++k)
        if (!Argument(IsTextCode(code), why)) return false;
    }
    out_->words.push_back(-1);
    return true;
  }

 private:
  bool Fail(std::string* why, const std::string& what) {
    *why = what;
    return false;
  }

  // A code by name or number.
  bool Code(const std::map<std::string, int32_t>& names, int32_t* code, std::string* why, const char* what) {
    if (at_ >= tokens_->size()) return Fail(why, std::string("a ") + what + " is missing");
    const Token& t = (*tokens_)[at_++];
    if (t.kind == Token::kWord) {
      const auto it = names.find(t.text);
      if (it != names.end()) {
        *code = it->second;
        return true;
      }
      if (ParseInteger(t.text, code)) return true;
    }
    return Fail(why, std::string("unknown ") + what + " " + t.text);
  }

  bool Number(int32_t* v, std::string* why) {
    if (at_ >= tokens_->size()) return Fail(why, "an argument is missing");
    const Token& t = (*tokens_)[at_++];
    // A bare word is tried as a number first: 1000 and 0x10 have four characters but stay numbers,
    // and it takes quotes to make '1000' an id. A four-character word that does not parse, such as
    // HB10, is an id without quotes.
    if (t.kind == Token::kQuotedId || (t.kind == Token::kWord && t.text.size() == 4 && !ParseInteger(t.text, v))) {
      *v = static_cast<int32_t>(FourCharCode(t.text));
      return true;
    }
    if (t.kind == Token::kWord && ParseInteger(t.text, v)) return true;
    return Fail(why, t.kind == Token::kString ? "a string where a number belongs" : "not a number: " + t.text);
  }

  // One argument word: a string goes into the table when text is allowed here.
  bool Argument(bool text, std::string* why) {
    if (at_ < tokens_->size() && (*tokens_)[at_].kind == Token::kString) {
      if (!text) return Fail(why, "a string where a number belongs");
      // The index is the table's size before the push: the first string gets 0, the next 1. Equal
      // strings are stored again, each under its own index.
      out_->words.push_back(static_cast<int32_t>(out_->strings.size()));
      out_->strings.push_back((*tokens_)[at_++].text);
      return true;
    }
    int32_t v = 0;
    if (!Number(&v, why)) return false;
    out_->words.push_back(v);
    return true;
  }

  // Reads the codes after 23 up to and including 24, which goes into the template as the entry's
  // end mark. `entry text "First" user 7 end`, holding the source's first string, gives 23, 7, 0,
  // 17, 7, 24.
  bool Entry(std::string* why) {
    for (;;) {
      if (at_ >= tokens_->size()) return Fail(why, "a list entry without its end");
      int32_t code = 0;
      if (!Code(EntryCodes(), &code, why, "list entry code")) return false;
      if (code == 1) return Fail(why, "list entry code 1 takes an address, which a resource cannot hold");
      out_->words.push_back(code);
      if (code == 24) return true;
      if (IsEntryArgumentCode(code) && !Argument(code == 7, why)) return false;
    }
  }

  CompiledMenu* out_;
  // Points at the caller's tokens and is good only while Line() runs. at_ is the next token to
  // read, and each token taken moves it on.
  const std::vector<Token>* tokens_ = nullptr;
  size_t at_ = 0;
};

}  // namespace

bool CompileMenuSource(std::string_view text, CompiledMenu* out, std::string* error) {
  *out = CompiledMenu{};
  Compiler compiler(out);
  size_t lineNumber = 0;
  // The <= lets an empty text, or the piece after a final '\n', pass as an empty line; substr at
  // the very end is allowed and yields nothing.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    std::vector<Token> tokens;
    std::string why;
    // Blank and comment lines give no tokens and so no record, but they still count in lineNumber.
    if (!Tokenise(line, &tokens, &why) || (!tokens.empty() && !compiler.Line(tokens, &why))) {
      *error = "line " + std::to_string(lineNumber) + ": " + why;
      *out = CompiledMenu{};
      return false;
    }
    if (end == text.size()) break;
  }
  // Follows the last record's own -1. A source without records gives this single word.
  out->words.push_back(-1);
  return true;
}

std::vector<uint8_t> MenuTemplateBytes(const CompiledMenu& menu) {
  std::vector<uint8_t> bytes;
  for (int32_t w : menu.words) PutU32(bytes, static_cast<uint32_t>(w));
  return bytes;
}

bool MenuStringTableBytes(const CompiledMenu& menu, std::vector<uint8_t>* out) {
  return BuildStringTable(menu.strings, 0, 0, out);
}

bool ReadMenuSource(const std::string& path, CompiledMenu* out, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *error = path + ": " + why;
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!CompileMenuSource(text, out, &why)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

int RunMenuCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 4) {
    *message = "usage: kasset menu SMNU-OUT STRT-OUT TEXTFILE\n";
    return 2;
  }
  CompiledMenu menu;
  std::string error;
  if (!ReadMenuSource(args[3], &menu, &error)) {
    *message = error + "\n";
    return 1;
  }
  std::vector<uint8_t> table;
  if (!MenuStringTableBytes(menu, &table)) {
    *message = args[3] + ": the strings make a table beyond 65535 bytes\n";
    return 1;
  }
  // Both blocks are complete by now, so a bad source leaves the two output files untouched. If the
  // first write fails the second is not tried; if the second fails, the first file has already
  // been written.
  if (!WriteBytesToFile(args[1], MenuTemplateBytes(menu)) || !WriteBytesToFile(args[2], table)) {
    *message = "cannot write " + args[1] + " or " + args[2] + "\n";
    return 1;
  }
  return 0;
}
