/*
 * Wraps the platform's file, directory and drive calls in one failure convention, then adds
 * path-name editing and wildcard scans. A wrapper that fails passes through TakeSystemError, which
 * turns the system code into the library error before LastErrorText reads it for the log, so that
 * order has to stay. The path functions work on caller buffers of GL_MAX_PATH characters and cut
 * what does not fit. They share _pSlash, which LastSeparator can change even when a name is only
 * being read. A scan runs PStarInit, then PStarNext until null, then PStarClose, with all its
 * state in the caller's RStarData.
 */
#include "gamelib/core/file_layer.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamelib/core/error_log.h"
#include "platform/error_codes.h"
#include "platform/path_translation.h"

char _pSlash = '\\';

namespace {

// Keeps a null name out of the %s arguments of the log lines, where formatting it would be
// undefined.
const char* Shown(const char* s) { return s != nullptr ? s : ""; }

// Pointers are logged as 32-bit numbers, as the log lines always have.
int32_t Ref(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

// Takes the system's code as the last library error and returns it; the caller logs and returns
// it negated.
uint32_t TakeSystemError() {
  // Must be read before anything is logged, since any later system call may replace the code.
  uint32_t code = plat::GetLastError();
  // A failure without a code still needs a non-zero one: callers return it negated, and 0 would
  // read as success.
  if (code == 0) code = plat::ERROR_GEN_FAILURE;
  SetGLError(code);
  return code;
}

bool LogFailures() { return (GLErrLogLevel & GL_LOG_FILE_ERRORS) != 0; }
// Reads the library error, not the system's, so it gives the right text only after TakeSystemError
// has run.
const char* LastErrorText() { return GetGLErrorStr(GetLastGLError()); }

// The colon counts, so the name part of "C:map.dat" is "map.dat".
bool IsSeparator(char c) { return c == ':' || c == '/' || c == '\\'; }

// The last separator of a name, or null. Meeting a forward slash switches _pSlash for good.
const char* LastSeparator(const char* name) {
  const char* last = nullptr;
  for (const char* p = name; *p != '\0'; ++p) {
    if (IsSeparator(*p)) last = p;
  }
  // Only the last separator decides: "a\b/c" switches _pSlash, "a/b\c" leaves it as it was.
  if (last != nullptr && *last == '/') _pSlash = '/';
  return last;
}

// Returns a pointer into the argument, not a copy. A name ending in a separator gives an empty
// string, and "C:\data\map.dat" gives "map.dat".
const char* NamePart(const char* name) {
  const char* sep = LastSeparator(name);
  return sep != nullptr ? sep + 1 : name;
}

// Copies at most GL_MAX_PATH - 1 characters and terminates.
void CopyPath(char* to, const char* from, size_t max = GL_MAX_PATH - 1) {
  // The target needs max + 1 characters. The move tolerates overlap, so a name part can be copied
  // to the front of the buffer it lies in.
  size_t n = std::strlen(from);
  if (n > max) n = max;
  std::memmove(to, from, n);
  to[n] = '\0';
}

// Adds to the end of a 260-character buffer and drops what does not fit: with 250 characters used,
// at most 9 more go in, leaving the last place for the terminator.
void AppendPath(char* to, const char* more) {
  const size_t used = std::strlen(to);
  if (used >= GL_MAX_PATH - 1) return;
  CopyPath(to + used, more, GL_MAX_PATH - 1 - used);
}

bool IsBareDrive(const char* dir) {
  // Tested left to right, so a shorter string stops the check at its terminator and nothing behind
  // it is read.
  return std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' && dir[2] == '\0';
}

}  // namespace

int32_t POpen(const char* name, int32_t mode) {
  // With bit 15 left in, 0x8000 would miss the read case and open for reading and writing;
  // cleared, it is a plain P_OPEN_READ, and 0x8001 is P_OPEN_WRITE.
  mode &= ~0x8000;
  uint32_t access = plat::GENERIC_READ;
  uint32_t share = plat::FILE_SHARE_READ;
  if (mode == P_OPEN_WRITE) {
    access = plat::GENERIC_WRITE;
    share = 0;
  } else if (mode != P_OPEN_READ) {
    // Any mode other than 0 and 1 lands here, not just P_OPEN_READ_WRITE.
    access = plat::GENERIC_READ | plat::GENERIC_WRITE;
    share = 0;
  }
  // OPEN_EXISTING makes a missing file a failure; PCreate is the call that makes new ones.
  const int32_t fd = plat::CreateFileA(name, access, share, nullptr, plat::OPEN_EXISTING, 0,
                                       plat::INVALID_HANDLE_VALUE);
  if (fd == plat::INVALID_HANDLE_VALUE) {
    TakeSystemError();
    if (LogFailures()) WriteErrLog("Error opening, %s (%s)\r\n", Shown(name), LastErrorText());
    // The result is a handle, so failure is the single value -1 and the reason has to be fetched
    // from the library error.
    return -1;
  }
  if (GLErrLogLevel & GL_LOG_FILE_OPENS) WriteErrLog("Opened, %s\r\n", Shown(name));
  return fd;
}

int32_t PCreate(const char* name, int32_t mode) {
  // CREATE_ALWAYS empties a file that already exists, so its old contents are gone as soon as this
  // succeeds.
  const int32_t fd = plat::CreateFileA(name, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                       plat::CREATE_ALWAYS, 0, plat::INVALID_HANDLE_VALUE);
  if (fd == plat::INVALID_HANDLE_VALUE) {
    TakeSystemError();
    if (LogFailures()) WriteErrLog("Error creating, %s (%s)\r\n", Shown(name), LastErrorText());
    return -1;
  }
  if (GLErrLogLevel & GL_LOG_FILE_OPENS) {
    WriteErrLog("Created and opened, %s ref = %d\r\n", Shown(name), fd);
  }
  return fd;
}

// Gives 0 or the negated system code. The handle must not be used after a successful close, as the
// system may give the same value to another file.
int32_t PClose(int32_t fd) {
  if (!plat::CloseHandle(fd)) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) WriteErrLog("Error closing file, %d, (%s)\r\n", fd, LastErrorText());
    return -static_cast<int32_t>(code);
  }
  if (GLErrLogLevel & GL_LOG_FILE_OPENS) WriteErrLog("Closed, %d\r\n", fd);
  return 0;
}

int32_t PRead(int32_t fd, void* buff, int32_t len) {
  uint32_t got = 0;
  bool ok;
  if (len < 0) {
    // A negative length cast to unsigned would become a huge one (-1 turns into 4294967295). It is
    // refused here, with a system code set so that the shared failure path below has something to
    // take.
    plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
    ok = false;
  } else {
    ok = plat::ReadFile(fd, buff, static_cast<uint32_t>(len), &got, nullptr);
  }
  if (!ok) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error reading from file, ref = %d, buff = %d, size = %d, (%s)\r\n", fd,
                  Ref(buff), len, LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  if (GLErrLogLevel & GL_LOG_FILE_READS) {
    WriteErrLog("Read from file, ref = %d, buff = %d, size = %d\r\n", fd, Ref(buff),
                static_cast<int32_t>(got));
  }
  // Fewer bytes than asked is not an error: asking for 100 with 40 left in the file returns 40, so
  // callers compare the result with their length.
  return static_cast<int32_t>(got);
}

// Mirrors PRead: a negative length is refused before the system sees it, and the result is the
// number of bytes put or the negated code.
int32_t PWrite(int32_t fd, const void* buff, int32_t len) {
  uint32_t put = 0;
  bool ok;
  if (len < 0) {
    plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
    ok = false;
  } else {
    ok = plat::WriteFile(fd, buff, static_cast<uint32_t>(len), &put, nullptr);
  }
  if (!ok) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error writing to file, ref = %d, buff = %d, size = %d, (%s)\r\n", fd, Ref(buff),
                  len, LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  if (GLErrLogLevel & GL_LOG_FILE_WRITES) {
    WriteErrLog("Write to file, ref = %d, buff = %d, size = %d\r\n", fd, Ref(buff), len);
  }
  return static_cast<int32_t>(put);
}

int32_t PLSeek(int32_t fd, int32_t pos, int32_t mode) {
  const uint32_t result =
      plat::SetFilePointer(fd, pos, nullptr, static_cast<uint32_t>(mode));
  // The failure value can also be the low half of a real position, so the last error has to
  // confirm it.
  if (result == plat::INVALID_SET_FILE_POINTER && plat::GetLastError() != 0) {
    TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error seeking in file, ref = %d, pos = %d, mode = %d, (%s)\r\n", fd, pos, mode,
                  LastErrorText());
    }
    return -1;
  }
  return static_cast<int32_t>(result);
}

int32_t PSize(int32_t fd) {
  const uint32_t size = plat::GetFileSize(fd, nullptr);
  // As in PLSeek, the failure value alone proves nothing until the last error is non-zero.
  if (size == plat::INVALID_FILE_SIZE && plat::GetLastError() != 0) {
    TakeSystemError();
    if (LogFailures()) WriteErrLog("Error getting file size, ref = %d, (%s)\r\n", fd, LastErrorText());
    return -1;
  }
  return static_cast<int32_t>(size);
}

int32_t PDelete(const char* name) {
  if (!plat::DeleteFileA(name)) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) WriteErrLog("Error deleting file, %s, (%s)\r\n", Shown(name), LastErrorText());
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PRename(const char* from, const char* to) {
  if (!plat::MoveFileA(from, to)) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error renaming %s to %s, (%s)\r\n", Shown(from), Shown(to), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PMakeDir(const char* name) {
  if (!plat::CreateDirectoryA(name, nullptr)) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error creating directory, %s, (%s)\r\n", Shown(name), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PGetAttrib(const char* name) {
  const uint32_t attrib = plat::GetFileAttributesA(name);
  if (attrib == plat::INVALID_FILE_ATTRIBUTES) {
    TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error getting file attribs, %s, (%s)\r\n", Shown(name), LastErrorText());
    }
    // Attributes are a bit set, so failure is a plain -1 here and not the negated code.
    return -1;
  }
  return static_cast<int32_t>(attrib);
}

int32_t PSetAttrib(const char* name, int32_t attrib) {
  if (!plat::SetFileAttributesA(name, static_cast<uint32_t>(attrib))) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error setting file attribs, %s, (%s)\r\n", Shown(name), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PExpand(const char* name, char* to) {
  const uint32_t n = plat::GetFullPathNameA(name, GL_MAX_PATH, to, nullptr);
  // A result of 0 is a failure with a system code. A result of 260 or more is the size the buffer
  // would have needed; the system need not set a code for that, so one is supplied before
  // TakeSystemError runs. A path of 259 characters is the longest that fits with its terminator.
  if (n == 0 || n >= static_cast<uint32_t>(GL_MAX_PATH)) {
    if (n != 0) plat::SetLastError(plat::ERROR_FILENAME_EXCED_RANGE);
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error expanding path name %s, (%s)\r\n", Shown(name), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PGetDefDir(char* buff) {
  const uint32_t n = plat::GetCurrentDirectoryA(GL_MAX_PATH, buff);
  // The same two cases as in PExpand: 0 for a failed call, 260 or more for a folder name too long
  // for the buffer.
  if (n == 0 || n >= static_cast<uint32_t>(GL_MAX_PATH)) {
    if (n != 0) plat::SetLastError(plat::ERROR_FILENAME_EXCED_RANGE);
    const uint32_t code = TakeSystemError();
    if (LogFailures()) WriteErrLog("Error getting the default dir, (%s)\r\n", LastErrorText());
    return -static_cast<int32_t>(code);
  }
  return 0;
}

int32_t PSetDefDir(const char* buff) {
  if (!plat::SetCurrentDirectoryA(buff)) {
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error setting the default dir to %s, (%s)\r\n", Shown(buff), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  return 0;
}

namespace {

// "X:\" for drive 1 = A, 2 = B, ...; empty for 0 (the current drive).
std::string DriveRoot(int32_t drive) {
  // Numbers above 26 also give an empty root, which the callers turn into null, the system's way
  // of asking for the current drive. A caller that must refuse such numbers has to test the range
  // itself, as DiskFree does.
  if (drive <= 0 || drive > 26) return {};
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
}

}  // namespace

int32_t DiskFree(int32_t drive) {
  const std::string root = DriveRoot(drive);
  uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  // The range is tested first, so a bad drive number stops before the system call and gets its own
  // error code below.
  if (drive < 0 || drive > 26 ||
      !plat::GetDiskFreeSpaceA(root.empty() ? nullptr : root.c_str(), &sectorsPerCluster,
                               &bytesPerSector, &freeClusters, &totalClusters)) {
    if (drive < 0 || drive > 26) plat::SetLastError(plat::ERROR_INVALID_DRIVE);
    const uint32_t code = TakeSystemError();
    if (LogFailures()) {
      WriteErrLog("Error getting disk space attribs %s , (%s)\r\n", root.c_str(), LastErrorText());
    }
    return -static_cast<int32_t>(code);
  }
  // Widened before multiplying: 512 bytes times 8 sectors times 1,000,000 free clusters is
  // 4,096,000,000, which no longer fits a signed 32-bit number and is returned as 0x7FFFFFFF.
  const uint64_t bytes = static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster * freeClusters;
  return static_cast<int32_t>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes);
}

int32_t GetDriveAttrib(int32_t drive) {
  const std::string root = DriveRoot(drive);
  const uint32_t type = plat::GetDriveTypeA(root.empty() ? nullptr : root.c_str());
  // The type is the whole answer of this system call, so there is no error code to take or return.
  if (type == plat::DRIVE_UNKNOWN && LogFailures()) {
    WriteErrLog("Error getting disk attribs %s\r\n", root.c_str());
  }
  return static_cast<int32_t>(type);
}

int32_t FileExists(const char* name) {
  // Existence is tested by opening, so a file that is there but cannot be opened for reading
  // counts as missing. A miss also replaces the library error and may write a log line.
  const int32_t fd = POpen(name, P_OPEN_READ);
  if (fd == -1) return 0;
  PClose(fd);
  return 1;
}

void PGetApplicationPath(char* dir) {
  // The trimming stops at one character, so a root such as "/" stays usable.
  std::string folder = plat::GetProgramFolder();
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  CopyPath(dir, folder.c_str());
}

void PDataFilePath(const char* name, char* path) {
  // Stored first, so the bare name is already in place on each early return.
  CopyPath(path, name);
  // Asks the system directly and not through PGetAttrib, so that a file absent from the working
  // folder neither sets the library error nor fills the log.
  if (plat::GetFileAttributesA(name) != plat::INVALID_FILE_ATTRIBUTES) return;
  char beside[GL_MAX_PATH];
  PGetApplicationPath(beside);
  // Without a folder, the join below would give "/name", a path from the root.
  if (beside[0] == '\0') return;
  AppendPath(beside, "/");
  AppendPath(beside, name);
  if (plat::GetFileAttributesA(beside) != plat::INVALID_FILE_ATTRIBUTES) CopyPath(path, beside);
}

int32_t POpenData(const char* name) {
  char path[GL_MAX_PATH];
  PDataFilePath(name, path);
  return POpen(path, P_OPEN_READ);
}

// --- path names ------------------------------------------------------------------------------------

void PGetDir(const char* name, char* dir) {
  CopyPath(dir, name);
  // The search runs on the copy, so the separator can be overwritten without touching the caller's
  // name.
  char* sep = const_cast<char*>(LastSeparator(dir));
  if (sep == nullptr) {
    dir[0] = '\0';
    return;
  }
  // A root keeps its separator: a leading backslash, or the one after "X:".
  const bool root = (sep == dir && *sep != ':') ||
                    (sep == dir + 2 && dir[1] == ':' && *sep != ':');
  // "C:\map.dat" gives "C:\" and "\map.dat" gives "\", since cutting the separator would change
  // their meaning; "C:\data\map.dat" gives "C:\data".
  if (root) ++sep;
  *sep = '\0';
}

void PGetName(const char* name, char* to) { CopyPath(to, NamePart(name)); }

// Cuts at the first dot, as PGetExt does, so "map.v2.dat" splits into "map" and "v2.dat".
void PGetBase(const char* name, char* base) {
  CopyPath(base, NamePart(name));
  if (char* dot = std::strchr(base, '.')) *dot = '\0';
}

void PGetExt(const char* name, char* ext) {
  // Looks only in the name part, so a dot in a folder name is not taken for an extension:
  // "a.b\map" has none.
  const char* dot = std::strchr(NamePart(name), '.');
  CopyPath(ext, dot != nullptr ? dot + 1 : "");
}

// Works on the last dot, unlike PGetExt: forcing "bak" onto "map.v2.dat" gives "map.v2.bak".
// Without force, a name that has a dot is left alone and 0 is returned. The extension is passed
// without its dot.
int32_t PSetExt(char* name, const char* ext, int32_t force) {
  char* part = const_cast<char*>(NamePart(name));
  char* dot = std::strrchr(part, '.');
  if (dot != nullptr) {
    if (!force) return 0;
    *dot = '\0';
  }
  AppendPath(name, ".");
  AppendPath(name, ext);
  return 1;
}

void PSetName(char* dir, const char* name) {
  // Has to come before _pSlash is read, because a forward slash in `name` switches it: "data"
  // joined with "x/map.dat" gives "data/map.dat". The folder part of `name` is dropped.
  const char* part = NamePart(name);
  const size_t len = std::strlen(dir);
  // An empty folder gets no separator, or a relative name would turn into one from the root.
  if (len != 0 && !IsBareDrive(dir) && !IsSeparator(dir[len - 1])) {
    const char slash[2] = {_pSlash, '\0'};
    AppendPath(dir, slash);
  }
  AppendPath(dir, part);
}

void PSetDir(char* name, const char* dir, int32_t force) {
  if (!force && LastSeparator(name) != nullptr) return;
  // The name is both source and target, so the join is built aside and copied back. Forcing "new"
  // onto "old\a.dat" gives "new\a.dat" while _pSlash is a backslash.
  char joined[GL_MAX_PATH];
  CopyPath(joined, dir);
  PSetName(joined, name);
  CopyPath(name, joined);
}

int32_t PIsValid(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    // Refuses spaces, control characters and commas. Bytes above 126 fail too, whether char is
    // signed or not, since they compare either below '!' or above '~'.
    if (*p < '!' || *p > '~' || *p == ',') return 0;
  }
  const char* part = NamePart(name);
  // Starts true, so an empty name part is refused along with "." and "..".
  bool onlyDots = true;
  for (const char* p = part; *p != '\0'; ++p) {
    if (*p != '.') onlyDots = false;
  }
  if (onlyDots) return 0;
  // Searches the whole name, so a wildcard in a folder part also gives 2.
  if (std::strpbrk(name, "*?") != nullptr) return 2;
  return 1;
}

// --- directory scans -------------------------------------------------------------------------------

int32_t PStarInit(const char* iname, int32_t attrib, RStarData* pData) {
  // Overwrites the search handle, so a scan still open in this record must be closed before it is
  // used again.
  std::memset(pData, 0, sizeof(*pData));
  const char* part = NamePart(iname);
  // The 8.3 form: at most 8 characters before the first dot, the dot and at most 3 more.
  const char* dot = std::strchr(part, '.');
  const size_t before = dot != nullptr ? static_cast<size_t>(dot - part) : std::strlen(part);
  size_t n = 0;
  // "longfilename.text" becomes "longfile.tex" in sname, while the system query keeps the full
  // name.
  for (size_t i = 0; i < before && i < 8; ++i) pData->sname[n++] = part[i];
  std::string query(iname);
  if (dot != nullptr) {
    pData->havedot = 1;
    pData->sname[n++] = '.';
    for (size_t i = 1; i <= 3 && dot[i] != '\0'; ++i) pData->sname[n++] = dot[i];
  } else {
    pData->havedot = 0;
    pData->sname[n++] = '.';
    pData->sname[n++] = '*';
    // A pattern without a dot is widened in both places: "save*" is searched and matched as
    // "save*.*".
    query += ".*";
  }
  pData->sname[n] = '\0';
  pData->searchHandle = plat::FindFirstFileA(query.c_str(), &pData->findData);
  pData->startup = pData->searchHandle != nullptr ? 1 : 0;
  return pData->startup;
}

char* PStarNext(RStarData* pData) {
  for (;;) {
    if (pData->startup) {
      // The first entry came with the search handle; fetching another one here would lose it.
      pData->startup = 0;
    } else if (pData->searchHandle == nullptr ||
               !plat::FindNextFileA(pData->searchHandle, &pData->findData)) {
      return nullptr;
    }
    char* name = pData->findData.cFileName;
    const bool isDir = (pData->findData.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t len = std::strlen(name);
    // "README" becomes "README." so that a pattern such as "README.*" can match it. Directories
    // keep their names, and so does a name that would leave no room for the dot and the
    // terminator.
    if (!isDir && std::strchr(name, '.') == nullptr && len + 1 < sizeof(pData->findData.cFileName)) {
      name[len] = '.';
      name[len + 1] = '\0';
    }
    // The returned pointer lies in findData, which the next call overwrites.
    if (PStarMatch(name, pData->sname)) return name;
  }
}

void PStarClose(RStarData* pData) {
  if (pData->searchHandle != nullptr) {
    plat::FindClose(pData->searchHandle);
    // Cleared so that a second close does nothing and a later PStarNext returns null.
    pData->searchHandle = nullptr;
  }
  pData->startup = 0;
}

// This and the two functions below describe the entry held in findData: the one PStarNext last
// returned or, before its first call, the one PStarInit fetched.
int32_t PStarAttrib(const RStarData* pData) {
  return static_cast<int32_t>(pData->findData.dwFileAttributes);
}

// The low half of a count of 100-nanosecond steps wraps about every 429 seconds, so a larger value
// need not be a later time.
uint32_t PStarTime(const RStarData* pData) { return pData->findData.ftLastWriteTime.dwLowDateTime; }

uint32_t PStarLength(const RStarData* pData) { return pData->findData.nFileSizeLow; }

int32_t PStarMatch(const char* name, const char* starname) {
  const char* n = name;
  const char* p = starname;
  while (*p != '\0') {
    if (*p == '*') {
      const char* rest = p + 1;
      // A closing "*", "*." or "*.*" accepts whatever is left, even nothing or a name without a
      // dot.
      if (*rest == '\0' || std::strcmp(rest, ".") == 0 || std::strcmp(rest, ".*") == 0) return 1;
      for (const char* s = n;; ++s) {
        // Tries the rest of the pattern at each position, the end of the name included: for
        // "*.dat" and "map.dat" it fails at "map.dat", "ap.dat" and "p.dat", then succeeds at
        // ".dat".
        if (PStarMatch(s, rest)) return 1;
        if (*s == '\0') return 0;
      }
    }
    // Outside a star, each pattern character uses up one of the name, so "map?" does not match
    // "map".
    if (*n == '\0') return 0;
    // The casts matter: tolower is undefined for the negative values a signed char can hold.
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) !=
                         std::tolower(static_cast<unsigned char>(*n))) {
      return 0;
    }
    ++p;
    ++n;
  }
  // Both must end together, or "map.dat" would accept "map.dat1".
  return *n == '\0' ? 1 : 0;
}
