#include "engine/game/assertion.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/game/startup.h"
#include "screens/message_box.h"

namespace {

// Number of entries into _Assert. The orderly shutdown may itself fail a check (or another
// thread may), and that must not start a second shutdown inside the first.
std::atomic<int> assertEntries{0};

std::atomic<AssertShutdown> assertShutdown{&AppExit};

constexpr const char* kTitle = "Assertion failure";

}  // namespace

void _Assert(const char* file, unsigned line) {
  const bool nested = assertEntries.fetch_add(1, std::memory_order_acq_rel) > 0;
  if (file == nullptr) file = "?";

  std::fflush(nullptr);
  std::FILE* log = std::fopen("DEBUG.TXT", "a");
  if (log == nullptr) {
    if (!nested) {
      UserMessage(kTitle, "Fatal error _Assert can't write DEBUG.TXT", MB_STYLE_OK_ONLY, nullptr,
                  0);
    }
    std::abort();
  }
  std::fprintf(log, "\nAssertion failed: %s, line %u\n", file, line);
  std::fclose(log);
  if (nested) std::abort();

  // Without a window the box cannot open and returns at once; either way we go on to the end.
  UserMessage(kTitle, "Assertion failed: see DEBUG.TXT", MB_STYLE_OK_ONLY, nullptr, 0);
  AssertShutdown shutdown = assertShutdown.load(std::memory_order_acquire);
  if (shutdown != nullptr) shutdown();
  std::abort();
}

AssertShutdown SetAssertShutdown(AssertShutdown shutdown) {
  return assertShutdown.exchange(shutdown, std::memory_order_acq_rel);
}
