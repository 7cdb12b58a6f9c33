// The Windows error codes that the game stores, compares and logs, and the mapping from errno.
// The platform's file calls report through a per-thread last error, as the game expects of its
// system calls; the numbers keep their Windows values because the error log prints their texts.
#pragma once

#include <cstdint>

namespace plat {

enum : uint32_t {
  ERROR_SUCCESS = 0,
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_OUTOFMEMORY = 14,
  ERROR_INVALID_DRIVE = 15,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_SEEK = 25,
  ERROR_WRITE_FAULT = 29,
  ERROR_READ_FAULT = 30,
  ERROR_GEN_FAILURE = 31,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_HANDLE_EOF = 38,
  ERROR_HANDLE_DISK_FULL = 39,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_FILE_EXISTS = 80,
  ERROR_CANNOT_MAKE = 82,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_DRIVE_LOCKED = 108,
  ERROR_OPEN_FAILED = 110,
  ERROR_BUFFER_OVERFLOW = 111,
  ERROR_DISK_FULL = 112,
  ERROR_INVALID_NAME = 123,
  ERROR_NEGATIVE_SEEK = 131,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
};

// The Windows code for an errno value. ENOENT gives "file not found"; the file calls turn it
// into "path not found" themselves when a folder on the way is missing. EEXIST gives
// ERROR_FILE_EXISTS (80), which creating a file reports; folder creation and renames report
// ERROR_ALREADY_EXISTS (183) instead. Anything unexpected is ERROR_GEN_FAILURE.
uint32_t ErrorFromErrno(int err);

// Per-thread last error, as the system keeps it.
uint32_t GetLastError();
void SetLastError(uint32_t code);

}  // namespace plat
