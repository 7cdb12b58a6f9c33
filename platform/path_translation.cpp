/*
 * Turns DOS-style file names into host paths, and compares, orders and matches names without
 * regard to case. TranslatePath places drive-rooted names under the game-data folder and then
 * walks the components, looking in the directory when a name does not exist as spelled. The folder
 * and drive settings are globals behind one mutex, and getters return copies so that no disk
 * search runs under it. The ordering used to sort names also settles which spelling wins when
 * several entries differ only in case.
 */
#include "platform/path_translation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/error_codes.h"

namespace plat {

// PATH_MAX includes the terminating null, which is why the length checks below refuse a size equal
// to the limit.
static_assert(kHostPathLimit == PATH_MAX);

namespace {

// Guards the settings below. It is not recursive, so a function holding it must not call one of
// the getters or setters here.
std::mutex settingsMutex;
std::string gameDataFolder = "./gamedata";
char gameDataDrive = 'D';
std::string programFolderOverride;
std::string programFolderCached;
bool programFolderKnown = false;

// The cast matters: std::tolower is undefined for negative values, which bytes above 127 become
// where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The spelling of `component` that exists in `dir`, or an empty string.
std::string FindSpelling(const std::string& dir, std::string_view component) {
  // An empty path means the first component of a relative name, which is looked up in the current
  // directory.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (!EqualNoCase(entry, component)) continue;
    // readdir promises no order, so the least name is kept to make the choice repeatable: of
    // "Readme" and "README", the latter wins.
    if (!found || NameOrderLess(entry, best)) {
      best.assign(entry);
      found = true;
    }
  }
  closedir(d);
  return best;
}

void AppendComponent(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

// Matches '*' and '?' without recursion by remembering just the latest star. For "a.b.dat" against
// "*.dat", the star first stops at "a", fails on 'b' against 'd', then grows to "a.b" and the rest
// fits.
bool GlobNoCase(std::string_view name, std::string_view pat) {
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || Lower(pat[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Mismatch after a star: let the star take one more character and retry the pattern from
      // just behind it.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace

void SetGameDataFolder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  gameDataFolder.assign(folder);
}

std::string GetGameDataFolder() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return gameDataFolder;
}

void SetGameDataDriveLetter(char letter) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  gameDataDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

char GetGameDataDriveLetter() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return gameDataDrive;
}

void SetProgramFolder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  programFolderOverride.assign(folder);
  // Trailing slashes go, but a lone "/" stays the root. An empty folder removes the override.
  while (programFolderOverride.size() > 1 && programFolderOverride.back() == '/') {
    programFolderOverride.pop_back();
  }
}

std::string GetProgramFolder() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (!programFolderOverride.empty()) return programFolderOverride;
  if (!programFolderKnown) {
    char path[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n > 0) {
      std::string exe(path, static_cast<size_t>(n));
      const size_t slash = exe.rfind('/');
      // For "/game" the part before the slash would be empty, so the root is named explicitly.
      if (slash == 0) {
        programFolderCached.assign(1, '/');
      } else if (slash != std::string::npos) {
        programFolderCached = exe.substr(0, slash);
      }
    }
    // Set even when the link could not be read, so the lookup is not repeated and the result stays
    // empty.
    programFolderKnown = true;
  }
  return programFolderCached;
}

// An empty result means failure or an empty name; only the length failures set the last error. The
// file need not exist, so names for new files can be translated too.
std::string TranslatePath(std::string_view name) {
  if (name.empty()) return {};
  if (name.size() >= kHostPathLimit) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return {};
  }
  std::string out;
  bool driveRooted = false;
  size_t i = 0;
  // Every drive letter leads to the game-data folder, and "C:x" is treated like "C:\x".
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    driveRooted = true;
    i = 2;
  } else if (name[0] == '\\') {
    // The root of the current drive (also a network name): the game-data folder as well.
    driveRooted = true;
  } else if (name[0] == '/') {
    out.assign(1, '/');
  }
  if (driveRooted) {
    out = GetGameDataFolder();
    if (out.empty()) out.assign(1, '.');
  }
  const bool atHostRoot = out == "/";

  // The path is built in place, one component at a time; each level remembers where it began
  // and whether the path before it existed, so ".." steps back without rebuilding anything.
  struct Level {
    size_t start;       // length of `out` before this component
    bool missingBefore;
    bool climbs;        // a ".." kept because a relative name climbs above its start
  };
  std::vector<Level> levels;
  bool missing = false;  // a component on the way does not exist: take the rest as written
  while (i < name.size()) {
    while (i < name.size() && IsSeparator(name[i])) ++i;
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end == i) break;
    std::string_view component = name.substr(i, end - i);
    i = end;
    if (component == ".") continue;
    if (component == "..") {
      // Removes only what this name added. With the folder "./gamedata", "D:\Maps\..\Sound" cuts
      // back to length 10, where "Maps" began, and goes on to "./gamedata/Sound". At a drive or
      // host root a surplus ".." is dropped; a relative name keeps it.
      if (!levels.empty() && !levels.back().climbs) {
        out.resize(levels.back().start);
        // Leaving a folder that does not exist makes disk lookups useful again.
        missing = levels.back().missingBefore;
        levels.pop_back();
      } else if (!driveRooted && !atHostRoot) {
        levels.push_back({out.size(), missing, true});
        AppendComponent(out, component);
      }
      continue;
    }
    component = WithoutTrailingDotsAndBlanks(component);
    // A component made only of dots and blanks, such as "...", trims to nothing and is skipped.
    if (component.empty()) continue;
    const Level level{out.size(), missing, false};
    AppendComponent(out, component);
    // The exact spelling is tried first, which avoids a directory scan and prefers it over entries
    // differing in case.
    if (!missing && !Exists(out)) {
      out.resize(level.start);
      const std::string spelling = FindSpelling(out, component);
      missing = spelling.empty();
      // With no match the name keeps the caller's spelling, and later components are no longer
      // looked up.
      AppendComponent(out, missing ? component : std::string_view(spelling));
    }
    levels.push_back(level);
  }
  if (out.empty()) out.assign(1, '.');
  // Checked again because the folder in front can make the result longer than the name.
  if (out.size() >= kHostPathLimit) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return {};
  }
  return out;
}

// "." and ".." are returned whole, since trimming would empty them.
std::string_view WithoutTrailingDotsAndBlanks(std::string_view component) {
  if (component == "." || component == "..") return component;
  while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
    component.remove_suffix(1);
  }
  return component;
}

bool HasInvalidNameCharacters(std::string_view name) {
  size_t i = 0;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    // Steps over a drive's colon; a colon anywhere else counts as invalid. Separators are
    // accepted, so whole paths can be checked.
    i = 2;
  }
  for (; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
        c == ':') {
      return true;
    }
  }
  return false;
}

// A name without a dot counts as having an empty extension: "README" matches "*.*" by being tried
// against "*", and also matches "*.", which "a.b" does not.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
  if (GlobNoCase(name, pattern)) return true;
  const bool nameHasDot = name.find('.') != std::string_view::npos;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    if (!nameHasDot && GlobNoCase(name, pattern.substr(0, pattern.size() - 2))) return true;
  } else if (pattern.size() >= 2 && pattern.back() == '.') {
    if (!nameHasDot && GlobNoCase(name, pattern.substr(0, pattern.size() - 1))) return true;
  }
  return false;
}

// Compares without case first, then puts the shorter name first, and falls back to raw bytes only
// for names equal but for case. Without that last step FindSpelling could not rank its candidates.
bool NameOrderLess(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char la = Lower(a[i]);
    const char lb = Lower(b[i]);
    if (la != lb) return static_cast<unsigned char>(la) < static_cast<unsigned char>(lb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace plat
