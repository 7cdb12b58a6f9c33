// Other processes: the single-copy lock, finding the program that opens a file, starting a
// program with an argument vector (never through a shell).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// An exclusive lock on the file `name` in the current folder, created when missing. A second
// holder in the same folder is refused, whether it is another process or another open of this
// one; a copy started in another folder takes its own lock. The lock goes with the process.
// Returns a lock handle (>= 0), kFolderLockHeld when another holder has it, or
// kFolderLockUnavailable when the file cannot be made or locked (a folder that cannot be written
// says nothing about another copy).
inline constexpr int kFolderLockHeld = -1;
inline constexpr int kFolderLockUnavailable = -2;
int AcquireFolderLock(const char* name);
void ReleaseFolderLock(int lock);

// The full path of `program` found on PATH (an executable regular file), or "" when none. A
// name holding a slash is taken as a path and only checked.
std::string FindProgramOnPath(const char* program);

// What the shell would open `file` with: the desktop's opener (xdg-open) found on PATH,
// written into `result` (MAX_PATH bytes). Returns more than 32 on success, 2 when `file` does
// not exist, 31 when no opener is installed, as the Windows call does.
uint32_t FindExecutableA(const char* file, const char* directory, char* result);

// Starts `path` with the arguments (argv[0] is the path itself) as a separate process; the
// caller does not wait for it. Returns more than 31 on success; 0 when out of memory, 4 when
// out of file handles, 2 when the program is missing, 5 when it may not run (WinExec's codes).
uint32_t StartProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace plat
