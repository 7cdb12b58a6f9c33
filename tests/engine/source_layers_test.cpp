// Rules the game's own sources keep, read from the source tree: includes point down the layers
// except through the contract headers, only the platform layer calls the operating system, the
// world map layer sits directly on the game state, no world module lies on an include cycle (so
// the world code can be built and tested without the rules above it), and no rule compares a
// terrain with a bare number.
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/source_scan.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folders of the game library's core, where the engine's modules and their users live.
const std::vector<std::string> kCoreFolders = {"engine", "ai", "commands", "presentation",
                                               "screens"};

// A module is a header and its source together, named by their path without the extension
// ("engine/world/map" for map.h and map.cpp): a cycle through a .cpp file is a cycle all the
// same, since the module cannot be built without the one it includes.
using Graph = std::map<std::string, std::set<std::string>>;

std::string ModuleOf(std::string path) {
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.resize(dot);
  return path;
}

using Include = SourceInclude;

std::vector<Include> IncludesOf(const fs::path& file) {
  std::ifstream in(file);
  return SourceIncludes(in);
}

bool IsSourceFile(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Every module under the folders of root, with the modules its files include by quoted name.
Graph ScanModules(const fs::path& root, const std::vector<std::string>& folders) {
  Graph graph;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      const std::string self = ModuleOf(fs::relative(entry.path(), root).generic_string());
      std::set<std::string>& edges = graph[self];
      for (const Include& inc : IncludesOf(entry.path())) {
        const std::string target = ModuleOf(inc.name);
        if (inc.quoted && target != self) edges.insert(target);
      }
    }
  }
  return graph;
}

// A shortest include path from module m back to itself, m first and last; empty when m lies on
// no cycle.
std::vector<std::string> CycleThrough(const Graph& graph, const std::string& m) {
  std::map<std::string, std::string> cameFrom;
  std::deque<std::string> queue;
  const auto visit = [&](const std::string& from, const std::string& to) {
    if (cameFrom.count(to) != 0) return;
    cameFrom[to] = from;
    queue.push_back(to);
  };
  const auto start = graph.find(m);
  if (start == graph.end()) return {};
  for (const std::string& next : start->second) visit(m, next);
  while (!queue.empty() && cameFrom.count(m) == 0) {
    const std::string here = queue.front();
    queue.pop_front();
    const auto edges = graph.find(here);
    if (edges == graph.end()) continue;
    for (const std::string& next : edges->second) visit(here, next);
  }
  if (cameFrom.count(m) == 0) return {};
  std::vector<std::string> path = {m};
  for (std::string at = cameFrom[m]; at != m; at = cameFrom[at]) path.insert(path.begin(), at);
  path.insert(path.begin(), m);
  return path;
}

std::string Join(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& step : path) text += (text.empty() ? "" : " -> ") + step;
  return text;
}

const fs::path kSourceDir = KESTRANE_SOURCE_DIR;

TEST(SourceLayers, TheCycleSearchFollowsHeadersAndSourcesTogether) {
  // a.cpp includes b.h and b.cpp includes a.h: no header includes another, yet neither module
  // builds without the other. c only uses a, and d includes itself through its own header.
  TempFolder tree;
  ASSERT_FALSE(tree.path().empty());
  fs::create_directories(tree / "engine/world");
  WriteWholeFile(tree / "engine/world/a.h", "#pragma once\n#include <cstdint>\n");
  WriteWholeFile(tree / "engine/world/a.cpp",
                 "#include \"engine/world/a.h\"\n  #  include \"engine/world/b.h\"\n");
  WriteWholeFile(tree / "engine/world/b.h", "#pragma once\n");
  WriteWholeFile(tree / "engine/world/b.cpp", "#include \"engine/world/a.h\"\n");
  WriteWholeFile(tree / "engine/world/c.cpp", "#include \"engine/world/a.h\"\n");
  WriteWholeFile(tree / "engine/world/d.cpp", "#include \"engine/world/d.h\"\n");

  const Graph graph = ScanModules(tree.path(), {"engine"});
  EXPECT_EQ(Join(CycleThrough(graph, "engine/world/a")),
            "engine/world/a -> engine/world/b -> engine/world/a");
  EXPECT_EQ(Join(CycleThrough(graph, "engine/world/b")),
            "engine/world/b -> engine/world/a -> engine/world/b");
  EXPECT_TRUE(CycleThrough(graph, "engine/world/c").empty());
  EXPECT_TRUE(CycleThrough(graph, "engine/world/d").empty());
}

// --- layers ------------------------------------------------------------------------------------

// The game's folders, lowest layer first. tools, tests, bench and fuzz stand above them all.
// The network library sits on the platform alone.
const std::vector<std::string> kLayers = {"platform", "orlix",        "gamelib", "engine",
                                          "commands", "ai",           "presentation", "screens"};
const std::vector<std::string> kTopFolders = {"tools", "tests", "bench", "fuzz"};

// The contract headers: what a layer offers the layers below it. From the engine up (one library,
// whose subsystems call each other), a lower layer may include these and no other header of a
// higher layer; the platform layer and the game library include nothing above themselves.
const std::set<std::string> kContractHeaders = {
    "commands/command_layer.h",     "commands/network_services.h", "ai/ai_services.h",
    "presentation/presentation_services.h", "screens/event_log.h",  "screens/message_box.h",
    "screens/screens_services.h",
    "presentation/game_library.h",
};

// The rank of a path's top folder: its layer's index, one above the layers for the top folders,
// -1 for anything else (standard and system headers, test-local names).
int LayerRank(const std::string& path) {
  const std::string top = path.substr(0, path.find('/'));
  if (path.find('/') == std::string::npos) return -1;
  for (size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == top) return static_cast<int>(i);
  }
  for (const std::string& f : kTopFolders) {
    if (f == top) return static_cast<int>(kLayers.size());
  }
  return -1;
}

// Includes in text, a file at path (relative to the source root), that point up the layers
// outside the contracts: "path: name" for each.
std::vector<std::string> UpwardIncludes(const std::string& path, const std::string& text) {
  const int engine = LayerRank("engine/");
  const int self = LayerRank(path);
  std::vector<std::string> found;
  if (self < 0) return found;
  for (const Include& inc : SourceIncludes(text)) {
    if (!inc.quoted) continue;
    const int target = LayerRank(inc.name);
    if (target <= self) continue;
    if (self >= engine && kContractHeaders.count(inc.name) != 0) continue;
    found.push_back(path + ": " + inc.name);
  }
  return found;
}

// --- operating-system calls --------------------------------------------------------------------

// The system's own headers (the C and C++ standard libraries' are not among them).
bool IsSystemHeader(const std::string& name) {
  static const std::set<std::string> kHeaders = {
      "unistd.h", "fcntl.h",  "dirent.h", "dlfcn.h",   "poll.h",     "termios.h", "pwd.h",
      "grp.h",    "netdb.h",  "sched.h",  "spawn.h",   "semaphore.h", "syslog.h", "pthread.h",
      "glob.h",   "libgen.h", "utime.h",  "windows.h", "io.h",
  };
  for (const char* folder : {"sys/", "linux/", "asm/", "netinet/", "arpa/", "net/"}) {
    if (name.starts_with(folder)) return true;
  }
  return kHeaders.count(name) != 0;
}

// Functions of the system, found as calls by their bare or globally qualified name (a member or
// a name in another namespace, such as file.open or std::fopen, does not count). read and write
// are left to the header check: the game names its own functions and callbacks so.
const std::set<std::string> kSystemCalls = {
    "open",      "openat",   "creat",    "close",     "pread",
    "pwrite",    "lseek",    "fstat",    "stat",      "lstat",    "fcntl",    "ioctl",
    "fdopen",    "mmap",     "munmap",   "mprotect",  "sysconf",  "sysinfo",  "getrlimit",
    "setrlimit", "uname",    "fork",     "execv",     "execvp",   "execve",   "waitpid",
    "kill",      "getpid",   "pipe",     "dup",       "dup2",     "unlink",   "rmdir",
    "mkdir",     "opendir",  "readdir",  "closedir",  "dlopen",   "dlsym",    "socket",
    "connect",   "bind",     "listen",   "accept",    "select",   "poll",     "usleep",
    "nanosleep", "clock_gettime", "gettimeofday", "popen", "system", "isatty", "getuid",
};

// The operating-system calls of a source text: system headers included, system functions called
// and paths into the system's own file trees.
std::vector<std::string> OperatingSystemCalls(const std::string& text) {
  std::vector<std::string> found;
  for (const Include& inc : SourceIncludes(text)) {
    if (!inc.quoted && IsSystemHeader(inc.name)) found.push_back("<" + inc.name + ">");
  }
  const CodeAndLiterals split = SplitCode(text);
  const std::string& code = split.code;
  for (size_t i = 0; i < code.size();) {
    if (!IsNameChar(code[i]) || (i > 0 && IsNameChar(code[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < code.size() && IsNameChar(code[end])) ++end;
    const std::string name = code.substr(i, end - i);
    size_t next = end;
    while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
    // What stands before the name: nothing, "::" alone (the global namespace), or a qualifier.
    size_t before = i;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
    bool qualified = false;
    if (before > 0 && (code[before - 1] == '.' ||
                       (before > 1 && code.compare(before - 2, 2, "->") == 0))) {
      qualified = true;
    } else if (before > 1 && code.compare(before - 2, 2, "::") == 0) {
      size_t q = before - 2;
      while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1]))) --q;
      qualified = q > 0 && (IsNameChar(code[q - 1]) || code[q - 1] == '>');
    }
    if (!qualified && next < code.size() && code[next] == '(' && kSystemCalls.count(name) != 0) {
      found.push_back(name + "()");
    }
    i = end;
  }
  for (const std::string& literal : split.literals) {
    for (const char* tree : {"/proc/", "/sys/", "/dev/"}) {
      if (literal.starts_with(tree)) found.push_back("\"" + literal + "\"");
    }
  }
  return found;
}

TEST(SourceLayers, TheLayerCheckFindsUpwardIncludesOutsideTheContracts) {
  const struct {
    const char* path;
    const char* text;
    size_t found;
  } samples[] = {
      // A rule reaching into the computer players' own header, and through their contract.
      {"engine/world/x.cpp", "#include \"ai/continents.h\"\n", 1},
      {"engine/world/x.cpp", "#include \"ai/ai_services.h\"\n", 0},
      // Downward and sideways includes, standard headers and the top folders are free.
      {"engine/world/x.cpp", "#include \"engine/state/globals.h\"\n#include <vector>\n", 0},
      {"ai/x.cpp", "#include \"commands/capsule.h\"\n#include \"gamelib/core/crc32.h\"\n", 0},
      {"tests/x.cpp", "#include \"screens/anything.h\"\n", 0},
      // The command layer may not name a computer-player header beside the contract.
      {"commands/x.cpp", "  #  include \"ai/trade.h\"\n#include \"ai/ai_services.h\"\n", 1},
      // Below the engine even the contracts are out of reach, and so are the tests.
      {"gamelib/core/x.cpp", "#include \"screens/message_box.h\"\n", 1},
      {"platform/x.h", "#include \"gamelib/core/crc32.h\"\n#include \"tests/y.h\"\n", 2},
      {"screens/x.cpp", "#include \"tools/headless_game.h\"\n", 1},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(UpwardIncludes(s.path, s.text).size(), s.found) << s.path << ": " << s.text;
  }
}

TEST(SourceLayers, TheSystemCallCheckFindsCallsNotNames) {
  const struct {
    const char* text;
    size_t found;
  } samples[] = {
      {"int fd = open(path, O_RDONLY);", 1},
      {"if (::close (fd) != 0) return;", 1},
      {"#include <unistd.h>\n#include <sys/stat.h>\n#include <cstdio>\n", 2},
      {"const long pages = sysconf(_SC_PHYS_PAGES);", 1},
      {"std::FILE* f = std::fopen(\"/proc/meminfo\", \"r\");", 1},
      // Members, other namespaces, names that only contain a call's name, comments and texts.
      {"file.open(path); stream->close(); plat::open(x); reopen(y); mkdir_all(z);", 0},
      {"// open() the file\n/* read(fd) */ const char* t = \"write(1)\";", 0},
      {"int Open(const char* path); bool opened = open_count > 0;", 0},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(OperatingSystemCalls(s.text).size(), s.found) << s.text;
  }
}

TEST(SourceLayers, IncludesPointDownTheLayersOrThroughAContract) {
  std::vector<std::string> folders = kLayers;
  folders.insert(folders.end(), kTopFolders.begin(), kTopFolders.end());
  std::set<std::string> seenLayers;
  for (const std::string& file : SourceFilesUnder(kSourceDir, folders)) {
    seenLayers.insert(file.substr(0, file.find('/')));
    for (const std::string& up : UpwardIncludes(file, ReadWholeFile(kSourceDir / file))) {
      ADD_FAILURE() << up;
    }
  }
  for (const std::string& layer : kLayers) EXPECT_EQ(seenLayers.count(layer), 1u) << layer;
  for (const std::string& contract : kContractHeaders) {
    EXPECT_TRUE(fs::is_regular_file(kSourceDir / contract)) << contract;
  }
}

TEST(SourceLayers, OnlyThePlatformLayerCallsTheOperatingSystem) {
  const std::vector<std::string> above(kLayers.begin() + 1, kLayers.end());
  int files = 0;
  for (const std::string& file : SourceFilesUnder(kSourceDir, above)) {
    ++files;
    for (const std::string& call : OperatingSystemCalls(ReadWholeFile(kSourceDir / file))) {
      ADD_FAILURE() << file << ": " << call;
    }
  }
  EXPECT_GT(files, 100);
  // The platform layer is where they are.
  EXPECT_FALSE(OperatingSystemCalls(ReadWholeFile(kSourceDir / "platform/system_queries.cpp"))
                   .empty());
}

// Visibility keeps its place among the world modules but is a rule over units, research and
// settlements (discoveries, ships sunk and planes downed), and the end-of-turn rules call its
// discoveries back: it lies above the others and is not held to their layer.
const std::set<std::string> kWorldRuleModules = {"engine/world/visibility"};

TEST(SourceLayers, NoWorldModuleLiesOnAnIncludeCycle) {
  const Graph graph = ScanModules(kSourceDir, kCoreFolders);
  int worldModules = 0;
  for (const auto& [module, edges] : graph) {
    if (!module.starts_with("engine/world/") || kWorldRuleModules.count(module) != 0) continue;
    ++worldModules;
    EXPECT_EQ(Join(CycleThrough(graph, module)), "") << module << " is on an include cycle";
  }
  // The scan found the world folder and its layer.
  EXPECT_GE(worldModules, 8);
  EXPECT_EQ(graph.count("engine/world/map"), 1u);
  EXPECT_EQ(graph.count("engine/world/world_generation"), 1u);
}

TEST(SourceLayers, TheMapLayerIncludesOnlyTheGameStateAndTheStandardLibrary) {
  int includes = 0;
  for (const char* file : {"engine/world/map.h", "engine/world/map.cpp"}) {
    ASSERT_TRUE(fs::is_regular_file(kSourceDir / file)) << file;
    for (const Include& inc : IncludesOf(kSourceDir / file)) {
      ++includes;
      if (inc.quoted) {
        EXPECT_TRUE(inc.name == "engine/world/map.h" || inc.name.starts_with("engine/state/"))
            << file << " includes \"" << inc.name << "\"";
      } else {
        // Standard C++ headers have no extension and no folder.
        EXPECT_EQ(inc.name.find_first_of("./"), std::string::npos)
            << file << " includes <" << inc.name << ">";
      }
    }
  }
  EXPECT_GE(includes, 3);
}

// Places in a text where a terrain field is compared with a number ("baseTerrain == 0").
std::vector<std::string> BareTerrainComparisons(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string_view field : {"baseTerrain", "terrainTile"}) {
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + 1)) {
      size_t i = at + field.size();
      while (i < text.size() && text[i] == ' ') ++i;
      const std::string_view op = std::string_view(text).substr(i, 2);
      if (op.starts_with("==") || op.starts_with("!=") || op.starts_with("<=") ||
          op.starts_with(">=")) {
        i += 2;
      } else if (op.starts_with("<") || op.starts_with(">")) {
        i += 1;
      } else {
        continue;
      }
      while (i < text.size() && text[i] == ' ') ++i;
      if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        found.push_back(text.substr(at, i + 1 - at));
      }
    }
  }
  return found;
}

TEST(SourceLayers, RulesNameTerrainsInsteadOfNumberingThem) {
  // The search itself: comparisons with numbers are found, named terrains and fields pass.
  const struct {
    const char* text;
    size_t found;
  } samples[] = {
      {"if (t->baseTerrain == 0) return;", 1},
      {"x = t.baseTerrain!=5 && tile.terrainTile >= 6;", 2},
      {"if (t->baseTerrain == TERRAIN_SEA) return;", 0},
      {"const int8_t baseTerrain = ter.baseTerrain;", 0},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(BareTerrainComparisons(s.text).size(), s.found) << s.text;
  }

  int files = 0;
  for (const std::string& folder : kCoreFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      ++files;
      for (const std::string& place : BareTerrainComparisons(ReadWholeFile(entry.path()))) {
        ADD_FAILURE() << entry.path().generic_string() << ": " << place;
      }
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
