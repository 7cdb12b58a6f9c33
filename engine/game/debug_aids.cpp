/*
 * Carries debug texts to one replaceable receiver, times stretches of code and describes the
 * operating system. DebugMessage and DebugMessageF both end in FileDebug, which loads the receiver
 * pointer once and drops the text when it is null. The stopwatch and the platform text live in
 * statics, so a new call to StartProfile or GetPlatformString replaces the earlier result.
 */
#include "engine/game/debug_aids.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "platform/system_queries.h"
#include "platform/state_reset.h"

namespace {

// Atomic so a receiver can be swapped while another thread reports.
std::atomic<DebugReceiver> debugReceiver{nullptr};

char exVersion[256];

std::chrono::steady_clock::time_point profileStart{};

}  // namespace

OS_VERSION_INFO osv;
int debugVar1 = 0;
int debugVar2 = 0;
int debugVar3 = 0;
int debugVar4 = 0;

void FileDebug(const char* text) {
  DebugReceiver receiver = debugReceiver.load(std::memory_order_acquire);
  if (receiver != nullptr && text != nullptr) receiver(text);
}

void DebugMessage(const char* text) { FileDebug(text); }

void DebugMessageF(const char* format, ...) {
  // Tested before formatting to spare the work. FileDebug loads the pointer again, so a receiver
  // removed in between just gets no text.
  if (debugReceiver.load(std::memory_order_acquire) == nullptr) return;
  // Longer texts are cut to 1023 characters plus the terminator.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  FileDebug(text);
}

DebugReceiver SetDebugReceiver(DebugReceiver receiver) {
  return debugReceiver.exchange(receiver, std::memory_order_acq_rel);
}

void InitDebugOutput() {}
void OutputGameOptions() {}
void DrawPhase(int phase) {}
void ShowDebugStats() {}
void DrawQueueSize() {}
void WriteOutGame() {}

const char* GetPlatformString() {
  // Cleared first, so a failed version query yields "POSIX version 0.0 build 0" and an empty
  // second line.
  osv = OS_VERSION_INFO{};
  osv.infoSize = sizeof osv;
  osv.platformId = kPlatformPosix;

  const char* system = "POSIX";
  plat::SystemVersion info;
  if (plat::ReadSystemVersion(&info)) {
    system = info.name;
    osv.majorVersion = info.major;
    osv.minorVersion = info.minor;
    osv.buildNumber = info.patch;
    std::snprintf(osv.csdVersion, sizeof osv.csdVersion, "%s %s", info.release, info.machine);
  }
  std::snprintf(exVersion, sizeof exVersion, "%s version %d.%d build %d\n%s", system,
                static_cast<int>(osv.majorVersion), static_cast<int>(osv.minorVersion),
                static_cast<int>(osv.buildNumber), osv.csdVersion);
  return exVersion;
}

void StartProfile() { profileStart = std::chrono::steady_clock::now(); }

long EndProfile() {
  const auto elapsed = std::chrono::steady_clock::now() - profileStart;
  // Fractions are dropped: 1999 microseconds count as 1 millisecond.
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ShowProfile() { DebugMessageF("Milliseconds: %ld", EndProfile()); }

void MyDeleteObject(void* object) {}

KESTRANE_STATE_RESET(kResetHooks, [] {
  SetDebugReceiver(nullptr);
});
