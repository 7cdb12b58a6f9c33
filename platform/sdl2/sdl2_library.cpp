/*
 * Fills a table of SDL2 function pointers from the shared library at run time. LoadSdl2Functions
 * does the work for a named library, and Sdl2Library runs it once and shares the result.
 */
#include "platform/sdl2/sdl2_library.h"

#include "platform/shared_libraries.h"

namespace plat {

bool LoadSdl2Functions(const char* name, Sdl2Functions* table, std::string* why) {
  *table = Sdl2Functions{};
  void* library = OpenSharedLibrary(name);
  // A null name is refused here, so the code below can build strings from it.
  if (library == nullptr) {
    *why = std::string(name != nullptr ? name : "") + " cannot be loaded: " + SharedLibraryError();
    return false;
  }
  bool complete = true;
// Looks a function up by its own spelled name. After the first one missing the rest are skipped,
// so the reason names that one.
#define KESTRANE_SDL2_RESOLVE(function)                                                           \
  if (complete) {                                                                                 \
    table->function = reinterpret_cast<decltype(table->function)>(SharedLibrarySymbol(library, #function)); \
    if (table->function == nullptr) {                                                             \
      *why = std::string(name) + " has no " #function;                                            \
      complete = false;                                                                           \
    }                                                                                             \
  }
  KESTRANE_SDL2_FUNCTIONS(KESTRANE_SDL2_RESOLVE)
#undef KESTRANE_SDL2_RESOLVE
  if (!complete) *table = Sdl2Functions{};
  return complete;
}

const Sdl2Functions* Sdl2Library(std::string* why) {
  struct Loaded {
    Sdl2Functions table;
    bool loaded = false;
    std::string why;
  };
  // A static's initialiser runs once even with several threads calling, and a failure is kept too,
  // so loading is not retried.
  static const Loaded loaded = [] {
    Loaded l;
    l.loaded = LoadSdl2Functions(kSdl2LibraryName, &l.table, &l.why);
    return l;
  }();
  if (!loaded.loaded && why != nullptr) *why = loaded.why;
  return loaded.loaded ? &loaded.table : nullptr;
}

}  // namespace plat
