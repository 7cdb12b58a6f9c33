/*
 * Linux system calls and the text files under /proc supply facts about the machine and this
 * process. The functions are independent, keep no state between calls and report failure through
 * null, zero or false.
 */
#include "platform/system_queries.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {

std::FILE* OpenPlainFileForReading(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int status = fcntl(fd, F_GETFL);
  std::FILE* f = nullptr;
  // The type is checked on the open descriptor, so the file examined is the one read. O_NONBLOCK
  // has then served its purpose and is cleared.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && status >= 0 &&
      fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0) {
    f = fdopen(fd, "rb");
  }
  // Once fdopen succeeds the stream owns the descriptor; otherwise it is closed here.
  if (f == nullptr) close(fd);
  return f;
}

MemoryFigures ReadMemoryFigures() {
  MemoryFigures m{0, 0, 0};
  uint64_t memAvailable = 0, swapFree = 0, memTotal = 0, swapTotal = 0;
  bool haveAvailable = false;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof(line), f) != nullptr) {
      unsigned long long kb = 0;
      // Each pattern matches only its own label. "SwapFree: 2048 kB" gives 2048 * 1024 = 2097152
      // bytes.
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        memAvailable = kb * 1024;
        haveAvailable = true;
      } else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) {
        swapFree = kb * 1024;
      } else if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) {
        memTotal = kb * 1024;
      } else if (std::sscanf(line, "SwapTotal: %llu kB", &kb) == 1) {
        swapTotal = kb * 1024;
      }
    }
    std::fclose(f);
  }
  // Without a MemAvailable line, free plus buffer memory is used instead. The counts are in units
  // of mem_unit bytes and widened before multiplying.
  if (!haveAvailable) {
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
      memAvailable = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
      swapFree = static_cast<uint64_t>(info.freeswap) * info.mem_unit;
      memTotal = static_cast<uint64_t>(info.totalram) * info.mem_unit;
      swapTotal = static_cast<uint64_t>(info.totalswap) * info.mem_unit;
    }
  }
  m.availablePhysical = memAvailable;
  m.availableVirtual = memAvailable + swapFree;
  m.totalVirtual = memTotal + swapTotal;
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    m.availableVirtual = std::min<uint64_t>(m.availableVirtual, limit.rlim_cur);
    m.totalVirtual = std::min<uint64_t>(m.totalVirtual, limit.rlim_cur);
  }
  return m;
}

uint64_t InstalledMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for an unknown value, which would turn into a huge unsigned number.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

bool ReadSystemVersion(SystemVersion* out) {
  *out = SystemVersion{};
  utsname info{};
  if (uname(&info) != 0) return false;
  std::snprintf(out->name, sizeof out->name, "%s", info.sysname);
  std::snprintf(out->release, sizeof out->release, "%s", info.release);
  std::snprintf(out->machine, sizeof out->machine, "%s", info.machine);
  // "6.1-rc3" gives 6 and 1; scanning stops at the hyphen and patch keeps the 0 set above.
  std::sscanf(info.release, "%u.%u.%u", &out->major, &out->minor, &out->patch);
  return true;
}

bool DebuggerAttached() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof(line), f) != nullptr) {
    // The number after the label is the tracer's process id, 0 when there is none.
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return attached;
}

}  // namespace plat
