// Reading the game's own C++ sources as text, for the tests that hold the tree to its rules (the
// layers, the state resets): the includes of a file, its code without comments and literals, and
// the mutable variables it defines at namespace scope.
#pragma once
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

// Every .h and .cpp file under the folders of root, as a path relative to root ('/' between
// folders), in the order the folders are given; a missing folder adds nothing.
std::vector<std::string> SourceFilesUnder(const std::filesystem::path& root,
                                          const std::vector<std::string>& folders);

struct SourceInclude {
  bool quoted;       // "..." rather than <...>
  std::string name;  // what stands between the delimiters
};

std::vector<SourceInclude> SourceIncludes(std::istream& in);
std::vector<SourceInclude> SourceIncludes(const std::string& text);

// The code of a text: comments removed, the
// contents of string and character literals blanked (a raw string included), and the literals'
// contents on their own.
struct CodeAndLiterals {
  std::string code;
  std::vector<std::string> literals;
};
CodeAndLiterals SplitCode(const std::string& text);

bool IsNameChar(char c);

// The mutable variables a text defines at namespace scope (inside namespaces, anonymous ones
// included, but outside functions, classes and initialisers, static data of a class defined out
// of it included): each definition's text up to its initialiser. Constants (const, constexpr),
// declarations (extern, using, typedefs) and functions are left out; so are the rare forms
// "int n(5);" and "alignas(8) int n;", which read as functions.
std::vector<std::string> NamespaceScopeMutableDefinitions(const std::string& text);
