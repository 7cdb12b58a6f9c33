/*
 * Handles matters outside the program: a lock file that keeps a second copy out, a search along
 * PATH, and child processes started without a shell. FindExecutableA builds on the PATH search and
 * names the desktop's opener whatever the type of the file. StartProgram takes a finished path and
 * does no searching itself.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/path_translation.h"

extern char** environ;

namespace plat {

int AcquireFolderLock(const char* name) {
  if (name == nullptr || name[0] == '\0') return kFolderLockUnavailable;
  // O_CLOEXEC keeps the descriptor out of programs started later; a child that inherited it would
  // hold the lock after this process ended. O_NOFOLLOW refuses a symbolic link under that name.
  const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return kFolderLockUnavailable;
  // flock belongs to the open file description, so a second open in this process is refused
  // as another process would be.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? kFolderLockHeld : kFolderLockUnavailable;
  }
  return fd;
}

void ReleaseFolderLock(int lock) {
  if (lock < 0) return;
  flock(lock, LOCK_UN);
  close(lock);
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgramOnPath(const char* program) {
  if (program == nullptr || program[0] == '\0') return {};
  if (std::strchr(program, '/') != nullptr) return IsExecutableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    std::string candidate;
    // An empty entry is the current folder.
    candidate.append(folder.empty() ? std::string_view(".") : folder);
    candidate.push_back('/');
    candidate.append(program);
    if (IsExecutableFile(candidate)) return candidate;
    // The last entry has no colon after it. "/a::/b" tries /a, then the current folder, then /b.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

uint32_t FindExecutableA(const char* file, const char* directory, char* result) {
  constexpr uint32_t kFileNotFound = 2, kNoAssociation = 31, kFound = 42;
  if (result != nullptr) result[0] = '\0';
  if (file == nullptr) return kFileNotFound;
  std::string name = file;
  if (directory != nullptr && directory[0] != '\0') name = std::string(directory) + "\\" + name;
  if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return kFileNotFound;
  const std::string opener = FindProgramOnPath("xdg-open");
  // The path and its terminator must fit into MAX_PATH bytes; a longer one counts as no opener.
  if (opener.empty() || opener.size() >= static_cast<size_t>(MAX_PATH)) return kNoAssociation;
  if (result != nullptr) std::memcpy(result, opener.c_str(), opener.size() + 1);
  return kFound;
}

uint32_t StartProgram(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself and leaves the argument strings unchanged, so the
  // const_casts above are sound. The vector must end in a null pointer.
  const int err = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  switch (err) {
    case 0: return 33;
    case ENOMEM: return 0;
    case EMFILE:
    case ENFILE: return 4;
    case ENOENT:
    case ENOTDIR: return 2;
    default: return 5;
  }
}

}  // namespace plat
