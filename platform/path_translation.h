// Where Windows-style names land on this system. The game builds names with backslashes, drive
// letters and the letter case of its documentation; here they are turned into host paths at the
// file boundary:
//  - backslashes become slashes; a leading slash the caller wrote as "/" is a host absolute path;
//  - a drive letter ("D:\KESTRANE\x", "C:x") or a leading backslash (the current drive's root)
//    maps into the game-data folder, and ".." never climbs above that folder;
//  - each component is looked up without regard to letter case when the exact name is missing
//    (exact spelling wins; among several spellings the first in case-insensitive order wins);
//    a component that does not exist is kept as written, so new files get the name as given;
//  - trailing dots and blanks of a component are dropped, as the Windows file system does.
// The work is linear in the name's length; names at or beyond the host's path limit are refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The host's path limit in bytes, terminator included (PATH_MAX).
inline constexpr size_t kHostPathLimit = 4096;

// The folder that stands in for the CD-ROM and for every drive root. Default "./gamedata",
// taken relative to the current folder at the time of each call.
void SetGameDataFolder(std::string_view folder);
std::string GetGameDataFolder();

// The drive letter reported as the CD-ROM by GetLogicalDrives and GetDriveTypeA (default 'D').
// Drive C is reported as a fixed disk; both map into the game-data folder.
void SetGameDataDriveLetter(char letter);
char GetGameDataDriveLetter();

// The program's folder (where the resource libraries and "err.log" live): the executable's
// folder unless a test has set another one. An empty string removes the override.
void SetProgramFolder(std::string_view folder);
std::string GetProgramFolder();

// The host path for a game name, resolving existing components case-insensitively. A name, or
// the host path it becomes, of kHostPathLimit bytes or more gives an empty string and sets the
// last error to ERROR_FILENAME_EXCED_RANGE; the file calls refuse it with that code.
std::string TranslatePath(std::string_view name);

// One name component as Windows stores it: without trailing dots and blanks ("." and ".."
// stay as they are).
std::string_view WithoutTrailingDotsAndBlanks(std::string_view component);

// True when the name (after the drive or root prefix) holds a character that no Windows file
// name may hold: * ? " < > | or a colon.
bool HasInvalidNameCharacters(std::string_view name);

// Windows wildcard matching of one name component, without regard to case: "*" any run, "?" any
// one character; a pattern ending in ".*" also matches the name without any extension ("*.*"
// matches everything), and one ending in a bare "." matches names that have no dot.
bool WildcardMatch(std::string_view name, std::string_view pattern);

// Orders names as directory scans hand them out: case-insensitive, then by bytes.
bool NameOrderLess(std::string_view a, std::string_view b);

}  // namespace plat
