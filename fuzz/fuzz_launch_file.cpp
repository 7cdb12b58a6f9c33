// The launch file's sections and the initialisation-file reader under them, fed any file.
// Whatever the file holds, buffers stay terminated inside their sizes, and every value a parser
// stores is one the rules accept (fields it did not reach keep their cleared values).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "commands/launch_file.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/save_records.h"
#include "engine/state/world_records.h"
#include "fuzz_common.h"
#include "platform/profile_strings.h"

namespace {

// The fill byte is not zero, so a freshly filled buffer holds no terminator; one found later must
// have been written by the code under test.
constexpr char kCanary = '\x7E';

// The file is made once per process under a unique name, so fuzzers running side by side never
// share it; later inputs reuse the same path.
const std::string& FilePath() {
  static const std::string path = [] {
    char name[] = "/tmp/kestrane-fuzz-launch-XXXXXX";
    const int fd = mkstemp(name);
    Check(fd >= 0);
    close(fd);
    return std::string(name);
  }();
  return path;
}

void WriteFile(const uint8_t* data, size_t size) {
  // Truncating drops the tail of a longer earlier input, which would otherwise be parsed as part
  // of this one.
  const int fd = open(FilePath().c_str(), O_WRONLY | O_TRUNC);
  Check(fd >= 0);
  size_t done = 0;
  // write may accept fewer bytes than asked, so the loop resumes at the first unwritten byte; an
  // empty input skips it and leaves an empty file.
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    Check(n > 0);
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// A buffer of `size` usable bytes followed by guard bytes that nothing may touch.
struct Guarded {
  // The usable size must stay below 96 to leave a guard: 64 leaves 32 guard bytes, 95 leaves one.
  explicit Guarded(size_t usable) : size(usable) { std::memset(bytes, kCanary, sizeof bytes); }
  bool TerminatedAndGuarded() const {
    if (size > 0 && std::memchr(bytes, '\0', size) == nullptr) return false;
    for (size_t i = size; i < sizeof bytes; ++i) {
      if (bytes[i] != kCanary) return false;
    }
    return true;
  }
  // Unlike TerminatedAndGuarded, this covers the usable bytes too, so it holds only if the buffer
  // shows no write at all.
  bool Untouched() const {
    for (const char b : bytes) {
      if (b != kCanary) return false;
    }
    return true;
  }
  char bytes[96];
  size_t size;
};

bool OneOf(int v, std::initializer_list<int> allowed) {
  for (const int a : allowed) {
    if (v == a) return true;
  }
  return false;
}

// Zero stands for a field the parser never reached: with limits 2 and 7, 0 and 2 pass but 1 and 8
// fail.
bool InRangeOrUnread(int v, int lowest, int highest) {
  return v == 0 || (v >= lowest && v <= highest);
}

void CheckGenData(const char* file) {
  SAVE_GEN_DATA gen;
  // The fill is nonzero so that the zero checks below prove the parser cleared the record itself;
  // a zeroed record would hide a missing clear.
  std::memset(&gen, 0xA5, sizeof gen);
  const int ok = ParseProfileGenData(file, &gen);
  Check(ok == 0 || ok == 1);
  const int skill = gen.computerSkill;
  Check(skill >= 0 && skill <= 4);
  const int players = gen.numPlayers, victory = gen.gameVictoryType, cities = gen.citiesToWin;
  const int shrines = gen.numShrinesToWin, turns = gen.numTurnsToWin;
  const int lastTimer = gen.lastPlayerTimer, autoTimer = gen.autoTimer;
  const int lastClock = gen.lastPlayerClock, autoClock = gen.autoTimerClock;
  const int ability = gen.abilityType;
  Check(InRangeOrUnread(players, 2, 7));
  Check(victory >= 0 && victory <= 2);
  Check(OneOf(cities, {0, 2, 3, 5, 7, 10}));
  Check(OneOf(shrines, {0, 2, 3, 5}));
  Check(OneOf(turns, {0, 3, 5, 8}));
  for (const int flag : {int{gen.eventsOn}, int{gen.allowAlliances}, int{gen.fastProduction},
                         int{gen.fUseWorldSpecificResources}, lastTimer, autoTimer}) {
    Check(flag == 0 || flag == 1);
  }
  Check(!(lastTimer && autoTimer));
  Check(InRangeOrUnread(lastClock, 3, 960) && InRangeOrUnread(autoClock, 3, 960));
  Check(ability >= 0 && ability <= 2);
  // After success zero no longer passes as unread for these fields. The last player's clock is
  // left out, so it may still be zero.
  if (ok) Check(players != 0 && cities != 0 && shrines != 0 && turns != 0 && autoClock != 0);
  // Nothing outside the section's fields is written.
  const int seed = gen.gameSeed, local = gen.localHumanPlayer;
  Check(seed == 0 && local == 0);
}

void CheckWorld(const char* file) {
  WORLD world{};
  // A valid starting type keeps the range check below meaningful when the parser stops before
  // storing one.
  WORLD_TYPES type = WT_SMALL;
  const int ok = ParseProfileWorld(file, &world, &type);
  Check(type >= WT_SMALL && type <= WT_CUSTOM);
  const int w = world.w, h = world.h, color = world.color;
  Check(w == h && InRangeOrUnread(w, 20, 40));
  Check(color >= 0 && color <= 6);
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    const int p = PACKED_GET(world.percentTerrain, i);
    Check(p >= 0 && p <= (i == 0 ? 75 : 100));
    sum += p;
  }
  // A complete custom world must share out exactly 100 percent, for example 75 and 25 with four
  // zeros, and its nonzero size is then 20 to 40.
  if (ok && type == WT_CUSTOM) Check(sum == 100 && w != 0);
  if (type != WT_CUSTOM) Check(w == 0 && sum == 0);
}

void CheckHeaderAndStartup(const char* file, size_t small) {
  SAVE_HEADER header{};
  Guarded name(small);
  const int ok = ParseProfileHeader(file, &header, name.bytes, static_cast<int>(name.size));
  const int fileType = header.fileType, version = header.version;
  Check(fileType >= 0 && fileType <= 2 && version >= 0 && version <= 34);
  // Failure may leave the name wholly untouched, but a partly written name without a terminator
  // fails either way.
  Check(ok ? name.TerminatedAndGuarded() : name.TerminatedAndGuarded() || name.Untouched());

  // -1 marks a role that was never stored, so the check below accepts it beside 0 and 1.
  int role = -1;
  Guarded save(small), address(95);
  ParseProfileStartupFields(file, &role, save.bytes, static_cast<int>(save.size), address.bytes,
                            static_cast<int>(address.size));
  Check(role >= -1 && role <= 1);
  Check(save.TerminatedAndGuarded() || save.Untouched());
  Check(address.TerminatedAndGuarded() || address.Untouched());
}

void CheckReader(const char* file, size_t small) {
  for (const char* section : {"Meta", "Scenario Options", "World", "Startup"}) {
    Guarded value(small);
    const uint32_t n = plat::GetPrivateProfileStringA(section, "Name", "fallback", value.bytes,
                                                      static_cast<uint32_t>(value.size), file);
    // The count excludes the terminator: with one usable byte only an empty string and a count of
    // 0 can pass.
    Check(n < value.size && value.bytes[n] == '\0' && std::strlen(value.bytes) == n);
    Check(value.TerminatedAndGuarded());

    Guarded keys(small);
    // A null key asks for the section's key names, separated by zero bytes, so strlen would stop
    // at the first name and is not compared with the count.
    const uint32_t k = plat::GetPrivateProfileStringA(section, nullptr, nullptr, keys.bytes,
                                                      static_cast<uint32_t>(keys.size), file);
    Check(keys.TerminatedAndGuarded());
    Check(k < keys.size && keys.bytes[k] == '\0');
  }
  Guarded sections(small);
  const uint32_t s = plat::GetPrivateProfileStringA(nullptr, nullptr, nullptr, sections.bytes,
                                                    static_cast<uint32_t>(sections.size), file);
  Check(sections.TerminatedAndGuarded() && s < sections.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The margin above the limit lets files too long for the reader's limit be tried as well.
  if (size > plat::kProfileFileLimit + 4096) return 0;
  WriteFile(data, size);
  const char* file = FilePath().c_str();
  // A buffer size between 1 and 64 taken from the input, so short and cut values both occur.
  const size_t small = 1 + (size == 0 ? 0 : data[size - 1] % 64);
  CheckGenData(file);
  CheckWorld(file);
  CheckHeaderAndStartup(file, small);
  CheckReader(file, small);
  return 0;
}
