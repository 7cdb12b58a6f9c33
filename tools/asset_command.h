// The asset tool's command line, kept out of main() so tests can drive it.
//
//   library OUT [--version MAJOR.MINOR] [--indexed TYPE]... RESOURCE...
//     The version defaults to 1.1; 1.0 writes the old narrow blocks, later versions the wide
//     entry form.
//     RESOURCE is TYPE/ID/NAME=FILE (the file's bytes as they stand),
//     --table ID/NAME=TEXTFILE (a string table of type STRT, one string per line) or
//     --palette ID/NAME=TEXTFILE (a palette of type PALT, one entry per line; palette_writer.h).
//     ID is four characters, or a decimal number below 16777216 for an index.
//     --fonts FONTLIST renders fonts of type FONT (font_writer.h) from the faces named with
//     --face FACE=TTFFILE; --waves SOUNDLIST synthesises sounds of type WAVE (wave_writer.h).
//     --menu ID/NAME=TEXTFILE compiles a menu template of type SMNU and its string table of
//     type STRT, both with that id (menu_writer.h).
//     --drawn ID/NAME=TEXTFILE draws an image set of type IMAG and its tiles of type TILE
//     (drawn_image.h). --sheet ID/NAME=TEXTFILE draws an image of many sets, each with its
//     frame lists, and their tiles (drawn_sheet.h). --still-sets ID/NAME=RECIPE makes an IMAG whose set N shows still "N"
//     of a still-picture recipe (still_writer.h).
//     (drawn_image.h).
//     --head-stills ID/NAME=GAMEPALETTE makes the talking heads' still pictures in the game
//     palette, read from a palette source (head_stills.h).
//     --stills RECIPE draws full-screen pictures of type PICT, each with its palette of type PALT
//     under the same code (still_writer.h).
//   strings OUT TEXTFILE [--lang N] [--info N]
//     writes one string table on its own.
//   palette OUT TEXTFILE
//     writes one palette record on its own.
//   menu SMNU-OUT STRT-OUT TEXTFILE
//     writes a menu template and its string table as two files.
//   tile, image, group, picture
//     art resources: see art_commands.h.
//   movie OUT RECIPE [--pict]
//     a stand-in movie, or a 'PICT' of type 6 holding it: see movie_writer.h.
//   program OUT --source TEXTFILE
//     the program's resource file: see program_resource_writer.h.
//   stills OUT RECIPE
//     a library of still pictures drawn by recipe: see still_writer.h.
//   sprites DAT CPP DIR
//     the sprite file and the C++ source of its frame tables and scripts: see sprite_data.h.
//   sounds OUT RECIPE, music OUT PIECE..., cinema OUT STILLS VIDEO...
//     the sound effects, music and cinematics libraries: see sound_data.h.
//
// In text files, "\n" stands for a line break and "\\" for a backslash; a trailing carriage
// return is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Inputs are read whole, up to kMaxInputBytes each (devices and pipes too).
inline constexpr uint64_t kMaxInputBytes = 64u << 20;

// Returns the process exit code: 0 on success, 1 on a failure (the message names the file and
// says why), 2 on a usage error (the message says what was wrong, then the usage).
int RunAssetCommand(const std::vector<std::string>& args, std::string* message);

// Reads a whole input file; false for a folder, a file beyond the limit or one that cannot be
// read, with the reason in *why.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why);
// Reads a list source: its lines that are neither blank nor start with '#', each with its
// line number.
struct ListLine {
  size_t number;
  std::string text;
};
bool ReadListLines(const std::string& path, std::vector<ListLine>* lines, std::string* why);
// Reads a string-table source: one string per line, with the escapes above.
bool ReadStringLines(const std::string& path, std::vector<std::string>* lines, std::string* why);
