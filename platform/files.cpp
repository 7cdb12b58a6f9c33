#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/error_codes.h"
#include "platform/path_translation.h"

namespace plat {

struct FindState {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

namespace {

// What this process has open, for the sharing rules.
struct OpenFile {
  dev_t dev;
  ino_t ino;
  uint32_t access;
  uint32_t share;
};

std::mutex filesMutex;
std::unordered_map<HANDLE, OpenFile> openFiles;

// Bytes left before the test seam fails writes; negative when it is off.
std::mutex writeLimitMutex;
int64_t writeBytesLeft = -1;

// How many of `count` bytes the seam lets through (all of them when it is off), counted off.
uint32_t TakeWriteAllowance(uint32_t count) {
  std::lock_guard<std::mutex> lock(writeLimitMutex);
  if (writeBytesLeft < 0) return count;
  const uint32_t allowed =
      static_cast<uint32_t>(std::min<int64_t>(writeBytesLeft, static_cast<int64_t>(count)));
  writeBytesLeft -= allowed;
  return allowed;
}

bool Fail(uint32_t code) {
  SetLastError(code);
  return false;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Windows code for a failed call on `path`: a missing file whose folder is missing too is
// "path not found".
uint32_t PathError(int err, const std::string& path) {
  if (err == ENOENT && !IsDirectory(ParentOf(path))) return ERROR_PATH_NOT_FOUND;
  return ErrorFromErrno(err);
}

bool ReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Caller holds filesMutex.
bool SharingConflict(dev_t dev, ino_t ino, uint32_t access, uint32_t share) {
  for (const auto& [fd, o] : openFiles) {
    if (o.dev != dev || o.ino != ino) continue;
    if ((access & GENERIC_READ) && !(o.share & FILE_SHARE_READ)) return true;
    if ((access & GENERIC_WRITE) && !(o.share & FILE_SHARE_WRITE)) return true;
    if ((o.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
    if ((o.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
  }
  return false;
}

// Caller holds filesMutex.
bool OpenWithoutDeleteSharing(dev_t dev, ino_t ino) {
  for (const auto& [fd, o] : openFiles) {
    if (o.dev == dev && o.ino == ino && !(o.share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

bool LookUp(HANDLE file, OpenFile* out) {
  std::lock_guard<std::mutex> lock(filesMutex);
  auto it = openFiles.find(file);
  if (it == openFiles.end()) return false;
  *out = it->second;
  return true;
}

FILETIME ToFileTime(const struct timespec& ts) {
  constexpr uint64_t kEpochDifference = 11644473600ull;  // seconds from 1601 to 1970
  const int64_t secs = static_cast<int64_t>(ts.tv_sec) + static_cast<int64_t>(kEpochDifference);
  const uint64_t t = secs < 0 ? 0
                              : static_cast<uint64_t>(secs) * 10000000ull +
                                    static_cast<uint64_t>(ts.tv_nsec) / 100u;
  return FILETIME{static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32)};
}

uint32_t AttributesOf(const struct stat& st) {
  uint32_t attr = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (ReadOnlyMode(st.st_mode)) attr |= FILE_ATTRIBUTE_READONLY;
  return attr;
}

bool CheckName(const char* name) {
  if (name == nullptr || name[0] == '\0') return Fail(ERROR_PATH_NOT_FOUND);
  if (HasInvalidNameCharacters(name)) return Fail(ERROR_INVALID_NAME);
  return true;
}

// The host path of a game name; false with the last error set when the name is refused.
bool HostPath(const char* name, std::string* path) {
  if (!CheckName(name)) return false;
  *path = TranslatePath(name);
  if (path->empty()) return Fail(ERROR_FILENAME_EXCED_RANGE);
  return true;
}

}  // namespace

HANDLE CreateFileA(const char* name, uint32_t access, uint32_t share, void* security,
                   uint32_t disposition, uint32_t flagsAndAttributes, HANDLE templateFile) {
  std::string path;
  if (!HostPath(name, &path)) return INVALID_HANDLE_VALUE;
  const bool wantWrite = (access & GENERIC_WRITE) != 0;
  int flags;
  if ((access & GENERIC_READ) && wantWrite) {
    flags = O_RDWR;
  } else if (wantWrite) {
    flags = O_WRONLY;
  } else {
    flags = O_RDONLY;
  }
  bool truncates = false;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; truncates = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      truncates = true;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Creating needs write permission on the new file, which the O_RDONLY case lacks.
  if ((flags & O_CREAT) && !wantWrite) flags = (flags & ~O_ACCMODE) | O_RDWR;

  std::lock_guard<std::mutex> lock(filesMutex);
  struct stat before;
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed) {
    // Only plain files open as files: a folder, a pipe, a device or a socket is refused as a
    // folder is.
    if (!S_ISREG(before.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // Read-only files refuse writers even when the process could override the permission.
    if ((wantWrite || truncates) && ReadOnlyMode(before.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (SharingConflict(before.st_dev, before.st_ino, access, share)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Opened without blocking, so that a pipe put in the file's place since the check above
  // cannot stall the open (and every other file call waiting for the lock).
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(errno == ENXIO ? ERROR_ACCESS_DENIED : PathError(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  const int status = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
      fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  openFiles[fd] = OpenFile{st.st_dev, st.st_ino, access, share};
  const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return fd;
}

bool ReadFile(HANDLE file, void* buffer, uint32_t count, uint32_t* bytesRead, void* overlapped) {
  if (bytesRead != nullptr) *bytesRead = 0;
  OpenFile info;
  if (!LookUp(file, &info)) return Fail(ERROR_INVALID_HANDLE);
  if (!(info.access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED);
  if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  uint32_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = read(file, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesRead != nullptr) *bytesRead = done;
      return Fail(ErrorFromErrno(errno));
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  if (bytesRead != nullptr) *bytesRead = done;
  return true;
}

bool WriteFile(HANDLE file, const void* buffer, uint32_t count, uint32_t* bytesWritten,
               void* overlapped) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  OpenFile info;
  if (!LookUp(file, &info)) return Fail(ERROR_INVALID_HANDLE);
  if (!(info.access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const uint32_t allowed = TakeWriteAllowance(count);
  uint32_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < allowed) {
    const ssize_t n = write(file, in + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesWritten != nullptr) *bytesWritten = done;
      return Fail(ErrorFromErrno(errno));
    }
    done += static_cast<uint32_t>(n);
  }
  if (bytesWritten != nullptr) *bytesWritten = done;
  if (allowed < count) return Fail(ERROR_DISK_FULL);
  return true;
}

uint32_t SetFilePointer(HANDLE file, int32_t distance, int32_t* distanceHigh, uint32_t method) {
  OpenFile info;
  if (!LookUp(file, &info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t move = distance;
  if (distanceHigh != nullptr) {
    move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh))
                                 << 32) |
                                static_cast<uint32_t>(distance));
  }
  int64_t origin = 0;
  if (method == FILE_CURRENT) {
    origin = lseek(file, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    origin = fstat(file, &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (origin < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  const int64_t target = origin + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(file, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<int32_t>(target >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<uint32_t>(target);
}

uint32_t GetFileSize(HANDLE file, uint32_t* sizeHigh) {
  OpenFile info;
  struct stat st;
  if (!LookUp(file, &info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (fstat(file, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<uint32_t>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<uint32_t>(size);
}

bool SetEndOfFile(HANDLE file) {
  OpenFile info;
  if (!LookUp(file, &info)) return Fail(ERROR_INVALID_HANDLE);
  if (!(info.access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  const off_t pos = lseek(file, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(file, pos) != 0) return Fail(ErrorFromErrno(errno));
  return true;
}

bool CloseHandle(HANDLE file) {
  {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = openFiles.find(file);
    if (it == openFiles.end()) return Fail(ERROR_INVALID_HANDLE);
    openFiles.erase(it);
  }
  // The descriptor is released even when close reports an error.
  if (close(file) != 0 && errno != EINTR) return Fail(ErrorFromErrno(errno));
  return true;
}

bool DeleteFileA(const char* name) {
  std::string path;
  if (!HostPath(name, &path)) return false;
  std::lock_guard<std::mutex> lock(filesMutex);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return Fail(PathError(errno, path));
  if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (OpenWithoutDeleteSharing(st.st_dev, st.st_ino)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(path.c_str()) != 0) return Fail(PathError(errno, path));
  return true;
}

namespace {

// MoveFileA and MoveFileExA: with replace, a plain file at `to` that may be deleted is replaced
// in the same step.
bool MoveFile(const char* from, const char* to, bool replace) {
  std::string source;
  std::string target;
  if (!HostPath(from, &source) || !HostPath(to, &target)) return false;
  std::lock_guard<std::mutex> lock(filesMutex);
  struct stat src;
  if (lstat(source.c_str(), &src) != 0) return Fail(PathError(errno, source));
  struct stat dst;
  if (lstat(target.c_str(), &dst) == 0) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      // The same file under another spelling: a change of letter case only. The new name is
      // taken as given, less the trailing dots and blanks that Windows drops.
      std::string_view given(to);
      const size_t cut = given.find_last_of("/\\:");
      if (cut != std::string_view::npos) given.remove_prefix(cut + 1);
      given = WithoutTrailingDotsAndBlanks(given);
      if (!given.empty() && given != "." && given != "..") {
        target = ParentOf(target) + "/" + std::string(given);
      }
    } else if (!replace) {
      return Fail(ERROR_ALREADY_EXISTS);
    } else if (S_ISDIR(dst.st_mode) || ReadOnlyMode(dst.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED);
    } else if (OpenWithoutDeleteSharing(dst.st_dev, dst.st_ino)) {
      return Fail(ERROR_SHARING_VIOLATION);
    }
  }
  if (OpenWithoutDeleteSharing(src.st_dev, src.st_ino)) return Fail(ERROR_SHARING_VIOLATION);
  if (rename(source.c_str(), target.c_str()) != 0) {
    const int err = errno;
    return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
  }
  return true;
}

}  // namespace

bool MoveFileA(const char* from, const char* to) { return MoveFile(from, to, false); }

bool MoveFileExA(const char* from, const char* to, uint32_t flags) {
  if ((flags & ~static_cast<uint32_t>(MOVEFILE_REPLACE_EXISTING)) != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return MoveFile(from, to, (flags & MOVEFILE_REPLACE_EXISTING) != 0);
}

bool CreateDirectoryA(const char* name, void* security) {
  std::string path;
  if (!HostPath(name, &path)) return false;
  if (mkdir(path.c_str(), 0777) != 0) {
    const int err = errno;
    if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
  }
  return true;
}

bool RemoveDirectoryA(const char* name) {
  std::string path;
  if (!HostPath(name, &path)) return false;
  if (rmdir(path.c_str()) != 0) {
    const int err = errno;
    return Fail(err == EEXIST ? ERROR_DIR_NOT_EMPTY : PathError(err, path));
  }
  return true;
}

uint32_t GetFileAttributesA(const char* name) {
  std::string path;
  if (!HostPath(name, &path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(PathError(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

bool SetFileAttributesA(const char* name, uint32_t attributes) {
  std::string path;
  if (!HostPath(name, &path)) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Fail(PathError(errno, path));
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(path.c_str(), mode) != 0) return Fail(ErrorFromErrno(errno));
  return true;
}

uint32_t GetFullPathNameA(const char* name, uint32_t size, char* buffer, char** filePart) {
  std::string path;
  if (!HostPath(name, &path)) return 0;
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
    std::string full = cwd;
    if (full.back() != '/') full += '/';
    path = path == "." ? std::string(cwd) : full + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
  }
  const uint32_t length = static_cast<uint32_t>(path.size());
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, path.c_str(), length + 1);
  if (filePart != nullptr) {
    char* slash = std::strrchr(buffer, '/');
    *filePart = slash != nullptr && slash[1] != '\0' ? slash + 1 : nullptr;
  }
  return length;
}

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(cwd));
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, cwd, length + 1);
  return length;
}

bool SetCurrentDirectoryA(const char* name) {
  std::string path;
  if (!HostPath(name, &path)) return false;
  if (chdir(path.c_str()) != 0) {
    const int err = errno;
    return Fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
  }
  return true;
}

namespace {

// The drive letter a root names ('C' for the current drive), or 0.
char DriveOf(const char* root) {
  if (root == nullptr || root[0] == '\0' || root[0] == '\\' || root[0] == '/') return 'C';
  if (std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':') {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  }
  return 0;
}

bool DrivePresent(char drive) {
  if (drive == 'C') return true;
  return drive == GetGameDataDriveLetter() && IsDirectory(TranslatePath("\\"));
}

}  // namespace

uint32_t GetLogicalDrives() {
  uint32_t mask = 1u << ('C' - 'A');
  const char cd = GetGameDataDriveLetter();
  if (cd >= 'A' && cd <= 'Z' && DrivePresent(cd)) mask |= 1u << (cd - 'A');
  return mask;
}

uint32_t GetDriveTypeA(const char* root) {
  const char drive = DriveOf(root);
  if (drive == 0 || !DrivePresent(drive)) return DRIVE_NO_ROOT_DIR;
  return drive == GetGameDataDriveLetter() ? DRIVE_CDROM : DRIVE_FIXED;
}

bool GetDiskFreeSpaceA(const char* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                       uint32_t* freeClusters, uint32_t* totalClusters) {
  std::string path = ".";
  if (root != nullptr && root[0] != '\0') {
    const char drive = DriveOf(root);
    if (drive == 0 || !DrivePresent(drive)) return Fail(ERROR_PATH_NOT_FOUND);
    if (drive != 'C') path = TranslatePath(root);
  }
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return Fail(PathError(errno, path));
  constexpr uint64_t kSector = 512;
  const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  const uint64_t sectors = std::max<uint64_t>(1, unit / kSector);
  const uint64_t cluster = sectors * kSector;
  const uint64_t freeCount = static_cast<uint64_t>(vfs.f_bavail) * unit / cluster;
  const uint64_t totalCount = static_cast<uint64_t>(vfs.f_blocks) * unit / cluster;
  if (sectorsPerCluster != nullptr) *sectorsPerCluster = static_cast<uint32_t>(sectors);
  if (bytesPerSector != nullptr) *bytesPerSector = static_cast<uint32_t>(kSector);
  if (freeClusters != nullptr) *freeClusters = static_cast<uint32_t>(std::min<uint64_t>(freeCount, 0xFFFFFFFFu));
  if (totalClusters != nullptr) *totalClusters = static_cast<uint32_t>(std::min<uint64_t>(totalCount, 0xFFFFFFFFu));
  return true;
}

FindHandle FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || pattern[0] == '\0' || data == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::string_view whole(pattern);
  const size_t cut = whole.find_last_of("/\\:");
  std::string dirPart;
  std::string_view namePart = whole;
  if (cut != std::string_view::npos) {
    dirPart.assign(whole.substr(0, cut + 1));
    namePart = whole.substr(cut + 1);
  }
  const std::string dir = dirPart.empty() ? std::string(".") : TranslatePath(dirPart);
  if (dir.empty()) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  if (!IsDirectory(dir)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  if (namePart.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto* state = new FindState;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string_view entry(e->d_name);
      if (entry == "." || entry == ".." || entry.size() >= MAX_PATH) continue;
      if (!WildcardMatch(entry, namePart)) continue;
      const std::string full = dir + "/" + std::string(entry);
      struct stat st;
      if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
      WIN32_FIND_DATAA found{};
      found.dwFileAttributes = AttributesOf(st);
      found.ftCreationTime = ToFileTime(st.st_mtim);
      found.ftLastAccessTime = ToFileTime(st.st_atim);
      found.ftLastWriteTime = ToFileTime(st.st_mtim);
      const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
      found.nFileSizeHigh = static_cast<uint32_t>(size >> 32);
      found.nFileSizeLow = static_cast<uint32_t>(size);
      std::memcpy(found.cFileName, entry.data(), entry.size());
      state->entries.push_back(found);
    }
    closedir(d);
  }
  std::sort(state->entries.begin(), state->entries.end(),
            [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
              return NameOrderLess(a.cFileName, b.cFileName);
            });
  if (state->entries.empty()) {
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  *data = state->entries[0];
  state->next = 1;
  SetLastError(ERROR_SUCCESS);
  return state;
}

bool FindNextFileA(FindHandle find, WIN32_FIND_DATAA* data) {
  if (find == nullptr || data == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *data = find->entries[find->next++];
  return true;
}

bool FindClose(FindHandle find) {
  if (find == nullptr) return Fail(ERROR_INVALID_HANDLE);
  delete find;
  return true;
}

void SetWriteFailureAfterForTesting(int64_t bytes) {
  std::lock_guard<std::mutex> lock(writeLimitMutex);
  writeBytesLeft = bytes < 0 ? -1 : bytes;
}

}  // namespace plat
