/*
 * Answers each profile query by reading the whole file again, splitting it into sections of key
 * and value views, and copying the match or a list of names into the caller's buffer. Nothing is
 * kept between calls, so a changed file is seen at the next one. The parsed views point into the
 * text that GetPrivateProfileStringA holds, which must stay alive and unchanged until the copy is
 * done.
 */
#include "platform/profile_strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_codes.h"
#include "platform/files.h"

namespace plat {

namespace {

// A carriage return counts as blank, so lines ending in CR LF lose it when they are trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A zero byte inside the file ends the text it sits in: what the caller receives is a C string.
std::string_view UpToZero(std::string_view s) { return s.substr(0, s.find('\0')); }

// Folds ASCII letters only, independent of the locale; bytes above 127 must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The file's bytes, up to kProfileFileLimit; false when it cannot be opened.
bool ReadProfileFile(const char* fileName, std::string& text) {
  if (fileName == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  INVALID_HANDLE_VALUE);
  if (file == INVALID_HANDLE_VALUE) return false;
  text.clear();
  char chunk[4096];
  // The last request shrinks to what the limit still allows, so the text never exceeds
  // kProfileFileLimit. A failed read ends the loop like the end of the file, and what arrived
  // before it is used.
  while (text.size() < kProfileFileLimit) {
    const uint32_t want =
        static_cast<uint32_t>(std::min(sizeof chunk, kProfileFileLimit - text.size()));
    uint32_t got = 0;
    if (!ReadFile(file, chunk, want, &got, nullptr) || got == 0) break;
    text.append(chunk, got);
  }
  CloseHandle(file);
  return true;
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

struct Section {
  std::string_view name;
  std::vector<Entry> entries;
};

// Removes one pair only, and only when both ends match. The size check keeps a lone quote from
// serving as both ends. Blanks inside the quotes survive because trimming comes first.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Splits the text into its sections, in file order. The views point into `text`.
std::vector<Section> ParseProfile(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark
  std::vector<Section> sections;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline uses up the rest of the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::string_view inside = line.substr(1);
      // Without a closing bracket the whole rest of the line is the name: "[Video" opens the
      // section "Video".
      sections.push_back({Trim(inside.substr(0, inside.find(']'))), {}});
      continue;
    }
    if (sections.empty()) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      sections.back().entries.push_back({line, {}});
    } else {
      // The first '=' divides the line, so "a=b=c" is the key "a" with the value "b=c".
      sections.back().entries.push_back(
          {Trim(line.substr(0, equals)), Unquoted(Trim(line.substr(equals + 1)))});
    }
  }
  return sections;
}

const Section* FindSection(const std::vector<Section>& sections, std::string_view name) {
  for (const Section& s : sections) {
    if (SameName(UpToZero(s.name), name)) return &s;
  }
  return nullptr;
}

// Needs a size of at least 1, since size - 1 would wrap at 0; GetPrivateProfileStringA checks that
// first. "hello" with size 4 gives "hel" and 3.
uint32_t CopyText(std::string_view text, char* buffer, uint32_t size) {
  const size_t n = std::min<size_t>(text.size(), size - 1);
  if (n > 0) std::memcpy(buffer, text.data(), n);  // an empty view may hold no address
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

// Names one after another, each ended by a zero, the list by one more.
uint32_t CopyList(const std::vector<std::string_view>& names, char* buffer, uint32_t size) {
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  size_t pos = 0;
  for (const std::string_view name : names) {
    // One byte stays reserved for the zero that ends the list. With "ab" and "cd" in 6 bytes, "ab"
    // takes 3, one byte of "cd" fits, and the buffer holds a, b, 0, c, 0, 0; the result is 4.
    if (pos + name.size() + 1 > size - 1) {
      // A name that ended just before the last byte leaves no room even for a cut one.
      const size_t fits = pos < size - 2 ? size - 2 - pos : 0;
      if (fits > 0) std::memcpy(buffer + pos, name.data(), fits);
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + pos, name.data(), name.size());
    pos += name.size();
    buffer[pos++] = '\0';
  }
  buffer[pos] = '\0';
  return static_cast<uint32_t>(pos);
}

uint32_t ListNames(const std::vector<Section>& sections, const char* section, char* buffer,
                   uint32_t size) {
  std::vector<std::string_view> names;
  if (section == nullptr) {
    for (const Section& s : sections) {
      const std::string_view name = UpToZero(s.name);
      if (name.empty()) continue;
      // Sections that repeat a name are listed once, under the first spelling. Keys below are
      // listed as often as they occur.
      const bool seen = std::any_of(names.begin(), names.end(),
                                    [&](std::string_view n) { return SameName(n, name); });
      if (!seen) names.push_back(name);
    }
  } else if (const Section* s = FindSection(sections, section)) {
    for (const Entry& e : s->entries) {
      const std::string_view name = UpToZero(e.key);
      if (!name.empty()) names.push_back(name);
    }
  }
  // Replaces the error left by a file that could not be opened: an empty list counts as success.
  SetLastError(ERROR_SUCCESS);
  return CopyList(names, buffer, size);
}

}  // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string text;
  const bool opened = ReadProfileFile(fileName, text);
  const std::vector<Section> sections = opened ? ParseProfile(text) : std::vector<Section>{};
  if (section == nullptr || key == nullptr) return ListNames(sections, section, buffer, size);

  if (const Section* s = FindSection(sections, section)) {
    for (const Entry& e : s->entries) {
      if (SameName(UpToZero(e.key), key)) {
        SetLastError(ERROR_SUCCESS);
        return CopyText(UpToZero(e.value), buffer, size);
      }
    }
  }
  // Only spaces are dropped from the default, not tabs or the other blanks that Trim removes.
  std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyText(fallback, buffer, size);
}

}  // namespace plat
