/*
 * Keeps the library's last error code, turns codes into text, writes the log file and reports
 * messages up to the fatal exit. Nothing is logged until GL_LOG_ON is set in GLErrLogLevel. The
 * public log functions take logMutex themselves and AppendLogLine expects it held, so they must
 * not call one another while holding it. ErrorMsg and ResErrorMsg log a message before showing it,
 * and fatal goes through ErrorMsg before it ends the process.
 */
#include "gamelib/core/error_log.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path_translation.h"
#include "platform/system_queries.h"

std::atomic<uint32_t> GLErrLogLevel{0};
int32_t glDebuggerActive = 0;
int32_t glGameDebugFlags = 0;
int32_t glGameDebugUpdateRate = 1000;

namespace {

struct KnownError {
  uint32_t code;
  const char* text;
};

// First match wins, so the second 6 is never found; the table ends with (0, "No Error").
constexpr KnownError KnownGLErrors[] = {
    {1, "General error"},
    {8, "Out of memory"},
    {14, "Out of memory"},
    {6, "Invalid handle"},
    {6, "Invalid pointer"},
    {GL_ERR_UNEXPECTED_EOF, "Unexpected EOF"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many files open"},
    {5, "Access denied"},
    {19, "Disk write protected"},
    {25, "Seek error"},
    {29, "Write error"},
    {30, "Read error"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {33, "File locked"},
    {38, "Past EOF"},
    {39, "Disk full"},
    {80, "File exists"},
    {82, "Can'nt create file"},
    {108, "Drive locked"},
    {110, "Can't open file"},
    {112, "Disk full"},
    {123, "Invalid name"},
    {183, "File exists"},
    {0, "No Error"},
};

// One value for all threads: the latest SetGLError from any of them wins.
std::atomic<uint32_t> LastGLError{0};
thread_local char sgUnknownStr[32];

// One writer at a time: lines come from the main thread and from the sound timer's thread.
std::mutex logMutex;
// A plain pointer is enough because it is read and set only under logMutex; the two hooks below
// are used without that lock and so are atomic.
GLExternalErrLogProc sgpExternalOut = nullptr;
std::atomic<GLErrorBoxProc> errorBoxProc{nullptr};
std::atomic<GLProgramStringProc> programStringProc{nullptr};

// Appends one formatted line. The log mutex is held.
void AppendLogLine(const char* line) {
  // The callback runs with the log mutex held, so it must not call WriteErrLog or
  // SetExternalErrLog, which would wait for that mutex forever. It gets the line before the file
  // is tried, even an empty one.
  if ((GLErrLogLevel & GL_LOG_EXTERNAL) && sgpExternalOut != nullptr) sgpExternalOut(line);
  if (line[0] == '\0') return;
  const std::string name = MakeErrLogName("err.log");
  // The platform calls are used directly so that writing a line never changes the library's
  // last error and never logs about itself.
  plat::HANDLE fd = plat::CreateFileA(name.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
                                      nullptr, plat::OPEN_EXISTING, 0, plat::INVALID_HANDLE_VALUE);
  if (fd == plat::INVALID_HANDLE_VALUE) {
    // CREATE_ALWAYS empties a file that exists, so it comes only after opening the existing log
    // has failed.
    fd = plat::CreateFileA(name.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                           plat::CREATE_ALWAYS, 0, plat::INVALID_HANDLE_VALUE);
  }
  if (fd == plat::INVALID_HANDLE_VALUE) {
    GLErrLogLevel &= ~GL_LOG_ON;  // no log can be written: stay silent from now on
    return;
  }
  // A newly opened file starts at position 0, where writing would overwrite the oldest lines.
  plat::SetFilePointer(fd, 0, nullptr, plat::FILE_END);
  uint32_t written = 0;
  plat::WriteFile(fd, line, static_cast<uint32_t>(std::strlen(line)), &written, nullptr);
  plat::CloseHandle(fd);
}

void ShowErrorBox(const char* text) {
  // Loaded once, so that a change by another thread between the test and the call cannot leave a
  // null pointer to call.
  if (GLErrorBoxProc proc = errorBoxProc.load()) {
    proc(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

using plat::DebuggerAttached;

}  // namespace

// Code 2 is stored as 0xC0000002. Before the first call the value is a plain 0, which reads as "No
// Error".
void SetGLError(uint32_t err) { LastGLError = err | 0xC0000000u; }

uint32_t GetLastGLError() { return LastGLError; }

const char* GetGLErrorStr(uint32_t err) {
  // Takes off the two top bits SetGLError adds, so 0xC0000002 finds "File not found" and a bare 2
  // does too. Bit 0x20000000 survives, which GL_ERR_UNEXPECTED_EOF needs to match.
  const uint32_t code = err & 0x3FFFFFFFu;
  for (const KnownError& known : KnownGLErrors) {
    if (known.code == code) return known.text;
  }
  std::snprintf(sgUnknownStr, sizeof(sgUnknownStr), "Unknown error %d",
                static_cast<int32_t>(code));
  return sgUnknownStr;
}

void WriteErrLog(const char* str, ...) {
  if (str == nullptr) return;
  std::lock_guard<std::mutex> lock(logMutex);
  // Tested under the lock because AppendLogLine may switch the log off while another thread waits
  // here.
  if (!(GLErrLogLevel & GL_LOG_ON)) return;
  char line[1024];
  va_list args;
  va_start(args, str);
  std::vsnprintf(line, sizeof(line), str, args);
  va_end(args);
  AppendLogLine(line);
}

void SetExternalErrLog(GLExternalErrLogProc proc) {
  // Waits for a line in progress, so once this returns the previous callback is no longer being
  // called.
  std::lock_guard<std::mutex> lock(logMutex);
  sgpExternalOut = proc;
}

std::string MakeErrLogName(const char* name) {
  std::string out = plat::GetProgramFolder();
  // Without a known program folder the log goes to the current folder, never to the root.
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

void ClearErrLog() {
  std::lock_guard<std::mutex> lock(logMutex);
  if (!(GLErrLogLevel & GL_LOG_ON)) return;
  const std::string logName = MakeErrLogName("err.log");
  const std::string bakName = MakeErrLogName("err.bak");
  // The old backup goes first so that the rename finds its name free.
  plat::DeleteFileA(bakName.c_str());
  plat::MoveFileA(logName.c_str(), bakName.c_str());
  plat::DeleteFileA(logName.c_str());  // in case the rename failed

  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char line[1024];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions.
  std::snprintf(line, sizeof(line), "Error log started, %d/%d/%d, %d:%d:%d\r\n", utc.tm_mon + 1,
                utc.tm_mday, utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  // Called directly because WriteErrLog would lock logMutex a second time.
  AppendLogLine(line);
}

void ClearErrLogLine() {
  std::lock_guard<std::mutex> lock(logMutex);
  if (!(GLErrLogLevel & GL_LOG_ON)) return;
  const std::string name = MakeErrLogName("err.log");
  plat::HANDLE fd = plat::CreateFileA(name.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
                                      nullptr, plat::OPEN_EXISTING, 0, plat::INVALID_HANDLE_VALUE);
  if (fd == plat::INVALID_HANDLE_VALUE) return;
  const uint32_t size = plat::GetFileSize(fd, nullptr);
  std::vector<char> text(size == plat::INVALID_FILE_SIZE ? 0 : size);
  uint32_t got = 0;
  if (!text.empty()) plat::ReadFile(fd, text.data(), size, &got, nullptr);
  // Walk back over the last line's text (and its own line end) to the break before it.
  uint32_t cut = 0;
  bool passedText = false;
  // For "one\r\ntwo\r\n" the walk skips the final line end, passes "two" and stops at the "\n"
  // after "one", so cut is 5 and "one\r\n" remains. Blank lines at the end go together with the
  // last text line. With a single line no earlier break is found, and cut stays 0.
  for (uint32_t i = got; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\r' || c == '\n') {
      if (passedText) {
        cut = i;
        break;
      }
    } else {
      passedText = true;
    }
  }
  plat::SetFilePointer(fd, static_cast<int32_t>(cut), nullptr, plat::FILE_BEGIN);
  plat::SetEndOfFile(fd);
  plat::CloseHandle(fd);
}

// Returns the previous procedure so that the caller can put it back; null brings back standard
// error.
GLErrorBoxProc SetErrorBoxProc(GLErrorBoxProc proc) { return errorBoxProc.exchange(proc); }

GLProgramStringProc SetProgramStringProc(GLProgramStringProc proc) {
  return programStringProc.exchange(proc);
}

void ErrorMsg(const char* str, ...) {
  if (str == nullptr) return;
  char text[1024];
  va_list args;
  va_start(args, str);
  std::vsnprintf(text, sizeof(text), str, args);
  va_end(args);
  // Passed through "%s" so that a percent sign in the finished text is not taken as a format
  // again. The log mutex is free again before the box appears, so the box procedure may log.
  WriteErrLog("%s", text);
  ShowErrorBox(text);
}

int32_t ResErrorMsg(int32_t id, ...) {
  GLProgramStringProc proc = programStringProc.load();
  const char* format = proc != nullptr ? proc(id) : nullptr;
  // A missing string is neither logged nor shown; the 0 is the caller's only sign of it.
  if (format == nullptr) return 0;
  char text[1024];
  va_list args;
  va_start(args, id);
  // The arguments must fit the format in the string table, which the compiler cannot check here.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  WriteErrLog("%s", text);
  ShowErrorBox(text);
  return 1;
}

void fatal(const char* errStr, ...) {
  // Both conditions matter: without a debugger to catch it, SIGTRAP by default ends the process
  // before the message is logged or shown.
  if (glDebuggerActive && DebuggerAttached()) std::raise(SIGTRAP);
  // A null message skips the report, but the program still ends.
  if (errStr != nullptr) {
    char text[512];
    va_list args;
    va_start(args, errStr);
    std::vsnprintf(text, sizeof(text), errStr, args);
    va_end(args);
    ErrorMsg("%s", text);
    if (GLErrLogLevel & GL_LOG_FATAL_AGAIN) WriteErrLog("%s", text);
  }
  // Other threads (sound timer, audio) may still run: leave without running destructors
  // under their feet.
  std::fflush(nullptr);
  // Whether _Exit flushes open streams is left to the implementation, so the flush has to come
  // first.
  std::_Exit(1);
}

// Since fatal does not return, the code after a failed check does not run.
void debugfail(int32_t line, const char* filename) {
  fatal("debug_chk, line %d, file %s", line, filename);
}
