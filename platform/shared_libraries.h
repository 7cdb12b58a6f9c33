// Shared libraries opened while the program runs, for the few services that are needed only
// now and then (the movie decoders): a program that never uses them never loads them, and its
// start does not pay for them.
#pragma once

namespace plat {

// Opens the shared library `name` (a file name the system's loader searches for, such as
// "libfoo.so.3", or a path) with every function bound at once, so that a library that cannot
// be used fails here rather than at a later call. Null when it cannot be loaded; the reason is
// left for SharedLibraryError. A library stays loaded for the rest of the process: opening it
// again hands back the same library.
void* OpenSharedLibrary(const char* name);

// The address of the function or variable `symbol` of an opened library; null when the library
// has none of that name (or library is null).
void* SharedLibrarySymbol(void* library, const char* symbol);

// Why the last OpenSharedLibrary or SharedLibrarySymbol of this thread failed ("" when none
// did).
const char* SharedLibraryError();

}  // namespace plat
