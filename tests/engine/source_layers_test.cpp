// Rules the game's own sources keep, read from the source tree: the world map layer sits
// directly on the game state, no world module lies on an include cycle (so the world code can be
// built and tested without the rules above it), and no rule compares a terrain with a bare
// number.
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

struct Include {
  bool quoted;       // "..." rather than <...>
  std::string name;  // what stands between the delimiters
};

std::vector<Include> IncludesOf(const fs::path& file) {
  std::vector<Include> found;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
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
    const size_t end = rest.find(quoted ? '"' : '>', 1);
    if (end == std::string_view::npos) continue;
    found.push_back({quoted, std::string(rest.substr(1, end - 1))});
  }
  return found;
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
