// What the game asks of the operating system outside windows, files and sound: opening a plain
// file without waiting on a pipe or device, the machine's memory, the system's name and version,
// and whether a debugger watches. The layers above call these instead of the system.
#pragma once
#include <cstdint>
#include <cstdio>

namespace plat {

// A stream on a plain file, or null. The open does not wait: a pipe or device named by mistake
// is refused instead of stalling the caller.
std::FILE* OpenPlainFileForReading(const char* path);

// Bytes of memory, each 0 when the system does not tell. Virtual memory is physical memory and
// swap together, held to the process's address-space limit.
struct MemoryFigures {
  uint64_t availablePhysical;
  uint64_t availableVirtual;
  uint64_t totalVirtual;
};
MemoryFigures ReadMemoryFigures();

// The machine's installed physical memory in bytes; 0 when the system does not tell.
uint64_t InstalledMemoryBytes();

// The running system's name and release ("major.minor.patch-extra" read into three numbers,
// missing parts 0). false, with everything zero or empty, when the system does not tell.
struct SystemVersion {
  char name[65];
  char release[65];
  char machine[65];
  unsigned major;
  unsigned minor;
  unsigned patch;
};
bool ReadSystemVersion(SystemVersion* out);

// true while a debugger traces this process.
bool DebuggerAttached();

}  // namespace plat
