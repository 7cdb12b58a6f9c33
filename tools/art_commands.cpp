/*
 * Turns command-line words into art resource files, one Run function per command. In each, args[0]
 * is left unread, args[1] is the output path and the rest are inputs and options. A command parses
 * its options, loads its inputs into memory, hands them to the matching builder from art_writers.h
 * and writes the finished bytes in one call at the end, so a failure before that leaves the output
 * path untouched. The result is 0 on success, 1 when reading, building or writing fails and 2 for
 * bad arguments, with the reason in message.
 */
#include "tools/art_commands.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/res/file_type_tables.h"
#include "tools/art_writers.h"
#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"

namespace {

const char kArtUsage[] =
    "usage: kasset tile OUT IMAGE [--type 1|2|3] [--origin X,Y] [--effect 0..7] [--key N] [--565] "
    "[--palette TEXTFILE]... [--image-palette]\n"
    "       kasset image OUT TEXTFILE [--version 1|2]\n"
    "       kasset group OUT [--palette TEXTFILE] TILEFILE...\n"
    "       kasset picture OUT FILE [--type 1..6]\n";

int Usage(const std::string& what, std::string* message) {
  *message = what + "\n" + kArtUsage;
  return 2;
}

int Fail(const std::string& what, std::string* message) {
  *message = what + "\n";
  return 1;
}

// Parses the whole string as a decimal number: "12x", "+3", " 3" and the empty string fail,
// because from_chars takes no plus sign or leading space and must stop exactly at the end. A
// number outside lo..hi fails too but is still stored in v, so use v only after a true result.
bool Number(const std::string& s, int64_t lo, int64_t hi, int64_t* v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
}

// A picture read by the library's own readers into a port in memory; null when it does not read.
Offport* ReadPictureFile(const std::string& path) {
  SetOffscreenAllocation(8);
  return LoadPicture(path.c_str(), BREAD_FILE_NAME, PICT_BY_EXTENSION);
}

// Expects a port the caller has locked, and copies its pixels into a vector without gaps between
// rows. The image then no longer depends on the port, which can be unlocked and disposed before
// the tile is built.
bool TileFromPort(const Offport* port, TileImage* image) {
  if (port->depth != 8 && port->depth != 16) return false;
  image->width = port->width;
  image->height = port->height;
  image->bytesPer = port->depth / 8;
  image->pixels.clear();
  for (int32_t y = 0; y < port->height; ++y) {
    // Rows are stepped by rowBytes, which may be larger than width times bytesPer; stepping by the
    // width would shear such a picture.
    const uint8_t* row = port->base + static_cast<size_t>(y) * port->rowBytes;
    for (int32_t x = 0; x < port->width; ++x) {
      uint16_t v = row[x * image->bytesPer];
      // For 16-bit ports this replaces the single byte read above with the full pixel in the
      // machine's own byte order; memcpy works at odd addresses as well.
      if (image->bytesPer == 2) std::memcpy(&v, row + 2 * x, 2);
      image->pixels.push_back(v);
    }
  }
  return true;
}

}  // namespace

int RunTileCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 3) return Usage("tile takes OUT and IMAGE", message);
  TileSpec spec;
  bool imagePalette = false, to565 = false;
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    int64_t v = 0;
    // An option whose value is missing or out of range matches no branch and ends in the usage
    // error at the bottom, so "--type 4" is reported as a bad option "--type".
    if (a == "--type" && more && Number(args[i + 1], 1, 3, &v)) {
      spec.type = static_cast<int16_t>(v);
      ++i;
    } else if (a == "--effect" && more && Number(args[i + 1], 0, 7, &v)) {
      spec.blitEffect = static_cast<int16_t>(v);
      ++i;
    } else if (a == "--key" && more && Number(args[i + 1], 0, 0xFFFF, &v)) {
      spec.keyColor = static_cast<uint32_t>(v);
      ++i;
    } else if (a == "--origin" && more) {
      const std::string& o = args[++i];
      const size_t comma = o.find(',');
      int64_t x = 0, y = 0;
      // "10,-4" splits at index 2 into x = 10 and y = -4. "1,2,3" is refused, since the part after
      // the first comma, "2,3", is not a whole number.
      if (comma == std::string::npos || !Number(o.substr(0, comma), -32768, 32767, &x) ||
          !Number(o.substr(comma + 1), -32768, 32767, &y))
        return Usage("an origin is X,Y: " + o, message);
      spec.xorigin = static_cast<int16_t>(x);
      spec.yorigin = static_cast<int16_t>(y);
    } else if (a == "--palette" && more) {
      std::vector<PaletteColor> colors;
      std::string error;
      if (!ReadPaletteSource(args[++i], &colors, &error)) return Fail(error, message);
      spec.palettes.push_back(std::move(colors));
    } else if (a == "--image-palette") {
      imagePalette = true;
    } else if (a == "--565") {
      to565 = true;
    } else {
      return Usage("bad tile option " + a, message);
    }
  }
  Offport* port = ReadPictureFile(args[2]);
  if (port == nullptr) return Fail("cannot read the picture " + args[2], message);
  TileImage image;
  // The outcome is kept in ok rather than returned at once, so that the port is unlocked and
  // disposed on the failing path too.
  bool ok = LockOffport(port) && TileFromPort(port, &image);
  UnlockOffport(port);
  // This must run before the port is disposed, because the palette is read through it. A picture
  // without a palette adds nothing and is no error.
  if (ok && imagePalette && port->palette != nullptr) {
    KVRGB rgb[KV_PALETTE_MAX_COLORS];
    const int32_t n = ReadKVPaletteEntries(port->palette, rgb);
    std::vector<PaletteColor> colors;
    for (int32_t k = 0; k < n; ++k) colors.push_back(PaletteColor{rgb[k].red, rgb[k].green, rgb[k].blue, 0});
    // The picture's own palette goes in front, so it is the first one in the tile wherever
    // --image-palette stood among the options.
    spec.palettes.insert(spec.palettes.begin(), std::move(colors));
  }
  DisposeOffport2(port);
  if (!ok) return Fail("a tile is made from an 8- or 16-bit picture: " + args[2], message);
  if (to565 && image.bytesPer == 2) {
    // Pictures read without a display hold 5-5-5 words.
    for (uint16_t& v : image.pixels) v = static_cast<uint16_t>(((v << 1) & 0xFFC0) | (v & 0x1F));
    image.is565 = true;
  }
  std::vector<uint8_t> bytes;
  if (!BuildTile(image, spec, &bytes)) return Fail("cannot make a tile of " + args[2], message);
  if (!WriteBytesToFile(args[1], bytes)) return Fail("cannot write " + args[1], message);
  return 0;
}

int RunImageCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3 && args.size() != 5) return Usage("image takes OUT and TEXTFILE", message);
  int64_t version = 2;
  if (args.size() == 5 && (args[3] != "--version" || !Number(args[4], 1, 2, &version)))
    return Usage("image takes --version 1 or 2", message);
  std::vector<uint8_t> text;
  std::string why;
  if (!ReadInputFile(args[2], &text, &why)) return Fail("cannot read " + args[2] + ": " + why, message);
  ImageSpec spec;
  std::vector<uint8_t> bytes;
  if (!ParseImageSource(std::string(text.begin(), text.end()), &spec, &why)) return Fail(args[2] + ": " + why, message);
  if (!BuildImage(spec, static_cast<int32_t>(version), &bytes)) return Fail("cannot make an image of " + args[2], message);
  if (!WriteBytesToFile(args[1], bytes)) return Fail("cannot write " + args[1], message);
  return 0;
}

// Tiles are stored in the order of the arguments, and --palette may stand anywhere among them. No
// tile files at all is accepted and gives a group with a count of 0.
int RunGroupCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 2) return Usage("group takes OUT", message);
  std::vector<std::vector<uint8_t>> tiles;
  std::vector<PaletteColor> palette;
  bool withPalette = false;
  for (size_t i = 2; i < args.size(); ++i) {
    std::string why;
    if (args[i] == "--palette" && i + 1 < args.size()) {
      if (!ReadPaletteSource(args[++i], &palette, &why)) return Fail(why, message);
      withPalette = true;
      continue;
    }
    std::vector<uint8_t> tile;
    if (!ReadInputFile(args[i], &tile, &why)) return Fail("cannot read " + args[i] + ": " + why, message);
    tiles.push_back(std::move(tile));
  }
  std::vector<uint8_t> bytes;
  // A null palette means the group has no palette record; a palette source that was given but
  // holds no colours still produces one.
  if (!BuildTileGroup(tiles, withPalette ? &palette : nullptr, &bytes)) return Fail("too many tiles or colours", message);
  if (!WriteBytesToFile(args[1], bytes)) return Fail("cannot write " + args[1], message);
  return 0;
}

int RunPictureCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3 && args.size() != 5) return Usage("picture takes OUT and FILE", message);
  // Type 0 stands for "no --type given"; Number's lower bound of 1 keeps a user from entering it.
  int64_t type = 0;
  if (args.size() == 5 && (args[3] != "--type" || !Number(args[4], 1, 6, &type)))
    return Usage("picture takes --type 1 to 6", message);
  const std::string& path = args[2];
  if (type == 0 && GetPictureTypeFromExt(path.c_str()) == PICT_FLIC) type = PICT_FLIC;
  std::vector<uint8_t> file;
  std::string why;
  if (type != 0) {
    if (!ReadInputFile(path, &file, &why)) return Fail("cannot read " + path + ": " + why, message);
  } else {
    Offport* port = ReadPictureFile(path);
    if (port == nullptr) return Fail("cannot read the picture " + path, message);
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char temp[] = "/tmp/kasset-picture-XXXXXX";
    const int fd = mkstemp(temp);
    // Only the name is needed from here on, as both the picture writer and the reader below take a
    // path.
    if (fd >= 0) close(fd);
    const bool saved = fd >= 0 && SaveOffportToLBM(temp, port) == 1;
    DisposeOffport2(port);
    const bool read = saved && ReadInputFile(temp, &file, &why);
    // The temporary file is removed before the result is checked, so a failed save or read leaves
    // nothing behind.
    if (fd >= 0) unlink(temp);
    if (!read) return Fail("cannot write " + path + " as an IFF picture", message);
    // The bytes now come from the IFF writer, so the type is LBM whatever format the input file
    // had.
    type = PICT_LBM;
  }
  std::vector<uint8_t> bytes;
  BuildPictureResource(static_cast<uint32_t>(type), file, &bytes);
  if (!WriteBytesToFile(args[1], bytes)) return Fail("cannot write " + args[1], message);
  return 0;
}
