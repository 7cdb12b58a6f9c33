/*
 * Turns a directory of recipe files into one file of sprite pixels and the C++ source of the
 * tables that index it. RunSpritesCommand drives the work: AllPainters merges the two painter
 * maps, and BuildDataSet assembles the scripts, parses the recipes, refuses duplicates, draws the
 * frames and lays the pixels out in row order. GeneratedSource then prints the tables from the
 * finished DataSet. A frame is tied to its pixels only by its byte offset, so the pixel file and
 * the source have to come from the same run.
 */
#include "tools/sprite_data.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"
#include "tools/sprite_scripts.h"

namespace sprite_data {
namespace {

bool ParseInt(const std::string& s, int* v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  // The number must use up the whole string, so "12x" is refused. *v may already have been changed
  // by then, so callers rely on the result alone.
  return ec == std::errc() && end == s.data() + s.size();
}

bool IsListName(const std::string& s) {
  return std::find_if(std::begin(kListNames), std::end(kListNames), [&](const char* n) { return s == n; }) !=
         std::end(kListNames);
}

// Names are printed unescaped into string literals and comments of the generated source, so
// quotes, backslashes and other special characters must not get in.
bool IdentifierSafe(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string Located(const RecipeLine& line, const std::string& why) {
  return line.file + ":" + std::to_string(line.line) + ": " + why;
}

// The frame's colours are all allowed; false with the first that is not.
bool ColoursAllowed(const sprite_art::Frame& f, int* bad) {
  for (uint8_t c : f.px)
    if (c != sprite_art::kTransparent && !sprite_art::AllowedColour(c)) {
      *bad = c;
      return false;
    }
  return true;
}

bool FitsShort(int v) { return v >= -32768 && v <= 32767; }

// Draws every frame of one row (or list) into the file.
bool DrawRow(const RecipeLine& line, const sprite_art::RowSpec& spec, const PainterMap& painters,
             std::vector<uint8_t>* file, std::vector<BuiltFrame>* frames, std::string* error) {
  const auto painter = painters.find(spec.painter);
  if (painter == painters.end()) {
    *error = Located(line, "no painter named '" + spec.painter + "' (for " + spec.name + ")");
    return false;
  }
  // The caller's frames are replaced, while the pixels are appended to the file shared by all
  // rows.
  frames->clear();
  for (int k = 0; k < spec.frames; ++k) {
    sprite_art::Frame f;
    std::string why;
    if (!painter->second(spec, k, &f, &why)) {
      *error = Located(line, spec.name + " frame " + std::to_string(k) + ": " + why);
      return false;
    }
    // Checked before the casts to 16 bits below, which would otherwise change the values silently.
    // The pixel count must match too, because readers work out a frame's length as w * h.
    if (f.w <= 0 || f.h <= 0 || f.w > 32767 || f.h > 32767 || !FitsShort(f.xOff) || !FitsShort(f.yOff) ||
        f.px.size() != static_cast<size_t>(f.w) * static_cast<size_t>(f.h)) {
      *error = Located(line, spec.name + " frame " + std::to_string(k) + ": a frame of " + std::to_string(f.w) +
                                 " by " + std::to_string(f.h) + " pixels cannot be stored");
      return false;
    }
    int bad = 0;
    if (!ColoursAllowed(f, &bad)) {
      *error = Located(line, spec.name + " frame " + std::to_string(k) + ": colour " + std::to_string(bad) +
                                 " is not one sprites may use");
      return false;
    }
    // Offsets are stored as int32_t, so the file may not grow past the largest value that type
    // holds.
    if (file->size() + f.px.size() > 0x7fffffffu) {
      *error = Located(line, "the sprite file would pass 2 GiB");
      return false;
    }
    BuiltFrame b;
    b.xOff = static_cast<int16_t>(f.xOff);
    b.yOff = static_cast<int16_t>(f.yOff);
    b.w = static_cast<int16_t>(f.w);
    b.h = static_cast<int16_t>(f.h);
    // Taken before the pixels are appended, so it names the frame's first byte: after a 10 by 4
    // frame at offset 0, the next one starts at 40.
    b.offset = static_cast<int32_t>(file->size());
    file->insert(file->end(), f.px.begin(), f.px.end());
    frames->push_back(b);
  }
  return true;
}

void AppendFrames(std::ostringstream& o, const std::string& array, const std::vector<BuiltFrame>& frames) {
  o << "objcel " << array << "[] = {\n";
  for (const BuiltFrame& f : frames)
    o << "    {" << f.xOff << ", " << f.yOff << ", " << f.w << ", " << f.h << ", nullptr, " << f.offset << "},\n";
  // An all-zero entry closes each array. It also keeps the array of a list without frames from
  // being empty, which C++ does not allow.
  o << "    {0, 0, 0, 0, nullptr, 0},\n};\n";
}

}  // namespace

bool ParseRecipeLine(const std::string& text, RecipeLine* out, bool* empty, std::string* error) {
  // A '#' cuts the line wherever it stands, even inside a parameter. Without one, find returns
  // npos and substr takes the whole text.
  std::istringstream in(text.substr(0, text.find('#')));
  std::vector<std::string> t;
  std::string w;
  while (in >> w) t.push_back(w);
  *empty = t.empty();
  // A blank or comment line counts as success with *empty set, and *out is left as it was.
  if (t.empty()) return true;
  if (t.size() < 7) {
    *error = "a recipe line reads ROWS NAME PAINTER FRAMES ANCHOR SPEED SCRIPT [KEY=VALUE]...";
    return false;
  }
  sprite_art::RowSpec spec;
  spec.setName = t[1];
  spec.painter = t[2];
  if (!IdentifierSafe(spec.setName)) {
    *error = "a name of letters, digits and '_', not '" + t[1] + "'";
    return false;
  }
  // The upper limit keeps the frame count within a positive 16-bit number.
  if (!ParseInt(t[3], &spec.frames) || spec.frames < 1 || spec.frames > 32767) {
    *error = "FRAMES is a count of 1 or more, not '" + t[3] + "'";
    return false;
  }
  const size_t comma = t[4].find(',');
  // Only the first comma splits the pair, so "3,4,5" fails because "4,5" is not a number. Negative
  // anchors are accepted.
  if (comma == std::string::npos || !ParseInt(t[4].substr(0, comma), &spec.anchorX) ||
      !ParseInt(t[4].substr(comma + 1), &spec.anchorY)) {
    *error = "ANCHOR reads X,Y, not '" + t[4] + "'";
    return false;
  }
  if (!ParseInt(t[5], &spec.baseSpeed) || spec.baseSpeed < 0 || spec.baseSpeed > 32767) {
    *error = "SPEED is a step count 0..32767, not '" + t[5] + "'";
    return false;
  }
  spec.script = t[6] == "-" ? "" : t[6];
  for (size_t i = 7; i < t.size(); ++i) {
    const size_t eq = t[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      *error = "a parameter reads KEY=VALUE, not '" + t[i] + "'";
      return false;
    }
    // The first '=' splits the word, so a value may be empty or contain '=' itself. A repeated key
    // keeps its last value.
    spec.params[t[i].substr(0, eq)] = t[i].substr(eq + 1);
  }
  *out = RecipeLine{};
  // List names are tried before numbers. A list yields one spec with row -1, which must never be
  // used as an index into the row table.
  if (IsListName(t[0])) {
    out->list = t[0];
    spec.row = -1;
    spec.name = spec.setName;
    out->rows.push_back(spec);
    return true;
  }
  int first = 0, last = 0;
  const size_t dash = t[0].find('-');
  const bool set = dash != std::string::npos;
  // With a dash, both halves must be numbers. "-5" is therefore refused: its dash makes it a set
  // whose first half is empty.
  if (!(set ? ParseInt(t[0].substr(0, dash), &first) && ParseInt(t[0].substr(dash + 1), &last)
            : ParseInt(t[0], &first))) {
    *error = "ROWS is a row, a race set FIRST-LAST or a list name, not '" + t[0] + "'";
    return false;
  }
  if (!set) last = first;
  // "28-34" passes because 34 - 28 + 1 is 7. The span test also turns down reversed sets such as
  // "34-28", and the bounds let later code index arrays by row unchecked.
  if (first < 0 || last >= kRows || (set && last - first + 1 != kRaceCount)) {
    *error = set ? "a race set spans seven rows within 0..433, not " + t[0] : "a row within 0..433, not " + t[0];
    return false;
  }
  for (int r = first; r <= last; ++r) {
    sprite_art::RowSpec s = spec;
    s.row = r;
    // The race is the position within the set: row 30 of "28-34" is race 2.
    s.race = set ? r - first : -1;
    s.name = set ? spec.setName + "_" + kRaceSuffixes[r - first] : spec.setName;
    out->rows.push_back(s);
  }
  return true;
}

// Appends to *out, so several files can be gathered into one vector. After a failure, the lines
// read before it remain there.
bool ReadRecipeFile(const std::string& path, std::vector<RecipeLine>* out, std::string* error) {
  std::vector<ListLine> lines;
  std::string why;
  if (!ReadListLines(path, &lines, &why)) {
    *error = path + ": " + why;
    return false;
  }
  for (const ListLine& l : lines) {
    RecipeLine r;
    bool empty = false;
    if (!ParseRecipeLine(l.text, &r, &empty, &why)) {
      *error = path + ":" + std::to_string(l.number) + ": " + why;
      return false;
    }
    if (empty) continue;
    // The parser sees only the text; the place is filled in here so that later errors can name it
    // through Located.
    r.file = path;
    r.line = l.number;
    out->push_back(std::move(r));
  }
  return true;
}

bool AllPainters(PainterMap* out, std::string* error) {
  *out = sprite_art::StaticPainters();
  for (const auto& [name, painter] : sprite_art::MovingPainters()) {
    // Assigning without this test would let a moving painter silently replace a static one of the
    // same name.
    if (out->count(name)) {
      *error = "two painters are named " + name;
      return false;
    }
    (*out)[name] = painter;
  }
  return true;
}

// Runs in two passes: all rows and lists are first checked for duplicates, then drawn. *out is
// cleared at the start and may be partly filled after a failure.
bool BuildDataSet(const std::string& dir, const PainterMap& painters, DataSet* out, std::string* error) {
  *out = DataSet{};
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> recipeFiles;
  // If the directory cannot be opened, ec is set and the loop has no entries; the error is
  // reported after it.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path p = entry.path();
    if (p.extension() == ".txt" && p.filename() != "scripts.txt") recipeFiles.push_back(p.string());
  }
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified. Sorting makes the order of the lines, and so which of two
  // duplicates is reported as the first, the same on each run.
  std::sort(recipeFiles.begin(), recipeFiles.end());

  sprite_scripts::Pool pool;
  const std::string scriptPath = (fs::path(dir) / "scripts.txt").string();
  // The script file is optional; without it the pool stays as constructed.
  if (fs::exists(scriptPath)) {
    std::vector<uint8_t> text;
    std::string why;
    if (!ReadInputFile(scriptPath, &text, &why)) {
      *error = scriptPath + ": " + why;
      return false;
    }
    if (!sprite_scripts::Assemble(std::string(text.begin(), text.end()), scriptPath, &pool, error)) return false;
  }
  // The words and positions are copied for the output, while the pool itself stays here for
  // checking each row's script below.
  out->pool = pool.words;
  for (const auto& [name, entry] : pool.scripts) out->scriptPositions[name] = entry.position;

  std::vector<RecipeLine> lines;
  for (const std::string& f : recipeFiles)
    if (!ReadRecipeFile(f, &lines, error)) return false;

  // These tables hold pointers into lines, so that vector must not grow or be reordered from here
  // on.
  std::array<const RecipeLine*, kRows> givenBy{};
  std::map<std::string, const RecipeLine*> listGivenBy;
  for (const RecipeLine& line : lines) {
    if (!line.list.empty()) {
      if (listGivenBy.count(line.list)) {
        *error = Located(line, "the list " + line.list + " is given twice (first at " + listGivenBy[line.list]->file +
                                   ":" + std::to_string(listGivenBy[line.list]->line) + ")");
        return false;
      }
      listGivenBy[line.list] = &line;
      // A list's spec has row -1 and must not reach the indexing below.
      continue;
    }
    for (const sprite_art::RowSpec& spec : line.rows) {
      const RecipeLine* before = givenBy[static_cast<size_t>(spec.row)];
      if (before) {
        *error = Located(line, "row " + std::to_string(spec.row) + " is given twice (first at " + before->file + ":" +
                                   std::to_string(before->line) + ")");
        return false;
      }
      givenBy[static_cast<size_t>(spec.row)] = &line;
    }
  }

  for (const RecipeLine& line : lines) {
    for (const sprite_art::RowSpec& spec : line.rows) {
      std::vector<BuiltFrame> frames;
      if (!DrawRow(line, spec, painters, &out->file, &frames, error)) return false;
      if (!line.list.empty()) {
        // Lists keep only their frames. The continue also keeps row -1 away from out->rows.
        out->lists[line.list] = std::move(frames);
        continue;
      }
      BuiltRow& row = out->rows[static_cast<size_t>(spec.row)];
      row.present = true;
      row.name = spec.name;
      row.painter = spec.painter;
      row.frames = std::move(frames);
      row.baseSpeed = static_cast<int16_t>(spec.baseSpeed);
      const int flags = spec.Int("flags", 0);
      // Tested as an int before narrowing; a missing or non-numeric "flags" parameter has already
      // become 0.
      if (!FitsShort(flags)) {
        *error = Located(line, "flags outside 16 bits");
        return false;
      }
      row.flags = static_cast<int16_t>(flags);
      row.script = spec.script;
      if (!spec.script.empty()) {
        std::string why;
        // The check takes the row's frame count and comes before the position is looked up, so a
        // refusal is reported with the recipe's place.
        if (!sprite_scripts::CheckForRow(pool, spec.script, spec.frames, &why)) {
          *error = Located(line, spec.name + ": " + why);
          return false;
        }
        row.scriptPosition = pool.scripts.at(spec.script).position;
      }
    }
  }
  // Frames are written in row order whatever the order of the files and lines: rewrite the file
  // so that its layout depends only on the rows.
  std::vector<uint8_t> ordered;
  ordered.reserve(out->file.size());
  // Copies each frame's pixels to the end of the new buffer and only then replaces its offset,
  // since the old one is needed for the copy. If row 5 was drawn first with 100 bytes and row 2
  // next with 30, row 2 moves from 100 to 0 and row 5 from 0 to 30, provided no other rows come
  // before them.
  auto relocate = [&](std::vector<BuiltFrame>& frames) {
    for (BuiltFrame& f : frames) {
      const size_t n = static_cast<size_t>(f.w) * static_cast<size_t>(f.h);
      const int32_t at = static_cast<int32_t>(ordered.size());
      ordered.insert(ordered.end(), out->file.begin() + f.offset, out->file.begin() + f.offset + static_cast<ptrdiff_t>(n));
      f.offset = at;
    }
  };
  for (BuiltRow& row : out->rows) relocate(row.frames);
  // Lists follow the rows in the fixed order of kListNames. Indexing the map also creates an empty
  // entry for a list no recipe gave.
  for (const char* name : kListNames) relocate(out->lists[name]);
  out->file = std::move(ordered);
  return true;
}

// The text depends only on the data set, with no time or path in it, so equal input gives equal
// source and the caller can compare it with the old file.
std::string GeneratedSource(const DataSet& set) {
  std::ostringstream o;
  o << "// The sprite frame tables, the sprite type table and the animation scripts, written by\n"
       "// `kasset sprites` from assets/sprites with the sprite file beside the program.\n"
       "#include <cstdint>\n\n"
       "#include \"presentation/sprite_tables.h\"\n\n"
       "namespace {\n\n";
  for (int r = 0; r < kRows; ++r) {
    const BuiltRow& row = set.rows[static_cast<size_t>(r)];
    // A row without a recipe gets no array here; critter writes nullptr for it instead.
    if (!row.present) continue;
    o << "// " << r << " " << row.name << "\n";
    AppendFrames(o, "cels_" + std::to_string(r), row.frames);
  }
  for (const char* name : kListNames) {
    // An array is written even for a list that was not given, because the pointers at the end of
    // the source refer to the lists by name.
    const auto it = set.lists.find(name);
    AppendFrames(o, std::string("list_") + name, it == set.lists.end() ? std::vector<BuiltFrame>{} : it->second);
  }
  o << "\n}  // namespace\n\n";
  o << "const int16_t spriteScriptPool[] = {";
  for (size_t i = 0; i < set.pool.size(); ++i) o << (i % 16 == 0 ? "\n    " : " ") << set.pool[i] << ",";
  // An array needs at least one element, so an empty pool gets a single 0 while the word count
  // printed below stays 0.
  if (set.pool.empty()) o << "0";
  o << "\n};\nconst int32_t spriteScriptPoolWords = " << set.pool.size() << ";\n\n";

  // Formats one row's initialiser for both the constant and the writable table, so the two start
  // out equal.
  auto critter = [&](int r) {
    const BuiltRow& row = set.rows[static_cast<size_t>(r)];
    std::ostringstream c;
    c << "{" << (row.present ? "cels_" + std::to_string(r) : std::string("nullptr")) << ", ";
    if (row.scriptPosition >= 0)
      c << "spriteScriptPool + " << row.scriptPosition;
    else
      c << "nullptr";
    c << ", " << row.baseSpeed << ", " << row.flags << "}";
    return c.str();
  };
  o << "const CRITTER crittersAsBuilt[kNumCritters] = {\n";
  // Every row is printed, present or not, because the position in the table is the row number.
  for (int r = 0; r < kRows; ++r)
    o << "    " << critter(r) << ",  // " << r << " " << set.rows[static_cast<size_t>(r)].name << "\n";
  o << "};\n\n";
  o << "CRITTER critters[kNumCritters] = {\n";
  for (int r = 0; r < kRows; ++r) o << "    " << critter(r) << ",\n";
  o << "};\n\n";
  o << "const char* const critterNames[kNumCritters] = {\n";
  for (int r = 0; r < kRows; ++r) o << "    \"" << set.rows[static_cast<size_t>(r)].name << "\",\n";
  o << "};\n\n";
  o << "objcel* const spriteListsAsBuilt[kNumSpriteLists] = {list_flags, list_eventic2, list_racepic_large,\n"
       "                                                       list_racepic_small};\n"
       "objcel* flags_cels = list_flags;\n"
       "objcel* eventic2_cels = list_eventic2;\n"
       "objcel* racePicLarge_cels = list_racepic_large;\n"
       "objcel* racePicSmall_cels = list_racepic_small;\n";
  return o.str();
}

std::vector<uint8_t> FramePixels(const DataSet& set, const BuiltFrame& frame) {
  const size_t n = static_cast<size_t>(frame.w) * static_cast<size_t>(frame.h);
  // A frame that does not lie within the file gives an empty result; the test has to come before
  // the iterators are formed.
  if (frame.offset < 0 || static_cast<size_t>(frame.offset) + n > set.file.size()) return {};
  return std::vector<uint8_t>(set.file.begin() + frame.offset, set.file.begin() + frame.offset + static_cast<ptrdiff_t>(n));
}

int RunSpritesCommand(const std::vector<std::string>& args, std::string* message) {
  // Returns 2 for wrong usage, 1 for a failure and 0 for success.
  if (args.size() != 4) {
    *message = "usage: kasset sprites DAT CPP DIR (the sprite file and its tables from the recipes in DIR)\n";
    return 2;
  }
  PainterMap painters;
  std::string error;
  DataSet set;
  // The || stops at the first failure, so the data set is built only from a complete painter map
  // and error keeps the message of the step that failed.
  if (!AllPainters(&painters, &error) || !BuildDataSet(args[3], painters, &set, &error)) {
    *message = "kasset sprites: " + error + "\n";
    return 1;
  }
  if (!WriteBytesToFile(args[1], set.file)) {
    *message = "kasset sprites: cannot write " + args[1] + "\n";
    return 1;
  }
  // The tables are rewritten only when they change, sparing the game's build a recompile.
  const std::string source = GeneratedSource(set);
  std::vector<uint8_t> old;
  std::string why;
  // A file that cannot be read, such as on the first run, counts as changed and is written.
  if (!ReadInputFile(args[2], &old, &why) || std::string(old.begin(), old.end()) != source) {
    if (!WriteBytesToFile(args[2], std::vector<uint8_t>(source.begin(), source.end()))) {
      *message = "kasset sprites: cannot write " + args[2] + "\n";
      return 1;
    }
  }
  std::string missing;
  // Collects runs of absent rows: 3, 4 and 5 become "3-5", a lone 9 stays "9". Setting r to the
  // end of the run lets the loop carry on after it.
  for (int r = 0; r < kRows; ++r) {
    if (set.rows[static_cast<size_t>(r)].present) continue;
    int e = r;
    while (e + 1 < kRows && !set.rows[static_cast<size_t>(e + 1)].present) ++e;
    missing += (missing.empty() ? "" : ", ") + (e == r ? std::to_string(r) : std::to_string(r) + "-" + std::to_string(e));
    r = e;
  }
  // This is a notice, not an error: the command still returns 0, so a message alone does not mean
  // failure.
  if (!missing.empty()) *message = "kasset sprites: rows without a recipe stay empty: " + missing + "\n";
  return 0;
}

}  // namespace sprite_data
