// The program resource file (platform/program_resources.h) and its text source.
//
// Source format, one statement per line; '#' starts a comment line; texts are in double quotes
// with \" \\ \n and \t escapes:
//   STRING ID "text"
//   ACCELERATORS ID            then lines "KEY COMMAND", then END. KEY is [Ctrl+][Shift+][Alt+]
//                              and a key name (A-Z, 0-9, F1-F24, Left, Right, Up, Down, Insert,
//                              Delete, Home, End, PageUp, PageDown, Space, Tab, Enter, Escape,
//                              Back, Add, Subtract, Multiply, Divide), or 'c' for a character.
//   BITMAP ID RECIPE W H       an 8-bit bitmap drawn by a recipe: paper, gray
//   ICON ID RECIPE SIZE        a square 8-bit icon: emblem
//   DIALOG ID X Y W H "caption" [STYLES]   then control lines, then END:
//     CLASS ID X Y W H "text" [STYLES]     CLASS: STATIC, EDIT, BUTTON, LISTBOX or a quoted name
//   STYLES are names joined by '|' (WS_*, DS_*, BS_*, ES_*, SS_*, LBS_*) or numbers (0x...).
//   Controls are children and visible unless HIDDEN is among their styles. Sizes are pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramResourceEntry {
  uint16_t type = 0;
  uint32_t id = 0;
  std::vector<uint8_t> bytes;
};

// The file image: entries sorted by type and id. False when two share a type and id, or when
// the image would pass the reader's limits.
bool BuildProgramResourceFile(std::vector<ProgramResourceEntry> entries, std::vector<uint8_t>* out,
                              std::string* why);

// Compiles a source file (path, for messages) or text; false with "path:line: why".
bool CompileProgramSource(const std::string& path, std::vector<ProgramResourceEntry>* out,
                          std::string* error);
bool CompileProgramText(const std::string& text, const std::string& name,
                        std::vector<ProgramResourceEntry>* out, std::string* error);

// A packed 8-bit DIB (header, 256 colours, bottom-up rows) from top-down pixels.
std::vector<uint8_t> PackedDib8(int width, int height, const std::vector<uint8_t>& topDownPixels,
                                const std::vector<uint32_t>& rgbColors);
// The colours every recipe's pixels index: the display's twenty static colours at 0-9 and
// 246-255, and a grey ramp between.
std::vector<uint32_t> ProgramBitmapColors();

// kasset program OUT --source TEXTFILE [--source TEXTFILE ...]: every source into one file.
int RunProgramCommand(const std::vector<std::string>& args, std::string* message);
