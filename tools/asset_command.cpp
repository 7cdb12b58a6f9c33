/*
 * Turns a command line into asset files: the first argument picks a handler, which reads source
 * files, builds resource bytes, writes them, and returns an exit code with any error text left in
 * a message string. The library handler gathers resources from many sources into one in-memory
 * collection grouped by type, and writes it only after the arguments are parsed, fonts and sounds
 * are added and duplicate ids are refused. The text readers are layered: list lines are filtered
 * from string lines, which are split from the bytes of the size-limited file reader. Failures pass
 * upwards as false or a nonzero code, with the reason already filled in.
 */
#include "tools/asset_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "gamelib/gfx/pictures.h"
#include "tools/art_commands.h"
#include "tools/art_writers.h"
#include "tools/drawn_image.h"
#include "tools/marker_art.h"
#include "tools/drawn_sheet.h"
#include "tools/font_writer.h"
#include "tools/head_stills.h"
#include "tools/little_endian_writer.h"
#include "tools/menu_writer.h"
#include "tools/movie_writer.h"
#include "tools/still_writer.h"
#include "tools/palette_writer.h"
#include "tools/program_resource_writer.h"
#include "tools/recipe_pictures.h"
#include "tools/resource_library_writer.h"
#include "tools/settlement_art.h"
#include "tools/sound_data.h"
#include "tools/sprite_data.h"
#include "tools/string_table_writer.h"
#include "tools/unit_pictures.h"
#include "tools/wave_writer.h"

namespace {

// Ids below this are indices in an indexed type; from it on they are four-character codes.
constexpr uint32_t kIndexLimit = 0x1000000;

const char kUsage[] =
    "usage: kasset library OUT [--version MAJOR.MINOR] [--indexed TYPE]... "
    "(TYPE/ID/NAME=FILE | --table ID/NAME=TEXTFILE | --palette ID/NAME=TEXTFILE)... "
    "[--face FACE=TTFFILE]... [--fonts FONTLIST] [--waves SOUNDLIST] [--menu ID/NAME=TEXTFILE]... "
    "[--drawn ID/NAME=TEXTFILE]... [--marker-art ID/NAME=TEXTFILE]... [--pictures RECIPE]... [--still-sets ID/NAME=RECIPE]... "
    "[--stills RECIPE]... [--head-stills ID/NAME=GAMEPALETTE] [--unit-pictures|--selection-rings ID/NAME=RECIPE GAMEPALETTE]... "
    "[--settlement-art ID/NAME=RECIPE GAMEPALETTE]...\n"
    "       kasset strings OUT TEXTFILE [--lang 0..255] [--info 0..255]\n"
    "       kasset palette OUT TEXTFILE\n"
    "       kasset menu SMNU-OUT STRT-OUT TEXTFILE (a menu template and its strings; see menu_writer.h)\n"
    "       kasset tile|image|group|picture ... (art resources; see each command's usage)\n"
    "       kasset movie OUT RECIPE [--pict] (a stand-in movie; see movie_writer.h)\n"
    "       kasset program OUT --source TEXTFILE (the program's resources; see program_resource_writer.h)\n"
    "       kasset sprites DAT CPP DIR (the sprite file and its tables; see sprite_data.h)\n"
    "       kasset heads CDDIR GAMEDIR ... (the talking heads' faces, films and dictionary; see head_data.h)\n"
    "TYPE is four characters; ID is four characters or an index below 16777216.\n"
    "Each input file is read whole, up to 64 MiB.\n";

// A usage error: what was wrong, then the usage text.
int UsageError(const std::string& what, std::string* message) {
  *message = what.empty() ? kUsage : what + "\n" + kUsage;
  return 2;
}

// A failure of an input or output file, named in the message.
int FileError(const std::string& what, const std::string& path, const std::string& why,
              std::string* message) {
  *message = what + " " + path + ": " + why + "\n";
  return 1;
}

// The whole string must be a decimal number: from_chars takes no leading space or sign for an
// unsigned value, overflow sets ec, and the end check refuses trailing text. On "12x" the result
// is false although *v has already become 12, so use *v only after true.
bool ParseNumber(const std::string& s, uint32_t* v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size();
}

// Exactly four bytes are needed, and they may be digits here; choosing between a code and an index
// is left to ParseId.
bool ParseCode(const std::string& s, uint32_t* v) {
  if (s.size() != 4) return false;
  *v = FourCharCode(s);
  return true;
}

// Four characters make a code; digits make an index, which must stay below the first code.
bool ParseId(const std::string& s, uint32_t* v) {
  // Starting from false for an empty string sends it to ParseCode, which refuses it by length.
  // Digits win over the code form: "1234" is index 1234, never a four-character code.
  bool digits = !s.empty();
  for (char c : s) digits = digits && c >= '0' && c <= '9';
  if (!digits) return ParseCode(s, v);
  // 16777215 is the highest index accepted; 16777216 equals kIndexLimit and is refused, as is a
  // number too large for 32 bits.
  return ParseNumber(s, v) && *v < kIndexLimit;
}

// Finds the entry for a type, or appends an empty one with info 0, so types stay in the order they
// were first asked for. The reference points into contents.types, and a later call that appends
// may move the vector, so use it at once and do not keep it.
LibraryType& TypeFor(LibraryContents& contents, uint32_t type) {
  for (LibraryType& t : contents.types)
    if (t.type == type) return t;
  contents.types.push_back(LibraryType{type, 0, {}});
  return contents.types.back();
}

// Splits "A/B/C=D" style arguments: `parts` pieces before '=', then the path.
bool SplitSpec(const std::string& spec, size_t parts, std::vector<std::string>* pieces, std::string* path) {
  // The first '=' ends the head, so a path may contain '=' but a resource name may not.
  const size_t eq = spec.find('=');
  if (eq == std::string::npos) return false;
  *path = spec.substr(eq + 1);
  pieces->clear();
  size_t start = 0;
  const std::string head = spec.substr(0, eq);
  // Only the first parts - 1 slashes separate pieces; the last piece takes the rest, slashes
  // included. With parts 3, "TILE/5/a/b=x.bin" gives "TILE", "5" and "a/b", with the path "x.bin".
  // Too few slashes is a failure.
  for (size_t i = 0; i + 1 < parts; ++i) {
    const size_t slash = head.find('/', start);
    if (slash == std::string::npos) return false;
    pieces->push_back(head.substr(start, slash - start));
    start = slash + 1;
  }
  pieces->push_back(head.substr(start));
  // An empty name passes, but an empty path does not. The outputs are already changed when this
  // returns false.
  return !path->empty();
}

// "ID/NAME=TEXTFILE": the resource's id and name, and the source to build it from.
bool ParseSourceSpec(const std::string& spec, LibraryResource* r, std::string* path) {
  std::vector<std::string> pieces;
  // SplitSpec must succeed first, since only then does pieces hold the two entries read here and
  // below. The bytes of r are left for the caller to fill.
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

// Handles "library": args[0] is the command name and args[1] the output path. One pass over the
// arguments adds resources to contents, then come the steps that depend on the whole command line.
// The output is written last, so an earlier error returns without touching it.
int Library(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 2) return UsageError("", message);
  const std::string& out = args[1];
  int32_t version = kLibraryVersion1_1;
  LibraryContents contents;
  uint32_t stillSetImages = 0;
  std::vector<uint32_t> indexed;
  std::map<std::string, std::string> faces;
  std::vector<std::string> fontLists, waveLists;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that comes last without its value matches none of the option branches and reaches
    // the final one, where it is reported as a bad resource.
    const bool hasValue = i + 1 < args.size();
    if (a == "--version" && hasValue) {
      // MAJOR.MINOR; versions after 1.1 are written in the wide entry form.
      const std::string& v = args[++i];
      const size_t dot = v.find('.');
      uint32_t major = 0, minor = 0;
      // The missing-dot test comes first because the substr calls below it rely on a valid dot
      // position. Major stops at 0x7FFF so that the packed value stays positive in a signed 32-bit
      // integer, and minor must fit the low 16 bits.
      if (dot == std::string::npos || !ParseNumber(v.substr(0, dot), &major) ||
          !ParseNumber(v.substr(dot + 1), &minor) || major < 1 || major > 0x7FFF || minor > 0xFFFF) {
        return UsageError("a version is MAJOR.MINOR, from 1.0 to 32767.65535: " + v, message);
      }
      // Major fills the high half and minor the low half, so "1.1" becomes 0x00010001. Minor is a
      // number and not a decimal fraction: "1.10" is minor 10, above "1.9".
      version = static_cast<int32_t>((major << 16) | minor);
    } else if (a == "--indexed" && hasValue) {
      uint32_t type = 0;
      // The increment in the condition has finished before the error text is built, so args[i]
      // there names the value and not the option. The branches below rely on the same order.
      if (!ParseCode(args[++i], &type)) return UsageError("a type is four characters: " + args[i], message);
      indexed.push_back(type);
    } else if (a == "--table" && hasValue) {
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad string table " + args[i], message);
      std::vector<std::string> lines;
      std::string why;
      if (!ReadStringLines(path, &lines, &why)) return FileError("cannot read", path, why, message);
      // The two zeros are the language and info bytes, which only the strings command lets the
      // user set.
      if (!BuildStringTable(lines, 0, 0, &r.bytes)) {
        return FileError("cannot make a string table from", path, "more than 65535 bytes", message);
      }
      TypeFor(contents, FourCharCode("STRT")).resources.push_back(std::move(r));
    } else if (a == "--menu" && hasValue) {
      // A menu template and its string table, both under the one id (menu_writer.h).
      LibraryResource r;
      std::string path, error;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad menu " + args[i], message);
      CompiledMenu menu;
      if (!ReadMenuSource(path, &menu, &error)) {
        *message = error + "\n";
        return 1;
      }
      // Copied while r holds only its id and name, so the template and its strings share both; the
      // bytes of each are filled in separately.
      LibraryResource table = r;
      if (!MenuStringTableBytes(menu, &table.bytes)) {
        return FileError("cannot make a string table from", path, "more than 65535 bytes", message);
      }
      r.bytes = MenuTemplateBytes(menu);
      TypeFor(contents, FourCharCode("SMNU")).resources.push_back(std::move(r));
      TypeFor(contents, FourCharCode("STRT")).resources.push_back(std::move(table));
    } else if (a == "--pictures" && hasValue) {
      // An image of recipe pictures with its tiles (recipe_pictures.h).
      std::string error;
      if (!ReadRecipePictures(args[++i], &contents, &error)) {
        *message = error + "\n";
        return 1;
      }
    } else if (a == "--stills" && hasValue) {
      // Full-screen pictures drawn by recipe (still_writer.h): each a 'PICT' and its palette a
      // 'PALT', both under the picture's code.
      const std::string& path = args[++i];
      // The recipe is read as raw bytes and handed on as one string, so the line splitting and
      // escapes of ReadStringLines do not apply to it.
      std::vector<uint8_t> recipe;
      std::vector<StillPicture> pictures;
      std::string why;
      if (!ReadInputFile(path, &recipe, &why)) return FileError("cannot read", path, why, message);
      if (!ReadStillRecipe(std::string(recipe.begin(), recipe.end()), &pictures, &why)) {
        *message = path + ": " + why + "\n";
        return 1;
      }
      for (const StillPicture& p : pictures) {
        std::vector<uint8_t> resource;
        BuildPictureResource(PICT_TGA, BuildStillTga(p), &resource);
        // The picture's code serves as both id and name. The palette below uses the same pair,
        // which does not clash because ids need to be unique only within a type.
        AddLibraryResource(&contents, FourCharCode("PICT"), {FourCharCode(p.code), p.code, resource});
        std::vector<PaletteColor> colours(256);
        // Each palette word holds red in bits 16 to 23, green in bits 8 to 15 and blue in the low
        // byte: 0x102030 gives red 0x10, green 0x20 and blue 0x30.
        for (size_t k = 0; k < 256; ++k) {
          colours[k].red = static_cast<uint8_t>((p.palette[k] >> 16) & 0xFF);
          colours[k].green = static_cast<uint8_t>((p.palette[k] >> 8) & 0xFF);
          colours[k].blue = static_cast<uint8_t>(p.palette[k] & 0xFF);
        }
        LibraryResource palette{FourCharCode(p.code), p.code, {}};
        // The result is not checked because the entry count is fixed at 256, the most a palette
        // holds.
        BuildPalette(colours, &palette.bytes);
        TypeFor(contents, FourCharCode("PALT")).resources.push_back(std::move(palette));
      }
    } else if (a == "--face" && hasValue) {
      const std::string& spec = args[++i];
      const size_t eq = spec.find('=');
      // Both the face name and the font path must be non-empty.
      if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size()) return UsageError("bad face " + spec, message);
      // Naming a face again replaces its earlier path.
      faces[spec.substr(0, eq)] = spec.substr(eq + 1);
    } else if (a == "--fonts" && hasValue) {
      // Only the list's path is kept for now, so a --face given after --fonts still counts.
      fontLists.push_back(args[++i]);
    } else if (a == "--waves" && hasValue) {
      waveLists.push_back(args[++i]);
    } else if (a == "--still-sets" && hasValue) {
      // An image set of still pictures drawn by recipe, one set a still (still_writer.h); each
      // such image's tiles are numbered in a range of their own.
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad still sets " + args[i], message);
      // Counted before use, so the first image is given 0x100000 and the second 0x200000. This
      // leaves the numbers below 0x100000 to other sources, and swapping the order of two
      // --still-sets options changes the tile numbers.
      stillSetImages += 1;
      if (!AddStillImageSets(path, r.id, r.name, 0x100000u * stillSetImages, &contents, message)) return 1;
    } else if (a == "--drawn" && hasValue) {
      // An image set drawn in text, with its tiles (drawn_image.h).
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad drawn image " + args[i], message);
      if (!AddDrawnImageFile(path, r.id, r.name, &contents, message)) return 1;
    } else if (a == "--marker-art" && hasValue) {
      // The map views' unit markers: shapes in every race's ramp and the race badges (marker_art.h).
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad marker art " + args[i], message);
      if (!AddMarkerArtFile(path, r.id, r.name, &contents, message)) return 1;
    } else if (a == "--sheet" && hasValue) {
      // An image of many sets drawn in text, with its tiles (drawn_sheet.h).
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad drawn sheet " + args[i], message);
      if (!AddDrawnSheetFile(path, r.id, r.name, &contents, message)) return 1;
    } else if ((a == "--unit-pictures" || a == "--selection-rings") && i + 2 < args.size()) {
      // The unit lists' pictures, or the selection rings over them, in the game palette
      // (unit_pictures.h).
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad unit pictures " + args[i], message);
      const std::string& palette = args[++i];
      const bool pictures = a == "--unit-pictures";
      // Both functions take the same arguments, so the option only selects which one is called.
      // The message is theirs to fill on failure.
      if (!(pictures ? AddUnitPictures : AddSelectionRings)(path, palette, r.id, r.name, &contents, message)) return 1;
    } else if (a == "--settlement-art" && i + 2 < args.size()) {
      // The settlement and research screens' pictures in the game palette (settlement_art.h).
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad settlement art " + args[i], message);
      const std::string& palette = args[++i];
      if (!AddSettlementArt(path, palette, r.id, r.name, &contents, message)) return 1;
    } else if (a == "--head-stills" && hasValue) {
      // The talking heads' still pictures in the game palette (head_stills.h).
      LibraryResource r;
      std::string path;
      // The path after '=' is the game palette source itself; this option takes no recipe.
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad head stills " + args[i], message);
      if (!AddHeadStillSets(path, r.id, r.name, &contents, message)) return 1;
    } else if (a == "--palette" && hasValue) {
      LibraryResource r;
      std::string path;
      if (!ParseSourceSpec(args[++i], &r, &path)) return UsageError("bad palette " + args[i], message);
      if (!PaletteFromSource(path, &r.bytes, message)) return 1;
      TypeFor(contents, FourCharCode("PALT")).resources.push_back(std::move(r));
    } else {
      // Whatever matched no option is taken as TYPE/ID/NAME=FILE, so a misspelt option also ends
      // here as a bad resource.
      std::vector<std::string> pieces;
      std::string path;
      uint32_t type = 0, id = 0;
      if (!SplitSpec(a, 3, &pieces, &path) || !ParseCode(pieces[0], &type) || !ParseId(pieces[1], &id)) {
        return UsageError("bad resource " + a, message);
      }
      // The file's bytes go into the resource unchanged, with no check that they suit the named
      // type.
      LibraryResource r{id, pieces[2], {}};
      std::string why;
      if (!ReadInputFile(path, &r.bytes, &why)) return FileError("cannot read", path, why, message);
      TypeFor(contents, type).resources.push_back(std::move(r));
    }
  }
  // Fonts and sounds are made once every face is known.
  for (const std::string& list : fontLists)
    if (!AddListedFonts(list, faces, &contents, message)) return 1;
  for (const std::string& list : waveLists)
    if (!AddListedWaves(list, &contents, message)) return 1;
  // Applied after the resources are in, so --indexed may stand anywhere and does not affect the
  // order of types that have resources. Bit 0 of info marks the type as indexed; repeating the
  // option changes nothing, and a type with no resources is added empty.
  for (uint32_t type : indexed) TypeFor(contents, type).info |= 1;
  // Two sources that number their resources alike (the tiles of two drawn images) would leave
  // the game one of them under both names: refused.
  for (const LibraryType& t : contents.types) {
    // A fresh set for each type: an 'SMNU' and an 'STRT' may share an id, as --menu makes them do,
    // but two 'TILE' resources may not.
    std::set<uint32_t> ids;
    for (const LibraryResource& r : t.resources) {
      if (!ids.insert(r.id).second) {
        // The type is spelled out from its low byte upwards, so 0x54525453 prints as "STRT". The
        // id is printed as a decimal number even when it was given as four characters.
        const char code[5] = {static_cast<char>(t.type & 0xFF), static_cast<char>(t.type >> 8 & 0xFF),
                              static_cast<char>(t.type >> 16 & 0xFF), static_cast<char>(t.type >> 24 & 0xFF), 0};
        *message = out + ": two resources of type " + code + " with id " + std::to_string(r.id) + "\n";
        return 1;
      }
    }
  }
  if (!WriteResourceLibrary(out, contents, version)) {
    return FileError("cannot write", out, "a name of 16 characters or more, or a write failure", message);
  }
  return 0;
}

// Handles "strings": args[1] is the output, args[2] the source, and the options start at args[3].
// The options are checked before the source is read, and the output is written only once the table
// is built.
int Strings(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 3) return UsageError("", message);
  uint32_t lang = 0, info = 0;
  // Options come in pairs: a name, then its value.
  for (size_t i = 3; i < args.size(); i += 2) {
    // An unknown name leaves into null, and a known name without a value is caught by the size
    // test beside it; both are reported as a bad option.
    uint32_t* into = args[i] == "--lang" ? &lang : args[i] == "--info" ? &info : nullptr;
    if (into == nullptr || i + 1 >= args.size()) return UsageError("bad option " + args[i], message);
    // The limit keeps the casts to uint8_t below from cutting the value: 256 would otherwise
    // become 0.
    if (!ParseNumber(args[i + 1], into) || *into > 255) {
      return UsageError(args[i] + " takes a number from 0 to 255: " + args[i + 1], message);
    }
  }
  std::vector<std::string> lines;
  std::vector<uint8_t> table;
  std::string why;
  if (!ReadStringLines(args[2], &lines, &why)) return FileError("cannot read", args[2], why, message);
  if (!BuildStringTable(lines, static_cast<uint8_t>(lang), static_cast<uint8_t>(info), &table)) {
    return FileError("cannot make a string table from", args[2], "more than 65535 bytes", message);
  }
  if (!WriteBytesToFile(args[1], table)) return FileError("cannot write", args[1], "a write failure", message);
  return 0;
}

// Takes exactly an output and a source. The palette is built in full before the output is opened,
// so a bad source leaves an existing file as it was.
int Palette(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3) return UsageError("", message);
  std::vector<uint8_t> bytes;
  if (!PaletteFromSource(args[2], &bytes, message)) return 1;
  if (!WriteBytesToFile(args[1], bytes)) return FileError("cannot write", args[1], "a write failure", message);
  return 0;
}

}  // namespace

// Replaces *bytes with the file's contents. On failure *bytes is empty and *why holds the reason
// without the path, which callers add themselves.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
  bytes->clear();
  // O_NOCTTY keeps a terminal named as input from becoming the process's controlling terminal, and
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asking the open descriptor, not the path, means the checks describe the same file that is then
  // read. From here on failures only clear ok, so that control still reaches the close below.
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    *why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *why = "a folder, not a file";
    ok = false;
  } else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes) {
    *why = "larger than the limit of " + std::to_string(kMaxInputBytes) + " bytes";
    ok = false;
  }
  // Devices and pipes have no size to trust: they are read up to the limit and no further.
  std::vector<uint8_t> chunk(65536);
  // The limit is checked again for each chunk before it is appended, because a regular file can
  // grow after fstat. Exactly kMaxInputBytes is accepted, and one byte more fails.
  while (ok) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    // A signal that arrives before any data is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      // Zero bytes means the end of the input. A short read does not, which is why pipes are read
      // on until this point.
      break;
    } else if (bytes->size() + static_cast<size_t>(got) > kMaxInputBytes) {
      *why = "more than the limit of " + std::to_string(kMaxInputBytes) + " bytes";
      ok = false;
    } else {
      bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + got);
    }
  }
  // The reason was turned into text when the error occurred, so a change of errno by close cannot
  // alter it.
  close(fd);
  // Drops what was read before the failure, so that no caller takes part of a file for the whole.
  if (!ok) bytes->clear();
  return ok;
}

// Splits a file into strings, one for each line, keeping blank lines because a string's position
// matters to the callers that count lines. A final line break adds no extra string: "a\n\nb\n"
// gives "a", "" and "b", and an empty file gives none and still succeeds.
bool ReadStringLines(const std::string& path, std::vector<std::string>* lines, std::string* why) {
  lines->clear();
  std::vector<uint8_t> text;
  if (!ReadInputFile(path, &text, why)) return false;
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n') ++end;
    // A view into text without a copy; text must stay unchanged while the loop runs.
    std::string_view raw(reinterpret_cast<const char*>(text.data()) + at, end - at);
    at = end + 1;
    // Only one carriage return is dropped, and before the escapes are handled, so a backslash just
    // ahead of it counts as the line's last character.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string s;
    for (size_t i = 0; i < raw.size(); ++i) {
      // Only a backslash followed by 'n' or another backslash is an escape. Others, such as "\t",
      // keep both characters, and so does a lone backslash at the end of a line.
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
        s.push_back(raw[i + 1] == 'n' ? '\n' : '\\');
        // Skips the second character of the pair, so that in "\\n" the 'n' stays a letter after
        // the single backslash.
        ++i;
      } else {
        s.push_back(raw[i]);
      }
    }
    lines->push_back(std::move(s));
  }
  return true;
}

// Numbers count from 1 and include the skipped lines, so they match the source file: "# a", "" and
// "x" give one entry, number 3. Only a '#' in the first column marks a comment, and a line of
// spaces is kept. Escapes have already been replaced in the text.
bool ReadListLines(const std::string& path, std::vector<ListLine>* lines, std::string* why) {
  lines->clear();
  std::vector<std::string> all;
  if (!ReadStringLines(path, &all, why)) return false;
  for (size_t n = 0; n < all.size(); ++n)
    if (!all[n].empty() && all[n][0] != '#') lines->push_back(ListLine{n + 1, all[n]});
  return true;
}

// The arguments start at the command name, without the program's own name, and each handler
// receives the full list, so its first operand is args[1]. The message is cleared first, so text
// from an earlier call does not linger after a success.
int RunAssetCommand(const std::vector<std::string>& args, std::string* message) {
  message->clear();
  if (args.empty()) return UsageError("", message);
  if (args[0] == "library") return Library(args, message);
  if (args[0] == "strings") return Strings(args, message);
  if (args[0] == "palette") return Palette(args, message);
  if (args[0] == "menu") return RunMenuCommand(args, message);
  // Art resources (art_commands.h).
  if (args[0] == "tile") return RunTileCommand(args, message);
  if (args[0] == "image") return RunImageCommand(args, message);
  if (args[0] == "group") return RunGroupCommand(args, message);
  if (args[0] == "picture") return RunPictureCommand(args, message);
  // Stand-in movies (movie_writer.h).
  if (args[0] == "movie") return RunMovieCommand(args, message);
  // The program's own resources (program_resource_writer.h).
  if (args[0] == "program") return RunProgramCommand(args, message);
  // Still pictures drawn by recipe (still_writer.h).
  if (args[0] == "stills") return RunStillsCommand(args, message);
  // The sprite file, its frame tables and scripts (sprite_data.h).
  if (args[0] == "sprites") return sprite_data::RunSpritesCommand(args, message);
  if (args[0] == "sounds") return RunSoundsCommand(args, message);
  if (args[0] == "music") return RunMusicCommand(args, message);
  if (args[0] == "cinema") return RunCinemaCommand(args, message);
  return UsageError("unknown command " + args[0], message);
}
