// Debug aids: the debug-message sink, timing helpers, the platform description and the
// debug switches of the developer menu.
//
// The sink discards its texts in a normal run. Tests install a receiver to watch them.
#pragma once
#include <cstdint>

// Hands text to the debug sink.
void DebugMessage(const char* text);
// Formats into the sink; the formatting is skipped when nothing receives the text.
void DebugMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the sink's texts end up: nowhere unless a receiver is installed.
void FileDebug(const char* text);

using DebugReceiver = void (*)(const char* text);
// Installs a receiver (null for none) and returns the previous one.
DebugReceiver SetDebugReceiver(DebugReceiver receiver);

// Hooks called at fixed points of start-up, setup and the turn; they report nothing here.
void InitDebugOutput();
void OutputGameOptions();
void DrawPhase(int phase);
void ShowDebugStats();
void DrawQueueSize();
void WriteOutGame();

// Operating-system description, filled by GetPlatformString.
struct OS_VERSION_INFO {
  uint32_t infoSize;
  uint32_t majorVersion;
  uint32_t minorVersion;
  uint32_t buildNumber;
  uint32_t platformId;
  char csdVersion[128];  // kernel release and machine
};
// Platform ids 0 to 2 belong to other systems; this build runs on a POSIX kernel.
inline constexpr uint32_t kPlatformPosix = 3;

extern OS_VERSION_INFO osv;
// Fills osv and returns "<system> version <major>.<minor> build <patch>\n<release> <machine>"
// from a static buffer.
const char* GetPlatformString();

// Millisecond stopwatch for ad-hoc timing.
void StartProfile();
long EndProfile();
void ShowProfile();

// Developer switches. debugVar2 reveals the whole map.
extern int debugVar1;
extern int debugVar2;
extern int debugVar3;
extern int debugVar4;
// ToggleDebugOption, which switches them, is in debug_switches.h.

// Drawing objects are released by their owners on this platform.
void MyDeleteObject(void* object);
