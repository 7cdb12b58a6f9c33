// Writing a file so that a failure never leaves a partial file in its place.
#pragma once

#include <functional>

#include "platform/files.h"

// Writes `target` through `write`, which gets a handle open for writing on a new temporary file
// in target's folder. Only when `write` returns true and the file closes cleanly is the old file
// replaced: with `backupName` (null for none) an earlier backup is dropped and target, when it
// exists, becomes the backup; then the temporary becomes target. Any failure removes the
// temporary and leaves target and backup as they were. Returns true when target holds the new
// bytes.
bool WriteReplacing(const char* target, const char* backupName,
                    const std::function<bool(plat::HANDLE)>& write);
