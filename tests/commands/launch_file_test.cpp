/*
 * Checks how an INI-style launch file becomes game rules, a world, a save header and startup
 * fields. The fixture holds a valid file in memory as a list of sections; a test changes keys with
 * Set, File writes the text into a temporary folder, and a parser reads it back from that path.
 * Changes pile up within a test until SetUp is called again to restore the valid file. The parsers
 * return 1 for an accepted section and 0 for a refused one, and several tests also check what the
 * outputs hold after a refusal.
 */
#include "commands/launch_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/state/packed_arrays.h"
#include "engine/state/save_records.h"
#include "engine/state/world_records.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// A launch file as a match-making service writes one: every key present and valid.
const Lines kMeta = {{"File Type", "saved_game"}, {"Version", "34"}, {"Name", "Evening match"}};
// Last Player Timer has to be false here, because true would force the auto timer off and hide the
// value of Auto Timer.
const Lines kScenario = {
    {"Players", "4"},           {"Victory Condition", "conquest"}, {"Win Cities", "7"},
    {"Win Shrines", "3"},       {"Win Turns", "5"},                {"AI Skill Level", "1"},
    {"Random Events", "true"},  {"Allow Alliances", "false"},      {"Fast Production", "true"},
    {"World Resources", "true"}, {"Last Player Timer", "false"},   {"Last Player Clock", "960"},
    {"Auto Timer", "true"},     {"Auto Timer Clock", "3"},         {"Racial Abilities", "no_ability"},
};
// The percentages add up to 100 (75 + 10 + 5 + 4 + 3 + 3), with oceans at the highest share
// accepted, so changing any single one breaks the sum.
const Lines kWorld = {{"Type", "custom"},          {"Size", "33"},
                      {"Color", "alien"},          {"Percent Oceans", "75"},
                      {"Percent Plains", "10"},    {"Percent Forests", "5"},
                      {"Percent Swamps", "4"},     {"Percent Mountains", "3"},
                      {"Percent Wastelands", "3"}};
const Lines kStartup = {
    {"Role", "master"}, {"Save File", "saves\\game1.sav"}, {"Master Address", "10.0.0.7"}};

class LaunchFile : public ::testing::Test {
 protected:
  // Tests also call this by hand in mid-run to undo their changes. It rebuilds the sections only;
  // the file on disk stays as it was until the next File call.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // Meta must stay first, since MetaSection reaches it as sections_[0].
    sections_ = {{"Meta", kMeta}, {"Scenario Options", kScenario}, {"World", kWorld},
                 {"Startup", kStartup}};
  }

  // Sets a key's value, or drops the key when value is null.
  void Set(const std::string& key, const char* value) {
    // The search covers all sections and stops at the first match, so it relies on key names being
    // unique across the whole file.
    for (auto& [name, lines] : sections_) {
      for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->first != key) continue;
        if (value == nullptr) {
          lines.erase(it);
        } else {
          it->second = value;
        }
        // Returning at once also matters after the erase, which leaves the iterator invalid.
        return;
      }
    }
    // A misspelled key fails the test instead of letting it run on an unchanged file.
    ADD_FAILURE() << "no key " << key;
  }

  // Writes the current sections afresh on each call, so it must be called after Set for a change
  // to reach the parser. The returned pointer belongs to path_ and lasts only while path_ is left
  // alone.
  const char* File() {
    std::string text;
    for (const auto& [name, lines] : sections_) {
      text += "[" + name + "]\n";
      for (const auto& [key, value] : lines) text += key + "=" + value + "\n";
    }
    WriteWholeFile(path_, text);
    return path_.c_str();
  }

  SAVE_GEN_DATA Gen(int* result) {
    SAVE_GEN_DATA gen;
    std::memset(&gen, 0xA5, sizeof gen);  // the parser starts from a cleared record
    *result = ParseProfileGenData(File(), &gen);
    return gen;
  }

  // Declared before path_ because members are initialised in declaration order and path_ is built
  // from this folder.
  TempFolder folder_;
  std::string path_ = folder_ / "test.ini";
  std::vector<std::pair<std::string, Lines>> sections_;
};

TEST_F(LaunchFile, ScenarioOptionsFillTheRules) {
  int ok = 0;
  const SAVE_GEN_DATA gen = Gen(&ok);
  EXPECT_EQ(ok, 1);
  // The fields are copied into plain ints first, so the checks compare copies and not references
  // into the record.
  const int players = gen.numPlayers, victory = gen.gameVictoryType, cities = gen.citiesToWin;
  const int shrines = gen.numShrinesToWin, turns = gen.numTurnsToWin, skill = gen.computerSkill;
  const int events = gen.eventsOn, alliances = gen.allowAlliances, fast = gen.fastProduction;
  const int resources = gen.fUseWorldSpecificResources, lastTimer = gen.lastPlayerTimer;
  const int lastClock = gen.lastPlayerClock, autoTimer = gen.autoTimer;
  const int autoClock = gen.autoTimerClock, ability = gen.abilityType;
  EXPECT_EQ(players, 4);
  EXPECT_EQ(victory, 1);
  EXPECT_EQ(cities, 7);
  EXPECT_EQ(shrines, 3);
  EXPECT_EQ(turns, 5);
  EXPECT_EQ(skill, 3);  // key 1, stored plus 2
  EXPECT_EQ(events, 1);
  EXPECT_EQ(alliances, 0);
  EXPECT_EQ(fast, 1);
  EXPECT_EQ(resources, 1);
  EXPECT_EQ(lastTimer, 0);
  EXPECT_EQ(lastClock, 960);
  EXPECT_EQ(autoTimer, 1);
  EXPECT_EQ(autoClock, 3);
  EXPECT_EQ(ability, NO_ABILITY);
  // Fields the section does not name stay cleared.
  const int seed = gen.gameSeed, turn = gen.gameTurn, local = gen.localHumanPlayer;
  EXPECT_EQ(seed, 0);
  EXPECT_EQ(turn, 0);
  EXPECT_EQ(local, 0);
}

// The largest size_t marks a row without a field to check; 0 would not do, as it is a valid
// offset.
constexpr size_t kNoField = ~size_t{0};

// One key changed from the valid file: whether the section is accepted, and the field it sets.
TEST_F(LaunchFile, ScenarioValues) {
  struct Case {
    const char* key;
    const char* value;
    int ok;
    size_t field;  // offset of the int field checked when the file is accepted
    int expected;
  };
  // Flags accept any of the words tried, but only an exact lowercase true, with or without quotes,
  // gives 1. Numbers must be whole: "3x" and an empty value are refused while "+3" is read as 3.
  // 4294967299 is 2^32 + 3 and would pass as 3 if cut to 32 bits. Skill 3 would be stored as 5 and
  // is held to 4.
  const Case cases[] = {
      {"Win Cities", "50", 0, kNoField, 0},
      {"Win Cities", "10", 1, offsetof(SAVE_GEN_DATA, citiesToWin), 10},
      {"Win Cities", "4", 0, kNoField, 0},
      {"Win Shrines", "5", 1, offsetof(SAVE_GEN_DATA, numShrinesToWin), 5},
      {"Win Shrines", "1", 0, kNoField, 0},
      {"Win Turns", "8", 1, offsetof(SAVE_GEN_DATA, numTurnsToWin), 8},
      {"Win Turns", "4", 0, kNoField, 0},
      {"Players", "7", 1, offsetof(SAVE_GEN_DATA, numPlayers), 7},
      {"Players", "1", 0, kNoField, 0},
      {"Players", "8", 0, kNoField, 0},
      {"Players", "three", 0, kNoField, 0},
      {"Players", "3x", 0, kNoField, 0},
      {"Players", "", 0, kNoField, 0},
      {"Players", "4294967299", 0, kNoField, 0},  // no wrap into range
      {"Players", "+3", 1, offsetof(SAVE_GEN_DATA, numPlayers), 3},
      {"AI Skill Level", "-2", 1, offsetof(SAVE_GEN_DATA, computerSkill), 0},
      {"AI Skill Level", "2", 1, offsetof(SAVE_GEN_DATA, computerSkill), 4},
      {"AI Skill Level", "3", 1, offsetof(SAVE_GEN_DATA, computerSkill), 4},  // held to the top level
      {"AI Skill Level", "4", 0, kNoField, 0},
      {"AI Skill Level", "-3", 0, kNoField, 0},
      {"Random Events", "TRUE", 1, offsetof(SAVE_GEN_DATA, eventsOn), 0},
      {"Random Events", "yes", 1, offsetof(SAVE_GEN_DATA, eventsOn), 0},
      {"Random Events", "\"true\"", 1, offsetof(SAVE_GEN_DATA, eventsOn), 1},
      {"Allow Alliances", "true", 1, offsetof(SAVE_GEN_DATA, allowAlliances), 1},
      {"Last Player Clock", "2", 0, kNoField, 0},
      {"Last Player Clock", "961", 0, kNoField, 0},
      {"Auto Timer Clock", "960", 1, offsetof(SAVE_GEN_DATA, autoTimerClock), 960},
      {"Auto Timer Clock", "2", 0, kNoField, 0},
      {"Racial Abilities", "best_ability", 1, offsetof(SAVE_GEN_DATA, abilityType), BEST_ABILITY},
      {"Racial Abilities", "Best_Ability", 0, kNoField, 0},  // words match exactly
      {"Victory Condition", "altar_strife_", 0, kNoField, 0},
  };
  for (const Case& c : cases) {
    // Restores the valid file so that each row differs from it by its own key alone.
    SetUp();
    Set(c.key, c.value);
    // Neither 0 nor 1, so a result that was never written cannot pass for an answer.
    int ok = -1;
    const SAVE_GEN_DATA gen = Gen(&ok);
    EXPECT_EQ(ok, c.ok) << c.key << "=" << c.value;
    if (c.field != kNoField) {
      int32_t got = 0;
      // Copies the bytes at the offset, which needs no alignment but does need every field named
      // in the table to be a 32-bit integer.
      std::memcpy(&got, reinterpret_cast<const char*>(&gen) + c.field, sizeof got);
      EXPECT_EQ(got, c.expected) << c.key << "=" << c.value;
    }
  }
}

// The file keeps Auto Timer true throughout; only Last Player Timer changes, and the stored
// autoTimer follows it from 0 back to 1.
TEST_F(LaunchFile, LastPlayerTimerSwitchesTheAutoTimerOff) {
  Set("Last Player Timer", "true");
  int ok = 0;
  SAVE_GEN_DATA gen = Gen(&ok);
  EXPECT_EQ(ok, 1);
  int lastTimer = gen.lastPlayerTimer, autoTimer = gen.autoTimer;
  EXPECT_EQ(lastTimer, 1);
  EXPECT_EQ(autoTimer, 0);

  Set("Last Player Timer", "false");
  gen = Gen(&ok);
  autoTimer = gen.autoTimer;
  EXPECT_EQ(autoTimer, 1);
}

TEST_F(LaunchFile, ScenarioStopsAtTheFirstBadKey) {
  // "Win Shrines" is refused: what came before it is kept, nothing after it is read, although
  // every later key is present and valid.
  Set("Win Shrines", "4");
  // The value 4 is refused although 3 and 5 are both accepted, and the refused number is not
  // stored: shrines stays 0.
  int ok = -1;
  SAVE_GEN_DATA gen = Gen(&ok);
  EXPECT_EQ(ok, 0);
  int players = gen.numPlayers, cities = gen.citiesToWin, shrines = gen.numShrinesToWin;
  int turns = gen.numTurnsToWin, events = gen.eventsOn, ability = gen.abilityType;
  int skill = gen.computerSkill;
  EXPECT_EQ(players, 4);
  EXPECT_EQ(cities, 7);
  EXPECT_EQ(shrines, 0);
  EXPECT_EQ(turns, 0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(ability, 0);
  EXPECT_EQ(skill, 2);  // not reached: the middle level, never a stray value

  // A missing key stops it the same way.
  SetUp();
  Set("Fast Production", nullptr);
  gen = Gen(&ok);
  EXPECT_EQ(ok, 0);
  // World Resources is true in the file, so the 0 expected here shows that reading stopped at the
  // missing key. Skill and events come earlier and keep their values, 1 + 2 = 3 and 1.
  const int alliances = gen.allowAlliances, resources = gen.fUseWorldSpecificResources;
  skill = gen.computerSkill;
  events = gen.eventsOn;
  EXPECT_EQ(skill, 3);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(alliances, 0);
  EXPECT_EQ(resources, 0);
}

TEST_F(LaunchFile, WorldSection) {
  WORLD world{};
  // Starts as a type other than the expected one, so the check proves that the parser wrote it.
  WORLD_TYPES type = WT_SMALL;
  EXPECT_EQ(ParseProfileWorld(File(), &world, &type), 1);
  EXPECT_EQ(type, WT_CUSTOM);
  const int w = world.w, h = world.h, color = world.color;
  // The single Size key sets both width and height.
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 33);
  EXPECT_EQ(color, 6);
  const int mix[6] = {75, 10, 5, 4, 3, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PACKED_GET(world.percentTerrain, i), mix[i]) << i;

  // The percentages must add up to exactly 100.
  Set("Percent Wastelands", "2");
  // The mix now adds up to 99.
  EXPECT_EQ(ParseProfileWorld(File(), &world, &type), 0);
  // A standard size never looks at them.
  Set("Type", "large");
  WORLD untouched;
  // The mix in the file still adds up to 99, yet "large" is accepted. The fill pattern must come
  // back byte for byte, which shows that world is not written at all for a standard size.
  std::memset(&untouched, 0x5A, sizeof untouched);
  world = untouched;
  EXPECT_EQ(ParseProfileWorld(File(), &world, &type), 1);
  EXPECT_EQ(type, WT_LARGE);
  EXPECT_EQ(std::memcmp(&world, &untouched, sizeof world), 0);

  struct Case {
    const char* key;
    const char* value;
  };
  // Type words are case-sensitive, sizes 19 and 41 are refused where 33 is accepted, and a
  // percentage must be present and a proper number.
  const Case refused[] = {{"Type", "Custom"},         {"Type", "giant"},
                          {"Size", "19"},             {"Size", "41"},
                          {"Color", "purple"},        {"Percent Oceans", "-0x"},
                          {"Percent Plains", "101"},  {"Percent Swamps", "-1"},
                          {"Percent Mountains", nullptr}};
  for (const Case& c : refused) {
    SetUp();
    Set(c.key, c.value);
    EXPECT_EQ(ParseProfileWorld(File(), &world, &type), 0) << c.key;
  }
  // Oceans are held to 75 even when the mix adds up.
  SetUp();
  Set("Percent Oceans", "76");
  Set("Percent Plains", "9");
  // 76 + 9 + 5 + 4 + 3 + 3 is still 100, so only the limit on oceans can cause the refusal.
  EXPECT_EQ(ParseProfileWorld(File(), &world, &type), 0);
}

TEST_F(LaunchFile, MetaSection) {
  SAVE_HEADER header{};
  char name[32];
  EXPECT_EQ(ParseProfileHeader(File(), &header, name, sizeof name), 1);
  const int fileType = header.fileType, version = header.version;
  EXPECT_EQ(fileType, 0);
  EXPECT_EQ(version, 34);
  EXPECT_STREQ(name, "Evening match");

  // The name is cut to the buffer and still counts as read.
  char shortName[8];
  EXPECT_EQ(ParseProfileHeader(File(), &header, shortName, sizeof shortName), 1);
  // Eight bytes hold seven characters and the terminator, which is exactly "Evening".
  EXPECT_STREQ(shortName, "Evening");

  // A new game has no name, whatever the file says.
  Set("File Type", "new_game");
  // Old text is put in the buffer so that the empty name must come from the parser.
  std::strcpy(name, "stale");
  EXPECT_EQ(ParseProfileHeader(File(), &header, name, sizeof name), 1);
  EXPECT_STREQ(name, "");

  // A map file needs its name.
  Set("File Type", "map_file");
  Set("Name", nullptr);
  EXPECT_EQ(ParseProfileHeader(File(), &header, name, sizeof name), 0);
  // Even a buffer too small to hold the whole marker tells a missing name from a read one.
  EXPECT_EQ(ParseProfileHeader(File(), &header, shortName, 4), 0);
  Set("File Type", "saved_game");
  // The name was dropped above, so it is added again and not changed with Set. "<em" is just what
  // the "<empty>" marker looks like when cut to four bytes, yet here it is a real name and has to
  // count as read.
  sections_[0].second.push_back({"Name", "<em"});
  EXPECT_EQ(ParseProfileHeader(File(), &header, shortName, 4), 1);
  EXPECT_STREQ(shortName, "<em");

  SetUp();
  // Version 34 is accepted and 35 is not.
  Set("Version", "35");
  EXPECT_EQ(ParseProfileHeader(File(), &header, name, sizeof name), 0);
  SetUp();
  Set("File Type", "error_data");
  EXPECT_EQ(ParseProfileHeader(File(), &header, name, sizeof name), 0);
}

TEST_F(LaunchFile, StartupSection) {
  int role = -1;
  char save[64], address[64];
  EXPECT_EQ(ParseProfileStartupFields(File(), &role, save, sizeof save, address, sizeof address),
            1);
  EXPECT_EQ(role, 1);
  EXPECT_STREQ(save, "saves\\game1.sav");
  EXPECT_STREQ(address, "10.0.0.7");

  // A role other than the exact word "master" is no error: the call still returns 1 and role
  // becomes 0, even for an empty value.
  for (const char* other : {"slave", "Master", ""}) {
    Set("Role", other);
    EXPECT_EQ(
        ParseProfileStartupFields(File(), &role, save, sizeof save, address, sizeof address), 1);
    EXPECT_EQ(role, 0) << other;
  }

  // Without the address the role and the saved game are still filled in.
  SetUp();
  Set("Master Address", nullptr);
  // Role and save are reset first, so values left by the earlier calls cannot satisfy the checks.
  // A return of 0 therefore does not mean that the outputs were left untouched.
  role = -1;
  save[0] = '\0';
  EXPECT_EQ(ParseProfileStartupFields(File(), &role, save, sizeof save, address, sizeof address),
            0);
  EXPECT_EQ(role, 1);
  EXPECT_STREQ(save, "saves\\game1.sav");
}

TEST_F(LaunchFile, GameNameFindsTheFileInTheCurrentFolder) {
  // The file is stored in capitals but asked for as ".\test.ini", so both the backslash and the
  // letter case must be resolved for it to be found.
  path_ = folder_ / "TEST.INI";
  File();
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  SAVE_HEADER header{};
  char name[32];
  const int ok = ParseProfileHeader(".\\test.ini", &header, name, sizeof name);
  // The current folder belongs to the whole process, so it is put back before any check is made.
  std::filesystem::current_path(old);
  EXPECT_EQ(ok, 1);
  EXPECT_STREQ(name, "Evening match");
}

TEST_F(LaunchFile, MissingFileReadsAsEveryKeyMissing) {
  const std::string absent = folder_ / "absent.ini";
  SAVE_HEADER header{};
  char name[16];
  EXPECT_EQ(ParseProfileHeader(absent.c_str(), &header, name, sizeof name), 0);
  SAVE_GEN_DATA gen;
  std::memset(&gen, 0xA5, sizeof gen);
  EXPECT_EQ(ParseProfileGenData(absent.c_str(), &gen), 0);
  SAVE_GEN_DATA expected{};
  // With nothing to read, the record ends up cleared apart from the middle skill level, and the
  // 0xA5 fill must be gone from every byte.
  expected.computerSkill = 2;
  EXPECT_EQ(std::memcmp(&gen, &expected, sizeof gen), 0);
  WORLD world{};
  WORLD_TYPES type = WT_SMALL;
  EXPECT_EQ(ParseProfileWorld(absent.c_str(), &world, &type), 0);
  int role = -1;
  char save[16], address[16];
  EXPECT_EQ(ParseProfileStartupFields(absent.c_str(), &role, save, sizeof save, address,
                                      sizeof address),
            0);
  // With no file, role keeps its old value, unlike an empty Role key in an existing file, which
  // sets it to 0.
  EXPECT_EQ(role, -1);
}

TEST_F(LaunchFile, ReadProfileStrAndNum) {
  // Replaces the launch sections with one small section, as these two readers take any section and
  // key name.
  sections_ = {{"S", {{"Text", "abcdef"}, {"Marker", "<empty>"}, {"Num", "-17"}, {"Big", "2147483648"}}}};
  const char* file = File();
  char buf[16];
  // A missing key returns 0 and still fills the buffer with the marker text, so callers must go by
  // the result and not by the contents.
  EXPECT_EQ(ReadProfileStr("S", "Absent", buf, sizeof buf, file), 0);
  EXPECT_STREQ(buf, "<empty>");
  EXPECT_EQ(ReadProfileStr("S", "Marker", buf, sizeof buf, file), 0);  // the marker is "missing"
  // Text cut to fit, three characters and the terminator here, still counts as read.
  EXPECT_EQ(ReadProfileStr("S", "Text", buf, 4, file), 1);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(ReadProfileStr("S", "Absent", buf, 4, file), 0);
  EXPECT_STREQ(buf, "<em");

  // Stays 99 through all three failures: a missing key, text that is no number, and 2147483648,
  // one above the largest 32-bit int. A caller can thus preset a default.
  int value = 99;
  EXPECT_EQ(ReadProfileNum("S", "Absent", &value, file), 0);
  EXPECT_EQ(value, 99);
  EXPECT_EQ(ReadProfileNum("S", "Text", &value, file), 0);
  EXPECT_EQ(ReadProfileNum("S", "Big", &value, file), 0);  // beyond an int
  EXPECT_EQ(value, 99);
  EXPECT_EQ(ReadProfileNum("S", "Num", &value, file), 1);
  EXPECT_EQ(value, -17);
}

}  // namespace
