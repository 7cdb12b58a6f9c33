#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "platform/messages.h"
#include "platform/state_reset.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/scripted_front_end.h"
#include "support/source_scan.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace {

// --- state images -----------------------------------------------------------------------------

struct SectionCase {
  const char* what;
  std::function<void()> setup;   // before the first image
  std::function<void()> change;  // between the two images
  std::string difference;        // what FirstDifference reports
};

UnitTaskStats QueueEntry(int type) {
  UnitTaskStats e{};
  e.chType = static_cast<int8_t>(type);
  e.shTaskLaborToComplete = 10;
  return e;
}

// Each section of the image sees a change to what it holds, and names it.
TEST(StateImage, EachSectionNamesAChangeToItsRecords) {
  const auto offset = [](size_t at) { return ", byte " + std::to_string(at); };
  const SectionCase cases[] = {
      {"a seat's race", {}, [] { player[3].race = 2; },
       "seats, record 3" + offset(offsetof(PLAYER, race))},
      {"a territory's population", {}, [] { territory[12].population = 400; },
       "territories, record 12" + offset(offsetof(tagTer, population))},
      {"the planet's colour", {}, [] { world.color = 4; },
       "world" + offset(offsetof(WORLD, color))},
      {"a map tile's roads", {}, [] { worldMap[2][3].roads = 1; },
       "world tiles, record " + std::to_string(2 * MAX_WORLD_SIZE + 3) +
           offset(offsetof(TILE, roads))},
      {"a building put up", {}, [] { building[40].type = 1; }, "buildings, 0 bytes against 290 bytes"},
      {"a unit raised", {}, [] { armies[7].type = 1; },
       "units, 0 bytes against " + std::to_string(sizeof(tagArmy)) + " bytes"},
      {"a discovery", {}, [] { technology[5].whoKnows = 1; },
       "technologies, record 5" + offset(offsetof(FILE_TECH, whoKnows))},
      {"research queued behind the head",
       [] {
         TechNodeRef head = player[2].headTech;
         AddQueueTech(&head, 5);
         player[2].headTech = head;
       },
       [] {
         TechNodeRef head = player[2].headTech;
         AddQueueTech(&head, 6);
       },
       "research queues" + offset(2 * sizeof(int32_t) + sizeof(int32_t))},
      {"production queued", [] { CreateTerritoryQueues(&territory[1]); },
       [] {
         const UnitTaskStats e = QueueEntry(3);
         GetQueuePointer(&territory[1], LAND_QUEUE)->EnQueue(&e);
       },
       "production queues" + offset(NUM_PRODUCTION_QUEUES * sizeof(int32_t))},
      {"a random event", {}, [] { randomEvent[4].type = 2; },
       "random events, record 4" + offset(offsetof(RND_EVENT, type))},
      {"a rule option", {}, [] { fUseWorldSpecificResources = 0; },
       "rule variables" + offset(12 * sizeof(int32_t))},
      {"a synchronised draw", {}, [] { MyRand(); }, "generators" + offset(0)},
      {"a local draw", {}, [] { LocalRand(); }, "generators" + offset(2 * sizeof(uint32_t))},
      {"an identifier handed out", {}, [] { GetGlobalID(); }, "next global identifier" + offset(0)},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    if (c.setup) c.setup();
    const StateImage before = TakeStateImage();
    c.change();
    const StateImage after = TakeStateImage();
    EXPECT_EQ(FirstDifference(before, after), c.difference);
    EXPECT_NE(before.hash, after.hash);
  }
}

// A load or a state transfer packs the pools differently on each machine: the image follows the
// global identifiers, not the pool slots.
TEST(StateImage, RecordsInUseGoByGlobalIdentifierNotPoolSlot) {
  const auto put = [](int slot, uint16_t id, int8_t type) {
    tagBuilding b{};
    b.globalID = id;
    b.type = type;
    building[slot] = b;
    tagArmy a{};
    a.globalID = id;
    a.type = type;
    armies[slot] = a;
  };
  put(10, 7, 1);
  put(20, 3, 2);
  const StateImage first = TakeStateImage();
  ResetGameState();
  put(50, 3, 2);
  put(5, 7, 1);
  const StateImage second = TakeStateImage();
  EXPECT_EQ(FirstDifference(first, second), "");
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.bytes, second.bytes);
}

// --- the reset ------------------------------------------------------------------------------

// A game with settings away from the defaults, queues, research and registry blocks in use.
void PlayAnUnusualGame() {
  ScriptedFrontEnd fe;
  fe.QueueGameOptions(1, [] {
    fUseWorldSpecificResources = 0;
    eventsOn = 1;
    computerSkill = 4;
  });
  PlayGeneratedGame({.seed = 31, .seats = 5, .size = WT_SMALL, .turns = 3}, fe);
  TechNodeRef head = player[0].headTech;
  AddQueueTech(&head, 2);
  AddQueueTech(&head, 3);
  player[0].headTech = head;
  const UnitTaskStats e = QueueEntry(4);
  if (UnitList* q = GetQueuePointer(&territory[1], SEA_QUEUE)) q->EnQueue(&e);
  AllocMem("Left over", 64);
  plat::PostQuitMessage(0);
  gameHooks.trace = [](const char*) {};
}

TEST(GameStateReset, AfterAWholeGameEverythingIsBackAtTheProgramStart) {
  PlayAnUnusualGame();
  ASSERT_NE(FirstDifference(TakeStateImage(), StartStateImage()), "");
  ASSERT_GT(UnitListsInUse(), 0);
  ASSERT_GT(UnitEntriesInUse(), 0);
  ASSERT_GT(TechNodesInUse(), 0);
  ASSERT_GT(numAllocs, 0);

  ResetGameState();
  EXPECT_EQ(FirstDifference(TakeStateImage(), StartStateImage()), "");
  EXPECT_EQ(UnitListsInUse(), 0);
  EXPECT_EQ(UnitEntriesInUse(), 0);
  EXPECT_EQ(TechNodesInUse(), 0);
  EXPECT_EQ(numAllocs, 0);
  EXPECT_FALSE(gameHooks.trace);
  EXPECT_EQ(CheckMessages(), 0);  // the quit left behind is gone
  EXPECT_EQ(sessionDone, 0);
}

// What one test leaves behind never reaches the next: a game after a reset is the game a fresh
// program plays.
TEST(GameStateReset, AGameAfterAResetRepeatsAGameFromTheStart) {
  const GeneratedGame game{.seed = 8, .seats = 3, .size = WT_SMALL, .turns = 3};
  ScriptedFrontEnd first;
  PlayGeneratedGame(game, first);
  const StateImage clean = TakeStateImage();

  PlayAnUnusualGame();
  ResetGameState();
  ScriptedFrontEnd second;
  PlayGeneratedGame(game, second);
  EXPECT_EQ(FirstDifference(clean, TakeStateImage()), "");
}


// --- the registrations ------------------------------------------------------------------------

// Every module with mutable state at namespace scope registers the reset of that state beside
// its definitions (platform/state_reset.h). The tests below read the game's folders to find the
// modules that define such state and check that each registers a reset, and check that every
// registration in the tree is linked into the test program and runs in every ResetGameState.
// The scan works per module (a header and its source): a module that registers a reset answers
// for all of its state, so a variable added to it is added to its reset by whoever adds it.

namespace fs = std::filesystem;

const fs::path kSourceDir = KESTRANE_SOURCE_DIR;

// The game's folders. The platform layer and the game library keep the state of the devices and
// of the library (fonts, pictures, screen modes), which no game changes; the modules of theirs
// whose state tests touch (the message queue, the clock, the update rectangles) register all the
// same.
const std::vector<std::string> kGameFolders = {"engine", "commands", "ai", "presentation",
                                               "screens"};

// Modules with state that register no reset of their own, and why. Each entry must still hold
// state and register nothing, so the list cannot go stale.
const std::map<std::string, std::string> kStateWithoutOwnReset = {
    // Reset by a neighbour's registration, through the clearing routine they share.
    {"ai/ai_chat", "with ai/computer_player (ClearComputerPlayerState)"},
    {"ai/computer_events", "with ai/computer_player (ClearComputerPlayerState)"},
    {"ai/facilities", "with ai/computer_player (ClearComputerPlayerState)"},
    {"ai/task_forces", "with ai/computer_player (ClearComputerPlayerState)"},
    {"engine/world/territory_name_lists", "with engine/world/territory_names (InitNameTable)"},
    // The process's, not a game's.
    {"engine/game/assertion", "the assertion guard and shutdown hook of the process"},
    {"engine/game/computer_player_hooks", "installed once at start-up by the computer players"},
    {"commands/transport", "the network transport a program or a test installs and removes"},
    {"ai/building_jobs", "the land-request routine tests swap and put back"},
    {"ai/unit_jobs", "the open search memo, set only while a search runs"},
    {"presentation/dialog_drawing",
     "the start-up's GDI objects and bitmap finder; a frame buffer each read fills"},
    // Working state that each use sets before it reads it.
    {"ai/trade", "supply figures each trade pass fills"},
    {"engine/economy/labour", "the assistant table each use clears first"},
    {"engine/military/battle_map", "the battle pools and maps each combat phase builds"},
    {"engine/military/battle_simulation", "the battle being fought and its search space"},
    {"engine/military/combat_phase", "counters the combat phase sets at its start"},
    {"engine/military/reachability", "scratch of one reach search"},
    {"engine/save/saved_game_pools", "identifier maps of one load"},
    {"engine/world/roads", "scratch of one road search"},
    {"engine/world/world_initialisation", "the shrines one placement counts from zero"},
};

struct ModuleState {
  std::vector<std::string> definitions;  // mutable namespace-scope state, in its files
  bool registers = false;                // a file of the module registers a reset
};

bool RegistersReset(const std::string& text) {
  const std::string code = SplitCode(text).code;
  return code.find("KESTRANE_STATE_RESET(") != std::string::npos ||
         code.find("KESTRANE_HEADER_STATE_RESET(") != std::string::npos;
}

std::string ModuleOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// The modules of a set of files (path relative to the source root, and text).
std::map<std::string, ModuleState> ScanModules(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::map<std::string, ModuleState> modules;
  for (const auto& [path, text] : files) {
    ModuleState& m = modules[ModuleOf(path)];
    for (const std::string& d : NamespaceScopeMutableDefinitions(text)) {
      m.definitions.push_back(path + ": " + d);
    }
    m.registers = m.registers || RegistersReset(text);
  }
  return modules;
}

// The definitions of every module with state and neither a registration nor a listed reason.
std::vector<std::string> StateWithoutReset(const std::map<std::string, ModuleState>& modules) {
  std::vector<std::string> found;
  for (const auto& [module, m] : modules) {
    if (m.registers || kStateWithoutOwnReset.count(module) != 0) continue;
    found.insert(found.end(), m.definitions.begin(), m.definitions.end());
  }
  return found;
}

std::vector<std::pair<std::string, std::string>> SourcesUnder(
    const std::vector<std::string>& folders) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& path : SourceFilesUnder(kSourceDir, folders)) {
    files.emplace_back(path, ReadWholeFile(kSourceDir / path));
  }
  return files;
}

TEST(StateResetScan, FindsNamespaceScopeStateAndNothingElse) {
  const struct {
    const char* text;
    size_t found;
  } samples[] = {
      {"int leaked = 0;", 1},
      {"namespace {\nstd::vector<int> pending;\n}\nnamespace a::b {\ntagArmy* moving = nullptr;\n"
       "int table[4] = {1, 2};\nstd::atomic<int> n{0};\n}\n",
       4},
      {"void (*stepHook)(int step) = nullptr;\nconstinit int pool[8] = {};\n"
       "Memo* Memo::open_ = nullptr;\n[[maybe_unused]] static bool seen = false;\n",
       4},
      // Constants, declarations, functions, and what lives inside functions and classes.
      {"const int k = 1;\nconstexpr int m = 2;\nextern int e;\nint F(int);\n"
       "const char* const kName = \"x\";\nusing Row = int[3];\nstruct S { int member; };\n"
       "enum class E : int { kA, kB };\nvoid G() { static int calls = 0; int local = 1; }\n"
       "int S::Get() const { return member; }\nconst auto kLambda = [] { int inside = 0; };\n"
       "KESTRANE_STATE_RESET(kResetState, [] { leaked = 0; });\n#define X int y;\n",
       0},
      // A pointer to constants is itself mutable.
      {"const char* currentName = nullptr;", 1},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(NamespaceScopeMutableDefinitions(s.text).size(), s.found) << s.text;
  }
}

TEST(StateResetScan, AGlobalWithoutARegisteredResetIsFound) {
  const std::string reset = "KESTRANE_STATE_RESET(kResetState, [] { leaked = 0; });\n";
  // A planted global, then the same with its module's registration (in the source or, for a
  // module of a header alone, in the header); a registration only mentioned in a comment or a
  // text does not count.
  EXPECT_EQ(StateWithoutReset(ScanModules({{"engine/game/planted.cpp", "int leaked = 0;\n"}})),
            std::vector<std::string>{"engine/game/planted.cpp: int leaked "});
  EXPECT_TRUE(StateWithoutReset(ScanModules({{"engine/game/planted.h", "extern int leaked;\n"},
                                             {"engine/game/planted.cpp",
                                              "int leaked = 0;\n" + reset}}))
                  .empty());
  EXPECT_TRUE(StateWithoutReset(ScanModules({{"engine/game/planted.h",
                                              "inline int leaked = 0;\n" + reset}}))
                  .empty());
  const std::string mentioned =
      "int leaked = 0;\n// " + reset + "const char* const t = \"KESTRANE_STATE_RESET(\";\n";
  EXPECT_EQ(StateWithoutReset(ScanModules({{"engine/game/planted.cpp", mentioned}})).size(), 1u);
  // A registration answers for its own module only.
  EXPECT_EQ(StateWithoutReset(ScanModules({{"engine/game/other.cpp", reset},
                                           {"engine/game/planted.cpp", "int leaked = 0;\n"}}))
                .size(),
            1u);
}

TEST(StateResetScan, EveryModuleWithStateRegistersItsReset) {
  const auto modules = ScanModules(SourcesUnder(kGameFolders));
  for (const std::string& d : StateWithoutReset(modules)) {
    ADD_FAILURE() << d << ": register its reset (platform/state_reset.h)";
  }
  int withState = 0;
  for (const auto& [module, m] : modules) withState += m.definitions.empty() ? 0 : 1;
  EXPECT_GT(withState, 40);
  // The listed modules still hold state and still register nothing.
  for (const auto& [module, why] : kStateWithoutOwnReset) {
    const auto m = modules.find(module);
    ASSERT_NE(m, modules.end()) << module;
    EXPECT_FALSE(m->second.definitions.empty()) << module << " holds no state any more";
    EXPECT_FALSE(m->second.registers) << module << " registers a reset now";
  }
}

// A file name as the compiler gave it (absolute, or relative to the build folder), relative to
// the source root.
std::string RelativeToSource(const char* compiled) {
  fs::path p = fs::path(compiled).lexically_normal();
  if (p.is_absolute()) return p.lexically_relative(kSourceDir).generic_string();
  fs::path rest;
  bool leading = true;
  for (const fs::path& part : p) {
    if (leading && (part == ".." || part == ".")) continue;
    leading = false;
    rest /= part;
  }
  return rest.generic_string();
}

TEST(StateResetScan, EveryRegistrationInTheTreeRunsInEveryReset) {
  std::vector<std::string> folders = kGameFolders;
  folders.insert(folders.end(), {"platform", "gamelib"});
  std::set<std::string> inTree;
  for (const auto& [path, text] : SourcesUnder(folders)) {
    if (RegistersReset(text)) inTree.insert(path);
  }
  ASSERT_GT(inTree.size(), 30u);

  const std::vector<plat::StateReset> before = plat::RegisteredStateResets();
  ResetGameState();
  const std::vector<plat::StateReset> after = plat::RegisteredStateResets();
  ASSERT_EQ(before.size(), after.size());
  std::set<std::string> registered;
  for (size_t i = 0; i < after.size(); ++i) {
    const std::string file = RelativeToSource(after[i].file);
    EXPECT_TRUE(registered.insert(file).second) << file << " registers twice";
    EXPECT_EQ(after[i].runs, before[i].runs + 1) << file;
    if (i > 0) {
      EXPECT_LE(after[i - 1].order, after[i].order);
    }
  }
  // Every registration runs in the test programs, where the module is linked in: all of the
  // game's, and those of the devices and the library that the program uses (a module it leaves
  // out has no state in it to reset).
  for (const std::string& file : registered) EXPECT_EQ(inTree.count(file), 1u) << file;
  for (const std::string& file : inTree) {
    if (file.starts_with("platform/") || file.starts_with("gamelib/")) continue;
    EXPECT_EQ(registered.count(file), 1u) << file << " is not run";
  }
}

}  // namespace
