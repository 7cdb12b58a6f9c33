// The asset tool's command line, kept out of main() so tests can drive it.
//
//   library OUT [--version MAJOR.MINOR] [--indexed TYPE]... RESOURCE...
//     The version defaults to 1.1; 1.0 writes the old narrow blocks, later versions the wide
//     entry form.
//     RESOURCE is TYPE/ID/NAME=FILE (the file's bytes as they stand),
//     --table ID/NAME=TEXTFILE (a string table of type STRT, one string per line) or
//     --palette ID/NAME=TEXTFILE (a palette of type PALT, one entry per line; palette_writer.h).
//     ID is four characters, or a decimal number for an index.
//   strings OUT TEXTFILE [--lang N] [--info N]
//     writes one string table on its own.
//   palette OUT TEXTFILE
//     writes one palette record on its own.
//
// In text files, "\n" stands for a line break and "\\" for a backslash; a trailing carriage
// return is dropped.
#pragma once

#include <string>
#include <vector>

// Returns the process exit code: 0 on success, 1 on a failure (message says why), 2 on a
// usage error.
int RunAssetCommand(const std::vector<std::string>& args, std::string* message);

// Reads a string-table source: one string per line, with the escapes above.
bool ReadStringLines(const std::string& path, std::vector<std::string>* lines);
