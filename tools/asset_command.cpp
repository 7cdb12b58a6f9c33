#include "tools/asset_command.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/little_endian_writer.h"
#include "tools/palette_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/string_table_writer.h"

namespace {

const char kUsage[] =
    "usage: kasset library OUT [--version MAJOR.MINOR] [--indexed TYPE]... "
    "(TYPE/ID/NAME=FILE | --table ID/NAME=TEXTFILE | --palette ID/NAME=TEXTFILE)...\n"
    "       kasset strings OUT TEXTFILE [--lang N] [--info N]\n"
    "       kasset palette OUT TEXTFILE\n";

bool ParseNumber(const std::string& s, uint32_t* v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseCode(const std::string& s, uint32_t* v) {
  if (s.size() != 4) return false;
  *v = FourCharCode(s);
  return true;
}

// Four characters make a code; digits make an index.
bool ParseId(const std::string& s, uint32_t* v) {
  bool digits = !s.empty();
  for (char c : s) digits = digits && c >= '0' && c <= '9';
  return digits ? ParseNumber(s, v) : ParseCode(s, v);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

LibraryType& TypeFor(LibraryContents& contents, uint32_t type) {
  for (LibraryType& t : contents.types)
    if (t.type == type) return t;
  contents.types.push_back(LibraryType{type, 0, {}});
  return contents.types.back();
}

// Splits "A/B/C=D" style arguments: `parts` pieces before '=', then the path.
bool SplitSpec(const std::string& spec, size_t parts, std::vector<std::string>* pieces, std::string* path) {
  const size_t eq = spec.find('=');
  if (eq == std::string::npos) return false;
  *path = spec.substr(eq + 1);
  pieces->clear();
  size_t start = 0;
  const std::string head = spec.substr(0, eq);
  for (size_t i = 0; i + 1 < parts; ++i) {
    const size_t slash = head.find('/', start);
    if (slash == std::string::npos) return false;
    pieces->push_back(head.substr(start, slash - start));
    start = slash + 1;
  }
  pieces->push_back(head.substr(start));
  return !path->empty();
}

// "ID/NAME=TEXTFILE": the resource's id and name, and the source to build it from.
bool ParseSourceSpec(const std::string& spec, LibraryResource* r, std::string* path) {
  std::vector<std::string> pieces;
  if (!SplitSpec(spec, 2, &pieces, path) || !ParseId(pieces[0], &r->id)) return false;
  r->name = pieces[1];
  return true;
}

// A palette source made into a 'PALT' image; false with the reason in message.
bool PaletteFromSource(const std::string& path, std::vector<uint8_t>* bytes, std::string* message) {
  std::vector<PaletteColor> colors;
  std::string error;
  if (!ReadPaletteSource(path, &colors, &error)) {
    *message = error + "\n";
    return false;
  }
  if (!BuildPalette(colors, bytes)) {
    *message = path + ": a palette holds at most 256 entries\n";
    return false;
  }
  return true;
}

int Library(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 2) {
    *message = kUsage;
    return 2;
  }
  const std::string& out = args[1];
  int32_t version = kLibraryVersion1_1;
  LibraryContents contents;
  std::vector<uint32_t> indexed;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--version" && hasValue) {
      // MAJOR.MINOR; versions after 1.1 are written in the wide entry form.
      const std::string& v = args[++i];
      const size_t dot = v.find('.');
      uint32_t major = 0, minor = 0;
      if (dot == std::string::npos || !ParseNumber(v.substr(0, dot), &major) ||
          !ParseNumber(v.substr(dot + 1), &minor) || major < 1 || major > 0x7FFF || minor > 0xFFFF) {
        *message = "a version is MAJOR.MINOR, from 1.0: " + v + "\n";
        return 2;
      }
      version = static_cast<int32_t>((major << 16) | minor);
    } else if (a == "--indexed" && hasValue) {
      uint32_t type = 0;
      if (!ParseCode(args[++i], &type)) {
        *message = "a type is four characters: " + args[i] + "\n";
        return 2;
      }
      indexed.push_back(type);
    } else if (a == "--table" && hasValue) {
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) {
        *message = "bad string table " + args[i] + "\n" + kUsage;
        return 2;
      }
      std::vector<std::string> lines;
      if (!ReadStringLines(path, &lines) || !BuildStringTable(lines, 0, 0, &r.bytes)) {
        *message = "cannot make a string table from " + path + "\n";
        return 1;
      }
      TypeFor(contents, FourCharCode("STRT")).resources.push_back(std::move(r));
    } else if (a == "--palette" && hasValue) {
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) {
        *message = "bad palette " + args[i] + "\n" + kUsage;
        return 2;
      }
      if (!PaletteFromSource(path, &r.bytes, message)) return 1;
      TypeFor(contents, FourCharCode("PALT")).resources.push_back(std::move(r));
    } else {
      std::vector<std::string> pieces;
      std::string path;
      uint32_t type = 0, id = 0;
      if (!SplitSpec(a, 3, &pieces, &path) || !ParseCode(pieces[0], &type) || !ParseId(pieces[1], &id)) {
        *message = "bad resource " + a + "\n" + kUsage;
        return 2;
      }
      LibraryResource r{id, pieces[2], {}};
      if (!ReadFileBytes(path, &r.bytes)) {
        *message = "cannot read " + path + "\n";
        return 1;
      }
      TypeFor(contents, type).resources.push_back(std::move(r));
    }
  }
  for (uint32_t type : indexed) TypeFor(contents, type).info |= 1;
  if (!WriteResourceLibrary(out, contents, version)) {
    *message = "cannot write " + out + " (a name of 16 characters or more, or a write failure)\n";
    return 1;
  }
  return 0;
}

int Strings(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 3) {
    *message = kUsage;
    return 2;
  }
  uint32_t lang = 0, info = 0;
  // Options come in pairs: a name, then its value.
  for (size_t i = 3; i < args.size(); i += 2) {
    uint32_t* into = args[i] == "--lang" ? &lang : args[i] == "--info" ? &info : nullptr;
    if (into == nullptr || i + 1 >= args.size() || !ParseNumber(args[i + 1], into) || *into > 255) {
      *message = kUsage;
      return 2;
    }
  }
  std::vector<std::string> lines;
  std::vector<uint8_t> table;
  if (!ReadStringLines(args[2], &lines) ||
      !BuildStringTable(lines, static_cast<uint8_t>(lang), static_cast<uint8_t>(info), &table)) {
    *message = "cannot make a string table from " + args[2] + "\n";
    return 1;
  }
  if (!WriteBytesToFile(args[1], table)) {
    *message = "cannot write " + args[1] + "\n";
    return 1;
  }
  return 0;
}

int Palette(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3) {
    *message = kUsage;
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!PaletteFromSource(args[2], &bytes, message)) return 1;
  if (!WriteBytesToFile(args[1], bytes)) {
    *message = "cannot write " + args[1] + "\n";
    return 1;
  }
  return 0;
}

}  // namespace

bool ReadStringLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines->clear();
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string s;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
        s.push_back(raw[i + 1] == 'n' ? '\n' : '\\');
        ++i;
      } else {
        s.push_back(raw[i]);
      }
    }
    lines->push_back(std::move(s));
  }
  return !in.bad();
}

int RunAssetCommand(const std::vector<std::string>& args, std::string* message) {
  message->clear();
  if (args.empty()) {
    *message = kUsage;
    return 2;
  }
  if (args[0] == "library") return Library(args, message);
  if (args[0] == "strings") return Strings(args, message);
  if (args[0] == "palette") return Palette(args, message);
  *message = kUsage;
  return 2;
}
