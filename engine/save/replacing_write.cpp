#include "engine/save/replacing_write.h"

#include <string>

#include "platform/error_codes.h"

namespace {

bool Exists(const std::string& name) {
  return plat::GetFileAttributesA(name.c_str()) != plat::INVALID_FILE_ATTRIBUTES;
}

// A name beside `target` that no file has yet, created empty and open for writing. Numbered
// names are tried in turn so that a temporary left by an earlier crash is never reused.
plat::HANDLE CreateTemporary(const std::string& target, std::string* name) {
  for (int i = 0; i < 100; ++i) {
    *name = target + ".~" + std::to_string(i);
    const plat::HANDLE h = plat::CreateFileA(name->c_str(), plat::GENERIC_WRITE, 0, nullptr,
                                             plat::CREATE_NEW, plat::FILE_ATTRIBUTE_NORMAL,
                                             plat::INVALID_HANDLE_VALUE);
    if (h != plat::INVALID_HANDLE_VALUE) return h;
    if (plat::GetLastError() != plat::ERROR_FILE_EXISTS) return plat::INVALID_HANDLE_VALUE;
  }
  return plat::INVALID_HANDLE_VALUE;
}

// A free name beside `name` for keeping it aside, or "" when there is none.
std::string AsideName(const std::string& name) {
  for (int i = 0; i < 100; ++i) {
    std::string aside = name + ".~old" + std::to_string(i);
    if (!Exists(aside)) return aside;
  }
  return {};
}

bool Move(const std::string& from, const std::string& to) {
  return plat::MoveFileExA(from.c_str(), to.c_str(), plat::MOVEFILE_REPLACE_EXISTING);
}

// Puts the new file in place with a backup. The earlier backup is kept aside until the end, so
// every failed step can be undone and leave the two files as they were.
bool InstallWithBackup(const std::string& temporary, const std::string& target,
                       const std::string& backup) {
  std::string aside;
  if (Exists(backup)) {
    aside = AsideName(backup);
    if (aside.empty() || !Move(backup, aside)) return false;
  }
  auto restoreBackup = [&] {
    if (!aside.empty()) Move(aside, backup);
  };
  const bool hadTarget = Exists(target);
  if (hadTarget && !Move(target, backup)) {
    restoreBackup();
    return false;
  }
  if (!Move(temporary, target)) {
    if (hadTarget) Move(backup, target);
    restoreBackup();
    return false;
  }
  if (!aside.empty()) plat::DeleteFileA(aside.c_str());
  return true;
}

}  // namespace

bool WriteReplacing(const char* target, const char* backupName,
                    const std::function<bool(plat::HANDLE)>& write) {
  if (target == nullptr || target[0] == '\0') {
    plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string temporary;
  const plat::HANDLE file = CreateTemporary(target, &temporary);
  if (file == plat::INVALID_HANDLE_VALUE) return false;
  const bool written = write(file);
  const bool closed = plat::CloseHandle(file);
  bool installed = false;
  if (written && closed) {
    installed = backupName != nullptr && backupName[0] != '\0'
                    ? InstallWithBackup(temporary, target, backupName)
                    : Move(temporary, target);
  }
  if (!installed) {
    const uint32_t error = plat::GetLastError();
    plat::DeleteFileA(temporary.c_str());
    plat::SetLastError(error);
  }
  return installed;
}
