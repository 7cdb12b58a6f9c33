// Builds 'SMNU' menu templates and their 'STRT' string tables from text, one record a line:
//
//   # the menu header, then one line per item
//   menu rect -1 -1 300 200 info 0x4 font HB10 palette MENU
//   button rect 10 10 80 20 id 1 flags 0x2 text "OK" key 13
//   listbox rect 10 40 200 100 entry text "First" user 7 end entry icon 3 set 1 end
//
// A line's first word is the record type: a name (menu, button, checkbox, radio, picture, popup,
// textbox, listbox, scrollbar) or a number. Then come codes, each a name or a number, with their
// arguments: numbers (decimal or 0x hexadecimal, negative allowed), four-character resource ids
// (HB10, or quoted 'HB10'), and for the text codes (text, choice, help, and text inside a list
// entry) a double-quoted string ("\n", "\r", "\t", "\\" and "\"" inside it; "\r" breaks a label's
// line), which goes into the string table of the same id; the template holds its index. A
// colour-list code takes its count, then that many colours. Every record gets its closing -1 and the template its final -1.
//
// Refused: codes whose argument is an address (1, 9, and 1 in a list entry: a resource holds no
// addresses), codes the format does not have (0, 16, 24, 25, 26, 41, above 42, negative), a string
// where a number belongs, and a list entry without its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CompiledMenu {
  std::vector<int32_t> words;
  std::vector<std::string> strings;
};

// False with "line N: reason" in *error.
bool CompileMenuSource(std::string_view text, CompiledMenu* out, std::string* error);
// The template as little-endian words.
std::vector<uint8_t> MenuTemplateBytes(const CompiledMenu& menu);
// The string table; false when it would pass 65535 bytes or a string holds a zero byte.
bool MenuStringTableBytes(const CompiledMenu& menu, std::vector<uint8_t>* out);
// Reads and compiles a source file; false with the file, line and reason in *error.
bool ReadMenuSource(const std::string& path, CompiledMenu* out, std::string* error);

// kasset menu SMNU-OUT STRT-OUT TEXTFILE: the template and its string table as two files.
int RunMenuCommand(const std::vector<std::string>& args, std::string* message);
