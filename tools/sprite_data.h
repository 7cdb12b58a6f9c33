// The sprite data set: every row of the sprite type table drawn from its recipe line, the frames
// written one after another into the sprite file (raw bytes, 0 transparent, no header), the
// animation scripts assembled into one pool, and the C++ source of the frame tables that point
// into both.
//
//   kasset sprites DAT CPP DIR
//     reads every recipe file DIR/*.txt (their lines: sprite_art.h) except DIR/scripts.txt,
//     which holds the scripts (sprite_scripts.h); writes the sprite file DAT and the tables CPP.
//
// Every row 0..433 comes from at most one recipe line (a row given twice, or a race set that
// does not span seven rows, is refused); a row no recipe gives stays empty. Besides rows, a
// line may give one of the extra frame lists by writing its name where the rows go: flags,
// eventic2, racepic_large, racepic_small. A painter that does not exist, a frame it fails to
// draw or leaves empty, a colour outside the allowed ones, a script that does not exist or does
// not suit the row (sprite_scripts.h) stop the tool with the file and line at fault.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/sprite_art.h"

namespace sprite_data {

inline constexpr int kRows = 434;
inline constexpr int kRaceCount = 7;
// The names of the extra lists, in the order they are written.
inline constexpr const char* kListNames[] = {"flags", "eventic2", "racepic_large", "racepic_small"};
// The races' two-letter suffixes, in race order.
inline constexpr const char* kRaceSuffixes[kRaceCount] = {"ch", "cy", "hu", "ma", "re", "ta", "uv"};

// A recipe line read from a file: its rows expanded (one RowSpec, or seven for a race set), or
// the extra list it gives.
struct RecipeLine {
  std::string file;
  size_t line = 0;
  std::string list;             // an extra list's name, else empty
  std::vector<sprite_art::RowSpec> rows;  // for a list: one spec with row -1
};

// Parses one line (comments and blank lines give no line); false with the reason in *error.
bool ParseRecipeLine(const std::string& text, RecipeLine* out, bool* empty, std::string* error);
// Reads a recipe file's lines; false with "FILE:LINE: why" in *error.
bool ReadRecipeFile(const std::string& path, std::vector<RecipeLine>* out, std::string* error);

struct BuiltFrame {
  int16_t xOff = 0, yOff = 0, w = 0, h = 0;
  int32_t offset = 0;
};

struct BuiltRow {
  bool present = false;
  std::string name;
  std::string painter;
  std::vector<BuiltFrame> frames;
  std::string script;         // "" for none
  int32_t scriptPosition = -1;
  int16_t baseSpeed = 0;
  int16_t flags = 0;
};

struct DataSet {
  std::array<BuiltRow, kRows> rows;
  std::map<std::string, std::vector<BuiltFrame>> lists;  // by kListNames; absent lists are empty
  std::vector<uint8_t> file;     // the sprite file's bytes
  std::vector<int16_t> pool;     // the script pool
  std::map<std::string, int32_t> scriptPositions;
};

using PainterMap = std::map<std::string, sprite_art::Painter>;

// The static and moving painters together; false when a name is in both.
bool AllPainters(PainterMap* out, std::string* error);

// Builds the data set from DIR's recipes and scripts with the painters given.
bool BuildDataSet(const std::string& dir, const PainterMap& painters, DataSet* out, std::string* error);

// The C++ source of the frame tables, the type table, the lists and the script pool.
std::string GeneratedSource(const DataSet& set);

// Frame `frame` of `frames` as drawn pixels from the set's file (w * h bytes).
std::vector<uint8_t> FramePixels(const DataSet& set, const BuiltFrame& frame);

// kasset sprites DAT CPP DIR: 0 on success, 1 on a failure (with the reason in *message), 2 on
// a usage error.
int RunSpritesCommand(const std::vector<std::string>& args, std::string* message);

}  // namespace sprite_data
