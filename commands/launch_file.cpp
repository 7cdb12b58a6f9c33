/*
 * Turns the sections of the launch file into the save header, the scenario rules, the planet and
 * the start-up role. The section parsers go through small typed readers, which check a value
 * against a word table, a range or a list, and these rest on ReadProfileStr, where a missing key
 * is told from a present one. A typed reader writes its output after the check has passed, so a
 * rejected value never reaches the caller's variable. No state is kept between calls, so the
 * sections can be parsed in any order.
 */
#include "commands/launch_file.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "engine/state/packed_arrays.h"
#include "engine/state/save_records.h"
#include "engine/state/world_records.h"
#include "platform/profile_strings.h"

namespace {

constexpr char kMeta[] = "Meta";
constexpr char kScenario[] = "Scenario Options";
constexpr char kWorld[] = "World";
constexpr char kStartup[] = "Startup";

// Big enough for every accepted word with room to spare, so that a longer value, cut to fit,
// never reads as one of them.
constexpr uint32_t kWordBufferSize = 64;
// ReadProfileNum's buffer, as the launcher writes numbers.
constexpr uint32_t kNumberBufferSize = 20;

struct Word {
  const char* text;
  int value;
};

// The value of new_game must stay equal to kFileTypeNewGame, which ParseProfileHeader compares
// against.
constexpr Word kFileTypes[] = {{"saved_game", 0}, {"map_file", 1}, {"new_game", 2}};
constexpr Word kVictoryTypes[] = {{"manifest_destiny", 0}, {"conquest", 1}, {"altar_strife", 2}};
constexpr Word kAbilities[] = {
    {"standard_ability", STANDARD_ABILITY}, {"best_ability", BEST_ABILITY}, {"no_ability", NO_ABILITY}};
constexpr Word kWorldTypes[] = {{"small", WT_SMALL},   {"medium", WT_MEDIUM}, {"large", WT_LARGE},
                                {"huge", WT_HUGE},     {"custom", WT_CUSTOM}};
constexpr Word kPlanetColours[] = {{"earthlike", 0}, {"tropical", 1}, {"mars", 2}, {"icy", 3},
                                   {"dry", 4},       {"volcanic", 5}, {"alien", 6}};

constexpr int kFileTypeNewGame = 2;
constexpr int kLastVersion = 34;
// Keys -2 to 3 are six values for five levels; ParseProfileGenData folds the top two together.
constexpr int kLowestSkillKey = -2;
constexpr int kHighestSkillKey = 3;
constexpr int kHighestComputerSkill = 4;

// The terrain mix of a custom planet, in percentTerrain order.
struct TerrainKey {
  const char* key;
  int most;
};
// The position in this table is the index written into percentTerrain, so reordering rows would
// give a percentage to another terrain. As the six must add up to 100, the ocean limit of 75
// leaves at least 25 for the rest.
constexpr TerrainKey kTerrainKeys[] = {{"Percent Oceans", 75},  {"Percent Plains", 100},
                                       {"Percent Forests", 100}, {"Percent Swamps", 100},
                                       {"Percent Mountains", 100}, {"Percent Wastelands", 100}};

template <size_t N>
bool ReadWord(const char* section, const char* key, const Word (&words)[N], int* value,
              const char* file) {
  char buf[kWordBufferSize];
  if (!ReadProfileStr(section, key, buf, sizeof buf, file)) return false;
  for (const Word& w : words) {
    if (std::strcmp(buf, w.text) == 0) {
      *value = w.value;
      return true;
    }
  }
  return false;
}

// Fails for a missing key alone. Any other text than "true", such as "True" or "1", is a
// successful read of 0.
bool ReadBool(const char* section, const char* key, int* value, const char* file) {
  char buf[kWordBufferSize];
  if (!ReadProfileStr(section, key, buf, sizeof buf, file)) return false;
  *value = std::strcmp(buf, "true") == 0 ? 1 : 0;
  return true;
}

// Both bounds are accepted values.
bool ReadInRange(const char* section, const char* key, int lowest, int highest, int* value,
                 const char* file) {
  int v = 0;
  if (!ReadProfileNum(section, key, &v, file) || v < lowest || v > highest) return false;
  *value = v;
  return true;
}

// For settings whose valid values have gaps: with {2, 3, 5}, a 4 is refused although it lies
// between the ends.
bool ReadOneOf(const char* section, const char* key, std::initializer_list<int> allowed,
               int* value, const char* file) {
  int v = 0;
  if (!ReadProfileNum(section, key, &v, file)) return false;
  if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) return false;
  *value = v;
  return true;
}

// A whole decimal int: an optional sign, then digits only.
bool ParseDecimal(std::string_view text, int* value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches a lone sign as well as an empty text.
  if (text.empty()) return false;
  // Wider than int, because the magnitude of the lowest int is one more than the highest int.
  int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Tested after each digit, so the next multiplication by ten starts from a small number and
    // cannot overflow int64_t, however many digits follow.
    if (magnitude > int64_t{std::numeric_limits<int>::max()} + 1) return false;
  }
  const int64_t v = negative ? -magnitude : magnitude;
  // With a 32-bit int, 2147483648 passes the loop: "-2147483648" is accepted, while the same
  // digits without the minus are refused here.
  if (v > std::numeric_limits<int>::max()) return false;
  *value = static_cast<int>(v);
  return true;
}

// The fields of "Scenario Options" in file order; false at the first missing or invalid key.
bool ReadGenFields(const char* file, SAVE_GEN_DATA* gen) {
  int v = 0;
  if (!ReadInRange(kScenario, "Players", 2, 7, &v, file)) return false;
  gen->numPlayers = v;
  if (!ReadWord(kScenario, "Victory Condition", kVictoryTypes, &v, file)) return false;
  gen->gameVictoryType = static_cast<int8_t>(v);
  if (!ReadOneOf(kScenario, "Win Cities", {2, 3, 5, 7, 10}, &v, file)) return false;
  gen->citiesToWin = v;
  if (!ReadOneOf(kScenario, "Win Shrines", {2, 3, 5}, &v, file)) return false;
  gen->numShrinesToWin = v;
  if (!ReadOneOf(kScenario, "Win Turns", {3, 5, 8}, &v, file)) return false;
  gen->numTurnsToWin = v;
  if (!ReadInRange(kScenario, "AI Skill Level", kLowestSkillKey, kHighestSkillKey, &v, file)) {
    return false;
  }
  // Still the raw key value, -2 to 3; ParseProfileGenData shifts it to a level afterwards.
  gen->computerSkill = v;
  if (!ReadBool(kScenario, "Random Events", &v, file)) return false;
  gen->eventsOn = v;
  if (!ReadBool(kScenario, "Allow Alliances", &v, file)) return false;
  gen->allowAlliances = v;
  if (!ReadBool(kScenario, "Fast Production", &v, file)) return false;
  gen->fastProduction = v;
  if (!ReadBool(kScenario, "World Resources", &v, file)) return false;
  gen->fUseWorldSpecificResources = v;
  if (!ReadBool(kScenario, "Last Player Timer", &v, file)) return false;
  gen->lastPlayerTimer = v;
  // The clock must be present and within range even when its timer is off; otherwise the whole
  // section fails.
  if (!ReadInRange(kScenario, "Last Player Clock", 3, 960, &v, file)) return false;
  gen->lastPlayerClock = v;
  // The two turn clocks exclude each other; the last-player clock wins.
  if (!ReadBool(kScenario, "Auto Timer", &v, file)) return false;
  // With both timers "true", lastPlayerTimer stays 1 and autoTimer becomes 0.
  gen->autoTimer = gen->lastPlayerTimer != 0 ? 0 : v;
  if (!ReadInRange(kScenario, "Auto Timer Clock", 3, 960, &v, file)) return false;
  gen->autoTimerClock = v;
  if (!ReadWord(kScenario, "Racial Abilities", kAbilities, &v, file)) return false;
  gen->abilityType = v;
  return true;
}

}  // namespace

int ReadProfileStr(const char* section, const char* key, char* buf, uint32_t size,
                   const char* file) {
  // Whether the value is the marker can only be told when at least the marker and one more
  // character fit; smaller buffers are filled from a scratch copy.
  constexpr uint32_t kScratchSize = sizeof kProfileMissing + 1;
  // The marker takes 8 bytes with its terminator, so the limit is 9. In 8 bytes a value "<empty>x"
  // would be cut to "<empty>" and pass for a missing key.
  if (buf != nullptr && size >= kScratchSize) {
    plat::GetPrivateProfileStringA(section, key, kProfileMissing, buf, size, file);
    return std::strcmp(buf, kProfileMissing) != 0 ? 1 : 0;
  }
  char scratch[kScratchSize];
  plat::GetPrivateProfileStringA(section, key, kProfileMissing, scratch, sizeof scratch, file);
  // A null buf or a size of 0 is allowed and just asks whether the key exists. With size 4, a
  // missing key leaves "<em" in buf.
  if (buf != nullptr && size > 0) {
    const size_t n = std::min<size_t>(std::strlen(scratch), size - 1);
    std::memcpy(buf, scratch, n);
    buf[n] = '\0';
  }
  // Judged from the scratch copy, as buf may hold too little of the text to tell.
  return std::strcmp(scratch, kProfileMissing) != 0 ? 1 : 0;
}

int ReadProfileNum(const char* section, const char* key, int* value, const char* file) {
  char buf[kNumberBufferSize];
  if (!ReadProfileStr(section, key, buf, sizeof buf, file)) return 0;
  int v = 0;
  if (!ParseDecimal(buf, &v)) return 0;
  // A null value is allowed: the call then just checks that the key holds a valid number.
  if (value != nullptr) *value = v;
  return 1;
}

int ParseProfileHeader(const char* file, SAVE_HEADER* header, char* name, int nameSize) {
  if (header == nullptr) return 0;
  int v = 0;
  if (!ReadWord(kMeta, "File Type", kFileTypes, &v, file)) return 0;
  header->fileType = v;
  if (!ReadInRange(kMeta, "Version", 0, kLastVersion, &v, file)) return 0;
  header->version = v;
  // A new game has no name to read, so it succeeds even without a name buffer.
  if (header->fileType == kFileTypeNewGame) {
    if (name != nullptr && nameSize > 0) name[0] = '\0';
    return 1;
  }
  // Must come before the cast below, which would turn a negative size into a huge one.
  if (name == nullptr || nameSize <= 0) return 0;
  return ReadProfileStr(kMeta, "Name", name, static_cast<uint32_t>(nameSize), file);
}

int ParseProfileGenData(const char* file, SAVE_GEN_DATA* gen) {
  if (gen == nullptr) return 0;
  *gen = SAVE_GEN_DATA{};
  // The result is kept instead of returning at once, so that the skill is converted after a failed
  // read too. The cleared 0 then becomes level 2.
  const bool complete = ReadGenFields(file, gen);
  // The key counts from -2; the rules know levels 0..4 only, and every table indexed by the level
  // has five rows, so the highest key value plays as the highest level.
  const int skill = gen->computerSkill - kLowestSkillKey;
  // Key -2 gives 0, key 2 gives 4, and key 3 gives 5, which is held to 4.
  gen->computerSkill = std::clamp(skill, 0, kHighestComputerSkill);
  return complete ? 1 : 0;
}

int ParseProfileWorld(const char* file, WORLD* world, WORLD_TYPES* type) {
  if (world == nullptr || type == nullptr) return 0;
  int v = 0;
  if (!ReadWord(kWorld, "Type", kWorldTypes, &v, file)) return 0;
  *type = static_cast<WORLD_TYPES>(v);
  // For the fixed size classes world is left untouched.
  if (v != WT_CUSTOM) return 1;

  if (!ReadInRange(kWorld, "Size", 20, 40, &v, file)) return 0;
  // One key sets both sides, so a custom planet is square; the limit of 40 fits int8_t.
  world->w = static_cast<int8_t>(v);
  world->h = static_cast<int8_t>(v);
  if (!ReadWord(kWorld, "Color", kPlanetColours, &v, file)) return 0;
  world->color = static_cast<int8_t>(v);
  int sum = 0;
  for (size_t i = 0; i < std::size(kTerrainKeys); ++i) {
    if (!ReadInRange(kWorld, kTerrainKeys[i].key, 0, kTerrainKeys[i].most, &v, file)) return 0;
    PACKED_SET(world->percentTerrain, i, v);
    sum += v;
  }
  // The percentages are already stored by now: a mix adding up to 90 returns 0 but stays in world.
  return sum == 100 ? 1 : 0;
}

int ParseProfileStartupFields(const char* file, int* role, char* saveFile, int saveFileSize,
                              char* address, int addressSize) {
  if (role == nullptr) return 0;
  char buf[kWordBufferSize];
  if (!ReadProfileStr(kStartup, "Role", buf, sizeof buf, file)) return 0;
  *role = std::strcmp(buf, "master") == 0 ? 1 : 0;
  // The size test stands before the read, so the cast sees a positive number. The key is required
  // for either role.
  if (saveFile == nullptr || saveFileSize <= 0 ||
      !ReadProfileStr(kStartup, "Save File", saveFile, static_cast<uint32_t>(saveFileSize), file)) {
    return 0;
  }
  // Checked this late, a missing address buffer still leaves role and saveFile filled in.
  if (address == nullptr || addressSize <= 0) return 0;
  return ReadProfileStr(kStartup, "Master Address", address, static_cast<uint32_t>(addressSize),
                        file);
}
