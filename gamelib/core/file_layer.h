// The library's file layer. Every failure stores the system error code as the last library
// error, writes a line under log bit 0x1 and returns the code negated (or -1 where noted).
// Names may be Windows-style; the platform translates them (platform/path_translation.h).
#pragma once

#include <cstdint>

#include "platform/files.h"

// Path buffers handed to this layer hold 260 characters.
constexpr int32_t GL_MAX_PATH = 260;

// Open modes of POpen (bit 15 is ignored).
enum : int32_t {
  P_OPEN_READ = 0,        // reading, shared with other readers
  P_OPEN_WRITE = 1,       // writing, not shared
  P_OPEN_READ_WRITE = 2,  // reading and writing, not shared
};

// Seek origins of PLSeek.
enum : int32_t {
  P_SEEK_SET = 0,
  P_SEEK_CUR = 1,
  P_SEEK_END = 2,
};

// The separator used when joining names: backslash until a path operation meets a name whose
// last separator is a forward slash, then forward slash for good.
extern char _pSlash;

// Handle or -1.
int32_t POpen(const char* name, int32_t mode);
// Creates (or empties) a file for reading and writing, not shared; handle or -1.
int32_t PCreate(const char* name, int32_t mode);
int32_t PClose(int32_t fd);
// Bytes read (0 at the end of the file) or the negated code; a negative length is refused
// (ERROR_INVALID_PARAMETER).
int32_t PRead(int32_t fd, void* buff, int32_t len);
int32_t PWrite(int32_t fd, const void* buff, int32_t len);
// New position or -1.
int32_t PLSeek(int32_t fd, int32_t pos, int32_t mode);
// Size or -1.
int32_t PSize(int32_t fd);
int32_t PDelete(const char* name);
int32_t PRename(const char* from, const char* to);
int32_t PMakeDir(const char* name);
// Attributes or -1.
int32_t PGetAttrib(const char* name);
int32_t PSetAttrib(const char* name, int32_t attrib);
int32_t PExpand(const char* name, char* to);
int32_t PGetDefDir(char* buff);
int32_t PSetDefDir(const char* buff);
// Free bytes of drive (0 current, 1 A:, ...); saturates at 0x7FFFFFFF so that a large disk never
// reads as an error.
int32_t DiskFree(int32_t drive);
// The drive type of the root (0 current drive); 0 is logged.
int32_t GetDriveAttrib(int32_t drive);
// 1 when the file opens for reading.
int32_t FileExists(const char* name);
// The program's folder without a trailing separator (`dir` holds 260 characters).
void PGetApplicationPath(char* dir);
// Where a data file that comes with the program is read from (`path` holds 260 characters): the
// working folder's copy when it has one, else the copy beside the program, else the bare name.
// The program runs in the player's folder (profile, saves), not necessarily its own.
void PDataFilePath(const char* name, char* path);
// Opens such a data file for reading; handle or -1.
int32_t POpenData(const char* name);

// Path names: no file access; buffers hold 260 characters.
void PGetDir(const char* name, char* dir);
void PGetName(const char* name, char* to);
void PGetBase(const char* name, char* base);
void PGetExt(const char* name, char* ext);
int32_t PSetExt(char* name, const char* ext, int32_t force);
void PSetName(char* dir, const char* name);
void PSetDir(char* name, const char* dir, int32_t force);
// 0 invalid, 2 wildcards, 1 valid.
int32_t PIsValid(const char* name);

// One directory scan, owned by the caller.
struct RStarData {
  uint8_t startup;  // the first entry was fetched by PStarInit and not yet returned
  uint8_t havedot;  // the pattern's name part has a dot
  char sname[GL_MAX_PATH];  // the pattern's name part in 8.3 form
  plat::WIN32_FIND_DATAA findData;
  plat::FindHandle searchHandle;
};

// Starts a scan of `iname` (a path whose name part holds wildcards); 1 if a first entry exists.
int32_t PStarInit(const char* iname, int32_t attrib, RStarData* pData);
// The next matching entry's name (inside pData), or null at the end. File names without a dot
// come back with a trailing ".".
char* PStarNext(RStarData* pData);
void PStarClose(RStarData* pData);
int32_t PStarAttrib(const RStarData* pData);
uint32_t PStarTime(const RStarData* pData);
uint32_t PStarLength(const RStarData* pData);
// Case-insensitive match of a name against an 8.3 star pattern.
int32_t PStarMatch(const char* name, const char* starname);
