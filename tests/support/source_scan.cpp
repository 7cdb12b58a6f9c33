/*
 * Examines C++ source as text, with simple character rules instead of a parser. SplitCode does the
 * groundwork by taking out comments and emptying literals, so that
 * NamespaceScopeMutableDefinitions can follow braces and semicolons without being misled by quoted
 * ones. That function keeps a stack of open scopes and hands each statement that ends at namespace
 * scope to DefinesMutableVariable. SourceIncludes reads the raw lines instead, since SplitCode
 * would blank the quoted names it is after.
 */
#include "support/source_scan.h"

#include <cctype>
#include <sstream>
#include <string_view>

std::vector<std::string> SourceFilesUnder(const std::filesystem::path& root,
                                          const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    // recursive_directory_iterator throws on a folder that does not exist, so this test is what
    // lets a missing one be skipped.
    if (!std::filesystem::is_directory(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::filesystem::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
      files.push_back(std::filesystem::relative(p, root).generic_string());
    }
  }
  return files;
}

std::vector<SourceInclude> SourceIncludes(std::istream& in) {
  std::vector<SourceInclude> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    // Used before the '#', after it and after the word include, so "  #  include <x>" is read like
    // the plain form.
    const auto skipBlanks = [&rest] {
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) {
        rest.remove_prefix(1);
      }
    };
    skipBlanks();
    if (rest.empty() || rest.front() != '#') continue;
    rest.remove_prefix(1);
    skipBlanks();
    if (!rest.starts_with("include")) continue;
    rest.remove_prefix(7);
    skipBlanks();
    if (rest.empty() || (rest.front() != '"' && rest.front() != '<')) continue;
    const bool quoted = rest.front() == '"';
    // The search starts at 1 to step over the opening delimiter. For "a/b.h" in quotes the closing
    // one is at 6, and the 5 characters between are the name.
    const size_t end = rest.find(quoted ? '"' : '>', 1);
    if (end == std::string_view::npos) continue;
    found.push_back({quoted, std::string(rest.substr(1, end - 1))});
  }
  return found;
}

std::vector<SourceInclude> SourceIncludes(const std::string& text) {
  std::istringstream in(text);
  return SourceIncludes(in);
}

// The cast is needed because isalnum is undefined for negative values, which a plain char may hold
// for bytes above 127.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Walks the text once, and the order of the branches matters: comments are tried first, a quote
// after a digit is taken as a separator before it can open a character literal, and raw strings
// come before ordinary ones because their contents have no escapes.
CodeAndLiterals SplitCode(const std::string& text) {
  CodeAndLiterals out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      out.code += ' ';
    } else if (text[i] == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))) {
      out.code += text[i++];  // a digit separator
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !IsNameChar(text[i - 1]))) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      // The closing mark repeats the delimiter: R"x(a)x" is ended by )x" and yields the literal a.
      // Without a closing mark the literal runs to the end of the text.
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open);
      const size_t stop = end == std::string::npos ? text.size() : end;
      out.literals.push_back(text.substr(open + 1, stop - open - 1));
      out.code += "\"\"";
      i = end == std::string::npos ? text.size() : end + close.size();
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      std::string literal;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        // A backslash is copied along with the character after it, so an escaped quote does not
        // end the literal. Escapes are stored as written, not decoded.
        if (text[i] == '\\' && i + 1 < text.size()) literal += text[i++];
        literal += text[i];
      }
      ++i;
      // The empty pair of quotes marks where a literal stood while hiding any brace or semicolon
      // in it. Character literals are emptied too but not added to the list.
      out.code += std::string(1, quote) + std::string(1, quote);
      if (quote == '"') out.literals.push_back(literal);
    } else {
      out.code += text[i++];
    }
  }
  return out;
}

namespace {

// Turns each run of white space into one blank and trims both ends, so that the checks below can
// rely on first and last characters and on single blanks between words.
std::string Squeeze(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool StartsWithWord(const std::string& s, std::string_view word) {
  return s.starts_with(word) && (s.size() == word.size() || !IsNameChar(s[word.size()]));
}

bool HasWord(const std::string& s, std::string_view word) {
  // Goes on past a hit inside a longer name: in "constexpr int* const p" the first "const" is
  // rejected and the later one found.
  for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
    const bool before = at == 0 || !IsNameChar(s[at - 1]);
    const bool after = at + word.size() >= s.size() || !IsNameChar(s[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

// Leading attributes ("[[maybe_unused]] ") off a statement.
std::string WithoutAttributes(std::string s) {
  while (s.starts_with("[[")) {
    const size_t end = s.find("]]");
    if (end == std::string::npos) break;
    // Squeezing again drops the blank after "]]", so a second attribute group is seen by the loop
    // test.
    s = Squeeze(s.substr(end + 2));
  }
  return s;
}

// The head of a statement at namespace scope that ended in ';' defines a mutable variable.
bool DefinesMutableVariable(const std::string& statement) {
  const std::string s = WithoutAttributes(statement);
  if (s.empty()) return false;
  for (const char* word : {"using", "typedef", "template", "static_assert", "friend", "namespace",
                           "struct", "class", "union", "enum", "extern"}) {
    if (StartsWithWord(s, word)) return false;
  }
  // Only the part before '=' is judged, so the call in "int n = f(3)" does not make it look like a
  // function.
  const std::string head = s.substr(0, s.find('='));
  if (HasWord(head, "constexpr") || HasWord(head, "consteval")) return false;
  // const before the name makes a constant, unless it only qualifies what a pointer points to.
  if (HasWord(head, "const")) {
    const size_t star = head.rfind('*');
    const size_t lastConst = head.rfind("const");
    // "const char* p" has its last const before the star and stays mutable; "char* const p" has it
    // after and is a constant.
    if (star == std::string::npos || lastConst > star) return false;
  }
  // A function: a parameter list before any initialiser, unless it is a pointer to one.
  if (head.find('(') != std::string::npos && head.find("(*") == std::string::npos) return false;
  // A bare word ("public:" leftovers and the like) defines nothing.
  return head.find(' ') != std::string::npos;
}

// Whether the text before a '{' at namespace scope opens a namespace (or a linkage block).
bool OpensNamespace(const std::string& head) {
  // SplitCode has already emptied the quotes, so a linkage block arrives as extern "" and the test
  // stops at the opening quote.
  return StartsWithWord(head, "namespace") || StartsWithWord(head, "inline namespace") ||
         head.starts_with("extern \"");
}

// Whether the text before a '{' at namespace scope is a variable's braced initialiser rather
// than a body: an '=' before it, or a name (not a parameter list, not a class head) just before.
bool OpensInitialiser(const std::string& head) {
  if (head.find('=') != std::string::npos) return true;
  if (head.empty() || head.back() == ')') return false;
  for (const char* word : {"struct", "class", "union", "enum"}) {
    if (HasWord(head, word)) return false;
  }
  if (head.find('(') != std::string::npos) return false;  // a function with a trailing word
  // Accepts "int n", "int a[2]" and other heads that end in a name, ']' or '>', as in int n{3}.
  return IsNameChar(head.back()) || head.back() == ']' || head.back() == '>';
}

}  // namespace

std::vector<std::string> NamespaceScopeMutableDefinitions(const std::string& text) {
  // Comments and literals out, and preprocessor lines (macros may hold unbalanced text).
  std::string code;
  {
    std::istringstream lines(SplitCode(text).code);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t first = line.find_first_not_of(" \t");
      code += (first != std::string::npos && line[first] == '#') ? "" : line;
      code += '\n';
    }
  }
  std::vector<std::string> found;
  std::vector<bool> scopes;  // true for a namespace
  // An empty stack is the global scope and counts as namespace scope; a single function or class
  // anywhere in the stack rules it out.
  const auto atNamespaceScope = [&scopes] {
    for (const bool ns : scopes) {
      if (!ns) return false;
    }
    return true;
  };
  std::string statement;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') {
      const std::string head = Squeeze(statement);
      if (atNamespaceScope() && !OpensNamespace(head) && OpensInitialiser(head)) {
        // Skip the initialiser; the statement goes on to its ';'.
        int depth = 1;
        // Stops on the matching brace, which the outer loop then steps past. Nested braces only
        // change the depth and never reach the scope stack.
        while (depth > 0 && ++i < code.size()) {
          if (code[i] == '{') ++depth;
          if (code[i] == '}') --depth;
        }
        statement += "{}";
        continue;
      }
      scopes.push_back(atNamespaceScope() && OpensNamespace(head));
      statement.clear();
    } else if (c == '}') {
      if (!scopes.empty()) scopes.pop_back();
      // Text after a closing brace starts afresh, so the ';' after a class body ends an empty
      // statement, which defines nothing.
      statement.clear();
    } else if (c == ';') {
      if (atNamespaceScope()) {
        const std::string s = Squeeze(statement);
        // "int n = 3" is reported as "int n " and int n{3} as "int n{}", since the cut is made at
        // '=' alone.
        if (DefinesMutableVariable(s)) found.push_back(s.substr(0, s.find('=')));
      }
      statement.clear();
    } else {
      statement += c;
    }
  }
  return found;
}
