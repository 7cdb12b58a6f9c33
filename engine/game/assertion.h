// The fatal assertion: records where it failed in "DEBUG.TXT" in the current folder, tells the
// user, ends the program in order and aborts. It never returns.
#pragma once

[[noreturn]] void _Assert(const char* file, unsigned line);

// Internal consistency check; a false condition ends the program.
#define KASSERT(cond) ((cond) ? static_cast<void>(0) : _Assert(__FILE__, __LINE__))

// The orderly end run by a failed assertion before it aborts: AppExit unless replaced (tests
// put a shutdown there that fails a check of its own). Returns the previous one.
using AssertShutdown = void (*)();
AssertShutdown SetAssertShutdown(AssertShutdown shutdown);
