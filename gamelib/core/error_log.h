// Library errors: the last-error code, the error texts, the log "err.log" in the program's folder
// and the fatal error path.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The library's own code for a short read.
constexpr uint32_t GL_ERR_UNEXPECTED_EOF = 0x2000000A;

// Log mask bits (GLErrLogLevel).
enum : uint32_t {
  GL_LOG_FILE_ERRORS = 0x00000001,
  GL_LOG_FILE_OPENS = 0x00000002,
  GL_LOG_FILE_READS = 0x00000004,
  GL_LOG_FILE_WRITES = 0x00000008,
  GL_LOG_SERVICES = 0x00000010,
  GL_LOG_FATAL_AGAIN = 0x00000080,
  GL_LOG_PORT_LOCKS = 0x00000100,
  GL_LOG_SOUND_BUFFERS = 0x00000400,
  GL_LOG_IMAGE_CONVERSIONS = 0x00000800,
  GL_LOG_EXTERNAL = 0x00001000,
  GL_LOG_ON = 0x80000000u,
};

// The mask the start-up sets when the game runs in a window or with its debug flag.
constexpr uint32_t GL_LOG_DEFAULT_DEBUG = 0x80000091u;

// The log mask; 0 (no log) until the start-up switches the log on. Atomic because the sound
// timer's thread logs too.
extern std::atomic<uint32_t> GLErrLogLevel;

// The developer's debug flag from the command line; `fatal` stops at a debugger first (only when
// one is attached).
extern int32_t glDebuggerActive;
// Visual debugging aids: bit 0x1 frames update rectangles, 0x2 is read by the widget toolkit,
// 0x4 logs the mouse position; the rate is in milliseconds.
extern int32_t glGameDebugFlags;
extern int32_t glGameDebugUpdateRate;

// The last library error is kept as code | 0xC0000000.
void SetGLError(uint32_t err);
uint32_t GetLastGLError();
// The text of err & 0x3FFFFFFF; unknown codes give "Unknown error %d" in a per-thread buffer
// that stays valid until that thread's next unknown code.
const char* GetGLErrorStr(uint32_t err);

// Appends a formatted line (at most 1023 characters; the caller supplies "\r\n") to "err.log"
// when the log is on. Safe to call from any thread: lines are written whole, one at a time.
// If the log can be neither opened nor created, logging stops for the rest of the run.
void WriteErrLog(const char* str, ...) __attribute__((format(printf, 1, 2)));

// Receives every formatted line while mask bit 0x1000 is set.
using GLExternalErrLogProc = void (*)(const char* line);
void SetExternalErrLog(GLExternalErrLogProc proc);

// The program's folder, a separator and name, however long: a name the file calls cannot take
// is refused by them, never cut short to name another file.
std::string MakeErrLogName(const char* name);
// Starts a new log (only when the log is on): the previous "err.log" becomes "err.bak" and the
// new one begins with "Error log started, month/day/year, hour:minute:second" in UTC.
void ClearErrLog();
// Removes the last line of the log.
void ClearErrLogLine();

// Shows a message to the player. The windowing layer installs the real error box; until then
// the text goes to standard error.
using GLErrorBoxProc = void (*)(const char* text);
GLErrorBoxProc SetErrorBoxProc(GLErrorBoxProc proc);
// The program's own string table, used by ResErrorMsg; returns null for a missing string.
using GLProgramStringProc = const char* (*)(int32_t id);
GLProgramStringProc SetProgramStringProc(GLProgramStringProc proc);

// Formats (at most 1023 characters), logs the text as it stands and shows it in the error box.
void ErrorMsg(const char* str, ...) __attribute__((format(printf, 1, 2)));
// The same with the format taken from the program's string `id`; returns 1 when shown, 0 when
// the string does not exist.
int32_t ResErrorMsg(int32_t id, ...);

// Shows and logs the message (at most 511 characters; logged once more under mask bit 0x80) and
// ends the program with exit code 1.
[[noreturn]] void fatal(const char* errStr, ...) __attribute__((format(printf, 1, 2)));
// The library's internal consistency checks: fatal("debug_chk, line %d, file %s", ...).
[[noreturn]] void debugfail(int32_t line, const char* filename);
