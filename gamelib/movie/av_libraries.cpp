/*
 * Opens the FFmpeg libraries at run time and resolves their functions into one table, which
 * callers get through AvLibraries. The first such call does the loading and its outcome, success
 * or failure, is kept in a function-local static, so later calls cost a lookup and never retry. A
 * test flag, checked ahead of that static, can withhold the table without disturbing what is
 * cached.
 */
#include "gamelib/movie/av_libraries.h"

#include "platform/shared_libraries.h"
#include "platform/state_reset.h"

// Adjacent string literals join at compile time: a major version of 60 turns "libavutil" into
// "libavutil.so.60".
#define KESTRANE_AV_SONAME(base, major) base ".so." AV_STRINGIFY(major)

// Must keep the order of the AvLibrary enum, whose values index this array and the handles in
// LoadAvFunctions.
const char* const kAvLibraryNames[kAvLibraryCount] = {
    KESTRANE_AV_SONAME("libavutil", LIBAVUTIL_VERSION_MAJOR),
    KESTRANE_AV_SONAME("libswresample", LIBSWRESAMPLE_VERSION_MAJOR),
    KESTRANE_AV_SONAME("libswscale", LIBSWSCALE_VERSION_MAJOR),
    KESTRANE_AV_SONAME("libavcodec", LIBAVCODEC_VERSION_MAJOR),
    KESTRANE_AV_SONAME("libavformat", LIBAVFORMAT_VERSION_MAJOR),
};

#undef KESTRANE_AV_SONAME

namespace {

bool sMissingForTest = false;

struct LoadedTable {
  AvFunctions table;
  bool loaded = false;
  std::string why;
};

const LoadedTable& Loaded() {
  // The language runs this initializer once, even with several threads calling; the reason for a
  // failure is stored so that each later caller can be told it.
  static const LoadedTable loaded = [] {
    LoadedTable t;
    t.loaded = LoadAvFunctions(kAvLibraryNames, &t.table, &t.why);
    return t;
  }();
  return loaded;
}

}  // namespace

// Clears just the flag; the loaded table survives a reset.
KESTRANE_STATE_RESET(kResetHooks, [] { sMissingForTest = false; });

bool LoadAvFunctions(const char* const (&names)[kAvLibraryCount], AvFunctions* table, std::string* why) {
  *table = AvFunctions{};
  void* libraries[kAvLibraryCount] = {};
  // Each library loads its own dependencies; the order only makes a missing base library the one
  // reported.
  for (int i = 0; i < kAvLibraryCount; ++i) {
    libraries[i] = plat::OpenSharedLibrary(names[i]);
    if (libraries[i] == nullptr) {
      *why = std::string(names[i]) + " cannot be loaded: " + plat::SharedLibraryError();
      return false;
    }
  }
  // After the first missing function the remaining expansions do nothing, so *why names that one.
  // The table is then cleared, and the caller never sees it partly filled.
  bool complete = true;
#define KESTRANE_AV_RESOLVE(library, name)                                                        \
  if (complete) {                                                                                 \
    table->name = reinterpret_cast<decltype(table->name)>(plat::SharedLibrarySymbol(libraries[library], #name)); \
    if (table->name == nullptr) {                                                                 \
      *why = std::string(names[library]) + " has no " #name;                                      \
      complete = false;                                                                           \
    }                                                                                             \
  }
  KESTRANE_AV_FUNCTIONS(KESTRANE_AV_RESOLVE)
#undef KESTRANE_AV_RESOLVE
  if (!complete) *table = AvFunctions{};
  return complete;
}

const AvFunctions* AvLibraries(std::string* why) {
  // Tested before Loaded(), so a withheld answer does not trigger loading.
  if (sMissingForTest) {
    if (why != nullptr) *why = "the video libraries are held back by a test";
    return nullptr;
  }
  const LoadedTable& t = Loaded();
  if (!t.loaded && why != nullptr) *why = t.why;
  // Points into the static, so callers share one table and must not free it.
  return t.loaded ? &t.table : nullptr;
}

void SetAvLibrariesMissingForTest(bool missing) { sMissingForTest = missing; }
