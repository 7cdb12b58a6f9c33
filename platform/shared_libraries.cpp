#include "platform/shared_libraries.h"

#include <dlfcn.h>

#include <string>

namespace plat {

namespace {
// dlerror's text lasts only until the next call of the loader: the reason is copied.
thread_local std::string tLastError;
}  // namespace

void* OpenSharedLibrary(const char* name) {
  tLastError.clear();
  if (name == nullptr || name[0] == '\0') {
    tLastError = "no library named";
    return nullptr;
  }
  // The library's own symbols stay its own (RTLD_LOCAL): they resolve only through
  // SharedLibrarySymbol and never stand in for the program's.
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    tLastError = why != nullptr ? why : "cannot be loaded";
  }
  return library;
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  tLastError.clear();
  if (library == nullptr || symbol == nullptr) {
    tLastError = "no library or no symbol named";
    return nullptr;
  }
  dlerror();  // a symbol may be null itself: only dlerror tells a missing one
  void* address = dlsym(library, symbol);
  if (address == nullptr) {
    const char* why = dlerror();
    if (why != nullptr) tLastError = why;
  }
  return address;
}

const char* SharedLibraryError() { return tLastError.c_str(); }

}  // namespace plat
