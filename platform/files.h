// Win32-shaped file calls over POSIX. Names go through TranslatePath (path_translation.h);
// failures set the per-thread last error (error_codes.h) to the Windows code. A name too long
// for the host fails with ERROR_FILENAME_EXCED_RANGE.
// Handles are POSIX descriptors held as 32-bit ints; -1 is the invalid handle.
// Sharing modes are honoured between handles of this process: an open that conflicts with a
// handle already open on the same file fails with ERROR_SHARING_VIOLATION, and so do deleting
// or renaming a file that is open without FILE_SHARE_DELETE.
#pragma once

#include <cstdint>

namespace plat {

using HANDLE = int32_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;
constexpr int MAX_PATH = 260;

enum : uint32_t {
  GENERIC_READ = 0x80000000u,
  GENERIC_WRITE = 0x40000000u,

  FILE_SHARE_READ = 0x1,
  FILE_SHARE_WRITE = 0x2,
  FILE_SHARE_DELETE = 0x4,

  CREATE_NEW = 1,
  CREATE_ALWAYS = 2,
  OPEN_EXISTING = 3,
  OPEN_ALWAYS = 4,
  TRUNCATE_EXISTING = 5,

  FILE_ATTRIBUTE_READONLY = 0x1,
  FILE_ATTRIBUTE_HIDDEN = 0x2,
  FILE_ATTRIBUTE_SYSTEM = 0x4,
  FILE_ATTRIBUTE_DIRECTORY = 0x10,
  FILE_ATTRIBUTE_ARCHIVE = 0x20,
  FILE_ATTRIBUTE_NORMAL = 0x80,

  MOVEFILE_REPLACE_EXISTING = 0x1,

  FILE_BEGIN = 0,
  FILE_CURRENT = 1,
  FILE_END = 2,

  INVALID_FILE_SIZE = 0xFFFFFFFFu,
  INVALID_SET_FILE_POINTER = 0xFFFFFFFFu,
  INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu,

  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

struct WIN32_FIND_DATAA {
  uint32_t dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

// An open directory scan; null means none.
struct FindState;
using FindHandle = FindState*;

// Opens or creates a file. `security` and `templateFile` are accepted and ignored, as the game
// passes null for them. Only plain files open: a folder, pipe, device or socket is refused at
// once with ERROR_ACCESS_DENIED (the open never waits for a pipe's other end). CREATE_ALWAYS
// and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS as the last error when the file was there.
HANDLE CreateFileA(const char* name, uint32_t access, uint32_t share, void* security,
                   uint32_t disposition, uint32_t flagsAndAttributes, HANDLE templateFile);
// Reads up to `count` bytes; at the end of the file succeeds with 0 bytes. `overlapped` must
// be null.
bool ReadFile(HANDLE file, void* buffer, uint32_t count, uint32_t* bytesRead, void* overlapped);
bool WriteFile(HANDLE file, const void* buffer, uint32_t count, uint32_t* bytesWritten,
               void* overlapped);
// Moves the position; with `distanceHigh` null the distance is a signed 32-bit value. A target
// before the start fails with ERROR_NEGATIVE_SEEK. Returns the new position's low 32 bits
// (its high part through `distanceHigh`), or INVALID_SET_FILE_POINTER with the last error set.
uint32_t SetFilePointer(HANDLE file, int32_t distance, int32_t* distanceHigh, uint32_t method);
uint32_t GetFileSize(HANDLE file, uint32_t* sizeHigh);
// Cuts the file at its current position.
bool SetEndOfFile(HANDLE file);
bool CloseHandle(HANDLE file);

bool DeleteFileA(const char* name);
// Renames or moves a file or folder; fails with ERROR_ALREADY_EXISTS when `to` exists, unless
// `to` is the same file spelt in other letters (the new spelling is taken, as Windows stores it).
bool MoveFileA(const char* from, const char* to);
// MoveFileA; with MOVEFILE_REPLACE_EXISTING a file already at `to` is replaced in one step
// (rename(2)), so `to` names either the old file or the new one at every moment. A folder at
// `to`, or a file there that is open without FILE_SHARE_DELETE, is not replaced. Other flags
// are refused with ERROR_INVALID_PARAMETER.
bool MoveFileExA(const char* from, const char* to, uint32_t flags);
bool CreateDirectoryA(const char* name, void* security);
bool RemoveDirectoryA(const char* name);
// Read-only comes from the owner's write permission; files also carry ARCHIVE.
uint32_t GetFileAttributesA(const char* name);
// Only FILE_ATTRIBUTE_READONLY has an effect (it clears or restores the write permissions).
bool SetFileAttributesA(const char* name, uint32_t attributes);

// The host path of `name` made absolute, written into `buffer` (at most `size` bytes with the
// terminator). Returns its length, or the size needed when the buffer is too small, 0 on failure.
// `filePart`, when given, points at the name part inside `buffer`.
uint32_t GetFullPathNameA(const char* name, uint32_t size, char* buffer, char** filePart);
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);
bool SetCurrentDirectoryA(const char* name);

// Drive queries. Every drive root maps into the game-data folder; drive C is reported as fixed
// and the game-data drive letter as a CD-ROM. `root` is "X:\" or null for the current drive.
uint32_t GetLogicalDrives();
uint32_t GetDriveTypeA(const char* root);
bool GetDiskFreeSpaceA(const char* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                       uint32_t* freeClusters, uint32_t* totalClusters);

// Directory scans. The pattern's folder is looked up like any name; its last component holds
// the wildcards (WildcardMatch). Entries come in NameOrderLess order, without "." and "..".
// FindFirstFileA returns null when nothing matches (ERROR_FILE_NOT_FOUND) or the folder is
// missing (ERROR_PATH_NOT_FOUND); FindNextFileA fails with ERROR_NO_MORE_FILES at the end.
FindHandle FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
bool FindNextFileA(FindHandle find, WIN32_FIND_DATAA* data);
bool FindClose(FindHandle find);

// Test seam: after `bytes` more bytes have been written through WriteFile (by any handle), every
// further write fails with ERROR_DISK_FULL, the byte that would cross the limit included (the
// bytes before it are written and counted, as a full disk does). A negative value turns the
// failure off, which is the start state.
void SetWriteFailureAfterForTesting(int64_t bytes);

}  // namespace plat
