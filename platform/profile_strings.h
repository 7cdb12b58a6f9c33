// Reading initialisation files ("[section]" headers and "key=value" lines), as the game expects of
// the system's profile calls:
//  - section and key names match without regard to letter case; the first matching section, and
//    the first matching key inside it, wins;
//  - names and values lose their surrounding blanks, and a value enclosed in a matching pair of
//    double or single quotes loses the quotes;
//  - a line whose first non-blank character is ';' is a comment (a ';' later in a line is part of
//    the value); a line in a section without '=' is a key with an empty value; lines before the
//    first section belong to none;
//  - the file is read through the platform's file calls (files.h), so its name translates like
//    every other file name. A name without a folder is taken in the current folder.
// Files are read up to kProfileFileLimit bytes; anything beyond is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr size_t kProfileFileLimit = 1u << 20;

// Copies the value of `key` in `section` into `buffer` (`size` bytes with the terminator) and
// returns the number of characters copied, without the terminator. A missing file, section or key
// gives `defaultValue` (null for the empty text) without its trailing blanks, and sets the last
// error to ERROR_FILE_NOT_FOUND. A text too long for the buffer arrives cut to size - 1 characters,
// and the result is size - 1. A null `buffer` or a size of 0 copies nothing and gives 0.
//
// With a null `key` the buffer receives the names of the keys of `section` (with a null `section`,
// the names of all sections, each once), each followed by a zero and the list by one more zero; the
// result counts the characters up to, not including, that last zero. When the list does not fit,
// its last name is cut, two zeros end it, and the result is size - 2. A missing section or file
// gives the empty list.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName);

}  // namespace plat
